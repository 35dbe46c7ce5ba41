#include "framework/rtl/WriteJournal.h"

#include <QByteArrayList>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each note holds the folder paths it names, each ended by a zero byte (a path holds none).
struct TNote
{
    QSet<QByteArray> Folders;
    bool Ended = false;
};

// One user's notes as this process knows them.
struct TJournal
{
    uid_t User = uid_t(-1);
    QByteArray Dir;
    bool Usable = true;
    // This process's own notes: the folders written down for each of its writer names.
    QHash<QByteArray, QSet<QByteArray>> Own;
    // The notes as last read, and when the folder holding them last changed.
    QHash<QByteArray, TNote> Read;
    struct timespec DirTime {};
    bool DirRead = false;
    // Folders looked through this session where the notes could not be read.
    QSet<QByteArray> LookedThrough;
};

// Every user's the process has acted as (a test acts as several). Never freed: a process ending
// removes its own notes from its last destructor.
struct TJournals
{
    std::mutex Mutex;
    QHash<uid_t, TJournal> Users;
};

TJournals &Journals()
{
    static TJournals *journals = new TJournals;
    return *journals;
}

bool OwnedFolder(const char *Path)
{
    struct stat st {};
    return Path && Path[0] == '/' && ::stat(Path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The notes' folder of the user the process acts as: the state folder the desktop names, else
// the home's; another user's (a program acting as another) is never written.
QByteArray NotesFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    if (OwnedFolder(state))
        return QByteArray(state) + "/tarvix/writers";
    const char *home = std::getenv("HOME");
    if (!OwnedFolder(home)) {
        const passwd *pw = ::getpwuid(::geteuid());
        home = pw ? pw->pw_dir : nullptr;
        if (!OwnedFolder(home))
            return {};
    }
    return QByteArray(home) + "/.local/state/tarvix/writers";
}

bool MakeFolders(const QByteArray &Path)
{
    for (qsizetype at = 1; at <= Path.size(); ++at) {
        if (at < Path.size() && Path[at] != '/')
            continue;
        const QByteArray part = Path.left(at);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(Path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The journal of the user the process acts as now.
TJournal &Current(std::unique_lock<std::mutex> &Lock)
{
    TJournals &all = Journals();
    Lock = std::unique_lock(all.Mutex);
    const uid_t user = ::geteuid();
    auto it = all.Users.find(user);
    if (it == all.Users.end()) {
        it = all.Users.insert(user, TJournal{});
        it->User = user;
        it->Dir = NotesFolder();
        it->Usable = !it->Dir.isEmpty() && MakeFolders(it->Dir);
    }
    return *it;
}

bool WriterName(const QByteArray &Name)
{
    return !Name.isEmpty() && Name[0] != '.' && !Name.contains('/');
}

QSet<QByteArray> ReadNote(const QByteArray &Path)
{
    QSet<QByteArray> folders;
    const int fd = ::open(Path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return folders;
    QByteArray bytes;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, n);
    ::close(fd);
    for (const QByteArray &folder : bytes.split('\0'))
        if (folder.startsWith('/'))
            folders.insert(folder);
    return folders;
}

constexpr time_t kWeek = 7 * 24 * 3600;

// Whether Folder is not there.
bool Removed(const QByteArray &Folder)
{
    struct stat st {};
    return ::stat(Folder.constData(), &st) != 0 && errno == ENOENT;
}

// Brings the notes read up to date: the notes' folder listed again where it changed, and the
// note of a writer that ended since read again, as it may have named folders meanwhile.
void Refresh(TJournal &J, const TWriterEnded &Ended)
{
    struct stat st {};
    if (::stat(J.Dir.constData(), &st) != 0)
        return;
    if (!J.DirRead || st.st_mtim.tv_sec != J.DirTime.tv_sec || st.st_mtim.tv_nsec != J.DirTime.tv_nsec) {
        J.DirRead = true;
        J.DirTime = st.st_mtim;
        QHash<QByteArray, TNote> read;
        if (DIR *dir = ::opendir(J.Dir.constData())) {
            while (const dirent *e = ::readdir(dir)) {
                const QByteArray name(e->d_name);
                if (WriterName(name) && !J.Own.contains(name))
                    read.insert(name, J.Read.value(name));
            }
            ::closedir(dir);
        }
        J.Read.swap(read);
    }
    for (auto it = J.Read.begin(); it != J.Read.end();) {
        if (it->Ended || !Ended(it.key())) {
            ++it;
            continue;
        }
        it->Ended = true;
        const QByteArray path = J.Dir + '/' + it.key();
        it->Folders = ReadNote(path);
        // A week on, a folder not found is taken as removed, holding nothing (sooner, it may be on
        // a drive that is away, showing the empty folder it is mounted on meanwhile).
        struct stat note {};
        if (::stat(path.constData(), &note) == 0 && note.st_mtim.tv_sec < ::time(nullptr) - kWeek)
            it->Folders.removeIf([](const QByteArray &Folder) { return Removed(Folder); });
        if (it->Folders.isEmpty()) {
            ::unlink(path.constData());
            it = J.Read.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void NoteTemporariesIn(const QByteArray &Writer, const QByteArray &Folder)
{
    std::unique_lock<std::mutex> lock;
    TJournal &j = Current(lock);
    if (!j.Usable || j.Own.value(Writer).contains(Folder))
        return;
    const QByteArray path = j.Dir + '/' + Writer;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    const QByteArray line = Folder + '\0';
    const bool written = fd >= 0 && ::write(fd, line.constData(), size_t(line.size())) == line.size();
    if (fd >= 0)
        ::close(fd);
    // A note that could not be kept: folders are then looked through once a session, as
    // where there are no notes at all.
    if (!written)
        j.Usable = false;
    else
        j.Own[Writer].insert(Folder);
}

bool FolderMayHoldLeftTemporaries(const QByteArray &Folder, const TWriterEnded &Ended)
{
    std::unique_lock<std::mutex> lock;
    TJournal &j = Current(lock);
    if (!j.Usable)
        return !j.LookedThrough.contains(Folder);
    Refresh(j, Ended);
    for (const TNote &note : std::as_const(j.Read))
        if (note.Ended && note.Folders.contains(Folder))
            return true;
    return false;
}

void FolderLookedThrough(const QByteArray &Folder, const TWriterEnded &Ended)
{
    std::unique_lock<std::mutex> lock;
    TJournal &j = Current(lock);
    j.LookedThrough.insert(Folder);
    if (!j.Usable)
        return;
    Refresh(j, Ended);
    for (auto it = j.Read.begin(); it != j.Read.end();) {
        if (!it->Ended || !it->Folders.remove(Folder)) {
            ++it;
            continue;
        }
        // Written whole under another name and put in place, or removed once it names nothing:
        // another writer looking through the same note at once may only bring a folder back.
        const QByteArray path = j.Dir + '/' + it.key();
        if (it->Folders.isEmpty()) {
            ::unlink(path.constData());
            it = j.Read.erase(it);
            continue;
        }
        QByteArray bytes;
        for (const QByteArray &folder : std::as_const(it->Folders))
            bytes += folder + '\0';
        const QByteArray temp = j.Dir + "/." + it.key() + '.' + QByteArray::number(::getpid());
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        if (fd >= 0)
            ::close(fd);
        if (!ok || ::rename(temp.constData(), path.constData()) != 0)
            ::unlink(temp.constData());
        ++it;
    }
}

void EndOwnTemporaryNotes()
{
    TJournals &all = Journals();
    std::lock_guard lock(all.Mutex);
    // A child made by fork holds its parent's lists: only this process's own notes go. Each is
    // removed as its user, who alone may.
    const QByteArray pid = '-' + QByteArray::number(::getpid()) + '-';
    for (TJournal &j : all.Users)
        if (j.User == ::geteuid())
            for (auto it = j.Own.begin(); it != j.Own.end();) {
                if (it.key().contains(pid)) {
                    const QByteArray path = j.Dir + '/' + it.key();
                    ::unlink(path.constData());
                    it = j.Own.erase(it);
                } else {
                    ++it;
                }
            }
}
