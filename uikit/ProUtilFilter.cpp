// Filter conditions: the expression language of the grid's filters and searches, and the date
// routines it and the date sort styles use.
#include "uikit/ProUtil.h"

#include "framework/rtl/SysUtils.h"

#include <cmath>
#include <variant>
#include <vector>

namespace {

// There is no escape for a quote inside a quoted stretch: each scanner in this namespace flips a
// flag at every quote, so an unclosed one makes the rest of the text count as quoted.
constexpr QChar DQ = QChar('"');
// Deeper groups are refused rather than recursed into.
constexpr int MaxGroupDepth = 200;

// The ")" is left out on purpose of the split: only FindClosingParenthesis looks for it, so a
// stray one stays in the text of its term.
bool IsOperatorChar(QChar c)
{
    return c == QChar('(') || c == QChar(';') || c == QChar('^') || c == QChar('&') || c == QChar('|');
}

// Trimmed, blanks outside double quotes dropped, a leading "=" dropped.
QString PrepareExpression(const QString &Expression)
{
    const QString t = Trim(Expression);
    QString r;
    r.reserve(t.size());
    bool quoted = false;
    for (QChar c : t) {
        // The quotes themselves are kept, because the operator and parenthesis scans that follow
        // still need them; TCondition drops them at the end.
        if (c == DQ)
            quoted = !quoted;
        if (c == QChar(' ') && !quoted)
            continue;
        r += c;
    }
    // Checked after the blanks are gone, so that "= a b" first becomes "=ab" and then "ab". Just
    // one "=" is removed, and since Parse comes here for every group, a group may start with its
    // own.
    if (r.startsWith(QChar('=')))
        r.remove(0, 1);
    return r;
}

// The first operator character outside double quotes; -1 when there is none.
qsizetype FindOperator(const QString &s)
{
    bool quoted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == DQ)
            quoted = !quoted;
        else if (!quoted && IsOperatorChar(s[i]))
            return i;
    }
    return -1;
}

// The ")" that closes the "(" at the start; -1 when none does.
qsizetype FindClosingParenthesis(const QString &s)
{
    // The caller passes text that starts with "(", so depth is 1 after the first character. In
    // "(a;(b))^c" the ")" at index 5 brings it back to 1 and the one at index 6 to 0, which gives
    // 6.
    bool quoted = false;
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == DQ)
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QChar('('))
            ++depth;
        else if (c == QChar(')') && --depth == 0)
            return i;
    }
    return -1;
}

bool WholeNumber(const QString &s, int &Value)
{
    // Nine digits at most keep the sum below the limit of int. Signs and blanks are refused too,
    // and Value is left alone on failure.
    if (s.isEmpty() || s.size() > 9)
        return false;
    int v = 0;
    for (QChar c : s) {
        if (c < QChar('0') || c > QChar('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    Value = v;
    return true;
}

// A number text read with "." as decimal separator; only the whole text counts.
bool ReadNumber(const QString &s, double &Value)
{
    // Value is written only on success, so a caller keeps its default for text that is no number.
    if (s.isEmpty())
        return false;
    int code = 0;
    double v = 0;
    Val(s, v, code);
    if (code != 0)
        return false;
    Value = v;
    return true;
}

// "*" any run (also none), "?" one character, anything else itself; anchored at both ends. The
// last star is the only one ever retried, which keeps the work to pattern x value steps.
bool WildcardMatch(QStringView p, QStringView v)
{
    // star is the index of the last star met in the pattern, mark the place in the value where the
    // run it covers ends for now. With "a*c" against "abcbc" the run grows over "b", then "bc",
    // then "bcb", until the final "c" meets the end of both texts.
    qsizetype i = 0, j = 0, star = -1, mark = 0;
    while (j < v.size()) {
        // The star is tested before the plain comparison, because the value may hold a "*" of its
        // own, which would otherwise use up the pattern's star as one ordinary character.
        if (i < p.size() && p[i] == QChar('*')) {
            star = i++;
            mark = j;
        } else if (i < p.size() && (p[i] == QChar('?') || p[i] == v[j])) {
            ++i;
            ++j;
        } else if (star >= 0) {
            i = star + 1;
            j = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "ab**" accepts "ab". An empty pattern accepts only an
    // empty value.
    while (i < p.size() && p[i] == QChar('*'))
        ++i;
    return i == p.size();
}

// What a compared text is, worked out once per value.
struct TCompareValue
{
    QString Text;
    bool IsDate = false;
    TDateTime Date = 0;
    bool IsNumber = false;
    double Number = 0;

    explicit TCompareValue(const QString &s) : Text(s)
    {
        // Date can be filled even when the result is false, for a good date followed by a bad
        // time, so it may be read only where IsDate is set.
        IsDate = ParseLocaleDateTime(s, Date);
        // The locale's separators are replaced first: with "," as decimal and "." as thousand
        // separator, "1.234,5" is read as 1234.5.
        IsNumber = ReadNumber(NormaliseNumberText(s), Number);
    }
};

// Reduces a difference or a text comparison to exactly -1, 0 or 1, which Passes then compares for
// equality with the sign it wants.
int Sign(double d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

// The value against the operand: as dates when both are dates, as text when either is no number
// or only one is a date, else as numbers.
int CompareFilterValues(const TCompareValue &v, const TCompareValue &op)
{
    if (v.IsDate && op.IsDate)
        return Sign(v.Date - op.Date);
    // The date flags are asked as well because a date can pass for a number: where "." separates
    // both dates and thousands, "01.02.2020" normalises to "01022020". Texts compare by their
    // first 255 characters, so "12" is below "9a", while 12 is above 9 as a number.
    if (!v.IsNumber || !op.IsNumber || v.IsDate || op.IsDate)
        return Sign(QStringView(v.Text).left(255).compare(QStringView(op.Text).left(255)));
    return Sign(v.Number - op.Number);
}

// One comparison of a condition: the operand after ">" or "<" up to a blank, "&" or "|" outside
// double quotes, without the quotes around it.
struct TComparison
{
    bool Made = false;
    bool Inclusive = false;
    // Null while Made is false; once the mark is found it is always set, if only with an empty
    // text. Passes relies on that and must not be called without Made.
    std::unique_ptr<TCompareValue> Operand;

    TComparison(const QString &c, QChar mark)
    {
        const qsizetype at = c.indexOf(mark);
        if (at < 0)
            return;
        Made = true;
        qsizetype k = at + 1;
        // The "=" counts only directly after the mark; a blank between them would make it part of
        // the operand.
        if (k < c.size() && c[k] == QChar('=')) {
            Inclusive = true;
            ++k;
        }
        // Terms from a parsed expression have lost these blanks already, but MatchFilterCondition
        // can be handed "> 5" directly.
        while (k < c.size() && c[k] == QChar(' '))
            ++k;
        const qsizetype start = k;
        bool quoted = false;
        // In ">5&<9" the operand of ">" ends at the "&", so it is "5" and the one of "<" is "9".
        // Inside quotes blanks and operators belong to the operand.
        for (; k < c.size(); ++k) {
            const QChar ch = c[k];
            if (ch == DQ)
                quoted = !quoted;
            else if (!quoted && (ch == QChar(' ') || ch == QChar('&') || ch == QChar('|')))
                break;
        }
        QString op = c.mid(start, k - start);
        if (op.startsWith(DQ))
            op.remove(0, 1);
        if (op.endsWith(DQ))
            op.chop(1);
        Operand = std::make_unique<TCompareValue>(op);
    }

    bool Passes(const TCompareValue &v, int Wanted) const
    {
        // Wanted is 1 for ">" and -1 for "<"; the "=" adds equality to either.
        const int r = CompareFilterValues(v, *Operand);
        return r == Wanted || (Inclusive && r == 0);
    }
};

// One condition, already in the case it is matched in.
class TCondition
{
public:
    // The marks count wherever they stand in the condition, not just at its start. FNegate is
    // copied from FNot, which works because members are initialised in the order of their
    // declaration and FNot comes first.
    explicit TCondition(const QString &c)
        : FGreater(c, QChar('>')), FLess(c, QChar('<')), FNot(c.contains(QChar('!'))), FCaret(c.contains(QChar('^'))),
          FAmp(c.contains(QChar('&'))), FNegate(FNot)
    {
        // The pattern keeps everything but "!" and the quotes, also ">" and "<", since a condition
        // with a comparison can still be tried as a pattern.
        for (QChar ch : c)
            if (ch != QChar('!') && ch != DQ)
                FPattern += ch;
    }

    bool Matches(const QString &v) const
    {
        if (FGreater.Made || FLess.Made) {
            // The value is read as date and number once for both comparisons, and not at all for a
            // plain pattern.
            const TCompareValue value(v);
            // Made has to be asked first: it keeps Passes away from a null Operand.
            bool greater = FGreater.Made && FGreater.Passes(value, 1);
            bool less = FLess.Made && FLess.Passes(value, -1);
            // With a not-mark a comparison that is not written does not hold the other back.
            if (FNot) {
                greater = greater || !FGreater.Made;
                less = less || !FLess.Made;
            }
            if (FCaret)
                return greater || less;
            // Both comparisons must hold, as in ">5&<9", which takes 7 and not 12. This form
            // arrives only through a direct condition, as an expression is split at its "&"
            // before.
            if (FAmp && FGreater.Made && FLess.Made)
                return greater && less;
            if ((FGreater.Made && greater) || (FLess.Made && less))
                return true;
        }
        // Also reached when a comparison was written but did not pass: "<5" with the value 7 is
        // then matched as the pattern "<5", which fails as well.
        return WildcardMatch(FPattern, v) != FNegate;
    }

private:
    TComparison FGreater;
    TComparison FLess;
    bool FNot;
    bool FCaret;
    bool FAmp;
    bool FNegate;
    QString FPattern;
};

} // namespace

// Terms joined by operators, each step combining with the operator before it; a group step
// ("(" as its operator) leaves the result alone for the step after it.
struct TFilterExpression::TSequence
{
    struct TStep
    {
        std::variant<std::unique_ptr<TCondition>, std::unique_ptr<TSequence>> Item;
        // The operator written after the item, so it decides how the next item is joined, not this
        // one.
        QChar Op;
    };
    std::vector<TStep> Steps;
    // The term after the last operator, or the whole expression when there is no operator. Parse
    // always sets it, possibly with an empty text, so Matches uses it unchecked.
    std::unique_ptr<TCondition> Last;

    static bool Eval(const TStep &s, const QString &v)
    {
        if (const auto *c = std::get_if<std::unique_ptr<TCondition>>(&s.Item))
            return (*c)->Matches(v);
        return std::get<std::unique_ptr<TSequence>>(s.Item)->Matches(v);
    }

    static void Combine(bool &Result, QChar Previous, bool Value)
    {
        // Joining goes strictly from left to right without precedence: "a;b&c" means (a or b) and
        // c. Any operator other than "&" and "(" acts as an or.
        if (Previous.isNull())
            Result = Value;
        else if (Previous == QChar('&'))
            Result = Result && Value;
        else if (Previous != QChar('('))
            Result = Result || Value;
    }

    bool Matches(const QString &v) const
    {
        bool result = true;
        QChar previous;
        for (const TStep &s : Steps) {
            // In "(a;b)&c" the group is followed by an empty term in front of the "&". The "("
            // noted as the group's operator makes that term leave the result alone, and c is then
            // joined by the "&".
            Combine(result, previous, Eval(s, v));
            previous = s.Op;
        }
        const bool last = Last->Matches(v);
        // previous is null only when there were no steps, so the single term is the whole answer.
        // For an empty expression that term matches just the empty value.
        if (previous.isNull())
            return last;
        Combine(result, previous, last);
        return result;
    }

    static std::unique_ptr<TSequence> Parse(const QString &Expression, bool CaseSensitive, int Depth)
    {
        // The outermost level has depth 0, so 200 nested groups are accepted and the next one
        // throws, out of the TFilterExpression constructor as well.
        if (Depth > MaxGroupDepth)
            throw EConvertError(QStringLiteral("Filter condition nested too deeply"));
        // Folding the whole term also folds the operands of its comparisons; Matches folds the
        // value the same way.
        auto term = [CaseSensitive](const QString &t) {
            return std::make_unique<TCondition>(CaseSensitive ? t : AnsiUpperCase(t));
        };
        auto seq = std::make_unique<TSequence>();
        QString e = PrepareExpression(Expression);
        // Each turn cuts at least one character off the front of e, which ends the loop.
        for (qsizetype k = FindOperator(e); k >= 0; k = FindOperator(e)) {
            if (e.startsWith(QChar('('))) {
                const qsizetype close = FindClosingParenthesis(e);
                // A group that is never closed takes the rest of the text: "(a;b" is read like
                // "(a;b)", and nothing is left after it.
                const QString inner = close < 0 ? e.mid(1) : e.mid(1, close - 1);
                seq->Steps.push_back({Parse(inner, CaseSensitive, Depth + 1), QChar('(')});
                e = close < 0 ? QString() : e.mid(close + 1);
            } else {
                seq->Steps.push_back({term(e.left(k)), e[k]});
                e = e.mid(k + 1);
            }
        }
        seq->Last = term(e);
        return seq;
    }
};

// The expression is taken apart once, so one object can test many values; an expression nested too
// deeply throws here and not in Matches.
TFilterExpression::TFilterExpression(const QString &Expression, bool CaseSensitive)
    : FExpression(Expression), FCaseSensitive(CaseSensitive), FRoot(TSequence::Parse(Expression, CaseSensitive, 0))
{
}

// Defaulted after the definition of TSequence, where its full type is known for the deletion.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Matches(const QString &Value) const
{
    return FRoot->Matches(FCaseSensitive ? Value : AnsiUpperCase(Value));
}

bool MatchFilterExpression(const QString &Expression, const QString &Value, bool CaseSensitive)
{
    // Parses the expression again on every call; for many values against one expression a kept
    // TFilterExpression saves that work.
    return TFilterExpression(Expression, CaseSensitive).Matches(Value);
}

bool MatchFilterTerm(const QString &Term, const QString &Value, bool CaseSensitive)
{
    // The term is not split, so "a;b" is one pattern with the semicolon as an ordinary character.
    if (CaseSensitive)
        return MatchFilterCondition(Term, Value);
    return MatchFilterCondition(AnsiUpperCase(Term), AnsiUpperCase(Value));
}

bool MatchFilterCondition(const QString &Condition, const QString &Value)
{
    return TCondition(Condition).Matches(Value);
}

// ---------------------------------------------------------------------------------------------
// Dates

bool ParseLocaleDateTime(const QString &Text, TDateTime &Value)
{
    // Only the order of the letters matters here, and folding the case lets "dd/MM/yyyy" and
    // "DD/MM/YYYY" give the same places.
    const QString fmt = LocaleShortDateFormat().toUpper();
    const QChar sep = LocaleDateSeparator();
    const qsizetype first = Text.indexOf(sep);
    if (first < 0)
        return false;
    const qsizetype second = Text.indexOf(sep, first + 1);
    if (second < 0)
        return false;
    // The third field may carry a time after a blank: "31/12/2024 13:45" gives "31", "12" and
    // "2024 13:45", and the last is divided below.
    QString fields[3] = {Text.left(first), Text.mid(first + 1, second - first - 1), Trim(Text.mid(second + 1))};
    QString time;
    if (const qsizetype blank = fields[2].indexOf(QChar(' ')); blank >= 0) {
        time = Trim(fields[2].mid(blank));
        fields[2] = fields[2].left(blank);
    }
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (!WholeNumber(fields[i], numbers[i]))
            return false;
    // The fields come in the order the format places day, month and year.
    struct TPlace
    {
        qsizetype At;
        int *Target;
    };
    int day = 0, month = 0, year = 0;
    TPlace places[3] = {{fmt.indexOf(QChar('D')), &day}, {fmt.indexOf(QChar('M')), &month}, {fmt.indexOf(QChar('Y')), &year}};
    std::sort(std::begin(places), std::end(places), [](const TPlace &a, const TPlace &b) { return a.At < b.At; });
    int next = 0;
    // A letter the format lacks has place -1, sorts to the front and is skipped without using up a
    // number. For "yyyy-MM-dd" the numbers go to year, month and day in turn.
    for (const TPlace &p : places)
        if (p.At >= 0)
            *p.Target = numbers[next++];
    if (day >= 32 || month > 12)
        return false;
    // The year is taken as written, unlike in ParseShortDate: "24" is the year 24.
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        return false;
    // Set before the time is read, so Value already holds the date if a bad time makes the result
    // false; callers have to look at the result.
    Value = date;
    if (time.isEmpty())
        return true;
    const QChar tsep = LocaleTimeSeparator();
    const qsizetype t1 = time.indexOf(tsep);
    // A time needs at least hours and minutes; a lone "13" is refused.
    if (t1 < 0)
        return false;
    int hours = 0, minutes = 0, seconds = 0;
    if (!WholeNumber(time.left(t1), hours) || hours > 23)
        return false;
    QString rest = time.mid(t1 + 1);
    // Seconds are optional. For "13:45:10" rest is "45:10", which gives 10 seconds and leaves "45"
    // as the minutes.
    if (const qsizetype t2 = rest.indexOf(tsep); t2 >= 0) {
        if (!WholeNumber(rest.mid(t2 + 1), seconds) || seconds > 60)
            return false;
        rest = rest.left(t2);
    }
    if (!WholeNumber(rest, minutes) || minutes >= 60)
        return false;
    TDateTime t = 0;
    if (!TryEncodeTime(hours, minutes, seconds, 0, t))
        return false;
    Value = date + t;
    return true;
}

namespace {

TDateTime ParseShortDate(const QString &Text, bool MonthFirst)
{
    QChar sep;
    // The separators are tried in this order, whatever their position in the text. The first one
    // that occurs anywhere has to part all three fields.
    for (QChar c : {QChar('/'), QChar('.'), QChar('-')})
        if (Text.contains(c)) {
            sep = c;
            break;
        }
    if (sep.isNull())
        return 0;
    const qsizetype first = Text.indexOf(sep);
    const qsizetype second = Text.indexOf(sep, first + 1);
    if (second < 0)
        return 0;
    int a = 0, b = 0, year = 0;
    // No time is accepted after the year here, since WholeNumber refuses the blank. Every failure
    // returns 0, so unreadable texts share one sort place.
    if (!WholeNumber(Text.left(first), a) || !WholeNumber(Text.mid(first + 1, second - first - 1), b) ||
        !WholeNumber(Text.mid(second + 1), year))
        return 0;
    // Two-digit years fall into 1926 .. 2025; longer years stand as written.
    if (year < 100)
        year += year <= 25 ? 2000 : 1900;
    TDateTime d = 0;
    // "3/4/24" is 4 March 2024 with the month first and 3 April 2024 otherwise.
    if (!TryEncodeDate(year, MonthFirst ? a : b, MonthFirst ? b : a, d))
        return 0;
    return d;
}

} // namespace

TDateTime ParseShortDateUS(const QString &Text) { return ParseShortDate(Text, true); }

TDateTime ParseShortDateEU(const QString &Text) { return ParseShortDate(Text, false); }

TDateTime StepDate(int Years, int Months, int Days, double Step, TDateTime Date)
{
    if (Years == 0 && Months == 0 && Days != 0)
        return Date + Days;
    const bool byYears = Years != 0 && Months == 0 && Days == 0;
    const bool byMonths = Months != 0 && Years == 0 && Days == 0;
    // Whole years or whole months are stepped on the calendar; a mix of units, or none at all, is
    // covered by the plain number of days in Step.
    if (!byYears && !byMonths)
        return Date + Step;
    Word y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    int year = y + Years;
    int month = m + Months;
    // Whole years carried either way, so that any month count lands in 1 .. 12.
    year += (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
    // Comes after the carry, which needs the unreduced month. November plus 3 is 14: one year on,
    // month 2. January minus 3 is -2: one year back, month 10. The added 12 is needed because the
    // remainder of a negative number is negative.
    month = ((month - 1) % 12 + 12) % 12 + 1;
    if (year < 1 || year > 9999)
        return Date + Step;
    // A day the target month lacks moves to its last day: 31 January plus one month is 28 or 29
    // February.
    const int day = std::min<int>(d, DaysInAMonth(year, month));
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        return Date + Step;
    // Below zero the fraction of a TDateTime still counts the time of day forward, away from zero:
    // -1.25 is 06:00 on day -1. So the time is taken as a positive amount and subtracted for
    // negative dates.
    const double time = std::fabs(Date - std::trunc(Date));
    return result >= 0 ? result + time : result - time;
}

bool LooksLikeDate(const QString &Text)
{
    const QChar sep = LocaleDateSeparator();
    const qsizetype first = Text.indexOf(sep);
    // Asks for at least one character before the first separator and one between the two; neither
    // digits nor the last field are looked at, so this is just a quick test and no parse.
    if (first < 1)
        return false;
    const QString rest = Text.mid(first + 1);
    return rest.indexOf(sep) >= 1;
}

QString NormaliseNumberText(const QString &Text)
{
    const QChar dec = LocaleDecimalSeparator();
    const QChar thou = LocaleThousandSeparator();
    QString r;
    r.reserve(Text.size());
    for (QChar c : Text) {
        // Tested before the thousand separator, so a character that serves as both counts as the
        // decimal one. Anything else passes through, which lets ReadNumber refuse texts that are
        // no numbers.
        if (c == dec)
            r += QChar('.');
        else if (c != thou)
            r += c;
    }
    return r;
}
