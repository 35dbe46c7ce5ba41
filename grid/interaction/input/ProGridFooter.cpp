// The floating footer: its settings and the strip that paints it under the grid's cells, shows a
// hint per footer cell and reports clicks.
#include "framework/controls/Forms.h"
#include "grid/core/base/ProGrid.h"
#include "uikit/PsgHTMLE.h"
#include <algorithm>

// ---- Settings ------------------------------------------------------------------------------------

TFooterPanel *TFloatingFooter::Panel() const { return FGrid ? FGrid->FooterPanel() : nullptr; }

// Does nothing while Panel() yields no strip, so the setters below can store their values before
// one exists.
void TFloatingFooter::Invalidate()
{
    if (TFooterPanel *p = Panel())
        p->Invalidate();
}

// Callers check FGrid first. The grid's last row is hidden only while a visible footer paints that
// same row itself; the preview and custom paint styles leave it where it is.
void TFloatingFooter::UpdateHideLastRow() { FGrid->SetHideLastRowState(FVisible && FFooterStyle == fsFixedLastRow); }

void TFloatingFooter::SetVisible(bool v)
{
    FVisible = v;
    if (!FGrid)
        return;
    if (TFooterPanel *p = Panel()) {
        // The strip is one pixel shorter than the setting: 22 gives 21. The max keeps a setting of
        // 0 from becoming -1, and hiding collapses the strip to 0.
        p->SetHeight(v ? std::max(FHeight - 1, 0) : 0);
        p->SetVisible(v);
    }
    // Only the last-row style turns a grid row into a fixed footer row; the other styles draw the
    // strip without claiming a row.
    FGrid->SetFixedFooters(v && FFooterStyle == fsFixedLastRow ? 1 : 0);
    UpdateHideLastRow();
    FGrid->Invalidate();
}

// The footer row count stays: only showing or hiding the footer changes it.
void TFloatingFooter::SetFooterStyle(TFooterStyle v)
{
    FFooterStyle = v;
    if (!FGrid)
        return;
    UpdateHideLastRow();
    FGrid->Invalidate();
    Invalidate();
}

void TFloatingFooter::SetColor(TColor v)
{
    FColor = v;
    Invalidate();
}

void TFloatingFooter::SetBorderColor(TColor v)
{
    if (FBorderColor == v)
        return;
    FBorderColor = v;
    Invalidate();
}

void TFloatingFooter::SetColumn(int v)
{
    FColumn = v;
    Invalidate();
}

void TFloatingFooter::SetCustomTemplate(const QString &v)
{
    FCustomTemplate = v;
    Invalidate();
}

void TFloatingFooter::SetShowHint(bool v)
{
    FShowHint = v;
    if (TFooterPanel *p = Panel())
        p->SetShowHint(v);
}

void TFloatingFooter::SetHeight(int v)
{
    FHeight = v;
    // A value of 0 or less is stored but does not resize the strip now; the next SetVisible works
    // from the stored value.
    if (TFooterPanel *p = Panel(); p && v > 0)
        p->SetHeight(v - 1);
}

TColumnCalcType TFloatingFooter::GetColumnCalc(int ACol) const
{
    // The kind of calculation is kept in the properties of the column's cell in the last row, so a
    // cell without properties reads as acNONE.
    const int footer = FGrid->RowCount() - 1;
    if (!FGrid->HasCellProperties(ACol, footer))
        return acNONE;
    return FGrid->GetCellProperties(ACol, footer)->CalcType();
}

void TFloatingFooter::SetColumnCalc(int ACol, TColumnCalcType CalcType)
{
    // The kind is stored before the column is updated, because the update has to work with the new
    // kind.
    FGrid->GetCellProperties(ACol, FGrid->RowCount() - 1)->SetCalcType(CalcType);
    FGrid->UpdateColumnFooter(ACol);
}

void TFloatingFooter::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TFloatingFooter *>(Source);
    if (!src)
        return;
    FCalculateHiddenRows = src->FCalculateHiddenRows;
    FColor = src->FColor;
    FColumn = src->FColumn;
    FCustomTemplate = src->FCustomTemplate;
    FFooterStyle = src->FFooterStyle;
    // Comes after FFooterStyle is copied, since SetVisible derives the fixed footer count and the
    // hidden last row from the style. It also repaints the grid for the values copied above.
    SetVisible(src->FVisible);
    // The strip's own hint switch keeps its state.
    FShowHint = src->FShowHint;
}

// ---- The strip -----------------------------------------------------------------------------------

namespace {

// Restores a value of the grid when painting ends, however it ends.
template <typename T>
class TKeep
{
public:
    // FSaved is filled in the initialiser list, before the body overwrites the field, so it holds
    // the old value. The field is kept by reference and must outlive this object.
    TKeep(T &Field, T Temporary) : FField(Field), FSaved(Field) { Field = Temporary; }
    ~TKeep() { FField = FSaved; }
    // A copy would write the saved value back a second time, at a moment of its own.
    TKeep(const TKeep &) = delete;
    TKeep &operator=(const TKeep &) = delete;

private:
    T &FField;
    T FSaved;
};

// A column number of a template tag: decimal digits only.
bool TagColumn(const QString &Text, int &Column)
{
    // Nine digits at most: 999999999 still fits an int, so toInt cannot overflow. An empty tag is
    // refused here, a sign or a space by the loop below.
    if (Text.isEmpty() || Text.size() > 9)
        return false;
    for (QChar ch : Text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    Column = Text.toInt();
    return true;
}

} // namespace

TFooterPanel::TFooterPanel(TComponent *AOwner) : TCustomPanel(AOwner)
{
    // An owner that is not a TProStringGrid leaves FGrid null; the painting, layout and mouse
    // methods test for that.
    FGrid = dynamic_cast<TProStringGrid *>(AOwner);
}

void TFooterPanel::SetParent(TWinControl *AParent)
{
    TCustomPanel::SetParent(AParent);
    // FWndCreated keeps a later change of parent from running CreateWnd again. Removing the parent
    // or being destroyed must not create a window either.
    if (AParent && !FWndCreated && !IsDestroying())
        CreateWnd();
}

void TFooterPanel::CreateWnd()
{
    HandleNeeded();
    FWndCreated = true;
    if (!FGrid)
        return;
    const TFloatingFooter *ff = FGrid->FloatingFooter();
    SetHeight(ff && ff->Visible() ? ff->Height() : 0);
    if (FGrid->OnCreatedFloatingFooter)
        FGrid->OnCreatedFloatingFooter(FGrid);
}

// Lists the columns as the strip shows them, in left-to-right coordinates; mirroring comes later,
// in Place. With one fixed column 20 wide and LeftCol 4, 60 wide, the list starts with column 0
// from 0 to 20 and column 4 from 20 to 80. Columns scrolled out on the left are missing, while
// those beyond the right edge are still listed.
std::vector<TFooterPanel::TStripColumn> TFooterPanel::Layout() const
{
    std::vector<TStripColumn> cols;
    if (!FGrid)
        return cols;
    int x = 0;
    auto add = [&](int c) {
        const int w = FGrid->ColWidths(c);
        cols.push_back({c, x, x + w});
        x += w;
    };
    const int fixed = std::min(FGrid->FixedCols(), FGrid->ColCount());
    for (int c = 0; c < fixed; ++c)
        add(c);
    // The max keeps a fixed column from being listed twice when LeftCol lies inside the fixed
    // ones.
    for (int c = std::max(FGrid->LeftCol(), fixed); c < FGrid->ColCount(); ++c)
        add(c);
    return cols;
}

bool TFooterPanel::RightToLeft() const { return FGrid && FGrid->BiDiMode() == bdRightToLeft; }

// A right-to-left grid paints its columns from the right edge, so a point is mirrored too.
int TFooterPanel::ColumnAt(int X) const
{
    if (RightToLeft())
        X = ClientWidth() - X;
    // The columns come in ascending order, so the first one whose right edge reaches X is the hit.
    // A point beyond the last column gives -1.
    for (const TStripColumn &c : Layout())
        if (c.Right >= X)
            return c.Col;
    return -1;
}

TRect TFooterPanel::Place(const TRect &R) const
{
    // FMirror is used instead of RightToLeft(), because PaintLastRow switches the grid's own mode
    // to left-to-right while rectangles are still being placed. In a strip 200 wide, 20 to 80
    // becomes 120 to 180.
    if (!FMirror)
        return R;
    const int w = ClientWidth();
    return TRect(w - R.Right, R.Top, w - R.Left, R.Bottom);
}

void TFooterPanel::FillStrip(const TRect &R, TColor AColor)
{
    // Callers count on empty rectangles being skipped: when the columns reach past the strip, the
    // area to the right of them has a negative width.
    if (R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    TCanvas *c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(AColor);
    c->FillRect(Place(R));
}

// Puts cell texts of the current row in place of the <#n> tags. If column 3 holds Oslo, "City:
// <#3>!" becomes "City: Oslo!". A tag whose number is malformed or too large vanishes, while one
// without a closing bracket stays as written. Inserted text is not searched for further tags,
// because pos only moves through the template.
QString TFooterPanel::ExpandTemplate(const QString &Template) const
{
    QString out;
    int pos = 0;
    for (;;) {
        const int tag = Template.indexOf(QLatin1String("<#"), pos);
        if (tag < 0)
            break;
        const int close = Template.indexOf(QLatin1Char('>'), tag + 2);
        if (close < 0)
            break;
        out += Template.mid(pos, tag - pos);
        int col = 0;
        if (FGrid && TagColumn(Template.mid(tag + 2, close - tag - 2), col) && col < FGrid->TotalColCount())
            out += FGrid->GetCellEx(col, FGrid->Row());
        pos = close + 1;
    }
    out += Template.mid(pos);
    return out;
}

void TFooterPanel::Paint()
{
    if (!FGrid || !FGrid->FloatingFooter())
        return;
    const TFloatingFooter *ff = FGrid->FloatingFooter();
    // PaintCustomPreview passes the panel's own mode to the HTML painter, so the panel has to
    // follow the grid before painting.
    SetBiDiMode(FGrid->BiDiMode());
    // Fixed for the whole pass: the grid's own flag is switched off while its painter runs.
    FMirror = RightToLeft();
    const std::vector<TStripColumn> cols = Layout();
    // The styles paint as far as the last listed column; only the custom paint style takes the
    // whole client width.
    int w = cols.empty() ? 0 : cols.back().Right;
    switch (ff->FooterStyle()) {
    case fsFixedLastRow:
        PaintLastRow(cols, w);
        break;
    case fsColumnPreview:
        PaintColumnPreview(w);
        break;
    case fsCustomPreview:
        PaintCustomPreview(w);
        break;
    case fsCustomPaint:
        w = ClientWidth();
        if (FGrid->OnPaintFooter)
            FGrid->OnPaintFooter(this, ff->Column(), Canvas(), ClientRect());
        break;
    }
    // Drawn last so that the fills and cells of the chosen style cannot cover the line.
    if (ff->BorderColor() != clNone)
        FillStrip(TRect(0, 0, w, 1), ff->BorderColor());
}

void TFooterPanel::PaintLastRow(const std::vector<TStripColumn> &Cols, int W)
{
    TProStringGrid *g = FGrid;
    TCanvas *canvas = Canvas();
    const int h = ClientHeight();
    const TGridOptions opts = g->Options();
    const TGridLook look = g->Look();
    const bool raised = !g->Flat() && (look == glSoft || look == glDUZ || look == glXP || look == glVista);
    const bool vert = opts.Contains(goFixedVertLine), horz = opts.Contains(goFixedHorzLine);
    const int fixedCols = g->FixedCols();

    // The order matters: background first, then the separators, then cell colours and texts. The
    // part beyond the last column takes the grid's colour and so looks like empty grid.
    FillStrip(TRect(0, 0, W, h), g->FloatingFooter()->Color());
    FillStrip(TRect(W, 0, ClientWidth(), h), g->Color());
    for (const TStripColumn &sc : Cols) {
        if (vert && raised)
            FillStrip(TRect(sc.Left, 0, sc.Left + 1, h), clWhite);
        if (horz)
            FillStrip(TRect(sc.Left, 0, sc.Right, 1), g->GridLineColor());
        if (vert)
            FillStrip(TRect(sc.Right - 1, 0, sc.Right, h),
                      sc.Col >= fixedCols && look != glVista ? TColor(0x808080) : g->GridLineColor());
    }

    // The cells keep clear of the separators. The painter must not mirror them a second time.
    const int row = g->RowCount() - 1;
    // Place still mirrors, since Paint took FMirror beforehand. The grid's mode comes back when
    // this method ends, even if an event handler throws.
    TKeep<TBiDiMode> ltr(g->FBiDiMode, bdLeftToRight);
    // SpanX counts the further columns a merged cell covers, so 0 means the cell alone. The end is
    // held to the last listed column: with three columns, i = 1 and SpanX = 2 ends at index 2.
    // Cols must not be empty, which holds inside the loop below.
    auto cellRect = [&](size_t i, int SpanX) {
        const size_t last = std::min(i + size_t(std::max(SpanX, 0)), Cols.size() - 1);
        return TRect(Cols[i].Left + (raised ? 1 : 0), horz ? 1 : 0, Cols[last].Right - (vert ? 1 : 0), h);
    };
    for (size_t i = 0; i < Cols.size(); ++i) {
        // The position shown and the real index differ once columns are hidden. Drawing takes col,
        // while spans, colours and the colour event take rc.
        const int col = Cols[i].Col, rc = g->RealColIndex(col);
        const bool base = g->IsBaseCell(rc, row);
        if (col < fixedCols) {
            if (base)
                g->DrawCellText(canvas, col, row, Place(cellRect(i, g->CellSpan(rc, row).X)), TGridDrawState{gdFixed});
            continue;
        }
        const TRect own = cellRect(i, 0);
        if (g->OnGetCellColor) {
            // clNone marks the brush as untouched, so a fill happens only when the handler chose a
            // colour.
            canvas->Brush()->SetColor(clNone);
            g->OnGetCellColor(g, row, rc, TGridDrawState{gdFixed}, canvas->Brush(), canvas->Font());
            if (canvas->Brush()->Color() != clNone)
                FillStrip(own, canvas->Brush()->Color());
        }
        // Filled after the event's colour, so a colour set on the cell itself wins.
        if (const TColor cellColor = g->GetColors(rc, row); cellColor != clNone)
            FillStrip(own, cellColor);
        if (!base)
            continue;
        const TRect r = Place(cellRect(i, g->CellSpan(rc, row).X));
        // A handler replaces the text only: background, separators and cell colours are already
        // painted. Fixed columns never get here, as they are finished further up.
        if (g->OnPaintFooter)
            g->OnPaintFooter(this, col, canvas, r);
        else
            g->DrawCellText(canvas, col, row, r, TGridDrawState{gdFixed});
    }
}

void TFooterPanel::PaintPreviewFrame(int W)
{
    const int h = ClientHeight();
    FillStrip(TRect(0, 0, W, h), FGrid->FloatingFooter()->Color());
    FillStrip(TRect(W, 0, ClientWidth(), h), FGrid->Color());
    // Light on the first edges and grey on the last ones makes the panel look raised. The grey is
    // drawn later and wins at the corners they share.
    FillStrip(TRect(0, 0, W, 1), clWhite);
    FillStrip(TRect(0, 0, 1, h), clWhite);
    FillStrip(TRect(0, h - 1, W, h), TColor(0x808080));
    FillStrip(TRect(W - 1, 0, W, h), TColor(0x808080));
}

void TFooterPanel::PaintColumnPreview(int W)
{
    PaintPreviewFrame(W);
    TProStringGrid *g = FGrid;
    const int col = g->FloatingFooter()->Column();
    const TRect r = Place(TRect(1, 1, W - 1, ClientHeight() - 1));
    // The current row is drawn as a plain cell; its selection colours must not show.
    TKeep<TColor> black(g->FSelectionTextColor, clBlack);
    // The handler gets the column setting unchecked. The built-in drawing first tests column and
    // row against the grid, so an empty grid shows just the frame.
    if (g->OnPaintFooter)
        g->OnPaintFooter(this, col, Canvas(), r);
    else if (col >= 0 && col < g->ColCount() && g->Row() >= 0 && g->Row() < g->RowCount())
        g->DrawCellText(Canvas(), col, g->Row(), r, TGridDrawState());
}

void TFooterPanel::PaintCustomPreview(int W)
{
    PaintPreviewFrame(W);
    TProStringGrid *g = FGrid;
    TCanvas *canvas = Canvas();
    const QString &tmpl = g->FloatingFooter()->CustomTemplate();
    const TRect r = Place(TRect(2, 2, W - 2, ClientHeight()));
    canvas->Font()->Assign(g->Font());
    canvas->Brush()->SetStyle(bsClear);
    // At design time the raw template is shown, tags included; only a running program puts cell
    // texts in.
    if (g->ComponentState().Contains(csDesigning)) {
        TRect t = r;
        canvas->DrawText(tmpl, t, DT_SINGLELINE | DT_NOPREFIX | (FMirror ? DT_RIGHT | DT_RTLREADING : DT_LEFT));
    } else {
        // DrawHTMLText returns links, sizes and control data through these variables. The strip
        // needs only the drawing and reads none of them afterwards.
        QString anchor, strip, focusAnchor, title, controlID, controlValue, controlType;
        int xs = 0, ys = 0, links = 0, mouseLink = 0;
        TRect hoverRect, controlRect;
        DrawHTMLText(canvas, ExpandTemplate(tmpl), r, g->GridImages(), 0, 0, -1, -1, 1, false, false, false, false,
                     false, false, true, false, 1.0, g->URLColor(), clNone, clNone, clGray, anchor, strip, focusAnchor,
                     title, xs, ys, links, mouseLink, hoverRect, controlRect, controlID, controlValue, controlType,
                     g->ImageCache(), g->PictureContainer(), 0, BiDiMode());
    }
    // The text needed a clear brush to leave the frame's fill visible; the next user of the canvas
    // gets a solid one again.
    canvas->Brush()->SetStyle(bsSolid);
}

// ---- Hints and clicks ----------------------------------------------------------------------------

void TFooterPanel::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_HINTSHOW) {
        CMHintShow(Message);
        return;
    }
    TCustomPanel::Dispatch(Message);
}

void TFooterPanel::CMHintShow(TMessage &Message)
{
    auto *info = reinterpret_cast<THintInfo *>(Message.LParam);
    // Holds a column number, not a pixel position, and -1 means no hint is being followed. It is
    // reset first so that a point outside the columns leaves no old column behind.
    FLastHintX = -1;
    if (ShowHint() && FGrid && info) {
        const int col = ColumnAt(info->CursorPos.X);
        if (col >= 0) {
            if (FGrid->OnGridHint)
                FGrid->OnGridHint(FGrid, FGrid->RowCount() - 1, col, info->HintStr);
            FLastHintX = col;
        }
    }
    // By VCL convention 0 lets the hint appear and 1 suppresses it.
    Message.Result = ShowHint() ? 0 : 1;
}

// Each footer cell has its own hint: leaving a cell takes the shown one away.
void TFooterPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseMove(Shift, X, Y);
    if (!ShowHint() || FLastHintX == -1)
        return;
    const int col = ColumnAt(X);
    if (col != FLastHintX) {
        if (Application)
            Application->HideHint();
        // Remembering the new column hides the hint once per crossing instead of at every move.
        // Past the last column this becomes -1, which ends the tracking.
        FLastHintX = col;
    }
}

void TFooterPanel::MouseLeave()
{
    TCustomPanel::MouseLeave();
    FLastHintX = -1;
}

void TFooterPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (!FGrid)
        return;
    if (FGrid->OnClick)
        FGrid->OnClick(FGrid);
    // The column is looked up after OnClick has run, so it matches the layout that handler leaves.
    // A click beyond the last column raises OnClick but not OnClickCell.
    const int col = ColumnAt(X);
    if (col >= 0 && FGrid->OnClickCell)
        FGrid->OnClickCell(FGrid, FGrid->RowCount() - 1, col);
}
