/*
 * Checks bitmaps, JPEG pictures and file loading by building small images in code, passing them
 * through the framework and comparing the pixels, types or exceptions that come back. The JPEG
 * tests lean on direct libjpeg calls: one helper encodes streams whose stored samples are known,
 * another decodes a stream to give reference pixels. The failure tests load or save something good
 * first, then cause an error and check that the earlier picture or file is still there. Files are
 * written to a temporary directory that is removed when its test ends.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"
#include "framework/rtl/FileWrite.h"
#include "tests/common/DiskLimits.h"
#include "tests/common/TestSupport.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <vector>

namespace {

// Smooth gradients with some texture, like a photograph rather than flat synthetic colour.
TBitmap *photoLike(TBitmap &b)
{
    // The format has to be three bytes a pixel, because the loop writes each row at offsets 3 * x
    // to 3 * x + 2.
    b.SetPixelFormat(pf24bit);
    b.SetSize(64, 64);
    for (int y = 0; y < 64; ++y) {
        uint8_t *row = b.ScanLine(y);
        for (int x = 0; x < 64; ++x) {
            // The factors keep each channel inside a byte: blue stays within 28 to 228, green ends
            // at 4 * 63 = 252 and red stays within 38 to 218. Larger ones would wrap and put hard
            // edges into the picture, which JPEG keeps less well.
            row[3 * x + 0] = uint8_t(128 + 100 * std::sin(x / 9.0));              // blue
            row[3 * x + 1] = uint8_t(4 * y);                                     // green
            row[3 * x + 2] = uint8_t(128 + 90 * std::cos((x + y) / 13.0));       // red
        }
    }
    return &b;
}

// Averages the difference over the three colour channels, so the result is in levels of 0 to 255.
// The loops run over the size of a: b must be at least as large, and a must not be empty or the
// division is 0 / 0. Callers check the sizes first.
double meanAbsError(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * a.width() * a.height());
}

// Passes when f throws EInvalidGraphic, or a class derived from it, with needle somewhere in the
// message in either case. An exception of another type is not caught here and fails the whole
// test.
void expectInvalid(const std::function<void()> &f, const char *needle)
{
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String(needle), Qt::CaseInsensitive)) << e.Message().toStdString();
    }
}

} // namespace

TEST(Bitmap, ScanLineIsBgrAndSizeChangesKeepPixels)
{
    TBitmap b(4, 3);
    b.Canvas()->SetPixels(1, 2, RGB(10, 20, 30));
    const uint8_t *row = b.ScanLine(2);
    // Pixel 1 starts at byte 3 * 1 = 3, and blue comes first: 30, 20, 10 for RGB(10, 20, 30).
    EXPECT_EQ(row[3], 30);
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);
    b.SetSize(6, 6);
    EXPECT_EQ(b.Canvas()->Pixels(1, 2), TColor(RGB(10, 20, 30)));
    // Pixel (5, 5) did not exist at 4 x 3; area gained by growing is white.
    EXPECT_EQ(b.Canvas()->Pixels(5, 5), clWhite);
    b.SetPixelFormat(pf32bit);
    // With four bytes a pixel, red of pixel 1 moves to byte 4 * 1 + 2 = 6.
    EXPECT_EQ(b.ScanLine(2)[4 * 1 + 2], 10);
    // Rows run from 0 to 5, so 6 is the first one outside.
    EXPECT_THROW(b.ScanLine(6), EInvalidGraphicOperation);
}

TEST(Bitmap, StreamRoundTripAndTransparentDraw)
{
    TBitmap b(5, 5);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(1, 1, 4, 4));
    TBitmap c;
    c.LoadFromData(b.SaveToData());
    ASSERT_EQ(c.Width(), 5);
    // QImage equality also depends on the pixel format, so the original is converted to the format
    // the loaded bitmap came back in.
    EXPECT_EQ(c.Image(), b.Image().convertToFormat(c.Image().format()));

    // White (the bottom-left pixel) is the transparent colour: only the red square lands.
    c.SetTransparent(true);
    // Blue differs from both colours in the source, so a white pixel drawn by mistake would show.
    TBitmap target(5, 5);
    target.Canvas()->Brush()->SetColor(clBlue);
    target.Canvas()->FillRect(Rect(0, 0, 5, 5));
    target.Canvas()->Draw(0, 0, &c);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clBlue);
    EXPECT_EQ(target.Canvas()->Pixels(2, 2), clRed);
    // Stretching doubles the square.
    TBitmap big(10, 10);
    // This draws b, which was not made transparent, so its white border is painted too. The square
    // from 1 to 4 lands on 2 to 8: (2, 2) is red and (1, 1) is still white.
    big.Canvas()->StretchDraw(Rect(0, 0, 10, 10), &b);
    EXPECT_EQ(big.Canvas()->Pixels(2, 2), clRed);
    EXPECT_EQ(big.Canvas()->Pixels(1, 1), clWhite);
}

TEST(Jpeg, PhotoRoundTripStaysClose)
{
    TBitmap src;
    photoLike(src);
    TJPEGImage jpg;
    jpg.Assign(&src);
    QByteArray data = jpg.SaveToData();
    // A JPEG stream opens with the start marker FF D8, and the next FF begins the following
    // marker.
    ASSERT_TRUE(data.startsWith("\xFF\xD8\xFF"));
    TJPEGImage back;
    back.LoadFromData(data);
    ASSERT_EQ(back.Width(), 64);
    ASSERT_EQ(back.Height(), 64);
    // JPEG is lossy, so the test bounds the mean error instead of asking for equal pixels.
    EXPECT_LT(meanAbsError(src.ToImage(), back.ToImage()), 4.0);

    // Scale and greyscale are changed after loading and must take effect on the picture already
    // held: 64 / 2 = 32.
    back.SetScale(jsHalf);
    EXPECT_EQ(back.Width(), 32);
    back.SetGrayscale(true);
    QColor px = back.ToImage().pixelColor(5, 5);
    EXPECT_TRUE(px.red() == px.green() && px.green() == px.blue());
}

// A picture written by libjpeg itself, at quality 100: Sample(x, y, k) is component k of pixel
// (x, y) as stored.
QByteArray libjpegEncode(int Width, int Height, int Components, J_COLOR_SPACE Space, bool Adobe,
                         const std::function<uint8_t(int, int, int)> &Sample)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // libjpeg needs the error handler in place before the create call. The standard handler ends
    // the process on a fatal error, so the arguments must agree with each other.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer and size 0, libjpeg allocates the memory itself and grows it as needed;
    // the caller has to free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(Width);
    cinfo.image_height = JDIMENSION(Height);
    cinfo.input_components = Components;
    cinfo.in_color_space = Space;
    // The defaults depend on in_color_space, so it is set first. They also choose the Adobe
    // marker, so write_Adobe_marker must be set after this call or it would be overwritten.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    cinfo.write_Adobe_marker = Adobe ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(Width) * size_t(Components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < Width; ++x)
            for (int k = 0; k < Components; ++k)
                row[size_t(x * Components + k)] = Sample(x, y, k);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied out before the buffer is freed. Destroying the compressor does not
    // release that buffer, and its address and size are final only after jpeg_finish_compress.
    const QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// Four flat 8 x 8 blocks of ink amounts (C, M, Y, K), written as a print shop's CMYK JPEG: with
// an Adobe marker the samples are stored inverted, without one as the amounts themselves.
QByteArray cmykJpeg(const uint8_t (&Ink)[4][4], bool Adobe)
{
    // x / 8 picks the ink of the block. An ink amount of 40 is stored as 215 with the marker and
    // as 40 without it. The blocks match JPEG's own 8 x 8 grid, so neighbouring colours do not
    // mix.
    return libjpegEncode(32, 8, 4, JCS_CMYK, Adobe, [&](int x, int, int k) {
        return uint8_t(Adobe ? 255 - Ink[x / 8][k] : Ink[x / 8][k]);
    });
}

TEST(Jpeg, CmykPicturesDecodeToTheirColoursAndToGrey)
{
    // Red, cyan, half black, and a mix; rgb = (255 - ink) * (255 - K) / 255, grey by the luminance
    // weights JPEG itself uses (0.299, 0.587, 0.114).
    const uint8_t ink[4][4] = {{0, 255, 255, 0}, {255, 0, 0, 0}, {0, 0, 0, 128}, {40, 120, 200, 60}};
    // For the mix, red is (255 - 40) * (255 - 60) / 255 = 215 * 195 / 255 = 164, green 135 * 195 /
    // 255 = 103 and blue 55 * 195 / 255 = 42.
    const int rgb[4][3] = {{255, 0, 0}, {0, 255, 255}, {127, 127, 127}, {164, 103, 42}};
    for (const bool adobe : {true, false}) {
        SCOPED_TRACE(adobe ? "Adobe marker" : "no Adobe marker");
        TJPEGImage jpg;
        jpg.LoadFromData(cmykJpeg(ink, adobe));
        ASSERT_EQ(jpg.Width(), 32);
        for (int b = 0; b < 4; ++b) {
            // Samples the middle of each block, x = 4, 12, 20 and 28.
            const QColor px = jpg.ToImage().pixelColor(8 * b + 4, 4);
            EXPECT_NEAR(px.red(), rgb[b][0], 1) << b;
            EXPECT_NEAR(px.green(), rgb[b][1], 1) << b;
            EXPECT_NEAR(px.blue(), rgb[b][2], 1) << b;
        }
        jpg.SetGrayscale(true);
        for (int b = 0; b < 4; ++b) {
            const QColor px = jpg.ToImage().pixelColor(8 * b + 4, 4);
            EXPECT_TRUE(px.red() == px.green() && px.green() == px.blue()) << b << ": " << px.name().toStdString();
            // The mix gives 49.0 + 60.5 + 4.8 = 114.3. The tolerance is wider than for the colours
            // because grey is rounded as well.
            EXPECT_NEAR(px.red(), 0.299 * rgb[b][0] + 0.587 * rgb[b][1] + 0.114 * rgb[b][2], 1.5) << b;
        }
    }
}

// libjpeg's own RGB (or grey) decode of Data at 1/Denom, as an image.
QImage libjpegDecode(const QByteArray &Data, bool Grey, int Denom)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(Data.constData()), (unsigned long)Data.size());
    jpeg_read_header(&cinfo, TRUE);
    // Scale and output colour go between reading the header, which sets their defaults, and
    // starting the decoder, which works out the output size from them. Sizes round up: 37 pixels
    // at 1/2 give 19.
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(Denom);
    cinfo.out_color_space = Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    QImage out(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    std::vector<unsigned char> row(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        // The row number is taken before the read, because jpeg_read_scanlines advances
        // output_scanline.
        const int y = int(cinfo.output_scanline);
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (int x = 0; x < out.width(); ++x) {
            const unsigned char *p = &row[size_t(x) * size_t(cinfo.output_components)];
            out.setPixel(x, y, Grey ? qRgb(p[0], p[0], p[0]) : qRgb(p[0], p[1], p[2]));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

TEST(Jpeg, DecodedPixelsAreLibjpegsOwn)
{
    TBitmap src;
    photoLike(src);
    TJPEGImage colour;
    colour.Assign(&src);
    // A picture stored as grey levels, which libjpeg gives as one component.
    const QByteArray grey =
        libjpegEncode(37, 21, 1, JCS_GRAYSCALE, false, [](int x, int y, int) { return uint8_t(x * 7 + y * 5); });
    // The cases mix colour and grey sources with both output kinds and several scales. The grey
    // picture is 37 x 21, not a multiple of 8 or of the scales used on it, so partial edge blocks
    // and rounded-up sizes are compared too.
    struct
    {
        QByteArray Data;
        bool Grey;
        int Denom;
    } cases[] = {{colour.SaveToData(), false, 1}, {colour.SaveToData(), true, 1}, {colour.SaveToData(), false, 2},
                 {colour.SaveToData(), true, 8}, {grey, false, 1}, {grey, true, 2}, {grey, false, 4}};
    for (const auto &c : cases) {
        const QImage want = libjpegDecode(c.Data, c.Grey, c.Denom);
        const QImage got = DecodeJPEG(c.Data, c.Grey, c.Denom);
        EXPECT_EQ(got.format(), QImage::Format_RGB32);
        EXPECT_EQ(got, want) << c.Grey << " 1/" << c.Denom;
        // Comparing 32-bit RGB images leaves the top byte out; code that reads the bytes sees it.
        bool opaque = true;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                opaque = opaque && qAlpha(reinterpret_cast<const QRgb *>(got.constScanLine(y))[x]) == 255;
        EXPECT_TRUE(opaque) << c.Grey << " 1/" << c.Denom;
    }
}

TEST(Jpeg, DamagedDataRaisesAndKeepsPicture)
{
    TBitmap src;
    photoLike(src);
    TJPEGImage jpg;
    jpg.Assign(&src);
    const QByteArray good = jpg.SaveToData();
    QByteArray header = good;
    // Bytes 0 and 1 stay, so the data still starts like a JPEG but no valid marker follows.
    for (int i = 2; i < 40; ++i)
        header[i] = char(0x5A);
    QByteArray scan = good;
    for (qsizetype i = scan.size() / 2; i < scan.size() / 2 + 64; ++i)
        scan[i] = char(0xFF);
    // libjpeg itself reports a picture that breaks off early as a mere warning and fills in the
    // rest, so the half-length input checks that loading turns this into an exception.
    const QByteArray inputs[] = {QByteArray(), good.left(2), good.left(good.size() / 2), header, scan,
                                 QByteArray("\xFF\xD8\xFF\xE0 not really", 15)};
    TJPEGImage target;
    target.LoadFromData(good);
    for (const QByteArray &in : inputs) {
        try {
            target.LoadFromData(in);
            ADD_FAILURE() << "accepted " << in.size() << " bytes";
        } catch (const EJPEG &e) {
            EXPECT_TRUE(e.Message().startsWith("JPEG image is not valid")) << e.Message().toStdString();
        }
        // Checked after each input, so a failed load that drops the good picture shows up at the
        // input that caused it.
        EXPECT_EQ(target.Width(), 64);
    }
}

TEST(Picture, LoadsByExtensionAndContentAndRejectsBadFiles)
{
    QTemporaryDir dir;
    TBitmap bmp(3, 2);
    const QString bmpPath = dir.filePath("a.bmp");
    bmp.SaveToFile(bmpPath);
    TJPEGImage jpg;
    jpg.Assign(&bmp);
    // The extension does not say JPEG, so the type has to be found from the content.
    const QString jpgAsDat = dir.filePath("photo.dat");
    jpg.SaveToFile(jpgAsDat);

    TPicture pic;
    pic.LoadFromFile(bmpPath);
    EXPECT_NE(dynamic_cast<TBitmap *>(pic.Graphic()), nullptr);
    EXPECT_EQ(pic.Width(), 3);
    pic.LoadFromFile(jpgAsDat);
    EXPECT_NE(dynamic_cast<TJPEGImage *>(pic.Graphic()), nullptr);

    TPicture copy;
    copy.Assign(&pic);
    // Assign must make a graphic of its own, not share the one in pic.
    EXPECT_NE(copy.Graphic(), pic.Graphic());
    EXPECT_EQ(copy.Height(), 2);

    // Writes the file and returns its full path. The file is closed when f goes out of scope, so
    // the data is on hand before the path is loaded.
    auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    };
    const QString wmf = write("m.wmf", QByteArray("\xD7\xCD\xC6\x9A\0\0", 6));
    // The signature " EMF" sits at offset 4 + 36 = 40, where an enhanced metafile header has it.
    // Lengths are given explicitly because the literals contain zero bytes.
    const QString emfAsPic = write("m.pic", QByteArray("\x01\0\0\0", 4) + QByteArray(36, '\0') + " EMF" + QByteArray(8, '\0'));
    const QString badBmp = write("bad.bmp", QByteArray("BM\x10\0\0\0garbage", 13));
    const QString jpgInBmp = write("x.bmp", jpg.SaveToData());
    const QString noise = write("n.xyz", QByteArray("just some words"));
    const QString emptyJpg = write("e.jpg", QByteArray());
    expectInvalid([&] { pic.LoadFromFile(wmf); }, "Metafiles are not supported");
    expectInvalid([&] { pic.LoadFromFile(emfAsPic); }, "Metafiles are not supported");
    expectInvalid([&] { pic.LoadFromFile(badBmp); }, "Bitmap image is not valid");
    // A known extension decides the type: a valid JPEG named .bmp is refused, not recognised by
    // its content.
    expectInvalid([&] { pic.LoadFromFile(jpgInBmp); }, "Bitmap image is not valid");
    expectInvalid([&] { pic.LoadFromFile(noise); }, "unknown picture format");
    expectInvalid([&] { pic.LoadFromFile(emptyJpg); }, "empty");
    expectInvalid([&] { TIcon().LoadFromData("BM"); }, "Icon image is not valid");
    EXPECT_THROW(pic.LoadFromFile(dir.filePath("missing.bmp")), EFOpenError);
    // The picture loaded last is still there.
    EXPECT_NE(dynamic_cast<TJPEGImage *>(pic.Graphic()), nullptr);
}

// A picture that does not fit on the disk keeps the file that was there and says why.
TEST(Picture, ASaveThatDoesNotFitKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bmp");
    TBitmap small(2, 2);
    small.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // Closed before the save and opened again by path afterwards, so the second read sees whatever
    // file is there then.
    f.close();
    TBitmap big(200, 200);
    {
        // At three bytes a pixel the big bitmap needs 120000 bytes, far over the limit. The block
        // ends the limit's lifetime before the checks below.
        TFileSizeLimit limit(8192);
        EXPECT_THROW(big.SaveToFile(path), EFileWriteError);
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Hidden files are listed too, so a partly written temporary file left behind would fail the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bmp"});
}
