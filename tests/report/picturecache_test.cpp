// The picture cache of prepared pages.
#include "report/base/xml.h"
#include "report/model/report.h"
#include "report/model/views.h"
#include "report/pages/picturecache.h"
#include "smalldisk.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv::report;

namespace {

// Builds a w by h ARGB32 image filled with one colour, so any pixel read back can be compared with
// that single value.
QImage solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// AddPicture numbers pictures from 1 in call order, so a, b and c get 1, 2 and 3; PictureBytes(i)
// yields the stored PNG bytes of item i.
TEST(PictureCacheTest, PicturesAreStoredOnceAndReadBackExactly)
{
    TfrxPictureCache cache;
    TfrxPictureView a(nullptr), b(nullptr), c(nullptr);
    a.Picture()->SetImage(solid(3, 2, 0xFF112233));
    b.Picture()->SetImage(solid(5, 5, 0xFFABCDEF));
    cache.AddPicture(&a);
    cache.AddPicture(&b);
    cache.AddPicture(&c); // an empty picture still takes its index
    EXPECT_EQ(a.ImageIndex(), 1);
    EXPECT_EQ(b.ImageIndex(), 2);
    EXPECT_EQ(c.ImageIndex(), 3);
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache.PictureBytes(1), a.Picture()->ToPNG()) << "up to the next item's offset";
    EXPECT_EQ(cache.PictureBytes(2), b.Picture()->ToPNG());
    // c holds no picture, so its item carries no bytes.
    EXPECT_TRUE(cache.PictureBytes(3).isEmpty()) << "the last item runs to the segment's end";

    TfrxPictureView shown(nullptr);
    shown.SetImageIndex(2);
    cache.GetPicture(&shown);
    EXPECT_EQ(shown.Picture()->Image().size(), QSize(5, 5));
    EXPECT_EQ(shown.Picture()->Image().pixel(4, 4), 0xFFABCDEFu);
    // Indices 0, -1 and 4 fall outside 1 to Count(), which is 3 here, and GetPicture then leaves
    // the view's picture empty.
    for (int bad : {0, -1, 4}) {
        shown.SetImageIndex(bad);
        cache.GetPicture(&shown);
        EXPECT_TRUE(shown.Picture()->IsEmpty()) << bad;
    }
}

// SaveToXML writes one child item per picture, and LoadFromXML into a fresh cache must give equal
// bytes for every index from 1 to 3.
TEST(PictureCacheTest, XmlSection)
{
    TfrxPictureCache cache;
    std::vector<std::unique_ptr<TfrxPictureView>> views;
    for (QRgb colour : {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u}) {
        views.push_back(std::make_unique<TfrxPictureView>(nullptr));
        views.back()->Picture()->SetImage(solid(2, 2, colour));
        cache.AddPicture(views.back().get());
    }
    TfrxXMLItem section(QStringLiteral("picturecache"));
    cache.SaveToXML(&section);
    ASSERT_EQ(section.Count(), 3);
    // Each item's text is a stream attribute of hex digits; the first item's must open with this
    // upper-case prefix.
    EXPECT_TRUE(section.Items(0)->Text.startsWith(QStringLiteral("stream=\"89504E47")));

    TfrxPictureCache back;
    back.LoadFromXML(&section);
    ASSERT_EQ(back.Count(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(back.PictureBytes(i), cache.PictureBytes(i)) << i;
    // After lower-casing item 2's hex, reloading must still give the original bytes.
    section.Items(1)->Text = section.Items(1)->Text.toLower();
    back.LoadFromXML(&section);
    EXPECT_EQ(back.PictureBytes(2), cache.PictureBytes(2)) << "either letter case";
}

// Once AddPicture has written to a file segment, SetUseFileCache(false) is ignored; the picture
// still reads back, and Clear empties the cache.
TEST(PictureCacheTest, FileSegments)
{
    TfrxPictureCache cache;
    cache.SetUseFileCache(true);
    TfrxPictureView a(nullptr);
    a.Picture()->SetImage(solid(4, 4, 0xFF445566));
    cache.AddPicture(&a);
    cache.SetUseFileCache(false);
    EXPECT_TRUE(cache.UseFileCache()) << "fixed once a segment exists";
    TfrxPictureView b(nullptr);
    b.SetImageIndex(1);
    cache.GetPicture(&b);
    EXPECT_EQ(b.Picture()->Image().pixel(0, 0), 0xFF445566u);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
}

TEST(PictureCacheTest, PicturesTheDiskDoesNotTakeAreToldAndNeverReadBackCut)
{
    // Pictures of some 16 KB each go to files on a disk that fills after none, one or
    // several of them: each picture stored reads back exactly, and the one the disk does
    // not take is told as a full disk.
    std::vector<std::unique_ptr<TfrxPictureView>> views;
    // The fixed seed 7 makes the noise repeatable, and random pixels keep each PNG large enough
    // that the small disks fill between pictures.
    QRandomGenerator noise(7);
    for (int i = 0; i < 8; ++i) {
        QImage image(64, 64, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, noise.generate() | 0xFF000000u);
        views.push_back(std::make_unique<TfrxPictureView>(nullptr));
        views.back()->Picture()->SetImage(image);
    }
    QTemporaryDir disk;
    // Each size is one disk limit; when onSmallDisk cannot set up such a disk, told tests false
    // and the test is skipped.
    for (const int kilobytes : {8, 16, 24, 40, 64, 100, 200}) {
        SCOPED_TRACE(kilobytes);
        const auto told = orv::test::onSmallDisk(disk.path(), kilobytes, [&]() -> QString {
            TfrxPictureCache cache;
            cache.SetTempDir(disk.path());
            cache.SetUseFileCache(true);
            int stored = 0;
            // Adds pictures until one throws, so stored counts only the pictures fully added.
            for (; stored < int(views.size()); ++stored) {
                try {
                    cache.AddPicture(views[size_t(stored)].get());
                } catch (const orv::platform::EFileError& e) {
                    // Any file error without the full-disk message is returned as failure text;
                    // the full-disk one ends the adding.
                    if (!e.message().contains(QStringLiteral("il disco \u00e8 pieno")))
                        return QStringLiteral("told: ") + e.message();
                    break;
                }
            }
            // The failed add must leave no item behind, so Count() must equal stored.
            if (cache.Count() != stored)
                return QStringLiteral("%1 pictures in the cache, %2 stored").arg(cache.Count()).arg(stored);
            for (int i = 0; i < stored; ++i)
                if (cache.PictureBytes(i + 1) != views[size_t(i)]->Picture()->ToPNG())
                    return QStringLiteral("picture %1 of %2 reads back otherwise").arg(i + 1).arg(stored);
            return QString();
        });
        if (!told)
            GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(told->toStdString(), "");
    }
}

namespace {

// Prepared pages that keep their pictures in a cache, as the engine's pages do.
class TCachingPages : public TfrxCustomPreviewPages {
public:
    using TfrxCustomPreviewPages::TfrxCustomPreviewPages;
    // Public, so the test can still read Count() after the report takes ownership of the pages.
    TfrxPictureCache cache;
    // Sends every picture the pages receive into this one cache.
    void AddPicture(TfrxPictureView* Picture) override { cache.AddPicture(Picture); }
};

} // namespace

// Diff against an empty layout view stores the picture through the report's pages; ten diffs of
// the unchanged picture must all write index 1 and leave one item.
TEST(PictureCacheTest, AnUnchangedPictureIsStoredOnce)
{
    TfrxReport report;
    auto pages = std::make_unique<TCachingPages>(&report);
    // The raw pointer is taken before the move, because SetEngine takes the unique_ptr.
    TCachingPages* cache = pages.get();
    report.SetEngine(nullptr, std::move(pages));
    auto* page = new TfrxReportPage(&report);
    auto* logo = new TfrxPictureView(page);
    logo->Picture()->SetImage(solid(6, 6, 0xFF0000FF));
    TfrxPictureView layout(nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(logo->Diff(&layout).contains(u" ImageIndex=\"1\"")) << i;
    EXPECT_EQ(cache->cache.Count(), 1);
    // Changing the image makes the next Diff store it again, as item 2.
    logo->Picture()->SetImage(solid(6, 6, 0xFF00FF00));
    EXPECT_TRUE(logo->Diff(&layout).contains(u" ImageIndex=\"2\"")) << "a changed picture is stored again";
}
