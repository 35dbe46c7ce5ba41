#include "framework/controls/QtDialogs.h"
#include "framework/controls/Activation.h"
#include "framework/controls/Forms.h"
#include "framework/controls/WindowTitle.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>

namespace {

constexpr QChar kBreak = QChar(0x200B);  // zero width space: a break that shows nothing

}  // namespace

TQtMessageBox::TQtMessageBox(Icon AIcon, const QString &Caption, const QString &Text, QWidget *Parent)
    : QMessageBox(AIcon, WindowTitleAsWritten(Caption), QString(), NoButton, Parent)
{
    // Names in a message are the user's (titles, cells, file names): markup in one is text.
    TShownText shown = ShownMessageText(Text);
    setTextFormat(Qt::PlainText);
    setText(shown.Shown);
    // A screen reader reads the text as it is.
    if (QLabel *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(Text);
    // The text can be selected and copied: what is copied while the box shows is the part of the
    // text it covers as written, without the breaks and with the controls left out of the view.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [clipboard, Text, shown = std::move(shown)] {
            const QString copied = clipboard->text();
            const qsizetype at = copied.isEmpty() ? -1 : shown.Shown.indexOf(copied);
            if (at < 0)
                return;
            qsizetype from = -1, to = -1;
            for (qsizetype i = at; i < at + copied.size(); ++i)
                if (const qsizetype source = shown.Source[size_t(i)]; source >= 0) {
                    if (from < 0)
                        from = source;
                    to = source + 1;
                }
            if (from >= 0 && Text.mid(from, to - from) != copied)
                clipboard->setText(Text.mid(from, to - from));
        });
}

bool TQtMessageBox::event(QEvent *Event)
{
    // Once the text scrolls, Qt's own sizing, to the height of the whole text, is left out.
    if (scroll_ && Event->type() == QEvent::LayoutRequest)
        return QDialog::event(Event);
    const bool done = QMessageBox::event(Event);
    // The window manager's frame is known once it has framed the box, after it showed.
    if (Event->type() == QEvent::Move && isVisible() && WindowFrameMargins(this) != fitFrame_)
        fitScreen();
    return done;
}

void TQtMessageBox::showEvent(QShowEvent *Event)
{
    QMessageBox::showEvent(Event);
    fitScreen();
}

void TQtMessageBox::fitScreen()
{
    const QRect area = AvailableAreaAt(geometry());
    const QMargins frame = WindowFrameMargins(this);
    fitFrame_ = frame;
    const int room = area.height() - frame.top() - frame.bottom();
    if (scroll_ && height() > room)
        setFixedSize(width(), room);
    if (!scroll_ && height() > room) {
        QLabel *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        auto *grid = qobject_cast<QGridLayout *>(layout());
        const int at = label && grid ? grid->indexOf(label) : -1;
        if (at >= 0) {
            // The text goes into a scrolled area in its place, as wide as Qt made it.
            int row = 0, column = 0, rows = 1, columns = 1;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            const int width = this->width();
            grid->removeWidget(label);
            scroll_ = new QScrollArea(this);
            scroll_->setFrameShape(QFrame::NoFrame);
            scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            scroll_->setWidgetResizable(true);
            scroll_->viewport()->setAutoFillBackground(false);
            label->setAutoFillBackground(false);
            scroll_->setWidget(label);
            grid->addWidget(scroll_, row, column, rows, columns);
            scroll_->show();
            setFixedSize(width + scroll_->verticalScrollBar()->sizeHint().width(), room);
            QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        }
    }
    const QRect inside = FitIntoArea(geometry(), frame, area, size());
    if (inside.topLeft() != geometry().topLeft())
        move(pos() + inside.topLeft() - geometry().topLeft());
}

void TQtMessageBox::done(int Result)
{
    if (isActiveWindow())
        GiveKeyboardFocusNow(parentWidget());
    QMessageBox::done(Result);
}

QString BreakableText(const QString &Text)
{
    // Longer than this, a word may not fit a line of the box, some 50 characters wide.
    constexpr qsizetype kLongWord = 30;
    const qsizetype n = Text.size();
    QString out;
    out.reserve(n + n / 2);
    qsizetype i = 0;
    while (i < n) {
        qsizetype end = i;
        while (end < n && !Text[end].isSpace())
            ++end;
        const QStringView word = QStringView(Text).mid(i, end - i);
        if (word.size() > kLongWord) {
            // Between two characters, never inside one: an accent or an emoji's parts stay together.
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word.toString());
            qsizetype from = 0;
            for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
                if (from > 0)
                    out += kBreak;
                out += word.mid(from, to - from);
                from = to;
            }
        } else {
            out += word;
        }
        while (end < n && Text[end].isSpace())
            out += Text[end++];
        i = end;
    }
    return out;
}

TShownText ShownMessageText(const QString &Text)
{
    // The embedding, override and isolate controls: one in a name would turn the direction of the
    // rest of its line, the message's own words with it.
    const auto turns = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    };
    QString kept;
    std::vector<qsizetype> keptSource;
    kept.reserve(Text.size());
    keptSource.reserve(size_t(Text.size()));
    bool lineStart = true;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (turns(c))
            continue;
        if (lineStart) {
            // A line whose first letter is written right to left would be laid out from the right,
            // the message's words in reverse order: a left-to-right mark leads it.
            for (qsizetype j = i; j < Text.size() && Text[j] != QLatin1Char('\n'); ++j) {
                const QChar::Direction d = Text[j].direction();
                if (d == QChar::DirL)
                    break;
                if (d == QChar::DirR || d == QChar::DirAL) {
                    kept += QChar(0x200E);
                    keptSource.push_back(-1);
                    break;
                }
            }
            lineStart = false;
        }
        kept += c;
        keptSource.push_back(i);
        lineStart = c == QLatin1Char('\n');
    }
    TShownText out;
    out.Shown = BreakableText(kept);
    out.Source.reserve(size_t(out.Shown.size()));
    qsizetype j = 0;
    for (const QChar c : std::as_const(out.Shown)) {
        if (j < kept.size() && c == kept[j])
            out.Source.push_back(keptSource[size_t(j++)]);
        else
            out.Source.push_back(-1);
    }
    return out;
}
