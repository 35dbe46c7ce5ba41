/*
 * Keeps pictures as their original encoded bytes and decodes one frame at a time into an ARGB32
 * image. Loaded bytes pass through loadData, which resets the animation state, stores the bytes
 * and calls decode; changing the frame decodes again from the same stored bytes. For a GIF, decode
 * finds the frames by scanning for their control blocks. A timer calls Animate on the cache or the
 * named collection, which calls Step on each picture and reports whether a repaint is due.
 */
#include "uikit/PictureContainer.h"

#include "framework/rtl/SysUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace
{
// Reads a little-endian 16-bit value, so bytes 0x2C 0x01 give 300. The casts stop a signed char
// from spreading its sign bit into the high byte. The caller must ensure that i + 1 is inside the
// array.
uint16_t le16(const QByteArray &b, qsizetype i)
{
    return uint16_t(uint8_t(b[i]) | (uint8_t(b[i + 1]) << 8));
}

// A frame starts at a graphic control extension (0x21 0xF9 0x04, packed byte, delay, colour
// index, terminator) that is directly followed by an image descriptor (0x2C). Margin: how many
// bytes must follow the 0x21.
std::vector<qsizetype> frameStarts(const QByteArray &b, qsizetype margin)
{
    std::vector<qsizetype> starts;
    const qsizetype n = b.size();
    // The loop reads up to b[i + 8], so margin must be at least 8. Subtracting in the signed type
    // makes data shorter than the margin yield no frames.
    for (qsizetype i = 0; n - i > margin; ++i)
        if (uint8_t(b[i]) == 0x21 && uint8_t(b[i + 1]) == 0xF9 && uint8_t(b[i + 2]) == 0x04 &&
            uint8_t(b[i + 8]) == 0x2C)
            starts.push_back(i);
    return starts;
}

constexpr const char *kInvalidFormat = "Could not load image. Invalid format";
} // namespace

// ---------------------------------------------------------------------------------------------
// THTMLPicture

THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

// Returns to frame 1 and marks the count and both timers as unset with -1. This must run before
// new bytes are decoded, because decode uses FFrame and the cached frame count.
void THTMLPicture::clearFrames()
{
    FFrameCount = -1;
    FNextCount = -1;
    FTimerCount = -1;
    FFrame = 1;
    FAnimMaxX = FAnimMaxY = 0;
    FFrameXPos = FFrameYPos = FFrameXSize = FFrameYSize = 0;
}

// Drops only the decoded image; the stored bytes stay and can still be saved.
void THTMLPicture::setEmpty()
{
    FIsEmpty = true;
    FImage = QImage();
}

void THTMLPicture::Assign(TPersistent *Source)
{
    setEmpty();
    clearFrames();
    if (!Source) {
        FDatastream.Clear();
        return;
    }
    if (auto *src = dynamic_cast<THTMLPicture *>(Source)) {
        if (src == this)
            return;
        // Only the bytes are copied and then decoded again, so the copy starts at frame 1 and
        // keeps its own ID, URL and stretch setting.
        loadData(src->FDatastream.Bytes(), true);
        return;
    }
}

void THTMLPicture::loadData(const QByteArray &Data, bool Raise)
{
    clearFrames();
    FDatastream.Clear();
    FDatastream.Write(Data.constData(), Data.size());
    FIsEmpty = false;
    try {
        decode();
    } catch (...) {
        // On failure the picture becomes empty and Changed is not called. Raise decides whether
        // the caller sees the exception: streams and raw data pass true, files pass false.
        setEmpty();
        if (Raise)
            throw;
        return;
    }
    Changed();
}

void THTMLPicture::LoadFromFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        setEmpty();
        return;
    }
    loadData(f.readAll(), false);
}

void THTMLPicture::LoadFromStream(TStream *Stream)
{
    if (!Stream)
        return;
    // Reads from the current position to the end. With nothing left, the array is empty, decoding
    // fails and EInvalidGraphic is raised.
    const int64_t n = Stream->Size() - Stream->Position();
    QByteArray data(qsizetype(std::max<int64_t>(n, 0)), Qt::Uninitialized);
    if (n > 0)
        Stream->ReadBuffer(data.data(), n);
    loadData(data, true);
}

void THTMLPicture::LoadFromData(const QByteArray &Data) { loadData(Data, true); }

void THTMLPicture::SaveToStream(TStream *Stream)
{
    if (Stream && FDatastream.Size() > 0)
        Stream->WriteBuffer(FDatastream.Bytes().constData(), FDatastream.Size());
}

void THTMLPicture::LoadFromResourceName(HINSTANCE Instance, const QString &ResName)
{
    QByteArray data;
    // A missing named resource leaves the picture as it was, whereas a missing numeric ID raises
    // EResNotFound.
    if (!FindResourceData(Instance, ResName, RT_RCDATA, data))
        return;
    TMemoryStream s;
    s.Write(data.constData(), data.size());
    // The rewind is needed because LoadFromStream takes only what follows the current position.
    s.SetPosition(0);
    LoadFromStream(&s);
}

void THTMLPicture::LoadFromResourceID(HINSTANCE Instance, int32_t ResID)
{
    QByteArray data;
    if (!FindResourceData(Instance, ResID, RT_RCDATA, data))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(ResID));
    TMemoryStream s;
    s.Write(data.constData(), data.size());
    s.SetPosition(0);
    LoadFromStream(&s);
}

void THTMLPicture::LoadFromURL(const QString &URL)
{
    const QString u = URL.toUpper();
    if (u.startsWith(QLatin1String("RES://"))) {
        FID = URL;
        LoadFromResourceName(HInstance, URL.mid(6));
    } else if (u.startsWith(QLatin1String("FILE://"))) {
        FID = URL;
        LoadFromFile(URL.mid(7));
    } else if (!FAsynch) {
        FURL = URL;
        FID = URL;
    } else if (!FThreadBusy) {
        // Network addresses are not fetched: the download would do nothing, so none is started.
        FURL = URL;
        // From here Busy returns true and further network addresses are ignored while FAsynch is
        // set. FID is left unchanged on this path.
        FThreadBusy = true;
    }
}

bool THTMLPicture::IsGIF() const
{
    const QByteArray &b = FDatastream.Bytes();
    return b.size() >= 5 && b.startsWith("GIF8");
}

int32_t THTMLPicture::FrameCount()
{
    // The scan runs once and is cached until clearFrames. The result stays -1 for data that is not
    // a GIF, and is 0 for a GIF without matching control blocks.
    if (FFrameCount == -1 && IsGIF())
        FFrameCount = int32_t(frameStarts(FDatastream.Bytes(), 9).size());
    return FFrameCount;
}

int32_t THTMLPicture::GetFrameTime(int32_t i) const
{
    const QByteArray &b = FDatastream.Bytes();
    const auto starts = frameStarts(b, 8);
    if (i < 1 || i > int32_t(starts.size()))
        return -1;
    // Frames are numbered from 1. The delay follows the three marker bytes and the packed byte,
    // hence offset 4; bytes 0x0A 0x00 mean 10, or 100 ms.
    return le16(b, starts[size_t(i - 1)] + 4);
}

void THTMLPicture::decode()
{
    // Works on a copy because the bytes may be spliced below, while FDatastream must keep the
    // whole animation.
    QByteArray data = FDatastream.Bytes();
    bool framed = false;
    if (IsGIF() && FrameCount() >= 1 && data.size() >= 10) {
        FAnimMaxX = le16(data, 6);
        FAnimMaxY = le16(data, 8);
        const auto starts = frameStarts(data, 9);
        if (FFrame >= 1 && FFrame <= int32_t(starts.size())) {
            const qsizetype cur = starts[size_t(FFrame - 1)];
            // The last read, at cur + 15, also touches cur + 16, so that index must exist.
            if (cur + 16 < data.size()) {
                // Bit 0 is the transparency flag and bits 2 to 4 the disposal method: 0x09 gives
                // transparent with disposal 2.
                const uint8_t packed = uint8_t(data[cur + 3]);
                FFrameTransp = packed & 1;
                FFrameDisposal = uint16_t((packed >> 2) & 7);
                // The image descriptor begins at cur + 8, so its left, top, width and height
                // follow from cur + 9.
                FFrameXPos = le16(data, cur + 9);
                FFrameYPos = le16(data, cur + 11);
                FFrameXSize = le16(data, cur + 13);
                FFrameYSize = le16(data, cur + 15);
                framed = true;
            }
            // Cuts out the earlier frames so that the reader's first image is the wanted one. With
            // starts at 800 and 5000, frame 2 is read from bytes 0 to 799 followed by 5000 onward.
            // Everything before the first frame, such as the header and global palette, is kept.
            if (cur > starts.front())
                data = data.left(starts.front()) + data.mid(cur);
        }
    }
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    QImage img = reader.read();
    if (img.isNull())
        throw EInvalidGraphic(QString::fromLatin1(kInvalidFormat));
    // The reader paints a GIF frame onto the whole logical screen; the picture is the frame.
    if (framed && FFrameXSize > 0 && FFrameYSize > 0) {
        // Clipping to the image guards against a frame rectangle that reaches outside it. A 20x10
        // frame at (5, 5) on a 100x50 screen becomes a 20x10 picture.
        const QRect fr = QRect(FFrameXPos, FFrameYPos, FFrameXSize, FFrameYSize).intersected(img.rect());
        if (!fr.isEmpty() && fr != img.rect())
            img = img.copy(fr);
    }
    FImage = img.convertToFormat(QImage::Format_ARGB32);
}

int THTMLPicture::Width() const { return FImage.isNull() ? 0 : FImage.width() * FLogPixX / 96; }
int THTMLPicture::Height() const { return FImage.isNull() ? 0 : FImage.height() * FLogPixY / 96; }

// For a GIF this is the logical screen width, which can exceed Width because the image is cropped
// to its frame.
int32_t THTMLPicture::MaxWidth() const { return FAnimMaxX > 0 ? FAnimMaxX : Width(); }
int32_t THTMLPicture::MaxHeight() const { return FAnimMaxY > 0 ? FAnimMaxY : Height(); }

// Without data only the number is stored. Otherwise the frame is decoded at once; a failure
// empties the picture and is rethrown, and OnFrameChange fires only on success.
void THTMLPicture::SetFrame(int32_t v)
{
    FFrame = v;
    if (FDatastream.Size() == 0)
        return;
    try {
        decode();
    } catch (...) {
        setEmpty();
        throw;
    }
    if (OnFrameChange)
        OnFrameChange(this);
}

void THTMLPicture::FrameNext()
{
    const int32_t n = FrameCount();
    SetFrame(FFrame >= n ? 1 : FFrame + 1);
}

void THTMLPicture::FramePrev()
{
    const int32_t n = FrameCount();
    // The count can be -1 or 0, so the wrap target is held at 1 or more.
    SetFrame(FFrame <= 1 ? std::max(n, 1) : FFrame - 1);
}

bool THTMLPicture::Step()
{
    if (FDatastream.Size() == 0 || FrameCount() < 2)
        return false;
    bool changed = false;
    if (FNextCount == -1)
        FNextCount = GetFrameTime(FFrame);
    // One tick counts as 10 hundredths of a second. With delays of 20, the counter runs -1, 0, 1,
    // 2 and the frame changes on the fourth call, since 2 * 10 reaches 20.
    if (FTimerCount * 10 >= FNextCount) {
        FrameNext();
        // Adding to the old deadline keeps delays that are not multiples of 10 from drifting.
        FNextCount += GetFrameTime(FFrame);
        changed = true;
    }
    ++FTimerCount;
    return changed;
}

void THTMLPicture::Draw(TCanvas *ACanvas, const TRect &R)
{
    if (FIsEmpty || FImage.isNull() || !ACanvas)
        return;
    QPainter *p = ACanvas->Painter();
    if (!p || !p->isActive())
        return;
    if (FStretched) {
        p->drawImage(QRect(R.Left, R.Top, R.Width(), R.Height()), FImage);
        return;
    }
    // Scales from 96 dots per inch to the canvas: 100 pixels at 144 become 150. Only the top left
    // corner of R is used here.
    const int w = Width() * ACanvas->PixelsPerInchX() / 96, h = Height() * ACanvas->PixelsPerInchY() / 96;
    p->drawImage(QRect(R.Left, R.Top, w, h), FImage);
}

// ---------------------------------------------------------------------------------------------
// THTMLPictureCache

THTMLPicture *THTMLPictureCache::AddPicture()
{
    // Each picture has its own allocation, so returned pointers stay valid when the vector grows,
    // until the entry is replaced or cleared.
    FItems.push_back(std::make_unique<THTMLPicture>());
    return FItems.back().get();
}

THTMLPicture *THTMLPictureCache::FindPicture(const QString &ID) const
{
    for (const auto &p : FItems)
        if (p->ID() == ID)
            return p.get();
    return nullptr;
}

THTMLPicture *THTMLPictureCache::GetPicture(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    return FItems[size_t(Index)].get();
}

void THTMLPictureCache::SetPicture(int32_t Index, THTMLPicture *Value)
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    // The cache takes ownership of Value and deletes the old picture. Resetting to the same
    // pointer would delete the picture still in use. Value must not be null, because FindPicture
    // and Animate dereference each entry.
    if (FItems[size_t(Index)].get() != Value)
        FItems[size_t(Index)].reset(Value);
}

void THTMLPictureCache::ClearPictures() { FItems.clear(); }

bool THTMLPictureCache::Animate()
{
    bool changed = false;
    // Step stands first so that short-circuiting cannot skip it; otherwise pictures after the
    // first change would miss their tick.
    for (const auto &p : FItems)
        changed = p->Step() || changed;
    return changed;
}

// ---------------------------------------------------------------------------------------------
// Named pictures

TPictureItem::TPictureItem(TCollection *Collection) : TCollectionItem(Collection) {}

void TPictureItem::Assign(TPersistent *Source)
{
    if (auto *src = dynamic_cast<TPictureItem *>(Source)) {
        FName = src->FName;
        FTag = src->FTag;
        // Copies into the item's own picture, so pointers obtained from Picture() remain valid.
        FPicture->Assign(src->FPicture.get());
        return;
    }
    TCollectionItem::Assign(Source);
}

TPictureCollection::TPictureCollection(TComponent *AOwner)
    : TCollection(CollectionItemClass<TPictureItem>()), FOwner(AOwner)
{
}

bool TPictureCollection::Animate()
{
    bool changed = false;
    for (int32_t i = 0; i < Count(); ++i)
        changed = Items(i)->Picture()->Step() || changed;
    return changed;
}

TPictureContainer::TPictureContainer(TComponent *AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TPictureCollection>(this))
{
}

TPictureContainer::~TPictureContainer() = default;

THTMLPicture *TPictureContainer::FindPicture(const QString &Name)
{
    const QString n = UpperCase(Name);
    for (int32_t i = 0; i < FItems->Count(); ++i)
        if (UpperCase(FItems->Items(i)->Name()) == n)
            return FItems->Items(i)->Picture();
    return nullptr;
}

QString TPictureContainer::Version() const
{
    const uint32_t v = 0x01000000;
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}
