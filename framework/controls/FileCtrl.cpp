/*
 * Lists files, folders and the drive, and passes a chosen folder down the line: TDriveComboBox
 * sets it in its TDirectoryListBox, which sets it in its TFileListBox and its label. Folders are
 * held in the form cleanDir gives, so a plain string comparison tells whether one has changed.
 * FillItems reads the folder and may run later than the change that asked for it, so code using
 * paths_ calls fillIfPending first. Notification drops a link when the linked control is freed.
 */
#include "framework/controls/FileCtrl.h"
#include "framework/rtl/FileRead.h"
#include "framework/rtl/SysUtils.h"
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

// "/usr/lib/../share/" becomes "/usr/share", and an empty path becomes the current folder.
QString cleanDir(const QString &d)
{
    return QDir::cleanPath(QFileInfo(d.isEmpty() ? GetCurrentDir() : d).absoluteFilePath());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TFileListBox

TFileListBox::TFileListBox(TComponent *AOwner) : TListBox(AOwner)
{
    SetSorted(true);
    // No label stands beside the lists: each is named by what it lists.
    Widget()->setAccessibleName(QStringLiteral("Files"));
    directory_ = cleanDir(QString());
    Update();
}

void TFileListBox::SetDirectory(const QString &v)
{
    const QString d = cleanDir(v);
    // Naming the present folder again causes neither a re-read nor OnChange; Update is the way to
    // re-read it.
    if (d == directory_)
        return;
    directory_ = d;
    Update();
    if (OnChange)
        OnChange(this);
}

void TFileListBox::SetMask(const QString &v)
{
    mask_ = v.isEmpty() ? QStringLiteral("*.*") : v;
    Update();
}

void TFileListBox::SetFileType(const TFileType &v)
{
    fileType_ = v;
    Update();
}

void TFileListBox::Update() { RefillItems(); }

// A file is listed when its name fits one of the masks and its permissions fit the file type;
// folders skip the masks. A mask of nothing but semicolons yields no patterns and so no files.
void TFileListBox::FillItems()
{
    std::vector<QRegularExpression> patterns;
    for (const QString &m : mask_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = m.trimmed();
        // "*.*" matches names without a dot too, and masks match without regard to case, as on
        // the original platform.
        patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(t == QLatin1String("*.*") ? QStringLiteral("*") : t),
                              QRegularExpression::CaseInsensitiveOption);
    }
    QDir::Filters filters = QDir::Files;
    if (fileType_.Contains(ftHidden))
        filters |= QDir::Hidden;
    if (fileType_.Contains(ftSystem))
        filters |= QDir::System;
    // ftNormal and ftArchive both let in files that can be written, ftReadOnly the others. The
    // default, ftNormal alone, leaves read-only files out, and a set with none of the three lists
    // no files.
    const bool writable = fileType_.Contains(ftNormal) || fileType_.Contains(ftArchive);
    const bool readOnly = fileType_.Contains(ftReadOnly);
    // A look at each file's permissions only where they choose.
    const bool either = writable && readOnly;
    QStringList names;
    for (QDirIterator it(directory_, filters); it.hasNext();) {
        it.next();
        const QString name = it.fileName();
        if (!std::any_of(patterns.begin(), patterns.end(), [&](const QRegularExpression &re) { return re.match(name).hasMatch(); }))
            continue;
        if (either || (it.fileInfo().isWritable() ? writable : readOnly))
            names << name;
    }
    QStringList folders;
    // Brackets set folders apart from files, as in "[src]"; the parent stays in as "[..]", since
    // NoDot drops just the single dot.
    if (fileType_.Contains(ftDirectory))
        for (const QString &d : QDir(directory_).entryList(QDir::Dirs | QDir::NoDot, QDir::Name | QDir::IgnoreCase))
            folders << QLatin1Char('[') + d + QLatin1Char(']');
    Items()->BeginUpdate();
    Items()->Clear();
    AddItems(names + folders);
    Items()->EndUpdate();
}

QString TFileListBox::FileName() const
{
    const int i = ItemIndex();
    if (i < 0)
        return QString();
    return QDir(directory_).filePath(Items()->Get(i));
}

// ---------------------------------------------------------------------------------------------
// TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(TComponent *AOwner) : TListBox(AOwner)
{
    Widget()->setAccessibleName(QStringLiteral("Folders"));
    directory_ = cleanDir(QString());
    Update();
}

void TDirectoryListBox::Update() { RefillItems(); }

// Fills paths_ and the items in step, index for index, which is how a selected entry finds its
// path; sorting the list would break that. For "/usr/lib" the chain is "/", "/usr", "/usr/lib",
// shown as "/", "usr" and "lib"; the sub-folders follow, and current is 2.
void TDirectoryListBox::FillItems()
{
    paths_.clear();
    QStringList names;
    QDir d(directory_);
    std::vector<QString> chain;
    for (QString p = directory_;; ) {
        chain.insert(chain.begin(), p);
        QDir up(p);
        if (!up.cdUp() || up.absolutePath() == p)
            break;
        p = up.absolutePath();
    }
    for (const QString &p : chain) {
        paths_.push_back(p);
        names << (p == QLatin1String("/") ? p : QFileInfo(p).fileName());
    }
    const int current = static_cast<int>(paths_.size()) - 1;
    for (const QString &sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        paths_.push_back(d.filePath(sub));
        names << sub;
    }
    Items()->BeginUpdate();
    Items()->Clear();
    AddItems(names);
    Items()->EndUpdate();
    SetItemIndex(current);
}

// Both checks come before directory_ changes, so an error raised by them leaves the list as it
// was. The linked file list and label follow before OnChange, whose handler thus finds them set.
void TDirectoryListBox::SetDirectory(const QString &v)
{
    const QString d = cleanDir(v);
    if (d == directory_)
        return;
    if (!QFileInfo::exists(d))
        throw EInOutError(QStringLiteral("Directory not found: %1").arg(QDir::toNativeSeparators(d)));
    if (const QString why = FolderEntryProblem(d); !why.isEmpty())
        throw EInOutError(FolderEntryMessage(d, why));
    directory_ = d;
    Update();
    if (fileList_)
        fileList_->SetDirectory(d);
    if (dirLabel_)
        dirLabel_->SetCaption(d);
    if (OnChange)
        OnChange(this);
}

QString TDirectoryListBox::GetItemPath(int Index) const
{
    // While a fill is pending, paths_ may still hold the entries of the folder before.
    fillIfPending();
    if (Index < 0 || Index >= static_cast<int>(paths_.size()))
        ListIndexError(Index);
    return paths_[static_cast<size_t>(Index)];
}

void TDirectoryListBox::OpenCurrent()
{
    // GetItemPath returns a copy, which matters because the refill in SetDirectory clears paths_.
    if (ItemIndex() >= 0)
        SetDirectory(GetItemPath(ItemIndex()));
}

bool TDirectoryListBox::otherEntrySelected() const
{
    fillIfPending();
    const int i = ItemIndex();
    return i >= 0 && i < static_cast<int>(paths_.size()) && paths_[static_cast<size_t>(i)] != directory_;
}

void TDirectoryListBox::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY && Message.CharCode() == VK_RETURN && otherEntrySelected()) {
        Message.Result = 1;
        return;
    }
    TListBox::Dispatch(Message);
}

// The inherited handler runs first and may clear Key, in which case nothing opens. Key is zeroed
// before OpenCurrent, so the key is used up even if opening raises an error.
void TDirectoryListBox::KeyDown(Word &Key, TShiftState Shift)
{
    TListBox::KeyDown(Key, Shift);
    const bool plain = !Shift.Contains(ssAlt) && !Shift.Contains(ssShift);
    if ((Key == VK_RETURN || Key == VK_SPACE) && plain && otherEntrySelected()) {
        Key = 0;
        OpenCurrent();
    }
}

void TDirectoryListBox::DblClick()
{
    OpenCurrent();
    TListBox::DblClick();
}

// The old list stops notifying before the link moves; the new one takes on this folder at once,
// and null just ends the link.
void TDirectoryListBox::SetFileList(TFileListBox *v)
{
    if (fileList_)
        fileList_->RemoveFreeNotification(this);
    fileList_ = v;
    if (v) {
        v->FreeNotification(this);
        v->SetDirectory(directory_);
    }
}

void TDirectoryListBox::SetDirLabel(TLabel *v)
{
    if (dirLabel_)
        dirLabel_->RemoveFreeNotification(this);
    dirLabel_ = v;
    if (v) {
        v->FreeNotification(this);
        v->SetCaption(directory_);
    }
}

// Without this a freed control would leave a dangling pointer for the next SetDirectory to follow.
void TDirectoryListBox::Notification(TComponent *AComponent, TOperation Operation)
{
    TListBox::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == fileList_)
        fileList_ = nullptr;
    if (AComponent == dirLabel_)
        dirLabel_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TDriveComboBox

TDriveComboBox::TDriveComboBox(TComponent *AOwner) : TComboBox(AOwner)
{
    SetStyle(csDropDownList);
    Widget()->setAccessibleName(QStringLiteral("Drive"));
    Items()->Add(QStringLiteral("/"));
    SetItemIndex(0);
}

void TDriveComboBox::SetDrive(QChar)
{
    // The only drive is the root; choosing it shows the root folder.
    if (dirList_)
        dirList_->SetDirectory(QStringLiteral("/"));
}

// Linking leaves the list's folder as it is; SetDrive is what changes it.
void TDriveComboBox::SetDirList(TDirectoryListBox *v)
{
    if (dirList_)
        dirList_->RemoveFreeNotification(this);
    dirList_ = v;
    if (v)
        v->FreeNotification(this);
}

void TDriveComboBox::Notification(TComponent *AComponent, TOperation Operation)
{
    TComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == dirList_)
        dirList_ = nullptr;
}
