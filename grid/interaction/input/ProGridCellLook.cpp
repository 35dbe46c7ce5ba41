// Per-cell look, whole-row look, controls in cells, zoom, sizing permission and the setters of
// the grid properties that do more than store a value.
#include "grid/core/base/ProGrid.h"
#include <algorithm>
#include <memory>

namespace {
// The cell's properties when it has any; reading never creates them.
const TCellProperties *ExistingProps(const TProStringGrid *g, int c, int r)
{
    // Checked against the total column count because c is a real column, which can lie beyond the
    // visible count.
    if (c < 0 || r < 0 || c >= g->TotalColCount() || r >= g->RowCount())
        return nullptr;
    return static_cast<const TCellProperties *>(g->GetGridObject(c, r));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Per-cell look

TColor TProStringGrid::GetColorsTo(int ACol, int ARow)
{
    const TCellProperties *p = ExistingProps(this, ACol, ARow);
    // A cell without properties answers clNone, the same value that stands for no colour in the
    // properties.
    return p ? p->BrushColorTo() : TColor(clNone);
}

void TProStringGrid::SetColorsTo(int ACol, int ARow, TColor Value)
{
    // Writing creates the properties if the cell has none. They are stored under the real column,
    // while the repaint needs the display column.
    GetCellProperties(ACol, ARow)->SetBrushColorTo(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

TColor TProStringGrid::GetFontColors(int ACol, int ARow)
{
    const TCellProperties *p = ExistingProps(this, ACol, ARow);
    return p ? p->FontColor() : TColor(clNone);
}

void TProStringGrid::SetFontColors(int ACol, int ARow, TColor Value)
{
    GetCellProperties(ACol, ARow)->SetFontColor(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

TFontStyles TProStringGrid::GetFontStyles(int ACol, int ARow)
{
    const TCellProperties *p = ExistingProps(this, ACol, ARow);
    return p ? p->FontStyle() : TFontStyles();
}

void TProStringGrid::SetFontStyles(int ACol, int ARow, const TFontStyles &Value)
{
    GetCellProperties(ACol, ARow)->SetFontStyle(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

QString TProStringGrid::GetFontNames(int ACol, int ARow)
{
    const TCellProperties *p = ExistingProps(this, ACol, ARow);
    return p ? p->FontName() : QString();
}

void TProStringGrid::SetFontNames(int ACol, int ARow, const QString &Value)
{
    GetCellProperties(ACol, ARow)->SetFontName(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

int TProStringGrid::GetFontSizes(int ACol, int ARow)
{
    const TCellProperties *p = ExistingProps(this, ACol, ARow);
    // Size 0 means that no size is set; CellPropsAreDefault reads it the same way.
    return p ? p->FontSize() : 0;
}

void TProStringGrid::SetFontSizes(int ACol, int ARow, int Value)
{
    GetCellProperties(ACol, ARow)->SetFontSize(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

TAlignment TProStringGrid::GetAlignments(int ACol, int ARow)
{
    const TCellProperties *p = ExistingProps(this, ACol, ARow);
    // Without properties the answer is left alignment, whatever look a new cell would get.
    return p ? p->Alignment() : taLeftJustify;
}

void TProStringGrid::SetAlignments(int ACol, int ARow, TAlignment Value)
{
    GetCellProperties(ACol, ARow)->SetAlignment(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

TCellGradientDirection TProStringGrid::GetGradientDir(int ACol, int ARow)
{
    const TCellProperties *p = ExistingProps(this, ACol, ARow);
    return p ? p->GradientDirection() : GradientVertical;
}

void TProStringGrid::SetGradientDir(int ACol, int ARow, TCellGradientDirection Value)
{
    GetCellProperties(ACol, ARow)->SetGradientDirection(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

bool TProStringGrid::GetReadOnly(int ACol, int ARow)
{
    // Unlike the look getters above, this goes through GetCellProperties, which gives a bare cell
    // its properties; the answer is then a new cell's default.
    return GetCellProperties(ACol, ARow)->ReadOnly();
}

void TProStringGrid::SetReadOnly(int ACol, int ARow, bool Value)
{
    GetCellProperties(ACol, ARow)->SetReadOnly(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

bool TProStringGrid::GetWordWraps(int ACol, int ARow)
{
    // Creates missing properties too, as GetReadOnly does.
    return GetCellProperties(ACol, ARow)->WordWrap();
}

void TProStringGrid::SetWordWraps(int ACol, int ARow, bool Value)
{
    GetCellProperties(ACol, ARow)->SetWordWrap(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::SetCellFont(int ACol, int ARow, const TFont *AFont)
{
    if (!AFont)
        return;
    TCellProperties *p = GetCellProperties(ACol, ARow);
    // The parts are copied one by one and the font object itself is not kept. Going through the
    // properties costs one repaint instead of the four that the separate setters would cause.
    p->SetFontName(AFont->Name());
    p->SetFontSize(AFont->Size());
    p->SetFontStyle(AFont->Style());
    p->SetFontColor(AFont->Color());
    if (FUpdateCount == 0)
        RepaintCell(DisplColIndex(ACol), ARow);
}

// ---------------------------------------------------------------------------------------------
// Controls in cells

namespace {

// A control that no cell holds any more need not tell the grid of its end.
void StopWatchingControl(TControlList *List, TControl *Control, TComponent *Grid)
{
    if (!Control)
        return;
    // One control may sit in several cells, so the link stays while another entry names it.
    // Callers take their own entry out of the list first, or it would be found here.
    for (int i = 0; i < List->Count(); ++i)
        if (List->GetControl(i)->FObject == Control)
            return;
    Control->RemoveFreeNotification(Grid);
}

} // namespace

TControl *TProStringGrid::GetCellControls(int ACol, int ARow)
{
    // Returns null for a cell without properties and creates none.
    return HasCellProperties(ACol, ARow) ? GetCellProperties(ACol, ARow)->Control() : nullptr;
}

void TProStringGrid::SetCellControls(int ACol, int ARow, TControl *Value)
{
    // The list keys a cell by its real row, so that hiding rows above does not lose it.
    const int realRow = RealRowIndex(ARow);
    if (!Value) {
        // Nothing to take out, and asking for the properties would create them.
        if (!HasCellProperties(ACol, ARow))
            return;
        TCellProperties *p = GetCellProperties(ACol, ARow);
        if (!p->Control())
            return;
        if (const int i = FControlList->ControlIndex(ACol, realRow); i >= 0)
            FControlList->RemoveControl(i);
        FNumCellControls = std::max(0, FNumCellControls - 1);
        TControl *old = p->Control();
        p->SetControl(nullptr);
        StopWatchingControl(FControlList.get(), old, this);
        return;
    }
    TCellProperties *p = GetCellProperties(ACol, ARow);
    // The cell's former entry goes first, so that the list holds one entry per cell.
    if (const int i = FControlList->ControlIndex(ACol, realRow); i >= 0)
        FControlList->RemoveControl(i);
    TControl *old = p->Control();
    // FNumCellControls counts cells, not changes: replacing one control by another leaves it as it
    // is.
    if (!old)
        ++FNumCellControls;
    FControlList->AddControl(ACol, realRow, Value);
    p->SetControl(Value);
    // Setting the same control again keeps its link; another control is released only after the
    // list and the properties have let go of it.
    if (old && old != Value)
        StopWatchingControl(FControlList.get(), old, this);
    // The grid hears when the control is freed, so that it forgets it.
    Value->FreeNotification(this);
    // The parent comes before the bounds, as these are in the grid's coordinates.
    Value->SetParent(this);
    // One pixel more at the left and top covers the grid line before the cell.
    const TRect r = CellRect(DisplColIndex(ACol), ARow);
    // A cell from 100,40 to 164,62 gives a control at 99,39 that is 65 wide and 23 high, so its
    // right and bottom edges stay at 164 and 62.
    Value->SetBounds(r.Left - 1, r.Top - 1, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
}

// ---------------------------------------------------------------------------------------------
// Whole-row look

bool TProStringGrid::CellPropsAreDefault(int ACol, int ARow)
{
    // GetGridObject creates nothing, so a null here is a cell without properties, which is default
    // by definition.
    auto *p = static_cast<TCellProperties *>(GetGridObject(ACol, ARow));
    if (!p)
        return true;
    // A fresh object made in the cell's slot holds exactly the look a new cell would get.
    SetGridObject(ACol, ARow, nullptr);
    TCellProperties *fresh = GetCellProperties(ACol, ARow);
    // The cell's own object is back in its slot before anything is compared. Without emptying the
    // slot first, GetCellProperties would have returned p and compared it with itself.
    SetGridObject(ACol, ARow, p);
    // Frees the comparison object on return; the grid no longer refers to it.
    const std::unique_ptr<TCellProperties> keep(fresh);
    // A colour, font part or size left empty shows the default as well.
    auto color = [](TColor v, TColor d) { return v == clNone || v == d; };
    // An attached object or control makes the cell count as changed whatever its look, since
    // freeing the properties would lose it. A property added to TCellProperties needs a line here,
    // or FreeCellPropsIfDefault would discard cells that differ only in it.
    return !p->CellObject() && !p->GraphicObject() && !p->CalcObject() && !p->Control() &&
           p->BrushStyle() == fresh->BrushStyle() && color(p->BrushColor(), fresh->BrushColor()) &&
           color(p->BrushColorTo(), fresh->BrushColorTo()) && color(p->FontColor(), fresh->FontColor()) &&
           (p->FontSize() == 0 || p->FontSize() == fresh->FontSize()) &&
           (p->FontStyle().Empty() || p->FontStyle() == fresh->FontStyle()) &&
           (p->FontName().isEmpty() || p->FontName() == fresh->FontName()) &&
           p->CellSpanX() == fresh->CellSpanX() && p->CellSpanY() == fresh->CellSpanY() &&
           p->IsBaseCell() == fresh->IsBaseCell() && p->BorderWidth() == fresh->BorderWidth() &&
           p->BorderColor() == fresh->BorderColor() && p->Alignment() == fresh->Alignment() &&
           p->VAlignment() == fresh->VAlignment() && p->WordWrap() == fresh->WordWrap() &&
           p->CalcType() == fresh->CalcType() && p->NodeLevel() == fresh->NodeLevel() &&
           p->Editor() == fresh->Editor() && p->ReadOnly() == fresh->ReadOnly() &&
           p->GradientDirection() == fresh->GradientDirection();
}

void TProStringGrid::FreeCellPropsIfDefault(int ACol, int ARow)
{
    // The first test spares cells without properties the making of a comparison object.
    if (HasCellProperties(ACol, ARow) && CellPropsAreDefault(ACol, ARow))
        FreeCellProperties(ACol, ARow);
}

// Colours the row from the first column after the fixed ones. With clNone it takes the colour away
// and creates no properties for cells that had none.
void TProStringGrid::SetRowColor(int ARow, TColor Value)
{
    const int cols = AllColCount();
    for (int c = FixedCols(); c < cols; ++c) {
        if (Value != clNone) {
            GetCellProperties(c, ARow)->SetBrushColor(Value);
        } else if (HasCellProperties(c, ARow)) {
            GetCellProperties(c, ARow)->SetBrushColor(clNone);
            // Must follow the clearing, as the old colour would make the cell differ from the
            // default. A cell that had just a colour loses its properties here; one that also
            // holds a control keeps them.
            FreeCellPropsIfDefault(c, ARow);
        }
    }
    // One repaint for the whole row instead of one per cell.
    RepaintRow(ARow);
}

// Works as SetRowColor does, on the second colour of the gradient.
void TProStringGrid::SetRowColorTo(int ARow, TColor Value)
{
    const int cols = AllColCount();
    for (int c = FixedCols(); c < cols; ++c) {
        if (Value != clNone) {
            GetCellProperties(c, ARow)->SetBrushColorTo(Value);
        } else if (HasCellProperties(c, ARow)) {
            GetCellProperties(c, ARow)->SetBrushColorTo(clNone);
            FreeCellPropsIfDefault(c, ARow);
        }
    }
    RepaintRow(ARow);
}

// The same scheme for the text colour: clNone clears it and frees properties that then hold
// nothing of their own.
void TProStringGrid::SetRowFontColor(int ARow, TColor Value)
{
    const int cols = AllColCount();
    for (int c = FixedCols(); c < cols; ++c) {
        if (Value != clNone) {
            GetCellProperties(c, ARow)->SetFontColor(Value);
        } else if (HasCellProperties(c, ARow)) {
            GetCellProperties(c, ARow)->SetFontColor(clNone);
            FreeCellPropsIfDefault(c, ARow);
        }
    }
    RepaintRow(ARow);
}

// ---------------------------------------------------------------------------------------------
// Grid properties

void TProStringGrid::SetCursor(TCursor Value)
{
    TBaseGrid::SetCursor(Value);
    // Keeps the remembered cursor in step with the one just set.
    FOldCursor = Value;
}

void TProStringGrid::SetIntegralHeight(bool v)
{
    FIntegralHeight = v;
    // The bounds are set to their present values so that SetBounds runs again under the new
    // setting.
    SetBounds(Left(), Top(), Width(), Height());
}

void TProStringGrid::Zoom(int Delta)
{
    // Delta is added to the factor and, in pixels, to each size. The factor stays within -10 to
    // 10: at 9, Zoom(2) would give 11 and changes nothing, neither factor nor sizes.
    const int zoom = ZoomFactor() + Delta;
    if (zoom > 10 || zoom < -10)
        return;
    // Held while the sizes change one after another; the proportional scroll bars are brought up
    // to date once, after the last.
    FScrollLock = true;
    SetZoomFactor(zoom);
    // A column or row of no size stays hidden, and none is made to vanish.
    for (int c = 0; c < ColCount(); ++c)
        if (const int w = ColWidths(c); w > 0 && w + Delta > 0)
            SetColWidths(c, w + Delta);
    // With Delta -2 a row of 22 becomes 20, while one of height 2 keeps it, since 0 would hide it.
    for (int r = 0; r < RowCount(); ++r)
        if (const int h = RowHeights(r); h > 0 && h + Delta > 0)
            SetRowHeights(r, h + Delta);
    FScrollLock = false;
    if (ScrollProportional()) {
        UpdateVScrollProportional();
        UpdateHScrollProportional();
    }
}

void TProStringGrid::CalcSizingState(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs)
{
    // The base class decides first; the handlers below can only take a sizing state back, not
    // start one.
    TBaseGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs);
    // The cell left of a column border and the cell above a row border are the ones sized.
    TGridCoord g = MouseCoord(X - 6, Y);
    // Probing 6 pixels to the left finds the column being sized: with a border at 100 and the
    // mouse at 102 the probe is at 96, still in the column before the border. The handler is asked
    // whenever the mouse is over the fixed rows, whatever State says.
    if (g.Y >= 0 && g.Y < FixedRows() && g.X >= 0 && OnColumnSize) {
        bool allow = true;
        OnColumnSize(this, g.X, allow);
        if (!allow) {
            if (State == gsColSizing)
                State = gsNormal;
            FSizeFixed = false;
        }
    }
    g = MouseCoord(X, Y - 6);
    // Rows are sized in the fixed columns, and the probe 6 pixels up finds the row above the
    // border in the same way.
    if (g.X < FixedCols() && g.Y >= 0 && OnRowSize) {
        bool allow = true;
        OnRowSize(this, g.Y, allow);
        if (!allow && State == gsRowSizing)
            State = gsNormal;
    }
}
