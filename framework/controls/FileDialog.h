#pragma once
// The open and save dialog the dialog seam shows a person (UiSeam.h). Its controls and keys are
// those of Qt's own file dialog (look-in path, back, forward and up, a list and a details view,
// the file name, the file types, Open or Save and Cancel), but it lists a folder at about the cost
// of listing the names (TFolderModel): Qt's reads every file's details and permissions, a dozen
// calls per file over a network drive. A name the user types or picks is the name chosen, double
// quotes and all; a list in quotes stays a list in a dialog that takes several files, when the
// whole text names no file. A name typed is looked up once, by a thread of its own, so that a drive
// that does not answer holds no key: the dialog shows a busy sign while it waits.
#include "framework/controls/UiSeam.h"

#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;
class TFolderModel;

class TFileDialog : public QDialog
{
public:
    TFileDialog(const TFileDialogRequest &Request, QWidget *Parent);
    ~TFileDialog() override;
    // The files chosen, once the dialog was accepted.
    QStringList Chosen() const { return chosen_; }
    // The folder listed.
    QDir Directory() const;
    void SetDirectory(const QString &Folder);
    TFolderModel *Model() const { return model_; }
    QSize sizeHint() const override;

protected:
    void accept() override;
    void done(int Result) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void goTo(const QString &Folder, bool Remember);
    void back();
    void forward();
    void up();
    void showDetails(bool Details);
    void fitColumns();
    void activate(const QModelIndex &Index);
    void markTyped();
    void takeMarked();
    // What a look at a path found: Error 0 where it is there, else the system's (errno); for a
    // missing path, whether its folder is there.
    struct TLook
    {
        int Error = 0;
        bool Folder = false;
        bool FolderThere = false;
    };
    struct TLookUp;
    // Looks Paths up off this thread and hands what it found to Then, at once where the drive
    // answers at once, else when it answers (a busy sign meanwhile), unless the user moved on.
    void lookUp(const QStringList &Paths, std::function<void(const std::vector<TLook> &)> Then);
    void stopLookUp();
    void acceptLooked(const QString &Text, const QString &Named, const TLook &Look);
    void choose(const QString &Path, const TLook &Look);
    void chooseFile(QString Path, const TLook &Look);
    bool unreachable(const QString &Path, const TLook &Look, bool Folder);
    void listingFailed(const QString &Folder, int Error, bool Enterable);
    void showNote(const QString &Text);
    QString listedName(const QString &Path) const;
    QMessageBox::StandardButton warn(const QString &Text, QMessageBox::StandardButtons Buttons,
                                     QMessageBox::StandardButton Default);

    bool save_, multi_, overwritePrompt_;
    QString suffix_;
    QStringList chosen_;
    QStringList backs_, forwards_;
    bool marking_ = false;
    bool columnsFitted_ = false;
    std::shared_ptr<TLookUp> lookUp_;
    // Where the dialog goes when the folder it opens on is not there: the working folder.
    QString startFolder_, fallback_;
    TFolderModel *model_;
    QComboBox *lookIn_, *types_;
    QToolButton *back_, *forward_, *up_, *listMode_, *detailMode_;
    QStackedWidget *views_;
    QLabel *unlisted_, *sortNote_;
    QListView *list_;
    QTreeView *tree_;
    QLineEdit *name_;
    QPushButton *ok_;
};
