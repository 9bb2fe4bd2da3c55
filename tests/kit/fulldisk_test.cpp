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

using orv::test::GuiTest;

namespace {

class FullDiskWrites : public GuiTest {
protected:
    QTemporaryDir elsewhere;

    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
        const auto wrong = orv::test::replaceOnFillingDisk(disk.path(), path, QByteArray(8192, 'e'), bytesOf(model),
                                                           [&] { return orv::kit::saveBitmap(picture, path); });
        if (!wrong)
            GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(wrong->toStdString(), "");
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
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == size);
        f.close();
        const auto wrong = orv::test::replaceOnFillingDisk(folder.chopped(1), folder + QStringLiteral("contratto.pdf"), QByteArray(8192, 'e'), content, [&] {
            return orv::kit::copyAttachment(chosen, QStringLiteral("contratto.pdf")) == orv::kit::CopyResult::Copied;
        });
        if (!wrong)
            GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(wrong->toStdString(), "");
    }
}

} // namespace
