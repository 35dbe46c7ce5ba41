// The floating footer's row: its calculations and how it stays the grid's last row.
#include "../grid/GridFixture.h"
#include "framework/rtl/Streams.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// One fixed row, data rows 1 .. n in column 2, the footer row after them, shown.
void FooterGrid(TTestGrid &g, const QStringList &data)
{
    // Two rows more than the data: the header and the footer. Eight values give ten rows, with the
    // footer in row 9.
    g.SetRowCount(data.size() + 2);
    for (int i = 0; i < data.size(); ++i)
        g.SetCells(2, i + 1, data[i]);
    // Shown last, when the row count is final, so that the last row becomes the footer.
    g.FloatingFooter()->SetVisible(true);
}
} // namespace

TEST(FloatingFooter, ShowingItInTheLastRowStyleMakesOneFooterRow)
{
    TTestGrid g;
    g.FloatingFooter()->SetVisible(true);
    EXPECT_EQ(g.FixedFooters(), 1);
    // In the default style the footer is a real grid row: showing it adds a fixed footer row and
    // marks the last row as hidden. Hiding it takes both back.
    EXPECT_TRUE(g.FHideLastRow);
    g.FloatingFooter()->SetVisible(false);
    EXPECT_EQ(g.FixedFooters(), 0);
    EXPECT_FALSE(g.FHideLastRow);
    // In the column preview style showing the footer creates no footer row.
    g.FloatingFooter()->SetFooterStyle(fsColumnPreview);
    g.FloatingFooter()->SetVisible(true);
    EXPECT_EQ(g.FixedFooters(), 0);
}

TEST(FloatingFooter, CalculationsOfEveryType)
{
    TTestGrid g;
    FooterGrid(g, {"2", "4", "4", "4", "5", "5", "7", "9"});
    const int footer = g.RowCount() - 1;
    // Sum 40, mean 5, population deviation 2, five distinct texts, eight rows.
    const std::pair<TColumnCalcType, QString> cases[] = {
        {acSUM, "40.00"}, {acAVG, "5.00"},      {acCOUNT, "8"},       {acMIN, "2.00"},
        {acMAX, "9.00"},  {acDISTINCT, "5.00"}, {acSTDDEV, "2.00"},   {acCUSTOM, ""}};
    for (const auto &[type, text] : cases) {
        // The old text is written first, so each expected value must come from a fresh
        // calculation. For acCUSTOM, which has no handler yet, the cell must end up empty.
        g.SetCells(2, footer, "old");
        g.FloatingFooter()->SetColumnCalc(2, type);
        EXPECT_EQ(g.FloatingFooter()->GetColumnCalc(2), type);
        EXPECT_EQ(g.Cells(2, footer), text) << int(type);
    }
    g.SetCells(2, footer, "kept");
    // This type writes nothing, so the text already in the footer cell survives.
    g.FloatingFooter()->SetColumnCalc(2, acSPREAD);
    EXPECT_EQ(g.Cells(2, footer), "kept");
    EXPECT_EQ(g.FloatingFooter()->GetColumnCalc(3), acNONE);

    // Custom values: the grid's event first, else the footer's own.
    g.FloatingFooter()->OnCalcFooter = [](TObject *, int c, int r, QString &v) { v = QString("f%1,%2").arg(c).arg(r); };
    g.FloatingFooter()->SetColumnCalc(2, acCUSTOM);
    EXPECT_EQ(g.Cells(2, footer), "f2,9");
    // Both handlers are now set, and the grid's event takes precedence over the footer's own.
    g.OnFooterCalc = [](TObject *, int, int, QString &v) { v = "grid"; };
    g.CalcFooter(-1);
    EXPECT_EQ(g.Cells(2, footer), "grid");
}

TEST(FloatingFooter, SumFollowsChangedCellsAndNeedsAShownFooter)
{
    TTestGrid g;
    FooterGrid(g, {"1", "2", "3"});
    g.FloatingFooter()->SetColumnCalc(2, acSUM);
    EXPECT_EQ(g.Cells(2, 4), "6.00");
    g.SetCells(2, 1, "10");
    EXPECT_EQ(g.Cells(2, 4), "6.00") << "a plain write reports nothing";
    // Reporting the changed cell is what starts the calculation: 10 + 2 + 3 = 15.
    g.CellsChanged(TRect(2, 1, 2, 1));
    EXPECT_EQ(g.Cells(2, 4), "15.00");
    // The new format would turn the text into "15.0", so the unchanged "15.00" shows that
    // CalcFooter wrote nothing while calculation was off.
    g.SetFloatFormat("%.1f");
    g.FloatingFooter()->SetEnableCalculation(false);
    g.CalcFooter(-1);
    EXPECT_EQ(g.Cells(2, 4), "15.00");
    g.FloatingFooter()->SetEnableCalculation(true);
    g.FloatingFooter()->SetVisible(false);
    g.SetCells(2, 4, "");
    g.FloatingFooter()->SetColumnCalc(2, acSUM);
    EXPECT_EQ(g.Cells(2, 4), "") << "a hidden footer only stores the type";

    TTestGrid count;
    FooterGrid(count, {"a", "b", "c", "d", "e"});
    // The data stands in column 2 and column 1 is empty, so the count is one of rows and not of
    // filled cells.
    count.FloatingFooter()->SetColumnCalc(1, acCOUNT);
    EXPECT_EQ(count.Cells(1, 6), "5");
}

TEST(FloatingFooter, HiddenRowsCountWhenAsked)
{
    TTestGrid g;
    FooterGrid(g, {"1", "2", "3"});
    g.FloatingFooter()->SetColumnCalc(2, acSUM);
    g.FloatingFooter()->SetColumnCalc(1, acCOUNT);
    // Hiding a row moves the footer from row 3 + 1 up to row 3, where the cells are read from here
    // on.
    g.HideRow(2);
    g.CalcFooter(-1);
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cells(2, 3), "6.00") << "the hidden row counts, the footer itself does not";
    EXPECT_EQ(g.Cells(1, 3), "3");
    g.FloatingFooter()->SetCalculateHiddenRows(false);
    g.CalcFooter(-1);
    // Without the hidden 2 the sum is 1 + 3 = 4, and two rows are counted.
    EXPECT_EQ(g.Cells(2, 3), "4.00");
    EXPECT_EQ(g.Cells(1, 3), "2");
}

TEST(FloatingFooter, RowCountAddRowAndInsertKeepTheFooterLast)
{
    TTestGrid g;
    FooterGrid(g, {"1", "2"});
    g.FloatingFooter()->SetColumnCalc(2, acSUM);
    g.SetCells(0, 3, "Total");
    // The footer moves from row 3 to row 5 with its text and sum, and the row it leaves must be
    // empty, or the old total would count as data.
    g.SetRowCount(6);
    EXPECT_EQ(g.Cells(0, 5), "Total");
    EXPECT_EQ(g.Cells(2, 5), "3.00");
    EXPECT_EQ(g.Cells(0, 3), "");
    EXPECT_EQ(g.Cells(2, 3), "");
    EXPECT_EQ(g.FloatingFooter()->GetColumnCalc(2), acSUM);

    g.SetCells(2, 4, "10");
    // The 10 was written without a report, and adding the row brings it into the sum: 1 + 2 + 10 =
    // 13. The new blank row 5 lies between the data and the footer.
    g.AddRow();
    ASSERT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Cells(0, 6), "Total");
    EXPECT_EQ(g.Cells(2, 6), "13.00");
    EXPECT_EQ(g.Cells(2, 5), "");
    EXPECT_EQ(g.Cells(2, 4), "10");

    // Two rows inserted at row 1 push everything below down by two: "1" goes from row 1 to 3, "10"
    // from 4 to 6 and the footer from 6 to 8.
    g.InsertRows(1, 2, true);
    ASSERT_EQ(g.RowCount(), 9);
    EXPECT_EQ(g.Cells(0, 8), "Total");
    EXPECT_EQ(g.Cells(2, 3), "1");
    EXPECT_EQ(g.Cells(2, 6), "10");
    EXPECT_EQ(g.Cells(2, 8), "13.00");

    // Shrinking brings the footer up; the row it lands on gives way.
    g.SetRowCount(4);
    EXPECT_EQ(g.Cells(0, 3), "Total");
    EXPECT_EQ(g.Cells(2, 3), "0.00") << "rows 1 and 2 are the new empty rows, row 3 the footer";
}

TEST(FloatingFooter, RemovedRowsTakeTheFooterUpWithThem)
{
    TTestGrid g;
    FooterGrid(g, {"1", "2", "3"});
    g.FloatingFooter()->SetColumnCalc(2, acSUM);
    g.SetCells(0, 4, "Total");
    // Removing the row with "1" leaves 2 + 3 = 5, and both the data and the footer move up by one.
    g.RemoveRows(1, 1);
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cells(0, 3), "Total");
    EXPECT_EQ(g.Cells(2, 3), "5.00");
    EXPECT_EQ(g.Cells(2, 2), "3");
}

TEST(FloatingFooter, InsertFromCSVPutsTheFooterBelowTheReadLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("two.csv");
    {
        // The inner block closes the stream before the grid opens the file.
        TFileStream f(file, fmCreate);
        const QByteArray text = "a,5\r\nb,6\r\n";
        f.WriteBuffer(text.constData(), text.size());
    }
    TTestGrid g;
    g.SetColCount(3);
    FooterGrid(g, {"1", "2"});
    g.FloatingFooter()->SetColumnCalc(2, acSUM);
    g.SetCells(0, 3, "Total");
    g.SetDelimiter(',');
    // The two lines go in as rows 3 and 4, where the footer was, and push it down to row 5. The
    // four rows become six.
    g.InsertFromCSV(file, 0);
    ASSERT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.Cells(0, 3), "a");
    EXPECT_EQ(g.Cells(1, 4), "6");
    EXPECT_EQ(g.Cells(0, 5), "Total");
    // The numbers read from the file land in column 1, so the sum of column 2 is still 1 + 2 = 3.
    EXPECT_EQ(g.Cells(2, 5), "3.00");
    EXPECT_EQ(g.FloatingFooter()->GetColumnCalc(2), acSUM);
}

TEST(FloatingFooter, OtherStylesLeaveTheLastRowAlone)
{
    TTestGrid g;
    // The style has to be chosen before FooterGrid shows the footer, or the last row would first
    // become a footer row.
    g.FloatingFooter()->SetFooterStyle(fsColumnPreview);
    FooterGrid(g, {"1", "2", "3"});
    // Growing from five rows to seven moves nothing: "3" stays in row 3 and the new last row is
    // empty.
    g.SetRowCount(7);
    EXPECT_EQ(g.Cells(2, 3), "3");
    EXPECT_EQ(g.Cells(2, 6), "");
}
