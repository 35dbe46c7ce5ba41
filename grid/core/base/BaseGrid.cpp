/*
 * Stores per-cell formatting, merged blocks and cell painting on top of a string grid. Each cell's
 * object slot holds a TCellProperties record, made on first request, and the caller's own object
 * lives inside that record. Merge queries, text access, keyboard moves, geometry and painting all
 * find a block through the base cell its records point to, so the spans of a block must stay
 * consistent. Painting runs from DrawCell through DoPaintCell, which settles colours, fills the
 * background, draws lines and then text. FPaintID keeps a block from being repainted for every
 * covered cell in one pass.
 */
#include "grid/core/base/BaseGrid.h"
#include "grid/core/base/ProGridUndo.h"
#include "uikit/ProUtil.h"
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// TCellProperties

TCellProperties::TCellProperties(TBaseGrid *AOwnerGrid, int ACol, int ARow)
    : FOwnerGrid(AOwnerGrid), FOwnerCol(ACol), FOwnerRow(ARow)
{
    // A record may be made without a grid. With one, it takes over the grid's word wrap and raises
    // FHasCellProps, the flag without which FreeCellPropsRect and TopLeftChanged skip their work.
    if (FOwnerGrid) {
        FWordWrap = FOwnerGrid->FWordWrap;
        FOwnerGrid->FHasCellProps = true;
    }
}

// Copies the position and the merge spans as well as the look, so a copy given to another cell
// needs its spans set again if it should not belong to the same block shape. FOwnerGrid stays the
// target's own, and Touched therefore reports to that grid. The graphic object is not copied:
// DisposeCellProperties can delete it, and two records holding it would delete it twice.
void TCellProperties::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TCellProperties *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FIsBaseCell = src->FIsBaseCell;
    FCellSpanX = src->FCellSpanX;
    FCellSpanY = src->FCellSpanY;
    FOwnerRow = src->FOwnerRow;
    FOwnerCol = src->FOwnerCol;
    FObject = src->FObject;
    FAlignment = src->FAlignment;
    FBorderColor = src->FBorderColor;
    FBorderWidth = src->FBorderWidth;
    FBrushColor = src->FBrushColor;
    FBrushStyle = src->FBrushStyle;
    FFontColor = src->FFontColor;
    FFontStyleBits = src->FFontStyleBits;
    FFontName = src->FFontName;
    FFontSize = src->FFontSize;
    FReadOnly = src->FReadOnly;
    FEditor = src->FEditor;
    FVAlignment = src->FVAlignment;
    FWordWrap = src->FWordWrap;
    FNodeLevel = src->FNodeLevel;
    FControl = src->FControl;
    Touched();
}

// The span fields have two meanings. In a base cell they count the extra columns and rows of the
// block; in a covered cell they are its distance from the base, which is subtracted here. A span
// of -1 marks a cell outside any block, which is its own base.
TPoint TCellProperties::GetBaseCell(int c, int r) const
{
    if (FIsBaseCell || FCellSpanX == -1 || FCellSpanY == -1)
        return {c, r};
    return {c - FCellSpanX, r - FCellSpanY};
}

// Tells the grid that its content changed; a record without a grid does nothing. Setters call this
// after storing the new value.
void TCellProperties::Touched()
{
    if (FOwnerGrid)
        FOwnerGrid->NoteContentChange();
}

void TCellProperties::RepaintOwner()
{
    if (FOwnerGrid)
        FOwnerGrid->RepaintCell(FOwnerCol, FOwnerRow);
}

void TCellProperties::SetBrushColor(TColor v)
{
    FBrushColor = v;
    Touched();
    RepaintOwner();
}

void TCellProperties::SetBrushColorTo(TColor v)
{
    FBrushColorTo = v;
    Touched();
    RepaintOwner();
}

namespace {
// The index in this table is the bit number in FFontStyleBits, for packing and unpacking alike, so
// both directions depend on this one order.
constexpr TFontStyle kFontStyles[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};

// Bold with underline, for example, sets bits 0 and 2 and gives 5; FontStyle turns 5 back into the
// same two styles.
uint8_t PackFontStyles(const TFontStyles &v)
{
    uint8_t bits = 0;
    for (size_t i = 0; i < std::size(kFontStyles); ++i)
        if (v.Contains(kFontStyles[i]))
            bits |= uint8_t(1u << i);
    return bits;
}
} // namespace

TFontStyles TCellProperties::FontStyle() const
{
    TFontStyles v;
    for (size_t i = 0; i < std::size(kFontStyles); ++i)
        if (FFontStyleBits & (1u << i))
            v.Include(kFontStyles[i]);
    return v;
}

void TCellProperties::SetFontStyle(const TFontStyles &v)
{
    FFontStyleBits = PackFontStyles(v);
    Touched();
}

void TCellProperties::SetVAlignment(TVAlignment v)
{
    FVAlignment = v;
    Touched();
    RepaintOwner();
}

void TCellProperties::SetWordWrap(bool v)
{
    FWordWrap = v;
    Touched();
    RepaintOwner();
}

// ---------------------------------------------------------------------------------------------
// TBaseGrid: construction and the cell store

TBaseGrid::TBaseGrid(TComponent *AOwner) : TObjStringGrid(AOwner)
{
    // The framework's own lines and default drawing are switched off because DoPaintCell draws
    // everything. The calls name TCustomGrid so that this class's setters do not run and
    // FGridLineWidth and FDefaultDrawing keep their initial values.
    TCustomGrid::SetGridLineWidth(0);
    TCustomGrid::SetDefaultDrawing(false);
    FStoreCols = ColCount();
    FStoreRows = RowCount();
}

TBaseGrid::~TBaseGrid()
{
    // From here on SetGraphicObjectEx ignores calls, so nothing creates new records while the old
    // ones are being freed.
    FDestroying = true;
    SetUndoRedo(nullptr);
    // Cells kept beyond the current counts own their properties too.
    FHasCellProps = true;
    // The extents are counts and the rectangle includes its edges, hence the -1. Using the extents
    // rather than ColCount and RowCount also reaches records left outside a grid that has shrunk.
    FreeCellPropsRect(0, 0, StoreColExtent() - 1, StoreRowExtent() - 1);
}

// Links the history and the grid in both directions. The free notification lets Notification clear
// FUndoRedo if the history dies first; the destructor passes null here to undo both links if the
// grid dies first.
void TBaseGrid::SetUndoRedo(TProGridUndoRedo *Value)
{
    if (FUndoRedo == Value)
        return;
    if (FUndoRedo) {
        FUndoRedo->RemoveFreeNotification(this);
        // The old history would otherwise keep a grid that no longer tells it when it goes.
        if (FUndoRedo->Grid() == this)
            FUndoRedo->SetGrid(nullptr);
    }
    FUndoRedo = Value;
    if (FUndoRedo) {
        FUndoRedo->FreeNotification(this);
        FUndoRedo->SetGrid(this);
    }
}

void TBaseGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    TObjStringGrid::Notification(AComponent, Operation);
    // The component is already going away, so the pointer is only dropped. Calling SetUndoRedo
    // here would go back into the dying object.
    if (Operation == opRemove && AComponent == FUndoRedo)
        FUndoRedo = nullptr;
}

// Only negative indexes are refused. A cell beyond the current counts is let through, which is why
// the store extent is tracked separately from those counts.
void TBaseGrid::CheckCellIndex(int c, int r) const
{
    if (c < 0 || r < 0)
        throw EProGridError(QStringLiteral("Invalid cell index (%1, %2)").arg(c).arg(r));
}

// The extents only grow. A grid cut from 10 columns to 4 still has a store extent of 10, so
// records in columns 4 to 9 can be found and freed.
void TBaseGrid::NoteStoreExtent(int c, int r)
{
    FStoreCols = std::max(FStoreCols, c + 1);
    FStoreRows = std::max(FStoreRows, r + 1);
}

int TBaseGrid::StoreColExtent() const { return std::max(FStoreCols, ColCount()); }
int TBaseGrid::StoreRowExtent() const { return std::max(FStoreRows, RowCount()); }

void TBaseGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    TObjStringGrid::SizeChanged(OldColCount, OldRowCount);
    NoteStoreExtent(ColCount() - 1, RowCount() - 1);
}

// The current cell is invalidated before the base call, while Col and Row still give the old
// position, and the new one afterwards. RepaintCell widens each to its whole block, so a merged
// block changes its look as one.
bool TBaseGrid::SelectCell(int ACol, int ARow)
{
    RepaintCell(Col(), Row());
    const bool result = TObjStringGrid::SelectCell(ACol, ARow);
    RepaintCell(ACol, ARow);
    return result;
}

// Raw access to the cell's own text: no merge lookup and no display events. GetCellEx is the
// counterpart that applies both.
QString TBaseGrid::GetGridCell(int c, int r) const
{
    CheckCellIndex(c, r);
    return TStringGrid::Cells(c, r);
}

void TBaseGrid::SetGridCell(int c, int r, const QString &Value)
{
    CheckCellIndex(c, r);
    TStringGrid::SetCells(c, r, Value);
}

TObject *TBaseGrid::GetGridObject(int c, int r) const
{
    CheckCellIndex(c, r);
    return TStringGrid::Objects(c, r);
}

// The object must be a TCellProperties or null, since readers of the slot cast it without a check.
// A null does not extend the store, because an empty slot leaves nothing to free.
void TBaseGrid::SetGridObject(int c, int r, TObject *Value)
{
    CheckCellIndex(c, r);
    if (Value)
        NoteStoreExtent(c, r);
    TStringGrid::SetObjects(c, r, Value);
}

// Any position is accepted, and one out of range simply has no properties. The merge queries rely
// on this and treat such a cell as unmerged and as its own base.
bool TBaseGrid::HasCellProperties(int c, int r) const
{
    return c >= 0 && c < TotalColCount() && r >= 0 && r < RowCount() && TStringGrid::Objects(c, r) != nullptr;
}

// Never returns null: a missing record is created, stored and filled from GetDefaultProps, so even
// a read can add a record. Code that only wants to look should ask HasCellProperties first.
TCellProperties *TBaseGrid::GetCellProperties(int c, int r)
{
    CheckCellIndex(c, r);
    auto *props = static_cast<TCellProperties *>(TStringGrid::Objects(c, r));
    if (props)
        return props;
    props = new TCellProperties(this, c, r);
    // Stored before the defaults are fetched, so a nested request for the same cell from
    // GetDefaultProps finds this record instead of creating another.
    SetGridObject(c, r, props);
    TFont font;
    TBrush brush;
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = FWordWrap;
    TCellGradientDirection gd = GradientVertical;
    GetDefaultProps(c, r, &font, &brush, colorTo, mirror, mirrorTo, ha, va, ww, gd);
    props->FCalcType = acNONE;
    props->FAlignment = ha;
    props->FVAlignment = va;
    props->FWordWrap = ww;
    props->FFontName = font.Name();
    props->FFontSize = font.Size();
    props->FFontStyleBits = PackFontStyles(font.Style());
    props->FFontColor = font.Color();
    props->FBrushColor = brush.Color();
    props->FBrushColorTo = colorTo;
    props->FGradientDirection = gd;
    return props;
}

// The grid takes over Value and deletes the record it replaces. Storing the record that is already
// there must return early, or it would be deleted and then put back as a dangling pointer.
void TBaseGrid::SetCellProperties(int c, int r, TCellProperties *Value)
{
    CheckCellIndex(c, r);
    auto *old = static_cast<TCellProperties *>(TStringGrid::Objects(c, r));
    if (old == Value)
        return;
    delete old;
    SetGridObject(c, r, Value);
}

// Deletes the record only. DisposeCellProperties, used by FreeCellPropsRect, also deletes an
// attached TCellGraphic.
void TBaseGrid::FreeCellProperties(int c, int r)
{
    CheckCellIndex(c, r);
    delete static_cast<TCellProperties *>(TStringGrid::Objects(c, r));
    TStringGrid::SetObjects(c, r, nullptr);
}

void TBaseGrid::DisposeCellProperties(TCellProperties *AProps)
{
    // The class name decides ownership: a TCellGraphic belongs to the record and goes with it,
    // while another kind of object in this field is left alone.
    if (AProps->FGraphicObject && AProps->FGraphicObject->ClassName() == QLatin1String("TCellGraphic"))
        delete AProps->FGraphicObject;
    delete AProps;
}

// Frees the records in a rectangle whose edges are included. Text is not touched. Nothing happens
// until a record has been created for this grid, as FHasCellProps shows.
void TBaseGrid::FreeCellPropsRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    if (!FHasCellProps)
        return;
    // One cell, as a clear frees them one by one: looked up without a walk.
    if (ACol1 == ACol2 && ARow1 == ARow2) {
        if (ACol1 < 0 || ARow1 < 0)
            return;
        if (auto *props = static_cast<TCellProperties *>(TStringGrid::Objects(ACol1, ARow1))) {
            DisposeCellProperties(props);
            TStringGrid::SetObjects(ACol1, ARow1, nullptr);
        }
        return;
    }
    // Only the stored objects are visited; their slots are emptied after the walk.
    std::vector<std::pair<TGridCoord, TCellProperties *>> found;
    // Records are collected first because emptying a slot changes the very store being walked.
    // Negative starting edges are raised to 0, the first valid index.
    VisitStoredObjects(std::max(ACol1, 0), std::max(ARow1, 0), ACol2, ARow2, [&found](int c, int r, TObject *obj) {
        found.push_back({TGridCoord{c, r}, static_cast<TCellProperties *>(obj)});
    });
    for (const auto &[cell, props] : found) {
        DisposeCellProperties(props);
        TStringGrid::SetObjects(cell.X, cell.Y, nullptr);
    }
}

// Starting values for a new record: the grid's font, colour and word wrap, left and top alignment,
// and no second or mirror colour. clNone means that a colour is not used.
void TBaseGrid::GetDefaultProps(int ACol, int ARow, TFont *AFont, TBrush *ABrush, TColor &AColorTo,
                                TColor &AMirrorColor, TColor &AMirrorColorTo, TAlignment &HA,
                                TVAlignment &VA, bool &WW, TCellGradientDirection &GD)
{
    AFont->Assign(Font());
    ABrush->SetColor(Color());
    AColorTo = clNone;
    AMirrorColor = clNone;
    AMirrorColorTo = clNone;
    HA = taLeftJustify;
    VA = vtaTop;
    WW = FWordWrap;
    GD = GradientVertical;
}

// ---------------------------------------------------------------------------------------------
// Cell text

void TBaseGrid::GetDisplText(int ACol, int ARow, QString &Value)
{
    if (OnGetDisplText)
        OnGetDisplText(this, ACol, ARow, Value);
}

void TBaseGrid::GetDisplWideText(int ACol, int ARow, QString &Value)
{
    if (OnGetDisplWideText)
        OnGetDisplWideText(this, ACol, ARow, Value);
}

// Text as shown. A covered cell answers with its base cell's text, and the display events receive
// the base position too. Rows from FNormalRowCount on skip the events and return the stored text.
QString TBaseGrid::GetCellEx(int c, int r)
{
    CheckCellIndex(c, r);
    const TPoint b = HasCellProperties(c, r) ? BaseCell(c, r) : TPoint(c, r);
    QString value = TStringGrid::Cells(b.X, b.Y);
    if (b.Y < FNormalRowCount) {
        GetDisplText(b.X, b.Y, value);
        if (OnGetDisplWideText) {
            // The wide event works on plain Unicode text, so the value is decoded for it and
            // encoded again afterwards. With a handler attached, the result is therefore in the
            // encoded form even if the handler changes nothing.
            QString wide = DecodeWideCellText(value);
            GetDisplWideText(b.X, b.Y, wide);
            value = EncodeWideCellText(wide);
        }
    }
    return value;
}

// Writing to a covered cell stores the text in its base cell, where GetCellEx reads it, and
// reports the change there. The repaint may name the covered cell because RepaintCell invalidates
// the whole block.
void TBaseGrid::SetCellEx(int c, int r, const QString &Value)
{
    CheckCellIndex(c, r);
    if (HasCellProperties(c, r)) {
        const TPoint b = BaseCell(c, r);
        SetGridCell(b.X, b.Y, Value);
        CellChanged(b.X, b.Y);
        if (Parent())
            RepaintCell(c, r);
    } else {
        SetGridCell(c, r, Value);
    }
    // With the last row hidden, a write into it calls LastRowWritten, after the text is stored.
    // The row tested is the one the caller named, not the base cell's.
    if (FHideLastRow && r == RowCount() - 1)
        LastRowWritten();
}

// The slot itself holds the record, so the caller's object is read from FObject. A cell without a
// record gives null, and none is created for the question.
TObject *TBaseGrid::GetObjectEx(int c, int r)
{
    CheckCellIndex(c, r);
    auto *props = static_cast<TCellProperties *>(TStringGrid::Objects(c, r));
    return props ? props->FObject : nullptr;
}

void TBaseGrid::SetObjectEx(int c, int r, TObject *Value)
{
    // Writing a blank first makes sure the cell's text storage exists.
    const bool empty = GetCellEx(c, r).isEmpty();
    // The blank is taken out again below, so an empty cell ends up empty, with the object
    // attached. The test reads the displayed text, which for a covered cell is that of its base.
    if (empty)
        SetCellEx(c, r, QStringLiteral(" "));
    GetCellProperties(c, r)->FObject = Value;
    if (empty)
        SetCellEx(c, r, QString());
}

TObject *TBaseGrid::GetGraphicObjectEx(int c, int r)
{
    CheckCellIndex(c, r);
    auto *props = static_cast<TCellProperties *>(TStringGrid::Objects(c, r));
    return props ? props->FGraphicObject : nullptr;
}

void TBaseGrid::SetGraphicObjectEx(int c, int r, TObject *Value)
{
    if (FDestroying)
        return;
    const bool empty = GetCellEx(c, r).isEmpty();
    if (empty)
        SetCellEx(c, r, QStringLiteral(" "));
    GetCellProperties(c, r)->FGraphicObject = Value;
    if (empty)
        SetCellEx(c, r, QString());
}

void TBaseGrid::ClearGridCol(int ACol)
{
    for (int r = 0; r < RowCount(); ++r) {
        // The slot is emptied first, so SetCellEx no longer sees a block and clears this very cell
        // rather than the base cell of a block it was covered by.
        SetGridObject(ACol, r, nullptr);
        SetCellEx(ACol, r, QString());
    }
}

void TBaseGrid::ClearGridRow(int ARow)
{
    for (int c = 0; c < ColCount(); ++c) {
        SetGridObject(c, ARow, nullptr);
        SetCellEx(c, ARow, QString());
    }
}

void TBaseGrid::ClearGridCell(int c, int r)
{
    // Text goes before the record here: while the record is still present, clearing a covered cell
    // empties the text of its block's base cell.
    SetCellEx(c, r, QString());
    SetGridObject(c, r, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Merged cells

void TBaseGrid::MergeCells(int c, int r, int spanx, int spany)
{
    CheckCellIndex(c, r);
    ++FMergeCount;
    for (int i = c; i < c + spanx; ++i)
        for (int j = r; j < r + spany; ++j) {
            TCellProperties *p = GetCellProperties(i, j);
            p->FIsBaseCell = (i == c && j == r);
            if (p->FIsBaseCell) {
                p->FCellSpanX = spanx - 1;
                p->FCellSpanY = spany - 1;
            } else {
                p->FCellSpanX = i - c;
                p->FCellSpanY = j - r;
            }
        }
    // Repainting waits until every record is set, because RepaintCell looks up the block and would
    // otherwise meet a half-built one.
    for (int i = c; i < c + spanx; ++i)
        for (int j = r; j < r + spany; ++j)
            RepaintCell(i, j);
}

void TBaseGrid::SplitCells(int c, int r)
{
    CheckCellIndex(c, r);
    // Any cell of the block may be named; the work starts from its base. The base's spans are
    // copied out before the loop, which overwrites them with -1 from its first step.
    const TPoint b = GetCellProperties(c, r)->GetBaseCell(c, r);
    TCellProperties *base = GetCellProperties(b.X, b.Y);
    const int sx = base->FCellSpanX, sy = base->FCellSpanY;
    for (int i = b.X; i <= b.X + sx; ++i)
        for (int j = b.Y; j <= b.Y + sy; ++j) {
            TCellProperties *p = GetCellProperties(i, j);
            p->FIsBaseCell = true;
            p->FCellSpanX = -1;
            p->FCellSpanY = -1;
        }
    for (int i = b.X; i <= b.X + sx; ++i)
        for (int j = b.Y; j <= b.Y + sy; ++j)
            RepaintCell(i, j);
    --FMergeCount;
}

// A 1 by 1 merge stores (0, 0) and does not count as merged. In a larger block each cell has at
// least one positive value: the base as its size, a covered cell as its distance.
bool TBaseGrid::IsMergedCell(int ACol, int ARow) const
{
    if (!HasCellProperties(ACol, ARow))
        return false;
    auto *p = static_cast<TCellProperties *>(TStringGrid::Objects(ACol, ARow));
    return p->FCellSpanX > 0 || p->FCellSpanY > 0;
}

bool TBaseGrid::IsMergedNonBaseCell(int ACol, int ARow) const
{
    return IsMergedCell(ACol, ARow) && !IsBaseCell(ACol, ARow);
}

bool TBaseGrid::IsXMergedCell(int ACol, int ARow) const
{
    return HasCellProperties(ACol, ARow) && CellSpan(ACol, ARow).X > 0;
}

bool TBaseGrid::IsYMergedCell(int ACol, int ARow) const
{
    return HasCellProperties(ACol, ARow) && CellSpan(ACol, ARow).Y > 0;
}

// A cell without a record counts as a base cell, so unmerged cells pass here without one being
// created.
bool TBaseGrid::IsBaseCell(int ACol, int ARow) const
{
    if (!HasCellProperties(ACol, ARow))
        return true;
    return static_cast<TCellProperties *>(TStringGrid::Objects(ACol, ARow))->FIsBaseCell;
}

TPoint TBaseGrid::BaseCell(int ACol, int ARow) const
{
    if (!HasCellProperties(ACol, ARow))
        return {ACol, ARow};
    return static_cast<TCellProperties *>(TStringGrid::Objects(ACol, ARow))->GetBaseCell(ACol, ARow);
}

// Extra columns and rows of the whole block, whichever of its cells is asked, because the numbers
// come from the base cell. An unmerged cell gives (0, 0) instead of the stored -1, so callers can
// add the result directly.
TPoint TBaseGrid::CellSpan(int ACol, int ARow) const
{
    if (!HasCellProperties(ACol, ARow))
        return {0, 0};
    const TPoint b = BaseCell(ACol, ARow);
    auto *base = static_cast<TCellProperties *>(TStringGrid::Objects(b.X, b.Y));
    if (!base || base->FCellSpanX == -1 || base->FCellSpanY == -1)
        return {0, 0};
    return {base->FCellSpanX, base->FCellSpanY};
}

// How many columns and rows of the block remain beyond this cell. In a block from (2, 3) to (4,
// 4), the cell (3, 3) has (1, 1) left.
TPoint TBaseGrid::CellExt(int ACol, int ARow) const
{
    if (!IsMergedCell(ACol, ARow))
        return {0, 0};
    const TPoint b = BaseCell(ACol, ARow);
    const TPoint s = CellSpan(ACol, ARow);
    return {b.X + s.X - ACol, b.Y + s.Y - ARow};
}

// The block as cell coordinates, with Right and Bottom being its last column and row, not one past
// them. An unmerged cell gives a rectangle of just itself.
TRect TBaseGrid::FullCell(int c, int r) const
{
    const TPoint b = BaseCell(c, r);
    const TPoint s = CellSpan(c, r);
    return {b.X, b.Y, b.X + s.X, b.Y + s.Y};
}

// Smallest number of extra rows among the vertical blocks crossing this row. Without such a block
// the result is RowCount, whereas MaxRowSpan then gives 0.
int TBaseGrid::MinRowSpan(int ARow) const
{
    int result = RowCount();
    for (int c = 0; c < ColCount(); ++c) {
        const int s = CellSpan(c, ARow).Y;
        if (s > 0 && s < result)
            result = s;
    }
    return result;
}

int TBaseGrid::MaxRowSpan(int ARow) const
{
    int result = 0;
    for (int c = 0; c < ColCount(); ++c)
        result = std::max(result, CellSpan(c, ARow).Y);
    return result;
}

// True when at least one column has both rows in vertical blocks and, in every such column, it is
// the same block. Columns where only one of the rows is merged are passed over, unlike in
// ColSpanIdentical.
bool TBaseGrid::RowSpanIdentical(int ARow1, int ARow2) const
{
    bool shared = false;
    for (int c = 0; c < ColCount(); ++c) {
        if (CellSpan(c, ARow1).Y > 0 && CellSpan(c, ARow2).Y > 0) {
            shared = true;
            if (BaseCell(c, ARow1).Y != BaseCell(c, ARow2).Y)
                return false;
        }
    }
    return shared;
}

// Stricter than the row version: a row in which only one of the two columns lies in a horizontal
// block makes the result false at once. Rows where neither does are ignored, but at least one
// shared block is needed for true.
bool TBaseGrid::ColSpanIdentical(int ACol1, int ACol2) const
{
    bool shared = false;
    for (int r = 0; r < RowCount(); ++r) {
        const int s1 = CellSpan(ACol1, r).X, s2 = CellSpan(ACol2, r).X;
        if (s1 > 0 && s2 > 0) {
            shared = true;
            if (BaseCell(ACol1, r).X != BaseCell(ACol2, r).X)
                return false;
        } else if (s1 != s2) {
            return false;
        }
    }
    return shared;
}

// Moves the focus from a covered cell to its base. The base is looked up once, before SetCol
// changes the position it was found from, and coordinates that already match are not set again.
void TBaseGrid::FocusBaseCell()
{
    if (!HasCellProperties(Col(), Row()))
        return;
    const TPoint b = BaseCell(Col(), Row());
    if (b.X != Col())
        SetCol(b.X);
    if (b.Y != Row())
        SetRow(b.Y);
}

// ---------------------------------------------------------------------------------------------
// Keys, wheel and scrolling

void TBaseGrid::KeyDown(Word &Key, TShiftState Shift)
{
    const bool props = HasCellProperties(Col(), Row());
    const TPoint b = props ? BaseCell(Col(), Row()) : TPoint(Col(), Row());
    const TPoint span = props ? CellSpan(Col(), Row()) : TPoint(0, 0);
    // The framework then moves one cell from the adjusted position: from the block's first
    // column or row to the cell before the block, from its last one to the cell after it.
    switch (Key) {
    case VK_NEXT:
        // Once the last row is in view and hidden, the focus is put on RowCount() - 2, the last
        // row that is really shown, before the framework pages.
        if (VisibleRowCount() + TopRow() - FixedRows() == RowCount() - 1 && FHideLastRow && RowCount() > 1)
            SetRow(RowCount() - 2);
        break;
    case VK_LEFT:
        if (props && b.X < Col() && Col() > FixedCols() && b.X > 0)
            SetCol(std::max(b.X, FixedCols()));
        break;
    case VK_UP:
        if (props && b.Y < Row() && Row() > FixedRows() && b.Y > 0)
            SetRow(std::max(b.Y, FixedRows()));
        break;
    case VK_RIGHT: {
        const int e = b.X + span.X;
        if (props && e >= Col() && Col() < ColCount() - 1 && b.X < ColCount() - 1 && e < ColCount())
            SetCol(e);
        break;
    }
    case VK_DOWN: {
        const int e = b.Y + span.Y;
        if (props && e >= Row() && Row() < RowCount() - 1 && b.Y < RowCount() - 1 && e < RowCount())
            SetRow(e);
        break;
    }
    default:
        break;
    }
    TObjStringGrid::KeyDown(Key, Shift);
    FocusBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    // Stepping from inside a block would land in it again and come back to its base cell.
    if (HasCellProperties(Col(), Row())) {
        // The last row of the block. The step to it is skipped when it is the grid's last row, as
        // no row would follow.
        const int e = BaseCell(Col(), Row()).Y + CellSpan(Col(), Row()).Y;
        if (e > Row() && e < RowCount() - 1)
            SetRow(e);
    }
    const bool result = TObjStringGrid::DoMouseWheelDown(Shift, MousePos);
    // With a hidden last row, a focus that has moved below the visible rows is followed by
    // scrolling one more row.
    if (VisibleRowCount() < Row() - TopRow() && Row() < RowCount() - 1 && FHideLastRow)
        SetTopRow(TopRow() + 1);
    FocusBaseCell();
    return result;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    const bool result = TObjStringGrid::DoMouseWheelUp(Shift, MousePos);
    FocusBaseCell();
    return result;
}

// The rectangle of a merged block in the fixed area depends on TopRow or LeftCol, so its cells are
// invalidated after each scroll. Adding the visible count without subtracting 1 takes in a row or
// column that is only partly visible.
void TBaseGrid::TopLeftChanged()
{
    TObjStringGrid::TopLeftChanged();
    if (!FHasCellProps)
        return;
    const int lastRow = std::min(TopRow() + VisibleRowCount(), RowCount() - 1);
    for (int c = 0; c < FixedCols(); ++c)
        for (int r = TopRow(); r <= lastRow; ++r)
            if (IsMergedCell(c, r))
                RepaintCell(c, r);
    const int lastCol = std::min(LeftCol() + VisibleColCount(), ColCount() - 1);
    for (int r = 0; r < FixedRows(); ++r)
        for (int c = LeftCol(); c <= lastCol; ++c)
            if (IsMergedCell(c, r))
                RepaintCell(c, r);
}

// ---------------------------------------------------------------------------------------------
// Geometry

TRect TBaseGrid::CalcCellRect(int c, int r)
{
    int x = 0, y = 0;
    for (int i = 0; i < c; ++i)
        x += ColWidths(i);
    for (int i = 0; i < r; ++i)
        y += RowHeights(i);
    TRect rc(x, y, x + ColWidths(c), y + RowHeights(r));
    if (c >= FixedCols()) {
        int dx = 0;
        for (int i = 0; i < LeftCol(); ++i)
            dx += ColWidths(i);
        rc.Left -= dx;
        rc.Right -= dx;
    }
    if (r >= FixedRows()) {
        int dy = 0;
        for (int i = 0; i < TopRow(); ++i)
            dy += RowHeights(i);
        rc.Top -= dy;
        rc.Bottom -= dy;
    }
    const TRect origin = TCustomGrid::CellRect(LeftCol(), TopRow());
    OffsetRect(rc, c < FixedCols() ? 0 : origin.Left, r < FixedRows() ? 0 : origin.Top);
    return rc;
}

// For a merged cell, covered or base, this is the rectangle of the whole block, spanned between
// its base and its far corner. Other cells take their corner from the framework and their size
// from the column and row; one holding a control is calculated directly.
TRect TBaseGrid::CellRect(int c, int r)
{
    if (HasCellProperties(c, r)) {
        auto *p = static_cast<TCellProperties *>(TStringGrid::Objects(c, r));
        if (p->FCellSpanX != -1 && p->FCellSpanY != -1) {
            const TPoint b = BaseCell(c, r);
            const TPoint s = CellSpan(c, r);
            TRect r1 = CalcCellRect(b.X, b.Y);
            // A first or last column of zero width is widened by one pixel, so that the rectangle
            // of a block whose columns are hidden does not become empty.
            if (r1.Width() == 0)
                ++r1.Right;
            TRect r2 = CalcCellRect(b.X + s.X, b.Y + s.Y);
            if (r2.Width() == 0)
                --r2.Left;
            return {std::min(r1.Left, r2.Left), std::min(r1.Top, r2.Top),
                    std::max(r1.Right, r2.Right), std::max(r1.Bottom, r2.Bottom)};
        }
        if (p->FControl)
            return CalcCellRect(c, r);
    }
    const TRect fr = TCustomGrid::CellRect(c, r);
    return Bounds(fr.Left, fr.Top, ColWidths(c), RowHeights(r));
}

// Size of the cell or its whole block in pixels. Unlike CellRect, it does not widen columns of
// zero width, so hidden columns add nothing.
TPoint TBaseGrid::CellSize(int c, int r)
{
    TRect rc;
    if (IsMergedCell(c, r)) {
        const TPoint b = BaseCell(c, r);
        const TPoint s = CellSpan(c, r);
        const TRect r1 = CalcCellRect(b.X, b.Y);
        const TRect r2 = CalcCellRect(b.X + s.X, b.Y + s.Y);
        rc = TRect(std::min(r1.Left, r2.Left), std::min(r1.Top, r2.Top),
                   std::max(r1.Right, r2.Right), std::max(r1.Bottom, r2.Bottom));
    } else {
        rc = CalcCellRect(c, r);
    }
    return {rc.Width(), rc.Height()};
}

void TBaseGrid::RepaintCell(int c, int r)
{
    // Nor is a merged area looked up for a grid that invalidates nothing (an import's cells).
    if (!Widget() || IsDestroying() || c < 0 || r < 0 || InvalidatesNothing())
        return;
    InvalidateCell(c, r);
    if (IsMergedCell(c, r)) {
        // This rectangle is in cells, not pixels: all cells of the block are invalidated,
        // whichever one was named.
        const TRect f = FullCell(c, r);
        InvalidateRect(GridRect(f.Left, f.Top, f.Right, f.Bottom));
    }
}

// ---------------------------------------------------------------------------------------------
// Properties of the grid

void TBaseGrid::SetDefaultDrawing(bool v)
{
    // The requested value is only remembered; the framework's own drawing stays off, as DrawCell
    // paints the cells.
    FDefaultDrawing = v;
    TCustomGrid::SetDefaultDrawing(false);
}

void TBaseGrid::SetGridLineWidth(int v)
{
    FGridLineWidth = v;
    // The framework keeps a width of 0, so lines take no room between cells. DoPaintCell draws
    // them inside each cell's rectangle instead.
    TCustomGrid::SetGridLineWidth(0);
    Invalidate();
}

void TBaseGrid::SetGridLineColor(TColor v)
{
    FGridLineColor = v;
    Invalidate();
}

void TBaseGrid::SetGridFixedLineColor(TColor v)
{
    FGridFixedLineColor = v;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TBaseGrid::Paint()
{
    TObjStringGrid::Paint();
    // Ends the pass: blocks stamped during it no longer match FPaintID and will be painted again
    // next time.
    ++FPaintID;
}

void TBaseGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    DoPaintCell(Canvas(), ACol, ARow, ARect, AState, true);
}

void TBaseGrid::PaintCell(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    DoPaintCell(ACanvas, ACol, ARow, ARect, AState, true);
}

// Paints background and lines into exactly the rectangle given, without text and without looking
// up the cell's own rectangle. Selected cells get the active row colours on this path.
void TBaseGrid::PaintCellExt(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    DoPaintCell(ACanvas, ACol, ARow, ARect, AState, false);
}

void TBaseGrid::DrawCellText(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    TRect r = ARect;
    // A clear brush lets the text be drawn without filling over the background just painted. It
    // stays clear on return, and DoPaintCell sets it solid again at its end.
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->DrawText(GetCellEx(ACol, ARow), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

namespace {

struct TSelectionBoxColors
{
    TColor From, To, MirrorFrom, MirrorTo, InnerTop, InnerBottom, Border, Corner;
};

// Without focus the grey set is used for every style. With it, a style other than ssWin7 and
// ssOffice2007 gets the first set.
const TSelectionBoxColors &SelectionBoxColors(TGridSelectionStyle Style, bool Focused)
{
    static const TSelectionBoxColors vista{0xFDF8F1, 0xFCEFD5, clNone, clNone, 0xFDFBF6, 0xFDF5E7, 0xFDDE99, 0xFCEDCB};
    static const TSelectionBoxColors win7{0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xFDF4EB, 0xFDEADB, 0xCEA27D, 0xE0C5AE};
    static const TSelectionBoxColors office{0xD7FFFD, 0x58D4FC, 0x58D4FC, 0xB3F1FC, 0xF4FEFF, 0xCAF8FF, 0x8DD7D3, 0xC3D9DF};
    static const TSelectionBoxColors unfocused{0xF8F8F8, 0xE5E5E5, clNone, clNone, 0xFBFAFA, 0xF0F0F0, 0xD9D9D9, 0xEFEFEF};
    if (!Focused)
        return unfocused;
    return Style == ssWin7 ? win7 : Style == ssOffice2007 ? office : vista;
}

} // namespace

// The canvas brush colour is the first background colour and is put back at the end, whatever the
// branch did with the brush. A selection box comes first; otherwise clNone in the other colours
// chooses between a plain fill, a gradient and a mirrored fill.
void TBaseGrid::PaintCellBackground(TCanvas *ACanvas, int ACol, const TRect &ARect, TGridDrawState AState,
                                    TColor ColorTo, TColor MirrorColor, TColor MirrorColorTo,
                                    TCellGradientDirection GD)
{
    const TColor from = ACanvas->Brush()->Color();
    if (AState.Contains(gdSelected) && FSelectionStyle != ssDefault && FShowSel) {
        // The box rounds only the outer ends of a selection several columns wide.
        const TGridRect sel = Selection();
        // 0 is a selection one column wide, 1 its left end, 2 its right end and 3 a column
        // between. A selection from column 2 to 4 gives 1, 3 and 2.
        int position = 0;
        if (sel.Left == ACol && ACol < sel.Right)
            position = 1;
        else if (sel.Right == ACol && ACol > sel.Left)
            position = 2;
        else if (sel.Left < ACol && ACol < sel.Right)
            position = 3;
        TRect r = ARect;
        const TGridOptions opts = Options();
        // Where no line will be drawn, the box grows by one pixel, so that neighbouring selected
        // cells leave no gap.
        if (!opts.Contains(goHorzLine))
            r.Bottom += 1;
        if (!opts.Contains(goVertLine))
            r.Right += 1;
        const TSelectionBoxColors &c =
            SelectionBoxColors(FSelectionStyle, Focused() || opts.Contains(goDrawFocusSelected));
        // The box leaves its cut corners and the line above the grid line to the background: they
        // are painted here, or they keep what the row showed before.
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(Color());
        ACanvas->FillRect(r);
        DrawRoundedSelectionShape(ACanvas, c.From, c.To, position, r, Color(), c.Corner, c.InnerTop, c.InnerBottom,
                                  c.Border, c.MirrorTo, c.MirrorFrom);
    } else if (MirrorColorTo == clNone && (ColorTo == clNone || from == clNone)) {
        // Most cells are one colour: a plain fill covers what the gradient's single band would.
        const TColor c = from == clNone ? ColorTo : from;
        if (c != clNone) {
            ACanvas->Brush()->SetStyle(bsSolid);
            ACanvas->Brush()->SetColor(c);
            ACanvas->FillRect(ARect);
        }
    } else if (MirrorColorTo == clNone) {
        GradientFill(ACanvas, from, ColorTo, GD == GradientHorizontal, ARect, 64);
    } else {
        FillCellBackground(ACanvas, ARect, from, true, false, clNone, true, MirrorColorTo, MirrorColor, ColorTo);
    }
    ACanvas->Brush()->SetColor(from);
}

// ARect is a copy, replaced by CellRect when Content is set, so a block painted on behalf of a
// covered cell gets its full area whatever rectangle came in. Later colour steps override earlier
// ones: grid, cell properties, hovered row, active row.
void TBaseGrid::DoPaintCell(TCanvas *ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState,
                            bool Content)
{
    if (FHideLastRow && ARow == RowCount() - 1) {
        ACanvas->Brush()->SetColor(Color());
        ACanvas->Pen()->SetColor(Color());
        ACanvas->FillRect(ARect);
        return;
    }
    // A covered cell paints its whole block once per paint pass.
    if (HasCellProperties(ACol, ARow) && !IsBaseCell(ACol, ARow)) {
        const TPoint b = BaseCell(ACol, ARow);
        auto *base = static_cast<TCellProperties *>(TStringGrid::Objects(b.X, b.Y));
        // The stamp is set before painting, so further covered cells of this block met in the same
        // pass return at once. This matters when the base itself is scrolled out of view and no
        // cell event comes for it.
        if (base && base->FPaintID != FPaintID) {
            base->FPaintID = FPaintID;
            PaintCell(ACanvas, b.X, b.Y, ARect, AState);
        }
        return;
    }
    if (Content) {
        if (IsFixed(ACol, ARow)) {
            AState += gdFixed;
            AState -= gdSelected;
        }
        ARect = CellRect(ACol, ARow);
    }

    // A block scrolled partly under the fixed area must not paint over it.
    int fw = 0, fh = 0;
    // The fixed size is summed only for a scrolling cell and stays 0 for a fixed one. With a fixed
    // column 50 wide, a block starting at -30 is clipped to begin at 50.
    if (ACol >= FixedCols())
        for (int i = 0; i < FixedCols(); ++i)
            fw += ColWidths(i);
    if (ARow >= FixedRows())
        for (int i = 0; i < FixedRows(); ++i)
            fh += RowHeights(i);
    const bool clip = (ACol >= FixedCols() && FixedCols() > 0 && ARect.Left < fw) ||
                      (ARow >= FixedRows() && FixedRows() > 0 && ARect.Top < fh);
    if (clip) {
        ACanvas->SaveState();
        ACanvas->IntersectClipRect(TRect(fw, fh, Width(), Height()));
    }

    ACanvas->Pen()->SetWidth(1);
    // Assigning rebuilds the canvas's font even when nothing changed; most cells share one font.
    TFont *cf = ACanvas->Font();
    const TFont *gf = Font();
    if (cf->Name() != gf->Name() || cf->Size() != gf->Size() || cf->Style() != gf->Style() ||
        cf->Color() != gf->Color() || cf->Charset() != gf->Charset() || cf->Pitch() != gf->Pitch() ||
        cf->Orientation() != gf->Orientation())
        cf->Assign(const_cast<TFont *>(gf));
    ACanvas->Brush()->SetColor(AState.Contains(gdFixed) ? FixedColor() : Color());
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = FWordWrap;
    TCellGradientDirection gd = GradientVertical;
    // The grid's values set above go in as starting points, and this call may change the brush,
    // font, colours and alignment for the cell. The canvas must therefore hold the grid's font and
    // colour first, or the previous cell's would carry over.
    GetVisualProperties(ACol, ARow, AState, false, true, true, ACanvas->Brush(), colorTo, mirror,
                        mirrorTo, ACanvas->Font(), ha, va, ww, gd);
    if (FHoverRow && ARow == FHoverRowIdx && !AState.Contains(gdSelected)) {
        ACanvas->Brush()->SetColor(FHoverRowColor);
        colorTo = FHoverRowColorTo;
        mirror = clNone;
        mirrorTo = clNone;
        gd = GradientVertical;
    }
    // Comes after the hover colours and so wins when the active row is hovered. The focused cell
    // itself is left out while the selection is shown, and fixed columns are never coloured this
    // way.
    if ((FActiveRowShow && ARow == Row() && (ACol != Col() || !FShowSel) && ACol >= FixedCols()) ||
        (!Content && AState.Contains(gdSelected))) {
        ACanvas->Brush()->SetColor(FActiveRowColor);
        colorTo = FActiveRowColorTo;
        mirror = FActiveRowMirrorColor;
        mirrorTo = FActiveRowMirrorColorTo;
    }
    ACanvas->Pen()->SetColor(ACanvas->Brush()->Color());
    PaintCellBackground(ACanvas, ACol, ARect, AState, colorTo, mirror, mirrorTo, gd);

    const bool fixed = AState.Contains(gdFixed);
    int half = 1;
    bool lines = true;
    if (fixed) {
        ACanvas->Pen()->SetColor(FGridFixedLineColor);
        ACanvas->Pen()->SetWidth(1);
    } else if (FGridLineWidth > 0) {
        ACanvas->Pen()->SetColor(FGridLineColor);
        ACanvas->Pen()->SetWidth(FGridLineWidth);
        // Keeps a thick line inside the cell. At width 3, half is 2, so the pen's centre runs two
        // pixels above the bottom edge and covers the last three pixel rows; at width 1 it runs
        // along the last one.
        half = (FGridLineWidth + 1) / 2;
    } else {
        lines = false;
    }
    const TGridOptions opts = Options();
    if (lines) {
        // In the first column of a grid with nodes the bottom line is left out. The base column is
        // tested, so a block that starts in column 0 counts as well.
        if (!(BaseCell(ACol, ARow).X == 0 && HasNodes()) &&
            ((opts.Contains(goHorzLine) && !fixed) || (opts.Contains(goFixedHorzLine) && fixed))) {
            ACanvas->MoveTo(ARect.Left - half + 1, ARect.Bottom - half);
            ACanvas->LineTo(ARect.Right - half + 1, ARect.Bottom - half);
        }
        if ((opts.Contains(goVertLine) && !fixed) || (opts.Contains(goFixedVertLine) && fixed)) {
            ACanvas->MoveTo(ARect.Right - half, ARect.Bottom - half);
            ACanvas->LineTo(ARect.Right - half, ARect.Top - half);
        }
    }

    if (Content) {
        // The text area leaves out the lines just drawn, so that DrawCellText does not write over
        // them.
        TRect inner = ARect;
        if (fixed) {
            inner.Right -= 1;
            inner.Bottom -= 2;
        } else {
            InflateRect(inner, -FGridLineWidth, -FGridLineWidth);
        }
        DrawCellText(ACanvas, ACol, ARow, inner, AState);
    }
    // Must match the SaveState above, under the same condition, or the clip region would stay in
    // force for the cells painted next.
    if (clip)
        ACanvas->RestoreState();
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Pen()->SetStyle(psSolid);
}
