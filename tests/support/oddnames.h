#pragma once
// The names a writer of a file meets that are not a plain file to write over: links and
// chains of links, relative and absolute, that lead to a file, to no file, into a
// missing folder or round in a loop; a device node, a named pipe, a socket and a folder,
// at the name or at the end of its links. A write through links to a file writes that
// file and keeps every link; a write at anything else is refused, told with the
// file's name and why, and changes nothing at all.
//
// Each case is made at a name in the program folder, with a folder of its own elsewhere
// for the absolute links; a device node is made only in those folders, with the numbers
// of the system's null device, and never opened.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace orv::test {

// One thing a case makes. In `at` and `content`, "{P}" stands for the program folder,
// "{S}" for the folder elsewhere and "{N}" for the name written.
struct OddEntry {
    enum Kind { File, Folder, Link, Pipe, Device, Socket } kind;
    const char* at;
    const char* content = ""; // a file's bytes, a link's target
};

struct OddName {
    const char* what;
    std::vector<OddEntry> entries;
    // Where the write goes through the links; nullptr: the write is refused.
    const char* written;
    // The reason a refusal tells, after the file's name.
    const char* reason;
};

inline const std::vector<OddName>& oddNames()
{
    using E = OddEntry;
    static const std::vector<OddName> cases = {
        {"a chain of links to a file",
         {{E::File, "{S}/vero", "[A]\r\nk=vecchio\r\n"}, {E::Link, "{P}/catena", "{S}/vero"}, {E::Link, "{P}/{N}", "catena"}},
         "{S}/vero", nullptr},
        {"a link to no file", {{E::Link, "{P}/{N}", "nuovo"}}, nullptr, "il collegamento porta a \"{P}/nuovo\", che non esiste"},
        {"a chain of links to no file",
         {{E::Link, "{S}/catena", "nessuno"}, {E::Link, "{P}/{N}", "{S}/catena"}},
         nullptr, "il collegamento porta a \"{S}/nessuno\", che non esiste"},
        {"a link into a share whose empty folder is there, not mounted",
         {{E::Folder, "{P}/share"}, {E::Link, "{P}/{N}", "share/{N}"}},
         nullptr, "il collegamento porta a \"{P}/share/{N}\", che non esiste"},
        {"a link into a share that is not mounted",
         {{E::Link, "{P}/{N}", "share/{N}"}},
         nullptr, "il collegamento porta a \"{P}/share/{N}\", ma la cartella \"{P}/share\" non esiste"},
        {"a chain of links into a missing folder",
         {{E::Link, "{S}/catena", "manca/x"}, {E::Link, "{P}/{N}", "{S}/catena"}},
         nullptr, "il collegamento porta a \"{S}/manca/x\", ma la cartella \"{S}/manca\" non esiste"},
        {"a loop of links",
         {{E::Link, "{P}/giro", "{N}"}, {E::Link, "{P}/{N}", "giro"}},
         nullptr, "i collegamenti formano un ciclo o sono troppi"},
        {"a named pipe", {{E::Pipe, "{P}/{N}"}}, nullptr, "con quel nome c'\u00e8 una pipe con nome, non un file"},
        {"a device node", {{E::Device, "{P}/{N}"}}, nullptr, "con quel nome c'\u00e8 un dispositivo, non un file"},
        {"a link to a device node",
         {{E::Device, "{S}/lp0"}, {E::Link, "{P}/{N}", "{S}/lp0"}},
         nullptr, "il collegamento porta a \"{S}/lp0\", dove c'\u00e8 un dispositivo, non un file"},
        {"a socket", {{E::Socket, "{P}/{N}"}}, nullptr, "con quel nome c'\u00e8 un socket, non un file"},
        {"a folder", {{E::Folder, "{P}/{N}"}}, nullptr, "con quel nome c'\u00e8 una cartella"},
        {"a link to a folder",
         {{E::Folder, "{S}/cartella"}, {E::Link, "{P}/{N}", "{S}/cartella"}},
         nullptr, "il collegamento porta a \"{S}/cartella\", dove c'\u00e8 una cartella"},
    };
    return cases;
}

// A case made at the name `name` of the folder `program`, with the folder `elsewhere`.
class OddNameMade {
public:
    OddNameMade(const OddName& c, const QString& program, const QString& elsewhere, const QString& name)
        : case_(c), program_(program), elsewhere_(elsewhere), name_(name)
    {
    }
    ~OddNameMade() { remove(); }
    OddNameMade(const OddNameMade&) = delete;
    OddNameMade& operator=(const OddNameMade&) = delete;

    QString expand(const char* text) const
    {
        return QString::fromUtf8(text)
            .replace(QLatin1String("{P}"), program_)
            .replace(QLatin1String("{S}"), elsewhere_)
            .replace(QLatin1String("{N}"), name_);
    }
    QString name() const { return program_ + u'/' + name_; }
    // Where the write goes, empty when it is to be refused.
    QString written() const { return case_.written ? expand(case_.written) : QString(); }
    QString reason() const { return case_.reason ? expand(case_.reason) : QString(); }

    // Makes the case; the reason it cannot be made here, empty when made.
    QString make()
    {
        for (const OddEntry& e : case_.entries) {
            const QByteArray at = QFile::encodeName(expand(e.at));
            made_.prepend(expand(e.at));
            int rc = -1;
            switch (e.kind) {
            case OddEntry::File: {
                QFile f(QFile::decodeName(at));
                const QByteArray bytes = expand(e.content).toUtf8();
                rc = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? 0 : -1;
                break;
            }
            case OddEntry::Folder:
                rc = ::mkdir(at.constData(), 0755);
                break;
            case OddEntry::Link:
                rc = ::symlink(QFile::encodeName(expand(e.content)).constData(), at.constData());
                break;
            case OddEntry::Pipe:
                rc = ::mkfifo(at.constData(), 0644);
                break;
            case OddEntry::Device:
                rc = ::mknod(at.constData(), S_IFCHR | 0666, makedev(1, 3));
                if (rc != 0 && (errno == EPERM || errno == EACCES))
                    return QStringLiteral("no device node can be made here (needs root)");
                break;
            case OddEntry::Socket: {
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                if (size_t(at.size()) >= sizeof address.sun_path) return QStringLiteral("the socket's name is too long");
                std::memcpy(address.sun_path, at.constData(), size_t(at.size()));
                const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                rc = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : -1;
                if (s >= 0) ::close(s);
                break;
            }
            }
            if (rc != 0) return QStringLiteral("cannot make %1: %2").arg(QFile::decodeName(at), QString::fromLocal8Bit(std::strerror(errno)));
        }
        return QString();
    }

private:
    void remove()
    {
        const QString written = this->written();
        if (!written.isEmpty()) ::unlink(QFile::encodeName(written).constData());
        for (const QString& at : made_) {
            const QByteArray name = QFile::encodeName(at);
            if (::unlink(name.constData()) != 0) ::rmdir(name.constData());
        }
    }

    const OddName& case_;
    QString program_, elsewhere_, name_;
    QStringList made_;
};

// What a folder holds, every entry below it by its path: a file with its bytes, a link
// with its target, or the kind of thing it is. Nothing is opened but regular files.
inline QMap<QString, QString> treeOf(const QString& folder)
{
    QMap<QString, QString> tree;
    const std::function<void(const QString&)> walk = [&](const QString& at) {
        const QStringList names = QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& n : names) {
            const QString path = at + u'/' + n;
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
                tree.insert(path, QStringLiteral("(vanished)"));
                continue;
            }
            if (S_ISLNK(st.st_mode)) {
                char target[4096];
                const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
                tree.insert(path, QStringLiteral("link to ") + QFile::decodeName(QByteArray(target, n > 0 ? int(n) : 0)));
            } else if (S_ISREG(st.st_mode)) {
                QFile f(path);
                tree.insert(path, QStringLiteral("file ") + QString::fromLatin1(f.open(QIODevice::ReadOnly) ? f.readAll().toHex() : "?"));
            } else if (S_ISDIR(st.st_mode)) {
                tree.insert(path, QStringLiteral("folder"));
                walk(path);
            } else {
                tree.insert(path, QStringLiteral("node %1 %2").arg(st.st_mode & S_IFMT).arg(st.st_rdev));
            }
        }
    };
    walk(folder);
    return tree;
}

// The entries in which two trees differ, for a failure's message.
inline QString treeChanges(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList changes;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            changes << it.key() + QStringLiteral(": ") + it.value().left(80) + QStringLiteral(" -> ") + after.value(it.key(), QStringLiteral("(gone)")).left(80);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key())) changes << it.key() + QStringLiteral(": new ") + it.value().left(80);
    return changes.join(u'\n');
}

} // namespace orv::test
