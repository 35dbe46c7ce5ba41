// Wide cell texts, line counts, cells by their row before sorting, and the text the in-place
// editor loads and hands back.
#include "GridFixture.h"
#include "grid/interaction/editing/ProInplaceEdit.h"
#include "framework/controls/Forms.h"
#include "tests/common/InputEvents.h"
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Characters of Greek, CJK, a surrogate pair and a Latin-1 letter.
const QString kWide = QString::fromUtf16(u"\u03a9mega \u65e5\u672c \U0001F600 \u00e9");

class TEditGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::FNoEditChange;
};

} // namespace

TEST(WideCells, RoundTripBeyondLatin1InTheGridsWideEncoding)
{
    TTestGrid g;
    g.SetWideCells(1, 1, kWide);
    EXPECT_EQ(g.GetWideCells(1, 1), kWide);
    EXPECT_TRUE(g.IsWideCell(1, 1)) << "stored in the wide-text encoding";
    EXPECT_EQ(g.GetCellEx(1, 1), EncodeWideCellText(kWide));
    // A text that merely begins like the encoding survives too, and plain cells read as they are.
    g.SetWideCells(2, 1, "|\\x");
    EXPECT_EQ(g.GetWideCells(2, 1), "|\\x");
    g.SetCells(3, 1, "plain");
    EXPECT_EQ(g.GetWideCells(3, 1), "plain");

    // A covered cell writes and reads its block's base.
    g.MergeCells(1, 2, 2, 2);
    g.SetWideCells(2, 3, kWide);
    EXPECT_EQ(g.GetWideCells(1, 2), kWide);

    // By real row: a hidden row's stored texts, and visible rows below it.
    g.HideRow(5);
    g.SetWideCellsEx(4, 5, kWide);
    g.SetWideCellsEx(4, 6, QString::fromUtf16(u"\u0416"));
    EXPECT_EQ(g.GetWideCellsEx(4, 5), kWide);
    EXPECT_EQ(g.GetWideCells(4, 5), QString::fromUtf16(u"\u0416")) << "display row 5 is real row 6";
    g.UnHideRow(5);
    EXPECT_EQ(g.GetWideCells(4, 5), kWide);
}

TEST(LinesInCell, CountsCarriageReturnsOfTheShownText)
{
    TTestGrid g;
    const struct
    {
        const char *text;
        int lines;
    } cases[] = {{"", 1}, {"one", 1}, {"a\r\nb", 2}, {"a\rb\r\nc", 3}, {"a\r\n", 2}};
    for (const auto &c : cases) {
        g.SetCells(1, 1, c.text);
        EXPECT_EQ(g.GetLinesInCell(1, 1), c.lines) << c.text;
    }
    g.MergeCells(1, 1, 2, 2);
    EXPECT_EQ(g.GetLinesInCell(2, 2), 2) << "a covered cell shows its base";
    g.OnGetDisplText = [](TObject *, int, int, QString &v) { v += "\r\nmore"; };
    EXPECT_EQ(g.GetLinesInCell(1, 1), 3);
}

TEST(UnSortedRows, FollowTheRowsThroughSorts)
{
    TTestGrid g;
    g.SetRowCount(4);
    FillColumn(g, 1, {"head", "a", "b", "c"});
    g.SetFixedRows(1);
    // Never sorted: every index is its own place.
    for (int r : {0, 1, 3, 7}) {
        EXPECT_EQ(g.UnSortedRowIndex(r), r);
        EXPECT_EQ(g.SortedRowIndex(r), r);
    }
    EXPECT_EQ(g.GetUnSortedCell(1, 2), "b");

    g.Sort(1, sdDescending);
    ASSERT_EQ(ReadColumn(g, 1), QStringList({"head", "c", "b", "a"}));
    EXPECT_EQ(g.UnSortedRowIndex(1), 3);
    EXPECT_EQ(g.UnSortedRowIndex(3), 1);
    EXPECT_EQ(g.UnSortedRowIndex(0), 0);
    EXPECT_EQ(g.UnSortedRowIndex(9), 4) << "an index no row had gives the row count";
    EXPECT_EQ(g.SortedRowIndex(1), 3) << "the row now at 1 was row 3";
    EXPECT_EQ(g.SortedRowIndex(6), 6);
    EXPECT_EQ(g.GetUnSortedCell(1, 1), "a");
    g.SetUnSortedCell(1, 3, "C");
    EXPECT_EQ(g.Cells(1, 1), "C");
    EXPECT_EQ(g.GetUnSortedCell(1, 7), "") << "beyond the list the index is used as it stands";

    // A second sort moves the rows again; the first indices still find them.
    g.Sort(1, sdAscending);
    ASSERT_EQ(ReadColumn(g, 1), QStringList({"head", "C", "a", "b"}));
    EXPECT_EQ(g.GetUnSortedCell(1, 1), "a");
    EXPECT_EQ(g.GetUnSortedCell(1, 3), "C");
    EXPECT_EQ(g.UnSortedRowIndex(3), 1);
}

TEST(EditText, StripsMiniHTMLUnlessEditWithTags)
{
    TEditGrid g;
    const struct
    {
        const char *raw, *plain;
    } cases[] = {
        {"a<b>b</b>", "ab"},
        {"<i>x</i><BR>y", "x\r\ny"},
        {"3 < 4 > 2", "3 < 4 > 2"},  // not mark-up: edited as it stands
        {"plain", "plain"},
    };
    for (const auto &c : cases) {
        g.SetCells(1, 1, c.raw);
        g.SetEditWithTags(false);
        g.FNoEditChange = false;
        EXPECT_EQ(g.GetEditText(1, 1), c.plain) << c.raw;
        EXPECT_TRUE(g.FNoEditChange) << "loading the editor keeps its change event quiet";
        g.SetEditWithTags(true);
        EXPECT_EQ(g.GetEditText(1, 1), c.raw);
    }
}

TEST(EditText, UnchangedPlainTextKeepsTheMarkUpAndHiddenColumnsMapToRealOnes)
{
    TEditGrid g;
    g.SetCells(1, 1, "a<b>b</b>");
    g.SetEditText(1, 1, "ab");
    EXPECT_EQ(g.Cells(1, 1), "a<b>b</b>") << "the user changed nothing they saw";
    g.SetEditText(1, 1, "abc");
    EXPECT_EQ(g.Cells(1, 1), "abc");
    g.SetEditWithTags(true);
    g.SetCells(1, 1, "a<b>b</b>");
    g.SetEditText(1, 1, "ab");
    EXPECT_EQ(g.Cells(1, 1), "ab") << "with tags in the editor its text is the cell's";

    // Display column 1 is real column 2 once column 1 is hidden, merged blocks included.
    g.SetCells(2, 2, "two");
    g.SetCells(3, 2, "three");
    g.MergeCells(2, 2, 2, 1);
    g.HideColumn(1);
    EXPECT_EQ(g.GetEditText(2, 2), "two") << "display column 2 is covered by the block at real 2";
    g.SetEditText(2, 2, "new");
    EXPECT_EQ(g.GetGridCell(2, 2), "new");
    EXPECT_EQ(g.GetGridCell(3, 2), "three");
}

TEST(EditText, CurrentEditTextGoesToTheBaseCellOfTheCurrentCell)
{
    TEditGrid g;
    g.SetCells(2, 3, "block");
    g.MergeCells(2, 3, 2, 2);
    g.FocusCell(3, 4, true);
    g.SetCurrentEditText("pasted");
    EXPECT_EQ(g.GetGridCell(2, 3), "pasted");
    EXPECT_EQ(g.GetGridCell(3, 4), "");
}

TEST(EditText, OpenEditorTakesPastedTextAndAlignsRightForNumbers)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 400);
    auto *g = new TEditGrid(&form);
    g->SetParent(&form);
    g->SetBounds(0, 0, 480, 380);
    g->SetOptions(g->Options() + goEditing);
    g->SetCells(2, 2, "two");
    g->SetCells(3, 2, "a<b>block</b>");
    g->SetCells(3, 3, "12.5");
    g->SetAutoNumAlign(true);
    g->HideColumn(1);
    form.Show();
    QApplication::processEvents();

    // Display column 2 is real column 3 with column 1 hidden.
    g->FocusCell(2, 2, true);
    g->SetFocus();
    sendKey(g->Widget(), Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    auto *ed = dynamic_cast<TProInplaceEdit *>(g->InplaceEditor());
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->Text(), "ablock");
    EXPECT_FALSE(ed->VAlign());
    ed->SelectAll();
    typeText(ed->Widget(), "xyz");
    g->SetCurrentEditText(ed->Text());
    EXPECT_EQ(g->GetGridCell(3, 2), "xyz");
    EXPECT_EQ(g->GetGridCell(2, 2), "two");
    EXPECT_TRUE(g->EditorMode()) << "the editor stays open";
    EXPECT_EQ(ed->Text(), "xyz");
    sendKey(ed->Widget(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->GetGridCell(3, 2), "xyz");

    // Opening and closing an editor on mark-up without typing keeps the mark-up.
    g->SetCells(3, 2, "a<b>block</b>");
    sendKey(g->Widget(), Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    sendKey(ed->Widget(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->GetGridCell(3, 2), "a<b>block</b>");

    // A number aligns right in its cell, so the editor opened on it does too.
    g->FocusCell(2, 3, true);
    sendKey(g->Widget(), Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    EXPECT_TRUE(ed->VAlign());
    EXPECT_EQ(ed->Alignment(), taRightJustify);
    sendKey(ed->Widget(), Qt::Key_Escape);
}
