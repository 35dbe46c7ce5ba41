#pragma once
// The batch mode's directory dialog: choose the working folder, see its text files, take them
// into the batch list.
#include "framework/controls/FileCtrl.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"

class TChangeDirectory : public TForm
{
public:
    explicit TChangeDirectory(TComponent *AOwner);

    TDriveComboBox *DriveComboBox1;
    TDirectoryListBox *DirectoryListBox1;
    TFileListBox *FileListBox1;
    TButton *Button1;

    // Opens on the working folder; one that cannot be found (its drive gone) or opened (its
    // permissions changed) is named, and the dialog opens on the nearest folder above it that can,
    // the working folder unchanged until the user chooses.
    void FormShow(TObject *Sender);
    void DriveComboBox1Change(TObject *Sender);
    // The folder chosen in the list becomes the working folder.
    void DirectoryListBox1Change(TObject *Sender);
    // Copies the listed files into the main window's batch list and closes.
    void Button1Click(TObject *Sender);
    // Closed any other way (Esc, the close box): the working folder is again the one the dialog
    // opened on, whatever folder the user went into.
    void FormClose(TObject *Sender, TCloseAction &Action);

private:
    bool showing_ = false;
    bool taken_ = false;
    // The working folder as the dialog opened: its path, and the folder itself (a path the
    // system cannot give has none).
    QString openedOn_;
    int openedFolder_ = -1;
};

extern TChangeDirectory *ChangeDirectory;
