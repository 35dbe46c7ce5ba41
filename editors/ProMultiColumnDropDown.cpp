/*
 * Ties an edit to a pop-up grid of items with several columns; the selected item's text in the
 * lookup column becomes the edit's text. SetItemIndex is the main way to select, shared by the
 * step methods, the grid's events and the closing. An opening fills the grid and notes the current
 * index and text, which HideDropDown puts back on a cancel. Typing in the edit is completed by
 * Change and settled by KeyUp, while typing in the list goes through IncrementalLookup.
 * FWritingText and FShowing keep changes made by the code from being taken for the user's, and
 * grid rows lie one above item indexes because of the header row.
 */
#include "editors/ProMultiColumnDropDown.h"
#include "editors/SelectionSteps.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/System.h"

#include <algorithm>

namespace ProMultiColumnDropDown
{

TProMultiColumnDropDown::TProMultiColumnDropDown(TComponent *AOwner)
    : TProCustomDropDown(AOwner), FItems(std::make_unique<TDropDownItems>(this)),
      FColumns(std::make_unique<TDropDownColumns>(this)), FHeaderFont(std::make_unique<TFont>()),
      FLookupItems(std::make_unique<TStringList>())
{
    SetDropDownColor(clWhite);
    SetDropDownHeight(200);
    SetAutoSelect(true);
}

TProMultiColumnDropDown::~TProMultiColumnDropDown()
{
    // The grid's handlers capture this object and the grid holds a pointer back to it, so both
    // links are cut before the members of this class go away.
    if (FProColGrid) {
        FProColGrid->OnSelectCell = nullptr;
        FProColGrid->OnSelect = nullptr;
        FProColGrid->SetDropDown(nullptr);
    }
}

// The form may not exist before the first opening, and one that exists but is hidden counts as
// closed.
bool TProMultiColumnDropDown::open() const { return DropDownForm() && DropDownForm()->Visible(); }

void TProMultiColumnDropDown::Assign(TPersistent *Source)
{
    TProCustomDropDown::Assign(Source);
    // A source of another class gets only what the base class copies.
    auto *s = dynamic_cast<TProMultiColumnDropDown *>(Source);
    if (!s)
        return;
    FCaseSensitive = s->FCaseSensitive;
    FDropDownAutoWidth = s->FDropDownAutoWidth;
    FDropDownRowHeight = s->FDropDownRowHeight;
    FLineColor = s->FLineColor;
    FFixedLineColor = s->FFixedLineColor;
    FColumnSizing = s->FColumnSizing;
    FColumnSizeWithDropDown = s->FColumnSizeWithDropDown;
    // Columns, header font and items are copied by content, so the two controls never share these
    // objects.
    FColumns->Assign(s->FColumns.get());
    FHeaderColor = s->FHeaderColor;
    FHeaderColorTo = s->FHeaderColorTo;
    FHeaderHeight = s->FHeaderHeight;
    FHeaderFont->Assign(s->FHeaderFont.get());
    FLookupColumn = s->FLookupColumn;
    FSelectionTextColor = s->FSelectionTextColor;
    FItems->Assign(s->FItems.get());
    // Written directly and not through SetItemIndex, which would also rewrite the edit's text.
    FItemIndex = s->FItemIndex;
}

void TProMultiColumnDropDown::Loaded()
{
    TProCustomDropDown::Loaded();
    BuildLookupList();
}

void TProMultiColumnDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TProCustomDropDown::Notification(AComponent, Operation);
    // The other methods test this pointer against null before they use the grid, so it must not
    // survive the grid's destruction.
    if (Operation == opRemove && AComponent == FProColGrid)
        FProColGrid = nullptr;
}

// ---- items and value -------------------------------------------------------------------------

QString TProMultiColumnDropDown::lookupText(int Index) const
{
    // An index out of range or a missing lookup column gives an empty string, so callers need no
    // check of their own.
    if (Index < 0 || Index >= FItems->Count() || FLookupColumn < 0)
        return QString();
    return FItems->Items(Index)->ColumnText(FLookupColumn);
}

int TProMultiColumnDropDown::GetItemIndex(const QString &Value) const
{
    return FItems->IndexInColumn(FLookupColumn, Value);
}

void TProMultiColumnDropDown::BuildLookupList()
{
    if (FLookupColumn < 0 || FItems->Count() == 0)
        return;
    // Position i in this list must stay the index of item i, because KeyDown and Change use a
    // found position as an item index. An item without text therefore still gets its empty entry.
    FLookupItems->Clear();
    for (int i = 0; i < FItems->Count(); ++i)
        FLookupItems->Add(lookupText(i));
}

// Compares whole texts and ignores case whatever FCaseSensitive says. Among duplicates the first
// entry wins, and -1 means no match.
int TProMultiColumnDropDown::lookupListIndex(const QString &S) const
{
    for (int i = 0; i < FLookupItems->Count(); ++i)
        if (FLookupItems->Strings(i).compare(S, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Change stops early while FWritingText is set, so a text set by code is neither completed nor
// compared with the old value.
void TProMultiColumnDropDown::SetText(const QString &Value)
{
    // The former value comes back rather than false, so a call made while the flag was already set
    // does not end the outer caller's protection.
    TOnExit restore{[this, writing = FWritingText] { FWritingText = writing; }};
    FWritingText = true;
    TProCustomDropDown::SetText(Value);
}

// Guarded like SetText. Change writes its completed text through here, and without the flag that
// write would start another completion.
void TProMultiColumnDropDown::SetEditText(const QString &Value)
{
    TOnExit restore{[this, writing = FWritingText] { FWritingText = writing; }};
    FWritingText = true;
    TProCustomDropDown::SetEditText(Value);
}

void TProMultiColumnDropDown::SetItemIndex(int32_t Value)
{
    // An index past the end is ignored and leaves index and text alone, while a negative one
    // clears both. With three items, 2 selects the last, 3 does nothing, and -5 becomes -1 with an
    // empty text.
    if (Value >= FItems->Count())
        return;
    // Any negative index is "no item".
    FItemIndex = std::max(Value, -1);
    const TDropDownItem *item = FItemIndex >= 0 ? FItems->Items(FItemIndex) : nullptr;
    // An item with too few columns is still selected, but the edit shows an empty text for it.
    if (item && FLookupColumn >= 0 && FLookupColumn < item->Text()->Count())
        SetText(item->Text()->Strings(FLookupColumn));
    else
        SetText(QString());
}

void TProMultiColumnDropDown::selectStep(int Index)
{
    // SetItemIndex would take a negative index as a request to clear the selection, so it is
    // stopped here.
    if (Index >= 0)
        SetItemIndex(Index);
}

void TProMultiColumnDropDown::SelectFirst() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::First); }

void TProMultiColumnDropDown::SelectLast() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::Last); }

void TProMultiColumnDropDown::SelectNext() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::Next); }

void TProMultiColumnDropDown::SelectPrevious()
{
    StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::Previous);
}

void TProMultiColumnDropDown::SelectNextPage()
{
    const int n = FItems->Count();
    if (n == 0)
        return;
    // A page is ten items, cut off at the last one: with 25 items, 3 goes to 13 and 18 goes to 24.
    // Without a selection the first item is taken. The empty list has to be ruled out above, as n
    // - 1 would be -1.
    selectStep(FItemIndex < 0 ? 0 : std::min(FItemIndex + 10, n - 1));
}

void TProMultiColumnDropDown::SelectPreviousPage()
{
    if (FItems->Count() == 0)
        return;
    // Stops at the first item: 12 goes to 2, while 7 goes to 0, as does having no selection.
    selectStep(FItemIndex >= 0 && FItemIndex - 10 >= 0 ? FItemIndex - 10 : 0);
}

// ---- the pop-up ------------------------------------------------------------------------------

void TProMultiColumnDropDown::CreateDropDownForm()
{
    TProCustomDropDown::CreateDropDownForm();
    if (!DropDownForm())
        return;
    // The grid is created once and kept for later openings; the settings below are applied again
    // at each call.
    if (!FProColGrid) {
        FProColGrid = new TProColGrid(this);
        FProColGrid->SetParent(DropDownForm());
        FProColGrid->FreeNotification(this);
    }
    FProColGrid->SetDropDown(this);
    FProColGrid->SetLeft(0);
    FProColGrid->SetTop(0);
    FProColGrid->SetHeight(180);
    FProColGrid->SetColor(DropDownColor());
}

void TProMultiColumnDropDown::BeforeDropDown()
{
    TProCustomDropDown::BeforeDropDown();
    if (DropDownForm())
        DropDownForm()->SetCancelOnDeActivate(false);
    // Stays set until ShowDropDown ends. Placing the row would otherwise reach GridSelectCell and
    // change the value: with no item selected the grid is put on row 1, which would select item 0.
    FShowing = true;
    if (FProColGrid) {
        FProColGrid->LoadFromDropDown(this);
        FProColGrid->SetOptions(FProColGrid->Options() + goThumbTracking);
        FProColGrid->SetColor(DropDownColor());
        FProColGrid->OnSelectCell = [this](TObject *, int, int ARow, bool &) { GridSelectCell(ARow); };
        FProColGrid->OnSelect = [this](TObject *) { GridSelect(); };
        // Item i stands in row i + 1. With no selection this gives 0, the header row, which is
        // replaced by row 1 below.
        const int row = FItemIndex + 1;
        if (FProColGrid->RowCount() > 1)
            FProColGrid->SetRow(row < FProColGrid->FixedRows() ? 1 : row);
    }
    // HideDropDown needs both on a cancel: the index when an item was selected, and the text when
    // the edit held something that belongs to no item.
    FOldItemIndex = FItemIndex;
    FOpenText = Text();
}

void TProMultiColumnDropDown::ShowDropDown()
{
    {
        // However the opening ends, the list's selection follows ItemIndex again afterwards.
        TOnExit done{[this] { FShowing = false; }};
        // This has to come first, as the code below works on a visible form and a filled grid. If
        // the form did not open, the method ends here and the focus stays where it is.
        TProCustomDropDown::ShowDropDown();
        if (!FProColGrid || !open())
            return;
        FitColumnsToWidth();
        if (FProColGrid->RowCount() > 1) {
            FProColGrid->SetRow(FItemIndex < 0 ? 1 : FItemIndex + 1);
            // A cell rectangle at the origin is taken as a row out of view. The list then scrolls
            // so that the row becomes the last visible one: row 30 with 8 visible rows gives top
            // row 23. The lower limit keeps the top row from landing among the fixed rows.
            const TRect r = FProColGrid->FullCellRect(FProColGrid->FixedCols(), FProColGrid->Row());
            if (r.Left <= 0 && r.Top <= 0)
                FProColGrid->SetTopRow(std::max(FProColGrid->FixedRows(),
                                                FProColGrid->Row() - FProColGrid->VisibleRowCount() + 1));
        }
    }
    // The grid is known to exist here, since the block above returns without it. FShowing is
    // already false again, so selections made from now on count as the user's.
    if (open() && FProColGrid->CanFocus())
        FProColGrid->SetFocus();
}

void TProMultiColumnDropDown::PlaceDropDownControl()
{
    SetControl(FProColGrid);
    TProCustomDropDown::PlaceDropDownControl();
}

void TProMultiColumnDropDown::SizeDropDownForm()
{
    TProCustomDropDown::SizeDropDownForm();
    // Here the form follows the width of the columns; FitColumnsToWidth works the other way round
    // and makes the columns follow the form.
    if (!FDropDownAutoWidth || !DropDownForm() || !FProColGrid)
        return;
    FitFormToColumns(DropDownForm(), FProColGrid, DropDownBorderWidth());
}

void TProMultiColumnDropDown::FitColumnsToWidth()
{
    if (!FColumnSizeWithDropDown || FColumns->Count() == 0 || !FProColGrid || !DropDownForm())
        return;
    FProColGrid->SetScrollBars(ssVertical);
    int available = DropDownForm()->Width();
    // When the data rows do not all fit, the vertical scroll bar takes part of the width. With 20
    // rows, one of them fixed, and 8 visible, 8 is less than 19, so a form 300 wide with a bar of
    // 17 leaves 283 for the columns.
    if (FProColGrid->VisibleRowCount() < FProColGrid->RowCount() - FProColGrid->FixedRows())
        available -= GetSystemMetrics(SM_CXVSCROLL);
    // The list's own copy of the columns holds the widths sized to the content.
    FitColumnWidths(FProColGrid->Columns(), FProColGrid->ColCount(), available,
                    [this](int c, int w) { FProColGrid->SetColWidths(c, w); });
}

void TProMultiColumnDropDown::DropDownFormResize()
{
    TProCustomDropDown::DropDownFormResize();
    FitColumnsToWidth();
}

// Moving through the open list writes each item to the edit at once, which is why a cancel has to
// restore the old one. Moves by the mouse wheel and those made during the opening are left out.
void TProMultiColumnDropDown::GridSelectCell(int ARow)
{
    if (!FProColGrid || FProColGrid->MouseWheelSelection() || FShowing)
        return;
    SetItemIndex(ARow - 1);
}

void TProMultiColumnDropDown::GridSelect()
{
    if (FProColGrid && FProColGrid->ConfirmSelection())
        SetItemIndex(FProColGrid->Row() - 1);
    // The item is set before the closing and OnSelect comes last, so a handler finds the final
    // ItemIndex.
    HideDropDown(false);
    if (OnSelect)
        OnSelect(this);
}

void TProMultiColumnDropDown::HideDropDown(bool CancelChanges)
{
    // Asked before the base class hides the form, since afterwards it would always look closed. A
    // call on a closed drop-down must neither restore nor take over a selection.
    if (!open()) {
        TProCustomDropDown::HideDropDown(CancelChanges);
        return;
    }
    TProCustomDropDown::HideDropDown(CancelChanges);
    if (CancelChanges) {
        // Without an item at the opening, the text of the opening comes back (not an empty one).
        if (FOldItemIndex >= 0) {
            SetItemIndex(FOldItemIndex);
        } else {
            // SetItemIndex(-1) would empty the edit, so the index is written directly. If the
            // drop-down opened on the free text "abc", moving through the list overwrites it, and
            // a cancel brings "abc" back with no item selected.
            FItemIndex = -1;
            SetText(FOpenText);
        }
        return;
    }
    if (FProColGrid && FProColGrid->ConfirmSelection())
        SetItemIndex(FProColGrid->Row() - 1);
    FOldItemIndex = FItemIndex;
}

void TProMultiColumnDropDown::WheelDownAction()
{
    TProCustomDropDown::WheelDownAction();
    SelectNext();
}

void TProMultiColumnDropDown::WheelUpAction()
{
    TProCustomDropDown::WheelUpAction();
    SelectPrevious();
}

// ---- keys in the list ------------------------------------------------------------------------

void TProMultiColumnDropDown::ControlKeyDown(Word &Key, TShiftState Shift)
{
    // The moving keys are left to the list and kept from the base class, unless Alt is held.
    const bool moves = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
    if (!moves || Shift.Contains(ssAlt))
        TProCustomDropDown::ControlKeyDown(Key, Shift);
}

void TProMultiColumnDropDown::ControlKeyUp(Word &Key, TShiftState Shift)
{
    const bool moves = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
    if (!moves || Shift.Contains(ssAlt))
        TProCustomDropDown::ControlKeyUp(Key, Shift);
}

void TProMultiColumnDropDown::ControlKeyPress(QChar &Key)
{
    const ushort k = Key.unicode();
    const bool navigation = k == 13 || k == 27 || (k >= 33 && k <= 36) || k == 38 || k == 40;
    if ((!navigation || GetKeyState(VK_MENU) < 0) && FProColGrid && !FProColGrid->EditorMode()) {
        const int found = IncrementalLookup(Key);
        if (found >= 0) {
            // The lookup returns an item index, and the fixed rows above the items have to be
            // added to get the grid row.
            const int r = found + FProColGrid->FixedRows();
            if (r < FProColGrid->TopRow() || FProColGrid->TopRow() + FProColGrid->VisibleRowCount() < r)
                FProColGrid->SetTopRow(r);
            FProColGrid->SetRow(r);
            FProColGrid->SetCol(0);
        }
        return;
    }
    // A key that does not search ends the collected entry, so the next character starts a new
    // search.
    FLookupEntry.clear();
}

// Adds the character to FLookupEntry and selects the first item that begins with it. Returns the
// item's index, or -1 when the list should keep its row.
int TProMultiColumnDropDown::IncrementalLookup(QChar Ch)
{
    if (Ch != QChar(8) && Ch != QChar(9))
        FLookupEntry += Ch;
    if (Ch == QChar(8)) {
        if (SelLength() == 0) {
            // With nothing selected, Backspace shortens the collected entry, so "Bo" becomes "B"
            // and the next character continues from there.
            FLookupEntry.chop(1);
            SetEditText(FLookupEntry);
        } else {
            QString t = Text();
            t.remove(SelStart(), SelLength());
            SetEditText(t);
        }
        SetSelStart(int(Text().size()));
        SetSelLength(0);
        return -1;
    }
    QString found;
    // With the items "Berlin", "Bonn" and "Madrid", typing B and o gives the entry "Bo" and finds
    // index 1. The edit shows "Bonn" with the caret after "Bo" and the last two characters
    // selected.
    int i = FindLookupPrefix(FLookupEntry, found);
    if (i >= 0) {
        FItemIndex = i;
        SetEditText(found);
        SetSelStart(int(FLookupEntry.size()));
        SetSelLength(int(found.size() - FLookupEntry.size()));
        return i;
    }
    // When the longer entry matches nothing, the last character is tried as the start of a new
    // one. After "Bo", typing M gives "BoM" without a match, then "M" alone finds "Madrid" and
    // becomes the entry.
    i = FindLookupPrefix(QString(Ch), found);
    if (i >= 0) {
        FItemIndex = i;
        SetEditText(found);
        FLookupEntry = QString(Ch);
        return i;
    }
    FLookupEntry.clear();
    return -1;
}

// Takes the first match in item order, with case counting only if FCaseSensitive is set. Found is
// written only on a match. Nothing is found before the grid exists.
int TProMultiColumnDropDown::FindLookupPrefix(const QString &S, QString &Found) const
{
    if (!FProColGrid)
        return -1;
    const Qt::CaseSensitivity cs = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < FItems->Count(); ++i) {
        const QString t = lookupText(i);
        if (t.startsWith(S, cs)) {
            Found = t;
            return i;
        }
    }
    return -1;
}

// ---- keys in the edit ------------------------------------------------------------------------

void TProMultiColumnDropDown::Dispatch(TMessage &Message)
{
    TProCustomDropDown::Dispatch(Message);
    // The base class has handled the message by now. With Alt held the arrow and paging keys do
    // not move the selection.
    if (Message.Msg != WM_KEYDOWN || !Enabled() || GetKeyState(VK_MENU) < 0)
        return;
    switch (Message.CharCode()) {
    case VK_PRIOR: SelectPreviousPage(); break;
    case VK_NEXT: SelectNextPage(); break;
    case VK_END:
        // In an editable edit, End and Home belong to the caret, so they move through the items
        // only when typing is off.
        if (!EditorEnabled())
            SelectLast();
        break;
    case VK_HOME:
        if (!EditorEnabled())
            SelectFirst();
        break;
    case VK_UP: SelectPrevious(); break;
    case VK_DOWN: SelectNext(); break;
    default: break;
    }
}

void TProMultiColumnDropDown::KeyDown(Word &Key, TShiftState Shift)
{
    if (FLookupColumn < 0 || FItems->Count() == 0) {
        TProCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    // Kept because Key may be set to 0 below, while the test for Escape at the end still needs the
    // key that was pressed.
    const Word key = Key;
    // FWorkMode allows completion in Change. Deleting must turn it off, or the part just removed
    // would be completed straight back. Return leaves it as it is.
    if (key == VK_BACK || key == VK_ESCAPE || key == VK_DELETE)
        FWorkMode = false;
    else if (key != VK_RETURN)
        FWorkMode = true;
    if (key == VK_RETURN) {
        // Return accepts a typed text that equals an entry apart from case, and the edit takes
        // over the entry's spelling: "berlin" becomes "Berlin".
        const int i = lookupListIndex(Text());
        if (i >= 0) {
            SetText(FLookupItems->Strings(i));
            SetItemIndex(i);
            TOnExit restore{[this, writing = FWritingText] { FWritingText = writing; }};
            // Change is called to report the accepted value; with the flag set it stops after the
            // base class's part and completes nothing.
            FWritingText = true;
            Change();
        }
        // Return is replaced by a posted Tab, and clearing Key hides it from the base class.
        // KeyPress and KeyUp hold back the rest of the same keystroke.
        if (FReturnIsTab) {
            PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
            Key = 0;
        }
    }
    TProCustomDropDown::KeyDown(Key, Shift);
    if (key == VK_ESCAPE)
        SetItemIndex(lookupListIndex(Text()));
}

void TProMultiColumnDropDown::KeyPress(QChar &Key)
{
    if (Key == QChar(13) && FReturnIsTab) {
        Key = QChar(0);
        return;
    }
    TProCustomDropDown::KeyPress(Key);
}

void TProMultiColumnDropDown::KeyUp(Word &Key, TShiftState Shift)
{
    if (!(Key == VK_RETURN && FReturnIsTab))
        TProCustomDropDown::KeyUp(Key, Shift);
    // Set by Change when it completed the text. The item is settled only when the key is released,
    // and the flag is cleared first so that this happens once.
    if (!FItemChange)
        return;
    FItemChange = false;
    // Rewrites the text in the item's own spelling, which is why the selection is set again below.
    // After typing "be", the completed "berlin" becomes "Berlin"; FItemSel is 2 and the length 6,
    // so the last 4 characters are selected.
    SetItemIndex(FItemIdx);
    // The completed part stays selected, so that typing on replaces it.
    const int n = int(Text().size());
    SetSelStart(std::min(FItemSel, n));
    SetSelLength(std::max(0, n - FItemSel));
}

// ---- completion ------------------------------------------------------------------------------

void TProMultiColumnDropDown::Change()
{
    // Each change drops a completion still waiting for KeyUp, as it belonged to the earlier text.
    FItemChange = false;
    TProCustomDropDown::Change();
    // The base class has already handled the change. What follows is only for typing, not for
    // design time, deletions or texts written by the code.
    if (ComponentState().Contains(csDesigning) || !FWorkMode || FWritingText)
        return;
    SetModifiedFlag(Text() != FOldValue);
    const QString text = Text();
    // Only the text left of the caret counts as typed; what stands to the right may be the rest of
    // an earlier completion. The caret is held within the text before it is used as a length.
    const int caret = std::clamp(SelStart(), 0, int(text.size()));
    const QString prefix = text.left(caret);
    const QString typed = MatchCaseText(prefix, FMatchCase);
    // An emptied edit stays empty: nothing is completed from no typed characters.
    if (!typed.isEmpty() && FLookupItems->Count() > 0) {
        for (int i = 0; i < FLookupItems->Count(); ++i) {
            const QString entry = FLookupItems->Strings(i);
            if (!MatchCaseText(entry, FMatchCase).startsWith(typed))
                continue;
            // The typed characters keep their spelling and only the rest comes from the entry, at
            // most 255 characters of it: "be" and "Berlin" give "berlin".
            SetEditText(prefix + entry.mid(typed.size()).left(255));
            SetSelStart(caret);
            SetSelLength(int(Text().size()) - caret);
            // Set after the write, whose own change handling starts by clearing it.
            FItemIndex = i;
            FItemIdx = i;
            FItemSel = int(typed.size());
            FItemChange = true;
            return;
        }
    }
    if (!prefix.isEmpty()) {
        SetEditText(prefix);
        SetSelStart(int(prefix.size()));
        SetSelLength(0);
    }
}

// ---- look ------------------------------------------------------------------------------------

void TProMultiColumnDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    // Styles not listed here leave both line colours unchanged.
    switch (Value) {
    case scOffice2007:
        FLineColor = TColor(0xF1EDEB);
        FFixedLineColor = TColor(0xD1BBA4);
        break;
    case scWindowsVista:
    case scWindows7:
        FLineColor = TColor(0xECECF0);
        FFixedLineColor = TColor(0xD4D2D1);
        break;
    default:
        break;
    }
    TProCustomDropDown::SetSelectionColorStyle(Value);
}

namespace
{

// Marks a colour that a style leaves alone. SetComponentStyle tests only headerFont and selection
// for it, so in a row that is applied the other fields need real colours, and selectionTo must be
// given whenever selection is.
constexpr TColor kKeep = TColor(0x2FFFFFFF);

// The colours and the selection style that one component style sets, one table row per style.
struct ListColors
{
    TColor header, headerTo, headerFont;
    TSelectionColorStyle selectionStyle;
    TColor line, fixedLine;
    // kKeep: the selection colours stay as the selection style left them.
    TColor selection, selectionTo, selectionText;
};

constexpr TColor black = clBlack, none = clNone, face = clBtnFace, hi = clHighlight, hiText = clHighlightText;

// Indexed directly by the style, so the rows must stand in the order of the enumeration.
const ListColors listColors[] = {
    /* tsOffice2003Blue     */ {0xD68759, 0x933803, clWhite, scOffice2007, 0x962D00, 0x962D00, kKeep, kKeep, black},
    /* tsOffice2003Silver   */ {0xBDA4A5, 0x957475, kKeep, scOffice2007, 0x947C7C, 0x947C7C, kKeep, kKeep, black},
    /* tsOffice2003Olive    */ {0x82C0AF, 0x447A63, kKeep, scOffice2007, 0x588060, 0x588060, kKeep, kKeep, black},
    /* tsOffice2003Classic  */ {0x808080, 0x808080, kKeep, scOffice2007, 0x808080, 0x808080, kKeep, kKeep, black},
    /* tsOffice2007Luna     */ {0xFFEFE3, 0xFFD2AF, 0x723708, scOffice2007, 0xFFD2AF, 0xFFD2AF, kKeep, kKeep, black},
    /* tsOffice2007Obsidian */ {0xF2F1F0, 0xC9C2BD, 0x433C37, scOffice2007, 0x5C534C, 0x5C534C, kKeep, kKeep, black},
    /* tsWindowsXP          */ {face, face, black, scCustom, 0xC0C0C0, black, hi, hi, hiText},
    /* tsWhidbey            */ {0xEBEEEF, 0x7E9898, clWhite, scOffice2007, 0x962D00, 0x962D00, kKeep, kKeep, black},
    /* tsCustom             */ {kKeep, kKeep, kKeep, scCustom, kKeep, kKeep, kKeep, kKeep, kKeep},
    /* tsOffice2007Silver   */ {0xF8F7F6, 0xE8E0DB, 0x8B4215, scOffice2007, 0x74706F, 0x74706F, kKeep, kKeep, black},
    /* tsWindowsVista       */ {0xFFFDF9, 0xFFFAF0, black, scWindowsVista, 0xFCF2DA, 0xFCF2DA, kKeep, kKeep, black},
    /* tsWindows7           */ {0xFDFBFA, 0xFDF3EB, black, scWindows7, 0xFBD6B8, 0xFBD6B8, kKeep, kKeep, black},
    /* tsTerminal           */ {face, face, black, scCustom, 0x808080, 0x808080, hi, hi, hiText},
    /* tsOffice2010Blue     */ {0xEDDBCD, none, 0x5B391E, scCustom, 0xEEDDCF, 0xEEDDCF, 0x6CD0FF, 0x6CD0FF, black},
    /* tsOffice2010Silver   */ {0xEDE9E5, none, 0x5B391E, scCustom, 0xEEDDCF, 0xEEDDCF, 0x6CD0FF, 0x6CD0FF, black},
    /* tsOffice2010Black    */ {0x828282, none, 0xD7D7D6, scCustom, 0xEEDDCF, 0xEEDDCF, 0x6CD0FF, 0x6CD0FF, black},
};

// Catches a missing or surplus row when the last style stays the same, but not two rows that were
// swapped.
static_assert(std::size(listColors) == tsOffice2010Black + 1);

} // namespace

void TProMultiColumnDropDown::SetComponentStyle(TDUZStyle AStyle)
{
    TProCustomDropDown::SetComponentStyle(AStyle);
    // tsCustom keeps the colours that are set, and a value outside the table must not be used as
    // an index.
    if (AStyle == tsCustom || int(AStyle) < 0 || int(AStyle) > int(tsOffice2010Black))
        return;
    const ListColors &c = listColors[AStyle];
    FHeaderColor = c.header;
    FHeaderColorTo = c.headerTo;
    if (c.headerFont != kKeep)
        FHeaderFont->SetColor(c.headerFont);
    // Must come before the line colours, because it writes them too. For tsOffice2003Blue it sets
    // FLineColor to 0xF1EDEB, which the table's 0x962D00 then replaces. The selection colours
    // below follow it for the same reason.
    SetSelectionColorStyle(c.selectionStyle);
    FLineColor = c.line;
    FFixedLineColor = c.fixedLine;
    if (c.selection != kKeep) {
        SetSelectionColor(c.selection);
        SetSelectionColorTo(c.selectionTo);
    }
    FSelectionTextColor = c.selectionText;
}

} // namespace ProMultiColumnDropDown
