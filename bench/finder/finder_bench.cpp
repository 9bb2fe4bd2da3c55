// The customer finder on large archives, measured on the path the user waits for: Cerca
// pressed in a finder window until its list box holds every line and has been laid out
// and drawn. Three searches: one that lists about 5% of the cards ("ROSSI" on the
// customer's name), one about 50% ("Cantina" on the location) and one every card (no
// criterion), against `cat` of the same file in the same rounds. Each round times at
// least half a second of work: a small archive is searched, and read by `cat`, several
// times over. Each search runs in a child process of its own, so that its peak memory
// (getrusage maxrss) is the search's and not what an earlier round left behind.
//
// Line shapes: plain cards; names that each hold a character past Latin-1 (the lines
// of a list then need two bytes a character unless kept otherwise); notes of 240
// characters (lines of 352). The plain shape runs at every size, the other two at
// 1,000,000 cards, where the peak memory goal stands.
//
//   bench_finder                 100,000 and 1,000,000 cards
//   bench_finder --large         the same and 2,000,000 cards (a 7 GB archive)
//   bench_finder 100000          one size, plain cards
//   bench_finder --make DIR N [SHAPE]  writes an archive of N cards into DIR (for a profiler)
//   bench_finder --child DIR CONTROL TEXT TIMES
//                                TIMES searches for TEXT typed into CONTROL
//
// For the figures on a busy machine, run it pinned to one core while the others work,
// e.g. `stress-ng --cpu 7 --vm 2 --taskset 1-7 & taskset -c 0 bench_finder`.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/figures.h"
#include "customers/cliente.h"
#include "customers/trovaclienti.h"
#include "platform/core/services.h"
#include "platform/ui/application.h"

using namespace orv::customers;

namespace {

using namespace orv::bench;

enum class Shape { Plain, TwoByteNames, LongNotes };

const char* shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Plain:
        return "plain";
    case Shape::TwoByteNames:
        return "two-byte names";
    case Shape::LongNotes:
        return "240-character notes";
    }
    return "";
}

void generate(const QString& path, int records, Shape shape)
{
    static const char* surnames[] = {"Rossi", "Bianchi", "Verdi", "Russo", "Ferrari", "Esposito", "Romano",
                                     "Colombo", "Ricci", "Marino", "Greco", "Bruno", "Gallo", "Conti",
                                     "De Luca", "Mancini", "Costa", "Giordano", "Rizzo", "Lombardi"};
    static const char* names[] = {"Mario", "Giulia", "Luca", "Anna", "Marco", "Sara", "Paolo", "Chiara"};
    // Given names of the eastern border, each with a character that Windows-1252 holds in
    // one byte and Unicode past Latin-1.
    static const char16_t* wideNames[] = {u"Žarko", u"Nataša", u"Boštjan", u"Živa", u"Dušan", u"Miloš", u"Šime",
                                          u"Tomaž"};
    static const char* towns[] = {"Torino", "Milano", "Roma", "Napoli", "Bologna", "Firenze", "Bari"};
    static const char* brands[] = {"Caldex K-24", "Frescura 9000", "Lavatrice Bianca", "Termo Plus"};
    static const char* words[] = {"caldaia",  "revisionata", "sostituita", "guarnizione", "bruciatore", "pulizia",
                                  "scambiatore", "controllo", "fumi",      "pressione",   "vaso",       "espansione",
                                  "cliente",  "richiede",    "intervento", "entro",       "marzo",      "ottobre",
                                  "valvola",  "termostato",  "ambiente",   "tecnico",     "verificato", "impianto"};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    QByteArray block;
    for (int i = 0; i < records; ++i) {
        TCliente c;
        c.Cliente = QString::fromLatin1(surnames[next() % 20]) + u' '
                    + (shape == Shape::TwoByteNames ? QString::fromUtf16(wideNames[next() % 8])
                                                    : QString::fromLatin1(names[next() % 8]));
        c.Recapito = u"3%1"_qs.arg(next() * 1000 + next() % 1000, 9, 10, QChar(u'0'));
        c.ComuneRes = QString::fromLatin1(towns[next() % 7]);
        c.IndirizzoRes = u"Via Roma %1"_qs.arg(next() % 200);
        c.Marca = QString::fromLatin1(brands[next() % 4]);
        c.Matricola = u"M-%1"_qs.arg(i);
        c.TipoImpianto = u"Caldaia"_qs;
        c.Ubicazione = (next() % 2) ? u"Cantina"_qs : u"Locale tecnico"_qs;
        c.DataScade = u"%1/%2/2026"_qs.arg(next() % 28 + 1, 2, 10, QChar(u'0')).arg(next() % 12 + 1, 2, 10, QChar(u'0'));
        c.Preavviso = u"30"_qs;
        c.Note = u"Cliente dal %1, manutenzione annuale"_qs.arg(1990 + next() % 35);
        if (shape == Shape::LongNotes) {
            while (c.Note.size() < 240)
                c.Note += u' ' + QString::fromLatin1(words[next() % std::size(words)]);
            c.Note.truncate(239);
            c.Note += u'.';
        }
        c.Ricontatta = (next() % 2) ? u"Sì"_qs : u"No"_qs;
        block += c.encode();
        if (block.size() > (4 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
    if (!f.flush())
        qFatal("cannot write %s", qPrintable(path));
}

// `cat` of the file `times` over, in one process.
double timeCat(const QString& cat, const QString& path, int times)
{
    return seconds([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(cat, QStringList(times, path));
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            qFatal("cat failed");
    });
}

// What one child reports of its searches.
struct Search {
    double seconds = 0;
    qint64 listed = 0;
    double peakMB = 0;
};

// The child: a finder window as the user meets it, the criterion typed, Cerca; the time
// runs until its list box holds every line and the window has been drawn once. `times`
// searches, each in a window of its own, their times added.
int child(const QString& folder, const QString& control, const QString& criterion, int times)
{
    orv::platform::setProgramFolder(folder);
    double total = 0;
    int listed = 0;
    for (int n = 0; n < times; ++n) {
        TfrmTrovaClienti finder;
        finder.show();
        if (!control.isEmpty())
            finder.control<orv::platform::ui::Edit>(control).setText(criterion);
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        finder.btnCercaClick();
        finder.lstRecords.listWidget()->doItemsLayout();
        finder.repaint();
        QApplication::processEvents();
        total += double(t.nsecsElapsed()) / 1e9;
        if (!finder.panContainer.visible())
            qFatal("search failed");
        listed = finder.lstRecords.count();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("SEARCH %.6f %d %ld\n", total, listed, u.ru_maxrss);
    return 0;
}

Search runChild(const QString& self, const QString& folder, const QString& control, const QString& criterion,
                int times)
{
    QProcess p;
    p.start(self, {u"--child"_qs, folder, control, criterion, QString::number(times)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("search child failed: %s", p.readAllStandardError().constData());
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (out.size() != 4 || out[0] != "SEARCH")
        qFatal("search child said nothing");
    return {out[1].toDouble(), out[2].toLongLong(), out[3].toDouble() / 1024.0};
}

// The peak memory goal stands at this size.
constexpr int kPeakGoalCards = 1000000;

void measure(const QString& self, const QString& cat, int records, Shape shape, int rounds)
{
    QTemporaryDir dir(QDir::tempPath() + u"/bench_finder-XXXXXX"_qs);
    const QString path = dir.filePath(TCliente::kFileName);
    generate(path, records, shape);
    timeCat(cat, path, 1); // every measure reads a file in the page cache
    // Enough times over for half a second of cat, so that the search takes longer still.
    const int times = std::clamp(int(std::ceil(0.5 / std::max(timeCat(cat, path, 1), 1e-3))), 1, 50);

    struct Criterion {
        const char* label;
        QString control, text;
    };
    const Criterion criteria[] = {
        {"5%", u"txtCliente"_qs, u"ROSSI"_qs}, {"50%", u"txtUbicazione"_qs, u"Cantina"_qs}, {"100%", {}, {}}};
    std::vector<std::vector<Search>> searches(std::size(criteria));
    std::vector<double> cats;
    for (int r = 0; r < rounds; ++r) {
        cats.push_back(timeCat(cat, path, times));
        for (size_t c = 0; c < std::size(criteria); ++c)
            searches[c].push_back(runChild(self, dir.path(), criteria[c].control, criteria[c].text, times));
    }

    std::string size = std::to_string(records) + " cards";
    if (shape != Shape::Plain)
        size += std::string(" (") + shapeName(shape) + ")";
    std::printf("finder: %s (%.0f MB), %d time(s) a round, cat median %.3f s\n", size.c_str(),
                double(records) * TCliente::kSize / 1e6, times, spreadOf(cats).median);
    for (size_t c = 0; c < std::size(criteria); ++c) {
        std::vector<double> times, peaks;
        for (const Search& s : searches[c]) {
            times.push_back(s.seconds);
            peaks.push_back(s.peakMB);
        }
        const qint64 listed = searches[c].front().listed;
        const std::string name = size + ", " + criteria[c].label + " listed";
        const Spread peak = spreadOf(peaks);
        std::printf("finder: %s: %lld lines, search median %.3f s, peak %.0f MB\n", name.c_str(),
                    static_cast<long long>(listed), spreadOf(times).median, peak.median);
        const Spread ratio = ratioOf(times, cats);
        figure("finder", name + ": time / cat", ratio, "<= 3", atMost(ratio, 3.0));
        if (records == kPeakGoalCards)
            figure("finder", name + ": peak MB", peak, "< 300", peak.high < 300, "%.0f");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::platform::ui::useSoftwareDrawing();
    orv::platform::ui::Application app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 6 && args[1] == u"--child")
        return child(args[2], args[3], args[4], args[5].toInt());
    if ((args.size() == 4 || args.size() == 5) && args[1] == u"--make") {
        const Shape shape = args.size() == 5 ? Shape(args[4].toInt()) : Shape::Plain;
        generate(QDir(args[2]).filePath(TCliente::kFileName), args[3].toInt(), shape);
        return 0;
    }

    const QString cat = QStandardPaths::findExecutable(u"cat"_qs);
    const QString self = QCoreApplication::applicationFilePath();
    const bool large = args.contains(u"--large"_qs);
    if (args.size() > 1 && !large) {
        measure(self, cat, args[1].toInt(), Shape::Plain, args[1].toInt() > 200000 ? 3 : 5);
        return 0;
    }
    measure(self, cat, 100000, Shape::Plain, 5);
    measure(self, cat, kPeakGoalCards, Shape::Plain, 3);
    measure(self, cat, kPeakGoalCards, Shape::TwoByteNames, 3);
    measure(self, cat, kPeakGoalCards, Shape::LongNotes, 3);
    if (large)
        measure(self, cat, 2000000, Shape::Plain, 3);
    return 0;
}
