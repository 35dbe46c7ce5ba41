/*
 * Lets the user pick a colour from a named list, a palette of boxes, a cube or a spectrum, and
 * paints the choice in the edit. FColorSelectionStyle decides which control the pop-up shows; it
 * is created once the pop-up form exists and prepared again before each opening. FSelectedColor
 * holds the colour, and FItemIndex the named colour it came from, or -1. Both are remembered on
 * opening, so that a cancelled list or palette can go back to them. The control pointers are
 * cleared when the pop-up is destroyed, which lets the next opening create new controls.
 */
#include "editors/ProColorPickerDropDown.h"

#include "editors/ProDropDownStrips.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/WebColors.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/SysUtils.h"

#include <algorithm>

// ---- TColorItem ------------------------------------------------------------------------------

void TColorItem::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TColorItem *>(Source);
    // A source of another type is left to the base class.
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Caption and colour go through their setters, so the collection hears of a real change; the
    // other two fields are copied silently.
    SetCaption(s->FCaption);
    SetColor(s->FColor);
    FEnabled = s->FEnabled;
    FHint = s->FHint;
}

void TColorItem::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    // False reports a change to this one item, not to the whole collection.
    Changed(false);
}

void TColorItem::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Changed(false);
}

// ---- TProColorPickerDropDown -----------------------------------------------------------------

TProColorPickerDropDown::TProColorPickerDropDown(TComponent *AOwner)
    : TProSelectorPicker(AOwner), FColors(new TColorItems(this))
{
    FColors->OnChange = [](TObject *) {};
    // True only for a picker newly placed in the designer. While it or its owner is loading, its
    // colours come from the stored form, and the defaults must not be added to them.
    FDesignTime = ComponentState().Contains(csDesigning) && !ComponentState().Contains(csLoading) &&
                  !(AOwner && AOwner->ComponentState().Contains(csLoading));
}

TProColorPickerDropDown::~TProColorPickerDropDown()
{
    // The panels belong to the pop-up; their events must not reach a picker being taken down.
    for (TControl *c : {static_cast<TControl *>(FColorSelector), static_cast<TControl *>(FColorCubePanel),
                        static_cast<TControl *>(FSpectrumPanel)})
        if (c)
            c->RemoveFreeNotification(this);
    // The handlers capture this picker, so they have to go before it does.
    if (FColorSelector)
        FColorSelector->OnItemSelect = nullptr;
    if (FColorCubePanel)
        FColorCubePanel->OnSelect = nullptr;
    if (FSpectrumPanel)
        FSpectrumPanel->OnSelect = nullptr;
    // The picker owns FColors through a raw pointer. The handler is removed first, so that
    // emptying the collection calls nothing.
    FColors->OnChange = nullptr;
    delete FColors;
}

void TProColorPickerDropDown::AfterConstruction()
{
    TProSelectorPicker::AfterConstruction();
    SetDropDownHeight(200);
    DropDownHeader()->SetVisible(false);
    DropDownFooter()->SetVisible(false);
    // A picker placed in the designer starts with the standard colours.
    if (FDesignTime && FColors->Count() == 0) {
        // Cleared first, so that the defaults are added once at most.
        FDesignTime = false;
        AddDefaultColors();
    }
}

void TProColorPickerDropDown::AddDefaultColors()
{
    // The values have blue in the high byte and red in the low one: Red is 0x0000FF and Blue
    // 0xFF0000, the reverse of HTML notation.
    static const struct
    {
        const char *Name;
        uint32_t Color;
    } defaults[] = {
        {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
        {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
    };
    // Appends without clearing, so a second call would add the same sixteen colours again.
    for (const auto &d : defaults) {
        TColorItem *item = FColors->Add();
        item->SetCaption(QString::fromLatin1(d.Name));
        item->SetColor(TColor(d.Color));
    }
}

void TProColorPickerDropDown::SetItemIndex(int32_t Value)
{
    // An index past the end is ignored and any negative one becomes -1. With 16 colours, 16
    // changes nothing and -5 is stored as -1.
    if (Value >= FColors->Count())
        return;
    FItemIndex = Value < 0 ? -1 : Value;
    // Written directly: SetSelectedColor would search by colour and could pick an earlier item
    // with the same one. Index -1 leaves the colour as it is.
    if (FItemIndex >= 0)
        FSelectedColor = FColors->Items(FItemIndex)->Color();
    Invalidate();
    // Raised for an unchanged index too, as there is no test for equality.
    if (OnSelect)
        OnSelect(this);
}

void TProColorPickerDropDown::SetSelectedColor(TColor Value)
{
    if (Value == FSelectedColor)
        return;
    FSelectedColor = Value;
    // A colour no named colour has leaves the list's choice as it is.
    for (int i = 0; i < FColors->Count(); ++i)
        if (FColors->Items(i)->Color() == Value) {
            // The first item with this colour wins, and OnSelect is raised through SetItemIndex. A
            // colour without a match raises no event here.
            SetItemIndex(i);
            break;
        }
    Invalidate();
}

void TProColorPickerDropDown::SetShowText(bool Value)
{
    if (Value == FShowText)
        return;
    FShowText = Value;
    Invalidate();
}

QString TProColorPickerDropDown::GetSelectedColorText()
{
    // In the list style a chosen item shows its caption, whatever FColorValueText says.
    if (FColorSelectionStyle == csList && FItemIndex >= 0 && FItemIndex < FColors->Count())
        return FColors->Items(FItemIndex)->Caption();
    // Turns system colours into real ones before they are split into red, green and blue.
    const TColorRef rgb = ColorToRGB(FSelectedColor);
    const uint8_t r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    // Pads to two digits, so 10 becomes 0A and the HTML form keeps its six digits.
    auto hex2 = [](uint8_t v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    switch (FColorValueText) {
    case cvtHex:
        // Prints the stored value, blue first: pure red is 0000FF here but #FF0000 as HTML. The
        // unsigned cast keeps a value with its top bit set from growing to sixteen digits.
        return IntToHex(int64_t(uint32_t(FSelectedColor)), 6);
    case cvtWebName:
        return WebColorName(rgb);
    case cvtRGB:
        return QStringLiteral("Red:%1,Green:%2,Blue:%3").arg(r).arg(g).arg(b);
    case cvtHTML:
        return QStringLiteral("#") + hex2(r) + hex2(g) + hex2(b);
    case cvtNone:
    default:
        return QString();
    }
}

// ---- the panels ------------------------------------------------------------------------------

void TProColorPickerDropDown::createColorSelector()
{
    // Creates the control once, and only when there is a form to hold it. Without a form the
    // pointer stays null, which prepareStyle checks for.
    if (FColorSelector || !DropDownForm())
        return;
    FColorSelector = new TCustomColorSelector(this);
    // Asks to be told when the control is freed, so that Notification can clear the pointer.
    FColorSelector->FreeNotification(this);
    FColorSelector->SetParent(DropDownForm());
    FColorSelector->FillDefaultPalette();
    FColorSelector->SetBounds(0, 0, FColorSelector->Width(), FColorSelector->Height());
    FColorSelector->SetColor(DropDownColor());
    FColorSelector->UpdateLayout();
    SetControl(FColorSelector);
}

void TProColorPickerDropDown::createCube()
{
    // Follows the same rule as the colour selector: one panel at most, and none before the form
    // exists.
    if (FColorCubePanel || !DropDownForm())
        return;
    FColorCubePanel = new TProColorCubePanel(this);
    FColorCubePanel->FreeNotification(this);
    FColorCubePanel->SetParent(DropDownForm());
    FColorCubePanel->SetBounds(0, 0, FColorCubePanel->Width(), FColorCubePanel->Height());
    FColorCubePanel->SetColor(DropDownColor());
    SetControl(FColorCubePanel);
}

void TProColorPickerDropDown::createSpectrum()
{
    // Like the other two, it can be called again without creating a second panel.
    if (FSpectrumPanel || !DropDownForm())
        return;
    FSpectrumPanel = new TProColorSpectrumPanel(this);
    FSpectrumPanel->FreeNotification(this);
    FSpectrumPanel->SetParent(DropDownForm());
    FSpectrumPanel->SetBounds(0, 0, FSpectrumPanel->Width(), FSpectrumPanel->Height());
    FSpectrumPanel->SetColor(DropDownColor());
    SetControl(FSpectrumPanel);
}

void TProColorPickerDropDown::CreateDropDownForm()
{
    // The base makes the form first; without it the create methods below return with nothing done.
    TProSelectorPicker::CreateDropDownForm();
    switch (FColorSelectionStyle) {
    case csList: CreateItemSelector(stColor); break;
    case csDiscrete: createColorSelector(); break;
    case csColorCube: createCube(); break;
    case csSpectrum: createSpectrum(); break;
    }
}

void TProColorPickerDropDown::FillSelector(TSelectorItems *Items)
{
    // Items are added in the order of FColors, so positions in the two lists correspond.
    for (int i = 0; i < FColors->Count(); ++i) {
        TColorItem *c = FColors->Items(i);
        TSelectorItem *item = Items->Add();
        item->SetCaption(c->Caption());
        item->SetColor(c->Color());
        item->SetHint(c->Hint());
    }
    // FItemSelector must already exist when the selector is filled.
    FItemSelector->SetColorBoxHeight(FColorBoxHeight);
    FItemSelector->SetColorBoxWidth(FColorBoxWidth);
}

void TProColorPickerDropDown::hideAllBut(TControl *Keep)
{
    // With Keep null, as when a control could not be created, every existing control is hidden.
    for (TControl *c : {static_cast<TControl *>(FItemSelector), static_cast<TControl *>(FColorSelector),
                        static_cast<TControl *>(FColorCubePanel), static_cast<TControl *>(FSpectrumPanel)})
        if (c && c != Keep)
            c->SetVisible(false);
}

void TProColorPickerDropDown::prepareStyle()
{
    // Each style creates its control if needed, hides the others, and goes on only if the control
    // is there. It is then loaded with the current colour before it is shown.
    switch (FColorSelectionStyle) {
    case csList:
        CreateItemSelector(stColor);
        hideAllBut(FItemSelector);
        if (!FItemSelector)
            break;
        LoadItemSelector();
        HookDrawItem(OnDrawColor);
        // The index that HideDropDown goes back to when the list is cancelled.
        FOldItemIndex = FItemIndex;
        FItemSelector->SetVisible(true);
        SetControl(FItemSelector);
        break;
    case csDiscrete:
        createColorSelector();
        hideAllBut(FColorSelector);
        if (!FColorSelector)
            break;
        // An earlier style change may have left the control filling the form. Without alignment it
        // can take its own size again, which SizeDropDownForm measures.
        FColorSelector->SetAlign(alNone);
        // Silent while the current colour is marked, so that this is not taken for a user's
        // choice: colorBoxSelect would reset the item index and close the pop-up.
        FColorSelector->OnItemSelect = nullptr;
        FColorSelector->SetSelectedColor(FSelectedColor);
        FColorSelector->UpdateLayout();
        FColorSelector->OnItemSelect = [this](TObject *) { colorBoxSelect(); };
        FColorSelector->SetItemColorStyle(SelectionColorStyle());
        FColorSelector->SetVisible(true);
        SetControl(FColorSelector);
        break;
    case csColorCube:
        createCube();
        hideAllBut(FColorCubePanel);
        if (!FColorCubePanel)
            break;
        FColorCubePanel->SetAlign(alNone);
        FColorCubePanel->SetSelectedColor(FSelectedColor);
        FColorCubePanel->InitCubeCells();
        FColorCubePanel->ResetCube();
        // The panel's colour is read when the event arrives, not when the handler is attached.
        FColorCubePanel->OnSelect = [this](TObject *) { panelSelect(FColorCubePanel->SelectedColor()); };
        FColorCubePanel->SetVisible(true);
        SetControl(FColorCubePanel);
        break;
    case csSpectrum:
        createSpectrum();
        hideAllBut(FSpectrumPanel);
        if (!FSpectrumPanel)
            break;
        FSpectrumPanel->SetAlign(alNone);
        FSpectrumPanel->SetSelectedColor(FSelectedColor);
        FSpectrumPanel->LayoutSpectrum();
        FSpectrumPanel->OnSelect = [this](TObject *) { panelSelect(FSpectrumPanel->SelectedColor()); };
        FSpectrumPanel->SetVisible(true);
        SetControl(FSpectrumPanel);
        break;
    }
    // Recorded for every style, also when no control could be made.
    FOldSelectedColor = FSelectedColor;
}

void TProColorPickerDropDown::BeforeDropDown()
{
    // The base prepares the opening first, then the control for the current style is filled.
    TProSelectorPicker::BeforeDropDown();
    prepareStyle();
}

void TProColorPickerDropDown::SetColorSelectionStyle(TColorSelectionStyle Value)
{
    if (Value == FColorSelectionStyle)
        return;
    FColorSelectionStyle = Value;
    // The size the list was given by the user is no size for another style.
    FUserDropDownWidth = -1;
    FUserDropDownHeight = -1;
    // In the designer, or before the form exists, only the style is stored; BeforeDropDown does
    // the rest at the next opening.
    if (ComponentState().Contains(csDesigning) || !DropDownForm())
        return;
    // The order matters: the new control is prepared, the form is sized round it, and only then
    // does the control fill the form. Aligned earlier, it would take the old form's size and be
    // measured wrongly.
    prepareStyle();
    SizeDropDownForm();
    if (Control())
        Control()->SetAlign(alClient);
    DropDownForm()->Invalidate();
}

void TProColorPickerDropDown::SizeDropDownForm()
{
    TDropDownForm *form = DropDownForm();
    if (!form)
        return;
    // The list is sized by the base class, since its size depends on its items.
    if (!panelStyle()) {
        SizeToSelector();
        return;
    }
    // A panel has the size it needs; the pop-up fits round it.
    TControl *c = Control();
    const bool shown = c && c->Visible();
    const int bw = DropDownBorderWidth();
    // Both borders count: with border 1, a panel of 150 by 120 needs 152 by 122, and a visible
    // footer of 20 makes the height 142.
    int h = 2 * bw + (shown ? c->Height() : 0);
    if (DropDownHeader() && DropDownHeader()->Visible())
        h += DropDownHeader()->Height();
    if (DropDownFooter() && DropDownFooter()->Visible())
        h += DropDownFooter()->Height();
    // Without a visible control the pop-up is as wide as the picker, and only borders and strips
    // give it height.
    form->SetWidth(shown ? c->Width() + 2 * bw : Width());
    form->SetHeight(h);
}

void TProColorPickerDropDown::PlaceDropDownControl()
{
    TProSelectorPicker::PlaceDropDownControl();
    if (!panelStyle() || !DropDownForm())
        return;
    // The user cannot drag the edge of a pop-up that holds a panel; the list style returns above
    // and keeps the base's setting.
    DropDownForm()->SetSizeable(false);
    // A panel keeps its own size: no size dragged or left over from an earlier opening applies.
    FUserDropDownWidth = -1;
    FUserDropDownHeight = -1;
}

void TProColorPickerDropDown::DropDownFormDestroyed()
{
    TProSelectorPicker::DropDownFormDestroyed();
    if (IsDestroying())
        return;
    // The controls went with the form. Null pointers make the create methods build new ones, where
    // old pointers would make them return early.
    FItemSelector = nullptr;
    FColorCubePanel = nullptr;
    FSpectrumPanel = nullptr;
    FColorSelector = nullptr;
}

void TProColorPickerDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TProSelectorPicker::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Covers a control freed on its own, apart from the form.
    if (AComponent == FColorSelector)
        FColorSelector = nullptr;
    if (AComponent == FColorCubePanel)
        FColorCubePanel = nullptr;
    if (AComponent == FSpectrumPanel)
        FSpectrumPanel = nullptr;
}

// ---- choosing --------------------------------------------------------------------------------

void TProColorPickerDropDown::colorBoxSelect()
{
    // The colour comes first, since it may select a named item; the index is then reset to -1,
    // which keeps the colour and raises OnSelect. In the reverse order a matching name would stay
    // selected.
    SetSelectedColor(FColorSelector->SelectedColor());
    SetItemIndex(-1);
    // Keys, and the wheel over a closed picker, set the flag so that stepping through the boxes
    // does not ask to close the pop-up.
    if (!FInternalCall)
        HideDropDown(false);
}

void TProColorPickerDropDown::panelSelect(TColor Color)
{
    // Same order as in colorBoxSelect, but a choice in the cube or the spectrum closes the pop-up
    // at once.
    SetSelectedColor(Color);
    SetItemIndex(-1);
    HideDropDown(false);
}

void TProColorPickerDropDown::HideDropDown(bool CancelChanges)
{
    // Read before the base call, which closes the pop-up.
    const bool wasOpen = DroppedDown();
    TProSelectorPicker::HideDropDown(CancelChanges);
    // Only an open pop-up that is cancelled has anything to give back.
    if (!CancelChanges || !wasOpen)
        return;
    // A list opened at item 3 and moved to 5 returns to 3 and its colour. If it opened at -1, that
    // index does not bring the colour back, so the comparison at the end restores it.
    if (FColorSelectionStyle == csList && FItemSelector)
        SetItemIndex(FOldItemIndex);
    else if (FColorSelectionStyle == csDiscrete && FColorSelector)
        // The boxes give their colour back through their selection.
        FColorSelector->SetSelectedColor(FOldSelectedColor);
    else
        return;
    // A colour that no named colour or box has (or a list without a choice) is given back here.
    if (FSelectedColor != FOldSelectedColor)
        SetSelectedColor(FOldSelectedColor);
}

bool TProColorPickerDropDown::TakeHotItem()
{
    if (FColorSelectionStyle == csList)
        return TProSelectorPicker::TakeHotItem();
    // False means that nothing was taken: no box is hot, or the style has no boxes.
    if (FColorSelectionStyle != csDiscrete || !FColorSelector || FColorSelector->ItemHot() < 0)
        return false;
    FColorSelector->SetItemIndex(FColorSelector->ItemHot());
    return true;
}

void TProColorPickerDropDown::ListKey(Word Key, bool Handled)
{
    if (FColorSelectionStyle == csList && FItemSelector) {
        TProSelectorPicker::ListKey(Key, Handled);
    } else if (FColorSelectionStyle == csDiscrete && FColorSelector) {
        {
            // The flag lasts only for HandleKey and is reset even if that throws. OnSelect below
            // is thus raised with normal behaviour back in force.
            FInternalCall = true;
            TOnExit restore([this] { FInternalCall = false; });
            FColorSelector->HandleKey(Key, EditorEnabled(), DroppedDown());
        }
        // Return raises OnSelect only if nobody has dealt with the key already.
        if (Key == VK_RETURN && !Handled && OnSelect)
            OnSelect(this);
    }
}

void TProColorPickerDropDown::WheelStep(bool Down)
{
    if (FColorSelectionStyle == csList) {
        ListWheelStep(Down);
        return;
    }
    if (FColorSelectionStyle != csDiscrete || !FColorSelector)
        return;
    const bool open = DroppedDown();
    // While open, the wheel only moves the hot box, and the choice waits for TakeHotItem or a
    // click. While closed, it changes the selection directly, and the flag keeps colorBoxSelect
    // from hiding a pop-up.
    FInternalCall = !open;
    TOnExit restore([this] { FInternalCall = false; });
    if (open)
        Down ? FColorSelector->HotNext() : FColorSelector->HotPrevious();
    else
        Down ? FColorSelector->SelectNext() : FColorSelector->SelectPrevious();
}

// ---- the edit --------------------------------------------------------------------------------

void TProColorPickerDropDown::DrawSelected()
{
    TControlCanvas canvas(this);
    if (!canvas.Painter())
        return;
    const int bw = Button() ? Button()->Width() : 0;
    // Leaves out the frame and the button: a picker of 200 by 24 with a button of 17 gives the
    // area from 1, 1 to 181, 22.
    const TRect area(1, 1, Width() - bw - 2, Height() - 2);
    // A handler takes over the whole area, box and text alike, even for clNone.
    if (OnDrawSelectedColor) {
        OnDrawSelectedColor(this, &canvas, area);
        return;
    }
    if (FSelectedColor == clNone)
        return;
    // Centres the box, rounding down: in an area 21 high starting at 1, a box of 12 gets (21 - 12)
    // / 2 = 4 and starts at 5.
    const int top = area.Top + (area.Height() - FColorBoxHeight) / 2;
    const TRect box(area.Left + 4, top, area.Left + 4 + FColorBoxWidth, top + FColorBoxHeight);
    canvas.Pen()->SetStyle(psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(clBlack);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(FSelectedColor);
    canvas.Rectangle(box);
    if (!FShowText)
        return;
    const bool focused = Focused();
    TRect r(box.Right + 4, area.Top, area.Right, area.Bottom);
    canvas.Font()->Assign(Font());
    if (!EditorEnabled() && focused)
        canvas.Font()->SetColor(clHighlightText);
    canvas.Brush()->SetColor(focused ? clHighlight : Color());
    // Fills the text area first, so that a shorter text leaves nothing of the previous one behind.
    canvas.FillRect(r);
    canvas.Brush()->SetStyle(bsClear);
    canvas.DrawText(GetSelectedColorText(), r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
}
