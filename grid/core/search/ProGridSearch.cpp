// Finding cells by text or filter expression, replacing text, the sorted-column prefix search and
// the search footer's answers to its panel.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/SysUtils.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The cell test

namespace {

// Where Needle starts in Text upper-cased (1-based, 0 when it does not occur), found without
// making the upper-cased copy; -1 when Text holds a character beyond ASCII, whose upper case may
// be longer or differ otherwise, so that only the real upper case answers.
int AsciiUpperPos(QStringView Text, QStringView Needle)
{
    const char16_t *t = Text.utf16();
    const qsizetype n = Text.size(), m = Needle.size();
    char16_t wide = 0;
    for (qsizetype i = 0; i < n; ++i)
        wide |= t[i];
    if (wide >= 0x80)
        return -1;
    if (m > n)
        return 0;
    const char16_t *k = Needle.utf16();
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (qsizetype i = 0; i + m <= n; ++i) {
        qsizetype j = 0;
        while (j < m && upper(t[i + j]) == k[j])
            ++j;
        if (j == m)
            return int(i) + 1;
    }
    return 0;
}

// Asks for the memory at p ahead of its use. GCC drops its own builtin here, so x86 gets the
// instruction itself.
inline void Prefetch(const void *p)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(p)));
#elif defined(__GNUC__)
    __builtin_prefetch(p);
#endif
}

// Whether any of n characters lies beyond 7 bits, four at a time.
bool HasWideChar(const char16_t *t, qsizetype n)
{
    constexpr uint64_t kHigh = 0xFF80FF80FF80FF80ull;
    uint64_t any = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, t + i, sizeof w);
        any |= w;
    }
    for (; i < n; ++i)
        any |= t[i];
    return (any & kHigh) != 0;
}

// AsciiUpperPos for many texts and one needle, which skips along a text by its last character
// (Horspool): the same answers, the leftmost place included.
class TAsciiUpperSearch
{
public:
    explicit TAsciiUpperSearch(QStringView Needle) : FNeedle(Needle)
    {
        const qsizetype m = Needle.size();
        FAscii = !HasWideChar(Needle.utf16(), m);
        for (auto &s : FSkip)
            s = m;
        if (FAscii)
            for (qsizetype i = 0; i + 1 < m; ++i)
                FSkip[Needle.utf16()[i]] = m - 1 - i;
    }

    int Pos(QStringView Text) const
    {
        const char16_t *t = Text.utf16();
        const qsizetype n = Text.size(), m = FNeedle.size();
        if (HasWideChar(t, n))
            return -1;
        if (m == 0)
            return 1;
        // An upper-cased 7-bit text holds 7-bit characters only.
        if (!FAscii || m > n)
            return 0;
        const char16_t *k = FNeedle.utf16();
        for (qsizetype i = 0; i + m <= n;) {
            qsizetype j = m - 1;
            while (j >= 0 && Upper(t[i + j]) == k[j])
                --j;
            if (j < 0)
                return int(i) + 1;
            i += FSkip[Upper(t[i + m - 1])];
        }
        return 0;
    }

private:
    static char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
    QStringView FNeedle;
    bool FAscii;
    qsizetype FSkip[128];
};

} // namespace

bool TProStringGrid::CellMatches(int ACol, int ARow, bool Wide)
{
    const TFindParams &p = FFindParams;
    const int col = p.Contains(fnIncludeHiddenColumns) ? ACol : RealColIndex(ACol);
    return TextMatches(p.Contains(fnIncludeHiddenRows) ? GetCellsEx(col, ARow) : GetCellEx(col, ARow), Wide);
}

bool TProStringGrid::TextMatches(const QString &Text, bool Wide) const
{
    const TFindParams &p = FFindParams;
    if (!Wide && p.Contains(fnIgnoreHTMLTags))
        return StrippedTextMatches(StripHTMLText(Text), Wide);
    return StrippedTextMatches(Text, Wide);
}

bool TProStringGrid::StrippedTextMatches(const QString &Text, bool Wide) const
{
    const TFindParams &p = FFindParams;
    const bool matchCase = p.Contains(fnMatchCase);
    const QString &search = Wide ? SearchCacheWide : SearchCache;
    if (search == QLatin1String("\"\""))
        return Text.isEmpty();
    if (p.Contains(fnMatchRegular))
        return MatchFilterExpression(SearchCache, Text, matchCase);
    if (!matchCase && !Wide)
        if (const int pos = AsciiUpperPos(Text, search); pos >= 0) {
            const bool found = p.Contains(fnMatchStart) ? pos == 1 : pos > 0;
            return found && (!p.Contains(fnMatchFull) || (pos == 1 && Text.size() == search.size()));
        }
    QString text = Text;
    if (!matchCase)
        text = Wide ? text.toUpper() : AnsiUpperCase(text);
    const int pos = Wide ? WidePos(search, text) : int(text.indexOf(search)) + 1;
    const bool found = p.Contains(fnMatchStart) ? pos == 1 : pos > 0;
    const bool full = !p.Contains(fnMatchFull) || text == search;
    return found && full;
}

bool TProStringGrid::SearchReadsStore(TFindParams P) const
{
    // A derived grid may show other texts or want to hear of every cell visited.
    return typeid(*this) == typeid(TProStringGrid) && !OnGetDisplText && !OnGetDisplWideText && !FURLShowInText &&
           !FGrouping->ShowGroupCount() && (!P.Contains(fnIncludeHiddenRows) || NumHiddenRows() == 0);
}

TPoint TProStringGrid::FindInStore(int c1, int c2, int r1, int r2, int StartCol, int StartRow, bool Back, bool ByRow,
                                   bool Wide, const std::function<void(TPoint)> *All)
{
    const int dir = Back ? -1 : 1;
    const int firstC = Back ? c2 : c1, firstR = Back ? r2 : r1;
    // The real column of each display column of the area.
    std::vector<int> real;
    if (!FFindParams.Contains(fnIncludeHiddenColumns) && FNumHidden > 0)
        for (int c = c1; c <= c2; ++c)
            real.push_back(RealColIndex(c));
    auto realCol = [&](int c) { return real.empty() ? c : real[size_t(c - c1)]; };
    const QString empty;
    QString scratch;
    // The common search, regardless of case for a text, narrow: 7-bit texts are answered here.
    const TFindParams &p = FFindParams;
    const bool folded = !Wide && !p.Contains(fnMatchCase) && !p.Contains(fnMatchRegular) &&
                        !p.Contains(fnIgnoreHTMLTags) && SearchCache != QLatin1String("\"\"");
    const TAsciiUpperSearch upper(SearchCache);
    const bool matchStart = p.Contains(fnMatchStart), matchFull = p.Contains(fnMatchFull);
    const qsizetype searchSize = SearchCache.size();
    auto test = [&](const QString &Text) {
        if (folded)
            if (const int pos = upper.Pos(Text); pos >= 0)
                return (matchStart ? pos == 1 : pos > 0) && (!matchFull || (pos == 1 && Text.size() == searchSize));
        return TextMatches(Text, Wide);
    };
    // The text GetCellEx gives for a cell of the row, read from the row's stored texts.
    auto matches = [&](const TGridCellStore::TRowTexts &Row, int c, int r) {
        const int rc = realCol(c);
        const QString *text = &empty;
        if (Row.HasObjects && HasCellProperties(rc, r)) {
            scratch = GetCellEx(rc, r);
            text = &scratch;
        } else if (rc < Row.Count) {
            text = &Row.Texts[rc];
        } else if (Row.Beyond) {
            scratch = GetGridCell(rc, r);
            text = &scratch;
        }
        return test(*text);
    };
    auto inside = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    // The texts lie apart from their row: a text some cells ahead is asked for early, and the
    // first ones of a stretch all at once.
    constexpr int kAhead = 32;
    auto prefetch = [](const TGridCellStore::TRowTexts &Row, int c) {
        if (c >= 0 && c < Row.Count)
            Prefetch(Row.Texts[c].constData());
    };
    // The first cell from c to last (stepping by dir) of the row that matches; last + dir when
    // none does. The cells of a row without objects, in columns as stored, are tested in place.
    // Going on after a hit, the texts ahead have been asked for already.
    auto firstMatch = [&](const TGridCellStore::TRowTexts &Row, int r, int c, int last, bool GoingOn = false) {
        const int end = last + dir;
        if (!folded || !real.empty() || Row.HasObjects) {
            for (; (last - c) * dir >= 0; c += dir)
                if (matches(Row, c, r))
                    return c;
            return end;
        }
        if (!GoingOn)
            for (int k = 0; k < kAhead && (last - c - k * dir) * dir >= 0; ++k)
                prefetch(Row, c + k * dir);
        for (; (last - c) * dir >= 0; c += dir) {
            prefetch(Row, c + kAhead * dir);
            if (c >= Row.Count) {
                if (matches(Row, c, r))
                    return c;
                continue;
            }
            const QString &t = Row.Texts[c];
            const int pos = upper.Pos(t);
            if (pos >= 0 ? (matchStart ? pos == 1 : pos > 0) && (!matchFull || (pos == 1 && t.size() == searchSize))
                         : TextMatches(t, Wide))
                return c;
        }
        return end;
    };

    if (ByRow) {
        std::vector<char> ignored(size_t(c2 - c1 + 1));
        for (int c = c1; c <= c2; ++c)
            ignored[size_t(c - c1)] = IsIgnoredColumn(c);
        const int lastC = Back ? c1 : c2;
        for (int r = StartRow, c = StartCol; inside(r, r1, r2); r += dir, c = firstC) {
            TGridCellStore::TRowTexts row = StoredRowTexts(r);
            for (const int start = c; inside(c, c1, c2); c += dir) {
                c = firstMatch(row, r, c, lastC, c != start);
                if (!inside(c, c1, c2))
                    break;
                if (ignored[size_t(c - c1)])
                    continue;
                if (!All)
                    return TPoint(c, r);
                (*All)(TPoint(c, r));
                // The hook may have rewritten the row.
                row = StoredRowTexts(r);
            }
        }
        return TPoint(-1, -1);
    }

    // Column by column, but read along the rows a band of columns at a time, as the texts lie
    // in the store: the first hit in column order is, in the first band that holds one, the hit
    // in its first column, at the first row there. A hit narrows the band to the columns before
    // it. Every hit of a band, taken in column order, comes before those of the next.
    // A band that held no hit is followed by one four times as wide, up to whole rows of a wide
    // grid: long stretches of a row read far faster than short ones. Handing on every hit reads
    // whole rows at once, as no hit narrows anything.
    int width = All ? c2 - c1 + 1 : 64;
    // The start column first, from the start row on, down that column alone: a search from a hit
    // goes on below it without reading the rows above again.
    if (inside(StartCol, c1, c2))
        for (int r = StartRow; inside(r, r1, r2); r += dir)
            if (matches(StoredRowTexts(r), StartCol, r)) {
                if (!All)
                    return TPoint(StartCol, r);
                (*All)(TPoint(StartCol, r));
            }
    for (int band = StartCol + dir; inside(band, c1, c2); width = std::min(width * 4, 4096)) {
        const int bandEnd = Back ? std::max(c1, band - width + 1) : std::min(c2, band + width - 1);
        int last = bandEnd, hitCol = -1, hitRow = -1;
        for (int r = firstR; inside(r, r1, r2); r += dir) {
            TGridCellStore::TRowTexts row = StoredRowTexts(r);
            for (int c = band; (last - c) * dir >= 0; c += dir) {
                c = firstMatch(row, r, c, last, c != band);
                if ((last - c) * dir < 0)
                    break;
                if (All) {
                    (*All)(TPoint(c, r));
                    // The hook may have rewritten the row.
                    row = StoredRowTexts(r);
                    continue;
                }
                hitCol = c, hitRow = r;
                last = c - dir;
                break;
            }
            if ((last - band) * dir < 0)
                break;
        }
        if (hitCol >= 0)
            return TPoint(hitCol, hitRow);
        band = bandEnd + dir;
    }
    return TPoint(-1, -1);
}

// ---------------------------------------------------------------------------------------------
// Finding

TPoint TProStringGrid::DoFind(TPoint StartCell, const QString &s, TFindParams P, bool Wide,
                              const std::function<void(TPoint)> *All)
{
    if (Wide)
        SearchCacheWide = P.Contains(fnMatchCase) ? s : s.toUpper();
    else
        SearchCache = P.Contains(fnMatchCase) ? s : AnsiUpperCase(s);
    FFindParams = P;
    SetFindBusy(true);
    TPoint result(-1, -1);
    ExportNotification(esExportStart, -1);
    auto none = [&] {
        SetFindBusy(false);
        ExportNotification(esExportDone, -1);
        return result;
    };
    if (ColCount() == FixedCols() || ColCount() == 0 || RowCount() + NumHiddenRows() == FixedRows() || RowCount() == 0)
        return none();

    int c1, c2, r1, r2;
    if (P.Contains(fnIncludeFixed)) {
        c1 = 0, c2 = ColCount() - 1, r1 = 0, r2 = RowCount() - 1;
    } else {
        c1 = FixedCols(), c2 = ColCount() - FixedRightCols() - 1;
        r1 = FixedRows(), r2 = RowCount() - FixedFooters() - 1;
    }
    if (P.Contains(fnSelectedCells)) {
        const TGridRect sel = Selection();
        c1 = std::min(sel.Left, sel.Right), c2 = std::max(sel.Left, sel.Right);
        r1 = std::min(sel.Top, sel.Bottom), r2 = std::max(sel.Top, sel.Bottom);
    }
    if (P.Contains(fnIncludeHiddenColumns))
        c2 += NumHiddenColumns();
    if (P.Contains(fnIncludeHiddenRows))
        r2 += NumHiddenRows();
    // A single row or column narrows the area before the start is placed, so that a step past
    // its end leaves the area instead of starting it over.
    if (P.Contains(fnFindInCurrentRow))
        r1 = r2 = Row();
    else if (P.Contains(fnFindInPresetRow))
        r1 = r2 = FFindRow;
    if (P.Contains(fnFindInCurrentCol))
        c1 = c2 = Col();
    else if (P.Contains(fnFindInPresetCol))
        c1 = c2 = FFindCol;

    const bool back = P.Contains(fnBackward), byRow = P.Contains(fnDirectionLeftRight);
    const int dir = back ? -1 : 1;
    const int firstC = back ? c2 : c1, firstR = back ? r2 : r1;
    int c = firstC, r = firstR;
    if (StartCell.X != -1 || StartCell.Y != -1) {
        c = StartCell.X, r = StartCell.Y;
        if (byRow) {
            if (r < r1 || r > r2)
                r = firstR, c = firstC;
            else if ((c += dir) < c1 || c > c2)
                r += dir, c = firstC;
        } else {
            if (c < c1 || c > c2)
                c = firstC, r = firstR;
            else if ((r += dir) < r1 || r > r2)
                c += dir, r = firstR;
        }
    }

    auto hit = [&](int hc, int hr) {
        FSearchCell = TPoint(hc, hr);
        result = FSearchCell;
        ExportNotification(esExportFail, -1);
        if (!P.Contains(fnAutoGoto))
            return;
        if (P.Contains(fnIncludeHiddenRows) && NumHiddenRows() > 0 && IsHiddenRow(hr)) {
            for (int nr = FixedRows(); nr < hr; ++nr) {
                TCellGraphic *g = NodeGraphicAt(nr);
                if (!g)
                    continue;
                const int end = NodeEndRow(nr);
                if (hr < end && g->CellBoolean() && !IsHiddenRow(nr)) {
                    ExpandNode(nr);
                    break;
                }
            }
        }
        const int target = P.Contains(fnIncludeHiddenRows) ? DisplRowIndex(hr) : hr;
        const int targetCol = P.Contains(fnIncludeHiddenColumns) ? DisplColIndex(hc) : hc;
        if (FMouseActions->DisjunctRowSelect()) {
            ClearRowSelect();
            SetRowSelect(target, true);
            SetRow(target);
        } else {
            SetRow(target);
            SetCol(targetCol);
        }
    };

    if (c1 >= 0 && r1 >= 0 && SearchReadsStore(P)) {
        const TPoint p = FindInStore(c1, c2, r1, r2, c, r, back, byRow, Wide, All);
        if (p.X >= 0) {
            hit(p.X, p.Y);
            return result;
        }
    } else {
        auto test = [&](int tc, int tr) {
            if (!CellMatches(tc, tr, Wide))
                return false;
            if (!All) {
                hit(tc, tr);
                return true;
            }
            (*All)(TPoint(tc, tr));
            return false;
        };
        if (byRow) {
            for (; r >= r1 && r <= r2; r += dir, c = firstC)
                for (; c >= c1 && c <= c2; c += dir) {
                    ExportNotification(esExportNewRow, r);
                    if (!IsIgnoredColumn(c) && test(c, r))
                        return result;
                }
        } else {
            for (; c >= c1 && c <= c2; c += dir, r = firstR)
                for (; r >= r1 && r <= r2; r += dir) {
                    ExportNotification(esExportNewRow, r);
                    if (test(c, r))
                        return result;
                }
        }
    }
    return none();
}

TPoint TProStringGrid::Find(TPoint StartCell, const QString &s, TFindParams FindParams)
{
    const TPoint res = DoFind(StartCell, s, FindParams, false);
    if (res.X >= 0 && FindParams.Contains(fnAutoGoto)) {
        const int k = FFloatingFooter->Visible() ? 2 : 0;
        const int vis = VisibleRowCount();
        if (Row() > TopRow() + vis - 2 - k && vis + FixedRows() + k < RowCount())
            SetTopRow(std::min(TopRow() + k + 1, RowCount() - 1));
    }
    return res;
}

TPoint TProStringGrid::FindWide(TPoint StartCell, const QString &s, TFindParams FindParams)
{
    return DoFind(StartCell, s, FindParams, true);
}

TPoint TProStringGrid::FindFirst(const QString &s, TFindParams FindParams)
{
    FSearchCell = Find(TPoint(-1, -1), s, FindParams);
    return FSearchCell;
}

TPoint TProStringGrid::FindNext()
{
    // The cached text is already upper-cased when case does not matter; upper-casing it again
    // changes nothing.
    FSearchCell = Find(FSearchCell, SearchCache, FFindParams);
    return FSearchCell;
}

int TProStringGrid::Replace(const QString &OrigStr, const QString &NewStr, TFindParams FindParams)
{
    if (OrigStr.isEmpty())
        return 0;
    const Qt::CaseSensitivity cs = FindParams.Contains(fnMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool hiddenRows = FindParams.Contains(fnIncludeHiddenRows);
    int count = 0;
    auto replaceAt = [&](TPoint at) {
        // The stored text is rewritten: what a display hook adds must not end up in the cell.
        const int col = FindParams.Contains(fnIncludeHiddenColumns) ? at.X : RealColIndex(at.X);
        const TPoint base = hiddenRows ? TPoint(col, at.Y) : BaseCell(col, at.Y);
        QString text = hiddenRows ? GetGridCellsEx(base.X, base.Y) : GetGridCell(base.X, base.Y);
        const QString old = text;
        text.replace(OrigStr, NewStr, cs);
        // A hit found only in the displayed or tag-free text leaves the cell as it is.
        if (text == old)
            return;
        if (hiddenRows)
            SetCellsEx(base.X, base.Y, text);
        else
            SetCellEx(base.X, base.Y, text);
        if (FShowModified->Enabled())
            SetRowModified(hiddenRows ? DisplRowIndex(at.Y) : at.Y, true);
        ++count;
    };
    // Without a move to each hit, the hits are found in one pass and replaced as they come: a
    // cell's text is read before it is replaced, and never again. Nothing else sees the order of
    // the replacements; the last hit of the search is the one kept.
    if (!FindParams.Contains(fnAutoGoto) && SearchReadsStore(FindParams)) {
        const int dir = FindParams.Contains(fnBackward) ? -1 : 1;
        const bool byRow = FindParams.Contains(fnDirectionLeftRight);
        auto later = [&](TPoint a, TPoint b) {
            const int major = byRow ? a.Y - b.Y : a.X - b.X, minor = byRow ? a.X - b.X : a.Y - b.Y;
            return (major != 0 ? major : minor) * dir > 0;
        };
        TPoint last(-1, -1);
        const std::function<void(TPoint)> each = [&](TPoint at) {
            replaceAt(at);
            if (last.X < 0 || later(at, last))
                last = at;
        };
        DoFind(TPoint(-1, -1), OrigStr, FindParams, false, &each);
        if (last.X >= 0)
            FSearchCell = last;
        return count;
    }
    for (TPoint at(-1, -1);;) {
        at = Find(at, OrigStr, FindParams);
        if (at.X < 0)
            break;
        replaceAt(at);
    }
    return count;
}

int TProStringGrid::Search(const QString &s)
{
    if (RowCount() < 2)
        return -1;
    int col = FixedCols();
    const TSortSettings *ss = FSortSettings.get();
    if (ss->Show()) {
        if (ss->IndexShow())
            col = FSortIndexes->Count() > 0 ? FSortIndexes->GetSortColumns(0) : FixedCols();
        else
            col = ss->Column();
    }
    if (col < 0)
        return -1;
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (AnsiUpperCase(GetStrippedCell(col, r).left(s.size())) == s)
            return r;
    return -1;
}

void TProStringGrid::FixedEditChanged(const QString &Text)
{
    if (OnEditChange)
        OnEditChange(this, FFixedColEdit, FFixedRowEdit, Text);
}

// ---------------------------------------------------------------------------------------------
// The search footer

TFindParams TProStringGrid::FooterParams(bool Backward)
{
    TFindParams p{fnAutoGoto};
    const TSearchFooter *sf = FSearchFooter.get();
    if (Backward)
        p.Include(fnBackward);
    if (FSearchPanel->HiliteButton()->Down())
        p.Include(fnIgnoreHTMLTags);
    if (FSearchPanel->MatchCase()->Checked())
        p.Include(fnMatchCase);
    if (sf->SearchActiveColumnOnly())
        p.Include(fnFindInCurrentCol);
    if (sf->SearchMatchStart())
        p.Include(fnMatchStart);
    if (sf->SearchColumn() >= 0 && sf->SearchColumn() < ColCount()) {
        p.Include(fnFindInPresetCol);
        FFindCol = sf->SearchColumn();
    }
    return p;
}

void TProStringGrid::RemoveFooterHighlight()
{
    const int sc = FSearchFooter->SearchColumn();
    if (sc != -1)
        UnHilightInCol(false, sc);
    else
        UnHilightInGrid(false);
}

void TProStringGrid::ApplyFooterHighlight(const QString &Text, bool MatchCase)
{
    const int sc = FSearchFooter->SearchColumn();
    if (sc != -1)
        HilightInCol(false, MatchCase, sc, Text);
    else
        HilightInGrid(false, MatchCase, Text);
}

void TProStringGrid::NudgeSearchEdit()
{
    TRetEdit *e = FSearchPanel->EditControl();
    e->SetWidth(e->Width() + 1);
    e->SetWidth(e->Width() - 1);
}

void TProStringGrid::SearchEditChanged(TObject *)
{
    if (!FSearchPanel)
        return;
    TRetEdit *edit = FSearchPanel->EditControl();
    const QString text = edit->Text();
    bool defaultSearch = true;
    if (OnSearchEditChange)
        OnSearchEditChange(this, text, defaultSearch);
    if (!defaultSearch || !FSearchFooter->AutoSearch())
        return;
    const TSearchFooter *sf = FSearchFooter.get();
    TFindParams p = FooterParams(false);
    if (sf->SearchFixedCells())
        p.Include(fnIncludeFixed);
    if (sf->SearchHiddenRows())
        p.Include(fnIncludeHiddenRows);
    if (sf->SearchDirection() == sdLeftRight)
        p.Include(fnDirectionLeftRight);
    const bool hilite = FSearchPanel->HiliteButton()->Down();
    if (!text.isEmpty()) {
        if (hilite)
            RemoveFooterHighlight();
        FSearchCell = Find(TPoint(-1, -1), text, p);
        SearchFooterAction(text, FSearchCell.X, FSearchCell.Y, saFindFirst);
        if (FSearchCell.X < 0) {
            edit->SetColor(clRed);
        } else {
            edit->SetColor(clWindow);
            ScrollInView(FSearchCell.X, FSearchCell.Y);
            if (hilite || sf->AlwaysHighLight())
                ApplyFooterHighlight(text, FSearchPanel->MatchCase()->Checked());
        }
    } else {
        edit->SetColor(clWindow);
        if (hilite)
            RemoveFooterHighlight();
    }
    NudgeSearchEdit();
}

void TProStringGrid::SearchFooterFindPrev(TObject *)
{
    if (!FSearchPanel)
        return;
    const QString text = FSearchPanel->EditControl()->Text();
    if (!FSearchFooter->AutoSearch() && text != FSearchFooter->FLastSearch) {
        FSearchCell = TPoint(-1, -1);
        FSearchFooter->FLastSearch = text;
    }
    FSearchCell = Find(FSearchCell, text, FooterParams(true));
    const int k = FFloatingFooter->Visible() ? 1 : 0;
    const int vis = VisibleRowCount();
    if (Row() > TopRow() + vis - 2 - k && vis + FixedRows() + k < RowCount())
        SetTopRow(std::min(TopRow() + 2, RowCount() - 1));
    if (FSearchCell.X >= 0)
        ScrollInView(FSearchCell.X, FSearchCell.Y);
    SearchFooterAction(text, FSearchCell.X, FSearchCell.Y, saFindPrevious);
    FSearchPanel->Invalidate();
}

void TProStringGrid::SearchFooterFindNext(TObject *)
{
    if (!FSearchPanel)
        return;
    const QString text = FSearchPanel->EditControl()->Text();
    if (!FSearchFooter->AutoSearch() && text != FSearchFooter->FLastSearch) {
        FSearchCell = TPoint(-1, -1);
        FSearchFooter->FLastSearch = text;
    }
    TFindParams p = FooterParams(false);
    if (FSearchFooter->SearchDirection() == sdLeftRight)
        p.Include(fnDirectionLeftRight);
    FSearchCell = Find(FSearchCell, text, p);
    if (FSearchCell.X >= 0)
        ScrollInView(FSearchCell.X, FSearchCell.Y);
    const int k = FFloatingFooter->Visible() ? 1 : 0;
    const int vis = VisibleRowCount();
    if (Row() > TopRow() + vis - 2 - k && vis + FixedRows() + k < RowCount())
        SetTopRow(std::min(TopRow() + 2, RowCount() - 1));
    SearchFooterAction(text, FSearchCell.X, FSearchCell.Y, saFindNext);
    FSearchPanel->Invalidate();
}

void TProStringGrid::CloseSearchFooter(TObject *)
{
    if (OnSearchFooterClose)
        OnSearchFooterClose(this);
    FSearchFooter->SetVisible(false);
}

void TProStringGrid::SearchFooterHighlight(TObject *)
{
    if (!FSearchPanel)
        return;
    if (FSearchPanel->HiliteButton()->Down())
        ApplyFooterHighlight(FSearchPanel->EditControl()->Text(), FSearchPanel->MatchCase()->Checked());
    else
        RemoveFooterHighlight();
}

void TProStringGrid::SyncSearchPanel()
{
    if (IsLoading() || !FSearchPanel)
        return;
    TSearchPanel *sp = FSearchPanel;
    const TSearchFooter *sf = FSearchFooter.get();
    if ((sp->HiliteButton()->Down() && sp->Visible() && !sf->Visible()) || sf->AlwaysHighLight())
        UnHilightInGrid(false);
    sp->SetColor(sf->Color());
    sp->SetColorTo(sf->ColorTo());
    sp->Font()->Assign(sf->Font());
    sp->FindNextCaption = sf->FindNextCaption();
    sp->FindPrevCaption = sf->FindPrevCaption();
    sp->MatchCaseCaption = sf->MatchCaseCaption();
    sp->HighLightCaption = sf->HighLightCaption();
    sp->HintFindNext = sf->HintFindNext();
    sp->HintFindPrev = sf->HintFindPrev();
    sp->HintClose = sf->HintClose();
    sp->HintHighlight = sf->HintHighlight();
    sp->ForwardButton()->SetCaption(sf->FindNextCaption());
    sp->BackwardButton()->SetCaption(sf->FindPrevCaption());
    sp->HiliteButton()->SetCaption(sf->HighLightCaption());
    sp->MatchCase()->SetCaption(sf->MatchCaseCaption());
    const std::pair<TProGridButton *, QString> hints[] = {{sp->ForwardButton(), sf->HintFindNext()},
                                                          {sp->BackwardButton(), sf->HintFindPrev()},
                                                          {sp->ExitButton(), sf->HintClose()},
                                                          {sp->HiliteButton(), sf->HintHighlight()}};
    for (const auto &[b, h] : hints) {
        b->SetHint(h);
        b->SetShowHint(!h.isEmpty());
    }
    TProGridButton *three[] = {sp->ForwardButton(), sp->BackwardButton(), sp->HiliteButton()};
    for (TProGridButton *b : three) {
        switch (FControlLook->ControlStyle()) {
        case csFlat:
            b->SetFlat(true);
            break;
        case csWinXP:
        case csTheme:
            if (!sf->AutoThemeAdapt()) {
                b->SetAutoXPStyle(true);
                b->SetFlat(false);
            }
            break;
        default:
            break;
        }
        if (sf->AutoThemeAdapt()) {
            b->SetAutoThemeAdapt(true);
            b->SetFlat(true);
        }
    }
    sp->HiliteButton()->SetVisible(sf->ShowHighLight());
    sp->ExitButton()->SetVisible(sf->ShowClose());
    sp->MatchCase()->SetVisible(sf->ShowMatchCase());
    sp->MatchCase()->SetTransparent(true);
    sp->BackwardButton()->SetVisible(sf->ShowFindPrev());
    sp->ForwardButton()->SetVisible(sf->ShowFindNext());
    for (TProGridButton *b : three)
        b->SetHeight(b->Visible() ? 23 : 0);
    sp->MatchCase()->SetHeight(sf->ShowMatchCase() ? 18 : 0);
    sp->SetVisible(sf->Visible());
    sp->SetHeight(sf->Visible() ? 32 : 0);
    sp->Arrange();
    if (sf->Visible())
        ScrollLastRowAboveSearchFooter();
}

void TProStringGrid::CMDialogChar(TMessage &Message)
{
    Message.Result = 0;
    if (!FSearchFooter->Visible() || !FSearchPanel)
        return;
    const WPARAM key = Message.WParam;
    auto takes = [&](TProGridButton *b) {
        return b->Visible() && b->Enabled() && SearchCaptionAccel(key, b->Caption());
    };
    if (takes(FSearchPanel->ForwardButton()))
        SearchFooterFindNext(FSearchPanel);
    else if (takes(FSearchPanel->BackwardButton()))
        SearchFooterFindPrev(FSearchPanel);
    else if (takes(FSearchPanel->HiliteButton()))
        SearchFooterHighlight(FSearchPanel);
    else
        return;
    Message.Result = 1;
}

void TProStringGrid::WireSearchPanel()
{
    TSearchPanel *sp = FSearchPanel;
    sp->OnEditChange = [this](TObject *Sender) { SearchEditChanged(Sender); };
    sp->OnForwardClick = [this](TObject *Sender) { SearchFooterFindNext(Sender); };
    sp->OnBackwardClick = [this](TObject *Sender) { SearchFooterFindPrev(Sender); };
    sp->OnExitClick = [this](TObject *Sender) { CloseSearchFooter(Sender); };
    sp->OnHighlightClick = [this](TObject *Sender) { SearchFooterHighlight(Sender); };
    FSearchFooter->OnChange = [this](TObject *) {
        if (FWndCreated)
            SyncSearchPanel();
    };
}
