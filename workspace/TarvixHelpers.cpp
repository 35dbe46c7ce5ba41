/*
 * Turns arrays of simulated values into summary statistics, tail probabilities and a 12-bin
 * histogram, and maintains the totals of site-by-species matrices. Real and integer entry points
 * share templates in the unnamed namespace, which clamp counts and indexes to the data they get.
 * Building a histogram overwrites two global arrays, and the text routines read those arrays, so
 * the text has to be taken before the next build. The matrix routines index cells as
 * M[site][species] from 1 and keep totals at index 0; those that drop or count empty rows and
 * columns read these totals, so the margins must be current first.
 */
#include "workspace/TarvixHelpers.h"

#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/FloatFixed.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Bin i lies between edges i and i + 1, hence 13 edges for 12 counts. HistogramOf rewrites both
// arrays completely, even for an empty input.
std::array<double, 13> HistogramEdges{};
std::array<int32_t, 12> HistogramCounts{};

namespace {

const double DegToRad = 0.017453292519943295769;
const double RadToDeg = 57.295779513082320877;
const QString CRLF = QStringLiteral("\r\n");

// Number of leading elements a routine may read: callers pass counts, never more than exist.
template <typename T>
size_t Used(int32_t count, std::span<T> a)
{
    // The sign is tested before the cast: a negative count turned into size_t would be huge, and
    // the minimum would then select the whole array.
    return count <= 0 ? 0 : std::min(static_cast<size_t>(count), a.size());
}

// Takes two passes, because the squared deviations need the finished mean. Gives the raw sum of
// squares, leaving the divisor to the caller; both results are 0 for an empty input. Integers are
// summed as double, so a long list cannot overflow their type.
template <typename T>
void MeanAndSS(std::span<const T> values, double &mean, double &ss)
{
    double sum = 0;
    for (T v : values) sum += v;
    mean = values.empty() ? 0 : sum / static_cast<double>(values.size());
    ss = 0;
    for (T v : values) ss += (v - mean) * (v - mean);
}

// The counts describe the observed value, not the simulated one: Greater counts simulated values
// that the observed one exceeds. With observed 5 against 3, 5, 8, 9, Greater is 1, Equal 1 and
// Less 2, so P1 = 2/4 and P2 = 3/4. Equality is tested first, since a value within the tolerance
// would otherwise be counted as smaller or larger.
template <typename T, typename Same>
void TailOf(std::span<const T> a, double observed, int32_t iterations, Same same, double &P1, double &P2,
            int32_t &Greater, int32_t &Equal, int32_t &Less)
{
    Greater = Equal = Less = 0;
    for (T s : a.first(Used(iterations, a))) {
        if (same(observed, s))
            ++Equal;
        else if (observed < s)
            ++Less;
        else if (observed > s)
            ++Greater;
    }
    if (iterations < 1) return;
    P1 = static_cast<double>(Greater + Equal) / iterations;
    P2 = static_cast<double>(Less + Equal) / iterations;
}

// Only the iterations variant requires the lowest edge for bin 0; the others put anything
// below edge 1 there.
enum class TBinZero { BelowEdge1, FromEdge0 };

// Spreads the range of the values over 12 equal bins. Values 0 to 24 give a width of 2 and edges
// 0, 2, ... 24: a value of 5 falls in bin 2 (4 <= 5 < 6), and an observed 5 gets position 3, the
// line of that bin. Bins include their lower edge while positions include their upper one, so an
// observed 4 gets position 2 although a value of 4 is counted in bin 2.
template <typename T>
void HistogramOf(std::span<const T> values, TBinZero binZero, double observed, QString &PositionText)
{
    double lo = 0, hi = 0;
    if (!values.empty()) {
        // Only the two ends are looked at, so the values must already be sorted; either direction
        // works.
        lo = std::min<double>(values.front(), values.back());
        hi = std::max<double>(values.front(), values.back());
    }
    // Repeated addition, so the top edge may differ from the maximum by rounding.
    const double width = (hi - lo) / 12;
    auto &e = HistogramEdges;
    e[0] = lo;
    for (int i = 1; i <= 12; ++i) e[i] = e[i - 1] + width;

    HistogramCounts.fill(0);
    for (T raw : values) {
        const double v = raw;
        // The last bin is the default because the maximum equals the top edge and lies in no
        // half-open interval. It also takes everything when all values are equal: the width is
        // then 0 and no test below can succeed.
        int bin = 11;
        if (binZero == TBinZero::BelowEdge1 ? v < e[1] : (e[0] <= v && v < e[1])) {
            bin = 0;
        } else {
            for (int k = 1; k <= 10; ++k)
                if (e[k] <= v && v < e[k + 1]) {
                    bin = k;
                    break;
                }
        }
        ++HistogramCounts[bin];
    }

    // Stays 13 when the observed value is above the top edge; 0 means it is below the lowest edge.
    int position = 13;
    if (observed < e[0])
        position = 0;
    else if (observed <= e[1])
        position = 1;
    else
        for (int k = 2; k <= 12; ++k)
            if (observed <= e[k]) {
                position = k;
                break;
            }
    PositionText = CRLF.repeated(position);
}

template <typename T>
std::span<const T> UpToLast(int32_t last, std::span<const T> a)
{
    return a.first(Used(last < 0 ? 0 : last + 1, a));
}

// Ascending; NaN is moved behind the numbers first, since with NaN a plain "<" is not a strict
// weak order and the sort could run off the array.
template <typename It>
void SortAscending(It first, It last)
{
    // After the partition, last marks the end of the numbers, so the NaNs stay behind the sorted
    // part in no particular order.
    if constexpr (std::is_floating_point_v<std::iter_value_t<It>>)
        last = std::partition(first, last, [](auto v) { return !std::isnan(v); });
    std::sort(first, last);
}

// Low and High are both inclusive and are clamped to the array. The 64-bit bounds keep the size
// and the + 1 from overflowing.
template <typename T>
void SortRange(std::span<T> a, int32_t low, int32_t high)
{
    if (a.empty()) return;
    const int64_t lo = std::max<int64_t>(low, 0);
    const int64_t hi = std::min<int64_t>(high, static_cast<int64_t>(a.size()) - 1);
    if (lo >= hi) return;
    SortAscending(a.begin() + lo, a.begin() + hi + 1);
}

// Writes site totals to M[c][0], species totals to M[0][r] and the grand total to M[0][0]. Site 1
// holding 1, 2 and site 2 holding 3, 4 give site totals 3 and 7, species totals 4 and 6, and a
// grand total of 10. The limits are one below the matrix sizes because index 0 is taken by the
// totals.
template <typename T>
void Margins(TMatrixOf<T> &M, int32_t cols, int32_t rows)
{
    cols = std::min(cols, M.Cols() - 1);
    rows = std::min(rows, M.Rows() - 1);
    if (cols < 1 || rows < 1) return;
    // Wider accumulator for the integer matrix; the total is stored back in the matrix's type.
    using Sum = std::conditional_t<std::is_integral_v<T>, int64_t, double>;
    // Walk the column-major store column by column; each row total still adds its cells in
    // column order, so real totals round exactly as a row-by-row walk would.
    std::vector<Sum> rowSums(static_cast<size_t>(rows) + 1, Sum(0));
    Sum grand = 0;
    for (int32_t c = 1; c <= cols; ++c) {
        const T *col = M[c];
        Sum s = 0;
        for (int32_t r = 1; r <= rows; ++r) {
            s += col[r];
            rowSums[static_cast<size_t>(r)] += col[r];
        }
        M[c][0] = static_cast<T>(s);
        // Adds the total as stored, after conversion to T, so the grand total is built from the
        // site margins a reader will find in the matrix.
        grand += M[c][0];
    }
    for (int32_t r = 1; r <= rows; ++r) M[0][r] = static_cast<T>(rowSums[static_cast<size_t>(r)]);
    M[0][0] = static_cast<T>(grand);
}

// The list callers convert before they assign a result, so a line that fails to convert leaves
// their outputs as they were.
std::vector<double> Numbers(const TStrings &list)
{
    std::vector<double> v;
    v.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i) v.push_back(StrToFloat(list.Strings(i)));
    return v;
}

} // namespace

// Sample variance, with n - 1 as divisor: 2, 4, 6 have mean 4, a sum of squares of 8 and variance
// 4. A result of at most 1e-17 is taken as rounding residue and set to 0, which also makes
// RealResultBlock report an effect size of 0 instead of dividing by a tiny deviation.
void MeanVariance(int32_t Count, std::span<const double> A, double &Mean, double &Variance)
{
    const auto values = A.first(Used(Count, A));
    double ss;
    MeanAndSS(values, Mean, ss);
    Variance = 0;
    if (ss == 0 || values.size() < 2) return;
    const double q = ss / static_cast<double>(values.size() - 1);
    Variance = std::fabs(q) <= 1e-17 ? 0 : q;
}

void MeanVarianceInt(int32_t Count, std::span<const int32_t> A, double &Mean, double &Variance)
{
    const auto values = A.first(Used(Count, A));
    double ss;
    MeanAndSS(values, Mean, ss);
    Variance = values.size() < 2 ? 0 : ss / static_cast<double>(values.size() - 1);
}

void MeanVarianceList(const TStrings &List, double &Mean, double &Variance)
{
    const auto values = Numbers(List);
    double ss;
    MeanAndSS(std::span<const double>(values), Mean, ss);
    // No rounding tolerance here, unlike MeanVariance.
    Variance = ss == 0 || values.size() < 2 ? 0 : ss / static_cast<double>(values.size() - 1);
}

namespace {

// The sums of the sines and the cosines of angles in degrees.
std::pair<double, double> SineCosineSums(std::span<const double> Angles)
{
    double S = 0, C = 0;
    for (double a : Angles) {
        S += std::sin(a * DegToRad);
        C += std::cos(a * DegToRad);
    }
    return {S, C};
}

}  // namespace

double MeanResultantLength(std::span<const double> A)
{
    if (A.empty()) return 0;
    const auto [S, C] = SineCosineSums(A);
    return std::sqrt(S * S + C * C) / static_cast<double>(A.size());
}

// Adds the angles as unit vectors and takes the direction of the sum. For 350 and 10 degrees the
// sines cancel and the cosines add to about 1.97, so the mean is 0 degrees, where plain averaging
// would give 180, and the variance is 1 - 1.97 / 2, about 0.015.
void CircularMeanVariance(int32_t Count, std::span<const double> A, double &Mean, double &Variance)
{
    const auto angles = A.first(Used(Count, A));
    Mean = 0;
    Variance = 0;
    if (angles.empty()) return;
    const auto [S, C] = SineCosineSums(angles);
    const double R = std::sqrt(S * S + C * C);
    // The whole circle: a mean between 180 and 360 degrees is possible.
    if (R > 0) {
        // atan2 gives -180 to 180 degrees; a direction of 270 comes back as -90 and is shifted by
        // a full turn below.
        double m = std::atan2(S, C) * RadToDeg;
        if (m < 0) m += 360;
        // A sine sum a rounding error below 0 gives 360 here, which is 0 degrees.
        if (m >= 360) m = 0;
        Mean = m;
    }
    Variance = 1 - R / static_cast<double>(angles.size());
}

// The absolute test serves values near 0, where the relative tolerance shrinks to nothing. At 1000
// the relative one allows a difference of 1e-10. Symmetric in A and B; a NaN equals nothing.
bool SameStatistic(double A, double B)
{
    const double d = std::fabs(A - B);
    return d <= 1e-15 || d <= SameStatisticTolerance * std::max(std::fabs(A), std::fabs(B));
}

void TailProbabilities(std::span<const double> A, double Observed, int32_t Iterations, double &P1, double &P2,
                       int32_t &Greater, int32_t &Equal, int32_t &Less)
{
    TailOf(A, Observed, Iterations, SameStatistic, P1, P2, Greater, Equal, Less);
}

void TailProbabilitiesInt(std::span<const int32_t> A, double Observed, int32_t Iterations, double &P1, double &P2,
                          int32_t &Greater, int32_t &Equal, int32_t &Less)
{
    // Integers carry no rounding error, so they are compared exactly; an observed 2.5 can never
    // count as equal.
    TailOf(A, Observed, Iterations, [](double x, int32_t s) { return x == s; }, P1, P2, Greater, Equal, Less);
}

void TailProbabilitiesList(const TStrings &List, double Observed, double &P1, double &P2, int32_t &Greater,
                           int32_t &Equal, int32_t &Less)
{
    const auto values = Numbers(List);
    TailProbabilities(values, Observed, static_cast<int32_t>(values.size()), P1, P2, Greater, Equal, Less);
}

void BuildHistogram(int32_t Last, std::span<const double> A, double Observed, QString &PositionText)
{
    HistogramOf(UpToLast(Last, A), TBinZero::BelowEdge1, Observed, PositionText);
}

void BuildHistogramInt(int32_t Last, std::span<const int32_t> A, double Observed, QString &PositionText)
{
    HistogramOf(UpToLast(Last, A), TBinZero::BelowEdge1, Observed, PositionText);
}

// Takes a number of values, where BuildHistogram and BuildHistogramInt take the index of the last
// one.
void BuildHistogramIterations(std::span<const double> A, int32_t Iterations, double Observed, QString &PositionText)
{
    HistogramOf(A.first(Used(Iterations, A)), TBinZero::FromEdge0, Observed, PositionText);
}

QString FloatToStr75(double Value)
{
    // Five decimals would show a small value as 0.00000 or with a digit or two: below 1e-4 it
    // takes the exponent form a value too large for 7 digits takes ("1.35E-5" as "9.334434E7").
    if (Value != 0 && std::fabs(Value) < 1e-4) {
        TFloatRec r;
        // Rounds to 7 digits before deciding. 1e-4 has Exponent -3, so anything lower is still
        // below 1e-4 after rounding; 9.9999999E-5 rounds up to 1e-4 and goes on to the fixed
        // format.
        FloatToDecimal(r, Value, 7, 9999);
        // A value that rounds up to 1e-4 reads as one of ordinary size.
        if (!r.Digits.isEmpty() && r.Exponent < -3) return FloatToStrF(Value, ffGeneral, 7, 0);
    }
    return FloatToStrFixed(Value, 7, 5);
}

QString FloatToStr75Full(double Value)
{
    constexpr int Precision = 7, Decimals = 5, MostDecimals = 18;
    TFloatRec r;
    FloatToDecimal(r, Value, Precision, 9999);
    // Exponent is the count of integer digits; Digits holds no trailing zero.
    const int needed = static_cast<int>(r.Digits.size()) - r.Exponent;
    if (r.Nan || r.Inf || r.Digits.isEmpty() || r.Exponent >= 1 || needed <= Decimals)
        return FloatToStrFixed(Value, Precision, Decimals);
    // Leading zeros after the point are added to the 7 digits. 2e-09 has Digits "2" and Exponent
    // -8, so it needs 9 decimals and is written with 7 + 8 = 15; 2e-20 would take 26 and gets the
    // exponent form.
    const int decimals = Precision - r.Exponent;
    if (decimals <= MostDecimals)
        return FloatToStrFixed(Value, Precision, decimals);
    return FloatToStrF(Value, ffExponent, Precision, 2);
}

// Val reports in code the 1-based position where reading stopped, 0 for success. "12a" stops at 3,
// the character there is no digit, and the 2 characters before it are read again as 12.
double LeadingReal(const QString &S)
{
    double v = 0;
    int code = 0;
    Val(S, v, code);
    if (code == 0) return v;
    // A digit where reading stopped means the number itself went out of range ("1e400" stops
    // after "1e40"): that is no number, not a shorter one.
    if (code <= S.size() && S[code - 1].unicode() >= '0' && S[code - 1].unicode() <= '9') return 0.0;
    double part = 0;
    Val(S.left(code - 1), part, code);
    return code == 0 ? part : 0.0;
}

// The opening line break puts bin i after i + 1 breaks, the same count PositionText uses. Position
// 0 therefore falls on the blank line above the bins and 13 on the line below the last.
void HistogramToText(QString &Ranges, QString &Counts)
{
    Ranges = CRLF;
    Counts = CRLF;
    for (int i = 0; i < 12; ++i) {
        Ranges += FloatToStr75(HistogramEdges[i]) + ' ' + FloatToStr75(HistogramEdges[i + 1]) + CRLF;
        Counts += IntToStr(HistogramCounts[i]) + CRLF;
    }
}

void HistogramToColumns(QString &Lower, QString &Upper, QString &Counts)
{
    Lower = CRLF;
    Upper = CRLF;
    Counts = CRLF;
    for (int i = 0; i < 12; ++i) {
        Lower += FloatToStr75(HistogramEdges[i]) + CRLF;
        Upper += FloatToStr75(HistogramEdges[i + 1]) + CRLF;
        Counts += IntToStr(HistogramCounts[i]) + CRLF;
    }
}

void QuickSortReal(std::span<double> A, int32_t Low, int32_t High) { SortRange(A, Low, High); }

void QuickSortInt(std::span<int32_t> A, int32_t Low, int32_t High) { SortRange(A, Low, High); }

void MedianReal(std::span<double> A, double &Median)
{
    if (A.empty()) return;
    SortAscending(A.begin(), A.end());
    const size_t n = A.size();
    // With an even count the two middle values are averaged: 7, 1, 5, 3 sort to 1, 3, 5, 7 and
    // give 4.
    Median = n % 2 ? A[n / 2] : (A[n / 2 - 1] + A[n / 2]) / 2;
}

void MedianList(const TStrings &List, double &Median)
{
    auto values = Numbers(List);
    MedianReal(values, Median);
}

// Starts from A[0] whatever Count is, so a Count of 0 or less gives the first element; an empty
// array leaves Minimum untouched. MaxReal follows the same rules.
void MinReal(int32_t Count, std::span<const double> A, double &Minimum)
{
    if (A.empty()) return;
    Minimum = A[0];
    for (double v : A.first(Used(Count, A)))
        if (v < Minimum) Minimum = v;
}

void MaxReal(int32_t Count, std::span<const double> A, double &Maximum)
{
    if (A.empty()) return;
    Maximum = A[0];
    for (double v : A.first(Used(Count, A)))
        if (v > Maximum) Maximum = v;
}

// Least-squares line and correlation. Count should equal the length of both arrays, since the
// plain sums and means run over the whole arrays and the products only over the first Count pairs.
// For X 1, 2, 3 and Y 2, 4, 6 the sum of products is 28, less 6 * 12 / 3 = 24 leaves 4; divided by
// SSx = 2 this gives slope 2, intercept 0 and R = 4 / sqrt(8 * 2) = 1.
void LinearRegression(std::span<const double> X, std::span<const double> Y, int32_t Count, double &Slope,
                      double &Intercept, double &R)
{
    double Sx = 0, Sy = 0;
    for (double x : X) Sx += x;
    for (double y : Y) Sy += y;
    const double meanX = X.empty() ? 0 : Sx / static_cast<double>(X.size());
    const double meanY = Y.empty() ? 0 : Sy / static_cast<double>(Y.size());
    const size_t n = std::min(Used(Count, X), Y.size());
    double Sxy = 0, SSx = 0, SSy = 0;
    for (size_t i = 0; i < n; ++i) {
        Sxy += X[i] * Y[i];
        SSx += (X[i] - meanX) * (X[i] - meanX);
        SSy += (Y[i] - meanY) * (Y[i] - meanY);
    }
    const double sxy = Count <= 0 ? 0 : Sxy - Sx * Sy / Count;
    // When all x are equal the slope is 0 and the intercept becomes the mean of Y. R is likewise 0
    // when either variable does not vary.
    Slope = SSx <= 0 ? 0 : sxy / SSx;
    Intercept = meanY - Slope * meanX;
    R = SSy * SSx <= 0 ? 0 : sxy / std::sqrt(SSy * SSx);
}

// The slope of LinearRegression, every sum taken in the same order, without the sums that only r
// and the intercept need: the macroecology statistics take it once per iteration.
void RegressionSlope(std::span<const double> X, std::span<const double> Y, int32_t Count, double &Slope)
{
    double Sx = 0, Sy = 0;
    if (X.size() == Y.size()) {
        for (size_t i = 0; i < X.size(); ++i) {
            Sx += X[i];
            Sy += Y[i];
        }
    } else {
        for (double x : X) Sx += x;
        for (double y : Y) Sy += y;
    }
    const double meanX = X.empty() ? 0 : Sx / static_cast<double>(X.size());
    const size_t n = std::min(Used(Count, X), Y.size());
    double Sxy = 0, SSx = 0;
    for (size_t i = 0; i < n; ++i) {
        Sxy += X[i] * Y[i];
        SSx += (X[i] - meanX) * (X[i] - meanX);
    }
    Slope = SlopeFromSums(Sx, Sy, Sxy, SSx, Count);
}

// Sxy must come in uncentred, because the correction by Sx * Sy / Count is made here, while SSx
// must already be taken around the mean of x.
double SlopeFromSums(double Sx, double Sy, double Sxy, double SSx, int32_t Count)
{
    const double sxy = Count <= 0 ? 0 : Sxy - Sx * Sy / Count;
    return SSx <= 0 ? 0 : sxy / SSx;
}

void MarginalTotalsSized(Matrix &M, int32_t Cols, int32_t Rows) { Margins(M, Cols, Rows); }

// info_Mat[2] is the number of sites and info_Mat[3] the number of species in use.
void MarginalTotals(Matrix &M, const TInfoMat &info_Mat) { Margins(M, info_Mat[2], info_Mat[3]); }

void RealMarginalTotals(Real_Matrix &M, int32_t Cols, int32_t Rows) { Margins(M, Cols, Rows); }

// Selects by the species totals in Source[0], so the margins of Source must be up to date. Species
// totals 3, 0, 5, 0 send rows 1 and 3 to rows 1 and 2 of Dest and set info_Mat[3] to 2. Totals are
// not copied and later rows of Dest keep their old contents, so the margins of Dest have to be
// computed again.
void CopyNonEmptyRows(const Matrix &Source, Matrix &Dest, TInfoMat &info_Mat)
{
    const int32_t rows = std::min(info_Mat[3], Source.Rows() - 1);
    const int32_t cols = std::min({info_Mat[2], Source.Cols() - 1, Dest.Cols() - 1});
    // Rows that do not fit the destination are not copied.
    const int32_t room = std::max(Dest.Rows() - 1, 0);
    // Runs once per simulated matrix: the row list keeps its space between calls.
    thread_local std::vector<int32_t> kept;
    // The vector outlives the call, so rows listed for the previous matrix must be removed first.
    kept.clear();
    for (int32_t r = 1; r <= rows && static_cast<int32_t>(kept.size()) < room; ++r)
        if (Source[0][r] > 0) kept.push_back(r);
    // Column by column, following the store's layout.
    for (int32_t c = 1; c <= cols; ++c) {
        const int32_t *src = Source[c];
        int32_t *dst = Dest[c];
        for (size_t k = 0; k < kept.size(); ++k) dst[k + 1] = src[kept[k]];
    }
    info_Mat[3] = static_cast<int32_t>(kept.size());
}

void DropEmptyColumns(Matrix &M, TInfoMat &info_Mat)
{
    // Sized from info_Mat[0] and info_Mat[1], not from the counts in use. M takes over this size
    // at the end, and its totals need a new margin pass before anything reads them.
    Matrix kept(info_Mat[0], info_Mat[1]);
    const int32_t cols = std::min(info_Mat[2], M.Cols() - 1);
    const int32_t rows = std::min({info_Mat[3], M.Rows() - 1, kept.Rows() - 1});
    const int32_t room = std::max(kept.Cols() - 1, 0);
    int32_t k = 0;
    for (int32_t c = 1; c <= cols && k < room; ++c) {
        if (M[c][0] <= 0) continue;
        ++k;
        // Starts at index 1, past the site total at index 0.
        if (rows > 0) std::copy(M[c] + 1, M[c] + rows + 1, kept[k] + 1);
    }
    info_Mat[2] = k;
    M = std::move(kept);
}

// Relies on the species totals in M[0], so the margins must have been computed; an empty matrix
// has no column 0 to read.
int32_t CountNonZeroRows(const Matrix &M, int32_t Rows)
{
    if (M.Empty()) return 0;
    int32_t n = 0;
    for (int32_t r = 1; r <= std::min(Rows, M.Rows() - 1); ++r)
        if (M[0][r] > 0) ++n;
    return n;
}

// Copies the length of the shorter array; further elements of Dest are unchanged.
void CopyIntArray(std::span<const int32_t> Source, std::span<int32_t> Dest)
{
    std::copy_n(Source.begin(), std::min(Source.size(), Dest.size()), Dest.begin());
}

// The order of steps matters: the values are sorted before BuildHistogram, which takes its range
// from the first and last one, and the texts are made right after it, before another build
// replaces the global histogram. Only the first N elements are reordered. N below 1 returns a
// block of zeros and empty texts and leaves Sims as it was.
TResultBlock RealResultBlock(std::span<double> Sims, int32_t N, double Observed)
{
    TResultBlock b;
    if (N < 1) return b;
    MeanVariance(N, Sims, b.Mean, b.Variance);
    TailProbabilities(Sims, Observed, N, b.P1, b.P2, b.Greater, b.Equal, b.Less);
    // Distance from the simulated mean in standard deviations: observed 10 against mean 6 and
    // variance 4 gives 2. The test avoids dividing by 0 when all simulated values agree.
    b.Ses = b.Variance > 0 ? (Observed - b.Mean) / std::sqrt(b.Variance) : 0.0;
    QuickSortReal(Sims, 0, N - 1);
    BuildHistogram(N - 1, Sims, Observed, b.Position);
    HistogramToText(b.Edges, b.Counts);
    return b;
}

// Same steps and order as RealResultBlock, but equality is exact and the variance has no rounding
// threshold.
TResultBlock IntResultBlock(std::span<int32_t> Sims, int32_t N, double Observed)
{
    TResultBlock b;
    if (N < 1) return b;
    MeanVarianceInt(N, Sims, b.Mean, b.Variance);
    TailProbabilitiesInt(Sims, Observed, N, b.P1, b.P2, b.Greater, b.Equal, b.Less);
    b.Ses = b.Variance > 0 ? (Observed - b.Mean) / std::sqrt(b.Variance) : 0.0;
    QuickSortInt(Sims, 0, N - 1);
    BuildHistogramInt(N - 1, Sims, Observed, b.Position);
    HistogramToText(b.Edges, b.Counts);
    return b;
}

// The counts come here as Less, Equal, Greater, the reverse of the TailProbabilities parameters.
// All are int32_t references, so the compiler will not notice a swapped pair.
void UnpackResultBlock(const TResultBlock &B, double &Mean, double &Variance, double &P1, double &P2, int32_t &Less,
                       int32_t &Equal, int32_t &Greater, double &Ses, QString &Position, QString &Edges,
                       QString &Counts)
{
    Mean = B.Mean;
    Variance = B.Variance;
    P1 = B.P1;
    P2 = B.P2;
    Less = B.Less;
    Equal = B.Equal;
    Greater = B.Greater;
    Ses = B.Ses;
    Position = B.Position;
    Edges = B.Edges;
    Counts = B.Counts;
}
