/*
 * Connects the grid to OLE drag and drop, both as the place a drag starts from and as the place it
 * lands. OleDragStart asks the event handlers, shows a picture of the cells, waits in the drag
 * until it ends and then clears the source after a move. The drop target turns screen points into
 * cells, asks the handlers and stores the data. When a drag lands on its own grid, the drop
 * happens inside OleDragStart: the target notes the written cells in FOleDroppedOnSelf and
 * FOleDroppedRect, and ClearDraggedSource spares them. Column drags go through DropCol instead and
 * clear nothing.
 */
#include "grid/interaction/input/ProGridDragDrop.h"
#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/os/DragDrop.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridButton.h"
#include "grid/core/base/ProGridCompanions.h"
#include "grid/core/base/ProGridOptions.h"
#include "grid/interaction/input/GridReset.h"
#include <algorithm>

namespace {

// Both rectangles include their last column and row, so sharing a single one is enough: columns 1
// to 3 and 3 to 5 overlap when their rows do too.
bool overlaps(const TGridRect &A, const TGridRect &B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

} // namespace

// ---- Settings ------------------------------------------------------------------------------------

void TDragDropSettings::SetOleDropTarget(bool Value)
{
    // The value is stored in the designer too, but the window is registered as a target only in
    // the running program.
    FOleDropTarget = Value;
    if (FGrid && !FGrid->ComponentState().Contains(csDesigning))
        FGrid->SetOleDropTarget(Value);
}

void TDragDropSettings::SetOleDropRTF(bool Value)
{
    SetRTFDragDrop(Value);
    FOleDropRTF = Value;
}

void TProStringGrid::SetOleDropTarget(bool Value)
{
    if (Value) {
        // A second registration would fail and leave the first one standing unrevokable.
        if (FOleDropTargetAssigned)
            return;
        auto target = std::make_shared<TGridDropTarget>(this);
        // The flag follows the result of the registration. After a failure it stays false, no
        // target is kept, and a later call tries again.
        FOleDropTargetAssigned = RegisterDragDrop(Handle(), target) == S_OK;
        if (FOleDropTargetAssigned)
            FGridDropTarget = target;
    } else if (FOleDropTargetAssigned) {
        // The target object itself is kept; the flag, not the pointer, tells whether the window is
        // registered.
        RevokeDragDrop(Handle());
        FOleDropTargetAssigned = false;
    }
}

void TProStringGrid::ApplyOleAcceptSettings()
{
    // Before the first successful registration there is no target to receive the settings. They
    // remain in FDragDropSettings, and this method has to run again once a target exists.
    if (!FGridDropTarget)
        return;
    FGridDropTarget->SetAcceptText(FDragDropSettings->OleAcceptText());
    FGridDropTarget->SetAcceptFiles(FDragDropSettings->OleAcceptFiles());
    FGridDropTarget->SetAcceptURLs(FDragDropSettings->OleAcceptURLs());
}

// Notes a column that is dragged in from a list box. DropCol looks ACol up in the column order, so
// it is a real column, and sets FOleDragCol back to -1 once the column has landed.
void TProStringGrid::OleColumnDragStart(int ACol, int AIndex, TListBox *AList)
{
    FOleDragCol = ACol;
    FOleDragIndex = AIndex;
    FOleDragList = AList;
}

// ---- Starting a drag -----------------------------------------------------------------------------

void TProStringGrid::OleDragStart(int ACol, int ARow)
{
    FSelectionClick = false;
    bool allow = true;
    // Events and cell texts use the real column C, while the geometry further down uses the
    // displayed ACol.
    const int C = RealColIndex(ACol);
    TDragDropSettings *dd = FDragDropSettings.get();
    const bool fromHeader = ARow < FixedRows();
    // With columns only, a drag from below the fixed rows is refused without asking the handler.
    if (dd->OleColumnsOnly() && !fromHeader)
        allow = false;
    else if (OnOleDrag)
        OnOleDrag(this, ARow, C, GetCellEx(C, ARow), allow);
    if (!allow)
        return;

    auto source = std::make_shared<TGridDropSource>(this);
    if (OnOleDragStart)
        OnOleDragStart(this, ARow, C);
    const TPoint P = GetCursorPos();
    StartBlockFocus();
    const bool colDrag = fromHeader && dd->OleColumnDragDrop();
    if (dd->ShowCells() && !MoveForm) {
        // TopRow plus the visible count is the row after the last fully visible one, so a partly
        // visible row is included: top row 5 with 10 visible rows gives 15, limited to the last
        // row of the grid.
        const int lastRow = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
        TGridRect r = Selection();
        if (colDrag) {
            r = GridRect(ACol, 0, ACol, lastRow);
        } else {
            // The selection is cut down to what is on screen, since only that can be pictured. If
            // it is scrolled out completely, an edge passes its opposite and the test below leaves
            // the drag without a picture.
            r.Top = std::max(r.Top, TopRow());
            r.Bottom = std::min(r.Bottom, lastRow);
            r.Left = std::max(r.Left, LeftCol());
            r.Right = std::min(r.Right, std::min(ColCount() - 1, LeftCol() + VisibleColCount()));
        }
        if (r.Left <= r.Right && r.Top <= r.Bottom) {
            MoveForm = SelectionToForm(r);
            // Right to left, the picture's right edge lies the width of column 0 beyond the
            // pointer: pointer at 500, column 0 of 40 and a picture of 200 give a left edge of 340
            // and a right edge of 540.
            const int x = BiDiMode() == bdRightToLeft ? P.X + ColWidths(0) - MoveForm->Width() : P.X;
            MoveForm->SetBounds(x, P.Y, MoveForm->Width(), MoveForm->Height());
            MoveForm->SetVisible(true);
        }
    }
    // Whatever ends the drag, its picture goes with it.
    TOnExit image([this] {
        // TGridDropSource::DragDropStop may have deleted the form already. It sets MoveForm to
        // null, so this delete then does nothing.
        delete MoveForm;
        MoveForm = nullptr;
    });

    uint32_t effect = DROPEFFECT_NONE;
    if (colDrag) {
        if (!dd->ShowCells() && MoveButton) {
            MoveButton->SetCaption(GetCellEx(C, 0));
            MoveButton->SetBounds(P.X, P.Y, ColWidths(ACol), RowHeights(0));
            MoveButton->SetVisible(true);
        }
        // The call returns when the drag has ended. A cancelled drag raises no stop event, but the
        // button and the arrows are hidden in either case.
        const HRESULT r = BeginColumnDragDrop(source, C, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
        if (r != DRAGDROP_S_CANCEL && OnOleDragStop)
            OnOleDragStop(this, int(effect));
        for (TControl *c : std::initializer_list<TControl *>{MoveButton, ArwD, ArwU})
            if (c)
                c->SetVisible(false);
        return;
    }

    // The selection is copied because a drop on this grid selects the new cells, while the
    // clean-up afterwards needs the old ones. DropText also moves this copy when it inserts rows.
    FDropSelection = Selection();
    std::unique_ptr<TMemoryStream> cells;
    // The binary copy is what DropStream reads on the other side. Without AllowFmtClipboard the
    // pointer stays null and only text is offered.
    if (FNavigation->AllowFmtClipboard()) {
        cells = std::make_unique<TMemoryStream>();
        const TGridRect &s = FDropSelection;
        SaveRectToBinStream(TRect(s.Left, s.Top, s.Right, s.Bottom), cells.get());
    }
    // Both flags must be set before the drag begins, as the drop runs inside the call below. The
    // guard resets FOleDragging even after an exception; left set, it would make a later drop from
    // elsewhere look like the grid's own.
    FOleDroppedOnSelf = false;
    FOleDragging = true;
    HRESULT r;
    {
        TOnExit dragging([this] { FOleDragging = false; });
        r = BeginTextDragDrop(source, SelectedText(), GetCellEx(C, ARow), cells.get(),
                              DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
    }
    if (r == DRAGDROP_S_CANCEL)
        return;
    // Only a move takes the cells away. With OleCopyAlways the source stays even then.
    if (effect == DROPEFFECT_MOVE && !dd->OleCopyAlways())
        ClearDraggedSource();
    if (OnOleDragStop)
        OnOleDragStop(this, int(effect));
}

void TProStringGrid::ClearDraggedSource()
{
    const bool disjunct = FMouseActions->DisjunctRowSelect();
    const bool removeRows = Options().Contains(goRowSelect) && FDragDropSettings->OleRemoveRows();
    const TGridRect R = FDropSelection;
    // When the drop landed elsewhere, the whole source goes: as rows if the grid selects rows and
    // OleRemoveRows is set, otherwise by emptying the cells.
    if (!FOleDroppedOnSelf) {
        if (removeRows) {
            if (disjunct) {
                RemoveSelectedRows();
            } else {
                TGridUpdateLock update(this);
                // Rows are deleted from the bottom up (6, 5, 4 for a selection of 4 to 6), because
                // each deletion shifts the rows below it.
                for (int r = std::min(R.Bottom, RowCount() - 1); r >= R.Top; --r)
                    FreeAndDeleteRows(r, 1);
            }
        } else if (disjunct) {
            ClearSelection();
        } else {
            ClearRect(R.Left, R.Top, R.Right, R.Bottom);
        }
        return;
    }
    // The drop landed on this grid: what it wrote there stays.
    const TGridRect D = FOleDroppedRect;
    auto dropped = [&D](int ARow) { return ARow >= D.Top && ARow <= D.Bottom; };
    TGridUpdateLock update(this);
    if (removeRows) {
        // Going upwards keeps the numbers in R, D and the row flags right for the rows still to be
        // visited. With source rows 3 to 6 and dropped rows 5 to 8, only 4 and 3 are deleted.
        // Fixed rows and footers are outside the loop.
        for (int r = RowCount() - FFixedFooters - 1; r >= FixedRows(); --r) {
            const bool source = disjunct ? RowSelect(RowSelectFlagIndex(r)) : r >= R.Top && r <= R.Bottom;
            if (source && !dropped(r))
                FreeAndDeleteRows(r, 1);
        }
        if (disjunct)
            ClearRowSelect();
        return;
    }
    // Clears A except where D covers it, in up to four strips: above and below at full width, then
    // left and right within the shared rows. For A with columns 1 to 4 and rows 2 to 6, and D with
    // columns 3 to 6 and rows 4 to 9, it clears rows 2 to 3 across columns 1 to 4, then rows 4 to
    // 6 in columns 1 to 2.
    auto clearOutside = [this, &D](const TGridRect &A) {
        if (!overlaps(A, D)) {
            ClearRect(A.Left, A.Top, A.Right, A.Bottom);
            return;
        }
        if (A.Top < D.Top)
            ClearRect(A.Left, A.Top, A.Right, D.Top - 1);
        if (A.Bottom > D.Bottom)
            ClearRect(A.Left, D.Bottom + 1, A.Right, A.Bottom);
        const int t = std::max(A.Top, D.Top), b = std::min(A.Bottom, D.Bottom);
        if (A.Left < D.Left)
            ClearRect(A.Left, t, D.Left - 1, b);
        if (A.Right > D.Right)
            ClearRect(D.Right + 1, t, A.Right, b);
    };
    if (disjunct) {
        // Selected rows need not be adjacent, so each is treated as a rectangle of its own, one
        // row high and as wide as the grid.
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (RowSelect(RowSelectFlagIndex(r)))
                clearOutside(GridRect(0, r, ColCount() - 1, r));
    } else {
        clearOutside(R);
    }
}

// ---- Drop target ---------------------------------------------------------------------------------

TGridDropTarget::TGridDropTarget(TProStringGrid *AGrid) : FGrid(AGrid) {}

// Deleting the scratch grid through its unique_ptr needs the complete TProStringGrid type, which
// this file includes.
TGridDropTarget::~TGridDropTarget() = default;

TProStringGrid &TGridDropTarget::ScratchGrid()
{
    // The scratch grid is made at the first stream drop and then reused. Its initial counts are
    // noted before anything is read into it, because EmptyScratchGrid returns it to them.
    if (!FScratch) {
        FScratch = std::make_unique<TProStringGrid>(nullptr);
        FScratchCols = FScratch->ColCount();
        FScratchRows = FScratch->RowCount();
        FScratchFixedCols = FScratch->FixedCols();
        FScratchFixedRows = FScratch->FixedRows();
    }
    return *FScratch;
}

void TGridDropTarget::EmptyScratchGrid()
{
    // Back to a new grid's cells, counts and sizes; every cell stored by the read goes.
    if (FScratch)
        ResetGridTo(*FScratch, FScratchCols, FScratchRows, FScratchFixedCols, FScratchFixedRows);
}

void TGridDropTarget::HideArrows(bool Up, bool Down, bool Left, bool Button)
{
    TProStringGrid *g = FGrid;
    // A control that has not been created is skipped.
    const std::pair<bool, TControl *> items[] = {{Up, g->ArwU}, {Down, g->ArwD}, {Left, g->ArwL}, {Button, g->MoveButton}};
    for (const auto &[hide, c] : items)
        if (hide && c)
            c->SetVisible(false);
}

void TGridDropTarget::DropText(TPoint Pt, const QString &S)
{
    TProStringGrid *g = FGrid;
    TDragDropSettings *dd = g->DragDropSettings();
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    bool allow = true;
    TPoint size;
    TProStringGrid::CountClipboardCells(S, size);
    // The arithmetic below takes size.X as the number of columns but size.Y as one less than the
    // number of rows. For a text of 2 columns and 3 rows, rows is 2: three rows are inserted and
    // the block ends at ARow + 2.
    const int cols = size.X, rows = size.Y;
    const bool rowSelect = g->Options().Contains(goRowSelect);
    // In row selection the pointer's column does not matter: the text starts at column 0 or at the
    // first column that is not fixed.
    if (rowSelect)
        ACol = dd->OleEntireRows() ? 0 : g->FixedCols();
    if (g->OnOleDrop)
        g->OnOleDrop(g, ARow, ACol, S, allow);
    // If the drop is refused, OnOleDropped still fires and reports the current selection.
    TGridRect dropped = g->Selection();
    if (allow && ACol >= 0 && ARow >= 0) {
        // A grid that holds nothing but its header row takes the text just below it; DragMouseMove
        // points its arrow at the same row.
        if (ARow == 0 && g->FixedRowAlways() && g->RowCount() == 1)
            ARow = 1;
        if (dd->OleInsertRows()) {
            // Rows go in above the cells a drag from this grid took: they move down with them, or
            // the block grows when the rows go into it. Without inserted rows nothing moves.
            TGridRect R = g->FDropSelection;
            const int added = rows + 1;
            // Two rows inserted at row 3 turn a source of rows 5 to 6 into 7 to 8, and a source of
            // rows 2 to 4 into 2 to 6. ClearDraggedSource later relies on these adjusted numbers.
            if (dd->OleRemoveRows() && R.Top >= ARow) {
                R.Top += added;
                R.Bottom += added;
            } else if (dd->OleRemoveRows() && R.Bottom >= ARow) {
                R.Bottom += added;
            }
            g->FDropSelection = R;
            // The top row is read before the insertion and set again after it, one row further if
            // the grid was already scrolled.
            int top = g->TopRow();
            if (top > g->FixedRows())
                ++top;
            // The disjunct row selection follows the inserted rows.
            g->InsertRows(ARow, added, true);
            if (top > 0)
                g->SetTopRow(std::min(top, g->RowCount() - 1));
        }
        int lines = 0, fields = 0;
        g->PasteTextAt(ACol, ARow, lines, fields, S);
        // The text may begin in a fixed column, but the selection set below starts at the first
        // column that is not fixed.
        if (ACol < g->FixedCols())
            ACol = g->FixedCols();
        const int right = rowSelect ? ACol + cols - g->FixedCols() : ACol + cols - 1;
        dropped = GridRect(ACol, ARow, std::clamp(right, ACol, g->ColCount() - 1),
                           std::clamp(ARow + rows, ARow, g->RowCount() - 1));
        if (ACol < g->ColCount() && ARow < g->RowCount())
            g->SetSelection(dropped);
        if (g->FOleDragging) {
            g->FOleDroppedOnSelf = true;
            g->FOleDroppedRect = dropped;
        }
    }
    HideArrows(false, true, true, true);
    if (g->OnOleDropped)
        g->OnOleDropped(g, dropped);
}

// Puts the whole of S into the one cell under the pointer, without splitting it at tabs or line
// ends as DropText's paste does. URL only decides which event is asked.
void TGridDropTarget::DropIntoCell(TPoint Pt, const QString &S, bool URL)
{
    TProStringGrid *g = FGrid;
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    bool allow = true;
    const auto &ask = URL ? g->OnOleDropURL : g->OnOleDrop;
    if (ask)
        ask(g, ARow, ACol, S, allow);
    if (allow && ACol >= 0 && ARow >= 0) {
        g->SetCellEx(ACol, ARow, S);
        if (g->FOleDragging) {
            g->FOleDroppedOnSelf = true;
            g->FOleDroppedRect = GridRect(ACol, ARow, ACol, ARow);
        }
    }
    HideArrows(false, true, true, false);
}

void TGridDropTarget::DropRTF(TPoint Pt, const QString &S) { DropIntoCell(Pt, S, false); }

void TGridDropTarget::DropURL(TPoint Pt, const QString &S) { DropIntoCell(Pt, S, true); }

void TGridDropTarget::DropStream(TPoint Pt, TMemoryStream *Stream)
{
    TProStringGrid *g = FGrid;
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    bool loaded = false;
    if (ACol >= 0 && ARow >= 0) {
        // Read once aside: cells this grid cannot read leave it as it was.
        bool readable = true;
        // The first read goes into the scratch grid. The guard empties that grid even when the
        // read throws, so no cells linger until the next drop. An unreadable stream ends quietly,
        // without a change or an event.
        try {
            TProStringGrid &scratch = ScratchGrid();
            const TOnExit empty([this] { EmptyScratchGrid(); });
            Stream->SetPosition(0);
            scratch.LoadAtPointFromBinStream(TPoint(0, 0), Stream);
        } catch (const Exception &) {
            readable = false;
        }
        if (readable) {
            // The trial read has moved the stream's position, so the real one has to start from
            // the beginning again.
            Stream->SetPosition(0);
            g->LoadAtPointFromBinStream(TPoint(ACol, ARow), Stream);
            loaded = true;
        }
    }
    HideArrows(false, true, true, true);
    if (loaded && g->FOleDragging) {
        // Cells from this grid's own drag: as large as the selection it took.
        const TGridRect &s = g->FDropSelection;
        // The size comes from the dragged selection: columns 2 to 4 and rows 1 to 2 dropped at
        // column 5, row 7 cover columns 5 to 7 and rows 7 to 8.
        g->FOleDroppedOnSelf = true;
        g->FOleDroppedRect = GridRect(ACol, ARow, ACol + s.Right - s.Left, ARow + s.Bottom - s.Top);
    }
    if (loaded && g->OnOleDropped)
        g->OnOleDropped(g, g->Selection());
}

void TGridDropTarget::LoadDroppedFile(const QString &FileName, bool Workbook, bool &Allow)
{
    TProStringGrid *g = FGrid;
    // A file replaces the grid's content rather than a cell, so the handler gets -1 for row and
    // column. Allow is a reference: a refusal here also reaches DropFiles and stops its next test.
    if (g->OnOleDrop)
        g->OnOleDrop(g, -1, -1, FileName, Allow);
    if (!Allow)
        return;
    try {
        if (Workbook)
            g->LoadFromXLS(FileName);
        else
            g->LoadFromCSV(FileName, -1);
    } catch (const Exception &E) {
        // The drop is done with when this returns: the message is the loader's own.
        if (Application)
            Application->ShowException(E);
    }
}

void TGridDropTarget::DropFiles(TPoint Pt, TStringList *Files)
{
    TProStringGrid *g = FGrid;
    // Several files at once are ignored; only the arrows are hidden.
    if (Files && Files->Count() == 1) {
        const QString name = Files->Strings(0);
        int ACol = -1, ARow = -1;
        g->ScreenToCell(Pt, ACol, ARow);
        bool allow = true;
        if (g->OnOleDropFile)
            g->OnOleDropFile(g, ARow, ACol, name, allow);
        // Upper case makes the test independent of how the name is written, and searching for a
        // part of it lets ".XLS" match .xlsx as well.
        const QString upper = name.toUpper();
        if (allow && upper.contains(QStringLiteral(".CSV")))
            LoadDroppedFile(name, false, allow);
        if (allow && upper.contains(QStringLiteral(".XLS")))
            LoadDroppedFile(name, true, allow);
    }
    HideArrows(false, true, true, false);
}

void TGridDropTarget::DropCol(TPoint Pt, int Col)
{
    TProStringGrid *g = FGrid;
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    // ColCount stands for the place behind the last column. A column from a list is then unhidden
    // without being moved, while a reordered one goes to the last position.
    if (ACol == -1)
        ACol = g->ColCount();
    if (DropFormats().Contains(dfCol))
        HideArrows(true, true, false, true);
    auto moveForced = [g](int From, int To) {
        // The move needs EnhRowColMove switched on; the guard restores the user's setting even if
        // MoveColumn throws.
        const bool enh = g->EnhRowColMove();
        g->SetEnhRowColMove(true);
        TOnExit restore([g, enh] { g->SetEnhRowColMove(enh); });
        g->MoveColumn(From, To);
    };
    if (g->FOleDragCol != -1) {
        // The index was noted when the drag began, so it is checked against the list as it is now.
        if (g->FOleDragList && g->FOleDragIndex >= 0 && g->FOleDragIndex < g->FOleDragList->Items()->Count())
            g->FOleDragList->Items()->Delete(g->FOleDragIndex);
        // Finds the position k at which the dragged real column stands in the column order;
        // unhiding and the move both start from it.
        int k = 0;
        TIntList *order = g->ColumnOrder();
        for (int i = 0; i < order->Count(); ++i)
            if (order->GetInteger(i) == g->FOleDragCol) {
                k = i;
                break;
            }
        g->UnHideColumn(k);
        if (ACol >= 0) {
            // The displayed index is worked out only after unhiding, which changes the displayed
            // columns.
            const int from = g->DisplColIndex(k);
            if (from >= 0 && from < g->ColCount() && ACol < g->ColCount() && from != ACol)
                moveForced(from, ACol);
        }
        g->FOleDragCol = -1;
    } else if (g->DragDropSettings()->OleColumnReorder()) {
        ACol = std::min(ACol, g->ColCount() - 1);
        const int from = g->DisplColIndex(Col);
        if (from >= 0 && from < g->ColCount() && from != ACol)
            moveForced(from, ACol);
    }
    if (g->OnOleDropCol)
        g->OnOleDropCol(g, ARow, ACol, Col);
}

void TGridDropTarget::DragMouseMove(TPoint Pt, bool &Allow, TDropFormats Formats)
{
    TProStringGrid *g = FGrid;
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    const int y = g->ScreenToClient(Pt).Y;
    const bool col = Formats.Contains(dfCol);
    Allow = ACol >= 0 && ARow >= 0;
    // Near an edge the grid scrolls one step per mouse move, except for column drags. With top row
    // 4 and 6 visible rows, the pointer on row 10 scrolls down; row 0, or the top 8 pixels when
    // there are no fixed rows, scrolls up.
    if (Allow && !col) {
        if (ARow == 0 && g->TopRow() > g->FixedRows())
            g->SetTopRow(g->TopRow() - 1);
        else if (y < 8 && g->FixedRows() == 0 && g->TopRow() > 0)
            g->SetTopRow(g->TopRow() - 1);
        else if (ARow == g->TopRow() + g->VisibleRowCount() && g->TopRow() < g->MaxTopLeft().Y)
            g->SetTopRow(g->TopRow() + 1);
        // Sideways at most once per timer tick.
        if (g->FTimerTicks % 2 == 0) {
            // An odd count blocks further sideways steps until the timer makes it even again.
            ++g->FTimerTicks;
            if (ACol == 0 && g->FixedCols() < g->LeftCol())
                g->SetLeftCol(g->LeftCol() - 1);
            else if (ACol == g->LeftCol() + g->VisibleColCount() && g->LeftCol() < g->MaxTopLeft().X)
                g->SetLeftCol(g->LeftCol() + 1);
        }
    }
    if (col) {
        // Behind the last column a column drag is accepted as position ColCount in row 0.
        // Elsewhere it needs a fixed row and a column that is not fixed.
        if (ACol == -1) {
            ACol = g->ColCount();
            ARow = 0;
            Allow = true;
        } else {
            Allow = Allow && ARow < g->FixedRows() && ACol >= g->FixedCols();
        }
    } else if (ARow >= 0 && ARow < g->FixedRows()) {
        // Cells cannot be dropped on fixed rows, except on a header that is the grid's only row.
        Allow = g->RowCount() == 1 && g->FixedRowAlways();
    }
    // Files and grid cells override the refusals above. The handler is asked after that, yet its
    // consent cannot admit a point off the cells: the line after it still demands a cell for
    // everything but files.
    if (Formats.Contains(dfFile) || Formats.Contains(dfGridCells))
        Allow = true;
    if (g->OnOleDragOver)
        g->OnOleDragOver(g, ARow, ACol, Allow);
    Allow = Allow && ((ARow >= 0 && ACol >= 0) || Formats.Contains(dfFile));

    // The rectangle of a cell on the screen; a cell just beyond the last column or row lies
    // against it.
    auto screenRect = [g](int C, int R) {
        // For a position past the end, the last cell's rectangle is shifted by its own size: with
        // 5 columns and column 4 spanning 200 to 264, position 5 gives 264 to 328.
        const int c = std::min(C, g->ColCount() - 1), r = std::min(R, g->RowCount() - 1);
        TRect rc = g->TCustomGrid::CellRect(c, r);
        if (C > c)
            rc = TRect(rc.Right, rc.Top, rc.Right + rc.Width(), rc.Bottom);
        if (R > r)
            rc = TRect(rc.Left, rc.Bottom, rc.Right, rc.Bottom + rc.Height());
        const TPoint tl = g->ClientToScreen(TPoint(rc.Left, rc.Top));
        return TRect(tl.X, tl.Y, tl.X + rc.Width(), tl.Y + rc.Height());
    };
    auto place = [](TControl *A, int X, int Y) {
        if (!A)
            return;
        A->SetLeft(X);
        A->SetTop(Y);
        A->SetVisible(true);
    };
    if (col && Allow) {
        const TRect R = screenRect(ACol, ARow);
        // The two arrows stand above and below the header at its left edge, where the dragged
        // column would go in.
        place(g->ArwD, R.Left, R.Top - 8);
        place(g->ArwU, R.Left, R.Bottom);
    } else if (Allow && ACol >= 0 && ARow >= 0) {
        // Same rule as in DropText, so the arrow shows the row that will really receive the text.
        if (ARow == 0 && g->FixedRowAlways())
            ARow = 1;
        const TRect R = screenRect(g->DragDropSettings()->OleEntireRows() ? g->FixedCols() : ACol, ARow);
        place(g->ArwL, R.Left - 10, R.Top);
    } else {
        HideArrows(true, true, true, false);
    }
}

void TGridDropTarget::DragMouseLeave() { HideArrows(true, true, true, false); }

// ---- Drop source ---------------------------------------------------------------------------------

void TGridDropSource::QueryDrag()
{
    // The picture keeps 4 pixels away from the pointer, while the header button rests on it with
    // its lower edge.
    const TPoint P = GetCursorPos();
    if (FGrid->DragDropSettings()->ShowCells()) {
        if (TForm *f = FGrid->MoveForm)
            f->SetBounds(P.X + 4, P.Y + 4, f->Width(), f->Height());
    } else if (THeaderDragButton *b = FGrid->MoveButton) {
        b->SetBounds(P.X, P.Y - b->Height(), b->Width(), b->Height());
    }
}

void TGridDropSource::DragDropStop()
{
    TPSGDropSource::DragDropStop();
    if (FGrid->DragDropSettings()->ShowCells()) {
        // The pointer must become null here, as the guard in OleDragStart deletes the same form
        // once more when the drag returns.
        delete FGrid->MoveForm;
        FGrid->MoveForm = nullptr;
    }
}

void TGridDropSource::CurrentEffect(uint32_t Effect)
{
    // Other effects, such as none over a place that refuses the drop, leave the last copy or move
    // remembered.
    if (Effect == DROPEFFECT_COPY || Effect == DROPEFFECT_MOVE)
        FLastEffect = Effect;
}
