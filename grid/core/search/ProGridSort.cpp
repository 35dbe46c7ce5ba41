// Sorting rows: the cell comparison in every sort style, the row and indexed comparisons, and the
// sort entry points. A sort runs its quicksort on row numbers, with each row's texts and values
// read once, and then moves every row once to its place; nothing moves before the comparisons
// are done, so an error raised by a comparison handler leaves the grid as it was.
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// One bit per part of a TSortCell. A part's fields mean nothing until its bit is set in Have, so a
// new part needs both a bit here and a reader that sets it. The date readings have separate bits
// because one text can give different values under different styles.
enum : uint32_t {
    hText = 1u << 0,
    hFacts = 1u << 1,
    hCheckType = 1u << 2,
    hUpper = 1u << 3,
    hStripped = 1u << 4,
    hNumber = 1u << 5,
    hDate = 1u << 6,
    hDateEU = 1u << 7,
    hDateUS = 1u << 8,
    hDateTime = 1u << 9,
    hTime = 1u << 10,
    hImage = 1u << 11,
    hCheck = 1u << 12
};

// What the comparisons need of one cell, each part worked out on first use.
struct TSortCell
{
    uint32_t Have = 0;
    QString Text;
    QString Upper;
    QString Stripped;
    bool CheckType = false;
    bool IsNumber = false;
    // 0-based positions of the locale date and time separators, -1 when absent.
    int DatePos = -1;
    int TimePos = -1;
    bool DateDigits = false;
    bool TimeDigits = false;
    double Number = 0;
    // Set when the text is no number although the cell displays something; Number then holds the
    // leading numeric part, or 0. Two failed cells compare as equal, while a failed cell and a
    // good one compare by Number.
    bool NumberFailed = false;
    // The text was empty once suffix and prefix were taken off, so with the prefix "$" a cell
    // holding just "$" counts as blank for the blank placement.
    bool NumberBlank = false;
    double Date = 0, DateEU = 0, DateUS = 0, DateTime = 0, Time = 0;
    int Image = -1;
    TCheckBoxState Check = cbUnchecked;
};

// Deliberately narrower than QChar::isDigit, which also accepts the digits of other scripts.
bool AsciiDigit(QChar c) { return c >= QChar('0') && c <= QChar('9'); }

// A digit right before and right after position p.
bool DigitsAround(const QString &s, int p) { return p > 0 && p + 1 < s.size() && AsciiDigit(s[p - 1]) && AsciiDigit(s[p + 1]); }

// QString::compare's order (UTF-16 code units, then length) as -1, 0 or 1, inline: most texts
// differ in their first characters.
int CodeUnitCompare(const QString &x, const QString &y)
{
    const qsizetype n = std::min(x.size(), y.size());
    const ushort *p = x.utf16(), *q = y.utf16();
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != q[i])
            return p[i] < q[i] ? -1 : 1;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// Reduces a difference to -1, 0 or 1, because the quicksort tests a comparison for equality with
// Dir and a result such as 5 would match neither direction. A NaN fails both tests and gives 0.
int Sign(double d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

int Sign(int d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

// The standard decimal reading: false for a text that is no number, Value then its leading
// numeric part (0 when it has none).
bool DecimalValue(const QString &s, double &Value)
{
    int code = 0;
    double v = 0;
    // Val reports 0 in code for a complete number, otherwise the 1-based position of the first
    // character it can't use. For "12abc" that is 3, so the two characters before it are read
    // again and Value becomes 12, with false returned. With code 1 there is no leading part and
    // Value is 0.
    Val(s, v, code);
    if (code == 0) {
        Value = v;
        return true;
    }
    Value = 0;
    if (code > 1) {
        double lead = 0;
        int leadCode = 0;
        Val(s.left(code - 1), lead, leadCode);
        if (leadCode == 0)
            Value = lead;
    }
    return false;
}

} // namespace

// The cells of the columns a sort compares, read once per row. Rows First .. First + Count - 1
// live in a vector; others (single comparisons) in a map.
struct TProStringGrid::TSortKeys
{
    struct TColumn
    {
        // Settled once when Column() creates the entry and kept for the life of the keys, so a
        // column can't change its style, prefix or suffix in the middle of a sort.
        TSortStyle Style = ssAutomatic;
        QString Prefix, Suffix;
        // The primed column holds every row's cell; a column that only breaks ties makes the
        // cells it reads (a key is large, and ties are mostly few).
        std::vector<TSortCell> Cells;
        std::vector<std::unique_ptr<TSortCell>> Sparse;
        std::map<int, TSortCell> Others;
        // The primed column's numbers side by side, so that the many numeric comparisons of a
        // sort read eight bytes and a flag per row instead of a whole key.
        std::vector<double> Numbers;
        std::vector<uint8_t> NumberFlags;
        // Tells how Numbers was read: true when thousand separators were taken out. A comparison
        // uses the array only if its own style reads numbers the same way.
        bool FinancialNumbers = false;
        // For the primed automatic column: 1 where the row's cell compares as plain text with
        // any other (no check box, number, date or time), so the style need not be worked out
        // again for each comparison.
        std::vector<uint8_t> TextOnly;
        // The first four UTF-16 units of each row's text, packed so that unequal prefixes
        // order as the texts do; only equal prefixes need the texts themselves.
        std::vector<uint64_t> TextHeads;
    };

    // Bits of NumberFlags, copied by Prime from the row's TSortCell so that a numeric comparison
    // needn't touch the cell itself.
    enum : uint8_t { nfIsNumber = 1, nfFailed = 2, nfBlank = 4, nfCheckType = 8 };

    // A Count of 0 is valid and sends every row to the Others map; the single comparisons work
    // this way.
    TSortKeys(TProStringGrid *AGrid, int AFirst, int ACount) : Grid(AGrid), First(AFirst), Count(ACount) {}

    TProStringGrid *Grid;
    int First;
    int Count;
    // Indexed by column number and held by pointer, so a TColumn reference stays good when a later
    // column makes the vector grow.
    std::vector<std::unique_ptr<TColumn>> Columns;

    TColumn &Column(int ACol)
    {
        // ACol must not be negative, as the cast would turn it into a huge size; callers check it
        // first. The sort settings supply the starting style, and GetFormat can replace it for the
        // column and fill in prefix and suffix. Doing this once per column keeps GetFormat out of
        // the single comparisons.
        if (size_t(ACol) >= Columns.size())
            Columns.resize(size_t(ACol) + 1);
        std::unique_ptr<TColumn> &c = Columns[size_t(ACol)];
        if (!c) {
            auto col = std::make_unique<TColumn>();
            TSortSettings *s = Grid->SortSettings();
            col->Style = s->AutoFormat() ? ssAutomatic : s->IgnoreCase() ? ssAlphaNoCase : ssAlphabetic;
            Grid->GetFormat(ACol, col->Style, col->Prefix, col->Suffix);
            c = std::move(col);
        }
        return *c;
    }

    TSortCell &Cell(TColumn &C, int ARow)
    {
        // A comparison holds references to two cells at once, so fetching the second must not move
        // the first. That holds for all three stores: Cells isn't resized after priming, Sparse
        // owns its cells by pointer, and map nodes stay where they are.
        const int k = ARow - First;
        if (k >= 0 && k < Count) {
            if (!C.Cells.empty())
                return C.Cells[size_t(k)];
            if (C.Sparse.empty())
                C.Sparse.resize(size_t(Count));
            std::unique_ptr<TSortCell> &cell = C.Sparse[size_t(k)];
            if (!cell)
                cell = std::make_unique<TSortCell>();
            return *cell;
        }
        return C.Others[ARow];
    }

    const QString &Text(TSortCell &K, int ACol, int ARow)
    {
        // The text is kept after the first read, so later comparisons see the same text even if
        // reading it runs display hooks. SortOnVirtualCells chooses between the displayed text and
        // the stored one.
        if (!(K.Have & hText)) {
            K.Text = Grid->SortSettings()->SortOnVirtualCells() ? Grid->GetCellEx(ACol, ARow) : Grid->GetGridCell(ACol, ARow);
            K.Have |= hText;
        }
        return K.Text;
    }

    void Facts(TSortCell &K, int ACol, int ARow)
    {
        if (K.Have & hFacts)
            return;
        // The separator positions are those of the first occurrence. With "/" and ":" as
        // separators, "3/4/2024" gives DatePos 1, TimePos -1 and DateDigits true. A missing
        // separator needs no test of its own, since DigitsAround answers false for -1.
        const QString &t = Text(K, ACol, ARow);
        const int kind = NumericTextKind(t);
        K.IsNumber = kind == ntkInteger || kind == ntkDecimal || kind == ntkExponent;
        K.DatePos = int(t.indexOf(LocaleDateSeparator()));
        K.TimePos = int(t.indexOf(LocaleTimeSeparator()));
        K.DateDigits = DigitsAround(t, K.DatePos);
        K.TimeDigits = DigitsAround(t, K.TimePos);
        K.Have |= hFacts;
    }

    bool CheckType(TSortCell &K, int ACol, int ARow)
    {
        if (!(K.Have & hCheckType)) {
            const TCellType ct = Grid->GetCellType(ACol, ARow);
            K.CheckType = ct == ctCheckBox || ct == ctDataCheckBox || ct == ctVirtCheckBox || ct == ctRowCheckBox;
            K.Have |= hCheckType;
        }
        return K.CheckType;
    }

    const QString &Upper(TSortCell &K, int ACol, int ARow)
    {
        if (!(K.Have & hUpper)) {
            K.Upper = UpperCase(Text(K, ACol, ARow));
            K.Have |= hUpper;
        }
        return K.Upper;
    }

    const QString &Stripped(TSortCell &K, int ACol, int ARow)
    {
        if (!(K.Have & hStripped)) {
            K.Stripped = Grid->GetStrippedCell(ACol, ARow);
            K.Have |= hStripped;
        }
        return K.Stripped;
    }

    // The text without the column's suffix and prefix (and for ssFinancial its thousand
    // separators), read as a decimal number.
    TSortCell &Number(TColumn &C, TSortCell &K, int ACol, int ARow, bool Financial)
    {
        // A single bit covers both the plain and the financial reading. This works because a
        // column keeps one style, so Financial has the same value in all calls for that column.
        if (K.Have & hNumber)
            return K;
        QString s = Text(K, ACol, ARow);
        if (!C.Suffix.isEmpty())
            if (const qsizetype at = s.indexOf(C.Suffix); at >= 0)
                s.remove(at, C.Suffix.size());
        if (!C.Prefix.isEmpty())
            if (const qsizetype at = s.indexOf(C.Prefix); at >= 0)
                s.remove(at, C.Prefix.size());
        // Thousand separators must go before the decimal separator becomes a point. Where "."
        // groups thousands and "," marks decimals, "1.234,50" turns into "1234,50" and then
        // "1234.50"; in the opposite order the new point would be removed as well.
        if (Financial)
            s.remove(LocaleThousandSeparator());
        if (const QChar dec = LocaleDecimalSeparator(); dec != QChar('.'))
            if (const qsizetype at = s.indexOf(dec); at >= 0)
                s[at] = QChar('.');
        K.NumberBlank = s.isEmpty();
        K.NumberFailed = !DecimalValue(s, K.Number);
        // A cell that displays nothing counts as a plain 0 and not as a failed reading, so it is
        // compared with other cells by value.
        if (K.NumberFailed && Grid->GetCellEx(ACol, ARow).isEmpty()) {
            K.Number = 0;
            K.NumberFailed = false;
        }
        K.Have |= hNumber;
        return K;
    }

    double DateValue(TSortCell &K, int ACol, int ARow, TSortStyle Style)
    {
        const QString &t = Text(K, ACol, ARow);
        // Runs a reading only when its bit isn't set yet and keeps the result in the slot that
        // belongs to that bit. A date or time that can't be read is stored as 0 and isn't tried
        // again, so such cells tie with one another.
        auto once = [&](uint32_t bit, double &slot, auto read) {
            if (!(K.Have & bit)) {
                slot = read();
                K.Have |= bit;
            }
            return slot;
        };
        auto dateTime = [&t] {
            TDateTime v = 0;
            return !t.isEmpty() && TryStrToDateTime(t, v) ? v : 0.0;
        };
        switch (Style) {
        case ssShortDateEU:
            return once(hDateEU, K.DateEU, [&t] { return ParseShortDateEU(t); });
        case ssShortDateUS:
            return once(hDateUS, K.DateUS, [&t] { return ParseShortDateUS(t); });
        case ssDateTime:
            return once(hDateTime, K.DateTime, dateTime);
        case ssTime:
            return once(hTime, K.Time, [&t] {
                TDateTime v = 0;
                return TryStrToTime(t, v) ? v : 0.0;
            });
        default:
            return once(hDate, K.Date, dateTime);
        }
    }

    int Image(TSortCell &K, int ACol, int ARow)
    {
        if (!(K.Have & hImage)) {
            K.Image = Grid->CellImageSortKey(ACol, ARow);
            K.Have |= hImage;
        }
        return K.Image;
    }

    TCheckBoxState Check(TSortCell &K, int ACol, int ARow)
    {
        if (!(K.Have & hCheck)) {
            // The unchecked preset stands wherever GetCheckBoxState leaves the variable alone, so
            // a cell without a check box can still be compared with one that has it.
            TCheckBoxState state = cbUnchecked;
            Grid->GetCheckBoxState(ACol, ARow, state);
            K.Check = state;
            K.Have |= hCheck;
        }
        return K.Check;
    }
};

// Returns -1, 0 or 1 in ascending terms; Descending doesn't reverse the result but only prepares
// blank cells for the caller, who applies the direction. Primed columns are answered by one of two
// short cuts, through Numbers or through TextOnly, and everything else goes through the style
// switch. The short cuts must agree with the switch, because one sort can mix both routes, so a
// change to a style's rules has to be made in both places and in Prime.
int TProStringGrid::CompareSortCells(TSortKeys &Keys, int ACol, int Row1, int Row2, bool Descending)
{
    ++FCompares;
    CheckCellIndex(ACol, std::min(Row1, Row2));
    TSortKeys::TColumn &C = Keys.Column(ACol);
    TSortStyle style = C.Style;
    if (!C.Numbers.empty()) {
        const int k1 = Row1 - Keys.First, k2 = Row2 - Keys.First;
        if (k1 >= 0 && k1 < Keys.Count && k2 >= 0 && k2 < Keys.Count) {
            const uint8_t f1 = C.NumberFlags[size_t(k1)], f2 = C.NumberFlags[size_t(k2)];
            // In an automatic column the first row alone decides for a numeric comparison, as in
            // the general path below, and a check box outranks a number: flags of 1 pass, while 9
            // (number and check box) falls through. A column with a fixed style passes only if its
            // numbers were read for that style.
            const bool numeric = style == ssAutomatic ? (f1 & (TSortKeys::nfIsNumber | TSortKeys::nfCheckType)) == TSortKeys::nfIsNumber
                                                      : (style == ssFinancial) == C.FinancialNumbers && (style == ssNumeric || style == ssFinancial);
            if (numeric) {
                int res = (f1 & f2 & TSortKeys::nfFailed) ? 0 : Sign(C.Numbers[size_t(k1)] - C.Numbers[size_t(k2)]);
                const bool blank1 = f1 & TSortKeys::nfBlank, blank2 = f2 & TSortKeys::nfBlank;
                if (FSortSettings->IgnoreBlanks() && blank1 != blank2) {
                    const bool first = FSortSettings->BlankPos() == blFirst;
                    res = blank1 ? (first ? -1 : 1) : (first ? 1 : -1);
                    // The caller reverses the order for a descending sort, which would carry
                    // blanks to the wrong end, so their result is reversed here beforehand. With
                    // blanks first, a blank first cell gives -1; descending makes that 1, and the
                    // caller's reversal brings it back to -1.
                    if (Descending)
                        res = -res;
                }
                return res;
            }
        }
    }
    const bool noCase = FSortSettings->IgnoreCase();
    if (!C.TextOnly.empty() && style == ssAutomatic) {
        const int k1 = Row1 - Keys.First, k2 = Row2 - Keys.First;
        // Testing the first row's flag is enough: the second text matters to the choice of style
        // only when the first looks like a date or a time, and the flag rules that out.
        if (k1 >= 0 && k1 < Keys.Count && k2 >= 0 && k2 < Keys.Count && C.TextOnly[size_t(k1)]) {
            TSortCell &a = C.Cells[size_t(k1)];
            TSortCell &b = C.Cells[size_t(k2)];
            int res;
            if (noCase) {
                res = CodeUnitCompare(Keys.Upper(a, ACol, Row1), Keys.Upper(b, ACol, Row2));
            } else {
                // The packed heads come from the texts as written, so they serve only the
                // case-sensitive order; the branch above has to compare the upper-case texts.
                // Reading a.Text and b.Text directly is possible because Prime has already loaded
                // the text of each row in the range.
                const uint64_t p1 = C.TextHeads[size_t(k1)], p2 = C.TextHeads[size_t(k2)];
                res = p1 != p2 ? (p1 < p2 ? -1 : 1) : CodeUnitCompare(a.Text, b.Text);
            }
            if (FSortSettings->IgnoreBlanks() && a.Text.isEmpty() != b.Text.isEmpty()) {
                const bool blank1 = a.Text.isEmpty();
                const bool first = FSortSettings->BlankPos() == blFirst;
                res = blank1 ? (first ? -1 : 1) : (first ? 1 : -1);
                if (Descending)
                    res = -res;
            }
            return res;
        }
    }
    TSortCell &a = Keys.Cell(C, Row1);
    TSortCell &b = Keys.Cell(C, Row2);

    if (style == ssAutomatic) {
        Keys.Facts(a, ACol, Row1);
        if (Keys.CheckType(a, ACol, Row1)) {
            style = ssCheckBox;
        } else if (a.IsNumber) {
            style = ssNumeric;
        } else {
            style = noCase ? ssAlphaNoCase : ssAlphabetic;
            // The second cell's facts are needed from here on only, because a check box or a
            // number in the first cell has already settled the style.
            Keys.Facts(b, ACol, Row2);
            const int len = int(a.Text.size());
            const int p = a.DatePos;
            // A separator in second or third place with digits around it, and one in the other text.
            if (p >= 1 && p <= 2 && p < len - 1) {
                // With "/" and ":" as separators, "12/31/2024 10:15" has DatePos 2 and a time
                // separator, so it is compared as date and time if the other text also contains
                // "/". Without the ":" it would be compared as a date.
                if (a.DateDigits && b.DatePos >= 0)
                    style = a.TimePos >= 0 ? ssDateTime : ssDate;
            } else {
                const int q = a.TimePos;
                if (q >= 1 && q <= 2 && q < len - 1 && a.TimeDigits && b.TimePos >= 0)
                    style = ssTime;
            }
        }
    }
    if (style == ssAlphaNumeric || style == ssAlphaNumericNoCase) {
        Keys.Facts(a, ACol, Row1);
        Keys.Facts(b, ACol, Row2);
        // Both texts must be numbers for a comparison by value. "9" comes before "10" that way,
        // but "10" comes before "9a", since that pair is compared as text.
        if (a.IsNumber && b.IsNumber)
            style = ssNumeric;
        else
            style = style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
    }

    // Handlers for the custom and raw styles receive this 1 as the starting answer. Without a
    // handler these styles give 0, so rows tie instead of being ordered by the preset.
    int res = 1;
    // Whether the texts as the style prepares them are empty, for the blank placement.
    bool blank1 = false, blank2 = false;
    auto plainBlanks = [&] {
        blank1 = Keys.Text(a, ACol, Row1).isEmpty();
        blank2 = Keys.Text(b, ACol, Row2).isEmpty();
    };
    switch (style) {
    case ssNumeric:
    case ssFinancial: {
        const bool financial = style == ssFinancial;
        Keys.Number(C, a, ACol, Row1, financial);
        Keys.Number(C, b, ACol, Row2, financial);
        res = a.NumberFailed && b.NumberFailed ? 0 : Sign(a.Number - b.Number);
        blank1 = a.NumberBlank;
        blank2 = b.NumberBlank;
        break;
    }
    case ssAlphaNoCase:
        res = Sign(Keys.Upper(a, ACol, Row1).compare(Keys.Upper(b, ACol, Row2)));
        plainBlanks();
        break;
    case ssAnsiAlphaCase:
        res = Sign(AnsiCompareStr(Keys.Text(a, ACol, Row1), Keys.Text(b, ACol, Row2)));
        plainBlanks();
        break;
    case ssAnsiAlphaNoCase:
        res = Sign(AnsiCompareText(Keys.Text(a, ACol, Row1), Keys.Text(b, ACol, Row2)));
        plainBlanks();
        break;
    case ssHTML: {
        const QString &s1 = Keys.Stripped(a, ACol, Row1);
        const QString &s2 = Keys.Stripped(b, ACol, Row2);
        res = Sign(s1.compare(s2));
        // Blankness is judged on the stripped text, so a cell whose markup leaves no visible text
        // is placed with the empty cells.
        blank1 = s1.isEmpty();
        blank2 = s2.isEmpty();
        break;
    }
    case ssDate:
    case ssShortDateEU:
    case ssShortDateUS:
    case ssDateTime:
    case ssTime:
        res = Sign(Keys.DateValue(a, ACol, Row1, style) - Keys.DateValue(b, ACol, Row2, style));
        plainBlanks();
        break;
    // A handler's answer counts by its sign.
    case ssCustom:
        if (OnCustomCompare)
            OnCustomCompare(this, Keys.Text(a, ACol, Row1), Keys.Text(b, ACol, Row2), res);
        else
            res = 0;
        res = Sign(res);
        plainBlanks();
        break;
    case ssRaw:
        if (OnRawCompare)
            OnRawCompare(this, ACol, Row1, Row2, res);
        else
            res = 0;
        res = Sign(res);
        plainBlanks();
        break;
    case ssImages:
        res = Sign(Keys.Image(a, ACol, Row1) - Keys.Image(b, ACol, Row2));
        plainBlanks();
        break;
    case ssCheckBox: {
        const TCheckBoxState s1 = Keys.Check(a, ACol, Row1), s2 = Keys.Check(b, ACol, Row2);
        res = s1 == s2 ? 0 : (s1 == cbChecked ? 1 : -1);
        plainBlanks();
        break;
    }
    default:
        res = Sign(Keys.Text(a, ACol, Row1).compare(Keys.Text(b, ACol, Row2)));
        plainBlanks();
        break;
    }

    // Empty cells go to the chosen end whatever the direction.
    if (FSortSettings->IgnoreBlanks() && blank1 != blank2) {
        const bool first = FSortSettings->BlankPos() == blFirst;
        res = blank1 ? (first ? -1 : 1) : (first ? 1 : -1);
        // Reversed beforehand for the same reason as in the short cuts above: the caller's own
        // reversal then puts blanks back at the chosen end.
        if (Descending)
            res = -res;
    }
    return res;
}

// ---------------------------------------------------------------------------------------------
// One sort run: the quicksort on row numbers

struct TProStringGrid::TSortRun
{
    // A row as a comparison sees it: the moving cells of the row that came from Orig, the
    // others of row Phys (the same row unless only the sort column moves).
    struct TRef
    {
        int Orig;
        int Phys;
    };

    // A range whose last row lies before its first gives an empty run with no positions;
    // CompareRows and CompareRowsIndexed use 0 to -1 to get the comparison rules without sorting.
    // Settings are copied here, so changing them during the run doesn't alter its direction or
    // which cells move.
    TSortRun(TProStringGrid *AGrid, bool AIndexed, int AFirst, int ALast)
        : Grid(AGrid), Keys(AGrid, AFirst, std::max(ALast - AFirst + 1, 0)), Indexed(AIndexed), First(AFirst)
    {
        const int n = std::max(ALast - AFirst + 1, 0);
        Pos.resize(size_t(n));
        for (int k = 0; k < n; ++k)
            Pos[size_t(k)] = AFirst + k;
        TSortSettings *s = AGrid->SortSettings();
        // With SingleColumn only the sort column's cells move, and none without a sort column.
        MovingCol = !s->SingleColumn() ? AllMove : s->Column() >= 0 ? s->Column() : NoneMove;
        Descending = s->Direction() == sdDescending;
        Full = s->Full();
        SortRow = AGrid->SortRow;
    }

    // The cross-reference is followed on a copy, committed when the run is done.
    void LoadXRef()
    {
        XRef.clear();
        for (int i = 0; i < Grid->FSortRowXRef->Count(); ++i)
            XRef.push_back(Grid->FSortRowXRef->GetInteger(i));
    }

    // Both markers are negative so that they can't be mistaken for a column number.
    static constexpr int AllMove = -1;
    static constexpr int NoneMove = -2;

    TProStringGrid *Grid;
    TSortKeys Keys;
    bool Indexed;
    int First;
    int Col = 0;
    // The comparison result that means the first row belongs after the second: 1 ascending, -1
    // descending. An indexed run leaves it at 1, since Compare has already applied each index's
    // own direction.
    int Dir = 1;
    int MovingCol;
    bool Descending;
    bool Full;
    // Entry p - First names the original row now standing at position p. It starts as the
    // unchanged order, is altered only by Swap, and is what ApplyRowOrder finally receives as the
    // source of each row.
    std::vector<int> Pos;
    std::vector<int> XRef;
    // The values of an undo run, sorted along with the rows.
    std::vector<int> Values;
    // Follows the row that was current at the start, so the caller can put the focus back on it;
    // RunSort hands it back to the grid.
    int SortRow;
    int Swaps = 0;

    TRef Ref(int p) const { return {Pos[size_t(p - First)], p}; }
    // Suppose only column 2 moves and row 5's cell now stands at position 4. Column 2 is then read
    // from row 5, but a tie is decided in column 3 with row 4, whose cells haven't left their
    // place.
    int RowFor(int ACol, const TRef &r) const { return MovingCol == AllMove || ACol == MovingCol ? r.Orig : r.Phys; }

    int CompareColumn(int ACol, const TRef &a, const TRef &b, bool Desc)
    {
        // An ignored column counts as a tie, so the comparison moves on to the next column or
        // index when Full is set.
        if (Grid->IsIgnoredColumn(ACol))
            return 0;
        return Grid->CompareSortCells(Keys, ACol, RowFor(ACol, a), RowFor(ACol, b), Desc);
    }

    // Ties go on to the columns on the right (plain) or to the next index (indexed).
    int Compare(const TRef &a, const TRef &b, int From)
    {
        // The partition meets its pivot's own row: equal, without walking every column for the tie.
        // Once the pivot's row has moved its position differs, but the cells compared are the same.
        if (MovingCol == AllMove ? a.Orig == b.Orig : MovingCol == NoneMove ? a.Phys == b.Phys : a.Orig == b.Orig && a.Phys == b.Phys)
            return 0;
        if (!Indexed) {
            const int last = Grid->AllColCount() - 2;
            for (int c = From;; ++c) {
                const int r = CompareColumn(c, a, b, Descending);
                // The test comes after the comparison, so the starting column is compared in any
                // case and the walk ends with column AllColCount() - 1. Without Full the first
                // column's answer is final, even when it is a tie.
                if (r != 0 || !Full || c > last)
                    return r;
            }
        }
        TSortIndexList *idx = Grid->FSortIndexes.get();
        for (int i = From; i < idx->Count(); ++i) {
            const bool desc = !idx->GetSortDirections(i);
            const int r = CompareColumn(idx->GetSortColumns(i), a, b, desc);
            // Unlike the plain sort, the direction is applied here, because each index can have
            // its own. Passing desc to CompareColumn as well makes this negation cancel the one
            // done there for blanks.
            if (r != 0)
                return desc ? -r : r;
            if (!Full)
                return 0;
        }
        return 0;
    }

    int Compare(const TRef &a, const TRef &b) { return Compare(a, b, Indexed ? 0 : Col); }

    // Reads the first sort column's texts in row order before the sort jumps about.
    void Prime()
    {
        const int col = Indexed ? Grid->FSortIndexes->GetSortColumns(0) : Col;
        if (col < 0 || Grid->IsIgnoredColumn(col))
            return;
        TSortKeys::TColumn &c = Keys.Column(col);
        const bool automatic = c.Style == ssAutomatic;
        // Cells can be filled only while no cell of the column has been read singly; otherwise
        // Cell() would switch stores and the parts already worked out would be lost. RunSort
        // therefore calls this before the first comparison.
        if (c.Cells.empty() && c.Sparse.empty())
            c.Cells.resize(size_t(std::max(Keys.Count, 0)));
        else
            return;
        bool anyNumber = false;
        for (int k = 0; k < Keys.Count; ++k) {
            TSortCell &cell = c.Cells[size_t(k)];
            Keys.Text(cell, col, First + k);
            if (automatic) {
                Keys.Facts(cell, col, First + k);
                Keys.CheckType(cell, col, First + k);
                // Check box cells don't count, as an automatic column compares them by state even
                // if their text is a number.
                anyNumber = anyNumber || (cell.IsNumber && !cell.CheckType);
            }
        }
        if (automatic) {
            c.TextOnly.resize(size_t(Keys.Count));
            c.TextHeads.resize(size_t(Keys.Count));
            for (int k = 0; k < Keys.Count; ++k) {
                const TSortCell &cell = c.Cells[size_t(k)];
                // A text shorter than four units is padded with zeros: a prefix of the other
                // text orders before it, as the shorter text does.
                uint64_t head = 0;
                // The first character lands in the highest 16 bits, so comparing two heads as
                // integers compares the texts from the left. "Ab" gives 0x0041006200000000. Equal
                // heads prove nothing about the rest of the texts.
                for (int i = 0; i < 4; ++i)
                    head = head << 16 | (i < cell.Text.size() ? cell.Text[i].unicode() : 0u);
                c.TextHeads[size_t(k)] = head;
                const int len = int(cell.Text.size());
                const int p = cell.DatePos, q = cell.TimePos;
                // As the comparison decides: a date separator in second or third place rules
                // out a time; the other text only has a say for a date or a time.
                const bool dateOrTime = p >= 1 && p <= 2 && p < len - 1 ? cell.DateDigits
                                                                       : q >= 1 && q <= 2 && q < len - 1 && cell.TimeDigits;
                c.TextOnly[size_t(k)] = !cell.CheckType && !cell.IsNumber && !dateOrTime;
            }
        }
        // Numbers are read ahead only where comparisons will ask for them: a numeric column, or
        // an automatic one where some cell reads as a number.
        const bool financial = c.Style == ssFinancial;
        // Leaving Numbers empty is what keeps the numeric short cut in CompareSortCells switched
        // off for this column.
        if (!(anyNumber || c.Style == ssNumeric || financial))
            return;
        c.FinancialNumbers = financial;
        c.Numbers.resize(size_t(Keys.Count));
        c.NumberFlags.resize(size_t(Keys.Count));
        for (int k = 0; k < Keys.Count; ++k) {
            TSortCell &cell = Keys.Number(c, c.Cells[size_t(k)], col, First + k, financial);
            c.Numbers[size_t(k)] = cell.Number;
            c.NumberFlags[size_t(k)] = uint8_t((cell.IsNumber ? TSortKeys::nfIsNumber : 0) | (cell.NumberFailed ? TSortKeys::nfFailed : 0)
                                               | (cell.NumberBlank ? TSortKeys::nfBlank : 0) | (cell.CheckType ? TSortKeys::nfCheckType : 0));
        }
    }

    void Swap(int i, int j)
    {
        // Everything that describes a position has to be exchanged together. Pos and Values start
        // at First, while XRef is indexed by the grid row itself and may be shorter than the grid,
        // hence its separate bounds check.
        ++Swaps;
        std::swap(Pos[size_t(i - First)], Pos[size_t(j - First)]);
        if (!Values.empty())
            std::swap(Values[size_t(i - First)], Values[size_t(j - First)]);
        if (i >= 0 && j >= 0 && size_t(i) < XRef.size() && size_t(j) < XRef.size())
            std::swap(XRef[size_t(i)], XRef[size_t(j)]);
        // With single column sorting the rows stay where they are and only cells move, so the
        // followed row keeps its number.
        if (MovingCol == AllMove) {
            if (SortRow == i)
                SortRow = j;
            else if (SortRow == j)
                SortRow = i;
        }
    }

    // Hoare's partition round the middle row; the smaller part recurses, the larger loops, so
    // the depth stays logarithmic.
    void QuickSort(int Left, int Right)
    {
        while (Left <= Right) {
            // The pivot is a copy of the row's reference and not a position, so it goes on naming
            // the same row after a swap has moved that row.
            const TRef pivot = Ref(Left + (Right - Left) / 2);
            int i = Left, j = Right;
            do {
                // Rows equal to the pivot stop both scans, since a tie never equals Dir. The
                // bounds i < Right and j > Left keep the scans inside the range even when a
                // handler gives contradictory answers.
                while (Compare(pivot, Ref(i)) == Dir && i < Right)
                    ++i;
                while (Compare(Ref(j), pivot) == Dir && j > Left)
                    --j;
                if (i <= j) {
                    // A plain sort spends one more comparison to leave tied rows where they are;
                    // an indexed sort swaps without asking.
                    if (i != j && (Indexed || Compare(Ref(i), Ref(j)) != 0))
                        Swap(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
            const bool left = Left < j, right = i < Right;
            if (left && right) {
                if (j - Left < Right - i) {
                    QuickSort(Left, j);
                    Left = i;
                } else {
                    QuickSort(i, Right);
                    Right = j;
                }
            } else if (left) {
                Right = j;
            } else if (right) {
                Left = i;
            } else {
                return;
            }
        }
    }

    // The undo sort: by the cross-reference values, swapping only rows whose values differ.
    void UnSort(int Left, int Right)
    {
        while (Left <= Right) {
            // Values holds one row number from the cross-reference per position, so ascending
            // order brings the rows back to where they stood when the cross-reference was set up.
            // No cells are read and no handlers are called.
            const int pivot = Values[size_t((Left + Right) / 2 - First)];
            int i = Left, j = Right;
            do {
                while (Values[size_t(i - First)] < pivot && i < Right)
                    ++i;
                while (pivot < Values[size_t(j - First)] && Left < j)
                    --j;
                if (i <= j) {
                    if (i != j && Values[size_t(i - First)] != Values[size_t(j - First)])
                        Swap(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
            const bool left = Left < j, right = i < Right;
            if (left && right) {
                if (j - Left < Right - i) {
                    UnSort(Left, j);
                    Left = i;
                } else {
                    UnSort(i, Right);
                    Right = j;
                }
            } else if (left) {
                Right = j;
            } else if (right) {
                Left = i;
            } else {
                return;
            }
        }
    }
};

// Takes a prepared run through its fixed sequence: read the first column, sort each range, then
// write the results to the grid. Whatever can raise an error from a comparison comes before the
// first write, and that order must be kept. The ranges must lie within the run and not overlap;
// rows outside them keep their place in Pos.
void TProStringGrid::RunSort(TSortRun &Run, const std::vector<std::pair<int, int>> &Ranges)
{
    if (!Ranges.empty())
        Run.Prime();
    for (const auto &[left, right] : Ranges)
        Run.QuickSort(left, right);
    for (size_t i = 0; i < Run.XRef.size() && int(i) < FSortRowXRef->Count(); ++i)
        if (FSortRowXRef->GetInteger(int(i)) != Run.XRef[i])
            FSortRowXRef->SetInteger(int(i), Run.XRef[i]);
    SortRow = Run.SortRow;
    FSwaps += Run.Swaps;
    ApplyRowOrder(Run.First, Run.Pos);
}

// ---------------------------------------------------------------------------------------------
// Moving rows

void TProStringGrid::ApplyRowOrder(int First, const std::vector<int> &Sources)
{
    // Sources[k] is the row whose content goes to row First + k. With First 4 and Sources 6, 4, 5,
    // row 6 goes to 4, row 4 to 5 and row 5 to 6. An unchanged order returns here before anything
    // is written.
    bool moved = false;
    for (size_t k = 0; k < Sources.size() && !moved; ++k)
        moved = Sources[k] != First + int(k);
    if (!moved)
        return;
    const int n = int(Sources.size());
    // Only cells of one column change rows here, so heights, selection and modified marks stay
    // with their rows.
    if (FSortSettings->SingleColumn()) {
        if (FSortSettings->Column() >= 0)
            PermuteRowCells(First, Sources, FSortSettings->Column());
        return;
    }
    PermuteRowCells(First, Sources, -1);

    // Heights are all read before the first is set, because setting row 4 would overwrite a height
    // that another row still has to receive. The selection and modified marks below are collected
    // first for the same reason.
    std::vector<int> heights(Sources.size());
    for (int k = 0; k < n; ++k)
        heights[size_t(k)] = RowHeights(Sources[size_t(k)]);
    for (int k = 0; k < n; ++k)
        if (RowHeights(First + k) != heights[size_t(k)])
            SetRowHeights(First + k, heights[size_t(k)]);

    if (FMouseActions->DisjunctRowSelect() && FNavigation->MoveRowOnSort()) {
        const bool hidden = NumHiddenRows() > 0;
        // Selection flags are kept by real row index, which differs from the displayed row number
        // while rows are hidden.
        auto flagIndex = [&](int r) { return hidden ? RealRowIndex(r) : r; };
        auto flag = [&](int i) { return i >= 0 && size_t(i) < FRowSelect.size() ? FRowSelect[size_t(i)] : uint8_t(0); };
        std::vector<uint8_t> flags(Sources.size());
        std::unordered_map<int, int> movedTo;
        for (int k = 0; k < n; ++k) {
            const int from = flagIndex(Sources[size_t(k)]);
            flags[size_t(k)] = flag(from);
            if (flags[size_t(k)])
                movedTo[from] = flagIndex(First + k);
        }
        for (int k = 0; k < n; ++k) {
            const int to = flagIndex(First + k);
            // An index beyond the vector reads as 0, so an unselected row past its end is skipped
            // here and the vector grows only to store a set flag.
            if (flag(to) == flags[size_t(k)])
                continue;
            if (size_t(to) >= FRowSelect.size())
                FRowSelect.resize(size_t(to) + 1, 0);
            FRowSelect[size_t(to)] = flags[size_t(k)];
        }
        // The list of selected rows keeps its order and names the rows where they went.
        for (int i = 0; i < FSelectedRows->Count(); ++i)
            if (auto it = movedTo.find(FSelectedRows->GetInteger(i)); it != movedTo.end())
                FSelectedRows->SetInteger(i, it->second);
    }

    if (FShowModified->Enabled() && FModifiedRows->Count() > 0) {
        std::vector<int> flags(Sources.size());
        for (int k = 0; k < n; ++k)
            flags[size_t(k)] = RowModified(Sources[size_t(k)]) ? 1 : 0;
        for (int k = 0; k < n; ++k) {
            const int r = First + k;
            if ((RowModified(r) ? 1 : 0) == flags[size_t(k)])
                continue;
            // The list may be shorter than the grid, so it is filled up to row r before that entry
            // can be set.
            while (FModifiedRows->Count() <= r)
                FModifiedRows->TList::Add(nullptr);
            FModifiedRows->SetInteger(r, flags[size_t(k)]);
        }
    }
}

// Swaps two rows in the grid at once, where a sort run only notes the exchange and moves rows at
// the end. SortLine uses it, and it has to carry along the same things as ApplyRowOrder: cells,
// heights, selection, modified marks and the followed row.
void TProStringGrid::SortSwapRows(int ARow1, int ARow2)
{
    ++FSwaps;
    const int count = FSortRowXRef->Count();
    if (ARow1 >= 0 && ARow2 >= 0 && ARow1 < count && ARow2 < count) {
        const int v = FSortRowXRef->GetInteger(ARow1);
        FSortRowXRef->SetInteger(ARow1, FSortRowXRef->GetInteger(ARow2));
        FSortRowXRef->SetInteger(ARow2, v);
    }
    if (ARow1 == ARow2)
        return;
    if (FSortSettings->SingleColumn()) {
        // The stored texts move: display texts would write what the display hooks add.
        if (FSortSettings->Column() >= 0)
            SwapRowCells(ARow1, ARow2, FSortSettings->Column());
        return;
    }
    SwapRowCells(ARow1, ARow2, -1);
    const int h1 = RowHeights(ARow1), h2 = RowHeights(ARow2);
    if (h1 != h2) {
        SetRowHeights(ARow1, h2);
        SetRowHeights(ARow2, h1);
    }
    if (FMouseActions->DisjunctRowSelect() && FNavigation->MoveRowOnSort()) {
        const bool hidden = NumHiddenRows() > 0;
        const int f1 = hidden ? RealRowIndex(ARow1) : ARow1;
        const int f2 = hidden ? RealRowIndex(ARow2) : ARow2;
        // Both entries must exist before the swap, so the vector is extended to the larger of the
        // two indexes.
        if (size_t(std::max(f1, f2)) >= FRowSelect.size())
            FRowSelect.resize(size_t(std::max(f1, f2)) + 1, 0);
        std::swap(FRowSelect[size_t(f1)], FRowSelect[size_t(f2)]);
        for (int i = 0; i < FSelectedRows->Count(); ++i) {
            const int v = FSelectedRows->GetInteger(i);
            // Each entry naming one of the rows now names the other: after swapping rows 3 and 7,
            // an entry of 3 becomes 7 and an entry of 7 becomes 3. The order of the list doesn't
            // change.
            if (v == f1 || v == f2)
                FSelectedRows->SetInteger(i, v == f1 ? f2 : f1);
        }
    }
    if (FShowModified->Enabled()) {
        const bool m1 = RowModified(ARow1), m2 = RowModified(ARow2);
        if (m1 != m2) {
            while (FModifiedRows->Count() <= std::max(ARow1, ARow2))
                FModifiedRows->TList::Add(nullptr);
            FModifiedRows->SetInteger(ARow1, m2 ? 1 : 0);
            FModifiedRows->SetInteger(ARow2, m1 ? 1 : 0);
        }
    }
    if (SortRow == ARow1)
        SortRow = ARow2;
    else if (SortRow == ARow2)
        SortRow = ARow1;
}

// ---------------------------------------------------------------------------------------------
// Comparisons of grid rows

int TProStringGrid::CompareCells(int ACol, int ARow1, int ARow2, TSortDirection Direction)
{
    // The keys live for this one comparison, so the cells are read afresh on each call and edits
    // made in between are seen. Direction affects only where blanks go; the result isn't reversed
    // for a descending order.
    TSortKeys keys(this, 0, 0);
    return CompareSortCells(keys, ACol, ARow1, ARow2, Direction == sdDescending);
}

int TProStringGrid::CompareRows(int ACol, int ARow1, int ARow2)
{
    TSortRun run(this, false, 0, -1);
    // Orig and Phys are the same row because nothing has moved, so it makes no difference which
    // columns the settings allow to move. The result is in ascending terms, and the caller applies
    // the direction.
    return run.Compare({ARow1, ARow1}, {ARow2, ARow2}, ACol);
}

int TProStringGrid::CompareRowsIndexed(int Index, int ARow1, int ARow2)
{
    TSortRun run(this, true, 0, -1);
    // Index is the position in the list of sort indexes at which comparing starts, not a column.
    // The result already includes each index's direction.
    return run.Compare({ARow1, ARow1}, {ARow2, ARow2}, Index);
}

QString TProStringGrid::GetStrippedCell(int ACol, int ARow) { return StripHTMLText(GetCellEx(ACol, ARow)); }

// ---------------------------------------------------------------------------------------------
// Sorts

void TProStringGrid::InitSortXRef()
{
    // Entry r is the row that the content of row r came from. Setting it to r itself declares the
    // present order to be the one QUnSort returns to.
    FSortRowXRef->Clear();
    for (int r = 0; r < RowCount(); ++r)
        FSortRowXRef->Add(r);
}

void TProStringGrid::QuickSortRows(int Col, int Left, int Right)
{
    // Set before the column is checked, so the direction is updated even when nothing is sorted;
    // SortLine relies on it later.
    SortDir = FSortSettings->Direction() == sdAscending ? 1 : -1;
    if (Col < 0)
        return;
    Left = std::max(Left, 0);
    Right = std::min(Right, RowCount() - 1);
    if (Left > Right)
        return;
    TSortRun run(this, false, Left, Right);
    // The cross-reference must be loaded before RunSort, which follows the swaps on this copy and
    // writes it back at the end.
    run.LoadXRef();
    run.Col = Col;
    run.Dir = SortDir;
    RunSort(run, {{Left, Right}});
}

void TProStringGrid::QuickSortRowsIndexed(int Left, int Right)
{
    // An indexed run needs at least one index, since Prime reads entry 0 without asking.
    if (FSortIndexes->Count() == 0)
        throw EProGridError(QStringLiteral("No indexes specified for indexed sort"));
    Left = std::max(Left, 0);
    Right = std::min(Right, RowCount() - 1);
    if (Left > Right)
        return;
    TSortRun run(this, true, Left, Right);
    run.LoadXRef();
    RunSort(run, {{Left, Right}});
}

void TProStringGrid::QuickSort(int Col, int Left, int Right)
{
    TGridUpdateLock lock(this);
    QuickSortRows(Col, Left, Right);
}

void TProStringGrid::QuickSortIndexed(int Left, int Right)
{
    TGridUpdateLock lock(this);
    QuickSortRowsIndexed(Left, Right);
}

namespace {

// Keeps column 0 of the rows in place while they are sorted.
class TColumnZeroKeeper
{
public:
    // Takes text and object of column 0 for all rows before the sort. When not active nothing is
    // stored, and Restore then has nothing to do.
    TColumnZeroKeeper(TProStringGrid *G, bool Active) : FGrid(G)
    {
        if (!Active)
            return;
        for (int r = 0; r < G->RowCount(); ++r)
            FCells.emplace_back(G->GetGridCell(0, r), G->GetGridObject(0, r));
    }
    // Has to be called explicitly, as nothing is put back on destruction. If a comparison raises
    // an error this is skipped, which does no harm because no row has moved by then. Cells return
    // by row number, so row 3 again shows what column 0 held in row 3.
    void Restore()
    {
        for (size_t r = 0; r < FCells.size() && int(r) < FGrid->RowCount(); ++r) {
            FGrid->SetGridCell(0, int(r), FCells[r].first);
            FGrid->SetGridObject(0, int(r), FCells[r].second);
        }
        FCells.clear();
    }

private:
    TProStringGrid *FGrid;
    std::vector<std::pair<QString, TObject *>> FCells;
};

} // namespace

void TProStringGrid::SortEntry(bool Indexed)
{
    // A cross-reference of the right length is kept, so several sorts in a row add up and QUnSort
    // goes back to the order before the first of them. A different length means rows came or went,
    // and counting starts again from the present order.
    if (RowCount() != FSortRowXRef->Count())
        InitSortXRef();
    if (!Indexed)
        FSortIndexes->Clear();
    else if (FSortIndexes->Count() == 0)
        throw EProGridError(QStringLiteral("No indexes specified for indexed sort"));
    const int oldTop = TopRow();
    const int oldRow = Row();
    TGridUpdateLock lock(this);
    TColumnZeroKeeper zero(this, FSortSettings->NormalCellsOnly() && FixedCols() > 0);
    // The run copies this when it is created and follows the row through its swaps, so it must be
    // set before the sort starts.
    SortRow = oldRow;
    if (Indexed)
        QuickSortRowsIndexed(FixedRows(), LastSortRow());
    else
        QuickSortRows(FSortSettings->Column(), FixedRows(), LastSortRow());
    zero.Restore();

    const bool follow = FNavigation->MoveRowOnSort();
    // A plain sort with disjunct row selection leaves the current row alone; in the other cases
    // the focus goes either with its content or back to its old row number.
    if (Indexed || !FMouseActions->DisjunctRowSelect()) {
        if (follow) {
            SetRow(SortRow);
            FOldRowSel = -1;
        } else {
            SetRow(oldRow);
        }
    }
    // Without following, the focus keeps its row number while the content there may have changed,
    // so the handler is told although the row number itself is the same.
    if (!Indexed && OnRowUpdate && !follow)
        OnRowUpdate(this, oldRow, Row());
    // Comes after SetRow, which may scroll the grid, so that the saved top row has the last word.
    if (FNavigation->KeepScrollOnSort())
        SetTopRow(oldTop);
    lock.Release();
    if (FFloatingFooter->Visible() && FFooterPanel)
        FFooterPanel->Invalidate();
    if (!Indexed && FSearchFooter->Visible() && FSearchPanel)
        FSearchPanel->Invalidate();
}

void TProStringGrid::QSort()
{
    if (FSortSettings->Column() < 0)
        return;
    SortEntry(false);
}

void TProStringGrid::QSortIndexed() { SortEntry(true); }

void TProStringGrid::Sort(int Column, TSortDirection Direction)
{
    // Column and direction remain in the settings after the sort and apply to later sorts as well.
    FSortSettings->SetColumn(Column);
    FSortSettings->SetDirection(Direction);
    QSort();
}

void TProStringGrid::SortByColumn(int Col)
{
    // With one row or none the method returns before the settings change, so the previous sort
    // column stays in force.
    if (RowCount() <= 1)
        return;
    FSortSettings->SetColumn(Col);
    QSort();
}

bool TProStringGrid::SortLine(int Col, int ARow1, int ARow2)
{
    for (int c = Col;; ++c) {
        const int r = CompareCells(c, ARow1, ARow2, FSortSettings->Direction());
        // A result equal to SortDir means the two rows stand in the wrong order: ascending, "b"
        // above "a" gives 1 and they are swapped. SortDir must therefore have been set by an
        // earlier sort. Ties go on to the column on the right, up to the last one.
        if (r == SortDir) {
            SortSwapRows(ARow1, ARow2);
            return true;
        }
        if (r != 0 || c >= AllColCount() - 1)
            return false;
    }
}

void TProStringGrid::SortGroups(bool Indexed)
{
    if (RowCount() != FSortRowXRef->Count())
        InitSortXRef();
    if (Indexed && FSortIndexes->Count() == 0)
        throw EProGridError(QStringLiteral("No indexes specified for indexed sort"));
    const int first = FixedRows(), last = LastSortRow();
    // A row without cell properties in column 0 counts as level 0.
    auto level = [this](int r) { return HasCellProperties(0, r) ? GetCellProperties(0, r)->NodeLevel() : 0; };
    int deepest = 0;
    for (int r = first; r <= last; ++r)
        if (IsNode(r))
            deepest = std::max(deepest, level(r));
    // The rows below each expanded node of the deepest level; a group of one row stays.
    std::vector<std::pair<int, int>> ranges;
    for (int d = first; d <= last; ++d) {
        if (!IsNode(d) || level(d) != deepest)
            continue;
        const TCellGraphic *node = GetCellGraphic(0, d);
        // The span includes the node's own row. A node in row 5 with a span of 4 covers rows 6 to
        // 8, while a span of 2 leaves a single row with nothing to sort.
        const int span = node->CellIndex();
        if (node->CellBoolean() || span - 1 <= 1)
            continue;
        const int to = std::min(d + span - 1, last);
        // Asked again because cutting the range off at the last sortable row can leave a single
        // row.
        if (to > d + 1)
            ranges.emplace_back(d + 1, to);
    }
    const int oldTop = TopRow();
    const int oldRow = Row();
    TGridUpdateLock lock(this);
    TColumnZeroKeeper zero(this, FSortSettings->NormalCellsOnly() && FixedCols() > 0);
    SortRow = oldRow;
    if (!ranges.empty()) {
        SortDir = FSortSettings->Direction() == sdAscending ? 1 : -1;
        // One run covers all groups, so cells are read into one set of keys and the rows move in a
        // single pass. Rows between the ranges, the nodes among them, are never swapped and stay
        // in place.
        TSortRun run(this, Indexed, first, last);
        run.LoadXRef();
        run.Col = FSortSettings->Column();
        run.Dir = Indexed ? 1 : SortDir;
        RunSort(run, ranges);
    }
    zero.Restore();
    if (FNavigation->MoveRowOnSort()) {
        SetRow(SortRow);
        FOldRowSel = -1;
    } else {
        SetRow(oldRow);
    }
    if (FNavigation->KeepScrollOnSort())
        SetTopRow(oldTop);
}

void TProStringGrid::QSortGroup() { SortGroups(false); }

void TProStringGrid::QSortGroupIndexed() { SortGroups(true); }

void TProStringGrid::UnSortRows(int Left, int Right)
{
    Left = std::max(Left, 0);
    // Also limited by the length of the undo list, since each row needs a value to be sorted by.
    Right = std::min({Right, RowCount() - 1, FUnSortRowXRef->Count() - 1});
    if (Left > Right)
        return;
    TSortRun run(this, false, Left, Right);
    run.LoadXRef();
    for (int r = Left; r <= Right; ++r)
        run.Values.push_back(FUnSortRowXRef->GetInteger(r));
    run.UnSort(Left, Right);
    for (int r = Left; r <= Right; ++r)
        FUnSortRowXRef->SetInteger(r, run.Values[size_t(r - Left)]);
    // The cross-reference went through the same swaps as the values. When called from QUnSort it
    // was equal to them at the start, so it too ends up in ascending order.
    for (size_t i = 0; i < run.XRef.size() && int(i) < FSortRowXRef->Count(); ++i)
        FSortRowXRef->SetInteger(int(i), run.XRef[i]);
    FSwaps += run.Swaps;
    ApplyRowOrder(run.First, run.Pos);
}

void TProStringGrid::QUnSort()
{
    // Rows added or removed since the sort: there is no order to go back to.
    if (FSortRowXRef->Count() != RowCount()) {
        InitSortXRef();
        return;
    }
    // Works on a copy because the values serve as sort keys while the cross-reference itself is
    // rearranged along with the rows. If a sort had turned rows A, B, C into C, A, B, the copy
    // holds 2, 0, 1, and sorting it to 0, 1, 2 brings back A, B, C.
    FUnSortRowXRef->Clear();
    for (int i = 0; i < FSortRowXRef->Count(); ++i)
        FUnSortRowXRef->Add(FSortRowXRef->GetInteger(i));
    TGridUpdateLock lock(this);
    TColumnZeroKeeper zero(this, FSortSettings->NormalCellsOnly() && FixedCols() > 0);
    // Runs from row 0, fixed rows included, because the cross-reference has an entry for each row
    // of the grid.
    UnSortRows(0, RowCount() - 1);
    zero.Restore();
}
