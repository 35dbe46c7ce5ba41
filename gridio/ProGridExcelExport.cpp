// A grid written into a workbook sheet: sizes, cell values as text, typed values or formulas, the
// grid's look as cell formats, merged areas, borders, pictures, comments, outline levels and print
// settings; and the file around it, which replaces the old one only when it is complete.
#include "gridio/ProGridExcelIO.h"
#include "gridio/ProGridExcelUnits.h"

#include "framework/controls/Dialogs.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "framework/graphics/Jpeg.h"
#include "framework/os/Printers.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "framework/rtl/Variants.h"
#include "grid/core/base/BaseGrid.h"
#include "grid/core/base/CellGraphic.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridSettings.h"
#include "uikit/PsgHTMLE.h"
#include "xlsAdapter/file/duzUExcelFile.h"
#include "xlsAdapter/file/duzUXlsAnchors.h"
#include "xlsAdapter/file/duzUXlsFile.h"
#include "xlsAdapter/file/duzUXlsTypedEntry.h"
#include "xlsAdapter/numformat/duzUWbNumberFormat.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using namespace ExcelUnits;
// Palette entries a grid colour may take; 56 is never handed out.
constexpr int FirstPaletteEntry = 1;
constexpr int LastPaletteEntry = 55;
// The box a comment gets, and where it sits beside its cell.
constexpr int CommentBoxWidth = 130;
constexpr int CommentBoxHeight = 75;
constexpr int CommentOffsetX = 14;
constexpr int CommentOffsetY = 8;

// The grid's export hook and border query are protected; pointers to them, taken through a class
// that makes them visible, call them on any grid.
struct TExportHookAccess : TProStringGrid
{
    using TProStringGrid::ExportNotification;
    using TProStringGrid::GetCellBorder;
};

void Notify(TProStringGrid *Grid, TGridExportState State, int Row)
{
    (Grid->*(&TExportHookAccess::ExportNotification))(State, Row);
}

bool StartsWithRtf(const QString &S) { return S.startsWith(QLatin1String("{\\rtf")); }

void ReplaceNoCase(QString &S, const QString &What, const QString &With)
{
    if (S.contains(What, Qt::CaseInsensitive))
        S.replace(What, With, Qt::CaseInsensitive);
}

int Red(TColorRef c) { return int(c & 0xFF); }
int Green(TColorRef c) { return int((c >> 8) & 0xFF); }
int Blue(TColorRef c) { return int((c >> 16) & 0xFF); }

int Distance(TColorRef a, TColorRef b)
{
    const int r = Red(a) - Red(b), g = Green(a) - Green(b), bl = Blue(a) - Blue(b);
    return r * r + g * g + bl * bl;
}

// The grid's colours as palette entries of the workbook. Without the standard palette, a colour
// that no entry holds takes over the nearest entry the workbook does not use yet.
class TPaletteMap
{
public:
    TPaletteMap(TExcelFile *File, bool StandardOnly) : FFile(File)
    {
        if (!StandardOnly)
            FUsed = File->GetUsedPaletteColors();
        if (!FUsed.empty())
            for (size_t i = 0; i < 3 && i < FUsed.size(); ++i)
                FUsed[i] = true;
        for (int i = FirstPaletteEntry; i <= LastPaletteEntry; ++i)
            FPalette[size_t(i)] = TColorRef(File->GetColorPalette(TColorPaletteRange(i)));
    }

    int Nearest(TColor Color)
    {
        const TColorRef c = ColorToRGB(Color);
        const auto known = FKnown.find(c);
        if (known != FKnown.end())
            return known->second;
        const int i = Find(c);
        FKnown.emplace(c, i);
        return i;
    }

private:
    int Find(TColorRef c)
    {
        int best = -1, bestD = 0;
        for (int i = FirstPaletteEntry; i <= LastPaletteEntry; ++i) {
            const int d = Distance(FPalette[size_t(i)], c);
            if (d == 0)
                return Taken(i);
            if (best < 0 || d < bestD) {
                best = i;
                bestD = d;
            }
        }
        if (FUsed.empty())
            return best;
        // The nearest entry is no exact match: a free entry may be given the colour itself.
        int free = -1, freeD = 0;
        for (int i = FirstPaletteEntry; i <= LastPaletteEntry && size_t(i) < FUsed.size(); ++i) {
            if (FUsed[size_t(i)])
                continue;
            const int d = Distance(FPalette[size_t(i)], c);
            if (d == 0)
                return Taken(i);
            if (free < 0 || d < freeD) {
                free = i;
                freeD = d;
            }
        }
        if (free < 0)
            return Taken(best);
        FFile->SetColorPalette(TColorPaletteRange(free), uint32_t(c));
        FPalette[size_t(free)] = c;
        FUsed[size_t(free)] = true;
        return free;
    }

    // An entry handed out keeps its colour: cells written earlier point at it.
    int Taken(int i)
    {
        if (size_t(i) < FUsed.size())
            FUsed[size_t(i)] = true;
        return i;
    }

    TExcelFile *FFile;
    BooleanArray FUsed;
    std::array<TColorRef, LastPaletteEntry + 1> FPalette{};
    std::unordered_map<TColorRef, int> FKnown;
};

// What a cell's format is made of, as the grid draws the cell: equal looks give equal formats, so
// a format is built and added once per look.
struct TLookKey
{
    int32_t BaseXF = 0;
    QString FontName;
    int FontHeight = 0;
    int FontPpi = 0;
    uint32_t FontStyle = 0;
    TColor FontColor = 0;
    TColor Brush = 0;
    int HA = 0;
    int VA = 0;
    int Rotation = -1;
    uint32_t Borders = 0;
    std::array<int, 4> BorderColors{};
    bool Locked = false;
    int Wrap = 0;

    bool operator==(const TLookKey &o) const
    {
        return BaseXF == o.BaseXF && FontName == o.FontName && FontHeight == o.FontHeight && FontPpi == o.FontPpi
            && FontStyle == o.FontStyle && FontColor == o.FontColor && Brush == o.Brush && HA == o.HA && VA == o.VA
            && Rotation == o.Rotation && Borders == o.Borders && BorderColors == o.BorderColors
            && Locked == o.Locked && Wrap == o.Wrap;
    }
};

struct TLookKeyHash
{
    size_t operator()(const TLookKey &k) const
    {
        size_t h = qHash(k.FontName);
        for (int64_t v : {int64_t(k.BaseXF), int64_t(k.FontHeight), int64_t(k.FontStyle), int64_t(k.FontColor),
                          int64_t(k.Brush), int64_t(k.HA * 8 + k.VA), int64_t(k.Rotation), int64_t(k.Borders),
                          int64_t(k.BorderColors[0]), int64_t(k.BorderColors[2]), int64_t(k.Wrap + 4 * k.Locked)})
            h = h * 1000003u ^ std::hash<int64_t>()(v);
        return h;
    }
};

// A format made from a look, and its indices in the workbook once added: as it stands, and with
// each number format that typed entry gave it.
struct TLookFormat
{
    TWbFormat F;
    int32_t XF = -1;
    std::unordered_map<QString, int32_t> Typed;
};

// Per side of a cell: present, and its palette entry.
struct TSide
{
    bool On = false;
    int Color = 0;
};

struct TOneRowBorder
{
    bool HasBottom = false;
    bool HasRight = false;
    int BottomColor = 0;
    int RightColor = 0;
};

uint32_t FontStyleBits(const TFontStyles &s)
{
    uint32_t b = 0;
    for (TFontStyle f : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (s.Contains(f))
            b |= 1u << unsigned(f);
    return b;
}

// Puts back the grid's column and row counts that the sheet export enlarged, however it ends.
struct TCountRestore
{
    TProStringGrid *Grid;
    int Cols;
    int Rows;
    ~TCountRestore()
    {
        try {
            if (Grid->ColCount() != Cols)
                Grid->SetColCount(Cols);
            if (Grid->RowCount() != Rows)
                Grid->SetRowCount(Rows);
        } catch (...) {
        }
    }
};

// The number format a date or time cell is written with, so that the workbook shows it as the
// grid does: the import shows a date in the sheet's own format where typed entry reads that back,
// and as year, month and day otherwise, while typed entry alone gives every date the locale's
// short format. Each candidate is rendered and compared with the grid's text; none that fits
// leaves typed entry's own.
class TShownDateFormats
{
public:
    explicit TShownDateFormats(const TFormatSettings &Settings)
    {
        std::vector<QString> Dates{QStringLiteral("yyyy-mm-dd")};
        for (const QString &d : FieldWidths(Settings.ShortDateFormat))
            Dates.push_back(d);
        const QString Times[] = {QStringLiteral("h:mm"),          QStringLiteral("hh:mm"),
                                 QStringLiteral("h:mm:ss"),       QStringLiteral("hh:mm:ss"),
                                 QStringLiteral("h:mm AM/PM"),    QStringLiteral("h:mm:ss AM/PM")};
        FCandidates = Dates;
        for (const QString &t : Times)
            FCandidates.push_back(t);
        for (const QString &d : Dates)
            for (const QString &t : Times)
                FCandidates.push_back(d + QLatin1Char(' ') + t);
    }

    QString For(const QString &Shown, double When, const QString &Typed)
    {
        const QString S = Shown.trimmed();
        if (Shows(Typed, S, When))
            return Typed;
        // Texts of one shape (digits aside) mostly take one format: it is tried first.
        QString Shape = S;
        for (QChar &ch : Shape)
            if (ch.isDigit())
                ch = QLatin1Char('0');
        const auto known = FByShape.find(Shape);
        if (known != FByShape.end() && (known->second.isEmpty() || Shows(known->second, S, When)))
            return known->second.isEmpty() ? Typed : known->second;
        QString Found;
        for (const QString &f : FCandidates)
            if (Shows(f, S, When)) {
                Found = f;
                break;
            }
        FByShape[Shape] = Found;
        return Found.isEmpty() ? Typed : Found;
    }

private:
    static bool Shows(const QString &Format, const QString &Shown, double When)
    {
        if (Format.isEmpty())
            return false;
        int32_t Color = 0;
        bool HasDate = false, HasTime = false;
        QString T;
        ParsedXlsFormat(Format)->Render(Variant(When), false, Color, HasDate, HasTime, T);
        return T == Shown;
    }

    // The locale's date layout with each day and month field one or two digits wide and the year
    // two or four.
    static std::vector<QString> FieldWidths(const QString &Layout)
    {
        std::vector<QString> Out{QString()};
        bool Quoted = false;
        for (qsizetype k = 0; k < Layout.size();) {
            const QChar c = Layout[k];
            const QChar u = c.toLower();
            qsizetype n = 1;
            while (!Quoted && k + n < Layout.size() && Layout[k + n].toLower() == u)
                ++n;
            std::vector<QString> Alts;
            if (!Quoted && (u == QLatin1Char('d') || u == QLatin1Char('m')) && n <= 2)
                Alts = {QString(1, u), QString(2, u)};
            else if (!Quoted && u == QLatin1Char('y'))
                Alts = {QStringLiteral("yyyy"), QStringLiteral("yy")};
            else
                Alts = {Layout.mid(k, n)};
            if (c == QLatin1Char('"'))
                Quoted = !Quoted;
            std::vector<QString> Next;
            for (const QString &o : Out)
                for (const QString &a : Alts)
                    Next.push_back(o + a);
            Out = std::move(Next);
            k += n;
        }
        return Out;
    }

    std::vector<QString> FCandidates;
    std::unordered_map<QString, QString> FByShape;
};

} // namespace

// ---- Text cleaning ------------------------------------------------------------------------------

namespace {

// Rich text as its plain text through the grid's rich edit (unless raw RTF is wanted), and every
// line break as a line feed.
QString CleanText(TProStringGrid *Grid, const QString &S, bool RawRTF)
{
    QString t = S;
    if (!RawRTF && StartsWithRtf(t))
        t = Grid->RichToPlainText(t);
    if (t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return t;
}

} // namespace

// ---- XLSExport ----------------------------------------------------------------------------------

bool TProGridExcelIO::ConfirmOverwrite(const QString &FileName)
{
    return MessageDlg(Format(FOptions->ExportOverwriteMessage(), {FileName}), mtConfirmation, mbYesNo) == mrYes;
}

bool TProGridExcelIO::XLSExport(const QString &FileName, const QString &SheetName, int SheetPos, int SelectSheet,
                                TInsertInSheet InsertInSheet)
{
    TProStringGrid *Grid = CurrentGrid();
    TPSGIOOptions &O = *FOptions;
    if (Grid && !FProGridWorkbook)
        CheckFitsSheet(Grid);

    // The old file is never deleted here: replacing it means starting a new workbook, and the save
    // puts the new file in its place only once it is complete.
    const bool Exists = QFileInfo::exists(FileName);
    bool Replace = false;
    switch (O.ExportOverwrite()) {
    case omAlways: Replace = true; break;
    case omWarn:
        if (Exists) {
            if (!ConfirmOverwrite(FileName))
                return false;
            Replace = true;
        }
        break;
    case omNever: break;
    }

    // Workbook mode: one sheet per grid sheet of the attached control (ProGridExcelWorkbook.cpp).
    const bool WorkbookMode = FProGridWorkbook && SheetName.isEmpty() && SheetPos == -1;
    {
        TFileSession Session(this, false);
        TExcelFile *File = Session.File();
        if (WorkbookMode)
            NewWorkbookFile(File);
        else if (Exists && !Replace) {
            OpenXls(File, FileName);
            const int Count = File->SheetCount();
            const QString Wanted = SheetName.toUpper();
            int Found = 0;
            if (!SheetName.isEmpty())
                for (int i = 1; i <= Count && Found == 0; ++i) {
                    File->SetActiveSheet(i);
                    if (File->ActiveSheetName().toUpper() == Wanted)
                        Found = i;
                }
            if (Found > 0) {
                File->SetActiveSheet(Found);
                // A chart or other sheet takes no cells: writing into it would save nothing.
                if (!File->IsWorksheet(Found))
                    throw Exception(QStringLiteral("The sheet \"%1\" is not a worksheet").arg(File->ActiveSheetName()));
                switch (InsertInSheet) {
                case InsertInSheet_Clear: File->ClearSheet(); break;
                case InsertInSheet_OverwriteCells: break;
                // Room for the grid: copies of the sheet's last, empty row (column) before the
                // first written one, or the second with the ExceptFirstAndSecond modes.
                case InsertInSheet_InsertRows:
                case InsertInSheet_InsertRowsExceptFirstAndSecond: {
                    const int e = InsertInSheet == InsertInSheet_InsertRows ? 0 : 1;
                    const int n = Grid->RowCount() + (O.ExportHiddenRows() ? Grid->NumHiddenRows() : 0)
                                  - GridStartRow() - 2 * e;
                    if (n > 0)
                        File->InsertAndCopyRows(65536, 65536, XlsStartRow() + e, n, true);
                    break;
                }
                case InsertInSheet_InsertCols:
                case InsertInSheet_InsertColsExceptFirstAndSecond: {
                    const int e = InsertInSheet == InsertInSheet_InsertCols ? 0 : 1;
                    const int n = Grid->ColCount() + (O.ExportHiddenColumns() ? Grid->NumHiddenColumns() : 0)
                                  - GridStartCol() - 2 * e;
                    if (n > 0)
                        File->InsertAndCopyCols(256, 256, XlsStartCol() + e, n, true);
                    break;
                }
                }
            } else {
                const int P = SheetPos > 0 && SheetPos <= Count ? SheetPos : Count + 1;
                File->InsertAndCopySheets(-1, P, 1);
                File->SetActiveSheet(P);
            }
        } else {
            File->NewFile(1);
            File->SetActiveSheet(1);
        }

        if (WorkbookMode)
            ExportWorkbook(File);
        else {
            FWorkSheetNum = 1;
            FWorkSheet = 1;
            ExportSheet(File, Grid);
        }

        if (!SheetName.isEmpty())
            File->SetActiveSheetName(SheetName);
        File->SelectSheet(std::clamp(SelectSheet, 1, std::max(File->SheetCount(), 1)));
        // Replacing the old file is what the export is for; the file object's save writes beside
        // it and takes its place in one step.
        if (auto *X = dynamic_cast<TXLSFile *>(File))
            X->AllowOverwritingFiles = true;
        File->Save(true, FileName, {}, {}, nullptr);
    }

    if (O.ExportShowInExcel())
        ShellExecute(0, QStringLiteral("open"), FileName, QString(), QString(), SW_SHOWNORMAL);
    return true;
}

// ---- Sheet export -------------------------------------------------------------------------------

namespace {

// The state of one sheet's export.
class TSheetWriter
{
public:
    TSheetWriter(TProGridExcelIO *IO, TExcelFile *File, TProStringGrid *Grid, const TPSGIOOptions &O, bool Unicode,
                 int GridStartRow, int GridStartCol, int XlsStartRow, int XlsStartCol)
        : IO(IO), File(File), Grid(Grid), O(O), Unicode(Unicode), GSR(GridStartRow), GSC(GridStartCol),
          XSR(XlsStartRow), XSC(XlsStartCol), Palette(File, O.UseExcelStandardColorPalette())
    {
    }

    TProGridExcelIO *IO;
    TExcelFile *File;
    TProStringGrid *Grid;
    const TPSGIOOptions &O;
    bool Unicode;
    int GSR, GSC, XSR, XSC;
    TPaletteMap Palette;
    std::vector<TOneRowBorder> RowBorders;
    std::unordered_map<int32_t, TWbFormat> BaseFormats;
    std::unordered_map<TLookKey, TLookFormat, TLookKeyHash> Looks;
    // The look met last: neighbouring cells mostly share it. Entries of the map stay where they are.
    const TLookKey *LastKey = nullptr;
    TLookFormat *LastLook = nullptr;
    std::unordered_map<int32_t, TLookFormat> Plain;
    std::vector<int32_t> ColFormats;
    int32_t RowFormat = -1;
    TShownDateFormats DateFormats{ActiveFormatSettings()};
    const TProGridExcelIO::TKeptDates *Kept = nullptr;
    TFont Font;
    TBrush Brush;
    TPen TopPen, LeftPen, RightPen, BottomPen;

    // The cell's format, else the row's (above 0), else the column's, else the default.
    int32_t EffectiveXF(int32_t r, int32_t c) { return OrInherited(File->GetCellFormat(r, c), c); }

    // X, the format of a cell in column c, or what the cell would take without one (X < 0).
    int32_t OrInherited(int32_t X, int32_t c)
    {
        if (X < 0) {
            X = RowFormat;
            if (X <= 0)
                X = ColumnFormat(c);
            if (X < 0)
                X = DefaultXF;
        }
        return X;
    }

    int32_t ColumnFormat(int32_t c)
    {
        if (c >= 1 && size_t(c) < ColFormats.size())
            return ColFormats[size_t(c)];
        return File->GetColumnFormat(c);
    }

    const TWbFormat &BaseFormat(int32_t XF)
    {
        auto it = BaseFormats.find(XF);
        if (it == BaseFormats.end())
            it = BaseFormats.emplace(XF, File->GetFormatList(XF)).first;
        return it->second;
    }

    void Borders(int gc, int gr, int SpanX, TSide (&Sides)[4], TLookKey &Key);
    TLookFormat &Look(int gc, int gr, int32_t XF, int SpanX, bool Wrap);
    int32_t Added(TLookFormat &E);
    void TypedEntry(int gc, int gr, int32_t r, int32_t c, const QString &T, TLookFormat &E, const QString &DF,
                    const QString &TF);
    void Cell(int gc, int gr, int32_t r, int32_t c);
    void Pictures(int gc, int gr, int32_t r, int32_t c);
    void Picture(TGraphic *G, const TCellGraphic *CG, int gc, int gr, int32_t r, int32_t c);
    void Comment(int gc, int gr, int32_t r, int32_t c);
};

// The cell's four sides (top, left, bottom, right), as the key tells them and the format takes them.
void TSheetWriter::Borders(int gc, int gr, int SpanX, TSide (&Sides)[4], TLookKey &Key)
{
    const int k = std::max(0, std::min(SpanX, int(RowBorders.size()) - 2 - gc));
    TCellBorders B;
    TopPen.SetColor(clBlack);
    TopPen.SetWidth(1);
    TopPen.SetStyle(psSolid);
    (Grid->*(&TExportHookAccess::GetCellBorder))(gc, gr, &TopPen, B);
    // Only the pens' colours count; without the event every side has the top pen's.
    TColor TopC = TopPen.Color(), LeftC = TopC, RightC = TopC, BottomC = TopC;
    if (Grid->OnGetCellBorderProp) {
        LeftPen.Assign(&TopPen);
        RightPen.Assign(&TopPen);
        BottomPen.Assign(&TopPen);
        Grid->OnGetCellBorderProp(Grid, gr, gc, &LeftPen, &TopPen, &RightPen, &BottomPen);
        TopC = TopPen.Color();
        LeftC = LeftPen.Color();
        RightC = RightPen.Color();
        BottomC = BottomPen.Color();
    }
    if (O.ExportHardBorders() && Grid->GridLineWidth() > 0) {
        const TGridOptions opts = Grid->Options();
        const auto Add = [&](TCellBorder Side, TColor &Color) {
            if (!B.Contains(Side)) {
                B += Side;
                Color = Grid->GridLineColor();
            }
        };
        if (opts.Contains(goVertLine)) {
            Add(cbTop, TopC);
            Add(cbBottom, BottomC);
        }
        if (opts.Contains(goHorzLine)) {
            Add(cbLeft, LeftC);
            Add(cbRight, RightC);
        }
    }

    TSide Top, Left, Bottom, Right;
    if (B.Contains(cbTop))
        Top = {true, Palette.Nearest(TopC)};
    else if (RowBorders[size_t(gc)].HasBottom)
        Top = {true, RowBorders[size_t(gc)].BottomColor};
    if (B.Contains(cbLeft))
        Left = {true, Palette.Nearest(LeftC)};
    else if (RowBorders[size_t(gc + k)].HasRight)
        Left = {true, RowBorders[size_t(gc + k)].RightColor};
    if (B.Contains(cbBottom))
        Bottom = {true, Palette.Nearest(BottomC)};
    for (int i = gc; i <= gc + k; ++i) {
        RowBorders[size_t(i)].HasBottom = Bottom.On;
        if (Bottom.On)
            RowBorders[size_t(i)].BottomColor = Bottom.Color;
    }
    if (B.Contains(cbRight))
        Right = {true, Palette.Nearest(RightC)};
    RowBorders[size_t(gc + k + 1)].HasRight = Right.On;
    if (Right.On)
        RowBorders[size_t(gc + k + 1)].RightColor = Right.Color;

    Sides[0] = Top;
    Sides[1] = Left;
    Sides[2] = Bottom;
    Sides[3] = Right;
    for (int i = 0; i < 4; ++i) {
        if (Sides[i].On)
            Key.Borders |= 1u << unsigned(i);
        Key.BorderColors[size_t(i)] = Sides[i].On ? Sides[i].Color : 0;
    }
}

// The format of grid cell (gc, gr) over workbook format XF.
TLookFormat &TSheetWriter::Look(int gc, int gr, int32_t XF, int SpanX, bool Wrap)
{
    Brush.SetColor(Grid->Color());
    TGridDrawState State;
    if (gr < Grid->FixedRows() || gc < Grid->FixedCols())
        State += gdFixed;
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = false;
    TCellGradientDirection GD = GradientVertical;
    Grid->GetVisualProperties(gc, gr, State, false, false, false, &Brush, colorTo, mirror, mirrorTo, &Font, HA, VA,
                              WW, GD);

    TLookKey Key;
    Key.BaseXF = XF;
    Key.FontName = Font.Name();
    Key.FontHeight = Font.Height();
    Key.FontPpi = Font.PixelsPerInch();
    Key.FontStyle = FontStyleBits(Font.Style());
    // The colours as given: a system colour and its value make two keys of one format, which the
    // workbook adds once; reading the system palette for every cell would cost more.
    Key.FontColor = Font.Color();
    Key.Brush = Brush.Color();
    Key.HA = int(HA);
    Key.VA = int(VA);

    TSide Sides[4];
    Borders(gc, gr, SpanX, Sides, Key);

    int angle = 0;
    if (Grid->IsRotated(gc, gr, angle)) {
        const int a = angle >= 0 ? angle % 360 : 360 - (-angle % 360);
        if (a <= 90)
            Key.Rotation = a;
        else if (a >= 270)
            Key.Rotation = 450 - a;
    }
    if (O.ExportReadonlyCellsAsLocked())
        Key.Locked = Grid->GetReadOnly(gc, gr);
    if (Wrap)
        Key.Wrap = 1;

    if (LastKey && *LastKey == Key)
        return *LastLook;
    const auto found = Looks.find(Key);
    if (found != Looks.end()) {
        LastKey = &found->first;
        LastLook = &found->second;
        return found->second;
    }

    // The workbook format is copied only for a look not met before.
    TWbFormat F = BaseFormat(XF);
    const auto Put = [](TWbOneBorder &W, const TSide &S) {
        if (S.On) {
            W.Style = fbs_Thin;
            W.ColorIndex = S.Color;
        }
    };
    Put(F.Borders.Top, Sides[0]);
    Put(F.Borders.Left, Sides[1]);
    Put(F.Borders.Bottom, Sides[2]);
    Put(F.Borders.Right, Sides[3]);
    F.Font.ColorIndex = Palette.Nearest(Font.Color());
    // A font given by its cell height (a positive height) has about the same size.
    const int64_t Size20 = Trunc(-double(Font.Height()) * 72.0 / std::max(Font.PixelsPerInch(), 1) * 20.0);
    F.Font.Size20 = uint16_t(std::min<int64_t>(std::abs(Size20), 32767));
    F.Font.Name = Font.Name();
    const TFontStyles st = Font.Style();
    const auto Style = [&](TWbFontStyle s, bool on) {
        if (on)
            F.Font.Style += s;
        else
            F.Font.Style -= s;
    };
    Style(flsBold, st.Contains(fsBold));
    Style(flsItalic, st.Contains(fsItalic));
    Style(flsStrikeOut, st.Contains(fsStrikeOut));
    F.Font.Underline = st.Contains(fsUnderline) ? fu_Single : fu_None;

    if (ColorToRGB(Brush.Color()) == 0xFFFFFF) {
        F.FillPattern.Pattern = 1;
    } else {
        F.FillPattern.Pattern = 2;
        F.FillPattern.FgColorIndex = Palette.Nearest(Brush.Color());
    }
    if (Key.Rotation >= 0)
        F.Rotation = uint8_t(Key.Rotation);
    if (O.ExportReadonlyCellsAsLocked())
        F.Locked = Key.Locked;
    if (Key.Wrap)
        F.WrapText = true;
    switch (HA) {
    case taLeftJustify: F.HAlignment = fha_left; break;
    case taRightJustify: F.HAlignment = fha_right; break;
    case taCenter: F.HAlignment = fha_center; break;
    default: F.HAlignment = fha_general;
    }
    switch (VA) {
    case vtaTop: F.VAlignment = fva_top; break;
    case vtaCenter: F.VAlignment = fva_center; break;
    default: F.VAlignment = fva_bottom;
    }
    const auto added = Looks.emplace(Key, TLookFormat()).first;
    added->second.F = F;
    LastKey = &added->first;
    LastLook = &added->second;
    return added->second;
}

int32_t TSheetWriter::Added(TLookFormat &E)
{
    if (E.XF < 0)
        E.XF = File->AddFormat(E.F);
    return E.XF;
}

// Typed text entry as the file object's SetCellString does it, with the format given: the
// number format the text asks for replaces the format's own. Each format is added once.
void TSheetWriter::TypedEntry(int gc, int gr, int32_t r, int32_t c, const QString &T, TLookFormat &E,
                              const QString &DF, const QString &TF)
{
    // Formats the caller chose stand as given; a date the import showed goes out as the moment it
    // came in as, in its own format, while its text stands.
    const auto k = DF.isEmpty() && TF.isEmpty() ? Kept->find(TProGridExcelIO::CellKey(gc, gr)) : Kept->end();
    TTypedEntry e;
    if (k != Kept->end() && k->second.Text == T) {
        e.Kind = TTypedEntry::teDateTime;
        e.Value = Variant::FromDate(k->second.Value);
        e.NumberFormat = k->second.Format;
    } else {
        e = ReadTypedEntry(T, DF, TF, ActiveFormatSettings());
        if (e.Kind == TTypedEntry::teDateTime && DF.isEmpty() && TF.isEmpty())
            e.NumberFormat = DateFormats.For(T, e.Value.AsDouble(), e.NumberFormat);
    }
    int32_t X;
    if (e.NumberFormat.isEmpty()) {
        X = Added(E);
    } else {
        auto it = E.Typed.find(e.NumberFormat);
        if (it == E.Typed.end()) {
            TWbFormat G = E.F;
            G.Format = e.NumberFormat;
            it = E.Typed.emplace(e.NumberFormat, File->AddFormat(G)).first;
        }
        X = it->second;
    }
    File->SetCellValueX(r, c, TXlsCellValue{std::move(e.Value), X, false});
}

void TSheetWriter::Cell(int gc, int gr, int32_t r, int32_t c)
{
    const auto *P = dynamic_cast<const TCellProperties *>(Grid->GetGridObject(gc, gr));
    if (P && !P->IsBaseCell())
        return;
    const int SpanX = P ? P->CellSpanX() : 0;
    const int SpanY = P ? P->CellSpanY() : 0;
    const bool Spanned = SpanX > 0 || SpanY > 0;
    if (Spanned)
        File->MergeCells(r, c, r + SpanY, c + SpanX);

    // Below 0 while the workbook has no such cell.
    const int32_t CellXF = File->GetCellFormat(r, c);
    const int32_t XF = OrInherited(CellXF, c);

    QString Saved;
    Grid->SaveCell(gc, gr, Saved);
    QString FT = CleanText(Grid, Saved, O.ExportRawRTF());
    QString T = Unicode ? CleanText(Grid, Grid->GetWideCells(gc, gr), O.ExportRawRTF()) : FT;
    if (IO->OnGetCellFormula)
        IO->OnGetCellFormula(Grid, gc, gr, T, FT);
    if (!O.ExportHTMLTags())
        ReplaceNoCase(T, QStringLiteral("<br>"), QStringLiteral("\r\n"));
    const bool Wrap = T.contains(QLatin1Char('\n')) || (Grid->WordWrap() && O.ExportWordWrapped());
    if (!O.ExportHTMLTags() && T.contains(QLatin1String("</"))) {
        T = StripHTMLText(T);
        ReplaceNoCase(T, QStringLiteral("&nbsp;"), QStringLiteral(" "));
        ReplaceNoCase(T, QStringLiteral("&amp;"), QStringLiteral("&"));
        ReplaceNoCase(T, QStringLiteral("&quot;"), QStringLiteral("\""));
    }

    TLookFormat *E = &Look(gc, gr, XF, SpanX, Wrap);
    TLookFormat Own;
    if (IO->OnCellFormat) {
        // What the event makes of the format is this cell's own.
        Own.F = E->F;
        IO->OnCellFormat(Grid, gc, gr, c, r, T, Own.F);
        E = &Own;
    }
    const auto MergedFormat = [&]() {
        if (!Spanned)
            return;
        const int32_t X = Added(*E);
        for (int32_t rr = r; rr <= r + SpanY; ++rr)
            for (int32_t cc = c; cc <= c + SpanX; ++cc)
                File->SetCellFormat(rr, cc, X);
    };
    const bool Props = O.ExportCellProperties();
    const bool Formula = O.ExportFormulas() && FT.startsWith(QLatin1Char('='));

    bool AsString = !O.ExportCellFormats();
    if (IO->OnExportColumnFormat)
        IO->OnExportColumnFormat(Grid, gc, gr, c, r, T, AsString);

    if (AsString) {
        // A text into a new cell takes its format with it: the same cell as the text and then its
        // format, in one write. Other cells keep the two steps (an empty text may remove a cell).
        const bool WithFormat = Props && !Formula && CellXF < 0 && !T.isEmpty();
        if (Formula)
            File->SetCellFormula(r, c, FT);
        else if (WithFormat)
            File->SetCellValueX(r, c, TXlsCellValue{Variant(T), Added(*E), false});
        else
            File->SetCellValue(r, c, Variant(T));
        if (Props) {
            if (!WithFormat)
                File->SetCellFormat(r, c, Added(*E));
            MergedFormat();
        }
    } else {
        QString DF = IO->DateFormat(), TF = IO->TimeFormat();
        if (IO->OnDateTimeFormat)
            IO->OnDateTimeFormat(Grid, gc, gr, c, r, T, DF, TF);
        if (Formula) {
            File->SetCellFormula(r, c, FT);
            if (Props)
                File->SetCellFormat(r, c, Added(*E));
        } else if (Props) {
            TypedEntry(gc, gr, r, c, T, *E, DF, TF);
        } else {
            // The grid's look is dropped; the workbook cell keeps its own format.
            const int32_t Own = EffectiveXF(r, c);
            E = &Plain[Own];
            if (E->XF < 0 && E->Typed.empty())
                E->F = BaseFormat(Own);
            TypedEntry(gc, gr, r, c, T, *E, DF, TF);
        }
        MergedFormat();
    }

    if (O.ExportImages())
        Pictures(gc, gr, r, c);
    Comment(gc, gr, r, c);
}

void TSheetWriter::Pictures(int gc, int gr, int32_t r, int32_t c)
{
    const TCellGraphic *CG = Grid->GetCellGraphic(gc, gr);
    if (!CG)
        return;
    switch (CG->CellType()) {
    case ctBitmap:
        if (TBitmap *B = CG->CellBitmap())
            Picture(B, CG, gc, gr, r, c);
        break;
    case ctPicture:
        if (TPicture *P = CG->CellPicture())
            if (TGraphic *G = P->Graphic())
                Picture(G, CG, gc, gr, r, c);
        break;
    case ctInterface:
        if (auto *Cell = dynamic_cast<IGridCell *>(CG->CellBitmapObject())) {
            const TRect R = Grid->CellRect(gc, gr);
            TBitmap B;
            B.SetSize(std::max(R.Width(), 1), std::max(R.Height(), 1));
            Cell->Draw(B.Canvas(), Rect(0, 0, B.Width(), B.Height()), gc, gr, false, Grid);
            Picture(&B, CG, gc, gr, r, c);
        }
        break;
    case ctImageList:
        if (TCustomImageList *L = Grid->GridImages()) {
            TBitmap B;
            if (L->GetBitmap(CG->CellIndex(), &B))
                Picture(&B, CG, gc, gr, r, c);
        }
        break;
    default: break;
    }
}

void TSheetWriter::Picture(TGraphic *G, const TCellGraphic *CG, int gc, int gr, int32_t r, int32_t c)
{
    if (!G || G->Empty() || G->Width() <= 0 || G->Height() <= 0)
        return;
    QByteArray Bytes;
    if (auto *Jpeg = dynamic_cast<TJPEGImage *>(G)) {
        Bytes = Jpeg->SaveToData();
    } else {
        TBitmap B;
        B.SetSize(G->Width(), G->Height());
        B.Canvas()->Draw(0, 0, G);
        TJPEGImage J;
        J.Assign(&B);
        Bytes = J.SaveToData();
    }

    // The size the graphic takes in its cell, unscaled.
    const TPoint CS = Grid->CellSize(gc, gr);
    int W = G->Width(), H = G->Height();
    if (CG->CellType() == ctPicture) {
        const TPoint p = CG->GetPictureSize(CS.X, CS.Y, !Grid->GetCellEx(gc, gr).isEmpty());
        W = p.X;
        H = p.Y;
    } else if (CG->CellType() == ctImageList) {
        W = Grid->GridImages()->Width();
        H = Grid->GridImages()->Height();
    } else if (CG->CellType() == ctInterface) {
        // An object that cannot tell its size, or tells an empty side, fills the cell.
        auto *Cell = dynamic_cast<IGridCell *>(CG->CellBitmapObject());
        W = Cell->GetWidth();
        H = Cell->GetHeight();
        if (W == 0 || H == 0) {
            W = CS.X;
            H = CS.Y;
        }
    }
    if (W <= 0 || H <= 0)
        return;

    int x = 1, y = 1;
    if (CG->CellHAlign() == haRight)
        x = CS.X - W;
    else if (CG->CellHAlign() == haCenter && W < CS.X)
        x = (CS.X - W) / 2;
    if (CG->CellVAlign() == vaBottom)
        y = CS.Y - H;
    else if (CG->CellVAlign() == vaCenter && H < CS.Y)
        y = (CS.Y - H) / 2;
    // A picture as wide (high) as its cell set against the far side starts at the cell's edge, and
    // so does one wider than its cell rather than in the cell before.
    x = std::max(x, 0);
    y = std::max(y, 0);

    const TImageProperties Box = PlaceBox(File, r, c, W, H, x, y);
    File->AddImage(ByteArray(Bytes.begin(), Bytes.end()), xli_Jpeg, Box, at_MoveAndDontResize);
}

void TSheetWriter::Comment(int gc, int gr, int32_t r, int32_t c)
{
    QString Text;
    if (!Grid->IsComment(gc, gr, Text))
        return;
    const TXlsCellRange B = File->GetCellMergedBounds(r, c);
    int Width = CommentBoxWidth, Height = CommentBoxHeight;
    Text = CleanText(Grid, Text, O.ExportRawRTF());
    if (IO->OnGetCommentBoxSize)
        IO->OnGetCommentBoxSize(Grid, Text, Height, Width);
    const TImageProperties Box =
        PlaceBox(File, r - 1, c + B.Right - B.Left + 1, Width, Height, CommentOffsetX, CommentOffsetY);
    File->SetCellComment(r, c, Text, Box);
}

} // namespace

void TProGridExcelIO::CheckFitsSheet(TProStringGrid *Grid) const
{
    const TPSGIOOptions &O = *FOptions;
    const auto refuse = [](int64_t Count, const char *What, int64_t Room) {
        const QLocale English(QLocale::English, QLocale::UnitedStates);
        throw EXlsSheetLimit(QStringLiteral("the table has %1 %2, and an Excel (.xls) sheet holds at most %3")
                                 .arg(English.toString(qlonglong(Count)), QLatin1String(What),
                                      English.toString(qlonglong(Room))));
    };
    const int64_t Cols = int64_t(Grid->ColCount()) + (O.ExportHiddenColumns() ? Grid->NumHiddenColumns() : 0)
                         - GridStartCol();
    const int64_t Rows = int64_t(Grid->RowCount()) + (O.ExportHiddenRows() ? Grid->NumHiddenRows() : 0)
                         - GridStartRow();
    if (Cols > 257 - XlsStartCol())
        refuse(Cols, "columns", 257 - XlsStartCol());
    if (Rows > 65537 - XlsStartRow())
        refuse(Rows, "rows", 65537 - XlsStartRow());
}

void TProGridExcelIO::ExportSheet(TExcelFile *File, TProStringGrid *Grid)
{
    if (!File)
        throw Exception(QStringLiteral("ProGridWorkbook can't be nil"));
    if (!Grid)
        throw Exception(QStringLiteral("ProStringGrid can't be nil"));
    CheckFitsSheet(Grid);
    const TPSGIOOptions &O = *FOptions;
    const int GSR = GridStartRow(), GSC = GridStartCol(), XSR = XlsStartRow(), XSC = XlsStartCol();

    TPoint M{0, 0};
    if (!O.ExportCellMargins())
        M = Grid->XYOffset();

    if (O.ExportPrintOptions()) {
        File->SetPrintScale(100);
        uint8_t p = uint8_t(File->PrintOptions() & ~4u);
        if (Grid->PrintSettings()->Orientation == poPortrait)
            p |= 2;
        else
            p &= uint8_t(~2u);
        File->SetPrintOptions(p);
        const bool Rows = Grid->PrintSettings()->RepeatFixedRows && Grid->FixedRows() > 0;
        const bool Cols = Grid->PrintSettings()->RepeatFixedCols && Grid->FixedCols() > 0;
        if (Rows || Cols) {
            TXlsNamedRange N;
            N.Name = QString(QChar(7));
            N.OptionFlags = 0;
            // The name record counts sheets from 0: the active sheet's number would name the sheet
            // after it, and none at all on the last one.
            N.NameSheetIndex = File->ActiveSheet() - 1;
            if (Rows)
                N.RangeFormula = QStringLiteral("=$A$1:$") + ColumnLetters(256) + QLatin1Char('$')
                    + QString::number(Grid->FixedRows());
            if (Cols) {
                N.RangeFormula += N.RangeFormula.isEmpty() ? QStringLiteral("=") : QStringLiteral(", ");
                N.RangeFormula += QStringLiteral("$A$1:$") + ColumnLetters(Grid->FixedCols()) + QStringLiteral("$65536");
            }
            File->AddRange(N);
        }
    }

    File->SetOutlineSummaryRowsBelowDetail(O.ExportSummaryRowsBelowDetail());
    File->SetOutlineSummaryColsRightOfDetail(O.ExportSummaryRowsBelowDetail());
    File->SetShowGridLines(O.ExportShowGridLines());

    TSheetWriter W(this, File, Grid, O, UseUnicode(), GSR, GSC, XSR, XSC);
    W.Kept = &KeptDates(Grid);
    Notify(Grid, esExportStart, -1);

    const int H = Grid->NumHiddenColumns();
    const int V = Grid->NumHiddenRows();
    const int CB = Grid->ColCount() + (O.ExportHiddenColumns() ? H : 0);
    const int RB = Grid->RowCount() + V;
    TCountRestore Restore{Grid, Grid->ColCount(), Grid->RowCount()};
    if (H > 0)
        Grid->SetColCount(Grid->ColCount() + H);
    if (O.ExportHiddenRows() && V > 0)
        Grid->SetRowCount(Grid->RowCount() + V);

    if (O.ExportCellSizes()) {
        int32_t w = XSR;
        int h = 0;
        for (int q = GSR; q < RB; ++q) {
            if (Grid->IsHiddenRow(q)) {
                ++h;
                if (O.ExportHiddenRows())
                    File->SetRowHidden(w++, true);
                continue;
            }
            const int64_t height = Round((Grid->RowHeights(q - h) - M.Y) * TwipsPerPixel);
            File->SetRowHeight(w++, int32_t(std::max<int64_t>(height, 0)));
        }
        w = XSC;
        for (int s = GSC; s < Grid->ColCount(); ++s) {
            if (Grid->IsHiddenColumn(s)) {
                if (!O.ExportHiddenColumns())
                    continue;
                File->SetColumnHidden(w, true);
            }
            const int64_t width = Round((Grid->GetAllColWidths(s) - M.X) * WidthUnitsPerPixel);
            File->SetColumnWidth(w++, int32_t(std::max<int64_t>(width, 0)));
        }
    }

    W.RowBorders.assign(size_t(std::max(Grid->ColCount(), CB) + 2), TOneRowBorder());
    W.ColFormats.assign(size_t(std::max(CB + XSC - GSC, 1)), -1);
    for (int32_t c = 1; c < int32_t(W.ColFormats.size()); ++c)
        W.ColFormats[size_t(c)] = File->GetColumnFormat(c);

    const int RowCount = Grid->RowCount();
    const int RowTot = RowCount - GSR - 1;
    for (int q = GSR; q < RowCount; ++q) {
        Notify(Grid, esExportNewRow, q);
        const int32_t r = q + XSR - GSR;
        int gr = q;
        if (O.ExportHiddenRows())
            gr = Grid->IsHiddenRow(q) ? Grid->RowCount() - Grid->NumHiddenRows() : Grid->DisplRowIndex(q);
        W.RowFormat = File->GetRowFormat(r);
        for (int s = GSC; s < CB; ++s) {
            const int32_t c = s + XSC - GSC;
            const int gc = O.ExportHiddenColumns() ? s : Grid->RealColIndex(s);
            W.Cell(gc, gr, r, c);
            if (OnProgress)
                OnProgress(this, FWorkSheet, FWorkSheetNum, q - GSR, RowTot);
        }
        if (O.ExportCellProperties()) {
            const int L = Grid->GetNodeLevel(gr);
            if (L >= 0 && L <= 7)
                File->SetRowOutlineLevel(r + 1, r + Grid->GetNodeSpan(gr) - 1, L);
        }
    }
    Notify(Grid, esExportDone, -1);
}
