// The grid drop-down's forwarding operations: each fires the picker's OnGrid... event with the
// grid's arguments, some after a step of their own.
#include "grid/dropdown/ProGridDropDown.h"

#include "framework/rtl/OnExit.h"

#include <utility>

namespace
{
// Fires one event if a handler is assigned and does nothing otherwise, so without a handler the
// caller's in-out arguments keep the values they came with. Forwarding passes the references
// through: a handler's write to bool &Allow lands in the variable the caller handed to the
// operation.
template <class TEvent, class... TArgs>
void fire(const TEvent &Event, TArgs &&...Args)
{
    if (Event)
        Event(std::forward<TArgs>(Args)...);
}

// The pop-up ignores losing the activation while the handler runs (it may show a window).
template <class TEvent, class... TArgs>
void fireBlocked(TDropDownForm *Form, const TEvent &Event, TArgs &&...Args)
{
    // Form may be null, in which case the event still fires, just without the block. The block is
    // also set and lifted when no handler is assigned.
    if (Form)
        Form->SetBlockActivate(true);
    // Must stand before the call to fire, because the guard's destructor lifts the block at the
    // end of the scope. The lambda holds a copy of the Form pointer, so the form has to outlive
    // the handler.
    TOnExit unblock{[Form] {
        if (Form)
            Form->SetBlockActivate(false);
    }};
    fire(Event, std::forward<TArgs>(Args)...);
}
} // namespace

// Row comes before column here, while DoGridButtonClick and others take the column first. Both are
// plain int, so the compiler does not notice a swap; keep each operation's own order when passing
// them on. A descendant that overrides one of these operations without calling the inherited one
// silences the event.
void TCustomProGridDropDown::DoGridAnchorClick(TObject *Sender, int ARow, int ACol, const QString &Anchor, bool &AutoHandle)
{
    fireBlocked(DropDownForm(), OnGridAnchorClick, Sender, ARow, ACol, Anchor, AutoHandle);
}

void TCustomProGridDropDown::DoGridAnchorEnter(TObject *Sender, int ARow, int ACol, const QString &Anchor)
{
    fire(OnGridAnchorEnter, Sender, ARow, ACol, Anchor);
}

void TCustomProGridDropDown::DoGridAnchorExit(TObject *Sender, int ARow, int ACol, const QString &Anchor)
{
    fire(OnGridAnchorExit, Sender, ARow, ACol, Anchor);
}

void TCustomProGridDropDown::DoGridAnchorHint(TObject *Sender, int ARow, int ACol, QString &Anchor)
{
    fire(OnGridAnchorHint, Sender, ARow, ACol, Anchor);
}

void TCustomProGridDropDown::DoGridButtonClick(TObject *Sender, int ACol, int ARow)
{
    fireBlocked(DropDownForm(), OnGridButtonClick, Sender, ACol, ARow);
}

void TCustomProGridDropDown::DoGridCanSort(TObject *Sender, int ACol, bool &DoSort)
{
    fire(OnGridCanSort, Sender, ACol, DoSort);
}

void TCustomProGridDropDown::DoGridClickSort(TObject *Sender, int ACol)
{
    fire(OnGridClickSort, Sender, ACol);
}

// Res is both input and result: with no handler the value the caller put there stands.
void TCustomProGridDropDown::DoGridCustomCompare(TObject *Sender, const QString &str1, const QString &str2, int &Res)
{
    fire(OnGridCustomCompare, Sender, str1, str2, Res);
}

// Unlike DoGridCustomCompare this passes two row numbers and no texts, so a handler has to fetch
// whatever it compares itself.
void TCustomProGridDropDown::DoGridRawCompare(TObject *Sender, int ACol, int Row1, int Row2, int &Res)
{
    fire(OnGridRawCompare, Sender, ACol, Row1, Row2, Res);
}

void TCustomProGridDropDown::DoGridColumnSize(TObject *Sender, int ACol, bool &Allow)
{
    fire(OnGridColumnSize, Sender, ACol, Allow);
}

// ColumnSize is passed by value, so a handler can watch the size but not change it; the Allow of
// DoGridColumnSize is the one that carries an answer back.
void TCustomProGridDropDown::DoGridColumnSizing(TObject *Sender, int ACol, int ColumnSize)
{
    fire(OnGridColumnSizing, Sender, ACol, ColumnSize);
}

void TCustomProGridDropDown::DoGridEndColumnSize(TObject *Sender, int ACol)
{
    fire(OnGridEndColumnSize, Sender, ACol);
}

void TCustomProGridDropDown::DoGridRowSize(TObject *Sender, int ARow, bool &Allow)
{
    fire(OnGridRowSize, Sender, ARow, Allow);
}

void TCustomProGridDropDown::DoGridRowSizing(TObject *Sender, int ARow, int RowSize)
{
    fire(OnGridRowSizing, Sender, ARow, RowSize);
}

void TCustomProGridDropDown::DoGridEndRowSize(TObject *Sender, int ARow)
{
    fire(OnGridEndRowSize, Sender, ARow);
}

void TCustomProGridDropDown::DoGridRowMove(TObject *Sender, int ARow, bool &Allow)
{
    fire(OnGridRowMove, Sender, ARow, Allow);
}

// Carries an Allow just as DoGridRowMove does, whereas DoGridRowSizing, its counterpart for
// sizing, has none.
void TCustomProGridDropDown::DoGridRowMoving(TObject *Sender, int ARow, bool &Allow)
{
    fire(OnGridRowMoving, Sender, ARow, Allow);
}

void TCustomProGridDropDown::DoGridRowMoved(TObject *Sender, int FromIndex, int ToIndex)
{
    fire(OnGridRowMoved, Sender, FromIndex, ToIndex);
}

void TCustomProGridDropDown::DoGridColumnMove(TObject *Sender, int ACol, bool &Allow)
{
    fire(OnGridColumnMove, Sender, ACol, Allow);
}

void TCustomProGridDropDown::DoGridColumnMoving(TObject *Sender, int ACol, bool &Allow)
{
    fire(OnGridColumnMoving, Sender, ACol, Allow);
}

void TCustomProGridDropDown::DoGridColumnMoved(TObject *Sender, int FromIndex, int ToIndex)
{
    fire(OnGridColumnMoved, Sender, FromIndex, ToIndex);
}

// AState and ARect are copies: a handler that changes them does not affect the caller, only what
// it draws on Canvas counts.
void TCustomProGridDropDown::DoGridCustomCellDraw(TObject *Sender, TCanvas *Canvas, int ACol, int ARow, TGridDrawState AState, TRect ARect, bool Printing)
{
    fire(OnGridCustomCellDraw, Sender, Canvas, ACol, ARow, AState, ARect, Printing);
}

void TCustomProGridDropDown::DoGridCustomCellBkgDraw(TObject *Sender, TCanvas *Canvas, int ACol, int ARow, TGridDrawState AState, TRect ARect, bool Printing)
{
    fire(OnGridCustomCellBkgDraw, Sender, Canvas, ACol, ARow, AState, ARect, Printing);
}

void TCustomProGridDropDown::DoGridCellBalloon(TObject *Sender, int ACol, int ARow, QString &ATitle, QString &AText, int &AIcon)
{
    fire(OnGridCellBalloon, Sender, ACol, ARow, ATitle, AText, AIcon);
}

void TCustomProGridDropDown::DoGridGetAlignment(TObject *Sender, int ARow, int ACol, TAlignment &HAlign, TVAlignment &VAlign)
{
    // The preset comes before the event, so the handler has the last word. ACol is used directly
    // as an index into the picker's own columns: with 3 columns, 0 to 2 take their column's
    // alignment, while -1 or 3 keep the HAlign passed in. ARow is not looked at, and VAlign is
    // left to the handler.
    if (ACol >= 0 && ACol < FColumns->Count())
        HAlign = FColumns->Items(ACol)->Alignment();
    fire(OnGridGetAlignment, Sender, ARow, ACol, HAlign, VAlign);
}

void TCustomProGridDropDown::DoGridGetCellColor(TObject *Sender, int ARow, int ACol, TGridDrawState AState, TBrush *ABrush, TFont *AFont)
{
    // The column's colour goes into the brush before the event and whatever AState says, so a
    // handler that wants another colour for some state must set it itself. A null ABrush skips the
    // preset but is still passed on to the handler.
    if (ABrush && ACol >= 0 && ACol < FColumns->Count())
        ABrush->SetColor(FColumns->Items(ACol)->Color());
    fire(OnGridGetCellColor, Sender, ARow, ACol, AState, ABrush, AFont);
}

// No preset from the columns here, unlike the plain cell colour: the four colours and the
// direction stay as the caller set them unless a handler writes them.
void TCustomProGridDropDown::DoGridGetCellGradient(TObject *Sender, int ARow, int ACol, TColor &Color, TColor &ColorTo, TColor &ColorMirror, TColor &ColorMirrorTo, TCellGradientDirection &GD)
{
    fire(OnGridGetCellGradient, Sender, ARow, ACol, Color, ColorTo, ColorMirror, ColorMirrorTo, GD);
}

void TCustomProGridDropDown::DoGridGetFloatFormat(TObject *Sender, int ACol, int ARow, bool &IsFloat, QString &FloatFormat)
{
    // Drops any format the caller passed in, so without a handler it gets back an empty format,
    // while IsFloat keeps its value.
    FloatFormat.clear();
    fire(OnGridGetFloatFormat, Sender, ACol, ARow, IsFloat, FloatFormat);
}

void TCustomProGridDropDown::DoGridGetEditorType(TObject *Sender, int ACol, int ARow, TEditorType &AEditor)
{
    fire(OnGridGetEditorType, Sender, ACol, ARow, AEditor);
}

void TCustomProGridDropDown::DoGridGetEditorProp(TObject *Sender, int ACol, int ARow, TEditLink *AEditLink)
{
    fire(OnGridGetEditorProp, Sender, ACol, ARow, AEditLink);
}

void TCustomProGridDropDown::DoGridCanEditCell(TObject *Sender, int ARow, int ACol, bool &CanEdit)
{
    fire(OnGridCanEditCell, Sender, ARow, ACol, CanEdit);
}

// S goes in and out by reference, so text the handler puts there reaches the caller. The block
// matters here because a handler may well open a dialog to get that text.
void TCustomProGridDropDown::DoGridEllipsClick(TObject *Sender, int ACol, int ARow, QString &S)
{
    fireBlocked(DropDownForm(), OnGridEllipsClick, Sender, ACol, ARow, S);
}

// The event is spelled OnGridGetDiplText, unlike the operation, so a search for one name misses
// the other.
void TCustomProGridDropDown::DoGridGetDisplText(TObject *Sender, int ACol, int ARow, QString &Value)
{
    fire(OnGridGetDiplText, Sender, ACol, ARow, Value);
}

void TCustomProGridDropDown::DoGridGetFormat(TObject *Sender, int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix)
{
    fire(OnGridGetFormat, Sender, ACol, AStyle, aPrefix, aSuffix);
}

void TCustomProGridDropDown::DoGridHint(TObject *Sender, int ARow, int ACol, QString &hintstr)
{
    fire(OnGridHint, Sender, ARow, ACol, hintstr);
}

void TCustomProGridDropDown::DoGridMouseMove(TObject *Sender, TShiftState Shift, int X, int Y)
{
    // The first move after an opening re-arms the balloon hints of the grid.
    if (!FBalloonInit && FProColGrid && FProColGrid->Balloon()->Enable()) {
        // The hints are already enabled at this point, so they are switched off first to make the
        // next line a real change; the setting ends as it began.
        FProColGrid->Balloon()->SetEnable(false);
        FProColGrid->Balloon()->SetEnable(true);
    }
    // Set even when the hints were off or there was no grid. If they are enabled after this first
    // move, the off-and-on step does not run until the flag is cleared again.
    FBalloonInit = true;
    fire(OnGridMouseMove, Sender, Shift, X, Y);
}

void TCustomProGridDropDown::DoGridMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    fire(OnGridMouseDown, Sender, Button, Shift, X, Y);
}

void TCustomProGridDropDown::DoGridMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    fire(OnGridMouseUp, Sender, Button, Shift, X, Y);
}

void TCustomProGridDropDown::DoGridKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    fire(OnGridKeyDown, Sender, Key, Shift);
}

void TCustomProGridDropDown::DoGridKeyUp(TObject *Sender, Word &Key, TShiftState Shift)
{
    fire(OnGridKeyUp, Sender, Key, Shift);
}

void TCustomProGridDropDown::DoGridKeyPress(TObject *Sender, QChar &Key)
{
    fire(OnGridKeyPress, Sender, Key);
}

void TCustomProGridDropDown::DoGridRightClickCell(TObject *Sender, int ARow, int ACol)
{
    fire(OnGridRightClickCell, Sender, ARow, ACol);
}

void TCustomProGridDropDown::DoGridScrollHint(TObject *Sender, int Index, QString &Text)
{
    fire(OnGridScrollHint, Sender, Index, Text);
}

void TCustomProGridDropDown::DoGridTopLeftChanged(TObject *Sender)
{
    (void)Sender;
    // The handler gets the picker as its sender; the other operations pass on the Sender they were
    // given.
    fire(OnGridTopLeftChanged, this);
}

// DefaultSearch is passed by reference and keeps the caller's value when no handler is assigned.
void TCustomProGridDropDown::DoGridSearchEditChange(TObject *Sender, const QString &Value, bool &DefaultSearch)
{
    fire(OnGridSearchEditChange, Sender, Value, DefaultSearch);
}

void TCustomProGridDropDown::DoGridSpinClick(TObject *Sender, int ACol, int ARow, int AValue, bool UpDown)
{
    fire(OnGridSpinClick, Sender, ACol, ARow, AValue, UpDown);
}

void TCustomProGridDropDown::DoGridAutoAddRow(TObject *Sender, int ARow)
{
    fire(OnGridAutoAddRow, Sender, ARow);
}

// ARow is passed by value and there is no flag, so a handler cannot refuse here;
// DoGridCanInsertRow is the one with an answer to give. The event has the type of the grid's
// OnAutoInsertRow.
void TCustomProGridDropDown::DoGridInsertRow(TObject *Sender, int ARow)
{
    fire(OnGridInsertRow, Sender, ARow);
}

void TCustomProGridDropDown::DoGridInsertCol(TObject *Sender, int ACol)
{
    fire(OnGridInsertCol, Sender, ACol);
}

void TCustomProGridDropDown::DoGridDeleteRow(TObject *Sender, int ARow)
{
    fire(OnGridDeleteRow, Sender, ARow);
}

// Passes no row number, unlike the insert and delete questions below. In all three, the caller's
// initial value decides when there is no handler.
void TCustomProGridDropDown::DoGridCanAddRow(TObject *Sender, bool &CanAdd)
{
    fire(OnGridCanAddRow, Sender, CanAdd);
}

void TCustomProGridDropDown::DoGridCanInsertRow(TObject *Sender, int ARow, bool &CanInsert)
{
    fire(OnGridCanInsertRow, Sender, ARow, CanInsert);
}

void TCustomProGridDropDown::DoGridCanDeleteRow(TObject *Sender, int ARow, bool &CanDelete)
{
    fire(OnGridCanDeleteRow, Sender, ARow, CanDelete);
}
