// Writing the grid as XML and reading XML documents into it.
#include "ExportFixture.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Strings.h"
#include "tests/common/DiskLimits.h"

#include <QDir>
#include <functional>

namespace {

using Rows = std::vector<QStringList>;

// What the grid writes until a test sets another encoding.
const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";

// Turns a raised Exception into its message, so a test can compare the text in one expression. The
// marker returned otherwise also makes a missing exception visible. Exceptions of other types pass
// through.
QString ExceptionText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

TEST_F(ExportTest, XmlHasOneElementPerRowAndCell)
{
    Fill({{"a", "b"}, {"c", "d"}});
    // Row 0 is written as an ordinary row here, unlike the HTML table, whose first row serves as
    // header.
    g.SaveToXML(Path("t.xml"), "list", "row", nullptr, true);
    EXPECT_EQ(ReadBytes("t.xml"), kDecl + "<list>\r\n"
                                          "<row>\r\n<FIELD0>a</FIELD0>\r\n<FIELD1>b</FIELD1>\r\n</row>\r\n"
                                          "<row>\r\n<FIELD0>c</FIELD0>\r\n<FIELD1>d</FIELD1>\r\n</row>\r\n"
                                          "</list>\r\n");
    // The start carries the first row written, each row then has its own entry, and the end
    // carries -1.
    const std::vector<std::pair<TGridExportState, int>> exports = {
        {esExportStart, 0}, {esExportNextRow, 0}, {esExportNextRow, 1}, {esExportDone, -1}};
    EXPECT_EQ(g.Exports, exports);

    // Names from the list where it has them; the fixed row left out of the save range.
    TStringList names;
    // One name for two columns: the second falls back to FIELD1, numbered by its column and not by
    // how many names are lacking.
    names.Add("id");
    g.SetSaveFixedCells(false);
    // Without fixed columns, leaving out the fixed cells drops row 0 alone and keeps both columns.
    g.SetFixedCols(0);
    g.SaveToXML(Path("t.xml"), "L", "R", &names, true);
    EXPECT_EQ(ReadBytes("t.xml"), kDecl + "<L>\r\n<R>\r\n<id>c</id>\r\n<FIELD1>d</FIELD1>\r\n</R>\r\n</L>\r\n");
}

TEST_F(ExportTest, XmlEmptyCellsFollowTheSettings)
{
    struct Case
    {
        bool quote, exportEmpty;
        const char *row;
    };
    // The export flag decides whether an empty cell gets an element at all; the quote flag only
    // decides what stands inside it. So the two cases without export give the same row.
    const Case cases[] = {
        {true, true, "<FIELD0>a</FIELD0>\r\n<FIELD1>\"\"</FIELD1>\r\n"},
        {true, false, "<FIELD0>a</FIELD0>\r\n"},
        {false, true, "<FIELD0>a</FIELD0>\r\n<FIELD1></FIELD1>\r\n"},
        {false, false, "<FIELD0>a</FIELD0>\r\n"},
    };
    Fill({{"a", ""}});
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.quote << k.exportEmpty);
        g.SetQuoteEmptyCells(k.quote);
        g.SaveToXML(Path("t.xml"), "list", "row", nullptr, k.exportEmpty);
        EXPECT_EQ(ReadBytes("t.xml"), kDecl + "<list>\r\n<row>\r\n" + k.row + "</row>\r\n</list>\r\n");
    }
}

TEST_F(ExportTest, XmlEscapesMarkupAndWritesTheDeclaredEncoding)
{
    // A carriage return is written as a reference because XML parsers turn a raw CR LF into a
    // single LF, which would change the cell on reading. The euro sign is not in ISO-8859-1 and
    // needs a reference, while the accented letter is one byte there.
    Fill({{"a<b&c", QString::fromUtf8("\"é€\"\r\nx")}});
    g.SaveToXML(Path("t.xml"), "list", "row", nullptr, true);
    EXPECT_EQ(ReadBytes("t.xml"), kDecl + "<list>\r\n<row>\r\n<FIELD0>a&lt;b&amp;c</FIELD0>\r\n"
                                          "<FIELD1>&quot;\xE9&#8364;&quot;&#13;\nx</FIELD1>\r\n</row>\r\n</list>\r\n");

    g.SetXMLEncoding("UTF-8");
    g.SaveToXML(Path("u.xml"), "list", "row", nullptr, true);
    // UTF-8 holds both characters, so they appear as their bytes and not as references.
    EXPECT_TRUE(ReadBytes("u.xml").contains("<FIELD1>&quot;\xC3\xA9\xE2\x82\xAC&quot;"));

    g.SetXMLEncoding("no-such-encoding");
    EXPECT_EQ(ExceptionText([&] { g.SaveToXML(Path("v.xml"), "list", "row", nullptr, true); }),
              "Unknown XML encoding no-such-encoding");
    // An unknown encoding must be noticed before the file is created, or an empty file would stay
    // behind.
    EXPECT_FALSE(QFile::exists(Path("v.xml")));
    // Back to a known encoding, so the next failure can only come from the folder that does not
    // exist.
    g.SetXMLEncoding("ISO-8859-1");
    EXPECT_EQ(ExceptionText([&] { g.SaveToXML(dir.path() + "/missing/t.xml", "list", "row", nullptr, true); }),
              "Cannot Create file " + dir.path() + "/missing/t.xml");
}

TEST_F(ExportTest, XmlWrittenCellsReadBackUnchanged)
{
    const QStringList awkward = {
        "plain", "a<b&c", "&lt;", "&amp;", "\"\"", "\"", " ", "  two  ", "\t", "two\r\nlines", "\r\n", "cr\ronly",
        "lf\nonly", QString::fromUtf8("é€ 𝄞 中"), "]]>", "<![CDATA[x]]>", "", "x", "'q'",
        // Characters a converter may drop as invisible: a no-break space of zero width, also where a
        // byte-order mark would be, and a zero-width space.
        QString::fromUtf8("a\uFEFFb"), QString::fromUtf8("\uFEFFlead"), QString::fromUtf8("zw\u200Bsp"),
    };
    // The encodings differ in what they can hold directly, so the same texts go through both raw
    // bytes and character references.
    struct Config
    {
        const char *encoding;
        bool quote, exportEmpty;
    };
    const Config configs[] = {
        {"ISO-8859-1", true, true}, {"UTF-8", false, true}, {"UTF-16", true, true}, {"windows-1252", false, true},
        {"US-ASCII", true, false},
    };
    for (const Config &k : configs) {
        SCOPED_TRACE(k.encoding);
        Rows rows = {{"h0", "h1", "h2", "h3"}};
        for (int i = 0; i < awkward.size(); ++i) {
            QStringList row;
            // Row i takes four neighbouring texts, wrapping at the end: with 22 texts, i = 20
            // gives 20, 21, 0 and 1. In this way every text appears once in each column.
            for (int c = 0; c < 4; ++c)
                row << awkward[(i + c) % awkward.size()];
            rows.push_back(row);
        }
        // Without exported empty cells the fields after an empty one would move left.
        if (!k.exportEmpty)
            for (QStringList &row : rows)
                for (QString &s : row)
                    if (s.isEmpty())
                        s = "-";
        // A separate grid writes, so nothing can survive in g and pass for a successful load.
        TExportGrid out;
        out.SetRowCount(int(rows.size()));
        out.SetColCount(4);
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 4; ++c)
                out.SetCells(c, r, rows[size_t(r)][c]);
        out.SetQuoteEmptyCells(k.quote);
        out.SetXMLEncoding(k.encoding);
        out.SaveToXML(Path("t.xml"), "list", "row", nullptr, k.exportEmpty);

        g.SetQuoteEmptyCells(k.quote);
        // Set back to a small size each time, because after the previous encoding g would already
        // have the right one; the load has to resize it.
        g.SetRowCount(2);
        g.SetColCount(2);
        // Without field names the header texts come back as data in row 0, so all rows can be
        // compared.
        g.LoadFromXML(Path("t.xml"), false, false);
        EXPECT_EQ(Contents(), rows);
    }
}

TEST_F(ExportTest, XmlDocumentsLoadAsTheirRecordsAndLevelsSay)
{
    // The flag levelToRow gives each nesting level its own row; loadFieldDescr puts the element
    // and attribute names in row 0.
    struct Case
    {
        const char *name;
        QByteArray doc;
        bool levelToRow, loadFieldDescr;
        Rows expected;
    };
    const QByteArray attrs = "<list><rec id=\"1\" name=\"x\"/><rec id=\"2\" name=\"y\"/></list>";
    // With a row per level, the first record's id goes to row 1 and its children to row 2. The
    // second record's id also lands in row 2, beside x and y, and its children in row 3. The
    // blanks between the elements produce no cells.
    const QByteArray levels = "<list>\n  <rec id=\"1\"><a>x</a><b>y</b></rec>\n  <rec id=\"2\"><a>z</a><b>w</b></rec>\n</list>";
    const Case cases[] = {
        {"attribute names head the columns", attrs, false, true, {{"id", "name"}, {"1", "x"}, {"2", "y"}}},
        // Row 0 is both the header row and the first record's row.
        {"without field names", attrs, false, false, {{"1", "x"}, {"2", "y"}}},
        {"child elements", "<list><r><A>1</A><B>2</B></r><r><A>3</A><B>4</B></r></list>", false, true,
         {{"A", "B"}, {"1", "2"}, {"3", "4"}}},
        {"nested groups flatten", "<list><rec><a>x</a><grp><b>y</b><c>z</c></grp></rec></list>", false, true,
         {{"a", "b", "c"}, {"x", "y", "z"}}},
        {"each level its own row", levels, true, true,
         {{"id", "a", "b"}, {"1", "", ""}, {"2", "x", "y"}, {"", "z", "w"}}},
        {"an empty element keeps its column", "<l><r><A>1</A><B/><C>3</C></r></l>", false, true,
         {{"A", "B", "C"}, {"1", "", "3"}}},
        {"the earlier writer's ampersand, and entities decoded once",
         "<l><r><A>a$amp;b</A><B>&amp;lt;</B><C>&quot;&quot;</C></r></l>", false, true,
         {{"A", "B", "C"}, {"a&b", "&lt;", ""}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh grid for each document, so the resulting size and texts come from the load and
        // not from the case before.
        TExportGrid x;
        x.LoadFromXML(WriteBytes("in.xml", k.doc), k.levelToRow, k.loadFieldDescr);
        Rows got;
        // Contents() reads the fixture's grid, so this local one is collected here.
        for (int r = 0; r < x.RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < x.ColCount(); ++c)
                row << x.Cells(c, r);
            got.push_back(row);
        }
        EXPECT_EQ(got, k.expected);
    }
}

TEST_F(ExportTest, XmlBadInputLeavesTheGridUnchanged)
{
    // Known contents to compare with after three failed loads. To pass, a load must find and parse
    // the document before it changes any cell.
    Fill({{"a", "b"}, {"c", "d"}});
    EXPECT_EQ(ExceptionText([&] { g.LoadFromXML(Path("none.xml"), false, false); }), "XML file not found");
    EXPECT_EQ(ExceptionText([&] { g.LoadFromXML(WriteBytes("bad.xml", "<list>\n<row><A>1</A></list>"), false, false); }),
              "XMLDOM Parsing error 3 on line 2");
    EXPECT_EQ(ExceptionText([&] { g.LoadFromXML(WriteBytes("empty.xml", ""), false, false); }),
              "XMLDOM Parsing error 4 on line 1");
    EXPECT_EQ(Contents(), (Rows{{"a", "b"}, {"c", "d"}}));
}

// Files as the earlier writer wrote them, byte for byte (tests/data/xml-export), in four
// encodings: markup characters, control characters, line breaks, accented letters, characters
// beyond Latin-1 and beyond 16 bits, a lone surrogate, two quotes of a cell's own, empty cells;
// and element names the encoding lacks.
// With TARVIX_WRITE_EXPECTED set to a folder the files are written there instead.
TEST_F(ExportTest, XmlFilesAreWrittenAsBefore)
{
    Fill({{"plain text", "a<b>&\"c\"", QString::fromUtf8("tab\there\nlf\rcr"), QString("x") + QChar(1) + QChar(0x7F) + "y"},
          {QString::fromUtf8("Bétula Æsculus ÿ"), QString::fromUtf8("€ ‰ œ Ω"), QString::fromUtf8("𝄞 z"),
           QString(QChar(0xDC00)) + "w"},
          {"\"\"", "", "&amp;", QString::fromUtf8("long run of plain text then é at the end")}});
    // Names the encoding lacks, in part or whole, with the cells beside them.
    TStringList fields;
    // As many names as columns, so no cell falls back to a numbered one. Which characters are
    // lacking depends on the encoding: windows-1252 has the euro sign, ISO-8859-1 does not.
    for (const char *field : {"Größe", "名前", "€uro", "a\xF0\x9D\x84\x9E"})
        fields.Add(QString::fromUtf8(field));
    const QByteArray toWrite = qgetenv("TARVIX_WRITE_EXPECTED");
    for (const char *encoding : {"ISO-8859-1", "US-ASCII", "UTF-8", "windows-1252"}) {
        g.SetXMLEncoding(encoding);
        // Each encoding is written twice, with numbered and with given names, which makes eight
        // files.
        for (const bool named : {false, true}) {
            const QString name = QString(named ? "names-%1.xml" : "cells-%1.xml").arg(encoding);
            if (named)
                g.SaveToXML(Path(name), QString::fromUtf8("Liste€"), QString::fromUtf8("Zeile\u00E9"), &fields, true);
            else
                g.SaveToXML(Path(name), "list", "row", nullptr, true);
            const QByteArray bytes = ReadBytes(name);
            if (!toWrite.isEmpty()) {
                QFile out(QString::fromLocal8Bit(toWrite) + "/" + name);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(bytes);
                continue;
            }
            QFile expected(TestDataPath("xml-export/" + name));
            // This stops the whole test, so the remaining encodings are not compared once an
            // expected file is missing.
            ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_TRUE(bytes == expected.readAll()) << name.toStdString();
        }
    }
}

// A disk that fills during an export keeps the file that was there and says why; nothing is left
// beside it.
TEST_F(ExportTest, AnExportThatDoesNotFitKeepsTheOldFile)
{
    Rows rows;
    // The texts alone come to 1960 characters, so the markup or padding of each format takes the
    // file past the limit of 2048 bytes used below.
    for (int r = 0; r < 60; ++r)
        rows.push_back({QStringLiteral("species%1").arg(r), QStringLiteral("some longer cell text %1").arg(r)});
    Fill(rows);
    std::vector<int32_t> widths;
    const struct
    {
        const char *Name;
        std::function<void(const QString &)> Save;
    } exports[] = {
        {"xml", [&](const QString &F) { g.SaveToXML(F, "list", "row", nullptr, true); }},
        {"fixed", [&](const QString &F) { g.SaveToFixed(F, widths); }},
        {"html", [&](const QString &F) { g.SaveToHTML(F, false, false); }},
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.Name);
        const QString file = Path(QStringLiteral("old.") + e.Name);
        {
            // The inner block closes the file, so the old contents are on disk before the export
            // starts.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's old file");
        }
        {
            // The limit holds until the end of this block and must be gone before the second save,
            // which writes a larger file.
            TFileSizeLimit limit(2048);
            // The wording may vary with the format, so only the fact that something was raised is
            // checked.
            EXPECT_NE(ExceptionText([&] { e.Save(file); }), QStringLiteral("(nothing raised)"));
        }
        EXPECT_EQ(ReadBytes(QStringLiteral("old.") + e.Name), QByteArray("the user's old file"));
        // The old file's name does not contain ".old", so the filter finds only names with
        // something before that part, such as a leftover that starts with a dot. QDir lists such
        // names on Unix only when hidden files are included.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".old")), QStringList{});
        e.Save(file);
        // Shows that the full export is larger than the limit, so the limit really did apply
        // above, and that saving over the old file works again once it is lifted.
        EXPECT_GT(ReadBytes(QStringLiteral("old.") + e.Name).size(), 2048);
    }
}
