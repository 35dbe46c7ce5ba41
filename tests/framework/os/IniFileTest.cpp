/*
 * Checks that settings survive the trip through an INI file: typed reads with defaults, writing
 * and erasing, refusal of malformed files, and quoting of values that plain text cannot hold. Most
 * tests write through one store, save it, and then open a new store on the same path or compare
 * the file's bytes, because a store's own reads cannot show what reached the disk. A TMemIniFile
 * keeps changes in memory until UpdateFile(), so that call has to come before the file is
 * examined. Each test works in its own temporary directory.
 */
#include "framework/os/IniFiles.h"
#include "tests/common/DiskLimits.h"
#include "tests/common/TestSupport.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Writes the bytes as given, without newline translation, and returns the full path. The file is
// closed when f goes out of scope, so the caller can open it straight away.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return f.fileName();
}
} // namespace

TEST(IniFile, ReadsTypedValuesCaseInsensitively)
{
    QTemporaryDir dir;
    // The byte E9 is not valid UTF-8 here, so the name has to be read as Windows-1252. The second
    // [grid] header differs from the first only in case.
    const QString path = writeFile(dir, "a.ini",
        "; settings\r\n[Grid]\r\nWidth = 64\r\nHex=0x1F\r\nDollar=$10\r\nOn=1\r\nRatio=2.5\r\nName=caf\xE9\r\n\r\n"
        "[Other]\r\nx=\r\n[grid]\r\nExtra=yes\r\n");
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("GRID", "width", 0), 64);
    // Both hexadecimal spellings are read: 0x1F is 31 and $10 is 16.
    EXPECT_EQ(ini.ReadInteger("Grid", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Grid", "Dollar", 0), 16);
    // A value that is not a number gives the default, just as a missing key does.
    EXPECT_EQ(ini.ReadInteger("Grid", "Name", -7), -7);
    EXPECT_EQ(ini.ReadInteger("Grid", "Missing", 5), 5);
    EXPECT_TRUE(ini.ReadBool("Grid", "On", false));
    EXPECT_TRUE(ini.ReadBool("Grid", "Missing", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Grid", "Ratio", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Grid", "Name", 1.5), 1.5);
    EXPECT_EQ(ini.ReadString("Grid", "Name", ""), QString::fromUtf8("café"));
    // A key that is present with an empty value gives the empty string; the default is for missing
    // keys.
    EXPECT_EQ(ini.ReadString("Other", "x", "def"), "");
    TStringList list;
    // Left in the list to show that ReadSections() replaces the contents and does not add to them.
    list.Add("stale");
    ini.ReadSections(&list);
    EXPECT_EQ(list.Text(), "Grid\r\nOther\r\n");
    ini.ReadSection("grid", &list);
    // The two grid sections are merged, so Extra follows the keys of the first, and names keep
    // their spelling from the file.
    EXPECT_EQ(list.CommaText(), "Width,Hex,Dollar,On,Ratio,Name,Extra");
    ini.ReadSectionValues("Other", &list);
    EXPECT_EQ(list.Text(), "x=\r\n");
    ini.ReadSection("missing", &list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_TRUE(ini.ValueExists("Grid", "extra"));
    EXPECT_FALSE(ini.ValueExists("Grid", "nope"));
}

TEST(IniFile, WritesBackAndErases)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.ini");
    {
        // The inner block destroys the store before the file's bytes are read below.
        TIniFile ini(path);
        ini.WriteInteger("S", "Count", 3);
        ini.WriteBool("S", "Flag", true);
        ini.WriteFloat("S", "F", 0.25);
        ini.WriteString("T", "Text", QString::fromUtf8("naïve"));
        ini.WriteString("T", "Gone", "x");
        ini.DeleteKey("T", "gone");
        ini.WriteString("U", "k", "v");
        ini.EraseSection("u");
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Erased entries leave no trace, not even a header for the emptied section, and a blank line
    // closes each section.
    EXPECT_EQ(f.readAll(), QByteArray("[S]\r\nCount=3\r\nFlag=1\r\nF=0.25\r\n\r\n[T]\r\nText=na\xEFve\r\n\r\n"));

    TMemIniFile mem(path);
    mem.WriteInteger("S", "COUNT", 4);
    EXPECT_EQ(TMemIniFile(path).ReadInteger("S", "Count", 0), 3); // not yet written
    mem.UpdateFile();
    EXPECT_EQ(TMemIniFile(path).ReadInteger("S", "Count", 0), 4);
    // A key containing "=" could not be read back: "a=b=v" would load as key "a" with the value
    // "b=v".
    EXPECT_THROW(mem.WriteString("S", "a=b", "v"), EIniFileException);
}

// Settings that do not fit on the disk are refused with the reason, and the file keeps the ones
// it had.
TEST(IniFile, AWriteThatDoesNotFitKeepsTheOldSettings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.ini");
    TMemIniFile mem(path);
    mem.WriteString("S", "Kept", "yes");
    mem.UpdateFile();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes of the last good save, with which the file is compared after the failed one.
    const QByteArray before = f.readAll();
    f.close();
    // 8192 characters cannot fit under the 4096-byte limit set below, so the save has to fail.
    mem.WriteString("S", "Long", QString(8192, QLatin1Char('x')));
    {
        // The limit applies inside this block only, leaving the later checks of the file outside
        // it.
        TFileSizeLimit limit(4096);
        try {
            mem.UpdateFile();
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException &e) {
            EXPECT_TRUE(e.Message().endsWith("the file is larger than the system lets this program write")) << e.Message().toStdString();
        }
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Hidden files are listed as well, so a partly written temporary file left behind would be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.ini"});
}

TEST(IniFile, MalformedFilesRaiseWithLineNumber)
{
    QTemporaryDir dir;
    // Each needle is the part of the message that names the fault: the line number where it is
    // checked, otherwise the reason.
    const struct { const char *text; const char *needle; } cases[] = {
        {"[A]\r\nok=1\r\njust words\r\n", "line 3"},
        {"[A\r\nx=1\r\n", "line 1"},
        {"x=1\r\n[A]\r\n", "outside any section"},
        {"[A]\r\n=1\r\n", "without a name"},
        {"[]\r\n", "empty section name"},
    };
    for (const auto &c : cases) {
        const QString path = writeFile(dir, "bad.ini", c.text);
        try {
            // Loading happens in the constructor, so the exception has to come from this line.
            TMemIniFile ini(path);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const EIniFileException &e) {
            EXPECT_TRUE(e.Message().contains(c.needle)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("bad.ini")) << e.Message().toStdString();
        }
    }
}

namespace {

// Gives empty bytes if the file cannot be opened, which makes the content checks that use it fail.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Any value is written and read back exactly, by the store and by a new store on the file;
// values that need nothing are written as they are.
TEST(IniFile, EveryValueReadsBackAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.ini");
    // Half of a surrogate pair, which is not valid UTF-16 and has no proper UTF-8 form, so it
    // cannot be written as it is. The array has no terminator, hence the explicit length where it
    // is used.
    const QChar lone[] = {QChar(0xD800)};
    // A value's position gives its key, from k0 for " of " to k26 for "[s]"; the byte checks at
    // the end rely on these numbers, so new values belong at the end.
    const QString values[] = {
        " of ", "Sites ", " Sites", "two\r\nlines", "one\nbreak", "\r", " ", "\t", "a\tb",
        "\"quoted\"", "\" of \"", "\"", "\"\"", "\\", "\"a\\nb\"", "\"\\u0020\"", "back\\slash ",
        QString(QChar(0)), "nul" + QString(QChar(0)) + "in", QString(lone, 1) + " x",
        QString::fromUtf8("caf\xC3\xA9 "), QString::fromUtf8("\xE6\x97\xA5 \xE6\x9C\xAC"), "",
        "plain", "a;b", "=x=", "[s]",
    };
    {
        TMemIniFile ini(path);
        int i = 0;
        for (const QString &v : values)
            ini.WriteString("S", QStringLiteral("k%1").arg(i++), v);
        // This pass reads from memory before anything is saved; the pass over back reads what the
        // file gave.
        i = 0;
        for (const QString &v : values)
            EXPECT_EQ(ini.ReadString("S", QStringLiteral("k%1").arg(i++), "<none>"), v) << i;
        ini.UpdateFile();
    }
    TMemIniFile back(path);
    int i = 0;
    for (const QString &v : values) {
        EXPECT_EQ(back.ReadString("S", QStringLiteral("k%1").arg(i), "<none>"), v) << "k" << i;
        ++i;
    }
    // The file's text loads again as the same values.
    TMemIniFile again(dir.filePath("again.ini"));
    again.SetText(back.Text());
    EXPECT_EQ(again.Text(), back.Text());

    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.contains("\r\nk1=\"Sites \"\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\r\nk3=\"two\\r\\nlines\"\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\r\nk9=\"quoted\"\r\n")) << "a quoted text that needs no quotes stays as it is";
    // The value itself starts and ends with a quote. Written plainly it would load as a quoted "
    // of " and lose its quotes, so they are escaped inside an outer pair.
    EXPECT_TRUE(bytes.contains("\r\nk10=\"\\\" of \\\"\"\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\r\nk14=\"\\\"a\\\\nb\\\"\"\r\n")) << "a quoted text that would lose its quotes is quoted";
    EXPECT_TRUE(bytes.contains("\r\nk23=plain\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nk24=a;b\r\n"));
}

// What files held before values could be quoted reads as it did.
TEST(IniFile, StoredValuesReadAsBefore)
{
    QTemporaryDir dir;
    // Quotes count as quoting only around a text that needs them. "quoted" therefore keeps its
    // quotes, and so does the value with \q, which is no known escape. A backslash outside quotes
    // is plain text.
    const QString path = writeFile(dir, "old.ini",
        "[S]\r\nq=\"quoted\"\r\nesc=A\\nB\r\nhalf=\"open\r\nback=C:\\new\\\r\ntrim=  x  \r\nbad=\"\\q \"\r\n"
        "both=\"\"\r\n");
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "q", ""), "\"quoted\"");
    EXPECT_EQ(ini.ReadString("S", "esc", ""), "A\\nB");
    EXPECT_EQ(ini.ReadString("S", "half", ""), "\"open");
    EXPECT_EQ(ini.ReadString("S", "back", ""), "C:\\new\\");
    EXPECT_EQ(ini.ReadString("S", "trim", ""), "x");
    EXPECT_EQ(ini.ReadString("S", "bad", ""), "\"\\q \"");
    EXPECT_EQ(ini.ReadString("S", "both", ""), "\"\"");
    // Unchanged values are written back unchanged.
    ini.UpdateFile();
    // The spaces around x were never part of the value, so they are not written back.
    EXPECT_EQ(fileBytes(path), QByteArray("[S]\r\nq=\"quoted\"\r\nesc=A\\nB\r\nhalf=\"open\r\nback=C:\\new\\\r\ntrim=x\r\n"
                                          "bad=\"\\q \"\r\nboth=\"\"\r\n\r\n"));
}

// Another INI reader (Python's configparser) reads the values that need no quotes as they are.
TEST(IniFile, PlainValuesReadTheSameElsewhere)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("p.ini");
    // These have no outer blanks, line breaks or other content that calls for quoting, so the file
    // should hold them literally.
    const QStringList plain = {"Page", "-", "p.", "a;b", "#1", "50%", "x = y", "[s]", "C:\\new", "a\\nb",
                               "\"quoted\"", "caf\u00e9", "\u65e5\u672c", "", "k=v:w"};
    {
        TMemIniFile ini(path);
        for (int i = 0; i < plain.size(); ++i)
            ini.WriteString("Print", QStringLiteral("Key%1").arg(i), plain[i]);
        ini.WriteString("Print", "Sep", " of ");
        ini.UpdateFile();
    }
    QProcess p;
    // The script decodes UTF-8 after a byte-order mark and Windows-1252 otherwise. Interpolation
    // is off so that "50%" is taken literally, and optionxform keeps the case of the key names,
    // which configparser would otherwise turn to lower case.
    p.start(python, {"-c",
                     "import configparser, json, sys\n"
                     "raw = open(sys.argv[1], 'rb').read()\n"
                     "text = raw[3:].decode('utf-8') if raw.startswith(b'\\xef\\xbb\\xbf') else raw.decode('cp1252')\n"
                     "c = configparser.ConfigParser(interpolation=None)\n"
                     "c.optionxform = str\n"
                     "c.read_string(text)\n"
                     "sys.stdout.buffer.write(json.dumps(dict(c['Print'])).encode('utf-8'))\n",
                     path});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QJsonObject read = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (int i = 0; i < plain.size(); ++i)
        EXPECT_EQ(read.value(QStringLiteral("Key%1").arg(i)).toString(), plain[i]) << i;
    // configparser does not remove quotes, so the value that needed them shows them here.
    EXPECT_EQ(read.value("Sep").toString(), "\" of \"") << "quoted as written";
}
