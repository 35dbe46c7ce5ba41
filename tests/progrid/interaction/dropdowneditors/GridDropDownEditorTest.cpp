// The multi-column cell editor: loading the cell's item, completion and writing back, Esc, and
// the open list inside a cell.
#include "tests/progrid/interaction/dropdowneditors/DropDownEditorsFixture.h"

#include "grid/interaction/editing/ProGridPickerEditors.h"

using GridDropDownEditorTest = DropDownEditorTest;

namespace {

void fill(TGridGridDropDown *gd)
{
    gd->Columns()->Add()->SetHeader("Species");
    gd->Columns()->Add()->SetHeader("Family");
    gd->BeginUpdate();
    for (auto [name, family] : {std::pair{"Quercus", "Fagaceae"}, {"Fagus", "Fagaceae"}, {"Betula", "Betulaceae"}}) {
        ProMultiColumnDropDown::TDropDownItem *it = gd->Items()->Add();
        it->Text()->Add(QString::fromUtf8(name));
        it->Text()->Add(QString::fromUtf8(family));
    }
    gd->EndUpdate();
}

} // namespace

TEST_F(GridDropDownEditorTest, TheEditorOpensOnTheCellsItemCompletesAndWritesTheText)
{
    TGridGridDropDown *gd = grid->GridDropDown();
    EXPECT_EQ(grid->GridDropDown(), gd);
    EXPECT_FALSE(gd->Visible());
    fill(gd);

    grid->SetCells(2, 1, "Fagus");
    openWith(edGridDropDown, 2, 1);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->EditCtrl(), gd);
    EXPECT_TRUE(gd->Focused());
    EXPECT_TRUE(gd->EditorEnabled());
    EXPECT_EQ(gd->ItemIndex(), 1);
    EXPECT_EQ(gd->Text(), "Fagus");

    gd->SelectAll();
    type("b");
    EXPECT_EQ(gd->Text(), "Betula");
    EXPECT_EQ(gd->ItemIndex(), 2);
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(gd->Visible());
    EXPECT_EQ(grid->Cells(2, 1), "Betula");

    // A text that is no item stays as it is; an empty cell opens on the first item with no text.
    grid->SetCells(2, 2, "Tilia");
    openWith(edGridDropDown, 2, 2);
    EXPECT_EQ(gd->ItemIndex(), -1);
    EXPECT_EQ(gd->Text(), "Tilia");
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(2, 2), "Tilia");
    openWith(edGridDropDown, 3, 3);
    EXPECT_EQ(gd->ItemIndex(), 0);
    EXPECT_EQ(gd->Text(), "");

    // Esc puts the cell's text back without completing it.
    press(Qt::Key_Escape);
    settle();
    grid->SetCells(2, 2, "Qu");
    openWith(edGridDropDown, 2, 2);
    gd->SelectAll();
    type("Fa");
    EXPECT_EQ(gd->Text(), "Fagus");
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(2, 2), "Qu");
    EXPECT_EQ(gd->Text(), "Qu");
}

TEST_F(GridDropDownEditorTest, TheOpenListChoosesARowForTheCell)
{
    TGridGridDropDown *gd = grid->GridDropDown();
    fill(gd);
    grid->SetCells(1, 2, "Quercus");
    openWith(edGridDropDown, 1, 2);
    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(gd->DroppedDown());
    EXPECT_TRUE(grid->EditMode());
    QWidget *list = gd->ProColGrid()->Widget();
    sendKey(list, Qt::Key_Down);
    sendKey(list, Qt::Key_Down);
    EXPECT_TRUE(gd->DroppedDown());
    EXPECT_EQ(gd->Text(), "Betula");
    sendKey(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_FALSE(gd->DroppedDown());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 2), "Betula");
    EXPECT_EQ(grid->Row(), 2);

    // A click on a row chooses it too; the edit then ends with the chosen text.
    openWith(edGridDropDown, 1, 2);
    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(gd->DroppedDown());
    const TRect r = gd->ProColGrid()->CellRect(0, 2);
    mouseClick(gd->ProColGrid()->ClientWidget(), QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    settle();
    EXPECT_FALSE(gd->DroppedDown());
    EXPECT_EQ(gd->ItemIndex(), 1);
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 2), "Fagus");
}
