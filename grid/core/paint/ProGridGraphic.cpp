// Cell graphics of the grid and its tri-state check boxes.
#include "grid/core/base/ProGrid.h"

// Looks up, replaces and reads the graphics attached to cells. CreateCellGraphic puts a new
// graphic into a cell and frees the one it replaces, and AddCheckBox builds on it.
// GetCheckBoxState reduces whatever box a cell holds to one state through GraphicCheckState. With
// HotmailRowSelect on, column 0 does not use stored graphics: GetCellGraphic refills the shared
// FCellGraphic on each call, so the pointer it returns describes a row just until the next such
// call.
TCellGraphic *TProStringGrid::GetCellGraphic(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return nullptr;
    if (ACol == 0 && FMouseActions->HotmailRowSelect()) {
        // Column 0 shows the row selection through one graphic of the grid's own.
        TCellGraphic *g = FCellGraphic.get();
        g->SetCellType(ctRowCheckBox);
        if (ARow == 0) {
            // A partial selection sets angle 1, which the painter takes as grayed. With 10 rows of
            // which 1 is fixed, 4 selected rows give angle 1 and unchecked, while 9 give angle 0
            // and checked.
            const int normalRows = RowCount() - FixedRows();
            const int selected = RowSelectCount();
            g->SetCellAngle(selected > 0 && selected < normalRows ? 1 : 0);
            g->SetCellBoolean(selected >= normalRows);
        } else {
            g->SetCellAngle(0);
            g->SetCellBoolean(RowSelect(RealRowIndex(ARow)));
        }
        g->SetCellTransparent(FControlLook->ControlStyle() == csFlat);
        return g;
    }
    return dynamic_cast<TCellGraphic *>(GetGraphicObjectEx(ACol, ARow));
}

TCellGraphic *TProStringGrid::CreateCellGraphic(int ACol, int ARow)
{
    // The old graphic has to be fetched before the slot is overwritten, and is deleted once the
    // cell no longer refers to it.
    TObject *old = GetGraphicObjectEx(ACol, ARow);
    auto *g = new TCellGraphic();
    SetGraphicObjectEx(ACol, ARow, g);
    if (auto *oldGraphic = dynamic_cast<TCellGraphic *>(old))
        delete oldGraphic;
    if (NumHiddenColumns() > 0)
        RepaintCell(DisplColIndex(ACol), ARow);
    return g;
}

void TProStringGrid::AddCheckBox(int ACol, int ARow, TCheckBoxState State)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() + NumHiddenColumns() || ARow >= RowCount() + NumHiddenRows())
        throw EProGridError(QStringLiteral("Invalid cell"));
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    TCellVAlign va = vaTop;
    if (VAlignment() == vtaCenter)
        va = vaCenter;
    else if (VAlignment() == vtaBottom)
        va = vaBottom;
    g->SetCheckBox(State, true, haBeforeText, va);
}

void TProStringGrid::AddTriStateCheckBoxColumn(int ACol, TCheckBoxState State)
{
    const int first = MouseActions()->CheckAllCheck() ? 0 : FixedRows();
    for (int r = first; r < RowCount(); ++r)
        AddCheckBox(ACol, r, State);
}

bool TProStringGrid::GraphicCheckState(TCellGraphic *G, int ACol, int ARow, const QString &Text,
                                       bool RowBoxFromFlag, TCheckBoxState &State)
{
    // On a false result State is left as the caller passed it.
    if (!G)
        return false;
    switch (G->CellType()) {
    case ctCheckBox:
        State = BoolToCheckBoxState(G->CellBoolean());
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox:
        State = BoolToCheckBoxState(Text == GetCheckTrue(ACol, ARow));
        return true;
    case ctTriStateCheckBox:
        State = G->CellCheckBoxState();
        return true;
    case ctRowCheckBox:
        if (ACol != 0)
            return false;
        State = BoolToCheckBoxState(RowBoxFromFlag ? RowSelect(ARow) : G->CellBoolean());
        return true;
    default:
        return false;
    }
}

bool TProStringGrid::GetCheckBoxState(int ACol, int ARow, TCheckBoxState &State)
{
    if (NumHiddenRows() == 0)
        return GraphicCheckState(GetCellGraphic(ACol, ARow), ACol, ARow, GetCellEx(ACol, ARow), true, State);
    if (auto *props = dynamic_cast<TCellProperties *>(GetGridObjectsEx(ACol, ARow)))
        return GraphicCheckState(dynamic_cast<TCellGraphic *>(props->GraphicObject()), ACol, ARow,
                                 GetCellsEx(ACol, ARow), true, State);
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // A plain box at a hidden-row position answers nothing.
    if (!g || g->CellType() == ctCheckBox)
        return false;
    // With rows hidden, the row box answers from the graphic GetCellGraphic has just filled
    // through RealRowIndex, not from RowSelect(ARow).
    return GraphicCheckState(g, ACol, ARow, GetCellEx(ACol, ARow), false, State);
}
