// The batch mode's directory dialog.
#include "workspace/ChangeDirectory.h"
#include "framework/controls/Dialogs.h"
#include "framework/rtl/FileRead.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/SysUtils.h"
#include "workspace/TarvixMain.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

TChangeDirectory *ChangeDirectory = nullptr;

TChangeDirectory::TChangeDirectory(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("ChangeDirectory"));
    SetCaption(QStringLiteral("Tarvix Professional: Change Directory"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 460, 330);

    DriveComboBox1 = new TDriveComboBox(this);
    DriveComboBox1->SetName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->SetParent(this);
    DriveComboBox1->SetBounds(12, 12, 210, 24);

    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->SetName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->SetParent(this);
    DirectoryListBox1->SetBounds(12, 44, 210, 230);

    FileListBox1 = new TFileListBox(this);
    FileListBox1->SetName(QStringLiteral("FileListBox1"));
    FileListBox1->SetParent(this);
    FileListBox1->SetBounds(236, 12, 210, 262);
    FileListBox1->SetMask(QStringLiteral("*.txt"));
    FileListBox1->SetFileType(TFileType{ftNormal, ftReadOnly});

    Button1 = new TButton(this);
    Button1->SetName(QStringLiteral("Button1"));
    Button1->SetParent(this);
    Button1->SetCaption(QStringLiteral("&OK"));
    Button1->SetDefault(true);
    Button1->SetBounds(371, 286, 75, 28);

    DriveComboBox1->OnChange = [this](TObject *Sender) { DriveComboBox1Change(Sender); };
    DirectoryListBox1->OnChange = [this](TObject *Sender) { DirectoryListBox1Change(Sender); };
    Button1->OnClick = [this](TObject *Sender) { Button1Click(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
}

void TChangeDirectory::FormShow(TObject *)
{
    const QString here = GetCurrentDir();
    taken_ = false;
    openedOn_ = here;
    if (openedFolder_ >= 0)
        ::close(openedFolder_);
    openedFolder_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    // A working folder whose path the system cannot give has no place in the list: it starts at
    // home, which becomes the working folder only when the user chooses it.
    QString shown = here.isEmpty() ? QDir::homePath() : here;
    // Nor has a folder the user may no longer open (its permissions changed meanwhile).
    const auto usable = [](const QString &Folder) { return DirectoryExists(Folder) && FolderEntryProblem(Folder).isEmpty(); };
    while (!usable(shown)) {
        const QString above = QFileInfo(shown).absolutePath();
        if (above == shown || shown.isEmpty()) {
            shown = QDir::rootPath();
            break;
        }
        shown = above;
    }
    if (!here.isEmpty() && shown != here)
        ShowMessage(DirectoryExists(here) ? FolderEntryMessage(here, FolderEntryProblem(here))
                                          : QStringLiteral("Directory not found: ") + QDir::toNativeSeparators(here));
    {
        const TOnExit done([this] { showing_ = false; });
        showing_ = true;
        DirectoryListBox1->SetDirectory(shown);
    }
    FileListBox1->SetDirectory(DirectoryListBox1->Directory());
    // The folder may have changed since the dialog was last shown.
    DirectoryListBox1->Update();
    FileListBox1->Update();
}

// The one drive, the root, holds every folder: the directory list stays where it is.
void TChangeDirectory::DriveComboBox1Change(TObject *) { FileListBox1->SetDirectory(DirectoryListBox1->Directory()); }

void TChangeDirectory::DirectoryListBox1Change(TObject *)
{
    FileListBox1->SetDirectory(DirectoryListBox1->Directory());
    if (showing_)
        return;
    try {
        SetCurrentDir(DirectoryListBox1->Directory());
    } catch (const Exception &) {
        // The dialog goes back to the working folder, which stays what it was.
        if (const QString here = GetCurrentDir(); !here.isEmpty() && DirectoryExists(here))
            DirectoryListBox1->SetDirectory(here);
        throw;
    }
}

void TChangeDirectory::Button1Click(TObject *)
{
    // At once: line by line, a folder of many files would take long.
    Tarvix->Memo1->Lines()->SetText(FileListBox1->Items()->Text());
    taken_ = true;
    Close();
}

void TChangeDirectory::FormClose(TObject *, TCloseAction &)
{
    const TOnExit closed([this] {
        if (openedFolder_ >= 0)
            ::close(openedFolder_);
        openedFolder_ = -1;
    });
    if (taken_)
        return;
    if (openedOn_.isEmpty()) {
        // A folder deeper than a path can name is gone back to by itself.
        if (openedFolder_ >= 0 && ::fchdir(openedFolder_) == 0)
            GetCurrentDir();
        return;
    }
    if (GetCurrentDir() == openedOn_)
        return;
    try {
        SetCurrentDir(openedOn_);
    } catch (const Exception &e) {
        // Gone meanwhile: the user is told, and works on in the folder last chosen.
        ShowMessage(e.Message());
    }
}
