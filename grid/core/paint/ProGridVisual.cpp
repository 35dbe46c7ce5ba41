// How a cell looks: its graphic's type and size, its display text, its colours, fonts and
// alignment, and the grid's look setters.
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"
#include "framework/graphics/ImgList.h"
#include "framework/rtl/System.h"

// ---------------------------------------------------------------------------------------------
// Cell graphics

TCellType TProStringGrid::GetCellType(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return ctEmpty;
    // In this mode column 0 reports a row check box whatever graphic the cell holds, so the test
    // must come before the lookup.
    if (ACol == 0 && FMouseActions->HotmailRowSelect())
        return ctRowCheckBox;
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    return g ? g->CellType() : ctEmpty;
}

TIntList *TProStringGrid::GetCellImages(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // Null for a cell without a graphic and for any kind other than ctImages, so the result has to
    // be tested before use.
    return g && g->CellType() == ctImages ? g->CellIntList() : nullptr;
}

namespace {

bool BesideText(const TCellGraphic *g) { return g->CellHAlign() == haBeforeText || g->CellHAlign() == haAfterText; }

bool AboveOrUnderText(const TCellGraphic *g) { return g->CellVAlign() == vaUnderText || g->CellVAlign() == vaAboveText; }

int LowWord(int v) { return v & 0xFFFF; }

// Buttons pack their size into one number, width in the low word and height in the high word:
// 0x00140050 is 80 wide and 20 high. The mask after the shift removes sign bits, so the result
// stays between 0 and 65535.
int HighWord(int v) { return (v >> 16) & 0xFFFF; }

bool IsCheckBoxType(TCellType t)
{
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox ||
           t == ctTriStateCheckBox;
}

} // namespace

TCanvas *TProStringGrid::MeasureCanvas()
{
    TCanvas *c = Canvas();
    // The canvas may still hold the font of the last cell drawn, which would falsify the widths.
    // The grid's font stays selected afterwards.
    AssignFontIfDifferent(c->Font(), Font());
    return c;
}

TPoint TProStringGrid::RadioGroupSize(const TCellGraphic *G)
{
    const TStringList *options = G->CellStrings();
    const int n = options ? options->Count() : 0;
    TCanvas *c = MeasureCanvas();
    // The sample has a tall letter and one that hangs below the line, so the height covers both.
    const int th = c->TextHeight(QStringLiteral("gh"));
    // CellBoolean puts the options side by side, otherwise they are stacked; each needs 12 pixels
    // besides its text. With texts 30 and 50 wide and 14 high, the row measures 104 by 14 and the
    // stack 62 by 32, since a stacked line is at least 16 high.
    if (G->CellBoolean()) {
        int w = 0;
        for (int i = 0; i < n; ++i)
            w += c->TextWidth(options->Strings(i)) + 12;
        return {w, th};
    }
    int w = 12;
    for (int i = 0; i < n; ++i)
        w = std::max(w, c->TextWidth(options->Strings(i)) + 12);
    return {w, std::max(16, th) * n};
}

TPoint TProStringGrid::ImagesSize(const TCellGraphic *G)
{
    const TCustomImageList *il = GetCellImageList();
    const int iw = il ? il->Width() : 0, ih = il ? il->Height() : 0;
    const TIntList *list = G->CellIntList();
    const int n = list ? list->Count() : 0;
    // Three images of 16 by 16 take 48 by 16 in a row and 16 by 48 in a column. Without an image
    // list or any entries the extent falls to zero.
    return G->CellBoolean() ? TPoint(n * iw, ih) : TPoint(iw, n * ih);
}

TPoint TProStringGrid::GetCellGraphicSize(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return {0, 0};
    const bool withText = !GetCellEx(ACol, ARow).isEmpty();
    // Next to text, size means the room taken from it: width counts for a graphic beside the text,
    // height for one above or under it. A 16 by 16 bitmap before the text gives 16 by 0. In a cell
    // without text both sides count.
    const bool beside = BesideText(g) || !withText;
    const bool aboveUnder = AboveOrUnderText(g) || !withText;
    int w = 0, h = 0;
    // Set for graphics that keep their own width under haFull; it is consulted at the end, where
    // full alignment takes the cell's size.
    bool notStretched = false;
    switch (g->CellType()) {
    case ctIcon:
        if (const TIcon *icon = g->CellIcon()) {
            w = beside ? icon->Width() : 0;
            // Unlike bitmaps and list images, an icon reports its height even when it stands
            // beside text.
            h = icon->Height();
        }
        break;
    case ctBitmap:
        if (const TBitmap *bmp = g->CellBitmap()) {
            w = beside ? bmp->Width() : 0;
            h = aboveUnder ? bmp->Height() : 0;
        }
        break;
    case ctImageList:
    case ctDataImage:
        if (const TCustomImageList *il = GetCellImageList()) {
            w = beside ? il->Width() : 0;
            h = aboveUnder ? il->Height() : 0;
        }
        break;
    case ctPicture:
    case ctFilePicture: {
        const TPoint cs = CellSize(ACol, ARow);
        const TPoint p = g->GetPictureSize(cs.X, cs.Y, withText);
        w = p.X;
        h = p.Y;
        break;
    }
    case ctButton:
    case ctBitButton:
        if (withText) {
            // A button above, under or centred takes no width from the text. With haFull its width
            // follows the caption plus 4 pixels, otherwise the packed size applies.
            if (AboveOrUnderText(g) || g->CellHAlign() == haCenter)
                w = 0;
            else if (g->CellHAlign() == haFull)
                w = MeasureCanvas()->TextWidth(g->CellText()) + 4;
            else
                w = LowWord(g->CellIndex());
            h = AboveOrUnderText(g) ? HighWord(g->CellIndex()) : 0;
        } else {
            if (g->CellHAlign() == haFull) {
                w = MeasureCanvas()->TextWidth(g->CellText()) + 4;
                // A captioned button keeps its measured width; one without a caption may be
                // widened to the cell.
                notStretched = !g->CellText().isEmpty();
            } else {
                w = LowWord(g->CellIndex());
            }
            h = HighWord(g->CellIndex());
        }
        break;
    case ctInterface: {
        // An object that cannot tell, or tells an empty side, fills the cell.
        if (auto *ic = dynamic_cast<IGridCell *>(g->CellBitmapObject())) {
            w = ic->GetWidth();
            h = ic->GetHeight();
        }
        // One empty side is enough to replace both by the cell's. The export size below treats
        // each side separately.
        if (w == 0 || h == 0) {
            const TPoint cs = CellSize(ACol, ARow);
            w = cs.X;
            h = cs.Y;
        }
        break;
    }
    case ctProgressPie:
        w = h = 20;
        break;
    case ctRadioButton:
        w = h = FControlLook->RadioSize();
        break;
    case ctRadio: {
        const TPoint p = RadioGroupSize(g);
        w = p.X;
        h = p.Y;
        break;
    }
    case ctRating:
        // CellAngle holds the count here, at 18 pixels each: a value of 4 gives 72 by 16.
        w = g->CellAngle() * 18;
        h = 16;
        notStretched = true;
        break;
    case ctImages: {
        const TPoint p = ImagesSize(g);
        w = p.X;
        h = p.Y;
        break;
    }
    default:
        if (IsCheckBoxType(g->CellType()))
            w = h = FControlLook->CheckSize();
        break;
    }
    const bool vFull = g->CellVAlign() == vaFull, hFull = g->CellHAlign() == haFull;
    // Full vertical alignment takes the height from the cell, and haFull then takes the width as
    // well. notStretched only matters while the vertical alignment is not full.
    if (vFull || (hFull && !notStretched)) {
        const TPoint cs = CellSize(ACol, ARow);
        if (vFull)
            h = cs.Y;
        if (hFull)
            w = cs.X;
    }
    return {w, h};
}

TPoint TProStringGrid::GetCellGraphicExportSize(int ACol, int ARow, int AWidth, int AHeight, double Scale)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return {0, 0};
    // For export, bitmaps and icons report their natural size regardless of alignment, since the
    // result is not the room taken from the text. The text matters only for list images and
    // pictures.
    const bool withText = !GetCellEx(ACol, ARow).isEmpty();
    const TCustomImageList *il = GetCellImageList();
    switch (g->CellType()) {
    case ctBitmap:
        if (const TBitmap *bmp = g->CellBitmap())
            return {bmp->Width(), bmp->Height()};
        return {0, 0};
    case ctIcon:
        if (const TIcon *icon = g->CellIcon())
            return {icon->Width(), icon->Height()};
        return {0, 0};
    case ctImageList:
        if (!il)
            return {0, 0};
        return {BesideText(g) || !withText ? il->Width() : 0, il->Height()};
    case ctDataImage:
        return il ? TPoint(il->Width(), il->Height()) : TPoint(0, 0);
    case ctNode:
    case ctProgressPie:
        return {20, 20};
    case ctRadio:
        return RadioGroupSize(g);
    case ctImages:
        return ImagesSize(g);
    case ctPicture:
    case ctFilePicture: {
        const TPoint p = g->GetPictureSize(AWidth, AHeight, withText);
        // Zero means no scaling and also avoids the division. A scale of 2 turns 100 by 50 into 50
        // by 25.
        if (Scale == 0)
            return p;
        return {int(Round(p.X / Scale)), int(Round(p.Y / Scale))};
    }
    case ctProgress:
    case ctXPProgress:
        // ACol is a real column here, and widths are kept by displayed column, hence the
        // conversion.
        return {ColWidths(DisplColIndex(ACol)), RowHeights(ARow)};
    case ctButton:
    case ctBitButton:
        return {LowWord(g->CellIndex()), HighWord(g->CellIndex())};
    case ctInterface: {
        auto *ic = dynamic_cast<IGridCell *>(g->CellBitmapObject());
        if (!ic)
            return {0, 0};
        const TPoint cs = CellSize(ACol, ARow);
        const int w = ic->GetWidth(), h = ic->GetHeight();
        return {w == 0 ? cs.X : w, h == 0 ? cs.Y : h};
    }
    case ctRadioButton:
        return {FControlLook->RadioSize(), FControlLook->RadioSize()};
    case ctShape: {
        // A square that leaves the vertical offset free above and below: a row 22 high with an
        // offset of 2 gives a side of 18.
        const int side = RowHeights(ARow) - 2 * FXYOffset.Y;
        return {side, side};
    }
    default:
        if (IsCheckBoxType(g->CellType()))
            return {FControlLook->CheckSize(), FControlLook->CheckSize()};
        return {0, 0};
    }
}

bool TProStringGrid::RemoveCellGraphic(int ACol, int ARow)
{
    auto *g = dynamic_cast<TCellGraphic *>(GetGraphicObjectEx(ACol, ARow));
    if (!g)
        return false;
    // The cell lets go of the graphic before it is deleted, so it never points to a freed object.
    // An object that is not a TCellGraphic has already been refused and stays in place.
    SetGraphicObjectEx(ACol, ARow, nullptr);
    // Virtual and row check boxes are shared by the grid, not owned by the cell.
    if (g->CellType() != ctVirtCheckBox && g->CellType() != ctRowCheckBox)
        delete g;
    return true;
}

bool TProStringGrid::RemoveCellGraphicOfType(int ACol, int ARow, TCellType CellType)
{
    const auto *g = dynamic_cast<TCellGraphic *>(GetGraphicObjectEx(ACol, ARow));
    // The kind is checked first, so a graphic of another kind survives and the caller learns that
    // nothing was removed.
    if (!g || g->CellType() != CellType)
        return false;
    return RemoveCellGraphic(ACol, ARow);
}

int TProStringGrid::CellImageSortKey(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return -1;
    // Pictures sort by the object they show, so equal pictures group together.
    auto identity = [](const void *p) { return int(reinterpret_cast<quintptr>(p) & 0x7FFFFFFF); };
    // The mask keeps object keys at 31 bits and so non-negative, which separates them from -1 for
    // cells without a usable key. Their order follows memory addresses and says nothing about the
    // pictures' content.
    switch (g->CellType()) {
    case ctImageList:
        return g->CellIndex();
    case ctBitmap:
        return identity(g->CellBitmapObject());
    case ctIcon:
        return identity(g->CellIcon());
    default:
        return -1;
    }
}

void TProStringGrid::SetGridImages(TCustomImageList *v)
{
    if (FGridImages == v)
        return;
    // The grid signs off from the old list before it signs on to the new one; otherwise the old
    // list would go on reporting its destruction to a grid that no longer uses it.
    if (FGridImages)
        FGridImages->RemoveFreeNotification(this);
    FGridImages = v;
    if (v)
        v->FreeNotification(this);
}

bool TProStringGrid::RowGraphicIs(int ARow, TCellType CellType)
{
    // Node and summary graphics sit in real column 0, so that cell alone tells the row's kind. A
    // row outside the grid or without properties counts as neither.
    if (ARow < 0 || ARow >= RowCount() || !HasCellProperties(0, ARow))
        return false;
    const auto *g = dynamic_cast<TCellGraphic *>(GetGraphicObjectEx(0, ARow));
    return g && g->CellType() == CellType;
}

bool TProStringGrid::IsNode(int ARow) { return RowGraphicIs(ARow, ctNode); }

bool TProStringGrid::IsSummary(int ARow) { return RowGraphicIs(ARow, ctSummary); }

int TProStringGrid::GetExpandHeight(int ACol, int ARow, bool Expanded)
{
    const TPoint b = BaseCell(ACol, ARow);
    const TCellGraphic *g = GetCellGraphic(b.X, b.Y);
    // Another kind of graphic holds no heights: reading them would collapse the row.
    if (!g || g->CellType() != ctExpand)
        return DefaultRowHeight();
    // For this kind of graphic the two numeric fields hold row heights: CellAngle the expanded
    // one, CellIndex the collapsed one.
    return Expanded ? g->CellAngle() : g->CellIndex();
}

int TProStringGrid::GetNodeIndent(int ARow)
{
    if (FNumNodes <= 0 || !HasCellProperties(0, ARow))
        return 0;
    // Level 2 with an indent of 15 gives 30 pixels; without any nodes the column stays unindented.
    return GetCellProperties(0, ARow)->NodeLevel() * FCellNode->NodeIndent();
}

bool TProStringGrid::CanShowFixedDropDown(int ACol)
{
    // Showing is the default: without a handler the answer is true, and a handler has to clear it
    // to suppress the drop-down.
    bool canShow = true;
    if (OnCanShowFixedDropDown)
        OnCanShowFixedDropDown(this, ACol, canShow);
    return canShow;
}

void TProStringGrid::StartBlockFocus()
{
    if (FOnStartBlockFocus)
        FOnStartBlockFocus(this);
}

void TProStringGrid::EndBlockFocus()
{
    if (FOnEndBlockFocus)
        FOnEndBlockFocus(this);
}

// ---------------------------------------------------------------------------------------------
// Display text

void TProStringGrid::GetDisplText(int ACol, int ARow, QString &Value)
{
    TBaseGrid::GetDisplText(ACol, ARow, Value);
    if (FURLShowInText) {
        static const char *const prefixes[] = {"HTTP://", "WWW.", "MAILTO:", "HTTPS://", "NNTP://", "FILE://", "FTP://"};
        for (const char *prefix : prefixes) {
            QString linked;
            if (MakeURLLink(Value, QLatin1String(prefix), linked)) {
                Value = linked;
                break;
            }
        }
    }
    if (FGrouping->ShowGroupCount() && ACol == 1 && IsNode(ARow)) {
        // IsNode has just confirmed that column 0 holds a TCellGraphic, which is what makes the
        // unchecked cast valid.
        const auto *node = static_cast<TCellGraphic *>(GetGraphicObjectEx(0, ARow));
        // The rows of the group that are not themselves group headers.
        const int n = node->CellIndex() - node->CellErrFrom() - 1;
        // With CellIndex 12 and CellErrFrom 3 the count is 8, shown as " (8)" unless a format is
        // set. It is appended to the display text only.
        if (!FGrouping->GroupCountFormat().isEmpty())
            Value += Format(FGrouping->GroupCountFormat(), {n});
        else
            Value += QStringLiteral(" (") + QString::number(n) + QChar(')');
    }
}

// ---------------------------------------------------------------------------------------------
// Visual properties

TColor TProStringGrid::MixColors(TColor AColor, TColor ABase, int APercent)
{
    // The limits come before the clNone tests: at 100 or more the result is AColor even if that is
    // clNone, and below 1 it is ABase.
    if (APercent >= 100)
        return AColor;
    if (APercent < 1 || AColor == clNone)
        return ABase;
    if (ABase == clNone)
        return AColor;
    const TColorRef a = ColorToRGB(AColor), b = ColorToRGB(ABase);
    const double x = APercent / 100.0;
    TColor result = 0;
    // Red, green and blue are mixed one at a time, 8 bits each. At 25 percent, 200 over 100 gives
    // 0.25 * 200 + 0.75 * 100 = 125.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        const int64_t c = std::min<int64_t>(255, Round(x * ca + (1 - x) * cb));
        result |= TColor(c) << shift;
    }
    return result;
}

void TProStringGrid::SelectionLook(TColor &AColorTo, TColor &AMirrorColor, TColor &AMirrorColorTo, TFont *AFont)
{
    AColorTo = FSelectionColorTo;
    AMirrorColor = FSelectionMirrorColor;
    AMirrorColorTo = FSelectionMirrorColorTo;
    // Only the secondary colours and the text are set here; callers set the brush themselves.
    // Without a selection text colour the cell keeps its own.
    if (FSelectionTextColor != clNone)
        AFont->SetColor(FSelectionTextColor);
}

bool TProStringGrid::InSelectedCells(int ACol, int ARow) const
{
    return FSelectedCells->Has(ACol, ARow);
}

bool TProStringGrid::IsSelected(int ACol, int ARow)
{
    if (ACol < FixedCols() || ARow < FixedRows())
        return false;
    // The disjunct modes are tried in the order cells, rows, columns, and the first active one
    // decides alone; the ordinary selection rectangle counts only when none is on.
    if (FMouseActions->DisjunctCellSelect())
        return InSelectedCells(ACol, ARow);
    if (FMouseActions->DisjunctRowSelect()) {
        // The cast turns a negative index into a huge one, so a single comparison rejects both
        // ends.
        const size_t r = size_t(RowSelectFlagIndex(ARow));
        return r < FRowSelect.size() && FRowSelect[r];
    }
    if (FMouseActions->DisjunctColSelect())
        return size_t(ACol) < FColSelect.size() && FColSelect[size_t(ACol)];
    const TGridRect s = Selection();
    // The corners are sorted first, so a selection stretched up or to the left works like any
    // other.
    return ACol >= std::min(s.Left, s.Right) && ACol <= std::max(s.Left, s.Right) && ARow >= std::min(s.Top, s.Bottom) &&
           ARow <= std::max(s.Top, s.Bottom);
}

void TProStringGrid::GetVisualProperties(int ACol, int ARow, TGridDrawState &AState, bool Print, bool Select,
                                         bool Remap, TBrush *ABrush, TColor &AColorTo, TColor &AMirrorColor,
                                         TColor &AMirrorColorTo, TFont *AFont, TAlignment &HA, TVAlignment &VA,
                                         bool &WW, TCellGradientDirection &GD)
{
    // The look is built in layers, each free to override the last: base font, cell properties,
    // band or fixed colour, colour handlers, selection, disabled text. Moving a step changes which
    // one wins.
    const int fc = FixedCols(), fr = FixedRows();
    const bool printFonts = Print && !FPrintSettings->UseDisplayFont;
    const bool normal = ACol >= fc && ARow >= fr;
    if (normal)
        AssignFontIfDifferent(AFont, printFonts ? FPrintSettings->Font() : Font());
    else
        AssignFontIfDifferent(AFont, printFonts ? FPrintSettings->FixedFont() : FFixedFont.get());

    const TMouseActions *ma = FMouseActions.get();
    const int rcol = Remap ? RealColIndex(ACol) : ACol;
    // Selection and enabled flags are looked up with this index. It is the real row only if row
    // selection persists or enabled rows are in use, and the displayed row otherwise.
    const int rrow = ((ma->DisjunctRowSelect() && ma->RowSelectPersistent()) || FUseEnabledRows) ? RealRowIndex(ARow) : ARow;

    // clNone means not decided yet; the background is chosen further down only if the cell's own
    // properties leave it so.
    ABrush->SetColor(clNone);
    AColorTo = clNone;
    AMirrorColor = clNone;
    AMirrorColorTo = clNone;

    bool explicitColor = false;
    if (HasCellProperties(rcol, ARow)) {
        const TCellProperties *props = GetCellProperties(rcol, ARow);
        ABrush->SetColor(props->BrushColor());
        if (props->BrushColor() != clNone) {
            const TCellType t = GetCellType(rcol, ARow);
            // Only a coloured cell of one of these types keeps its colour in the fixed area; with
            // another graphic the fixed look replaces it.
            explicitColor = t == ctNone || t == ctRotated || t == ctEmpty;
        }
        ApplyCellFont(props, AFont);
        WW = props->WordWrap();
        AColorTo = props->BrushColorTo();
        GD = props->GradientDirection();
    }
    // The selection gradient runs vertically whatever the cell asks for. This precedes
    // OnGetCellGradient, so a handler can still change it.
    if (AState.Contains(gdSelected))
        GD = GradientVertical;

    if (ABrush->Color() == clNone) {
        TColor background = Color();
        // Bands colour scrolling cells only, and the length test protects the remainder below from
        // a division by zero. With a primary length of 2 and a total of 3, rows 0 and 1 are
        // primary, row 2 is secondary and row 3 starts over.
        if (FBands->Active() && (!Print || FBands->Print()) && ACol >= fc &&
            ACol < ColCount() + FNumHidden - FFixedRightCols && ARow >= fr && ARow < RowCount() - FFixedFooters &&
            FBands->TotalLength() > 0)
            background = (ARow - fr) % FBands->TotalLength() < FBands->PrimaryLength() ? FBands->PrimaryColor()
                                                                                     : FBands->SecondaryColor();
        // Comes after the bands so that fixed cells on all four sides, footers included, take the
        // fixed colour instead.
        if (ACol < fc || ARow < fr || DisplColIndex(ACol) >= ColCount() - VisibleFixedRightCols() ||
            ARow >= RowCount() - FFixedFooters)
            background = FixedColor();
        ABrush->SetColor(background);
    }

    const bool fixed = IsFixed(ACol, ARow) || ACol < fc || ARow < fr;
    if (fixed && !explicitColor) {
        // A printed cell keeps the print font chosen at the top and is not marked as fixed. The
        // look's gradient below applies in both cases.
        if (!Print) {
            ABrush->SetColor(FixedColor());
            AssignFontIfDifferent(AFont, FFixedFont.get());
            AState += gdFixed;
        }
        // Relies on the order of TGridLook: glDUZ and each look with a higher value get the
        // gradient, so reordering the enumeration would change which cells have it.
        if (FLook >= glDUZ) {
            ABrush->SetColor(FDUZGradientFrom);
            AColorTo = FDUZGradientTo;
            AMirrorColor = FDUZGradientMirrorFrom;
            AMirrorColorTo = FDUZGradientMirrorTo;
        }
    }

    // Asked before the selection is applied, so selection colours cover what a handler sets. The
    // handlers receive the real column.
    if (Print)
        GetCellPrintColor(rcol, ARow, AState, ABrush, AFont);
    else
        GetCellColor(rcol, ARow, AState, ABrush, AFont);

    if (OnGetCellGradient) {
        // The handler changes the colour by reference, so it works on a copy that is then written
        // back to the brush.
        TColor c = ABrush->Color();
        OnGetCellGradient(this, ARow, rcol, c, AColorTo, AMirrorColor, AMirrorColorTo, GD);
        ABrush->SetColor(c);
    }

    // The unselected look, given back to a current cell outside the disjunct cell selection.
    const TColor plainBrush = ABrush->Color(), plainFont = AFont->Color();

    const bool normalNotFixed = normal && !fixed;
    // While the button is down the current row or column shows the state it is about to take.
    auto disjunctLook = [&](bool flagged, bool current) {
        // A flagged row or column looks selected except while the button is down on the current
        // one. An unflagged one looks selected only while the button is down and the state already
        // says so.
        if ((flagged && !(FMouseDown && current)) || (FMouseDown && !flagged && AState.Contains(gdSelected))) {
            // Replaces the whole state, so flags such as gdFixed do not survive; the other branch
            // removes only the selected flag.
            AState = TGridDrawState{gdSelected};
            ABrush->SetColor(FSelectionColor);
            SelectionLook(AColorTo, AMirrorColor, AMirrorColorTo, AFont);
        } else {
            AState -= gdSelected;
        }
    };
    // An index beyond the end of the flags counts as not selected, so the list may be shorter than
    // the grid.
    if (ma->DisjunctRowSelect() && !Print && Select && FShowSelection && normalNotFixed)
        disjunctLook(size_t(rrow) < FRowSelect.size() && FRowSelect[size_t(rrow)], ARow == Row());
    if (ma->DisjunctColSelect() && !Print && Select && FShowSelection && normalNotFixed)
        disjunctLook(size_t(ACol) < FColSelect.size() && FColSelect[size_t(ACol)], ACol == Col());

    const bool disjunctRowsOrCols = ma->DisjunctRowSelect() || ma->DisjunctColSelect();
    if ((Select && !Print && FShowSelection && !fixed && !disjunctRowsOrCols && IsSelected(ACol, ARow)) ||
        (AState.Contains(gdSelected) && FMouseDown && FShowSelection)) {
        // A cell in the grid's plain colour takes the pure selection colour. With the mixer on,
        // any other background is blended in, so a coloured cell remains recognisable while
        // selected.
        if (ABrush->Color() == Color() || !FSelectionColorMixer)
            ABrush->SetColor(FSelectionColor);
        else
            ABrush->SetColor(MixColors(FSelectionColor, ABrush->Color(), FSelectionColorMixerFactor));
        SelectionLook(AColorTo, AMirrorColor, AMirrorColorTo, AFont);
        AState += gdSelected;
    }

    // Decided after the general selection, which may already have coloured the current cell. If
    // that cell is not in the list, brush and text colour go back to the values saved above.
    if (ma->DisjunctCellSelect() && FShowSelection) {
        if (InSelectedCells(ACol, ARow)) {
            ABrush->SetColor(FSelectionColor);
            SelectionLook(AColorTo, AMirrorColor, AMirrorColorTo, AFont);
            AState += gdSelected;
        } else if (ACol == Col() && ARow == Row()) {
            AState -= gdSelected;
            ABrush->SetColor(plainBrush);
            AFont->SetColor(plainFont);
        }
    }

    // Set after the selection, so the disabled text colour wins over the selection's text colour.
    if (UseDisabledFont() && ((FUseEnabledRows && !RowEnabled(rrow)) || !Enabled()))
        AFont->SetColor(DisabledFontColor());

    QueryWordWrap(rcol, ARow, WW);
    GetCellAlignment(rcol, ARow, HA, VA);
}

void TProStringGrid::GetFontProperties(int ACol, int RCol, int ARow, TGridDrawState &AState, TFont *AFont,
                                       TBrush *ABrush, bool Remap)
{
    // Fixed cells are judged by the displayed column, while properties and handlers use the real
    // one. Fonts are layered as in GetVisualProperties: base font, cell font, then the colour
    // handler.
    const bool fixed = IsFixed(ACol, ARow) || ACol < FixedCols() || ARow < FixedRows();
    AssignFontIfDifferent(AFont, fixed ? FFixedFont.get() : Font());
    if (HasCellProperties(RCol, ARow))
        ApplyCellFont(GetCellProperties(RCol, ARow), AFont);
    GetCellColor(RCol, ARow, AState, ABrush, AFont);
}

// ---------------------------------------------------------------------------------------------
// Look setters

void TProStringGrid::SetShowSelection(bool v)
{
    FShowSel = v;
    ChangeAndInvalidate(FShowSelection, v);
}

void TProStringGrid::SetFlat(bool v)
{
    FFlat = v;
    // While the grid is still loading only the value is stored and no repaint is requested.
    if (!IsLoading())
        Invalidate();
}

void TProStringGrid::SetMaxEditLength(int v)
{
    FMaxEditLength = v;
    // The length is remembered even without an editor; one that already exists is updated at once.
    if (InplaceEditor())
        InplaceEditor()->SetMaxLength(v);
}

void TProStringGrid::SetSpreadSheet(bool v)
{
    FSpreadSheet = v;
    SetSelectionRectangle(true);
    SetSelectionResizer(true);
    FNavigation->SetAllowSmartClipboard(true);
    // Adds to the options already set, so the others stay as they are.
    SetOptions(Options() + TGridOptions{goRangeSelect, goEditing});
    FMouseActions->SetRangeSelectAndEdit(true);
}

void TProStringGrid::SetURLFull(bool v)
{
    FURLFull = v;
    // The setting shows only while URLs are displayed as such, so a repaint would be wasted
    // otherwise.
    if (FURLShow)
        Invalidate();
}

void TProStringGrid::SetURLColor(TColor v)
{
    if (FURLColor == v)
        return;
    FURLColor = v;
    if (FURLShow)
        Invalidate();
}
