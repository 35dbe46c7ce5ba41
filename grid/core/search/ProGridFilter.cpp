// Filtering rows: which text of a row each condition matches, how conditions join, and how the
// rows that fail are hidden as one filter level and brought back; the column filter drop-down.
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"

#include <cmath>

// Each shown row is tested condition by condition: FilterText fetches the text, ItemMatches
// compares it and RowMatchesFilter joins the answers. ApplyFilter hides the failing rows together,
// and SetFilterActive or RemoveLastFilter brings them back along with the saved fixed row count.
// NarrowDown stacks such passes while text is being typed. The drop-down methods turn list entries
// into conditions through SplitFilterEntry, which knows a plain column value by the address of the
// object returned here.
TObject *TProStringGrid::FilterValueMark()
{
    // Only the address counts: being static, it stays the same for every grid and every call.
    static TObject mark;
    return &mark;
}

// ---------------------------------------------------------------------------------------------
// Matching a row

QString TProStringGrid::FilterText(const TFilterData *Item, int ARow)
{
    const int col = Item->Column();
    QString text;
    switch (Item->Data()) {
    case fcNormal:
        text = GetGridCell(col, ARow);
        break;
    case fcStripHTML:
        text = GetStrippedCell(col, ARow);
        break;
    case fcCalculated:
        GetFormulaText(col, ARow, text);
        break;
    case fcRow: {
        // The stored texts of the shown columns, one per line.
        QStringList cells;
        for (int d = 0; d < ColCount(); ++d)
            cells << GetGridCell(RealColIndex(d), ARow);
        text = cells.join(QStringLiteral("\r\n"));
        break;
    }
    default:
        text = GetCellEx(col, ARow);
        break;
    }
    // Blanks around the text never count, and the encoding mark tested next is found even behind
    // leading blanks.
    text = Trim(text);
    if (text.startsWith(QStringLiteral("|\\")))
        text = DecodeWideCellText(text);
    return text;
}

bool TProStringGrid::ItemMatches(const TFilterData *Item, int Index, const QString &Text)
{
    // A whole-row condition ignores prefix, suffix, literal mode and the case setting; an empty
    // one matches every row.
    if (Item->Data() == fcRow)
        return AnsiUpperCase(Text).contains(AnsiUpperCase(Item->Condition()));
    QString t = Text;
    const QString &prefix = Item->Prefix();
    if (!prefix.isEmpty() && t.startsWith(prefix))
        t.remove(0, prefix.size());
    const QString &suffix = Item->Suffix();
    if (!suffix.isEmpty()) {
        const qsizetype at = t.indexOf(suffix);
        if (at >= 0 && at + suffix.size() == t.size())
            t.truncate(at);
    }
    const QString &cond = Item->Condition();
    const Qt::CaseSensitivity cs = Item->CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Under flWhole an empty condition matches only an empty text, whereas the expression path
    // below lets an empty condition match everything.
    switch (Item->Literal()) {
    case flWhole:
        return Item->CaseSensitive() ? t == cond : AnsiUpperCase(t) == AnsiUpperCase(cond);
    case flPart:
        return t.contains(cond, cs);
    default:
        break;
    }
    if (cond.isEmpty())
        return true;
    // Conditions are prepared once and kept while they stay the same.
    if (size_t(Index) >= FFilterExpressions.size())
        FFilterExpressions.resize(size_t(Index) + 1);
    std::unique_ptr<TFilterExpression> &e = FFilterExpressions[size_t(Index)];
    // Index is the condition's position in the filter, so a slot may hold another condition's
    // expression after the filter changes; comparing text and case setting catches that.
    if (!e || e->Expression() != cond || e->CaseSensitive() != Item->CaseSensitive())
        e = std::make_unique<TFilterExpression>(cond, Item->CaseSensitive());
    return e->Matches(t);
}

// Conditions are joined strictly from left to right, without precedence: A, then foAND B, then
// foOR C gives (A and B) or C. The start value true lets a leading foAND work and makes an empty
// filter pass every row.
bool TProStringGrid::RowMatchesFilter(int ARow)
{
    bool result = true;
    for (int i = 0; i < FFilter->Count(); ++i) {
        const TFilterData *item = FFilter->Items(i);
        bool m = false;
        try {
            m = ItemMatches(item, i, FilterText(item, ARow));
        } catch (const Exception &) {
            // A condition that throws counts as not matched, so one bad expression does not stop
            // the whole pass.
            m = false;
        }
        switch (item->Operation()) {
        case foSHORT:
            result = m;
            break;
        case foNONE:
            result = m;
            break;
        case foAND:
            result = result && m;
            break;
        case foXOR:
            result = result != m;
            break;
        case foOR:
            result = result || m;
            break;
        }
        // A failed foSHORT condition settles the row as false and later conditions are not looked
        // at; a matched one lets them go on.
        if (item->Operation() == foSHORT && !m)
            break;
    }
    // The handler is called last, even for an empty filter, and sees the joined result.
    if (OnCustomFilter)
        OnCustomFilter(this, ARow, result);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Applying and removing levels

void TProStringGrid::ApplyFilter()
{
    FFilterFixedRows = FixedRows();
    // Footer rows are left out: with 12 rows, 1 fixed and 1 footer, rows 1 to 10 are tested and n
    // is 10, so 3 tested rows report 30 percent.
    const int first = FixedRows(), last = RowCount() - FFixedFooters - 1;
    const int n = last - first + 1;
    auto progress = [&](int count) {
        if (OnFilterProgress && n > 0)
            OnFilterProgress(this, int16_t(std::lround(double(count) / n * 100)));
    };
    TIntList list(0, 0);
    int count = 0;
    for (int r = first; r <= last; ++r) {
        // Skipped node and summary rows stay shown and are not counted, so progress may end below
        // 100.
        if (FilterNormalCellsOnly() && (IsNode(r) || IsSummary(r)))
            continue;
        // Failing rows are only collected here; hiding one during the loop would shift the display
        // row numbers still to be visited.
        if (!RowMatchesFilter(r))
            list.Add(r);
        progress(++count);
    }
    HideRowList(&list);
    progress(count);
}

void TProStringGrid::FilterRow(int ARow)
{
    // ARow is a display row but HideRow takes the stored row number. A row that matches again is
    // not brought back here.
    if (!RowMatchesFilter(ARow))
        HideRow(RealRowIndex(ARow));
}

void TProStringGrid::SetFilterActive(bool Value)
{
    // Setting the same value again only recalculates the footer, so a changed filter has to be
    // switched off and on to take effect.
    if (Value != FFilterActive) {
        FFilterActive = Value;
        if (Value) {
            // The focus is moved back into the grid before any row is hidden.
            if (Row() >= RowCount() || Col() >= ColCount())
                FocusCell(FixedCols(), FixedRows());
            TGridUpdateLock lock(this);
            ApplyFilter();
            lock.Release();
            FSelHidden = false;
        } else {
            UnHideRowList();
            // The level is gone like any other level taken off.
            if (FFilterLevel > 0)
                --FFilterLevel;
            if (FFilterFixedRows >= 0)
                SetFixedRows(FFilterFixedRows);
            if (FSelHidden)
                UnHideSelection();
        }
        SetTopRow(FixedRows());
    }
    CalcFooter(-1);
}

bool TProStringGrid::RemoveLastFilter()
{
    if (FFilterLevel <= 0)
        return false;
    UnHideRowList();
    if (FFilterFixedRows >= 0)
        SetFixedRows(FFilterFixedRows);
    if (FSelHidden)
        UnHideSelection();
    CalcFooter(-1);
    --FFilterLevel;
    return FFilterLevel > 1;
}

void TProStringGrid::RemoveAllFilters()
{
    if (FFilterLevel == 0) {
        FFilter->Clear();
        return;
    }
    // Each call lowers FFilterLevel by one, which ends the loop. The conditions in FFilter are
    // kept on this path.
    while (FFilterLevel >= 1)
        RemoveLastFilter();
}

// Typing "ab" and then "abc" adds a level, going back to "ab" takes one off, and any other change
// starts over from all rows.
void TProStringGrid::NarrowDown(const QString &ACondition, int AColumn)
{
    FFixedRowAlways = true;
    const QString last = FLastFilter;
    // The typed text is matched as it stands, anywhere in the cell and whatever its case.
    auto setFilter = [&] {
        FFilter->Clear();
        TFilterData *item = FFilter->Add();
        item->SetCondition(ACondition);
        item->SetCaseSensitive(false);
        item->SetColumn(int16_t(AColumn));
        if (AColumn == -1) {
            item->SetData(fcRow);
        } else {
            item->SetData(fcNormal);
            item->SetLiteral(flPart);
        }
    };
    if (!last.isEmpty() && ACondition.size() == last.size() + 1 && ACondition.startsWith(last)) {
        setFilter();
        // Only the rows still shown are tested, which is enough because a text containing the
        // longer condition also contains the shorter one.
        ApplyFilter();
    } else if (last.size() == ACondition.size() + 1 && !ACondition.isEmpty() && last.startsWith(ACondition)) {
        RemoveLastFilter();
    } else {
        RemoveAllFilters();
        if (!ACondition.isEmpty()) {
            setFilter();
            ApplyFilter();
        }
    }
    FLastFilter = ACondition;
}

void TProStringGrid::FilterDone()
{
    if (OnFilterDone)
        OnFilterDone(this);
}

// ---------------------------------------------------------------------------------------------
// The column filter drop-down

void TProStringGrid::SplitFilterEntry(int Index, QString &FriendlyName, QString &Condition, bool &Literal) const
{
    const QString e = FFilterList->Strings(Index);
    Literal = false;
    // A value of the column itself (marked when the list was filled) is matched exactly: its
    // "*", "?", "=" or comparison marks are text. A value holding a blank is listed as
    // "value=\"value\"".
    if (FFilterList->Objects(Index) == FilterValueMark()) {
        QString value = e;
        if (e.contains(QChar(' '))) {
            // The entry holds the value twice plus three marks: "New York" has 8 characters, its
            // entry 19, and (19 - 3) / 2 is 8. The next line confirms the form before trusting the
            // cut.
            value = e.left((e.size() - 3) / 2);
            Literal = e == value + QStringLiteral("=\"") + value + QChar('"');
        } else {
            Literal = true;
        }
        if (Literal) {
            FriendlyName = value;
            // FilterText trims cell texts, so an untrimmed value could never match exactly.
            Condition = Trim(value);
            return;
        }
    }
    // The first "=" separates name from condition: "Large=>100" gives "Large" and ">100". Without
    // one, the entry serves as both.
    const qsizetype eq = e.indexOf(QChar('='));
    FriendlyName = eq >= 0 ? e.left(eq) : e;
    Condition = eq >= 0 ? e.mid(eq + 1) : e;
}

void TProStringGrid::FilterDropDownSelect(int ItemIndex)
{
    if (CanFocus())
        SetFocus();
    if (FFilterCol >= 0 && FFilterCol < AllColCount() && ItemIndex >= 0 && ItemIndex < FDropList->Items()->Count()) {
        GetColumnFilter(FFilterCol);
        if (ItemIndex < FFilterList->Count()) {
            QString name, cond;
            bool literal = false;
            SplitFilterEntry(ItemIndex, name, cond, literal);
            if (FAutoFilterUpdate)
                SetFilterActive(false);
            // A cell value that happens to read like the clear entry is literal and still filters.
            if (!literal && cond == FilterDropDownClear())
                cond.clear();
            const QString chosen = cond;
            if (OnFilterSelect)
                OnFilterSelect(this, FFilterCol, ItemIndex, name, cond);
            // A condition the handler rewrote is an expression of its own.
            literal = literal && cond == chosen;
            // An empty literal is kept, as it selects the blank cells; an empty non-literal
            // condition removes this column's filter and leaves other columns alone.
            if (!cond.isEmpty() || literal) {
                TFilterData *item = FFilter->ColumnFilter(FFilterCol);
                item->SetCondition(cond);
                item->SetLiteral(literal ? flWhole : flNone);
            } else {
                FFilter->RemoveColumnFilter(FFilterCol);
            }
            if (FAutoFilterUpdate) {
                FFixedRowAlways = true;
                SetFilterActive(true);
                // With no row left below the fixed ones there is nothing to select.
                if (RowCount() != FixedRows() && (RowCount() != 1 || !FFixedRowAlways))
                    SetRow(FixedRows());
                FilterDone();
            }
        }
    }
    FFilterCol = -1;
}

void TProStringGrid::FilterCheckListApply()
{
    if (FFilterCol < 0 || FFilterCol >= AllColCount())
        return;
    GetColumnFilter(FFilterCol);
    if (FAutoFilterUpdate)
        SetFilterActive(false);
    // The checked entries replace the whole filter, conditions on other columns included.
    FFilter->Clear();
    bool first = true;
    // Entries pair up by index, so the shorter list sets the limit.
    const int n = std::min(FDropCheckList->Items()->Count(), FFilterList->Count());
    for (int i = 0; i < n; ++i) {
        if (!FDropCheckList->Checked(i))
            continue;
        QString name, cond;
        bool literal = false;
        SplitFilterEntry(i, name, cond, literal);
        // The emptied condition matches every row, and joined by foOR it lets all rows through
        // whatever else is checked.
        if (!literal && cond == FilterDropDownClear())
            cond.clear();
        TFilterData *item = FFilter->Add();
        item->SetCondition(cond);
        item->SetColumn(int16_t(FFilterCol));
        // The first checked entry starts the result and the others widen it: "red" and "blue" show
        // rows holding either.
        item->SetOperation(first ? foNONE : foOR);
        item->SetLiteral(literal ? flWhole : flNone);
        first = false;
    }
    SetFilterActive(true);
    FDropCheckList->Invalidate();
}
