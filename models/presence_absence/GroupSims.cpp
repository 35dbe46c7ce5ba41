/*
 * Computes a co-occurrence index for each labelled group of a presence matrix and compares it with
 * the same index after repeated shuffles. Cell texts are interned in a work grid, so a shuffle
 * only exchanges cells and a group is found through the text id of its label. The label list must
 * be built first; then Observe evaluates the unshuffled grid, Prepare sizes the arrays, Shuffle
 * and Evaluate alternate once per iteration, and Finish derives the statistics. Completed is the
 * shared write position of that loop. The last functions turn the results into table and summary
 * texts.
 */
#include "models/presence_absence/GroupSims.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/presence_absence/CoOccurrenceSims.h"
#include "workspace/TarvixHelpers.h"

#include <algorithm>
#include <cmath>

// Reduces a cell to 1 or 0: "3" and "0.5" give 1, while "0", "-2" and text that is no number give
// 0.
int32_t PresenceValue(const QString &Text)
{
    double v = 0;
    return TryStrToFloat(Text, v) && v > 0 ? 1 : 0;
}

// ---- Work grid -----------------------------------------------------------------------------

void TWorkGrid::Reset(int32_t Cols, int32_t Rows)
{
    cols_ = std::max(Cols, 0);
    rows_ = std::max(Rows, 0);
    // The cell count is multiplied as size_t, after negative sizes have been raised to zero, so
    // the product can be neither negative nor cut to 32 bits.
    ids_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), EmptyId);
    texts_.clear();
    presence_.clear();
    lookup_.clear();
    // Must follow the clearing of the tables: the empty text then takes id 0, ahead of the text of
    // any cell.
    Intern(QString());
}

// Equal texts share one id, so each distinct text is parsed for presence just once. texts_ and
// presence_ are indexed by that id and must grow together. After a Reset, the texts A, B, A get
// the ids 1, 2, 1.
int32_t TWorkGrid::Intern(const QString &Text)
{
    const auto found = lookup_.constFind(Text);
    if (found != lookup_.constEnd()) return found.value();
    const int32_t id = static_cast<int32_t>(texts_.size());
    texts_.push_back(Text);
    presence_.push_back(static_cast<uint8_t>(PresenceValue(Text)));
    lookup_.insert(Text, id);
    return id;
}

// ---- Statistics ----------------------------------------------------------------------------

void GroupStatistic(std::span<double> Values, int32_t Count, double Observed, bool Histogram, TGroupStatistic &S)
{
    // Starts from a blank result, so the early return below cannot leave histogram texts of a
    // previous run in S.
    S = TGroupStatistic{};
    S.Observed = Observed;
    Count = std::clamp<int32_t>(Count, 0, static_cast<int32_t>(Values.size()));
    MeanVariance(Count, Values, S.Mean, S.Variance);
    TailProbabilities(Values, Observed, Count, S.P1, S.P2, S.Greater, S.Equal, S.Less);
    // With no spread among the simulated values the effect size is set to 0 instead of dividing by
    // zero. Observed 5, mean 3 and variance 4 give (5 - 3) / 2 = 1.
    S.Ses = S.Variance > 0 ? (Observed - S.Mean) / std::sqrt(S.Variance) : 0.0;
    if (!Histogram || Count < 1) return;
    // Sorts the caller's array in place, so afterwards its values no longer stand in iteration
    // order. BuildHistogram takes the last index, not the count.
    QuickSortReal(Values, 0, Count - 1);
    BuildHistogram(Count - 1, Values, Observed, S.Position);
    // These calls receive no values: they put into text the histogram built just before, so no
    // other histogram may be built in between.
    HistogramToText(S.Edges, S.Counts);
    HistogramToColumns(S.Low, S.High, S.Counts);
}

// Reduces the group's matrix in two steps, first dropping empty rows into F_Mat, then empty
// columns in a copy, and computes the chosen index from what is left. Variance is set only for the
// C-score; the other indices leave it at 0.
double GroupIndexValue(const Matrix &O_Mat, Matrix &F_Mat, TInfoMat info, int32_t Index, double &Variance,
                       int32_t &Row_Pairs, std::vector<double> &Scratch)
{
    Variance = 0;
    F_Mat.SetLength(info[0], info[1]);
    F_Mat.Fill(0);
    CopyNonEmptyRows(O_Mat, F_Mat, info);
    MarginalTotals(F_Mat, info);
    const int64_t n = info[3];
    // Counted after the empty rows are gone, since only the remaining rows form pairs: 4 rows give
    // 6 pairs, 1 or 0 rows give none. The product is formed in 64 bits before it is halved.
    Row_Pairs = static_cast<int32_t>(n * (n - 1) / 2);
    // The whole-matrix indices write element 0 also when no pair is left.
    Scratch.assign(static_cast<size_t>(std::max(Row_Pairs, 1)), 0.0);
    const std::span<double> pairs(Scratch.data(), static_cast<size_t>(Row_Pairs));
    // A copy, so that F_Mat keeps its empty columns while M loses them. From here on info
    // describes M, and the totals are computed again to match it.
    Matrix M = F_Mat;
    DropEmptyColumns(M, info);
    MarginalTotals(M, info);
    double mean = 0, variance = 0;
    switch (Index) {
    case giCScore:
        CScoreUnits(M, info, pairs);
        MeanVariance(Row_Pairs, pairs, mean, Variance);
        return mean;
    // This index and the next two yield one number for the whole matrix, in element 0. The pair
    // indices further down fill one value per pair and are averaged after the switch.
    case giCheckerboards: CheckerboardCount(M, info, Scratch); return Scratch[0];
    case giCombinations: SpeciesCombinations(M, info, Scratch); return Scratch[0];
    case giVRatio: VRatio(M, info, Scratch); return Scratch[0];
    case giRelativeOverlap: PairRelativeOverlap(M, info, pairs); break;
    case giUnion: PairUnion(M, info, pairs); break;
    case giOverlap: PairSharedSites(M, info, pairs); break;
    default: return 0;
    }
    MeanVariance(Row_Pairs, pairs, mean, variance);
    return mean;
}

// ---- Labels --------------------------------------------------------------------------------

int32_t TGroupSims::GroupOf(int32_t Position) const
{
    // Looks up the label that stands at the position now, so the answer follows the labels as they
    // are shuffled. Positions count from 1. A text that was not among the labels listed gives -1.
    const int32_t id = Grouping == grRows ? Work.Id(1, Position) : Work.Id(Position, 1);
    return static_cast<size_t>(id) < groupOfId_.size() ? groupOfId_[static_cast<size_t>(id)] : -1;
}

// Numbers the groups in the order in which their labels first appear and counts their members. The
// labels B, A, B give the groups B and A with the counts 2 and 1. An empty label is treated like
// any other text and forms a group of its own.
void TGroupSims::ListLabels(bool Rows)
{
    GuildList.clear();
    groupOfId_.assign(Work.Texts().size(), -1);
    const int32_t last = Rows ? Work.RowCount() - 1 : Work.ColCount() - 1;
    std::vector<int32_t> counts;
    for (int32_t k = 1; k <= last; ++k) {
        const int32_t id = Rows ? Work.Id(1, k) : Work.Id(k, 1);
        // A reference into groupOfId_, so the assignment below records the new group number; the
        // vector is not resized inside the loop, which keeps the reference valid.
        int32_t &g = groupOfId_[static_cast<size_t>(id)];
        if (g < 0) {
            g = static_cast<int32_t>(GuildList.size());
            GuildList << Work.Texts()[static_cast<size_t>(id)];
            counts.push_back(0);
        }
        ++counts[static_cast<size_t>(g)];
    }
    GuildCounts = std::move(counts);
}

bool TGroupSims::BuildGuildList(const QString &TooFew, QString &Message)
{
    ListLabels(true);
    Favored.assign(static_cast<size_t>(std::max(Work.RowCount() - 1, 0)), 0);
    // A group of one has no pair to compare: the labels A, A, B are refused because of B.
    // GuildCount is set only after this test, so it does not describe a refused list.
    for (int32_t count : GuildCounts)
        if (count < 2) {
            Message = TooFew;
            return false;
        }
    GuildCount = static_cast<int32_t>(GuildList.size());
    // Needs the group sizes that ListLabels has just counted.
    BuildFavoredSpreads();
    return true;
}

bool TGroupSims::BuildRegionList(QString &Message)
{
    // No spread table is built for regions, which is why favored states are counted only when rows
    // are grouped.
    ListLabels(false);
    for (int32_t count : GuildCounts)
        if (count < 2) {
            Message = QStringLiteral("Each region must contain at least 2 sites.");
            return false;
        }
    GuildCount = static_cast<int32_t>(GuildList.size());
    return true;
}

// The species are dealt to the groups in turn, like cards, each group taking at most its size;
// after each card the table keeps the spread between the fullest and the emptiest group.
void TGroupSims::BuildFavoredSpreads()
{
    const int32_t steps = std::max(Work.RowCount() - 1, 0);
    const int32_t groups = static_cast<int32_t>(GuildCounts.size());
    // Entry k - 1 belongs to k species. Groups of 4 and 2 fill up as 1-0, 1-1, 2-1, 2-2, 3-2, 4-2,
    // so the table reads 1, 0, 1, 0, 1, 2.
    Favored.assign(static_cast<size_t>(steps), 0);
    if (groups == 0) return;
    std::vector<int32_t> f(static_cast<size_t>(groups), 0);
    const auto full = [&](int32_t i) { return f[static_cast<size_t>(i)] >= GuildCounts[static_cast<size_t>(i)]; };
    // Starts before the first group, because the loop moves on before it deals: the first card
    // goes to group 0.
    int32_t cursor = -1;
    for (int32_t k = 1; k <= steps; ++k) {
        ++cursor;
        while (cursor < groups && full(cursor)) ++cursor;
        if (cursor >= groups) {
            cursor = 0;
            while (cursor < groups && full(cursor)) ++cursor;
            // The sizes add up to the rows, so a group has room until the last card.
            if (cursor >= groups) break;
        }
        ++f[static_cast<size_t>(cursor)];
        const auto [lo, hi] = std::minmax_element(f.begin(), f.end());
        Favored[static_cast<size_t>(k - 1)] = *hi - *lo;
    }
}

// Adds up the presences of each column from 2 on, as column 1 holds the labels; the entry for
// column p is p - 1. A label shuffle moves only column 1 and leaves these totals as they are, so
// Observe reads them once for the whole run.
void TGroupSims::ReadFavoredMatrix()
{
    const int32_t C = Work.ColCount(), R = Work.RowCount();
    Richness.assign(static_cast<size_t>(std::max(C - 1, 0)), 0);
    for (int32_t p = 2; p < C; ++p) {
        int32_t total = 0;
        for (int32_t r = 1; r < R; ++r) total += Work.Presence(p, r);
        Richness[static_cast<size_t>(p - 1)] = total;
    }
}

// Counts the columns whose presences are spread over the groups as evenly as the dealing in
// BuildFavoredSpreads would spread them. Needs Richness and Favored to be filled beforehand.
int32_t TGroupSims::CountFavoredStates() const
{
    const int32_t C = Work.ColCount(), R = Work.RowCount();
    std::vector<int32_t> labels(static_cast<size_t>(std::max(R, 0)), -1);
    for (int32_t r = 1; r < R; ++r) labels[static_cast<size_t>(r)] = GroupOf(r);
    std::vector<int32_t> n(static_cast<size_t>(GuildCount));
    int32_t count = 0;
    for (int32_t p = 2; p < C; ++p) {
        const int32_t f = Richness[static_cast<size_t>(p - 1)];
        // Skips columns with at most one species, with all species, or with all but one. With 6
        // species R is 7, so only totals from 2 to 4 are looked at; this also keeps the index f -
        // 1 inside Favored.
        if (!(f > 1 && f < R - 2) || GuildCount == 0) continue;
        std::fill(n.begin(), n.end(), 0);
        for (int32_t r = 1; r < R; ++r) {
            const int32_t g = labels[static_cast<size_t>(r)];
            if (g >= 0 && Work.Presence(p, r)) ++n[static_cast<size_t>(g)];
        }
        const auto [lo, hi] = std::minmax_element(n.begin(), n.end());
        // With groups of 4 and 2, three species have a table spread of 1. A column with 2 and 1 of
        // them matches and is counted; one with 3 and 0 has a spread of 3 and is not.
        if (*hi - *lo == Favored[static_cast<size_t>(f - 1)]) ++count;
    }
    return count;
}

// ---- Shuffles ------------------------------------------------------------------------------

void TGroupSims::ShuffleGroupLabels(int32_t Which)
{
    const int32_t C = Work.ColCount(), R = Work.RowCount();
    if (Which == grRows) {
        if (C < 2) return;
        // Random(R - 1) gives 0 to R - 2, so the partner lies in 1 to R - 1 and the title row is
        // never touched. Labels are only exchanged, so each group keeps its size and GuildCounts
        // stays valid.
        for (int32_t r = 1; r < R; ++r) Work.Exchange(1, r, 1, 1 + Random(R - 1));
    } else {
        if (R < 2) return;
        for (int32_t c = 1; c < C; ++c) Work.Exchange(c, 1, 1 + Random(C - 1), 1);
    }
}

// Exchanges cells within each row, so row totals stay and column totals may change. Partners are
// drawn from column 2 on, which leaves the labels in place; with fewer than three columns there is
// no data cell to move.
void TGroupSims::ShuffleRowCells()
{
    const int32_t C = Work.ColCount(), R = Work.RowCount();
    if (C < 3) return;
    for (int32_t r = 1; r < R; ++r)
        for (int32_t c = 2; c < C; ++c) Work.Exchange(c, r, 2 + Random(C - 2), r);
}

// The counterpart of ShuffleRowCells: cells move within their column, so column totals stay and
// row totals may change.
void TGroupSims::ShuffleColumnCells()
{
    const int32_t C = Work.ColCount(), R = Work.RowCount();
    if (C < 3 || R < 2) return;
    for (int32_t c = 2; c < C; ++c)
        for (int32_t r = 1; r < R; ++r) Work.Exchange(c, r, c, 1 + Random(R - 1));
}

// The equiprobable case shuffles within columns and then within rows, so it keeps neither total.
// Of the other two, rzFixedSpecies keeps the column totals and rzFixedSites the row totals. Any
// other value shuffles the row labels.
void TGroupSims::Randomize(int32_t Randomization)
{
    switch (Randomization) {
    case rzEquiprobable:
        ShuffleColumnCells();
        ShuffleRowCells();
        break;
    case rzFixedSpecies: ShuffleColumnCells(); break;
    case rzFixedSites: ShuffleRowCells(); break;
    default: ShuffleGroupLabels(grRows); break;
    }
}

// ---- Group evaluation ----------------------------------------------------------------------

void TGroupSims::InitMatrices(int32_t g, TInfoMat &info)
{
    // Copies the cells of group g into O_Mat. The first index is the column, the second the row,
    // and index 0 is left for the totals. info holds the allocated columns and rows, then the used
    // ones: 10 grid columns and a group of 4 rows give 9, 5, 8, 4, because the title and label
    // columns carry no data.
    const int32_t C = Work.ColCount(), R = Work.RowCount();
    const int32_t size = g >= 0 && g < static_cast<int32_t>(GuildCounts.size()) ? GuildCounts[static_cast<size_t>(g)] : 0;
    if (Grouping == grRows)
        info = {std::max(C - 1, 1), size + 1, std::max(C - 2, 0), size};
    else
        info = {size + 1, std::max(R - 1, 1), size, std::max(R - 2, 0)};
    O_Mat.SetLength(info[0], info[1]);
    O_Mat.Fill(0);
    int32_t i = 0;
    if (Grouping == grRows) {
        // Ends as soon as the group's full size has been found, which also keeps i inside the
        // matrix.
        for (int32_t r = 1; r < R && i < size; ++r) {
            if (GroupOf(r) != g) continue;
            ++i;
            for (int32_t j = 1; j <= C - 2; ++j) O_Mat[j][i] = Work.Presence(j + 1, r);
        }
    } else {
        for (int32_t c = 1; c < C && i < size; ++c) {
            if (GroupOf(c) != g) continue;
            ++i;
            int32_t *column = O_Mat[i];
            for (int32_t j = 1; j <= R - 2; ++j) column[j] = Work.Presence(c, j + 1);
        }
    }
    // EvaluateGroup reads the grand total from element [0][0], so the totals must be in place
    // before this method returns.
    MarginalTotals(O_Mat, info);
}

// Reports through Present whether the group has any presence at all, but computes the index either
// way; whether an empty group ends the run is left to the caller.
double TGroupSims::EvaluateGroup(int32_t g, double &Variance, bool &Present)
{
    TInfoMat info{};
    InitMatrices(g, info);
    Present = O_Mat[0][0] >= 1;
    return GroupIndexValue(O_Mat, F_Mat, info, Index, Variance, Row_Pairs, scratch_);
}

// ---- Run -----------------------------------------------------------------------------------

bool TGroupRun::Observe(bool RequirePresence)
{
    ObservedFavoredStates = 0;
    // The totals must be read first, as CountFavoredStates looks them up for every column.
    if (Sims.Grouping == grRows) Sims.ReadFavoredMatrix();
    if (Sims.Grouping == grRows && FavoredStates) ObservedFavoredStates = Sims.CountFavoredStates();
    ObservedIndex.assign(static_cast<size_t>(Sims.GuildCount), 0.0);
    for (int32_t g = 0; g < Sims.GuildCount; ++g) {
        bool present = false;
        ObservedIndex[static_cast<size_t>(g)] = Sims.EvaluateGroup(g, LastVariance, present);
        if (RequirePresence && !present) return false;
    }
    // Reached only when every group was evaluated; after an early return the observed mean and
    // variance are not those of this grid.
    MeanVariance(Sims.GuildCount, ObservedIndex, ObservedMean, ObservedVariance);
    return true;
}

void TGroupRun::Prepare(int32_t N)
{
    N = std::max(N, 0);
    SimMeans.assign(static_cast<size_t>(N), 0.0);
    SimVariances.assign(static_cast<size_t>(N), 0.0);
    SimFavoredStates.assign(static_cast<size_t>(N), 0.0);
    GroupValues = Real_Matrix(N, std::max(Sims.GuildCount, 1));
    row_.assign(static_cast<size_t>(Sims.GuildCount), 0.0);
    // Shuffle and Evaluate both write at this position, so a new run has to start it at zero.
    Completed = 0;
}

void TGroupRun::Shuffle()
{
    // A negative value means a label shuffle along the grouped side; otherwise the value selects
    // one of the cell randomizations.
    if (Randomization < 0) Sims.ShuffleGroupLabels(Sims.Grouping);
    else Sims.Randomize(Randomization);
    if (Sims.Grouping == grRows && FavoredStates && Completed < static_cast<int32_t>(SimFavoredStates.size()))
        SimFavoredStates[static_cast<size_t>(Completed)] = Sims.CountFavoredStates();
}

bool TGroupRun::Evaluate(bool RequirePresence)
{
    // Refuses to go beyond the number of iterations that Prepare made room for.
    if (Completed >= static_cast<int32_t>(SimMeans.size())) return false;
    for (int32_t g = 0; g < Sims.GuildCount; ++g) {
        bool present = false;
        const double value = Sims.EvaluateGroup(g, LastVariance, present);
        // Leaves Completed unchanged, so the values already written for this iteration are not
        // counted by Finish.
        if (RequirePresence && !present) return false;
        row_[static_cast<size_t>(g)] = value;
        GroupValues[Completed][g] = value;
    }
    // One mean and one variance across the groups per iteration; these two series are what the
    // observed mean and variance are compared with.
    MeanVariance(Sims.GuildCount, row_, SimMeans[static_cast<size_t>(Completed)],
                 SimVariances[static_cast<size_t>(Completed)]);
    ++Completed;
    return true;
}

void TGroupRun::Finish()
{
    m_guildregion.assign(static_cast<size_t>(Sims.GuildCount), 0.0);
    v_guildregion.assign(static_cast<size_t>(Sims.GuildCount), 0.0);
    std::vector<double> column(static_cast<size_t>(Completed));
    for (int32_t g = 0; g < Sims.GuildCount; ++g) {
        // Gathers one group's values over all iterations, because GroupValues is stored by
        // iteration first. Only completed iterations are used.
        for (int32_t k = 0; k < Completed; ++k) column[static_cast<size_t>(k)] = GroupValues[k][g];
        MeanVariance(Completed, column, m_guildregion[static_cast<size_t>(g)], v_guildregion[static_cast<size_t>(g)]);
    }
    const bool favored = Sims.Grouping == grRows && FavoredStates;
    GroupStatistic(SimMeans, Completed, ObservedMean, true, MeanStatistic);
    GroupStatistic(SimVariances, Completed, ObservedVariance, true, VarianceStatistic);
    // Runs even when favored states were not counted, which resets the old result; the histogram
    // is then left out.
    GroupStatistic(SimFavoredStates, Completed, ObservedFavoredStates, favored, FavoredStatistic);
}

// ---- Texts ---------------------------------------------------------------------------------

std::vector<QStringList> GroupTable(const TGroupRun &Run, const QString &FirstHeader)
{
    std::vector<QStringList> t;
    t.push_back({FirstHeader, QStringLiteral("Number of Observations"), QStringLiteral("Observed Index"),
                 QStringLiteral("Mean/Simulated indices"), QStringLiteral("Var/Simulated indices")});
    const TGroupSims &s = Run.Sims;
    for (int32_t g = 0; g < s.GuildCount; ++g) {
        // Gives 0 for a vector that has no entry for the group, so the table can also be built
        // before Finish has filled the means and variances.
        const auto at = [g](const std::vector<double> &v) { return static_cast<size_t>(g) < v.size() ? v[g] : 0.0; };
        t.push_back({s.GuildList.value(g), QString::number(s.GuildCounts[static_cast<size_t>(g)]),
                     FloatToStr75(at(Run.ObservedIndex)), FloatToStr75(at(Run.m_guildregion)),
                     FloatToStr75(at(Run.v_guildregion))});
    }
    return t;
}

namespace {

// Line k of a text whose lines end with CR LF; empty past its end.
QString LineOf(const QStringList &Lines, int k) { return k < Lines.size() ? Lines[k] : QString(); }

// Puts a space after each cell, the last one included.
QString Row(const QStringList &Cells)
{
    QString line;
    for (const QString &c : Cells) line += c + QLatin1Char(' ');
    return line;
}

} // namespace

QStringList GroupSummaryLines(const TGroupSummary &S)
{
    const QString rule(46, QLatin1Char('_'));
    QStringList s;
    s << QStringLiteral("Input file = ") + S.FileName;
    s << QStringLiteral("Rows = %1; Columns = %2").arg(S.Rows).arg(S.Cols);
    s << QStringLiteral("Iterations = %1").arg(S.Iterations);
    s << QStringLiteral("Random seed = %1").arg(S.Seed);
    s << S.Settings;
    for (const auto &[title, b] : S.Blocks) {
        s << rule << QString() << title;
        s << QStringLiteral("Observed index = ") + FloatToStr75(b->Observed);
        s << QStringLiteral("Mean of simulated indices = ") + FloatToStr75(b->Mean);
        s << QStringLiteral("Variance of simulated indices = ") + FloatToStr75(b->Variance);
        s << QStringLiteral("p(observed <= expected) = ") + FloatToStr75(b->P1);
        s << QStringLiteral("p(observed >= expected) = ") + FloatToStr75(b->P2);
        s << QString();
        s << QStringLiteral("Number of times observed index < simulated indices = %1").arg(b->Less);
        s << QStringLiteral("Number of times observed index = simulated indices = %1").arg(b->Equal);
        s << QStringLiteral("Number of times observed index > simulated indices = %1").arg(b->Greater);
        s << QStringLiteral("Standardized Effect Size = ") + FloatToStr75(b->Ses);
        s << QString();
        s << QStringLiteral("Simulation frequencies:") << QStringLiteral("Histogram          # Simulations");
        const QStringList edges = b->Edges.split(QStringLiteral("\r\n"));
        const QStringList counts = b->Counts.split(QStringLiteral("\r\n"));
        // Prints fourteen lines in every case, pairing edges and counts by line number. LineOf
        // supplies an empty text where either runs short, so each block has the same length even
        // without a histogram.
        for (int k = 0; k <= 13; ++k) s << LineOf(edges, k) + QStringLiteral("  ") + LineOf(counts, k);
    }
    s << rule << QString() << S.TableTitle << QString();
    for (const QStringList &row : S.Table) s << Row(row);
    s << rule << QString() << QStringLiteral("INPUT MATRIX:") << QString();
    for (const QStringList &row : S.Input) s << Row(row);
    return s;
}
