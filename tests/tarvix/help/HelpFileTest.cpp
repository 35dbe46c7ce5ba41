// The compiled help file, read back with Debian's CHM reader (libchm-bin) rather than with the
// compiler's own tools: its directory holds every page written under help/, the contents tree and
// the index name pages that are inside, and no page links to something the file lacks.
#include "tests/common/TestSupport.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <map>
#include <vector>

namespace {

// An unopenable file reads as an empty array, just like an empty file, so tests that care about
// the difference ask QFile::exists first.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records of the file's #SYSTEM object: a version, then (code, length, data) with 16-bit
// little-endian code and length; string data end with a zero byte.
std::map<int, QString> SystemStrings(const QByteArray &sys)
{
    std::map<int, QString> out;
    // Records start after the four version bytes. The loop wants four more bytes for a code and a
    // length, so input shorter than eight bytes gives an empty map.
    int pos = 4;
    while (pos + 4 <= sys.size()) {
        // The casts to uint8_t keep bytes above 127 from turning negative: bytes 0x10 0x01 give
        // 0x0110, or 272.
        const int code = uint8_t(sys[pos]) | uint8_t(sys[pos + 1]) << 8;
        const int len = uint8_t(sys[pos + 2]) | uint8_t(sys[pos + 3]) << 8;
        pos += 4;
        // A length running past the end stops the parse; the records read so far are kept.
        if (pos + len > sys.size())
            break;
        // Each record is stored as text up to its first zero byte, even if its data are not a
        // string, so only codes known to hold strings are worth looking up. A repeated code
        // replaces the earlier entry.
        out[code] = QString::fromLatin1(sys.mid(pos, len)).section(QChar(0), 0, 0);
        pos += len;
    }
    return out;
}

// The "Local" targets of a sitemap (contents tree or index).
QStringList SitemapTargets(const QByteArray &sitemap)
{
    QStringList out;
    // The name attribute must come directly before the value. The value is captured as written,
    // with no decoding of HTML entities.
    static const QRegularExpression local(QStringLiteral(R"re(<param\s+name="Local"\s+value="([^"]*)")re"),
                                          QRegularExpression::CaseInsensitiveOption);
    // File order and repeats are kept, and the contents test relies on the order when it checks
    // the first entry.
    for (auto it = local.globalMatch(QString::fromUtf8(sitemap)); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// The help file is unpacked once for the whole suite, and the tests only read the shared
// directory. If unpacking failed, the assertion in SetUp fails each test before its body runs, so
// none can pass on an empty directory.
class HelpFile : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        QProcess p;
        p.start(QStringLiteral(TARVIX_CHM_EXTRACT), {QStringLiteral(TARVIX_HELP_CHM), dir_->path()});
        // waitForFinished is false both when the program cannot start and after 60 seconds. The
        // exit code means something only after a normal exit, hence the order of the checks.
        ok_ = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Deleting the QTemporaryDir also removes the unpacked files from disk.
    static void TearDownTestSuite() { delete dir_; }
    void SetUp() override { ASSERT_TRUE(ok_) << "extract_chmLib could not read " TARVIX_HELP_CHM; }

    static QString Inside(const QString &name) { return QDir(dir_->path()).filePath(name); }
    // Pages of the file, by their names inside it.
    static QSet<QString> Pages()
    {
        QSet<QString> pages;
        QDirIterator it(dir_->path(), {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                        QDirIterator::Subdirectories);
        // Names relative to the unpacking root have the form used by the contents tree, so the two
        // compare as plain strings.
        while (it.hasNext())
            pages << QDir(dir_->path()).relativeFilePath(it.next());
        return pages;
    }

    // Static because SetUpTestSuite runs before a fixture object exists.
    static QTemporaryDir *dir_;
    static bool ok_;
};
QTemporaryDir *HelpFile::dir_ = nullptr;
bool HelpFile::ok_ = false;

TEST_F(HelpFile, OpensOnTheContentsPageOfTheTarvixHelp)
{
    const auto sys = SystemStrings(ReadAll(Inside(QStringLiteral("#SYSTEM"))));
    // The assertion must come before the at() calls below, which throw for a missing code.
    ASSERT_TRUE(sys.count(2) && sys.count(3) && sys.count(0)) << "#SYSTEM lacks the default topic, title or contents file";
    EXPECT_EQ(sys.at(2), QStringLiteral("index.html"));
    EXPECT_EQ(sys.at(3), QStringLiteral("Tarvix Help"));
    EXPECT_TRUE(QFile::exists(Inside(sys.at(2))));
    EXPECT_TRUE(QFile::exists(Inside(sys.at(0))));
}

TEST_F(HelpFile, HoldsEveryPageWrittenForIt)
{
    QDir src(QStringLiteral(TARVIX_HELP_SOURCE));
    const QStringList written = src.entryList({QStringLiteral("*.html"), QStringLiteral("*.css"), QStringLiteral("*.png")}, QDir::Files);
    // A wrong source directory gives an empty list, and the loop below would then pass without
    // checking anything.
    ASSERT_GE(written.size(), 15);
    for (const QString &f : written) {
        EXPECT_TRUE(QFile::exists(Inside(f))) << f.toStdString() << " is missing from the help file";
        EXPECT_EQ(ReadAll(Inside(f)), ReadAll(src.filePath(f))) << f.toStdString();
    }
}

TEST_F(HelpFile, ContentsTreeListsEveryPageAndOnlyPagesInside)
{
    const auto sys = SystemStrings(ReadAll(Inside(QStringLiteral("#SYSTEM"))));
    ASSERT_TRUE(sys.count(0));
    const QStringList toc = SitemapTargets(ReadAll(Inside(sys.at(0))));
    // The set serves the lookups but loses the order, so the first entry is taken from the list.
    // On an empty list value(0) gives an empty string, which fails the comparison instead of
    // crashing.
    const QSet<QString> listed(toc.begin(), toc.end());
    EXPECT_EQ(toc.value(0), QStringLiteral("index.html")) << "the contents tree starts with the contents page";
    for (const QString &page : Pages())
        EXPECT_TRUE(listed.contains(page)) << page.toStdString() << " is not in the contents tree";
    for (const QString &target : listed)
        EXPECT_TRUE(QFile::exists(Inside(target))) << "contents entry " << target.toStdString() << " is not inside";
}

TEST_F(HelpFile, IndexEntriesNamePagesInside)
{
    const auto sys = SystemStrings(ReadAll(Inside(QStringLiteral("#SYSTEM"))));
    ASSERT_TRUE(sys.count(1)) << "#SYSTEM names no index file";
    const QStringList index = SitemapTargets(ReadAll(Inside(sys.at(1))));
    // The minimum keeps an unreadable index, or one the pattern no longer matches, from passing
    // with no entries.
    EXPECT_GE(index.size(), 20);
    for (const QString &target : index)
        EXPECT_TRUE(QFile::exists(Inside(target))) << "index entry " << target.toStdString() << " is not inside";
}

// A user refused for the size of the matrix finds the limit on the page, in the words shown, and
// the largest grid the check lets through.
TEST_F(HelpFile, AnalysisPagesStateTheLimitsTheirChecksShow)
{
    // The words are searched in the raw HTML, so a less-than sign has to be spelled &lt; here. The
    // example grid is exactly the upper figure: 301 x 801 = 241101.
    const struct
    {
        const char *Page;
        std::vector<const char *> Says;
    } pages[] = {
        {"diversity.html",
         {"4 &lt; Cell limit &lt; 241101, e.g. 301x801.", "from 4 to 241,101 cells",
          "Species Diversity Row Count Maximum = 3400", "Species Diversity Column Count Maximum = 100"}},
        {"guild.html", {"4 &lt; Cell limit &lt; 241101, e.g. 301x801.", "from 4 to 241,101 cells"}},
    };
    for (const auto &p : pages) {
        // Lines of the page break anywhere: its words are compared with single blanks.
        const QString page = QString::fromUtf8(ReadAll(Inside(QString::fromLatin1(p.Page)))).simplified();
        for (const char *limit : p.Says)
            EXPECT_TRUE(page.contains(QString::fromLatin1(limit))) << p.Page << " does not say " << limit;
    }
}

TEST_F(HelpFile, EveryLinkedPageImageAndAnchorIsInside)
{
    static const QRegularExpression ref(QStringLiteral(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re"),
                                        QRegularExpression::CaseInsensitiveOption);
    int links = 0;
    for (const QString &page : Pages()) {
        const QString text = QString::fromUtf8(ReadAll(Inside(page)));
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            const QUrl url(target);
            // Any scheme, such as http or mailto, counts as a link out of the help file and is
            // reported without stopping the scan.
            if (!url.scheme().isEmpty()) {
                ADD_FAILURE() << page.toStdString() << " links outside the help file: " << target.toStdString();
                continue;
            }
            // A bare "#anchor" has no path and means the page itself. Other links are resolved
            // from the page's own folder: "../c.png" in "a/b.html" becomes "a/../c.png", then
            // "c.png".
            const QString file = url.path().isEmpty() ? page : QDir::cleanPath(QFileInfo(page).path() + QLatin1Char('/') + url.path());
            ++links;
            // A missing target ends the test here, since its anchors could not be looked up.
            ASSERT_TRUE(QFile::exists(Inside(file))) << page.toStdString() << " links to " << target.toStdString() << ", which is not inside";
            if (url.hasFragment()) {
                const QString targetText = QString::fromUtf8(ReadAll(Inside(file)));
                EXPECT_TRUE(targetText.contains(QStringLiteral("id=\"%1\"").arg(url.fragment())) ||
                            targetText.contains(QStringLiteral("name=\"%1\"").arg(url.fragment())))
                    << page.toStdString() << " links to the missing anchor " << target.toStdString();
            }
        }
    }
    // Shows that the pattern really found links; with none, the loop would pass unnoticed.
    EXPECT_GT(links, 30);
}

} // namespace
