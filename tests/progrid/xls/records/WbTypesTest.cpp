// Value-type helpers of the workbook engine: column letters, quoted-text replacement, date
// formatting with the 1904 offset, ranges and template search.
#include "tests/progrid/xls/compound/OleFixture.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/records/duzUXlsTypes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace wb_types_test {

// Columns count from 1 and the letters have no zero digit, so Z (26) is followed by AA (27). For
// example, 53 = 2 * 26 + 1 gives BA, and 702 = 26 * 26 + 26 is the last with two letters.
TEST(WbTypes, ColumnLetters)
{
    const struct
    {
        int n;
        const char *letters;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {256, "IV"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto &c : cases)
        EXPECT_EQ(ColumnLetters(c.n), QString::fromLatin1(c.letters)) << c.n;
}

TEST(WbTypes, ReplaceOutsideQuotes)
{
    EXPECT_EQ(ReplaceOutsideQuotes("h:mm AMPM", "AMPM", "AM/PM"), "h:mm AM/PM");
    // The search ignores case, but text between double quotes is literal in a number format and
    // stays as it is.
    EXPECT_EQ(ReplaceOutsideQuotes("h \"AMPM\" ampm", "AMPM", "AM/PM"), "h \"AMPM\" AM/PM");
    // Adjacent matches are both replaced, so the search must go on right after the previous match.
    EXPECT_EQ(ReplaceOutsideQuotes("ampmAMPM", "AMPM", "x"), "xx");
    // A character whose upper case is longer does not shift what follows it.
    EXPECT_EQ(ReplaceOutsideQuotes(QString::fromUtf8("\"Straße\" AMPM"), "AMPM", "AM/PM"),
              QString::fromUtf8("\"Straße\" AM/PM"));
    EXPECT_EQ(ReplaceOutsideQuotes(QString::fromUtf8("ßaampm"), "AMPM", "x"), QString::fromUtf8("ßax"));
    // Longer than the first reserve of the result.
    const QString longText = QString(150, QLatin1Char('a')) + "AMPM";
    EXPECT_EQ(ReplaceOutsideQuotes(longText, "ampm", "AM/PM"), QString(150, QLatin1Char('a')) + "AM/PM");
}

TEST(WbTypes, FormatDateTimeWb)
{
    TFormatSettings fs;
    // 1462 days after 30 December 1899 is 1 January 1904.
    EXPECT_EQ(FormatDateTimeWb("yyyy-mm-dd", true, fs, 0), "1904-01-01");
    EXPECT_EQ(FormatDateTimeWb("yyyy-mm-dd", false, fs, 1462), "1904-01-01");
    // Day 0 is 30 December 1899, so 2 is 1 January 1900 and the half day is noon.
    EXPECT_EQ(FormatDateTimeWb("yyyy-mm-dd hh:nn", false, fs, 2.5), "1900-01-01 12:00");
    EXPECT_EQ(FormatDateTimeWb("yyyy-mm-dd", false, fs, std::nan("")), "##");
    EXPECT_EQ(FormatDateTimeWb("yyyy-mm-dd", false, fs, 1e10), "##");
    // 2958465 is 31 December 9999, the last day that can be formatted. The 1904 offset of 1462
    // days pushes it past the end, so the limit has to be checked after the offset is added.
    EXPECT_EQ(FormatDateTimeWb("yyyy-mm-dd", true, fs, 2958465.0), "##");
}

TEST(WbTypes, SmallHelpers)
{
    // Both corners move, so the range keeps its size.
    const TXlsCellRange r = OffsetRange(TXlsCellRange{1, 2, 3, 4}, -1, -1);
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 1);
    EXPECT_EQ(r.Right, 2);
    EXPECT_EQ(r.Bottom, 3);

    TXlsNamedRange n{"a", "=A1", 5, 6};
    InitNamedRange(n);
    EXPECT_TRUE(n.Name.isEmpty() && n.RangeFormula.isEmpty());
    EXPECT_EQ(n.OptionFlags, 0);
    EXPECT_EQ(n.NameSheetIndex, 0);

    TFormatSettings fs;
    // Only an empty marker is filled in; the "pm" already there must not be replaced by a default.
    fs.TimeAMString.clear();
    fs.TimePMString = "pm";
    EnsureAmPm(fs);
    EXPECT_EQ(fs.TimeAMString, "AM");
    EXPECT_EQ(fs.TimePMString, "pm");

    double v = 0;
    // The point is the decimal separator here, and text with a comma is refused, not read up to
    // the comma.
    EXPECT_TRUE(TextToFloatPoint("1.5", v));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(TextToFloatPoint("1,5", v));

    // A drive letter or a leading backslash is enough, even though "C:x.xls" has no slash after
    // the colon.
    EXPECT_TRUE(IsAbsolutePath("C:x.xls"));
    EXPECT_TRUE(IsAbsolutePath("\\x.xls"));
    EXPECT_FALSE(IsAbsolutePath("x.xls"));
    // The sharp s stays because its upper case would be two letters; the result keeps the length
    // of the input.
    EXPECT_EQ(WideUpper(QString::fromUtf8("äbß")), QString::fromUtf8("ÄBß"));
}

TEST(WbTypes, SearchTemplateFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("t.xls"));
    // An empty file will do, as the search only has to find it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // Spaces around the folder are trimmed before the name is joined to it.
    EXPECT_EQ(SearchTemplateFile("  " + dir.path() + "  ", "t.xls"), dir.path() + "/t.xls");
    // A full path is found without a folder.
    EXPECT_EQ(SearchTemplateFile("", dir.path() + "/t.xls"), dir.path() + "/t.xls");
    // The message names the joined path when a folder is given, and the bare name when it is
    // empty, as below.
    EXPECT_EQ(ole::MessageOf([&] { SearchTemplateFile(dir.path(), "none.xls"); }),
              "Can't find the file \"" + dir.path() + "/none.xls\"");
    EXPECT_EQ(ole::MessageOf([&] { SearchTemplateFile("", "none-such-template.xls"); }),
              "Can't find the file \"none-such-template.xls\"");
}

} // namespace wb_types_test
