// What a real folder holds besides plain matrix files: a pipe another tool left, a link to a
// device, a folder named .txt, a link whose target is gone, a file past the size bound, the
// longest name the system allows, a UTF-8 file cut inside its last character. File > Open and the
// batch reader take each or refuse it at once, naming it and why; none waits or reads without end.
#include "framework/controls/UiSeam.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include <QElapsedTimer>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Opens the pipe for writing, again and again, once a reader may have waited on it for a while,
// so that a reader that blocks fails the test instead of hanging it.
class TPipeWatchdog
{
public:
    explicit TPipeWatchdog(const QString &Fifo)
        : thread_([this, name = QFile::encodeName(Fifo)] {
              const std::future<void> done = done_.get_future();
              if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
                  return;
              fired_ = true;
              do {
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
              } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
          })
    {
    }
    ~TPipeWatchdog()
    {
        done_.set_value();
        thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    std::promise<void> done_;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

class OddFiles : public MainWindowFixture
{
protected:
    void SetMatrix()
    {
        TProStringGrid *g = Tarvix->MainGrid;
        g->SetRowCount(2);
        g->SetColCount(2);
        g->Rows(0)->SetCommaText("species,s1");
        g->Rows(1)->SetCommaText("a,1");
    }
};

}  // namespace

TEST_F(OddFiles, OpenAndTheBatchReaderRefuseWhatIsNoPlainFileAtOnceNamingItAndWhy)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo.txt")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", Path("zero.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("x.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(Path("gone-target.txt")).constData(), QFile::encodeName(Path("gone.txt")).constData()), 0);
    // Sparse: larger than the bound, without taking the disk.
    {
        QFile huge(Path("huge.txt"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize((int64_t(256) << 20) + 1));
    }
    const TPipeWatchdog watchdog(Path("fifo.txt"));
    const struct
    {
        const char *Name;
        QString Reason;
    } cases[] = {
        {"fifo.txt", "It is a named pipe (FIFO), not a file."},
        {"zero.txt", "It is a link to \"/dev/zero\", which is a device, not a file."},
        {"x.txt", "It is a folder, not a file."},
        {"gone.txt", "It is a link to \"" + Path("gone-target.txt") + "\", which does not exist."},
        {"huge.txt", "It is larger than 256 MB, the most that is read from one file."},
        {"missing.txt", "It does not exist."},
    };
    SetMatrix();
    const QString matrix = Shape(Tarvix->MainGrid), name = Tarvix->FileName, caption = Tarvix->Caption();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList expected{Path(c.Name) + ": Error opening file.\n" + c.Reason};
        QElapsedTimer clock;
        clock.start();
        for (TMenuItem *open : {Tarvix->Spacedelimitedtext1, Tarvix->Commadelimitedtxt1}) {
            TUiScript script;
            script.FileNameNext(Path(c.Name));
            open->Click();
            EXPECT_EQ(script.Messages(), expected);
        }
        // The workbook import looks before it opens, too (what passes goes to the workbook reader).
        if (c.Name != std::string("huge.txt")) {
            TUiScript script;
            script.FileNameNext(Path(c.Name));
            Tarvix->eXcelxls1->Click();
            EXPECT_EQ(script.Messages(), expected);
        }
        EXPECT_EQ(Shape(Tarvix->MainGrid), matrix);
        EXPECT_EQ(Tarvix->FileName, name);
        EXPECT_EQ(Tarvix->Caption(), caption);

        Tarvix->FileName = Path(c.Name);
        Tarvix->Flag = true;
        TUiScript script;
        Tarvix->OpenBatchFile();
        EXPECT_EQ(script.Messages(), expected);
        EXPECT_FALSE(Tarvix->Flag);
        EXPECT_EQ(Shape(Tarvix->MainGrid), matrix);
        Tarvix->FileName = name;
        EXPECT_LT(clock.elapsed(), 5000);
    }
    EXPECT_FALSE(watchdog.Fired());
}

// Without the permission to read a file (a test run as root reads every file).
TEST_F(OddFiles, AFileWithoutPermissionToReadItIsRefusedSayingSo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may read every file";
    const QString locked = Write("locked.txt", "species s1\r\na 1\r\n");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    TUiScript script;
    script.FileNameNext(locked);
    Tarvix->Spacedelimitedtext1->Click();
    EXPECT_EQ(script.Messages(), QStringList{locked + ": Error opening file.\nThere is no permission to read it."});
}

TEST_F(OddFiles, TheLongestNameTheSystemAllowsOpens)
{
    const QString longest = QString(251, QChar('n')) + ".txt";
    ASSERT_EQ(QFile::encodeName(longest).size(), 255);
    Write(longest, "species s1 s2\r\na 1 0\r\n");
    TUiScript script;
    script.FileNameNext(Path(longest));
    Tarvix->Spacedelimitedtext1->Click();
    EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    EXPECT_EQ(Tarvix->FileName, Path(longest));
    EXPECT_EQ(Shape(Tarvix->MainGrid), "species|s1|s2/a|1|0");
}

// Another program still writing the file (or a copy cut off) left its last line inside a
// character: the titles read whole, and the cut row is told as any short row is.
TEST_F(OddFiles, AUtf8FileCutInsideItsLastCharacterOpensWithItsTitlesWhole)
{
    const QString river = QString::fromUtf8("K\u0131z\u0131l\u0131rmak"), city = QString::fromUtf8("\u6771\u4eac");
    QByteArray bytes = QStringLiteral("species %1 %2\r\nsp1 1 0\r\n\u0130stanbul 0 1\r\nY\u0131lmaz 1 1")
                           .arg(river, city)
                           .toUtf8();
    bytes.truncate(bytes.indexOf("Y") + 2);  // "Y" and the first byte of "ı"
    Write("torn.txt", bytes);
    const QString titles = "species|" + river + "|" + city + "/sp1|1|0/" + QString::fromUtf8("\u0130stanbul|0|1");
    {
        TUiScript script;
        script.FileNameNext(Path("torn.txt"));
        Tarvix->Spacedelimitedtext1->Click();
        EXPECT_EQ(script.Messages(), QStringList{QString::fromUtf8("Row Y\uFFFD has 0 of 2 values.")});
        EXPECT_TRUE(Shape(Tarvix->MainGrid).startsWith(titles)) << Shape(Tarvix->MainGrid).toStdString();
    }
    Tarvix->New1Click(nullptr);
    Tarvix->FileName = Path("torn.txt");
    Tarvix->Flag = true;
    TUiScript script;
    Tarvix->OpenBatchFile();
    EXPECT_TRUE(Tarvix->Flag);
    EXPECT_TRUE(Shape(Tarvix->MainGrid).startsWith(titles)) << Shape(Tarvix->MainGrid).toStdString();
}
