#pragma once
// Workbooks written through the file object into a scratch folder, and a grid with a component
// that imports them.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"
#include "grid/core/base/ProGrid.h"
#include "gridio/ProGridExcelIO.h"
#include "tests/common/TestSupport.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace gio {

// A 40 x 30 picture of one colour, encoded as a JPEG, a BMP or a PNG.
inline QImage Picture()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(200, 30, 30));
    return img;
}
inline QByteArray JpegBytes() { return EncodeJPEG(Picture(), 90); }
inline QByteArray EncodedAs(const char *Format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    Picture().save(&b, Format);
    return out;
}
inline ByteArray Bytes(const QByteArray &b) { return ByteArray(b.begin(), b.end()); }

// Anchor with 1-based first and last cells.
inline TImageProperties Anchor(int Col1, int Dx1, int Row1, int Dy1, int Col2, int Row2)
{
    TImageProperties p;
    p.Col1 = Col1;
    p.dx1 = Dx1;
    p.Row1 = Row1;
    p.dy1 = Dy1;
    p.Col2 = Col2;
    p.dx2 = 100;
    p.Row2 = Row2;
    p.dy2 = 100;
    return p;
}

// The default format with another number format; its XF index.
inline int32_t NumberFormat(TXLSFile &F, const QString &Format)
{
    TWbFormat f = F.GetFormatList(15);
    f.Format = Format;
    return F.AddFormat(f);
}

class IO : public ::testing::Test
{
protected:
    IO() : Grid(nullptr), Comp(nullptr) { Comp.SetProStringGrid(&Grid); }

    // A one-sheet workbook (more with Sheets) filled by Fill, saved as Name in the scratch folder.
    QString Book(const std::function<void(TXLSFile &)> &Fill, const QString &Name = QStringLiteral("book.xls"),
                 int Sheets = 1)
    {
        TXLSFile F(nullptr, true);
        F.Connect();
        F.NewFile(Sheets);
        F.SetActiveSheet(1);
        Fill(F);
        const QString Path = Dir.filePath(Name);
        F.Save(true, Path, {}, {});
        F.Disconnect();
        return Path;
    }

    QTemporaryDir Dir;
    TProStringGrid Grid;
    TProGridExcelIO Comp;
};

} // namespace gio
