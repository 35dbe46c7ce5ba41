// What a real folder holds besides plain matrix files: a pipe another tool left, a link to a
// device, a folder named .txt, a link whose target is gone, a file past the size bound, the
// longest name the system allows, a UTF-8 file cut inside its last character. File > Open and the
// batch reader take each or refuse it at once, naming it and why; none waits or reads without end.
#include "framework/controls/UiSeam.h"
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "models/overlap_diversity/SizeOverlapHistogram.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "models/standard/ChiSquareOpts.h"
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

// The bytes this process has read through the system so far, from any file.
int64_t BytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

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

// A disk image or a file of zeros named .txt (250 MB here, sparse) is refused by its first bytes as
// no text, by every command that reads a data file, without reading the rest.
TEST_F(OddFiles, AFileOfZerosIsRefusedByItsFirstBytesWithoutBeingReadWhole)
{
    constexpr int64_t kSize = int64_t(250) << 20;
    {
        QFile zeros(Path("zeros.txt"));
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        ASSERT_EQ(::ftruncate(zeros.handle(), kSize), 0);
    }
    ASSERT_GE(BytesReadSoFar(), 0) << "the system does not count the bytes a process reads";
    const QString saysNoText = " is not a text matrix: it holds bytes that are not text, as a picture or a program "
                               "does. A matrix file is plain text, its cells separated by one space or one comma.";
    auto *niche = create<TNicheOverlapUserDefined>();
    auto *cooccurrence = create<TCoOccurrenceUserDefined>();
    auto *histogram = create<TSizeOverLapUD3>();
    auto *expected = create<TChiSquareOpts>();
    const struct
    {
        const char *Command;
        std::function<void()> Open;
        QString Named;
    } opens[] = {
        {"File > Open > Space delimited", [] { Tarvix->Spacedelimitedtext1->Click(); }, "zeros.txt"},
        {"File > Open > Comma delimited", [] { Tarvix->Commadelimitedtxt1->Click(); }, "zeros.txt"},
        {"the batch reader", [this] {
             Tarvix->FileName = Path("zeros.txt");
             Tarvix->OpenBatchFile();
         }, Path("zeros.txt")},
        {"niche overlap's Open weights", [niche] { niche->OpenWeights1->Click(); }, "zeros.txt"},
        {"co-occurrence's Open weights", [cooccurrence] { cooccurrence->OpenWeights1->Click(); }, "zeros.txt"},
        {"body size's Open histogram", [histogram] { histogram->Open1->Click(); }, "zeros.txt"},
        {"chi-square's Open expected matrix", [expected] { expected->Open1->Click(); }, "zeros.txt"},
    };
    SetMatrix();
    const QString matrix = Shape(Tarvix->MainGrid), name = Tarvix->FileName;
    for (const auto &o : opens) {
        SCOPED_TRACE(o.Command);
        TUiScript script;
        script.FileNameNext(Path("zeros.txt"));
        const int64_t before = BytesReadSoFar();
        o.Open();
        EXPECT_LT(BytesReadSoFar() - before, int64_t(1) << 20);
        EXPECT_EQ(script.Messages(), QStringList{o.Named + saysNoText});
        EXPECT_EQ(Shape(Tarvix->MainGrid), matrix);
        Tarvix->FileName = name;
    }
    destroy(expected);
    destroy(histogram);
    destroy(cooccurrence);
    destroy(niche);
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
