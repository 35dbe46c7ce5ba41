/*
 * Loads, holds, draws and saves pictures. TGraphic supplies the file access, change notice and
 * stretched drawing its subclasses share; TBitmap and TIcon each keep a QImage, and TPicture owns
 * one graphic whose class follows the source object, the file extension or the leading bytes.
 * Loading decodes first and replaces what is held afterwards, so a failed load leaves the old
 * picture in place. A bitmap can also be painted on through its canvas, whose painter works
 * directly on image_, so endPaint has to run before image_ is replaced, shared or handed out.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"
#include "framework/rtl/FileWrite.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

// ---------------------------------------------------------------------------------------------
// TGraphic

void TGraphic::SetTransparent(bool v)
{
    if (v != transparent_) {
        transparent_ = v;
        Changed();
    }
}

void TGraphic::Changed()
{
    // Set before the call, so that the handler already finds the graphic modified.
    modified_ = true;
    if (OnChange)
        OnChange(this);
}

QByteArray ReadGraphicFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(FileName), f.errorString()));
    return f.readAll();
}

void TGraphic::LoadFromFile(const QString &FileName) { LoadFromData(ReadGraphicFile(FileName)); }

void TGraphic::SaveToFile(const QString &FileName) const
{
    // SaveToData finishes before the file writer is entered, so a picture that cannot be encoded
    // throws without the file being touched.
    WriteFileWholeOrThrow(FileName, SaveToData());
}

// With no canvas, no active painter or no picture this quietly draws nothing. The image is
// stretched to fill R, and the painter stays in SourceOver mode afterwards.
void TGraphic::Draw(TCanvas *ACanvas, const TRect &R)
{
    QPainter *p = ACanvas ? ACanvas->Painter() : nullptr;
    if (!p || !p->isActive() || Empty())
        return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(QRect(R.Left, R.Top, R.Width(), R.Height()), ToImage());
}

// ---------------------------------------------------------------------------------------------
// TBitmap

class TBitmap::TBitmapCanvas : public TCanvas
{
public:
    explicit TBitmapCanvas(TBitmap *owner) : owner_(owner) {}
    void release() { FreeHandle(); }

protected:
    QPainter *CreatePainter() override
    {
        // Qt cannot paint on a null image, so an empty bitmap yields no painter; the Draw methods
        // test for that.
        if (owner_->image_.isNull())
            return nullptr;
        return new QPainter(&owner_->image_);
    }
    QImage *TargetImage() override { return &owner_->image_; }

private:
    TBitmap *owner_;
};

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

// Ends painting while image_ still exists, whatever order the members are destroyed in.
TBitmap::~TBitmap() { endPaint(); }

// Makes the canvas let go of image_. The canvas object itself is kept, so a pointer obtained from
// Canvas() survives resizing and loading.
void TBitmap::endPaint()
{
    if (canvas_)
        canvas_->release();
}

// Decides the bytes a caller of ScanLine sees: four per pixel for pf32bit (with alpha) and
// pfDevice (without), and three, in the order blue, green, red, for every other format.
QImage::Format TBitmap::qtFormat() const
{
    switch (format_) {
    case pf32bit: return QImage::Format_ARGB32;
    case pfDevice: return QImage::Format_RGB32;
    default: return QImage::Format_BGR888;
    }
}

void TBitmap::SetSize(int AWidth, int AHeight)
{
    // Negative sizes count as 0, and a zero on either side drops the image: 10 x -3 becomes 10 x 0
    // and ends as a null QImage.
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (AWidth == Width() && AHeight == Height())
        return;
    endPaint();
    if (AWidth == 0 || AHeight == 0) {
        image_ = QImage();
    } else {
        // The part that was there stays; new area starts white.
        QImage img(AWidth, AHeight, qtFormat());
        if (img.isNull())
            throw EOutOfMemory(QStringLiteral("Not enough memory for a %1 x %2 bitmap").arg(AWidth).arg(AHeight));
        // With an alpha channel the new area is white but fully transparent.
        img.fill(format_ == pf32bit ? QColor(255, 255, 255, 0) : QColor(Qt::white));
        if (!image_.isNull()) {
            // Source mode copies old pixels with their alpha instead of blending them. The painter
            // ends with this block, because assigning an image that is still being painted on
            // would make a deep copy.
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, image_);
        }
        image_ = img;
    }
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat v)
{
    if (v == format_)
        return;
    endPaint();
    // qtFormat reads format_, so the field changes before the pixels are converted. Leaving
    // pf32bit discards the alpha values for good.
    format_ = v;
    if (!image_.isNull())
        image_ = image_.convertToFormat(qtFormat());
    Changed();
}

uint8_t *TBitmap::ScanLine(int Y)
{
    if (Y < 0 || Y >= Height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    // The caller gets raw access to the pixels, so the painter must be finished first. Writing
    // through the pointer does not call Changed.
    endPaint();
    return image_.scanLine(Y);
}

TCanvas *TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<TBitmapCanvas>(this);
    return canvas_.get();
}

// A fixed colour wins; otherwise the bottom left pixel decides, so in automatic mode the answer
// changes with the picture.
TColor TBitmap::TransparentColor() const
{
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault)
        return transparentColor_;
    if (image_.isNull())
        return clDefault;
    return QColorToColor(image_.pixelColor(0, image_.height() - 1));
}

void TBitmap::SetTransparentColor(TColor v)
{
    transparentColor_ = v;
    transparentMode_ = v == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::Assign(TPersistent *Source)
{
    if (!Source) {
        endPaint();
        image_ = QImage();
        Changed();
        return;
    }
    if (auto *b = dynamic_cast<TBitmap *>(Source)) {
        if (b == this)
            return;
        endPaint();
        // The source stops painting too, so that its finished pixels can be shared rather than
        // copied.
        b->endPaint();
        image_ = b->image_;
        format_ = b->format_;
        transparent_ = b->transparent_;
        transparentColor_ = b->transparentColor_;
        transparentMode_ = b->transparentMode_;
        Changed();
        return;
    }
    if (auto *g = dynamic_cast<TGraphic *>(Source)) {
        SetImage(g->ToImage());
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::SetImage(const QImage &img)
{
    endPaint();
    if (img.isNull()) {
        image_ = QImage();
    } else {
        // An alpha channel forces pf32bit, since the other formats would lose it. An image without
        // one is converted to the format the bitmap already has.
        if (img.hasAlphaChannel())
            format_ = pf32bit;
        image_ = img.convertToFormat(qtFormat());
    }
    Changed();
}

const QImage &TBitmap::Image()
{
    endPaint();
    return image_;
}

void TBitmap::LoadFromData(const QByteArray &Data)
{
    // Empty data clears the bitmap instead of failing; TPicture::LoadFromFile therefore checks for
    // an empty file itself.
    if (Data.isEmpty()) {
        Assign(nullptr);
        return;
    }
    if (!Data.startsWith("BM"))
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid: the data does not start with a bitmap header"));
    QImage img;
    if (!img.loadFromData(Data, "BMP") || img.isNull())
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid: the bitmap data is damaged or incomplete"));
    endPaint();
    format_ = img.hasAlphaChannel() ? pf32bit : pf24bit;
    image_ = img.convertToFormat(qtFormat());
    Changed();
}

QByteArray TBitmap::SaveToData() const
{
    if (image_.isNull())
        return QByteArray();
    // Saving is const to callers, yet the canvas must still finish its painter before the pixels
    // are read.
    const_cast<TBitmap *>(this)->endPaint();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "BMP");
    if (!w.write(image_))
        throw EInvalidGraphicOperation(QStringLiteral("Bitmap could not be written: %1").arg(w.errorString()));
    return out;
}

QImage TBitmap::ToImage() const
{
    if (image_.isNull())
        return QImage();
    const_cast<TBitmap *>(this)->endPaint();
    return image_.convertToFormat(QImage::Format_ARGB32);
}

void TBitmap::Draw(TCanvas *ACanvas, const TRect &R)
{
    QPainter *p = ACanvas ? ACanvas->Painter() : nullptr;
    if (!p || !p->isActive() || Empty())
        return;
    // ToImage below calls endPaint, which on the bitmap's own canvas would release the very
    // painter held in p.
    if (ACanvas == canvas_.get())
        throw EInvalidGraphicOperation(QStringLiteral("A bitmap cannot be drawn on its own canvas"));
    QImage img = ToImage();
    if (transparent_) {
        // Pixels equal to the key become transparent. The match is exact: with the key 255,0,255 a
        // pixel of 254,0,255 stays visible.
        QRgb key = ColorToQColor(TransparentColor()).rgb();
        QImage mask = img.createMaskFromColor(key, Qt::MaskOutColor);
        img.setAlphaChannel(mask);
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(QRect(R.Left, R.Top, R.Width(), R.Height()), img);
}

// ---------------------------------------------------------------------------------------------
// TIcon

void TIcon::Assign(TPersistent *Source)
{
    if (!Source) {
        image_ = QImage();
        Changed();
        return;
    }
    if (auto *g = dynamic_cast<TGraphic *>(Source)) {
        SetImage(g->ToImage());
        transparent_ = true;
        return;
    }
    TGraphic::Assign(Source);
}

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of an icon")); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of an icon")); }

void TIcon::SetImage(const QImage &img)
{
    image_ = img.isNull() ? QImage() : img.convertToFormat(QImage::Format_ARGB32);
    Changed();
}

void TIcon::LoadFromData(const QByteArray &Data)
{
    QImage img;
    // The length is given because the signature contains zero bytes, which would end a C string at
    // once. Six bytes are the size of the icon directory header.
    const bool ico = Data.size() >= 6 && Data.startsWith(QByteArray("\0\0\1\0", 4));
    if (!ico || !img.loadFromData(Data, "ICO") || img.isNull())
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
    SetImage(img);
    transparent_ = true;
}

QByteArray TIcon::SaveToData() const
{
    if (image_.isNull())
        return QByteArray();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "ICO");
    if (!w.write(image_))
        throw EInvalidGraphicOperation(QStringLiteral("Icon could not be written: %1").arg(w.errorString()));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading pictures by content

namespace {

bool isMetafile(const QByteArray &d)
{
    // Reads past the end give 0, so short data fails the comparisons without a separate length
    // check.
    auto u = [&](int i) { return i < d.size() ? uint8_t(d[i]) : 0; };
    if (d.startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4)))
        return true; // placeable metafile
    if ((u(0) == 1 || u(0) == 2) && u(1) == 0 && u(2) == 9 && u(3) == 0)
        return true; // plain metafile header
    // An enhanced metafile starts with record type 1 in little-endian order and has its signature
    // at byte 40, hence the minimum of 40 + 4 = 44 bytes.
    return d.size() >= 44 && u(0) == 1 && u(1) == 0 && u(2) == 0 && u(3) == 0 && d.mid(40, 4) == " EMF";
}

[[noreturn]] void metafileError()
{
    throw EInvalidGraphic(QStringLiteral("Metafiles are not supported"));
}

} // namespace

// Picks the class by the leading bytes and ignores names. PNG and GIF have no class of their own
// and become a TBitmap, so saving them later writes BMP data.
std::unique_ptr<TGraphic> LoadGraphicFromData(const QByteArray &Data)
{
    std::unique_ptr<TGraphic> g;
    if (Data.startsWith("BM"))
        g = std::make_unique<TBitmap>();
    else if (Data.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        g = std::make_unique<TJPEGImage>();
    else if (Data.startsWith(QByteArray("\0\0\1\0", 4)))
        g = std::make_unique<TIcon>();
    else if (isMetafile(Data))
        metafileError();
    if (g) {
        g->LoadFromData(Data);
        return g;
    }
    if (Data.startsWith("\x89PNG") || Data.startsWith("GIF8")) {
        QImage img;
        if (!img.loadFromData(Data) || img.isNull())
            throw EInvalidGraphic(QStringLiteral("Picture is not valid: the image data is damaged or incomplete"));
        auto b = std::make_unique<TBitmap>();
        b->SetImage(img);
        return b;
    }
    if (Data.isEmpty())
        throw EInvalidGraphic(QStringLiteral("Picture is not valid: the data is empty"));
    throw EInvalidGraphic(QStringLiteral("Picture is not valid: unknown picture format"));
}

// ---------------------------------------------------------------------------------------------
// TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::changed()
{
    if (OnChange)
        OnChange(this);
}

void TPicture::Assign(TPersistent *Source)
{
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto *p = dynamic_cast<TPicture *>(Source)) {
        SetGraphic(p->Graphic());
        return;
    }
    if (auto *g = dynamic_cast<TGraphic *>(Source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::SetGraphic(TGraphic *Value)
{
    // The copy is complete before graphic_ is replaced, so Value may be the graphic this picture
    // already owns, and a failing Assign changes nothing.
    std::unique_ptr<TGraphic> g;
    if (Value) {
        if (dynamic_cast<TJPEGImage *>(Value))
            g = std::make_unique<TJPEGImage>();
        else if (dynamic_cast<TIcon *>(Value))
            g = std::make_unique<TIcon>();
        else
            g = std::make_unique<TBitmap>();
        g->Assign(Value);
        // Comes after Assign, which turns the flag on for icons and does not carry it over for
        // JPEG images.
        g->SetTransparent(Value->Transparent());
    }
    graphic_ = std::move(g);
    changed();
}

// Asking for the bitmap of a picture that holds a JPEG, an icon or nothing discards that content
// and installs an empty bitmap.
TBitmap *TPicture::Bitmap()
{
    auto *b = dynamic_cast<TBitmap *>(graphic_.get());
    if (!b) {
        graphic_ = std::make_unique<TBitmap>();
        b = static_cast<TBitmap *>(graphic_.get());
        changed();
    }
    return b;
}

void TPicture::LoadFromFile(const QString &FileName)
{
    // A known extension settles the class without a look at the content: a PNG named .bmp is
    // refused by TBitmap. Other extensions go by the leading bytes.
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf"))
        metafileError();
    QByteArray data = ReadGraphicFile(FileName);
    std::unique_ptr<TGraphic> g;
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib"))
        g = std::make_unique<TBitmap>();
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe") || ext == QLatin1String("jfif"))
        g = std::make_unique<TJPEGImage>();
    else if (ext == QLatin1String("ico"))
        g = std::make_unique<TIcon>();
    if (g) {
        if (data.isEmpty())
            throw EInvalidGraphic(QStringLiteral("Picture file \"%1\" is empty").arg(QDir::toNativeSeparators(FileName)));
        g->LoadFromData(data);
    } else {
        g = LoadGraphicFromData(data);
    }
    graphic_ = std::move(g);
    changed();
}

void TPicture::SaveToFile(const QString &FileName) const
{
    // Without a graphic no file is written. The format follows the class of the graphic, not the
    // extension in FileName.
    if (graphic_)
        graphic_->SaveToFile(FileName);
}

void TPicture::LoadFromData(const QByteArray &Data)
{
    graphic_ = LoadGraphicFromData(Data);
    changed();
}
