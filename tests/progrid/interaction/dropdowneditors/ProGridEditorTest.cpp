// The grid drop-down as a cell editor: made once by the grid, loaded from the cell, a row chosen
// in its open grid, and the value written back or put back with Esc.
#include "tests/progrid/interaction/dropdowneditors/DropDownEditorsFixture.h"

#include "grid/dropdown/ProGridProGridEditor.h"

using ProGridEditorTest = DropDownEditorTest;

TEST_F(ProGridEditorTest, ARowChosenInTheOpenGridIsWrittenToTheCell)
{
    TGridProGridDropDown *gd = ProGridDropDownOf(grid);
    EXPECT_EQ(ProGridDropDownOf(grid), gd);
    EXPECT_FALSE(gd->Visible());
    ASSERT_NE(gd->Grid(), nullptr);
    gd->Columns()->Add()->SetHeader("Species");
    for (const char *s : {"Quercus", "Fagus", "Acer"})
        gd->Items()->Add()->Text()->Add(QString::fromLatin1(s));

    grid->SetCells(2, 3, "Fagus");
    openWith(edProGridDropDown, 2, 3);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->EditCtrl(), gd);
    EXPECT_TRUE(gd->EditorEnabled());
    EXPECT_TRUE(gd->Grid()->FixedRowAlways());
    EXPECT_EQ(gd->Text(), "Fagus");

    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(gd->DroppedDown());
    // The cell's item is current in the open grid.
    EXPECT_EQ(gd->Grid()->Row(), 2);
    QWidget *list = gd->Grid()->Widget();
    sendKey(list, Qt::Key_Up);
    EXPECT_EQ(gd->Text(), "Quercus");
    sendKey(list, Qt::Key_End);
    EXPECT_EQ(gd->Text(), "Acer");
    sendKey(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_FALSE(gd->DroppedDown());
    EXPECT_TRUE(grid->EditMode());
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(gd->Visible());
    EXPECT_EQ(grid->Cells(2, 3), "Acer");

    // Esc puts the cell's text back.
    openWith(edProGridDropDown, 2, 3);
    gd->SelectAll();
    type("q");
    EXPECT_EQ(gd->Text(), "Quercus");
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(2, 3), "Acer");
}

// The documented set-up: the program makes and fills the grid drop-down in its editor-property
// handler. The very first edit opens the drop-down rather than a text editor, and the handler is
// asked once for each edit.
TEST_F(ProGridEditorTest, ADropDownSetUpInTheEditorPropertyHandlerOpensOnTheFirstEdit)
{
    // A program that has not reached the grid drop-down before.
    TProStringGrid::SetProGridDropDownMaker(nullptr);
    ASSERT_EQ(grid->ProGridDropDown(), nullptr);
    int asked = 0;
    TGridProGridDropDown *gd = nullptr;
    grid->OnGetEditorProp = [&](TObject *, int, int, TEditLink *) {
        ++asked;
        gd = ProGridDropDownOf(grid);
        if (gd->Items()->Count() == 0) {
            gd->Columns()->Add()->SetHeader("Species");
            for (const char *s : {"Quercus", "Fagus", "Acer"})
                gd->Items()->Add()->Text()->Add(QString::fromLatin1(s));
        }
    };
    grid->SetCells(2, 3, "Fagus");
    for (int edit = 1; edit <= 2; ++edit) {
        SCOPED_TRACE(edit);
        openWith(edProGridDropDown, 2, 3);
        ASSERT_NE(gd, nullptr);
        EXPECT_FALSE(grid->EditorMode()) << "no text editor opened";
        EXPECT_EQ(grid->EditCtrl(), gd);
        EXPECT_TRUE(gd->Visible());
        EXPECT_EQ(gd->Text(), "Fagus");
        EXPECT_EQ(asked, edit);
        press(Qt::Key_Escape);
        settle();
        EXPECT_FALSE(grid->EditMode());
    }
}
