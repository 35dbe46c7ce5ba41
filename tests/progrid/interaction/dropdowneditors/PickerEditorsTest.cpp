// The time and detail cell editors: loading from the cell, writing back, Esc, the end keys, and
// the pickers' own keys inside a cell.
#include "tests/progrid/interaction/dropdowneditors/DropDownEditorsFixture.h"

#include "grid/interaction/editing/ProGridPickerEditors.h"
#include "framework/rtl/SysUtils.h"

using PickerEditorsTest = DropDownEditorTest;

TEST_F(PickerEditorsTest, TheTimeEditorOpensOnTheCellsTimeTypesAndWritesItBack)
{
    grid->SetCells(2, 3, "10:25:30");
    openWith(edTimePickerDropDown, 2, 3);
    TGridTimepickerDropDown *tp = grid->TimePickerDropDown();
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->EditCtrl(), tp);
    EXPECT_TRUE(tp->Focused());
    EXPECT_TRUE(tp->EditorEnabled());
    EXPECT_FALSE(tp->FocusDraw());
    EXPECT_EQ(tp->Text(), "10:25:30");
    EXPECT_EQ(tp->Time(), EncodeTime(10, 25, 30, 0));
    EXPECT_EQ(grid->TimePickerDropDown(), tp);

    tp->SelectAll();
    type("073015");
    EXPECT_EQ(tp->Time(), EncodeTime(7, 30, 15, 0));
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(tp->Visible());
    EXPECT_EQ(grid->Cells(2, 3), "07:30:15");

    // Esc puts the cell's text back; Down validates, closes and moves on.
    openWith(edTimePickerDropDown, 2, 3);
    tp->SelectAll();
    type("111111");
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(2, 3), "07:30:15");
    EXPECT_EQ(tp->Text(), "07:30:15");
    openWith(edTimePickerDropDown, 2, 3);
    tp->SelectAll();
    type("120000");
    press(Qt::Key_Down);
    settle();
    EXPECT_EQ(grid->Cells(2, 3), "12:00:00");
    EXPECT_EQ(grid->Row(), 4);
}

TEST_F(PickerEditorsTest, AltDownOpensTheClockInACellAndEnterThereEndsTheEditWithItsTime)
{
    grid->SetCells(1, 1, "09:00:00");
    openWith(edTimePickerDropDown, 1, 1);
    TGridTimepickerDropDown *tp = grid->TimePickerDropDown();
    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(tp->DroppedDown());
    EXPECT_TRUE(grid->EditMode());
    sendKey(tp->DropDownForm()->Widget(), Qt::Key_PageUp);
    EXPECT_EQ(tp->Text(), "10:00:00");
    sendKey(tp->DropDownForm()->Widget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_FALSE(tp->DroppedDown());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Cells(1, 1), "10:00:00");
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(PickerEditorsTest, TheDetailEditorSelectsTheCellsItemCompletesAndWritesTheCaption)
{
    TGridDetailPickerDropDown *dp = grid->DetailPickerDropDown();
    for (const char *c : {"Apple", "Apricot", "Banana"})
        dp->Items()->Add()->SetCaption(QString::fromLatin1(c));
    EXPECT_FALSE(dp->Visible());
    grid->SetCells(3, 2, "Apricot");
    openWith(edDetailDropDown, 3, 2);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->EditCtrl(), dp);
    EXPECT_EQ(dp->ItemIndex(), 1);
    EXPECT_EQ(dp->Text(), "Apricot");
    EXPECT_TRUE(dp->EditorEnabled());

    dp->SelectAll();
    type("b");
    EXPECT_EQ(dp->Text(), "banana");
    EXPECT_EQ(dp->ItemIndex(), 2);
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(3, 2), "banana");

    // In the open list Down moves the selection; Enter there ends the edit with it.
    grid->SetCells(3, 2, "Apple");
    openWith(edDetailDropDown, 3, 2);
    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(dp->DroppedDown());
    QWidget *list = dp->ItemSelector()->Widget();
    sendKey(list, Qt::Key_Down);
    EXPECT_TRUE(dp->DroppedDown());
    EXPECT_EQ(dp->Text(), "Apricot");
    sendKey(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_FALSE(dp->DroppedDown());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(3, 2), "Apricot");
    EXPECT_EQ(grid->Row(), 2);

    // Esc puts the cell's text back as it stands, without completing it.
    grid->SetCells(3, 2, "Ap");
    openWith(edDetailDropDown, 3, 2);
    dp->SelectAll();
    type("Ba");
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(3, 2), "Ap");
    EXPECT_EQ(dp->Text(), "Ap");
}

// A whole time typed beyond the day is refused as it is typed: the edit always shows the time it
// holds, and that is what the cell gets when the edit ends.
TEST_F(PickerEditorsTest, ATimeTypedBeyondTheDayIsRefusedAndTheEditShowsItsValue)
{
    auto shown = [](TDateTime t) {
        Word h, m, s, ms;
        DecodeTime(t, h, m, s, ms);
        return QString::asprintf("%02d:%02d:%02d", h, m, s);
    };
    for (const char *typed : {"250000", "106100", "102575"}) {
        SCOPED_TRACE(typed);
        grid->SetCells(2, 3, "10:25:30");
        openWith(edTimePickerDropDown, 2, 3);
        TGridTimepickerDropDown *tp = grid->TimePickerDropDown();
        ASSERT_EQ(tp->Text(), "10:25:30");
        tp->SetSelStart(0);
        tp->SetSelLength(0);
        type(QString::fromLatin1(typed));
        EXPECT_GE(tp->Time(), 0.0);
        EXPECT_LT(tp->Time(), 1.0);
        EXPECT_EQ(tp->Text(), shown(tp->Time()));
        const QString value = tp->Text();
        press(Qt::Key_Tab);
        settle();
        EXPECT_FALSE(grid->EditMode());
        EXPECT_EQ(grid->Cells(2, 3), value);
        grid->SetFocus();
        settle();
    }
}
