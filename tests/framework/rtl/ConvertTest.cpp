/*
 * Checks the conversions between numbers and text, and the string routines, mostly by running
 * tables of inputs against the exact text expected. Formatting and parsing both follow the global
 * FormatSettings unless a call is given its own settings, so a test that changes the global ones
 * first declares a SettingsGuard; the other tests count on the point as decimal separator. The
 * last test takes FloatToStrF as the reference and demands the same text from FloatToStrFixed over
 * thousands of values.
 */
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/FloatFixed.h"
#include "framework/rtl/System.h"
#include "tests/common/TestSupport.h"
#include "tests/framework/rtl/SettingsGuard.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>


// Precision limits the significant digits and digits the decimals; the number is rounded once, at
// whichever limit comes first. 1234.56789 with 7 and 5 stops at seven digits, 1234.568, and is
// filled up with zeros, while 0.123456789 stops at five decimals, 0.12346.
TEST(FloatToStrF, RoundsOnceAtTheFirstLimit)
{
    // Fixed and number forms turn to an exponent when the integer part has more digits than the
    // precision: 12345678 has eight against 7, and -999.5 at three digits rounds to -1000, which
    // has four. For ffGeneral and ffExponent the last number is instead the least count of
    // exponent digits, so 2 gives E+03 and 0 gives E+0.
    struct { double v; TFloatFormat f; int prec, digits; const char *text; } cases[] = {
        {1234.56789, ffFixed, 7, 5, "1234.56800"},
        {8.0 / 3, ffFixed, 7, 5, "2.66667"},
        {0.123456789, ffFixed, 7, 5, "0.12346"},
        {0.5, ffFixed, 7, 5, "0.50000"},
        {1.2830348, ffFixed, 7, 5, "1.28303"},
        {9.9999995, ffFixed, 7, 5, "10.00000"},
        {2.675, ffFixed, 15, 2, "2.67"},          // the double is just below 2.675
        {0.125, ffFixed, 15, 2, "0.13"},          // exact halves go away from zero
        {-0.125, ffFixed, 15, 2, "-0.13"},
        {-0.001, ffFixed, 7, 2, "0.00"},          // no "-0.00"
        {0.0006, ffFixed, 7, 3, "0.001"},
        {0.0004, ffFixed, 7, 3, "0.000"},
        {-0.0, ffFixed, 7, 2, "0.00"},
        {12345678.0, ffFixed, 7, 2, "1.234568E7"},
        {0.81110711, ffGeneral, 7, 5, "0.8111071"},
        {1e-6, ffGeneral, 7, 2, "1E-06"},
        {1234567.0, ffNumber, 15, 2, "1,234,567.00"},
        {-999.5, ffNumber, 3, 0, "-1E3"}, // rounding added a fourth integer digit,
        {1234.5, ffExponent, 4, 2, "1.235E+03"},
        {0.0, ffExponent, 3, 0, "0.00E+0"},
        {1.5, ffCurrency, 15, 2, "$1.50"},
        {-1.5, ffCurrency, 15, 2, "($1.50)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStrF(c.v, c.f, c.prec, c.digits), QString::fromLatin1(c.text)) << c.v;
}

TEST(FloatToStr, ShortestGeneralForm)
{
    // At most 15 significant digits are kept, so 0.1 + 0.2, which is slightly above 0.3, reads
    // 0.3. 123456789012345 has 15 digits and stays plain, while 1e15 has 16 and takes an exponent.
    // Among small numbers the exponent starts between 0.0001 and 0.00001.
    struct { double v; const char *text; } cases[] = {
        {0.25, "0.25"}, {1e-6, "1E-6"}, {100, "100"}, {1.5e20, "1.5E20"}, {1e15, "1E15"},
        {123456789012345.0, "123456789012345"}, {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"},
        {0.00001, "1E-5"}, {0.0001, "0.0001"}, {-0.0, "0"}, {-2.5, "-2.5"}, {1e21, "1E21"},
        {std::numeric_limits<double>::infinity(), "INF"}, {std::nan(""), "NAN"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.v), QString::fromLatin1(c.text)) << c.v;
    // Declared before the global separator is changed below; later tests expect the point again.
    SettingsGuard g;
    // A copy, so the changes to it reach only the call that is given it. The plain FloatToStr
    // below still writes a point.
    TFormatSettings comma = FormatSettings;
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 1, comma), QStringLiteral("1.234,5"));
    EXPECT_EQ(FloatToStr(2.5), QStringLiteral("2.5"));
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(FloatToStr(2.5), QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("2,5")), 2.5);
    // Reading follows the same separator as writing: once it is a comma, a point is an error and
    // not a second accepted form.
    EXPECT_THROW(StrToFloat(QStringLiteral("2.5")), EConvertError);
}

TEST(FormatFloat, PictureFormats)
{
    // Up to three sections, split by semicolons, serve positive, negative and zero values. The
    // negative section gets the number without its sign: -2.25 under (0.0) is rounded away from
    // zero to (2.3). A # leaves out a digit that is not needed, so 0.5 gives .5, and quoted text
    // is copied as it stands. A negative number that rounds to zero loses its sign.
    struct { const char *fmt; double v; const char *text; } cases[] = {
        {"0.00", 3.14159, "3.14"}, {"0.00", -0.004, "0.00"}, {"#,##0.###", 1234567.5, "1,234,567.5"},
        {"#,##0.###", 0.1234, "0.123"}, {"#.##", 0.5, ".5"}, {"000", 7, "007"},
        {"0.00E+00", 12345, "1.23E+04"}, {"0.0E-0", 0.00012, "1.2E-4"},
        {"0.0;(0.0)", -2.25, "(2.3)"}, {"0;neg;'zero'", 0, "zero"}, {"'x='0.0", 2, "x=2.0"},
        {"0", -3, "-3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.fmt), c.v), QString::fromLatin1(c.text)) << c.fmt;
}

TEST(StrToNumber, AcceptsAndRejects)
{
    EXPECT_EQ(StrToInt(QStringLiteral(" -42")), -42);
    EXPECT_EQ(StrToInt(QStringLiteral("2147483647")), 2147483647);
    EXPECT_EQ(StrToInt(QStringLiteral("-2147483648")), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(StrToInt(QStringLiteral("$1F")), 31);
    EXPECT_EQ(StrToInt(QStringLiteral("0x1f")), 31);
    EXPECT_EQ(StrToInt(QStringLiteral("-$10")), -16);
    // Hexadecimal input may fill all 32 bits and is taken as the bit pattern, hence -1. The next
    // value needs a 33rd bit and is refused.
    EXPECT_EQ(StrToInt(QStringLiteral("$FFFFFFFF")), -1);
    EXPECT_THROW(StrToInt(QStringLiteral("$100000000")), EConvertError);
    EXPECT_THROW(StrToInt(QStringLiteral("$1G")), EConvertError);
    // The same digits are out of range for StrToInt, as the list below checks.
    EXPECT_EQ(StrToInt64(QStringLiteral("99999999999")), 99999999999LL);
    // A blank is accepted before the number but not after it, and 2147483648 is one above the
    // largest value.
    for (const char *bad : {"12a", "99999999999", "2147483648", "", " ", "1 ", "--1", "1.0"})
        EXPECT_THROW(StrToInt(QString::fromLatin1(bad)), EConvertError) << bad;
    // EXPECT_THROW does not look at the message, so the call is made again to compare it. That it
    // throws at all is already checked by the loop above.
    try {
        StrToInt(QStringLiteral("12a"));
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'12a' is not a valid integer value"));
    }
    // The default takes the place of the exception.
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 7), 7);

    // Unlike StrToInt, blanks on both sides are accepted here. A number too small for a double
    // becomes 0, whereas one too large, 1e400, is an error in the list below.
    struct { const char *s; double v; } good[] = {
        {"1.5", 1.5}, {" -2.5e3 ", -2500}, {".5", 0.5}, {"5.", 5}, {"+1E-2", 0.01}, {"1e-400", 0},
        // Longer than any usual number: 1e79 written out in full.
        {"10000000000000000000000000000000000000000000000000000000000000000000000000000000", 1e79}};
    for (const auto &c : good)
        EXPECT_DOUBLE_EQ(StrToFloat(QString::fromLatin1(c.s)), c.v) << c.s;
    for (const char *bad : {"inf", "nan", "0x10", "1e400", "", "1,5", "e5", "1e", "1.2.3", "$10"})
        EXPECT_THROW(StrToFloat(QString::fromLatin1(bad)), EConvertError) << bad;
    try {
        StrToFloat(QStringLiteral("inf"));
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'inf' is not a valid floating point value"));
    }
    // Val reads with a point whatever the settings and reports where it stopped.
    struct { const char *s; int code; double v; } vals[] = {{"1.5", 0, 1.5}, {" 2e3", 0, 2000}, {"12a", 3, 0}, {"", 1, 0}, {"1 ", 2, 0}};
    // The code is 0 on success, otherwise the position of the first character that does not fit,
    // counted from 1: 3 for the a in 12a. Text that ends too early gives the position behind its
    // end, so the empty text gives 1.
    for (const auto &c : vals) {
        // No case expects -1, so a result that Val failed to set would show.
        double v = -1;
        int code = -1;
        Val(QString::fromLatin1(c.s), v, code);
        EXPECT_EQ(code, c.code) << c.s;
        // The value is compared only on success; the zeros in the failing rows are just fillers.
        if (c.code == 0) {
            EXPECT_EQ(v, c.v);
        }
    }
    // Every double survives the trip through text at 17 digits.
    for (double v : {0.1, 1.0 / 3, 2.675, 1e-300, 123456.789e10})
        EXPECT_EQ(StrToFloat(FloatToStrF(v, ffExponent, 17, 0)), v);
}

TEST(Format, Specifiers)
{
    // The formatted text is made while the table is built, because the argument lists differ in
    // type. An index also moves the place from which plain specifiers go on: after %0:s the next
    // %s takes argument 1, giving b a b. A star takes the width from the arguments, so 4 and 5
    // give the 5 in four columns. Negative integers under %X and %u are read as 32 bits.
    struct { QString got; const char *want; } cases[] = {
        {Format(QStringLiteral("%2x"), {24}), "18"},
        {Format(QStringLiteral("%.2f"), {3.14159}), "3.14"},
        {Format(QStringLiteral("%5d|%-5d|%.3d"), {42, 42, 7}), "   42|42   |007"},
        {Format(QStringLiteral("%s%0.8x"), {"$", 0xFF00}), "$0000FF00"},
        {Format(QStringLiteral("%X"), {-1}), "FFFFFFFF"},
        {Format(QStringLiteral("%u"), {-1}), "4294967295"},
        {Format(QStringLiteral("%1:s %0:s %s"), {"a", "b"}), "b a b"},
        {Format(QStringLiteral("%*d"), {4, 5}), "   5"},
        {Format(QStringLiteral("%.3s"), {"abcdef"}), "abc"},
        {Format(QStringLiteral("%e"), {1234.5}), "1.23450000000000E+003"},
        {Format(QStringLiteral("%g"), {0.5}), "0.5"},
        {Format(QStringLiteral("%n"), {1234.5}), "1,234.50"},
        {Format(QStringLiteral("%m"), {-3.0}), "($3.00)"},
        {Format(QStringLiteral("%d%%"), {50}), "50%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.want));
    // Three ways to fail: an argument of the wrong type, too few arguments and an unknown
    // specifier.
    EXPECT_THROW(Format(QStringLiteral("%d"), {"x"}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%d %d"), {1}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%q"), {1}), EConvertError);
}

TEST(StringRoutines, OneBasedPositionsAndCase)
{
    EXPECT_EQ(Trim(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
    EXPECT_EQ(TrimLeft(QStringLiteral("  x ")), QStringLiteral("x "));
    // UpperCase changes only the ASCII letters and leaves the accented one; AnsiUpperCase changes
    // that too.
    EXPECT_EQ(UpperCase(QStringLiteral("abc\u00e9")), QStringLiteral("ABC\u00e9"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("abc\u00e9")), QStringLiteral("ABC\u00c9"));
    EXPECT_LT(CompareText(QStringLiteral("apple"), QStringLiteral("BANANA")), 0);
    EXPECT_TRUE(SameText(QStringLiteral("Hello"), QStringLiteral("hELLO")));
    // CompareStr goes by character codes, where a (97) comes after B (66). AnsiCompareStr puts a
    // before B.
    EXPECT_GT(CompareStr(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_LT(AnsiCompareStr(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_EQ(Pos(QStringLiteral("lo"), QStringLiteral("hello")), 4);
    EXPECT_EQ(Pos(QStringLiteral("x"), QStringLiteral("hello")), 0);
    // Position 0 means not found, and empty text counts as not found.
    EXPECT_EQ(Pos(QString(), QStringLiteral("hello")), 0);
    EXPECT_EQ(Copy(QStringLiteral("hello"), 2, 3), QStringLiteral("ell"));
    EXPECT_EQ(Copy(QStringLiteral("hello"), 4, 100), QStringLiteral("lo"));
    // A start below 1 is taken as 1, and a start past the end gives empty text.
    EXPECT_EQ(Copy(QStringLiteral("hello"), 0, 2), QStringLiteral("he"));
    EXPECT_EQ(Copy(QStringLiteral("hello"), 9, 2), QString());
    // The calls below change this one string in turn, so each expectation builds on the step
    // before it: hello, hlo, hXYlo, hXYlo!
    QString s = QStringLiteral("hello");
    Delete(s, 2, 2);
    EXPECT_EQ(s, QStringLiteral("hlo"));
    Delete(s, 10, 1);
    EXPECT_EQ(s, QStringLiteral("hlo"));
    Insert(QStringLiteral("XY"), s, 2);
    EXPECT_EQ(s, QStringLiteral("hXYlo"));
    // A position past the end appends, whereas Delete past the end does nothing.
    Insert(QStringLiteral("!"), s, 99);
    EXPECT_EQ(s, QStringLiteral("hXYlo!"));
    EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    // Reading stops at the closing quote, so what follows it is dropped; a doubled quote inside
    // stands for one.
    EXPECT_EQ(AnsiDequotedStr(QStringLiteral("\"a\"\"b\"rest"), QLatin1Char('"')), QStringLiteral("a\"b"));
    EXPECT_EQ(AnsiDequotedStr(QStringLiteral("plain"), QLatin1Char('"')), QStringLiteral("plain"));
    EXPECT_EQ(StringReplace(QStringLiteral("aAaA"), QStringLiteral("a"), QStringLiteral("x"), {}),
              QStringLiteral("xAaA"));
    // The new text contains the searched letter. Exactly four copies come out, so inserted text is
    // not searched again.
    EXPECT_EQ(StringReplace(QStringLiteral("aAaA"), QStringLiteral("a"), QStringLiteral("xa"),
                            {rfReplaceAll, rfIgnoreCase}),
              QStringLiteral("xaxaxaxa"));
    // A CR followed by LF is one line break, but LF followed by CR is two, which gives the empty
    // line before d.
    EXPECT_EQ(LfLineBreaks(QStringLiteral("a\r\nb\rc\n\rd\r")), QStringLiteral("a\nb\nc\n\nd\n"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    EXPECT_EQ(IntToStr(int64_t(-9000000000)), QStringLiteral("-9000000000"));
    // The largest 64-bit unsigned value: a conversion through a signed type would print -1.
    EXPECT_EQ(IntToStr(size_t(18446744073709551615ull)), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(IntToStr(int16_t(-5)), QStringLiteral("-5"));
    EXPECT_EQ(BoolToStr(true, true), QStringLiteral("True"));
    EXPECT_EQ(BoolToStr(true), QStringLiteral("-1"));
    EXPECT_TRUE(StrToBool(QStringLiteral("true")));
    EXPECT_FALSE(StrToBool(QStringLiteral("0")));
    EXPECT_THROW(StrToBool(QStringLiteral("maybe")), EConvertError);
}

TEST(FloatToStrFixed, GivesTheTextOfTheFixedFormat)
{
    // Both zeros, values next to a rounding limit, the extremes of the double range, and the
    // infinities and NaN, where a separate fixed-format routine is most likely to differ.
    std::vector<double> values{0.0, -0.0, 0.5, -0.5, 0.125, -0.125, 2.675, 9.9999995, 9.99999949, 99999.995,
                               999999.95, 9999999.5, 1234567.0, 12345678.0, -12345678.0, 0.000005, 0.0000049999,
                               -0.000005, 0.00001, 1e-300, -1e-300, 4.9e-324, 1e300, -1e300,
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::lowest(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::nan("")};
    // Ties at every decimal place, the doubles on both sides of them, and numbers of every size.
    for (int d = 0; d <= 8; ++d)
        for (int k = 1; k < 40; k += 3) {
            // With k = 1 and d = 2 this is 0.015, halfway between 0.01 and 0.02. The division can
            // land slightly beside the decimal half, so the neighbouring doubles are tested as
            // well.
            const double tie = (k + 0.5) / std::pow(10.0, d);
            for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e9)}) {
                values.push_back(v);
                values.push_back(-v);
            }
        }
    // A fixed seed gives the same numbers in every run, so a failure can be repeated.
    RandSeed = 11;
    for (int i = 0; i < 4000; ++i) {
        // The exponent runs from -20 to 20, which spreads the values evenly over the sizes instead
        // of crowding them near the top.
        const double v = std::pow(10.0, Random() * 40 - 20) * (Random() < 0.5 ? -1 : 1);
        values.push_back(v);
        // The same number rounded to five decimals, matching the digits of the first form below.
        values.push_back(std::round(v * 1e5) / 1e5);
    }
    // Pairs of precision and digits. Some lie outside the usual range, such as 0, 25 and 30 or a
    // negative count of decimals, and the two functions must agree on those too.
    const std::pair<int, int> forms[] = {{7, 5}, {15, 2}, {1, 0}, {3, 0}, {7, 0}, {18, 18}, {4, 9}, {0, 2}, {25, 30},
                                         {7, -1}};
    // ASSERT ends the test at the first difference; over 8,000 values in ten forms could otherwise
    // flood the output.
    for (const auto &[prec, digits] : forms)
        for (double v : values)
            ASSERT_EQ(FloatToStrFixed(v, prec, digits), FloatToStrF(v, ffFixed, prec, digits))
                << v << " " << prec << " " << digits;
    SettingsGuard g;
    // FloatToStrFixed takes no settings here, so it must pick up the changed global separator at
    // the call.
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(FloatToStrFixed(-2.5, 7, 5), QStringLiteral("-2,50000"));
    for (double v : values) ASSERT_EQ(FloatToStrFixed(v, 7, 5), FloatToStrF(v, ffFixed, 7, 5)) << v;
}
