#pragma once
// Workbooks written through the file object into a scratch folder, and a grid with a component
// that imports them.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"
#include "grid/core/base/ProGrid.h"
#include "gridio/ProGridExcelIO.h"
#include "tests/common/TestSupport.h"
#include "tests/progrid/xls/compound/OleFixture.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QBuffer>
#include <QFile>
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

// A new workbook of Sheets sheets written through the file object at Path, Fill's cells in it (its
// first sheet active as Fill starts); gives Path.
inline QString WriteBook(const QString &Path, const std::function<void(TXLSFile &)> &Fill, int Sheets = 1)
{
    TXLSFile F(nullptr, true);
    F.Connect();
    F.NewFile(Sheets);
    F.SetActiveSheet(1);
    Fill(F);
    F.Save(true, Path, {}, {});
    F.Disconnect();
    return Path;
}

// The bytes of the "Workbook" stream of the compound file at Path.
inline QByteArray WorkbookStream(const QString &Path)
{
    QByteArray wb;
    TFileStream in(Path, fmOpenRead);
    TOle2File src(&in);
    src.SelectStream(QStringLiteral("Workbook"));
    char c = 0;
    while (!src.Eof()) {
        src.ReadMem(&c, 1);
        wb.append(c);
    }
    return wb;
}

// Rewrites the workbook at Path with its sheet Sheet (1-based) as a chart sheet, as spreadsheet
// programs save a chart on a tab of its own: the sheet list says chart and the sheet's records
// begin as a chart's. The file object writes no chart sheets itself.
inline void MakeChartSheet(const QString &Path, int Sheet)
{
    QByteArray wb = WorkbookStream(Path);
    int seen = 0;
    for (int at = 0; at + 4 <= wb.size(); at += 4 + int(qFromLittleEndian<uint16_t>(wb.constData() + at + 2))) {
        if (qFromLittleEndian<uint16_t>(wb.constData() + at) != 0x0085 || ++seen != Sheet)
            continue;
        const uint32_t bof = ole::Get32(wb, at + 4);
        wb[at + 4 + 5] = char(0x02);             // BOUNDSHEET: a chart
        ole::Put16(wb, int64_t(bof) + 6, 0x0020); // its BOF: a chart's
    }
    ASSERT_GE(seen, Sheet);
    QFile out(Path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), wb)}).Bytes);
}

class IO : public ::testing::Test
{
protected:
    IO() : Grid(nullptr), Comp(nullptr) { Comp.SetProStringGrid(&Grid); }

    // A one-sheet workbook (more with Sheets) filled by Fill, saved as Name in the scratch folder.
    QString Book(const std::function<void(TXLSFile &)> &Fill, const QString &Name = QStringLiteral("book.xls"),
                 int Sheets = 1)
    {
        return WriteBook(Dir.filePath(Name), Fill, Sheets);
    }

    QTemporaryDir Dir;
    TProStringGrid Grid;
    TProGridExcelIO Comp;
};

} // namespace gio
