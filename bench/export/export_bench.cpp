// The customer export on large archives, measured on the path the user waits for: the
// export window opened until its grid has been drawn, then the export command until the
// file is written and closed (the questions answered Yes, then No). Each export runs in a
// child process of its own, so that its peak memory (getrusage maxrss) is the export's.
// A small archive is exported several times over in its child, so that each round times
// at least half a second of work.
//
// Against three peers, in the same rounds, each in the archive's folder:
//   - `cat` of the archive and of the written file to nowhere: it reads what the export
//     reads and writes, and writes no file at all;
//   - `cat` of the archive into a new file, which then takes its earlier copy's place;
//   - `cat` of the written file into a new file in the same way: a plain program writing
//     a file of the export's size.
// The two that write keep their earlier copy until the new one is written, as the export
// keeps its earlier file, so they take as many pages of the system's cache for the new
// file while the earlier one still holds its own. The last one also gives, round by round,
// the share of the export that writing its bytes alone takes, and what the export costs
// beyond that write against `cat` to nowhere. `cat` of the archive alone to nowhere gives
// what reading it takes, so that the least an export can take here (that read, that
// write and the program's own processor time) is printed beside the row against `cat`
// to nowhere. The peers remove their earlier copy before they end; the export lets its
// earlier file go after its own file is in place, and the next export waits for that, so
// in a round of several exports all but the last count it.
//
//   bench_export                 20,000, 200,000 and 1,000,000 cards, the last two sizes
//                                also as rich cards (every field holding markup
//                                characters, double blanks and accented letters, and
//                                the free-text fields long notes with line breaks)
//   bench_export 200000 [rich]   one size
//   bench_export --child DIR TIMES
//                                TIMES exports of the archive in DIR
//   bench_export --make DIR N [rich]
//                                writes an archive of N cards into DIR (for a profiler)
//
// For the figures on a busy machine, run it pinned to one core while others work, e.g.
// `stress-ng --cpu 2 --vm 1 --vm-bytes 1G --taskset 1-3 & taskset -c 0 bench_export`.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../common/figures.h"
#include "customers/cliente.h"
#include "customers/expclienti.h"
#include "platform/core/services.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"

using namespace orv::customers;
using namespace orv::platform::ui;

namespace {

using namespace orv::bench;

// What a rich card adds to every field of a plain one, as users type them: markup
// characters, runs of blanks and accented letters; the free-text fields hold long notes
// with the line breaks old cards keep.
QString enriched(const QString& plain, int field, int i)
{
    static const QString marks[] = {u" & <più>"_qs, u"  è & C."_qs, u" <già>  Società"_qs, u"   perché & <n>"_qs};
    static const QString note = u"Caldaia a condensazione  controllata il lunedì & martedì;\r\n<urgente> richiamare "
                                u"il cliente  perché la pressione è bassa & il bruciatore <fa rumore>,\r\n"
                                u"verificare  anche lo scarico fumi e la valvola di sicurezza già sostituita"_qs;
    const int width = TCliente::layout().field(field).width;
    if (width >= 250) return note.left(width - 10);
    return (plain + marks[(i + field) % 4]).left(width);
}

void generate(const QString& path, int records, bool rich)
{
    static const char* surnames[] = {"Rossi", "Bianchi", "Verdi", "Russo", "Ferrari", "Esposito", "Romano",
                                     "Colombo", "Ricci", "Marino", "Greco", "Bruno", "Gallo", "Conti"};
    static const char* names[] = {"Mario", "Giulia", "Luca", "Anna", "Marco", "Sara", "Paolo", "Chiara"};
    static const char* towns[] = {"Torino", "Milano", "Roma", "Napoli", "Bologna", "Firenze", "Bari"};
    static const char* provinces[] = {"TO", "MI", "RM", "NA", "BO", "FI", "BA"};
    static const char* brands[] = {"Caldex K-24", "Frescura 9000", "Lavatrice Bianca", "Termo Plus"};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    QByteArray block;
    for (int i = 0; i < records; ++i) {
        TCliente c;
        const int town = int(next() % 7);
        c.Cliente = QString::fromLatin1(surnames[next() % 14]) + u' ' + QString::fromLatin1(names[next() % 8]);
        c.DataNasc = u"%1/%2/19%3"_qs.arg(next() % 28 + 1, 2, 10, QChar(u'0')).arg(next() % 12 + 1, 2, 10, QChar(u'0')).arg(next() % 90 + 10);
        c.ComuneNasc = QString::fromLatin1(towns[next() % 7]);
        c.ProvNasc = QString::fromLatin1(provinces[next() % 7]);
        c.Recapito = u"3%1"_qs.arg(next() * 1000 + next() % 1000, 9, 10, QChar(u'0'));
        c.IndirizzoRes = u"Via Roma %1"_qs.arg(next() % 200);
        c.ComuneRes = QString::fromLatin1(towns[town]);
        c.ProvRes = QString::fromLatin1(provinces[town]);
        c.TelCasa = u"011 %1"_qs.arg(next() * 10 + next() % 10, 6, 10, QChar(u'0'));
        c.Email = u"cliente%1@esempio.it"_qs.arg(i);
        c.CodFisc = u"RSSMRA80A01L219%1"_qs.arg(QChar(u'A' + i % 26));
        c.PartitaIva = u"0%1"_qs.arg(next() * 10000 + next() % 10000, 10, 10, QChar(u'0'));
        c.TipoImpianto = u"Caldaia"_qs;
        c.Marca = QString::fromLatin1(brands[next() % 4]);
        c.Matricola = u"M-%1"_qs.arg(i);
        c.Alimentazione = u"Metano"_qs;
        c.Ubicazione = (next() % 2) ? u"Cantina"_qs : u"Locale tecnico"_qs;
        c.Caratteristiche = u"24 kW, camera stagna"_qs;
        c.DataScade = u"%1/%2/2026"_qs.arg(next() % 28 + 1, 2, 10, QChar(u'0')).arg(next() % 12 + 1, 2, 10, QChar(u'0'));
        c.Preavviso = u"30"_qs;
        c.Note = u"Cliente dal %1, manutenzione annuale & controllo fumi"_qs.arg(1990 + next() % 35);
        c.Ricontatta = (next() % 2) ? u"Sì"_qs : u"No"_qs;
        if (rich) {
            QStringList values = c.values();
            for (int f = 0; f < values.size(); ++f) values[f] = enriched(values[f], f, i);
            c = TCliente::fromValues(values);
        }
        block += c.encode();
        if (block.size() > (4 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
    if (!f.flush()) qFatal("cannot write %s", qPrintable(path));
}

// `cat` of the files, `times` over, in one process, to nowhere.
double timeCat(const QString& cat, const QStringList& files, int times)
{
    QStringList args;
    for (int i = 0; i < times; ++i) args += files;
    return seconds([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(cat, args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0) qFatal("cat failed");
    });
}

// `cat` of `from` into a new file beside `to`, which then takes the place of the copy
// before, `times` over. The earlier copy goes before the rename: a rename over a file
// has the file system write the new one to the disk at once, which the export avoids.
double timeCatInto(const QString& cat, const QString& from, const QString& to, int times)
{
    return seconds([&] {
        QProcess p;
        p.start(u"/bin/sh"_qs, {u"-c"_qs,
                                u"i=0; while [ $i -lt $3 ]; do \"$0\" \"$1\" > \"$2.new\" && rm -f \"$2\" && "
                                u"mv \"$2.new\" \"$2\" || exit 1; i=$((i+1)); done"_qs,
                                cat, from, to, QString::number(times)});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) qFatal("cat into a file failed");
    });
}

// The two questions of the export answered Yes (export) and No (do not open the file).
class Answers : public MessageService {
public:
    int messageDlg(const QString& text, MsgType, MsgButtons) override { return ++asked_ % 2 ? mrYes : mrNo; }
    void showMessage(const QString& text) override { qFatal("export failed: %s", qPrintable(text)); }
    QString inputBox(const QString&, const QString&, const QString& d) override { return d; }
    bool inputQuery(const QString&, const QString&, QString&) override { return false; }

private:
    int asked_ = 0;
};

struct Export {
    double open = 0, write = 0;
    double peakMB = 0;
    // Processor time of the whole child, in the program and in the system for it.
    double user = 0, system = 0;
};

int child(const QString& folder, int times)
{
    orv::platform::setProgramFolder(folder);
    Answers answers;
    setMessages(&answers);
    double open = 0, write = 0;
    for (int n = 0; n < times; ++n) {
        QElapsedTimer t;
        t.start();
        TfrmExpClienti window(nullptr);
        window.show();
        window.repaint();
        QApplication::processEvents();
        open += double(t.nsecsElapsed()) / 1e9;
        t.restart();
        window.cmdEsportaClick();
        write += double(t.nsecsElapsed()) / 1e9;
        window.close();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto secondsOf = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    std::printf("EXPORT %.6f %.6f %ld %.6f %.6f\n", open, write, u.ru_maxrss, secondsOf(u.ru_utime), secondsOf(u.ru_stime));
    return 0;
}

Export runChild(const QString& self, const QString& folder, int times)
{
    QProcess p;
    p.start(self, {u"--child"_qs, folder, QString::number(times)});
    if (!p.waitForFinished(1800000) || p.exitCode() != 0)
        qFatal("export child failed: %s", p.readAllStandardError().constData());
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (out.size() != 6 || out[0] != "EXPORT") qFatal("export child said nothing");
    return {out[1].toDouble(), out[2].toDouble(), out[3].toDouble() / 1024.0, out[4].toDouble(), out[5].toDouble()};
}

// The peak memory goal stands at this size.
constexpr int kPeakGoalCards = 1000000;

void measure(const QString& self, const QString& cat, int records, bool rich, int rounds)
{
    QTemporaryDir dir(QDir::tempPath() + u"/bench_export-XXXXXX"_qs);
    const QString archive = dir.filePath(TCliente::kFileName);
    const QString xls = dir.filePath(u"Clienti.xls"_qs);
    const QString archiveCopy = dir.filePath(u"copia-archivio"_qs), xlsCopy = dir.filePath(u"copia-file"_qs);
    generate(archive, records, rich);
    runChild(self, dir.path(), 1); // writes the file once, and every measure reads files in the page cache
    const QStringList both{archive, xls};
    // Enough times over that the quickest contender takes half a second a round.
    const double quickest = std::min({timeCat(cat, both, 1), timeCatInto(cat, archive, archiveCopy, 1),
                                      timeCatInto(cat, xls, xlsCopy, 1)});
    const int times = std::clamp(int(std::ceil(0.5 / std::max(quickest, 1e-3))), 1, 50);

    const std::string size = std::to_string(records) + (rich ? " rich cards" : " cards");
    std::printf("export: %s, load average at start %s\n", size.c_str(), loadAverage().c_str());
    std::vector<Export> exports;
    std::vector<double> cats, catsInto, copies, reads;
    for (int r = 0; r < rounds; ++r) {
        cats.push_back(timeCat(cat, both, times));
        reads.push_back(timeCat(cat, {archive}, times));
        catsInto.push_back(timeCatInto(cat, archive, archiveCopy, times));
        copies.push_back(timeCatInto(cat, xls, xlsCopy, times));
        exports.push_back(runChild(self, dir.path(), times));
    }
    std::vector<double> totals, opens, writes, peaks, users, systems;
    for (const Export& e : exports) {
        totals.push_back(e.open + e.write);
        opens.push_back(e.open / times);
        writes.push_back(e.write / times);
        peaks.push_back(e.peakMB);
        users.push_back(e.user / times);
        systems.push_back(e.system / times);
    }
    std::printf("export: %s, load average at end %s\n", size.c_str(), loadAverage().c_str());
    std::printf("export: %s: archive %.0f MB, file %.0f MB, %d time(s) a round; medians of one: cat to nowhere "
                "%.3f s (of the archive alone %.3f s), cat of the archive into a file %.3f s, of the file into a "
                "file %.3f s; window %.3f s, file %.3f s, processor %.3f s in the program and %.3f s in the system, "
                "peak %.0f MB\n",
                size.c_str(), double(QFileInfo(archive).size()) / 1e6, double(QFileInfo(xls).size()) / 1e6, times,
                spreadOf(cats).median / times, spreadOf(reads).median / times, spreadOf(catsInto).median / times,
                spreadOf(copies).median / times,
                spreadOf(opens).median, spreadOf(writes).median, spreadOf(users).median, spreadOf(systems).median,
                spreadOf(peaks).median);
    const Spread ratio = ratioOf(totals, cats);
    figure("export", size + ": window and file / cat of archive and file to nowhere", ratio, "<= 3", atMost(ratio, 3.0));
    const Spread into = ratioOf(totals, catsInto);
    figure("export", size + ": window and file / cat of the archive into a file", into, "<= 3", atMost(into, 3.0));
    const Spread copy = ratioOf(totals, copies);
    figure("export", size + ": window and file / cat of a file of its size into a file", copy, "<= 3", atMost(copy, 3.0));
    // What writing the file's bytes alone takes of the export, in the same rounds: on a
    // machine where taking new pages for a file is dear, it is most of the export and past
    // three times `cat` to nowhere by itself.
    const Spread share = ratioOf(copies, totals);
    figure("export", size + ": share of it a file of its size written by cat takes", share, "none", true);
    const Spread writeAlone = ratioOf(copies, cats);
    figure("export", size + ": cat of a file of its size into a file / cat to nowhere", writeAlone, "none", true);
    std::vector<double> rest;
    for (size_t r = 0; r < totals.size(); ++r) rest.push_back((totals[r] - copies[r]) / cats[r]);
    const Spread beyond = spreadOf(rest);
    figure("export", size + ": window and file less that write / cat to nowhere", beyond, "none", true);
    // The least an export can take here, round by round: reading the archive, writing a
    // file of its size (the copy less its own reading of the file, which `cat` to nowhere
    // less the archive alone gives), and the program's own processor time (cells,
    // escaping, the window), each measured alone. Past three times `cat` to nowhere, the
    // row above cannot be met on this machine however little the program does beyond its
    // own time. At small sizes the copy's process starts (cat, rm, mv) make it no floor.
    std::vector<double> floors;
    for (size_t r = 0; r < totals.size(); ++r) {
        const double writeAlone = copies[r] - (cats[r] - reads[r]);
        floors.push_back((reads[r] + writeAlone + exports[r].user) / cats[r]);
    }
    const Spread least = spreadOf(floors);
    figure("export", size + ": archive read + a file of its size written + the program's own time / cat to nowhere",
           least, "none", true);
    const Spread peak = spreadOf(peaks);
    if (records == kPeakGoalCards) figure("export", size + ": peak MB", peak, "< 300", peak.high < 300, "%.0f");
    else figure("export", size + ": peak MB", peak, "none", true, "%.0f");
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    useSoftwareDrawing();
    Application app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == u"--child") return child(args[2], args[3].toInt());
    if ((args.size() == 4 || args.size() == 5) && args[1] == u"--make") {
        generate(QDir(args[2]).filePath(TCliente::kFileName), args[3].toInt(), args.value(4) == u"rich");
        return 0;
    }

    const QString cat = QStandardPaths::findExecutable(u"cat"_qs);
    const QString self = QCoreApplication::applicationFilePath();
    if (args.size() > 1) {
        measure(self, cat, args[1].toInt(), args.value(2) == u"rich", args[1].toInt() > 200000 ? 3 : 5);
        return 0;
    }
    measure(self, cat, 20000, false, 5);
    measure(self, cat, 200000, false, 5);
    measure(self, cat, 200000, true, 5);
    measure(self, cat, kPeakGoalCards, false, 3);
    measure(self, cat, kPeakGoalCards, true, 3);
    return 0;
}
