// A batch over a folder as users keep them: a folder named .txt or a dangling link in the list is
// refused by name and reason, a name too long to take "Summary" before it stops the batch before
// it analyses anything, a torn UTF-8 file keeps its titles in its summary, no message shows a
// library's name for an exception, and a working folder whose path the system cannot give is said
// to be out of reach, with nothing read or written anywhere else in its place.
#include "framework/rtl/FileRead.h"
#include "framework/rtl/Strings.h"
#include "tests/tarvix/batch/BatchFixture.h"

#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class OddBatchFiles : public BatchFixture
{
protected:
    void RunTest() { Tarvix->N7GuildStructure1->Click(); }
    void BatchOn(const QStringList &List)
    {
        Tarvix->Batch1->Click();
        SetBatchList(List);
    }
};

// Goes down into a chain of new folders, each named Part, until the path is longer than the
// system allows. At its end it removes them, and the files in them, only through the descriptors
// of the folders it made, wherever the code under test left the working folder, and goes back to
// where it started.
class TDeepFolder
{
public:
    TDeepFolder(const QByteArray &Part, int Depth) : part_(Part), base_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int at = base_;
        while (at >= 0 && int(levels_.size()) < Depth && ::mkdirat(at, part_.constData(), 0700) == 0) {
            at = ::openat(at, part_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (at >= 0)
                levels_.push_back(at);
        }
        if (!levels_.empty() && ::fchdir(levels_.back()) != 0)
            levels_.clear();
    }
    ~TDeepFolder()
    {
        for (size_t i = levels_.size(); i-- > 0;) {
            const int fd = levels_[i];
            if (DIR *d = ::fdopendir(::dup(fd))) {
                while (const dirent *e = ::readdir(d)) {
                    struct stat st {};
                    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
                        ::unlinkat(fd, e->d_name, 0);
                }
                ::closedir(d);
            }
            ::unlinkat(i > 0 ? levels_[i - 1] : base_, part_.constData(), AT_REMOVEDIR);
            ::close(fd);
        }
        if (base_ >= 0) {
            if (::fchdir(base_) != 0)
                ADD_FAILURE() << "cannot go back to the folder the test started in";
            ::close(base_);
        }
    }
    TDeepFolder(const TDeepFolder &) = delete;
    TDeepFolder &operator=(const TDeepFolder &) = delete;
    int Depth() const { return int(levels_.size()); }

private:
    QByteArray part_;
    int base_;
    std::vector<int> levels_;
};

QStringList FilesIn(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST_F(OddBatchFiles, AFolderOrADanglingLinkInTheListIsRefusedByNameAndReason)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("x.txt"));
    ASSERT_TRUE(QFile::link(Path("gone-target.txt"), Path("gone.txt")));
    WriteMatrix("a.txt");
    WriteMatrix("b.txt");
    const struct
    {
        const char *Name;
        QString Reason;
    } cases[] = {
        {"x.txt", "It is a folder, not a file."},
        {"gone.txt", "It is a link to \"" + Path("gone-target.txt") + "\", which does not exist."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        BatchOn({"a.txt", c.Name, "b.txt"});
        TestResults->Files.clear();
        TUiScript script;
        RunTest();
        EXPECT_EQ(script.Messages(), QStringList{Path(c.Name) + ": Error opening file.\n" + c.Reason});
        EXPECT_EQ(TestResults->Files, QStringList{"a.txt"});
        Tarvix->Batch1->Click();
    }
}

TEST_F(OddBatchFiles, ANameTooLongForItsSummaryStopsTheBatchBeforeItAnalysesAnything)
{
    // 248 bytes and "Summary" make the 255 the system allows; one more is too long.
    const QString fits = QString(244, QChar('f')) + ".txt", tooLong = QString(245, QChar('l')) + ".txt";
    WriteMatrix("a.txt");
    WriteMatrix(fits);
    WriteMatrix(tooLong);
    BatchOn({"a.txt", fits, tooLong});
    TUiScript script;
    RunTest();
    EXPECT_EQ(script.Messages(),
              QStringList{Path(tooLong) + ": the batch did not start. After this file it would save its summary text as "
                                          "\"Summary" + tooLong + "\", a name of 256 bytes, and the system allows at "
                                          "most 255 bytes in a file name. Give the file a name of at most 248 bytes, "
                                          "or take it out of the list."});
    EXPECT_TRUE(TestResults->Files.isEmpty());
    EXPECT_EQ(Tarvix->BatchFileCount, 0);
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"a.txt", fits, tooLong}));
}

// A file name holding a line break is listed on one line, its break shown as a sign, and the batch
// analyses the file by that line; one whose line would be another file's name is refused by name
// before the batch starts.
TEST_F(OddBatchFiles, ANameWithALineBreakIsListedOnOneLineAndAnalysed)
{
    WriteMatrix("a.txt");
    WriteMatrix("plot\nnl.txt");
    WriteMatrix("cr\rlf.txt");
    Tarvix->Batch1->Click();
    QStringList listed = Tarvix->Memo1->Lines()->ToStringList();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"a.txt", QStringLiteral("cr\u240Dlf.txt"), QStringLiteral("plot\u2424nl.txt")}));
    {
        TUiScript script;
        RunTest();
        EXPECT_EQ(script.Messages(), QStringList());
        QStringList analysed = TestResults->Files;
        analysed.sort();
        EXPECT_EQ(analysed, (QStringList{"a.txt", "cr\rlf.txt", "plot\nnl.txt"}));
        EXPECT_TRUE(QFileInfo::exists(Path("Summaryplot\nnl.txt")));
    }
    Tarvix->Batch1->Click();

    // A file already has the name the list would show.
    WriteMatrix(QStringLiteral("plot\u2424nl.txt"));
    Tarvix->Batch1->Click();
    EXPECT_EQ(Tarvix->Memo1->Lines()->ToStringList().count(QStringLiteral("plot\u2424nl.txt")), 1);
    TestResults->Files.clear();
    TUiScript script;
    RunTest();
    EXPECT_EQ(script.Messages(),
              QStringList{Path("plot\nnl.txt") + ": the batch did not start. The name of this file holds a line break, "
                                                 "and the list cannot show it apart from another name on a line of its "
                                                 "own. Rename the file, or move it out of the folder."});
    EXPECT_TRUE(TestResults->Files.isEmpty());
}

TEST_F(OddBatchFiles, ATornUtf8FileKeepsItsTitlesInItsSummary)
{
    const QString river = QString::fromUtf8("K\u0131z\u0131l\u0131rmak"), city = QString::fromUtf8("\u6771\u4eac");
    QByteArray bytes =
        QStringLiteral("species %1 %2\r\nsp1 1 0\r\nsp2 0 1\r\nY\u0131lmaz 1 1").arg(river, city).toUtf8();
    bytes.truncate(bytes.indexOf("Y") + 2);
    Write("torn.txt", bytes);
    TestResults->OnRun = [] {
        TestResults->Summary->Lines()->Add(Tarvix->MainGrid->Cells(1, 0) + " " + Tarvix->MainGrid->Cells(2, 0));
    };
    BatchOn({"torn.txt"});
    TUiScript script;
    RunTest();
    EXPECT_EQ(TestResults->Files, QStringList{"torn.txt"});
    TStringList summary;
    summary.LoadFromFile(Path("Summarytorn.txt"));
    EXPECT_EQ(summary.Strings(1), river + " " + city);
}

TEST_F(OddBatchFiles, NoMessageShowsTheLibrarysNameForRunningOutOfMemory)
{
    WriteMatrix("a.txt");
    TestResults->OnRun = [] { throw std::bad_alloc(); };
    BatchOn({"a.txt"});
    TUiScript script;
    RunTest();
    EXPECT_EQ(script.Messages(), QStringList{Path("a.txt") + ": There was not enough memory for this."});
}

// Started in a folder whose path is longer than the system's limit: the caption and batch mode
// say it is out of reach, naming its start; no batch runs, and nothing is written, neither there
// nor where its path cannot lead (the root).
TEST_F(OddBatchFiles, AWorkingFolderDeeperThanThePathLimitIsSaidToBeOutOfReach)
{
    const QByteArray part(200, 'd');
    TDeepFolder deep(part, 25);
    ASSERT_EQ(deep.Depth(), 25);
    // By its relative name: the folder itself can be written.
    {
        QFile a(QStringLiteral("a.txt"));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("species s1 s2\r\nsp1 1 0\r\nsp2 0 1\r\n");
    }
    QString start, reason;
    ASSERT_TRUE(WorkingFolder(&start, &reason).isEmpty());
    // Its start, cut to what a message shows.
    ASSERT_TRUE(start.endsWith(QChar(0x2026))) << start.toStdString();
    ASSERT_TRUE((dir.path() + "/" + part).startsWith(start.chopped(1))) << start.toStdString();
    EXPECT_EQ(reason, "its path is longer than the 4096 bytes the system allows in a path");
    const QString outOfReach = "The working folder \"" + start + "\" is out of reach: " + reason + ".";

    Tarvix->New1Click(nullptr);
    EXPECT_EQ(Tarvix->FileName, "Untitled.txt");
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional Untitled.txt (the working folder \"" + start + "\" is out of reach)");
    {
        TUiScript script;
        Tarvix->Batch1->Click();
        EXPECT_EQ(script.Messages(), QStringList{outOfReach + " Batch mode lists no file of it and writes nothing "
                                                              "there: choose a folder with File > Change Directory."});
        EXPECT_EQ(Tarvix->Caption(),
                  "Tarvix Professional Batch file processing...(the working folder \"" + start + "\" is out of reach)");
        EXPECT_EQ(Tarvix->Memo1->Lines()->Count(), 0);
    }
    // The folder dialog starts at home, from where the user can choose a folder in reach.
    {
        TUiScript folders;
        QString shown;
        WhileShown(ChangeDirectory, [] { Tarvix->Changedirectory1->Click(); },
                   [&] { shown = ChangeDirectory->DirectoryListBox1->Directory(); });
        EXPECT_EQ(shown, QDir::homePath());
        EXPECT_EQ(folders.Messages().size(), 1);
    }
    SetBatchList({"a.txt"});
    TUiScript script;
    RunTest();
    EXPECT_EQ(script.Messages(),
              QStringList{outOfReach + " The batch did not start: choose a folder with File > Change Directory."});
    EXPECT_EQ(TestOpts->Shown, 0);
    EXPECT_TRUE(TestResults->Files.isEmpty());
    EXPECT_EQ(FilesIn(QStringLiteral(".")), QStringList{"a.txt"});
    // Help opens from the program's folder and leaves the working folder where it was.
    {
        TUiScript help;
        Tarvix->RunHelp();
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral("a.txt")));
    for (const char *written : {"/BatchSummary.txt", "/Summarya.txt", "/a.txt"})
        EXPECT_FALSE(QFile::exists(QString::fromLatin1(written))) << written;
}
