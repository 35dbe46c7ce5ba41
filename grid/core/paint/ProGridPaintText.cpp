// The cell drawing routine: everything inside one cell in its order (fixed-cell looks, markers,
// in-cell buttons, text, borders, tree lines, graphic, focus), and the cell text painter.
#include "editors/ProDropDown.h"
#include "grid/core/base/ProGrid.h"
#include "framework/controls/SysMetrics.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Themes.h"
#include "grid/core/paint/ProRichEdit.h"
#include <algorithm>
#include <cmath>

namespace {

uint32_t HorizontalTextFlag(TAlignment HA)
{
    switch (HA) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

// vtaTop and other values fall through to DT_TOP. DrawCellContentText stores the result in FVAlign
// and merges it into the flags for the cell's text.
uint32_t VerticalTextFlag(TVAlignment VA)
{
    switch (VA) {
    case vtaCenter: return DT_VCENTER;
    case vtaBottom: return DT_BOTTOM;
    default: return DT_TOP;
    }
}

// A gradient box: From to To top to bottom, or two halves when a mirror colour is set; the border
// as a frame or only as the side lines. The brush colour is kept for the text that follows.
void GradientBox(TCanvas *C, const TRect &R, TColor From, TColor To, TColor MirrorFrom, TColor MirrorTo, TColor Border,
                 bool SidesOnly)
{
    const TColor brush = C->Brush()->Color();
    // The mirror pair is passed as MirrorTo before MirrorFrom, and To comes last, which differs
    // from this function's own parameter order. They are all TColor, so the compiler would not
    // notice a swap.
    FillCellBackground(C, R, From, true, SidesOnly, Border, true, MirrorTo, MirrorFrom, To);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(brush);
}

// Uses whatever pen the canvas holds; width and colour are the caller's business.
void PenLine(TCanvas *C, int X1, int Y1, int X2, int Y2)
{
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

// The pen keeps the new colour afterwards, so a later PenLine draws in it until the colour is set
// again.
void ColorLine(TCanvas *C, int X1, int Y1, int X2, int Y2, TColor Color)
{
    C->Pen()->SetColor(Color);
    PenLine(C, X1, Y1, X2, Y2);
}

// A copy of the glyph drawn with its automatic transparent colour left out.
void DrawGlyphTransparent(TCanvas *C, TBitmap *Glyph, int X, int Y)
{
    // Transparency is switched on for a copy, so the glyph passed in, often a property of the
    // grid, keeps its own settings.
    TBitmap tmp;
    tmp.Assign(Glyph);
    tmp.SetTransparentMode(tmAuto);
    tmp.SetTransparent(true);
    C->Draw(X, Y, &tmp);
}

// When the selection is not shown, DrawCellContentText gives cells with these graphics their plain
// colours back even while the grid has the focus.
bool IsCheckGraphic(const TCellGraphic *G)
{
    switch (G->CellType()) {
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctTriStateCheckBox: return true;
    default: return false;
    }
}

// Cells whose own colour still lets the grid's background gradient show.
bool GradientShowsUnderOwnColor(const TCellGraphic *G)
{
    if (!G)
        return false;
    switch (G->CellType()) {
    case ctCheckBox:
    case ctDataCheckBox:
    case ctRadio:
    case ctButton:
    case ctRadioButton: return true;
    default: return false;
    }
}

// The in-cell scroll bar, painted at the right edge of R; returns its width.
int DrawCellScrollBar(TCanvas *C, const TRect &R, int Position, int PageSize, int Range)
{
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    const TRect bar(R.Right - w, R.Top, R.Right, R.Bottom);
    FillRectColor(C, bar, clBtnFace);
    // The arrows share the height when the cell is lower than two of them: with w = 17 a cell 20
    // high gets arrows of 10 and no track, so no thumb is drawn.
    const int arrow = std::min(w, bar.Height() / 2);
    DrawFrameControl(C, TRect(bar.Left, bar.Top, bar.Right, bar.Top + arrow), DFC_SCROLL, DFCS_SCROLLUP);
    DrawFrameControl(C, TRect(bar.Left, bar.Bottom - arrow, bar.Right, bar.Bottom), DFC_SCROLL, DFCS_SCROLLDOWN);
    const int track = bar.Height() - 2 * arrow;
    if (track > 0 && Range > 0) {
        // The thumb is as large a part of the track as the page is of the range, but at least 8
        // pixels or the whole track if that is shorter. With height 100 and arrows of 17 the track
        // is 66; page 50 of range 200 gives a thumb of 16 and room 50. Position 75 of span 150
        // then puts it 25 below the upper arrow.
        const int thumb = std::max(std::min(8, track), track * PageSize / Range);
        const int room = track - thumb;
        const int span = Range - PageSize;
        // The test on span avoids a division by zero when the page equals the range, and the clamp
        // keeps a position outside the range from pushing the thumb over an arrow.
        const int top = bar.Top + arrow + (span > 0 ? room * std::clamp(Position, 0, span) / span : 0);
        DrawFrameControl(C, TRect(bar.Left, top, bar.Right, top + thumb), DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    return w;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings

void TProStringGrid::SetFilterDropDownRow(int v)
{
    // A row below the fixed rows is ignored and the old setting stays. A negative value is
    // accepted and matches no row, which takes the filter buttons away.
    if (v >= FixedRows())
        return;
    FFilterRow = v;
    Invalidate();
}

// A corner cell lies in a fixed column and in a fixed row, so it reacts to either setting.
// Positions are as displayed, not real column numbers.
bool TProStringGrid::IsHoverFixedCell(int ACol, int ARow) const
{
    const THoverFixedCells h = HoverFixedCells();
    return (ACol < FixedCols() && (h == hfAll || h == hfFixedColumns)) ||
           (ARow < FixedRows() && (h == hfAll || h == hfFixedRows));
}

// Graphic must not be null; DrawCellText tests it first. A cell object that is missing or does not
// implement IGridCell gives a null cast and so false, and its graphic is drawn after the text.
bool TProStringGrid::InterfaceDrawsUnderText(TCellGraphic *Graphic)
{
    auto *ic = dynamic_cast<IGridCell *>(Graphic->CellBitmapObject());
    return ic && ic->IsBackground();
}

// ACol is the displayed column and decides whether the cell is a fixed one; RCol is the real
// column and is compared with the sort settings. A column counts as sorted when it is the main
// sort column or appears in the list of sort indexes. CellPaintReach asks the same question,
// because the sort arrow can leave the cell.
bool TProStringGrid::IsSortedHeaderCell(int ACol, int RCol, int ARow) const
{
    const TSortSettings *ss = FSortSettings.get();
    return ss->Show() && ARow == ss->Row() && RowCount() > 2 && FixedRows() > 0 &&
           (RCol == ss->Column() || FSortIndexes->FindIndex(RCol) >= 0) && (ACol >= FixedCols() || ss->FixedCols());
}

// ---------------------------------------------------------------------------------------------
// The cell drawing routine

void TProStringGrid::DrawCellText(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    // P carries the cell's state to DrawCellContentText and its helpers. R is a reference into it,
    // so what the scroll bar, row indicator and buttons take off here also narrows the text. ARect
    // stays as it came and serves for the sunken edge at the end. The steps paint over one
    // another, so their order is also the stacking order: backgrounds, buttons, text, borders,
    // tree, graphic, handlers, focus.
    TCellPaint P;
    P.Canvas = ACanvas;
    P.R = ARect;
    P.ACol = ACol;
    P.ARow = ARow;
    P.AState = AState;
    TRect &R = P.R;
    const TGridOptions opts = Options();
    const int glw = GridLineWidth();

    SetCtl3D(!FFlat);

    // Data look-ups such as graphic, text, border and filter go by the real column, while
    // comparisons with the fixed columns, the current cell and the hovered cell use the displayed
    // one. The two differ once columns are moved or hidden.
    P.RCol = RealColIndex(ACol);
    const TMouseActions *ma = FMouseActions.get();
    P.RRow = ma->DisjunctRowSelect() && ma->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
    P.FilterButton = ARow == FFilterRow && ColumnOffersFilter(P.RCol);

    // The layout's graphic is the cell's graphic, so the scroll bar needs no look-up of its own.
    P.Graphic = GetCellGraphicLayout(P.RCol, ARow, P.GraphicVAlign, P.GraphicHAlign, P.WithText, P.GH, P.GW);
    // A scroll bar graphic keeps its position in CellIndex, its page in CellAngle and its range in
    // CellErrFrom. When the page is as large as the range there is nothing to scroll: no bar is
    // drawn, no width is taken and the text is not shifted.
    if (TCellGraphic *sb = P.Graphic; sb && sb->CellType() == ctScrollbar && sb->CellAngle() < sb->CellErrFrom()) {
        R.Right -= DrawCellScrollBar(ACanvas, R, sb->CellIndex(), sb->CellAngle(), sb->CellErrFrom());
        P.ScrollOffset = sb->CellIndex();
    }

    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TCellGradientDirection gd = GradientVertical;
    P.WW = WordWrap();
    // Writes the cell's colours and font straight into the canvas's brush and font, and its
    // gradient and alignment into the variables. The steps below build on that canvas state.
    GetVisualProperties(ACol, ARow, P.AState, false, false, true, ACanvas->Brush(), colorTo, mirror, mirrorTo,
                        ACanvas->Font(), P.HA, P.VA, P.WW, gd);
    // Remembered before the highlight below is applied; the text painter goes back to these two
    // colours where a selected cell must not look selected.
    P.PlainBrush = ACanvas->Brush()->Color();
    P.PlainFont = ACanvas->Font()->Color();

    // A node's text is indented through the graphic's width, whether or not it has a graphic:
    // level 2 gives 2 * 12 + 4 = 28 pixels.
    if (P.RCol == 0 && IsNode(ARow) && HasCellProperties(0, ARow))
        P.GW = GetCellProperties(0, ARow)->NodeLevel() * 12 + 4;

    if (P.AState.Contains(gdSelected) && !P.AState.Contains(gdFocused) && FSelectionColor == clNone)
        ACanvas->Brush()->SetColor(clHighlight);
    // The zoom is added to the size, not multiplied: size 10 with zoom 2 becomes 12. It has to
    // come after GetVisualProperties, which sets up the font.
    if (ZoomFactor() != 0)
        ACanvas->Font()->SetSize(ACanvas->Font()->Size() + ZoomFactor());
    // Several steps below leave their own brush colour behind, so they set it back to keptBrush;
    // both colours are put back after the text.
    const TColor keptBrush = ACanvas->Brush()->Color(), keptFont = ACanvas->Font()->Color();

    P.Fixed = IsFixed(ACol, ARow) || ACol < FixedCols() || ARow < FixedRows();
    const bool designing = ComponentState().Contains(csDesigning);
    if (P.Fixed && (FLook == glDUZ || FLook == glXP || FLook == glVista || FLook == glWin7 || FLook == glOffice2007)) {
        const bool moving = GridState() == gsColMoving;
        // During a column move the cell at FMovecell is the hot one instead of the one under the
        // mouse, so the highlight follows the move.
        const bool hot = IsHoverFixedCell(ACol, ARow) && !designing &&
                         ((!moving && ACol == FHoverFixedX && ARow == FHoverFixedY) || (moving && ACol == FMovecell));
        const TSortSettings *ss = FSortSettings.get();
        if (hot) {
            // The box also covers the line under the cell. R keeps the extra pixel for the steps
            // that follow.
            R.Bottom += 1;
            const bool pressed = FMouseDownMove || (moving && FMovecell >= 0);
            const bool dropButton = FControlLook->FixedDropDownButton() && CanShowFixedDropDown(P.RCol);
            auto hoverBox = [&](const TRect &B) {
                GradientBox(ACanvas, B, FDUZGradientHoverFrom, FDUZGradientHoverTo, FDUZGradientHoverMirrorFrom,
                            FDUZGradientHoverMirrorTo, FDUZGradientHoverBorder, false);
            };
            auto downBox = [&](const TRect &B) {
                GradientBox(ACanvas, B, FDUZGradientDownFrom, FDUZGradientDownTo, FDUZGradientDownMirrorFrom,
                            FDUZGradientDownMirrorTo, FDUZGradientDownBorder, false);
            };
            if (!pressed) {
                hoverBox(R);
            } else if (dropButton) {
                // The right 16 pixels are the drop-down part. Just one of the two parts looks
                // pressed: the button while its list is down, otherwise the body; the other keeps
                // the hover look.
                const TRect body(R.Left, R.Top, R.Right - 16, R.Bottom), button(R.Right - 16, R.Top, R.Right, R.Bottom);
                if (FDropDownDown) {
                    downBox(button);
                    hoverBox(body);
                } else {
                    hoverBox(button);
                    downBox(body);
                }
            } else {
                downBox(R);
            }
            if (dropButton) {
                ACanvas->Pen()->SetWidth(1);
                ColorLine(ACanvas, R.Right - 16, R.Top, R.Right - 16, R.Bottom,
                          pressed ? FDUZGradientDownBorder : FDUZGradientHoverBorder);
                DrawDownTriangle(ACanvas, R.Right - 8, R.Top + 8, clBlack);
                ACanvas->Brush()->SetColor(keptBrush);
                // Keeps the caption off the arrow. This narrowing stays in force to the end,
                // because rightBeforeButtons is taken later.
                R.Right -= 16;
            }
        } else if (FActiveCellShow && ((FixedCols() > 0 && ACol == FixedCols() - 1 && ARow == Row()) ||
                                       (FixedRows() > 0 && ARow == FixedRows() - 1 && ACol == Col()))) {
            // Marks the fixed cells next to the data: the last fixed column in the current row and
            // the last fixed row above the current column. A hot cell has been handled before
            // this, and this look in turn goes before the sorted column's.
            GradientBox(ACanvas, R, FActiveCellColor, FActiveCellColorTo, clNone, clNone, clNone, false);
        } else if (ss->Column() == P.RCol && ss->HeaderColor() != clNone && ARow == FixedRows() - 1 &&
                   (ACol >= FixedCols() || ss->FixedCols())) {
            GradientBox(ACanvas, R, ss->HeaderColor(), ss->HeaderColorTo(), ss->HeaderMirrorColor(),
                        ss->HeaderMirrorColorTo(), clNone, true);
        } else if (!FFlat) {
            GradientBox(ACanvas, R, keptBrush, colorTo, mirror, mirrorTo, FLook == glVista ? clWhite : clNone, true);
        }
    }

    int indicatorWidth = 0;
    if (P.RCol == 0 && ARow == Row() && FixedCols() > 0 && !FRowIndicator->Empty()) {
        const int h = FRowIndicator->Height();
        int y = R.Top;
        // The grid's own vertical alignment places the indicator, not the cell's alignment in
        // P.VA.
        if (FVAlignment == vtaCenter)
            y = R.Top + (R.Height() - h) / 2;
        else if (FVAlignment == vtaBottom)
            y = R.Bottom - h;
        DrawGlyphTransparent(ACanvas, FRowIndicator.get(), R.Left + 2, y);
        indicatorWidth = FRowIndicator->Width() + 2;
        // The text starts to the right of the indicator. The width is remembered so that the left
        // edge can be moved back once the borders are drawn.
        R.Left += indicatorWidth;
    }

    if (P.Fixed && FLook == glListView && !FFlat) {
        if (FIsWinXP) {
            R.Bottom += 1;
            // The cursor is asked for at the moment of painting, so a header cell has to be
            // repainted when the mouse enters or leaves it for the look to follow.
            const TPoint m = ScreenToClient(GetCursorPos());
            const bool inside = m.X >= R.Left && m.X < R.Right && m.Y >= R.Top && m.Y < R.Bottom;
            const HTHEME th = OpenThemeData(0, QStringLiteral("header"));
            // Header parts: 1 item, 3 the item at the right end; item states 1 normal, 2 hot, 3 pressed.
            const int part = inside ? 1 : 3, state = inside ? (FMouseDownMove ? 3 : 2) : 1;
            // If the theme cannot draw the chosen part, the ordinary item part is drawn in the
            // same state.
            if (!DrawThemeBackground(th, ACanvas, part, state, R))
                DrawThemeBackground(th, ACanvas, 1, state, R);
            CloseThemeData(th);
            ACanvas->Pen()->SetWidth(1);
            ColorLine(ACanvas, R.Left, R.Top, R.Right, R.Top, clWhite);
        } else {
            FillRectColor(ACanvas, R, clBtnFace);
            ACanvas->Pen()->SetColor(clWhite);
            // With a clear brush the rectangle is just a white frame and the face colour filled
            // before it remains. The style goes back to solid for the fills that follow.
            ACanvas->Brush()->SetStyle(bsClear);
            ACanvas->Rectangle(R);
            ACanvas->Brush()->SetStyle(bsSolid);
        }
        ACanvas->Brush()->SetColor(keptBrush);
    }

    if (ACol == 0 && FShowModified->Enabled() && RowModified(ARow)) {
        // The mark is a strip 4 pixels wide at the right edge. R is not narrowed for it, and the
        // text is painted later, so long text can run over the strip.
        FillRectColor(ACanvas, TRect(R.Right - 4, R.Top, R.Right, R.Bottom), FShowModified->Color());
        ACanvas->Brush()->SetColor(keptBrush);
    }

    if (OnCustomCellBkgDraw)
        OnCustomCellBkgDraw(this, ACanvas, P.RCol, ARow, P.AState, R, false);

    // The in-cell buttons make room for themselves in the text's area only; the right edge is
    // restored after the text so that borders, graphic and focus frame span the full width.
    const int rightBeforeButtons = R.Right;
    const TControlLook *cl = FControlLook.get();
    if (!IsFixed(ACol, ARow) && (cl->DropDownAlwaysVisible() || cl->SpinButtonsAlwaysVisible())) {
        int look = cl->FlatButton() ? blkFlat : (FIsWinXP ? blkThemed : blkClassic);
        // Tones take precedence over the flat, themed and classic looks picked above when the grid
        // is flat and the tone has a background colour.
        if (FFlat && FTones.Background.BrushColor != clNone)
            look = blkTones;
        bool canEdit = true;
        GetCellCanEdit(P.RCol, ARow, canEdit);
        const int state = canEdit ? bstNormal : bstDisabled;
        if (cl->DropDownAlwaysVisible() && HasComboBox(P.RCol, ARow)) {
            DrawDropDownButton(ACanvas, 0, TRect(R.Left - 2, R.Top - 1, R.Right + 1, R.Bottom), FTones, state, look);
            R.Right -= 16;
        }
        // A cell with both kinds of editor loses 32 pixels: the spin buttons are drawn in what the
        // drop-down button has left of R.
        if (cl->SpinButtonsAlwaysVisible() && HasSpinEdit(P.RCol, ARow)) {
            DrawSpinButtons(ACanvas, 0, R, FTones, state, look);
            R.Right -= 16;
        }
        ACanvas->Brush()->SetColor(keptBrush);
    }

    int textWidth = 0;
    // A cell object that calls itself a background is drawn before the text, with a text width of
    // 0, and is skipped in the later graphic step so that it does not cover the text.
    const bool interfaceUnder = P.Graphic && P.Graphic->CellType() == ctInterface && InterfaceDrawsUnderText(P.Graphic);
    if (interfaceUnder) {
        TRect under = R;
        InflateRect(under, 1, 1);
        DrawCellGraphic(ACanvas, under, ACol, P.RCol, ARow, P.AState, P.Graphic, P.HA, P.VA, 0);
    }
    // NoDefaultDraw suppresses the text just when a drawing handler is attached. The backgrounds,
    // borders and graphic are still drawn, and the handlers run near the end.
    const bool ownerDrawn = (OnDrawCell || OnCustomCellDraw) && NoDefaultDraw();
    if (!ownerDrawn && !(P.Graphic && FNoImageAndText))
        textWidth = DrawCellContentText(P);

    R.Right = rightBeforeButtons;
    ACanvas->Brush()->SetColor(keptBrush);
    ACanvas->Font()->SetColor(keptFont);

    // From here on R reaches one pixel past the cell on each side, onto the grid lines, where
    // borders and 3D lines belong. The later steps count on this, for instance the rectangle given
    // to OnDrawCell.
    InflateRect(R, 1, 1);
    DrawCellBorders(ACanvas, P.RCol, ARow, R);
    if (ACol == 0 && ARow == Row())
        R.Left -= indicatorWidth;

    if (P.Fixed && !FFlat) {
        ACanvas->Pen()->SetWidth(1);
        const TColor shadow = DarkenHalf(FixedColor());
        switch (FLook) {
        case glClassic: {
            R.Top += 1;
            R.Bottom += 1;
            R.Left += 1;
            TRect e = R;
            // The edges are drawn on copies, so R keeps its values for the black line along the
            // right and bottom sides.
            ACanvas->DrawEdge(e, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
            e = R;
            ACanvas->DrawEdge(e, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
            ACanvas->Pen()->SetColor(clBlack);
            ACanvas->MoveTo(R.Right - 1, R.Top);
            ACanvas->LineTo(R.Right - 1, R.Bottom - 1);
            ACanvas->LineTo(R.Left - 1, R.Bottom - 1);
            break;
        }
        case glDUZ:
        case glXP:
            R.Bottom += 1;
            // This option alone switches the whole relief, including the light line down the left
            // side; goFixedVertLine is not asked here, unlike in glSoft.
            if (opts.Contains(goFixedHorzLine)) {
                ColorLine(ACanvas, R.Left, R.Bottom - 1, R.Right - 1, R.Bottom - 1, shadow);
                ACanvas->Pen()->SetColor(clWhite);
                ACanvas->MoveTo(R.Right - 2, R.Top + 1);
                ACanvas->LineTo(R.Left + 1, R.Top + 1);
                ACanvas->LineTo(R.Left + 1, R.Bottom - 1);
            }
            break;
        case glSoft:
            R.Right += 1;
            R.Bottom += 1;
            if (opts.Contains(goFixedHorzLine)) {
                ColorLine(ACanvas, R.Left, R.Bottom - 1, R.Right - 1, R.Bottom - 1, shadow);
                ACanvas->Pen()->SetColor(clWhite);
                ACanvas->MoveTo(R.Right, R.Top + 1);
                ACanvas->LineTo(R.Left + 1, R.Top + 1);
                ACanvas->LineTo(R.Left + 1, R.Bottom - 1);
            }
            if (opts.Contains(goFixedVertLine)) {
                ColorLine(ACanvas, R.Right - 2, R.Top, R.Right - 2, R.Bottom - 1, shadow);
                ColorLine(ACanvas, R.Right - 1, R.Top, R.Right - 1, R.Bottom - 1, clWhite);
            }
            break;
        default: break;
        }
    }

    // Right-hand fixed columns are counted in real columns: with 10 columns and 2 fixed on the
    // right these are 8 and 9. The flat look draws no 3D lines, so plain grey ones frame them
    // here.
    if (FLook != glClassic && FFlat && FFixedRightCols > 0 && P.RCol >= AllColCount() - FFixedRightCols) {
        ACanvas->Pen()->SetWidth(1);
        ACanvas->Pen()->SetColor(0x808080);
        if (opts.Contains(goFixedHorzLine)) {
            PenLine(ACanvas, R.Left - 1, R.Top - 1, R.Right + 1, R.Top - 1);
            PenLine(ACanvas, R.Left - 1, R.Bottom, R.Right + 1, R.Bottom);
        }
        if (opts.Contains(goFixedVertLine)) {
            PenLine(ACanvas, R.Left - 1, R.Top - 1, R.Left - 1, R.Bottom + 1);
            PenLine(ACanvas, R.Right, R.Top - 1, R.Right, R.Bottom + 1);
        }
    }

    // DrawTreeLines takes R by reference and moves its left edge to the row's indent, so the
    // graphic and the handlers below start there instead of at the cell's edge.
    if (P.RCol == 0 && ARow >= FixedRows() && HasNodes() && FCellNode->ShowTree())
        DrawTreeLines(ACanvas, ARow, R);

    if (P.Graphic && !interfaceUnder) {
        if (P.Fixed)
            R.Top += 1;
        // The text was painted first because its measured width is handed on here, for graphics
        // placed relative to the text.
        DrawCellGraphic(ACanvas, R, ACol, P.RCol, ARow, P.AState, P.Graphic, P.HA, P.VA, textWidth);
    }

    // Takes back the enlargement made before the borders: a cell from 10 to 60 has become 9 to 61,
    // and with one-pixel grid lines the handler gets 10 to 60 again, if no other step has changed
    // R.
    if (OnDrawCell)
        OnDrawCell(this, P.RCol, ARow, TRect(R.Left + 1, R.Top + 1, R.Right - glw, R.Bottom - glw), P.AState);
    if (OnCustomCellDraw)
        OnCustomCellDraw(this, ACanvas, P.RCol, ARow, P.AState, R, false);

    if (!HideFocusRect()) {
        // In a merged block the current cell may be the block's base while another of its cells is
        // being painted, so the base cell is compared.
        const TPoint base = BaseCell(ACol, ARow);
        if (base.X == Col() && base.Y == Row() && Focused() && !opts.Contains(goRowSelect) && Row() >= FixedRows() &&
            Col() >= FixedCols()) {
            // With one-pixel grid lines this changes nothing; wider lines move the frame outwards
            // by the extra pixels.
            InflateRect(R, glw - 1, glw - 1);
            R.Right -= 1;
            R.Bottom -= 1;
            ACanvas->DrawFocusRect(R);
        }
    }

    // A fixed cell pressed as a button looks sunk in until the release.
    if (FFixedCellPushed && FPushedCellButton.X == ACol && FPushedCellButton.Y == ARow) {
        // Uses the rectangle as passed in, since R has been moved and resized by the steps above.
        TRect E = ARect;
        ACanvas->DrawEdge(E, BDR_SUNKENINNER, BF_RECT);
    }
}

// A cell keeps inside its rectangle unless it is part of a merged block, has a graphic, borders,
// tree lines, buttons, an indicator, markup or owner drawing, or wide grid lines, a selection box,
// a selection frame or a background of the grid; the fixed cells' 3D lines of some looks step one
// or two pixels aside. The focus frame, the plain text and the fills stay inside.
TRect TProStringGrid::CellPaintReach(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    // The base class's answer is returned wherever painting may leave the cell, so in doubt the
    // wider area wins. A drawing step that newly reaches outside the cell needs its own test here,
    // or its overhang will not be accounted for.
    const TRect any = TBaseGrid::CellPaintReach(ACol, ARow, ARect, AState);
    if (FHideLastRow && ARow == RowCount() - 1)
        return ARect;
    if ((HasCellProperties(ACol, ARow) && !IsBaseCell(ACol, ARow)) || CellRect(ACol, ARow) != ARect)
        return any;
    if (OnDrawCell || OnCustomCellDraw || OnCustomCellBkgDraw || FFixedRightCols > 0 || FSelectionRectangle ||
        FXYOffset.X < 0 || FXYOffset.Y < 0)
        return any;
    const TBackGround *bg = FBackGround.get();
    if (!bg->Bitmap()->Empty() || bg->Display() == bdGradientHorz || bg->Display() == bdGradientVert)
        return any;
    const bool fixed = IsFixed(ACol, ARow) || ACol < FixedCols() || ARow < FixedRows();
    if (!fixed && (GridLineWidth() > 1 || (AState.Contains(gdSelected) && SelectionStyle() != ssDefault && FShowSel)))
        return any;
    const int rcol = RealColIndex(ACol);
    if (rcol == 0 && HasNodes())
        return any;
    if ((rcol == 0 || ACol == 0) && ARow == Row() && !FRowIndicator->Empty())
        return any;
    if (!IsFixed(ACol, ARow) && (FControlLook->DropDownAlwaysVisible() || FControlLook->SpinButtonsAlwaysVisible()))
        return any;
    if ((ARow == FFilterRow && ColumnOffersFilter(rcol)) || IsSortedHeaderCell(ACol, rcol, ARow))
        return any;
    if (GetCellGraphic(rcol, ARow))
        return any;
    {
        // Asks for the borders as DrawCellBorders does, but with a pen of its own, since nothing
        // is drawn here. The event that changes single sides is not raised.
        TPen pen;
        TCellBorders borders;
        GetCellBorder(rcol, ARow, &pen, borders);
        if (!borders.Empty())
            return any;
    }
    // Classifies the text in the same way as DrawCellContentText, including a second look at a
    // formula's result, which may be markup itself. The two places have to stay in step.
    QString text = GetFormattedCell(rcol, ARow);
    int kind = CellTextKind(text, EnableHTML());
    if (kind == ctkFormula) {
        GetFormulaText(rcol, ARow, text);
        kind = CellTextKind(text, EnableHTML());
    }
    if (kind == ctkHTML || kind == ctkRichText)
        return any;
    if (!fixed || FFlat)
        return ARect;
    if (IsHoverFixedCell(ACol, ARow) || GridState() == gsColMoving)
        return any;
    switch (FLook) {
    case glDUZ:
    case glXP: return TRect(ARect.Left - 1, ARect.Top, ARect.Right, ARect.Bottom);
    // The right-hand reach follows from the drawing: R is inflated by 1 and glSoft adds 1 more, so
    // its two vertical lines fall on ARect.Right and ARect.Right + 1, and the exclusive edge is
    // ARect.Right + 2.
    case glSoft: return TRect(ARect.Left - 1, ARect.Top - 1, ARect.Right + 2, ARect.Bottom);
    case glListView: return any;
    default: return ARect;
    }
}

// Draws one row's share of the tree: the stub to the text, the row's own vertical line and the
// lines of the outer levels. R.Left is set to the row's indent for the caller, even when nothing
// is drawn.
void TProStringGrid::DrawTreeLines(TCanvas *ACanvas, int ARow, TRect &R)
{
    const TCellNode *cn = FCellNode.get();
    // Rows without cell properties count as level 0.
    auto levelOf = [this](int r) { return HasCellProperties(0, r) ? GetCellProperties(0, r)->NodeLevel() : 0; };
    ACanvas->Pen()->SetColor(cn->TreeColor());
    ACanvas->Pen()->SetWidth(1);
    const int ni = cn->NodeIndent();
    const int indent = GetNodeIndent(ARow);
    const int level = levelOf(ARow);
    R.Left = indent;
    // The row's line runs about half a step left of its text: indent 24 with a node indent of 12
    // gives 24 + 6 - 12 + 2 = 20.
    const int x = indent + ni / 2 - ni + 2;
    const int m = R.Top + (R.Bottom - R.Top) / 2;
    if (level > 0)
        PenLine(ACanvas, x, m, cn->ShowTreeFull() ? R.Right : indent + 4, m);
    // Type 1 ends the branch at the row's middle; type 2 goes on. The 4 pixels past the bottom
    // carry the line across the grid line into the next row.
    const int span = GetNodeSpanType(ARow);
    if (span == 1)
        PenLine(ACanvas, x, R.Top, x, m);
    else if (span == 2)
        PenLine(ACanvas, x, R.Top, x, R.Bottom + 4);
    if (!HasCellProperties(0, ARow))
        return;
    // The test for the last row comes first, so the row after it is not looked up.
    const bool closes = ARow == RowCount() - 1 || levelOf(ARow + 1) == 0;
    // Draws the verticals of the outer levels. Where the tree closes they end at the middle and
    // turn right to the next inner vertical, except the outermost. With level 2, x = 44 and a node
    // indent of 12, the line at 32 turns towards 44, and the one at 20 just ends.
    for (int i = 1; i <= level; ++i) {
        const int xi = x - ni * i;
        ACanvas->MoveTo(xi, R.Top);
        ACanvas->LineTo(xi, m);
        if (closes) {
            if (i < level)
                ACanvas->LineTo(x - ni * (i - 1), m);
        } else {
            ACanvas->LineTo(xi, R.Bottom + 4);
        }
    }
}

// B is a copy, so the shrinking below does not touch the caller's rectangle.
void TProStringGrid::DrawCellBorders(TCanvas *ACanvas, int RCol, int ARow, TRect B)
{
    TCellBorders borders;
    TPen saved;
    // GetCellBorder writes into the canvas's own pen, so the pen is saved first and put back on
    // both ways out.
    saved.Assign(ACanvas->Pen());
    GetCellBorder(RCol, ARow, ACanvas->Pen(), borders);
    if (borders.Empty()) {
        ACanvas->Pen()->Assign(&saved);
        return;
    }
    TPen left, top, right, bottom;
    // Each side starts from the cell's common pen, so a handler needs to set just the sides it
    // wants to differ.
    for (TPen *p : {&left, &top, &right, &bottom})
        p->Assign(ACanvas->Pen());
    if (OnGetCellBorderProp)
        OnGetCellBorderProp(this, ARow, RCol, &left, &top, &right, &bottom);
    const TGridOptions opts = Options();
    // Half the pen width, rounded up, because a wide line spreads to both sides: widths 1 and 2
    // give 1, widths 3 and 4 give 2.
    const int half = (ACanvas->Pen()->Width() + 1) / 2;
    const int h = opts.Contains(goHorzLine) ? half : 0;
    const int v = opts.Contains(goVertLine) ? half : 0;
    const int glw = GridLineWidth();
    // The order matters, since B shrinks between the sides. Take B from (9, 19) to (61, 41), a pen
    // of width 1 and grid lines of 1 in both directions: the left line is at x = 9 down to 40, the
    // right one at x = 59, the top one at y = 19 and the bottom one at y = 39, from x = 8 to 60.
    B.Bottom -= h;
    if (borders.Contains(cbLeft)) {
        ACanvas->Pen()->Assign(&left);
        // The clamp keeps the line on the canvas when the inflated rectangle of a cell at the left
        // edge starts at -1.
        PenLine(ACanvas, std::max(0, B.Left), B.Top, std::max(0, B.Left), B.Bottom);
    }
    B.Right -= v;
    if (borders.Contains(cbRight)) {
        ACanvas->Pen()->Assign(&right);
        PenLine(ACanvas, B.Right - 1, B.Top, B.Right - 1, B.Bottom);
    }
    B.Left += v;
    if (borders.Contains(cbTop)) {
        ACanvas->Pen()->Assign(&top);
        B.Top += h;
        const int y = glw > 0 ? std::max(0, B.Top - glw) : B.Top + 1;
        PenLine(ACanvas, B.Left, y, B.Right, y);
    }
    if (borders.Contains(cbBottom)) {
        ACanvas->Pen()->Assign(&bottom);
        PenLine(ACanvas, B.Left - glw - 1, B.Bottom - 1, B.Right, B.Bottom - 1);
    }
    ACanvas->Pen()->Assign(&saved);
}

// ---------------------------------------------------------------------------------------------
// The cell text painter

namespace {

// The text before its Count-th line break (CR LF, CR or LF), or all of it.
QString FirstParagraphs(const QString &S, int Count)
{
    int seen = 0;
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (S[i] != QLatin1Char('\r') && S[i] != QLatin1Char('\n'))
            continue;
        // "a", CR LF, "b", LF, "c" with Count 2 returns "a", CR LF, "b": the first pair counts
        // once and the cut falls before the second break. Fewer breaks than Count return the whole
        // text.
        if (++seen == Count)
            return S.left(i);
        if (S[i] == QLatin1Char('\r') && i + 1 < S.size() && S[i + 1] == QLatin1Char('\n'))
            ++i;
    }
    return S;
}

} // namespace

// Paints the cell's background picture or gradient, selection frame, text and sort arrow with the
// brush and font DrawCellText has prepared, and leaves both changed; the caller restores the
// colours. The result is the text's width for placing the graphic. It stays 0 for rich text, and
// for plain text in a cell without a graphic, where nobody needs it.
int TProStringGrid::DrawCellContentText(TCellPaint &P)
{
    TCanvas *C = P.Canvas;
    const TRect &R = P.R;
    const TMouseActions *ma = FMouseActions.get();
    const TGridOptions opts = Options();
    const int glw = GridLineWidth();
    const int fc = FixedCols();

    // With disjunct selection a whole row counts as selected, but not its fixed columns on either
    // side.
    const bool inDisjunctRows = ma->DisjunctRowSelect() && opts.Contains(goRowSelect) && RowSelect(P.ARow) &&
                                P.ACol >= fc && P.ACol < ColCount() - FFixedRightCols;
    const bool selected = P.AState.Contains(gdSelected) || inDisjunctRows;
    TColor urlColor = FURLColor;
    if (selected && !P.Fixed) {
        if (FShowSelection) {
            if (FSelectionColor != clNone)
                C->Brush()->SetColor(FSelectionColor);
            if (FSelectionTextColor != clNone) {
                C->Font()->SetColor(FSelectionTextColor);
                urlColor = FSelectionTextColor;
            }
        }
        // Where the selection is not to be shown, the highlight set by the caller is taken back.
        if ((!Focused() || (P.Graphic && IsCheckGraphic(P.Graphic))) && !FShowSelection) {
            C->Brush()->SetColor(P.PlainBrush);
            C->Font()->SetColor(P.PlainFont);
            urlColor = FURLColor;
        }
    }

    QString text = GetFormattedCell(P.RCol, P.ARow);
    int kind = CellTextKind(text, EnableHTML());
    // A formula is replaced by its result, and the kind is determined again because the result can
    // be markup.
    if (kind == ctkFormula) {
        GetFormulaText(P.RCol, P.ARow, text);
        kind = CellTextKind(text, EnableHTML());
    }
    // Markers belong to graphics.
    int errPos = 0, errLen = 0;
    if (P.Graphic)
        GetMarker(P.RCol, P.ARow, errPos, errLen);
    // Masking comes after the formula is worked out, so the result is hidden as well.
    if (IsPassword(P.RCol, P.ARow))
        FillWithChar(text, PasswordChar());

    TRect T = R;
    if (P.Fixed) {
        T.Left += glw;
        T.Top += glw;
    }
    const bool clipped = P.ScrollOffset > 0;
    if (clipped) {
        // Scrolled text is moved up and would run over the cell above, so it is clipped to the
        // cell. The saved state is restored at the end; a return in between would leave the clip
        // on the canvas.
        C->SaveState();
        C->IntersectClipRect(R);
        T.Top -= P.ScrollOffset;
    }

    if (P.FilterButton) {
        TBitmap *glyph = FFilter->HasFilter(P.RCol) ? FFilterDropDown->GlyphActive() : FFilterDropDown->Glyph();
        if (glyph->Empty()) {
            DrawTransparentResource(C, QStringLiteral("PSGFILT"), FixedColor(), TRect(R.Right - 16, T.Top, R.Right, T.Top + 16));
        } else {
            DrawGlyphTransparent(C, glyph, R.Right - 16, T.Top);
        }
    }

    // With disjunct selection the grid's ordinary range does not decide what looks selected. A
    // cell outside the chosen rows or columns starts again from the grid's colours and then gets
    // its own. This waits while the mouse button is down.
    if (!P.Fixed && !FMouseDown &&
        ((ma->DisjunctRowSelect() && !RowSelect(P.ARow)) || (ma->DisjunctColSelect() && !ColSelect(P.ACol)))) {
        C->Brush()->SetColor(Color());
        C->Font()->SetColor(Font()->Color());
        // A colour hook that sets its own font size gets the zoom on top of it.
        const int size = C->Font()->Size();
        GetCellColor(P.RCol, P.ARow, P.AState, C->Brush(), C->Font());
        if (C->Font()->Size() != size)
            C->Font()->SetSize(C->Font()->Size() + ZoomFactor());
    }

    const TBackGround *bg = FBackGround.get();
    const TBackGroundDisplay display = bg->Display();
    const bool backGround = !bg->Bitmap()->Empty() || display == bdGradientHorz || display == bdGradientVert;
    // A cell with a brush colour of its own hides the background picture, and hides the gradient
    // too unless its graphic is one of the kinds in GradientShowsUnderOwnColor.
    const bool ownColor = backGround && HasCellProperties(P.RCol, P.ARow) &&
                          GetCellProperties(P.RCol, P.ARow)->BrushColor() != clNone;
    const bool qualifies =
        ((bg->Cells() == bcNormal && !P.Fixed) || (bg->Cells() == bcFixed && P.Fixed) || bg->Cells() == bcAll) &&
        (!P.AState.Contains(gdSelected) || !FShowSelection);
    if (!bg->Bitmap()->Empty() && !ownColor && qualifies)
        DrawBackGroundPicture(C, P, TRect(T.Left - glw + 1, T.Top - glw + 1, T.Right, T.Bottom));

    if ((display == bdGradientHorz || display == bdGradientVert) && (!ownColor || GradientShowsUnderOwnColor(P.Graphic)) &&
        qualifies &&
        (!FShowSelection || (!P.AState.Contains(gdSelected) && !P.AState.Contains(gdFocused)) ||
         (P.AState.Contains(gdFocused) && !opts.Contains(goDrawFocusSelected)))) {
        const TRect G(T.Left - 1, T.Top - glw, T.Right, T.Bottom + glw - 1);
        const bool horz = display == bdGradientHorz;
        const int extent = horz ? Width() : Height();
        // The gradient spans the whole grid and each cell paints its slice. In a grid 400 wide a
        // cell from 100 to 200 takes its colours at 100 and 200 of 400, so neighbours join without
        // a step.
        const TColor from = BlendColor(bg->Color(), bg->ColorTo(), 0, horz ? G.Left : G.Top, extent);
        const TColor to = BlendColor(bg->Color(), bg->ColorTo(), 0, horz ? G.Right : G.Bottom, extent);
        const TColor brush = C->Brush()->Color();
        DrawGradientSteps(C, from, to, 128, G, horz);
        C->Brush()->SetColor(brush);
    }

    if (FSelectionRectangle && !P.Fixed)
        DrawSelectionRectangle(C, P, T);

    int textWidth = 0;
    if (P.WithText) {
        T.Left += FXYOffset.X;
        T.Top += FXYOffset.Y;
        if (!XYOffsetTopLeftOnly())
            T.Right -= FXYOffset.X;
        int indent = 0;
        // GW can be set without a graphic, for a node's indent. haBeforeText and haAfterText
        // narrow the text's area; haLeft leaves it alone and counts just towards the place of the
        // sort arrow.
        if (P.Graphic || P.GW > 0) {
            switch (P.GraphicHAlign) {
            case haBeforeText:
                T.Left += P.GW;
                indent = P.GW;
                break;
            case haAfterText: T.Right -= P.GW; break;
            case haLeft: indent = P.GW; break;
            default: break;
            }
            if (P.GraphicVAlign == vaAboveText)
                T.Top += P.GH;
            else if (P.GraphicVAlign == vaUnderText)
                T.Bottom -= P.GH;
        }
        // Node rows have received their indent through P.GW, so they are left out here.
        if (P.RCol == 0 && HasNodes() && !IsNode(P.ARow))
            T.Left += GetNodeIndent(P.ARow);

        const bool sorted = IsSortedHeaderCell(P.ACol, P.RCol, P.ARow);
        bool indicator = false;
        if (sorted) {
            const int k = FSortIndexes->FindIndex(P.RCol);
            // Without numbered indexes one arrow is enough: it goes to the first index (k = 0) or
            // to a sort column outside the list (k = -1). With IndexShow on, every sorted header
            // gets one.
            indicator = k <= 0 || FSortSettings->IndexShow();
        }
        int indicatorX = 0;
        bool indicatorText = false;

        if (kind == ctkHTML) {
            // Makes room at the right for the filter button and then for the sort arrow, which is
            // placed just behind the reduced right edge.
            if (P.FilterButton)
                T.Right -= 18;
            T.Left -= 1;
            if (sorted)
                T.Right -= 10;
            const int hoverLink = P.ACol == FHoverHTMLCol && P.ARow == FHoverHTMLRow ? FHoverHTMLLink : -1;
            QString anchor, strip, focusAnchor, title, controlID, controlValue, controlType;
            int xs = 0, ys = 0, links = 0, mouseLink = 0;
            TRect hoverRect, controlRect;
            // Draws the text and measures it in one call. Of the many values it returns, only the
            // width xs is used here.
            DrawHTMLText(C, text, T, FGridImages, T.Left, T.Top, -1, hoverLink, 1, false, false, false,
                         selected && FShowSelection, FGridBlink, URLUnderlineOnHover(), !EnhTextSize(), FCtrlDown, 1.0,
                         urlColor, clNone, clNone, 0x808080, anchor, strip, focusAnchor, title, xs, ys, links,
                         mouseLink, hoverRect, controlRect, controlID, controlValue, controlType, FImageCache.get(),
                         FPictureContainer, 0, BiDiMode());
            textWidth = xs + 2;
            indicatorX = T.Right + 2;
            indicatorText = true;
        } else if (kind == ctkRichText) {
            C->Pen()->SetColor(C->Brush()->Color());
            // The rich text is drawn without a background, so the area is filled first. The
            // exception is the selected, unfocused cell without a selection colour, which
            // DrawCellText has given the system highlight.
            if (!(P.AState.Contains(gdSelected) && !P.AState.Contains(gdFocused) && FSelectionColor == clNone))
                C->FillRect(T);
            C->Brush()->SetStyle(bsClear);
            DrawRichCellText(P.ACol, P.ARow, T, C);
            C->Brush()->SetStyle(bsSolid);
            C->Font()->SetColor(clBlack);
        } else {
            if (sorted && P.HA == taCenter)
                T.Left += 10;
            bool url = false;
            // The cell's raw content is tested, not the formatted text, so a format that adds
            // words does not keep an address from being recognised.
            if (FURLShow && IsURL(GetGridCell(P.RCol, P.ARow))) {
                if (!FURLFull)
                    StripURLScheme(text);
                C->Font()->SetStyle(C->Font()->Style() + fsUnderline);
                C->Font()->SetColor(urlColor);
                url = true;
            }
            uint32_t flags = DT_EDITCONTROL;
            // A single line without wrapping is reduced to its first line and drawn with
            // DT_SINGLELINE alone, which drops DT_EDITCONTROL.
            if (!P.WW && CountTextLines(text, FMultilinecells) == 1) {
                QString line;
                FirstLine(text, false, line);
                text = line;
                flags = DT_SINGLELINE;
                if (EnhTextSize())
                    flags |= DT_END_ELLIPSIS;
            } else if (P.WW && !FMultilinecells && EnhTextSize()) {
                flags |= DT_END_ELLIPSIS;
            }
            FVAlign = VerticalTextFlag(P.VA);
            flags |= DT_EXPANDTABS | DT_NOPREFIX | HorizontalTextFlag(P.HA) | FVAlign;
            if (P.WW)
                flags |= DT_WORDBREAK | DT_EDITCONTROL;
            else if (!FMultilinecells)
                flags |= DT_SINGLELINE;
            if (BiDiMode() != bdLeftToRight)
                flags |= DT_RTLREADING;
            C->Brush()->SetStyle(bsClear);
            if (P.FilterButton)
                T.Right -= 16;
            if (P.Graphic && !text.isEmpty()) {
                // DT_CALCRECT changes the rectangle it gets, so a copy is measured. Cells without
                // a graphic skip this extra pass.
                TRect m = T;
                C->DrawText(text, m, flags | DT_CALCRECT);
                textWidth = m.Width() + 2;
            }
            if (flags & DT_SINGLELINE) {
                C->DrawTextShown(text, T, flags);
            } else {
                // The cell shows no more lines than fit in it (the first at least), and every
                // paragraph takes one line at least: the paragraphs below are not laid out.
                const int lh = C->TextHeight(QString());
                // A height of 50 with lines of 16 allows three paragraphs. A cell lower than one
                // line still gets one, and so does a line height of 0, which also avoids the
                // division.
                C->DrawTextShown(FirstParagraphs(text, std::max(1, lh > 0 ? T.Height() / lh : 1)), T, flags);
            }
            if (errLen > 0 && P.Graphic && (P.Graphic->CellType() == ctEmpty || P.Graphic->CellType() == ctValue))
                DrawErrorUnderline(this, C, text, errLen, errPos, C->TextHeight(QStringLiteral("hg")), T);
            if (url)
                C->Font()->SetStyle(C->Font()->Style() - fsUnderline);

            if (indicator) {
                const int w = C->TextWidth(text);
                // The arrow follows the text but stays inside the cell. In an area from 0 to 100,
                // left-aligned text 60 wide puts it at 70, plus the graphic's indent; text 120
                // wide is counted as 84, which gives 94.
                const int p = std::max(0, std::min(T.Right - T.Left - 16, w));
                switch (P.HA) {
                case taRightJustify: indicatorX = T.Right - p - 10; break;
                case taCenter: indicatorX = T.Left + 8; break;
                default: indicatorX = T.Left + p + indent + 10; break;
                }
                indicatorText = true;
            }
        }

        // Rich text leaves indicatorText false, so its headers get no arrow.
        if (indicator && indicatorText) {
            int y = T.Top + 8;
            if (P.VA == vtaCenter)
                y = T.Top + (T.Bottom - T.Top) / 2;
            else if (P.VA == vtaBottom)
                y = T.Bottom - 8;
            // Y comes before X in this call.
            DrawSortIndicator(C, P.ACol, y, indicatorX);
        }
    }

    if (clipped)
        C->RestoreState();
    return textWidth;
}

// The bitmap must not be empty, since its size is used as a divisor; the caller tests this.
void TProStringGrid::DrawBackGroundPicture(TCanvas *C, const TCellPaint &P, const TRect &D)
{
    TBitmap *bmp = FBackGround->Bitmap();
    const int bw = bmp->Width(), bh = bmp->Height();
    C->SaveState();
    if (FBackGround->Display() == bdTile) {
        // Offsets from the widths and heights before the cell, so the tiles run on across cells.
        const bool fromZero = FBackGround->Cells() != bcNormal;
        int sx = 0, sy = 0;
        for (int c = fromZero ? 0 : FixedCols(); c < P.ACol; ++c)
            sx += ColWidths(c);
        for (int r = fromZero ? 0 : FixedRows(); r < P.ARow; ++r)
            sy += RowHeights(r);
        const int x0 = D.Left - 1, y0 = D.Top - 1;
        C->IntersectClipRect(TRect(x0, y0, D.Right, D.Bottom));
        // Starts left of and above the cell by the part of a tile already used up, and the clip
        // cuts off the excess. With 250 pixels of columns before the cell and a bitmap 64 wide,
        // 250 % 64 = 58, so the first tile begins 58 pixels to the left.
        for (int y = y0 - sy % bh; y < D.Bottom; y += bh)
            for (int x = x0 - sx % bw; x < D.Right; x += bw)
                C->Draw(x, y, bmp);
    } else {
        // The picture has one fixed place in the grid; each cell draws all of it and the clip
        // leaves the cell's own part.
        C->IntersectClipRect(D);
        C->Draw(FBackGround->Left(), FBackGround->Top(), bmp);
    }
    C->RestoreState();
}

// Each selected cell draws just those sides of the frame that run along it, so the whole frame
// appears once all the edge cells are painted.
void TProStringGrid::DrawSelectionRectangle(TCanvas *C, const TCellPaint &P, const TRect &T)
{
    TGridRect sel = Selection();
    const TPoint b1 = BaseCell(sel.Left, sel.Top), b2 = BaseCell(sel.Right, sel.Bottom);
    // A selection whose corners both lie in one merged block is reduced to the base cell, which
    // then draws all four sides.
    if (b1 == b2 && (sel.Left != sel.Right || sel.Top != sel.Bottom))
        sel = GridRect(b1.X, b1.Y, b1.X, b1.Y);
    if (P.ACol < sel.Left || P.ACol > sel.Right || P.ARow < sel.Top || P.ARow > sel.Bottom)
        return;
    const int glw = GridLineWidth();
    const TColor color = SelectionRectangleColor();
    C->Pen()->SetColor(color);
    C->Pen()->SetWidth(2);
    const bool left = sel.Left == P.ACol, right = sel.Right == P.ACol;
    if (left)
        PenLine(C, T.Left - glw + 1, T.Bottom, T.Left - glw + 1, T.Top - glw);
    if (right)
        PenLine(C, T.Right - 1, T.Bottom, T.Right - 1, T.Top - glw);
    const int x1 = T.Left - glw, x2 = right ? T.Right - 1 : T.Right;
    if (sel.Top == P.ARow)
        PenLine(C, x1, T.Top - glw + 1, x2, T.Top - glw + 1);
    if (sel.Bottom == P.ARow)
        PenLine(C, x1, T.Bottom, x2, T.Bottom);
    if (SelectionResizer() && P.ACol == sel.Right && P.ARow == sel.Bottom) {
        const TColor brush = C->Brush()->Color();
        FillRectColor(C, TRect(T.Right - 4, T.Bottom - 4, P.R.Right, P.R.Bottom), color);
        C->Brush()->SetColor(brush);
    }
    // The pen goes back to one pixel, as later steps such as the rich text branch set a colour but
    // no width.
    C->Pen()->SetWidth(1);
}

// X and Y are roughly the centre of the arrow. Draws the numbered index triangle, the glyph pair
// or the built-in relief arrow, in that order of preference. ACol is a displayed column and is
// converted for the index look-up.
void TProStringGrid::DrawSortIndicator(TCanvas *ACanvas, int ACol, int Y, int X)
{
    const TSortSettings *ss = FSortSettings.get();
    const bool glyphs = !ss->UpGlyph()->Empty() && !ss->DownGlyph()->Empty();
    // Right-to-left grids mirror the position: with a client width of 400 and no glyphs, 70
    // becomes 400 - 70 - 4 - 7 = 319.
    if (BiDiMode() != bdLeftToRight)
        X = ClientWidth() - X - 4 - (glyphs ? ss->UpGlyph()->Width() + 7 : 7);
    const int k = ss->IndexShow() ? FSortIndexes->FindIndex(RealColIndex(ACol)) : -1;
    if (k >= 0) {
        TFont font;
        font.Assign(ACanvas->Font());
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(ss->IndexColor());
        ACanvas->Pen()->SetColor(clBlack);
        ACanvas->Font()->SetColor(clBlack);
        ACanvas->Font()->SetSize(6);
        const bool ascending = FSortIndexes->GetSortDirections(k);
        // Glyphs are used only as a pair; if one of the two is missing, both directions fall back
        // to the drawn triangle.
        const bool indexGlyphs = !ss->IndexUpGlyph()->Empty() && !ss->IndexDownGlyph()->Empty();
        if (indexGlyphs)
            DrawGlyphTransparent(ACanvas, ascending ? ss->IndexUpGlyph() : ss->IndexDownGlyph(), X - 7, Y - 7);
        else if (ascending)
            ACanvas->Polygon({TPoint(X - 6, Y + 8), TPoint(X + 6, Y + 8), TPoint(X, Y - 4)});
        else
            ACanvas->Polygon({TPoint(X - 7, Y - 5), TPoint(X + 7, Y - 5), TPoint(X, Y + 8)});
        ACanvas->Brush()->SetStyle(bsClear);
        // The stored index starts at 0 and the number shown at 1. The clear brush keeps the
        // triangle visible around the digit.
        ACanvas->TextOut(X - 2, ascending ? Y - 2 : Y - 4, QString::number(k + 1));
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Font()->Assign(&font);
        return;
    }
    const bool descending = ss->Direction() == sdDescending;
    if (glyphs) {
        DrawGlyphTransparent(ACanvas, descending ? ss->DownGlyph() : ss->UpGlyph(), X - 4, Y - 4);
        ACanvas->Brush()->SetColor(FixedColor());
        return;
    }
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Pen()->SetColor(clWhite);
    // The outline is one continuous path with a colour change in the middle: the white sides come
    // first, then grey, which makes the arrow look raised or sunk. Changing the order of the
    // points would move the light to another side.
    if (descending) {
        ACanvas->MoveTo(X + 4, Y - 4);
        ACanvas->LineTo(X, Y + 4);
        ACanvas->Pen()->SetColor(0x808080);
        ACanvas->LineTo(X - 4, Y - 4);
        ACanvas->LineTo(X + 4, Y - 4);
    } else {
        ACanvas->MoveTo(X - 4, Y + 4);
        ACanvas->LineTo(X + 4, Y + 4);
        ACanvas->LineTo(X, Y - 4);
        ACanvas->Pen()->SetColor(0x808080);
        ACanvas->LineTo(X - 4, Y + 4);
    }
    ACanvas->Pen()->SetColor(clBlack);
}

// The control loaded here renders the text itself, in its own character formats, so the canvas's
// font colour has no effect. That is why the selection colour is applied inside the control.
void TProStringGrid::DrawRichCellText(int ACol, int ARow, const TRect &ARect, TCanvas *ACanvas)
{
    if (ComponentState().Contains(csDesigning))
        return;
    TProRichEdit *re = RichEdit();
    CellToRich(RealColIndex(ACol), ARow, re);

    const TMouseActions *ma = FMouseActions.get();
    // The current cell keeps its own text colours unless goDrawFocusSelected asks for it to look
    // selected.
    const bool focusedPlain = ACol == Col() && ARow == Row() && !Options().Contains(goDrawFocusSelected);
    const bool shown = (!ma->DisjunctRowSelect() && IsSelected(ACol, ARow) && !focusedPlain) ||
                       (ma->DisjunctRowSelect() && RowSelect(ARow)) || (ma->DisjunctColSelect() && ColSelect(ACol));
    // The recolouring changes the control's content, not the cell's. It is left out in other map
    // modes than mmText, and when SelectionRTFKeep preserves the text's own colours.
    if (shown && !SelectionRTFKeep() && ACanvas->MapMode() == mmText && FSelectionTextColor != clNone) {
        re->SelectAll();
        re->SelAttributes()->SetColor(FSelectionTextColor);
    }

    // The rectangle in device pixels; the margin follows the canvas's resolution, so a printer
    // gets the screen's margin in inches.
    const TMapMode mode = ACanvas->MapMode();
    const TPoint origin = ACanvas->LPtoDP(TPoint(0, 0));
    const TPoint a = ACanvas->LPtoDP(TPoint(ARect.Left, ARect.Top)), b = ACanvas->LPtoDP(TPoint(ARect.Right, ARect.Bottom));
    // In a map mode whose y axis points upwards the corners come back swapped, so they are put in
    // order.
    const TRect px(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
    const int dpiX = std::max(1, ACanvas->PixelsPerInchX()), dpiY = std::max(1, ACanvas->PixelsPerInchY());
    // Scales the offset from 96 dots per inch with rounding: an offset of 2 stays 2 at 96 and
    // becomes (1200 + 48) / 96 = 13 at 600. The horizontal offset serves as the margin on all four
    // sides.
    const int e = (FXYOffset.X * dpiX + 48) / 96;
    // EM_FORMATRANGE expects twips, 1440 to the inch: 100 pixels at 96 dots per inch are 1500.
    auto twips = [](int v, int dpi) { return int(std::lround(double(v) / dpi * 1440.0)); };
    TFormatRange range;
    range.hdc = ACanvas;
    range.rc.Left = twips(px.Left + e, dpiX);
    range.rc.Top = twips(px.Top + e, dpiY);
    range.rc.Right = range.rc.Left + twips(px.Right - px.Left - 2 * e, dpiX);
    range.rc.Bottom = range.rc.Top + twips(px.Bottom - px.Top - 2 * e, dpiY);
    range.rcPage = range.rc;
    // The rectangle has already been converted from device pixels, so the canvas's mapping must
    // not be applied a second time. Mode and origin are put back after drawing.
    ACanvas->SetMapMode(mmText);
    re->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
    // The second call, with a null range, frees what the control has cached for this device; it
    // belongs after the drawing call.
    re->Perform(EM_FORMATRANGE, 0, 0);
    ACanvas->SetMapMode(mode, origin);
}
