/*
 * Gives a histogram's memos their accessible names. The overloads differ in whether the bin edges
 * stand in two memos or share one, and both give the counts the same text.
 */
#include "workspace/HistogramColumns.h"
#include "framework/controls/Accessibility.h"
#include "framework/controls/StdCtrls.h"
#include <QString>

namespace {

const QString kCounts = QStringLiteral("Histogram, # simulations");

} // namespace

void NameHistogramColumns(TMemo *Low, TMemo *High, TMemo *Counts)
{
    SetAccessibleName(Low, QStringLiteral("Histogram, low edges"));
    SetAccessibleName(High, QStringLiteral("Histogram, high edges"));
    SetAccessibleName(Counts, kCounts);
}

void NameHistogramColumns(TMemo *Bins, TMemo *Counts)
{
    SetAccessibleName(Bins, QStringLiteral("Histogram, bins"));
    SetAccessibleName(Counts, kCounts);
}
