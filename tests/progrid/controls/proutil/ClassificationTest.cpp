// Text and number classification and the small conversions that go with it.
#include "uikit/ProUtil.h"

#include "framework/grids/Grids.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Sets the two number separators for one test and puts the former ones back.
class Separators : public ::testing::Test
{
protected:
    // Writes the global FormatSettings, which the conversions consult when called, so a test must
    // call this before the conversion it checks. A second call within a test simply replaces the
    // first pair.
    void Use(QChar decimal, QChar thousand)
    {
        FormatSettings.DecimalSeparator = decimal;
        FormatSettings.ThousandSeparator = thousand;
    }
    // Every test on this fixture starts from point and comma, whatever the locale of the machine.
    void SetUp() override { Use(QChar('.'), QChar(',')); }
    void TearDown() override { FormatSettings = saved_; }

private:
    // Initialised when the fixture is constructed, which is before SetUp runs, so it holds the
    // settings from before the first Use. TearDown puts the whole record back, not just the two
    // separators.
    TFormatSettings saved_ = FormatSettings;
};
} // namespace

TEST(CellText, Kinds)
{
    const struct
    {
        // A QString, because the encoded rows hold zero characters, which would end a char array
        // early.
        QString text;
        // Allows the check for HTML and nothing else: with it off, a closing tag stays plain text
        // while "=" is still a formula. With it on, a closing tag or an upper-case letter right
        // after "<" makes HTML, so in "1 <<C" the second bracket decides.
        bool html;
        int32_t kind;
    } cases[] = {
        {QString(), true, ctkPlain},
        {QStringLiteral("="), false, ctkFormula},
        {QStringLiteral("=SUM(A1:A3)"), true, ctkFormula},
        {QStringLiteral("{\\rtf1 x}"), true, ctkRichText},
        {QStringLiteral("a <b>bold</b>"), true, ctkHTML},
        {QStringLiteral("a <b>bold"), true, ctkPlain},   // lower-case tag, no closing tag
        {QStringLiteral("<B>bold"), true, ctkHTML},
        {QStringLiteral("x</i>"), false, ctkPlain},
        {EncodeWideCellText(QStringLiteral("\u03a9mega")), true, ctkWide},
        {EncodeWideCellText(QStringLiteral("=1")), true, ctkFormula},
        {QStringLiteral("|\\"), true, ctkWide},
        {QStringLiteral("|\\a="), true, ctkWide},         // too short for a wide formula
        {QStringLiteral("{"), true, ctkPlain},
        {QStringLiteral("a<"), true, ctkPlain},
        {QStringLiteral("a < b <i>"), true, ctkPlain},
        {QStringLiteral("1 <<C"), true, ctkHTML},
        {QStringLiteral("x <I>"), true, ctkHTML},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellTextKind(c.text, c.html), c.kind) << c.text.toStdString();
}

// Two thousand separators need three digits between them: 1,234,567.89 passes, 1,23,456 has two
// and fails. A single one is not measured, so 1,2 is a decimal. A minus sign alone already counts
// as an integer.
TEST_F(Separators, NumericTextKindWithPointAndComma)
{
    const struct
    {
        const char *text;
        // An exponent needs digits on both sides of the "e" and allows no thousand separator
        // before it and no decimal separator after it. A minus may stand at the start or right
        // after the "e", so -1e-5 passes and 1e5- fails.
        int32_t kind;
    } cases[] = {
        {"12", ntkInteger},
        {"-12", ntkInteger},
        {"-", ntkInteger},
        {"-1.5", ntkDecimal},
        {"1,234,567.89", ntkDecimal},
        {"1,2", ntkDecimal},
        {"1,,234", ntkNotNumber},      // thousand separators too close
        {"1,23,456", ntkNotNumber},
        {"1.2.3", ntkNotNumber},
        {"1-2", ntkNotNumber},
        {"--1", ntkNotNumber},
        {"1e5", ntkExponent},
        {"-1e-5", ntkExponent},
        {"1.5E+3", ntkExponent},
        {"e5", ntkNotNumber},
        {"1e", ntkNotNumber},
        {"1e5-", ntkNotNumber},
        {"1e5e2", ntkNotNumber},
        {"1,000e3", ntkNotNumber},
        {"1.5e3.2", ntkNotNumber},
        {"-1e-5-", ntkNotNumber},
        {"12a", ntkNotNumber},
        {"", ntkNotNumber},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumericTextKind(QString::fromLatin1(c.text)), c.kind) << c.text;
}

TEST_F(Separators, NumericTextKindFollowsTheLocale)
{
    // The two characters swap roles, so 1,2,3 now fails for having two decimal separators.
    Use(QChar(','), QChar('.'));
    EXPECT_EQ(NumericTextKind(QStringLiteral("1.234.567,89")), ntkDecimal);
    EXPECT_EQ(NumericTextKind(QStringLiteral("1,2,3")), ntkNotNumber);
}

// Parentheses turn into a leading minus, and thousand separators, currency signs and units are
// dropped, but trailing zeros stay: (1,234.50) gives -1234.50. A text without digits gives an
// empty string, not 0.
TEST_F(Separators, NumberTextToDecimal)
{
    const struct
    {
        const char *text;
        const char *plain;
    } cases[] = {
        {"(1,234.50)", "-1234.50"},
        {"$ 1,000", "1000"},
        {"-5", "-5"},
        {"12.5 kg", "12.5"},
        {"1.5e-3", "1.5e-3"},
        {"abc", ""},
        {"x", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberTextToDecimal(QString::fromLatin1(c.text)), QString::fromLatin1(c.plain)) << c.text;

    // The result has a point as decimal separator even where the locale uses a comma.
    Use(QChar(','), QChar('.'));
    EXPECT_EQ(NumberTextToDecimal(QStringLiteral("\u20ac 1.234,5")), QStringLiteral("1234.5"));
}

// A letter is raised at the start of the text and after a blank, hyphen, apostrophe or comma; the
// others are lowered, accented ones included. The words ii and iii become numerals, but only as
// whole words, so iliad gives Iliad.
TEST(CellText, MixedCase)
{
    const struct
    {
        QString text;
        QString mixed;
    } cases[] = {
        {QStringLiteral("O'BRIEN-SMITH"), QStringLiteral("O'Brien-Smith")},
        {QStringLiteral("mcdonald ii"), QStringLiteral("McDonald II")},
        {QStringLiteral("JOHN MCDONALD III"), QStringLiteral("John McDonald III")},
        {QStringLiteral("macdonald"), QStringLiteral("Macdonald")},
        {QStringLiteral("smith-mcdonald"), QStringLiteral("Smith-Mcdonald")}, // "Mc" only at a word after a space
        {QStringLiteral("st. john,jr"), QStringLiteral("St. John,Jr")},
        {QStringLiteral("the iliad"), QStringLiteral("The Iliad")},
        {QStringLiteral("\u00e9MILE \u00c7A"), QStringLiteral("\u00c9mile \u00c7a")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MixedCaseText(c.text), c.mixed);
}

TEST(CellText, WideEncodingRoundTrip)
{
    // Holds Latin letters, a Greek one and a character outside the 16-bit range, which takes two
    // UTF-16 units.
    const QString wide = QStringLiteral("Gr\u00fc\u00dfe \u03a9 \U0001D11E");
    const QString enc = EncodeWideCellText(wide);
    // After the two-character mark each UTF-16 unit is written as high byte, then low byte: G is
    // 0x0047, giving 0 and G.
    EXPECT_EQ(enc.left(4), QStringLiteral("|\\") + QChar(0) + QChar('G'));
    // Every character must fit in one byte, which is the point of the encoding.
    for (QChar c : enc)
        EXPECT_LT(c.unicode(), 256);
    EXPECT_EQ(DecodeWideCellText(enc), wide);
    EXPECT_EQ(DecodeWideCellText(enc + QChar('x')), wide); // a lone last character is ignored
    // Without the mark the text comes back unchanged, so decoding can be applied to plain cells
    // too.
    EXPECT_EQ(DecodeWideCellText(QStringLiteral("plain")), QStringLiteral("plain"));
    // Positions count from 1, and 0 means not found.
    EXPECT_EQ(WidePos(QStringLiteral("\u03a9"), wide), 7);
    EXPECT_EQ(WidePos(QStringLiteral("x"), wide), 0);
}

// Schemes are matched with their case: MAILTO in capitals is no URL and is not stripped.
// StripURLScheme edits its argument in place.
TEST(CellText, Links)
{
    const struct
    {
        const char *text;
        bool url;
        const char *stripped;
    } cases[] = {
        {"http://a.org/x", true, "a.org/x"},
        {"mailto:me@a.org", true, "me@a.org"},
        {"MAILTO:me@a.org", false, "MAILTO:me@a.org"},
        {"www.a.org", false, "www.a.org"},
    };
    for (const auto &c : cases)
    {
        QString s = QString::fromLatin1(c.text);
        EXPECT_EQ(IsURL(s), c.url) << c.text;
        StripURLScheme(s);
        EXPECT_EQ(s, QString::fromLatin1(c.stripped));
    }

    // When no link is found the result is not written, so a caller must not read it after a return
    // of 0.
    QString result = QStringLiteral("untouched");
    EXPECT_EQ(MakeURLLink(QStringLiteral("no link here"), QStringLiteral("WWW."), result), 0);
    EXPECT_EQ(result, QStringLiteral("untouched"));

    // The search text is given in upper case and matches either case, while the link keeps the
    // spelling of the source. It runs up to the blank, taking in the hyphen, underscore and
    // parentheses.
    EXPECT_EQ(MakeURLLink(QStringLiteral("see WWW.a-b.org/x_(1) now"), QStringLiteral("WWW."), result), 1);
    EXPECT_EQ(result, QStringLiteral("see <a href=\"WWW.a-b.org/x_(1)\">WWW.a-b.org/x_(1)</a> now"));

    // Mark-up around the link is escaped, and text that grows when upper-cased does not shift the link.
    EXPECT_EQ(MakeURLLink(QStringLiteral("Stra\u00dfe <http://x.de>"), QStringLiteral("HTTP://"), result), 1);
    EXPECT_EQ(result, QStringLiteral("Stra\u00dfe &lt;<a href=\"http://x.de\">http://x.de</a>&gt;"));
    // The position refers to the text as passed in: two sharp s and a blank put the match at 4,
    // though upper-casing turns each sharp s into two letters.
    EXPECT_EQ(UpperCasePos(QStringLiteral("HTTP"), QStringLiteral("\u00df\u00df http")), 4);
}

TEST(CellText, RCReferences)
{
    const struct
    {
        const char *text;
        bool ok;
        // The column is x and the row is y, so r12c3 gives (3, 12).
        TPoint point;
    } cases[] = {
        {"r12c3", true, {3, 12}},
        {"R1C20", true, {20, 1}},
        {"R1C", false, {}},
        {"RC12", false, {}},
        {"R1C2x", false, {}},
        {"X1C2", false, {}},
        {"R99999999999C1", false, {}},
    };
    for (const auto &c : cases)
    {
        // Starts at -1 so that a failing row passes only if the parser itself resets the point. A
        // row number too large for 32 bits fails in the same way and does not wrap.
        TPoint p(-1, -1);
        EXPECT_EQ(ParseRCReference(QString::fromLatin1(c.text), p), c.ok) << c.text;
        EXPECT_EQ(p, c.point) << c.text;
    }
}

TEST(Numbers, ClampRangeColourAndFill)
{
    // The arguments are value, minimum and maximum. A bound of 0 is switched off, so 50 with a
    // maximum of 0 stays 50; with both bounds at 10, the 5 comes back as it is.
    EXPECT_EQ(ClampSize(5, 10, 10), 5);
    EXPECT_EQ(ClampSize(5, 10, 0), 10);
    EXPECT_EQ(ClampSize(50, 0, 20), 20);
    EXPECT_EQ(ClampSize(50, 10, 0), 50);
    EXPECT_EQ(ClampSize(15, 10, 20), 15);
    // Columns 1 to 3 and rows 2 to 4, both ends included. The four failing points lie one cell
    // outside each side in turn.
    const TGridRect range = GridRect(1, 2, 3, 4);
    EXPECT_TRUE(PointInCellRange(range, 1, 2));
    EXPECT_TRUE(PointInCellRange(range, 3, 4));
    EXPECT_FALSE(PointInCellRange(range, 0, 3));
    EXPECT_FALSE(PointInCellRange(range, 4, 3));
    EXPECT_FALSE(PointInCellRange(range, 2, 1));
    EXPECT_FALSE(PointInCellRange(range, 2, 5));
    EXPECT_EQ(IntMax(-3, 2), 2);
    EXPECT_EQ(IntMin(-3, 2), -3);

    // TColor keeps red in its lowest byte, while the hex text starts with red, so the bytes come
    // out reversed. Each is padded to two digits.
    EXPECT_EQ(ColorToHex(TColor(0x00A1B2C3)), QStringLiteral("C3B2A1"));
    EXPECT_EQ(ColorToHex(TColor(0x0000000F)), QStringLiteral("0F0000"));

    QString s = QStringLiteral("secret");
    FillWithChar(s, QChar('*'));
    EXPECT_EQ(s, QStringLiteral("******"));
}

TEST_F(Separators, CharacterClasses)
{
    // With a comma as decimal separator the classes that follow the locale can be told from
    // IsFloatTextChar, which takes the point and refuses the comma.
    Use(QChar(','), QChar('.'));
    const struct
    {
        char16_t c;
        // The signed classes differ on plus: IsSignedNumberChar takes just the minus,
        // IsSignedFloatChar takes both signs.
        bool number, signedNumber, floatChar, floatText, signedFloat;
    } cases[] = {
        {u'7', true, true, true, true, true},
        {u'\u0663', true, true, true, true, true}, // Arabic-Indic three
        {u'-', false, true, false, true, true},
        {u'+', false, false, false, true, true},
        {u',', false, false, true, false, true},
        {u'.', false, false, true, true, true},
        {u'e', false, false, true, true, true},
        {u'x', false, false, false, false, false},
    };
    for (const auto &c : cases)
    {
        const QChar ch(c.c);
        EXPECT_EQ(IsNumberChar(ch), c.number) << int(c.c);
        EXPECT_EQ(IsSignedNumberChar(ch), c.signedNumber) << int(c.c);
        EXPECT_EQ(IsFloatChar(ch), c.floatChar) << int(c.c);
        EXPECT_EQ(IsFloatTextChar(ch), c.floatText) << int(c.c);
        EXPECT_EQ(IsSignedFloatChar(ch), c.signedFloat) << int(c.c);
    }
}
