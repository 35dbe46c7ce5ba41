/*
 * Parses a spreadsheet number format once and renders values with the result. SplitSections cuts
 * the format at its semicolons, then ParseNumberSection runs a chain of readers over each part to
 * collect tokens, and ParseTextSection prepares the part used for strings. Render looks at the
 * value's type; for numbers and dates ChooseSection picks a section by sign and conditions, and
 * the formatters append the output of its tokens. ParsedXlsFormat keeps parsed formats per thread,
 * and the parsed form is not changed after construction. Colour is written only when a section
 * sets one, so the caller's value otherwise stays.
 */
#include "xlsAdapter/numformat/duzUWbNumberFormat.h"

#include "framework/rtl/LocaleSettings.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/records/duzUXlsTypes.h"

#include <QHash>
#include <array>
#include <cmath>
#include <string>

namespace {

// What a value that no section can show, or a negative date, looks like.
const QString NumberSigns = QStringLiteral("###################");
// Also the size of the condition array in ChooseSection, so SplitSections must not produce more
// sections than this.
constexpr int MaxSections = 4;

enum class TCondOp : uint8_t { None, Le, Lt, Ne, Eq, Ge, Gt };

struct TNumItem
{
    // Items are built by position in braces, so the order of these fields matters to ReadNumber
    // and ZeroPattern.
    enum TKind : uint8_t { IntDigit, DecDigit, Point, Lit, Exp } Kind;
    bool Zero = false; // "0" pads, "#" does not
    QString Text;      // Lit
    QChar ExpChar;     // Exp: "E" or "e"
    bool ExpPlus = false;
    int ExpDigits = 0;
};

// A number run, ready for the number formatter.
struct TNumPattern
{
    std::vector<TNumItem> Items;
    int IntCount = 0;
    int DecCount = 0;
    // For "0##" this is 3 and for "#0#" it is 2: once a "0" has been seen, later "#" placeholders
    // count too.
    int MinInt = 0; // integer placeholders from the first "0" on
    bool Thousands = false;
    bool Scientific = false;
    bool Engineering = false; // a "#" among the integer placeholders: exponents step by IntCount
    double Scale = 1;         // 100 for each "%"
};

struct TDtItem
{
    // An "m" is first read as Month; ResolveDateTime turns it into Minute when its neighbours call
    // for that.
    enum TKind : uint8_t { Lit, Day, Month, Year, Hour, Minute, Second, AmPm, C, T, DateSep, TimeSep } Kind;
    uint8_t Count = 1;
    QChar Ch;
};

struct TToken
{
    // The kind decides which of the fields below are meaningful. Tokens are built by position in
    // braces, so a field added in the middle would shift the values that follow it.
    enum TKind : uint8_t { tkText, tkDateTime, tkNumber, tkElapsed, tkAt } Kind;
    QString Text;
    std::vector<TDtItem> Dt;
    int Settings = -1; // DateTime: the locale block in force, -1 for the current settings
    TNumPattern Num;   // Number, and the zero padding of Elapsed
    QChar Unit;        // Elapsed: H, M or S
};

struct TSection
{
    TCondOp Op = TCondOp::None;
    double Limit = 0;
    // A special section ignores its tokens and uses the long date or long time format of the
    // active settings.
    enum TSpecial : uint8_t { spNone, spLongDate, spLongTime } Special = spNone;
    bool HasColor = false;
    int32_t Color = 0;
    std::vector<TToken> Tokens;
    bool General = false; // a part no reader takes: the general text replaces the rest
    bool HasDate = false;
    bool HasTime = false;
    bool TwelveHour = false;
    // Tokens refer to these by index, because the vector can still grow while the section is being
    // read.
    std::vector<TFormatSettings> Locales;
};

struct TTextSection
{
    // Strings are shown as they are; the tokens count only when this is false.
    bool Unchanged = true;
    bool HasColor = false;
    int32_t Color = 0;
    std::vector<TToken> Tokens;
    bool General = false;
};

struct TColorName
{
    const char *Name;
    int32_t Color;
};
// Red is in the low byte and blue in the high byte: Red is 0x0000FF, Blue 0xFF0000.
const TColorName ColorNames[] = {{"Black", 0x000000}, {"Cyan", 0xFFFF00},   {"Blue", 0xFF0000},
                                 {"Green", 0x008000}, {"Magenta", 0xFF00FF}, {"Red", 0x0000FF},
                                 {"White", 0xFFFFFF}, {"Yellow", 0x00FFFF}};

bool IsIn(QChar c, const char *set)
{
    // The cast to uchar keeps characters above 127 in the set from turning negative, so they
    // compare as Latin-1 codes.
    const ushort u = c.unicode();
    for (; *set; ++set)
        if (u == static_cast<uchar>(*set))
            return true;
    return false;
}

void AddText(std::vector<TToken> &Tokens, const QString &Text)
{
    if (Text.isEmpty())
        return;
    // Adjacent pieces are merged into one token, so a run of literals costs a single append when
    // rendering.
    if (!Tokens.empty() && Tokens.back().Kind == TToken::tkText)
        Tokens.back().Text += Text;
    else
        Tokens.push_back(TToken{TToken::tkText, Text, {}, -1, {}, {}});
}

// ---------------------------------------------------------------------------------------------
// Sections and conditions

bool ReadCondition(const QString &Body, TCondOp &Op, double &Limit)
{
    // The two-character operators stand before their one-character prefixes. With "<" first, "<=5"
    // would leave "=5" as the number and be rejected.
    static const struct { const char *Text; TCondOp Op; } ops[] = {
        {"<=", TCondOp::Le}, {"<>", TCondOp::Ne}, {"<", TCondOp::Lt},
        {"=", TCondOp::Eq},  {">=", TCondOp::Ge}, {">", TCondOp::Gt}};
    for (const auto &o : ops) {
        const QLatin1String t(o.Text);
        if (!Body.startsWith(t))
            continue;
        const QString number = Body.mid(t.size());
        double c = 0;
        // Op and Limit are untouched on failure, so a block with an unreadable number adds no
        // condition to its section.
        if (number.trimmed().isEmpty() || !TextToFloatPoint(number, c) || !std::isfinite(c))
            return false;
        Op = o.Op;
        Limit = c;
        return true;
    }
    return false;
}

// Splits at unquoted ";" (at most four sections) and reads each section's condition.
void SplitSections(const QString &F, std::vector<QString> &Texts, std::vector<TSection> &Sections)
{
    const qsizetype n = F.size();
    // Sections and Texts grow in step: one section exists from the start, and each separator
    // closes a text before the next section is added. At the end both have the same size, which
    // the constructor relies on.
    Sections.emplace_back();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = F[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = F.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('\\')) {
            // This may move past the end after a trailing backslash; the loop then stops, and the
            // last text is taken from start.
            i += 2;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = F.indexOf(QLatin1Char(']'), i + 1);
            // Only blocks that open with a comparison sign are conditions. If a section has
            // several readable ones, the last one wins. The block stays in the text, where
            // ReadBracket skips it later.
            if (close > i + 1 && IsIn(F[i + 1], "<=>")) {
                TSection &s = Sections.back();
                ReadCondition(F.mid(i + 1, close - i - 1), s.Op, s.Limit);
            }
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char(';')) {
            Texts.push_back(F.mid(start, i - start));
            // A fourth separator ends the reading, and whatever follows it is dropped.
            if (Texts.size() == MaxSections)
                return;
            Sections.emplace_back();
            start = ++i;
        } else {
            ++i;
        }
    }
    Texts.push_back(F.mid(start));
}

TResultCondition Evaluate(const TSection &S, double x)
{
    // SupressNeg applies when the condition holds, and SupressNegComp to the second of two
    // sections when the first one's condition fails. For "[<=0]" the sign is dropped and -5 shows
    // as 5, while "[<5]" also admits positive values and keeps the minus of -3.
    TResultCondition r;
    if (S.Op == TCondOp::None)
        return r;
    const double c = S.Limit;
    bool holds = false;
    switch (S.Op) {
    case TCondOp::Le: holds = x <= c; r.SupressNeg = c <= 0; r.SupressNegComp = true; break;
    case TCondOp::Lt: holds = x < c; r.SupressNeg = c <= 0; r.SupressNegComp = true; break;
    case TCondOp::Ne: holds = x != c; r.SupressNeg = false; r.SupressNegComp = true; break;
    case TCondOp::Eq: holds = x == c; r.SupressNeg = true; r.SupressNegComp = false; break;
    case TCondOp::Ge: holds = x >= c; r.SupressNeg = false; r.SupressNegComp = c <= 0; break;
    case TCondOp::Gt: holds = x > c; r.SupressNeg = false; r.SupressNegComp = c <= 0; break;
    case TCondOp::None: break;
    }
    r.Assigned = true;
    r.Complement = !holds;
    return r;
}

// The section for x and whether its minus sign is dropped.
int ChooseSection(const std::vector<TSection> &Sections, double x, bool &SupressNeg)
{
    const int n = static_cast<int>(Sections.size());
    std::array<TResultCondition, MaxSections> cond;
    int sec = -1;
    for (int i = 0; i < n; ++i) {
        cond[i] = Evaluate(Sections[i], x);
        // The first condition that holds wins, and it takes precedence over the choice by sign
        // further down.
        if (sec < 0 && cond[i].Assigned && !cond[i].Complement)
            sec = i;
    }
    if (sec >= 0) {
        SupressNeg = cond[sec].SupressNeg;
        return sec;
    }
    SupressNeg = false;
    // An unconditional first section takes positive values, zero when there are at most two
    // sections, and everything when it is the only one.
    if (!cond[0].Assigned && (x > 0 || n < 2 || (x == 0 && n <= 2)))
        return 0;
    // With "0;(0);-" a zero comes here and gets index 2. The result can equal the number of
    // sections, as when "[<0]0;[>5]0" meets 3; the caller then shows number signs.
    if ((n > 1 && cond[1].Assigned) || (x >= 0 && n > 2))
        return n > 2 && cond[2].Assigned ? 3 : 2;
    // For "0;(0)" the value -3 lands here with its sign dropped and shows as (3). For "[>100]0;0"
    // the first condition decides, and -5 keeps its minus. A single section whose condition fails
    // also gets 1, which is out of range.
    SupressNeg = n == 2 && cond[0].Assigned ? cond[0].SupressNegComp : true;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Readers: each takes what it recognises at Pos and moves Pos past it.

// A leading colour block; the position where reading goes on.
qsizetype ReadColor(const QString &S, bool &HasColor, int32_t &Color)
{
    if (!S.startsWith(QLatin1Char('[')))
        return 0;
    const qsizetype close = S.indexOf(QLatin1Char(']'));
    if (close < 0)
        return 0;
    const QStringView name = QStringView(S).mid(1, close - 1);
    for (const TColorName &c : ColorNames)
        if (name.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
            HasColor = true;
            Color = c.Color;
            return close + 1;
        }
    // Zero means that nothing was consumed, so an unknown name in brackets is left for the other
    // readers.
    return 0;
}

// The currency text of a "[$" block: its characters up to the first "-" or "]".
QString CurrencyText(const QString &S, qsizetype Pos, qsizetype Close)
{
    // Pos is at the "[", so two characters are skipped: "[$USD-409]" gives "USD" and "[$-409]"
    // gives an empty text.
    const QString body = S.mid(Pos + 2, Close - Pos - 2);
    const qsizetype dash = body.indexOf(QLatin1Char('-'));
    return dash < 0 ? body : body.left(dash);
}

bool ReadLocale(const QString &S, qsizetype &Pos, TSection &Sec, int &Locale)
{
    if (S.size() - Pos < 4 || S[Pos] != QLatin1Char('[') || S[Pos + 1] != QLatin1Char('$'))
        return false;
    const qsizetype close = S.indexOf(QLatin1Char(']'), Pos);
    if (close < 0)
        return false;
    AddText(Sec.Tokens, CurrencyText(S, Pos, close));
    const qsizetype dash = S.indexOf(QLatin1Char('-'), Pos);
    if (dash >= 0 && dash < close) {
        // Only the last four characters are used, so "10409" is looked up as 0x0409.
        const QString id = S.mid(dash + 1, close - dash - 1).right(4);
        bool ok = !id.isEmpty();
        for (QChar c : id)
            ok = ok && IsIn(c.toUpper(), "0123456789ABCDEF");
        TFormatSettings settings;
        // An unknown or malformed identifier leaves the previous locale in force; the block is
        // consumed either way.
        if (ok && GetLocaleFormatSettings(id.toUInt(nullptr, 16), settings)) {
            Sec.Locales.push_back(settings);
            Locale = static_cast<int>(Sec.Locales.size()) - 1;
        }
    }
    Pos = close + 1;
    return true;
}

TNumPattern ZeroPattern(int Digits)
{
    TNumPattern p;
    for (int i = 0; i < Digits; ++i)
        p.Items.push_back(TNumItem{TNumItem::IntDigit, true, {}, {}, false, 0});
    // All digits are zeros, so the minimum width equals their number: with two digits 5 shows as
    // 05 and 100 as 100.
    p.IntCount = p.MinInt = Digits;
    return p;
}

bool ReadElapsed(const QString &Up, qsizetype &Pos, TSection &Sec)
{
    const qsizetype n = Up.size();
    if (Up[Pos] != QLatin1Char('[') || Pos + 1 >= n || !IsIn(Up[Pos + 1], "HMS"))
        return false;
    const QChar unit = Up[Pos + 1];
    qsizetype j = Pos + 1;
    // The block must hold one repeated letter. "[hh]" is an elapsed time with two digits, while
    // "[h:mm]" is refused here and later skipped as an ordinary bracket.
    while (j < n && Up[j] == unit)
        ++j;
    if (j >= n || Up[j] != QLatin1Char(']'))
        return false;
    TToken t{TToken::tkElapsed, {}, {}, -1, ZeroPattern(static_cast<int>(j - Pos - 1)), unit};
    Sec.Tokens.push_back(std::move(t));
    Pos = j + 1;
    return true;
}

bool ReadBracket(const QString &S, qsizetype &Pos, std::vector<TToken> &Tokens)
{
    // Skips a block that no earlier reader wanted, such as a condition. An unclosed bracket is
    // refused, which makes the section General. Text sections do not use ReadLocale, so their
    // currency blocks give up their text here.
    if (S[Pos] != QLatin1Char('['))
        return false;
    const qsizetype close = S.indexOf(QLatin1Char(']'), Pos);
    if (close < 0)
        return false;
    if (close > Pos + 1 && S[Pos + 1] == QLatin1Char('$'))
        AddText(Tokens, CurrencyText(S, Pos, close));
    Pos = close + 1;
    return true;
}

bool ReadLiteral(const QString &S, qsizetype &Pos, std::vector<TToken> &Tokens)
{
    const qsizetype n = S.size();
    const QChar c = S[Pos];
    if (IsIn(c, " !$&'()<=>^{}~") || c.unicode() == 0x00B4) {
        AddText(Tokens, QString(c));
        ++Pos;
    } else if (c == QLatin1Char('\\') || c == QLatin1Char('*')) {
        // The mark itself is dropped and the next character taken literally; a mark at the very
        // end adds nothing.
        if (Pos + 1 < n)
            AddText(Tokens, QString(S[Pos + 1]));
        Pos = std::min(Pos + 2, n);
    } else if (c == QLatin1Char('_')) {
        // The character after the underscore is consumed without being shown, and one space stands
        // in for its width.
        AddText(Tokens, QStringLiteral(" "));
        Pos = std::min(Pos + 2, n);
    } else if (c == QLatin1Char('"')) {
        const qsizetype close = S.indexOf(QLatin1Char('"'), Pos + 1);
        // A missing closing quote makes the rest of the section literal.
        const qsizetype end = close < 0 ? n : close;
        AddText(Tokens, S.mid(Pos + 1, end - Pos - 1));
        Pos = close < 0 ? n : close + 1;
    } else {
        return false;
    }
    return true;
}

bool ReadDateTime(const QString &S, const QString &Up, qsizetype &Pos, TSection &Sec, int Locale)
{
    const qsizetype n = S.size();
    const qsizetype start = Pos;
    // One token holds the whole run together with the locale in force at its start; a later locale
    // block affects only the runs after it.
    TToken t{TToken::tkDateTime, {}, {}, Locale, {}, {}};
    while (Pos < n && (IsIn(Up[Pos], "./:ACDHMNPQSTWY") || S[Pos] == QLatin1Char('\\'))) {
        const QChar c = S[Pos];
        const QChar u = Up[Pos];
        // Counts repeats of the current letter without regard to case and moves Pos past them. The
        // cap at 255 keeps the count within its byte.
        auto run = [&] {
            qsizetype k = Pos;
            while (k < n && Up[k] == u)
                ++k;
            const auto count = static_cast<uint8_t>(std::min<qsizetype>(k - Pos, 255));
            Pos = k;
            return count;
        };
        if (c == QLatin1Char('\\')) {
            if (Pos + 1 < n)
                t.Dt.push_back(TDtItem{TDtItem::Lit, 1, S[Pos + 1]});
            // Tested before the single letters, because the M in this marker would otherwise be
            // read as a month.
            Pos = std::min(Pos + 2, n);
        } else if (QStringView(Up).mid(Pos, 5) == QLatin1String("AM/PM")) {
            t.Dt.push_back(TDtItem{TDtItem::AmPm, 1, {}});
            Pos += 5;
        } else if (u == QLatin1Char('D')) {
            t.Dt.push_back(TDtItem{TDtItem::Day, run(), {}});
        } else if (u == QLatin1Char('M')) {
            t.Dt.push_back(TDtItem{TDtItem::Month, run(), {}});
        } else if (u == QLatin1Char('Y')) {
            t.Dt.push_back(TDtItem{TDtItem::Year, run(), {}});
        } else if (u == QLatin1Char('H')) {
            t.Dt.push_back(TDtItem{TDtItem::Hour, run(), {}});
        } else if (u == QLatin1Char('N')) {
            t.Dt.push_back(TDtItem{TDtItem::Minute, run(), {}});
        } else if (u == QLatin1Char('S')) {
            t.Dt.push_back(TDtItem{TDtItem::Second, run(), {}});
        } else if (u == QLatin1Char('T')) {
            t.Dt.push_back(TDtItem{TDtItem::T, run(), {}});
        } else if (u == QLatin1Char('C')) {
            t.Dt.push_back(TDtItem{TDtItem::C, 1, {}});
            ++Pos;
        } else if (c == QLatin1Char('/')) {
            t.Dt.push_back(TDtItem{TDtItem::DateSep, 1, {}});
            ++Pos;
        } else if (c == QLatin1Char(':')) {
            t.Dt.push_back(TDtItem{TDtItem::TimeSep, 1, {}});
            ++Pos;
        } else {
            // The remaining letters of the set, such as A or Q, and the point are shown as they
            // stand, in their original case.
            t.Dt.push_back(TDtItem{TDtItem::Lit, 1, c});
            ++Pos;
        }
    }
    if (Pos == start)
        return false;
    Sec.Tokens.push_back(std::move(t));
    return true;
}

// Collects a run of number characters and works out its placeholders.
bool ReadNumber(const QString &S, qsizetype &Pos, std::vector<TToken> &Tokens)
{
    const qsizetype n = S.size();
    if (!IsIn(S[Pos], "#%*+,-.0?Ee\\"))
        return false;
    TNumPattern p;
    auto lit = [&p](const QString &text) { p.Items.push_back(TNumItem{TNumItem::Lit, false, text, {}, false, 0}); };
    bool point = false;
    bool exp = false;
    bool intHash = false;
    // The first character has already passed this test, so at least one is consumed and the
    // caller's loop makes progress.
    while (Pos < n && IsIn(S[Pos], "#%*+,-.0?Ee\\")) {
        const QChar c = S[Pos];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            const bool zero = c == QLatin1Char('0');
            // After the exponent, placeholders no longer take digits of the value and are shown as
            // characters.
            if (exp) {
                lit(QString(zero ? c : QChar(QLatin1Char('#'))));
            } else if (point) {
                p.Items.push_back(TNumItem{TNumItem::DecDigit, zero, {}, {}, false, 0});
                ++p.DecCount;
            } else {
                p.Items.push_back(TNumItem{TNumItem::IntDigit, zero, {}, {}, false, 0});
                ++p.IntCount;
                if (zero && p.MinInt == 0)
                    p.MinInt = 1;
                else if (p.MinInt > 0)
                    ++p.MinInt;
                // A "?" counts as "#" throughout, including here, where it can make the exponent
                // step in groups.
                intHash = intHash || !zero;
            }
            ++Pos;
        } else if (c == QLatin1Char('%')) {
            // Percent signs multiply up: two of them scale the value by 10000.
            p.Scale *= 100;
            lit(QStringLiteral("%"));
            ++Pos;
        } else if (c == QLatin1Char('*') || c == QLatin1Char('\\')) {
            if (Pos + 1 < n)
                lit(QString(S[Pos + 1]));
            Pos = std::min(Pos + 2, n);
        } else if (c == QLatin1Char('.') && !point && !exp) {
            p.Items.push_back(TNumItem{TNumItem::Point, false, {}, {}, false, 0});
            point = true;
            ++Pos;
        } else if (c == QLatin1Char(',') && !point && !exp && p.IntCount > 0) {
            p.Thousands = true; // a separator mark, never shown as such
            ++Pos;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !exp && Pos + 2 < n &&
                   IsIn(S[Pos + 1], "+-") && IsIn(S[Pos + 2], "0#")) {
            // Only the zeros set the minimum width of the exponent: "E+00" gives two digits and
            // "E+##" none. An "E" without a sign and a placeholder after it is a literal.
            qsizetype k = Pos + 2;
            int zeros = 0;
            while (k < n && IsIn(S[k], "0#")) {
                zeros += S[k] == QLatin1Char('0');
                ++k;
            }
            p.Items.push_back(TNumItem{TNumItem::Exp, false, {}, c, S[Pos + 1] == QLatin1Char('+'), zeros});
            exp = true;
            Pos = k;
        } else {
            lit(QString(c));
            ++Pos;
        }
    }
    p.Scientific = exp;
    // "##0.0E+0" qualifies with three integer placeholders, so its exponents are multiples of 3;
    // "000E+0" does not.
    p.Engineering = exp && intHash && p.IntCount > 1;
    TToken t{TToken::tkNumber, {}, {}, -1, std::move(p), {}};
    Tokens.push_back(std::move(t));
    return true;
}

// "m" and "mm" next to an hour or a seconds part (with only separators and literals between)
// are minutes; everything else decides whether the section shows a date, a time or both.
void ResolveDateTime(TSection &Sec)
{
    struct TField
    {
        TDtItem *Item; // null for an elapsed block or a number run
        QChar Kind;    // H, M, S for those that count as neighbours, 0 otherwise
    };
    // The items point into the tokens' own vectors, so no token may be added to the section until
    // this function ends.
    std::vector<TField> fields;
    for (TToken &t : Sec.Tokens) {
        if (t.Kind == TToken::tkElapsed) {
            fields.push_back({nullptr, t.Unit});
            Sec.HasTime = true;
        } else if (t.Kind == TToken::tkNumber) {
            // A number run takes a place without a kind, so an "m" beyond it does not see the hour
            // or second on the other side.
            fields.push_back({nullptr, QChar()});
        } else if (t.Kind == TToken::tkDateTime) {
            for (TDtItem &d : t.Dt) {
                switch (d.Kind) {
                case TDtItem::Hour: fields.push_back({&d, QLatin1Char('H')}); break;
                case TDtItem::Second: fields.push_back({&d, QLatin1Char('S')}); break;
                case TDtItem::Day: case TDtItem::Month: case TDtItem::Year: case TDtItem::Minute:
                case TDtItem::C: case TDtItem::T:
                    fields.push_back({&d, QChar()});
                    break;
                // The marker sets only the clock and adds no field, so the hour and the minutes
                // around it still count as neighbours.
                case TDtItem::AmPm: Sec.TwelveHour = true; break;
                default: break;
                }
            }
        }
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        TDtItem *d = fields[i].Item;
        // Three or more letters ask for a month name and stay a month. In "h:mm" the hour before
        // decides, in "mm:ss" the second after, and in "[h]:mm" the elapsed block.
        if (!d || d->Kind != TDtItem::Month || d->Count > 2)
            continue;
        const bool afterHour = i > 0 && fields[i - 1].Kind == QLatin1Char('H');
        const bool beforeSecond = i + 1 < fields.size() && fields[i + 1].Kind == QLatin1Char('S');
        if (afterHour || beforeSecond)
            d->Kind = TDtItem::Minute;
    }
    // A separate pass, because the flags depend on which months have just become minutes: "h:mm"
    // must not count as a date.
    for (const TField &f : fields) {
        if (!f.Item)
            continue;
        switch (f.Item->Kind) {
        case TDtItem::Day: case TDtItem::Month: case TDtItem::Year: case TDtItem::C: Sec.HasDate = true; break;
        case TDtItem::Hour: case TDtItem::Minute: case TDtItem::Second: Sec.HasTime = true; break;
        default: break;
        }
    }
    if (Sec.TwelveHour)
        Sec.HasTime = true;
}

// Upper case one character at a time, so that positions match the section's.
QString UpperInPlace(const QString &S)
{
    QString up = S;
    for (QChar &c : up)
        c = c.toUpper();
    return up;
}

void ParseNumberSection(const QString &S, TSection &Sec)
{
    const QString up = UpperInPlace(S);
    // The marker may stand anywhere in the section. It replaces everything else, colour included,
    // because the function returns before the readers run.
    if (up.contains(QLatin1String("[$-F800]"))) {
        Sec.Special = TSection::spLongDate;
        Sec.HasDate = true;
        return;
    }
    if (up.contains(QLatin1String("[$-F400]"))) {
        Sec.Special = TSection::spLongTime;
        Sec.HasTime = true;
        return;
    }
    qsizetype pos = ReadColor(S, Sec.HasColor, Sec.Color);
    int locale = -1;
    while (pos < S.size()) {
        // The order matters. ReadLocale and ReadElapsed come before ReadBracket, which would
        // swallow their blocks, and ReadDateTime comes before ReadNumber, with which it shares
        // characters. A reader that returns true has moved pos, so the loop ends.
        if (ReadLocale(S, pos, Sec, locale) || ReadElapsed(up, pos, Sec) || ReadBracket(S, pos, Sec.Tokens) ||
            ReadLiteral(S, pos, Sec.Tokens) || ReadDateTime(S, up, pos, Sec, locale) ||
            ReadNumber(S, pos, Sec.Tokens))
            continue;
        // The word "General" ends up here at its first letter, which no reader takes, and so does
        // "@".
        Sec.General = true;
        break;
    }
    // A fraction (placeholders, "/", placeholders: "# ?/?") is not shown as one; read as
    // numbers around a date separator it showed a wrong value (0.75 as "1 1/1"), so the value
    // shows as its general text.
    for (size_t i = 1; i + 1 < Sec.Tokens.size() && !Sec.General; ++i) {
        const TToken &t = Sec.Tokens[i];
        Sec.General = t.Kind == TToken::tkDateTime && t.Dt.size() == 1 && t.Dt[0].Kind == TDtItem::DateSep &&
                      Sec.Tokens[i - 1].Kind == TToken::tkNumber && Sec.Tokens[i + 1].Kind == TToken::tkNumber;
    }
    // Runs for General sections too, so a section read only in part still reports the date or time
    // parts found before the stop.
    ResolveDateTime(Sec);
}

void ParseTextSection(const QString &S, bool First, TTextSection &Sec)
{
    qsizetype pos = ReadColor(S, Sec.HasColor, Sec.Color);
    // With fewer than four sections the first one serves strings only if it contains "@";
    // otherwise strings pass through unchanged.
    if (First && !S.contains(QLatin1Char('@'))) {
        // The colour counts only when nothing but General follows it.
        const QStringView rest = QStringView(S).mid(pos);
        if (!rest.isEmpty() && rest.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0)
            Sec.HasColor = false;
        return;
    }
    // A fourth section applies even without "@". In ";;;" it has no tokens, so every string shows
    // as empty.
    Sec.Unchanged = false;
    while (pos < S.size()) {
        if (ReadBracket(S, pos, Sec.Tokens) || ReadLiteral(S, pos, Sec.Tokens))
            continue;
        if (S[pos] == QLatin1Char('@')) {
            Sec.Tokens.push_back(TToken{TToken::tkAt, {}, {}, -1, {}, {}});
            ++pos;
            continue;
        }
        Sec.General = true;
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Formatters

void AppendNumber(QString &Out, int64_t V, int Width)
{
    char buf[24];
    int n = 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
    // counterpart does not fit the signed type.
    uint64_t u = V < 0 ? uint64_t(0) - uint64_t(V) : uint64_t(V);
    // The digits are produced in reverse order and written out from the end below. The loop body
    // runs at least once, so zero gives "0". Width counts digits only, not the minus sign.
    do {
        buf[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (V < 0)
        Out += QLatin1Char('-');
    for (int i = n; i < Width; ++i)
        Out += QLatin1Char('0');
    while (n > 0)
        Out += QLatin1Char(buf[--n]);
}

inline char DigitAt(const TFloatRec &r, int i)
{
    // Positions outside the stored digits read as zero. For 0.05 the digits are "5" with exponent
    // -1, so index -1 gives the 0 after the point and index 0 the 5.
    return i >= 0 && i < r.Digits.size() ? r.Digits[i] : '0';
}

void FormatNumber(const TNumPattern &P, double X, QString &Out)
{
    const TFormatSettings &fs = ActiveFormatSettings();
    // A run such as the "-" between two date parts has no placeholders and shows only its
    // literals, not the value.
    if (P.IntCount + P.DecCount == 0) {
        for (const TNumItem &it : P.Items)
            if (it.Kind == TNumItem::Lit)
                Out += it.Text;
        return;
    }
    const double v = std::fabs(X) * P.Scale;
    if (!std::isfinite(v)) { // percent of a value near the largest double
        Out += NumberSigns;
        return;
    }
    TFloatRec r;
    std::string ints; // integer digits as shown
    int nInt = 0;
    int exponent = 0;
    int decStart = 0; // position in r.Digits of the first decimal
    if (P.Scientific) {
        const int width = std::max(P.IntCount, 1);
        // The first conversion only finds the magnitude, on which the number of integer digits can
        // depend; the second rounds to the digits that are shown.
        FloatToDecimal(r, v, 18, 9999);
        if (!r.Digits.isEmpty()) {
            int e10 = r.Exponent;
            auto before = [&] {
                if (!P.Engineering)
                    return width;
                // A division by width that rounds down for negative numbers as well. With width 3,
                // 12345 has e10 = 5 and q = 1, so two digits stand before the point and the
                // exponent is 3. For 0.012, e10 = -1 and q = -1, which gives 12 and -3.
                const int q = (e10 - 1) >= 0 ? (e10 - 1) / width : -((width - (e10 - 1) - 1) / width);
                return e10 - q * width;
            };
            int b = before();
            FloatToDecimal(r, v, b + P.DecCount, 9999);
            // For "0.0E+0", 9.99 rounds to 10 and its decimal exponent grows from 1 to 2. Without
            // the new count the result would keep the old exponent.
            if (r.Exponent != e10) { // rounding carried into a new digit
                e10 = r.Exponent;
                b = before();
            }
            exponent = e10 - b;
            for (int i = 0; i < b; ++i)
                ints += DigitAt(r, i);
            decStart = b;
        }
    } else {
        FloatToDecimal(r, v, 18, P.DecCount);
        // Below 1 the exponent is zero or negative, so no integer digits arise here: 0.5 shows as
        // 0.5 with "0.0", thanks to the padding below, but as .5 with "#.0".
        for (int i = 0; i < r.Exponent; ++i)
            ints += DigitAt(r, i);
        decStart = r.Exponent;
    }
    // Zeros that "0" placeholders ask for.
    if (int(ints.size()) < P.MinInt)
        ints.insert(0, size_t(P.MinInt) - ints.size(), '0');
    nInt = int(ints.size());
    // "#" decimals drop trailing zeros.
    int keepDec = P.DecCount;
    // Walks back from the last decimal and stops at a "0" placeholder or a digit other than zero:
    // 1.5 in "0.0##" keeps one decimal. The point itself stays, so 1 in "0.##" shows as "1.".
    for (auto it = P.Items.rbegin(); it != P.Items.rend() && keepDec > 0; ++it) {
        if (it->Kind != TNumItem::DecDigit)
            continue;
        if (it->Zero || DigitAt(r, decStart + keepDec - 1) != '0')
            break;
        --keepDec;
    }
    auto emitInt = [&](int j) {
        // The test counts the digits still to come. Of seven digits, those at index 1 and 4 get a
        // separator in front, as in 1,234,567.
        if (P.Thousands && j > 0 && (nInt - j) % 3 == 0)
            Out += fs.ThousandSeparator;
        Out += QLatin1Char(ints[size_t(j)]);
    };
    // A negative value that rounds to zero has no digits left and shows without a minus.
    if (X < 0 && !r.Digits.isEmpty())
        Out += QLatin1Char('-');
    int intIdx = 0;
    int decIdx = 0;
    for (const TNumItem &it : P.Items) {
        switch (it.Kind) {
        case TNumItem::IntDigit: {
            const int k = intIdx++;
            // The first placeholder takes all surplus digits and the others one each, so literals
            // keep their distance from the right: in "000-0000", 15551234 shows as 1555-1234. With
            // too few digits the leading placeholders show nothing.
            if (k == 0) {
                for (int j = 0; j < nInt - (P.IntCount - 1); ++j)
                    emitInt(j);
            } else {
                const int j = nInt - (P.IntCount - k);
                if (j >= 0)
                    emitInt(j);
            }
            break;
        }
        case TNumItem::DecDigit:
            if (decIdx < keepDec)
                Out += QLatin1Char(DigitAt(r, decStart + decIdx));
            ++decIdx;
            break;
        case TNumItem::Point:
            // Without integer placeholders nothing has written the digits before the point yet, so
            // they go out here.
            if (P.IntCount == 0)
                for (int j = 0; j < nInt; ++j)
                    emitInt(j);
            Out += fs.DecimalSeparator;
            break;
        case TNumItem::Lit:
            Out += it.Text;
            break;
        case TNumItem::Exp:
            Out += it.ExpChar;
            if (exponent < 0)
                Out += QLatin1Char('-');
            else if (it.ExpPlus)
                Out += QLatin1Char('+');
            AppendNumber(Out, std::abs(exponent), it.ExpDigits);
            break;
        }
    }
}

// Whole hours, minutes or seconds of an elapsed time, counted like the time of day is (to the
// millisecond) so that the blocks after it agree.
double ElapsedUnits(double X, QChar Unit)
{
    const int64_t unitMs = Unit == QLatin1Char('H') ? 3600000 : Unit == QLatin1Char('M') ? 60000 : 1000;
    const double ms = X * MSecsPerDay;
    // Within this bound the rounded milliseconds fit an int64_t, and the integer division drops
    // the unfinished unit: 1.5 days are 36 hours. Larger values are truncated as doubles.
    if (std::fabs(ms) < 9e15)
        return double(std::llround(ms) / unitMs);
    return std::trunc(ms / double(unitMs));
}

void FormatDateTimeRun(const TToken &T, const TSection &Sec, double V, QString &Out)
{
    Word y, mo, d, h, mi, s, ms;
    DecodeDate(V, y, mo, d);
    if (y == 0) { // not a date of years 1 .. 9999
        Out += QStringLiteral("##");
        return;
    }
    DecodeTime(V, h, mi, s, ms);
    // The index refers to the locale blocks of this same section, so the token must be rendered
    // with the section it was read from.
    const TFormatSettings &fs = T.Settings >= 0 ? Sec.Locales[size_t(T.Settings)] : ActiveFormatSettings();
    int hour = h;
    // Midnight and noon both show as 12, and 13 as 1. The original h is kept, because the AM/PM
    // part below still needs it.
    if (Sec.TwelveHour) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    for (const TDtItem &it : T.Dt) {
        const int wide = it.Count >= 2 ? 2 : 1;
        switch (it.Kind) {
        case TDtItem::Lit: Out += it.Ch; break;
        case TDtItem::Day:
            if (it.Count <= 2)
                AppendNumber(Out, d, wide);
            else
                Out += (it.Count == 3 ? fs.ShortDayNames : fs.LongDayNames)[size_t(DayOfWeek(V))];
            break;
        case TDtItem::Month:
            // Counts 1 and 2 give the number, 3 the short name and more the long name. The month
            // is used directly as the index, so the name tables start their months at 1.
            if (it.Count <= 2)
                AppendNumber(Out, mo, wide);
            else
                Out += (it.Count == 3 ? fs.ShortMonthNames : fs.LongMonthNames)[mo];
            break;
        case TDtItem::Year:
            // One or two letters give the last two digits, padded, so 2005 shows as 05; three or
            // more give the full year.
            if (it.Count <= 2)
                AppendNumber(Out, y % 100, 2);
            else
                AppendNumber(Out, y, 4);
            break;
        case TDtItem::Hour: AppendNumber(Out, hour, wide); break;
        case TDtItem::Minute: AppendNumber(Out, mi, wide); break;
        case TDtItem::Second: AppendNumber(Out, s, wide); break;
        case TDtItem::AmPm:
            if (h < 12)
                Out += fs.TimeAMString.isEmpty() ? QStringLiteral("AM") : fs.TimeAMString;
            else
                Out += fs.TimePMString.isEmpty() ? QStringLiteral("PM") : fs.TimePMString;
            break;
        case TDtItem::C: Out += FormatDateTime(QStringLiteral("c"), V, fs); break;
        case TDtItem::T: Out += FormatDateTime(it.Count == 1 ? QStringLiteral("t") : QStringLiteral("tt"), V, fs); break;
        case TDtItem::DateSep: Out += fs.DateSeparator; break;
        case TDtItem::TimeSep: Out += fs.TimeSeparator; break;
        }
    }
}

void FormatTextSection(const TTextSection &Sec, const QString &Text, int32_t &Color, QString &Result)
{
    if (Sec.HasColor)
        Color = Sec.Color;
    // The colour has been applied by now, so text that passes through unchanged can still be
    // coloured.
    if (Sec.Unchanged || Sec.General) {
        Result = Text;
        return;
    }
    Result.clear();
    // Tokens other than "@" contribute their own text, and "@" can occur several times, repeating
    // the string.
    for (const TToken &t : Sec.Tokens)
        Result += t.Kind == TToken::tkAt ? Text : t.Text;
}

QString GeneralText(const Variant &V)
{
    try {
        return VarToStr(V);
    } catch (const Exception &) {
        return QString(); // error values have no text of their own
    }
}

} // namespace

struct TXlsNumberFormat::TParsed
{
    bool Empty = true;
    std::vector<TSection> Sections;
    TTextSection Text;

    void FormatNumberSection(const Variant &Value, double X, bool Dates1904, int32_t &Color, bool &HasDate,
                      bool &HasTime, QString &Result) const;
};

TXlsNumberFormat::TXlsNumberFormat(const QString &Format) : p_(std::make_unique<TParsed>())
{
    if (Format.isEmpty())
        return;
    p_->Empty = false;
    std::vector<QString> texts;
    SplitSections(Format, texts, p_->Sections);
    // Every section is read as a number section, including the fourth, which ChooseSection can
    // return when the third has a condition that fails.
    for (size_t i = 0; i < texts.size(); ++i)
        ParseNumberSection(texts[i], p_->Sections[i]);
    const bool fourth = texts.size() >= MaxSections;
    ParseTextSection(texts[fourth ? 3 : 0], !fourth, p_->Text);
}

TXlsNumberFormat::~TXlsNumberFormat() = default;

void TXlsNumberFormat::TParsed::FormatNumberSection(const Variant &Value, double X, bool Dates1904, int32_t &Color,
                                             bool &HasDate, bool &HasTime, QString &Result) const
{
    if (!std::isfinite(X)) {
        Result = GeneralText(Value);
        return;
    }
    bool supressNeg = false;
    const size_t chosen = size_t(ChooseSection(Sections, X, supressNeg));
    // No section accepts the value, for example 3 under the format "[>5]0".
    if (chosen >= Sections.size()) {
        Result = NumberSigns;
        return;
    }
    const TSection &sec = Sections[chosen];
    if (sec.Special == TSection::spLongDate) {
        HasDate = true;
        Result = FormatDateTimeWb(ActiveFormatSettings().LongDateFormat, Dates1904, X);
        return;
    }
    if (sec.Special == TSection::spLongTime) {
        HasTime = true;
        // The 1904 date system shifts values by whole days and so leaves the time of day alone;
        // false is enough here.
        Result = FormatDateTimeWb(ActiveFormatSettings().LongTimeFormat, false, X);
        return;
    }
    if (sec.HasColor)
        Color = sec.Color;
    // The flags are only ever added to, so the caller has to clear them first, as
    // XlsFormatValueExt does. They are set before the General exit and so hold for that case too.
    HasDate = HasDate || sec.HasDate;
    HasTime = HasTime || sec.HasTime;
    if (sec.General) {
        Result = GeneralText(Value);
        // In "0;General" the second section takes negative values with their sign dropped, so -5
        // shows as 5.
        if (supressNeg && Result.startsWith(QLatin1Char('-')))
            Result.remove(0, 1);
        return;
    }
    // Only number runs use the value without its sign; dates and elapsed times below work on X
    // itself.
    const double shown = supressNeg && X < 0 ? -X : X;
    Result.clear();
    Result.reserve(32);
    for (const TToken &t : sec.Tokens) {
        switch (t.Kind) {
        case TToken::tkText: Result += t.Text; break;
        // Adding 1462 days turns a value of the 1904 system into the day numbers that DecodeDate
        // works with.
        case TToken::tkDateTime: FormatDateTimeRun(t, sec, Dates1904 ? X + 1462 : X, Result); break;
        case TToken::tkNumber: FormatNumber(t.Num, shown, Result); break;
        case TToken::tkElapsed: FormatNumber(t.Num, ElapsedUnits(X, t.Unit), Result); break;
        case TToken::tkAt: break;
        }
    }
}

void TXlsNumberFormat::Render(const Variant &Value, bool Dates1904, int32_t &Color, bool &HasDate, bool &HasTime,
                              QString &Result) const
{
    const TVarType type = Value.VType();
    switch (type) {
    case varEmpty:
    case varNull:
        Result.clear();
        return;
    case varBoolean:
        // The spreadsheet's own words, whatever the format (the plain conversion says "True").
        Result = Value.AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return;
    default:
        break;
    }
    // Empty values and booleans have been dealt with above, so an empty format affects only the
    // remaining types.
    if (p_->Empty) {
        Result = GeneralText(Value);
        return;
    }
    switch (type) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varByte:
    case varInt64:
        p_->FormatNumberSection(Value, Value.AsDouble(), Dates1904, Color, HasDate, HasTime, Result);
        return;
    case varDate: {
        const double x = Value.AsDouble();
        // A negative date shows as number signs before any section is consulted, whereas a plain
        // negative number goes through the choice of sections.
        if (x < 0)
            Result = NumberSigns;
        else
            p_->FormatNumberSection(Value, x, Dates1904, Color, HasDate, HasTime, Result);
        return;
    }
    case varUString: case varString: case varOleStr:
        FormatTextSection(p_->Text, Value.AsString(), Color, Result);
        return;
    default:
        Result = GeneralText(Value);
    }
}

std::shared_ptr<const TXlsNumberFormat> ParsedXlsFormat(const QString &Format)
{
    // One cache per thread, so no lock is needed. The entries are shared and constant.
    thread_local QHash<QString, std::shared_ptr<const TXlsNumberFormat>> cache;
    thread_local QString lastFormat;
    thread_local std::shared_ptr<const TXlsNumberFormat> last;
    // Consecutive values often share a format, and this comparison spares them the hash lookup.
    // The test of last keeps the empty lastFormat of a fresh thread from matching an empty format.
    if (last && Format == lastFormat)
        return last;
    auto it = cache.constFind(Format);
    if (it == cache.constEnd()) {
        if (cache.size() >= 1024) // a workbook rarely has more; start over rather than grow
            cache.clear();
        it = cache.insert(Format, std::make_shared<const TXlsNumberFormat>(Format));
    }
    lastFormat = Format;
    last = *it;
    return last;
}

void XlsFormatValueExt(const Variant &Value, const QString &Format, bool Dates1904, int32_t &Color, bool &HasDate,
                       bool &HasTime, QString &Result)
{
    // Render can return without touching the flags, for example for strings, so they need a
    // definite value first.
    HasDate = false;
    HasTime = false;
    ParsedXlsFormat(Format)->Render(Value, Dates1904, Color, HasDate, HasTime, Result);
}

QString XlsGeneralText(const Variant &Value) { return GeneralText(Value); }

QString XlsFormatValue(const Variant &Value, const QString &Format, bool Dates1904, int32_t &Color)
{
    bool hasDate = false;
    bool hasTime = false;
    QString result;
    XlsFormatValueExt(Value, Format, Dates1904, Color, hasDate, hasTime, result);
    return result;
}

bool HasXlsDateTime(const QString &Format, bool &HasDate, bool &HasTime)
{
    int32_t color = 0;
    QString text;
    // Formats the sample value 10 and reports the flags of the section that shows it. For "0;yyyy"
    // that is the first one, so the date in the section for negative values does not count.
    XlsFormatValueExt(Variant(int32_t(10)), Format, false, color, HasDate, HasTime, text);
    return HasDate || HasTime;
}
