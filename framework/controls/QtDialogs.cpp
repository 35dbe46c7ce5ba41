#include "framework/controls/QtDialogs.h"
#include "framework/controls/Activation.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTextBoundaryFinder>

namespace {

QString QtFilter(const QString &Filter, int Index, QString *Selected)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString masks = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')');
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

}  // namespace

TQtFileDialog::TQtFileDialog(const TFileDialogRequest &Request, QWidget *Parent)
    : QFileDialog(Parent, Request.Title, StartOf(Request)), multi_(!Request.Save && Request.AllowMultiSelect)
{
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
}

void TQtFileDialog::accept()
{
    typed_.reset();
    // The name field exists only in Qt's own dialog; a platform dialog returns names whole.
    const QLineEdit *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString text = edit && edit->isVisible() ? edit->text() : QString();
    const QDir here = directory();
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
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    } else if (!QFileInfo::exists(path)) {
        QMessageBox::warning(this, windowTitle(),
                             tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(text));
        return;
    }
    typed_ = path;
    QDialog::accept();
}

TQtMessageBox::TQtMessageBox(Icon AIcon, const QString &Caption, const QString &Text, QWidget *Parent)
    : QMessageBox(AIcon, Caption, BreakableText(Text), NoButton, Parent)
{
    // A screen reader reads the text as it is.
    if (QLabel *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(Text);
    // The text can be selected and copied: what is copied while the box shows goes out without
    // the breaks, so that a path pasted elsewhere is the path.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [clipboard, Text] {
            const QString copied = clipboard->text();
            if (copied.contains(kBreak) && Text.contains(QString(copied).remove(kBreak)))
                clipboard->setText(QString(copied).remove(kBreak));
        });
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
