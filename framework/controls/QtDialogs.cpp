#include "framework/controls/QtDialogs.h"
#include "framework/controls/Activation.h"
#include "framework/controls/Forms.h"
#include "framework/controls/WindowTitle.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QIcon>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QMimeType>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBoundaryFinder>

namespace {

QString QtFilter(const QString &Filter, int Index, QString *Selected)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" is every file, a name without a dot too; Qt would list only names with a dot.
        for (QString &mask : masks)
            if (mask.trimmed() == QLatin1String("*.*"))
                mask = QStringLiteral("*");
        out << parts[i] + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
        if (i / 2 + 1 == Index && Selected)
            *Selected = out.back();
    }
    return out.join(QStringLiteral(";;"));
}

QString StartOf(const TFileDialogRequest &Request)
{
    if (Request.FileName.isEmpty())
        return Request.InitialDir;
    // A file name with its folder (the one a dialog chose last time) keeps that folder.
    return Request.InitialDir.isEmpty() ? Request.FileName : QDir(Request.InitialDir).filePath(Request.FileName);
}

constexpr QChar kBreak = QChar(0x200B);  // zero width space: a break that shows nothing

// Icons and types told by names alone. Qt's own provider asks the file itself for each file the
// dialog lists (its type by another stat), which on a network drive is a call over the network per
// file beyond those the listing makes.
class TNameIconProvider : public QFileIconProvider
{
public:
    QIcon icon(IconType Type) const override { return QFileIconProvider::icon(Type); }
    QIcon icon(const QFileInfo &Info) const override
    {
        if (!Info.isFile())
            return QFileIconProvider::icon(Info);
        const QMimeType mime = mimes_.mimeTypeForFile(Info.fileName(), QMimeDatabase::MatchExtension);
        return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), icon(File)));
    }
    QString type(const QFileInfo &Info) const override
    {
        if (!Info.isFile())
            return QFileIconProvider::type(Info);
        const QMimeType mime = mimes_.mimeTypeForFile(Info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase mimes_;
};

QAbstractFileIconProvider *NameIconProvider()
{
    static TNameIconProvider provider;
    return &provider;
}

}  // namespace

TQtFileDialog::TQtFileDialog(const TFileDialogRequest &Request, QWidget *Parent)
    : QFileDialog(Parent, WindowTitleAsWritten(Request.Title), StartOf(Request)),
      multi_(!Request.Save && Request.AllowMultiSelect)
{
    setIconProvider(NameIconProvider());
    QString selected;
    setNameFilter(QtFilter(Request.Filter, Request.FilterIndex, &selected));
    setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(Request.Save ? QFileDialog::AnyFile : multi_ ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!Request.OverwritePrompt)
        setOption(QFileDialog::DontConfirmOverwrite);
    if (!selected.isEmpty())
        selectNameFilter(selected);
    QString ext = Request.DefaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    setDefaultSuffix(ext);
}

QStringList TQtFileDialog::Chosen() const
{
    if (typed_)
        return {*typed_};
    const QStringList files = selectedFiles();
    return multi_ || files.isEmpty() ? files : QStringList{files.first()};
}

void TQtFileDialog::showEvent(QShowEvent *Event)
{
    QFileDialog::showEvent(Event);
    QLineEdit *edit = nameWatched_ ? nullptr : findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return;
    nameWatched_ = true;
    // Qt's completion marks in the list the file it reads the quotes to name; after it, the file
    // the whole name names is marked (the name field has the focus, so its text stays as typed).
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &Text) {
        if (!Text.contains(QLatin1Char('"')))
            return;
        const auto *view = findChild<QAbstractItemView *>(QStringLiteral("listView"));
        const auto *files = view ? qobject_cast<const QFileSystemModel *>(view->model()) : nullptr;
        const QModelIndex named = files ? files->index(directory().filePath(Text)) : QModelIndex();
        if (named.isValid())
            view->selectionModel()->select(named, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    // What the user typed stays as typed. Qt writes the files marked in the list into the name
    // field, and marks it set from the name itself may come out otherwise as a slow folder's
    // list comes in ("a.txt" "a.txt"): such a list replaces a typed name only when the user
    // marked it in the list.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &Text) { typedName_ = Text; });
    connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString &Text) {
        if (keepingName_ || !typedName_ || Text == *typedName_ || !Text.startsWith(QLatin1Char('"')))
            return;
        keepingName_ = true;
        const QString typed = *typedName_;
        if (auto *view = findChild<QAbstractItemView *>(QStringLiteral("listView")))
            view->selectionModel()->clearSelection();
        edit->setText(typed);
        if (edit->text() != typed) {
            const QSignalBlocker quiet(edit);
            edit->setText(typed);
        }
        keepingName_ = false;
    });
    for (const char *name : {"listView", "treeView"})
        if (auto *view = findChild<QAbstractItemView *>(QLatin1String(name))) {
            view->installEventFilter(this);
            view->viewport()->installEventFilter(this);
        }
}

bool TQtFileDialog::eventFilter(QObject *Watched, QEvent *Event)
{
    // A click or a key in the list: the user marks files there now.
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress: typedName_.reset(); break;
    default: break;
    }
    return QFileDialog::eventFilter(Watched, Event);
}

void TQtFileDialog::accept()
{
    typed_.reset();
    // The name field exists only in Qt's own dialog; a platform dialog returns names whole.
    const QLineEdit *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString text = edit && edit->isVisible() ? edit->text() : QString();
    const QDir here = directory();
    if (!text.contains(QLatin1Char('"')) && acceptMode() == QFileDialog::AcceptOpen && !text.isEmpty() &&
        text != QLatin1String("..") && !text.startsWith(QLatin1Char('~')) && !text.contains(QLatin1Char('*')) &&
        !text.contains(QLatin1Char('?'))) {
        // Qt's own warning would read the name as markup: the one for a typed name that names no
        // file is shown here (Qt reads a name that starts with "~" from the home folder, and a
        // wildcard as a filter).
        QString path = here.absoluteFilePath(text);
        if (!QFileInfo::exists(path) && !defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains(QLatin1Char('.')))
            path += QLatin1Char('.') + defaultSuffix();
        if (!QFileInfo::exists(path)) {
            warn(tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(QFileInfo(path).fileName()),
                 QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
    }
    if (!text.contains(QLatin1Char('"')) || (multi_ && !QFileInfo::exists(here.filePath(text)))) {
        QFileDialog::accept();
        return;
    }
    QString path = here.absoluteFilePath(text);
    if (QFileInfo(path).isDir()) {
        setDirectory(path);
        if (QLineEdit *e = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            e->clear();
        return;
    }
    if (acceptMode() == QFileDialog::AcceptSave) {
        if (!defaultSuffix().isEmpty() && QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')))
            path += QLatin1Char('.') + defaultSuffix();
        if (!testOption(QFileDialog::DontConfirmOverwrite) && QFileInfo::exists(path) &&
            warn(tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    } else if (!QFileInfo::exists(path)) {
        warn(tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(text), QMessageBox::Ok,
             QMessageBox::Ok);
        return;
    }
    typed_ = path;
    QDialog::accept();
}

QMessageBox::StandardButton TQtFileDialog::warn(const QString &Text, QMessageBox::StandardButtons Buttons,
                                                QMessageBox::StandardButton Default)
{
    // The name in it is the user's: shown as a message box of the program shows it.
    TQtMessageBox box(QMessageBox::Warning, WrittenWindowTitle(windowTitle()), Text, this);
    box.setStandardButtons(Buttons);
    box.setDefaultButton(Default);
    box.exec();
    return box.standardButton(box.clickedButton());
}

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

void TQtFileDialog::done(int Result)
{
    // The window under the dialog takes the keys before the dialog goes.
    if (isActiveWindow())
        GiveKeyboardFocusNow(parentWidget());
    QFileDialog::done(Result);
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
