/*
 * Converts cell text to and from the forms it takes in delimited files, clipboard HTML, settings
 * and links, and classifies text as a number, formula, markup or reference. The field routines
 * work in pairs. On writing, EncodeTextCell doubles the quotes, turns line breaks into marks and
 * wraps the result in quotes; on reading, SplitTextCells finds the closing quote, collapses the
 * doubled quotes and only then restores the line breaks. A change to one side of a pair must be
 * matched on the other. The routines hold no state of their own, but the number routines read the
 * separators in FormatSettings, so their results follow the locale.
 */
#include "uikit/ProUtil.h"

#include <algorithm>

#include "framework/grids/Grids.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"

#include <array>

namespace
{
constexpr QChar CR = QChar(13);
constexpr QChar LF = QChar(10);
constexpr QChar DQ = QChar('"');

// Rewrites every line break (CR LF, lone CR, lone LF) with the replacement for its form.
QString MapLineBreaks(QStringView s, QStringView crlf, QStringView cr, QStringView lf)
{
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i)
    {
        const QChar c = s[i];
        // The pair is tested before the lone CR, so "a\r\nb" gets one replacement and not two; the
        // extra step passes over the LF.
        if (c == CR && i + 1 < s.size() && s[i + 1] == LF)
        {
            r += crlf;
            ++i;
        }
        else if (c == CR)
            r += cr;
        else if (c == LF)
            r += lf;
        else
            r += c;
    }
    return r;
}

// Upper case one character at a time, so positions in the result match the original text.
QString UpperSameLength(const QString &s)
{
    // QString::toUpper can turn one character into two (ß becomes SS), which would shift every
    // later position. MakeURLLink cuts the original text at an index found in this result, so the
    // lengths must agree.
    QString r(s);
    for (QChar &c : r)
        c = c.toUpper();
    return r;
}

// indexOf gives -1 when nothing is found, so adding 1 yields both the 1-based position and the 0
// for "not found".
int32_t Pos1(const QString &sub, const QString &s) { return int32_t(s.indexOf(sub)) + 1; }

// Code page 437, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kOem437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The OEM byte of a character, or '?' when code page 437 has none.
uint8_t CharToOem(QChar c)
{
    if (c.unicode() < 0x80)
        return uint8_t(c.unicode());
    // The table index is the byte less 0x80: 0x00FC stands at index 1, so it becomes byte 0x81.
    for (size_t i = 0; i < kOem437.size(); ++i)
        if (kOem437[i] == c.unicode())
            return uint8_t(0x80 + i);
    return '?';
}
} // namespace

// ---- Quoting and line-break marks ----------------------------------------------------------------

bool HasLineBreak(const QString &s) { return s.contains(CR) || s.contains(LF); }

QString DoubleQuotes(const QString &s)
{
    QString r(s);
    return r.replace(DQ, QStringLiteral("\"\""));
}

// Quotes are paired from the left and each pair gives one character, so an unpaired last one is
// kept: a run of five leaves three.
QString UndoubleChar(QChar ch, const QString &s)
{
    if (!s.contains(ch))
        return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i)
    {
        r += s[i];
        if (s[i] == ch && i + 1 < s.size() && s[i + 1] == ch)
            ++i;
    }
    return r;
}

namespace
{
// "~" is left out because it is a mark in the tilde form alone; the callers test it separately.
bool IsMarkOrEscape(QChar c) { return c == CSVMarkCRLF || c == CSVMarkLF || c == CSVMarkCR || c == CSVMarkEscape; }

// One writer for both forms: line breaks to marks (CR LF to "~" in the tilde form), and every
// character that the reader would take for a mark escaped.
QString EncodeLineMarks(const QString &s, bool tilde)
{
    QString r;
    r.reserve(s.size() + 4);
    // In the tilde form a field of exactly "^" means an empty cell. The escape in front makes the
    // field two characters long, so DecodeLineMarks does not take it for one.
    if (tilde && s == QStringLiteral("^"))
        return QString(CSVMarkEscape) + s;
    for (qsizetype i = 0; i < s.size(); ++i)
    {
        const QChar c = s[i];
        if (c == CR && i + 1 < s.size() && s[i + 1] == LF)
        {
            r += tilde ? QChar('~') : CSVMarkCRLF;
            ++i;
        }
        else if (c == CR)
            r += CSVMarkCR;
        else if (c == LF)
            r += CSVMarkLF;
        else
        {
            // A cell may hold a mark character as ordinary text. Without the escape it would come
            // back as a line break, or, for the escape itself, swallow the character after it.
            if (IsMarkOrEscape(c) || (tilde && c == QChar('~')))
                r += CSVMarkEscape;
            r += c;
        }
    }
    return r;
}

void DecodeLineMarks(QString &s, bool tilde)
{
    // This looks at the whole field before any unescaping, so an escaped "^" does not match and is
    // decoded below to a plain "^".
    if (tilde && s == QStringLiteral("^"))
    {
        s.clear();
        return;
    }
    // Most fields hold no mark; leave those untouched.
    qsizetype i = 0;
    while (i < s.size() && !IsMarkOrEscape(s[i]) && !(tilde && s[i] == QChar('~')))
        ++i;
    if (i == s.size())
        return;
    // Everything before the first mark is copied as it stands, and decoding starts at the mark
    // itself.
    QString r = s.left(i);
    r.reserve(s.size() + 8);
    for (; i < s.size(); ++i)
    {
        const QChar c = s[i];
        // The character after an escape is taken as text and skipped, so it is never tested as a
        // mark. An escape that ends the field has nothing to protect and is kept by the last
        // branch.
        if (c == CSVMarkEscape && i + 1 < s.size())
            r += s[++i];
        else if (c == CSVMarkCRLF || (tilde && c == QChar('~')))
            r += QStringLiteral("\r\n");
        else if (c == CSVMarkLF)
            r += LF;
        else if (c == CSVMarkCR)
            r += CR;
        else
            r += c;
    }
    s = r;
}
} // namespace

// This must recognise every character that EncodeLineMarks changes, because the writers skip the
// encoding when it returns false.
bool NeedsLineMarks(const QString &s, bool tilde)
{
    if (tilde && s == QStringLiteral("^"))
        return true;
    for (QChar c : s)
        if (c == CR || c == LF || IsMarkOrEscape(c) || (tilde && c == QChar('~')))
            return true;
    return false;
}

void LineBreaksToVT(QString &s)
{
    if (NeedsLineMarks(s))
        s = EncodeLineMarks(s, false);
}

// Quotes inside the text are not doubled here; the caller must do that first, as EncodeTextCell
// does, or the reader will end the field too early.
void QuoteCSVMultiLine(QString &s)
{
    LineBreaksToVT(s);
    s = DQ + s + DQ;
}

void VTToLineBreaks(QString &s) { DecodeLineMarks(s, false); }

void LineBreaksToLF(QString &s)
{
    if (!s.contains(QChar('\r')))
        return;
    // Every CR run that ends at an LF goes, so that no CR LF is left ("\r\r\n" gives "\n").
    qsizetype out = 0;
    // Compacts in place: out never passes i, so no unread character is overwritten. For
    // "a\r\r\nb", out has reached 3 at the LF, goes back to 1, and the text ends as "a\nb". A CR
    // that no LF follows stays.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QChar('\n'))
            while (out > 0 && s[out - 1] == QChar('\r'))
                --out;
        s[out++] = s[i];
    }
    s.truncate(out);
}

void LineBreaksToTilde(QString &s)
{
    if (NeedsLineMarks(s, true))
        s = EncodeLineMarks(s, true);
}

void TildeToLineBreaks(QString &s) { DecodeLineMarks(s, true); }

QString EncodeTextCell(const QString &cell, bool last)
{
    // An empty cell inside the line needs no text, since the separators on both sides show it.
    if (cell.isEmpty())
        return last ? QStringLiteral("\"\"") : QString();
    const bool quote = NeedsLineMarks(cell) || std::any_of(cell.begin(), cell.end(), [](QChar c) {
                           return c == QChar(' ') || c == QChar(',') || c == QChar(9) || c == QChar(';') || c == DQ;
                       });
    if (!quote)
        return cell;
    // The doubling has to come before the wrapping, otherwise the outer quotes would be doubled
    // too.
    QString s = DoubleQuotes(cell);
    QuoteCSVMultiLine(s);
    return s;
}

// The index i runs once through the line. Each round starts at the first character of a cell and
// ends on the separator after it or at the end of the line, so an empty line gives one empty cell.
QStringList SplitTextCells(QStringView line, QStringView separators)
{
    QStringList cells;
    qsizetype i = 0;
    const qsizetype n = line.size();
    auto isSeparator = [&](qsizetype k) { return separators.contains(line[k]); };
    while (true)
    {
        QString cell;
        if (i < n && line[i] == DQ)
        {
            const QStringView rest = line.mid(i + 1);
            // The position is 1-based within rest, which starts after the opening quote. For
            // "ab",c with its quotes, q is 3: the cell is the first two characters of rest, and i
            // moves by 4 to the comma.
            const int32_t q = FindClosingQuote(DQ, rest);
            if (q > 0)
            {
                cell = UndoubleChar(DQ, rest.left(q - 1).toString());
                i += 1 + q;
            }
            else
            {
                // Without a closing quote the cell takes the rest of the line, separators
                // included, and its quotes are not collapsed.
                cell = rest.toString();
                i = n;
            }
            while (i < n && !isSeparator(i))
                ++i;
        }
        else
        {
            const qsizetype from = i;
            while (i < n && !isSeparator(i))
                ++i;
            cell = line.mid(from, i - from).toString();
        }
        // Marks are restored after the cell is cut out, for quoted and unquoted cells alike.
        VTToLineBreaks(cell);
        cells << cell;
        if (i >= n)
            break;
        ++i; // the separator; one at the very end still opens an empty last cell
    }
    return cells;
}

// Doubled quotes stand for text, so the length of a run decides: an even run is all pairs, while
// an odd one has a quote left over that closes the field. In a""b" the run of two is passed over
// and the last quote gives 5.
int32_t FindClosingQuote(QChar q, QStringView s)
{
    int32_t run = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i)
    {
        if (s[i] == q)
        {
            if (i == n - 1)
                return int32_t(i + 1);
            ++run;
        }
        else
        {
            if (run % 2 == 1)
                return int32_t(i); // 1-based position of the run's last quote
            run = 0;
        }
    }
    return 0;
}

int32_t FindClosingQuote(QChar q, const QString &s, int32_t &pos)
{
    pos = FindClosingQuote(q, QStringView(s));
    return pos;
}

int32_t CountClosingQuotes(QChar q, QStringView s)
{
    int32_t count = 0;
    // Each round drops the text up to and including the quote just found. As p is at least 1, the
    // view shrinks every time and the loop ends.
    for (int32_t p = FindClosingQuote(q, s); p > 0; p = FindClosingQuote(q, s))
    {
        ++count;
        s = s.mid(p);
    }
    return count;
}

int32_t CountChar(QChar ch, QStringView s)
{
    return int32_t(s.count(ch));
}

int32_t CharPos(QChar ch, const QString &s, int32_t &pos)
{
    pos = int32_t(s.indexOf(ch)) + 1;
    return pos;
}

void SplitToken(QString &text, QChar delimiter, QString &token)
{
    // The last piece has no delimiter after it and stays in text, so a caller that loops over
    // tokens must take it from there.
    const qsizetype p = text.indexOf(delimiter);
    if (p < 0)
    {
        token.clear();
        return;
    }
    token = text.left(p);
    text.remove(0, p + 1);
}

void TextToOEM(QString &s)
{
    QByteArray oem;
    oem.reserve(s.size());
    for (QChar c : s)
        oem += char(CharToOem(c));
    // The bytes become characters again through the ANSI code page, so the string looks wrong on
    // screen but is written with the OEM bytes. An é, for example, is carried as the ANSI
    // character of byte 0x82. Characters that became '?' cannot be recovered by OEMToText.
    s = AnsiToString(oem);
}

void OEMToText(QString &s)
{
    for (QChar &c : s)
    {
        // Characters that did not come from an 8-bit file are left alone.
        if (c.unicode() < 0x80 || !IsAnsiRepresentable(QString(c)))
            continue;
        const uint8_t b = uint8_t(CharToAnsi(c));
        // The test above keeps the index within the table, which starts at byte 0x80: byte 0x82
        // reads index 2 and gives é.
        if (b >= 0x80)
            c = QChar(kOem437[b - 0x80]);
    }
}

QString EncodeCellLineBreaks(const QString &s)
{
    if (!s.contains(CR))
        return s;
    QString r(s);
    for (QChar &c : r)
    {
        if (c == CR)
            c = QChar(9);
        else if (c == LF)
            c = QChar(8);
        else if (c.unicode() == 0)
            c = QChar(1);
    }
    return r;
}

void DecodeCellLineBreaks(const QString &s, bool multiLine, QString &result)
{
    if (!s.contains(QChar(8)))
    {
        result = s;
        return;
    }
    QString r(s);
    for (QChar &c : r)
    {
        if (c.unicode() == 9)
            c = CR;
        else if (c.unicode() == 8)
            c = LF;
        else if (c.unicode() == 1)
            c = QChar(0);
    }
    if (multiLine)
        result = r;
    else
        FirstLine(r, false, result);
}

void FirstLine(QString &text, bool keepRest, QString &line)
{
    const qsizetype p = text.indexOf(CR);
    // Text without a CR is a single line, even when it holds a lone LF. Emptying it lets a caller
    // that takes line after line stop on empty text.
    if (p < 0)
    {
        line = text;
        text.clear();
        return;
    }
    line = text.left(p);
    if (!keepRest)
    {
        text.clear();
        return;
    }
    // For "a\r\nb" the CR is at 1, so cut starts at 2, moves to 3 past the LF, and "b" is left.
    qsizetype cut = p + 1;
    if (cut < text.size() && text[cut] == LF)
        ++cut;
    text.remove(0, cut);
}

int32_t CountTextLines(const QString &s, bool multiLine)
{
    // Only CRs count, in step with FirstLine: "a\r\nb" is two lines, a lone LF adds none, and
    // empty text is one line.
    return multiLine ? 1 + int32_t(s.count(CR)) : 1;
}

QString LineBreaksToEscapes(const QString &s)
{
    // All three forms become the same escape, so the original form is lost: after
    // EscapesToLineBreaks a CR LF comes back as a lone CR.
    return HasLineBreak(s) ? MapLineBreaks(s, u"\\n", u"\\n", u"\\n") : s;
}

QString EscapesToLineBreaks(const QString &s)
{
    QString r(s);
    return r.replace(QStringLiteral("\\n"), QString(CR));
}

QString LineBreaksToBR(const QString &s)
{
    QString r(s);
    return r.replace(CR, QStringLiteral("<br>"));
}

QString CRToLF(const QString &s)
{
    // Without a CR the only breaks left are lone LFs, which already have the wanted form.
    return s.contains(CR) ? MapLineBreaks(s, u"\n", u"\n", u"\n") : s;
}

QString RemoveCR(const QString &s)
{
    QString r(s);
    return r.remove(CR);
}

QString StringsToText(const TStrings &strings)
{
    QString r;
    for (int i = 0; i < strings.Count(); ++i)
        r += strings.Strings(i);
    return r;
}

void AddHTMLClipboardHeader(QString &html)
{
    // The length is taken before html is overwritten, as both end offsets depend on it.
    const qsizetype n = html.size();
    auto number = [](const char *label, qsizetype v) {
        return QString::fromLatin1(label) + QStringLiteral("%1").arg(qlonglong(v), 8, 10, QChar('0')) +
               QStringLiteral("\r\n");
    };
    // The offsets are constants because every number is padded to eight digits. The header takes
    // 97 characters, the markup up to the fragment another 177 (274), and the closing part 32 (n +
    // 306). Changing any literal here, even by one character, means changing these numbers as
    // well.
    html = QStringLiteral("Version:1.0\r\n") + number("StartHTML:", 97) + number("EndHTML:", n + 306) +
           number("StartFragment:", 274) + number("EndFragment:", n + 274) +
           QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">") +
           QStringLiteral("<html><head><META http-equiv=Content-Type content=\"text/html; "
                          "charset=iso-8859-1\"></head><body><!--StartFragment-->") +
           html + QStringLiteral("<!--EndFragment--></body></html>");
}

// ---- Classification ------------------------------------------------------------------------------

QChar LocaleDecimalSeparator() { return FormatSettings.DecimalSeparator; }
// The separators are read afresh on each call and not cached, so a change to FormatSettings takes
// effect with the next text.
QChar LocaleThousandSeparator() { return FormatSettings.ThousandSeparator; }
QChar LocaleDateSeparator() { return FormatSettings.DateSeparator; }
QChar LocaleTimeSeparator() { return FormatSettings.TimeSeparator; }
QString LocaleShortDateFormat() { return FormatSettings.ShortDateFormat; }

int32_t ClampSize(int32_t value, int32_t minimum, int32_t maximum)
{
    // Equal limits switch the clamping off: 5 with limits 10 and 10 stays 5, while 5 with limits
    // 10 and 0 becomes 10.
    if (minimum == maximum)
        return value;
    int32_t r = value;
    if (minimum > 0 && value < minimum)
        r = minimum;
    if (maximum > 0 && value > maximum)
        r = maximum;
    return r;
}

bool PointInCellRange(const TGridRect &range, int32_t col, int32_t row)
{
    return col >= range.Left && col <= range.Right && row >= range.Top && row <= range.Bottom;
}

int32_t UpperCasePos(const QString &substr, const QString &s)
{
    // Only s is converted, so substr must already be in upper case or its letters will not match.
    return Pos1(substr, UpperSameLength(s));
}

int32_t CellTextKind(const QString &s, bool detectHTML)
{
    // Classified in place: a wide formula needs five characters, a tag the character after '<'.
    const qsizetype n = s.size();
    if (n == 0)
        return ctkPlain;
    if (s[0] == QChar('='))
        return ctkFormula;
    if (n >= 2 && s[1] == QChar('\\')) {
        if (s[0] == QChar('|'))
            return (n >= 5 && s[3] == QChar('=') && s[4].unicode() == 0) ? ctkFormula : ctkWide;
        if (s[0] == QChar('{'))
            return ctkRichText;
    }
    // Each '<' is tried until one is followed by a slash or one of these capitals. Lower-case tags
    // do not count, and neither does the '<' in "a < b".
    if (detectHTML)
        for (qsizetype i = s.indexOf(QChar('<')); i >= 0 && i + 1 < n; i = s.indexOf(QChar('<'), i + 1)) {
            const char16_t c = s[i + 1].unicode();
            if (c == u'/' || c == u'B' || c == u'I' || c == u'C')
                return ctkHTML;
        }
    return ctkPlain;
}

// QChar::isNumber accepts all Unicode number characters, such as ½, and not just 0 to 9.
bool IsNumberChar(QChar c) { return c.isNumber(); }
bool IsSignedNumberChar(QChar c) { return c.isNumber() || c == QChar('-'); }

bool IsFloatChar(QChar c)
{
    return c.isNumber() || c == LocaleThousandSeparator() || c == LocaleDecimalSeparator() || c == QChar('e') ||
           c == QChar('E');
}

// Unlike IsFloatChar this ignores the locale: the decimal sign is always a point, and there is no
// thousand separator.
bool IsFloatTextChar(QChar c)
{
    return c.isNumber() || c == QChar('-') || c == QChar('.') || c == QChar('e') || c == QChar('E') || c == QChar('+');
}

bool IsSignedFloatChar(QChar c) { return IsFloatChar(c) || c == QChar('+') || c == QChar('-'); }

// One pass gathers what rules out each kind, and the kind is chosen afterwards, from the strictest
// to the loosest. The later checks on minus signs and decimal separators can still reject the
// choice.
int32_t NumericTextKind(const QString &s)
{
    if (s.isEmpty())
        return ntkNotNumber;
    const QChar dec = LocaleDecimalSeparator();
    const QChar thou = LocaleThousandSeparator();
    const qsizetype n = s.size();
    auto isExp = [](QChar c) { return c == QChar('e') || c == QChar('E'); };

    bool allDigits = true, decimalOk = true, expSeen = false;
    // An exponent letter needs something on both sides, so text that starts or ends with one, or
    // ends in a sign, cannot be an exponent number.
    bool expOk = !isExp(s[0]);
    const QChar last = s[n - 1];
    if (last == QChar('+') || last == QChar('-') || isExp(last))
        expOk = false;
    int32_t minus = 0, decimals = 0;
    qsizetype lastThou = -1;
    for (qsizetype i = 0; i < n; ++i)
    {
        const QChar c = s[i];
        const bool digit = c.isNumber();
        const bool leadMinus = c == QChar('-') && i == 0;
        if (c == QChar('-'))
            ++minus;
        if (c == dec)
            ++decimals;
        if (!digit && !leadMinus)
            allDigits = false;
        if (c == thou)
        {
            // Two thousand separators need at least three characters between them. With a comma as
            // separator, "1,234,567" has them at 1 and 5 and passes, while "1,23,456" has them at
            // 1 and 4 and fails.
            if (lastThou >= 0 && i - lastThou <= 3)
                decimalOk = false;
            lastThou = i;
        }
        else if (!digit && !leadMinus && c != dec)
            decimalOk = false;
        if (isExp(c))
        {
            if (expSeen)
                expOk = false;
            expSeen = true;
        }
        // Thousand separators are accepted in plain decimals but not together with an exponent.
        if (!IsSignedFloatChar(c) || c == thou)
            expOk = false;
    }

    int32_t kind;
    if (allDigits)
        kind = ntkInteger;
    else if (decimalOk && !expSeen)
        kind = ntkDecimal;
    else if (expSeen && expOk)
        kind = ntkExponent;
    else
        kind = ntkNotNumber;
    // An exponent number may have a minus for itself and one for its exponent, as in "-1.5E-3";
    // the other kinds may have one. Text such as "1.2.3" gets this far as a decimal and is
    // rejected for its second separator.
    if (minus > (kind == ntkExponent ? 2 : 1) || decimals > 1)
        kind = ntkNotNumber;
    return kind;
}

QString NumberTextToDecimal(const QString &s)
{
    if (s.isEmpty())
        return QString();
    bool negative = s.startsWith(QChar('(')) && s.endsWith(QChar(')'));
    qsizetype start = 0;
    // Skips a currency sign, blanks or an opening parenthesis, and notes a minus on the way. The
    // size test leaves at least one character for the loop below.
    while (s.size() - start >= 2 && !IsFloatChar(s[start]))
    {
        if (s[start] == QChar('-'))
            negative = true;
        ++start;
    }
    const QChar dec = LocaleDecimalSeparator();
    const QChar thou = LocaleThousandSeparator();
    QString r;
    for (qsizetype i = start; i < s.size(); ++i)
    {
        const QChar c = s[i];
        // This must come before the test for number characters. Where the point groups thousands
        // and the comma is the decimal separator, "1.234,5" would otherwise keep its point; here
        // it gives "1234.5".
        if (c == thou)
            continue;
        if (c == dec)
            r += QChar('.');
        else if (IsFloatTextChar(c))
            r += c;
        else
            break;
    }
    return negative ? QChar('-') + r : r;
}

QString ColorToHex(TColor color)
{
    // A TColor holds red in its lowest byte, so 0x00A5FF gives "FFA500". The top byte is ignored.
    const uint32_t v = uint32_t(color);
    return QStringLiteral("%1%2%3")
        .arg(v & 0xFF, 2, 16, QChar('0'))
        .arg((v >> 8) & 0xFF, 2, 16, QChar('0'))
        .arg((v >> 16) & 0xFF, 2, 16, QChar('0'))
        .toUpper();
}

void FillWithChar(QString &s, QChar ch)
{
    s.fill(ch);
}

QString MixedCaseText(const QString &s)
{
    auto isSeparator = [](QChar c) {
        return c == QChar(' ') || c == QChar('\'') || c == QChar(',') || c == QChar('-') || c == QChar('.');
    };
    const qsizetype n = s.size();
    QString r;
    r.reserve(n);
    bool capital = true;
    for (qsizetype i = 0; i < n; ++i)
    {
        const QChar c = s[i];
        if (isSeparator(c))
        {
            capital = true;
            r += c;
        }
        else
        {
            r += capital ? c.toUpper() : c.toLower();
            capital = false;
        }
        // Makes "mcdonald" into "McDonald". The size and blank tests limit the rule to an "Mc"
        // that begins the text or follows a blank.
        if (r.endsWith(QStringLiteral("Mc")) && (r.size() == 2 || r.endsWith(QStringLiteral(" Mc"))))
            capital = true;
        // A closing roman numeral (" II", " III") keeps its capitals.
        if (i >= n - 3 && (r.endsWith(QStringLiteral(" I")) || r.endsWith(QStringLiteral(" II"))))
            capital = true;
    }
    return r;
}

QString EncodeWideCellText(const QString &wide)
{
    QString r = QStringLiteral("|\\");
    r.reserve(2 + 2 * wide.size());
    for (QChar c : wide)
    {
        // U+0416, for example, becomes the two characters 0x04 and 0x16, which DecodeWideCellText
        // joins again as 256 * 4 + 22.
        r += QChar(c.unicode() >> 8);
        r += QChar(c.unicode() & 0xFF);
    }
    return r;
}

QString DecodeWideCellText(const QString &s)
{
    if (!s.startsWith(QStringLiteral("|\\")))
        return s;
    QString r;
    r.reserve((s.size() - 2) / 2);
    // The bound needs a full pair, so an odd character at the end is ignored.
    for (qsizetype i = 2; i + 1 < s.size(); i += 2)
        r += QChar(char16_t((s[i + 1].unicode() + 256 * s[i].unicode()) & 0xFFFF));
    return r;
}

int32_t WidePos(const QString &substr, const QString &s)
{
    return Pos1(substr, s);
}

bool IsURL(const QString &s)
{
    return s.contains(QStringLiteral("://")) || s.contains(QStringLiteral("mailto:"));
}

void StripURLScheme(QString &s)
{
    // Everything up to and including "://" goes, also any text before the scheme; "mailto:" is
    // looked for only when there is no "://".
    qsizetype p = s.indexOf(QStringLiteral("://"));
    if (p >= 0)
    {
        s.remove(0, p + 3);
        return;
    }
    p = s.indexOf(QStringLiteral("mailto:"));
    if (p >= 0)
        s.remove(0, p + 7);
}

int32_t MakeURLLink(const QString &s, const QString &upperPrefix, QString &result)
{
    if (UpperCasePos(upperPrefix, s) == 0)
        return 0;
    QString t(s);
    t.replace(QChar('<'), QStringLiteral("&lt;")).replace(QChar('>'), QStringLiteral("&gt;"));
    // The escaping above may have moved the link, so its position is looked up again in t.
    // upperPrefix must be in upper case and hold no '<' or '>', or this second search would not
    // find it.
    const qsizetype start = UpperSameLength(t).indexOf(upperPrefix);
    auto inLink = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
               QStringView(u"%()-./:@\\_{}").contains(c);
    };
    qsizetype end = start;
    // '&' is not a link character, so an escaped "&lt;" right after the link ends it.
    while (end < t.size() && inLink(t[end]))
        ++end;
    const QString link = t.mid(start, end - start);
    result = t.left(start) + QStringLiteral("<a href=\"") + link + QStringLiteral("\">") + link +
             QStringLiteral("</a>") + t.mid(end);
    return 1;
}

namespace
{
// A whole number: an optional sign and decimal digits, within 32 bits.
bool ParseWholeNumber(QStringView s, int32_t &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QChar('-') || s[i] == QChar('+')))
        negative = s[i++] == QChar('-');
    // Empty text and a lone sign both end here.
    if (i == s.size())
        return false;
    int64_t v = 0;
    for (; i < s.size(); ++i)
    {
        const char16_t u = s[i].unicode();
        if (u < '0' || u > '9')
            return false;
        v = v * 10 + (u - '0');
        // The limit is one above INT32_MAX so that -2147483648 can pass; the same number without a
        // minus is rejected after the loop. Stopping here also keeps v from overflowing on long
        // digit strings.
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}
} // namespace

bool ParseRCReference(const QString &s, TPoint &point)
{
    point = TPoint();
    const QString t = UpperSameLength(s);
    // The shortest reference, "R1C1", has four characters.
    if (t.size() <= 3 || t[0] != QChar('R'))
        return false;
    const qsizetype c = t.indexOf(QChar('C'), 1);
    if (c < 0)
        return false;
    int32_t row = 0, col = 0;
    // For "R12C3" the C is at 3, so the row is the two characters from 1 and the column what
    // follows the C. Signs are accepted and zero too, so a caller that needs a real cell must
    // check the range itself.
    if (!ParseWholeNumber(QStringView(t).mid(1, c - 1), row) || !ParseWholeNumber(QStringView(t).mid(c + 1), col))
        return false;
    point = TPoint(col, row);
    return true;
}
