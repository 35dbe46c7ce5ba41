/*
 * Measures text widths in one font and remembers what it learns, so that repeated texts cost
 * little. Width adds up cached character widths as long as each neighbouring pair proves additive,
 * and otherwise drops the sum and falls back to a whole layout cached by its text. The caches live
 * in TData and hold only for the font given at construction.
 */
#include "framework/graphics/TextMeasure.h"
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <array>
#include <cmath>
#include <cstdint>

struct TTextMeasure::TData
{
    explicit TData(const QFont &Font) : Metrics(Font), Exact(Font) {}

    // Widths in 64ths of a pixel, the unit the layout adds in before it rounds.
    int32_t units(const QString &Text) const { return int32_t(std::lround(Exact.horizontalAdvance(Text) * 64)); }
    int32_t advance(int C)
    {
        // -1 marks a character not measured yet. C is an offset from kFirst and must lie within 0
        // to kCount - 1.
        if (Advance[C] < 0)
            Advance[C] = units(QString(QChar(kFirst + C)));
        return Advance[C];
    }
    bool plainPair(int A, int B)
    {
        // Row A, column B of a square table: -1 not tried, 0 the widths do not add up, 1 they do.
        int8_t &known = PlainPair[A * kCount + B];
        if (known < 0) {
            const QChar pair[2] = {QChar(kFirst + A), QChar(kFirst + B)};
            known = units(QString(pair, 2)) == advance(A) + advance(B) ? 1 : 0;
        }
        return known == 1;
    }

    static constexpr int kFirst = 0x20, kCount = 0x7f - kFirst;
    QFontMetrics Metrics;
    QFontMetricsF Exact;
    std::array<int32_t, kCount> Advance = filled<int32_t, kCount>(-1);
    std::array<int8_t, kCount * kCount> PlainPair = filled<int8_t, kCount * kCount>(-1);
    QHash<QString, int> Whole;

private:
    template <typename T, size_t N>
    static std::array<T, N> filled(T v)
    {
        std::array<T, N> a;
        a.fill(v);
        return a;
    }
};

TTextMeasure::TTextMeasure(const TFont *Font) : d_(std::make_unique<TData>(Font->ToQFont())) {}

TTextMeasure::~TTextMeasure() = default;

int TTextMeasure::Width(const QString &Text)
{
    TData &d = *d_;
    // Summed in 64ths so that rounding happens once: 7.5 pixels is 480, and (480 + 32) >> 6 gives
    // 8.
    int64_t sum = 0;
    int previous = -1;
    bool plain = true;
    for (const QChar ch : Text) {
        const int c = ch.unicode() - TData::kFirst;
        if (c < 0 || c >= TData::kCount || (previous >= 0 && !d.plainPair(previous, c))) {
            plain = false;
            break;
        }
        sum += d.advance(c);
        previous = c;
    }
    // Rounded as the layout rounds its sum.
    if (plain)
        return int((sum + 32) >> 6);
    const auto known = d.Whole.constFind(Text);
    if (known != d.Whole.constEnd())
        return *known;
    const int w = d.Metrics.horizontalAdvance(Text);
    d.Whole.insert(Text, w);
    return w;
}
