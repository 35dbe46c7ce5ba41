// The calculator's button panel: its buttons, their look, the calculator keys and their layout,
// themed drawing and the hot and pressed tracking.
#include "editors/ProCalculatorDropdown.h"

#include "framework/controls/WinPaint.h"
#include "framework/graphics/Themes.h"

#include <algorithm>

// ---- TButtonItem ------------------------------------------------------------------------------

TButtonItem::TButtonItem(TCollection *Collection) : TCollectionItem(Collection), FImage(std::make_unique<TPicture>()) {}

TButtonItem::~TButtonItem() = default;

// The rectangle is not copied, as it comes from the layout of the panel that holds the item. The
// picture is copied by content, so each item keeps its own.
void TButtonItem::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TButtonItem *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    FCaption = s->FCaption;
    FCaptionColor = s->FCaptionColor;
    FTag = s->FTag;
    FImageIndex = s->FImageIndex;
    FImage->Assign(s->FImage.get());
    FEnabled = s->FEnabled;
    FName = s->FName;
}

// Stores the rectangle in the panel's client coordinates. An item is no window of its own, so
// nothing is repainted here; the caller invalidates where needed.
void TButtonItem::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
}

TButtonItems::TButtonItems(TPersistent *AOwner) : TCollection(CollectionItemClass<TButtonItem>()), FMyOwner(AOwner) {}

// ---- TButtonAppearance ------------------------------------------------------------------------

TButtonAppearance::TButtonAppearance()
    : FColorCheckedTo(AdjustColorPercent(TColor(0xF9D2B2), -10, -10, 0)),
      FColorDisabled(AdjustColorPercent(clWhite, -5, -5, -5)),
      FColorDisabledTo(AdjustColorPercent(clWhite, -5, -5, -5)),
      FColorChecked(AdjustColorPercent(TColor(0xF5F0E1), -10, -10, 0)),
      FFont(std::make_unique<TFont>())
{
    FFont->SetSize(10);
    FFont->SetStyle(TFontStyles{fsBold});
}

TButtonAppearance::~TButtonAppearance() = default;

// OnChange fires only on a real change, which spares the panel needless repaints when the same
// colour is set again.
void TButtonAppearance::setColour(TColor &Field, TColor v)
{
    if (Field == v)
        return;
    Field = v;
    if (OnChange)
        OnChange(this);
}

// Goes through the setters, so the owner hears of each colour that differs. A source of another
// class is left to the inherited Assign.
void TButtonAppearance::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TButtonAppearance *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    SetBorderColor(s->FBorderColor);
    SetBorderColorHot(s->FBorderColorHot);
    SetBorderColorDown(s->FBorderColorDown);
    SetBorderColorChecked(s->FBorderColorChecked);
    SetColor(s->FColor);
    SetColorTo(s->FColorTo);
    SetColorDown(s->FColorDown);
    SetColorDownTo(s->FColorDownTo);
    SetColorHot(s->FColorHot);
    SetColorHotTo(s->FColorHotTo);
    SetColorCheckedTo(s->FColorCheckedTo);
    SetColorDisabled(s->FColorDisabled);
    SetColorDisabledTo(s->FColorDisabledTo);
    SetColorChecked(s->FColorChecked);
    SetShineColor(s->FShineColor);
    SetGlowColorHot(s->FGlowColorHot);
    SetGlowColorDown(s->FGlowColorDown);
    SetTextColor(s->FTextColor);
    SetSpecialTextColor(s->FSpecialTextColor);
    SetFont(s->FFont.get());
}

// ---- TCustomButtonPanel -----------------------------------------------------------------------

TCustomButtonPanel::TCustomButtonPanel(TComponent *AOwner)
    : TCustomControl(AOwner), FButtons(std::make_unique<TButtonItems>(this)),
      FButtonAppearance(std::make_unique<TButtonAppearance>())
{
    // The panel owns this appearance and repaints itself when a colour changes.
    FButtonAppearance->OnChange = [this](TObject *) { appearanceChanged(); };
    // A click on a key leaves the focus where it is (in the pop-up: with the pop-up itself).
    SetClickFocus(false);
}

TCustomButtonPanel::~TCustomButtonPanel()
{
    // Unhooked first, so nothing calls back into the panel while it is being taken down. The two
    // setters below then withdraw the free notifications from the image list and the edit, which
    // may outlive the panel.
    FButtonAppearance->OnChange = nullptr;
    SetImages(nullptr);
    SetEdit(nullptr);
}

// Repaints only a panel that stands alone; one that belongs to a drop-down is not invalidated from
// here.
void TCustomButtonPanel::appearanceChanged()
{
    if (!FProDropDown)
        Invalidate();
}

// Lays out the keys that exist but creates none: after a switch to plCalculator an empty panel
// stays empty until BuildButtons runs, through Loaded or ResetButtons.
void TCustomButtonPanel::SetButtonPanelType(TButtonPanelType v)
{
    if (v == FButtonPanelType)
        return;
    FButtonPanelType = v;
    ArrangeButtons();
}

// The list is not owned. The free notification moves with the pointer, so that Notification can
// clear it when the list is freed.
void TCustomButtonPanel::SetImages(TCustomImageList *v)
{
    if (v == FImages)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = v;
    if (v)
        v->FreeNotification(this);
    ArrangeButtons();
}

void TCustomButtonPanel::SetEdit(TCustomEdit *v)
{
    if (v == FEdit)
        return;
    if (FEdit)
        FEdit->RemoveFreeNotification(this);
    FEdit = v;
    if (v)
        v->FreeNotification(this);
}

void TCustomButtonPanel::Notification(TComponent *AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FImages)
        FImages = nullptr;
    if (AComponent == FEdit)
        FEdit = nullptr;
}

// A panel inside a drop-down does not build its keys here; that is left to the code that sets it
// up.
void TCustomButtonPanel::Loaded()
{
    if (!FProDropDown)
        BuildButtons();
}

// An invalid index gives a rectangle at -1 that has no area, so no point hits it and DrawButton
// can recognise it.
TRect TCustomButtonPanel::GetButtonRect(int32_t Index) const
{
    if (!validIndex(Index))
        return Rect(-1, -1, -1, -1);
    const TButtonItem *b = FButtons->Items(Index);
    return Rect(b->Left(), b->Top(), b->Left() + b->Width(), b->Top() + b->Height());
}

// The right and bottom edges do not count as inside. Neighbouring keys can share a one-pixel edge;
// there the lower index wins, so between "7" (index 11) and "8" (index 12) the shared column
// belongs to "7".
int32_t TCustomButtonPanel::ButtonAtPos(int X, int Y) const
{
    for (int i = 0; i < FButtons->Count(); ++i) {
        const TRect r = GetButtonRect(i);
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom)
            return i;
    }
    return -1;
}

void TCustomButtonPanel::GetButtonsRect(TRect &R)
{
    R = ClientRect();
    InflateRect(R, -FOffSetX, -FOffSetY);
}

void TCustomButtonPanel::ClearButtons() { FButtons->Clear(); }

// Clearing comes first because BuildButtons adds keys to an empty collection only.
void TCustomButtonPanel::ResetButtons()
{
    ClearButtons();
    BuildButtons();
}

namespace {

// One key of the calculator: its caption, the tag that identifies it and whether it is drawn in
// the special text colour. The digit keys carry their own value as the tag.
struct CalculatorKey
{
    const char *caption;
    int32_t tag;
    bool special;
};

// In collection order; the layout addresses the keys by these indexes.
constexpr CalculatorKey calculatorKeys[] = {
    {"", 30, false},     {"Back", 31, true}, {"CE", 32, true},  {"C", 16, true},   {"MC", 33, true},
    {"MR", 34, true},    {"MS", 35, true},   {"M+", 36, true},  {"0", 0, false},   {"1", 1, false},
    {"4", 4, false},     {"7", 7, false},    {"8", 8, false},   {"5", 5, false},   {"2", 2, false},
    {"+/-", 14, false},  {".", 15, false},   {"3", 3, false},   {"6", 6, false},   {"9", 9, false},
    {"/", 13, true},     {"*", 12, true},    {"-", 11, true},   {"+", 10, true},   {"=", 17, true},
    {"1/x", 38, false},  {"%", 18, false},   {"sqrt", 37, true},
};
// The table holds 28 keys, indexes 0 to 27. The grid below uses 4 to 27 and the top row 0 to 3, so
// a key added or moved in the table means changing the layout too.
constexpr int calculatorKeyCount = int(std::size(calculatorKeys));

// Rows 1 to 4 of the key grid, by column: the keys' indexes.
constexpr int keyRows[4][6] = {
    {4, 11, 12, 19, 20, 27},
    {5, 10, 13, 18, 21, 26},
    {6, 9, 14, 17, 22, 25},
    {7, 8, 15, 16, 23, 24},
};

} // namespace

void TCustomButtonPanel::BuildButtons()
{
    // Keys already present are kept, so a second call does not double them, and a collection
    // filled by hand survives.
    if (FButtons->Count() == 0 && FButtonPanelType == plCalculator) {
        for (const CalculatorKey &k : calculatorKeys) {
            TButtonItem *b = FButtons->Add();
            b->SetCaption(QString::fromLatin1(k.caption));
            // The key with tag 30 gets a fixed name; the others are named after their caption,
            // such as "BTN_CE".
            b->SetName(k.tag == 30 ? QStringLiteral("BTN_ON") : QStringLiteral("BTN_") + b->Caption());
            b->SetTag(k.tag);
            if (k.special) {
                b->SetSpecial(true);
                b->SetCaptionColor(TColor(128));
            }
        }
    }
    // Runs even when no key was added, so that existing keys are fitted to the current size.
    ArrangeButtons();
}

void TCustomButtonPanel::ArrangeButtons()
{
    // The layout addresses the calculator's keys by index: a collection changed by hand is a
    // custom panel, and one that lacks keys keeps its rectangles rather than reaching past them.
    if (FButtonPanelType != plCalculator || FButtons->Count() < calculatorKeyCount)
        return;
    TRect r;
    GetButtonsRect(r);
    // Six columns share the width less two gaps of 4, before columns 1 and 4; columns 2, 3 and 5
    // overlap their left neighbour by one pixel so that borders merge. A width of 200 from 0 gives
    // w = 32 and columns at 0, 36, 67, 98, 134 and 165, ending at 197.
    const int w = (r.Right - r.Left - 8) / 6;
    // Five rows share the height less one gap of 4 under the top row; the rows after that overlap
    // by one pixel. A height of 154 gives h = 30 and rows at 0, 34, 63, 92 and 121.
    const int h = (r.Bottom - r.Top - 4) / 5;
    int x[6];
    x[0] = r.Left;
    x[1] = x[0] + w + 4;
    x[2] = x[1] + w - 1;
    x[3] = x[2] + w - 1;
    x[4] = x[3] + w + 4;
    x[5] = x[4] + w - 1;
    int y[5];
    y[0] = r.Top;
    y[1] = r.Top + h + 4;
    y[2] = y[1] + h - 1;
    y[3] = y[2] + h - 1;
    y[4] = y[3] + h - 1;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col)
            FButtons->Items(keyRows[row][col])->SetBounds(x[col], y[row + 1], w, h);
    // The three wide keys of the top row span columns 1 to 5 with two gaps of 4. With the columns
    // above, e = 197 and k = (197 - 36 - 8) / 3 = 51, so they start at 36, 91 and 146. The last
    // one takes what the division leaves over and so ends exactly at e.
    const int e = x[5] + w;
    const int k = (e - x[1] - 8) / 3;
    FButtons->Items(0)->SetBounds(x[0], y[0], w, h);
    FButtons->Items(1)->SetBounds(x[1], y[0], k, h);
    FButtons->Items(2)->SetBounds(x[1] + k + 4, y[0], k, h);
    FButtons->Items(3)->SetBounds(x[1] + 2 * k + 8, y[0], e - x[1] - 2 * k - 8, h);
}

void TCustomButtonPanel::InvalidateButton(int32_t Index)
{
    if (!validIndex(Index))
        return;
    TRect r = GetButtonRect(Index);
    // Eight pixels more on each side bring in the edges shared with the neighbours, which must be
    // redrawn when this key changes its look.
    InflateRect(r, 8, 8);
    InvalidateRect(Handle(), &r, true);
}

// Makes no check of its own: MouseUp calls it for a key that SetButtonDown accepted, and that
// refuses disabled ones.
void TCustomButtonPanel::ButtonClick(int32_t Index)
{
    if (OnButtonClick)
        OnButtonClick(this, Index);
}

// An item's own picture wins over the image list, and without either the size is 0 by 0. drawImage
// chooses in the same way; the two must stay in step, or the space reserved would not fit what is
// drawn.
void TCustomButtonPanel::imageSize(const TButtonItem *Item, int &W, int &H) const
{
    W = H = 0;
    const TGraphic *g = Item->Image()->Graphic();
    if (g && !g->Empty()) {
        W = g->Width();
        H = g->Height();
    } else if (FImages && Item->ImageIndex() >= 0) {
        W = FImages->Width();
        H = FImages->Height();
    }
}

void TCustomButtonPanel::drawImage(TCanvas *ACanvas, const TButtonItem *Item, int X, int Y) const
{
    TGraphic *g = Item->Image()->Graphic();
    if (g && !g->Empty())
        ACanvas->Draw(X, Y, g);
    else if (FImages && Item->ImageIndex() >= 0)
        FImages->Draw(ACanvas, X, Y, Item->ImageIndex(), Item->Enabled());
}

// Finds one size that fits every button, from the largest image and the largest caption, which may
// come from different items. With offsets of 2, a gap of 3, an image of 16 by 16 and a caption of
// 30 by 13, side by side gives 4 + 16 + 3 + 30 = 53 by 20, stacked gives 34 by 4 + 16 + 3 + 13 =
// 36.
void TCustomButtonPanel::GetButtonSize(TSize &Size)
{
    TCanvas measure;
    measure.Font()->Assign(Font());
    int imageW = 0, imageH = 0, captionW = 0, captionH = 0;
    for (int i = 0; i < FButtons->Count(); ++i) {
        const TButtonItem *b = FButtons->Items(i);
        int w = 0, h = 0;
        imageSize(b, w, h);
        imageW = std::max(imageW, w);
        imageH = std::max(imageH, h);
        if (!b->Caption().isEmpty()) {
            const TSize t = measure.TextExtent(b->Caption());
            captionW = std::max(captionW, int(t.cx));
            captionH = std::max(captionH, int(t.cy));
        }
    }
    const bool image = imageW > 0;
    if (FButtonLayout == ilCaptionLeft || FButtonLayout == ilCaptionRight) {
        Size.cx = 2 * FButtonOffSetX + imageW;
        if (captionW > 0)
            Size.cx += (image ? FCaptionGap : 0) + captionW;
        Size.cy = std::max(imageH, captionH) + 2 * FButtonOffSetY;
    } else {
        Size.cx = std::max(imageW, captionW) + 2 * FButtonOffSetX;
        Size.cy = 2 * FButtonOffSetY + imageH;
        if (captionH >= 1)
            Size.cy += (imageH > 0 ? FCaptionGap : 0) + captionH;
    }
}

void TCustomButtonPanel::DrawButton(int32_t Index, TCanvas *ACanvas)
{
    if (!validIndex(Index) || !ACanvas)
        return;
    const TButtonItem *b = FButtons->Items(Index);
    TRect r = GetButtonRect(Index);
    if (r.Left < 0 && r.Right < 0)
        return;
    // Relies on the solid brush in the panel's colour that Paint has set; the themed background
    // may leave corners where this fill shows.
    ACanvas->FillRect(r);
    // The numbers are the theme's push button states: 1 normal, 2 hot, 3 pressed, 4 disabled.
    // Disabled beats pressed and pressed beats hot, and a disabled panel greys every key.
    int state = 1;
    if (!Enabled() || !b->Enabled())
        state = 4;
    else if (Index == FButtonDown)
        state = 3;
    else if (Index == FButtonHot)
        state = 2;
    const HTHEME theme = OpenThemeData(Handle(), QStringLiteral("button"));
    DrawThemeBackground(theme, ACanvas, 1, state, r);
    CloseThemeData(theme);

    int imageW = 0, imageH = 0;
    imageSize(b, imageW, imageH);
    InflateRect(r, -FButtonOffSetX, -FButtonOffSetY);
    const int x = r.Left, y = r.Top, h = r.Height();
    ACanvas->Font()->Assign(FButtonAppearance->Font());
    ACanvas->Font()->SetColor(b->Special() ? FButtonAppearance->SpecialTextColor() : FButtonAppearance->TextColor());
    ACanvas->Brush()->SetStyle(bsClear);
    const QString caption = b->Caption();
    // Beside an image the caption is aligned left, so that it stays next to it; alone or stacked
    // it is centred.
    const bool centred = imageW == 0 || FButtonLayout == ilCaptionTop || FButtonLayout == ilCaptionBottom;
    // The rectangle is taken by value, so each layout can trim a copy while r stays whole for
    // placing the image.
    auto drawCaption = [&](TRect cr) {
        if (caption.isEmpty())
            return;
        ACanvas->DrawText(caption, cr, DT_SINGLELINE | DT_VCENTER | (centred ? DT_CENTER : DT_LEFT));
    };
    switch (FButtonLayout) {
    case ilCaptionLeft: {
        int imageLeft = x;
        if (!caption.isEmpty()) {
            TRect cr = r;
            cr.Right -= imageW;
            drawCaption(cr);
            // The image follows the measured text: with x = 10, a caption 20 wide and a gap of 3
            // it starts at 33.
            imageLeft = x + ACanvas->TextWidth(caption) + FCaptionGap;
        }
        drawImage(ACanvas, b, imageLeft, y + (h - imageH) / 2);
        break;
    }
    case ilCaptionRight: {
        drawImage(ACanvas, b, x, y + (h - imageH) / 2);
        TRect cr = r;
        cr.Left = x + imageW + FCaptionGap;
        drawCaption(cr);
        break;
    }
    case ilCaptionTop:
        if (!caption.isEmpty()) {
            TRect cr = r;
            cr.Bottom -= imageH;
            drawCaption(cr);
            drawImage(ACanvas, b, x, r.Top + ACanvas->TextHeight(caption) + FCaptionGap);
        } else {
            drawImage(ACanvas, b, x, y + (h - imageH) / 2);
        }
        break;
    case ilCaptionBottom: {
        // Without a caption the image is centred vertically; with one it moves to the top to make
        // room below.
        const int top = caption.isEmpty() ? y + (h - imageH) / 2 : y;
        drawImage(ACanvas, b, x, top);
        TRect cr = r;
        cr.Top = top + imageH + FCaptionGap;
        drawCaption(cr);
        break;
    }
    }
    // The next button's FillRect needs the solid brush back.
    ACanvas->Brush()->SetStyle(bsSolid);
}

void TCustomButtonPanel::Paint()
{
    TCanvas *c = Canvas();
    // A panel standing alone draws its own frame. The clear brush makes Rectangle draw just the
    // outline, and the solid one is restored for the keys.
    if (!FProDropDown) {
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(clBlack);
        c->Rectangle(ClientRect());
        c->Brush()->SetStyle(bsSolid);
    }
    // DrawButton fills each key's rectangle with this colour. With no hot key FButtonHot is -1:
    // the loop then draws them all, and the last call returns at its index check.
    c->Brush()->SetColor(Color());
    for (int i = 0; i < FButtons->Count(); ++i)
        if (i != FButtonHot)
            DrawButton(i, c);
    // The hot button last, over its neighbours' overlapping edge.
    DrawButton(FButtonHot, c);
}

// A disabled key is ignored and the old hot key stays, so a caller that wants none hot passes -1.
// An index out of range counts as -1.
void TCustomButtonPanel::SetButtonHot(int32_t Index)
{
    if (Index == FButtonHot)
        return;
    if (validIndex(Index) && !FButtons->Items(Index)->Enabled())
        return;
    const int32_t old = FButtonHot;
    if (old >= 0) {
        // The field is cleared before the old key is invalidated, so that its repaint already sees
        // it as normal.
        FButtonHot = -1;
        InvalidateButton(old);
    }
    FButtonHot = validIndex(Index) ? Index : -1;
    if (FButtonHot >= 0) {
        InvalidateButton(FButtonHot);
        // Paints at once, so the highlight keeps up with a fast pointer.
        UpdateWindow(Handle());
    }
}

// Follows the same rules as SetButtonHot, for the pressed key. The immediate update shows the key
// going down even if the release comes straight after.
void TCustomButtonPanel::SetButtonDown(int32_t Index)
{
    if (Index == FButtonDown)
        return;
    if (validIndex(Index) && !FButtons->Items(Index)->Enabled())
        return;
    const int32_t old = FButtonDown;
    if (old >= 0) {
        FButtonDown = -1;
        InvalidateButton(old);
    }
    FButtonDown = validIndex(Index) ? Index : -1;
    if (FButtonDown >= 0) {
        InvalidateButton(FButtonDown);
        UpdateWindow(Handle());
    }
}

void TCustomButtonPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const int32_t i = ButtonAtPos(X, Y);
    if (i >= 0 && FButtons->Items(i)->Enabled())
        SetButtonDown(i);
}

void TCustomButtonPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    const int32_t i = ButtonAtPos(X, Y);
    if (i < 0) {
        if (FButtonHot >= 0)
            SetButtonHot(-1);
    } else if (i != FButtonHot) {
        // Passes -1 over a disabled key, because SetButtonHot ignores a disabled index and would
        // leave the previous key lit.
        SetButtonHot(FButtons->Items(i)->Enabled() ? i : -1);
    }
}

void TCustomButtonPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FButtonDown < 0)
        return;
    // The index is saved and the key released before the click is reported, so the handler finds
    // no key pressed. Releasing over another key or outside cancels the click.
    const int32_t pressed = FButtonDown;
    SetButtonDown(-1);
    if (ButtonAtPos(X, Y) == pressed)
        ButtonClick(pressed);
}

void TCustomButtonPanel::MouseLeave()
{
    TCustomControl::MouseLeave();
    // The pressed key is left as it is: coming back and releasing over it still counts as a click.
    SetButtonHot(-1);
}

void TCustomButtonPanel::WMSize(TMessage &Message)
{
    TCustomControl::WMSize(Message);
    // The key rectangles are derived from the client area, so they are worked out again after each
    // resize.
    ArrangeButtons();
}
