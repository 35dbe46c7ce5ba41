/*
 * Answers the two balloon messages sent to an edit and passes an edit's text changes on to its
 * parent. EditBalloonMessage closes the balloon before, builds a new TBalloonFrame, and keeps it
 * in gBalloon for the hide message and the two queries. The frame watches the edit through an
 * event filter and closes itself, so gBalloon may point at a closed frame until Qt deletes it; the
 * queries therefore ask isVisible as well.
 */
#include "framework/controls/EditBalloon.h"
#include "framework/controls/Controls.h"
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

class TBalloonFrame : public QFrame
{
public:
    TBalloonFrame() : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        // The focus has to stay in the edit: were the balloon to take it, the edit's FocusOut
        // would reach eventFilter and close the balloon at once.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::Box);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
        pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
        setPalette(pal);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 10, 8);
        icon = new QLabel(this);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        title = new QLabel(this);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        text = new QLabel(this);
        text->setWordWrap(true);
        text->setMaximumWidth(320);
        col->addWidget(title);
        col->addWidget(text);
        row->addLayout(col);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { close(); });
    }

    // Closes the balloon on what happens to the edit, yet returns false throughout, so the key or
    // focus change still reaches the edit itself.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::FocusOut:
        case QEvent::Hide:
            if (o == owner)
                close();
            break;
        default:
            break;
        }
        return false;
    }

    // A click on the balloon takes it away, as on the platform: it may lie over the next field.
    void mousePressEvent(QMouseEvent *) override { close(); }

    QLabel *icon, *title, *text;
    QTimer timer;
    QPointer<QWidget> owner;
    TEditBalloonInfo info;
};

QPointer<TBalloonFrame> gBalloon;

// Closing a WA_DeleteOnClose widget deletes it later, from the event loop, so the pointer is
// cleared by hand; the QPointer alone would stay set until then.
void hideBalloon()
{
    if (gBalloon)
        gBalloon->close();
    gBalloon = nullptr;
}

QStyle::StandardPixmap iconPixmap(int icon)
{
    switch (icon) {
    case TTI_INFO: return QStyle::SP_MessageBoxInformation;
    case TTI_WARNING: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxCritical;
    }
}

} // namespace

void NotifyParentOfChange(TWinControl *Edit)
{
    if (TWinControl *p = Edit->Parent())
        p->Perform(WM_COMMAND, MakeWParam(0, EN_CHANGE), LPARAM(Edit->Handle()));
}

bool EditBalloonMessage(TWinControl *Edit, TMessage &Message)
{
    if (Message.Msg == EM_HIDEBALLOONTIP) {
        // A hide request sent to one edit leaves another edit's balloon alone, and is answered 1
        // either way.
        if (gBalloon && gBalloon->info.Edit == Edit->Handle())
            hideBalloon();
        Message.Result = 1;
        return true;
    }
    if (Message.Msg != EM_SHOWBALLOONTIP)
        return false;
    const auto *bt = reinterpret_cast<const EDITBALLOONTIP *>(Message.LParam);
    // A request that can't be met (no record, a short one, an edit not on view) still counts as
    // handled, with 0 for its answer, and leaves a balloon already shown in place.
    Message.Result = 0;
    QWidget *w = Edit->Widget();
    if (!bt || bt->cbStruct < 16 || !w || !w->isVisible())
        return true;
    hideBalloon();
    auto *b = new TBalloonFrame;
    b->info.Edit = Edit->Handle();
    b->info.Title = bt->pszTitle ? QString::fromUtf16(bt->pszTitle) : QString();
    b->info.Text = bt->pszText ? QString::fromUtf16(bt->pszText) : QString();
    b->info.Icon = bt->ttiIcon;
    b->title->setText(b->info.Title);
    b->title->setVisible(!b->info.Title.isEmpty());
    b->text->setText(b->info.Text);
    // A short text stays on one line; a long one wraps at the label's widest.
    b->text->setMinimumWidth(std::min(320, b->text->fontMetrics().horizontalAdvance(b->info.Text) + 2));
    if (bt->ttiIcon == TTI_NONE)
        b->icon->hide();
    else
        b->icon->setPixmap(b->style()->standardIcon(iconPixmap(bt->ttiIcon)).pixmap(24, 24));
    b->owner = w;
    w->installEventFilter(b);
    // The balloon points at the edit from below, a little in from its left edge.
    b->adjustSize();
    // Half the width takes over for narrow edits: one 12 pixels wide gives an offset of 6, one 100
    // wide gives 10.
    b->move(w->mapToGlobal(QPoint(std::min(10, w->width() / 2), w->height())));
    b->show();
    b->timer.start(10000);
    gBalloon = b;
    Message.Result = 1;
    return true;
}

TEditBalloonInfo ShownEditBalloon()
{
    return gBalloon && gBalloon->isVisible() ? gBalloon->info : TEditBalloonInfo();
}

QWidget *EditBalloonWindow()
{
    return gBalloon && gBalloon->isVisible() ? gBalloon.data() : nullptr;
}
