/*
 * Wraps Qt widgets as the framework's standard controls: buttons, labels, edits, memos, combo and
 * list boxes, scroll bars. A constructor hands a new widget to the base class, and later methods
 * reach it by casting Widget(), so text, selection and items mostly live in the widget itself.
 * User input comes in as Qt signals, runs inside SafeCall and ends in overridable methods such as
 * Click or Change. Setters write to the widget under guard flags where its signals would otherwise
 * be taken for user input. Window messages go through Dispatch and DefaultHandler, while the
 * TStrings classes present the widgets' items or text blocks as line lists. A memo's text and a
 * list box's filling can be put off while the control is hidden, so code that reads them has to
 * take in the pending content first.
 */
#include "framework/controls/StdCtrls.h"
#include "framework/controls/EditBalloon.h"
#include "framework/controls/Forms.h"
#include "framework/controls/TextEditors.h"
#include "framework/rtl/SysUtils.h"
#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShowEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// Removes the marks that make a letter a hotkey. A mark followed by another character is skipped
// and that character is copied unseen, so "Save &As" gives "Save As" and "A && B" gives "A & B".
QString StripHotkey(const QString &Caption)
{
    QString r;
    for (int i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == QLatin1Char('&') && i + 1 < Caption.size())
            ++i;
        else if (Caption[i] == QLatin1Char('&'))
            continue;
        r += Caption[i];
    }
    return r;
}

namespace {

// Being noreturn, it lets the range checks below fall through to the item access without a return
// of their own.
[[noreturn]] void listIndexError(int Index)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Gives the horizontal part only; callers that need a vertical alignment combine it with this one.
// Any value other than right or centre counts as left.
Qt::Alignment qtAlign(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Buttons

TButtonControl::TButtonControl(TComponent *AOwner, QAbstractButton *AButton) : TWinControl(AOwner, AButton)
{
    // Their clicks come from the widget's own signal.
    SetControlStyle(ControlStyle() - csClickEvents);
    SetTabStop(true);
}

// The cast is sound because the constructor accepts nothing but a QAbstractButton as the widget.
QAbstractButton *TButtonControl::Button() const { return static_cast<QAbstractButton *>(Widget()); }

QString TButtonControl::GetText() const { return Button()->text(); }

void TButtonControl::ApplyText(const QString &v) { Button()->setText(v); }

namespace {
// The dotted rectangle that marks the focus, drawn by the controls whose style may draw none.
void DrawFocusMark(QPaintDevice *Device, const QRect &R, const QColor &Color)
{
    // The painter lives only for this call. Callers paint their base class first, so its painter
    // has finished on the device and the mark lands on top.
    QPainter p(Device);
    QPen pen(Color);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.drawRect(R);
}

// A button that marks the focus inside its face, as the desktop's buttons do: a default button
// looks the same focused or not.
class TFocusMarkButton : public QPushButton
{
protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPushButton::paintEvent(e);
        // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and
        // height, hence 5 against 4. On a face 75 wide the line runs from x 4 to x 70, which
        // leaves 4 pixels free on either side.
        if (hasFocus())
            DrawFocusMark(this, rect().adjusted(4, 4, -5, -5), palette().color(QPalette::ButtonText));
    }
};
} // namespace

TButton::TButton(TComponent *AOwner) : TButtonControl(AOwner, new TFocusMarkButton) { init(); }

TButton::TButton(TComponent *AOwner, QPushButton *AButton) : TButtonControl(AOwner, AButton) { init(); }

// Shared by both constructors, so that a button made around a caller's QPushButton gets the same
// size and click wiring as the plain one.
void TButton::init()
{
    SetBounds(0, 0, 75, 25);
    QObject::connect(Button(), &QAbstractButton::clicked, SignalContext(), [this](bool) { SafeCall(this, [this] { Click(); }); });
}

void TButton::SetDefault(bool v)
{
    default_ = v;
    static_cast<QPushButton *>(Button())->setDefault(v);
}

// Reached from the widget's clicked signal and from the dialog keys in Dispatch, so both ways of
// pressing the button have the same effect.
void TButton::Click()
{
    // The form gets the modal result before the base Click runs, so whatever that sets off finds
    // the result already in place.
    if (TCustomForm *f = GetParentForm())
        f->SetModalResult(modalResult_);
    TButtonControl::Click();
}

LRESULT TButton::GetDlgCode() const
{
    return 0;
}

// Decides whether Enter belongs to this button. With OK as the default and the focus in an edit,
// OK answers; once the focus moves to Cancel, Cancel answers and OK stands back, since the active
// control is then a focused TButton.
bool TButton::isActive() const
{
    // The focused button takes Enter; otherwise the default button does.
    if (Focused())
        return true;
    if (!default_)
        return false;
    TCustomForm *f = GetParentForm();
    return !(f && f->ActiveControl() && dynamic_cast<TButton *>(f->ActiveControl()) && f->ActiveControl()->Focused());
}

void TButton::Dispatch(TMessage &Message)
{
    // A dialog key is answered here and never passed to the base class. Result stays as it came
    // unless the button takes the key, which lets the sender try another control.
    if (Message.Msg == CM_DIALOGKEY) {
        const Word key = Message.CharCode();
        // Only Shift, Ctrl and Alt count as modifiers. Anything else in the state is masked out
        // and cannot keep a plain Enter or Esc from working.
        const TShiftState shift = GetShiftState() * TShiftState{ssShift, ssCtrl, ssAlt};
        if (((key == VK_RETURN && isActive()) || (key == VK_ESCAPE && cancel_)) && shift.Empty() && CanFocus()) {
            Click();
            Message.Result = 1;
        }
        return;
    }
    TButtonControl::Dispatch(Message);
}

TCheckBox::TCheckBox(TComponent *AOwner) : TButtonControl(AOwner, new QCheckBox)
{
    SetBounds(0, 0, 97, 17);
    auto *cb = static_cast<QCheckBox *>(Button());
    // Runs when the user ticks the box. The widget already shows the new state by then, so
    // SetState has only to record it and raise the click; changes made by SetState itself are
    // stopped by syncing_.
    QObject::connect(cb, &QCheckBox::stateChanged, SignalContext(), [this, cb](int) {
        if (syncing_)
            return;
        const Qt::CheckState s = cb->checkState();
        SafeCall(this, [this, s] { SetState(s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked); });
    });
}

// The single way for the state to change, from code or from the user, and it raises Click once for
// a real change. Setting the present state again does nothing.
void TCheckBox::SetState(TCheckBoxState v)
{
    if (v == cbGrayed && !allowGrayed_ && state_ == cbGrayed)
        return;
    if (v == state_)
        return;
    state_ = v;
    auto *cb = static_cast<QCheckBox *>(Button());
    // setCheckState emits stateChanged at once. Without the flag the handler would come back in
    // here during the update.
    syncing_ = true;
    if (v == cbGrayed)
        cb->setTristate(true);
    cb->setCheckState(v == cbChecked ? Qt::Checked : v == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    syncing_ = false;
    Click();
}

void TCheckBox::SetAllowGrayed(bool v)
{
    allowGrayed_ = v;
    // A box that is grayed now keeps its third state in the widget even when graying is no longer
    // allowed, so the shown state still matches state_.
    static_cast<QCheckBox *>(Button())->setTristate(v || state_ == cbGrayed);
}

void TCheckBox::SetAlignment(TLeftRight v)
{
    alignment_ = v;
    // Right-to-left layout puts the text on the left of the box, which is what taLeft asks for.
    Button()->setLayoutDirection(v == taLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

TRadioButton::TRadioButton(TComponent *AOwner) : TButtonControl(AOwner, new QRadioButton)
{
    SetBounds(0, 0, 113, 17);
    QObject::connect(Button(), &QAbstractButton::toggled, SignalContext(), [this](bool on) {
        if (syncing_)
            return;
        SafeCall(this, [this, on] { SetChecked(on); });
    });
}

// Keeps one choice among the radio buttons of a parent. Checking a button unchecks its siblings
// and then raises Click; unchecking one is silent, so a change of choice gives one click, from the
// newly chosen button.
void TRadioButton::SetChecked(bool v)
{
    if (v == checked_)
        return;
    // Recorded before the widget is touched, so a nested call with the same value ends at the test
    // above.
    checked_ = v;
    syncing_ = true;
    Button()->setChecked(v);
    syncing_ = false;
    if (!v)
        return;
    // The group is made of the radio buttons that are direct children of the same parent. The
    // siblings are cleared before Click, so a handler sees a single checked button.
    if (TWinControl *p = Parent())
        for (int i = 0; i < p->ControlCount(); ++i)
            if (auto *r = dynamic_cast<TRadioButton *>(p->Controls(i)); r && r != this)
                r->SetChecked(false);
    Click();
}

// Arrow keys move the choice within the group. Other keys, and arrows with Ctrl or Alt, get the
// default handling, as does a button without a parent.
void TRadioButton::WMKeyDown(TMessage &Message)
{
    if (DoKeyDown(Message))
        return;
    const Word key = Message.CharCode();
    const TShiftState shift = GetShiftState();
    const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
    TWinControl *p = Parent();
    if (!arrow || !p || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) {
        DefaultHandler(Message);
        return;
    }
    // The next (or previous) button that can take the focus, round the group; the focus moves
    // to it and the choice follows, as a click makes it.
    std::vector<TRadioButton *> group;
    // This button is always put in, even if it cannot take the focus, so the search below is sure
    // to find it.
    for (int i = 0; i < p->ControlCount(); ++i)
        if (auto *r = dynamic_cast<TRadioButton *>(p->Controls(i)); r && (r == this || r->CanFocus()))
            group.push_back(r);
    const auto self = std::find(group.begin(), group.end(), this) - group.begin();
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    // With no other button to go to, the key is used up and nothing changes.
    if (n < 2)
        return;
    const bool forward = key == VK_RIGHT || key == VK_DOWN;
    // Stepping back adds n - 1 rather than subtracting 1, which keeps the left side of the
    // remainder from going negative. In a group of three, going back from index 0 gives (0 + 2) %
    // 3 = 2, the last button.
    TRadioButton *next = group[static_cast<size_t>((self + (forward ? 1 : n - 1)) % n)];
    // Focus goes first, so the Click raised by SetChecked runs with the new button already
    // focused.
    next->SetFocus();
    next->SetChecked(true);
}

void TRadioButton::SetAlignment(TLeftRight v)
{
    alignment_ = v;
    Button()->setLayoutDirection(v == taLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent *AOwner) : TGraphicControl(AOwner, new QLabel)
{
    selfPainted_ = false;
    SetParentColor(true);
    SetBounds(0, 0, 65, 13);
    refresh();
}

QLabel *TLabel::label() const { return static_cast<QLabel *>(Widget()); }

// Carries the label's fields over to the widget in one go. The setters and the text, font and
// focus-control changes end here, so a new property that affects the look has to be applied here
// too.
void TLabel::refresh()
{
    QLabel *l = label();
    const QString caption = Caption();
    // QLabel treats "&" as a hotkey mark only while it has a buddy, and otherwise draws it as it
    // is. So the caption goes in with its marks when there is a control to name, and with the
    // marks taken out when there is none.
    if (focusControl_ && showAccelChar_) {
        l->setText(caption);
        l->setBuddy(focusControl_->Widget());
        // A reader reads the label as shown, also where it names its control: Qt's name would
        // keep a mark that marks no letter ("Columns&").
        l->setAccessibleName(StripHotkey(caption));
        namedAsShown_ = true;
    } else {
        l->setBuddy(nullptr);
        l->setText(showAccelChar_ ? StripHotkey(caption) : caption);
        // The accessible name is cleared only if this method had set it, so a name given by other
        // code survives.
        if (namedAsShown_)
            l->setAccessibleName(QString());
        namedAsShown_ = false;
    }
    // Plain text keeps a caption that contains something like "<b>" from being read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wordWrap_);
    const Qt::Alignment v = layout_ == tlCenter ? Qt::AlignVCenter : layout_ == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    l->setAlignment(qtAlign(alignment_) | v);
    l->setAutoFillBackground(!transparent_);
    if (autoSize_) {
        // A wrapped label keeps its width and only its height follows the text. An unwrapped one
        // takes both from the size hint and keeps its top left corner, whatever the alignment. The
        // lower bound of 1 holds for both the width asked about and the height set.
        if (wordWrap_)
            SetHeight(std::max(l->heightForWidth(std::max(Width(), 1)), 1));
        else {
            const QSize s = l->sizeHint();
            SetBounds(Left(), Top(), s.width(), s.height());
        }
    }
}

void TLabel::ApplyText(const QString &v)
{
    // The caption must be stored first, because refresh reads it back through Caption().
    SetTextRaw(v);
    refresh();
}

void TLabel::ApplyFont()
{
    // The font goes to the widget before refresh, since automatic sizing measures the text with
    // it.
    TGraphicControl::ApplyFont();
    refresh();
}

void TLabel::SetAutoSize(bool v) { autoSize_ = v; refresh(); }
void TLabel::SetAlignment(TAlignment v) { alignment_ = v; refresh(); }
void TLabel::SetLayout(TTextLayout v) { layout_ = v; refresh(); }
void TLabel::SetWordWrap(bool v) { wordWrap_ = v; refresh(); }
void TLabel::SetTransparent(bool v) { transparent_ = v; refresh(); }
void TLabel::SetShowAccelChar(bool v) { showAccelChar_ = v; refresh(); }

// Asks the new control to announce its removal and withdraws the request from the old one, so that
// Notification can drop the pointer in time.
void TLabel::SetFocusControl(TWinControl *v)
{
    if (focusControl_)
        focusControl_->RemoveFreeNotification(this);
    focusControl_ = v;
    if (v)
        v->FreeNotification(this);
    refresh();
}

void TLabel::Notification(TComponent *AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == focusControl_) {
        // Cleared before refresh, which would otherwise reach into the control being removed to
        // set the buddy. A label that is itself being destroyed leaves its widget alone.
        focusControl_ = nullptr;
        if (!IsDestroying())
            refresh();
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent *AOwner, QLineEdit *AEdit) : TWinControl(AOwner, AEdit ? AEdit : new QLineEdit)
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
    // Like the platform's edit control it takes no dropped text: what reaches the text comes by
    // typing or through the cut and paste messages.
    edit()->setAcceptDrops(false);
    // Handles changes made by typing and by code alike. The case conversion comes first, so the
    // parent and then OnChange see the converted text.
    QObject::connect(edit(), &QLineEdit::textChanged, SignalContext(), [this](const QString &) {
        if (converting_)
            return;
        SafeCall(this, [this] {
            if (charCase_ != ecNormal) {
                QLineEdit *e = edit();
                const QString t = e->text();
                const QString c = charCase_ == ecUpperCase ? t.toUpper() : t.toLower();
                if (c != t) {
                    // setText moves the cursor to the end, so its place is kept and put back;
                    // otherwise typing in the middle of a word would jump to the end after a
                    // converted letter.
                    const int pos = e->cursorPosition();
                    // The inner setText emits textChanged again. The flag drops that second
                    // signal, so one edit gives one Change.
                    converting_ = true;
                    e->setText(c);
                    e->setCursorPosition(pos);
                    converting_ = false;
                }
            }
            NotifyParentOfChange(this);
            Change();
        });
    });
}

QLineEdit *TCustomEdit::edit() const { return static_cast<QLineEdit *>(Widget()); }

QString TCustomEdit::GetText() const { return edit()->text(); }

void TCustomEdit::ApplyText(const QString &v)
{
    // Setting the text emits textChanged, so Change runs for text set by code as well. The
    // modified flag is cleared afterwards and is off when this returns, even if a handler had set
    // it.
    edit()->setText(v);
    edit()->setModified(false);
}

int TCustomEdit::ColorRole() const { return QPalette::Base; }

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::DoEnter()
{
    // The selection is made before the base class handles the entry, so what that runs can still
    // change it.
    if (autoSelect_)
        edit()->selectAll();
    TWinControl::DoEnter();
}

// Translates between 0, meaning no limit, and the 32767 the widget holds in that case.
// SetMaxLength(0) stores 32767 and this reads it back as 0; a limit of 20 passes through
// unchanged.
int TCustomEdit::MaxLength() const
{
    const int m = edit()->maxLength();
    return m >= 32767 ? 0 : m;
}

void TCustomEdit::SetMaxLength(int v) { edit()->setMaxLength(v <= 0 ? 32767 : v); }
bool TCustomEdit::ReadOnly() const { return edit()->isReadOnly(); }
// Sent as a message rather than set directly, so the property and an EM_SETREADONLY from elsewhere
// take the same path through DefaultHandler.
void TCustomEdit::SetReadOnly(bool v) { Perform(EM_SETREADONLY, v ? 1 : 0); }

void TCustomEdit::SetPasswordChar(QChar v)
{
    passwordChar_ = v;
    // Only whether the character is null matters to the widget: null shows the text, and any other
    // value switches to the password display, whose mask character comes from the style.
    edit()->setEchoMode(v.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

// Converts the text already present; later input is converted by the textChanged handler. Going
// back to ecNormal leaves the text as it is, since the original case is not kept.
void TCustomEdit::SetCharCase(TEditCharCase v)
{
    charCase_ = v;
    if (v == ecUpperCase)
        SetText(Text().toUpper());
    else if (v == ecLowerCase)
        SetText(Text().toLower());
}

bool TCustomEdit::Modified() const { return edit()->isModified(); }
void TCustomEdit::SetModified(bool v) { edit()->setModified(v); }

int TCustomEdit::SelStart() const
{
    const QLineEdit *e = edit();
    // With a selection the cursor may stand at either end of it, so the start is asked for;
    // without one the cursor position is the answer.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TCustomEdit::SetSelStart(int v)
{
    edit()->setCursorPosition(std::clamp(v, 0, static_cast<int>(edit()->text().size())));
}

int TCustomEdit::SelLength() const { return edit()->hasSelectedText() ? edit()->selectionLength() : 0; }

void TCustomEdit::SetSelLength(int v)
{
    const int start = SelStart();
    // Cuts the length off at the end of the text: with 10 characters and a start of 7, asking for
    // 5 selects 3. A negative length selects nothing.
    const int len = std::clamp(v, 0, static_cast<int>(edit()->text().size()) - start);
    edit()->setSelection(start, len);
}

QString TCustomEdit::SelText() const { return edit()->selectedText(); }

void TCustomEdit::SetSelText(const QString &v)
{
    // insert replaces the selected text, or puts v in at the cursor when nothing is selected.
    edit()->insert(v);
}

void TCustomEdit::SelectAll() { edit()->selectAll(); }
void TCustomEdit::ClearSelection() { edit()->del(); }
void TCustomEdit::Clear() { SetText(QString()); }
bool TCustomEdit::CanUndo() const { return edit()->isUndoAvailable(); }
void TCustomEdit::Undo() { edit()->undo(); }
void TCustomEdit::CopyToClipboard() { edit()->copy(); }
void TCustomEdit::CutToClipboard() { edit()->cut(); }
void TCustomEdit::PasteFromClipboard() { edit()->paste(); }

void TCustomEdit::SetBorderStyle(TBorderStyle v)
{
    // An edit knows only with or without a frame, so any style other than bsNone counts as
    // bsSingle before the comparison.
    v = v == bsNone ? bsNone : bsSingle;
    if (v == borderStyle_)
        return;
    borderStyle_ = v;
    edit()->setFrame(v != bsNone);
    // A new frame changes the area the text is laid out in, so a formatting rectangle set for the
    // old area is given up.
    hasFormatRect_ = false;
    applyFormatRect();
    Perform(CM_BORDERCHANGED);
}

void TCustomEdit::SetAlignment(TAlignment v)
{
    alignment_ = v;
    // The widget holds both directions of alignment in one value, and the vertical one depends on
    // the formatting rectangle, so the two are set together there.
    applyFormatRect();
}

namespace {

// Where the line edit lays out its text before any text margins: the style's contents
// rectangle less the edit's own horizontal margin.
QRect lineEditTextRect(QLineEdit *e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    constexpr int horizontalMargin = 2;
    return r.adjusted(horizontalMargin, 0, -horizontalMargin, 0);
}

}  // namespace

// Emulates a formatting rectangle with text margins, the distance from the normal text area to the
// rectangle on each side. It has to run again whenever the rectangle, the frame, the size or the
// alignment changes.
void TCustomEdit::applyFormatRect()
{
    QLineEdit *e = edit();
    // Text in a formatting rectangle starts at its top, as in the platform's edit.
    e->setAlignment(qtAlign(alignment_) | (hasFormatRect_ ? Qt::AlignTop : Qt::AlignVCenter));
    if (!hasFormatRect_) {
        e->setTextMargins(0, 0, 0, 0);
        return;
    }
    // QRect::right() and bottom() name the last pixel inside, while TRect ends one past it, hence
    // the + 1 below. If the text area spans 4 to 117 and the rectangle 10 to 100, the left margin
    // is 10 - 4 = 6 and the right one 117 - 100 = 17. A rectangle reaching outside the area gives
    // 0, not a negative margin.
    const QRect r = lineEditTextRect(e);
    const TRect &f = formatRect_;
    e->setTextMargins(std::max(0, f.Left - r.left()), std::max(0, f.Top - r.top()),
                      std::max(0, r.right() + 1 - f.Right), std::max(0, r.bottom() + 1 - f.Bottom));
}

// Builds the standard menu only when the control has no PopupMenu of its own. Other events, and
// context menus with one assigned, go to the base class.
bool TCustomEdit::QtEvent(QEvent *e)
{
    if (e->type() != QEvent::ContextMenu || PopupMenu())
        return TWinControl::QtEvent(e);
    // The platform edit's own menu; its commands are messages to the control.
    QLineEdit *line = edit();
    const bool readOnly = line->isReadOnly();
    const bool selected = line->hasSelectedText();
    // Text shown as a password may be neither cut nor copied from the menu.
    const bool hidden = line->echoMode() != QLineEdit::Normal;
    auto *menu = new QMenu(line);
    // popup() returns at once while the menu is still open, so the menu must delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Adds one command. A message of 0 stands for Select All, which is called directly; the others
    // are performed on the control, so a derived class that handles the message also governs the
    // menu. Enabled states are those of the moment the menu opens.
    auto add = [this, menu](const QString &text, bool enabled, UINT msg) {
        QAction *a = menu->addAction(text);
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, SignalContext(), [this, msg] {
            SafeCall(this, [this, msg] {
                if (msg)
                    Perform(msg);
                else
                    SelectAll();
            });
        });
    };
    add(QStringLiteral("&Undo"), line->isUndoAvailable() && !readOnly, WM_UNDO);
    menu->addSeparator();
    add(QStringLiteral("Cu&t"), selected && !readOnly && !hidden, WM_CUT);
    add(QStringLiteral("&Copy"), selected && !hidden, WM_COPY);
    add(QStringLiteral("&Paste"), !readOnly && !QGuiApplication::clipboard()->text().isEmpty(), WM_PASTE);
    add(QStringLiteral("&Delete"), selected && !readOnly, WM_CLEAR);
    menu->addSeparator();
    add(QStringLiteral("Select &All"), !line->text().isEmpty() && line->selectedText() != line->text(), 0);
    menu->popup(static_cast<QContextMenuEvent *>(e)->globalPos());
    return true;
}

void TCustomEdit::DefaultHandler(TMessage &Message)
{
    // Balloon messages get the first look. One handled there must not reach the edit's own cases.
    if (EditBalloonMessage(this, Message))
        return;
    QLineEdit *e = edit();
    switch (Message.Msg) {
    // A read-only edit only copies.
    case WM_CUT:
        if (e->isReadOnly())
            e->copy();
        else
            e->cut();
        break;
    case WM_COPY: e->copy(); break;
    case WM_PASTE:
        if (!e->isReadOnly())
            e->paste();
        break;
    case WM_CLEAR:
        if (!e->isReadOnly())
            e->del();
        break;
    case WM_UNDO:
        if (!e->isReadOnly())
            e->undo();
        break;
    case WM_SIZE:
        // A formatting rectangle does not outlive a change of size; the text goes back to the full
        // area until a new one is set.
        hasFormatRect_ = false;
        applyFormatRect();
        TWinControl::DefaultHandler(Message);
        break;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // A null pointer in LParam takes the rectangle away again. Otherwise it is copied, so the
        // sender's TRect is needed only during the call.
        hasFormatRect_ = Message.LParam != 0;
        if (hasFormatRect_)
            formatRect_ = *reinterpret_cast<const TRect *>(Message.LParam);
        applyFormatRect();
        break;
    case EM_GETRECT:
        // Answers with the rectangle last set, or with the full text area when there is none. A
        // null LParam is ignored.
        if (Message.LParam) {
            const QRect r = lineEditTextRect(edit());
            *reinterpret_cast<TRect *>(Message.LParam) =
                hasFormatRect_ ? formatRect_ : Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        }
        break;
    case WM_KEYDOWN: {
        // Shift+Insert, Ctrl+Insert and Shift+Delete, and below Ctrl+V, Ctrl+C and Ctrl+X,
        // become the clipboard messages, which a derived edit may refuse.
        const TShiftState shift = GetShiftState() * TShiftState{ssShift, ssCtrl, ssAlt};
        const Word key = Message.CharCode();
        UINT msg = 0;
        // The modifiers must match exactly: Ctrl+Shift+Insert is neither a paste nor a copy and
        // goes on to the default handling.
        if (key == VK_INSERT && shift == TShiftState{ssShift})
            msg = WM_PASTE;
        else if (key == VK_INSERT && shift == TShiftState{ssCtrl})
            msg = WM_COPY;
        else if (key == VK_DELETE && shift == TShiftState{ssShift})
            msg = WM_CUT;
        if (msg)
            Perform(msg);
        else
            TWinControl::DefaultHandler(Message);
        break;
    }
    case WM_CHAR: {
        const Word ch = Message.CharCode();
        // Ctrl with a letter arrives as the letter's place in the alphabet: V is the 22nd letter,
        // so 22 pastes, 3 copies, 24 cuts and 26 undoes. Other characters are typed as usual.
        const UINT msg = ch == 22 ? WM_PASTE : ch == 3 ? WM_COPY : ch == 24 ? WM_CUT : ch == 26 ? WM_UNDO : 0;
        if (msg)
            Perform(msg);
        else
            TWinControl::DefaultHandler(Message);
        break;
    }
    case EM_SETREADONLY: edit()->setReadOnly(Message.WParam != 0); Message.Result = 1; break;
    case EM_CHARFROMPOS:
        // The position goes in the low word and the high word stays 0.
        Message.Result = LRESULT(edit()->cursorPositionAt(QPoint(Message.XPos(), Message.YPos())) & 0xFFFF);
        break;
    default: TWinControl::DefaultHandler(Message); break;
    }
}

// ---------------------------------------------------------------------------------------------
// TMemo and its lines

namespace {

// The memo's lines are the document's blocks; a trailing empty block is the end of the
// last line, not a line of its own.
class TMemoStrings : public TStrings
{
public:
    explicit TMemoStrings(TMemo *m) : memo_(m) {}

    // Every access goes through the memo's editor, which first takes in a text set while hidden.
    QPlainTextEdit *edit() const { return memo_->Editor(); }
    QTextDocument *doc() const { return edit()->document(); }
    bool trailingEmpty() const { return doc()->lastBlock().text().isEmpty(); }

    // "a" followed by a break and "b" makes two blocks and two lines. With another break at the
    // end there are three blocks, still two lines. An empty document has one empty block and so no
    // lines.
    int GetCount() const override
    {
        const int n = doc()->blockCount();
        return trailingEmpty() ? n - 1 : n;
    }
    QString Get(int Index) const override
    {
        if (Index < 0 || Index >= GetCount())
            listIndexError(Index);
        return doc()->findBlockByNumber(Index).text();
    }
    void Put(int Index, const QString &S) override
    {
        if (Index < 0 || Index >= GetCount())
            listIndexError(Index);
        QTextCursor c(doc()->findBlockByNumber(Index));
        // The selection stops before the block's end, so the break to the next line survives the
        // replacement.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(S);
    }
    void Insert(int Index, const QString &S) override
    {
        const int count = GetCount();
        if (Index < 0 || Index > count)
            listIndexError(Index);
        const QString line = LfLineBreaks(S);
        // In front of an existing line, or at the empty last block, the new text brings its own
        // break after it: inserting "b" at 1 into "a" plus a break gives two lines, both ended.
        // When the last line has no break, as in a bare "a", the other branch puts one before the
        // new text instead.
        if (Index < count || trailingEmpty()) {
            QTextCursor c(doc()->findBlockByNumber(Index));
            c.insertText(line + QLatin1Char('\n'));
        } else {
            QTextCursor c(doc());
            c.movePosition(QTextCursor::End);
            c.insertText(QLatin1Char('\n') + line);
        }
    }
    void Delete(int Index) override
    {
        const int count = GetCount();
        if (Index < 0 || Index >= count)
            listIndexError(Index);
        DeleteDocumentLine(doc(), Index);
    }
    // Goes to the memo and not through edit(), which would first lay out a pending text just to
    // throw it away.
    void Clear() override { memo_->Clear(); }
    void SetText(const QString &Value) override { memo_->SetLinesText(LfLineBreaks(Value)); }

protected:
    // Stops repainting while many lines change; the document itself is updated all the same.
    void SetUpdateState(bool Updating) override { edit()->setUpdatesEnabled(!Updating); }

private:
    TMemo *memo_;
};

// Takes in a text set while hidden just before it is first shown.
class TMemoEditor : public QPlainTextEdit
{
public:
    std::function<void()> BeforeShow;

protected:
    void showEvent(QShowEvent *e) override
    {
        // Called on every show, and before the base class handles the event. When no text is
        // pending the callback does nothing.
        if (BeforeShow)
            BeforeShow();
        QPlainTextEdit::showEvent(e);
    }
};

}  // namespace

TMemo::TMemo(TComponent *AOwner) : TWinControl(AOwner, new TMemoEditor)
{
    // Set while only the memo itself can reach the widget, so even the first show finds the
    // callback in place.
    static_cast<TMemoEditor *>(Widget())->BeforeShow = [this] { TakeInPendingText(); };
    lines_ = std::make_unique<TMemoStrings>(this);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
    SetWordWrap(true);
    SetScrollBars(ssNone);
    // Connected after the set-up calls above, so none of them is reported as a change.
    QObject::connect(Editor(), &QPlainTextEdit::textChanged, SignalContext(), [this] {
        SafeCall(this, [this] {
            NotifyParentOfChange(this);
            if (OnChange)
                OnChange(this);
        });
    });
}

TMemo::~TMemo() = default;

// The gateway for code that reads or changes the text. Using Widget() directly skips the pending
// text, which only TakeInPendingText, SetLinesText and Clear may do.
QPlainTextEdit *TMemo::Editor() const
{
    TakeInPendingText();
    return static_cast<QPlainTextEdit *>(Widget());
}

void TMemo::TakeInPendingText() const
{
    if (!hasPendingText_)
        return;
    // The flag is cleared before setPlainText because that emits textChanged, and a handler
    // reading the memo comes back here through Editor().
    hasPendingText_ = false;
    static_cast<QPlainTextEdit *>(Widget())->setPlainText(std::exchange(pendingText_, QString()));
}

// The text is expected with plain line feeds, as TMemoStrings::SetText passes it. A text put off
// here raises the widget's textChanged, and so the notice to the parent, only when it is taken in.
void TMemo::SetLinesText(const QString &v)
{
    // Laying out a long text (a summary listing a whole matrix) waits until the memo is shown or
    // read; with an OnChange handler the change is announced at once, as ever.
    auto *e = static_cast<QPlainTextEdit *>(Widget());
    if (!OnChange && !e->isVisible()) {
        pendingText_ = v;
        hasPendingText_ = true;
        return;
    }
    // An older pending text has to go, or the next call of Editor() would put it over the newer
    // one.
    hasPendingText_ = false;
    pendingText_.clear();
    e->setPlainText(v);
}

QString TMemo::GetText() const
{
    // Lines are given out with the platform's two-character break: "a" and "b" come back as
    // "a\r\nb". Offsets counted in this string are therefore larger than the document's by one for
    // each break before them.
    return Editor()->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void TMemo::ApplyText(const QString &v) { lines_->SetText(v); }

int TMemo::ColorRole() const { return QPalette::Base; }

LRESULT TMemo::GetDlgCode() const
{
    LRESULT r = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
    // Asking for all keys is what keeps Return in the memo rather than letting it press the
    // dialog's default button.
    if (wantReturns_)
        r |= DLGC_WANTALLKEYS;
    if (wantTabs_)
        r |= DLGC_WANTTAB;
    return r;
}

void TMemo::Dispatch(TMessage &Message)
{
    // The memo keeps Return but has no use for Esc: that goes on to the dialog's Cancel.
    if (Message.Msg == WM_GETDLGCODE && Message.WParam == VK_ESCAPE) {
        Message.Result = GetDlgCode() & ~DLGC_WANTALLKEYS;
        return;
    }
    TWinControl::Dispatch(Message);
}

void TMemo::SetScrollBars(TScrollStyle v)
{
    scrollBars_ = v;
    // The bars are either always there or never; they do not come and go with the length of the
    // text.
    Editor()->setHorizontalScrollBarPolicy(v == ssHorizontal || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Editor()->setVerticalScrollBarPolicy(v == ssVertical || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool v)
{
    wordWrap_ = v;
    Editor()->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TMemo::ReadOnly() const { return Editor()->isReadOnly(); }
void TMemo::SetReadOnly(bool v) { Editor()->setReadOnly(v); }

void TMemo::SetAlignment(TAlignment v)
{
    alignment_ = v;
    // Works on a copy of the present option and changes the alignment alone, so the other layout
    // settings in it are kept.
    QTextOption o = Editor()->document()->defaultTextOption();
    o.setAlignment(qtAlign(v));
    Editor()->document()->setDefaultTextOption(o);
}

bool TMemo::Modified() const { return Editor()->document()->isModified(); }
void TMemo::SetModified(bool v) { Editor()->document()->setModified(v); }

int TMemo::SelStart() const { return EditorSelStart(Editor()); }
void TMemo::SetSelStart(int v) { SetEditorSelStart(Editor(), v); }
int TMemo::SelLength() const { return EditorSelLength(Editor()); }
void TMemo::SetSelLength(int v) { SetEditorSelLength(Editor(), v); }
QString TMemo::SelText() const { return EditorSelText(Editor()); }

void TMemo::SetSelText(const QString &v)
{
    // Replaces the selection, or inserts at the cursor without one. Breaks are brought to the
    // single line feed the document uses.
    Editor()->textCursor().insertText(QString(v).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TMemo::SelectAll() { Editor()->selectAll(); }
void TMemo::Clear()
{
    // Drops a pending text as well, since it would otherwise reappear at the next access.
    hasPendingText_ = false;
    pendingText_.clear();
    static_cast<QPlainTextEdit *>(Widget())->clear();
}
void TMemo::CopyToClipboard() { Editor()->copy(); }
void TMemo::CutToClipboard() { Editor()->cut(); }
void TMemo::PasteFromClipboard() { Editor()->paste(); }

// ---------------------------------------------------------------------------------------------
// Group boxes

TCustomGroupBox::TCustomGroupBox(TComponent *AOwner) : TWinControl(AOwner, new QGroupBox)
{
    SetControlStyle(ControlStyle() + csAcceptsControls);
    SetBounds(0, 0, 185, 105);
}

QGroupBox *TCustomGroupBox::box() const { return static_cast<QGroupBox *>(Widget()); }

QString TCustomGroupBox::GetText() const { return box()->title(); }

void TCustomGroupBox::ApplyText(const QString &v) { box()->setTitle(v); }

void TCustomGroupBox::AdjustClientRect(TRect &Rect) const
{
    // Below the caption, inside the frame, as the style draws them.
    box()->ensurePolished();
    // The rectangle is narrowed in place: with a top margin of 18, a Top of 0 becomes 18, and the
    // right and bottom edges move inwards.
    const QMargins m = box()->contentsMargins();
    Rect.Top += m.top();
    Rect.Left += m.left();
    Rect.Right -= m.right();
    Rect.Bottom -= m.bottom();
}

// ---------------------------------------------------------------------------------------------
// Combo boxes and list boxes: their item lists are the widget's items.

namespace {

// A sorted combo or list box puts a new item after every item that sorts equal or before it.
int sortedInsertIndex(const TStrings &Items, const QString &S)
{
    int at = 0, end = Items.GetCount();
    while (at < end) {
        const int mid = at + (end - at) / 2;
        if (Items.Get(mid).compare(S, Qt::CaseInsensitive) <= 0)
            at = mid + 1;
        else
            end = mid;
    }
    return at;
}

}  // namespace

// Shows the combo's items as a string list and keeps no copy. Each item's object is held as a bare
// pointer in the item data, so removing an item does not free its object.
class TComboBoxStrings : public TStrings
{
public:
    explicit TComboBoxStrings(TComboBox *c) : owner_(c) {}
    QComboBox *combo() const { return owner_->Combo(); }
    int GetCount() const override { return combo()->count(); }
    QString Get(int Index) const override
    {
        check(Index);
        return combo()->itemText(Index);
    }
    TObject *GetObject(int Index) const override
    {
        check(Index);
        // The pointer is stored as void * made from a TObject *, and must come back through the
        // same type.
        return static_cast<TObject *>(combo()->itemData(Index).value<void *>());
    }
    void Put(int Index, const QString &S) override
    {
        check(Index);
        combo()->setItemText(Index, S);
    }
    void PutObject(int Index, TObject *AObject) override
    {
        check(Index);
        combo()->setItemData(Index, QVariant::fromValue(static_cast<void *>(AObject)));
    }
    int Add(const QString &S) override { return AddObject(S, nullptr); }
    // Returns the place the item really got, which in a sorted box need not be the end.
    int AddObject(const QString &S, TObject *AObject) override
    {
        const int at = owner_->Sorted() ? sortedInsertIndex(*this, S) : GetCount();
        InsertObject(at, S, AObject);
        return at;
    }
    void Insert(int Index, const QString &S) override { InsertObject(Index, S, nullptr); }
    void InsertObject(int Index, const QString &S, TObject *AObject) override
    {
        if (Index < 0 || Index > GetCount())
            listIndexError(Index);
        // Qt makes the first item of an empty combo current and writes it into the edit field. The
        // user's text is kept and put back, so filling the list does not alter it.
        const QString text = owner_->GetText();
        combo()->insertItem(Index, S, QVariant::fromValue(static_cast<void *>(AObject)));
        if (combo()->isEditable())
            combo()->setEditText(text);
    }
    void Delete(int Index) override
    {
        check(Index);
        combo()->removeItem(Index);
    }
    void Clear() override
    {
        // Emptying the list would empty the edit field too. Here only the items go;
        // TComboBox::Clear removes the text as well.
        const QString text = owner_->GetText();
        combo()->clear();
        if (combo()->isEditable())
            combo()->setEditText(text);
    }

private:
    void check(int Index) const
    {
        if (Index < 0 || Index >= GetCount())
            listIndexError(Index);
    }
    TComboBox *owner_;
};

namespace {

// Tells its control when the list opens and closes, as the platform's combo box notifies: the
// close comes from the list's window hiding, whichever way it was closed.
class TNotifyingComboBox : public QComboBox
{
public:
    void showPopup() override
    {
        // Sent before the list opens, so a handler can still fill or change the items that are
        // about to be shown.
        notify(CBN_DROPDOWN);
        QComboBox::showPopup();
        QWidget *popup = view()->window();
        // The filter is installed once on a given popup window, so a single close is not reported
        // again for each earlier opening.
        if (popup != this && popup != watched_) {
            popup->installEventFilter(this);
            watched_ = popup;
        }
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == watched_ && e->type() == QEvent::Hide)
            notify(CBN_CLOSEUP);
        // The hide event is only observed; it goes on to the base class.
        return QComboBox::eventFilter(o, e);
    }

private:
    void notify(Word code)
    {
        // The control found must have this very widget as its own, so that a surrounding control
        // is not notified in its place.
        if (auto *c = dynamic_cast<TComboBox *>(FindControlOfWidget(this)); c && c->Widget() == this)
            c->Notify(code);
    }
    QObject *watched_ = nullptr;
};

}  // namespace

// Follows the platform's route for a combo notification: first WM_COMMAND to the parent, then
// CN_COMMAND to the box itself, where CNCommand picks the handler. The code travels in the high
// word of WParam.
void TComboBox::Notify(Word Code)
{
    SafeCall(this, [this, Code] {
        const WPARAM wp = MakeWParam(0, Code);
        if (TWinControl *p = Parent()) {
            // The parent's handler may free the box.
            const QPointer<QWidget> alive = Widget();
            // After this call the box may be gone. The watching pointer is a local, so it can be
            // tested without touching the object, and it must be tested before IsDestroying().
            p->Perform(WM_COMMAND, wp, LPARAM(Handle()));
            if (!alive || IsDestroying())
                return;
        }
        Perform(CN_COMMAND, wp, 0);
    });
}

TComboBox::TComboBox(TComponent *AOwner) : TWinControl(AOwner, new TNotifyingComboBox)
{
    items_ = std::make_unique<TComboBoxStrings>(this);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
    Combo()->setInsertPolicy(QComboBox::NoInsert);
    SetStyle(csDropDown);
    SetDropDownCount(8);
    QObject::connect(Combo(), QOverload<int>::of(&QComboBox::activated), SignalContext(),
                     [this](int) { Notify(CBN_SELCHANGE); });
}

TComboBox::~TComboBox() = default;

QComboBox *TComboBox::Combo() const { return static_cast<QComboBox *>(Widget()); }

// Asks the style where it draws the arrow and turns the answer into a TRect, whose right and
// bottom edges lie one past the last pixel.
TRect TComboBox::StyleButtonRect() const
{
    QComboBox *c = Combo();
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    const QRect r = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, c);
    return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TComboBox::SetStyle(TComboBoxStyle v)
{
    style_ = v;
    const bool editable = v == csDropDown || v == csSimple;
    // A change between styles of the same kind, such as csDropDown and csSimple, keeps the line
    // edit and its connections.
    if (editable == Combo()->isEditable())
        return;
    // The current item is noted before the switch and set again after it, so changing the style
    // does not change the choice.
    const int index = Combo()->currentIndex();
    // Qt deletes the old line edit later, and a focus the combo gets meanwhile goes with it:
    // it goes now instead.
    QLineEdit *old = editable ? nullptr : Combo()->lineEdit();
    Combo()->setEditable(editable);
    delete old;
    Combo()->setCurrentIndex(index);
    if (editable) {
        // Each switch to an editable style makes a new line edit, which knows neither the length
        // limit nor the notification; both are set up again. textEdited reports typing only, so
        // text set by code sends no CBN_EDITCHANGE.
        Combo()->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
        QObject::connect(Combo()->lineEdit(), &QLineEdit::textEdited, SignalContext(),
                         [this](const QString &) { Notify(CBN_EDITCHANGE); });
    }
}

int TComboBox::ItemIndex() const
{
    const int i = Combo()->currentIndex();
    // An edited text that matches no item leaves no item selected.
    if (i >= 0 && Combo()->isEditable() && Combo()->currentText() != Combo()->itemText(i))
        return -1;
    return i;
}

void TComboBox::SetItemIndex(int v)
{
    // An index out of range counts as -1, no item. In an editable box that also empties the text,
    // which would otherwise stay behind.
    if (v < -1 || v >= Combo()->count())
        v = -1;
    Combo()->setCurrentIndex(v);
    if (v < 0 && Combo()->isEditable())
        Combo()->setEditText(QString());
}

QString TComboBox::GetText() const { return Combo()->currentText(); }

void TComboBox::ApplyText(const QString &v)
{
    if (Combo()->isEditable()) {
        Combo()->setEditText(v);
        // The match with an item must be exact, including case, so that typing "abc" does not
        // select an item "ABC". If several items are the same, the first one found is taken.
        const int i = Combo()->findText(v, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (i >= 0) {
            Combo()->setCurrentIndex(i);
        }
        // Choosing the item may have rewritten the field, so the wanted text is set once more.
        Combo()->setEditText(v);
    } else {
        // A list-only box can show only one of its items.
        const int i = Combo()->findText(v, Qt::MatchFixedString);
        // The search here ignores case. A text that matches no item leaves the present choice as
        // it was.
        if (i >= 0)
            Combo()->setCurrentIndex(i);
    }
}

int TComboBox::ColorRole() const { return QPalette::Base; }
int TComboBox::DropDownCount() const { return Combo()->maxVisibleItems(); }
void TComboBox::SetDropDownCount(int v) { Combo()->setMaxVisibleItems(std::max(v, 1)); }

void TComboBox::SetSorted(bool v)
{
    sorted_ = v;
    if (v)
        Combo()->model()->sort(0);
}

void TComboBox::SetMaxLength(int v)
{
    // Remembered even while the box is list-only, because SetStyle applies it to the line edit it
    // makes later.
    maxLength_ = v;
    if (Combo()->lineEdit())
        Combo()->lineEdit()->setMaxLength(v > 0 ? v : 32767);
}

bool TComboBox::DroppedDown() const { return Combo()->view()->isVisible(); }

void TComboBox::SetDroppedDown(bool v)
{
    // Asking for the state the list is already in does nothing, so no second notification is sent.
    if (v == DroppedDown())
        return;
    if (v)
        Combo()->showPopup();
    else
        Combo()->hidePopup();
}

void TComboBox::Dispatch(TMessage &Message)
{
    if (Message.Msg == CN_COMMAND)
        CNCommand(Message);
    else
        TWinControl::Dispatch(Message);
}

void TComboBox::CNCommand(TMessage &Message)
{
    switch (Message.WParamHi()) {
    case CBN_SELCHANGE:
        // A choice made by the user raises Click first and then Select, which passes on to Change
        // when no OnSelect is assigned.
        Click();
        Select();
        break;
    case CBN_EDITCHANGE: Change(); break;
    case CBN_DROPDOWN: DropDown(); break;
    case CBN_CLOSEUP: CloseUp(); break;
    default: break;
    }
}

void TComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TComboBox::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

void TComboBox::DefaultHandler(TMessage &Message)
{
    switch (Message.Msg) {
    case CB_SETDROPPEDWIDTH:
        // The list's window is the combo's popup container.
        Combo()->view()->window()->setMinimumWidth(std::max(0, int(Message.WParam)));
        // Answers with the width in effect, never less than the box itself: for a box 145 wide,
        // asking for 100 gives 145 and asking for 300 gives 300.
        Message.Result = std::max(Width(), Combo()->view()->window()->minimumWidth());
        break;
    case CB_GETDROPPEDWIDTH:
        Message.Result = std::max(Width(), Combo()->view()->window()->minimumWidth());
        break;
    case EM_CHARFROMPOS: {
        // The character of the edit field under a client point; -1 for a list-only box.
        QLineEdit *e = Combo()->lineEdit();
        // The point is given in the combo's coordinates, and the edit field lies inside it, so it
        // is converted before the lookup.
        const QPoint p = e ? e->mapFrom(Combo(), QPoint(Message.XPos(), Message.YPos())) : QPoint();
        Message.Result = e ? LRESULT(e->cursorPositionAt(p)) : LRESULT(-1);
        break;
    }
    default:
        TWinControl::DefaultHandler(Message);
        break;
    }
}

int TComboBox::SelStart() const
{
    QLineEdit *e = Combo()->lineEdit();
    return e ? (e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()) : 0;
}

void TComboBox::SetSelStart(int v)
{
    if (QLineEdit *e = Combo()->lineEdit())
        e->setCursorPosition(v);
}

int TComboBox::SelLength() const
{
    QLineEdit *e = Combo()->lineEdit();
    return e && e->hasSelectedText() ? e->selectionLength() : 0;
}

void TComboBox::SetSelLength(int v)
{
    if (QLineEdit *e = Combo()->lineEdit())
        e->setSelection(SelStart(), v);
}

void TComboBox::SelectAll()
{
    if (QLineEdit *e = Combo()->lineEdit())
        e->selectAll();
}

void TComboBox::Clear()
{
    // Clearing the items keeps the text of an editable box, so setting the index to -1 afterwards
    // is what empties it.
    items_->Clear();
    SetItemIndex(-1);
}

void TComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

void TComboBox::Select()
{
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

// Shows the list widget's items as a string list. Insertions and removals run under the owner's
// changing_ flag, because they can move the current row and the box would take that for a click.
// Objects are bare pointers in the item data and are not freed with the item.
class TListBoxStrings : public TStrings
{
public:
    explicit TListBoxStrings(TListBox *l) : owner_(l) {}
    QListWidget *list() const { return owner_->List(); }
    int GetCount() const override { return list()->count(); }
    QString Get(int Index) const override { return item(Index)->text(); }
    TObject *GetObject(int Index) const override
    {
        return static_cast<TObject *>(item(Index)->data(Qt::UserRole).value<void *>());
    }
    void Put(int Index, const QString &S) override { item(Index)->setText(S); }
    void PutObject(int Index, TObject *AObject) override
    {
        item(Index)->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(AObject)));
    }
    int Add(const QString &S) override { return AddObject(S, nullptr); }
    int AddObject(const QString &S, TObject *AObject) override
    {
        const int at = owner_->Sorted() ? sortedInsertIndex(*this, S) : GetCount();
        InsertObject(at, S, AObject);
        return at;
    }
    void Insert(int Index, const QString &S) override { InsertObject(Index, S, nullptr); }
    void InsertObject(int Index, const QString &S, TObject *AObject) override
    {
        if (Index < 0 || Index > GetCount())
            listIndexError(Index);
        auto *it = new QListWidgetItem(S);
        it->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(AObject)));
        owner_->changing_ = true;
        // From here on the list owns the item.
        list()->insertItem(Index, it);
        owner_->changing_ = false;
    }
    void Delete(int Index) override
    {
        // Called for its range check alone, which has to come before the list is changed.
        item(Index);
        owner_->changing_ = true;
        // takeItem hands the item over to the caller, so it must be deleted here.
        delete list()->takeItem(Index);
        owner_->changing_ = false;
    }
    void Clear() override
    {
        owner_->changing_ = true;
        list()->clear();
        owner_->changing_ = false;
    }

private:
    // The checked way to an item: it throws for a bad index, so its users need not test for null.
    QListWidgetItem *item(int Index) const
    {
        if (Index < 0 || Index >= GetCount())
            listIndexError(Index);
        return list()->item(Index);
    }
    TListBox *owner_;
};

namespace {
// A list that marks where the focus is: a dotted rectangle round the current item (round the
// whole list while it has none), drawn here since not every style draws one, and a selection
// colour alone looks the same focused or not.
class TFocusMarkList : public QListWidget
{
protected:
    void paintEvent(QPaintEvent *e) override
    {
        QListWidget::paintEvent(e);
        if (!hasFocus())
            return;
        QListWidgetItem *item = currentItem();
        QRect r = item ? visualItemRect(item) : viewport()->rect();
        if (r.isEmpty())
            return;
        // drawRect reaches one pixel past the width and height, so the rectangle shrinks by one to
        // keep the line inside the item.
        r.adjust(0, 0, -1, -1);
        // The list paints on its viewport, so the mark goes there too. Its colour follows the text
        // colour of the item, to stay visible on the selection.
        DrawFocusMark(viewport(), r, palette().color(item && item->isSelected() ? QPalette::HighlightedText : QPalette::Text));
    }
};
} // namespace

TListBox::TListBox(TComponent *AOwner) : TWinControl(AOwner, new TFocusMarkList)
{
    items_ = std::make_unique<TListBoxStrings>(this);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
    // Clicks come from the selection, double clicks from the list itself.
    SetControlStyle(ControlStyle() - csClickEvents);
    applySelectionMode();
    // Moving the current row, by mouse or keyboard, counts as a click. Changes made by code set
    // changing_ first and stay silent.
    QObject::connect(List(), &QListWidget::currentRowChanged, SignalContext(), [this](int) {
        if (!changing_)
            SafeCall(this, [this] { Click(); });
    });
    QObject::connect(List(), &QListWidget::itemDoubleClicked, SignalContext(), [this](QListWidgetItem *) {
        SafeCall(this, [this] { DblClick(); });
    });
}

TListBox::~TListBox() = default;

QListWidget *TListBox::List() const { return static_cast<QListWidget *>(Widget()); }

int TListBox::ColorRole() const { return QPalette::Base; }

void TListBox::applySelectionMode()
{
    // extendedSelect_ has an effect only together with multiSelect_; without it the list takes a
    // single selection.
    List()->setSelectionMode(!multiSelect_ ? QAbstractItemView::SingleSelection
                             : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::MultiSelection);
}

void TListBox::SetMultiSelect(bool v) { multiSelect_ = v; applySelectionMode(); }
void TListBox::SetExtendedSelect(bool v) { extendedSelect_ = v; applySelectionMode(); }

int TListBox::ItemIndex() const
{
    fillIfPending();
    return List()->currentRow();
}

void TListBox::SetItemIndex(int v)
{
    fillIfPending();
    if (v < -1 || v >= List()->count())
        v = -1;
    changing_ = true;
    if (v < 0) {
        List()->setCurrentRow(-1);
        if (!multiSelect_)
            List()->clearSelection();
    } else {
        // With multiple selection only the current row moves and the selected items stay. With
        // single selection the row becomes the selected one.
        List()->setCurrentRow(v, multiSelect_ ? QItemSelectionModel::Current : QItemSelectionModel::ClearAndSelect);
    }
    changing_ = false;
}

bool TListBox::Selected(int Index) const
{
    if (Index < 0 || Index >= List()->count())
        ListIndexError(Index);
    return List()->item(Index)->isSelected();
}

void TListBox::SetSelected(int Index, bool v)
{
    if (Index < 0 || Index >= List()->count())
        ListIndexError(Index);
    changing_ = true;
    // In a single-selection list the selected item is also made the current one, so that ItemIndex
    // agrees with it.
    if (!multiSelect_ && v)
        List()->setCurrentRow(Index);
    List()->item(Index)->setSelected(v);
    changing_ = false;
}

int TListBox::SelCount() const
{
    // -1 says that the question does not apply to a single-selection list.
    return multiSelect_ ? static_cast<int>(List()->selectedItems().size()) : -1;
}

void TListBox::SetSorted(bool v)
{
    sorted_ = v;
    if (v) {
        changing_ = true;
        List()->sortItems();
        changing_ = false;
    }
}

int TListBox::TopIndex() const
{
    // The item at the top left corner of the visible area is the first one shown; an empty list
    // answers 0.
    QListWidgetItem *it = List()->itemAt(0, 0);
    return it ? List()->row(it) : 0;
}

void TListBox::SetTopIndex(int v)
{
    // An index outside the list gives no item, and the list stays where it is.
    if (QListWidgetItem *it = List()->item(v))
        List()->scrollToItem(it, QAbstractItemView::PositionAtTop);
}

int TListBox::ItemHeight() const
{
    // The first item stands for the rest. An empty list has none to measure, so the height comes
    // from the font.
    return List()->count() ? List()->sizeHintForRow(0) : List()->fontMetrics().height() + 2;
}

void TListBox::SetItemHeight(int v)
{
    // This replaces the list's whole style sheet, so rules set there by other code are lost.
    List()->setStyleSheet(QStringLiteral("QListWidget::item { height: %1px; }").arg(v));
}

int TListBox::ItemAtPos(const TPoint &Pos, bool Existing) const
{
    QListWidgetItem *it = List()->itemAt(Pos.X, Pos.Y);
    if (it)
        return List()->row(it);
    // Below the last item the answer is -1 when an existing item is wanted; otherwise it is the
    // count, the index a new item would get at the end.
    return Existing ? -1 : List()->count();
}

TRect TListBox::ItemRect(int Index) const
{
    QListWidgetItem *it = List()->item(Index);
    if (!it)
        return {};
    const QRect r = List()->visualItemRect(it);
    return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TListBox::Clear() { items_->Clear(); }

// Adds many names in one go. Names is taken by value because it may be sorted in place.
void TListBox::AddItems(QStringList Names)
{
    fillIfPending();
    // Into a sorted list that has items, the names go through the string list, so each can find
    // its place. An empty list can take them in a single append once they are sorted.
    if (sorted_ && List()->count() > 0) {
        items_->AddStrings(Names);
        return;
    }
    if (sorted_)
        std::stable_sort(Names.begin(), Names.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    changing_ = true;
    List()->addItems(Names);
    changing_ = false;
}

// Fills the list now if it is shown, and otherwise only marks it. The mark is honoured by the show
// event and by ItemIndex, SetItemIndex and AddItems, so several refills while hidden cost one
// filling.
void TListBox::RefillItems()
{
    if (!Widget()->isVisible()) {
        fillPending_ = true;
        return;
    }
    fillPending_ = false;
    FillItems();
}

void TListBox::fillIfPending() const
{
    if (!fillPending_)
        return;
    auto *self = const_cast<TListBox *>(this);
    // Cleared before the filling, since FillItems may call AddItems, which would come back here
    // and start again.
    self->fillPending_ = false;
    self->FillItems();
}

bool TListBox::QtEvent(QEvent *e)
{
    // Filled before the base class handles the show, so the list first appears with its items.
    if (e->type() == QEvent::Show)
        fillIfPending();
    return TWinControl::QtEvent(e);
}

void TListBox::ClearSelection()
{
    changing_ = true;
    List()->clearSelection();
    changing_ = false;
}

void TListBox::SelectAll()
{
    if (multiSelect_)
        List()->selectAll();
}

// ---------------------------------------------------------------------------------------------
// TCheckListBox

// The state last seen of an item's check box, to tell a tick from other changes of the item.
static constexpr int kSeenCheckRole = Qt::UserRole + 0x4C42;

TCheckListBox::TCheckListBox(TComponent *AOwner) : TListBox(AOwner)
{
    // Every item that comes in gets its check box, unchecked.
    QObject::connect(List()->model(), &QAbstractItemModel::rowsInserted, SignalContext(),
                     [this](const QModelIndex &, int first, int last) {
                         // The changes below make the list emit itemChanged. The flag keeps new
                         // items from being reported as ticks.
                         settingCheck_ = true;
                         for (int i = first; i <= last; ++i)
                             if (QListWidgetItem *it = List()->item(i)) {
                                 it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                                 it->setCheckState(Qt::Unchecked);
                                 it->setData(kSeenCheckRole, int(Qt::Unchecked));
                             }
                         settingCheck_ = false;
                     });
    QObject::connect(List(), &QListWidget::itemChanged, SignalContext(), [this](QListWidgetItem *it) {
        const int state = int(it->checkState());
        // itemChanged also comes for a new text or object, and for the role written just below. In
        // those cases the state equals the one last seen and nothing is reported; a tick changes
        // it from unchecked to checked and goes on.
        if (it->data(kSeenCheckRole).toInt() == state)
            return;
        // Recorded even when the change comes from code, so that the next tick by the user is
        // compared with the true state.
        it->setData(kSeenCheckRole, state);
        if (!settingCheck_)
            SafeCall(this, [this] { ClickCheck(); });
    });
}

void TCheckListBox::ClickCheck()
{
    if (OnClickCheck)
        OnClickCheck(this);
}

bool TCheckListBox::Checked(int Index) const
{
    if (Index < 0 || Index >= List()->count())
        ListIndexError(Index);
    return List()->item(Index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int Index, bool v)
{
    if (Index < 0 || Index >= List()->count())
        ListIndexError(Index);
    // Setting the box from code does not raise OnClickCheck.
    settingCheck_ = true;
    List()->item(Index)->setCheckState(v ? Qt::Checked : Qt::Unchecked);
    settingCheck_ = false;
}

// ---------------------------------------------------------------------------------------------
// TScrollBar

TScrollBar::TScrollBar(TComponent *AOwner) : TWinControl(AOwner, new QScrollBar(Qt::Horizontal))
{
    SetTabStop(true);
    SetBounds(0, 0, 121, 17);
    Bar()->setRange(0, 100);
    Bar()->setSingleStep(1);
    Bar()->setPageStep(1);
    // Qt emits this after moving the slider position but before the value follows. Scroll may
    // therefore change the position, and what is written back decides where the bar ends up;
    // OnChange follows from valueChanged.
    QObject::connect(Bar(), &QScrollBar::actionTriggered, SignalContext(), [this](int action) {
        if (setting_)
            return;
        SafeCall(this, [this, action] {
            TScrollCode code = scPosition;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
            case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
            case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
            case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
            case QAbstractSlider::SliderToMinimum: code = scTop; break;
            case QAbstractSlider::SliderToMaximum: code = scBottom; break;
            case QAbstractSlider::SliderMove: code = scTrack; break;
            default: break;
            }
            int pos = Bar()->sliderPosition();
            Scroll(code, pos);
            Bar()->setSliderPosition(pos);
        });
    });
    QObject::connect(Bar(), &QScrollBar::valueChanged, SignalContext(), [this](int) {
        if (!setting_)
            SafeCall(this, [this] { Change(); });
    });
}

QScrollBar *TScrollBar::Bar() const { return static_cast<QScrollBar *>(Widget()); }

void TScrollBar::SetKind(TScrollBarKind v)
{
    kind_ = v;
    Bar()->setOrientation(v == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // Swaps width and height only if the shape does not fit the new direction: a bar of 121 by 17
    // made vertical becomes 17 by 121, while one already taller than wide keeps its size.
    if ((v == sbVertical) != (Height() > Width()))
        SetBounds(Left(), Top(), Height(), Width());
}

int TScrollBar::Min() const { return Bar()->minimum(); }
// The widget's own maximum is lowered by the page, so the page is added back here. With a Max of
// 100 and a page of 10 the widget holds 91, and 91 + 9 gives 100 again.
int TScrollBar::Max() const { return Bar()->maximum() + std::max(pageSize_ - 1, 0); }
int TScrollBar::Position() const { return Bar()->value(); }
int TScrollBar::SmallChange() const { return Bar()->singleStep(); }
void TScrollBar::SetSmallChange(int v) { Bar()->setSingleStep(v); }
int TScrollBar::LargeChange() const { return Bar()->pageStep(); }
void TScrollBar::SetLargeChange(int v) { Bar()->setPageStep(v); }
void TScrollBar::SetMin(int v) { SetParams(Position(), v, Max()); }
void TScrollBar::SetMax(int v) { SetParams(Position(), Min(), v); }
void TScrollBar::SetPosition(int v) { SetParams(v, Min(), Max()); }

void TScrollBar::SetPageSize(int v)
{
    // Read before pageSize_ changes, since Max() is worked out from it and would otherwise shift
    // with the new page.
    const int max = Max();
    pageSize_ = std::max(v, 0);
    SetParams(Position(), Min(), max);
}

// The setters for position, limits and page all end here. It throws before touching anything if
// the limits are crossed, then sets range and value together.
void TScrollBar::SetParams(int APosition, int AMin, int AMax)
{
    if (AMax < AMin)
        throw EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
    const int old = Position();
    // Setting the range can already move the value. The flag holds back those steps, and one
    // Change follows at the end if the position differs from the old one.
    setting_ = true;
    // The page takes the last positions: the thumb cannot go past Max - PageSize + 1.
    Bar()->setRange(AMin, std::max(AMin, AMax - std::max(pageSize_ - 1, 0)));
    // A position outside the limits is moved to the nearest one allowed; it is not an error.
    Bar()->setValue(std::clamp(APosition, Bar()->minimum(), Bar()->maximum()));
    setting_ = false;
    if (Position() != old)
        Change();
}

void TScrollBar::Change()
{
    if (OnChange)
        OnChange(this);
}

// ScrollPos is passed by reference, so a handler can correct the position before it takes effect.
void TScrollBar::Scroll(TScrollCode ScrollCode, int &ScrollPos)
{
    if (OnScroll)
        OnScroll(this, ScrollCode, ScrollPos);
}
