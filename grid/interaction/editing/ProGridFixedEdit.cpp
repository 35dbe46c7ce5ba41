// The edit and combo that edit fixed (header) cells, and how a press opens them.
#include "grid/core/cells/ProGridFixedEdit.h"
#include "grid/core/base/ProGrid.h"
#include "framework/controls/Messages.h"

namespace {

// Validates Value for the cell and writes it; false when OnCellValidate refuses it.
template <class TEditor> bool StopFixedEdit(TEditor *E, QString Value)
{
    // An editor created without a grid as owner has nowhere to write, so it just hides and counts
    // as stopped.
    TProStringGrid *G = E->FGrid;
    if (!G) {
        E->Hide();
        return true;
    }
    bool valid = true;
    if (G->OnCellValidate)
        G->OnCellValidate(G, E->FCol, E->FRow, Value, valid);
    if (!valid) {
        // The current cell follows the edited one, but never into the fixed rows or columns,
        // where no cell may be current.
        const int c = G->DisplColIndex(E->FCol);
        if (c >= G->FixedCols() && c < G->ColCount())
            G->SetCol(c);
        if (E->FRow >= G->FixedRows() && E->FRow < G->RowCount())
            G->SetRow(E->FRow);
        // The editor stays visible with the refused text, and false tells StartFixedCellEdit not
        // to open another cell.
        if (E->CanFocus())
            E->SetFocus();
        return false;
    }
    // This handler runs before the write below, so the new value reaches it through the editor,
    // not the cell.
    if (G->OnEditingDone)
        G->OnEditingDone(G);
    G->SetCellEx(E->FCol, E->FRow, Value);
    E->Hide();
    return true;
}

} // namespace

TGridTransEdit::TGridTransEdit(TComponent *AOwner) : TEdit(AOwner)
{
    FGrid = dynamic_cast<TProStringGrid *>(AOwner);
    SetVisible(false);
}

bool TGridTransEdit::StopEdit() { return StopFixedEdit(this, Text()); }

void TGridTransEdit::KeyPress(QChar &Key)
{
    // Enter is swallowed without committing; the value is stored when the focus leaves or another
    // fixed cell is opened.
    if (Key == QChar('\r')) {
        Key = QChar();
        return;
    }
    TEdit::KeyPress(Key);
}

void TGridTransEdit::DoExit()
{
    TEdit::DoExit();
    // An editor that StopEdit has already hidden must not validate and write its value a second
    // time.
    if (Visible())
        StopEdit();
}

TGridTransCombo::TGridTransCombo(TComponent *AOwner) : TComboBox(AOwner)
{
    FGrid = dynamic_cast<TProStringGrid *>(AOwner);
    SetVisible(false);
}

bool TGridTransCombo::StopEdit() { return StopFixedEdit(this, Text()); }

void TGridTransCombo::KeyPress(QChar &Key)
{
    if (Key == QChar('\r')) {
        Key = QChar();
        return;
    }
    TComboBox::KeyPress(Key);
}

void TGridTransCombo::DoExit()
{
    TComboBox::DoExit();
    if (Visible())
        StopEdit();
}

// ---------------------------------------------------------------------------------------------

void TProStringGrid::StartFixedCellEdit(int ACol, int ARow)
{
    if (!EditTrans || !ComboTrans)
        return;
    // Both editors are shared by all fixed cells, so a pending value must be accepted before
    // either is loaded again.
    if (EditTrans->Visible() && !EditTrans->StopEdit())
        return;
    if (ComboTrans->Visible() && !ComboTrans->StopEdit())
        return;
    bool canEdit = true;
    if (OnCanEditCell)
        OnCanEditCell(this, ARow, ACol, canEdit);
    if (!canEdit)
        return;

    FFixedColEdit = ACol;
    FFixedRowEdit = ARow;
    // Column 0 decides first, so the corner cell at 0, 0 uses the editor kind of the fixed
    // columns.
    TGridFixedCellEditor kind = ACol == 0 ? FMouseActions->FixedColsEditor() : FMouseActions->FixedRowsEditor();
    ComboTrans->Items()->Assign(FMouseActions->FixedComboValues());
    FixedEdit(ACol, ARow, kind, ComboTrans->Items());

    TRect R = CellRect(ACol, ARow);
    InflateRect(R, -1, -1);
    const int rc = RealColIndex(ACol);
    const QString text = GetCellEx(rc, ARow);
    if (kind == fceEdit) {
        EditTrans->SetBoundsRect(R);
        EditTrans->OnChange = [this](TObject *) { FixedEditChanged(EditTrans->Text()); };
        EditTrans->SetText(text);
        // The real index is kept because StopFixedEdit passes it straight to SetCellEx.
        EditTrans->FCol = rc;
        EditTrans->FRow = ARow;
        EditTrans->Show();
        EditTrans->SetFocus();
    } else {
        // The offsets partly undo the inflation: a cell from 10 to 110 gives R 11 to 109, and the
        // combo starts at 10, 99 wide.
        ComboTrans->SetBounds(R.Left - 1, R.Top - 1, R.Width() + 1, R.Height());
        // Any kind other than fceEdit and fceComboEdit becomes a pick-only list.
        ComboTrans->SetStyle(kind == fceComboEdit ? csDropDown : csDropDownList);
        ComboTrans->OnChange = [this](TObject *) { FixedEditChanged(ComboTrans->Text()); };
        ComboTrans->SetText(text);
        ComboTrans->FCol = rc;
        ComboTrans->FRow = ARow;
        ComboTrans->Show();
        ComboTrans->SetFocus();
    }
}
