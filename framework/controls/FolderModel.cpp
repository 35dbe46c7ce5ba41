#include "framework/controls/FolderModel.h"
#include "framework/rtl/NameCase.h"

#include <QCollator>
#include <QFile>
#include <QFileIconProvider>
#include <QLocale>
#include <QMetaObject>
#include <QMimeType>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace {

// Name with every run of digits led by zeros to one width, so that plot2 sorts before plot10 in
// every locale (a collator's numeric mode does nothing in the C locale).
QString NumbersPadded(const QString &Name)
{
    constexpr qsizetype kWidth = 20;
    QString out;
    out.reserve(Name.size() + kWidth);
    for (qsizetype i = 0; i < Name.size();) {
        qsizetype end = i;
        while (end < Name.size() && Name[end].isDigit())
            ++end;
        if (end > i) {
            if (end - i < kWidth)
                out += QString(kWidth - (end - i), QLatin1Char('0'));
            out += QStringView(Name).mid(i, end - i);
            i = end;
        } else {
            out += Name[i++];
        }
    }
    return out;
}

// How the folder of Entries compares names: two listed names that differ only in case tell a
// folder that does not ignore it, with no call to the drive; else one name with letters is looked
// at in other letters (FolderNameCase), two calls whatever the number of files.
Qt::CaseSensitivity ListedNameCase(const QString &Folder, const std::vector<TFolderModel::TEntry> &Entries)
{
    QSet<QString> folded;
    folded.reserve(qsizetype(Entries.size()));
    const TFolderModel::TEntry *probe = nullptr;
    for (const TFolderModel::TEntry &e : Entries) {
        const QString key = e.Name.toCaseFolded();
        if (folded.contains(key))
            return Qt::CaseSensitive;
        folded.insert(key);
        if (!probe && (e.Name.toUpper() != e.Name || e.Name.toLower() != e.Name))
            probe = &e;
    }
    return probe ? FolderNameCase(Folder, probe->Name) : Qt::CaseSensitive;
}

}  // namespace

// The thread that reads the drive, and what it shares with the model. It outlives a model whose
// dialog closed while a call to a slow drive was still out: it then only ends.
struct TFolderModel::TShared
{
    struct TJob
    {
        quint64 Generation;
        QString Path;
        size_t Entry;  // for a file's details; SIZE_MAX for a listing
        // Or the details of these files (entries and paths).
        std::vector<std::pair<size_t, QString>> Files{};
    };

    std::mutex Mutex;
    std::condition_variable Wake;
    std::deque<TJob> Jobs;
    TFolderModel *Owner = nullptr;

    void Ask(TJob Job, bool First)
    {
        {
            std::lock_guard lock(Mutex);
            if (First)
                Jobs.push_front(std::move(Job));
            else
                Jobs.push_back(std::move(Job));
        }
        Wake.notify_one();
    }

    // Hands Work to the model's thread, unless the model is gone.
    template <class F> void Post(F Work)
    {
        std::lock_guard lock(Mutex);
        if (Owner)
            QMetaObject::invokeMethod(Owner, [owner = Owner, Work = std::move(Work)]() mutable { Work(owner); },
                                      Qt::QueuedConnection);
    }

    static void Run(std::shared_ptr<TShared> Self)
    {
        for (;;) {
            TJob job;
            {
                std::unique_lock lock(Self->Mutex);
                Self->Wake.wait(lock, [&] { return !Self->Owner || !Self->Jobs.empty(); });
                if (!Self->Owner)
                    return;
                job = std::move(Self->Jobs.front());
                Self->Jobs.pop_front();
            }
            if (job.Entry == SIZE_MAX && job.Files.empty()) {
                QString error;
                Qt::CaseSensitivity nameCase = Qt::CaseSensitive;
                std::vector<TEntry> entries = List(job.Path, error, nameCase);
                Self->Post([job, entries = std::move(entries), error, nameCase](TFolderModel *Model) mutable {
                    Model->takeListing(job.Generation, job.Path, std::move(entries), error, nameCase);
                });
            } else {
                if (job.Files.empty())
                    job.Files.emplace_back(job.Entry, job.Path);
                std::vector<TDetails> details;
                details.reserve(job.Files.size());
                for (const auto &[entry, path] : job.Files) {
                    struct stat st {};
                    const bool found = ::stat(QFile::encodeName(path).constData(), &st) == 0;
                    details.push_back({entry, found, found && S_ISDIR(st.st_mode), qint64(st.st_size),
                                       found ? QDateTime::fromSecsSinceEpoch(st.st_mtime) : QDateTime()});
                }
                Self->Post([generation = job.Generation, details = std::move(details)](TFolderModel *Model) {
                    Model->takeDetails(generation, details);
                });
            }
        }
    }

    // The folder's visible entries, folders first, then by name as a person reads numbers in them,
    // and how the folder compares names.
    static std::vector<TEntry> List(const QString &Folder, QString &Error, Qt::CaseSensitivity &Case)
    {
        std::vector<TEntry> entries;
        DIR *dir = ::opendir(QFile::encodeName(Folder).constData());
        if (!dir) {
            Error = QString::fromLocal8Bit(std::strerror(errno));
            return entries;
        }
        // A folder's link count is 2 and one for each folder in it where the file system counts
        // them (as find's leaf rule takes it): once that many folders are known, an entry whose
        // kind the listing did not tell is a file, and no call asks the drive.
        struct stat self {};
        long uncounted = ::fstat(::dirfd(dir), &self) == 0 && self.st_nlink >= 2 ? long(self.st_nlink) - 2 : -1;
        std::vector<size_t> unknown, links;
        errno = 0;
        while (const dirent *e = ::readdir(dir)) {
            const bool hidden = e->d_name[0] == '.';
            if (e->d_type == DT_DIR && uncounted > 0 && std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                --uncounted;
            if (hidden)
                continue;
            TEntry entry;
            entry.Name = QFile::decodeName(e->d_name);
            entry.Folder = e->d_type == DT_DIR;
            if (e->d_type == DT_UNKNOWN)
                unknown.push_back(entries.size());
            else if (e->d_type == DT_LNK)
                links.push_back(entries.size());
            entries.push_back(std::move(entry));
        }
        if (errno)
            Error = QString::fromLocal8Bit(std::strerror(errno));
        const auto look = [&](size_t I, int Flags) {
            struct stat st {};
            if (::fstatat(::dirfd(dir), QFile::encodeName(entries[I].Name).constData(), &st, Flags) != 0)
                return false;
            entries[I].Folder = S_ISDIR(st.st_mode);
            if (Flags == 0) {
                entries[I].Details = 2;
                entries[I].Size = st.st_size;
                entries[I].Modified = QDateTime::fromSecsSinceEpoch(st.st_mtime);
            }
            return entries[I].Folder;
        };
        for (size_t i : unknown) {
            if (uncounted == 0)
                break;
            if (look(i, AT_SYMLINK_NOFOLLOW) && uncounted > 0)
                --uncounted;
        }
        // A link to a folder is a folder to go into; the links are few. One that leads nowhere
        // names no file to open or to write through: it is left out, as the system's dialogs do.
        std::vector<bool> dangling(entries.size());
        for (size_t i : links)
            if (!look(i, 0) && entries[i].Details != 2)
                dangling[i] = true;
        ::closedir(dir);
        if (!links.empty()) {
            size_t kept = 0;
            for (size_t i = 0; i < entries.size(); ++i)
                if (!dangling[i])
                    entries[kept++] = std::move(entries[i]);
            entries.resize(kept);
        }
        Case = ListedNameCase(Folder, entries);

        // Without case in every locale: the collator's own setting does nothing in the C locale.
        QCollator collator;
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::pair<QCollatorSortKey, size_t>> keys;
        keys.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            keys.emplace_back(collator.sortKey(NumbersPadded(entries[i].Name).toCaseFolded()), i);
        std::stable_sort(keys.begin(), keys.end(), [&](const auto &A, const auto &B) {
            const bool a = entries[A.second].Folder, b = entries[B.second].Folder;
            if (a != b)
                return a;
            const int order = A.first.compare(B.first);
            return order != 0 ? order < 0 : entries[A.second].Name < entries[B.second].Name;
        });
        std::vector<TEntry> sorted;
        sorted.reserve(entries.size());
        for (auto &key : keys)
            sorted.push_back(std::move(entries[key.second]));
        return sorted;
    }
};

TFolderModel::TFolderModel(QObject *Parent) : QAbstractTableModel(Parent), shared_(std::make_shared<TShared>())
{
    shared_->Owner = this;
    std::thread(&TShared::Run, shared_).detach();
}

TFolderModel::~TFolderModel()
{
    {
        std::lock_guard lock(shared_->Mutex);
        shared_->Owner = nullptr;
        shared_->Jobs.clear();
    }
    shared_->Wake.notify_one();
}

void TFolderModel::SetFolder(const QString &Folder)
{
    beginResetModel();
    folder_ = Folder;
    listed_ = false;
    nameCase_ = Qt::CaseSensitive;
    entries_.clear();
    shown_.clear();
    ++generation_;
    endResetModel();
    {
        std::lock_guard lock(shared_->Mutex);
        shared_->Jobs.clear();
    }
    shared_->Ask({generation_, Folder, SIZE_MAX}, false);
}

void TFolderModel::takeListing(quint64 Generation, const QString &Folder, std::vector<TEntry> Entries,
                               const QString &Error, Qt::CaseSensitivity Case)
{
    if (Generation != generation_)
        return;
    if (!Error.isEmpty() && Entries.empty()) {
        emit ListingFailed(Folder, Error);
        return;
    }
    beginResetModel();
    entries_ = std::move(Entries);
    listed_ = true;
    nameCase_ = Case;
    refilter();
    endResetModel();
    // An order by size or date chosen in the folder before asks for this folder's details too.
    if (sortColumn_ == SizeColumn || sortColumn_ == DateColumn)
        sort(sortColumn_, order_);
    emit Listed(Folder);
}

void TFolderModel::takeDetails(quint64 Generation, const std::vector<TDetails> &Details)
{
    if (Generation != generation_)
        return;
    for (const TDetails &d : Details) {
        if (d.Entry >= entries_.size())
            continue;
        TEntry &entry = entries_[d.Entry];
        entry.Details = 2;
        if (d.Found) {
            entry.Folder = d.Folder;
            entry.Size = d.Size;
            entry.Modified = d.Modified;
        }
    }
    // All of them, for an order by size or date (a folder whose other files were on view already
    // asks for one).
    if (Details.size() > 1 || ((sortColumn_ == SizeColumn || sortColumn_ == DateColumn) && allDetails())) {
        sort(sortColumn_, order_);
        return;
    }
    const auto at = Details.empty() ? shown_.end() : std::find(shown_.begin(), shown_.end(), Details.front().Entry);
    if (at != shown_.end()) {
        const int row = int(at - shown_.begin());
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

bool TFolderModel::allDetails() const
{
    return std::all_of(entries_.begin(), entries_.end(), [](const TEntry &E) { return E.Details == 2; });
}

void TFolderModel::sort(int Column, Qt::SortOrder Order)
{
    sortColumn_ = Column;
    order_ = Order;
    if ((Column == SizeColumn || Column == DateColumn) && listed_ && !allDetails()) {
        TShared::TJob job{generation_, QString(), SIZE_MAX};
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].Details != 2) {
                entries_[i].Details = 1;
                job.Files.emplace_back(i, folder_ + QLatin1Char('/') + entries_[i].Name);
            }
        shared_->Ask(std::move(job), true);
    }
    // The rows marked and the current one stay with their files.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> entriesBefore;
    for (const QModelIndex &i : before)
        entriesBefore.push_back(shown_[size_t(i.row())]);
    refilter();
    std::vector<int> rowOf(entries_.size(), -1);
    for (size_t r = 0; r < shown_.size(); ++r)
        rowOf[shown_[r]] = int(r);
    QModelIndexList after;
    for (qsizetype k = 0; k < before.size(); ++k) {
        const int row = rowOf[entriesBefore[size_t(k)]];
        after << (row < 0 ? QModelIndex() : index(row, before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TFolderModel::SetNameFilters(const QStringList &Patterns)
{
    beginResetModel();
    patterns_ = Patterns.contains(QStringLiteral("*")) ? QStringList() : Patterns;
    refilter();
    endResetModel();
}

void TFolderModel::refilter()
{
    // A pattern matches a name as the folder compares names.
    filters_.clear();
    for (const QString &pattern : patterns_)
        filters_.push_back(QRegularExpression::fromWildcard(pattern, nameCase_));
    shown_.clear();
    const auto shows = [&](const TEntry &E) {
        return E.Folder || filters_.empty() ||
               std::any_of(filters_.begin(), filters_.end(), [&](const QRegularExpression &R) { return R.match(E.Name).hasMatch(); });
    };
    // The entries are in the order of their names, folders first.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (shows(entries_[i]))
            shown_.push_back(i);
    if (sortColumn_ == SizeColumn) {
        std::stable_sort(shown_.begin(), shown_.end(), [&](size_t A, size_t B) {
            const TEntry &a = entries_[A], &b = entries_[B];
            return a.Folder != b.Folder ? a.Folder : a.Size < b.Size;
        });
    } else if (sortColumn_ == TypeColumn) {
        QHash<size_t, QString> types;
        for (size_t i : shown_)
            types.insert(i, typeOf(entries_[i]));
        std::stable_sort(shown_.begin(), shown_.end(), [&](size_t A, size_t B) {
            return QString::compare(types[A], types[B], Qt::CaseInsensitive) < 0;
        });
    } else if (sortColumn_ == DateColumn) {
        std::stable_sort(shown_.begin(), shown_.end(),
                         [&](size_t A, size_t B) { return entries_[A].Modified < entries_[B].Modified; });
    }
    // Reversed whole: the folders go last.
    if (order_ == Qt::DescendingOrder)
        std::reverse(shown_.begin(), shown_.end());
}

QString TFolderModel::FileName(int Row) const
{
    return Row >= 0 && size_t(Row) < shown_.size() ? entries_[shown_[size_t(Row)]].Name : QString();
}

QString TFolderModel::FilePath(int Row) const
{
    const QString name = FileName(Row);
    return name.isEmpty() ? QString() : folder_.endsWith(QLatin1Char('/')) ? folder_ + name : folder_ + QLatin1Char('/') + name;
}

bool TFolderModel::IsFolder(int Row) const
{
    return Row >= 0 && size_t(Row) < shown_.size() && entries_[shown_[size_t(Row)]].Folder;
}

int TFolderModel::RowOf(const QString &Name) const
{
    for (size_t r = 0; r < shown_.size(); ++r)
        if (entries_[shown_[r]].Name == Name)
            return int(r);
    // In a folder that ignores case, the file listed under that name in other letters.
    if (nameCase_ == Qt::CaseInsensitive)
        for (size_t r = 0; r < shown_.size(); ++r)
            if (entries_[shown_[r]].Name.compare(Name, Qt::CaseInsensitive) == 0)
                return int(r);
    return -1;
}

int TFolderModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(shown_.size());
}

int TFolderModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TFolderModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || size_t(Index.row()) >= shown_.size())
        return {};
    const size_t at = shown_[size_t(Index.row())];
    const TEntry &entry = entries_[at];
    const int column = Index.column();
    if (Role == Qt::DecorationRole && column == NameColumn)
        return iconOf(entry);
    if (Role == Qt::TextAlignmentRole && column == SizeColumn)
        return QVariant::fromValue(Qt::AlignTrailing | Qt::AlignVCenter);
    if (Role != Qt::DisplayRole && Role != Qt::EditRole)
        return {};
    switch (column) {
    case NameColumn: return entry.Name;
    case TypeColumn: return typeOf(entry);
    case SizeColumn:
    case DateColumn:
        // Read from the drive only now that a view shows it.
        if (entry.Details == 0) {
            entry.Details = 1;
            shared_->Ask({generation_, FilePath(Index.row()), at}, true);
        }
        if (entry.Details != 2 || (column == SizeColumn && entry.Folder))
            return QString();
        return column == SizeColumn ? QLocale::system().formattedDataSize(entry.Size)
                                    : QLocale::system().toString(entry.Modified, QLocale::ShortFormat);
    default: return {};
    }
}

QVariant TFolderModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    switch (Section) {
    case NameColumn: return tr("Name");
    case SizeColumn: return tr("Size");
    case TypeColumn: return tr("Type");
    case DateColumn: return tr("Date Modified");
    default: return {};
    }
}

QIcon TFolderModel::iconOf(const TEntry &Entry) const
{
    static const QFileIconProvider provider;
    if (Entry.Folder)
        return provider.icon(QAbstractFileIconProvider::Folder);
    const QMimeType mime = mimes_.mimeTypeForFile(Entry.Name, QMimeDatabase::MatchExtension);
    auto it = icons_.find(mime.name());
    if (it == icons_.end())
        it = icons_.insert(mime.name(), QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(),
                                                                                           provider.icon(QAbstractFileIconProvider::File))));
    return *it;
}

QString TFolderModel::typeOf(const TEntry &Entry) const
{
    if (Entry.Folder)
        return tr("Folder");
    const QMimeType mime = mimes_.mimeTypeForFile(Entry.Name, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
