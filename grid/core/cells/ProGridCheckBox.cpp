// Check boxes, radio buttons and radio groups in cells: adding, state, toggling and the tree.
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridUndo.h"
#include "framework/rtl/Strings.h"

namespace {

// The kinds that count as a check box for queries, hit tests and toggling. Radio buttons are not
// among them and are tested apart.
bool IsBoxType(TCellType t)
{
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox ||
           t == ctTriStateCheckBox;
}

// For these kinds DoToggleCheckBox writes the cell text instead of a state in the graphic, and
// hands the old and new text to undo.
bool IsDataBoxType(TCellType t) { return t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox; }

} // namespace

TCellVAlign TProStringGrid::ControlVAlign() const
{
    // Controls follow the grid's vertical alignment; whatever is neither centre nor bottom counts
    // as top.
    if (VAlignment() == vtaCenter)
        return vaCenter;
    if (VAlignment() == vtaBottom)
        return vaBottom;
    return vaTop;
}

TCellGraphic *TProStringGrid::NewControlGraphic(int ACol, int ARow)
{
    // Indices may be real, so the hidden columns and rows widen the bounds: with 5 columns shown
    // and 2 hidden, 0 to 6 pass. Anything outside throws before a graphic is made.
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() + NumHiddenColumns() || ARow >= RowCount() + NumHiddenRows())
        throw Exception(QStringLiteral("Invalid cell"));
    return CreateCellGraphic(ACol, ARow);
}

TCellGraphic *TProStringGrid::RealRowGraphic(int ACol, int ARow, QString *Text, bool &Real)
{
    // Finds the graphic for a row index that is tried as a real one first. Real tells the caller
    // which reading applied, and writes and repaints must follow it or they would hit another row.
    // Text, if asked for, comes from the same cell as the graphic.
    Real = true;
    if (ACol < 0 || ARow < 0)
        return nullptr;
    if (NumHiddenRows() > 0) {
        if (auto *props = dynamic_cast<TCellProperties *>(GetGridObjectsEx(ACol, ARow))) {
            if (Text)
                *Text = GetCellsEx(ACol, ARow);
            // Once the real cell has properties the answer is final: a null graphic still leaves
            // Real true, and the displayed row is not tried.
            return dynamic_cast<TCellGraphic *>(props->GraphicObject());
        }
        // No properties at the real cell: the displayed cell at that index answers.
        Real = false;
    }
    // Without hidden rows both kinds of index agree, so an index past the last row can be turned
    // down and Real may stay true.
    if (ARow >= RowCount() && NumHiddenRows() == 0)
        return nullptr;
    if (Text)
        *Text = GetCellEx(ACol, ARow);
    return GetCellGraphic(ACol, ARow);
}

// ---- Adding and removing ---------------------------------------------------------------------------

void TProStringGrid::AddCheckBox(int ACol, int ARow, bool State, bool Data)
{
    TCellGraphic *g = NewControlGraphic(ACol, ARow);
    g->SetCheckBox(State, Data, true, haBeforeText, ControlVAlign());
    // A text that already is one of the two check texts wins over State: a cell holding FCheckTrue
    // stays checked even if State is false. Any other text is replaced, so the box and the text
    // start in agreement.
    if (Data) {
        const QString text = GetCellsEx(ACol, ARow);
        if (text != FCheckTrue && text != FCheckFalse)
            SetCellsEx(ACol, ARow, State ? FCheckTrue : FCheckFalse);
    }
}

void TProStringGrid::AddCheckBoxColumn(int ACol, bool DefaultState, bool DataCheckBox)
{
    for (int r = CheckColumnFirstRow(); r < RowCount(); ++r) {
        // Summary rows get no box, and node rows start unchecked whatever DefaultState says.
        if (IsSummary(r))
            continue;
        if (IsNode(r))
            AddCheckBox(ACol, r, cbUnchecked);
        else
            AddCheckBox(ACol, r, DefaultState, DataCheckBox);
    }
}

void TProStringGrid::RemoveCheckBox(int ACol, int ARow)
{
    // Virtual and row check boxes are not removed here although HasCheckBox reports them, so
    // RemoveCheckBoxColumn passes over them without effect.
    const TCellGraphic *g = dynamic_cast<TCellGraphic *>(GetGraphicObjectEx(ACol, ARow));
    if (!g || (g->CellType() != ctCheckBox && g->CellType() != ctDataCheckBox && g->CellType() != ctTriStateCheckBox))
        return;
    // A balloon's texts go with the graphic.
    RemoveCellGraphic(ACol, ARow);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::RemoveCheckBoxColumn(int ACol)
{
    for (int r = CheckColumnFirstRow(); r < RowCount(); ++r)
        if (HasCheckBox(ACol, r))
            RemoveCheckBox(ACol, r);
}

void TProStringGrid::AddRadioButton(int ACol, int ARow, bool State)
{
    NewControlGraphic(ACol, ARow)->SetRadioButton(State, true, haBeforeText, ControlVAlign());
}

void TProStringGrid::RemoveRadioButton(int ACol, int ARow)
{
    if (RemoveCellGraphicOfType(ACol, ARow, ctRadioButton))
        RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::AddRadioButtonColumn(int ACol)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        AddRadioButton(ACol, r, false);
}

void TProStringGrid::RemoveRadioButtonColumn(int ACol)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (HasRadioButton(ACol, r))
            RemoveRadioButton(ACol, r);
}

void TProStringGrid::AddRadio(int ACol, int ARow, int DirRadio, int IdxRadio, TStrings *sl)
{
    // The angle keeps the option count, the flag the direction and the index the choice. The list
    // remains the caller's, as the created flag says, and must live as long as the group refers to
    // it.
    TCellGraphic *g = NewControlGraphic(ACol, ARow);
    g->SetCellType(ctRadio);
    g->SetCellAngle(sl ? sl->Count() : 0);
    g->SetCellBoolean(DirRadio != 0);
    g->SetCellIndex(IdxRadio);
    g->SetCellBitmapObject(sl);
    g->SetCellCreated(false);
    RepaintCell(DisplColIndex(ACol), ARow);
}

TStrings *TProStringGrid::CreateRadio(int ACol, int ARow, int DirRadio, int IdxRadio)
{
    // The list starts empty and is returned for filling, with the created flag marking it as made
    // here. The count in the angle is 0 at this point; RadioSelectNext takes its count from the
    // list itself.
    TCellGraphic *g = NewControlGraphic(ACol, ARow);
    auto *sl = new TStringList();
    g->SetCellType(ctRadio);
    g->SetCellAngle(0);
    g->SetCellBoolean(DirRadio != 0);
    g->SetCellIndex(IdxRadio);
    g->SetCellBitmapObject(sl);
    g->SetCellCreated(true);
    return sl;
}

void TProStringGrid::RemoveRadio(int ACol, int ARow)
{
    if (RemoveCellGraphicOfType(ACol, ARow, ctRadio))
        RepaintCell(DisplColIndex(ACol), ARow);
}

// ---- Queries ---------------------------------------------------------------------------------------

namespace {
// Looks at the base cell, so a covered cell of a merged range answers for the control in it. A
// negative index gives null before BaseCell is asked.
template <typename Grid>
TCellGraphic *BaseGraphic(Grid *g, int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return nullptr;
    const TPoint b = g->BaseCell(ACol, ARow);
    return g->GetCellGraphic(b.X, b.Y);
}
} // namespace

bool TProStringGrid::HasCheckBox(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphic(this, ACol, ARow);
    return g && IsBoxType(g->CellType());
}

bool TProStringGrid::HasDataCheckBox(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphic(this, ACol, ARow);
    return g && IsDataBoxType(g->CellType());
}

bool TProStringGrid::HasRadioButton(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphic(this, ACol, ARow);
    return g && g->CellType() == ctRadioButton;
}

bool TProStringGrid::IsRadio(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphic(this, ACol, ARow);
    return g && g->CellType() == ctRadio;
}

bool TProStringGrid::HasCellControl(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphic(this, ACol, ARow);
    if (!g)
        return false;
    // The kinds are listed one by one; a new control kind must be added here or this query denies
    // it.
    switch (g->CellType()) {
    case ctCheckBox:
    case ctDataCheckBox:
    case ctRadio:
    case ctButton:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctRadioButton:
    case ctTriStateCheckBox:
        return true;
    default:
        return false;
    }
}

bool TProStringGrid::HasDataBoundGraphic(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphic(this, ACol, ARow);
    return g && (IsDataBoxType(g->CellType()) || g->CellType() == ctDataImage);
}

bool TProStringGrid::IsRadioButtonChecked(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphic(this, ACol, ARow);
    return g && g->CellType() == ctRadioButton && g->CellBoolean();
}

int TProStringGrid::GetRadioButtonColumnIndex(int ACol)
{
    // The first checked button from the top wins, and -1 means none. Fixed rows are not searched.
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (IsRadioButtonChecked(ACol, r))
            return r;
    return -1;
}

bool TProStringGrid::GetRadioIdx(int ACol, int ARow, int &IdxRadio)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return false;
    // Handed out before the type is looked at, so the number is a choice only if the result is
    // true. Without a graphic IdxRadio stays as it was.
    IdxRadio = g->CellIndex();
    return g->CellType() == ctRadio;
}

TStrings *TProStringGrid::GetRadioStrings(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphic(this, ACol, ARow);
    if (!g || g->CellType() != ctRadio)
        return nullptr;
    return dynamic_cast<TStrings *>(g->CellBitmapObject());
}

bool TProStringGrid::IsInCheckBox(int ACol, int ARow, int XPos, int YPos)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || !(IsBoxType(g->CellType()) || g->CellType() == ctRadioButton))
        return false;
    // Without precise checking the whole cell counts as the box and the position is not used.
    if (!FMouseActions->PreciseCheckBoxCheck())
        return true;
    const int dc = DisplColIndex(ACol);
    const TRect C = CellRect(dc, ARow);
    const int K = FControlLook->CheckSize();
    // The box stands 2 pixels off the top or bottom edge, or in the middle: a cell from 100 with
    // height 20 and a box of 13 gives 100 + 7 / 2 = 103 in whole numbers.
    int top = C.Top + 2;
    if (g->CellVAlign() == vaBottom)
        top = C.Bottom - K - 2;
    else if (g->CellVAlign() == vaCenter)
        top = C.Top + (C.Height() - K) / 2;
    TBrush brush;
    TFont font;
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = false;
    TCellGradientDirection GD{};
    TGridDrawState state;
    // Called for the horizontal alignment in HA, which moves the box; the other outputs are not
    // used afterwards.
    GetVisualProperties(dc, ARow, state, false, false, true, &brush, colorTo, mirror, mirrorTo, &font, HA, VA, WW, GD);
    int left = C.Left + 2;
    if (HA == taRightJustify) {
        left = C.Right - K - 2;
        // The text stands at the right edge and the box to its left. With the edge at 200, a box
        // of 13 and a text 40 wide, left is 185 - 40 = 145.
        const QString text = GetCellEx(ACol, ARow);
        if (!text.isEmpty())
            left -= MeasureCanvas()->TextWidth(text);
    } else if (HA == taCenter) {
        left = C.Left + (C.Width() - K) / 2;
    }
    // The left and top edges belong to the box, the right and bottom ones do not: from 10 with
    // size 13 the hits are 10 to 22.
    return XPos >= left && XPos < left + K && YPos >= top && YPos < top + K;
}

// Where the state lives depends on the kind: the graphic's flag, the cell text, the three-state
// value or the row selection. The result says whether there is a state at all; if it is false,
// State is left alone.
bool TProStringGrid::GetCheckBoxState(int ACol, int ARow, bool &State)
{
    bool real = true;
    QString text;
    TCellGraphic *g = RealRowGraphic(ACol, ARow, &text, real);
    if (!g)
        return false;
    switch (g->CellType()) {
    case ctCheckBox:
        State = g->CellBoolean();
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox:
        // Any text other than the one for true reads as unchecked; the text for false is not
        // compared.
        State = text == GetCheckTrue(ACol, ARow);
        return true;
    case ctTriStateCheckBox:
        // Gray counts as not checked.
        State = g->CellCheckBoxState() == cbChecked;
        return true;
    case ctRowCheckBox:
        if (ACol != 0)
            return false;
        State = RowSelect(ARow);
        return true;
    default:
        return false;
    }
}

bool TProStringGrid::IsChecked(int ACol, int ARow)
{
    bool state = false;
    return GetCheckBoxState(ACol, ARow, state) && state;
}

// ---- Changing state --------------------------------------------------------------------------------

bool TProStringGrid::SetCheckBoxState(int ACol, int ARow, bool State)
{
    // Sets the state without calling CheckBoxChange, so DoToggleCheckBox can update a whole group
    // after the one event for the clicked box. UpdateCheckBoxState is the variant that reports
    // changes.
    bool real = true;
    TCellGraphic *g = RealRowGraphic(ACol, ARow, nullptr, real);
    if (!g)
        return false;
    // A real index must be converted for painting, while a displayed one is used as it is. A
    // negative result means no row to repaint.
    const int displRow = real ? DisplRowIndex(ARow) : ARow;
    switch (g->CellType()) {
    case ctCheckBox:
        g->SetCellBoolean(State);
        if (displRow >= 0)
            RepaintCell(DisplColIndex(ACol), displRow);
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
        QString v;
        if (State)
            GetCheckTrue(ACol, ARow, v);
        else
            GetCheckFalse(ACol, ARow, v);
        // The text must go back to the cell in which the box was found, by real or by displayed
        // row.
        if (real)
            SetCellsEx(ACol, ARow, v);
        else
            SetCellEx(ACol, ARow, v);
        return true;
    }
    case ctTriStateCheckBox:
        // A node's box set from above follows its children's state.
        g->SetCellCheckBoxState(BoolToCheckBoxState(State));
        if (displRow >= 0)
            RepaintCell(DisplColIndex(ACol), displRow);
        return true;
    case ctRowCheckBox:
        if (ACol != 0)
            return false;
        SetRowSelect(ARow, State);
        return true;
    default:
        return false;
    }
}

bool TProStringGrid::SetCheckBoxState(int ACol, int ARow, TCheckBoxState State)
{
    bool real = true;
    TCellGraphic *g = RealRowGraphic(ACol, ARow, nullptr, real);
    // Gray needs a three-state box; any other kind stays unchanged and gives false.
    if (!g || g->CellType() != ctTriStateCheckBox)
        return false;
    g->SetCellCheckBoxState(State);
    const int displRow = real ? DisplRowIndex(ARow) : ARow;
    if (displRow >= 0)
        RepaintCell(DisplColIndex(ACol), displRow);
    return true;
}

// Takes a displayed row, unlike SetCheckBoxState, and looks up the real one itself. CheckBoxChange
// is called only if the state differs, and after it is stored, so a handler already reads the new
// state.
bool TProStringGrid::UpdateCheckBoxState(int ACol, int ARow, bool State)
{
    const int realRow = RealRowIndex(ARow);
    bool real = true;
    QString text;
    TCellGraphic *g = RealRowGraphic(ACol, realRow, &text, real);
    if (!g)
        return false;
    switch (g->CellType()) {
    case ctCheckBox:
        if (g->CellBoolean() != State) {
            g->SetCellBoolean(State);
            CheckBoxChange(ACol, ARow, State);
            RepaintCell(DisplColIndex(ACol), ARow);
        }
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
        const bool old = text == GetCheckTrue(ACol, ARow);
        QString v;
        if (State)
            GetCheckTrue(ACol, ARow, v);
        else
            GetCheckFalse(ACol, ARow, v);
        // Written even when the state is the same: with State false, a text that is neither check
        // text becomes the one for false, and no event follows because it already counted as
        // unchecked.
        SetCellsEx(ACol, realRow, v);
        if (old != State)
            CheckBoxChange(ACol, ARow, State);
        return true;
    }
    case ctRowCheckBox:
        if (ACol != 0)
            return false;
        if (RowSelect(ARow) != State) {
            SetRowSelect(ARow, State);
            CheckBoxChange(ACol, ARow, State);
        }
        return true;
    default:
        return false;
    }
}

void TProStringGrid::CheckAll(int ACol)
{
    // Goes through UpdateCheckBoxState, so the change event comes for boxes that really change,
    // while those already checked stay silent.
    for (int r = FixedRows(); r < RowCount(); ++r)
        UpdateCheckBoxState(ACol, r, true);
    if (NumHiddenColumns() > 0)
        RepaintCol(DisplColIndex(ACol));
}

void TProStringGrid::UnCheckAll(int ACol)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        UpdateCheckBoxState(ACol, r, false);
}

bool TProStringGrid::SetRadioButtonState(int ACol, int ARow, bool State)
{
    if (ACol < 0 || ARow < 0)
        return false;
    // Changes this one button; clearing the others in the column is left to the caller, as
    // SetRadioButtonColumnIndex does.
    const TPoint b = BaseCell(ACol, ARow);
    TCellGraphic *g = GetCellGraphic(b.X, b.Y);
    if (!g || g->CellType() != ctRadioButton)
        return false;
    if (g->CellBoolean() != State) {
        g->SetCellBoolean(State);
        RepaintCell(DisplColIndex(b.X), b.Y);
    }
    return true;
}

void TProStringGrid::SetRadioButtonColumnIndex(int ACol, int Index)
{
    // Checks the row at Index and clears the other data rows in one pass. An Index that matches no
    // data row, such as -1, clears them all.
    for (int r = FixedRows(); r < RowCount(); ++r)
        SetRadioButtonState(ACol, r, r == Index);
}

bool TProStringGrid::SetRadioIdx(int ACol, int ARow, int IdxRadio)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return false;
    g->SetCellIndex(IdxRadio);
    // With -1 the text goes too; otherwise RadioSelectNext, which looks at the text when the index
    // is negative, would still find the old option.
    if (IdxRadio == -1)
        SetCellEx(ACol, ARow, QString());
    RepaintCell(DisplColIndex(ACol), ARow);
    return g->CellType() == ctRadio;
}

bool TProStringGrid::ControlEditable(int ACol, int ARow)
{
    bool canEdit = true;
    GetCellCanEdit(ACol, ARow, canEdit);
    return canEdit;
}

void TProStringGrid::RadioSelectNext(int ACol, int ARow, bool CheckEditable)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || g->CellType() != ctRadio)
        return;
    // A cell that cannot be edited blocks the step unless the control look keeps radio groups
    // active.
    if (CheckEditable && !FControlLook->RadioAlwaysActive() && !ControlEditable(ACol, ARow))
        return;
    auto *options = dynamic_cast<TStrings *>(g->CellBitmapObject());
    const int count = options ? options->Count() : 0;
    if (count == 0)
        return;
    // With a negative index the choice is known from the text alone. For options A, B, C and the
    // text B, IndexOf gives 1 and N becomes 2; an unknown text gives -1 and so N = 0, the first
    // option.
    int N = 0;
    if (g->CellIndex() >= 0)
        N = g->CellIndex() + 1;
    else
        N = options->IndexOf(GetCellEx(ACol, ARow)) + 1;
    // Past the last option it starts over: with three options, index 2 leads to 3 and then to 0.
    if (N >= count)
        N = 0;
    // A group below -1 keeps its choice in the cell text only.
    if (g->CellIndex() >= -1)
        g->SetCellIndex(N);
    // The variant takes the choice also for groups whose index must not change.
    g->SetCellVar(Variant(N));
    SetCellEx(ACol, ARow, options->Strings(N));
}

bool TProStringGrid::DoToggleCheckBox(int ACol, int ARow, bool CheckEditable)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return false;
    // With automatic group checking a node's box sets its children and a child's box sets its
    // parent. P is the parent's displayed row or -1, and S the distance from the node to its end
    // row.
    const bool group = FGrouping->AutoCheckGroup();
    bool nodeRow = false, contracted = false;
    int P = -1, S = 0;
    if (group) {
        if (IsNode(ARow)) {
            nodeRow = true;
            contracted = GetNodeState(ARow);
            const int realRow = RealRowIndex(ARow);
            // The loops below run k from 1 to S - 1: with the node at real row 4 and NodeEndRow
            // giving 8, S is 4 and rows 5 to 7 are visited.
            S = NodeEndRow(realRow) - realRow;
        } else {
            P = GetParentRow(ARow);
            if (P >= 0 && P != ARow) {
                const int realP = RealRowIndex(P);
                S = NodeEndRow(realP) - realP;
            } else {
                // A row that is its own parent, or has none, belongs to no group; S stays 0 and
                // the group step is skipped.
                P = -1;
            }
        }
    }
    if (!IsBoxType(g->CellType()))
        return false;
    if (CheckEditable && !FControlLook->CheckAlwaysActive() && !ControlEditable(ACol, ARow))
        return false;

    const QString checkTrue = GetCheckTrue(ACol, ARow);
    QString checkFalse;
    GetCheckFalse(ACol, ARow, checkFalse);
    QString oldText = GetCellEx(ACol, ARow), newText;
    // N is what the event and the tree hear; oldState and newState what the undo record keeps.
    bool N = false, oldState = false, newState = false;
    switch (g->CellType()) {
    case ctCheckBox:
        oldState = g->CellBoolean();
        g->SetCellBoolean(!oldState);
        N = newState = !oldState;
        break;
    case ctTriStateCheckBox: {
        // A node's box goes from checked to unchecked and from anything else to checked, since
        // gray there comes from mixed children. Elsewhere a click runs unchecked, gray, checked
        // and round again.
        const TCheckBoxState s = g->CellCheckBoxState();
        TCheckBoxState next;
        if (nodeRow)
            next = s == cbChecked ? cbUnchecked : cbChecked;
        else
            next = s == cbUnchecked ? cbGrayed : (s == cbGrayed ? cbChecked : cbUnchecked);
        g->SetCellCheckBoxState(next);
        oldState = s == cbChecked;
        newState = next == cbChecked;
        N = nodeRow && newState;
        break;
    }
    default:
        oldState = oldText == checkTrue;
        N = newState = !oldState;
        newText = N ? checkTrue : checkFalse;
        SetCellEx(ACol, ARow, newText);
        break;
    }

    RepaintCell(DisplColIndex(ACol), ARow);
    // Called before the group is brought into line, so a handler still finds the children or the
    // parent in their former state.
    CheckBoxChange(ACol, ARow, N);

    if (group && S > 1) {
        if (nodeRow) {
            const int realRow = RealRowIndex(ARow);
            for (int k = 1; k < S; ++k) {
                if (!contracted && ARow + k >= RowCount())
                    break;
                // Children of a contracted node are not displayed, so they are counted in real
                // rows from the node. For an open node the displayed rows are counted and then
                // converted, and the loop ends at the last row.
                SetCheckBoxState(ACol, contracted ? realRow + k : RealRowIndex(ARow + k), N);
            }
        } else if (P >= 0) {
            // The parent follows its children: F is the first child's state, and one child that
            // differs is enough for gray. Checked, checked, unchecked gives gray; children that
            // agree pass on their state. A row without a box reads as unchecked, since s starts as
            // false.
            const int realP = RealRowIndex(P);
            bool F = false, differs = false;
            GetCheckBoxState(ACol, realP + 1, F);
            for (int k = 1; k < S; ++k) {
                bool s = false;
                GetCheckBoxState(ACol, realP + k, s);
                differs = differs || s != F;
            }
            SetCheckBoxState(ACol, realP, differs ? cbGrayed : (F ? cbChecked : cbUnchecked));
        }
    }

    if (TProGridUndoRedo *u = UndoRedo()) {
        // Data boxes restore the very text they held; the others record their state as text.
        if (IsDataBoxType(g->CellType()))
            u->RegisterChange(ACol, ARow, oldText, newText);
        else
            u->RegisterChange(ACol, ARow, oldState ? checkTrue : checkFalse, newState ? checkTrue : checkFalse);
    }
    return true;
}

bool TProStringGrid::DoClickRadioButton(int ACol, int ARow, bool CheckEditable)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || g->CellType() != ctRadioButton)
        return false;
    if (CheckEditable && !FControlLook->CheckAlwaysActive() && !ControlEditable(ACol, ARow))
        return false;
    // A click on a checked button changes nothing but still counts as handled. Otherwise the whole
    // column acts as one group: the walk starts at row 0, so buttons in fixed rows are cleared as
    // well.
    if (!g->CellBoolean()) {
        g->SetCellBoolean(true);
        RepaintCell(DisplColIndex(ACol), ARow);
        for (int r = 0; r < RowCount(); ++r) {
            if (r == ARow)
                continue;
            TCellGraphic *o = GetCellGraphic(ACol, r);
            if (o && o->CellType() == ctRadioButton && o->CellBoolean()) {
                o->SetCellBoolean(false);
                RepaintCell(DisplColIndex(ACol), r);
            }
        }
    }
    return true;
}

void TProStringGrid::RemoveCheckedRows(int CheckBoxColumn, bool RemoveChecked)
{
    TGridUpdateLock lock(this);
    // Runs from the bottom up: removing row 5 moves row 6 to 5, which has been tested already,
    // while going down would skip a row after each removal. With RemoveChecked false, rows without
    // a box go as well, because IsChecked is false for them.
    for (int r = RowCount() - 1; r >= FixedRows(); --r)
        if (IsChecked(CheckBoxColumn, r) == RemoveChecked)
            RemoveRows(r, 1);
}
