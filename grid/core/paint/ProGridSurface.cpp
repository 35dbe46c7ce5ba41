// What the grid paints besides its cells (the uncovered background, the frame, the edit outline,
// the sizing lines, the focus frame) and its answer to a balloon tooltip's text request.
#include "grid/core/base/ProGrid.h"
#include "editors/ProDropDown.h"
#include "framework/controls/Layered.h"
#include <algorithm>

namespace {

// Taken off the bottom of the background area while the search footer is visible, so tiles and
// gradients do not run over it.
constexpr int kSearchFooterHeight = 32;
constexpr int kGradientBands = 128;
constexpr int kBalloonTextLimit = 2048;
// Both limits include the three dots: a title of 120 characters keeps its first 97 and ends in
// "...", 100 in all.
constexpr int kBalloonTitleLimit = 100;
constexpr TColor kFocusFrameColor = 0xFDD397;
constexpr uint8_t kFocusFrameOpacity = 230;

// Decides for NCPaintBorder which looks get a frame of their own; a look not listed here gets
// none.
bool HasBorderLook(TGridLook L)
{
    switch (L) {
    case glSoft: case glDUZ: case glXP: case glListView: case glVista: case glWin7: case glOffice2007:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- Painting ------------------------------------------------------------------------------------

void TProStringGrid::Paint()
{
    TCanvas *C = Canvas();
    C->Pen()->SetStyle(psSolid);
    C->Brush()->SetStyle(bsSolid);
    // Cleared before the base paints, so that only a line requested through PaintSizingLine during
    // this paint is drawn below, not one left from earlier.
    FSizingLinePending = false;
    TBaseGrid::Paint();
    if (EditorMode()) {
        const TRect r = CellRect(Col(), Row());
        const TGridOptions o = Options();
        // Without visible grid lines the outline takes the grid's own colour and so blends into
        // the background. That holds for a line width of zero as well as for both line options
        // switched off.
        TColor outline = GridLineWidth() > 0 ? GridLineColor() : Color();
        if (!o.Contains(goHorzLine) && !o.Contains(goVertLine))
            outline = Color();
        // Only the outline: the editor covers the inside.
        C->Pen()->SetColor(outline);
        C->Brush()->SetStyle(bsClear);
        C->Rectangle(r);
        C->Brush()->SetStyle(bsSolid);
    }
    C->Pen()->SetColor(clBlack);
    if (!FBackGround->Bitmap()->Empty() || FBackGround->ColorTo() != clNone)
        PaintGridBackground();
    // The line inverts the pixels it finds, so it has to come after the cells and the background;
    // anything painted later would cover it and break the erasing by a second draw.
    if (FSizingLinePending) {
        FSizingLinePending = false;
        if (FSizingLineVertical)
            DrawColSizingLine(FSizingLinePos);
        else
            DrawRowSizingLine(FSizingLinePos);
    }
    if (wheelpan || FGlyphPending)
        PaintWheelPanGlyph(C);
    // Runs last, so whatever a handler draws lies on top of the grid's own painting.
    if (OnPainted)
        OnPainted(this);
}

void TProStringGrid::PaintSizingLine(bool Vertical, int Pos)
{
    // Nothing is drawn here: the request is only stored, and Paint carries it out once the cells
    // are done. A second request before that replaces the first.
    FSizingLinePending = true;
    FSizingLineVertical = Vertical;
    FSizingLinePos = Pos;
}

void TProStringGrid::PaintGridBackground()
{
    TCanvas *Cv = Canvas();
    if (!Cv->Painter())
        return;
    const TBackGroundDisplay display = FBackGround->Display();
    const bool gradient = display == bdGradientHorz || display == bdGradientVert;
    // When rows and columns both continue past the visible part, the cells reach both edges and no
    // strip is left. One of the two is not enough, since the other side may still be uncovered.
    if (TopRow() + VisibleRowCount() < RowCount() && LeftCol() + VisibleColCount() < ColCount())
        return;
    if (gradient && FBackGround->ColorTo() == clNone)
        return;

    TRect C = ClientRect();
    const int glw = GridLineWidth();
    bool right = false, bottom = false;
    int rightEdge = 0, bottomEdge = 0;
    const TRect lastCol = CellRect(ColCount() - 1, TopRow());
    // The grid line after the last column belongs to the cells, hence the added width. A last
    // column ending at 300 with a 1-pixel line in a client area 500 wide leaves a strip from 301.
    // An empty rectangle gives no edge to measure from, so it opens no strip.
    if (!lastCol.IsEmpty() && lastCol.Right + glw < C.Right) {
        right = true;
        rightEdge = lastCol.Right + glw;
    }
    const TRect lastRow = CellRect(LeftCol(), RowCount() - 1);
    if (!lastRow.IsEmpty() && lastRow.Bottom + glw < C.Bottom) {
        bottom = true;
        bottomEdge = lastRow.Bottom + glw;
    }
    if (!right && !bottom)
        return;

    // The footers shorten C only after the strips have been found, so the tests above compare with
    // the full client height and C serves from here on as the limit for drawing.
    if (FSearchFooter->Visible())
        C.Bottom -= kSearchFooterHeight;
    if (FFloatingFooter->Visible() && FFooterPanel)
        C.Bottom -= FFooterPanel->Height();

    // All clipping below is undone by RestoreState at the end; a return added in between would
    // leave later painting clipped.
    Cv->SaveState();
    // The region: the strip right of the last column and the strip below the last row.
    if (right && bottom) {
        Cv->SetClipRect(TRect(0, 0, C.Right, ClientHeight()));
        // With both strips open the region is an L: the whole area less the block of cells. Edges
        // of 301 and 201 cut out the rectangle from 0,0 to 301,201.
        Cv->ExcludeClipRect(TRect(0, 0, rightEdge, bottomEdge));
    } else if (right) {
        Cv->SetClipRect(TRect(rightEdge, 0, C.Right, ClientHeight()));
    } else {
        Cv->SetClipRect(TRect(0, bottomEdge, C.Right, ClientHeight()));
    }
    // The footers keep their own area.
    Cv->IntersectClipRect(C);

    TBitmap *bmp = FBackGround->Bitmap();
    if (bmp->Empty()) {
        // The gradient is spread over all of C and the clip lets only the strips through, so its
        // colours depend on the position in the client area and not on the size of a strip.
        if (gradient)
            DrawGradientSteps(Cv, FBackGround->Color(), FBackGround->ColorTo(), kGradientBands, C,
                              display == bdGradientHorz);
    } else if (display == bdTile) {
        if (FBackGround->Cells() != bcFixed) {
            TRect T = C;
            // For bcNormal the tiles begin at the first scrolling cell, which leaves the fixed
            // rows and columns out; otherwise they begin at the corner of the client area.
            if (FBackGround->Cells() == bcNormal) {
                const TRect first = CellRect(LeftCol(), TopRow());
                T.Left = first.Left;
                T.Top = first.Top;
            }
            T.Left += FXYOffset.X;
            T.Top += FXYOffset.Y;
            const int bw = bmp->Width(), bh = bmp->Height();
            Cv->IntersectClipRect(T);
            // Tiling starts one pixel before T and the clip set just above cuts the excess. The
            // steps rely on the bitmap not being empty: a width or height of zero would never
            // advance the loops.
            for (int y = T.Top - 1; y < T.Bottom; y += bh)
                for (int x = T.Left - 1; x < T.Right; x += bw)
                    Cv->Draw(x, y, bmp);
        }
    } else {
        // Every display mode other than tiling ends here once a bitmap is set, the gradient modes
        // too: one copy at the configured position, cut to the strips.
        Cv->Draw(FBackGround->Left(), FBackGround->Top(), bmp);
    }
    Cv->RestoreState();
}

// ---- Frame ---------------------------------------------------------------------------------------

void TProStringGrid::WMNCPaint(TMessage &Message)
{
    // The base goes first so that the frame is drawn over its non-client painting. While updates
    // are held back by a positive FUpdateCount the frame is left out.
    TBaseGrid::WndProc(Message);
    if (FUpdateCount <= 0) {
        NCPaintBorder();
        Message.Result = 0;
    }
}

void TProStringGrid::NCPaintBorder()
{
    if (!HasBorderLook(FLook) || FBorderStyle != bsSingle || FBorderColor == clNone || FFlat)
        return;
    TCanvas *C = WindowCanvas();
    if (!C || !C->Painter())
        return;
    const int w = Width(), h = Height();
    C->Brush()->SetStyle(bsSolid);
    // Here the frame sits one pixel inside the window, and the outermost ring is filled with the
    // parent's colour so that it seems to belong to the parent. Without a parent that ring is left
    // as it is.
    if (FitCellsInGrid()) {
        C->Brush()->SetColor(FBorderColor);
        C->FrameRect(TRect(1, 1, w - 1, h - 1));
        if (Parent()) {
            C->Brush()->SetColor(Parent()->Color());
            C->FrameRect(TRect(0, 0, w, h));
        }
    } else if (FIsComCtl6) {
        C->Brush()->SetColor(FBorderColor);
        C->FrameRect(TRect(0, 0, w, h));
    }
}

// ---- Sizing lines --------------------------------------------------------------------------------

namespace {

// A black dotted line that inverts what lies under it, so that the same line drawn again takes
// itself away. (Exclusive-or with black would leave the pixels as they are: inverting is what
// makes the line show.)
void DrawInvertingLine(TCanvas *C, int X1, int Y1, int X2, int Y2)
{
    if (!C->Painter())
        return;
    // The whole pen is saved and put back, its mode included; a pen left in pmNotXor would invert
    // whatever the canvas draws next.
    TPen saved;
    saved.Assign(C->Pen());
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(psDot);
    // Black is zero, so a channel of 0xF0 becomes 0x0F on the first pass and 0xF0 again on the
    // second.
    C->Pen()->SetMode(pmNotXor);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
    C->Pen()->Assign(&saved);
}

} // namespace

void TProStringGrid::DrawColSizingLine(int X)
{
    // The line spans the control, or reaches to the last row's end if that lies lower. To erase
    // it, call again with the same X while the extent is unchanged.
    const int bottom = std::max(Height(), CellRect(0, RowCount() - 1).Bottom);
    DrawInvertingLine(Canvas(), X, 0, X, bottom);
}

void TProStringGrid::DrawRowSizingLine(int Y)
{
    const int right = std::max(Width(), CellRect(ColCount() - 1, 0).Right);
    DrawInvertingLine(Canvas(), 0, Y, right, Y);
}

// ---- Focus frame ---------------------------------------------------------------------------------

void TProStringGrid::ShowFocusWindow(const TRect &R)
{
    TGridFocusWindow *fw = FFocusWindow;
    if (!fw)
        return;
    // Hidden while size, face and region change, so that no half-built frame shows. If the size
    // turns out unusable below, it simply stays hidden.
    fw->SetVisible(false);
    // The popup is set up only on the first call. WS_DISABLED keeps mouse and keyboard input away
    // from the frame, and WS_EX_TOOLWINDOW keeps it off the taskbar.
    if (!fw->Parent()) {
        // A window without a parent control is never shown; it stays a popup of its own.
        fw->SetParent(this);
        MakePopupWindow(fw, WS_POPUP | WS_DISABLED, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    }
    // A cell of 100 by 20 gives a window of 109 by 29, with the cell starting 4 pixels in.
    // MoveFocusWindow repeats these offsets, so change both together.
    const int w = R.Width() + 9, h = R.Height() + 9;
    if (w <= 0 || h <= 0)
        return;
    // Only the size counts here; the position is handed over with the layered face below.
    fw->SetBounds(fw->Left(), fw->Top(), w, h);

    TBitmap mask;
    DrawRoundRectMask(&mask, w, h, 3, 5, 4);
    TBitmap face;
    face.SetPixelFormat(pf24bit);
    face.SetSize(w, h);
    face.Canvas()->Brush()->SetColor(kFocusFrameColor);
    face.Canvas()->FillRect(TRect(0, 0, w, h));
    TGridAlphaMask alpha;
    alpha.SetOpacity(kFocusFrameOpacity);
    alpha.MergeMask(&mask, &face, kFocusFrameColor);

    const TPoint screen = ClientToScreen(TPoint(R.Left, R.Top));
    const TPoint at(screen.X - 4, screen.Y - 4);
    // The layered face is the window's whole look: no fill in its own colour over it.
    fw->SetControlStyle(fw->ControlStyle() + csOpaque);
    UpdateLayeredWindow(fw->Handle(), &at, &alpha, alpha.Opacity());
    // Only a 4-pixel ring around the cell stays.
    const int iw = R.Width(), ih = R.Height();
    // The path walks the outer rectangle, steps to 4,4 and walks the cell's rectangle in the
    // opposite direction, which makes the inside a hole whichever fill rule applies.
    SetWindowRgn(fw->Handle(),
                 {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}, {4, 4}, {4, 4 + ih}, {4 + iw, 4 + ih}, {4 + iw, 4}, {4, 4}},
                 false);
    fw->SetVisible(true);
    // Records whose frame is showing, which HideFocusWindow checks before it clears the entry.
    FocusWindowGrid = this;
}

void TProStringGrid::MoveFocusWindow()
{
    if (!FFocusWindow)
        return;
    // Only the bounds follow the current cell. The face and the region stay as ShowFocusWindow
    // built them.
    const TRect r = CellRect(Col(), Row());
    const TPoint tl = ClientToScreen(TPoint(r.Left, r.Top));
    FFocusWindow->SetBounds(tl.X - 4, tl.Y - 4, r.Width() + 9, r.Height() + 9);
}

void TProStringGrid::HideFocusWindow()
{
    if (FFocusWindow)
        FFocusWindow->SetVisible(false);
    // Another grid's frame stays where it is.
    if (FocusWindowGrid == this)
        FocusWindowGrid = nullptr;
}

// ---- Notifications and balloon text --------------------------------------------------------------

void TProStringGrid::WMNotify(TMessage &Message)
{
    auto *hdr = reinterpret_cast<NMHDR *>(Message.LParam);
    if (!hdr) {
        TBaseGrid::WndProc(Message);
        return;
    }
    switch (hdr->code) {
    case DTN_DATETIMECHANGE: {
        if (OnDateTimeChange) {
            const TSystemTime &st = reinterpret_cast<NMDATETIMECHANGE *>(hdr)->st;
            // A date that cannot be encoded, such as 30 February, reaches the handler as 0. If
            // only the time fails, the date is still passed on without it.
            TDateTime date = 0, time = 0;
            // A value that names no real day counts as no date rather than stopping the editor.
            if (st.wYear != 0 && st.wMonth != 0 && st.wDay != 0 && TryEncodeDate(st.wYear, st.wMonth, st.wDay, date)) {
                if (TryEncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, time))
                    date += time;
            } else {
                date = 0;
            }
            OnDateTimeChange(this, Col(), Row(), date);
        }
        TBaseGrid::WndProc(Message);
        return;
    }
    case TTN_GETDISPINFOW: {
        TBalloonAnswer answer;
        // The request carries no mouse position, so the cursor is read now and converted to client
        // coordinates to find the cell.
        const TPoint p = ScreenToClient(GetCursorPos());
        if (!BalloonTextRequest(p, answer)) {
            TBaseGrid::WndProc(Message);
            return;
        }
        auto *info = reinterpret_cast<NMTTDISPINFOW *>(hdr);
        info->Text = answer.Text;
        info->Title = answer.Title;
        info->Icon = answer.Icon;
        info->MaxWidth = answer.MaxWidth;
        // -1 stands for no colour of its own; other values are resolved to plain RGB, since a
        // system colour constant is not a colour value by itself.
        info->TextColor = answer.TextColor == clNone ? -1 : TColor(ColorToRGB(answer.TextColor));
        info->BkColor = answer.BackgroundColor == clNone ? -1 : TColor(ColorToRGB(answer.BackgroundColor));
        return;
    }
    case TTN_SHOW:
    case TTN_POP:
        return;
    default:
        TBaseGrid::WndProc(Message);
    }
}

QString TProStringGrid::CellPlainText(int ACol, int ARow)
{
    QString text = GetCellEx(ACol, ARow);
    switch (CellTextKind(text, EnableHTML())) {
    case ctkHTML:
        return StripHTMLText(text);
    case ctkRichText:
        return RichToPlainText(text);
    case ctkWide:
        return DecodeWideCellText(text);
    default:
        return text;
    }
}

bool TProStringGrid::BalloonTextRequest(const TPoint &P, TBalloonAnswer &Answer)
{
    if (!FBalloonSettings->Enable())
        return false;
    const TGridCoord cell = MouseCoord(P.X, P.Y);
    const int ACol = cell.X, ARow = cell.Y;
    const bool inside = ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount();
    // MouseCoord gives a displayed column, while contents are looked up by real column. Outside
    // the grid there is no column to convert, so the index stays as it is.
    const int RCol = inside ? RealColIndex(ACol) : ACol;

    QString text;
    if (inside)
        text = CellPlainText(RCol, ARow);
    int first = 0;
    while (first < text.size() && (text[first] == QLatin1Char('\r') || text[first] == QLatin1Char('\n') ||
                                   text[first] == QLatin1Char('\t')))
        ++first;
    // With two leading line breaks in a text of 3000 characters, characters 2 to 2046 are kept and
    // the dots bring the result to 2048.
    if (text.size() > kBalloonTextLimit)
        text = text.mid(first, kBalloonTextLimit - 3) + QStringLiteral("...");
    else
        text = text.mid(first);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));

    QString title = QStringLiteral(" ");
    int icon = biInfo;
    if (inside) {
        TBalloonIcon own = biInfo;
        // IsBalloon can replace title, text and icon, and OnCellBalloon then has the last word.
        // Both see the text already shortened, whereas the title is shortened only after them.
        if (IsBalloon(RCol, ARow, title, text, own))
            icon = own;
        if (OnCellBalloon)
            OnCellBalloon(this, RCol, ARow, title, text, icon);
    }
    // Kept in displayed coordinates, unlike the real column passed to the handler.
    FLastBalloonPos = TPoint(ACol, ARow);
    FToolTipText = text;
    if (title.size() > kBalloonTitleLimit)
        title = title.left(kBalloonTitleLimit - 3) + QStringLiteral("...");

    Answer.Text = FToolTipText;
    Answer.Title = title;
    Answer.Icon = icon;
    Answer.MaxWidth = 300;
    // A colour left at clNone does not touch the answer, so the default in TBalloonAnswer stays in
    // force.
    if (FBalloonSettings->TextColor() != clNone)
        Answer.TextColor = FBalloonSettings->TextColor();
    if (FBalloonSettings->BackgroundColor() != clNone)
        Answer.BackgroundColor = FBalloonSettings->BackgroundColor();
    return true;
}
