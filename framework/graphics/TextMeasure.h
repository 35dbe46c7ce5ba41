#pragma once
// Measuring many texts in one font.
#include "framework/graphics/Graphics.h"
#include <QString>
#include <memory>

// Widths of many texts in one font, each the width TCanvas::TextWidth gives on a canvas that is
// not painting. A text of printable ASCII whose every two neighbouring characters the font lays
// out as the two apart (no kerning, no joining; each pair is laid out once to see) is the sum of
// its characters' widths; any other text is laid out whole, once.
class TTextMeasure
{
public:
    explicit TTextMeasure(const TFont *Font);
    ~TTextMeasure();
    TTextMeasure(const TTextMeasure &) = delete;
    TTextMeasure &operator=(const TTextMeasure &) = delete;
    int Width(const QString &Text);

private:
    struct TData;
    std::unique_ptr<TData> d_;
};
