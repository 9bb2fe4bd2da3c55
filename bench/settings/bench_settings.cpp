// The settings file on the paths a user waits for:
//  - closing a document editor, which writes the issuing company's thirteen keys, on a
//    small settings file and on one of 100 MB; the peer writes the same bytes once to a
//    new file beside it, flushes it, renames it and flushes the folder (what any whole
//    replacement of the file that survives a power cut costs);
//  - opening an editor, which reads thirteen keys, the first time (the file parsed) and
//    the times after (the parsed file kept); the peer is grep counting the file's lines
//    that hold a key.
//  - a script storing a list of thirteen lines in a settings section through the INI
//    bridge, on the file of 100 MB; the peer is one durable replacement as above;
//  - a script's single writes on that file, each of which reaches the disk before the
//    call returns: one durable replacement per write, measured per write.
// Rounds interleave ours and the peer; each contender repeats its work for at least half a
// second per round; ratios are medians over the rounds.
#include "common/figures.h"
#include "platform/core/inifile.h"
#include "script/bridges/register.h"
#include "script/core/script.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

using orv::bench::figure;
using orv::bench::interleave;
using orv::bench::ratioOf;
using orv::bench::secondsPerCall;

// The least work timed per contender and round.
constexpr double kRound = 0.5;

const QString kIssuer = QStringLiteral("Ditta Emittente");
const char* const kBench = "settings";

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lines until the file holds `bytes` bytes, or `lines` lines when bytes is 0.
void generate(const QString& path, const std::function<QByteArray(qint64)>& line, qint64 bytes, qint64 lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    QByteArray block = "[Numerazione Preventivi]\r\nInizio=42\r\n";
    qint64 written = 0;
    for (qint64 i = 0; bytes > 0 ? written + block.size() < bytes : i < lines; ++i) {
        block += line(i);
        if (block.size() >= (1 << 20)) {
            written += f.write(block);
            block.clear();
        }
    }
    f.write(block);
}

QList<std::pair<QString, QString>> issuer(int round)
{
    QList<std::pair<QString, QString>> v;
    for (int i = 0; i < 13; ++i) v.append({QStringLiteral("Campo%1").arg(i), QStringLiteral("Valore %1 %2").arg(i).arg(round)});
    return v;
}

// What an editor's close writes: its keys in one replacement where the file offers it,
// key by key otherwise.
template <typename Ini>
void closeEditor(Ini& ini, const QList<std::pair<QString, QString>>& values)
{
    if constexpr (requires { ini.writeStrings(kIssuer, values); }) {
        ini.writeStrings(kIssuer, values);
    } else {
        for (const auto& [k, v] : values) ini.writeString(kIssuer, k, v);
    }
}

// The peer: the file's bytes written once to a new file, flushed, renamed over a copy, and
// the folder flushed: the least a replacement that survives a power cut costs.
void peerReplace(const QByteArray& bytes, const QString& path)
{
    const QByteArray temp = QFile::encodeName(path + QStringLiteral(".peer"));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) qFatal("cannot write the peer's file");
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n <= 0) qFatal("cannot write the peer's file");
        at += n;
    }
    if (::fsync(fd) != 0) qFatal("cannot flush the peer's file");
    ::close(fd);
    if (::rename(temp.constData(), QFile::encodeName(path + QStringLiteral(".copy")).constData()) != 0) qFatal("rename");
    const int dirFd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) qFatal("cannot flush the peer's folder");
    ::close(dirFd);
}

void closing(const QString& path, const char* name, int rounds, double goal)
{
    int round = 0;
    const auto samples = interleave(rounds, {
        [&] {
            orv::platform::IniFile ini(path);
            return secondsPerCall([&] { closeEditor(ini, issuer(++round)); }, kRound);
        },
        [&] {
            const QByteArray bytes = fileBytes(path);
            return secondsPerCall([&] { peerReplace(bytes, path); }, kRound);
        },
    });
    const bool readBack = orv::platform::IniFile(path).readString(kIssuer, QStringLiteral("Campo12"), QString()) == QStringLiteral("Valore 12 %1").arg(round);
    figure(kBench, std::string("editor close, ") + name + ", keys read back (1 yes, 0 no)", readBack ? 1 : 0, "1", readBack, "%.0f");
    QFile::remove(path + QStringLiteral(".copy"));
    char goalText[64];
    std::snprintf(goalText, sizeof goalText, "<= %.1f x one durable replacement", goal);
    const auto r = ratioOf(samples[0], samples[1]);
    figure(kBench, std::string("editor close, ") + name + " (x peer)", r, goalText, r.median <= goal);
}

// What an editor's opening reads: its thirteen keys, from one look at the file where the
// file offers it.
template <typename Ini>
void readIssuer(const Ini& ini)
{
    QStringList keys;
    for (int i = 0; i < 13; ++i) keys << QStringLiteral("Campo%1").arg(i);
    if constexpr (requires { ini.readStrings(kIssuer, keys, QString()); }) {
        ini.readStrings(kIssuer, keys, QString());
    } else {
        for (const QString& k : keys) ini.readString(kIssuer, k, QString());
    }
}

void grepLines(const QString& path)
{
    QProcess grep;
    grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("="), path});
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit) qFatal("grep failed");
}

void editorOpens(const QString& path) { readIssuer(orv::platform::IniFile(path)); }

void opening(const QString& path, const char* name, int rounds)
{
    int links = 0;
    const auto samples = interleave(rounds, {
        // The first open of a file: the same bytes under a name never read before, so
        // nothing parsed is known of it.
        [&] {
            return secondsPerCall([&] {
                const QString fresh = path + QStringLiteral(".%1").arg(++links);
                if (::link(QFile::encodeName(path).constData(), QFile::encodeName(fresh).constData()) != 0) qFatal("cannot link");
                editorOpens(fresh);
                QFile::remove(fresh);
            }, kRound);
        },
        [&] {
            editorOpens(path);  // opened once before
            return secondsPerCall([&] { editorOpens(path); }, kRound);
        },
        // The peer: a program of the system reading and scanning every line of the file.
        [&] { return secondsPerCall([&] { grepLines(path); }, kRound); },
    });
    const auto first = ratioOf(samples[0], samples[2]);
    const auto next = ratioOf(samples[1], samples[2]);
    if (orv::platform::IniFile(path).readString(QStringLiteral("Numerazione Preventivi"), QStringLiteral("Inizio"), QString()) != "42")
        qFatal("wrong value read");
    figure(kBench, std::string("editor open, first, ") + name + " (x grep of the file)", first, "<= 4", first.median <= 4);
    figure(kBench, std::string("editor open, next, ") + name + " (x grep of the file)", next, "<= 1.5", next.median <= 1.5);
}

// A script that stores a list in a section, as a report's or a window's script keeps its
// choices: thirteen lines, cleared first.
void scriptList(const QString& path, int rounds)
{
    orv::script::fsRegisterHostBridges();
    orv::script::fsRegisterFileBridges();
    int round = 0;
    const auto run = [&] {
        orv::script::TfsScript script;
        script.AddRTTI();
        script.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), orv::script::Value(path));
        script.AddVariable(QStringLiteral("Giro"), QStringLiteral("Integer"), orv::script::Value(++round));
        script.SetLines(orv::script::fsTextToLines(QStringLiteral(
            "var i: TIniFile; l: TStringList; n: Integer; begin i := TIniFile.Create(Path); l := TStringList.Create; "
            "for n := 1 to 13 do l.Add('Voce ' + IntToStr(n) + ' ' + IntToStr(Giro)); "
            "i.WriteTStrings('Elenco', l, True); l.Free; i.Free end.")));
        if (!script.Compile()) qFatal("the script does not compile: %s", qPrintable(script.ErrorMsg()));
        script.Execute();
    };
    const auto samples = interleave(rounds, {
        [&] { return secondsPerCall(run, kRound); },
        [&] {
            const QByteArray bytes = fileBytes(path);
            return secondsPerCall([&] { peerReplace(bytes, path); }, kRound);
        },
    });
    QFile::remove(path + QStringLiteral(".copy"));
    const orv::platform::IniFile ini(path);
    const bool readBack = ini.readString(QStringLiteral("Elenco"), QStringLiteral("Items12"), QString()) == QStringLiteral("Voce 13 %1").arg(round)
        && ini.readString(QStringLiteral("Elenco"), QStringLiteral("Count"), QString()) == QStringLiteral("13");
    figure(kBench, "script list of 13 lines, 100 MB file, read back (1 yes, 0 no)", readBack ? 1 : 0, "1", readBack, "%.0f");
    const auto r = ratioOf(samples[0], samples[1]);
    figure(kBench, "script list of 13 lines, 100 MB file (x peer)", r, "<= 1.5 x one durable replacement", r.median <= 1.5);
    orv::script::fsUnregisterBridges();
}

// Runs a script that has the settings file as Path and `number` as N.
void runScript(const QString& path, int number, const QString& source)
{
    orv::script::TfsScript script;
    script.AddRTTI();
    script.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), orv::script::Value(path));
    script.AddVariable(QStringLiteral("N"), QStringLiteral("Integer"), orv::script::Value(number));
    script.SetLines(orv::script::fsTextToLines(source));
    if (!script.Compile()) qFatal("the script does not compile: %s", qPrintable(script.ErrorMsg()));
    script.Execute();
}

// A script keeping its settings in the file of 100 MB: a run of thirteen writes, as a
// window's script stores its choices, into one section and spread over four (one of them
// before the end of the file), each write a replacement of its own and measured per write;
// a key deleted; a section erased. Each call deletes or erases one that is there. The peer
// is one durable replacement, as above.
void scriptEdits(const QString& path, int rounds)
{
    orv::script::fsRegisterHostBridges();
    orv::script::fsRegisterFileBridges();
    // What the calls will delete and erase, at the end of the file as a script adds them.
    constexpr int kSpare = 400;
    {
        QFile f(path);
        if (!f.open(QIODevice::Append)) qFatal("cannot write %s", qPrintable(path));
        QByteArray tail = "[Chiavi]\r\n";
        for (int i = 0; i < kSpare; ++i) tail += "Chiave" + QByteArray::number(i) + "=valore " + QByteArray::number(i) + "\r\n";
        for (int i = 0; i < kSpare; ++i) tail += "[Da cancellare " + QByteArray::number(i) + "]\r\nk=1\r\nj=2\r\n";
        f.write(tail);
    }
    int written = 0, spread = 0, deleted = 0, erased = 0;
    const auto next = [&](int& used) {
        if (used == kSpare) qFatal("the benchmark ran out of keys and sections to delete");
        return used++;
    };
    const auto samples = interleave(rounds, {
        [&] {
            return secondsPerCall([&] {
                runScript(path, ++written, QStringLiteral(
                    "var i: TIniFile; k: Integer; begin i := TIniFile.Create(Path); "
                    "for k := 0 to 12 do i.WriteString('Scelte', 'Voce' + IntToStr(k), 'Valore ' + IntToStr(k) + ' ' + IntToStr(N)); "
                    "i.Free end."));
            }, kRound);
        },
        [&] {
            return secondsPerCall([&] {
                runScript(path, ++spread, QStringLiteral(
                    "var i: TIniFile; k: Integer; s: String; begin i := TIniFile.Create(Path); "
                    "for k := 0 to 12 do begin "
                    "if k mod 4 = 0 then s := 'Finestra' else if k mod 4 = 1 then s := 'Chiavi' "
                    "else if k mod 4 = 2 then s := 'Stampa' else s := 'Scelte'; "
                    "i.WriteString(s, 'Sparsa' + IntToStr(k), 'Valore ' + IntToStr(N)) end; "
                    "i.Free end."));
            }, kRound);
        },
        [&] {
            return secondsPerCall([&] {
                runScript(path, next(deleted), QStringLiteral(
                    "var i: TIniFile; begin i := TIniFile.Create(Path); i.DeleteKey('Chiavi', 'Chiave' + IntToStr(N)); i.Free end."));
            }, kRound);
        },
        [&] {
            return secondsPerCall([&] {
                runScript(path, next(erased), QStringLiteral(
                    "var i: TIniFile; begin i := TIniFile.Create(Path); i.EraseSection('Da cancellare ' + IntToStr(N)); i.Free end."));
            }, kRound);
        },
        [&] {
            const QByteArray bytes = fileBytes(path);
            return secondsPerCall([&] { peerReplace(bytes, path); }, kRound);
        },
    });
    QFile::remove(path + QStringLiteral(".copy"));
    const orv::platform::IniFile ini(path);
    bool readBack = ini.readString(QStringLiteral("Scelte"), QStringLiteral("Voce12"), QString()) == QStringLiteral("Valore 12 %1").arg(written)
        && ini.readString(QStringLiteral("Chiavi"), QStringLiteral("Sparsa9"), QString()) == QStringLiteral("Valore %1").arg(spread);
    for (int i = 0; i < kSpare; ++i) {
        readBack = readBack && ini.valueExists(QStringLiteral("Chiavi"), QStringLiteral("Chiave%1").arg(i)) == (i >= deleted)
            && ini.sectionExists(QStringLiteral("Da cancellare %1").arg(i)) == (i >= erased);
    }
    figure(kBench, "script edits, 100 MB file, done as asked (1 yes, 0 no)", readBack ? 1 : 0, "1", readBack, "%.0f");
    const char* names[] = {"script run of 13 writes, per write", "script run of 13 writes into 4 sections, per write",
                           "script DeleteKey", "script EraseSection"};
    const int writes[] = {13, 13, 1, 1};
    for (int c = 0; c < 4; ++c) {
        std::vector<double> perWrite = samples[size_t(c)];
        for (double& t : perWrite) t /= writes[c];
        const auto r = ratioOf(perWrite, samples[4]);
        figure(kBench, std::string(names[c]) + ", 100 MB file (x peer)", r, "<= 1.5 x one durable replacement", r.median <= 1.5);
    }
    orv::script::fsUnregisterBridges();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    QTemporaryDir dir(QStringLiteral("bench-settings"));  // in the current folder: a real disk, not a tmpfs
    const QString path = dir.filePath(QStringLiteral("Orvanta.ini"));
    const auto comment = [](qint64) { return QByteArray("; ").append(QByteArray(94, 'x')).append("\r\n"); };

    // A settings file as the program keeps it: a few sections of a few keys.
    generate(path, [](qint64 i) { return "[Sezione " + QByteArray::number(i) + "]\r\nChiave=" + QByteArray::number(i) + "\r\n"; }, 0, 20);
    const auto table = [](const char* what) {
        std::printf("settings: %s, load average %s\n", what, orv::bench::loadAverage().c_str());
    };
    table("small file");
    closing(path, "small file", 15, 1.5);
    opening(path, "small file", 15);

    generate(path, comment, 100LL << 20, 0);
    table("100 MB file");
    closing(path, "100 MB file", 5, 1.5);
    scriptList(path, 5);
    scriptEdits(path, 5);
    opening(path, "100 MB of comments", 5);

    generate(path, [](qint64 i) { return "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n"; }, 0, 1000000);
    table("1,000,000 keys");
    opening(path, "1,000,000 keys", 5);
    generate(path, [](qint64 i) { return "[S" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n"; }, 0, 300000);
    table("300,000 sections");
    opening(path, "300,000 sections", 5);
    return 0;
}
