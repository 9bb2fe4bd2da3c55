/*
 * Stores the pictures of a prepared report as PNG bytes appended to a list of segments, each
 * either an in-memory buffer or a temporary file, and finds each picture by a segment and start
 * offset. AddPicture encodes a view's picture and hands the bytes to store, which gets a new item
 * from newItem; newItem opens a fresh segment whenever the last one is full. PictureBytes reads a
 * picture back from its offset to the next item's offset or the segment's end. GetPicture decodes
 * those bytes and keeps the result in a cost-limited QCache. SaveToXML and LoadFromXML move the
 * same bytes as hexadecimal text, and the temp-dir and file settings must be set before the first
 * picture is stored.
 */
#include "report/pages/picturecache.h"

#include "platform/core/systemreason.h"
#include "report/base/errors.h"
#include "report/base/utils.h"
#include "report/base/xml.h"
#include "report/model/views.h"

#include <QBuffer>
#include <QFile>

namespace orv::report {

using namespace orv::report;

TfrxPictureCache::TfrxPictureCache() = default;

// Clear runs here as well, so the temporary segment files are deleted when the cache goes away.
TfrxPictureCache::~TfrxPictureCache() { Clear(); }

void TfrxPictureCache::SetTempDir(const QString& v)
{
    // Once any segment exists the call is ignored, so the segments already open never mix two temp
    // folders or two kinds of storage.
    if (m_segments.empty())
        m_tempDir = v;
}

void TfrxPictureCache::SetUseFileCache(bool v)
{
    if (m_segments.empty())
        m_useFileCache = v;
}

void TfrxPictureCache::Clear()
{
    // The segments are freed before their files are removed, so each QFile is closed by its
    // destructor by the time QFile::remove runs.
    m_segments.clear();
    for (const QString& f : m_tempFiles)
        QFile::remove(f);
    m_tempFiles.clear();
    // Count drops to 0 here, so the next picture is index 1 again. The decoded images are dropped
    // too, so a reused index can never show a picture from before.
    m_items.clear();
    m_decoded.clear();
}

void TfrxPictureCache::AddSegment()
{
    if (m_useFileCache) {
        // The name is recorded before the open, so a file that fails to open is still deleted by
        // Clear. The failed device is not added to m_segments, which keeps the list of segments as
        // it was.
        const QString name = frxTempFileNameIn(m_tempDir);
        auto file = std::make_unique<QFile>(name);
        m_tempFiles << name;
        // Unbuffered: a write the disk refuses fails at once, not at some later read.
        if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            throw orv::platform::EFileError(orv::platform::cannotOpenFile(name, orv::platform::fileReason(*file)));
        m_segments.push_back(std::move(file));
        return;
    }
    // Without the file cache a segment is a QBuffer in memory, opened for both writing now and
    // reading back later.
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    m_segments.push_back(std::move(buffer));
}

TfrxCacheItem& TfrxPictureCache::newItem()
{
    // The limit is checked before writing, so a segment can grow past SegmentLimit by the size of
    // the one picture that starts below it.
    if (m_segments.empty() || m_segments.back()->size() >= SegmentLimit)
        AddSegment();
    QIODevice& segment = *m_segments.back();
    TfrxCacheItem item;
    item.Segment = qint32(m_segments.size() - 1);
    // The picture starts where the segment currently ends. Offsets are kept as 32-bit values.
    item.Offset = qint32(segment.size());
    // Seeking to the end makes the next write append instead of overwriting bytes read earlier.
    segment.seek(segment.size());
    m_items.push_back(item);
    // The reference points into m_items and stays valid only until the next push_back or pop_back.
    return m_items.back();
}

void TfrxPictureCache::AddPicture(TfrxPictureView* Picture)
{
    // A view with no picture gets index 0, which every reader treats as "no picture".
    if (!Picture->Picture()) {
        Picture->SetImageIndex(0);
        return;
    }
    // The index is set before storing to Count()+1, the 1-based index the new item will have. With
    // 3 pictures stored, this picture becomes 4. If storing throws, the index goes back to 0 and
    // the error is passed on.
    Picture->SetImageIndex(Count() + 1);
    try {
        store(Picture->Picture()->ToPNG());
    } catch (...) {
        Picture->SetImageIndex(0);
        throw;
    }
}

void TfrxPictureCache::store(const QByteArray& bytes)
{
    const TfrxCacheItem& item = newItem();
    QIODevice& segment = *m_segments.back();
    const char* rest = bytes.constData();
    qint64 left = bytes.size();
    // A write cut short is followed by one for the rest, which completes it or says why not.
    for (qint64 n; left > 0 && (n = segment.write(rest, left)) > 0; left -= n)
        rest += n;
    if (left == 0)
        return;
    // The cast tells a file segment from a buffer: only a file has a name and a system reason to
    // report.
    auto* file = qobject_cast<QFileDevice*>(&segment);
    const QString why = file ? orv::platform::cannotWriteFile(file->fileName(), orv::platform::fileReason(*file))
                             : QStringLiteral("Impossibile conservare l'immagine.");
    // Without the cut, the stray bytes would stay at the segment's end. After the pop_back they
    // would be read as the tail of the previous picture in that segment.
    if (file)
        file->resize(item.Offset);
    // The item goes away, so Count and every later index stay as they were before the call.
    m_items.pop_back();
    throw orv::platform::EFileError(why);
}

QByteArray TfrxPictureCache::PictureBytes(int ImageIndex)
{
    // Indexes are 1-based; 0 and negative values mean "no picture", and anything past Count is out
    // of range.
    if (ImageIndex <= 0 || ImageIndex > Count() || m_segments.empty())
        return {};
    const TfrxCacheItem& item = m_items[size_t(ImageIndex - 1)];
    if (item.Segment < 0 || size_t(item.Segment) >= m_segments.size())
        return {};
    QIODevice& segment = *m_segments[size_t(item.Segment)];
    qint64 end = segment.size();
    // A picture ends where the next item starts if that item is in the same segment; otherwise it
    // ends at the segment's end. With items at offsets 0 and 500 in segment 0 and a segment of 800
    // bytes, picture 1 is bytes 0–499 and picture 2 is bytes 500–799.
    if (size_t(ImageIndex) < m_items.size() && m_items[size_t(ImageIndex)].Segment == item.Segment)
        end = m_items[size_t(ImageIndex)].Offset;
    segment.seek(item.Offset);
    return segment.read(std::max<qint64>(0, end - item.Offset));
}

void TfrxPictureCache::GetPicture(TfrxPictureView* Picture)
{
    const int index = Picture->ImageIndex();
    // An out-of-range index clears the view's picture instead of leaving one from an earlier page.
    if (index <= 0 || index > Count()) {
        Picture->Picture()->Clear();
        return;
    }
    if (m_segments.empty())
        return;
    // A cached image is handed out as it is, so every page showing this index gets the same image
    // data.
    if (const QImage* known = m_decoded.object(index)) {
        Picture->Picture()->SetImage(*known);
        return;
    }
    QImage image;
    image.loadFromData(PictureBytes(index));
    Picture->Picture()->SetImage(image);
    // Only images that decoded are cached, so bytes that fail to decode are read and tried again
    // on each call.
    if (!image.isNull())
        m_decoded.insert(index, new QImage(image), qsizetype(image.sizeInBytes() / 1024 + 1));
}

void TfrxPictureCache::SaveToXML(TfrxXMLItem* Item)
{
    Item->Clear();
    // Pictures are written in index order, which LoadFromXML relies on to give each picture back
    // the same 1-based index.
    for (int i = 1; i <= Count(); ++i)
        Item->Add(QStringLiteral("item"))->Text = QStringLiteral("stream=\"") + frxBytesToHex(PictureBytes(i)) + u'"';
}

void TfrxPictureCache::LoadFromXML(TfrxXMLItem* Item)
{
    // Clearing first restarts the indexes at 1, so the item at position i gets index i+1, the
    // ImageIndex the saved pages refer to. The current temp-dir and file settings stay in force
    // for the reloaded pictures.
    Clear();
    for (int i = 0; i < Item->Count(); ++i) {
        store(frxHexToBytes(Item->Items(i)->Prop(QStringLiteral("stream"))));
    }
}

} // namespace orv::report
