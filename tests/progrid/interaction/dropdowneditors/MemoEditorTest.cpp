// The memo cell editor: its lines in and out of the cell, Esc, the arrow keys with the memo open
// and closed, and a refused value.
#include "tests/progrid/interaction/dropdowneditors/DropDownEditorsFixture.h"

#include <QPointer>

using MemoEditorTest = DropDownEditorTest;

TEST_F(MemoEditorTest, TheCellsLinesOpenInTheMemoAndTheEditedLinesGoBackJoinedByLineBreaks)
{
    grid->SetCells(1, 1, "alpha\r\nbeta");
    TGridMemoDropDown *memo = openMemo(1, 1);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_TRUE(memo->Focused());
    EXPECT_EQ(memo->MemoText()->Count(), 2);
    EXPECT_EQ(memo->Text(), "alpha...");

    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(memo->DroppedDown());
    TMemo *m = memo->Memo();
    ASSERT_TRUE(m->Focused());
    EXPECT_EQ(m->Lines()->Count(), 2);
    m->SetSelStart(10);
    sendKey(m->Widget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    typeText(m->Widget(), QStringLiteral("gamma"));
    // Enter in the memo starts a line: the memo stays open and the edit goes on.
    EXPECT_TRUE(memo->DroppedDown());
    EXPECT_TRUE(grid->EditMode());
    ASSERT_EQ(m->Lines()->Count(), 3);

    // Down in the edit while the memo is open: validated, closed, the cursor stays.
    QStringList seen;
    grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &) { seen << Value; };
    keyDown(memo->Widget(), Qt::Key_Down);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(memo->DroppedDown());
    EXPECT_FALSE(memo->Visible());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(seen, QStringList{"alpha\r\nbeta\r\ngamma"});
    EXPECT_EQ(grid->Cells(1, 1), "alpha\r\nbeta\r\ngamma");

    // Down while closed: validated, closed, and the cursor goes one row down.
    seen.clear();
    memo = openMemo(1, 1);
    memo->SelectAll();
    type("one");
    press(Qt::Key_Down);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(seen, QStringList{"one"});
    EXPECT_EQ(grid->Cells(1, 1), "one");
}

TEST_F(MemoEditorTest, EditsOfTheOpenMemoSurviveAClickOutsideAndEscPutsTheCellBack)
{
    grid->SetCells(2, 2, "first");
    TGridMemoDropDown *memo = openMemo(2, 2);
    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(memo->DroppedDown());
    TMemo *m = memo->Memo();
    m->SetSelStart(5);
    sendKey(m->Widget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    typeText(m->Widget(), QStringLiteral("second"));
    // The pop-up closing by itself, as when another window takes the activation, keeps the lines.
    memo->DropDownForm()->Hide();
    settle();
    EXPECT_FALSE(memo->DroppedDown());
    EXPECT_EQ(memo->MemoText()->Count(), 2);
    EXPECT_EQ(memo->Text(), "first...");

    // Esc: nothing of it reaches the cell.
    memo->SetFocus();
    settle();
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(2, 2), "first");

    // Esc with the memo open: the cell keeps its text as well.
    memo = openMemo(2, 2);
    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(memo->DroppedDown());
    typeText(memo->Memo()->Widget(), QStringLiteral("more"));
    keyDown(memo->Widget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(memo->DroppedDown());
    EXPECT_EQ(grid->Cells(2, 2), "first");
}

TEST_F(MemoEditorTest, ARefusedValueKeepsTheEditorWithTheValidatedLines)
{
    grid->SetCells(1, 1, "ok");
    grid->OnCellValidate = [](TObject *, int, int, QString &Value, bool &Valid) {
        Valid = !Value.contains("bad");
        if (!Valid)
            Value = "fixed\r\nlines";
    };
    TGridMemoDropDown *memo = openMemo(1, 1);
    memo->SelectAll();
    type("bad");
    keyDown(memo->Widget(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(grid->EditMode());
    EXPECT_TRUE(memo->Visible());
    EXPECT_EQ(memo->MemoText()->Count(), 2);
    EXPECT_EQ(memo->Text(), "fixed...");
    EXPECT_TRUE(grid->NoAutoAdvance());
    grid->HideInplaceEdit();
    EXPECT_EQ(grid->Cells(1, 1), "fixed\r\nlines");
}

TEST_F(MemoEditorTest, AGridFreedWithItsMemoOpenFreesTheEditorAndItsPopup)
{
    grid->SetCells(1, 1, "x");
    TGridMemoDropDown *memo = openMemo(1, 1);
    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(memo->DroppedDown());
    QPointer<QWidget> popup = memo->DropDownForm()->Widget();
    delete grid;
    grid = nullptr;
    settle();
    EXPECT_TRUE(popup.isNull());
}
