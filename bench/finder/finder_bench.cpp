// The customer finder on large archives, measured on the path the user waits for: Cerca
// pressed in a finder window until its list box holds every line and has been laid out
// and drawn. Three searches: one that lists about 5% of the cards ("ROSSI" on the
// customer's name), one about 50% ("Cantina" on the location) and one every card (no
// criterion), against `cat` of the same file in the same rounds; then find-in-list in the
// list of every card, a text that no line holds (each press goes through every line),
// against `grep` of the same lines in a file. Each round times at least half a second of
// work: a small archive is searched, and read by `cat`, several times over.
//
// Each round's searches run in a child process of their own, so that its peak memory
// (getrusage maxrss) is the searches' and not what an earlier round left behind. The
// child's first search enters the memory its lines take (on a virtual machine a page
// entered for the first time costs tens of microseconds); the searches after it reuse
// that memory, as every later search in the program does. The first search is timed on
// its own and shown beside the figures; the figures are those of the later searches.
//
// Line shapes: plain cards; names that each hold a character past Latin-1 (the lines
// of a list then need two bytes a character unless kept otherwise); notes of 240
// characters (lines of 352, kept aside in a temporary file past the first 32 MB of
// lines); and condominium cards with no phone or serial number, whose lines agree past
// their first 128 characters (the beginning of their note is the same).
//
//   bench_finder                 100,000 and 1,000,000 cards, every shape
//   bench_finder --large         the same and 2,000,000 cards (7 GB archives)
//   bench_finder N [SHAPE]       one size, plain cards or SHAPE (0-3)
//   bench_finder --make DIR N [SHAPE]  writes an archive of N cards into DIR (for a profiler)
//   bench_finder --walk DIR TIMES [--nowhere]  the walk alone over DIR's archive (see walk())
//   bench_finder --child DIR CONTROL TEXT TIMES [FIND PRESSES]
//                                one search for TEXT typed into CONTROL, then TIMES more,
//                                then PRESSES of Trova for FIND in the last list
//
// For the figures on a busy machine, run it pinned to one core while the others work,
// e.g. `stress-ng --cpu 2 --vm 1 --vm-bytes 1G --taskset 1-3 & taskset -c 0 bench_finder`.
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
#include <memory>
#include <string>
#include <vector>

#include "../common/figures.h"
#include "archive/lists.h"
#include "customers/cliente.h"
#include "customers/trovaclienti.h"
#include "platform/core/archivefile.h"
#include "platform/core/packedlines.h"
#include "platform/core/services.h"
#include "platform/ui/application.h"

using namespace orv::customers;

namespace {

using namespace orv::bench;

enum class Shape { Plain, TwoByteNames, LongNotes, Agreeing };

const char* shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Plain:
        return "plain";
    case Shape::TwoByteNames:
        return "two-byte names";
    case Shape::LongNotes:
        return "240-character notes";
    case Shape::Agreeing:
        return "lines agreeing past 128 characters";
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
    // A note of 240 characters: `start`, then words.
    const auto longNote = [&](QString note) {
        while (note.size() < 240)
            note += u' ' + QString::fromLatin1(words[next() % std::size(words)]);
        note.truncate(239);
        return note + u'.';
    };
    QByteArray block;
    for (int i = 0; i < records; ++i) {
        TCliente c;
        if (shape == Shape::Agreeing) {
            // A building's cards: the same name, no phone and no serial number, one boiler
            // make, and notes that begin alike for longer than the columns before them.
            c.Cliente = u"Condominio "_qs + QString::fromLatin1(surnames[next() % 20]);
            c.Marca = u"Termo Plus"_qs;
            c.Note = longNote(u"Amministratore: Studio Tecnico Associato, scala %1"_qs.arg(next() % 4 + 1));
        } else {
            c.Cliente = QString::fromLatin1(surnames[next() % 20]) + u' '
                        + (shape == Shape::TwoByteNames ? QString::fromUtf16(wideNames[next() % 8])
                                                        : QString::fromLatin1(names[next() % 8]));
            c.Recapito = u"3%1"_qs.arg(next() * 1000 + next() % 1000, 9, 10, QChar(u'0'));
            c.Marca = QString::fromLatin1(brands[next() % 4]);
            c.Matricola = u"M-%1"_qs.arg(i);
            c.Note = u"Cliente dal %1, manutenzione annuale"_qs.arg(1990 + next() % 35);
            if (shape == Shape::LongNotes)
                c.Note = longNote(c.Note);
        }
        c.ComuneRes = QString::fromLatin1(towns[next() % 7]);
        c.IndirizzoRes = u"Via Roma %1"_qs.arg(next() % 200);
        c.TipoImpianto = u"Caldaia"_qs;
        c.Ubicazione = (next() % 2) ? u"Cantina"_qs : u"Locale tecnico"_qs;
        c.DataScade = u"%1/%2/2026"_qs.arg(next() % 28 + 1, 2, 10, QChar(u'0')).arg(next() % 12 + 1, 2, 10, QChar(u'0'));
        c.Preavviso = u"30"_qs;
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

// A peer program run on `files`, `times` over, in one process.
double timePeer(const QString& program, const QStringList& options, const QString& file, int times)
{
    return seconds([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, options + QStringList(times, file));
        // grep says 1 when it finds nothing, which is what its text is chosen for.
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1)
            qFatal("%s failed", qPrintable(program));
    });
}

// What one child reports of its searches.
struct Search {
    double first = 0;   // the first search
    double seconds = 0; // the later ones together
    qint64 listed = 0;
    double peakMB = 0;
    double find = 0; // the presses of Trova together
};

// The child: a finder window as the user meets it, the criterion typed, Cerca; the time
// runs until its list box holds every line and the window has been drawn once. One
// search, then `times` more, each in a window of its own; then, in the last window,
// `presses` of Trova for `find`.
int child(const QString& folder, const QString& control, const QString& criterion, int times, const QString& find,
          int presses)
{
    orv::platform::setProgramFolder(folder);
    double first = 0, total = 0, found = 0;
    int listed = 0;
    std::unique_ptr<TfrmTrovaClienti> finder;
    for (int n = 0; n <= times; ++n) {
        finder.reset(); // as the window's caller frees it before the next search
        finder = std::make_unique<TfrmTrovaClienti>();
        finder->show();
        if (!control.isEmpty())
            finder->control<orv::platform::ui::Edit>(control).setText(criterion);
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        finder->btnCercaClick();
        finder->lstRecords.listWidget()->doItemsLayout();
        finder->repaint();
        QApplication::processEvents();
        (n == 0 ? first : total) += double(t.nsecsElapsed()) / 1e9;
        if (!finder->panContainer.visible())
            qFatal("search failed");
        listed = finder->lstRecords.count();
    }
    if (presses > 0) {
        finder->txtTrova.setText(find);
        QElapsedTimer t;
        t.start();
        for (int p = 0; p < presses; ++p)
            finder->btnTrovaClick();
        found = double(t.nsecsElapsed()) / 1e9;
        if (finder->lstRecords.itemIndex() != 0)
            qFatal("find-in-list found what no line holds");
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("SEARCH %.6f %.6f %d %ld %.6f\n", first, total, listed, u.ru_maxrss, found);
    return 0;
}

Search runChild(const QString& self, const QString& folder, const QString& control, const QString& criterion,
                int times, const QString& find = {}, int presses = 0)
{
    QProcess p;
    QStringList args{u"--child"_qs, folder, control, criterion, QString::number(times)};
    if (presses > 0)
        args << find << QString::number(presses);
    p.start(self, args);
    if (!p.waitForFinished(1800000) || p.exitCode() != 0)
        qFatal("search child failed: %s", p.readAllStandardError().constData());
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (out.size() != 6 || out[0] != "SEARCH")
        qFatal("search child said nothing");
    return {out[1].toDouble(), out[2].toDouble(), out[3].toLongLong(), out[4].toDouble() / 1024.0, out[5].toDouble()};
}

// The peak memory goal stands at this size.
constexpr int kPeakGoalCards = 1000000;
// Find-in-list is measured from this size on.
constexpr int kFindCards = 1000000;
// The text find-in-list looks for: no line holds it.
const QString kNowhere = u"zzq nessuna riga"_qs;

void measure(const QString& self, int records, Shape shape, int rounds)
{
    const QString cat = QStandardPaths::findExecutable(u"cat"_qs);
    const QString grep = QStandardPaths::findExecutable(u"grep"_qs);
    QTemporaryDir dir(QDir::tempPath() + u"/bench_finder-XXXXXX"_qs);
    const QString path = dir.filePath(TCliente::kFileName);
    generate(path, records, shape);
    timePeer(cat, {}, path, 1); // every measure reads a file in the page cache
    // Enough times over for half a second of cat, so that the search takes longer still, and
    // never fewer than two: a round of one later search is at the mercy of a single hiccup,
    // which a large archive, whose cat alone may take half a second, would otherwise get
    // whenever the calibrating cat ran slow.
    const int times = std::clamp(int(std::ceil(0.5 / std::max(timePeer(cat, {}, path, 1), 1e-3))), 2, 50);

    // The lines of the whole list, for grep: what find-in-list goes through.
    const bool find = records >= kFindCards;
    const QString linesFile = dir.filePath(u"righe.txt"_qs);
    int presses = 1;
    if (find) {
        QFile out(linesFile);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(linesFile));
        QFile archive(path);
        if (!archive.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        QByteArray text;
        for (int i = 0; i < records; ++i) {
            text += RigaTrovaClienti(TCliente::decode(archive.read(TCliente::kSize))).toUtf8() + '\n';
            if (text.size() > (4 << 20)) {
                out.write(text);
                text.clear();
            }
        }
        out.write(text);
        out.close();
        timePeer(grep, {u"-c"_qs, u"-i"_qs, u"-F"_qs, kNowhere}, linesFile, 1);
        presses = std::clamp(int(std::ceil(0.5 / std::max(timePeer(grep, {u"-c"_qs, u"-i"_qs, u"-F"_qs, kNowhere},
                                                                   linesFile, 1),
                                                          1e-3))),
                             1, 50);
    }

    struct Criterion {
        const char* label;
        QString control, text;
    };
    const Criterion criteria[] = {
        {"5%", u"txtCliente"_qs, u"ROSSI"_qs}, {"50%", u"txtUbicazione"_qs, u"Cantina"_qs}, {"100%", {}, {}}};
    std::vector<std::vector<Search>> searches(std::size(criteria));
    std::vector<double> cats, greps;
    const std::string load = loadAverage();
    for (int r = 0; r < rounds; ++r) {
        cats.push_back(timePeer(cat, {}, path, times));
        for (size_t c = 0; c < std::size(criteria); ++c) {
            const bool last = c + 1 == std::size(criteria);
            searches[c].push_back(runChild(self, dir.path(), criteria[c].control, criteria[c].text, times, kNowhere,
                                           find && last ? presses : 0));
        }
        if (find)
            greps.push_back(timePeer(grep, {u"-c"_qs, u"-i"_qs, u"-F"_qs, kNowhere}, linesFile, presses));
    }

    std::string size = std::to_string(records) + " cards";
    if (shape != Shape::Plain)
        size += std::string(" (") + shapeName(shape) + ")";
    std::printf("finder: %s (%.0f MB), %d time(s) a round after the first, cat median %.3f s; load average %s "
                "before, %s after\n",
                size.c_str(), double(records) * TCliente::kSize / 1e6, times, spreadOf(cats).median, load.c_str(),
                loadAverage().c_str());
    for (size_t c = 0; c < std::size(criteria); ++c) {
        std::vector<double> later, firsts, peaks, firstRatios;
        for (size_t r = 0; r < searches[c].size(); ++r) {
            const Search& s = searches[c][r];
            later.push_back(s.seconds);
            firsts.push_back(s.first);
            peaks.push_back(s.peakMB);
            firstRatios.push_back(s.first * times / cats[r]);
        }
        const qint64 listed = searches[c].front().listed;
        const std::string name = size + ", " + criteria[c].label + " listed";
        const Spread peak = spreadOf(peaks);
        const Spread first = spreadOf(firstRatios);
        std::printf("finder: %s: %lld lines, search median %.3f s (%d), first search in the program %.3f s "
                    "(%.2f x cat, %.2f-%.2f), peak %.0f MB\n",
                    name.c_str(), static_cast<long long>(listed), spreadOf(later).median, times,
                    spreadOf(firsts).median, first.median, first.low, first.high, peak.median);
        const Spread ratio = ratioOf(later, cats);
        figure("finder", name + ": time / cat", ratio, "<= 3", atMost(ratio, 3.0));
        if (records == kPeakGoalCards)
            figure("finder", name + ": peak MB", peak, "< 300", peak.high < 300, "%.0f");
    }
    if (find) {
        std::vector<double> press, ratios;
        for (size_t r = 0; r < searches.back().size(); ++r) {
            press.push_back(searches.back()[r].find / presses);
            ratios.push_back(searches.back()[r].find / greps[r]);
        }
        const Spread perPress = spreadOf(press);
        const Spread ratio = spreadOf(ratios);
        std::printf("finder: %s: find-in-list %.3f s a press (%d a round), grep of the lines %.3f s, ratio %.2f "
                    "(%.2f-%.2f)\n",
                    size.c_str(), perPress.median, presses, spreadOf(greps).median / presses, ratio.median, ratio.low,
                    ratio.high);
        figure("finder", size + ", find-in-list: seconds a press", perPress, "<= 0.5", atMost(perPress, 0.5), "%.3f");
    }
}

// The walk alone, without the window, the sort or the list box: `times` + 1 searches of
// every card, into packed lines as a list keeps them (`nowhere` false) or into a sink that
// drops them, the first search untimed. Prints the seconds of a later search and a hash
// over every line as the list gives it back and its record, to compare two builds' lines.
int walk(const QString& folder, int times, bool nowhere)
{
    struct Packed : orv::archive::ResultSink {
        orv::platform::PackedLines lines;
        void clear() override { lines.clear(); }
        void add(const QString& line, qint64 r) override { lines.append(line, r); }
        void addStored(QByteArrayView line, qint64 r) override { lines.appendStored(line, r); }
        char* lineRoom(qsizetype bytes, qsizetype kept) override { return lines.room(bytes, kept); }
        void addWritten(qsizetype length, qint64 r) override { lines.appendWritten(length, r); }
        qsizetype size() const override { return lines.size(); }
        void truncate(qsizetype n) override { lines.truncate(n); }
    };
    struct Nowhere : orv::archive::ResultSink {
        qsizetype n = 0;
        std::vector<char> room;
        void clear() override { n = 0; }
        void add(const QString&, qint64) override { ++n; }
        void addStored(QByteArrayView, qint64) override { ++n; }
        char* lineRoom(qsizetype bytes, qsizetype) override
        {
            room.resize(std::max(room.size(), size_t(bytes)));
            return room.data();
        }
        void addWritten(qsizetype, qint64) override { ++n; }
        qsizetype size() const override { return n; }
        void truncate(qsizetype lines) override { n = lines; }
    };
    orv::platform::ArchiveFile file(QDir(folder).filePath(TCliente::kFileName), TCliente::kSize);
    file.open();
    const orv::archive::StoredLine line = [](orv::archive::StoredLineBuilder& b) { RigaTrovaClienti(b); };
    Packed packed;
    Nowhere dropped;
    orv::archive::ResultSink& out = nowhere ? static_cast<orv::archive::ResultSink&>(dropped) : packed;
    double later = 0;
    for (int n = 0; n <= times; ++n) {
        QElapsedTimer t;
        t.start();
        orv::archive::search(file, TCliente::layout(), {}, {}, out, line);
        if (n > 0)
            later += double(t.nsecsElapsed()) / 1e9;
    }
    quint64 hash = 1469598103934665603ull; // FNV-1a over the UTF-16 of every line, then its record
    for (qsizetype i = 0; i < packed.lines.size(); ++i) {
        for (const QChar c : packed.lines.text(i))
            hash = (hash ^ c.unicode()) * 1099511628211ull;
        hash = (hash ^ quint64(packed.lines.tag(i))) * 1099511628211ull;
    }
    std::printf("WALK %.4f s a search, %lld lines, hash %016llx\n", times > 0 ? later / times : 0.0,
                static_cast<long long>(out.size()), static_cast<unsigned long long>(hash));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::platform::ui::useSoftwareDrawing();
    orv::platform::ui::Application app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if ((args.size() == 6 || args.size() == 8) && args[1] == u"--child")
        return child(args[2], args[3], args[4], args[5].toInt(), args.size() == 8 ? args[6] : QString(),
                     args.size() == 8 ? args[7].toInt() : 0);
    if ((args.size() == 4 || args.size() == 5) && args[1] == u"--walk")
        return walk(args[2], args[3].toInt(), args.size() == 5 && args[4] == u"--nowhere");
    if ((args.size() == 4 || args.size() == 5) && args[1] == u"--make") {
        const Shape shape = args.size() == 5 ? Shape(args[4].toInt()) : Shape::Plain;
        generate(QDir(args[2]).filePath(TCliente::kFileName), args[3].toInt(), shape);
        return 0;
    }

    const QString self = QCoreApplication::applicationFilePath();
    const bool large = args.contains(u"--large"_qs);
    if (args.size() > 1 && !large) {
        const int records = args[1].toInt();
        measure(self, records, args.size() > 2 ? Shape(args[2].toInt()) : Shape::Plain, records > 200000 ? 3 : 5);
        return 0;
    }
    for (const Shape shape : {Shape::Plain, Shape::TwoByteNames, Shape::LongNotes, Shape::Agreeing}) {
        measure(self, 100000, shape, 5);
        measure(self, 1000000, shape, 3);
        if (large)
            measure(self, 2000000, shape, 3);
    }
    return 0;
}
