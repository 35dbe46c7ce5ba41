// The spin, combo, edit-button, unit, check-box, button, rich and drop-down cell editors as the grid
// drives them: laying each over its cell, loading it from the cell's text, taking its value back
// into the cell when it closes, and giving it the grid's tones; and the combo editor's item list.
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"
#include "grid/interaction/editing/ProGridCalculatorEditor.h"
#include "grid/interaction/editing/ProGridColorImageEditors.h"
#include "grid/interaction/editing/ProGridDropDownEditors.h"
#include "grid/interaction/editing/ProGridEditors.h"
#include "grid/interaction/editing/ProGridPickerEditors.h"
#include "framework/rtl/SysUtils.h"

#include <cstdint>
#include <limits>

namespace {

// The integer a text starts with, as the spin editor loads it ("12abc" is 12); 0 when it starts
// with no digit. A number beyond the 32-bit range stops at its end.
int32_t LeadingInt(const QString &Text)
{
    // Blanks are dropped only around the whole text, so "  +7 pcs" gives 7, while "- 5" gives 0
    // because a space, not a digit, follows the sign.
    const QString s = Trim(Text);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // This is 2147483648, the size of the lowest 32-bit value and one more than the highest, so a
    // single constant serves both ends of the range.
    const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t v = 0;
    // The test on v ends the loop soon after the range is left, which keeps the 64-bit sum from
    // overflowing however many digits follow. "99999999999" stops at 9999999999 after ten digits,
    // far below the 64-bit end.
    for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9') && v <= limit; ++i)
        v = v * 10 + (s[i].unicode() - '0');
    // The two ends differ by one: "-2147483648" comes through exactly, while "2147483648" becomes
    // 2147483647. After this the narrowing cast loses nothing.
    v = negative ? -std::min(v, limit) : std::min(v, limit - 1);
    return int32_t(v);
}

// The number in a text as the float spin loads it: cleaned to plain decimals first; 0 when
// there is none.
double LeadingFloat(const QString &Text)
{
    // The cleaned text is read with a fixed point as its decimal separator, so the result does not
    // depend on the separator of the user's locale. The settings are built once, on the first
    // call.
    static const TFormatSettings point = [] {
        TFormatSettings f;
        f.DecimalSeparator = QLatin1Char('.');
        return f;
    }();
    double v = 0;
    return TryStrToFloat(NumberTextToDecimal(Text), v, point) ? v : 0.0;
}

// These four types share the one control that SpinEdit() returns, so closing them can be handled
// together before the switch over the other editors.
bool IsSpinType(TEditorType t)
{
    return t == edSpinEdit || t == edFloatSpinEdit || t == edTimeSpinEdit || t == edDateSpinEdit;
}

// The control is put away but not destroyed: the same object serves the next cell, which is why
// the code that shows an editor has to enable it again each time.
void CloseControl(TWinControl *C)
{
    C->SetEnabled(false);
    C->Hide();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Showing

void TProStringGrid::PostStartChar(TWinControl *Ctrl)
{
    // A null character means there is no typed key to pass on. The key is posted rather than sent,
    // so the editor gets it from the message queue after the current code has loaded the text and
    // set the focus; sent directly, it would be handled in the middle of opening.
    if (!FStartEditChar.isNull())
        PostMessage(Ctrl->Handle(), WM_CHAR, WPARAM(FStartEditChar.unicode()), 0);
}

// Opens the editor that FEditControl names, with R.Left and R.Top as its corner and W and H as its
// size. Simple editors are set up here, the larger ones in their own Show methods, and the
// drop-downs share ShowDropDownEditor and differ in the small loader they pass to it. FEditCtrl
// records the open control, and SpecialEditorValue and PutSpecialEditorValue rely on it later.
// Types with no case here, such as edCustom, open nothing.
void TProStringGrid::ShowSpecialEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C)
{
    // The text is asked for with the column mapped by DisplColIndex, whereas the methods called
    // below receive ACol unmapped. Keep the two apart when adding an editor.
    const QString T = GetEditText(DisplColIndex(ACol), ARow);
    switch (FEditControl) {
    case edSpinEdit: case edFloatSpinEdit: case edTimeSpinEdit: case edDateSpinEdit:
        ShowSpinEditor(ACol, ARow, R, W, H, C, T);
        return;
    case edComboEdit: case edComboList:
        ShowComboEditor(ACol, ARow, R, W, H, C, T);
        return;
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
        EditBtn->ReCreate();
        EditBtn->SetBounds(R.Left, R.Top, W, EditBtn->Height());
        EditBtn->SetText(T);
        EditBtn->SetMaxLength(GetEditLimit());
        EditBtn->Show();
        EditBtn->SetEnabled(true);
        EditBtn->SetColor(C);
        EditBtn->SetFocus();
        EditBtn->SetHeight(H);
        PostStartChar(EditBtn);
        FEditCtrl = EditBtn;
        return;
    case edUnitEditBtn: case edNumericUnitEditBtn: case edFloatUnitEditBtn:
        UnitEditBtn->ReCreate();
        UnitEditBtn->SetBounds(R.Left, R.Top, W, UnitEditBtn->Height());
        UnitEditBtn->SetMaxLength(GetEditLimit());
        // The handler may give the editor the units of this cell before its text is split.
        GetEditorProp(ACol, ARow, nullptr);
        // A text that no unit of the list ends stays whole in the text part, so that closing
        // the editor unchanged writes the cell's text back as it was.
        UnitEditBtn->SetUnitID(QString());
        UnitEditBtn->SetText(T);
        UnitEditBtn->SetTextAndUnit(T);
        UnitEditBtn->Show();
        UnitEditBtn->SetEnabled(true);
        UnitEditBtn->SetColor(C);
        UnitEditBtn->SetFocus();
        UnitEditBtn->SetHeight(H);
        PostStartChar(UnitEditBtn);
        FEditCtrl = UnitEditBtn;
        return;
    case edCheckBox:
        EditCheck->ReCreate();
        EditCheck->SetBounds(R.Left, R.Top, W, H);
        // The cell's text serves as the caption beside the box. The box itself starts unchecked
        // whatever the cell holds.
        EditCheck->SetCaption(T);
        EditCheck->SetEnabled(true);
        EditCheck->SetState(cbUnchecked);
        EditCheck->Show();
        EditCheck->SetFocus();
        return;
    case edDateEdit: case edDateEditUpDown: case edTimeEdit: case edDateTimeEdit:
        ShowDateEditor(ACol, ARow, R, W, H, C, T);
        return;
    case edButton:
        GridButton->ReCreate();
        // The button covers the cell's grid lines.
        GridButton->SetBounds(R.Left - 1, R.Top - 1, W + 2, H + 2);
        GridButton->SetCaption(T);
        GridButton->Show();
        GridButton->SetEnabled(true);
        GridButton->SetFocus();
        FEditCtrl = GridButton;
        return;
    case edRichEdit:
        ShowRichEditor(ACol, ARow, R, W, H, C);
        return;
    case edTrackbarDropDown: {
        TGridTrackbarDropDown *tb = TrackbarDropDown();
        // The loader holds T by reference, and T is a local of this method. It must therefore be
        // run before ShowDropDownEditor returns and must not be stored for later; the same goes
        // for the other loaders below that capture &T.
        ShowDropDownEditor(tb, ACol, ARow, R, W, H, C, [tb, &T] {
            // A text with a unit still sets the bar: "35 %" gives position 35, and a text without
            // a leading number gives 0.
            tb->SetPosition(LeadingInt(T));
            // The edit shows the position even when the track bar stood there already.
            tb->SetText(IntToStr(tb->Position()));
        });
        return;
    }
    case edMemoDropDown: {
        TGridMemoDropDown *memo = MemoDropDown();
        ShowDropDownEditor(memo, ACol, ARow, R, W, H, C, [memo, &T] { memo->RestoreText(T); });
        return;
    }
    case edCalculatorDropDown: {
        TGridCalculatorDropDown *calc = CalculatorDropDown();
        ShowDropDownEditor(calc, ACol, ARow, R, W, H, C, [calc, &T] { calc->SetText(T); });
        return;
    }
    case edTimePickerDropDown: {
        TGridTimepickerDropDown *tp = TimePickerDropDown();
        ShowDropDownEditor(tp, ACol, ARow, R, W, H, C, [tp, &T] {
            tp->SetText(T);
            tp->SetEditorEnabled(true);
        });
        return;
    }
    case edGridDropDown: {
        TGridGridDropDown *gd = GridDropDown();
        ShowDropDownEditor(gd, ACol, ARow, R, W, H, C, [gd, C, &T] {
            gd->SetColor(C);
            gd->SetEditorEnabled(true);
            // Items the program added without closing its own bracket take part in completion.
            gd->BeginUpdate();
            gd->EndUpdate();
            // An empty cell starts at the first item, other texts at the item GetItemIndex finds
            // for them. The text is set after the index, so the cell's own text has the last word
            // over that of the selected item.
            gd->SetItemIndex(T.isEmpty() ? 0 : gd->GetItemIndex(T));
            gd->SetText(T);
        });
        return;
    }
    case edDetailDropDown: {
        TGridDetailPickerDropDown *dp = DetailPickerDropDown();
        ShowDropDownEditor(dp, ACol, ARow, R, W, H, C, [dp, &T] {
            dp->SetText(T);
            dp->SetEditorEnabled(true);
            const int i = dp->Items()->IndexOf(T);
            // A text that is not among the items is kept in the edit as it is, and no item is
            // selected for it.
            if (i >= 0)
                dp->SetItemIndex(i);
        });
        return;
    }
    case edColorPickerDropDown:
        ShowColorEditor(ACol, ARow, R, W, H, C);
        return;
    case edImagePickerDropDown:
        ShowImageEditor(ACol, ARow, R, W, H, C);
        return;
    // ProGridDropDown() can return null, and then no editor opens. HideSpecialEditor makes the
    // same test before it takes the value.
    case edProGridDropDown:
        if (TGridDropDownLink *gd = ProGridDropDown())
            ShowDropDownEditor(gd, ACol, ARow, R, W, H, C, [gd, &T] { gd->LoadValue(T); });
        return;
    default:
        return;
    }
}

// Sets up the one spin control for any of the four spin types. The kind of value loaded here has
// to match the one HideSpecialEditor reads back: an integer, a float, a text for times, or a date.
void TProStringGrid::ShowSpinEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C,
                                    const QString &T)
{
    TGridSpin *spin = SpinEdit();
    spin->ReCreate();
    spin->SetBounds(R.Left, R.Top, W, H);
    spin->Show();
    spin->SetEnabled(true);
    spin->SetColor(C);
    spin->SetExcelStyleDecimalSeparator(ExcelStyleDecimalSeparator());
    // Asked before the value is loaded, so that whatever a handler changes on the spin for this
    // cell is already in force when the value arrives.
    GetEditorProp(ACol, ARow, nullptr);
    switch (FEditControl) {
    case edSpinEdit:
        spin->SetValue(LeadingInt(T));
        spin->SetSpinType(sptNormal);
        break;
    case edFloatSpinEdit:
        spin->SetFloatValue(LeadingFloat(T));
        spin->SetSpinType(sptFloat);
        break;
    case edTimeSpinEdit:
        spin->SetText(T);
        spin->SetSpinType(sptTime);
        break;
    default: {
        TDateTime d = 0;
        // An empty cell, or a text that is no date, opens at the current date, since the spin
        // needs some date to step from.
        if (Trim(T).isEmpty() || !TryStrToDate(T, d))
            d = Now();
        spin->SetDateValue(d);
        spin->SetSpinType(sptDate);
        break;
    }
    }
    spin->SetFocus();
    PostStartChar(spin);
    FEditCtrl = spin;
    // The edit began with a press on the cell's spin arrow: the press steps as the spin's own
    // arrow would, once.
    const bool up = FSpinUpClick, down = FSpinDnClick;
    // The flags are copied and cleared before the clicks, so code that a click runs finds them
    // already off, and the next edit does not step again. The clicks come last because they step
    // from the value loaded above: a cell holding 5 is loaded as 5 and then stepped once from
    // there.
    FSpinUpClick = FSpinDnClick = false;
    if (up)
        spin->UpButtonClick(spin);
    if (down)
        spin->DownButtonClick(spin);
}

// Sets up the shared combo for both of its types: edComboList only lets the user choose an item,
// while edComboEdit also takes typed text. The steps run from filling the list, through choosing
// the item, to showing and dropping the combo, and the program's events for a defaulted item come
// near the end.
void TProStringGrid::ShowComboEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C,
                                     const QString &T)
{
    TGridCombo *combo = EditCombo;
    const bool list = FEditControl == edComboList;
    combo->SetDropDownCount(FControlLook->DropDownCount());
    // A handler may fill the list for this cell, so this has to come before the item lookups
    // below. It also follows the setting of the drop-down count, which a handler can thus still
    // change.
    GetEditorProp(ACol, ARow, nullptr);
    combo->SetBounds(R.Left, R.Top, 0, 0);
    combo->SetEnabled(true);
    combo->SetDroppedDown(false);
    combo->SetStyle(list ? csDropDownList : csDropDown);
    // The closed combo is as high as the cell; its list shows DropDownCount items below it.
    combo->SetBounds(R.Left, R.Top, W, H);
    bool firstItem = false;
    if (list) {
        // The cell's own text comes first, then the preset FComboIdx, then the first item. With
        // items A, B and C, a cell holding "C" selects 2; a cell holding "X" selects 1 if the
        // preset is 1, and 0 if the preset is -1. Only that last case counts as a change and
        // raises events.
        const int i = combo->Items()->IndexOf(GetCellEx(ACol, ARow));
        if (i == -1 && FComboIdx == -1) {
            firstItem = true;
            combo->SetItemIndex(0);
            combo->Change();
        } else {
            combo->SetItemIndex(i == -1 ? FComboIdx : i);
        }
    } else {
        combo->SetText(T);
        // The preset is used only when the cell's text left the combo without a selected item, so
        // it does not override a match.
        if (FComboIdx != -1 && combo->ItemIndex() == -1)
            combo->SetItemIndex(FComboIdx);
        combo->SetMaxLength(MaxComboLength());
    }
    combo->SetColor(C);
    combo->Show();
    // The standard, classic and custom looks leave the combo's flat and etched settings as they
    // are.
    if (FLook != glStandard && FLook != glClassic && FLook != glCustom) {
        combo->SetFlat(true);
        combo->SetEtched(true);
    }
    if (FNavigation->AutoComboDropSize())
        combo->SizeDropDownWidth();
    else if (combo->DropWidth() > 0)
        combo->SetDropWidth(combo->DropWidth());
    combo->SetFocus();
    // The list can drop only now, once the combo has its place, its items and the focus.
    if (FMouseActions->DirectComboDrop() || FControlLook->DropDownAlwaysVisible())
        combo->SetDroppedDown(true);
    if (FMouseActions->DirectEdit() && FMouseActions->DirectComboDrop()) {
        const TGridRect s = Selection();
        SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
    }
    // The program hears of the defaulted first item here, when the combo is already on screen, and
    // not where the item was chosen. An empty list has no first item to report, so the count is
    // tested before item 0 is read.
    if (firstItem && combo->Items()->Count() > 0) {
        const QString first = combo->Items()->Get(0);
        if (OnComboChange)
            OnComboChange(this, ACol, ARow, 0, first);
        if (OnComboObjectChange)
            OnComboObjectChange(this, ACol, ARow, 0, first, combo->Items()->Objects(0));
    }
    PostStartChar(combo);
    FEditCtrl = combo;
}

// ---------------------------------------------------------------------------------------------
// Taking the value back

void TProStringGrid::HideSpecialEditor(int ACol, int ARow)
{
    // The spins are closed apart from the rest because three of the four write a typed value, not
    // a text, into the cell.
    if (IsSpinType(FEditControl)) {
        FEditMode = false;
        TGridSpin *spin = SpinEdit();
        // SetInts, SetFloats and SetDates do not pass through TakeEditorValue, so a discarded edit
        // has to be caught here. The spin is still closed below.
        if (FDiscardEdit) {
            // Nothing taken.
        } else if (spin->AllowEmptyValue() && Trim(spin->Text()).isEmpty()) {
            // Where empty values are allowed, a blank spin empties the cell instead of writing the
            // number or date the spin would otherwise give.
            SetCellEx(ACol, ARow, QString());
        } else {
            switch (FEditControl) {
            case edSpinEdit: SetInts(ACol, ARow, spin->Value()); break;
            case edFloatSpinEdit: SetFloats(ACol, ARow, spin->FloatValue()); break;
            case edTimeSpinEdit: TakeEditorValue(ACol, ARow, spin->Text()); break;
            default: SetDates(ACol, ARow, spin->DateValue()); break;
            }
        }
        CloseControl(spin);
        return;
    }
    switch (FEditControl) {
    case edComboEdit: case edComboList:
        // Closing can be asked for more than once. When edit mode is already off, neither the
        // value nor the control is touched again.
        if (FEditMode) {
            // Edit mode goes off before the value is written, so if the write leads back into this
            // method, the nested call ends at the test above instead of writing twice.
            FEditMode = false;
            TakeEditorValue(ACol, ARow, EditCombo->Text());
            CloseControl(EditCombo);
        }
        return;
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
        if (FEditMode) {
            FEditMode = false;
            TakeEditorValue(ACol, ARow, EditBtn->Text());
            CloseControl(EditBtn);
        }
        return;
    case edUnitEditBtn: case edNumericUnitEditBtn: case edFloatUnitEditBtn:
        // The text part and the unit are joined again into one cell text. With no unit set, UnitID
        // adds nothing and the text part is the whole value.
        TakeEditorValue(ACol, ARow, UnitEditBtn->Text() + UnitEditBtn->UnitID());
        CloseControl(UnitEditBtn);
        FEditMode = false;
        return;
    case edCheckBox:
        // The box's state is not the cell's value.
        CloseControl(EditCheck);
        FEditMode = false;
        return;
    case edDateEdit: case edDateEditUpDown: case edTimeEdit: case edDateTimeEdit:
        HideDateEditor(ACol, ARow);
        return;
    case edButton:
        CloseControl(GridButton);
        FEditMode = false;
        return;
    case edTrackbarDropDown: {
        TGridTrackbarDropDown *tb = TrackbarDropDown();
        // The cell receives the text of the edit, not the bar's position. TakeEditorValue runs
        // inside the callback, so CommitDropDownEditor decides when the value is taken.
        CommitDropDownEditor(tb, [&] { TakeEditorValue(ACol, ARow, tb->Text()); });
        return;
    }
    case edMemoDropDown: {
        TGridMemoDropDown *memo = MemoDropDown();
        CommitDropDownEditor(memo, [&] { TakeEditorValue(ACol, ARow, memo->ValueText()); });
        return;
    }
    case edCalculatorDropDown: {
        TGridCalculatorDropDown *calc = CalculatorDropDown();
        CommitDropDownEditor(calc, [&] { TakeEditorValue(ACol, ARow, calc->Text()); });
        return;
    }
    case edTimePickerDropDown: {
        TGridTimepickerDropDown *tp = TimePickerDropDown();
        CommitDropDownEditor(tp, [&] { TakeEditorValue(ACol, ARow, tp->Text()); });
        return;
    }
    case edGridDropDown: {
        TGridGridDropDown *gd = GridDropDown();
        CommitDropDownEditor(gd, [&] { TakeEditorValue(ACol, ARow, gd->Text()); });
        return;
    }
    case edDetailDropDown: {
        TGridDetailPickerDropDown *dp = DetailPickerDropDown();
        CommitDropDownEditor(dp, [&] { TakeEditorValue(ACol, ARow, dp->Text()); });
        return;
    }
    case edColorPickerDropDown:
        CommitColorEditor(ACol, ARow);
        return;
    case edImagePickerDropDown:
        CommitImageEditor(ACol, ARow);
        return;
    case edProGridDropDown:
        // A link that is absent was never opened by ShowSpecialEditor, so there is nothing to take
        // back.
        if (TGridDropDownLink *gd = ProGridDropDown())
            CommitDropDownEditor(gd, [&] { TakeEditorValue(ACol, ARow, gd->ValueText()); });
        return;
    case edCustom:
        HideEditLink(ACol, ARow);
        return;
    case edRichEdit:
        HideRichEditor(ACol, ARow);
        return;
    default:
        return;
    }
}

namespace {

// The drop-down editors whose value is their text; the colour and image pickers write a colour
// and an image index rather than what they show.
bool IsTextDropDown(TEditorType t)
{
    switch (t) {
    case edTrackbarDropDown: case edMemoDropDown: case edCalculatorDropDown: case edTimePickerDropDown:
    case edDetailDropDown: case edGridDropDown: case edProGridDropDown:
        return true;
    default:
        return false;
    }
}

} // namespace

// Reads the value of the open editor without closing it or writing to the cell. It returns false
// and leaves Value alone when no control is recorded or when the editor has no text value, as with
// the button or the colour and image pickers.
bool TProStringGrid::SpecialEditorValue(QString &Value)
{
    if (!FEditCtrl)
        return false;
    switch (FEditControl) {
    case edSpinEdit: case edFloatSpinEdit: case edTimeSpinEdit: case edDateSpinEdit:
        Value = SpinEdit()->Text();
        return true;
    case edComboEdit: case edComboList:
        Value = EditCombo->Text();
        return true;
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
        Value = EditBtn->Text();
        return true;
    case edUnitEditBtn: case edNumericUnitEditBtn: case edFloatUnitEditBtn:
        Value = UnitEditBtn->TextAndUnit();
        return true;
    default:
        break;
    }
    if (!IsTextDropDown(FEditControl))
        return false;
    // The open drop-down is found by its control, not by its type: FEditCtrl is compared with the
    // picker of each link, and the link then supplies the value.
    for (TGridDropDownLink *e : FDropDownEditors) {
        if (e->Picker() == FEditCtrl) {
            Value = e->ValueText();
            return true;
        }
    }
    return false;
}

// The counterpart of SpecialEditorValue: it changes only what the editor holds. The cell gets the
// value when HideSpecialEditor closes the editor, unless the edit is discarded.
void TProStringGrid::PutSpecialEditorValue(const QString &Value)
{
    switch (FEditControl) {
    case edSpinEdit: case edFloatSpinEdit: case edTimeSpinEdit: case edDateSpinEdit:
        SpinEdit()->SetText(Value);
        return;
    case edComboEdit:
        EditCombo->SetText(Value);
        return;
    case edComboList:
        // A list combo can hold only its own items, so a value that is not among them leaves the
        // selection as it was.
        if (const int i = EditCombo->Items()->IndexOf(Value); i >= 0)
            EditCombo->SetItemIndex(i);
        return;
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
        EditBtn->SetText(Value);
        return;
    case edUnitEditBtn: case edNumericUnitEditBtn: case edFloatUnitEditBtn:
        UnitEditBtn->SetTextAndUnit(Value);
        return;
    default:
        break;
    }
    if (!IsTextDropDown(FEditControl))
        return;
    for (TGridDropDownLink *e : FDropDownEditors)
        if (e->Picker() == FEditCtrl)
            e->RestoreText(Value);
}

// The common gate for editors that hand back a text. When FDiscardEdit is set the cell keeps its
// content; the callers close their control either way, so discarding affects only the value.
void TProStringGrid::TakeEditorValue(int ACol, int ARow, const QString &Value)
{
    if (!FDiscardEdit)
        WriteEditorValue(ACol, ARow, Value);
}

// ---------------------------------------------------------------------------------------------
// Tones

void TProStringGrid::ToneCellEditors(const TColorTones &ATones)
{
    // The background, hover and selected tones become the button's resting, hot and pressed
    // colours. The lambda is generic because it is applied both to the combo itself and to the
    // buttons of other editors, which need only offer the same four setters.
    auto buttons = [&ATones](auto *b) {
        b->SetButtonColor(ATones.Background.BrushColor);
        b->SetButtonColorHot(ATones.Hover.BrushColor);
        b->SetButtonColorDown(ATones.Selected.BrushColor);
        b->SetButtonBorderColor(ATones.Background.BorderColor);
    };
    if (EditBtn)
        buttons(EditBtn->Button());
    // The combo draws its own button, so it takes the button tones directly. Its border gets the
    // grid's own colour.
    if (EditCombo) {
        buttons(EditCombo);
        EditCombo->SetBorderColor(Color());
        EditCombo->SetFlat(true);
    }
    // The spin editor is made now when it does not exist yet, so that it opens in the tones.
    buttons(SpinEdit()->Button());
    ToneDateEditors(ATones);
}

// ---------------------------------------------------------------------------------------------
// The combo editor's items

void TProStringGrid::ClearComboString() { EditCombo->Items()->Clear(); }

// The grid has one combo and so one item list, shared by both combo types and by all columns.
// Items stay for the next cell that opens until they are cleared or a handler replaces them.
void TProStringGrid::AddComboString(const QString &s) { EditCombo->Items()->Add(s); }

// The object travels with its item: OnComboObjectChange receives it along with the text when
// ShowComboEditor falls back to the first item.
void TProStringGrid::AddComboStringObject(const QString &s, TObject *AObject)
{
    EditCombo->Items()->AddObject(s, AObject);
}

// Removes one entry per call, the one IndexOf finds; a text added twice needs two calls. False
// means the list was left unchanged.
bool TProStringGrid::RemoveComboString(const QString &s)
{
    const int i = EditCombo->Items()->IndexOf(s);
    if (i < 0)
        return false;
    EditCombo->Items()->Delete(i);
    return true;
}

// Turns the text into its present position and keeps that as the preset for later openings, so the
// list must be filled first. An unknown text leaves the earlier preset in place. A combo that is
// already open does not change.
bool TProStringGrid::SetComboSelectionString(const QString &s)
{
    const int i = EditCombo->Items()->IndexOf(s);
    if (i < 0)
        return false;
    FComboIdx = i;
    return true;
}

// The preset is a position in the list, and -1 means there is none. The index is not compared with
// the list here, so the caller must pass one that will exist when the combo opens.
void TProStringGrid::SetComboSelection(int idx) { FComboIdx = idx; }

int TProStringGrid::GetComboCount() const { return EditCombo->Items()->Count(); }

// Finds the cell's text in the list, or gives -1 when it is not there. With items Red, Green and
// Blue, a cell holding "Blue" gives 2.
int TProStringGrid::ComboIndex(int ACol, int ARow)
{
    // A handler may fill the list for this cell.
    GetEditorProp(ACol, ARow, nullptr);
    return EditCombo->Items()->IndexOf(Cells(ACol, ARow));
}

// The cell stores the item's text, not its number, and is written directly without opening an
// editor. Value must be a valid index in the list as it stands after GetEditorProp, because a
// handler may have just refilled it.
void TProStringGrid::SetComboIndex(int ACol, int ARow, int Value)
{
    GetEditorProp(ACol, ARow, nullptr);
    SetCells(ACol, ARow, EditCombo->Items()->Get(Value));
}
