/*
 * Draws panels and images, keeps a radio group's buttons in step with its item list, and turns Qt
 * timeouts into timer events. The item list and the picture report their changes through OnChange
 * handlers set in the constructors and cleared in the destructors. In the radio group a click on a
 * button and a call of SetItemIndex both end in itemIndex_, with updating_ silencing the buttons
 * while code sets their checks.
 */
#include "framework/controls/ExtCtrls.h"
#include <QFontMetrics>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetControlStyle(ControlStyle() + csOpaque);
    SetBounds(0, 0, 185, 41);
}

// Bevels and border make up the inset of AdjustClientRect, so changing them calls for a new layout
// of the children; the caption's alignment needs a repaint alone.
void TCustomPanel::changed()
{
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut v) { bevelInner_ = v; changed(); }
void TCustomPanel::SetBevelOuter(TBevelCut v) { bevelOuter_ = v; changed(); }
void TCustomPanel::SetBevelWidth(int v) { bevelWidth_ = std::max(v, 1); changed(); }
void TCustomPanel::SetBorderWidth(int v) { borderWidth_ = std::max(v, 0); changed(); }
void TCustomPanel::SetAlignment(TAlignment v) { alignment_ = v; Invalidate(); }

void TCustomPanel::ApplyText(const QString &v)
{
    SetTextRaw(v);
    Invalidate();
}

// The inset must equal what Paint draws around the face. With a border of 3, a bevel width of 2
// and both bevels on, it is 3 + 2 + 2 = 7.
void TCustomPanel::AdjustClientRect(TRect &Rect) const
{
    int inset = borderWidth_;
    if (bevelOuter_ != bvNone)
        inset += bevelWidth_;
    if (bevelInner_ != bvNone)
        inset += bevelWidth_;
    InflateRect(Rect, -inset, -inset);
}

// Draws one-pixel rings from the outside in and leaves r shrunk by width on all sides, so the next
// call in Paint starts where this one stopped.
static void frame3D(TCanvas *c, TRect &r, TColor topLeft, TColor bottomRight, int width)
{
    for (int i = 0; i < width; ++i) {
        c->Pen()->SetColor(topLeft);
        c->MoveTo(r.Left, r.Bottom - 1);
        c->LineTo(r.Left, r.Top);
        c->LineTo(r.Right - 1, r.Top);
        c->Pen()->SetColor(bottomRight);
        c->MoveTo(r.Right - 1, r.Top);
        c->LineTo(r.Right - 1, r.Bottom - 1);
        c->LineTo(r.Left - 1, r.Bottom - 1);
        InflateRect(r, -1, -1);
    }
}

void TCustomPanel::Paint()
{
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        const bool raised = cut == bvRaised;
        frame3D(c, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, bevelWidth_);
    };
    bevel(bevelOuter_);
    frame3D(c, r, Color(), Color(), borderWidth_);
    bevel(bevelInner_);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    const QString caption = Caption();
    if (caption.isEmpty())
        return;
    c->Brush()->SetStyle(bsClear);
    uint32_t flags = DT_VCENTER | DT_SINGLELINE;
    flags |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
    c->DrawText(caption, r, flags);
}

// ---------------------------------------------------------------------------------------------
// TRadioGroup

// One item of a radio group: a radio button owned by the group that tells it of its selection.
class TGroupButton : public TRadioButton
{
public:
    TGroupButton(TRadioGroup *Group, int Index) : TRadioButton(Group), group_(Group), index_(Index)
    {
        SetParent(Group);
    }

    void Click() override
    {
        TRadioButton::Click();
        // While updating_ is set the group is changing the checks itself and already knows the
        // index.
        if (Checked() && !group_->updating_)
            group_->buttonClicked(index_);
    }

private:
    TRadioGroup *group_;
    int index_;
};

TRadioGroup::TRadioGroup(TComponent *AOwner) : TCustomGroupBox(AOwner), items_(std::make_unique<TStringList>())
{
    items_->OnChange = [this](TObject *) { itemsChanged(); };
    // The focus rests on the buttons, never on the frame.
    SetTabStop(false);
    SetClickFocus(false);
}

TRadioGroup::~TRadioGroup()
{
    // Members are destroyed in reverse order, buttons_ before items_, so a change reported by the
    // dying list would reach a vector already gone.
    items_->OnChange = nullptr;
}

QRadioButton *TRadioGroup::Buttons(int Index) const
{
    if (Index < 0 || Index >= static_cast<int>(buttons_.size()))
        ListIndexError(Index);
    return static_cast<QRadioButton *>(buttons_[static_cast<size_t>(Index)]->Widget());
}

// Buttons are added and dropped at the end and all captions rewritten, so a button belongs to a
// position, not to a text. The choice stays with its index too: with index 4 of five items chosen,
// cutting the list to three selects index 2, and emptying it gives -1. The group isn't clicked for
// this.
void TRadioGroup::itemsChanged()
{
    const int n = items_->Count();
    while (static_cast<int>(buttons_.size()) > n) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < n)
        buttons_.push_back(new TGroupButton(this, static_cast<int>(buttons_.size())));
    if (itemIndex_ >= n)
        itemIndex_ = n - 1;
    updating_ = true;
    for (int i = 0; i < n; ++i) {
        buttons_[static_cast<size_t>(i)]->SetCaption(items_->Get(i));
        if (i == itemIndex_)
            buttons_[static_cast<size_t>(i)]->SetChecked(true);
    }
    updating_ = false;
    updateTabStops();
    updateName();
    arrange();
}

void TRadioGroup::ApplyText(const QString &v)
{
    TCustomGroupBox::ApplyText(v);
    updateName();
}

void TRadioGroup::updateName()
{
    QStringList names;
    if (Caption().isEmpty())
        for (int i = 0; i < items_->Count(); ++i)
            names << StripHotkey(items_->Get(i));
    Widget()->setAccessibleName(names.join(QStringLiteral(", ")));
}

void TRadioGroup::updateTabStops()
{
    // With nothing chosen, Tab enters at the first button.
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetTabStop(static_cast<int>(i) == std::max(itemIndex_, 0));
}

// itemIndex_ is set before Click, so a handler reads the new choice; a click on the button already
// chosen goes no further.
void TRadioGroup::buttonClicked(int Index)
{
    if (Index == itemIndex_)
        return;
    itemIndex_ = Index;
    updateTabStops();
    Click();
}

// With three items 7 becomes 2 and -5 becomes -1; with no items, any value becomes -1. Clearing
// the choice is silent: Click runs for an index of 0 or more.
void TRadioGroup::SetItemIndex(int v)
{
    const int n = static_cast<int>(buttons_.size());
    if (v < -1)
        v = -1;
    if (v >= n)
        v = n - 1;
    if (v == itemIndex_)
        return;
    itemIndex_ = v;
    updating_ = true;
    // Radio buttons in one parent exclude each other; none checked needs that off for a moment.
    for (TGroupButton *b : buttons_)
        static_cast<QRadioButton *>(b->Widget())->setAutoExclusive(false);
    for (int i = 0; i < n; ++i)
        buttons_[static_cast<size_t>(i)]->SetChecked(i == v);
    for (TGroupButton *b : buttons_)
        static_cast<QRadioButton *>(b->Widget())->setAutoExclusive(true);
    updating_ = false;
    updateTabStops();
    if (v >= 0)
        Click();
}

void TRadioGroup::SetColumns(int v)
{
    // The lower bound of 1 also keeps arrange from dividing by zero.
    columns_ = std::clamp(v, 1, 16);
    arrange();
}

void TRadioGroup::Resize()
{
    arrange();
    TCustomGroupBox::Resize();
}

// Fills column by column, perCol being the item count over the columns, rounded up. Five items in
// two columns give 3 per column; an area 206 wide and 80 high then gives columns 100 apart and
// buttons 26 high, and half of the 2 pixels left over moves the rows down by 1.
void TRadioGroup::arrange()
{
    const int n = static_cast<int>(buttons_.size());
    if (n == 0)
        return;
    // The buttons share the area inside the frame and below the caption, so that none sits on
    // either.
    TRect area = ClientRect();
    AdjustClientRect(area);
    constexpr int indent = 6;
    const int perCol = (n + columns_ - 1) / columns_;
    const int buttonWidth = std::max(area.Width() - indent, 0) / columns_;
    const int buttonHeight = std::max(area.Height() / perCol, 1);
    const int top = area.Top + std::max(area.Height() % perCol, 0) / 2;
    for (int i = 0; i < n; ++i)
        buttons_[static_cast<size_t>(i)]->SetBounds(area.Left + indent + (i / perCol) * buttonWidth,
                                                    top + (i % perCol) * buttonHeight,
                                                    std::max(buttonWidth - 2, 0), buttonHeight);
}

// ---------------------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent *AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>())
{
    picture_->OnChange = [this](TObject *) { pictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage()
{
    picture_->OnChange = nullptr;
}

void TImage::pictureChanged()
{
    // An empty picture has no size to take, so the control keeps its bounds.
    if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    Invalidate();
}

void TImage::SetAutoSize(bool v)
{
    autoSize_ = v;
    pictureChanged();
}

// Proportional without Stretch shrinks a picture too large for the control but never enlarges one.
// A 200 by 100 picture in a control of 100 by 100 has xy 2, and 100 / 2 = 50 fits the height, so
// it becomes 100 by 50, and Center moves it down by 25. The size test before the division keeps an
// empty picture from dividing by zero.
TRect TImage::DestRect() const
{
    int w = picture_->Width(), h = picture_->Height();
    const int cw = ClientWidth(), ch = ClientHeight();
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            const double xy = double(w) / h;
            if (cw / xy <= ch) {
                w = cw;
                h = int(cw / xy);
            } else {
                h = ch;
                w = int(ch * xy);
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r(0, 0, w, h);
    if (center_)
        OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint()
{
    if (TGraphic *g = picture_->Graphic(); g && !g->Empty())
        Canvas()->StretchDraw(DestRect(), g);
}

// ---------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent *AOwner) : TComponent(AOwner), timer_(std::make_unique<QTimer>())
{
    // A timeout goes through WndProc as a WM_TIMER message, so it meets the same checks as one
    // delivered by hand.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        TMessage m;
        m.Msg = WM_TIMER;
        SafeCall(this, [this, &m] { WndProc(m); });
    });
    update();
}

TTimer::~TTimer() = default;

// A change of either property starts a full new interval. With the defaults, the timer runs from
// the constructor on.
void TTimer::update()
{
    timer_->stop();
    if (enabled_ && interval_ > 0)
        timer_->start(static_cast<int>(interval_));
}

void TTimer::SetEnabled(bool v)
{
    enabled_ = v;
    update();
}

void TTimer::SetInterval(Cardinal v)
{
    interval_ = v;
    update();
}

void TTimer::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_TIMER && enabled_ && interval_ > 0)
        Timer();
}

void TTimer::Timer()
{
    if (OnTimer)
        OnTimer(this);
}
