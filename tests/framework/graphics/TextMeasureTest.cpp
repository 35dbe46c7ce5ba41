#include "framework/graphics/Graphics.h"
#include "framework/graphics/TextMeasure.h"
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every text as the canvas measures it, in a few fonts: the ones the font kerns ("AV", "To",
// "F."), numbers and names as tables hold them, and texts outside printable ASCII.
void ExpectCanvasWidths(const TFont &Font, const QStringList &Texts)
{
    TCanvas canvas;
    canvas.Font()->Assign(const_cast<TFont *>(&Font));
    TTextMeasure measure(canvas.Font());
    for (int pass = 0; pass < 2; ++pass)
        for (const QString &t : Texts)
            ASSERT_EQ(measure.Width(t), canvas.TextWidth(t)) << "\"" << t.toStdString() << "\" pass " << pass;
}

QStringList MeasureTexts()
{
    QStringList texts{QString(), QStringLiteral(" "), QStringLiteral("AVATAR"), QStringLiteral("To be, or not"),
                      QStringLiteral("F.Y.T.V."), QStringLiteral("Wavy LT"), QStringLiteral("57.12345"),
                      QStringLiteral("-0.00001"), QStringLiteral("1.234E+05"), QStringLiteral("sp10000"),
                      QStringLiteral("Dendroica petechia"), QStringLiteral("x\ty"), QStringLiteral("Ærøskøbing"),
                      QStringLiteral("naïve café"), QStringLiteral("Σ α β"), QStringLiteral("مرحبا"),
                      QStringLiteral("e\u0301"), QStringLiteral("a\u009Cb")};
    // Every pair of printable ASCII characters, and each between two others.
    for (char16_t a = 0x20; a < 0x7f; ++a)
        for (char16_t b = 0x20; b < 0x7f; ++b) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            texts << QString(pair, 2);
        }
    for (char16_t a = 0x20; a < 0x7f; ++a)
        texts << QStringLiteral("AVo") + QChar(a) + QStringLiteral("To1");
    return texts;
}

} // namespace

TEST(TextMeasure, GivesTheCanvasWidthOfEveryText)
{
    const QStringList texts = MeasureTexts();
    TFont plain;
    ExpectCanvasWidths(plain, texts);
    TFont bold;
    bold.SetStyle(TFontStyles{fsBold});
    ExpectCanvasWidths(bold, texts);
    TFont large;
    large.SetSize(23);
    large.SetStyle(TFontStyles{fsItalic});
    ExpectCanvasWidths(large, texts);
    TFont fixed;
    fixed.SetName(QStringLiteral("Courier New"));
    fixed.SetPitch(fpFixed);
    ExpectCanvasWidths(fixed, texts);
}
