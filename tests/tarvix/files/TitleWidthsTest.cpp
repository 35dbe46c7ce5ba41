// The main grid's titles after the commands that bring in a new matrix: each shows whole, up to a
// bound beyond which the mouse resting on it shows it whole.
#include "framework/controls/UiSeam.h"
#include "tests/common/InputEvents.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

class TitleWidths : public MainWindowFixture
{
protected:
    // Room the grid's bold title font needs for Text, with the cell's margins.
    static int Needs(const QString &Text)
    {
        QFont font(Tarvix->MainGrid->FixedFont()->Name());
        font.setPointSize(Tarvix->MainGrid->FixedFont()->Size());
        font.setBold(Tarvix->MainGrid->FixedFont()->Style().Contains(fsBold));
        return QFontMetrics(font).horizontalAdvance(Text) + 4;
    }

    static void Open(const QString &File)
    {
        TUiScript script;
        script.FileNameNext(File);
        Tarvix->Spacedelimitedtext1->Click();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('|').toStdString();
    }

    static QString HintAt(int ACol, int ARow)
    {
        TProStringGrid *g = Tarvix->MainGrid;
        const TRect R = g->CellRect(ACol, ARow);
        toolTipAt(g->ClientWidget(), QPoint(R.Left + 10, (R.Top + R.Bottom) / 2));
        return Application->HintWindow() ? Application->HintWindow()->Caption() : QString();
    }
};

const QString kLongSpecies = QStringLiteral("Brosimum_alicastrum_ssp1");  // 24 characters
const QString kLongSite = QStringLiteral("Barro_Colorado_plot_0042");

}  // namespace

TEST_F(TitleWidths, OpenNewAndTransposeFitTheTitles)
{
    ASSERT_EQ(kLongSpecies.size(), 24);
    Tarvix->Show();
    TProStringGrid *g = Tarvix->MainGrid;
    Open(Write("bci.txt", ("species " + kLongSite + " s2\r\n" + kLongSpecies + " 1 0\r\nBrosimum_guianense 0 1\r\n").toUtf8()));
    EXPECT_GE(g->ColWidths(0), Needs(kLongSpecies));
    EXPECT_LE(g->ColWidths(0), 320);
    EXPECT_GE(g->ColWidths(1), Needs(kLongSite));
    // A short title keeps the usual width.
    EXPECT_EQ(g->ColWidths(2), 64);

    Tarvix->Transformmatrix1->Click();
    EXPECT_GE(g->ColWidths(0), Needs(kLongSite));
    EXPECT_GE(g->ColWidths(1), Needs(kLongSpecies));
    EXPECT_GE(g->ColWidths(2), Needs("Brosimum_guianense"));

    // A new matrix has short titles again.
    Tarvix->New1->Click();
    for (int c = 0; c < g->ColCount(); ++c)
        EXPECT_EQ(g->ColWidths(c), 64) << c;
}

TEST_F(TitleWidths, ANameBeyondTheBoundIsCutAndShownWholeAsTheHint)
{
    Tarvix->Show();
    TProStringGrid *g = Tarvix->MainGrid;
    const QString endless = QString(60, 'x') + "_borealis";
    Open(Write("long.txt", ("species s1\r\n" + endless + " 1\r\nshort 0\r\n").toUtf8()));
    EXPECT_EQ(g->ColWidths(0), 320);
    EXPECT_EQ(HintAt(0, 1), endless);
    EXPECT_EQ(HintAt(0, 2), QString()) << "a name that shows whole needs no hint";
}
