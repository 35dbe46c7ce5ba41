// The grid as an HTML table: styles, spans, links, files with their header and footer, pictures,
// and the clipboard's HTML envelope.
#include "ExportFixture.h"
#include "framework/controls/UiSeam.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/Exceptions.h"
#include <QRegularExpression>

namespace {

// The class numbers of the body cells, in order.
QStringList BodyClasses(const QString &html)
{
    QStringList out;
    // The first closing row tag ends the header row, and the next opening one starts the body, so
    // header cells are cut off before matching. The table needs a header and at least one body
    // row.
    const qsizetype body = html.indexOf("<TR>", html.indexOf("</TR>"));
    QRegularExpression re("<TD class=\"c(\\d+)\"");
    for (auto m = re.globalMatch(html.mid(body)); m.hasNext();)
        out << m.next().captured(1);
    return out;
}

} // namespace

// Fixes the fonts and colours that end up in the style block, so the tests can compare it
// literally instead of depending on the grid's defaults.
class HtmlTest : public ExportTest
{
protected:
    void SetUp() override
    {
        g.Font()->SetName("Tahoma");
        g.Font()->SetSize(8);
        g.Font()->SetColor(TColor(0x000000));
        g.FixedFont()->SetName("Arial");
        g.FixedFont()->SetSize(10);
        // A TColor holds blue in its high byte and red in its low one, so 0x800000 is written as
        // #000080 in the page.
        g.FixedFont()->SetColor(TColor(0x800000));
        g.FixedFont()->SetStyle(TFontStyles());
        g.SetFixedColor(TColor(0x00C0C0C0));
        g.SetColor(TColor(0x00FFFFFF));
        // With no fixed column, row 0 alone is header, and the first cell of the other rows takes
        // the body style.
        g.SetFixedCols(0);
    }
};

TEST_F(HtmlTest, TableWithHeaderRowAndSharedStyles)
{
    Fill({{"h1", ""}, {"", "x"}});
    // Classes are numbered in the order in which cells first need them: the header row takes c0
    // and the body c1. Empty cells are written as a no-break space.
    const QString html = g.SaveToHTMLString(QString());
    EXPECT_EQ(html, "<style>\r\n"
                    ".c0 {background-color: #C0C0C0;color: #000080;font-size:10pt;font-family: Arial;vertical-align: top}\r\n"
                    ".c1 {color: #000000;font-size:8pt;font-family: Tahoma;vertical-align: top}\r\n"
                    "</style>\r\n"
                    "<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"0\"  WIDTH=\"100%\">\r\n"
                    "<TR>\r\n<TD class=\"c0\">h1</td>\r\n<TD class=\"c0\">&nbsp;</td>\r\n</TR>\r\n"
                    "<TR>\r\n<TD class=\"c1\">&nbsp;</td>\r\n<TD class=\"c1\">x</td>\r\n</TR>\r\n"
                    "</TABLE>\r\n");
    // The header row gets no notification of its own: the start already carries row 1, the first
    // body row, and the end carries -1. The log is compared here because the next save would
    // append to it.
    const std::vector<std::pair<TGridExportState, int>> exports = {{esExportStart, 1}, {esExportNextRow, 1}, {esExportDone, -1}};
    EXPECT_EQ(g.Exports, exports);

    // Same font and colours share a class; bold, a colour of its own and alignment make new ones.
    Fill({{"h", "h", "h", "h", "h"}, {"a", "b", "c", "d", "e"}});
    // Cells are addressed by column, then row. In row 1, columns 0 and 1 share c1, while columns
    // 2, 3 and 4 each differ in one property and get c2, c3 and c4.
    g.SetFontStyles(2, 1, TFontStyles{fsBold});
    g.SetColors(3, 1, TColor(0x0000FF));
    g.SetAlignments(4, 1, taRightJustify);
    const QString styled = g.SaveToHTMLString(QString());
    EXPECT_EQ(BodyClasses(styled), (QStringList{"1", "1", "2", "3", "4"}));
    EXPECT_TRUE(styled.contains(".c2 {color: #000000;font-size:8pt;font-weight: bold;font-family: Tahoma;vertical-align: top}"));
    // The red 0x0000FF comes out as #FF0000. A background is written here because it differs from
    // the grid's own white; the plain body class has none.
    EXPECT_TRUE(styled.contains(".c3 {background-color: #FF0000;color: #000000;"));
    EXPECT_TRUE(styled.contains(".c4 {color: #000000;font-size:8pt;font-family: Tahoma;text-align: right;vertical-align: top}"));
}

TEST_F(HtmlTest, MergedCellsSpanAndSettingsShapeTheTable)
{
    Fill({{"h1", "h2", "h3"}, {"ab", "covered", "c"}, {"d", "e", "f"}});
    // Column 0 of row 1 stretches over two columns and one row; the text of the cell beneath it
    // must not reach the page.
    g.MergeCells(0, 1, 2, 1);
    THTMLSettings *hs = g.HTMLSettings();
    hs->Summary = "sum";
    hs->TableStyle = "style=\"x\"";
    hs->PrefixTag = "<p>pre</p>";
    hs->SuffixTag = "<p>post</p>";
    // Only one width is given, so the second and third columns are written without one.
    hs->ColWidths()->Add(50);
    const QString html = g.SaveToHTMLString(QString());
    EXPECT_TRUE(html.startsWith("<p>pre</p><style>"));
    EXPECT_TRUE(html.contains("<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"0\" SUMMARY=\"sum\"  style=\"x\"  WIDTH=\"100%\">"));
    EXPECT_TRUE(html.contains("<TD class=\"c0\" WIDTH=50>h1</td>"));
    // While a header row is written it carries the width, and the merged cell below has only its
    // span.
    EXPECT_TRUE(html.contains("<TD class=\"c1\" COLSPAN=\"2\">ab</td>\r\n<TD class=\"c1\">c</td>"));
    EXPECT_FALSE(html.contains("covered"));
    EXPECT_TRUE(html.endsWith("</TABLE>\r\n<p>post</p>\r\n"));

    // Without the fixed row there is no header row, and body cells take the widths by position.
    g.SetSaveFixedCells(false);
    const QString body = g.SaveToHTMLString(QString());
    EXPECT_FALSE(body.contains("h1"));
    // The numbering starts anew with each export: with no header cells the body style is now c0.
    // The width moves to the first body cell.
    EXPECT_TRUE(body.contains("<TD class=\"c0\" COLSPAN=\"2\" width=50>ab</td>"));

    // The settings add up: the suffix set earlier is still written, now inside the closing HTML
    // tag, while the XML declaration comes before everything else.
    hs->XHTML = true;
    const QString x = g.SaveToHTMLString(QString());
    EXPECT_TRUE(x.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                             "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\r\n"
                             "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
                             "<HTML xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\r\n"));
    EXPECT_TRUE(x.endsWith("</TABLE>\r\n<p>post</p>\r\n</HTML>\r\n"));
}

TEST_F(HtmlTest, CellTextsBecomeLinksEntitiesAndLineBreaks)
{
    struct Case
    {
        const char *name;
        // Applied to a grid made for this case alone, so no setting leaks into the next one.
        std::function<void(TExportGrid &)> set;
        QString cell, written;
    };
    const Case cases[] = {
        {"no links by default", [](TExportGrid &) {}, "http://x.org/a", "http://x.org/a"},
        {"link shows the address after the scheme", [](TExportGrid &x) { x.SetURLShow(true); }, "http://x.org/a",
         "<a href=\"http://x.org/a\">x.org/a</a>"},
        {"full address", [](TExportGrid &x) { x.SetURLShow(true); x.SetURLFull(true); }, "http://x.org/a",
         "<a href=\"http://x.org/a\">http://x.org/a</a>"},
        {"mail wins", [](TExportGrid &x) { x.SetURLShow(true); }, "mailto:me@x.org?http://y",
         "<a href=\"mailto:me@x.org?http://y\">me@x.org?http://y</a>"},
        {"quotes stay inside the address", [](TExportGrid &x) { x.SetURLShow(true); }, "http://x.org/\" onclick=\"y",
         "<a href=\"http://x.org/&quot; onclick=&quot;y\">x.org/\" onclick=\"y</a>"},
        {"HTML text left alone", [](TExportGrid &x) { x.SetURLShow(true); }, "<b>http://x.org</b>", "<b>http://x.org</b>"},
        {"entities", [](TExportGrid &x) { x.HTMLSettings()->ConvertSpecialChars = true; }, "a<b", "a&lt;b"},
        {"blanks", [](TExportGrid &x) { x.HTMLSettings()->NonBreakingText = true; }, "a b", "a&nbsp;b"},
        {"line breaks", [](TExportGrid &) {}, "a\rb", "a<br>b"},
        {"only blanks", [](TExportGrid &) {}, "   ", "&nbsp;"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TExportGrid x;
        x.SetRowCount(1);
        x.SetColCount(1);
        // With no fixed rows or columns the single cell is a body cell, not a header.
        x.SetFixedRows(0);
        x.SetFixedCols(0);
        x.SetCells(0, 0, k.cell);
        k.set(x);
        const QString html = x.SaveToHTMLString(QString());
        // Matching from the end of the opening tag to the closing one pins the whole cell content,
        // so additional markup on either side would fail.
        EXPECT_TRUE(html.contains(">" + k.written + "</td>")) << html.toStdString();
    }
}

TEST_F(HtmlTest, FilesTakeHeaderFooterAndCharacterReferences)
{
    // One character within Latin-1, one beyond it, and one beyond 16 bits. The last takes two
    // QChars in the string but must come out as the single reference 119070, not as two
    // surrogates.
    Fill({{"h"}, {QString::fromUtf8("é€𝄞")}});
    g.HTMLSettings()->HeaderFile = WriteBytes("head.txt", "<html><body>\r\n");
    g.HTMLSettings()->FooterFile = WriteBytes("foot.txt", "</body></html>\r\n");
    // The second argument asks for the file to be opened afterwards, the third for UTF-16 instead
    // of 7-bit text.
    g.SaveToHTML(Path("t.html"), false, false);
    const QByteArray ascii = ReadBytes("t.html");
    EXPECT_TRUE(ascii.startsWith("<html><body>\r\n<style>"));
    EXPECT_TRUE(ascii.endsWith("</TABLE>\r\n\r\n</body></html>\r\n"));
    EXPECT_TRUE(ascii.contains(">&#233;&#8364;&#119070;</td>"));

    // Cleared so that the appended part starts with its own table rather than with the header once
    // more.
    g.HTMLSettings()->HeaderFile.clear();
    g.HTMLSettings()->FooterFile.clear();
    g.HTMLSettings()->ConvertSpecialChars = true;
    g.AppendToHTML(Path("t.html"), false, false);
    const QByteArray appended = ReadBytes("t.html");
    EXPECT_TRUE(appended.startsWith(ascii));
    // With ConvertSpecialChars on, characters that have an entity name use it; the last one has
    // none and keeps its number.
    EXPECT_TRUE(appended.mid(ascii.size()).contains(">&eacute;&euro;&#119070;</td>"));

    g.SaveToHTML(Path("u.html"), false, true);
    const QByteArray utf16 = ReadBytes("u.html");
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. The first two bytes are the little-endian byte-order mark.
    EXPECT_TRUE(utf16.startsWith(QByteArray("\xFF\xFE<\0s\0", 6)));
    // Skips the two bytes of the mark and halves the rest, since the length counts 16-bit units.
    // UTF-16 can hold the last character directly, so it is not written as a reference, while the
    // named entities remain.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData() + 2), (utf16.size() - 2) / 2)
                    .contains(">&eacute;&euro;" + QString::fromUtf8("𝄞") + "</td>"));

    // A header file that cannot be read stops the export.
    g.HTMLSettings()->HeaderFile = Path("missing.txt");
    EXPECT_THROW(g.SaveToHTML(Path("v.html"), false, false), Exception);
}

TEST_F(HtmlTest, ShowOpensTheFileThroughTheShell)
{
    Fill({{"h"}, {"x"}});
    // Declared before the first save, so that requests to the shell are recorded from the start.
    TUiScript script;
    g.SaveToHTML(Path("t.html"), false, false);
    EXPECT_TRUE(script.RecordsOf(TUiKind::Shell).empty());
    g.SaveToHTML(Path("t.html"), true, false);
    // The append below passes false for opening the file, so its request can only come from this
    // setting.
    g.HTMLSettings()->AutoPreview = true;
    g.AppendToHTML(Path("t.html"), false, false);
    const auto shell = script.RecordsOf(TUiKind::Shell);
    // Must stop the test on failure, because the two entries are indexed next.
    ASSERT_EQ(shell.size(), 2u);
    EXPECT_EQ(shell[0].Text, Path("t.html"));
    EXPECT_EQ(shell[1].Text, Path("t.html"));
}

TEST_F(HtmlTest, PicturesAreWrittenAsJpegFilesBesideThePage)
{
    Fill({{"h", "h"}, {"pic", "bmp"}});
    TBitmap src(8, 6);
    // Red, given the byte order of TColor; the decoded picture is checked for it further down.
    src.Canvas()->Brush()->SetColor(TColor(0x0000FF));
    src.Canvas()->FillRect(TRect(0, 0, 8, 6));
    TJPEGImage jpeg;
    jpeg.Assign(&src);
    TPicture pic;
    pic.SetGraphic(&jpeg);
    g.AddPicture(0, 1, &pic, false, noStretch, 0, haLeft, vaTop);
    g.AddBitmap(1, 1, &src, false, haLeft, vaTop);

    // The trailing slash belongs to the folder argument of SaveToHTMLString: "images" is joined
    // directly to it.
    const QString d = dir.path() + "/";
    g.SaveToHTML(Path("t.html"), false, false);
    const QByteArray html = ReadBytes("t.html");
    // Pictures are numbered as their cells are written, and each follows its cell's text instead
    // of replacing it.
    EXPECT_TRUE(html.contains((">pic<img src= \"file://" + d + "images/img1.jpg\"></td>").toUtf8()));
    EXPECT_TRUE(html.contains((">bmp<img src= \"file://" + d + "images/img2.jpg\"></td>").toUtf8()));
    // The JPEG goes out as it is; the bitmap as a JPEG of its size.
    EXPECT_EQ(ReadBytes("images/img1.jpg"), jpeg.SaveToData());
    const QImage bmp = DecodeJPEG(ReadBytes("images/img2.jpg"));
    EXPECT_EQ(bmp.size(), QSize(8, 6));
    // JPEG loses some precision, so red is only required to be above 200 rather than exactly 255.
    EXPECT_GT(qRed(bmp.pixel(4, 3)), 200);

    g.HTMLSettings()->ExportImages = false;
    EXPECT_FALSE(g.SaveToHTMLString(d).contains("<img"));

    // A file where the folder would go.
    QTemporaryDir other;
    // A plain file already named "images" makes it impossible to create a folder of that name.
    QFile blocker(other.filePath("images"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Switched back on, as the images folder is needed only when pictures are exported.
    g.HTMLSettings()->ExportImages = true;
    // Caught by hand instead of with EXPECT_THROW because the message is compared as well.
    try {
        g.SaveToHTMLString(other.path() + "/");
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Cannot create " + other.path() + "/images");
    }
}

TEST_F(HtmlTest, ClipboardGetsTheEnvelopeAsHtmlAndText)
{
    Fill({{"h"}, {QString::fromUtf8("é")}});
    g.HTMLSettings()->ExportImages = false;
    QString expected = g.SaveToHTMLString(QString());
    // The string export keeps the letter as it is, while the clipboard gets a numeric reference.
    // After the replacement the expected text is plain ASCII, so toLatin1 below loses nothing.
    expected.replace(QString::fromUtf8("é"), "&#233;");
    g.CopyToClipBoardAsHTML();
    const QByteArray envelope = Clipboard()->GetAsHandle(RegisterClipboardFormat("HTML Format"));
    // 97 is the length of the five header lines with offsets of eight digits: 13 + 20 + 18 + 24 +
    // 22, line ends included. A change to any header line moves this number.
    ASSERT_TRUE(envelope.startsWith("Version:1.0\r\nStartHTML:00000097\r\nEndHTML:"));
    // The fragment offsets count bytes and frame exactly the grid's HTML.
    const int start = envelope.mid(envelope.indexOf("StartFragment:") + 14, 8).toInt();
    // 12 is the length of the label, as 14 is for the one above; each is followed by eight digits
    // padded with zeros.
    const int end = envelope.mid(envelope.indexOf("EndFragment:") + 12, 8).toInt();
    EXPECT_EQ(envelope.mid(start, end - start), expected.toLatin1());
    EXPECT_EQ(Clipboard()->AsText(), QString::fromLatin1(envelope));
}

// Files as the earlier writer wrote them, byte for byte (tests/data/html-export): texts with
// accented letters, a character beyond 16 bits, a lone surrogate, markup characters, line breaks,
// addresses and blanks; bold, coloured, aligned and merged cells; a header and a footer file with
// accents of their own; saved as 7-bit and as UTF-16 text, and appended to. With
// TARVIX_WRITE_EXPECTED set to a folder the files are written there instead.
TEST_F(HtmlTest, FilesAreWrittenAsBefore)
{
    Fill({{"Species", QString::fromUtf8("Site é"), "Site 2", "", "Site 4"},
          {QString::fromUtf8("Bétula"), "1", QString::fromUtf8("x𝄞y"), "a & b < c", "  "},
          {"Quercus", "line\rbreak", "http://example.org/a", QString(QChar(0xD800)) + "z", "0.5"},
          {QString::fromUtf8("Æsculus"), "mailto:someone@example.org", QString::fromUtf8("ünïcödé"), "\"q\"", ""},
          {"Acer", "12", "13", "14", QString::fromUtf8("€")}});
    g.SetFixedCols(1);
    g.SetURLShow(true);
    g.SetFontStyles(1, 2, TFontStyles{fsBold});
    // Written as #0080FF, with the bytes in the reverse order.
    g.SetColors(2, 3, TColor(0x00FF8000));
    g.SetAlignments(4, 1, taRightJustify);
    g.MergeCells(2, 4, 2, 1);
    // The accent is a single Latin-1 byte in the header file, not UTF-8.
    g.HTMLSettings()->HeaderFile = WriteBytes("head.txt", "<html><body>\r\n<h1>Caf\xE9</h1>\r\n");
    g.HTMLSettings()->FooterFile = WriteBytes("foot.txt", "</body></html>\r\n");

    const QByteArray toWrite = qgetenv("TARVIX_WRITE_EXPECTED");
    // The assertions inside return from the lambda only, so one failed file does not keep the
    // later ones from being written and checked.
    auto check = [&](const QString &name) {
        const QByteArray bytes = ReadBytes(name);
        if (!toWrite.isEmpty()) {
            QFile out(QString::fromLocal8Bit(toWrite) + "/" + name);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            return;
        }
        QFile expected(TestDataPath("html-export/" + name));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << name.toStdString();
        // Compared as a bool so that a mismatch prints the file name instead of the contents of
        // both files.
        EXPECT_TRUE(bytes == expected.readAll()) << name.toStdString();
    };
    g.SaveToHTML(Path("ascii.html"), false, false);
    check("ascii.html");
    g.SaveToHTML(Path("utf16.html"), false, true);
    check("utf16.html");
    // Changed only after the first two files are checked, since these settings alter the cell
    // texts and the frame of the page.
    g.HTMLSettings()->ConvertSpecialChars = true;
    g.HTMLSettings()->NonBreakingText = true;
    g.HTMLSettings()->XHTML = true;
    // The append works on a copy, which leaves ascii.html as it was checked.
    ASSERT_TRUE(QFile::copy(Path("ascii.html"), Path("appended.html")));
    g.AppendToHTML(Path("appended.html"), false, false);
    check("appended.html");
}
