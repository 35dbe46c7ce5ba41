#include "editors/ProMemoDropDown.h"

#include "framework/controls/Messages.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/Types.h"

#include <utility>

TProMemoDropDown::TProMemoDropDown(TComponent *AOwner)
    : TProCustomDropDown(AOwner), FMemoText(std::make_unique<TStringList>())
{
    FMemoText->OnChange = [this](TObject *) { memoTextChanged(); };
}

TProMemoDropDown::~TProMemoDropDown()
{
    FMemoText->OnChange = nullptr;
    if (FMemo)
        FMemo->OnChange = nullptr;
    SetMemoPopup(nullptr);
}

void TProMemoDropDown::CreateDropDownForm()
{
    TProCustomDropDown::CreateDropDownForm();
    if (!FMemo && DropDownForm()) {
        FMemo = new TMemo(this);
        FMemo->SetParent(DropDownForm());
        FMemo->SetHeight(100);
        FMemo->OnChange = [this](TObject *) {
            if (OnMemoChange)
                OnMemoChange(this);
        };
        // Typing goes to the memo as soon as it opens.
        SetFocusControl(FMemo);
    }
    SetControl(FMemo);
}

void TProMemoDropDown::BeforeDropDown()
{
    TProCustomDropDown::BeforeDropDown();
    // Losing the activation keeps the edited lines.
    if (DropDownForm())
        DropDownForm()->SetCancelOnDeActivate(false);
    if (!FMemo)
        return;
    FMemo->Lines()->Assign(FMemoText.get());
    FMemo->SetPopupMenu(FMemoPopup);
    FMemo->SetScrollBars(FMemoScrollBars);
    FMemo->SetReadOnly(FMemoReadOnly);
}

void TProMemoDropDown::HideDropDown(bool CancelChanges)
{
    // The focus coming back to the edit must not open the drop-down again.
    TOnExit restoreAutoDrop{[this, autoDrop = FAutoDrop] { FAutoDrop = autoDrop; }};
    FAutoDrop = false;
    if (!CancelChanges) {
        TProCustomDropDown::HideDropDown(false);
        return;
    }
    if (FMemo)
        FMemo->Lines()->Assign(FMemoText.get());
    {
        // A cancel keeps the lines as they were before the opening: the old text that the edit
        // gets back is no new value, and the edit shows the lines' display line again.
        TOnExit restoreInternal{[this, internal = FInternalUpdate] { FInternalUpdate = internal; }};
        FInternalUpdate = true;
        TProCustomDropDown::HideDropDown(true);
    }
    memoTextChanged();
}

void TProMemoDropDown::DropDownClosed()
{
    TProCustomDropDown::DropDownClosed();
    if (FMemo)
        FMemoText->Assign(FMemo->Lines());
}

void TProMemoDropDown::ControlKeyDown(Word &Key, TShiftState Shift)
{
    // Only the keys that close the drop-down reach the edit; Enter starts a new line.
    if (Shift.Contains(ssAlt) || Key == VK_ESCAPE || Key == VK_F4)
        TProCustomDropDown::ControlKeyDown(Key, Shift);
    if ((Key == 'A' || Key == 'a') && Shift.Contains(ssCtrl) && FMemo)
        FMemo->SelectAll();
}

void TProMemoDropDown::ControlKeyUp(Word &Key, TShiftState Shift)
{
    if (Shift.Contains(ssAlt) || Key == VK_ESCAPE || Key == VK_F4)
        TProCustomDropDown::ControlKeyUp(Key, Shift);
}

void TProMemoDropDown::ControlKeyPress(QChar &Key)
{
    if (GetKeyState(VK_MENU) < 0 || Key == QChar(VK_ESCAPE))
        TProCustomDropDown::ControlKeyPress(Key);
}

void TProMemoDropDown::DoEnter()
{
    TProCustomDropDown::DoEnter();
    if (FAutoDrop)
        ShowDropDown();
}

void TProMemoDropDown::Change()
{
    if (!FInternalUpdate) {
        // What is typed into the edit becomes the whole value, as it stands.
        TNotifyEvent onChange = std::move(FMemoText->OnChange);
        FMemoText->OnChange = nullptr;
        FMemoText->SetText(Text());
        FMemoText->OnChange = std::move(onChange);
    }
    TProCustomDropDown::Change();
}

void TProMemoDropDown::SetMemoText(TStrings *Value)
{
    if (Value)
        FMemoText->Assign(Value);
    else
        FMemoText->Clear();
}

void TProMemoDropDown::SetMemoPopup(TPopupMenu *Value)
{
    if (FMemoPopup)
        FMemoPopup->RemoveFreeNotification(this);
    FMemoPopup = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TProMemoDropDown::SetMemoReadOnly(bool Value)
{
    FMemoReadOnly = Value;
    if (DroppedDown() && FMemo)
        FMemo->SetReadOnly(Value);
}

void TProMemoDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TProCustomDropDown::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMemoPopup)
        FMemoPopup = nullptr;
    if (Operation == opRemove && AComponent == FMemo)
        FMemo = nullptr;
}

QString TProMemoDropDown::displayLine()
{
    if (FMemoText->Count() == 0)
        return QString();
    const QString first = FMemoText->Strings(0);
    TCanvas measure;
    measure.Font()->Assign(Font());
    const int room = GetEditRect().Width();
    if (measure.TextWidth(first) < room)
        return FMemoText->Count() > 1 ? first + QStringLiteral("...") : first;
    return TruncateText(&measure, first, room, true);
}

void TProMemoDropDown::memoTextChanged()
{
    TOnExit restore{[this, internal = FInternalUpdate] { FInternalUpdate = internal; }};
    FInternalUpdate = true;
    SetEditText(displayLine());
}
