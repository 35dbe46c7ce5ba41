/*
 * Builds menus as a tree of items over Qt actions, and finds the item that a key press stands for.
 * A TMenu owns a root item whose container is the menu bar or popup; below it, an item gets its
 * own QMenu when its first child is inserted. A parent deletes its children, and a deleted child
 * unlinks itself from its parent. A click through Qt and a shortcut both end in TMenuItem::Click.
 * Shortcuts are not registered with Qt, so the program has to pass keys to IsShortCut.
 */
#include "framework/controls/Menus.h"
#include "framework/controls/Activation.h"
#include "framework/controls/Controls.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace {

struct TKeyName
{
    Word vk;
    const char *name;
};
const TKeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_ESCAPE, "Esc"}, {VK_RETURN, "Enter"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},
    {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},
    {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// Empty for a key without a name, which the callers take as no shortcut. The function keys follow
// each other, so VK_F1 + 4 gives "F5".
QString keyName(Word vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return QString(QChar(vk));
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return QStringLiteral("F%1").arg(vk - VK_F1 + 1);
    for (const TKeyName &k : kKeyNames)
        if (k.vk == vk)
            return QLatin1String(k.name);
    return QString();
}

// Drops the '&' that marks a letter and keeps what follows it: "&File" gives "File" and "A && B"
// gives "A & B". An '&' at the very end stays.
QString stripAccel(const QString &s)
{
    QString r;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size())
            ++i;
        r += s[i];
    }
    return r;
}

}  // namespace

// The key code takes the low byte and the modifiers are flags beside it, so a key above 255 has no
// room and gives 0, which means no shortcut.
TShortCut ShortCut(Word Key, TShiftState Shift)
{
    if (Key & 0xFF00)
        return 0;
    TShortCut sc = Key;
    if (Shift.Contains(ssShift)) sc |= scShift;
    if (Shift.Contains(ssCtrl)) sc |= scCtrl;
    if (Shift.Contains(ssAlt)) sc |= scAlt;
    return sc;
}

void ShortCutToKey(TShortCut ShortCut, Word &Key, TShiftState &Shift)
{
    Key = ShortCut & 0xFF;
    Shift = {};
    if (ShortCut & scShift) Shift.Include(ssShift);
    if (ShortCut & scCtrl) Shift.Include(ssCtrl);
    if (ShortCut & scAlt) Shift.Include(ssAlt);
}

QString ShortCutToText(TShortCut ShortCut)
{
    const QString name = keyName(ShortCut & 0xFF);
    if (name.isEmpty())
        return QString();
    QString s;
    if (ShortCut & scShift) s += QStringLiteral("Shift+");
    if (ShortCut & scCtrl) s += QStringLiteral("Ctrl+");
    if (ShortCut & scAlt) s += QStringLiteral("Alt+");
    return s + name;
}

// Takes the modifiers in any order and case, then tries the name of each key code, so it reads
// back what ShortCutToText writes. "ctrl+shift+f5" leaves "f5", which matches "F5"; a modifier
// alone or an unknown name gives 0.
TShortCut TextToShortCut(const QString &Text)
{
    QString t = Text.trimmed();
    TShortCut mods = 0;
    for (;;) {
        if (t.startsWith(QLatin1String("Shift+"), Qt::CaseInsensitive)) { mods |= scShift; t = t.mid(6); }
        else if (t.startsWith(QLatin1String("Ctrl+"), Qt::CaseInsensitive)) { mods |= scCtrl; t = t.mid(5); }
        else if (t.startsWith(QLatin1String("Alt+"), Qt::CaseInsensitive)) { mods |= scAlt; t = t.mid(4); }
        else break;
    }
    if (t.isEmpty())
        return 0;
    for (int vk = 1; vk < 256; ++vk) {
        const QString n = keyName(Word(vk));
        if (!n.isEmpty() && n.compare(t, Qt::CaseInsensitive) == 0)
            return TShortCut(vk | mods);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent *AOwner) : TComponent(AOwner), action_(new QAction)
{
    QObject::connect(action_, &QAction::triggered, [this](bool) {
        // Qt toggles checkable actions by itself; the item decides (AutoCheck) instead.
        updateCheck();
        SafeCall(this, [this] { Click(); });
    });
}

TMenuItem::~TMenuItem()
{
    // Each deleted child removes itself from items_ in its own destructor, which is what ends this
    // loop.
    while (!items_.empty())
        delete items_.back();
    // Done before action_ goes, as Remove still takes the action out of the parent's widget.
    if (parent_)
        parent_->Remove(this);
    delete action_;
}

void TMenuItem::updateText()
{
    if (IsLine()) {
        action_->setSeparator(true);
        return;
    }
    action_->setSeparator(false);
    QString t = caption_;
    if (shortCut_)
        t += QLatin1Char('\t') + ShortCutToText(shortCut_);
    action_->setText(t);
    // A screen reader names the opened menu by its item.
    if (submenu_)
        submenu_->setAccessibleName(stripAccel(caption_));
}

void TMenuItem::updateCheck()
{
    // A plain item is checkable only while it is checked, so an unchecked one shows no empty box.
    action_->setCheckable(checked_ || radioItem_);
    action_->setChecked(checked_);
}

void TMenuItem::SetCaption(const QString &v)
{
    caption_ = v;
    updateText();
}

void TMenuItem::SetChecked(bool v)
{
    checked_ = v;
    // Checking a radio item clears the others of its group under the same parent. Unchecking one
    // leaves the rest alone, so a group may have none checked.
    if (v && radioItem_ && parent_) {
        for (TMenuItem *s : parent_->items_)
            if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_ && s->checked_) {
                s->checked_ = false;
                s->updateCheck();
            }
    }
    updateCheck();
}

void TMenuItem::SetRadioItem(bool v)
{
    radioItem_ = v;
    updateCheck();
}

void TMenuItem::SetEnabled(bool v)
{
    enabled_ = v;
    action_->setEnabled(v);
}

void TMenuItem::SetVisible(bool v)
{
    visible_ = v;
    action_->setVisible(v);
}

void TMenuItem::SetDefault(bool v)
{
    default_ = v;
    QFont f = action_->font();
    f.setBold(v);
    action_->setFont(f);
}

void TMenuItem::SetHint(const QString &v)
{
    hint_ = v;
    action_->setStatusTip(v);
}

void TMenuItem::SetShortCut(TShortCut v)
{
    shortCut_ = v;
    updateText();
}

TMenuItem *TMenuItem::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EMenuError(QStringLiteral("Menu index out of range"));
    return items_[static_cast<size_t>(Index)];
}

int TMenuItem::MenuIndex() const
{
    return parent_ ? parent_->IndexOf(const_cast<TMenuItem *>(this)) : -1;
}

void TMenuItem::SetMenuIndex(int v)
{
    if (!parent_)
        return;
    // Remove clears parent_, so it is kept here. The clamp comes after the removal, when the count
    // is one less: of three items, index 5 becomes 2, the last place.
    TMenuItem *p = parent_;
    p->Remove(this);
    p->Insert(std::clamp(v, 0, p->Count()), this);
}

int TMenuItem::IndexOf(TMenuItem *Item) const
{
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem *Item)
{
    Insert(Count(), Item);
}

// Made on first need, so an item that never had children has no QMenu and acts as a plain entry.
// Once made, the QMenu stays even when the last child goes.
QWidget *TMenuItem::Container()
{
    if (!container_) {
        submenu_ = std::make_unique<QMenu>();
        submenu_->setAccessibleName(stripAccel(caption_));
        container_ = submenu_.get();
        action_->setMenu(submenu_.get());
    }
    return container_;
}

void TMenuItem::attachChild(TMenuItem *item, int index)
{
    QWidget *c = Container();
    // The item is already in items_, so its action goes before that of the next sibling; with
    // none, it is appended.
    QAction *before = index + 1 < Count() ? items_[static_cast<size_t>(index + 1)]->action_ : nullptr;
    c->insertAction(before, item->action_);
}

// The checks come before any change, so a refused insert leaves the tree as it was. An item must
// be removed from its old parent first; from here on the new parent deletes it.
void TMenuItem::Insert(int Index, TMenuItem *Item)
{
    if (!Item)
        return;
    if (Item->parent_)
        throw EMenuError(QStringLiteral("Menu inserted twice"));
    if (Index < 0 || Index > Count())
        throw EMenuError(QStringLiteral("Menu index out of range"));
    items_.insert(items_.begin() + Index, Item);
    Item->parent_ = this;
    attachChild(Item, Index);
}

// Only unlinks: the caller then has to delete the item or insert it again.
void TMenuItem::Remove(TMenuItem *Item)
{
    auto it = std::find(items_.begin(), items_.end(), Item);
    if (it == items_.end())
        throw EMenuError(QStringLiteral("Sub-menu is not in menu"));
    items_.erase(it);
    if (container_)
        container_->removeAction(Item->action_);
    Item->parent_ = nullptr;
}

void TMenuItem::Delete(int Index)
{
    delete Items(Index);
}

void TMenuItem::Clear()
{
    while (!items_.empty())
        delete items_.back();
}

TMenuItem *TMenuItem::Find(const QString &ACaption) const
{
    const QString want = stripAccel(ACaption);
    for (TMenuItem *i : items_)
        if (stripAccel(i->caption_).compare(want, Qt::CaseInsensitive) == 0)
            return i;
    return nullptr;
}

TMenuItem *TMenuItem::FindShortCut(TShortCut sc) const
{
    // Zero means no shortcut, so without this check the first item lacking one would match.
    if (sc == 0)
        return nullptr;
    if (shortCut_ == sc)
        return const_cast<TMenuItem *>(this);
    for (TMenuItem *i : items_)
        if (TMenuItem *f = i->FindShortCut(sc))
            return f;
    return nullptr;
}

TMenu *TMenuItem::GetParentMenu() const
{
    const TMenuItem *i = this;
    while (i->parent_)
        i = i->parent_;
    return i->menu_;
}

void TMenuItem::Click()
{
    if (!enabled_)
        return;
    // The mark changes before OnClick, so the handler sees the new state.
    if (autoCheck_)
        SetChecked(!checked_);
    const TCommandInHand command;
    if (OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------------------------

TMenu::TMenu(TComponent *AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr))
{
    items_->menu_ = this;
}

TMenu::~TMenu()
{
    delete items_;
}

void TMenu::setContainer(QWidget *w)
{
    // Not owned by the item. It must be set before the first insert, or Container would build a
    // separate QMenu for the root.
    items_->container_ = w;
}

static void openSubmenu(TMainMenu *Menu, const std::vector<TMenuItem *> &Chain)
{
    // The bar's menu down, each menu of the way shown in turn, the last one's first entry
    // picked for the arrows.
    if (Chain.empty())
        return;
    Menu->MenuBar()->setActiveAction(Chain.front()->Action());
    for (size_t k = 1; k < Chain.size(); ++k)
        if (QMenu *menu = Chain[k - 1]->Action()->menu())
            menu->setActiveAction(Chain[k]->Action());
    if (QMenu *menu = Chain.back()->Action()->menu())
        for (QAction *a : menu->actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                menu->setActiveAction(a);
                break;
            }
}

// Every item of this shortcut, in menu order.
static void collectShortCut(TMenuItem *Item, TShortCut sc, std::vector<TMenuItem *> &Found)
{
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem *sub = Item->Items(i);
        if (sub->ShortCut() == sc)
            Found.push_back(sub);
        collectShortCut(sub, sc, Found);
    }
}

bool TMenu::IsShortCut(Word Key, TShiftState Shift)
{
    const TShortCut sc = ::ShortCut(Key, Shift * TShiftState{ssShift, ssCtrl, ssAlt});
    if (sc == 0)
        return false;
    // Two items may share a shortcut when no more than one of them can be reached at a time:
    // the first that can is the one.
    std::vector<TMenuItem *> found;
    collectShortCut(items_, sc, found);
    for (TMenuItem *item : found) {
        // The item and every parent must be reachable; parents hear the click first, as when
        // the user opens them, so that they can update their sub-items.
        std::vector<TMenuItem *> chain;
        // Built from the item up, with the root left out, so File, Export, PDF come in the order
        // in which a user would open them.
        for (TMenuItem *i = item; i && i != items_; i = i->Parent())
            chain.insert(chain.begin(), i);
        // Checked before any click, so that no parent's OnClick runs for an item that is out of
        // reach from the start.
        if (std::any_of(chain.begin(), chain.end(), [](TMenuItem *i) { return !i->Enabled() || !i->Visible(); }))
            continue;
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            chain[k]->Click();
            // A parent's OnClick may have disabled or hidden the next one. The search then ends,
            // without trying another item of the same shortcut.
            if (!chain[k + 1]->Enabled() || !chain[k + 1]->Visible())
                return false;
        }
        item->Click();
        // An item that holds a submenu opens it, as a click on it does.
        if (auto *bar = dynamic_cast<TMainMenu *>(this); bar && item->Count() > 0)
            openSubmenu(bar, chain);
        return true;
    }
    return false;
}

TMainMenu::TMainMenu(TComponent *AOwner) : TMenu(AOwner), bar_(new QMenuBar)
{
    bar_->setNativeMenuBar(false);
    bar_->setAccessibleName(QStringLiteral("Menu bar"));
    setContainer(bar_);
}

QMenuBar *TMainMenu::MenuBar() const { return bar_.data(); }

// The first '&' that is not doubled marks the letter: in "R&&D &Tools" the pair is stepped over
// and T matches. When items share a letter, the first visible and enabled one wins.
TMenuItem *TMainMenu::LetterItem(Word Key) const
{
    const QChar key = QChar(char16_t(Key)).toUpper();
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem *item = Items()->Items(i);
        if (!item->Visible() || !item->Enabled())
            continue;
        const QString &caption = item->Caption();
        // "&&" is a plain ampersand.
        for (qsizetype k = 0; k + 1 < caption.size(); ++k)
            if (caption[k] == QLatin1Char('&')) {
                if (caption[k + 1] != QLatin1Char('&')) {
                    if (caption[k + 1].toUpper() == key)
                        return item;
                    break;
                }
                ++k;
            }
    }
    return nullptr;
}

bool TMainMenu::OpenLetter(Word Key)
{
    TMenuItem *item = LetterItem(Key);
    if (!item)
        return false;
    // Without sub-items there is nothing to open, so the letter acts as a click.
    if (item->Count() == 0) {
        item->Click();
        return true;
    }
    // As the bar's own letter opens it.
    openSubmenu(this, {item});
    return true;
}

TMainMenu::~TMainMenu()
{
    // The items' actions go first; then the bar, unless its form already took it down.
    Items()->Clear();
    delete bar_.data();
}

TPopupMenu::TPopupMenu(TComponent *AOwner) : TMenu(AOwner), menu_(std::make_unique<QMenu>())
{
    setContainer(menu_.get());
}

TPopupMenu::~TPopupMenu()
{
    // Done while menu_ still lives, as deleting an item takes its action out of that widget. When
    // ~TMenu later deletes the root, the widget is gone, but with no items left it is not touched.
    Items()->Clear();
}

void TPopupMenu::Popup(int X, int Y)
{
    // Called first, so that items changed by the handler count in the width measured below.
    if (OnPopup)
        OnPopup(this);
    QPoint p(X, Y);
    const int w = menu_->sizeHint().width();
    // X is the edge or middle the menu is lined up with: for X 500 and width 120, paRight starts
    // it at 380 and paCenter at 440.
    if (alignment_ == paRight)
        p.rx() -= w;
    else if (alignment_ == paCenter)
        p.rx() -= w / 2;
    menu_->popup(p);
}
