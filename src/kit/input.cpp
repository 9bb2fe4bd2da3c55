/*
 * These helpers tidy input fields. One upper-cases a field's text when a key is released. Others
 * join codes printed in groups separated by blanks (IBAN, card number, tax code) and serve as
 * paste rules. TidyOnLeave keeps the numeric fields it has registered together with their rules.
 * printedGroups splits text on any space character. Each join function checks the joined result
 * and otherwise returns the text unchanged, or nullopt for tax codes. TidyOnLeave stores raw Edit
 * pointers, so the fields it registers have to outlive it.
 */
#include "kit/input.h"

#include "archive/helpers.h"

#include <algorithm>
#include <utility>

namespace orv::kit {

void upperOnKeyUp(platform::ui::Edit& e)
{
    // The handler captures the edit by reference, so it relies on the edit outliving the handler.
    e.onKeyUp = [&e](platform::ui::Word&, QChar&, platform::ui::ShiftState) {
        const QString up = orv::platform::upperAZ(e.text());
        // A text that is already upper-case is left alone, so the caret is not disturbed.
        if (up == e.text()) return;
        // setText would move the caret, so its position is saved and put back.
        const int caret = e.caretPosition();
        e.setText(up);
        e.setCaretPosition(caret);
    };
}

namespace {

// The groups of a printed number: what stands between blanks of any width.
QStringList printedGroups(const QString& text)
{
    QStringList groups;
    QString group;
    for (QChar c : text) {
        // A split happens on the ASCII space and on every Unicode space separator, such as the
        // non-breaking space. Runs of blanks produce no empty groups.
        if (c == u' ' || c.category() == QChar::Separator_Space) {
            // std::exchange moves the finished group into the list and leaves an empty one for the
            // next characters.
            if (!group.isEmpty()) groups << std::exchange(group, QString());
        } else {
            group += c;
        }
    }
    if (!group.isEmpty()) groups << group;
    return groups;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiAlnum(QChar c) { return isAsciiDigit(c) || isAsciiLetter(c); }

bool ibanForm(QStringView t)
{
    // The joined code must be 15 to 34 characters long, begin with two ASCII letters and two
    // digits, and hold only ASCII letters and digits. "IT60X0542811101000000123456" passes.
    if (t.size() < 15 || t.size() > 34 || !isAsciiLetter(t[0]) || !isAsciiLetter(t[1]) || !isAsciiDigit(t[2])
        || !isAsciiDigit(t[3]))
        return false;
    return std::all_of(t.begin(), t.end(), isAsciiAlnum);
}

} // namespace

QString joinPrintedIban(const QString& text)
{
    QStringList groups = printedGroups(text);
    if (groups.isEmpty()) return text;
    // The word before the number, on its own or stuck to it.
    const QString word = orv::platform::upperAZ(groups.front());
    // The prefix is compared after upper-casing, so "iban" and "Iban:" are dropped too.
    // "IBAN:IT60" keeps only "IT60".
    if (word == u"IBAN" || word == u"IBAN:") groups.removeFirst();
    else if (word.startsWith(u"IBAN:")) groups.front().remove(0, 5);
    const QString joined = groups.join(QString());
    if (ibanForm(joined)) return joined;
    // This covers "IBAN" stuck to the number with no colon, as in "IBANIT60X054…", which is
    // returned without its first four characters.
    if (orv::platform::upperAZ(joined.left(4)) == u"IBAN" && ibanForm(QStringView(joined).sliced(4)))
        return joined.mid(4);
    // Groups of four, the last one shorter: the rest of an IBAN whose beginning is there
    // already.
    bool fours = groups.size() >= 2;
    for (qsizetype i = 0; fours && i < groups.size(); ++i)
        fours = (i + 1 < groups.size() ? groups[i].size() == 4 : groups[i].size() <= 4)
                && std::all_of(groups[i].begin(), groups[i].end(), isAsciiAlnum);
    return fours ? joined : text;
}

QString joinPrintedCard(const QString& text)
{
    const QStringList groups = printedGroups(text);
    // It takes at least two groups, the first of exactly four characters, before anything is
    // joined.
    if (groups.size() < 2 || groups.front().size() != 4) return text;
    for (const QString& g : groups)
        if (g.size() < 3 || g.size() > 6 || !std::all_of(g.begin(), g.end(), isAsciiDigit)) return text;
    return groups.join(QString());
}

std::optional<QString> joinPrintedTaxCode(const QString& text)
{
    // Upper-casing comes after the join, so "rss mra 85t10 a562s" becomes "RSSMRA85T10A562S".
    const QString joined = orv::platform::upperAZ(printedGroups(text).join(QString()));
    // The empty text is returned unchanged. "1234 5670 157" joins to eleven digits and is
    // accepted; fifteen characters give nullopt.
    if (text.isEmpty() || (joined.size() == 16 && std::all_of(joined.begin(), joined.end(), isAsciiAlnum))
        || (joined.size() == 11 && std::all_of(joined.begin(), joined.end(), isAsciiDigit)))
        return joined;
    return std::nullopt;
}

platform::ui::PasteRule ibanPaste() { return {&joinPrintedIban, true}; }
platform::ui::PasteRule cardPaste() { return {&joinPrintedCard, true}; }
platform::ui::PasteRule taxCodePaste() { return {&joinPrintedTaxCode, true}; }

void ibanField(platform::ui::Edit& e)
{
    // Each IBAN typed is trimmed and upper-cased as it is typed.
    tidyWhileTyping(e, true, true);
    e.setPasteRule(ibanPaste());
}

void taxCodeField(platform::ui::Edit& e)
{
    tidyWhileTyping(e, true, true);
    e.setPasteRule(taxCodePaste());
}

void TidyOnLeave::add(platform::ui::Edit& field, Rule rule, bool decimals)
{
    // The same rule serves the paste into the field and the tidying on leave.
    field.setNumberInput({decimals, rule});
    // Adding a field twice registers it twice; find and tidy use the first entry.
    fields_.push_back({&field, std::move(rule)});
}

void TidyOnLeave::computedBySave(const platform::ui::Edit& field)
{
    // Every entry for the field is marked, duplicates included.
    for (Field& f : fields_)
        if (f.edit == &field) f.computed = true;
}

const TidyOnLeave::Field* TidyOnLeave::find(const platform::ui::Control& c) const
{
    for (const Field& f : fields_)
        if (f.edit == &c) return &f;
    return nullptr;
}

void TidyOnLeave::tidy(platform::ui::Control& field) const
{
    const Field* f = find(field);
    if (!f) return;
    // The rule is applied to the current text, and the text is set again only when the result
    // differs.
    const QString tidy = f->rule(f->edit->text());
    if (tidy != f->edit->text()) f->edit->setText(tidy);
}

void TidyOnLeave::tidyFocused(const platform::ui::Form& form) const
{
    // When no control has the focus, or the focused control is not registered, nothing changes.
    if (platform::ui::Control* focused = form.focusedControl()) tidy(*focused);
}

platform::ui::Edit* TidyOnLeave::notANumber(const platform::ui::Form& form, bool focusedOnly) const
{
    for (const Field& f : fields_) {
        // Fields computed by Save are never checked. With focusedOnly, only the focused field is
        // checked.
        if (f.computed || (focusedOnly && f.edit != form.focusedControl())) continue;
        // The test is archive::readsAsAmount on the raw text, not the field's rule.
        if (!archive::readsAsAmount(f.edit->text())) return f.edit;
    }
    return nullptr;
}

bool TidyOnLeave::readyToSave(const platform::ui::Form& form, archive::ArchiveEditor& editor) const
{
    // The warning names only the first failing field in registration order; the others are
    // reported on later saves.
    if (platform::ui::Edit* bad = notANumber(form)) {
        editor.messages().show(archive::MessageKind::Warning,
                               notANumberMessage(editor.captionOf(bad->name()), bad->text()));
        // The focus moves by the field's name through the editor's view rather than directly on
        // the edit.
        editor.view().setFocus(bad->name());
        return false;
    }
    // Tidying happens only once every checked field reads as a number, so a refused Save leaves
    // the texts as typed.
    tidyFocused(form);
    return true;
}

QString notANumberMessage(const QString& caption, const QString& value)
{
    return QStringLiteral("Attenzione: il valore \"%1\" del campo \"%2\" non \u00e8 un numero.\n\r\n\rLa scheda non "
                          "\u00e8 stata salvata. Correggere il valore e premere di nuovo Salva.")
        .arg(orv::platform::trimmed(value), caption);
}

} // namespace orv::kit
