// Change Directory by keys alone: a folder of the list opens with Return or Space, and Return on
// the folder shown is the dialog's OK; the list and OK show where the focus is.
#include "tests/common/DiskLimits.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/batch/BatchFixture.h"

#include <QAccessible>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace changedirectorykeystest {

class ChangeDirectoryKeys : public BatchFixture
{
protected:
    // Batch on with Ctrl+B, the dialog with Ctrl+D, Tab to the folder list; there Step runs.
    static void OnTheFolderList(const std::function<void(TDirectoryListBox *List)> &Step)
    {
        Tarvix->Show();
        activateWindowOf(Tarvix->Widget());
        userKey(Qt::Key_B, Qt::ControlModifier);
        ASSERT_TRUE(Tarvix->BatchSwitch);
        TDirectoryListBox *list = ChangeDirectory->DirectoryListBox1;
        bool shown = false;
        WhileShown(ChangeDirectory, [] { userKey(Qt::Key_D, Qt::ControlModifier); }, [&] {
            shown = true;
            activateWindowOf(ChangeDirectory->Widget());
            for (int i = 0; i < 4 && QApplication::focusWidget() != list->Widget(); ++i)
                userKey(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), list->Widget());
            Step(list);
        });
        EXPECT_TRUE(shown);
    }
};

// Another user's private folder (700) as the ordinary user sees it; a suite run as that user
// makes it its own, which it may open, and so takes the mode that shuts it out too.
mode_t TheirsMode() { return ::geteuid() == 0 ? 0700 : 0600; }

}  // namespace changedirectorykeystest

using namespace changedirectorykeystest;

// Batch on with Ctrl+B, the dialog with Ctrl+D; Tab to the folder list, Down to the sub-folder,
// Return opens it, Up and Space go back to its parent, Down and Return open it again, and Return on
// it is OK: the sub-folder is the working folder and the batch list shows its files.
TEST_F(ChangeDirectoryKeys, ReturnOpensAFolderAndReturnAgainKeepsIt)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    Write("sub/x.txt", "x\r\n");
    Write("sub/y.txt", "y\r\n");
    Write("top.txt", "t\r\n");
    const QString top = QDir(dir.path()).canonicalPath();
    const QString sub = QDir(Path("sub")).canonicalPath();
    OnTheFolderList([&](TDirectoryListBox *list) {
        userKey(Qt::Key_Down);
        ASSERT_EQ(list->Items()->Get(list->ItemIndex()), QStringLiteral("sub"));
        userKey(Qt::Key_Return);
        ASSERT_TRUE(ChangeDirectory->Visible()) << "Return on a folder opens it, it is no OK";
        EXPECT_EQ(list->Directory(), sub);
        EXPECT_EQ(QDir::currentPath(), sub);
        EXPECT_EQ(ChangeDirectory->FileListBox1->Items()->ToStringList(), (QStringList{"x.txt", "y.txt"}));
        EXPECT_EQ(list->Items()->Get(list->ItemIndex()), QStringLiteral("sub"));
        EXPECT_EQ(QApplication::focusWidget(), list->Widget());

        userKey(Qt::Key_Up);
        userKey(Qt::Key_Space);
        EXPECT_EQ(list->Directory(), top);
        EXPECT_EQ(ChangeDirectory->FileListBox1->Items()->ToStringList(), QStringList{"top.txt"});
        userKey(Qt::Key_Down);
        userKey(Qt::Key_Return);
        EXPECT_EQ(list->Directory(), sub);
        userKey(Qt::Key_Return);
        EXPECT_NE(ChangeDirectory->ModalResult(), mrNone) << "Return on the folder shown is OK";
        EXPECT_EQ(Tarvix->Memo1->Lines()->ToStringList(), (QStringList{"x.txt", "y.txt"}));
    });
    EXPECT_EQ(QDir::currentPath(), sub);
    EXPECT_EQ(Tarvix->Memo1->Lines()->ToStringList(), (QStringList{"x.txt", "y.txt"}));
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional Batch processing..." + sub);
}

// Where the focus is shows: the folder list looks otherwise with the focus than without it, on the
// pixels drawn, the same items and selection in both.
TEST_F(ChangeDirectoryKeys, FolderListShowsTheFocus)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    Write("top.txt", "t\r\n");
    TDirectoryListBox *list = ChangeDirectory->DirectoryListBox1;
    TButton *ok = ChangeDirectory->Button1;
    bool shown = false;
    WhileShown(ChangeDirectory, [] { ChangeDirectory->ShowModal(); }, [&] {
        shown = true;
        activateWindowOf(ChangeDirectory->Widget());
        for (int i = 0; i < 4 && QApplication::focusWidget() != list->Widget(); ++i)
            userKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list->Widget());
        const QImage listFocused = list->Widget()->grab().toImage();
        for (int i = 0; i < 4 && QApplication::focusWidget() != ok->Widget(); ++i)
            userKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ok->Widget());
        const QImage listUnfocused = list->Widget()->grab().toImage();
        EXPECT_NE(listFocused, listUnfocused) << "the focused folder list looks as an unfocused one";
        const QImage okFocused = ok->Widget()->grab().toImage();
        for (int i = 0; i < 4 && QApplication::focusWidget() == ok->Widget(); ++i)
            userKey(Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), ok->Widget());
        EXPECT_NE(okFocused, ok->Widget()->grab().toImage()) << "the focused OK looks as an unfocused one";
        ChangeDirectory->SetModalResult(mrCancel);
    });
    EXPECT_TRUE(shown);
}

// The dialog has no Cancel: Esc is its close box, and the working folder stays.
TEST_F(ChangeDirectoryKeys, EscClosesTheDialogAsItsCloseBoxDoes)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QString before = QDir::currentPath();
    bool shown = false, closedByEsc = false;
    WhileShown(ChangeDirectory, [] { ChangeDirectory->ShowModal(); }, [&] {
        shown = true;
        activateWindowOf(ChangeDirectory->Widget());
        userKey(Qt::Key_Escape);
        closedByEsc = !ChangeDirectory->Visible() || ChangeDirectory->ModalResult() != mrNone;
        if (!closedByEsc)
            ChangeDirectory->SetModalResult(mrCancel);
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closedByEsc);
    EXPECT_EQ(QDir::currentPath(), before);
}

// A folder the user may not enter, one that may be read but not opened (644) and another user's
// (700): opening it by keys says why it cannot be, and the dialog and the working folder stay where
// they were; Return there again is OK on the folder the user may use, whose files the batch lists.
TEST_F(ChangeDirectoryKeys, AFolderTheUserMayNotEnterIsRefusedWithTheReason)
{
    for (const char *name : {"closed", "theirs"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    Write("closed/inside.txt", "x\r\n");
    Write("top.txt", "t\r\n");
    ::chmod(QFile::encodeName(Path("closed")).constData(), 0644);
    ::chmod(QFile::encodeName(Path("theirs")).constData(), TheirsMode());
    // The test's folder lets others in, as a user's own folder does.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString top = QDir(dir.path()).canonicalPath();
    TUiScript script;
    {
        TOrdinaryUser user;
        OnTheFolderList([&](TDirectoryListBox *list) {
            for (const char *name : {"closed", "theirs"}) {
                SCOPED_TRACE(name);
                userKey(Qt::Key_Down);
                ASSERT_EQ(list->Items()->Get(list->ItemIndex()), QString::fromLatin1(name));
                const QStringList before = script.Messages();
                userKey(Qt::Key_Return);
                ASSERT_TRUE(ChangeDirectory->Visible());
                const QStringList said = script.Messages().mid(before.size());
                EXPECT_EQ(said, QStringList{QStringLiteral("Cannot change to the folder \"%1/%2\": there is no permission "
                                                           "to open it.").arg(top, QString::fromLatin1(name))});
                EXPECT_EQ(list->Directory(), top);
                EXPECT_EQ(QDir::currentPath(), top);
                EXPECT_EQ(ChangeDirectory->FileListBox1->Items()->ToStringList(), QStringList{"top.txt"});
            }
            // Up to the folder shown, whose Return is OK.
            for (int up = 0; up < 10 && list->Items()->Get(list->ItemIndex()) != QFileInfo(top).fileName(); ++up)
                userKey(Qt::Key_Up);
            ASSERT_EQ(list->Items()->Get(list->ItemIndex()), QFileInfo(top).fileName());
            userKey(Qt::Key_Return);
            EXPECT_NE(ChangeDirectory->ModalResult(), mrNone);
        });
    }
    ::chmod(QFile::encodeName(Path("closed")).constData(), 0755);
    EXPECT_EQ(QDir::currentPath(), top);
    EXPECT_EQ(Tarvix->Memo1->Lines()->ToStringList(), QStringList{"top.txt"});
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional Batch processing..." + top);
}

// A working folder the user may no longer open (another user's, entered before): the dialog names
// it with the reason and opens on the folder above, the working folder unchanged.
TEST_F(ChangeDirectoryKeys, AWorkingFolderTheUserMayNotOpenIsNamedAndTheDialogOpensAbove)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("theirs"));
    ::chmod(QFile::encodeName(Path("theirs")).constData(), TheirsMode());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString top = QDir(dir.path()).canonicalPath();
    Tarvix->Show();
    activateWindowOf(Tarvix->Widget());
    userKey(Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(Tarvix->BatchSwitch);
    ASSERT_TRUE(QDir::setCurrent(Path("theirs")));
    TUiScript script;
    TOrdinaryUser user;
    bool shown = false;
    WhileShown(ChangeDirectory, [] { userKey(Qt::Key_D, Qt::ControlModifier); }, [&] {
        shown = true;
        EXPECT_EQ(ChangeDirectory->DirectoryListBox1->Directory(), top);
        activateWindowOf(ChangeDirectory->Widget());
        userKey(Qt::Key_Escape);
        EXPECT_TRUE(!ChangeDirectory->Visible() || ChangeDirectory->ModalResult() != mrNone) << "Esc did not close the dialog";
        if (ChangeDirectory->Visible() && ChangeDirectory->ModalResult() == mrNone)
            ChangeDirectory->SetModalResult(mrCancel);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(script.Messages(), QStringList{"Cannot change to the folder \"" + top + "/theirs\": there is no permission to open it."});
    EXPECT_EQ(QDir::currentPath(), top + "/theirs");
}

// Into a folder and one inside it by the list, then Esc: the batch folder, the caption and the
// list stay as they were. The same way and Return on the folder shown (OK) takes it.
TEST_F(ChangeDirectoryKeys, EscKeepsTheBatchFolderAndOkTakesTheOneShown)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("lab/w2"));
    Write("lab/w2/x.txt", "x\r\n");
    Write("top.txt", "t\r\n");
    const QString top = QDir(dir.path()).canonicalPath();
    const QString w2 = QDir(Path("lab/w2")).canonicalPath();
    const auto intoW2 = [&](TDirectoryListBox *list) {
        for (const char *folder : {"lab", "w2"}) {
            userKey(Qt::Key_Down);
            ASSERT_EQ(list->Items()->Get(list->ItemIndex()), QString::fromUtf8(folder));
            userKey(Qt::Key_Return);
        }
        ASSERT_EQ(list->Directory(), w2);
    };
    OnTheFolderList([&](TDirectoryListBox *list) {
        ASSERT_NO_FATAL_FAILURE(intoW2(list));
        userKey(Qt::Key_Escape);
        EXPECT_TRUE(!ChangeDirectory->Visible() || ChangeDirectory->ModalResult() != mrNone) << "Esc left the dialog open";
    });
    EXPECT_EQ(QDir::currentPath(), top);
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional Batch processing..." + top);
    EXPECT_EQ(Tarvix->Memo1->Lines()->ToStringList(), QStringList{"top.txt"});

    TDirectoryListBox *list = ChangeDirectory->DirectoryListBox1;
    WhileShown(ChangeDirectory, [] { userKey(Qt::Key_D, Qt::ControlModifier); }, [&] {
        activateWindowOf(ChangeDirectory->Widget());
        for (int i = 0; i < 4 && QApplication::focusWidget() != list->Widget(); ++i)
            userKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list->Widget());
        ASSERT_NO_FATAL_FAILURE(intoW2(list));
        userKey(Qt::Key_Return);
    });
    EXPECT_EQ(QDir::currentPath(), w2);
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional Batch processing..." + w2);
    EXPECT_EQ(Tarvix->Memo1->Lines()->ToStringList(), QStringList{"x.txt"});
}
