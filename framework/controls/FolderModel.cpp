#include "framework/controls/FolderModel.h"
#include "framework/rtl/NameCase.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileIconProvider>
#include <QLocale>
#include <QMetaObject>
#include <QMimeType>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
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

// The thread that reads one folder for the model, and what it shares with it: a folder's own, so
// that another folder is read at once, by a thread of its own, whatever this one waits for. Left
// (the model went to another folder, or away), it makes no call after the one under way and ends.
struct TFolderModel::TShared : std::enable_shared_from_this<TFolderModel::TShared>
{
    explicit TShared(const QString &Folder) : Path(Folder) {}

    const QString Path;
    std::mutex Mutex;
    std::condition_variable Wake;
    // The files whose details the views ask for, and those an order by size or date wants: the
    // first go first.
    std::deque<std::pair<size_t, QString>> Asked, Wanted;
    TFolderModel *Owner = nullptr;
    std::atomic<bool> Left{false};

    void Ask(size_t Entry, QString File, bool ForView)
    {
        {
            std::lock_guard lock(Mutex);
            (ForView ? Asked : Wanted).emplace_back(Entry, std::move(File));
        }
        Wake.notify_one();
    }
    void StopWanting()
    {
        std::lock_guard lock(Mutex);
        Wanted.clear();
    }
    void Leave()
    {
        {
            std::lock_guard lock(Mutex);
            Owner = nullptr;
            Asked.clear();
            Wanted.clear();
            Left = true;
        }
        Wake.notify_one();
    }

    // Hands Work to the model's thread, unless the model left, also while it was on its way.
    template <class F> void Post(F Work)
    {
        std::lock_guard lock(Mutex);
        if (Owner)
            QMetaObject::invokeMethod(
                Owner,
                [owner = Owner, self = weak_from_this(), Work = std::move(Work)]() mutable {
                    const std::shared_ptr<TShared> alive = self.lock();
                    if (alive && owner->shared_ == alive && !alive->Left)
                        Work(owner);
                },
                Qt::QueuedConnection);
    }

    static void Run(std::shared_ptr<TShared> Self)
    {
        int error = 0;
        bool enterable = false;
        Qt::CaseSensitivity nameCase = Qt::CaseSensitive;
        std::vector<TEntry> entries = Self->List(error, nameCase);
        if (Self->Left)
            return;
        // A folder the user may go into but not list (a hand-in folder) takes typed names.
        if ((error == EACCES || error == EPERM) && entries.empty())
            enterable = ::faccessat(AT_FDCWD, QFile::encodeName(Self->Path).constData(), X_OK, AT_EACCESS) == 0;
        Self->Post([entries = std::move(entries), error, enterable, nameCase](TFolderModel *Model) mutable {
            Model->takeListing(std::move(entries), error, enterable, nameCase);
        });
        // Then the details asked for, one file a call; those an order wants go to the model in
        // batches, a few times a second, so that it sorts as they come.
        std::vector<TDetails> batch;
        // A file a view asked for while an order wanted it is read once.
        std::unordered_set<size_t> read;
        QElapsedTimer sinceSent;
        sinceSent.start();
        const auto send = [&] {
            if (!batch.empty())
                Self->Post([batch = std::move(batch)](TFolderModel *Model) { Model->takeDetails(batch); });
            batch.clear();
            sinceSent.restart();
        };
        for (;;) {
            std::pair<size_t, QString> file;
            bool forView = false;
            {
                std::unique_lock lock(Self->Mutex);
                if (Self->Asked.empty() && Self->Wanted.empty()) {
                    lock.unlock();
                    send();
                    lock.lock();
                }
                Self->Wake.wait(lock, [&] { return Self->Left || !Self->Asked.empty() || !Self->Wanted.empty(); });
                if (Self->Left)
                    return;
                forView = !Self->Asked.empty();
                std::deque<std::pair<size_t, QString>> &from = forView ? Self->Asked : Self->Wanted;
                file = std::move(from.front());
                from.pop_front();
            }
            if (!read.insert(file.first).second)
                continue;
            struct stat st {};
            const bool found = ::stat(QFile::encodeName(file.second).constData(), &st) == 0;
            batch.push_back({file.first, found, found && S_ISDIR(st.st_mode), qint64(st.st_size),
                             found ? QDateTime::fromSecsSinceEpoch(st.st_mtime) : QDateTime()});
            if (forView || sinceSent.elapsed() >= 250)
                send();
        }
    }

    // The folder's visible entries, folders first, then by name as a person reads numbers in them,
    // and how the folder compares names; Error is the system's where it could not be listed.
    std::vector<TEntry> List(int &Error, Qt::CaseSensitivity &Case)
    {
        const QString &Folder = Path;
        std::vector<TEntry> entries;
        DIR *dir = ::opendir(QFile::encodeName(Folder).constData());
        if (!dir) {
            Error = errno;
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
            if (Left) {
                ::closedir(dir);
                return {};
            }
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
            Error = errno;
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
            if (uncounted == 0 || Left)
                break;
            if (look(i, AT_SYMLINK_NOFOLLOW) && uncounted > 0)
                --uncounted;
        }
        // A link to a folder is a folder to go into; the links are few. One that leads nowhere
        // names no file to open or to write through: it is left out, as the system's dialogs do.
        std::vector<bool> dangling(entries.size());
        for (size_t i : links)
            if (!Left && !look(i, 0) && entries[i].Details != 2)
                dangling[i] = true;
        ::closedir(dir);
        if (Left)
            return {};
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

TFolderModel::TFolderModel(QObject *Parent) : QAbstractTableModel(Parent) {}

TFolderModel::~TFolderModel()
{
    if (shared_)
        shared_->Leave();
}

void TFolderModel::StopReading()
{
    if (shared_)
        shared_->Leave();
    stopped_ = true;
}

void TFolderModel::SetFolder(const QString &Folder)
{
    // What is still read for the folder left is of no use: its thread stops.
    if (shared_)
        shared_->Leave();
    beginResetModel();
    folder_ = Folder;
    listed_ = false;
    nameCase_ = Qt::CaseSensitive;
    entries_.clear();
    passed_.clear();
    shown_.clear();
    endResetModel();
    if (detailsLeft_ != 0) {
        detailsLeft_ = 0;
        emit ReadingDetails(0, 0);
    }
    shared_ = std::make_shared<TShared>(Folder);
    shared_->Owner = this;
    stopped_ = false;
    std::thread(&TShared::Run, shared_).detach();
}

void TFolderModel::takeListing(std::vector<TEntry> Entries, int Error, bool Enterable, Qt::CaseSensitivity Case)
{
    if (Error != 0 && Entries.empty()) {
        emit ListingFailed(folder_, Error, Enterable);
        return;
    }
    beginResetModel();
    entries_ = std::move(Entries);
    listed_ = true;
    nameCase_ = Case;
    refilter();
    endResetModel();
    // An order by size or date chosen in the folder before reads this folder's details too.
    if (sortColumn_ == SizeColumn || sortColumn_ == DateColumn)
        sort(sortColumn_, order_);
    emit Listed(folder_);
}

void TFolderModel::takeDetails(const std::vector<TDetails> &Details)
{
    for (const TDetails &d : Details) {
        if (d.Entry >= entries_.size())
            continue;
        TEntry &entry = entries_[d.Entry];
        // Details that could not be read are shown blank, never as a size of 0.
        entry.Details = d.Found ? 2 : 3;
        if (d.Found) {
            entry.Folder = d.Folder;
            entry.Size = d.Size;
            entry.Modified = d.Modified;
        }
    }
    if (sortColumn_ == SizeColumn || sortColumn_ == DateColumn) {
        // The order takes in what came: the rows marked and the current one stay with their files.
        sort(sortColumn_, order_);
        return;
    }
    for (const TDetails &d : Details) {
        const auto at = std::find(shown_.begin(), shown_.end(), d.Entry);
        if (at != shown_.end()) {
            const int row = int(at - shown_.begin());
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
    }
}

bool TFolderModel::ordered(const TEntry &Entry) const
{
    // By size, folders go first by their names: their details are not needed.
    return sortColumn_ == DateColumn || (sortColumn_ == SizeColumn && !Entry.Folder);
}

void TFolderModel::readAllDetails()
{
    // Only the rows the filters let through, and those not asked for yet: those a view asked for
    // come first anyway.
    for (size_t i : passed_)
        if (entries_[i].Details == 0 && ordered(entries_[i])) {
            entries_[i].Details = 4;
            shared_->Ask(i, folder_ + QLatin1Char('/') + entries_[i].Name, false);
        }
}

void TFolderModel::tellReading()
{
    qsizetype left = 0, total = 0;
    if (listed_ && (sortColumn_ == SizeColumn || sortColumn_ == DateColumn))
        for (size_t i : passed_)
            if (ordered(entries_[i])) {
                ++total;
                left += entries_[i].Details < 2 || entries_[i].Details == 4;
            }
    if (left != detailsLeft_ || left != 0) {
        detailsLeft_ = left;
        emit ReadingDetails(left, total);
    }
}

void TFolderModel::sort(int Column, Qt::SortOrder Order)
{
    const bool byDetails = Column == SizeColumn || Column == DateColumn;
    if (byDetails && listed_)
        readAllDetails();
    if (!byDetails && shared_) {
        // Only what the order on view needs is read: the rows a view shows.
        shared_->StopWanting();
        for (TEntry &e : entries_)
            if (e.Details == 4)
                e.Details = 0;
    }
    sortColumn_ = Column;
    order_ = Order;
    // The rows marked and the current one stay with their files.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> entriesBefore;
    for (const QModelIndex &i : before)
        entriesBefore.push_back(shown_[size_t(i.row())]);
    order();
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
    tellReading();
}

void TFolderModel::SetNameFilters(const QStringList &Patterns)
{
    beginResetModel();
    patterns_ = Patterns.contains(QStringLiteral("*")) ? QStringList() : Patterns;
    refilter();
    endResetModel();
    // Rows the filters let through now may want their details for the order.
    if (listed_ && (sortColumn_ == SizeColumn || sortColumn_ == DateColumn))
        sort(sortColumn_, order_);
}

void TFolderModel::refilter()
{
    // A pattern matches a name as the folder compares names.
    filters_.clear();
    for (const QString &pattern : patterns_)
        filters_.push_back(QRegularExpression::fromWildcard(pattern, nameCase_));
    passed_.clear();
    const auto shows = [&](const TEntry &E) {
        return E.Folder || filters_.empty() ||
               std::any_of(filters_.begin(), filters_.end(), [&](const QRegularExpression &R) { return R.match(E.Name).hasMatch(); });
    };
    // The entries are in the order of their names, folders first.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (shows(entries_[i]))
            passed_.push_back(i);
    order();
}

void TFolderModel::order()
{
    shown_ = passed_;
    // Files whose size or date is not known (yet) follow the others in name order, whichever way
    // the order goes.
    const bool byDetails = sortColumn_ == SizeColumn || sortColumn_ == DateColumn;
    auto known = shown_.end();
    if (byDetails)
        known = std::stable_partition(shown_.begin(), shown_.end(), [&](size_t I) {
            return entries_[I].Details == 2 || (sortColumn_ == SizeColumn && entries_[I].Folder);
        });
    if (sortColumn_ == SizeColumn) {
        std::stable_sort(shown_.begin(), known, [&](size_t A, size_t B) {
            const TEntry &a = entries_[A], &b = entries_[B];
            return a.Folder != b.Folder ? a.Folder : !a.Folder && a.Size < b.Size;
        });
    } else if (sortColumn_ == TypeColumn) {
        QHash<size_t, QString> types;
        for (size_t i : shown_)
            types.insert(i, typeOf(entries_[i]));
        std::stable_sort(shown_.begin(), shown_.end(), [&](size_t A, size_t B) {
            return QString::compare(types[A], types[B], Qt::CaseInsensitive) < 0;
        });
    } else if (sortColumn_ == DateColumn) {
        std::stable_sort(shown_.begin(), known, [&](size_t A, size_t B) { return entries_[A].Modified < entries_[B].Modified; });
    }
    // Reversed whole: the folders go last.
    if (order_ == Qt::DescendingOrder)
        std::reverse(shown_.begin(), known);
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
        // (Before the others an order wants.)
        if (entry.Details == 0 || entry.Details == 4) {
            entry.Details = 1;
            shared_->Ask(at, FilePath(Index.row()), true);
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
