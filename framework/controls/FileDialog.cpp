#include "framework/controls/FileDialog.h"
#include "framework/controls/Activation.h"
#include "framework/controls/FolderModel.h"
#include "framework/controls/QtDialogs.h"
#include "framework/controls/WindowTitle.h"
#include "framework/rtl/FileRead.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>

namespace {

struct TTypeFilter
{
    QString Shown;
    QStringList Patterns;
};

// "Text files|*.txt|All files|*.*" as the list of types shows it.
std::vector<TTypeFilter> TypeFilters(const QString &Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    std::vector<TTypeFilter> out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" is every file, a name without a dot too.
        for (QString &mask : masks) {
            mask = mask.trimmed();
            if (mask == QLatin1String("*.*"))
                mask = QStringLiteral("*");
        }
        // Shown as the program names it: its name holds its patterns where it wants them seen.
        out.push_back({parts[i], masks});
    }
    return out;
}

// Completes a name in the folder listed, typed alone or after the folder's path. Return while its
// list shows acts on the name typed (Typed), unless the user moved to a completion in the list,
// which it then takes.
class TNameCompleter : public QCompleter
{
public:
    TNameCompleter(TFolderModel *Model, QObject *Parent, std::function<void()> Typed)
        : QCompleter(Model, Parent), model_(Model), typed_(std::move(Typed))
    {
        setCompletionColumn(TFolderModel::NameColumn);
        setCaseSensitivity(Qt::CaseSensitive);
        setModelSorting(QCompleter::UnsortedModel);
    }
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // (The type first: asking for the list makes it, which sends events here.)
        if (Event->type() == QEvent::KeyPress && Watched == popup() && popup()->isVisible()) {
            const auto *key = static_cast<QKeyEvent *>(Event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // A completion moved to is put in the name first; either way the one Return acts
                // on the name, as on a name typed whole.
                if (popup()->selectionModel()->hasSelection())
                    QCompleter::eventFilter(Watched, Event);
                popup()->hide();
                typed_();
                return true;
            }
        }
        return QCompleter::eventFilter(Watched, Event);
    }
    QStringList splitPath(const QString &Path) const override
    {
        const QString folder = model_->Folder().endsWith(QLatin1Char('/')) ? model_->Folder() : model_->Folder() + QLatin1Char('/');
        lead_ = Path.startsWith(folder) ? folder : QString();
        return {Path.mid(lead_.size())};
    }
    QString pathFromIndex(const QModelIndex &Index) const override { return lead_ + QCompleter::pathFromIndex(Index); }

private:
    TFolderModel *model_;
    std::function<void()> typed_;
    mutable QString lead_;
};

// A reader reads a combo box by the label that names it, and through Qt's bridge finds no value
// to read after it: the label is read with the value the combo shows ("Look in: /home/ann").
void ReadWithValue(QLabel *Label, QComboBox *Combo)
{
    QString caption;
    const QString text = Label->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&&" shows one "&"; a single one marks the letter after it.
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                caption += text[++i];
            continue;
        }
        caption += text[i];
    }
    const auto name = [Label, Combo, caption] { Label->setAccessibleName(caption + QLatin1Char(' ') + Combo->currentText()); };
    QObject::connect(Combo, &QComboBox::currentTextChanged, Label, name);
    name();
}

QToolButton *ToolButton(QWidget *Parent, QStyle::StandardPixmap Icon, const QString &Name)
{
    auto *button = new QToolButton(Parent);
    button->setIcon(Parent->style()->standardIcon(Icon, nullptr, Parent));
    button->setToolTip(Name);
    button->setAccessibleName(Name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// A file not found, as its warning names it: by its name in a folder that is there, else whole, so
// that a slash typed in a name shows the path it made and not a tail the user never typed.
QString MissingName(const QString &Path, bool FolderThere)
{
    const QFileInfo info(Path);
    return FolderThere ? info.fileName() : QDir::toNativeSeparators(info.absoluteFilePath());
}

// The system's words for Error.
QString SystemReason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

// Whether a look that failed with Error says only that the name is not there (or names no
// folder); anything else (a drive that does not answer, a connection gone) says nothing of it.
bool SaysMissing(int Error)
{
    return Error == ENOENT || Error == ENOTDIR;
}

// The folder above Folder (a clean absolute path), from its path alone: a drive that does not
// answer is not asked.
QString ParentOf(const QString &Folder)
{
    const qsizetype slash = Folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : Folder.left(slash);
}

// Text typed with a home in front: "~" and "~/..." the user's own, "~name" and "~name/..." that
// user's. Empty when it names no home.
QString FromHome(const QString &Text)
{
    if (!Text.startsWith(QLatin1Char('~')))
        return QString();
    const qsizetype slash = Text.indexOf(QLatin1Char('/'));
    const QString user = Text.mid(1, slash < 0 ? -1 : slash - 1);
    QString home;
    if (user.isEmpty()) {
        home = QDir::homePath();
    } else {
        const passwd *entry = ::getpwnam(QFile::encodeName(user).constData());
        if (!entry || !entry->pw_dir || !*entry->pw_dir)
            return QString();
        home = QFile::decodeName(entry->pw_dir);
    }
    return slash < 0 ? home : home + Text.mid(slash);
}

}  // namespace

TFileDialog::TFileDialog(const TFileDialogRequest &Request, QWidget *Parent)
    : QDialog(Parent), save_(Request.Save), multi_(!Request.Save && Request.AllowMultiSelect),
      overwritePrompt_(Request.OverwritePrompt), suffix_(Request.DefaultExt), model_(new TFolderModel(this))
{
    setWindowTitle(WindowTitleAsWritten(Request.Title));
    setSizeGripEnabled(true);
    if (suffix_.startsWith(QLatin1Char('.')))
        suffix_.remove(0, 1);

    lookIn_ = new QComboBox(this);
    lookIn_->setObjectName(QStringLiteral("lookInCombo"));
    lookIn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lookIn_->setMinimumContentsLength(20);
    lookIn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    back_ = ToolButton(this, QStyle::SP_ArrowBack, tr("Back"));
    forward_ = ToolButton(this, QStyle::SP_ArrowForward, tr("Forward"));
    up_ = ToolButton(this, QStyle::SP_FileDialogToParent, tr("Parent Directory"));
    listMode_ = ToolButton(this, QStyle::SP_FileDialogListView, tr("List View"));
    detailMode_ = ToolButton(this, QStyle::SP_FileDialogDetailedView, tr("Detail View"));
    listMode_->setCheckable(true);
    detailMode_->setCheckable(true);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("listView"));
    list_->setModel(model_);
    list_->setViewMode(QListView::ListMode);
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("treeView"));
    tree_->setModel(model_);
    tree_->setSelectionModel(list_->selectionModel());
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->header()->setSortIndicator(TFolderModel::NameColumn, Qt::AscendingOrder);
    tree_->setSortingEnabled(true);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(list_), static_cast<QAbstractItemView *>(tree_)}) {
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(multi_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setAccessibleName(tr("Files"));
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::activated, this, &TFileDialog::activate);
    }
    views_ = new QStackedWidget(this);
    views_->addWidget(list_);
    views_->addWidget(tree_);
    // Said over the empty list where a folder may be written in but not listed.
    unlisted_ = new QLabel(this);
    unlisted_->setObjectName(QStringLiteral("unlistedLabel"));
    unlisted_->setAlignment(Qt::AlignCenter);
    unlisted_->setWordWrap(true);
    unlisted_->setMargin(fontMetrics().height());
    unlisted_->setAttribute(Qt::WA_TransparentForMouseEvents);
    unlisted_->hide();
    // Said under the list while an order by size or date waits for the files' details.
    sortNote_ = new QLabel(this);
    sortNote_->setObjectName(QStringLiteral("sortNote"));
    sortNote_->setWordWrap(true);
    sortNote_->hide();

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("fileNameEdit"));
    auto *completer = new TNameCompleter(model_, name_, [this] { accept(); });
    name_->setCompleter(completer);
    types_ = new QComboBox(this);
    types_->setObjectName(QStringLiteral("fileTypeCombo"));
    ok_ = new QPushButton(save_ ? tr("&Save") : tr("&Open"), this);
    ok_->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);

    auto *lookInLabel = new QLabel(tr("Look &in:"), this);
    lookInLabel->setBuddy(lookIn_);
    auto *nameLabel = new QLabel(tr("File &name:"), this);
    nameLabel->setBuddy(name_);
    auto *typesLabel = new QLabel(tr("Files of &type:"), this);
    typesLabel->setBuddy(types_);
    ReadWithValue(lookInLabel, lookIn_);
    ReadWithValue(typesLabel, types_);

    auto *grid = new QGridLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(lookIn_);
    for (QToolButton *b : {back_, forward_, up_, listMode_, detailMode_})
        top->addWidget(b);
    grid->addWidget(lookInLabel, 0, 0);
    grid->addLayout(top, 0, 1, 1, 2);
    grid->addWidget(views_, 1, 0, 1, 3);
    grid->addWidget(unlisted_, 1, 0, 1, 3);
    grid->addWidget(sortNote_, 2, 0, 1, 3);
    grid->addWidget(nameLabel, 3, 0);
    grid->addWidget(name_, 3, 1);
    grid->addWidget(ok_, 3, 2);
    grid->addWidget(typesLabel, 4, 0);
    grid->addWidget(types_, 4, 1);
    grid->addWidget(cancel, 4, 2);
    grid->setRowStretch(1, 1);
    const QList<QWidget *> order{lookIn_, back_, forward_, up_, listMode_, detailMode_, list_, tree_, name_, ok_, types_, cancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(back_, &QToolButton::clicked, this, &TFileDialog::back);
    connect(forward_, &QToolButton::clicked, this, &TFileDialog::forward);
    connect(up_, &QToolButton::clicked, this, &TFileDialog::up);
    connect(listMode_, &QToolButton::clicked, this, [this] { showDetails(false); });
    connect(detailMode_, &QToolButton::clicked, this, [this] { showDetails(true); });
    for (const auto &[keys, go] : {std::pair{QKeySequence(Qt::ALT | Qt::Key_Left), &TFileDialog::back},
                                   std::pair{QKeySequence(Qt::ALT | Qt::Key_Right), &TFileDialog::forward},
                                   std::pair{QKeySequence(Qt::ALT | Qt::Key_Up), &TFileDialog::up}})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, go);
    connect(lookIn_, &QComboBox::activated, this, [this](int Index) {
        const QString folder = lookIn_->itemData(Index).toString();
        if (folder != model_->Folder())
            goTo(folder, true);
    });
    connect(ok_, &QPushButton::clicked, this, &TFileDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &TFileDialog::reject);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFileDialog::takeMarked);
    // What the user types stays as typed; the list marks the file it names. A name typed anew
    // is no longer the one looked up.
    connect(name_, &QLineEdit::textChanged, this, &TFileDialog::markTyped);
    connect(name_, &QLineEdit::textEdited, this, &TFileDialog::stopLookUp);
    connect(model_, &TFolderModel::Listed, this, [this, completer] {
        completer->setCaseSensitivity(model_->NameCase());
        markTyped();
        QAbstractItemView *view = views_->currentWidget() == tree_ ? static_cast<QAbstractItemView *>(tree_) : list_;
        if (!view->currentIndex().isValid() && model_->rowCount() > 0) {
            marking_ = true;
            view->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
            marking_ = false;
        }
    });
    connect(model_, &TFolderModel::ListingFailed, this, &TFileDialog::listingFailed);
    connect(model_, &TFolderModel::ReadingDetails, this, [this](qsizetype Left, qsizetype Total) {
        if (Left == 0) {
            sortNote_->hide();
            return;
        }
        const bool bySize = tree_->header()->sortIndicatorSection() == TFolderModel::SizeColumn;
        const QLocale locale;
        const QString text = (bySize ? tr("Reading the files' sizes for the order: %1 of %2 read; those not read yet are listed last.")
                                     : tr("Reading the files' dates for the order: %1 of %2 read; those not read yet are listed last."))
                                 .arg(locale.toString(Total - Left), locale.toString(Total));
        sortNote_->setText(text);
        sortNote_->setAccessibleName(text);
        sortNote_->show();
    });

    for (const TTypeFilter &filter : TypeFilters(Request.Filter))
        types_->addItem(filter.Shown, filter.Patterns);
    if (types_->count() == 0)
        types_->addItem(tr("All files (*)"), QStringList{QStringLiteral("*")});
    types_->setCurrentIndex(Request.FilterIndex >= 1 && Request.FilterIndex <= types_->count() ? Request.FilterIndex - 1 : 0);
    model_->SetNameFilters(types_->currentData().toStringList());
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { model_->SetNameFilters(types_->currentData().toStringList()); });

    // A file name with its folder (the one a dialog chose last time) keeps that folder. Nothing
    // is asked of the drive here: the listing tells whether the folder is there, and where it is
    // not, the dialog goes to the working folder.
    fallback_ = WorkingFolderAsReached();
    QString start = Request.InitialDir.isEmpty() ? fallback_ : Request.InitialDir;
    if (!Request.FileName.isEmpty()) {
        const QFileInfo named(QDir(start).filePath(Request.FileName));
        start = named.absolutePath();
        name_->setText(named.fileName());
    }
    if (start.isEmpty())
        start = QStringLiteral("/");
    startFolder_ = QDir::cleanPath(QDir(start).absolutePath());
    goTo(startFolder_, false);
    showDetails(true);
    name_->setFocus();
}

QSize TFileDialog::sizeHint() const
{
    // Room for the four columns of a details view and some twenty rows.
    return QDialog::sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 26));
}

void TFileDialog::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Shown again after it closed: its folder is read anew.
    if (!model_->Reading())
        goTo(model_->Folder(), false);
    if (!columnsFitted_) {
        columnsFitted_ = true;
        fitColumns();
    }
}

void TFileDialog::fitColumns()
{
    // The size, type and date as wide as their texts commonly are, the name the rest, so that the
    // four columns fit the dialog's first width.
    QHeaderView *header = tree_->header();
    const QFontMetrics fm(tree_->font());
    const int pad = fm.averageCharWidth() * 3;
    const auto fit = [&](int Column, const QString &Sample) {
        const int width = std::max(header->sectionSizeHint(Column), fm.horizontalAdvance(Sample) + pad);
        header->resizeSection(Column, width);
        return width;
    };
    const QString date = QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
    const int others = fit(TFolderModel::SizeColumn, QLocale::system().formattedDataSize(1023 * 1024 + 900)) +
                       fit(TFolderModel::TypeColumn, tr("plain text document")) + fit(TFolderModel::DateColumn, date);
    // Room kept for the scroll bar a long list brings.
    const int bar = tree_->verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree_);
    const int room = tree_->viewport()->width() - bar - others;
    header->resizeSection(TFolderModel::NameColumn, std::max(room, fm.averageCharWidth() * 16));
}

QDir TFileDialog::Directory() const
{
    return QDir(model_->Folder());
}

void TFileDialog::SetDirectory(const QString &Folder)
{
    goTo(QDir(Folder).absolutePath(), true);
}

TFileDialog::~TFileDialog()
{
    stopLookUp();
}

void TFileDialog::goTo(const QString &Folder, bool Remember)
{
    // A name looked up for the folder left is no longer what the user asks for.
    stopLookUp();
    const QString folder = QDir::cleanPath(Folder);
    if (Remember && !model_->Folder().isEmpty() && folder != model_->Folder()) {
        backs_ << model_->Folder();
        forwards_.clear();
    }
    model_->SetFolder(folder);
    showNote(QString());
    // The folder and those above it, as the look-in list shows them, from the path alone.
    lookIn_->clear();
    for (QString d = folder;; d = ParentOf(d)) {
        lookIn_->addItem(style()->standardIcon(QStyle::SP_DirIcon, nullptr, this), QDir::toNativeSeparators(d), d);
        if (d == QLatin1String("/") || !d.startsWith(QLatin1Char('/')))
            break;
    }
    lookIn_->setCurrentIndex(0);
    back_->setEnabled(!backs_.isEmpty());
    forward_->setEnabled(!forwards_.isEmpty());
    up_->setEnabled(folder != QLatin1String("/"));
}

void TFileDialog::showNote(const QString &Text)
{
    // In place of the list, and told to a reader by the list itself.
    unlisted_->setText(Text);
    unlisted_->setAccessibleName(Text);
    unlisted_->setVisible(!Text.isEmpty());
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(list_), static_cast<QAbstractItemView *>(tree_)})
        view->setAccessibleDescription(Text);
}

void TFileDialog::listingFailed(const QString &Folder, int Error, bool Enterable)
{
    if (Folder != model_->Folder())
        return;
    // A folder the user may go into but not list (a hand-in folder): the dialog stays there,
    // says so in place of the list, and takes a typed name.
    if (Enterable) {
        showNote(tr("This folder's files cannot be listed: %1.\nType the name of a file.").arg(SystemReason(Error)));
        return;
    }
    // A drive that does not answer: the dialog stays on the folder, its list empty, and says why
    // where the list would be; Up, Back or a typed path go on from there.
    if (!SaysMissing(Error) && Error != EACCES && Error != EPERM && Error != ELOOP && Error != ENAMETOOLONG) {
        showNote(tr("The folder \"%1\" cannot be reached: %2.").arg(QDir::toNativeSeparators(Folder), SystemReason(Error)));
        return;
    }
    // The folder it was to open on is not there: the working folder, as it always did.
    if (Folder == startFolder_ && backs_.isEmpty() && SaysMissing(Error) && !fallback_.isEmpty() &&
        QDir::cleanPath(fallback_) != Folder) {
        startFolder_.clear();
        goTo(QDir::cleanPath(fallback_), false);
        return;
    }
    warn(QStringLiteral("%1\n%2.").arg(Folder, SystemReason(Error)), QMessageBox::Ok, QMessageBox::Ok);
    if (Folder == model_->Folder() && !backs_.isEmpty())
        goTo(backs_.takeLast(), false);
}

void TFileDialog::back()
{
    if (backs_.isEmpty())
        return;
    forwards_ << model_->Folder();
    goTo(backs_.takeLast(), false);
}

void TFileDialog::forward()
{
    if (forwards_.isEmpty())
        return;
    backs_ << model_->Folder();
    goTo(forwards_.takeLast(), false);
}

void TFileDialog::up()
{
    // The folder above, by its path: whether it can be reached, its listing tells.
    const QString folder = model_->Folder();
    if (folder != QLatin1String("/"))
        goTo(ParentOf(folder), true);
}

void TFileDialog::showDetails(bool Details)
{
    const bool focused = list_->hasFocus() || tree_->hasFocus();
    views_->setCurrentWidget(Details ? static_cast<QWidget *>(tree_) : list_);
    listMode_->setChecked(!Details);
    detailMode_->setChecked(Details);
    if (focused)
        views_->currentWidget()->setFocus();
}

void TFileDialog::activate(const QModelIndex &Index)
{
    if (!Index.isValid())
        return;
    if (model_->IsFolder(Index.row())) {
        goTo(model_->FilePath(Index.row()), true);
        return;
    }
    accept();
}

void TFileDialog::markTyped()
{
    // The list marks the file the whole name names, and leaves the name as it is.
    if (marking_)
        return;
    const QString text = name_->text();
    const int row = text.isEmpty() ? -1 : model_->RowOf(text);
    marking_ = true;
    QItemSelectionModel *marks = list_->selectionModel();
    if (row >= 0) {
        marks->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list_->scrollTo(model_->index(row, 0));
        tree_->scrollTo(model_->index(row, 0));
    } else {
        marks->clearSelection();
    }
    marking_ = false;
}

void TFileDialog::takeMarked()
{
    if (marking_)
        return;
    // Files the user marks in the list are the name: several in quotes, as a list.
    QStringList names;
    for (const QModelIndex &i : list_->selectionModel()->selectedRows())
        if (!model_->IsFolder(i.row()))
            names << model_->FileName(i.row());
    if (names.isEmpty())
        return;
    marking_ = true;
    if (names.size() == 1)
        name_->setText(names.first());
    else
        name_->setText(QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"'));
    marking_ = false;
}

bool TFileDialog::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && (Watched == list_ || Watched == tree_)) {
        const auto *key = static_cast<QKeyEvent *>(Event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            auto *view = static_cast<QAbstractItemView *>(Watched);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // A folder is gone into; a file, or several, chosen.
                if (view->currentIndex().isValid() && view->selectionModel()->isRowSelected(view->currentIndex().row()) &&
                    model_->IsFolder(view->currentIndex().row()) && list_->selectionModel()->selectedRows().size() == 1)
                    activate(view->currentIndex());
                else
                    accept();
                return true;
            case Qt::Key_Backspace: up(); return true;
            default: break;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// A look-up under way: the thread fills it in, and hands it to its dialog (Owner) once that has
// stopped waiting for it (Late); a dialog that moved on lets it go (Owner null).
struct TFileDialog::TLookUp
{
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false, Late = false;
    TFileDialog *Owner = nullptr;
    std::vector<TLook> Found;
    std::function<void(const std::vector<TLook> &)> Then;
};

void TFileDialog::lookUp(const QStringList &Paths, std::function<void(const std::vector<TLook> &)> Then)
{
    stopLookUp();
    auto job = std::make_shared<TLookUp>();
    job->Owner = this;
    // Only an open warns of a name not found, naming it by its folder where that is there.
    std::thread([job, Paths, folderToo = !save_] {
        std::vector<TLook> found;
        for (const QString &path : Paths) {
            TLook look;
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
                look.Folder = S_ISDIR(st.st_mode);
            } else {
                look.Error = errno;
                // Only a name not found is named by its folder, which its warning needs.
                if (folderToo && SaysMissing(look.Error))
                    look.FolderThere = ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) == 0;
            }
            found.push_back(look);
        }
        std::lock_guard lock(job->Mutex);
        job->Found = std::move(found);
        job->Finished = true;
        if (job->Late && job->Owner)
            QMetaObject::invokeMethod(
                job->Owner,
                [owner = job->Owner, job] {
                    if (owner->lookUp_ != job)
                        return;
                    owner->stopLookUp();
                    const auto then = std::move(job->Then);
                    then(job->Found);
                },
                Qt::QueuedConnection);
        job->Done.notify_all();
    }).detach();
    // A drive that answers at once is taken at once; one that does not shows the busy sign and
    // leaves the keys and the window to the user.
    std::unique_lock lock(job->Mutex);
    if (job->Done.wait_for(lock, std::chrono::milliseconds(100), [&] { return job->Finished; })) {
        lock.unlock();
        Then(job->Found);
        return;
    }
    job->Late = true;
    job->Then = std::move(Then);
    lock.unlock();
    lookUp_ = job;
    setCursor(Qt::BusyCursor);
}

void TFileDialog::stopLookUp()
{
    if (!lookUp_)
        return;
    {
        std::lock_guard lock(lookUp_->Mutex);
        lookUp_->Owner = nullptr;
    }
    lookUp_.reset();
    unsetCursor();
}

void TFileDialog::accept()
{
    // Once for the name typed: a Return while it is looked up waits with it.
    if (lookUp_)
        return;
    chosen_.clear();
    const QString text = name_->text();
    const QDir here(model_->Folder());
    if (text.isEmpty()) {
        // The files marked in the list, or the folder marked gone into.
        const QModelIndexList marked = list_->selectionModel()->selectedRows();
        if (marked.size() == 1 && model_->IsFolder(marked.first().row()))
            activate(marked.first());
        return;
    }
    const QString named = here.absoluteFilePath(text);
    lookUp({named}, [this, text, named](const std::vector<TLook> &Found) { acceptLooked(text, named, Found.front()); });
}

void TFileDialog::acceptLooked(const QString &Text, const QString &Named, const TLook &Look)
{
    if (Look.Error == 0)
        return choose(Named, Look);
    // A wildcard lists the files it matches.
    if (Text.contains(QLatin1Char('*')) || Text.contains(QLatin1Char('?'))) {
        model_->SetNameFilters(Text.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        return;
    }
    // A name from a home folder.
    if (const QString home = FromHome(Text); !home.isEmpty())
        return lookUp({home}, [this, home](const std::vector<TLook> &Found) { choose(home, Found.front()); });
    // Several names in quotes, each a file of the folder.
    if (multi_ && Text.contains(QLatin1Char('"'))) {
        QStringList paths;
        const QDir here(model_->Folder());
        const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
        for (auto it = quoted.globalMatch(Text); it.hasNext();)
            paths << here.absoluteFilePath(it.next().captured(1));
        if (!paths.isEmpty())
            return lookUp(paths, [this, paths](const std::vector<TLook> &Found) {
                for (qsizetype i = 0; i < paths.size(); ++i) {
                    if (unreachable(paths[i], Found[size_t(i)], false))
                        return;
                    if (Found[size_t(i)].Error != 0) {
                        warn(tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                                 .arg(MissingName(paths[i], Found[size_t(i)].FolderThere)),
                             QMessageBox::Ok, QMessageBox::Ok);
                        return;
                    }
                }
                chosen_ = paths;
                QDialog::accept();
            });
    }
    choose(Named, Look);
}

bool TFileDialog::unreachable(const QString &Path, const TLook &Look, bool Folder)
{
    if (Look.Error == 0 || SaysMissing(Look.Error))
        return false;
    // Said as the drive said it, never as a name not found.
    const QString path = QDir::toNativeSeparators(Folder ? QDir::cleanPath(Path) : Path);
    warn((Folder ? tr("The folder \"%1\" cannot be reached: %2.") : tr("\"%1\" cannot be reached: %2.")).arg(path, SystemReason(Look.Error)),
         QMessageBox::Ok, QMessageBox::Ok);
    // A folder named goes on view, empty, its note saying why: the folder left shows no rows
    // that may be stale.
    if (Folder)
        goTo(QDir::cleanPath(Path), true);
    return true;
}

void TFileDialog::choose(const QString &Path, const TLook &Look)
{
    if (Look.Error == 0 && Look.Folder) {
        goTo(Path, true);
        name_->clear();
        return;
    }
    if (unreachable(Path, Look, Path.endsWith(QLatin1Char('/'))))
        return;
    // A name ending in a slash names a folder, never a file without a name.
    if (Path.endsWith(QLatin1Char('/'))) {
        warn(tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.").arg(name_->text()),
             QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // A name without a type takes the dialog's: to save always, to open where the name alone
    // names no file.
    const QString file = QFileInfo(Path).fileName();
    if (!suffix_.isEmpty() && !file.contains(QLatin1Char('.')) && (save_ || Look.Error != 0)) {
        const QString typed = Path + QLatin1Char('.') + suffix_;
        return lookUp({typed}, [this, typed](const std::vector<TLook> &Found) { chooseFile(typed, Found.front()); });
    }
    chooseFile(Path, Look);
}

void TFileDialog::chooseFile(QString Path, const TLook &Look)
{
    Path = listedName(Path);
    if (unreachable(Path, Look, false))
        return;
    if (save_) {
        if (overwritePrompt_ && Look.Error == 0 &&
            warn(tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(Path).fileName()),
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    } else if (Look.Error != 0) {
        warn(tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(MissingName(Path, Look.FolderThere)),
             QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    chosen_ = {Path};
    QDialog::accept();
}

QString TFileDialog::listedName(const QString &Path) const
{
    // In a folder that ignores case, a name typed in other letters is the file listed: its name is
    // the one chosen, and the one a question about replacing it shows.
    if (model_->NameCase() != Qt::CaseInsensitive)
        return Path;
    const QFileInfo info(Path);
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(model_->Folder()))
        return Path;
    const int row = model_->RowOf(info.fileName());
    return row < 0 || model_->IsFolder(row) ? Path : model_->FilePath(row);
}

QMessageBox::StandardButton TFileDialog::warn(const QString &Text, QMessageBox::StandardButtons Buttons,
                                              QMessageBox::StandardButton Default)
{
    // The name in it is the user's: shown as a message box of the program shows it.
    TQtMessageBox box(QMessageBox::Warning, WrittenWindowTitle(windowTitle()), Text, this);
    box.setStandardButtons(Buttons);
    box.setDefaultButton(Default);
    box.exec();
    return box.standardButton(box.clickedButton());
}

void TFileDialog::done(int Result)
{
    // A name still looked up is not taken once the dialog closed, and the drive is asked nothing
    // more for it.
    stopLookUp();
    model_->StopReading();
    // The window under the dialog takes the keys before the dialog goes.
    if (isActiveWindow())
        GiveKeyboardFocusNow(parentWidget());
    QDialog::done(Result);
}
