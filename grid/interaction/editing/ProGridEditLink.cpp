// The program's own cell editor (TEditLink) and the grid's side of it: showing the link over the
// cell or in the pop-up form, taking its value back, the procedure that stands in for the
// control's own while it edits in place, and its combo notifications.
#include "grid/interaction/editing/ProGridEditLink.h"
#include "grid/interaction/editing/ProInplaceEdit.h"
#include "framework/controls/Activation.h"
#include "framework/controls/Messages.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/OnExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

const char *const kPopupFormName = "gridform";

} // namespace

// ---------------------------------------------------------------------------------------------
// The link

TEditLink::TEditLink(TComponent *AOwner) : TComponent(AOwner) {}

TEditLink::~TEditLink()
{
    // The form outlives the link; its deactivation must not reach a freed link.
    if (FPopupForm)
        FPopupForm->OnDeactivate = nullptr;
    // A grid left holding a freed link (or its control, freed with it) would call into it.
    if (FOwner && FOwner->EditLink() == this) {
        FOwner->SetEditLink(nullptr);
        if (FOwner->FEditControl == edCustom)
            FOwner->FEditCtrl = nullptr;
    }
}

void TEditLink::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FOwner)
        FOwner = nullptr;
    if (AComponent == FPopupForm)
        FPopupForm = nullptr;
}

void TEditLink::Attach(TProStringGrid *AGrid)
{
    if (FOwner == AGrid)
        return;
    if (FOwner)
        FOwner->RemoveFreeNotification(this);
    FOwner = AGrid;
    if (FOwner)
        FOwner->FreeNotification(this);
}

void TEditLink::MakePopupForm()
{
    if (Application) {
        if (TComponent *stale = Application->FindComponent(kPopupFormName))
            delete stale;
    }
    FPopupForm = new TForm(Application);
    FPopupForm->SetName(kPopupFormName);
    FPopupForm->FreeNotification(this);
}

TWinControl *TEditLink::GetParent()
{
    if (FEditStyle == esPopup)
        return FPopupForm;
    return FOwner;
}

QString TEditLink::GetCellValue()
{
    if (!FOwner)
        return QString();
    return FOwner->GetCellEx(FOwner->RealColIndex(FOwner->Col()), FOwner->Row());
}

void TEditLink::SetCellValue(const QString &s)
{
    if (FOwner)
        FOwner->WriteEditorValue(FOwner->RealColIndex(FOwner->Col()), FOwner->Row(), s);
}

void TEditLink::HideEditor()
{
    // Without a control there is no value to give: the cell keeps its own.
    if (GetEditControl())
        SetCellValue(GetEditorValue());
    if (FOwner)
        FOwner->HideInplaceEdit();
    RestoreWinProc();
}

void TEditLink::EditExit(TObject *Sender)
{
    HideEditor();
    if (FEditStyle == esPopup && FPopupForm) {
        DestroyEditor();
        FPopupForm->Hide();
    }
}

void TEditLink::FormExit(TObject *Sender)
{
    // A form already hidden (by the end of its edit) has nothing left to end, and a deactivation
    // that arrives while the form is being shown again belongs to the edit before.
    if (!FOwner || !FPopupForm || !FPopupForm->Visible() || FShowing)
        return;
    if (TProInplaceEdit *normal = FOwner->NormalEdit())
        normal->SetText(GetEditorValue());
    if (FForcedExit) {
        SetCellValue(GetEditorValue());
        return;
    }
    TProStringGrid *grid = FOwner;
    EditExit(Sender);
    // The focus change this deactivation brings to the grid is not a user's.
    grid->SetInvokedFocusChange(true);
}

void TEditLink::RestoreWinProc()
{
    TWinControl *control = GetEditControl();
    if (!control || FEditStyle != esInplace)
        return;
    if (FSubClassed) {
        control->SetWindowProc(FOwner ? FOwner->FGridControlWndProc : TControl::TWndMethod());
        if (FOwner)
            FOwner->FGridControlWndProc = nullptr;
        FSubClassed = false;
    }
    control->Hide();
}

void TEditLink::SetFocus(bool Value)
{
    TWinControl *control = GetEditControl();
    if (!Value) {
        if (FOwner && FOwner->CanFocus())
            FOwner->SetFocus();
        return;
    }
    if (!control)
        return;
    control->Show();
    control->SetEnabled(true);
    if (FEditStyle == esInplace && !FSubClassed && FOwner) {
        TProStringGrid *grid = FOwner;
        grid->FGridControlWndProc = control->WindowProc();
        control->SetWindowProc([grid](TMessage &Message) { grid->EditLinkWndProc(Message); });
        FSubClassed = true;
    }
    if (control->CanFocus())
        control->SetFocus();
}

void TEditLink::SetRect(const TRect &R)
{
    TWinControl *control = GetEditControl();
    if (!control)
        return;
    const int line = FOwner ? FOwner->GridLineWidth() : 0;
    control->SetBounds(R.Left, R.Top, R.Right - R.Left - line, R.Bottom - R.Top - line);
}

void TEditLink::SetVisible(bool Value)
{
    if (TWinControl *control = GetEditControl())
        control->SetVisible(Value);
}

void TEditLink::EditKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    bool end = false;
    switch (Key) {
    case VK_TAB: end = true; break;
    case VK_RETURN: end = !FWantKeyReturn; break;
    case VK_ESCAPE: end = !FWantKeyEscape; break;
    case VK_PRIOR: case VK_NEXT: end = !FWantKeyPriorNext; break;
    case VK_END: end = !FWantKeyHomeEnd; break;
    case VK_LEFT: case VK_RIGHT: end = !FWantKeyLeftRight; break;
    case VK_UP: case VK_DOWN: end = !FWantKeyUpDown; break;
    default: break;
    }
    if (!end || !FOwner)
        return;
    TProStringGrid *grid = FOwner;
    const Word key = Key;
    if (key == VK_ESCAPE) {
        SetEditorValue(grid->FCellCache);
    } else if (grid->FEditing) {
        // The value is checked before it is stored: the commit below writes what the check left
        // (the accepted or corrected value, or the cell's own text after a refusal), never a
        // refused value.
        const QString typed = GetEditorValue();
        const bool valid = grid->ValidateCell(typed);
        SetEditorValue(valid ? grid->FNewCellText : grid->GetGridCell(grid->RealColIndex(grid->Col()), grid->Row()));
    }
    const QString V = GetEditorValue();
    auto focusGrid = [this, grid] {
        FForcedExit = true;
        TOnExit clear{[this] { FForcedExit = false; }};
        if (grid->CanFocus()) {
            grid->SetFocus();
            // Back from the pop-up: the grid's window has the keyboard again at once.
            if (FEditStyle == esPopup)
                SetForegroundWindow(grid->Handle());
        }
    };
    focusGrid();
    grid->HideCellEditor(grid->Col(), grid->Row());
    if (FEditStyle == esPopup) {
        EditExit(this);
        SetCellValue(V);
    }
    grid->SetEditMode(false);
    grid->SelectCell(grid->Col(), grid->Row());

    if (!grid->FLastValidation) {
        // Refused: the edit goes on at the same cell, with what was typed.
        grid->FLastValidation = true;
        grid->ShowCellEditor(grid->Col(), grid->Row());
        SetEditorValue(grid->FNewCellText);
        Key = 0;
        return;
    }
    if (key == VK_RETURN) {
        grid->AdvanceCell(grid->Col(), grid->Row(), grid->EditMode(), false, !Shift.Contains(ssShift), false, false);
        Key = 0;
        return;
    }
    if (key == VK_ESCAPE)
        Key = 0;
    else if (key == VK_TAB || (key >= VK_LEFT && key <= VK_DOWN))
        grid->Perform(WM_KEYDOWN, key, 0);
    if (TWinControl *control = GetEditControl())
        control->SetEnabled(false);
    focusGrid();
    if (key == VK_TAB && grid->Options().Contains(goTabs))
        PostMessage(grid->Handle(), WM_KEYDOWN, VK_F2, 0);
}

// ---------------------------------------------------------------------------------------------
// The grid's side

void TProStringGrid::ShowEditLink(int ACol, int ARow, const TRect &R, TColor C, TFont *F)
{
    TEditLink *link = EditLink();
    auto openNothing = [this] {
        FEditMode = false;
        FEditing = false;
        FSpecialEditor = false;
        FEditActive = false;
    };
    if (!link) {
        openNothing();
        return;
    }
    link->Attach(this);
    link->FShowing = true;
    TOnExit shown{[link] { link->FShowing = false; }};
    link->FEditCell = Point(ACol, ARow);
    const bool popup = link->FEditStyle == esPopup;
    if (popup) {
        if (link->FAutoPopupWidth)
            link->FPopupWidth = R.Right - R.Left;
        if (!link->FPopupForm)
            link->MakePopupForm();
        TForm *form = link->FPopupForm;
        const TPoint at = link->FPopupLeft == -1 || link->FPopupTop == -1
                              ? ClientToScreen(Point(R.Left, R.Top))
                              : Point(link->FPopupLeft, link->FPopupTop);
        form->SetLeft(at.X);
        form->SetTop(at.Y);
        form->OnDeactivate = [link](TObject *Sender) { link->FormExit(Sender); };
        form->SetWidth(0);
        form->SetHeight(0);
        form->SetFormStyle(fsStayOnTop);
        form->SetBorderStyle(bsNone);
        form->Show();
        form->SetLeft(at.X);
        form->SetTop(at.Y);
        form->SetClientWidth(link->FPopupWidth);
        form->SetClientHeight(link->FPopupHeight);
        link->CreateEditor(form);
    } else {
        link->CreateEditor(this);
    }
    // A link without a control has nothing to show; the cell stays as it is.
    if (!link->GetEditControl()) {
        if (popup)
            link->FPopupForm->Hide();
        openNothing();
        return;
    }
    link->SetRect(popup ? Rect(0, 0, link->FPopupWidth, link->FPopupHeight) : R);
    link->SetVisible(true);
    link->SetCellProps(C, F);
    link->SetProperties();
    GetEditorProp(ACol, ARow, link);
    link->SetEditorValue(GetEditText(DisplColIndex(ACol), ARow));
    link->SetFocus(true);
    // The pop-up is the active window at once: its control has the keyboard, not the grid, from
    // the key that opened the edit on.
    if (popup)
        SetForegroundWindow(link->FPopupForm->Handle());
    FEditActive = true;
    if (TWinControl *control = link->GetEditControl()) {
        PostStartChar(control);
        FEditCtrl = control;
    }
}

void TProStringGrid::HideEditLink(int ACol, int ARow)
{
    if (FControlLook->DropDownAlwaysVisible())
        GetEditorType(ACol, ARow, FEditControl);
    TEditLink *link = EditLink();
    if (!link)
        return;
    // A control already gone (a pop-up link's exit frees it) has no value to give.
    if (link->GetEditControl())
        WriteEditorValue(ACol, ARow, link->GetEditorValue());
    if (link->FEditStyle != esPopup)
        link->SetVisible(false);
    link->RestoreWinProc();
    // The program may free its control between edits.
    FEditCtrl = nullptr;
    FEditMode = false;
}

void TProStringGrid::EditLinkWndProc(TMessage &Message)
{
    // With goTabs the control keeps the arrows, Tab, Enter and Esc and the typed characters from
    // the form.
    if (Message.Msg == WM_GETDLGCODE && Options().Contains(goTabs)) {
        Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        return;
    }
    if (FGridControlWndProc)
        FGridControlWndProc(Message);
}

QWidget *TProStringGrid::PopupLinkKeyTarget() const
{
    TEditLink *link = EditLink();
    if (!FEditMode || FEditControl != edCustom || !link || link->FEditStyle != esPopup || !link->FPopupForm ||
        !link->FPopupForm->Visible())
        return nullptr;
    TWinControl *control = link->GetEditControl();
    if (!control || !control->Visible() || !control->Enabled() || !control->Widget())
        return nullptr;
    // The part of the control that holds the focus in its window (a combo's edit), else the control.
    QWidget *w = control->Widget();
    QWidget *focus = w->window()->focusWidget();
    return focus && (focus == w || w->isAncestorOf(focus)) ? focus : w;
}

bool TProStringGrid::QtEvent(QEvent *e)
{
    // The pop-up's window is activated by the window system a moment after the editor opens:
    // keys typed meanwhile reach the grid and are handed on to the editor. They are posted, so
    // that they follow the key that started the edit (posted to the editor as well).
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        if (QWidget *to = PopupLinkKeyTarget()) {
            QCoreApplication::postEvent(to, e->clone());
            e->accept();
            return true;
        }
    }
    return TBaseGrid::QtEvent(e);
}

void TProStringGrid::EditLinkComboNotification(TMessage &Message)
{
    if (Message.Msg != WM_COMMAND || Message.LParam == 0 || !EditLink() || !OnComboChange)
        return;
    const Word code = Message.WParamHi();
    if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE)
        return;
    auto *combo = dynamic_cast<TComboBox *>(EditLink()->GetEditControl());
    if (!combo || FindControl(HWND(Message.LParam)) != combo)
        return;
    const int i = combo->ItemIndex();
    OnComboChange(this, Col(), Row(), i, i >= 0 ? combo->Items()->Get(i) : QString());
}
