// Form controls inside cells: the edit and combo laid over an EDIT, PASSWORD, MASK or COMBO control,
// their keys, and writing the edited value back into the control's tag.
#include "grid/core/base/ProGrid.h"
#include "grid/core/cells/ProGridControlEdit.h"
#include "grid/core/base/ProGridOptions.h"
#include "uikit/PsgHTMLE.h"
#include "framework/controls/Messages.h"

namespace {

bool IsEditType(const QString &T)
{
    return T == QLatin1String("EDIT") || T == QLatin1String("PASSWORD") || T == QLatin1String("MASK");
}

} // namespace

// ---- The two editors --------------------------------------------------------------------------

// Enter and Tab leave an in-cell control editor: Enter gives the grid the focus, Tab opens the
// cell's next editable control (or the grid takes the focus), or with auto advance moves on to
// the next cell. False when the key is not one of them or the editor is not on a grid.
static bool LeaveControlEditor(TWinControl *Editor, QChar &Key)
{
    if (Key != QLatin1Char('\r') && Key != QLatin1Char('\t'))
        return false;
    auto *G = dynamic_cast<TProStringGrid *>(Editor->Parent());
    if (!G)
        return false;
    const bool tab = Key == QLatin1Char('\t');
    Key = QChar();
    if (Editor->OnExit)
        Editor->OnExit(Editor);
    if (!tab) {
        if (G->CanFocus())
            G->SetFocus();
        return true;
    }
    if (G->Navigation()->AdvanceAuto()) {
        if (G->CanFocus())
            G->SetFocus();
        G->AdvanceCell(G->Col(), G->Row(), false, false, true, false, true);
        return true;
    }
    const TPoint cell = G->ControlEditCell();
    const QString id = G->ControlEditID();
    G->ShowHTMLControlEditor(G->DisplColIndex(cell.X), cell.Y, id);
    return true;
}

void TControlEdit::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        if (Message.CharCode() == VK_RETURN) {
            Message.Result = 0;
            return;
        }
        if (Message.CharCode() == VK_TAB) {
            Message.Result = 1;
            return;
        }
    }
    TMaskEdit::Dispatch(Message);
}

void TControlEdit::KeyPress(QChar &Key)
{
    if (LeaveControlEditor(this, Key))
        return;
    TMaskEdit::KeyPress(Key);
}

void TControlCombo::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY && Message.CharCode() == VK_TAB) {
        Message.Result = 1;
        return;
    }
    TPsgComboBox::Dispatch(Message);
}

void TControlCombo::KeyPress(QChar &Key)
{
    if (LeaveControlEditor(this, Key))
        return;
    TPsgComboBox::KeyPress(Key);
}

// ---- The grid's side ---------------------------------------------------------------------------

void TProStringGrid::CreateControlEditors()
{
    FControlEdit = new TControlEdit(this);
    FControlEdit->SetParent(this);
    FControlEdit->SetVisible(false);
    FComboControl = new TControlCombo(this);
    FComboControl->SetParent(this);
    FComboControl->SetVisible(false);
}

void TProStringGrid::DestroyControlEditors()
{
    // Their exit handlers must not reach a grid that is going.
    FCtrlEditing = false;
    delete FControlEdit;
    FControlEdit = nullptr;
    delete FComboControl;
    FComboControl = nullptr;
}

void TProStringGrid::ShowCellControlEditor(const QString &Text, const QString &CtrlType, int ARow, int ACol, int,
                                           const TRect &ControlRect, const QString &CtrlVal, const QString &CtrlID)
{
    if (!FControlEdit || !FComboControl)
        return;
    const QString type = CtrlType.toUpper();
    if (!IsEditType(type) && type != QLatin1String("COMBO"))
        return;
    // A control still being edited is committed before another one opens.
    if (FCtrlEditing)
        ControlEditDone();

    FCtrlXY = TPoint(ACol, ARow);
    FCtrlID = CtrlID;
    FCtrlType = type;
    FCtrlEditing = true;

    if (IsEditType(type)) {
        TControlEdit *E = FControlEdit;
        E->SetWidth(0);
        E->SetPasswordChar(type == QLatin1String("PASSWORD") ? QLatin1Char('*') : QChar());
        E->SetEditMask(type == QLatin1String("MASK") ? GetHTMLControlProp(Text, CtrlID) : QString());
        E->OnExit = [this](TObject *) { ControlEditDone(); };
        E->SetText(CtrlVal);
        E->SetBorderStyle(bsNone);
        E->SetBounds(ControlRect.Left + 1, ControlRect.Top + 8, ControlRect.Right - ControlRect.Left - 4, 14);
        E->SetMaxLength(GetHTMLControlMaxLen(Text, CtrlID));
        E->SetParent(this);
        E->Show();
        E->BringToFront();
        if (E->CanFocus())
            E->SetFocus();
        return;
    }

    TControlCombo *C = FComboControl;
    C->SetIsWinXP(FIsWinXP);
    C->SetWidth(0);
    C->SetFlat(false);
    C->SetBounds(ControlRect.Left - 1, ControlRect.Top + 4, ControlRect.Right - ControlRect.Left, C->Height());
    C->OnSelect = [this](TObject *Sender) { ControlComboSelect(Sender); };
    C->SetParent(this);
    bool edit = true;
    int dropCount = 8;
    // The list is the one control's own: items of a control edited before do not stay.
    C->Items()->Clear();
    if (OnControlComboList)
        OnControlComboList(this, ARow, ACol, CtrlID, type, CtrlVal, C->Items(), edit,
                           dropCount);
    C->SetStyle(edit ? csDropDown : csDropDownList);
    const int at = C->Items()->IndexOf(CtrlVal);
    if (at >= 0)
        C->SetItemIndex(at);
    C->SetText(CtrlVal);
    // The list shows DropCount items; the platform's combo takes its list height from that.
    C->SetDropDownCount(dropCount);
    C->OnExit = [this](TObject *) { ControlEditDone(); };
    C->SetMaxLength(GetHTMLControlMaxLen(Text, CtrlID));
    C->Show();
    C->BringToFront();
    C->SetDroppedDown(true);
    if (C->CanFocus())
        C->SetFocus();
}

void TProStringGrid::ControlEditDone()
{
    if (!FCtrlEditing)
        return;
    FCtrlEditing = false;
    // A grid taken off its window (its form is going) or going itself only forgets the edit: the
    // focus loss that brings us here is no user's, and the handlers may belong to a form that is
    // half gone.
    if (IsDestroying() || !Parent()) {
        FCtrlType.clear();
        return;
    }
    const bool isCombo = FCtrlType == QLatin1String("COMBO");
    TWinControl *editor = isCombo ? static_cast<TWinControl *>(FComboControl) : FControlEdit;
    const QString value = editor ? editor->Text() : QString();
    const TPoint cell = FCtrlXY;
    const QString id = FCtrlID, type = FCtrlType;
    if (editor) {
        QString t = GetCellEx(cell.X, cell.Y);
        SetHTMLControlValue(t, id, value);
        SetCellEx(cell.X, cell.Y, t);
        if (isCombo)
            FComboControl->SetDroppedDown(false);
        editor->Hide();
    }
    if (OnControlEditDone)
        OnControlEditDone(this, cell.Y, cell.X, id, type, value);
    FCtrlType.clear();
}

void TProStringGrid::ControlComboSelect(TObject *)
{
    if (!OnControlComboSelect || !FComboControl)
        return;
    const int index = FComboControl->ItemIndex();
    const QString item = index >= 0 && index < FComboControl->Items()->Count() ? FComboControl->Items()->Strings(index)
                                                                                 : QString();
    OnControlComboSelect(this, FCtrlXY.Y, FCtrlXY.X, index, FCtrlID, item);
}

void TProStringGrid::ShowHTMLControlEditor(int ACol, int ARow, const QString &ID)
{
    const int rc = RealColIndex(ACol);
    const QString text = GetCellEx(rc, ARow);
    QString ctrlID = GetNextHTMLControlID(text, ID);
    if (ctrlID.isEmpty()) {
        if (CanFocus())
            SetFocus();
        return;
    }
    TRect R = CellRect(ACol, ARow);
    R.Left += FXYOffset.X + 1;
    R.Top += FXYOffset.Y + 1;
    if (HasCheckBox(rc, ARow))
        R.Left += FControlLook->CheckSize();
    Canvas()->Font()->Assign(Font());
    QString anchor, strip, focusAnchor, title, ctrlValue, ctrlType;
    int xs = 0, ys = 0, links = 0, mouseLink = -1;
    TRect hoverRect, controlRect;
    DrawHTMLText(Canvas(), text, R, FGridImages, -1, -1, -1, -1, 1, true, false, false, false, false, false,
                 !EnhTextSize(), false, 1.0, FURLColor, clNone, clNone, clGray, anchor, strip, focusAnchor, title, xs,
                 ys, links, mouseLink, hoverRect, controlRect, ctrlID, ctrlValue, ctrlType, FImageCache.get(),
                 PictureContainer(), 0, BiDiMode());
    if (ctrlType.isEmpty()) {
        // The control lies outside the cell's visible text: there is nothing to edit over.
        if (CanFocus())
            SetFocus();
        return;
    }
    ShowCellControlEditor(text, ctrlType, ARow, rc, ACol, controlRect, ctrlValue, ctrlID);
}
