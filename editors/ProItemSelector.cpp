// The item selector: its items, their look, the panel that lays them out and paints them, and the
// scrolling control around it.
#include "editors/ProDropDown.h"

#include "framework/controls/Forms.h"
#include "framework/rtl/SysUtils.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"

#include <algorithm>

// ---- TSelectorItem ---------------------------------------------------------------------------

TSelectorItem::TSelectorItem(TCollection *Collection) : TCollectionItem(Collection), FImage(new TPicture) {}

TSelectorItem::~TSelectorItem()
{
    // Leaves the collection while whole, so that the re-layout it causes reads no dead item.
    SetCollection(nullptr);
    delete FImage;
}

// The item's rectangle is not copied: it belongs to the layout of the list the item is in, and
// UpdateLayout sets it.
void TSelectorItem::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TSelectorItem *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(s->FCaption);
    SetColor(s->FColor);
    SetImageIndex(s->FImageIndex);
    FImage->Assign(s->FImage);
    FEnabled = s->FEnabled;
    FHint = s->FHint;
}

// An equal value returns early, which spares the collection a notification and the list a new
// layout. The two setters below work the same way.
void TSelectorItem::SetCaption(const QString &v)
{
    if (FCaption == v)
        return;
    FCaption = v;
    Changed(false);
}

void TSelectorItem::SetColor(TColor v)
{
    if (FColor == v)
        return;
    FColor = v;
    Changed(false);
}

void TSelectorItem::SetImageIndex(int32_t v)
{
    if (FImageIndex == v)
        return;
    FImageIndex = v;
    Changed(false);
}

// ---- TItemAppearance -------------------------------------------------------------------------

TItemAppearance::TItemAppearance(TPersistent *AOwner) : FOwner(AOwner), FFont(new TFont)
{
    // The presets of SetColorStyle cover neither the text colours nor the borders of the hot and
    // selected states, so the constructor sets those itself.
    FFont->SetName(QStringLiteral("Tahoma"));
    SetColorStyle(scOffice2007);
    FColorSelectedText = clBlack;
    FColorHotText = clBlack;
    FBorderColorHot = clNone;
    FBorderColorSelected = clNone;
}

TItemAppearance::~TItemAppearance() { delete FFont; }

// Setting the style already in use does nothing, so colours changed by hand after a preset are not
// reset by it.
void TItemAppearance::SetColorStyle(TSelectionColorStyle Value)
{
    if (Value == FColorStyle)
        return;
    FColorStyle = Value;
    struct Preset
    {
        TColor hot, hotTo, mirrorHot, mirrorHotTo, top, bottom, border, edge, sel, selTo, mirrorSel, mirrorSelTo;
    };
    // In the order scOffice2007, scWindowsVista, scWindows7, because the index is the distance
    // from scOffice2007.
    static const Preset presets[] = {
        {TColor(0xD7FFFD), TColor(0x58D4FC), TColor(0x58D4FC), TColor(0xB3F1FC), TColor(0xF4FEFF), TColor(0xCAF8FF),
         TColor(0x8DD7D3), TColor(0xC3D9DF), TColor(0xA6FFFB), TColor(0x04B9F4), TColor(0x15C1FB), TColor(0x68E3F9)},
        {TColor(0xFDF8F1), TColor(0xFCEFD5), clNone, clNone, TColor(0xFDFBF6), TColor(0xFDF5E7), TColor(0xFDDE99),
         TColor(0xFCEDCB), TColor(0xFAEEDE), TColor(0xFAE3B4), clNone, clNone},
        {TColor(0xFCEBDC), TColor(0xFCDBC1), clNone, clNone, TColor(0xFDF4EB), TColor(0xFDEADB), TColor(0xCEA27D),
         TColor(0xE0C5AE), TColor(0xF9D8B9), TColor(0xFBCAA2), clNone, clNone},
    };
    // A style outside the presets, such as scCustom, is recorded but leaves the colours as they
    // are.
    if (Value < scOffice2007 || Value > scWindows7)
        return;
    const Preset &p = presets[Value - scOffice2007];
    FColorHot = p.hot;
    FColorHotTo = p.hotTo;
    FColorMirrorHot = p.mirrorHot;
    FColorMirrorHotTo = p.mirrorHotTo;
    FBorderColorTop = p.top;
    FBorderColorBottom = p.bottom;
    FBorderColor = p.border;
    FEdgeColor = p.edge;
    FColorSelected = p.sel;
    FColorSelectedTo = p.selTo;
    FColorMirrorSelected = p.mirrorSel;
    FColorMirrorSelectedTo = p.mirrorSelTo;
    changed();
}

void TItemAppearance::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TItemAppearance *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FColorMirrorHotTo = s->FColorMirrorHotTo;
    FBorderColor = s->FBorderColor;
    FColorMirrorHot = s->FColorMirrorHot;
    FColorSelectedTo = s->FColorSelectedTo;
    FColorSelected = s->FColorSelected;
    FEdgeColor = s->FEdgeColor;
    FColorHotTo = s->FColorHotTo;
    FBorderColorBottom = s->FBorderColorBottom;
    FColorHot = s->FColorHot;
    FBorderColorTop = s->FBorderColorTop;
    FColorMirrorSelectedTo = s->FColorMirrorSelectedTo;
    FColorMirrorSelected = s->FColorMirrorSelected;
    // Copies the font's settings, not the pointer: each look deletes its own font.
    FFont->Assign(s->FFont);
    SetColorStyle(s->FColorStyle);
    FColorSelectedText = s->FColorSelectedText;
    FBorderColorHot = s->FBorderColorHot;
    FBorderColorSelected = s->FBorderColorSelected;
    changed();
}

// ---- TCustomItemSelector ---------------------------------------------------------------------

TCustomItemSelector::TCustomItemSelector(TComponent *AOwner) : TCustomControl(AOwner)
{
    // The panel keeps no settings of its own. The getters below read them from this owner without
    // a null test, so construction fails for any other kind of owner.
    FProItemSelector = dynamic_cast<TProCustomItemSelector *>(AOwner);
    if (!FProItemSelector)
        throw Exception(QStringLiteral("Invalid parent"));
    // The inherited colour is also what DrawItem fills items with when they are neither hot nor
    // selected.
    SetParentColor(true);
    // A click on an item leaves the focus where it is: the picker takes the list's keys, and a
    // focus left here would keep them from it when the pop-up opens again.
    SetClickFocus(false);
}

int32_t TCustomItemSelector::Columns() const { return FProItemSelector->FColumns; }
TSelectorItems *TCustomItemSelector::Items() const { return FProItemSelector->FItems; }
TSelectorType TCustomItemSelector::SelectorType() const { return FProItemSelector->FSelectorType; }
TItemLayout TCustomItemSelector::ItemLayout() const { return FProItemSelector->FItemLayout; }
TCustomImageList *TCustomItemSelector::Images() const { return FProItemSelector->FImages; }
int32_t TCustomItemSelector::ColorBoxHeight() const { return FProItemSelector->FColorBoxHeight; }
int32_t TCustomItemSelector::ColorBoxWidth() const { return FProItemSelector->FColorBoxWidth; }
TSelectionColorStyle TCustomItemSelector::ItemColorStyle() const { return FProItemSelector->FItemAppearance->ColorStyle(); }
TColor TCustomItemSelector::ItemColorHot() const { return FProItemSelector->FItemAppearance->ColorHot(); }
TColor TCustomItemSelector::ItemColorHotTo() const { return FProItemSelector->FItemAppearance->ColorHotTo(); }
TColor TCustomItemSelector::ItemColorSelected() const { return FProItemSelector->FItemAppearance->ColorSelected(); }
TColor TCustomItemSelector::ItemColorSelectedTo() const { return FProItemSelector->FItemAppearance->ColorSelectedTo(); }

// Also false when the owner has no item list, so callers may use Items() after a true result.
bool TCustomItemSelector::validIndex(int32_t Index) const
{
    return Items() && Index >= 0 && Index < Items()->Count();
}

// A disabled item or an index past the end is refused and the old selection stays. A negative
// value clears the selection without calling OnItemSelect. Choosing the selected item again still
// calls it, so a click on the current item is reported too.
void TCustomItemSelector::SetItemIndex(int32_t Value)
{
    if (validIndex(Value) && !Items()->Items(Value)->Enabled())
        return;
    if (Value >= 0 && !validIndex(Value))
        return;
    const int32_t old = FItemIndex;
    if (old >= 0 && old != Value) {
        FItemIndex = -1;
        InvalidateItem(old);
    }
    FItemIndex = Value;
    if (Value >= 0) {
        InvalidateItem(Value);
        if (OnItemSelect)
            OnItemSelect(this);
    }
}

// The hot item is only a highlight: changing it never calls OnItemSelect. A disabled item is
// refused and the earlier one stays hot, while an index outside the list leaves no item hot.
void TCustomItemSelector::SetItemHot(int32_t Value)
{
    if (Value == FItemHot)
        return;
    if (validIndex(Value) && !Items()->Items(Value)->Enabled())
        return;
    const int32_t old = FItemHot;
    FItemHot = -1;
    if (old >= 0)
        InvalidateItem(old);
    FItemHot = validIndex(Value) ? Value : -1;
    if (FItemHot >= 0)
        InvalidateItem(FItemHot);
}

// Goes through SetItemIndex, so a disabled first item leaves the selection unchanged.
void TCustomItemSelector::SelectFirst()
{
    if (Items() && Items()->Count() > 0)
        SetItemIndex(0);
}

void TCustomItemSelector::SelectLast()
{
    if (Items() && Items()->Count() > 0)
        SetItemIndex(Items()->Count() - 1);
}

// Without a selection it starts at the first item; at the last one it stays there and does not
// wrap round.
void TCustomItemSelector::SelectNext()
{
    if (!Items() || Items()->Count() == 0)
        return;
    if (FItemIndex < 0)
        SetItemIndex(0);
    else if (FItemIndex < Items()->Count() - 1)
        SetItemIndex(FItemIndex + 1);
}

// Also starts at the first item, not the last, when nothing is selected.
void TCustomItemSelector::SelectPrevious()
{
    if (!Items() || Items()->Count() == 0)
        return;
    if (FItemIndex < 0)
        SetItemIndex(0);
    else if (FItemIndex > 0)
        SetItemIndex(FItemIndex - 1);
}

// Moves the highlight as SelectNext moves the selection, with the same start and the same stop at
// the end.
void TCustomItemSelector::HotNext()
{
    if (!Items() || Items()->Count() == 0)
        return;
    if (FItemHot < 0)
        SetItemHot(0);
    else if (FItemHot < Items()->Count() - 1)
        SetItemHot(FItemHot + 1);
}

void TCustomItemSelector::HotPrevious()
{
    if (!Items() || Items()->Count() == 0)
        return;
    if (FItemHot < 0)
        SetItemHot(0);
    else if (FItemHot > 0)
        SetItemHot(FItemHot - 1);
}

// Selects the first item whose caption starts with s. Only the caption is converted, so s must
// already be in upper case: "AP" finds "<b>Apple</b>", "ap" does not.
bool TCustomItemSelector::LookupItem(const QString &s)
{
    if (!Items())
        return false;
    for (int i = 0; i < Items()->Count(); ++i) {
        const QString plain = AnsiUpperCase(Trim(StripHTMLText(Items()->Items(i)->Caption())));
        if (plain.startsWith(s)) {
            SetItemIndex(i);
            return true;
        }
    }
    return false;
}

// Uses the rectangles of the last UpdateLayout. PtInRect leaves out the right and bottom edges, so
// a point on the line between two items belongs to just one of them.
int32_t TCustomItemSelector::ItemAtPos(int X, int Y) const
{
    if (!Items())
        return -1;
    for (int i = 0; i < Items()->Count(); ++i)
        if (PtInRect(Items()->Items(i)->FRect, TPoint{X, Y}))
            return i;
    return -1;
}

void TCustomItemSelector::GetInnerRect(TRect &R)
{
    R = ClientRect();
    InflateRect(R, -FOffSetX, -FOffSetY);
}

// Finds one size for all items: the widest and highest content and the widest and highest caption
// are taken separately and then joined by the layout. With content of 16 by 16, a caption of 40 by
// 13, offsets of 2 and a gap of 4, ilCaptionRight gives 4 + 16 + 4 + 44 = 68 by 16 + 4 = 20.
void TCustomItemSelector::GetItemSize(TSize &ASize)
{
    // A handler decides the size alone; nothing is measured after it.
    if (FProItemSelector->OnItemSize) {
        FProItemSelector->OnItemSize(this, ASize);
        return;
    }
    int w = 0, h = 0;
    TSelectorItems *items = Items();
    if (SelectorType() == stColor) {
        w = ColorBoxWidth();
        h = ColorBoxHeight();
    } else if (items) {
        for (int i = 0; i < items->Count(); ++i) {
            TSelectorItem *it = items->Items(i);
            // An item's own picture goes before its index in the image list. DrawItem chooses in
            // the same order, and the two must agree or the content will not fit its cell.
            if (it->Image()->Graphic() && !it->Image()->Graphic()->Empty()) {
                w = std::max(w, it->Image()->Width());
                h = std::max(h, it->Image()->Height());
            } else if (Images() && it->ImageIndex() >= 0) {
                w = std::max(w, Images()->Width());
                h = std::max(h, Images()->Height());
            }
        }
    }
    int cw = 0, ch = 0;
    if (items) {
        // The captions are measured with the canvas font, so it has to be the items' font before
        // the loop starts.
        Canvas()->Font()->Assign(FProItemSelector->FItemAppearance->Font());
        for (int i = 0; i < items->Count(); ++i) {
            TPoint size;
            // The false argument asks for the size only. The rectangle is the room the text may
            // take while it is measured.
            DrawHTMLCaption(Canvas(), items->Items(i)->Caption(), Rect(0, 0, 1000, 500), Images(), false, 0, size);
            cw = std::max(cw, size.X);
            ch = std::max(ch, size.Y);
        }
    }
    // Four spare pixels, added only when some caption has a width, so that a list without captions
    // gets neither these nor the gap.
    if (cw > 0)
        cw += 4;
    switch (ItemLayout()) {
    case ilCaptionLeft:
    case ilCaptionRight:
        ASize.cx = 2 * FItemOffSetX + (w > 0 ? w : 0) + (w > 0 && cw > 0 ? FCaptionGap : 0) + cw;
        ASize.cy = std::max(ch, h) + 2 * FItemOffSetY;
        break;
    case ilCaptionTop:
    case ilCaptionBottom:
        ASize.cx = std::max(cw, w) + 2 * FItemOffSetX;
        ASize.cy = 2 * FItemOffSetY + (h > 0 ? h : 0) + (h > 0 && ch > 0 ? FCaptionGap : 0) + ch;
        break;
    }
}

// Repaints the whole panel, not just the one item. An index that no longer exists asks for
// nothing.
void TCustomItemSelector::InvalidateItem(int32_t Index)
{
    if (validIndex(Index))
        Invalidate();
}

// Places the items row by row in cells of equal size and then fits the panel around them. Five
// items of 50 by 20 in two columns, from the inner corner (2, 2), put the last one at (2, 42); the
// panel becomes 52 + 50 + 2 = 104 wide and 42 + 20 + 2 = 64 high.
void TCustomItemSelector::UpdateLayout()
{
    TSelectorItems *items = Items();
    if (!items || items->Count() == 0) {
        // An empty list still gets a size, the same one GetPanelSize reports when there is no
        // panel.
        SetBounds(Left(), Top(), 100, 50);
        return;
    }
    // The items may move under the pointer, so the highlight is dropped until the next mouse move.
    FItemHot = -1;
    TSize size{0, 0};
    GetItemSize(size);
    TRect inner;
    GetInnerRect(inner);
    const int x0 = inner.Left, y0 = inner.Top, w = size.cx, h = size.cy;
    const int columns = std::max(1, Columns());
    int x = x0, y = y0, column = 0, widest = x0;
    for (int i = 0; i < items->Count(); ++i) {
        items->Items(i)->FRect = Rect(x, y, x + w, y + h);
        // Left edge of the rightmost column in use. With fewer items than columns the panel is
        // only as wide as its items.
        widest = std::max(widest, x);
        // Leaves before x and y move on, so y is still the row of the last item. Otherwise four
        // items in two columns would get an empty third row.
        if (i == items->Count() - 1)
            break;
        if (++column < columns) {
            x += w;
        } else {
            column = 0;
            y += h;
            x = x0;
        }
    }
    SetBounds(Left(), Top(), widest + w + x0, y + h + y0);
    Invalidate();
}

void TCustomItemSelector::Paint()
{
    if (!Items())
        return;
    for (int i = 0; i < Items()->Count(); ++i)
        DrawItem(i, Canvas());
}

// Paints the background for the item's state first, then either the owner's handler draws the
// content or the code below lays out picture and caption in the same cell. It relies on the
// rectangles from UpdateLayout.
void TCustomItemSelector::DrawItem(int32_t Index, TCanvas *ACanvas)
{
    if (!validIndex(Index) || !ACanvas || !FProItemSelector)
        return;
    TSelectorItem *item = Items()->Items(Index);
    TRect r = item->FRect;
    if (r.Left < 0 && r.Right < 0)
        return;
    TItemAppearance *look = FProItemSelector->FItemAppearance;
    const bool hot = Index == FItemHot, selected = Index == FItemIndex;
    TColor c1 = clNone, c2 = clNone, mirror = clNone, mirrorTo = clNone;
    TColor border = look->BorderColor(), top = look->BorderColorTop(), bottom = look->BorderColorBottom(),
           edge = look->EdgeColor();
    if (hot) {
        c1 = look->ColorHot();
        c2 = look->ColorHotTo();
        mirror = look->ColorMirrorHot();
        mirrorTo = look->ColorMirrorHotTo();
    }
    // Comes after the hot colours on purpose: an item that is both hot and selected looks
    // selected.
    if (selected) {
        c1 = look->ColorSelected();
        c2 = look->ColorSelectedTo();
        mirror = look->ColorMirrorSelected();
        mirrorTo = look->ColorMirrorSelectedTo();
    }
    // A border of the state's own replaces the common one. Clearing top with it leads to the plain
    // gradient box below, since the rounded shape needs the other line colours.
    const TColor own = selected ? look->BorderColorSelected() : hot ? look->BorderColorHot() : clNone;
    if ((hot || selected) && own != clNone) {
        border = own;
        top = bottom = edge = clNone;
    }
    // Painted too, as this is what removes an earlier highlight from the cell.
    if (!hot && !selected) {
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(Color());
        ACanvas->FillRect(r);
    } else if (top == clNone) {
        DrawGradientBox(ACanvas, r, c1, c2, border, 1, gdVertical);
    } else {
        DrawRoundedSelectionShape(ACanvas, c1, c2, 0, r, Color(), edge, top, bottom, border, mirrorTo, mirror);
    }
    // The handler finds the background already painted and draws all the content, the caption
    // included.
    if (FProItemSelector->OnDrawItem) {
        FProItemSelector->OnDrawItem(this, ACanvas, r, Index);
        return;
    }

    // The content: colour box, picture or image of the list.
    int w = 0, h = 0;
    const bool picture = item->Image()->Graphic() && !item->Image()->Graphic()->Empty();
    const bool listImage = !picture && Images() && item->ImageIndex() >= 0;
    if (SelectorType() == stColor) {
        w = ColorBoxWidth();
        h = ColorBoxHeight();
    } else if (picture) {
        w = item->Image()->Width();
        h = item->Image()->Height();
    } else if (listImage) {
        w = Images()->Width();
        h = Images()->Height();
    }
    TRect content = r;
    InflateRect(content, -FItemOffSetX, -FItemOffSetY);
    ACanvas->Font()->Assign(look->Font());
    if (hot)
        ACanvas->Font()->SetColor(look->ColorHotText());
    // Follows the hot colour, so the selected text colour wins here as well.
    if (selected)
        ACanvas->Font()->SetColor(look->ColorSelectedText());
    // A solid brush would fill the area behind the caption and cover the gradient.
    ACanvas->Brush()->SetStyle(bsClear);

    const QString caption = item->Caption();
    // Draws the caption and returns its size, which the layouts use to place the content. When
    // centred it measures first and moves down by half the rest: text 14 high in content 30 high
    // starts 8 lower. An empty caption draws nothing and has size zero.
    auto drawCaption = [&](TRect area, bool centred) {
        if (caption.isEmpty())
            return TPoint{0, 0};
        TPoint size;
        if (centred) {
            DrawHTMLCaption(ACanvas, caption, area, Images(), false, 0, size);
            if (size.Y < content.Height())
                area.Top += (content.Height() - size.Y) / 2;
        }
        ACanvas->Brush()->SetStyle(bsClear);
        DrawHTMLCaption(ACanvas, caption, area, Images(), true, 0, size);
        return size;
    };
    // Draws the content at (x, y); the box's top-left, else the picture or image.
    auto drawContent = [&](int x, int y, bool centreVertically) {
        if (SelectorType() == stColor) {
            ACanvas->Pen()->SetStyle(psSolid);
            ACanvas->Pen()->SetColor(clBlack);
            ACanvas->Brush()->SetStyle(bsSolid);
            ACanvas->Brush()->SetColor(item->Color());
            ACanvas->Rectangle(x, y, x + w, y + h);
            // Put back because a caption may be drawn after the box, and its background must stay
            // clear.
            ACanvas->Brush()->SetStyle(bsClear);
            return;
        }
        // The y passed in is replaced here, for a picture or image only.
        if (centreVertically)
            y = content.Top + (content.Height() - h) / 2;
        if (picture)
            ACanvas->Draw(x, y, item->Image()->Graphic());
        else if (listImage)
            Images()->Draw(ACanvas, x, y, item->ImageIndex(), Enabled());
    };

    switch (ItemLayout()) {
    case ilCaptionLeft:
        if (!caption.isEmpty()) {
            TRect area = content;
            // Keeps the width of the content free, so that a long caption does not run into it.
            area.Right -= w;
            TPoint size;
            DrawHTMLCaption(ACanvas, caption, area, Images(), false, 0, size);
            drawCaption(area, true);
            // The content follows the measured text directly and is not aligned to the right edge
            // of the cell.
            content.Left = area.Left + size.X + FCaptionGap;
        }
        drawContent(content.Left, content.Top, true);
        break;
    case ilCaptionRight: {
        drawContent(content.Left, content.Top, true);
        TRect area = content;
        area.Left = content.Left + w + FCaptionGap;
        drawCaption(area, true);
        break;
    }
    case ilCaptionTop:
        if (!caption.isEmpty()) {
            TRect area = content;
            area.Bottom -= h;
            const TPoint size = drawCaption(area, false);
            // The caption's height has to be known before the content can go below it, so the
            // caption is drawn first here.
            content.Top = area.Top + size.Y + FCaptionGap;
        } else {
            // Without a caption the content is centred in the full height.
            content.Top += (content.Height() - h) / 2;
        }
        content.Left += (content.Width() - w) / 2;
        drawContent(content.Left, content.Top, false);
        break;
    case ilCaptionBottom: {
        if (caption.isEmpty())
            content.Top += (content.Height() - h) / 2;
        content.Left += (content.Width() - w) / 2;
        drawContent(content.Left, content.Top, false);
        TRect area = content;
        area.Top = content.Top + h + FCaptionGap;
        drawCaption(area, false);
        break;
    }
    }
}

void TCustomItemSelector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const int32_t i = ItemAtPos(X, Y);
    // A press of any button on an enabled item selects it; a press beside the items keeps the
    // selection.
    if (i >= 0 && Items()->Items(i)->Enabled())
        SetItemIndex(i);
}

void TCustomItemSelector::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    const int32_t i = ItemAtPos(X, Y);
    if (i < 0) {
        SetItemHot(-1);
        return;
    }
    TSelectorItem *item = Items()->Items(i);
    // A disabled item is passed as -1, because SetItemHot would ignore its index and leave the
    // item before it highlighted.
    SetItemHot(item->Enabled() ? i : -1);
    // The next hint shows this item's text.
    if (Hint() != item->Hint()) {
        // A hint still on screen shows the text of the item just left, so it is closed as soon as
        // the text changes.
        SetHint(item->Hint());
        Application->HideHint();
    }
}

bool TCustomItemSelector::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // The panel has no scroll bars of its own; a wheel turn it does not use goes to the control
    // around it.
    return FProItemSelector->DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TCustomItemSelector::MouseLeave()
{
    TCustomControl::MouseLeave();
    SetItemHot(-1);
}

// ---- TProCustomItemSelector ------------------------------------------------------------------

TProCustomItemSelector::TProCustomItemSelector(TComponent *AOwner) : TScrollingWinControl(AOwner)
{
    // Items and look must exist before the panel is laid out, because the panel reads both through
    // this control.
    FItems = new TSelectorItems(this);
    FItems->OnChange = [this](TObject *) { UpdateSelectorPanel(); };
    FItemAppearance = new TItemAppearance(this);
    FItemAppearance->OnChange = [](TObject *) {};
    SetAutoScroll(true);
    // As its items, the list around them takes no focus from a click.
    SetClickFocus(false);
    FItemSelectorPanel = new TCustomItemSelector(this);
    FItemSelectorPanel->SetParent(this);
    // Passes the event on with this control as the sender, so handlers do not get the inner panel.
    FItemSelectorPanel->OnItemSelect = [this](TObject *) {
        if (OnItemSelect)
            OnItemSelect(this);
    };
    UpdateSelectorPanel();
}

// The order matters: the handler goes first so that removed items start no layout, and the panel
// goes before the items and the look it reads.
TProCustomItemSelector::~TProCustomItemSelector()
{
    FItems->OnChange = nullptr;
    if (FItemSelectorPanel) {
        TCustomItemSelector *p = FItemSelectorPanel;
        // Set to null before the deletion, so that a call arriving during it finds no panel and
        // returns.
        FItemSelectorPanel = nullptr;
        delete p;
    }
    delete FItems;
    FItems = nullptr;
    delete FItemAppearance;
}

void TProCustomItemSelector::SetColumns(int32_t v)
{
    // Zero or a negative number of columns is ignored and the present number stays.
    if (v <= 0 || v == FColumns)
        return;
    FColumns = v;
    UpdateSelectorPanel();
}

int32_t TProCustomItemSelector::ItemIndex() const { return FItemSelectorPanel ? FItemSelectorPanel->ItemIndex() : -1; }

void TProCustomItemSelector::SetItemIndex(int32_t v)
{
    if (!FItemSelectorPanel)
        return;
    FItemSelectorPanel->SetItemIndex(v);
    // Scrolls to the index the panel really has, which is still the old one if it refused v.
    ScrollItemInView(FItemSelectorPanel->ItemIndex());
}

int32_t TProCustomItemSelector::ItemHot() const { return FItemSelectorPanel ? FItemSelectorPanel->ItemHot() : -1; }

void TProCustomItemSelector::SetSelectorType(TSelectorType v)
{
    if (v == FSelectorType)
        return;
    FSelectorType = v;
    UpdateSelectorPanel();
}

void TProCustomItemSelector::SetImages(TCustomImageList *v)
{
    if (v == FImages)
        return;
    // The old list stops reporting its end to this control and the new one starts to; Notification
    // depends on that to clear the pointer.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = v;
    if (v)
        v->FreeNotification(this);
    UpdateSelectorPanel();
}

void TProCustomItemSelector::SetColorBoxHeight(int32_t v)
{
    if (v == FColorBoxHeight)
        return;
    FColorBoxHeight = v;
    UpdateSelectorPanel();
}

void TProCustomItemSelector::SetColorBoxWidth(int32_t v)
{
    if (v == FColorBoxWidth)
        return;
    FColorBoxWidth = v;
    UpdateSelectorPanel();
}

void TProCustomItemSelector::Notification(TComponent *AComponent, TOperation Operation)
{
    TScrollingWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages && !ComponentState().Contains(csDestroying))
        FImages = nullptr;
    // The panel may be destroyed by someone else; the methods here then act as if there were none.
    if (Operation == opRemove && AComponent == FItemSelectorPanel)
        FItemSelectorPanel = nullptr;
}

// Defines a method that calls the panel's method of the same name and then scrolls to the item it
// ended at. Index names the getter for that item: ItemIndex for the selection, ItemHot for the
// highlight.
#define TARVIX_FORWARD(Name, Index) \
    void TProCustomItemSelector::Name() \
    { \
        if (!FItemSelectorPanel) \
            return; \
        FItemSelectorPanel->Name(); \
        ScrollItemInView(FItemSelectorPanel->Index()); \
    }
TARVIX_FORWARD(SelectFirst, ItemIndex)
TARVIX_FORWARD(SelectLast, ItemIndex)
TARVIX_FORWARD(SelectNext, ItemIndex)
TARVIX_FORWARD(SelectPrevious, ItemIndex)
TARVIX_FORWARD(HotNext, ItemHot)
TARVIX_FORWARD(HotPrevious, ItemHot)
#undef TARVIX_FORWARD

bool TProCustomItemSelector::LookupItem(const QString &s)
{
    if (!FItemSelectorPanel)
        return false;
    const bool found = FItemSelectorPanel->LookupItem(s);
    // Done without a match too, which brings the current selection back into view.
    ScrollItemInView(FItemSelectorPanel->ItemIndex());
    return found;
}

void TProCustomItemSelector::UpdateSelectorPanel()
{
    if (FItemSelectorPanel)
        FItemSelectorPanel->UpdateLayout();
}

// Scrolls just far enough to show the item with its margin. An index outside the list, such as -1
// for no selection, or a hidden vertical bar does nothing.
void TProCustomItemSelector::ScrollItemInView(int32_t Index)
{
    if (!FItemSelectorPanel || !FItems || Index < 0 || Index >= FItems->Count() || !VertScrollBar()->IsScrollBarVisible())
        return;
    TRect r = FItems->Items(Index)->ItemRect();
    r.Top -= VertScrollBar()->Margin();
    r.Bottom += VertScrollBar()->Margin();
    // Into the selector's client coordinates.
    const int top = FItemSelectorPanel->Top() + r.Top;
    const int bottom = FItemSelectorPanel->Top() + r.Bottom;
    // The panel's Top is part of the sum, so a negative value is the distance hidden above: at
    // position 100, an item at -20 gives position 80.
    if (top < 0)
        VertScrollBar()->SetPosition(VertScrollBar()->Position() + top);
    else if (bottom > ClientHeight())
        VertScrollBar()->SetPosition(VertScrollBar()->Position() + std::min(bottom - ClientHeight(), top));
}

int32_t TProCustomItemSelector::GetVisibleItemCount()
{
    if (!FItemSelectorPanel || !FItems || FItems->Count() == 0)
        return 0;
    // All cells have the same size, so the first one stands for the rest.
    const int itemHeight = FItems->Items(0)->ItemRect().Height();
    if (itemHeight <= 0)
        return 0;
    const int h = Height() - (HorzScrollBar()->IsScrollBarVisible() ? 20 : 0);
    // Counts whole rows, so the division comes first: 110 / 20 * 3 is 15, while multiplying first
    // would give 16. The result is the room there is and can exceed the number of items.
    return h / itemHeight * FColumns;
}

void TProCustomItemSelector::GetPanelSize(TSize &Size)
{
    if (!FItemSelectorPanel) {
        Size = TSize{100, 50};
        return;
    }
    Size = TSize{FItemSelectorPanel->Width(), FItemSelectorPanel->Height()};
}

void TProCustomItemSelector::WMVScroll(TMessage &Message)
{
    // The view follows a dragged thumb at once.
    if (Message.WParamLo() == SB_THUMBTRACK) {
        // The high word of the message carries the thumb's position; every other scroll request
        // goes to the base class.
        VertScrollBar()->SetPosition(int(Message.WParamHi()));
        return;
    }
    TScrollingWinControl::WMVScroll(Message);
}

void TProCustomItemSelector::Dispatch(TMessage &Message) { TScrollingWinControl::Dispatch(Message); }
