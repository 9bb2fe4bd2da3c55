// The company logo and the attachments' copies on a disk that fills before, while and
// after they are written: a copy that does not fit is told as failed, the earlier file
// stays whole, no temporary file is left, and with room again the same write goes in.
#include "gui/doubles.h"
#include "smalldisk.h"

#include "kit/dialogs/attachments.h"
#include "kit/dialogs/logo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

using orv::test::GuiTest;

namespace {

class FullDiskWrites : public GuiTest {
protected:
    QTemporaryDir elsewhere;

    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    static bool put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    }

    // Runs `write` into `folder` on a 256 KB disk holding the earlier file `target` and a
    // filler that leaves each room: it must fail with the earlier file whole, or hold
    // `expected`; then, with the filler gone, hold `expected`. What went wrong, empty when
    // nothing.
    QString sweep(const QString& folder, const QString& target, const QByteArray& expected, const std::function<bool()>& write)
    {
        const QByteArray earlier(8192, 'e');
        for (const int room : {0, 4096, 12288, 32768, 61440, 126976}) {
            const int filler = 262144 - int(earlier.size()) - room;
            const auto told = orv::test::onSmallDisk(folder, 256, [&]() -> QString {
                const QString full = folder + QStringLiteral("/pieno");
                if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !put(target, earlier) || !put(full, QByteArray(filler, 'p')))
                    return QStringLiteral("no room for the earlier files");
                const auto left = [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' '); };
                const QString before = left();
                const bool written = write();
                const QByteArray now = bytesOf(target);
                if (written ? now != expected : now != earlier)
                    return QStringLiteral("%1, the file holds %2 bytes").arg(written ? "told written" : "failed").arg(now.size());
                if (left() != before)
                    return QStringLiteral("files left: ") + left();
                QFile::remove(full);
                if (!write() || bytesOf(target) != expected)
                    return QStringLiteral("with room again, not written");
                return QString();
            });
            if (!told)
                return QStringLiteral("skip");
            if (!told->isEmpty())
                return QStringLiteral("with %1 bytes of room: %2").arg(room).arg(*told);
        }
        return QString();
    }
};

TEST_F(FullDiskWrites, TheLogoIsReplacedWholeOrNotAtAll)
{
    QTemporaryDir disk;
    const QString path = disk.filePath(QStringLiteral("Logo.bmp"));
    for (const int side : {8, 40, 70, 110}) {
        SCOPED_TRACE(side);
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString model = elsewhere.filePath(QStringLiteral("modello.bmp"));
        ASSERT_TRUE(orv::kit::saveBitmap(picture, model));
        const QString wrong = sweep(disk.path(), path, bytesOf(model), [&] { return orv::kit::saveBitmap(picture, path); });
        if (wrong == QStringLiteral("skip"))
            GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(wrong.toStdString(), "");
    }
}

TEST_F(FullDiskWrites, AnAttachmentIsCopiedWholeOrNotAtAll)
{
    const QString folder = orv::kit::attachmentFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const int size : {500, 9000, 20000, 60000}) {
        SCOPED_TRACE(size);
        QByteArray content(size, '\0');
        for (int i = 0; i < size; ++i)
            content[i] = char('a' + i % 26);
        const QString chosen = elsewhere.filePath(QStringLiteral("contratto.pdf"));
        ASSERT_TRUE(put(chosen, content));
        const QString wrong = sweep(folder.chopped(1), folder + QStringLiteral("contratto.pdf"), content, [&] {
            return orv::kit::copyAttachment(chosen, QStringLiteral("contratto.pdf")) == orv::kit::CopyResult::Copied;
        });
        if (wrong == QStringLiteral("skip"))
            GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(wrong.toStdString(), "");
    }
}

} // namespace
