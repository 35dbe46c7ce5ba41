#include "framework/controls/Tabs.h"
#include <QCoreApplication>
#include <QEvent>
#include <QTabBar>
#include <functional>

namespace {

// Catches up with the tab set before it lays its tabs out as it comes into view.
class TTabBar : public QTabBar
{
public:
    TTabBar(QWidget *Parent, std::function<void()> CatchUp) : QTabBar(Parent), catchUp_(std::move(CatchUp)) {}
    void Detach() { catchUp_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        if (catchUp_)
            catchUp_();
        QTabBar::resizeEvent(e);
    }
    void showEvent(QShowEvent *e) override
    {
        if (catchUp_)
            catchUp_();
        QTabBar::showEvent(e);
    }

private:
    std::function<void()> catchUp_;
};

} // namespace

TTabSet::TTabSet(TComponent *AOwner)
    : TCustomControl(AOwner), tabs_(std::make_unique<TStringList>()),
      bar_(new TTabBar(Widget(), [this] { syncBar(); }))
{
    bar_->setShape(QTabBar::RoundedSouth);
    bar_->setDrawBase(false);
    bar_->show();
    tabs_->OnChange = [this](TObject *) { tabsChanged(); };
    QObject::connect(bar_, &QTabBar::currentChanged, SignalContext(), [this](int i) {
        if (syncing_)
            return;
        SafeCall(this, [this, i] {
            const int old = tabIndex_;
            try {
                SetTabIndex(i);
            } catch (...) {
                syncing_ = true;
                bar_->setCurrentIndex(old);
                syncing_ = false;
                throw;
            }
            if (tabIndex_ != i) {
                // Refused: the bar goes back to the tab that stays selected.
                syncing_ = true;
                bar_->setCurrentIndex(tabIndex_);
                syncing_ = false;
            }
        });
    });
    SetBounds(0, 0, 185, 21);
    applyLook();
}

TTabSet::~TTabSet()
{
    tabs_->OnChange = nullptr;
    // The bar outlives the tab set as a child of its window.
    if (Widget())
        static_cast<TTabBar *>(bar_)->Detach();
    DetachBridge();
}

QTabBar *TTabSet::Bar() const
{
    const_cast<TTabSet *>(this)->syncBar();
    return bar_;
}

void TTabSet::tabsChanged()
{
    if (tabIndex_ >= tabs_->Count())
        tabIndex_ = tabs_->Count() - 1;
    if (tabs_->Count() == 0)
        emptiedSinceSync_ = true;
    barBehind_ = true;
    // A hidden bar would lay its tabs out again on every change: it catches up once, when shown.
    // With tabs and none selected, the bar's own choice follows each change, so it keeps up.
    if (bar_->isVisible() || (tabIndex_ < 0 && tabs_->Count() > 0))
        syncBar();
}

void TTabSet::syncBar()
{
    if (!barBehind_)
        return;
    barBehind_ = false;
    syncing_ = true;
    // The bar keeps the measured size of every text it ever showed (until its font changes): a
    // set emptied of its tabs lets them go, so that one refilled again and again does not grow.
    if (emptiedSinceSync_ && bar_->count() > 0) {
        while (bar_->count() > 0)
            bar_->removeTab(bar_->count() - 1);
        QEvent fontChange(QEvent::FontChange);
        QCoreApplication::sendEvent(bar_, &fontChange);
    }
    emptiedSinceSync_ = false;
    while (bar_->count() > tabs_->Count())
        bar_->removeTab(bar_->count() - 1);
    for (int i = 0; i < tabs_->Count(); ++i) {
        // Setting a text drops its measured size: a tab keeping its text keeps its size.
        if (i < bar_->count()) {
            if (bar_->tabText(i) != tabs_->Get(i))
                bar_->setTabText(i, tabs_->Get(i));
        } else {
            bar_->addTab(tabs_->Get(i));
        }
    }
    bar_->setCurrentIndex(tabIndex_);
    syncing_ = false;
}

bool TTabSet::CanChange(int NewIndex)
{
    bool allow = true;
    if (OnChange)
        OnChange(this, NewIndex, allow);
    return allow;
}

void TTabSet::SetTabIndex(int v)
{
    if (v == tabIndex_)
        return;
    if (v < -1 || v >= tabs_->Count())
        throw EListError(QStringLiteral("Tab index out of bounds"));
    if (!CanChange(v))
        return;
    // The bar keeps its tab as none is selected: it is the one of the last selection.
    if (v < 0)
        syncBar();
    tabIndex_ = v;
    barBehind_ = true;
    if (bar_->isVisible() || v < 0)
        syncBar();
    Invalidate();
    Click();
}

void TTabSet::applyLook()
{
    QPalette pal = bar_->palette();
    pal.setColor(QPalette::Button, ColorToQColor(unselectedColor_));
    pal.setColor(QPalette::Window, ColorToQColor(selectedColor_));
    bar_->setPalette(pal);
    SetColor(backgroundColor_);
}

void TTabSet::SetSelectedColor(TColor v) { selectedColor_ = v; applyLook(); }
void TTabSet::SetUnselectedColor(TColor v) { unselectedColor_ = v; applyLook(); }
void TTabSet::SetBackgroundColor(TColor v) { backgroundColor_ = v; applyLook(); }

void TTabSet::Resize()
{
    bar_->setGeometry(0, 0, Width(), Height());
    TCustomControl::Resize();
}
