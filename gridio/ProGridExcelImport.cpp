// One workbook sheet into a grid: sizes, cells as rendered text or typed values, looks, merged
// areas, comments, pictures and outline groups, all inside one update lock.
#include "gridio/ProGridExcelIO.h"
#include "gridio/ProGridExcelUnits.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"
#include "framework/grids/Grids.h"
#include "framework/os/Printers.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "framework/rtl/Variants.h"
#include "grid/core/base/BaseGrid.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridSettings.h"
#include "xlsAdapter/file/duzUExcelFile.h"
#include "xlsAdapter/file/duzUXlsAnchors.h"
#include "xlsAdapter/numformat/duzUWbNumberFormat.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

using namespace ExcelUnits;
// The largest sheet a workbook holds; an anchor beyond it is damaged.
constexpr int32_t MaxSheetRows = 65536;
constexpr int32_t MaxSheetCols = 256;
// A picture's bitmap larger than this is refused rather than allocated.
constexpr int64_t MaxPicturePixels = int64_t(1) << 25;
constexpr int32_t MaxPictureSide = 32767;

int Scaled(double Units, double PerPixel, double Z) { return int(Round(Units / PerPixel * Z)); }

// A format as the import uses it, made once per XF: the expanded format, its parsed number
// format and its colours.
struct TImportFormat
{
    TWbFormat Fmt;
    std::shared_ptr<const TXlsNumberFormat> Number;
    bool HasDate = false;
    bool HasTime = false;
    TColor Fill = clWhite;
    TColor FontColor = clBlack;
    bool FontColorFromPalette = false;
};

class TImportFormats
{
public:
    explicit TImportFormats(TExcelFile *File) : FFile(File) {}

    const TImportFormat &Get(int32_t XF)
    {
        if (FLast && XF == FLastXF)
            return *FLast;
        // Made before it goes in: a format the file cannot give leaves no entry behind.
        auto it = FItems.find(XF);
        if (it == FItems.end())
            it = FItems.emplace(XF, Make(XF)).first;
        FLastXF = XF;
        FLast = &it->second;
        return it->second;
    }

private:
    TColor Palette(int32_t Index) const { return TColor(FFile->GetColorPalette(TColorPaletteRange(Index))); }

    // Parsed here, once per format text of the import, rather than in the process-wide cache: an
    // import leaves nothing of its file behind.
    std::shared_ptr<const TXlsNumberFormat> Parsed(const QString &Format)
    {
        auto &slot = FParsed[Format];
        if (!slot)
            slot = std::make_shared<const TXlsNumberFormat>(Format);
        return slot;
    }

    TImportFormat Make(int32_t XF)
    {
        TImportFormat f;
        f.Fmt = FFile->GetFormatList(XF);
        f.Number = Parsed(f.Fmt.Format);
        int32_t color = 0;
        QString text;
        f.Number->Render(Variant(int32_t(10)), false, color, f.HasDate, f.HasTime, text);
        const TWbFillPattern &p = f.Fmt.FillPattern;
        if (p.Pattern != 1 && p.FgColorIndex >= 1 && p.FgColorIndex <= 56)
            f.Fill = Palette(p.FgColorIndex);
        const int32_t fc = f.Fmt.Font.ColorIndex;
        if (fc >= 1 && fc <= 56) {
            f.FontColor = Palette(fc);
            f.FontColorFromPalette = true;
        }
        return f;
    }

    TExcelFile *FFile;
    // Held in the map's own nodes, which stay where they are as the map grows.
    std::unordered_map<int32_t, TImportFormat> FItems;
    QHash<QString, std::shared_ptr<const TXlsNumberFormat>> FParsed;
    int32_t FLastXF = 0;
    const TImportFormat *FLast = nullptr;
};

// The merged areas of the sheet for rows visited top to bottom: only the areas that cover the
// current row are looked at, by column when they do not overlap. A cell in several areas gets the
// first of them in the sheet's list, as the file object answers.
class TMergedAreas
{
public:
    explicit TMergedAreas(TExcelFile *File)
    {
        const int32_t n = File->CellMergedListCount();
        for (int32_t i = 0; i < n; ++i) {
            const TXlsCellRange r = File->GetCellMergedList(i);
            if (r.Left <= r.Right && r.Top <= r.Bottom)
                FPending.push_back({r, i});
        }
        std::stable_sort(FPending.begin(), FPending.end(),
                         [](const TArea &a, const TArea &b) { return a.R.Top < b.R.Top; });
    }

    // Rows must come in increasing order.
    void GoToRow(int32_t Row)
    {
        bool changed = false;
        const auto gone = std::remove_if(FActive.begin(), FActive.end(), [Row](const TArea &a) { return a.R.Bottom < Row; });
        if (gone != FActive.end()) {
            FActive.erase(gone, FActive.end());
            changed = true;
        }
        for (; FNext < FPending.size() && FPending[FNext].R.Top <= Row; ++FNext)
            if (FPending[FNext].R.Bottom >= Row) {
                FActive.push_back(FPending[FNext]);
                changed = true;
            }
        if (!changed)
            return;
        std::sort(FActive.begin(), FActive.end(), [](const TArea &a, const TArea &b) {
            return a.R.Left != b.R.Left ? a.R.Left < b.R.Left : a.Index < b.Index;
        });
        FOverlap = false;
        for (size_t i = 1; i < FActive.size(); ++i)
            if (FActive[i].R.Left <= FActive[i - 1].R.Right)
                FOverlap = true;
    }

    // The first row after the one GoToRow went to last in which an area starts.
    int32_t NextStart() const
    {
        return FNext < FPending.size() ? FPending[FNext].R.Top : std::numeric_limits<int32_t>::max();
    }

    // The first columns of the areas that start in Row (the row GoToRow went to last).
    void AddStarts(int32_t Row, std::vector<int32_t> &Cols) const
    {
        for (const TArea &a : FActive)
            if (a.R.Top == Row)
                Cols.push_back(a.R.Left);
    }

    TXlsCellRange Bounds(int32_t Row, int32_t Col) const
    {
        const TXlsCellRange Single{Col, Row, Col, Row};
        if (FActive.empty())
            return Single;
        if (!FOverlap) {
            auto it = std::upper_bound(FActive.begin(), FActive.end(), Col,
                                       [](int32_t c, const TArea &a) { return c < a.R.Left; });
            if (it == FActive.begin())
                return Single;
            --it;
            return it->R.Right >= Col ? it->R : Single;
        }
        const TArea *best = nullptr;
        for (const TArea &a : FActive)
            if (a.R.Left <= Col && Col <= a.R.Right && (!best || a.Index < best->Index))
                best = &a;
        return best ? best->R : Single;
    }

private:
    struct TArea
    {
        TXlsCellRange R;
        int32_t Index;
    };
    std::vector<TArea> FPending;
    size_t FNext = 0;
    std::vector<TArea> FActive;
    bool FOverlap = false;
};


bool IsNumberVariant(const Variant &V)
{
    switch (V.VType()) {
    case varSmallint:
    case varInteger:
    case varByte:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varInt64:
    case varDate: return true;
    default: return false;
    }
}

bool IsStringVariant(const Variant &V)
{
    const TVarType t = V.VType();
    return t == varUString || t == varString || t == varOleStr;
}

// Clears a grid's update lock however the import ends.
struct TUpdateLock
{
    explicit TUpdateLock(TProStringGrid *g) : Grid(g) { Grid->BeginUpdate(); }
    ~TUpdateLock() { Grid->EndUpdate(); }
    TProStringGrid *Grid;
};

// Whether the sheet holds anything of a row, asked of the file once per stretch of rows it does
// not hold: a sheet may claim its whole range and hold a few rows of it. Rows are asked in order.
class THeldRows
{
public:
    explicit THeldRows(TExcelFile *AFile) : File(AFile) {}
    bool operator()(int32_t Row) { return From(Row) == Row; }
    // The first row at or after Row the sheet holds.
    int32_t From(int32_t Row)
    {
        if (Row > Next)
            Next = File->NextHeldRow(Row);
        return Next;
    }

private:
    TExcelFile *File;
    int32_t Next = std::numeric_limits<int32_t>::min();
};

// The last row and the last column of the sheet with a cell that holds a value (0 for none),
// found from each row's last cells; MaxCol is the last column with any cell. The last row costs a
// look at every row the sheet holds, so it is found only when Rows asks for it.
struct TValueExtent
{
    int32_t Row = 0;
    int32_t Col = 0;
};

TValueExtent ValueExtent(TExcelFile *File, int32_t MaxRow, int32_t MaxCol, bool Rows)
{
    TValueExtent Last;
    for (int32_t r = File->NextHeldRow(1); r <= MaxRow && (Rows || Last.Col < MaxCol); r = File->NextHeldRow(r + 1))
        for (int32_t i = File->ColIndexCount(r); i >= 1; --i) {
            const int32_t c = File->ColByIndex(r, i);
            if (c <= Last.Col && !Rows)
                break;
            if (File->GetCellValueX(r, c).Value.VType() != varEmpty) {
                Last.Row = r;
                Last.Col = std::max(Last.Col, c);
                break;
            }
        }
    return Last;
}

// The largest block of cells from a picture's first cell that its merge may take: none that holds
// a value or lies in a merged area. A merged area shows only its first cell's text, so a picture
// merged over values would hide them from an analysis, a save and the user alike. The picture lies
// over W x H cells from (Col, Row) of the sheet; GridColOff and GridRowOff take a sheet's column and
// row to the grid's. The block is empty when the first cell itself is taken.
struct TPictureBlock
{
    int W = 0;
    int H = 0;
};

TPictureBlock FreeBlock(TExcelFile *File, TProStringGrid *Grid, const std::vector<TXlsCellRange> &SheetAreas,
                        int Col, int Row, int W, int H, int GridColOff, int GridRowOff)
{
    // Everything taken inside the picture's cells, as areas of the sheet.
    std::vector<TXlsCellRange> Taken;
    const int32_t Right = Col + W - 1, Bottom = Row + H - 1;
    for (int32_t r = File->NextHeldRow(Row); r <= Bottom; r = File->NextHeldRow(r + 1)) {
        const int32_t n = File->ColIndexCount(r);
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t c = File->ColByIndex(r, i);
            if (c >= Col && c <= Right && File->GetCellValueX(r, c).Value.VType() != varEmpty)
                Taken.push_back({c, r, c, r});
        }
    }
    for (const TXlsCellRange &a : SheetAreas)
        if (a.Left <= Right && a.Right >= Col && a.Top <= Bottom && a.Bottom >= Row)
            Taken.push_back(a);
    // What the grid holds there already: a text kept by an import that clears nothing (writing over
    // it inside an area would go to the area's first cell), an earlier picture's area.
    for (const TGridCoord &p : Grid->StoredCellsIn(Col + GridColOff, Row + GridRowOff, Right + GridColOff, Bottom + GridRowOff))
        if (!Grid->GetGridCell(p.X, p.Y).isEmpty() || Grid->IsMergedCell(p.X, p.Y))
            Taken.push_back({p.X - GridColOff, p.Y - GridRowOff, p.X - GridColOff, p.Y - GridRowOff});
    // Across the first row up to the first cell taken, then down those columns to the first row
    // with a cell taken.
    TPictureBlock B{W, H};
    for (const TXlsCellRange &t : Taken)
        if (t.Top <= Row && t.Bottom >= Row)
            B.W = std::min(B.W, t.Left - Col);
    if (B.W < 1)
        return {};
    for (const TXlsCellRange &t : Taken)
        if (t.Left < Col + B.W && t.Right >= Col)
            B.H = std::min(B.H, t.Top - Row);
    return B.H < 1 ? TPictureBlock{} : B;
}

} // namespace

bool TProGridExcelIO::SheetHoldsValue(TExcelFile *File)
{
    // Any value gives a last column; the rows need not all be looked at for it.
    return ValueExtent(File, File->MaxRow(), File->MaxCol(), false).Col > 0;
}

QString CrLfLineBreaks(const QString &S)
{
    if (!S.contains(QLatin1Char('\r')) && !S.contains(QLatin1Char('\n')))
        return S;
    QString out;
    out.reserve(S.size() + 8);
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar ch = S[i];
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            const QChar other = ch == QLatin1Char('\r') ? QLatin1Char('\n') : QLatin1Char('\r');
            if (i + 1 < S.size() && S[i + 1] == other)
                ++i;
            out += QLatin1String("\r\n");
        } else {
            out += ch;
        }
    }
    return out;
}

void TProGridExcelIO::MergeImported(TProStringGrid *Grid, int c, int r, int w, int h)
{
    // An area beyond what is left merges over its first rows that fit; one whose first row does
    // not fit stays unmerged.
    if (int64_t(w) * h > FMergeBudget)
        h = int(FMergeBudget / w);
    if (h >= 1 && (w > 1 || h > 1)) {
        Grid->MergeCells(c, r, w, h);
        FMergeBudget -= int64_t(w) * h;
    }
}

void TProGridExcelIO::ImportSheet(TExcelFile *File, TProStringGrid *Grid)
{
    if (!File)
        throw Exception(QStringLiteral("ProGridWorkbook can't be nil"));
    if (!Grid)
        throw Exception(QStringLiteral("ProStringGrid can't be nil"));
    TPSGIOOptions &O = *FOptions;
    // A saved zoom outside what a sheet may hold is damage; it is kept to the same range as Zoom.
    const double Z = (FZoomSaved ? std::clamp(File->SheetZoom(), 10, 400) : FZoom) / 100.0;
    const int GSR = FGridStartRow, GSC = FGridStartCol, XSR = FXlsStartRow, XSC = FXlsStartCol;

    TUpdateLock Lock(Grid);
    TKeptDates &Kept = KeptDates(Grid);
    if (O.ImportClearCells()) {
        Grid->Clear();
        Kept.clear();
    }

    if (O.ImportPrintOptions()) {
        const uint8_t p = File->PrintOptions();
        if (!(p & 4))
            Grid->PrintSettings()->Orientation = (p & 2) ? poPortrait : poLandscape;
    }

    // An import that brings no looks brings nothing of a blank cell: blank cells past the last
    // value make no columns, as other readers show the sheet (a data matrix would get empty sites).
    // Without sizes either, a row record past the last value (a height, a row format) makes no row.
    const bool Looks = O.ImportCellProperties() || O.ImportLockedCellsAsReadonly();
    const bool ValueRows = !Looks && !O.ImportCellSizes();
    int32_t MaxRow = File->MaxRow();
    int32_t MaxCol = File->MaxCol();
    if (!Looks) {
        const TValueExtent Values = ValueExtent(File, MaxRow, MaxCol, ValueRows);
        MaxCol = Values.Col;
        if (ValueRows)
            MaxRow = Values.Row;
    }
    // The counts and sizes settle once each time: the scroll range is worked out at the end.
    std::optional<TGridLayout> Sizing(std::in_place, *Grid);
    if (FAutoResizeGrid) {
        const int rows = MaxRow + GSR - XSR + 1;
        if (rows > Grid->FixedRows())
            Grid->SetRowCount(rows);
        const int cols = MaxCol + GSC - XSC + 1;
        if (cols > Grid->FixedCols())
            Grid->SetColCount(cols);
    }

    const TPoint Off = Grid->XYOffset();
    // A row the sheet does not hold has the sheet's default height, no format and no level.
    const int DefaultRowHeight = Scaled(File->DefaultRowHeight(), TwipsPerPixel, Z) + Off.Y;
    if (O.ImportCellSizes()) {
        Grid->SetDefaultRowHeight(DefaultRowHeight);
        Grid->SetDefaultColWidth(Scaled(File->DefaultColWidth(), WidthUnitsPerPixel, Z) + Off.X);
    }

    if (O.ImportImages()) {
        Sizing.reset();
        // Rows and columns up to the values only: a picture beside or below them (a photo of the
        // plot, a logo) is no part of the data and makes no row or column for it.
        ImportPictures(File, Grid, Z, FAutoResizeGrid && !ValueRows);
        Sizing.emplace(*Grid);
    }

    const int32_t L = std::min<int32_t>(MaxRow, Grid->RowCount() + XSR - GSR - 1);
    const int32_t C = std::min<int32_t>(MaxCol, Grid->ColCount() + XSC - GSC - 1);
    TImportFormats Formats(File);

    // Only the rows the sheet holds: the others have no format, and the default height that
    // SetDefaultRowHeight gave every row already.
    THeldRows SizedRows(File);
    for (int32_t r = SizedRows.From(XSR); r <= L; r = SizedRows.From(r + 1)) {
        const int gr = GSR + r - XSR;
        if (O.ImportCellSizes())
            Grid->SetRowHeights(gr, Scaled(File->GetRowHeight(r), TwipsPerPixel, Z) + Off.Y);
        const int32_t F = File->GetRowFormat(r);
        if (F >= 0 && O.ImportCellProperties()) {
            const TImportFormat &f = Formats.Get(F);
            Grid->SetRowColor(gr, f.Fill);
            if (f.FontColorFromPalette)
                Grid->SetRowFontColor(gr, f.FontColor);
        }
    }
    if (O.ImportCellSizes() && XSC <= C) {
        std::vector<int> Widths;
        Widths.reserve(size_t(C - XSC + 1));
        for (int32_t c = XSC; c <= C; ++c)
            Widths.push_back(Scaled(File->GetColumnWidth(c), WidthUnitsPerPixel, Z) + Off.X);
        Grid->SetColWidthsFrom(GSC, Widths);
    }
    Sizing.reset();

    const size_t Width = XSC <= C ? size_t(C - XSC + 1) : 0;
    std::vector<int32_t> ColFormats;
    ColFormats.reserve(Width);
    for (int32_t c = XSC; c <= C; ++c)
        ColFormats.push_back(File->GetColumnFormat(c));
    TMergedAreas Merged(File);
    const bool Dates1904 = File->Options1904Dates();
    const bool Props = O.ImportCellProperties();

    // A cell the sheet does not hold changes the grid only where an area starts or where the grid
    // has a text to empty: the rest of the sheet's range, which a damaged or sparse file may claim
    // up to its whole size, is passed over. Looks and locks reach the cells of a row the sheet
    // holds, and those without a record of their own only where the row's or the column's format
    // looks (or locks) otherwise than the sheet's default format, whose look is the grid's own: a
    // properties object for every column up to the widest row would cost rows x width.
    const bool Locks = O.ImportLockedCellsAsReadonly();
    const bool LooksOrLocks = Props || Locks;
    std::unordered_map<int32_t, bool> Plain;
    const auto IsPlain = [&](int32_t X) {
        const auto known = Plain.find(X);
        if (known != Plain.end())
            return known->second;
        const TImportFormat &a = Formats.Get(X);
        const TImportFormat &b = Formats.Get(DefaultXF);
        const TWbFont &fa = a.Fmt.Font, &fb = b.Fmt.Font;
        bool same = !Locks || a.Fmt.Locked == b.Fmt.Locked;
        if (Props)
            same = same && a.Fill == b.Fill && a.FontColor == b.FontColor && fa.Size20 == fb.Size20
                   && fa.Name == fb.Name && fa.Style == fb.Style && (fa.Underline == fu_None) == (fb.Underline == fu_None)
                   && a.Fmt.Rotation == b.Fmt.Rotation && a.Fmt.HAlignment == b.Fmt.HAlignment;
        Plain.emplace(X, same);
        return same;
    };
    // The columns whose format shows on a cell without a record (in a row without a format).
    std::vector<int32_t> LookCols;
    if (LooksOrLocks)
        for (int32_t c = XSC; c <= C; ++c) {
            const int32_t x = ColFormats[size_t(c - XSC)];
            if (!IsPlain(x < 0 ? DefaultXF : x))
                LookCols.push_back(c);
        }
    std::vector<int32_t> Visit;
    std::vector<int32_t> ColumnXFs;
    bool ColumnXFsRead = false;
    int32_t r = 0;
    int32_t RowFormat = 0;
    const auto VisitCell = [&](int32_t c) {
        const int gr = GSR + r - XSR;
        const int gc = GSC + c - XSC;
        const TXlsCellValue Cell = File->GetCellValueX(r, c);
        int32_t X = Cell.XF;
        if (X < 0) {
            X = RowFormat;
            if (X <= 0)
                X = ColFormats[size_t(c - XSC)];
            if (X < 0)
                X = DefaultXF;
        }
        const TImportFormat &f = Formats.Get(X);

        const TXlsCellRange B = Merged.Bounds(r, c);
        if (B.Left != c || B.Top != r)
            return;
        if (B.Right > c || B.Bottom > r) {
            // An area reaching past the grid is merged as far as the grid goes.
            const int w = std::min(B.Right - B.Left + 1, Grid->ColCount() - gc);
            const int h = std::min(B.Bottom - B.Top + 1, Grid->RowCount() - gr);
            MergeImported(Grid, gc, gr, w, h);
        }

        if (O.ImportLockedCellsAsReadonly())
            Grid->SetReadOnly(gc, gr, f.Fmt.Locked);

        Variant V = Cell.Value;
        // An empty workbook cell renders as nothing; over an empty grid cell it has nothing to
        // change unless its look is imported.
        if (!Props && V.VType() == varEmpty && Grid->GetGridCell(gc, gr).isEmpty())
            return;
        // The cell's look goes into its properties, looked up once; one repaint covers it.
        TCellProperties *P = Props ? Grid->GetCellProperties(gc, gr) : nullptr;
        if (Props) {
            const TWbFont &font = f.Fmt.Font;
            P->SetFontColor(f.FontColor);
            P->SetFontSize(int(Trunc(font.Size20 / 20.0 * Z)));
            P->SetFontName(font.Name);
            TFontStyles styles = P->FontStyle();
            if (font.Style.Contains(flsBold))
                styles += fsBold;
            if (font.Style.Contains(flsItalic))
                styles += fsItalic;
            if (font.Style.Contains(flsStrikeOut))
                styles += fsStrikeOut;
            if (font.Underline != fu_None)
                styles += fsUnderline;
            P->SetFontStyle(styles);
            Grid->SetColors(gc, gr, f.Fill);
            const int R = f.Fmt.Rotation;
            if (R >= 1 && R <= 90)
                Grid->SetRotated(gc, gr, int16_t(R));
            else if (R >= 91 && R <= 180)
                Grid->SetRotated(gc, gr, int16_t(90 - R));

            switch (f.Fmt.HAlignment) {
            case fha_left: P->SetAlignment(taLeftJustify); break;
            case fha_center: P->SetAlignment(taCenter); break;
            case fha_right: P->SetAlignment(taRightJustify); break;
            default:
                P->SetAlignment(V.VType() == varBoolean ? taCenter
                                : IsStringVariant(V)      ? taLeftJustify
                                                          : taRightJustify);
            }
            if (O.ImportFormulas()) {
                const QString Formula = File->GetCellFormula(r, c);
                if (Formula.startsWith(QLatin1Char('=')))
                    V = Variant(Formula);
            }
        }

        int32_t K = P ? int32_t(P->FontColor()) : Grid->GetFontColors(gc, gr);
        bool usedDate = false, usedTime = false;
        QString T;
        f.Number->Render(V, Dates1904, K, usedDate, usedTime, T);
        if (Props) {
            P->SetFontColor(K);
            Grid->RepaintCell(Grid->DisplColIndex(gc), gr);
        }
        const double D = Dates1904 ? 1462 : 0;
        // A date or time goes in as the sheet shows it; the export writes its value back.
        const bool IsDate = (usedDate || usedTime) && IsNumberVariant(V);
        if (!IsDate && !Kept.empty())
            Kept.erase(CellKey(gc, gr));
        if (!IsDate && !O.ImportNumberFormats() && IsNumberVariant(V) && V.VType() != varDate)
            T = XlsGeneralText(V);

        const auto PutText = [&] {
            if (IsDate)
                Kept[CellKey(gc, gr)] = TKeptDate{T, f.Fmt.Format, V.AsDouble() + D};
            if (FUseUnicode) {
                QString s = T;
                s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
                Grid->SetWideCells(gc, gr, s);
            } else {
                Grid->SetCellEx(gc, gr, CrLfLineBreaks(T));
            }
        };
        if (O.ImportCellFormats()) {
            PutText();
            return;
        }
        switch (V.VType()) {
        case varSmallint:
        case varInteger:
        case varByte: Grid->SetInts(gc, gr, V.AsInteger()); break;
        case varSingle:
        case varDouble:
        case varCurrency:
        case varInt64: {
            if (f.HasDate && f.HasTime)
                PutText();
            else if (f.HasDate)
                Grid->SetDates(gc, gr, V.AsDouble() + D);
            else if (f.HasTime)
                Grid->SetTimes(gc, gr, V.AsDouble() + D);
            else
                Grid->SetFloats(gc, gr, V.AsDouble());
            break;
        }
        case varDate: Grid->SetDates(gc, gr, V.AsDate()); break;
        default: PutText();
        }
    };

    // The grid rows that hold a text in the columns the import reaches. Only the row being
    // imported is written, so a later row not listed here has no text when its turn comes.
    std::vector<int> TextRows;
    if (XSC <= C && XSR <= L)
        for (const TGridCoord &p : Grid->StoredCellsIn(std::max(GSC, 0), GSR, GSC + C - XSC, GSR + L - XSR))
            if ((TextRows.empty() || TextRows.back() != p.Y) && !Grid->GetGridCell(p.X, p.Y).isEmpty())
                TextRows.push_back(p.Y);
    size_t NextText = 0;

    THeldRows CellRows(File);
    for (r = XSR; r <= L; ++r) {
        const int gr = GSR + r - XSR;
        const bool held = CellRows(r);
        RowFormat = held ? File->GetRowFormat(r) : -1;
        Merged.GoToRow(r);
        if (XSC <= C) {
            Visit.clear();
            // A row's cells, the starts of its areas and the grid's texts in it are columns of
            // the import: twice the width holds them before duplicates go.
            if (Visit.capacity() == 0)
                Visit.reserve(2 * Width);
            const int32_t n = held ? File->ColIndexCount(r) : 0;
            for (int32_t i = 1; i <= n; ++i) {
                const int32_t c = File->ColByIndex(r, i);
                if (c >= XSC && c <= C)
                    Visit.push_back(c);
            }
            // The formats of the cells passed over are still read, so that one the file cannot
            // give refuses the import as before.
            if (Visit.size() < size_t(C - XSC + 1)) {
                if (RowFormat > 0)
                    Formats.Get(RowFormat);
                else if (!ColumnXFsRead) {
                    ColumnXFs.reserve(ColFormats.size());
                    for (const int32_t x : ColFormats)
                        ColumnXFs.push_back(x < 0 ? DefaultXF : x);
                    std::sort(ColumnXFs.begin(), ColumnXFs.end());
                    ColumnXFs.erase(std::unique(ColumnXFs.begin(), ColumnXFs.end()), ColumnXFs.end());
                    for (const int32_t x : ColumnXFs)
                        Formats.Get(x);
                    ColumnXFsRead = true;
                }
            }
            if (LooksOrLocks && held && !File->IsEmptyRow(r)) {
                if (RowFormat <= 0)
                    Visit.insert(Visit.end(), LookCols.begin(), LookCols.end());
                else if (!IsPlain(RowFormat))
                    for (int32_t c = XSC; c <= C; ++c)
                        Visit.push_back(c);
            }
            Merged.AddStarts(r, Visit);
            // The grid's own texts in the row, walked as the store holds them.
            for (const TGridCoord &p : Grid->StoredCellsIn(std::max(GSC, 0), gr, GSC + C - XSC, gr))
                if (!Grid->GetGridCell(p.X, p.Y).isEmpty())
                    Visit.push_back(XSC + p.X - GSC);
            std::sort(Visit.begin(), Visit.end());
            Visit.erase(std::unique(Visit.begin(), Visit.end()), Visit.end());
            for (const int32_t c : Visit)
                if (c >= XSC && c <= C)
                    VisitCell(c);
        }

        if (Props && held) {
            const int n = File->GetCommentsCount(r);
            for (int k = 0; k < n; ++k) {
                const int gc = File->GetCommentColumn(r, k) + GSC - XSC;
                // A comment of a column the grid does not show has no cell to go to.
                if (gc >= 0 && gc < Grid->ColCount())
                    Grid->AddComment(gc, gr, File->GetCommentText(r, k));
            }
        }
        if (OnProgress)
            OnProgress(this, FWorkSheet, FWorkSheetNum, r - XSR, L - XSR);

        // A row the sheet does not hold, where no area starts and the grid has no text, changes
        // nothing once the column formats have been read: the rows up to the next that may are
        // passed over, a sheet that claims its whole range costing only the rows it holds.
        if (XSC <= C && !ColumnXFsRead)
            continue;
        while (NextText < TextRows.size() && TextRows[NextText] <= gr)
            ++NextText;
        int32_t Next = std::min(CellRows.From(r + 1), Merged.NextStart());
        if (NextText < TextRows.size())
            Next = std::min(Next, TextRows[NextText] - GSR + XSR);
        Next = std::min(Next, L + 1);
        if (OnProgress)
            for (int32_t q = r + 1; q < Next; ++q)
                OnProgress(this, FWorkSheet, FWorkSheetNum, q - XSR, L - XSR);
        r = Next - 1;
    }

    if (Props && L >= XSR) {
        // The rows of a level other than 0, in order; every other row, held or not, is level 0
        // and ends a group.
        struct TLeveledRow
        {
            int32_t Row;
            int32_t Level;
        };
        std::vector<TLeveledRow> Leveled;
        THeldRows LeveledRows(File);
        for (int32_t r = LeveledRows.From(XSR); r <= L; r = LeveledRows.From(r + 1))
            if (const int32_t v = File->GetRowOutlineLevel(r))
                Leveled.push_back({r, v});
        // A group of level v starts at a row of level v and takes the rows after it down to the
        // first of a lower level.
        for (int v = 1; v <= 7 && !Leveled.empty(); ++v)
            for (size_t i = 0; i < Leveled.size();) {
                if (Leveled[i].Level != v) {
                    ++i;
                    continue;
                }
                size_t j = i + 1;
                while (j < Leveled.size() && Leveled[j].Row == Leveled[j - 1].Row + 1 && Leveled[j].Level >= v)
                    ++j;
                const int32_t r = Leveled[i].Row, e = Leveled[j - 1].Row + 1;
                Grid->AddNode(r - 1, e - r + 1);
                i = j;
            }
    }
}

void TProGridExcelIO::ImportPictures(TExcelFile *File, TProStringGrid *Grid, double Z, bool Grow)
{
    const int GSR = FGridStartRow, GSC = FGridStartCol, XSR = FXlsStartRow, XSC = FXlsStartCol;
    const int n = File->GetPicturesCount(-1);
    std::vector<TXlsCellRange> SheetAreas;
    if (n > 0) {
        const int32_t m = File->CellMergedListCount();
        for (int32_t i = 0; i < m; ++i) {
            const TXlsCellRange a = File->GetCellMergedList(i);
            if (a.Left <= a.Right && a.Top <= a.Bottom)
                SheetAreas.push_back(a);
        }
    }
    for (int k = 0; k < n; ++k) {
        TMemoryStream Data;
        TXlsImgTypes Type = xli_Unknown;
        TClientAnchor A;
        try {
            File->GetPicture(-1, k, &Data, Type, A);
        } catch (const std::exception &) {
            continue; // a picture that does not read is left out
        }
        if (A.Col2 > MaxSheetCols || A.Row2 > MaxSheetRows || A.Row1 < XSR || A.Col1 < XSC)
            continue;
        const int FC = A.Col1 + (A.Dx1 > 512 ? 1 : 0);
        const int FR = A.Row1 + (A.Dy1 >= 128 ? 1 : 0);
        // Loaded before the grid is touched: a picture the grid cannot show leaves nothing of itself,
        // neither rows nor columns made for it nor a merged area.
        std::unique_ptr<TGraphic> Loaded;
        int64_t W = 0, H = 0;
        try {
            if (Type == xli_Jpeg) {
                auto j = std::make_unique<TJPEGImage>();
                j->LoadFromData(Data.Bytes());
                Loaded = std::move(j);
            } else if (Type == xli_Bmp) {
                auto b = std::make_unique<TBitmap>();
                b->LoadFromData(Data.Bytes());
                Loaded = std::move(b);
            } else {
                continue;
            }
            const TAnchorPixels Px = AnchorToPixels(File, A);
            W = Round(Z * Px.Width);
            H = Round(Z * Px.Height);
        } catch (const std::exception &) {
            continue;
        }
        if (W < 1 || H < 1 || W > MaxPictureSide || H > MaxPictureSide || W * H > MaxPicturePixels)
            continue;
        if (Grow) {
            const int cols = A.Col2 + GSC - XSC + 2;
            if (Grid->ColCount() < cols && Grid->FixedCols() < cols)
                Grid->SetColCount(cols);
            const int rows = A.Row2 + GSR - XSR + 2;
            if (Grid->RowCount() < rows && Grid->FixedRows() < rows)
                Grid->SetRowCount(rows);
        }
        if (Grid->ColCount() < A.Col2 + GSC - XSC || Grid->RowCount() < A.Row2 + GSR - XSR)
            continue;
        const int pc = GSC + FC - XSC, pr = GSR + FR - XSR;
        // A picture that starts past its last cell has no cell of the grid to sit in.
        if (pc >= Grid->ColCount() || pr >= Grid->RowCount())
            continue;
        // The cells it lies over that the grid shows, and of them no more than the import may still
        // merge: the rest is never looked at.
        const int w = std::clamp(A.Col2 - FC + 1, 1, Grid->ColCount() - pc);
        int h = std::clamp(A.Row2 - FR + 1, 1, Grid->RowCount() - pr);
        h = int(std::clamp<int64_t>(FMergeBudget / w, 1, h));
        // It sits in its first cell and spans the cells after it that hold nothing; one whose first
        // cell holds a value would hide it and is left out.
        const TPictureBlock Free = FreeBlock(File, Grid, SheetAreas, FC, FR, w, h, GSC - XSC, GSR - XSR);
        if (Free.W < 1)
            continue;
        TPicture *Pic = Grid->CreatePicture(pc, pr, false, noStretch, 0, haLeft, vaTop);
        try {
            TBitmap *Bmp = Pic->Bitmap();
            Bmp->SetSize(int(W), int(H));
            Bmp->Canvas()->StretchDraw(Rect(0, 0, int(W), int(H)), Loaded.get());
        } catch (const std::exception &) {
            Grid->RemovePicture(pc, pr);
            continue;
        }
        MergeImported(Grid, pc, pr, Free.W, Free.H);
    }
}
