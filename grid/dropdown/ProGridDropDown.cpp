// The grid drop-down picker: its data modes, the opening and closing of the grid, the typed lookup
// and narrow-down, and the keys of the edit and of the grid.
#include "grid/dropdown/ProGridDropDown.h"
#include "editors/SelectionSteps.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/OnExit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

using ProGridDropDownUnit::TProColGrid;

// The owned parts are made in the initialiser list, so the body may already use FNavigation.
// FItems is not among them: it stays null until AfterConstruction, and nothing that runs before
// then may touch it.
TCustomProGridDropDown::TCustomProGridDropDown(TComponent *AOwner)
    : TProCustomDropDown(AOwner), FHeaderFont(std::make_unique<TFont>()),
      FLookupItems(std::make_unique<TStringList>()), FBands(std::make_unique<TBands>()),
      FNavigation(std::make_unique<TNavigation>()), FMouseActions(std::make_unique<TMouseActions>())
{
    const TComponentState ownerState = AOwner ? AOwner->ComponentState() : TComponentState{};
    // False while the owner is being read or loaded, even in the designer. A picker that comes
    // from a stream so gets no starter columns on top of its own; only one newly placed gets the
    // three below.
    FDesignTime = ComponentState().Contains(csDesigning) && !ownerState.Contains(csReading) &&
                  !ownerState.Contains(csLoading);
    FSearchFooter = std::make_unique<TSearchFooter>(this, FDesignTime);
    FColumns = std::make_unique<TDropDownColumns>(this);
    if (FDesignTime)
        for (int i = 0; i < 3; ++i)
            FColumns->Add();
    FNavigation->SetHomeEndKey(heFirstLastRow);
}

TCustomProGridDropDown::~TCustomProGridDropDown()
{
    // The grid goes with the pop-up; its events must not reach a picker that is going.
    if (FProColGrid) {
        // The handlers are lambdas that hold a pointer to the picker, so they are taken off while
        // the picker is still whole.
        FProColGrid->OnSelect = nullptr;
        FProColGrid->OnSelectCell = nullptr;
        FProColGrid->OnKeyDown = nullptr;
        FProColGrid->OnKeyUp = nullptr;
        FProColGrid->OnKeyPress = nullptr;
        FProColGrid->SetDropDown(nullptr);
        // Freed before the picker's own parts go, so that nothing it does on the way reaches them.
        TProColGrid *grid = FProColGrid;
        // Cleared before the delete, through the local copy, so that a call back into the picker
        // while the grid is being destroyed finds null and takes its no-grid branch.
        FProColGrid = nullptr;
        delete grid;
    }
}

void TCustomProGridDropDown::AfterConstruction()
{
    // Made here, not in the constructor, so that a descendant's collection is the one made.
    FItems.reset(CreateItems(this));
    TProCustomDropDown::AfterConstruction();
    SetDropDownColor(clWhite);
    SetDropDownHeight(200);
    SetAutoSelect(true);
    // The header's own defaults, whatever the creation's component style gave them.
    FHeaderColor = clWhite;
    FHeaderColorTo = 0x808080;
    // This also sets the line colours, to 0xF1EDEB and 0xD1BBA4. The text colour is written after
    // it, so that black is what remains.
    SetSelectionColorStyle(scOffice2007);
    FSelectionTextColor = clBlack;
}

// The caller owns the result: AfterConstruction puts it straight into FItems.
TCustomProGridDropDown::TDropDownItems *TCustomProGridDropDown::CreateItems(TPersistent *AOwner)
{
    return new TDropDownItems(AOwner);
}

// The form can exist while hidden, so having one is not enough to count as open.
bool TCustomProGridDropDown::open() const { return DropDownForm() && DropDownForm()->Visible(); }

bool TCustomProGridDropDown::gridEditing() const { return FProColGrid && FProColGrid->EditMode(); }

// Only dsDropDown leaves the edit open to typing; with another style the text changes through the
// selection and the lookup alone.
void TCustomProGridDropDown::SetStyle(TDropDownStyle v)
{
    FStyle = v;
    SetEditorEnabled(v == dsDropDown);
}

// The image list can be freed before the picker, so the picker asks to be told and Notification
// then drops the pointer. The old list's request is withdrawn first, or its later removal would
// still be reported here.
void TCustomProGridDropDown::SetGridImages(TCustomImageList *v)
{
    if (FGridImages)
        FGridImages->RemoveFreeNotification(this);
    FGridImages = v;
    if (FGridImages)
        FGridImages->FreeNotification(this);
    if (FProColGrid)
        FProColGrid->SetGridImages(v);
}

void TCustomProGridDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TProCustomDropDown::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FGridImages) {
        FGridImages = nullptr;
        if (FProColGrid)
            FProColGrid->SetGridImages(nullptr);
    }
    // With the pointer cleared, CreateDropDownForm makes a new grid the next time instead of using
    // one that is gone.
    if (AComponent == FProColGrid)
        FProColGrid = nullptr;
}

// ---- rows and items --------------------------------------------------------------------------

int TCustomProGridDropDown::DataRowCount() const
{
    // In the items mode the collection is counted, so the answer holds even before a grid exists.
    // In the grid mode the fixed rows are taken off: 11 rows with 1 fixed give 10 data rows.
    if (FUseItems)
        return FItems->Count();
    return FProColGrid ? FProColGrid->RowCount() - FProColGrid->FixedRows() : 0;
}

// Each row keeps its item's index as a plain number in the object slot of column 0, so a row can
// be traced to its item after sorting or narrowing has moved it. The slot's value is never
// followed as a pointer. A row outside the grid comes back unchanged.
int TCustomProGridDropDown::ItemOfRow(int Row)
{
    if (!FProColGrid || Row < 0 || Row >= FProColGrid->RowCount() || FProColGrid->ColCount() < 1)
        return Row;
    return int(reinterpret_cast<intptr_t>(FProColGrid->GetObjectEx(0, Row)));
}

int TCustomProGridDropDown::RowOfItem(int Index)
{
    const int r = shownRowOfItem(Index);
    return r >= 0 ? r : FItemIndex;
}

// Searches the data rows for the one that carries the item, and gives -1 when there is no grid,
// the index is negative or the item is filtered out. Fixed rows are skipped, since a header slot
// holding zero would pass for item 0.
int TCustomProGridDropDown::shownRowOfItem(int Index)
{
    if (!FProColGrid || Index < 0)
        return -1;
    for (int r = FProColGrid->FixedRows(); r < FProColGrid->RowCount(); ++r)
        if (ItemOfRow(r) == Index)
            return r;
    return -1;
}

void TCustomProGridDropDown::clearNarrowDown()
{
    // Through the narrow-down itself, so that it also forgets the last entry: the next one
    // filters afresh instead of taking off a level that is gone.
    if (FProColGrid)
        FProColGrid->NarrowDown(QString(), FLookupColumn);
    // BeforeDropDown lays FNarrowed over the rows it makes, so it must go together with the
    // filter; left behind, it would bring the old narrow-down back at the next opening.
    FNarrowed.clear();
}

// Gives an empty string for a column or row outside the grid, so callers need not check the
// position first.
QString TCustomProGridDropDown::lookupCell(int ARow)
{
    if (!FProColGrid || FLookupColumn < 0 || FLookupColumn >= FProColGrid->ColCount() || ARow < 0 ||
        ARow >= FProColGrid->RowCount())
        return QString();
    return FProColGrid->Cells(FLookupColumn, ARow);
}

// FWritingText tells Change that the text comes from the code and not from typing, so that it
// starts no completion. The former value is put back on leaving, not plain false: a write nested
// in another one leaves the outer one still marked.
void TCustomProGridDropDown::writeText(const QString &Value)
{
    TOnExit restore{[this, writing = FWritingText] { FWritingText = writing; }};
    FWritingText = true;
    SetText(Value);
}

// Marked in the same way as writeText, for callers that set the edit's text directly.
void TCustomProGridDropDown::SetEditText(const QString &Value)
{
    TOnExit restore{[this, writing = FWritingText] { FWritingText = writing; }};
    FWritingText = true;
    TProCustomDropDown::SetEditText(Value);
}

// Shows a found text and, if asked, selects the part that was not typed, so the next key replaces
// it. With "Berlin" and 3 typed characters the caret goes to 3 and "lin" is selected. Typed is cut
// to the text's length, so the selection length cannot become negative.
void TCustomProGridDropDown::writeFound(const QString &Value, int Typed, bool SelectRest)
{
    writeText(Value);
    if (!SelectRest)
        return;
    const int typed = std::min(Typed, int(Value.size()));
    SetSelStart(typed);
    SetSelLength(int(Value.size()) - typed);
}

// Value counts data rows or items from 0, and a negative one means no selection and empties the
// text. Too large a value is ignored once there are rows or items to check it against. In the grid
// mode with one fixed row, 4 reads grid row 5 and so needs at least 6 rows. Without a grid the
// index is only stored.
void TCustomProGridDropDown::SetItemIndex(int32_t Value)
{
    if (FUseItems) {
        if (Value >= FItems->Count())
            return;
        // There is no early return for an unchanged index here: setting the same item again puts
        // its text back over whatever stands in the edit.
        FItemIndex = Value;
        writeText(Value >= 0 ? FItems->Items(Value)->ColumnText(FLookupColumn) : QString());
        return;
    }
    if (!FProColGrid) {
        FItemIndex = Value;
        return;
    }
    // The row written must exist: the value is a data row counted from the first one.
    if (Value == FItemIndex || Value + FProColGrid->FixedRows() >= FProColGrid->RowCount())
        return;
    FItemIndex = Value;
    writeText(Value < 0 ? QString() : lookupCell(Value + FProColGrid->FixedRows()));
}

void TCustomProGridDropDown::BuildLookupList()
{
    if (FLookupColumn < 0 || FItems->Count() == 0)
        return;
    FLookupItems->Clear();
    for (int i = 0; i < FItems->Count(); ++i) {
        // One entry is added per item, in item order, even when its text is empty. KeyDown and
        // Change use a position in this list as the item index, so it must not be sorted or have
        // entries left out.
        FLookupItems->Add(FItems->Items(i)->ColumnText(FLookupColumn));
    }
}

void TCustomProGridDropDown::Loaded()
{
    TProCustomDropDown::Loaded();
    // Items and columns are complete only once loading has ended, so the lookup texts and the grid
    // rows are built from them here.
    BuildLookupList();
    if (FProColGrid)
        FProColGrid->FillFromItems();
}

// ---- selection steps -------------------------------------------------------------------------

void TCustomProGridDropDown::SelectFirst() { StepItemIndex(*this, FItemIndex, DataRowCount(), TSelectionStep::First); }

void TCustomProGridDropDown::SelectLast() { StepItemIndex(*this, FItemIndex, DataRowCount(), TSelectionStep::Last); }

void TCustomProGridDropDown::SelectNext() { StepItemIndex(*this, FItemIndex, DataRowCount(), TSelectionStep::Next); }

void TCustomProGridDropDown::SelectPrevious()
{
    StepItemIndex(*this, FItemIndex, DataRowCount(), TSelectionStep::Previous);
}

void TCustomProGridDropDown::SelectNextPage()
{
    const int count = DataRowCount();
    if (count == 0)
        return;
    // A page is ten rows, whatever the height of the grid, and stops at the last row: from 95 of
    // 100 rows it goes to 99, not 105. With nothing selected it starts at row 0.
    SetItemIndex(FItemIndex < 0 ? 0 : std::min(FItemIndex + 10, count - 1));
}

void TCustomProGridDropDown::SelectPreviousPage()
{
    if (DataRowCount() == 0)
        return;
    // Stops at the first row: 23 goes to 13, while 7 and an unselected -1 both go to 0.
    SetItemIndex(FItemIndex - 10 >= 0 ? FItemIndex - 10 : 0);
}

// ---- lookup ----------------------------------------------------------------------------------

int TCustomProGridDropDown::FindLookupPrefix(const QString &S, QString &Found)
{
    // An empty S matches the first row or item there is, because every string starts with the
    // empty one.
    const QString s = FCaseSensitive ? S : S.toUpper();
    auto starts = [&](const QString &Text) { return (FCaseSensitive ? Text : Text.toUpper()).startsWith(s); };
    if (FUseItems) {
        for (int i = 0; i < FItems->Count(); ++i) {
            const QString text = FItems->Items(i)->ColumnText(FLookupColumn);
            if (starts(text)) {
                Found = text;
                return i;
            }
        }
        return -1;
    }
    if (!FProColGrid)
        return -1;
    for (int r = FProColGrid->FixedRows(); r < FProColGrid->RowCount(); ++r) {
        const QString text = lookupCell(r);
        if (starts(text)) {
            Found = text;
            // This is a grid row with the fixed rows counted in, whereas the items mode returns an
            // item index. Under one header row the first data row is 1, where the first item is 0;
            // callers have to convert.
            return r;
        }
    }
    return -1;
}

// Adds the key to FLookupEntry and looks up or narrows down by the whole entry. The result is an
// item index in the items mode and a grid row in the grid mode; the narrow-down always gives the
// first data row. -1 means that nothing was found or looked for. Tab is not added but still runs
// the search with the entry as it stands.
int TCustomProGridDropDown::IncrementalLookup(QChar Ch)
{
    const bool backspace = Ch == QChar(VK_BACK);
    if (!backspace && Ch != QChar(VK_TAB))
        FLookupEntry += Ch;
    if (backspace) {
        // With nothing selected, the entry loses its last character and becomes the edit's text:
        // "Berl" turns into "Ber".
        if (SelLength() == 0) {
            FLookupEntry.chop(1);
            writeText(FLookupEntry);
            SetSelStart(int(FLookupEntry.size()));
        } else {
            // With a selection, only the selected part goes and the entry is kept. After typing
            // "Ber" the edit may show "Berlin" with "lin" selected; Backspace leaves "Ber", which
            // is still the entry.
            QString text = Text();
            text.remove(SelStart(), SelLength());
            writeText(text);
            SetSelStart(int(text.size()));
        }
        // The lookup finds nothing on Backspace; the narrow-down follows the shorter entry.
        if (FLookupMethod == lmLookup)
            return -1;
    }
    // Trimmed only for the search. FLookupEntry keeps its spaces, or typing "New Y" would lose the
    // space before the Y arrives.
    const QString entry = FLookupEntry.trimmed();

    if (FLookupMethod == lmNarrowDown) {
        if (!FProColGrid)
            return -1;
        // An entry emptied by Backspace lifts the filter, so all the rows come back.
        if (entry.isEmpty()) {
            clearNarrowDown();
        } else {
            FProColGrid->SetFixedRowAlways(true);
            FProColGrid->NarrowDown(entry, FLookupColumn);
            FNarrowed = entry;
            // The edit is completed only in the editable style, and only if a data row is left;
            // otherwise the row at FixedRows does not exist.
            if (FStyle == dsDropDown && FProColGrid->RowCount() > FProColGrid->FixedRows())
                writeFound(lookupCell(FProColGrid->FixedRows()), int(entry.size()), true);
        }
        return FProColGrid->FixedRows();
    }

    // A grid row found in the grid mode stands for the data row counted from the first.
    auto take = [this](int Position) {
        FItemIndex = FUseItems || !FProColGrid ? Position : Position - FProColGrid->FixedRows();
    };
    QString found;
    int position = FindLookupPrefix(entry, found);
    if (position >= 0) {
        take(position);
        writeFound(found, int(entry.size()), FStyle == dsDropDown);
        return position;
    }
    // In the editable style a text that matches nothing is allowed, so the entry stays for the
    // next key to extend.
    if (FStyle == dsDropDown)
        return -1;
    // In the list style the last key may begin a new entry. If "be" is followed by "x" and nothing
    // starts with "bex", the search is repeated with "x" alone. A hit makes "x" the entry; a miss
    // empties it.
    position = FindLookupPrefix(QString(Ch), found);
    if (position < 0) {
        FLookupEntry.clear();
        return -1;
    }
    take(position);
    writeFound(found, 1, false);
    FLookupEntry = QString(Ch);
    return position;
}

// ---- the pop-up ------------------------------------------------------------------------------

void TCustomProGridDropDown::CreateDropDownForm()
{
    TProCustomDropDown::CreateDropDownForm();
    if (!DropDownForm())
        return;
    // The grid is made once and kept from one opening to the next. In the grid mode the rows live
    // in the grid itself, so a new one would lose them.
    if (!FProColGrid) {
        FProColGrid = new TProColGrid(this);
        FProColGrid->SetParent(DropDownForm());
    }
    FProColGrid->SetDropDown(this);
    FProColGrid->SetLeft(0);
    FProColGrid->SetTop(0);
    FProColGrid->SetHeight(180);
    FProColGrid->SetColor(DropDownColor());
    FProColGrid->Navigation()->SetHomeEndKey(heFirstLastRow);
}

// Prepares the grid for each opening in a fixed order: settings and events, then rows, narrow-down
// and sort, and last the index that a cancel returns to. The row is set after the rows are made
// and again after the sort, because both change where an item stands.
void TCustomProGridDropDown::BeforeDropDown()
{
    if (DropDownForm())
        DropDownForm()->SetCancelOnDeActivate(false);
    TProColGrid *grid = FProColGrid;
    if (!grid)
        return;
    grid->LoadFromDropDown(this);
    grid->SetColor(DropDownColor());

    TSortSettings *sort = grid->SortSettings();
    sort->SetShow(FSorting != gsNone);
    sort->SetIndexShow(FSorting == gsMultiColumn);

    FBalloonInit = false;
    wireGrid();

    grid->SetSearchFooter(FSearchFooter.get());
    grid->SetMouseActions(FMouseActions.get());
    grid->SetNavigation(FNavigation.get());
    grid->SetBands(FBands.get());
    TGridOptions o = grid->Options() + TGridOptions{goThumbTracking};
    // Both options are either added or taken off, so that a property switched off since the last
    // opening does not linger in the grid.
    o = FRowSelect ? o + TGridOptions{goRowSelect} : o - TGridOptions{goRowSelect};
    o = FGridEditable ? o + TGridOptions{goEditing} : o - TGridOptions{goEditing};
    grid->SetOptions(o);
    grid->SetGridImages(FGridImages);
    grid->SetComponentStyle(GetComponentStyle());

    if (FUseItems) {
        TProCustomDropDown::BeforeDropDown();
        // The rows are made afresh from the items: a narrow-down still in force is laid over the
        // new rows again rather than over rows that are gone.
        const QString narrowed = FNarrowed;
        // This also empties FNarrowed, which is why its value was copied first.
        clearNarrowDown();
        // One row more than there are items, for the header: 3 items make 4 rows, with data in
        // rows 1 to 3.
        grid->SetRowCount(FItems->Count() + 1);
        grid->SetFixedRows(1);
        grid->FillFromItems();
        if (!narrowed.isEmpty()) {
            grid->NarrowDown(narrowed, FLookupColumn);
            FNarrowed = narrowed;
        }
        const int r = shownRowOfItem(FItemIndex);
        // An item hidden by the narrow-down has no row, and the grid's current row is then left
        // alone.
        if (r >= 0)
            grid->SetRow(r);
    } else {
        QString found;
        // In the grid mode the row is found from the edit's text, not from FItemIndex. If no row
        // starts with that text, the first data row becomes current, provided there is one.
        const int r = FindLookupPrefix(Text(), found);
        if (r >= 0)
            grid->SetRow(r);
        else if (grid->RowCount() > grid->FixedRows())
            grid->SetRow(grid->FixedRows());
    }

    // Sorted only after the rows have been filled, since filling would undo the order.
    if (sort->Column() >= 0 && sort->Show()) {
        grid->QSort();
        // The chosen item's row moved with the sort.
        const int r = FUseItems ? shownRowOfItem(FItemIndex) : -1;
        if (r >= 0)
            grid->SetRow(r);
    }

    // HideDropDown goes back to this index when the choice is cancelled.
    FOldItemIndex = FItemIndex;
    // In the items mode the inherited step has already run, ahead of the filling; without the test
    // it would run twice.
    if (!FUseItems)
        TProCustomDropDown::BeforeDropDown();
}

// Runs at every opening, so handlers given to or taken from the picker in between take effect with
// the next one.
void TCustomProGridDropDown::wireGrid()
{
    TProColGrid *g = FProColGrid;
    g->FOnStartBlockFocus = [](TObject *) {};
    g->FOnEndBlockFocus = [this](TObject *) {
        if (DropDownForm())
            DropDownForm()->SetBlockActivate(false);
    };
    g->OnSelect = [this](TObject *) { gridSelect(); };
    g->OnSelectCell = [this](TObject *, int, int ARow, bool &) { gridSelectCell(ARow); };
    g->OnCheckBoxClick = [this](TObject *Sender, int ACol, int ARow, bool State) {
        if (OnGridCheckBoxClick)
            OnGridCheckBoxClick(Sender, ACol, ARow, State);
    };
    g->OnCanSort = [this](TObject *Sender, int ACol, bool &DoSort) {
        // The chosen item is noted before the sort, so that OnClickSort can find the row it has
        // moved to.
        FTempItemIndex = FItemIndex;
        DoGridCanSort(Sender, ACol, DoSort);
    };
    g->OnClickSort = [this](TObject *Sender, int ACol) {
        const int r = FUseItems ? shownRowOfItem(FTempItemIndex) : -1;
        if (r >= 0) {
            FProColGrid->SetRow(r);
            // FSelRow is a grid row and no longer fits once the rows have moved; HideDropDown
            // would otherwise pick whatever item now stands there.
            FSelRow = r;
        }
        DoGridClickSort(Sender, ACol);
    };

// The arguments are forwarded as they come, references included, so a value the picker's handler
// changes gets back to the grid. The macro ends without a semicolon, which lets a use of it stand
// as the single statement before an else further down.
#define TARVIX_WIRE(GridEvent, Operation) \
    g->GridEvent = [this](auto &&...a) { Operation(std::forward<decltype(a)>(a)...); }
    TARVIX_WIRE(OnAnchorClick, DoGridAnchorClick);
    TARVIX_WIRE(OnAnchorEnter, DoGridAnchorEnter);
    TARVIX_WIRE(OnAnchorExit, DoGridAnchorExit);
    TARVIX_WIRE(OnAnchorHint, DoGridAnchorHint);
    TARVIX_WIRE(OnButtonClick, DoGridButtonClick);
    TARVIX_WIRE(OnColumnSize, DoGridColumnSize);
    TARVIX_WIRE(OnColumnSizing, DoGridColumnSizing);
    TARVIX_WIRE(OnEndColumnSize, DoGridEndColumnSize);
    TARVIX_WIRE(OnRowSize, DoGridRowSize);
    TARVIX_WIRE(OnRowSizing, DoGridRowSizing);
    TARVIX_WIRE(OnEndRowSize, DoGridEndRowSize);
    TARVIX_WIRE(OnRowMove, DoGridRowMove);
    TARVIX_WIRE(OnRowMoving, DoGridRowMoving);
    TARVIX_WIRE(OnRowMoved, DoGridRowMoved);
    TARVIX_WIRE(OnColumnMove, DoGridColumnMove);
    TARVIX_WIRE(OnColumnMoving, DoGridColumnMoving);
    TARVIX_WIRE(OnColumnMoved, DoGridColumnMoved);
    TARVIX_WIRE(OnCellBalloon, DoGridCellBalloon);
    TARVIX_WIRE(OnGetAlignment, DoGridGetAlignment);
    TARVIX_WIRE(OnGetCellColor, DoGridGetCellColor);
    TARVIX_WIRE(OnGetCellGradient, DoGridGetCellGradient);
    TARVIX_WIRE(OnGetFloatFormat, DoGridGetFloatFormat);
    TARVIX_WIRE(OnGetEditorType, DoGridGetEditorType);
    TARVIX_WIRE(OnGetEditorProp, DoGridGetEditorProp);
    TARVIX_WIRE(OnCanEditCell, DoGridCanEditCell);
    TARVIX_WIRE(OnEllipsClick, DoGridEllipsClick);
    TARVIX_WIRE(OnGetDisplText, DoGridGetDisplText);
    TARVIX_WIRE(OnGetFormat, DoGridGetFormat);
    TARVIX_WIRE(OnGridHint, DoGridHint);
    TARVIX_WIRE(OnMouseMove, DoGridMouseMove);
    TARVIX_WIRE(OnMouseDown, DoGridMouseDown);
    TARVIX_WIRE(OnMouseUp, DoGridMouseUp);
    TARVIX_WIRE(OnRightClickCell, DoGridRightClickCell);
    TARVIX_WIRE(OnScrollHint, DoGridScrollHint);
    TARVIX_WIRE(OnTopLeftChanged, DoGridTopLeftChanged);
    TARVIX_WIRE(OnSearchEditChange, DoGridSearchEditChange);
    TARVIX_WIRE(OnAutoAddRow, DoGridAutoAddRow);
    TARVIX_WIRE(OnAutoInsertRow, DoGridInsertRow);
    TARVIX_WIRE(OnAutoInsertCol, DoGridInsertCol);
    TARVIX_WIRE(OnAutoDeleteRow, DoGridDeleteRow);
    TARVIX_WIRE(OnCanAddRow, DoGridCanAddRow);
    TARVIX_WIRE(OnCanInsertRow, DoGridCanInsertRow);
    TARVIX_WIRE(OnCanDeleteRow, DoGridCanDeleteRow);
    // The grid gets a drawing handler only if the picker has one. Otherwise it is reset to null,
    // which also removes a handler wired at an earlier opening.
    if (OnGridCustomCellDraw)
        TARVIX_WIRE(OnCustomCellDraw, DoGridCustomCellDraw);
    else
        g->OnCustomCellDraw = nullptr;
    if (OnGridCustomCellBkgDraw)
        TARVIX_WIRE(OnCustomCellBkgDraw, DoGridCustomCellBkgDraw);
    else
        g->OnCustomCellBkgDraw = nullptr;
#undef TARVIX_WIRE
}

void TCustomProGridDropDown::ShowDropDown()
{
    TProCustomDropDown::ShowDropDown();
    TProColGrid *grid = FProColGrid;
    if (!grid || !open())
        return;
    // In the grid mode the grid may have more columns than the picker describes. Columns are added
    // up to its count, so that the width fitting below reaches them all.
    if (!FUseItems)
        while (FColumns->Count() < grid->ColCount())
            FColumns->Add();
    fitColumnsToWidth();
    // Scrolls only if the rows do not all fit, and only if the current one is out of view. With
    // top row 1 and 8 visible rows, rows 1 to 8 show; for row 9 the test 1 + 8 <= 9 holds and row
    // 9 becomes the top one.
    if (grid->VisibleRowCount() + grid->FixedRows() < grid->RowCount()) {
        if (grid->TopRow() + grid->VisibleRowCount() <= grid->Row())
            grid->SetTopRow(grid->Row());
        if (grid->Row() < grid->TopRow())
            grid->SetTopRow(grid->Row());
    }
    // Enter before any move picks the row that is current now.
    FSelRow = grid->Row();
    grid->SetTabStop(true);
    if (grid->CanFocus())
        grid->SetFocus();
}

void TCustomProGridDropDown::PlaceDropDownControl()
{
    // Set before the inherited call, which does the placing.
    SetControl(FProColGrid);
    TProCustomDropDown::PlaceDropDownControl();
}

void TCustomProGridDropDown::SizeDropDownForm()
{
    TProCustomDropDown::SizeDropDownForm();
    if (!FDropDownAutoWidth || !DropDownForm() || !FProColGrid)
        return;
    ProMultiColumnDropDown::FitFormToColumns(DropDownForm(), FProColGrid, DropDownBorderWidth());
}

void TCustomProGridDropDown::DropDownFormResize()
{
    TProCustomDropDown::DropDownFormResize();
    fitColumnsToWidth();
}

// Shares the form's width out among the columns, after opening and whenever the form is resized.
// It does nothing without a grid, a form or columns, or when the columns are not to follow the
// width.
void TCustomProGridDropDown::fitColumnsToWidth()
{
    TProColGrid *grid = FProColGrid;
    if (!grid || !DropDownForm() || !FColumnSizeWithDropDown || FColumns->Count() == 0)
        return;
    grid->SetScrollBars(ssVertical);
    int available = DropDownForm()->Width();
    // The scroll bar takes its width from the columns when not all data rows are visible: with 21
    // rows, 1 fixed and 8 visible, 8 < 20 and it is taken off.
    if (grid->VisibleRowCount() < grid->RowCount() - grid->FixedRows())
        available -= GetSystemMetrics(SM_CXVSCROLL);
    // Grid columns past the picker's columns keep their widths.
    ProMultiColumnDropDown::FitColumnWidths(FColumns.get(), grid->ColCount(), available,
                                            [grid](int c, int w) { grid->SetColWidths(c, w); });
}

void TCustomProGridDropDown::gridSelectCell(int ARow)
{
    // Noted even for a move by the mouse wheel, which leaves text and index as they are;
    // HideDropDown may still take this row on closing.
    FSelRow = ARow;
    if (!FProColGrid || FProColGrid->MouseWheelSelection())
        return;
    if (FUseItems) {
        SetItemIndex(ItemOfRow(ARow));
    } else {
        // Written directly, because SetItemIndex returns early in the grid mode when the index is
        // unchanged and would leave a typed text standing. With one fixed row, row 5 gives index
        // 4.
        writeText(lookupCell(ARow));
        FItemIndex = ARow - FProColGrid->FixedRows();
    }
}

void TCustomProGridDropDown::gridSelect()
{
    if (FProColGrid && FProColGrid->ConfirmSelection()) {
        const int row = FProColGrid->Row();
        SetItemIndex(FUseItems ? ItemOfRow(row) : row - FProColGrid->FixedRows());
    }
    // Closed before the event is raised, so the handler sees the final index and text.
    HideDropDown(false);
    if (OnSelect)
        OnSelect(this);
}

// The index is settled while the pop-up is still open, before the inherited call hides it; a call
// on a closed picker leaves it alone. Cancelling returns to the index held at opening. Otherwise
// the row in FSelRow is taken, but only if the grid has its selection confirmed.
void TCustomProGridDropDown::HideDropDown(bool CancelChanges)
{
    if (open()) {
        if (CancelChanges) {
            SetItemIndex(FOldItemIndex);
        } else if (FProColGrid && FProColGrid->ConfirmSelection()) {
            SetItemIndex(FUseItems ? ItemOfRow(FSelRow) : FSelRow - FProColGrid->FixedRows());
            // The confirmed choice becomes the one that a later cancel returns to.
            FOldItemIndex = FItemIndex;
        }
    }
    TProCustomDropDown::HideDropDown(CancelChanges);
}

void TCustomProGridDropDown::WheelDownAction()
{
    TProCustomDropDown::WheelDownAction();
    SelectNext();
}

void TCustomProGridDropDown::WheelUpAction()
{
    TProCustomDropDown::WheelUpAction();
    SelectPrevious();
}

void TCustomProGridDropDown::DoEnter()
{
    TProCustomDropDown::DoEnter();
    // A narrow-down or a half-typed entry from the last visit must not affect what is typed now.
    clearNarrowDown();
    FLookupEntry.clear();
}

// ---- looks -----------------------------------------------------------------------------------

void TCustomProGridDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    switch (Value) {
    case scOffice2007:
        FLineColor = 0xF1EDEB;
        FFixedLineColor = 0xD1BBA4;
        break;
    case scWindowsVista:
    case scWindows7:
        FLineColor = 0xECECF0;
        FFixedLineColor = 0xD4D2D1;
        break;
    // Other styles keep the line colours set before.
    default:
        break;
    }
    TProCustomDropDown::SetSelectionColorStyle(Value);
}

// ---- keys ------------------------------------------------------------------------------------

bool TCustomProGridDropDown::isNavigationKey(Word Key)
{
    // Left and Right are not counted, so ControlKeyDown and ControlKeyUp treat them as ordinary
    // keys.
    return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN;
}

void TCustomProGridDropDown::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_CHAR) {
        // Read before the inherited call, which gets the message by reference and may change it.
        const QChar ch(ushort(Message.CharCode()));
        TProCustomDropDown::Dispatch(Message);
        // Control characters other than Backspace are no part of a typed entry.
        if (ch.unicode() >= 32 || ch == QChar(VK_BACK))
            IncrementalLookup(ch);
        // Opened after the lookup, so the grid comes up with the row that the new text stands for.
        if (FAutoShowDropDown)
            ShowDropDown();
        return;
    }
    if (Message.Msg != WM_KEYDOWN) {
        TProCustomDropDown::Dispatch(Message);
        return;
    }
    const Word key = Message.CharCode();
    // Set before the key is passed on, because gridSelect and HideDropDown take the current row
    // only when the selection is confirmed.
    if (key == VK_RETURN && FProColGrid)
        FProColGrid->SetConfirmSelection(true);
    TProCustomDropDown::Dispatch(Message);
    // A negative key state means the key is held down. With Alt held, the arrow and page keys do
    // not step through the rows here.
    if (!Enabled() || GetKeyState(VK_MENU) < 0)
        return;
    if (isNavigationKey(key))
        FLookupEntry.clear();
    // Home and End move the selection only in the list style and without Shift; in an editable
    // text they belong to the caret.
    const bool list = GetKeyState(VK_SHIFT) >= 0 && FStyle == dsDropDownList;
    switch (key) {
    case VK_PRIOR: SelectPreviousPage(); break;
    case VK_NEXT: SelectNextPage(); break;
    case VK_END:
        if (list)
            SelectLast();
        break;
    case VK_HOME:
        if (list)
            SelectFirst();
        break;
    case VK_UP: SelectPrevious(); break;
    case VK_DOWN: SelectNext(); break;
    default: break;
    }
}

void TCustomProGridDropDown::ControlKeyDown(Word &Key, TShiftState Shift)
{
    // Navigation keys without Alt bypass the inherited handling, while the picker's own grid event
    // gets every key.
    if (Key != 0 && (!isNavigationKey(Key) || Shift.Contains(ssAlt)))
        TProCustomDropDown::ControlKeyDown(Key, Shift);
    DoGridKeyDown(FProColGrid, Key, Shift);
}

void TCustomProGridDropDown::ControlKeyUp(Word &Key, TShiftState Shift)
{
    // Moving through the rows ends the typed entry, so the next letter begins a new one.
    if (isNavigationKey(Key) && !Shift.Contains(ssAlt))
        FLookupEntry.clear();
    else if (Key != 0)
        TProCustomDropDown::ControlKeyUp(Key, Shift);
    DoGridKeyUp(FProColGrid, Key, Shift);
}

// Needs an existing grid and a row inside it; ControlKeyPress checks both before calling. The list
// is scrolled only if it has more rows than it can show.
void TCustomProGridDropDown::showLookupRow(int R)
{
    TProColGrid *grid = FProColGrid;
    if (grid->VisibleRowCount() + grid->FixedRows() < grid->RowCount())
        grid->SetTopRow(R);
    grid->SetRow(R);
    grid->SetCol(0);
    grid->RepaintRow(R);
}

void TCustomProGridDropDown::ControlKeyPress(QChar &Key)
{
    const int code = Key.unicode();
    const bool special = code == 13 || code == 27 || (code >= 33 && code <= 36) || code == 38 || code == 40;
    if (!FProColGrid || (special && GetKeyState(VK_MENU) >= 0) || gridEditing()) {
        FLookupEntry.clear();
    } else {
        int r = IncrementalLookup(Key);
        // An item found by the lookup is wherever the grid's sorting put it.
        if (r >= 0 && FUseItems && FLookupMethod == lmLookup)
            r = shownRowOfItem(r);
        // A miss and an item without a shown row both arrive as -1, below the first data row. A
        // narrow-down that leaves no data gives row 1 of a grid with 1 row, which the upper bound
        // catches. In these cases the entry is dropped.
        if (r >= FProColGrid->FixedRows() && r < FProColGrid->RowCount())
            showLookupRow(r);
        else
            FLookupEntry.clear();
    }
    DoGridKeyPress(FProColGrid, Key);
}

void TCustomProGridDropDown::KeyDown(Word &Key, TShiftState Shift)
{
    // Return in a cell being edited ends the editing and takes that row's lookup text. The key is
    // zeroed, so nothing after this treats it as Return again.
    if (FGridEditable && gridEditing() && Key == VK_RETURN && !Shift.Contains(ssShift)) {
        FProColGrid->HideInplaceEdit();
        writeText(lookupCell(FProColGrid->Row()));
        FItemIndex = FProColGrid->Row() - FProColGrid->FixedRows();
        Key = 0;
        return;
    }
    if (Key == VK_ESCAPE || (Key >= 33 && Key <= 40))
        FLookupEntry.clear();
    // Without a lookup column or items there are no texts to match, so the key gets only its
    // inherited handling.
    if (FLookupColumn < 0 || FItems->Count() == 0) {
        TProCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    // Copied because the inherited KeyDown may change Key, and Escape is tested for after it.
    const Word key = Key;
    switch (key) {
    case VK_BACK:
    case VK_ESCAPE:
    case VK_DELETE:
        // With FWorkMode off, Change does not complete the text; otherwise a character just
        // deleted would be filled in again at once.
        FWorkMode = false;
        break;
    case VK_RETURN: {
        for (int i = 0; i < FLookupItems->Count(); ++i) {
            // Return accepts a text that equals an entry apart from case and writes it the entry's
            // way: "berlin" becomes "Berlin". The first such entry wins.
            if (FLookupItems->Strings(i).compare(Text(), Qt::CaseInsensitive) != 0)
                continue;
            writeText(FLookupItems->Strings(i));
            SetItemIndex(i);
            Change();
            if (ReturnIsTab()) {
                // A Tab is posted in place of the Return, which is zeroed here and is also held
                // back in KeyPress and KeyUp.
                PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
                Key = 0;
            }
            break;
        }
        break;
    }
    default:
        FWorkMode = true;
        break;
    }
    TProCustomDropDown::KeyDown(Key, Shift);
    // Looked up after the inherited handling, from the text that it leaves, so that index and text
    // agree. No match gives -1, no selection.
    if (key == VK_ESCAPE) {
        int found = -1;
        for (int i = 0; i < FLookupItems->Count() && found < 0; ++i)
            if (FLookupItems->Strings(i).compare(Text(), Qt::CaseInsensitive) == 0)
                found = i;
        SetItemIndex(found);
    }
}

void TCustomProGridDropDown::KeyPress(QChar &Key)
{
    if (Key == QChar(VK_RETURN) && ReturnIsTab()) {
        Key = QChar(0);
        return;
    }
    TProCustomDropDown::KeyPress(Key);
}

void TCustomProGridDropDown::KeyUp(Word &Key, TShiftState Shift)
{
    if (!(Key == VK_RETURN && ReturnIsTab()))
        TProCustomDropDown::KeyUp(Key, Shift);
    if (FGridEditable && gridEditing() && Key == VK_RETURN && !Shift.Contains(ssShift)) {
        // Return in the lookup column closes the pop-up with the choice; in another column it only
        // ends the cell's editing.
        if (FProColGrid->Col() == FLookupColumn)
            HideDropDown(false);
        else
            FProColGrid->HideInplaceEdit();
    }
    // Change only notes the completed item. It is selected here, when the key is released, and the
    // flag makes sure that this happens once.
    if (FItemChange) {
        SetItemIndex(FItemIdx);
        FItemChange = false;
    }
}

// Completes typed text from the lookup list. It stops early in the designer, after a deleting key,
// and for text written by the picker itself, which would otherwise set off another completion from
// within its own.
void TCustomProGridDropDown::Change()
{
    FItemChange = false;
    TProCustomDropDown::Change();
    if (ComponentState().Contains(csDesigning) || !FWorkMode || FWritingText)
        return;
    SetModifiedFlag(Text() != FOldValue);
    const QString text = Text();
    // Only the text in front of the caret counts as typed; what follows may be left from an
    // earlier completion.
    const int c = std::min(SelStart(), int(text.size()));
    const QString typed = text.left(c);
    const QString prefix = MatchCaseText(text, FMatchCase).left(c);
    // Nothing typed completes nothing: an emptied edit stays empty.
    if (!prefix.isEmpty()) {
        for (int i = 0; i < FLookupItems->Count(); ++i) {
            const QString entry = FLookupItems->Strings(i);
            if (!MatchCaseText(entry, FMatchCase).startsWith(prefix))
                continue;
            FItemIndex = i;
            FItemIdx = i;
            FItemSel = int(prefix.size());
            FItemChange = true;
            // The typed characters keep their own case and only the rest comes from the entry. If
            // case is ignored, "ber" with the entry "Berlin" gives "berlin", with "lin" selected.
            writeFound(typed + entry.mid(prefix.size()).left(255), c, true);
            return;
        }
    }
    // Without lookup texts (the grid mode) there is nothing to complete and nothing to cut.
    if (FLookupItems->Count() > 0 && !prefix.isEmpty() && typed != text) {
        writeText(typed);
        SetSelStart(int(typed.size()));
    }
}

// ---- component styles ------------------------------------------------------------------------

namespace
{
// Stands for a colour that is not to be changed. SetComponentStyle tests for it in the header font
// only; the row made up of it, tsCustom, is never applied.
const TColor keep = TColor(-1);

struct GridDropDownColors
{
    TColor header, headerTo, headerFont;
    TSelectionColorStyle selection;
    TColor line, fixedLine;
    // The selection colours and text of the system look; keep for the others (black text).
    bool systemSelection;
};

// One row per style, in the order of TDUZStyle; the Office 2010 rows and tsCustom change nothing.
const GridDropDownColors gridDropDownColors[] = {
    {0xD68759, 0x933803, clWhite, scOffice2007, 0x962D00, 0x962D00, false}, // tsOffice2003Blue
    {0xBDA4A5, 0x957475, keep, scOffice2007, 0x947C7C, 0x947C7C, false},    // tsOffice2003Silver
    {0x82C0AF, 0x447A63, keep, scOffice2007, 0x588060, 0x588060, false},    // tsOffice2003Olive
    {0x808080, 0x808080, keep, scOffice2007, 0x808080, 0x808080, false},    // tsOffice2003Classic
    {0xFFEFE3, 0xFFD2AF, 0x723708, scOffice2007, 0xFFD2AF, 0xFFD2AF, false}, // tsOffice2007Luna
    {0xF2F1F0, 0xC9C2BD, 0x433C37, scOffice2007, 0x5C534C, 0x5C534C, false}, // tsOffice2007Obsidian
    {clBtnFace, clBtnFace, clBlack, scCustom, 0xC0C0C0, clBlack, true},      // tsWindowsXP
    {0xEBEEEF, 0x7E9898, clWhite, scOffice2007, 0x962D00, 0x962D00, false}, // tsWhidbey
    {keep, keep, keep, scCustom, keep, keep, false},                         // tsCustom
    {0xF8F7F6, 0xE8E0DB, 0x8B4215, scOffice2007, 0x74706F, 0x74706F, false}, // tsOffice2007Silver
    {0xFFFDF9, 0xFFFAF0, clBlack, scWindowsVista, 0xFCF2DA, 0xFCF2DA, false}, // tsWindowsVista
    {0xFDFBFA, 0xFDF3EB, clBlack, scWindows7, 0xFBD6B8, 0xFBD6B8, false},   // tsWindows7
    {clBtnFace, clBtnFace, clBlack, scCustom, 0x808080, 0x808080, true},     // tsTerminal
};
} // namespace

void TCustomProGridDropDown::SetComponentStyle(TDUZStyle AStyle)
{
    TProCustomDropDown::SetComponentStyle(AStyle);
    // The style is used as an index into the table, whose 13 rows cover 0 to 12. Values outside it
    // keep the present colours, and a new row has to stand at its style's own position.
    if (AStyle == tsCustom || int(AStyle) < 0 || int(AStyle) >= int(std::size(gridDropDownColors)))
        return;
    const GridDropDownColors &c = gridDropDownColors[AStyle];
    FHeaderColor = c.header;
    FHeaderColorTo = c.headerTo;
    if (c.headerFont != keep)
        FHeaderFont->SetColor(c.headerFont);
    // Comes before the line colours because it sets them too: for tsOffice2007Luna it writes
    // 0xF1EDEB, which the table's 0xFFD2AF then replaces.
    SetSelectionColorStyle(c.selection);
    FLineColor = c.line;
    FFixedLineColor = c.fixedLine;
    if (c.systemSelection) {
        SetSelectionColor(clHighlight);
        SetSelectionColorTo(clHighlight);
        FSelectionTextColor = clHighlightText;
    } else {
        // Set back to black in case the style before was one with the system's highlight text.
        FSelectionTextColor = clBlack;
    }
}
