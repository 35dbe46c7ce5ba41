// Faults of the readers and writers of files and text found by fuzzing, one row each: what a
// writer writes reads back the same, bad input is refused clearly, and no input makes a reader
// take memory or time out of proportion to its size.
#include "framework/controls/UiSeam.h"
#include "framework/graphics/Jpeg.h"
#include "framework/graphics/RichText.h"
#include "framework/os/IniFiles.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include <functional>

namespace {

using Cells = std::vector<QStringList>;

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller
// notices it through the contents it compares.
QByteArray ReadFile(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows must not be empty: the first row sets the column count. With no fixed rows or columns,
// table row 0 and column 0 are grid row 0 and column 0.
void Fill(TStringGrid &G, const Cells &Rows)
{
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    G.SetRowCount(int(Rows.size()));
    G.SetColCount(int(Rows[0].size()));
    for (size_t r = 0; r < Rows.size(); ++r)
        for (int c = 0; c < Rows[r].size(); ++c)
            G.SetCells(c, int(r), Rows[r][c]);
}

// Takes the grid at its full present size, so a comparison also catches rows or columns that a
// reader added or lost.
Cells Contents(TStringGrid &G)
{
    Cells rows;
    for (int r = 0; r < G.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < G.ColCount(); ++c)
            row << G.Cells(c, r);
        rows.push_back(row);
    }
    return rows;
}

// What the delimited-text writer writes, read back by the reader into an emptied grid.
Cells CsvRoundTrip(const Cells &Rows, QChar Delimiter = QChar(0), bool Java = false)
{
    TProStringGrid out(nullptr);
    Fill(out, Rows);
    // Tests that pass no delimiter leave it at NUL on both grids; the DetectedDelimiter row checks
    // what the reader makes of that.
    out.SetDelimiter(Delimiter);
    out.SetJavaCSV(Java);
    out.SaveToCSV(QStringLiteral("rt.csv"), false);
    TProStringGrid in(nullptr);
    in.SetDelimiter(Delimiter);
    in.SetJavaCSV(Java);
    // A second grid, cut down to one cell, makes sure that the size and text compared come from
    // the file.
    in.SetColCount(1);
    in.SetRowCount(1);
    in.LoadFromCSV(QStringLiteral("rt.csv"), -1);
    return Contents(in);
}

Cells FixedRoundTrip(const Cells &Rows)
{
    TProStringGrid out(nullptr);
    Fill(out, Rows);
    std::vector<int32_t> widths;
    out.SaveToFixed(QStringLiteral("rt.txt"), widths);
    // The writer reports widths, while the reader wants start columns counted from 1. Widths 3 and
    // 5 become starts 1, 4 and 9, the last being one past the end of the final column.
    std::vector<int32_t> starts{1};
    for (int32_t w : widths)
        starts.push_back(starts.back() + w);
    TProStringGrid in(nullptr);
    in.SetFixedCols(0);
    in.SetFixedRows(0);
    in.SetRowCount(1);
    in.LoadFromFixed(QStringLiteral("rt.txt"), starts, true, -1);
    return Contents(in);
}

// A JPEG header (quantisation table, frame, first scan) for a picture of the given size and
// number of components whose entropy-coded data is missing.
QByteArray JpegHeader(uint16_t Width, uint16_t Height, bool Progressive, int Components = 1)
{
    // The explicit lengths here and below keep the zero bytes, at which a plain C string would
    // end.
    QByteArray j("\xFF\xD8\xFF\xDB\x00\x43\x00", 7);
    j += QByteArray(64, '\x10');
    j += Progressive ? QByteArray("\xFF\xC2", 2) : QByteArray("\xFF\xC0", 2);
    j += char(0);
    // The segment length counts its own two bytes, the depth, both sizes and the component count,
    // 8 in all, plus three bytes per component: 11 for one, 20 for four.
    j += char(8 + 3 * Components);
    j += char(8);
    // Height goes before width, high byte first: 65288 is written as FF 08.
    j += char(Height >> 8);
    j += char(Height & 0xFF);
    j += char(Width >> 8);
    j += char(Width & 0xFF);
    j += char(Components);
    for (int c = 1; c <= Components; ++c)
        j += QByteArray(1, char(c)) + QByteArray("\x11\x00", 2);
    j += QByteArray("\xFF\xDA\x00", 3);
    // Again the length includes itself: two bytes, the count and the three closing bytes make 6,
    // plus two per component.
    j += char(6 + 2 * Components);
    j += char(Components);
    for (int c = 1; c <= Components; ++c)
        j += QByteArray(1, char(c)) + QByteArray(1, '\x00');
    // The first progressive scan carries only coefficient 0 of each block, while a baseline scan
    // must cover 0 to 63 (hex 3F).
    j += Progressive ? QByteArray("\x00\x00\x00", 3) : QByteArray("\x00\x3F\x00", 3);
    j += QByteArray("\x00\x00\xFF\xD9", 4);
    return j;
}

// One row of the table. Name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores. Check states its own expectations.
struct FaultRow
{
    const char *Name;
    std::function<void()> Check;
};

// Rows that open or save files through Tarvix need the main window this fixture provides.
class ReaderFaults : public MainWindowFixture, public ::testing::WithParamInterface<FaultRow>
{
};

// The lambdas capture nothing and run only inside the test body, so their grids, images and files
// are created after the fixture is set up and not during static initialisation.
const FaultRow kRows[] = {
    {"JpegHeaderBeyondTheBoundIsRefusedBeforeAnyPixel", [] {
         // 65496 x 65288 pixels would take 4.3 GB of pixel memory.
         TJPEGImage jpeg;
         // Each side fits the 16-bit field of the header; only the product, 4,276,102,848 pixels,
         // is too large. An exception of another type is not caught here and fails the test.
         try {
             jpeg.LoadFromData(JpegHeader(65288, 65496, false));
             ADD_FAILURE() << "a picture of 4 billion pixels was accepted";
         } catch (const EJPEG &e) {
             EXPECT_TRUE(e.Message().contains(QStringLiteral("65288 x 65496"))) << e.Message().toStdString();
         }
         // A refused load must not leave a partly set up picture behind.
         EXPECT_TRUE(jpeg.Empty());
     }},
    {"ProgressiveJpegBeyondTheMemoryCapIsRefused", [] {
         // Within the pixel bound, but four components of progressive coefficients need more
         // than libjpeg may use: refused when the store is set up, before any data is read.
         TJPEGImage jpeg;
         try {
             // 64 million pixels times four components at two bytes per coefficient come to 512
             // MB, since every component is stored at full resolution.
             jpeg.LoadFromData(JpegHeader(8000, 8000, true, 4));
             ADD_FAILURE() << "accepted";
         } catch (const EJPEG &e) {
             EXPECT_TRUE(e.Message().contains(QStringLiteral("Backing store"))) << e.Message().toStdString();
         }
         // A small progressive header is read up to its missing data, which fails as damage.
         EXPECT_THROW(jpeg.LoadFromData(JpegHeader(300, 200, true, 3)), EJPEG);
     }},
    {"LeadingRealOfALongWeightIsLinear", [] {
         // The prefix search once tried every prefix: 200,000 characters took over 10 s.
         EXPECT_EQ(LeadingReal(QStringLiteral("1") + QString(200000, QChar('x'))), 1.0);
         double v = 0;
         int code = 0;
         Val(QStringLiteral("2.5") + QString(200000, QChar('9')) + QStringLiteral("x"), v, code);
         // Val reports the position of the first bad character counted from 1: three characters of
         // "2.5" and 200,000 nines come before the x.
         EXPECT_EQ(code, 200004);
     }},
    {"IniSectionOf30000KeysReadsAndWritesInLinearTime", [] {
         QString text = QStringLiteral("[s]\r\n");
         for (int i = 0; i < 30000; ++i)
             text += QStringLiteral("k%1=%1\r\n").arg(i);
         TMemIniFile ini(QStringLiteral("many.ini"));
         ini.SetText(text);
         // The key was stored as k29999, so the lookup must ignore case as well as reach the last
         // key.
         EXPECT_EQ(ini.ReadString("s", "K29999", QString()), QStringLiteral("29999"));
         // Each write must find out whether its key exists. Searching from the start every time
         // would take about 450 million comparisons for 30,000 keys.
         for (int i = 0; i < 30000; ++i)
             ini.WriteString("t", QStringLiteral("k%1").arg(i), QStringLiteral("v"));
         TStringList names;
         ini.ReadSection("t", &names);
         EXPECT_EQ(names.Count(), 30000);
     }},
    {"OutOfRangeExponentFailsInsteadOfWrapping", [] {
         // The starting value 7 shows that a failed conversion leaves the variable alone.
         double v = 7;
         // The exponent does not fit 32 bits. Wrapped, 3080830808 would become -1214136488 and
         // turn a number that is too large into 0.
         EXPECT_FALSE(TryStrToFloat(QStringLiteral("1e3080830808"), v));
         EXPECT_FALSE(TryStrToFloat(QStringLiteral("-2e3333333333"), v));
         EXPECT_EQ(v, 7);
         // The mirrored exponent is a legal number too small for a double, so it succeeds and
         // gives 0.
         EXPECT_TRUE(TryStrToFloat(QStringLiteral("1e-3080830808"), v));
         EXPECT_EQ(v, 0);
         // The largest double, written with 15 digits, reads back as itself.
         EXPECT_TRUE(TryStrToFloat(FloatToStr(-1.7976931348623157e308), v));
         // Rounded to 15 digits the number is 1.79769313486232E308, slightly beyond the largest
         // double, so a strict range check would refuse it.
         EXPECT_EQ(v, -1.7976931348623157e308);
     }},
    {"CsvCellHoldingNulKeepsTheRowsAfterIt", [] {
         const Cells rows{{QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "c"}, {"d", "e"}};
         EXPECT_EQ(CsvRoundTrip(rows), rows);
     }},
    {"FixedWidthCellsWithLineBreaksAndNulReadBack", [] {
         // Breaks inside a cell must not end the record, and CR LF, CR and LF must each come back
         // as the kind they were.
         const Cells rows{{"g\r\nh", QStringLiteral("x") + QChar(0) + QStringLiteral("y")}, {"two\rlines\nend", "z"}};
         EXPECT_EQ(FixedRoundTrip(rows), rows);
     }},
    {"CsvCellsHoldingTheLineBreakMarksReadBack", [] {
         // The control characters stand beside real line breaks, so a writer that encodes a break
         // as one of them has to keep the two apart.
         const Cells rows{{QString(QChar(11)), QStringLiteral("a") + QChar(12) + QChar(14), QString(QChar(16))},
                          {"~", "^", "l1\r\nl2\rl3\nl4"}};
         EXPECT_EQ(CsvRoundTrip(rows, QChar(',')), rows);
         EXPECT_EQ(CsvRoundTrip(rows, QChar(','), true), rows);
     }},
    {"EightBitTextStartingWithByteOrderMarkBytesReadsBack", [] {
         // In Windows-1252 these characters are the bytes FE FF, FF FE and EF BB BF, the marks of
         // UTF-16 and UTF-8. A reader going by the first bytes alone would decode the file in the
         // wrong encoding.
         for (const QString &start : {QStringLiteral("\u00fe\u00ff"), QStringLiteral("\u00ff\u00fe"), QStringLiteral("\u00ef\u00bb\u00bf")}) {
             const Cells rows{{start + "x", "y"}};
             EXPECT_EQ(CsvRoundTrip(rows, QChar(',')), rows);
             EXPECT_EQ(FixedRoundTrip(rows), rows);
         }
     }},
    {"TextStartingWithZeroWidthNoBreakSpaceKeepsIt", [] {
         // U+FEFF is also the byte order mark, so a reader may drop one that marks the encoding
         // but not this one, which belongs to the text.
         const Cells rows{{QStringLiteral("\ufeffname"), "1"}};
         EXPECT_EQ(CsvRoundTrip(rows, QChar(',')), rows);
         TStringList list;
         list.Add(QStringLiteral("\ufeffline"));
         TMemoryStream stream;
         list.SaveToStream(&stream, TEncoding::UTF8());
         // Writing leaves the stream at its end; without going back, the reader would find
         // nothing.
         stream.SetPosition(0);
         TStringList back;
         back.LoadFromStream(&stream);
         EXPECT_EQ(back.Strings(0), QStringLiteral("\ufeffline"));
     }},
    {"DetectedDelimiterOfAGridWrittenWithCommasIsTheComma", [] {
         // Each row has two semicolons in its text and one real delimiter, so choosing the most
         // frequent candidate would split the cells wrongly.
         const Cells rows{{"a;b;c", "d"}, {"e;f;g", "h"}};
         EXPECT_EQ(CsvRoundTrip(rows), rows);
         // With a single column no delimiter separates cells, and the semicolon inside the text
         // must not be taken for one.
         const Cells one{{"x;y"}, {"-1"}};
         EXPECT_EQ(CsvRoundTrip(one), one);
     }},
    {"MatrixFilesQuoteNamesWithBlanksForEveryReader", [] {
         // The cells cover a blank, an empty cell at the end of a row, and a name holding quotes,
         // a comma and a blank together.
         const Cells rows{{"species", "Isla Santa Cruz", "b"}, {"Quercus robur", "1", ""}, {"say \"x\", y", "0", "1"}};
         for (bool comma : {false, true}) {
             TStringGrid g(nullptr);
             Fill(g, rows);
             const QString name = comma ? QStringLiteral("m.csv") : QStringLiteral("m.txt");
             comma ? Tarvix->SaveGridToFileComma(&g, name) : Tarvix->SaveGridToFile(&g, name);
             TUiScript script;
             // The answer to the file dialog has to be queued before the click that opens it.
             script.FileNameNext(QDir::current().absoluteFilePath(name));
             comma ? Tarvix->Commadelimitedtxt1Click(nullptr) : Tarvix->Spacedelimitedtext1Click(nullptr);
             EXPECT_EQ(Contents(*Tarvix->MainGrid), rows) << (comma ? "comma" : "space");
             // The same file is read a second time through the batch path, which takes its name
             // from FileName.
             Tarvix->FileName = QDir::current().absoluteFilePath(name);
             Tarvix->OpenBatchFile();
             EXPECT_EQ(Contents(*Tarvix->MainGrid), rows) << "batch";
             EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('|').toStdString();
         }
     }},
    {"WeightsFileKeepsNamesWithBlanks", [] {
         // The empty name in the last row must keep its place, or 1.0 would move into the name
         // column.
         const Cells rows{{"Species", "Weights"}, {"Quercus robur", "2.5"}, {"", "1.0"}};
         TStringGrid g(nullptr);
         Fill(g, rows);
         Tarvix->SaveGridToFile(&g, QStringLiteral("weights.txt"));
         TStringGrid back(nullptr);
         ReadWeightsTable(ReadFile(QStringLiteral("weights.txt")), &back);
         EXPECT_EQ(Contents(back), rows);
     }},
    {"IniRefusesNamesItCannotReadBackAndKeepsEveryValue", [] {
         // Written as they are, these names would come back as something else, for example as a
         // comment, a section header, a name without its blank or one cut at the equals sign.
         const std::pair<QString, QString> bad[] = {
             {"s", "#x"}, {"s", ";x"}, {"s", "[x"}, {"s", QStringLiteral("a") + QChar(0)}, {"s", " x"}, {" s", "x"}, {"s", "x="}};
         for (const auto &[section, ident] : bad) {
             TMemIniFile ini(QStringLiteral("bad.ini"));
             EXPECT_THROW(ini.WriteString(section, ident, QStringLiteral("v")), EIniFileException) << ident.toStdString();
             // A refused write leaves nothing behind, not even the section heading.
             EXPECT_TRUE(ini.Text().isEmpty());
         }
         // Every value is kept: blanks at its ends and a NUL come back from the file as written,
         // and so do characters outside Windows-1252.
         TIniFile file(QStringLiteral("good.ini"));
         // A semicolon is refused only at the start of a key; inside a key or value it is ordinary
         // text, as is an equals sign inside a value.
         file.WriteString(QStringLiteral("Espa\u00f1a"), QStringLiteral("k;x"), QStringLiteral("a=b \u0142 ;c"));
         file.WriteString("s", "padded", QStringLiteral(" padded"));
         file.WriteString("s", "nul", QStringLiteral("a") + QChar(0));
         // A separate object reads the file, so the values cannot come from the writer's memory.
         TMemIniFile back(QStringLiteral("good.ini"));
         // Section and key are asked for in the other case, including the accented letter.
         EXPECT_EQ(back.ReadString(QStringLiteral("espa\u00d1a"), QStringLiteral("K;X"), QString()), QStringLiteral("a=b \u0142 ;c"));
         EXPECT_EQ(back.ReadString("s", "padded", QString()), QStringLiteral(" padded"));
         EXPECT_EQ(back.ReadString("s", "nul", QString()), QStringLiteral("a") + QChar(0));
     }},
    {"RtfStarOnlySkipsRealDestinations", [] {
         // Here the star is followed by no destination, so the text after it stays. The blank
         // after a control word belongs to that word and is not text.
         EXPECT_EQ(RichTextPlain(RTFToRichText("{\\rtf1 {\\*}abc {\\b def}}")), QStringLiteral("abc def"));
         // Bold and italic are formatting, not destinations, so a star before them hides nothing:
         // "a", "b ", "c" and " d" join up.
         EXPECT_EQ(RichTextPlain(RTFToRichText("{\\rtf1 a\\*\\b b {\\*\\i c} d}")), QStringLiteral("ab c d"));
         EXPECT_EQ(RichTextPlain(RTFToRichText("{\\rtf1 a{\\*\\unknowndest skipped}b}")), QStringLiteral("ab"));
     }},
    {"RtfFontSizeBeyondIntIsClamped", [] {
         const TRichText runs = RTFToRichText("{\\rtf\\fs99999999999 a}");
         // Stops this check on a wrong count, because the next lines read the first run.
         ASSERT_EQ(runs.size(), 1u);
         EXPECT_GT(runs[0].FontSize, 0);
         // The clamped size must also survive being written and read again.
         EXPECT_EQ(RTFToRichText(RichTextToRTF(runs)), runs);
     }},
    {"RtfFontNamesWithSemicolonsAndWideCharactersReadBack", [] {
         TRichText runs(2);
         runs[0].Text = "a";
         // A semicolon ends a name in the RTF font table, so one inside the name needs escaping.
         runs[0].FontName = QStringLiteral("Odd;Name");
         runs[1].Text = "b";
         runs[1].FontName = QStringLiteral("\u5b8b\u4f53 \u0141ight");
         EXPECT_EQ(RTFToRichText(RichTextToRTF(runs)), runs);
     }},
};

} // namespace

TEST_P(ReaderFaults, Fault) { GetParam().Check(); }

// The generator puts the row's name into the test name in place of its index, so a single row can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Table, ReaderFaults, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FaultRow> &info) { return std::string(info.param.Name); });
