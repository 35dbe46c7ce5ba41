// New shapes of a sheet drawing (its basic tree, comment boxes, filter arrows) and anchors kept
// both in cells and as a rectangle in sheet units.
#include "xlsAdapter/drawing/duzUXlsEscher.h"

#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/drawing/duzUXlsClientData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace {

const char *const SNilDrawingGroup = "DrawingGroup can't be nil";
const char *const SIndexOutOfRange = "Index out of range";

const uint8_t CommentOpt[54] = {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBF, 0x00, 0x08, 0x00, 0x08, 0x00, 0x58, 0x01,
                                0x00, 0x00, 0x00, 0x00, 0x81, 0x01, 0x50, 0x00, 0x00, 0x08, 0x83, 0x01, 0x50, 0x00,
                                0x00, 0x08, 0xBF, 0x01, 0x10, 0x00, 0x11, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00,
                                0x3F, 0x02, 0x03, 0x00, 0x03, 0x00, 0xBF, 0x03, 0x02, 0x00, 0x0A, 0x00};
const uint8_t FilterOpt[24] = {0x7F, 0x00, 0x04, 0x01, 0x04, 0x01, 0xBF, 0x00, 0x08, 0x00, 0x08, 0x00,
                               0xFF, 0x01, 0x00, 0x00, 0x08, 0x00, 0xBF, 0x03, 0x00, 0x00, 0x02, 0x00};

// One axis of a sheet: columns (1/1024 of a width) or rows (1/255 of a height).
struct TAxis
{
    TSheetSizes *Sheet;
    bool Rows;

    int32_t Last() const { return Rows ? MaxAnchorRow : MaxAnchorCol; }
    double Scale() const { return Rows ? 255.0 : 1024.0; }
    int64_t Size(int32_t i) const
    {
        return Rows ? Sheet->GetRowHeight(i, true) : Sheet->GetColWidth(i, true);
    }
    // The first row or column at or after From, before Before, with a size of its own.
    int32_t NextOwn(int32_t From, int32_t Before) const
    {
        return Rows ? Sheet->NextOwnRow(From, Before) : Sheet->NextOwnCol(From, Before);
    }

    // The cells before Cell, summed on from the cells before From (which come to At).
    int64_t Start(int32_t Cell, int32_t From = 0, int64_t At = 0) const
    {
        int64_t p = At;
        for (int32_t i = From; i < Cell;) {
            // Rows and columns with nothing of their own, as most are, go at once.
            const int32_t own = NextOwn(i, Cell);
            // No cell of the run i .. own - 1 has a size of its own, so Size(i) holds for all of
            // them. With rows of 20 and row 4 alone at 30, Start(5) adds 4 * 20 in one step, then
            // 30, and gives 110.
            if (own > i) {
                p += int64_t(own - i) * Size(i);
                i = own;
            } else {
                p += Size(i++);
            }
        }
        return p;
    }
    // The edge of a cell corner: the cells before it (Start) plus the offset's share of its own size.
    int32_t Edge(int64_t Start, int32_t Cell, int32_t Ofs) const
    {
        // nearbyint rounds ties to even.
        const int64_t p = Start + int64_t(std::nearbyint(double(Ofs) * double(Size(Cell)) / Scale()));
        // The sum is kept in 64 bits and pinned to the 32-bit range here, so an edge too far out
        // gives the limit and does not wrap.
        return int32_t(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
    }
    // With columns 100 wide, column 2 at offset 512 lies at 200 + 512 * 100 / 1024 = 250.
    int32_t Pos(int32_t Cell, int32_t Ofs) const { return Edge(Start(Cell), Cell, Ofs); }
    // Both edges of a span; the second corner's cells are summed on from the first's.
    void Span(int32_t Cell1, int32_t Ofs1, int32_t Cell2, int32_t Ofs2, int32_t &x1, int32_t &x2) const
    {
        const int64_t s1 = Start(Cell1);
        x1 = Edge(s1, Cell1, Ofs1);
        // Start only sums forwards, so a second cell that lies before the first is summed from the
        // sheet's beginning.
        x2 = Edge(Cell2 >= Cell1 ? Start(Cell2, Cell1, s1) : Start(Cell2), Cell2, Ofs2);
    }

    // The cell corner at an edge.
    void Cell(int64_t x, uint16_t &Cell, uint16_t &Ofs) const
    {
        // Set first, so that an edge before the sheet gives the very corner of cell 0.
        Cell = 0;
        Ofs = 0;
        if (x < 0)
            return;
        int64_t left = 0;
        int32_t c = 0;
        while (c < Last()) {
            const int32_t own = NextOwn(c, Last());
            if (const int64_t size = own > c ? Size(c) : -1; size >= 0) {
                // Cells c .. own - 1 are all this size: as many as x passes go at once.
                const int64_t passed = size > 0 ? std::min<int64_t>(own - c, (x - left) / size) : own - c;
                // Ten columns of 20 and an x 70 beyond left: 3 are passed, left grows by 60, and
                // the 10 that remain become offset 512 below. Cells of size 0 take no room, so the
                // whole run is passed without a division.
                left += passed * size;
                c += int32_t(passed);
                if (c < own)
                    break;
                continue;
            }
            const int64_t next = left + Size(c);
            // An x right on the border belongs to the next cell, with offset 0; the division for
            // runs above does the same.
            if (x < next)
                break;
            left = next;
            ++c;
        }
        Cell = uint16_t(c);
        const int64_t size = Size(c);
        // An empty cell has no share to express; Ofs stays 0 and the division below is avoided.
        if (size <= 0)
            return;
        const double d = std::nearbyint(double(x - left) / double(size) * Scale());
        // The loop stops at the last cell however large x is, so the rest can exceed that cell's
        // size; the offset then ends at the full cell.
        Ofs = uint16_t(std::min(d, Scale()));
    }
};

// Narrows each value to 16 bits, so the caller must pass cells and offsets that fit.
TClientAnchor AnchorOf(const TImageProperties &p, uint16_t Flag)
{
    TClientAnchor a;
    a.Flag = Flag;
    a.Col1 = uint16_t(p.Col1);
    a.Dx1 = uint16_t(p.dx1);
    a.Row1 = uint16_t(p.Row1);
    a.Dy1 = uint16_t(p.dy1);
    a.Col2 = uint16_t(p.Col2);
    a.Dx2 = uint16_t(p.dx2);
    a.Row2 = uint16_t(p.Row2);
    a.Dy2 = uint16_t(p.dy2);
    return a;
}

// If lo is above hi the result is lo, a case that std::clamp leaves undefined.
int32_t ClampTo(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); }

// Leaves Flag out: two anchors compare equal when their cells and offsets do.
auto Tie(const TClientAnchor &a) { return std::make_tuple(a.Col1, a.Dx1, a.Row1, a.Dy1, a.Col2, a.Dx2, a.Row2, a.Dy2); }

} // namespace

// ---------------------------------------------------------------------------------------------
// TEscherClientAnchorRecord

TEscherClientAnchorRecord *TEscherClientAnchorRecord::CreateFromData(const TClientAnchor &aAnchor,
                                                                     TSheetSizes *sSheet,
                                                                     TEscherContainerRecord *aParent,
                                                                     TEscherDwgCache *aDwgCache,
                                                                     TEscherDwgGroupCache *aDwgGroupCache,
                                                                     const TEscherRecordHeader &aHeader)
{
    TEscherRecordHeader h = aHeader;
    // The flag and eight cell values, 16 bits each, make 18 bytes, whatever size the given header
    // carries.
    h.Size = 18;
    auto *r = new TEscherClientAnchorRecord(h, aParent, aDwgCache, aDwgGroupCache);
    r->SetAnchor(aAnchor, sSheet);
    // Nothing is to be read from a stream, so the record counts as fully loaded.
    r->LoadedDataSize = 18;
    return r;
}

// Cells and rectangle are set together; with an old rectangle, the next RestoreObjectCoords would
// move the shape back.
void TEscherClientAnchorRecord::SetAnchor(const TClientAnchor &aAnchor, TSheetSizes *sSheet)
{
    SetAnchor(aAnchor);
    SaveObjectCoords(sSheet);
}

// Takes the rectangle from the cells, and is to run before row or column sizes change. An anchor
// of behaviour 0 goes by its cells alone and needs no rectangle.
void TEscherClientAnchorRecord::SaveObjectCoords(TSheetSizes *sSheet)
{
    if (!sSheet || Behaviour() == 0)
        return;
    // The rectangle is about to match the cells again, so the note that they moved without it is
    // dropped.
    CellsMoved = false;
    const TClientAnchor a = Anchor();
    const TAxis cols{sSheet, false}, rows{sSheet, true};
    cols.Span(a.Col1, a.Dx1, a.Col2, a.Dx2, SaveRect.x1, SaveRect.x2);
    rows.Span(a.Row1, a.Dy1, a.Row2, a.Dy2, SaveRect.y1, SaveRect.y2);
}

// The counterpart of SaveObjectCoords after sizes have changed: works the cells out again, so that
// the shape keeps its size, and with behaviour 3 its place too.
void TEscherClientAnchorRecord::RestoreObjectCoords(TSheetSizes *dSheet)
{
    if (!dSheet || Behaviour() == 0)
        return;
    // The cells were moved while no sheet was at hand to measure with, so here they are right and
    // the rectangle is out of date.
    if (CellsMoved) {
        SaveObjectCoords(dSheet);
        return;
    }
    TClientAnchor a = Anchor();
    const TAxis cols{dSheet, false}, rows{dSheet, true};
    if (Behaviour() == 3) {
        cols.Cell(SaveRect.x1, a.Col1, a.Dx1);
        rows.Cell(SaveRect.y1, a.Row1, a.Dy1);
        cols.Cell(SaveRect.x2, a.Col2, a.Dx2);
        rows.Cell(SaveRect.y2, a.Row2, a.Dy2);
    } else {
        // The first corner stays in its cell and only the size comes from the rectangle: saved as
        // 100 .. 250 with the first edge now at 300, the second goes to 450. The sum is made in 64
        // bits, as the edges can reach the 32-bit limits.
        cols.Cell(int64_t(cols.Pos(a.Col1, a.Dx1)) + SaveRect.x2 - SaveRect.x1, a.Col2, a.Dx2);
        rows.Cell(int64_t(rows.Pos(a.Row1, a.Dy1)) + SaveRect.y2 - SaveRect.y1, a.Row2, a.Dy2);
    }
    // The form with a sheet would measure the rectangle anew from offsets that have just been
    // rounded, and the error would grow with each change of sizes.
    SetAnchor(a);
}

// Both corners have to lie inside the range; offsets are not looked at. If rows 5 .. 8 go, a shape
// on rows 5 .. 8 may be deleted, while one on 5 .. 9 may not, even if it ends at the top of row 9.
bool TEscherClientAnchorRecord::AllowDelete(int32_t FirstRow, int32_t LastRow, int32_t FirstCol,
                                            int32_t LastCol) const
{
    const TClientAnchor a = Anchor();
    return Behaviour() == 0 && a.Row1 >= FirstRow && a.Row2 <= LastRow && a.Col1 >= FirstCol && a.Col2 <= LastCol;
}

// The range test of AllowDelete, but behaviour 2 passes as well: a shape that moves without
// resizing is still copied with its cells.
bool TEscherClientAnchorRecord::AllowCopy(int32_t FirstRow, int32_t LastRow, int32_t FirstCol, int32_t LastCol) const
{
    const TClientAnchor a = Anchor();
    return (Behaviour() == 0 || Behaviour() == 2) && a.Row1 >= FirstRow && a.Row2 <= LastRow && a.Col1 >= FirstCol
           && a.Col2 <= LastCol;
}

void TEscherClientAnchorRecord::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, TSheetSizes *dSheet,
                                                         bool Forced, const TSheetInfo &SheetInfo,
                                                         int32_t aColCount, int32_t aColPos)
{
    // Rows inserted in another sheet concern formulas only; the anchors here must stay.
    if (SheetInfo.InsSheet != SheetInfo.FormulaSheet)
        return;
    // Forced moves the shape as a whole, whatever its own flag says.
    const int behaviour = Forced ? 2 : Behaviour();
    TClientAnchor a = Anchor();
    if (behaviour == 0) {
        // Each corner moves by itself, so a shape around the insertion stretches: 3 rows inserted
        // at 5 turn rows 4 .. 7 into 4 .. 10.
        const auto move = [](uint16_t &Cell, uint16_t &Ofs, int32_t Pos, int32_t Count, int32_t Max) {
            if (Cell < Pos)
                return;
            if (Cell + Count < Pos)
                Ofs = 0; // its cell was deleted
            // If 3 rows are deleted at 5, row 8 becomes 5 and keeps its offset, while row 6 would
            // become 3 and is raised to 5, where its offset was cleared above.
            Cell = uint16_t(ClampTo(Cell + Count, Pos, Max));
        };
        move(a.Row1, a.Dy1, aRowPos, aRowCount, MaxAnchorRow);
        move(a.Row2, a.Dy2, aRowPos, aRowCount, MaxAnchorRow);
        move(a.Col1, a.Dx1, aColPos, aColCount, MaxAnchorCol);
        move(a.Col2, a.Dx2, aColPos, aColCount, MaxAnchorCol);
        SetAnchor(a);
        return;
    }
    if (behaviour != 3) {
        // The first corner decides and the second follows by the same distance, so an insertion
        // inside the shape moves neither. With 4 rows deleted at 5, rows 6 .. 8 become 5 .. 7: the
        // first can only go up by one, and so does the second.
        const auto move = [](uint16_t &First, uint16_t &Second, int32_t Pos, int32_t Count, int32_t Max) {
            if (First < Pos)
                return;
            const int32_t moved = ClampTo(First + Count, Pos, Max);
            // The lower bound keeps the second corner from coming before the first, the upper one
            // keeps it on the sheet.
            Second = uint16_t(ClampTo(Second + moved - First, moved, Max));
            First = uint16_t(moved);
        };
        move(a.Row1, a.Row2, aRowPos, aRowCount, MaxAnchorRow);
        move(a.Col1, a.Col2, aColPos, aColCount, MaxAnchorCol);
        // Without sizes the rectangle cannot follow, so the next restore has to take it from the
        // cells. The comparison needs the old anchor and must come before SetAnchor.
        if (!dSheet && Tie(a) != Tie(Anchor()))
            CellsMoved = true;
        SetAnchor(a);
    }
    // For behaviour 3 this is the only step: the cells are found again under the unchanged
    // rectangle. Without a sheet it does nothing.
    RestoreObjectCoords(dSheet);
}

void TEscherOPTRecord::SetAnchor(const TClientAnchor &aAnchor, TSheetSizes *sSheet)
{
    // A shape without an anchor is left as it is.
    if (TEscherClientAnchorRecord *a = RootAnchor())
        a->SetAnchor(aAnchor, sSheet);
}

// ---------------------------------------------------------------------------------------------
// TDrawing: new shapes

void TDrawing::ResetIndex()
{
    // The index describes one tree only, so the object ids and the pointers to its main records
    // start afresh before another tree is built or loaded.
    FRecordCache.MaxObjId = 0;
    FRecordCache.Dg = nullptr;
    FRecordCache.Patriarch = nullptr;
    FRecordCache.Solver = nullptr;
    FreeCaches();
    CreateCaches();
}

void TDrawing::CreateBasicDrawing()
{
    Assert(FDrawingGroup != nullptr && FDrawingGroup->RecordCache()->Dgg != nullptr, SNilDrawingGroup);
    // The old records have to leave while the index still describes them; only then is it reset.
    Clear();
    ResetIndex();
    TEscherDwgCache *dwg = &FRecordCache;
    TEscherDwgGroupCache *grp = FDrawingGroup->RecordCache();
    FDgContainer = new TEscherContainerRecord(TEscherRecordHeader{0x000F, MsofbtDgContainer, 0}, nullptr, dwg, grp);
    uint32_t dgId = 0, firstId = 0;
    // The drawing id and the first shape id come from the group's Dgg, which serves all sheets of
    // the workbook, so that drawings do not share ids.
    grp->Dgg->GetNewDgIdAndCluster(dgId, firstId);
    FDgContainer->AddChild(TEscherDgRecord::CreateFromData(0, FDgContainer, dwg, grp, firstId, dgId));
    auto *patriarch =
        new TEscherSpgrContainerRecord(TEscherRecordHeader{0x000F, MsofbtSpgrContainer, 0}, FDgContainer, dwg, grp);
    FDgContainer->AddChild(patriarch);
    auto *group = new TEscherSpContainerRecord(TEscherRecordHeader{0x000F, MsofbtSpContainer, 0}, patriarch, dwg, grp);
    patriarch->AddChild(group);
    const uint8_t rect[16] = {};
    group->AddChild(CreateEscherFromData<TEscherDataRecord>(0x0001, MsofbtSpgr, rect, 16, group, dwg, grp));
    // Takes its id from the Dg record, which therefore has to be made first; NewShape goes on from
    // the same counter.
    group->AddChild(TEscherSPRecord::CreateFromData(0x0002, group, dwg, grp, 0x5, uint32_t(FRecordCache.Dg->IncMaxShapeId())));
}

// Keeps a tree that is already there. One without a patriarch is refused, because new shapes are
// hung into it.
void TDrawing::EnsureBasicDrawing()
{
    if (!FDgContainer || !FRecordCache.Anchor)
        CreateBasicDrawing();
    if (!FRecordCache.Patriarch)
        ErrLoadingEscher();
}

// The patriarch is named as parent but does not hold the shape yet, so the caller owns it and must
// add or free it.
TEscherSpContainerRecord *TDrawing::NewShape(uint16_t SpPre)
{
    TEscherDwgCache *dwg = &FRecordCache;
    TEscherDwgGroupCache *grp = FDrawingGroup->RecordCache();
    if (!FRecordCache.Dg)
        ErrLoadingEscher();
    auto shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader{0x000F, MsofbtSpContainer, 0},
                                                            FRecordCache.Patriarch, dwg, grp);
    const uint32_t id = uint32_t(FRecordCache.Dg->IncMaxShapeId());
    shape->AddChild(TEscherSPRecord::CreateFromData(SpPre, shape.get(), dwg, grp, 0xA00, id));
    return shape.release();
}

TEscherClientDataRecord *TDrawing::AddAnchorAndObj(TEscherSpContainerRecord *Shape, const TClientAnchor &aAnchor,
                                                   TSheetSizes *sSheet, DUzObj *Obj)
{
    std::unique_ptr<DUzObj> obj(Obj);
    TEscherDwgCache *dwg = &FRecordCache;
    TEscherDwgGroupCache *grp = FDrawingGroup->RecordCache();
    Shape->AddChild(TEscherClientAnchorRecord::CreateFromData(aAnchor, sSheet, Shape, dwg, grp,
                                                              TEscherRecordHeader{0, MsofbtClientAnchor, 18}));
    auto *data = new TEscherClientDataRecord(TEscherRecordHeader{0, MsofbtClientData, 0}, Shape, dwg, grp);
    // Added before it gets its object, so that the shape already owns the record if the assignment
    // throws.
    Shape->AddChild(data);
    data->AssignClientData(obj.release());
    return data;
}

void TDrawing::DeleteRoot(TEscherRecord *aRecord)
{
    TEscherSpgrContainerRecord *patriarch = FRecordCache.Patriarch;
    TEscherRecord *root = aRecord ? aRecord->FindRoot() : nullptr;
    // Only a direct child of the patriarch can be removed from its list; a record found elsewhere
    // means a tree that does not hold together.
    if (!patriarch || !root || root->Parent() != patriarch)
        ErrLoadingEscher();
    patriarch->ContainedRecords()->Remove(root); // frees it
}

TEscherClientDataRecord *TDrawing::AddNewComment(const TImageProperties &Properties, TSheetSizes *sSheet)
{
    Assert(FDrawingGroup != nullptr, SNilDrawingGroup);
    // Has to precede EnsureBasicDrawing, which asserts that the group has a Dgg when it makes a
    // new tree.
    FDrawingGroup->EnsureDwgGroup();
    EnsureBasicDrawing();
    TEscherDwgCache *dwg = &FRecordCache;
    TEscherDwgGroupCache *grp = FDrawingGroup->RecordCache();
    std::unique_ptr<TEscherSpContainerRecord> shape(NewShape(0xCA2));
    shape->AddChild(CreateEscherFromData<TEscherOPTRecord>(0x0093, MsofbtOPT, CommentOpt, sizeof CommentOpt,
                                                           shape.get(), dwg, grp));
    // Flag 3 keeps the box from moving with the cells by itself. The new object takes its id from
    // MaxObjId.
    TEscherClientDataRecord *data =
        AddAnchorAndObj(shape.get(), AnchorOf(Properties, 3), sSheet, DUzObj::CreateEmptyNote(FRecordCache.MaxObjId));
    auto *box = new TEscherClientTextBoxRecord(TEscherRecordHeader{0, MsofbtClientTextbox, 0}, shape.get(), dwg, grp);
    shape->AddChild(box);
    box->AssignClientData(TTXO::CreateFromData());
    // Last, so that a throw in an earlier step frees the unfinished shape and the drawing never
    // shows it. The returned record stays the property of the shape.
    FRecordCache.Patriarch->AddChild(shape.release());
    return data;
}

void TDrawing::AddAutoFilter(int32_t Row, int32_t Col1, TSheetSizes *sSheet, int32_t Col2)
{
    for (int32_t col = Col1; col <= Col2; ++col) {
        Assert(FDrawingGroup != nullptr, SNilDrawingGroup);
        // Inside the loop, so that an empty range, with Col2 below Col1, creates nothing at all.
        // Later rounds find everything in place.
        FDrawingGroup->EnsureDwgGroup();
        EnsureBasicDrawing();
        TEscherDwgCache *dwg = &FRecordCache;
        TEscherDwgGroupCache *grp = FDrawingGroup->RecordCache();
        std::unique_ptr<TEscherSpContainerRecord> shape(NewShape(0xC92));
        shape->AddChild(CreateEscherFromData<TEscherOPTRecord>(0x0043, MsofbtOPT, FilterOpt, sizeof FilterOpt,
                                                               shape.get(), dwg, grp));
        TImageProperties cell;
        cell.Col1 = col;
        cell.Row1 = Row;
        // The arrow's frame covers one cell, from its own corner to the corner of the next column
        // and row.
        cell.Col2 = col + 1;
        cell.Row2 = std::min(Row + 1, MaxAnchorRow); // a filter in the last row must not wrap to row 0
        AddAnchorAndObj(shape.get(), AnchorOf(cell, 1), sSheet, DUzObj::CreateEmptyAutoFilter(FRecordCache.MaxObjId));
        FRecordCache.Patriarch->AddChild(shape.release());
    }
}

void TDrawing::RemoveAutoFilter()
{
    if (!FRecordCache.Obj)
        return;
    if (!FRecordCache.Patriarch)
        ErrLoadingEscher();
    // Deleting a top-level shape can take several objects out of this list, as with a group. Going
    // backwards leaves the lower indexes valid, and the test below skips those that are now past
    // the end.
    for (int i = FRecordCache.Obj->Count() - 1; i >= 0; --i) {
        if (i >= FRecordCache.Obj->Count())
            continue;
        // Null both for a record without client data and for client data of another type; neither
        // is an arrow.
        auto *obj = dynamic_cast<DUzObj *>(FRecordCache.Obj->Items(i)->ClientData());
        if (obj && obj->IsAutoFilter())
            DeleteRoot(FRecordCache.Obj->Items(i));
    }
}

// To be called before row or column sizes change, with RestoreObjectCoords afterwards; a drawing
// without a tree has nothing to save.
void TDrawing::SaveObjectCoords(TSheetSizes *sSheet)
{
    if (!FRecordCache.Patriarch || !FRecordCache.Anchor)
        return;
    for (int i = 0; i < FRecordCache.Anchor->Count(); ++i)
        FRecordCache.Anchor->Items(i)->SaveObjectCoords(sSheet);
}

void TDrawing::RestoreObjectCoords(TSheetSizes *dSheet)
{
    if (!FRecordCache.Patriarch || !FRecordCache.Anchor)
        return;
    for (int i = 0; i < FRecordCache.Anchor->Count(); ++i)
        FRecordCache.Anchor->Items(i)->RestoreObjectCoords(dSheet);
}

TEscherClientDataRecord *TDrawing::FindObjId(uint16_t ObjId)
{
    if (!FRecordCache.Obj)
        return nullptr;
    for (int i = 0; i < FRecordCache.Obj->Count(); ++i) {
        TEscherClientDataRecord *r = FRecordCache.Obj->Items(i);
        // An object without an id reports 0, so a search for 0 can find one of those.
        if (r->ClientData() && r->ClientData()->Id() == ObjId)
            return r;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TDrawing: pictures by index

const std::vector<TEscherOPTRecord *> &TDrawing::Pictures() const
{
    const TEscherOPTCache *blips = FRecordCache.Blip;
    // Only a change of the list changes the pictures: a shape has its client data before the
    // pictures are asked for.
    const uint64_t at = blips ? blips->Changes() : UINT64_MAX - 1;
    // FPicturesAt starts at UINT64_MAX and a missing list counts as one less, so the first call
    // always works the vector out, even when there is no list.
    if (at != FPicturesAt) {
        FPictures.clear();
        for (int i = 0; blips && i < blips->Count(); ++i)
            if (TEscherOPTRecord *opt = blips->Items(i); !IsCommentShape(opt->Parent()))
                FPictures.push_back(opt);
        // The pointers kept here are not owned and hold until the list changes again, so a caller
        // should not keep the returned reference across an edit.
        FPicturesAt = at;
    }
    return FPictures;
}

int32_t TDrawing::DrawingCount() const { return int32_t(Pictures().size()); }

TEscherOPTRecord *TDrawing::Picture(int32_t Index)
{
    // DrawingCount brings the vector up to date before the index is checked. The index skips
    // comment boxes, so it is not a position in FBlips.
    Assert(Index >= 0 && Index < DrawingCount(), SIndexOutOfRange);
    return Pictures()[size_t(Index)];
}

void TDrawing::GetDrawingFromStream(int32_t Index, TStream *Data, TXlsImgTypes &DataType)
{
    Picture(Index)->GetImageFromStream(Data, DataType);
}

QString TDrawing::GetDrawingName(int32_t Index) { return Picture(Index)->ShapeName(); }

int32_t TDrawing::GetDrawingRow(int32_t Index) { return Picture(Index)->Row(); }

TClientAnchor TDrawing::GetAnchor(int32_t Index) { return Picture(Index)->GetAnchor(); }

void TDrawing::SetAnchor(int32_t Index, const TClientAnchor &aAnchor, TSheetSizes *sSheet)
{
    Picture(Index)->SetAnchor(aAnchor, sSheet);
}

void TDrawing::AssignDrawing(int32_t Index, const QByteArray &Data, TXlsImgTypes DataType)
{
    if (Data.isEmpty())
        ClearImage(Index);
    else
        Picture(Index)->ReplaceImg(Data, DataType);
}

// The shape, its anchor and its index remain; only the picture shown is exchanged for the empty
// bitmap.
void TDrawing::ClearImage(int32_t Index) { Picture(Index)->ReplaceImg(EmptyBmp(), xli_Bmp); }

void TDrawing::DeleteImage(int32_t Index)
{
    if (!FRecordCache.Blip)
        return;
    if (!FRecordCache.Patriarch)
        ErrLoadingEscher();
    // Frees the whole top-level shape, and later pictures move up: after deleting 1 of 0, 1, 2,
    // the former 2 answers to index 1.
    DeleteRoot(Picture(Index));
}

void TDrawing::AddImage(const QByteArray &Data, TXlsImgTypes DataType, TSheetSizes *sSheet, TWbAnchorType AnchorType,
                        const TImageProperties &Properties)
{
    QByteArray picture = Data;
    if (picture.isEmpty()) {
        picture = EmptyBmp();
        // The type has to change with the data, or the empty bitmap would be stored as the kind
        // the caller named.
        DataType = xli_Bmp;
    }
    Assert(FDrawingGroup != nullptr, SNilDrawingGroup);
    TEscherDwgGroupCache *grp = FDrawingGroup->RecordCache();
    // A picture the store refuses must leave the sheet as it was, without even a new tree.
    CheckBlipKind(DataType, grp);
    EnsureBasicDrawing();
    TEscherDwgCache *dwg = &FRecordCache;
    std::unique_ptr<TEscherSpContainerRecord> shape(NewShape(0x4B2));
    shape->AddChild(
        TEscherOPTRecord::CreateFromDataImg(picture, shape.get(), dwg, grp, Properties.FileName, DataType));
    // The flags that the anchor's behaviour tests tell apart: 2 moves without resizing, 3 stays in
    // place, and 0, the default, moves and sizes with the cells.
    const uint16_t flag = AnchorType == at_MoveAndDontResize ? 2 : AnchorType == at_DontMoveAndDontResize ? 3 : 0;
    AddAnchorAndObj(shape.get(), AnchorOf(Properties, flag), sSheet, DUzObj::CreateEmptyImg(FRecordCache.MaxObjId));
    // The shape joins the drawing only once it is complete; until then a throw frees it.
    FRecordCache.Patriarch->AddChild(shape.release());
}
