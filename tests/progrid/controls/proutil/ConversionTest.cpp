// Cell text conversions used by the delimited-text, own-text, clipboard and settings formats.
#include "uikit/ProUtil.h"

#include "framework/rtl/CodePage.h"
#include "framework/rtl/Strings.h"
#include "tests/common/TestSupport.h"

#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <gtest/gtest.h>

namespace
{
// Checks that cell texts with quotes, line breaks, zero characters or accented letters survive the
// formats they are written to, and pins down what is lost where a conversion is not reversible.
// Two helpers chain the library calls into a write path and a read path for one quoted field, and
// a round-trip test sends awkward texts through both. The other tests take the conversions singly.
// Many of these rewrite their QString argument in place, so a test often reuses one variable and
// the order of its lines matters.
const QString CRLF = QStringLiteral("\r\n");

// Writes one field the way the delimited-text writer does for a quoted cell.
QString WriteQuotedField(const QString &text)
{
    // Inner quotes are doubled first, because the next call adds the enclosing quotes, which must
    // stay single.
    QString s = DoubleQuotes(text);
    QuoteCSVMultiLine(s);
    return s;
}

// Reads the first field of a line the way the delimited-text reader does.
QString ReadFirstField(const QString &line)
{
    // EXPECT and not ASSERT, since the fatal form can be used only in functions that return void.
    EXPECT_TRUE(line.startsWith(QChar('"')));
    const QString rest = line.mid(1);
    // The position counts from 1 within the text after the opening quote, and 0 means the field is
    // never closed. For a""b",next it is 5, and the four characters before it are the field.
    const int32_t p = FindClosingQuote(QChar('"'), rest);
    if (p == 0)
        return QString();
    // Undoubling has to wait until the closing quote is found, because the search tells text from
    // end by whether a quote is doubled.
    QString field = UndoubleChar(QChar('"'), rest.left(p - 1));
    VTToLineBreaks(field);
    return field;
}
} // namespace

TEST(CsvQuoting, AwkwardTextsSurviveAWriteAndReadAsOneLineField)
{
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("\""),
        QStringLiteral("\"\""),
        QStringLiteral("a,b"),
        QStringLiteral("   leading blanks"),
        QStringLiteral("ends in quote\""),
        QStringLiteral("two\r\nlines"),
        QStringLiteral("lone\nLF"),
        QStringLiteral("lone\rCR"),
        QStringLiteral("\r\n\r\nblank lines\r\n"),
        QStringLiteral("quote \"and\"\r\nbreak"),
        QStringLiteral("caf\u00e9 \u00d1and\u00fa"),
        QString(),
    };
    for (const QString &t : texts)
    {
        const QString field = WriteQuotedField(t);
        EXPECT_FALSE(field.contains(QChar('\r')) || field.contains(QChar('\n'))) << t.toStdString();
        // The field is read once with another one behind it and once at the end of the line, where
        // the closing quote is recognised by a different rule. A text of two quotes leaves five
        // after the opening one; the fifth closes and the four before it give two back.
        EXPECT_EQ(ReadFirstField(field + QStringLiteral(",next")), t);
        EXPECT_EQ(ReadFirstField(field), t);
    }
}

TEST(CsvQuoting, FindClosingQuote)
{
    const struct
    {
        const char *text;
        int32_t pos;
    } cases[] = {
        {"a\"\"b\",", 5},  // doubled quotes are text, the single one closes
        {"ab\"\"", 4},     // a quote at the very end closes, whatever the run
        {"\",x", 1},       // empty field
        {"\"\"\",x", 3},   // a doubled quote, then the closing one
        {"\"\"x", 0},      // only doubled quotes
        {"abc", 0},
        {"", 0},
    };
    for (const auto &c : cases)
    {
        // Starts at -1 to show that the output parameter is written in each case, with 0 when
        // nothing is found.
        int32_t pos = -1;
        EXPECT_EQ(FindClosingQuote(QChar('"'), QString::fromLatin1(c.text), pos), c.pos) << c.text;
        EXPECT_EQ(pos, c.pos);
    }
}

// Counts only delimiters that stand alone: the pair in a,,b gives 0, while one at the very end
// counts. CountChar below takes every occurrence.
TEST(CsvQuoting, CountsUsedByDelimiterDetection)
{
    EXPECT_EQ(CountClosingQuotes(QChar(','), u"1,2,3"), 2);
    EXPECT_EQ(CountClosingQuotes(QChar(','), u"a,,b"), 0);
    EXPECT_EQ(CountClosingQuotes(QChar(','), u"a,b,"), 2);
    EXPECT_EQ(CountClosingQuotes(QChar(';'), u""), 0);
    EXPECT_EQ(CountChar(QChar(','), u"a,,b,"), 3);
    EXPECT_EQ(CountChar(QChar(';'), u"a,b"), 0);
}

TEST(CsvQuoting, DoublingAndUndoubling)
{
    EXPECT_EQ(DoubleQuotes(QStringLiteral("a\"b\"\"")), QStringLiteral("a\"\"b\"\"\"\""));
    EXPECT_EQ(UndoubleChar(QChar('"'), QStringLiteral("a\"\"b")), QStringLiteral("a\"b"));
    // The first two quotes become one and the odd third is kept. A result is not paired again, so
    // four tildes give two, not one.
    EXPECT_EQ(UndoubleChar(QChar('"'), QStringLiteral("\"\"\"")), QStringLiteral("\"\""));
    EXPECT_EQ(UndoubleChar(QChar('~'), QStringLiteral("~~~~")), QStringLiteral("~~"));
}

TEST(CsvQuoting, TildeForm)
{
    // A lone "^" is the written form of an empty text.
    QString s = QStringLiteral("^");
    TildeToLineBreaks(s);
    EXPECT_TRUE(s.isEmpty());
    s = QStringLiteral("a~b");
    TildeToLineBreaks(s);
    EXPECT_EQ(s, QStringLiteral("a\r\nb"));

    // A lone LF or CR keeps its mark; "~", "^" and the marks held as text are escaped.
    s = QStringLiteral("a\r\nb\nc\rd");
    LineBreaksToTilde(s);
    EXPECT_EQ(s, QStringLiteral("a~b\u000cc\u000ed"));
    TildeToLineBreaks(s);
    EXPECT_EQ(s, QStringLiteral("a\r\nb\nc\rd"));
    for (const QString &text : {QStringLiteral("^"), QStringLiteral("x~y"), QStringLiteral("\u000b\u0010")}) {
        s = text;
        LineBreaksToTilde(s);
        // Text made of the format's own characters has to change when written; otherwise "^" would
        // be read back as empty and the tilde in x~y as a line break.
        EXPECT_NE(s, text);
        TildeToLineBreaks(s);
        EXPECT_EQ(s, text);
    }
}

TEST(CsvQuoting, SingleLineAndMarks)
{
    // No CR LF is left, however many CRs stand before the LF; a CR alone stays.
    const struct
    {
        QString text, lf;
    } lf[] = {
        {"a\r\nb\rc", "a\nb\rc"},     {"\r\r\n", "\n"},           {"\r\r\r\n", "\n"},
        {"a\r\n\r\nb", "a\n\nb"},     {"\n\r\r\nx\r", "\n\nx\r"}, {"no CR\n here", "no CR\n here"},
        {"", ""},
    };
    for (const auto &c : lf) {
        QString s = c.text;
        // Replacing each CR LF just once would turn CR CR LF into a new CR LF, so the whole run of
        // CRs before an LF has to go.
        LineBreaksToLF(s);
        EXPECT_EQ(s, c.lf) << c.text.toStdString();
    }
    QString s;

    s = QStringLiteral("a\r\nb\nc\rd");
    QuoteCSVMultiLine(s);
    // The three kinds of break get three different marks, which lets VTToLineBreaks restore the
    // exact one.
    EXPECT_EQ(s, QStringLiteral("\"a\u000bb\u000cc\u000ed\""));

    s = QStringLiteral("no marks");
    VTToLineBreaks(s);
    EXPECT_EQ(s, QStringLiteral("no marks"));
}

TEST(TextTokens, CharPosAndSplitToken)
{
    int32_t pos = -1;
    EXPECT_EQ(CharPos(QChar('b'), QStringLiteral("abcb"), pos), 2);
    EXPECT_EQ(pos, 2);
    // A failed search overwrites the earlier 2 with 0.
    EXPECT_EQ(CharPos(QChar('z'), QStringLiteral("abc"), pos), 0);
    EXPECT_EQ(pos, 0);

    QString text = QStringLiteral("one;two;three"), token;
    // Cuts the text at the first delimiter, which goes to neither part: the token takes what is
    // before it and the text keeps the rest.
    SplitToken(text, QChar(';'), token);
    EXPECT_EQ(token, QStringLiteral("one"));
    EXPECT_EQ(text, QStringLiteral("two;three"));
    text = QStringLiteral(";x");
    SplitToken(text, QChar(';'), token);
    EXPECT_EQ(token, QString());
    EXPECT_EQ(text, QStringLiteral("x"));
    // With no delimiter left the token is emptied and the text stays, so a loop over tokens has to
    // take the last piece from the text itself.
    token = QStringLiteral("old");
    SplitToken(text, QChar(';'), token);
    EXPECT_TRUE(token.isEmpty());
    EXPECT_EQ(text, QStringLiteral("x"));
}

TEST(OemText, ConvertsThroughCodePage437)
{
    QString s = QStringLiteral("\u00c7a\u00e9\u00bd\u2591");
    TextToOEM(s);
    // The expected bytes are written as separate literals because a hex escape would otherwise
    // swallow the letter a that follows it.
    EXPECT_EQ(StringToAnsi(s), QByteArray("\x80" "a" "\x82\xab\xb0"));
    OEMToText(s);
    EXPECT_EQ(s, QStringLiteral("\u00c7a\u00e9\u00bd\u2591"));

    s = QStringLiteral("\u20ac1"); // the euro sign has no OEM byte
    // A character without a counterpart becomes a question mark and cannot be recovered.
    TextToOEM(s);
    EXPECT_EQ(s, QStringLiteral("?1"));
}

TEST(OwnTextFormat, CellLineBreaks)
{
    // The zero character is part of the content and must be escaped as well as the breaks.
    const QString cell = QStringLiteral("a\r\nb") + QChar(0) + QStringLiteral("c\r\nd");
    const QString enc = EncodeCellLineBreaks(cell);
    EXPECT_FALSE(enc.contains(QChar('\r')) || enc.contains(QChar('\n')) || enc.contains(QChar(0)));
    QString dec;
    DecodeCellLineBreaks(enc, true, dec);
    EXPECT_EQ(dec, cell);
    // Without the multi-line flag just the text before the first CR LF is returned.
    DecodeCellLineBreaks(enc, false, dec);
    EXPECT_EQ(dec, QStringLiteral("a"));

    // Text without a CR passes through in both directions, its LF and tab included, and even the
    // single-line form returns all of it.
    const QString noCR = QStringLiteral("a\tb\nc");
    EXPECT_EQ(EncodeCellLineBreaks(noCR), noCR);
    DecodeCellLineBreaks(noCR, false, dec);
    EXPECT_EQ(dec, noCR);
}

TEST(OwnTextFormat, FirstLineAndLineCount)
{
    const struct
    {
        const char *text;
        // Decides whether the argument keeps what follows the first line or is emptied.
        bool keep;
        const char *line;
        const char *rest;
    } cases[] = {
        {"a\r\nb\r\nc", true, "a", "b\r\nc"},
        {"a\r\nb", false, "a", ""},
        {"a\r\r\nb", true, "a", "\r\nb"},
        {"a\rb", true, "a", "b"},
        {"abc", true, "abc", ""},
        {"", true, "", ""},
    };
    for (const auto &c : cases)
    {
        QString text = QString::fromLatin1(c.text), line;
        // A CR ends the line, and an LF is swallowed only directly after it. In a, CR, CR, LF, b
        // the first CR ends the line, so CR LF b remains.
        FirstLine(text, c.keep, line);
        EXPECT_EQ(line, QString::fromLatin1(c.line)) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.text;
    }
    EXPECT_EQ(CountTextLines(QStringLiteral("a\r\nb\r\nc"), true), 3);
    // With the flag off the answer is 1 whatever the text holds; an empty text also counts as one
    // line.
    EXPECT_EQ(CountTextLines(QStringLiteral("a\r\nb\r\nc"), false), 1);
    EXPECT_EQ(CountTextLines(QString(), true), 1);
}

TEST(OtherFormats, SettingsEscapesHtmlAndClipboardText)
{
    const QString text = QStringLiteral("Page\r\nheader");
    EXPECT_EQ(LineBreaksToEscapes(text), QStringLiteral("Page\\nheader"));
    // The round trip is not exact: CR LF is written as one escape, which is read back as a CR
    // alone.
    EXPECT_EQ(EscapesToLineBreaks(LineBreaksToEscapes(text)), QStringLiteral("Page\rheader"));
    EXPECT_EQ(EscapesToLineBreaks(QStringLiteral("a\\nb\\n")), QStringLiteral("a\rb\r"));
    EXPECT_EQ(LineBreaksToEscapes(QStringLiteral("a\nb")), QStringLiteral("a\\nb"));

    EXPECT_EQ(LineBreaksToBR(QStringLiteral("a\r\nb")), QStringLiteral("a<br>\nb"));
    // CRToLF turns a lone CR into a line feed, whereas RemoveCR deletes it and so joins what stood
    // around it.
    EXPECT_EQ(CRToLF(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(RemoveCR(QStringLiteral("a\r\nb\r")), QStringLiteral("a\nb"));
}

TEST(OtherFormats, StringsToTextJoinsWithoutSeparators)
{
    TStringList lines;
    EXPECT_EQ(StringsToText(lines), QString());
    lines.Add(QStringLiteral("<b>Title"));
    // An empty line adds nothing, and the blank between the words comes from the next line itself.
    lines.Add(QString());
    lines.Add(QStringLiteral(" line</b>"));
    EXPECT_EQ(StringsToText(lines), QStringLiteral("<b>Title line</b>"));
}

TEST(OtherFormats, HtmlClipboardHeaderOffsetsPointIntoTheResult)
{
    for (const QString &fragment : {QString(), QStringLiteral("<table><tr><td>x</td></tr></table>")})
    {
        QString html = fragment;
        AddHTMLClipboardHeader(html);
        auto offset = [&](const QString &label) {
            const QRegularExpressionMatch m =
                QRegularExpression(label + QStringLiteral(":(\\d{8})\r\n")).match(html);
            EXPECT_TRUE(m.hasMatch()) << label.toStdString();
            return m.captured(1).toInt();
        };
        EXPECT_TRUE(html.startsWith(QStringLiteral("Version:1.0\r\n")));
        EXPECT_TRUE(html.mid(offset(QStringLiteral("StartHTML"))).startsWith(QStringLiteral("<!DOCTYPE")));
        // Offsets are compared with character positions, which equal byte positions here because
        // both fragments are ASCII.
        EXPECT_EQ(offset(QStringLiteral("EndHTML")), html.size());
        const int32_t start = offset(QStringLiteral("StartFragment"));
        EXPECT_TRUE(html.left(start).endsWith(QStringLiteral("<!--StartFragment-->")));
        EXPECT_EQ(html.mid(start, offset(QStringLiteral("EndFragment")) - start), fragment);
        EXPECT_TRUE(html.endsWith(QStringLiteral("<!--EndFragment--></body></html>")));
    }
    QString empty;
    AddHTMLClipboardHeader(empty);
    // The 32 between 274 and 306 are the closing fragment comment (18) and the two end tags (7
    // each).
    EXPECT_TRUE(empty.contains(QStringLiteral("EndHTML:00000306\r\n")));
    EXPECT_TRUE(empty.contains(QStringLiteral("EndFragment:00000274\r\n")));
}
