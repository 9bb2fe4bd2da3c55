/*
 * Text and number routines shared by every window: cutting text from either end, digit and date
 * checks, half-up rounding, and the normalising of amount fields. NormalizzaImporto reads a text
 * with tryStrToFloat, rounds it through Arrotonda, writes it back with floatToStr, then applies
 * the comma rules of its kind against the locale's decimal separator; readsAsAmount tells in
 * advance which texts it will read as typed.
 */
#include "archive/helpers.h"

#include <cmath>

#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/text.h"

namespace orv::archive {

// QString::left gives the whole text for a negative count, so n <= 0 is turned into an empty text
// first.
QString Sinistra(const QString& s, int n) { return n <= 0 ? QString() : s.left(n); }

QString Destra(const QString& s, int n) { return n <= 0 ? QString() : s.right(n); }

bool SoloCifre(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool DataValida(const QString& s)
{
    orv::platform::TDateTime d;
    return orv::platform::tryStrToDate(s, d, orv::platform::currentYear());
}

double Arrotonda(double x, int n)
{
    double p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    // Half rounds up, towards plus infinity: 1.25 with n=1 is 12.5+0.5=13, giving 1.3; -1.25 is
    // -12.5+0.5=-12, giving -1.2.
    return double(std::floor(static_cast<long double>(x) * p + 0.5L) / p);
}

namespace {

// Read, round to n decimals, write back in the shortest form; false for a non-number.
bool roundedText(const QString& text, int n, QString& out)
{
    double v;
    if (!orv::platform::tryStrToFloat(text, v))
        return false;
    out = orv::platform::floatToStr(Arrotonda(v, n));
    return true;
}

} // namespace

QString NormalizzaImporto(const QString& text, orv::archive::AmountKind kind, int n, const QString& fallback)
{
    const QChar comma = orv::platform::formats().decimalSeparator;
    const QString t = orv::platform::trimmed(text);
    QString r;
    switch (kind) {
    case orv::archive::AmountKind::Money:
        if (t.isEmpty() || !roundedText(t, n, r))
            return u"0,00"_qs;
        // The shortest form of a whole number has no separator: "5" becomes "5,00".
        if (!r.contains(comma))
            r += u",00"_qs;
        if (r == comma)
            return u"0,00"_qs;
        if (r.startsWith(comma))
            r.prepend(u'0');
        if (r.endsWith(comma))
            r += u"00"_qs;
        // One decimal gets a second one: "2,5" becomes "2,50".
        if (r.size() >= 2 && r[r.size() - 2] == comma && r.back() >= u'0' && r.back() <= u'9')
            r += u'0';
        return r;
    case orv::archive::AmountKind::Short:
        if (t.isEmpty())
            return t;
        // Unlike Money, a text that is not a number gives the caller's fallback, not zero.
        if (!roundedText(t, n, r) || r == comma)
            return fallback;
        if (r.startsWith(comma))
            r.prepend(u'0');
        if (r.endsWith(comma))
            r += u"00"_qs;
        return r;
    case orv::archive::AmountKind::Whole:
        // Rounded to no decimals; a lone separator left at either end counts as wrong and gives
        // "0".
        if (t.isEmpty() || !roundedText(t, 0, r) || r == comma || r.startsWith(comma) || r.endsWith(comma))
            return u"0"_qs;
        return r;
    }
    return r;
}

bool readsAsAmount(const QString& text)
{
    const QString t = orv::platform::trimmed(text);
    double v;
    return t.isEmpty() || t == orv::platform::formats().decimalSeparator || orv::platform::tryStrToFloat(t, v);
}

} // namespace orv::archive
