// What the drop-down cell editors take from their grid: style, tones and look, the look's header
// and footer with their buttons reaching the grid's events, the direct drop and the caret placed
// by the click that opened an editor.
#include "tests/progrid/interaction/dropdowneditors/DropDownEditorsFixture.h"
#include "editors/ProDropDownStrips.h"
#include "editors/ProButton.h"

#include <QCursor>
#include <string>
#include <tuple>
#include <vector>

using DropDownLookTest = DropDownEditorTest;

// Two paths are checked here: a picker takes over the grid's settings when it is first asked for,
// and pickers that already exist follow later changes of the grid.
TEST_F(DropDownLookTest, EditorsTakeTheGridsStyleAndTonesWhenMadeAndWhenTheyChange)
{
    // Style and tones are set before the first MemoDropDown() call, so what the memo shows below
    // comes from its making and not from a change passed on to it.
    grid->SetComponentStyle(tsOffice2003Olive);
    TColorTones tones;
    tones.Background.BrushColor = TColor(0x112233);
    tones.Hover.BrushColor = TColor(0x445566);
    tones.Background.BorderColor = TColor(0x778899);
    grid->SetColorTones(tones);
    // SetColorTones sets the classic look, which gives made pickers tsWindowsXP; none is made yet.
    TGridMemoDropDown *memo = grid->MemoDropDown();
    EXPECT_FALSE(memo->Visible());
    EXPECT_EQ(memo->Parent(), grid);
    EXPECT_EQ(memo->Owner(), grid);
    EXPECT_EQ(memo->GetComponentStyle(), tsOffice2003Olive);
    EXPECT_EQ(memo->Button()->ButtonColor(), TColor(0x112233));
    EXPECT_EQ(memo->Button()->ButtonColorHot(), TColor(0x445566));
    // The second call returns the same object: the picker is made once and then kept by the grid.
    EXPECT_EQ(grid->MemoDropDown(), memo);

    TGridTrackbarDropDown *tb = grid->TrackbarDropDown();
    EXPECT_TRUE(tb->EditorEnabled());
    EXPECT_EQ(tb->GetComponentStyle(), tsOffice2003Olive);
    // Both pickers exist now, so a single call has to reach the two of them.
    grid->SetComponentStyle(tsOffice2007Obsidian);
    EXPECT_EQ(tb->GetComponentStyle(), tsOffice2007Obsidian);
    EXPECT_EQ(memo->GetComponentStyle(), tsOffice2007Obsidian);
    tones.Background.BrushColor = TColor(0x010203);
    // With pickers already made, the classic look also touches their style, so only the button
    // colours are compared after this call.
    grid->SetColorTones(tones);
    EXPECT_EQ(tb->Button()->ButtonColor(), TColor(0x010203));
    EXPECT_EQ(memo->Button()->ButtonColor(), TColor(0x010203));
}

TEST_F(DropDownLookTest, TheDesktopLooksGiveShownPickersTheXPStyleAndTheCustomLookDoesNot)
{
    // Under glVista the memo opens with the grid's own style, which makes it the neutral starting
    // point for the cases below.
    grid->SetLook(glVista);
    grid->SetComponentStyle(tsOffice2010Blue);
    grid->SetCells(1, 1, "x");
    TGridMemoDropDown *memo = openMemo(1, 1);
    EXPECT_EQ(memo->GetComponentStyle(), tsOffice2010Blue);
    press(Qt::Key_Escape);
    struct Case
    {
        TGridLook look;
        TDUZStyle style;
    };
    for (const Case c : {Case{glSoft, tsWindowsXP}, Case{glCustom, tsOffice2010Blue}, Case{glStandard, tsWindowsXP},
                         Case{glClassic, tsWindowsXP}, Case{glDUZ, tsWindowsXP}, Case{glXP, tsWindowsXP},
                         Case{glListView, tsWindowsXP}}) {
        SCOPED_TRACE(int(c.look));
        // Each case starts from glVista and a fresh tsOffice2010Blue. Without the reset, the
        // tsWindowsXP left by glSoft would still be on the memo when glCustom is tried, and that
        // case would fail.
        grid->SetLook(glVista);
        memo->SetComponentStyle(tsOffice2010Blue);
        grid->SetLook(c.look);
        EXPECT_EQ(memo->GetComponentStyle(), c.style);
    }
    // The next show takes the grid's own style again.
    openMemo(1, 1);
    // The last case left tsWindowsXP on the memo, so the blue style seen here must come from the
    // opening.
    EXPECT_EQ(memo->GetComponentStyle(), tsOffice2010Blue);
}

TEST_F(DropDownLookTest, ThePopupShowsTheLooksHeaderAndFooterAndTheirButtonsReachTheGrid)
{
    // Header and footer are set up on the grid's look before the editor opens, because the editor
    // copies them when it is shown.
    THeaderAppearance *header = grid->ControlLook()->DropDownHeader();
    header->SetVisible(true);
    header->SetCaption("Notes");
    header->Buttons()->Add()->SetCaption("A");
    header->Buttons()->Add()->SetCaption("B");
    TFooterAppearance *footer = grid->ControlLook()->DropDownFooter();
    footer->SetVisible(true);
    footer->Buttons()->Add()->SetCaption("Done");
    std::vector<std::tuple<std::string, int, int, int>> clicks;
    // The handlers get the grid as sender, not the picker, together with the cell being edited and
    // the button's index within its own strip.
    grid->OnDropDownHeaderButtonClick = [&](TObject *Sender, int ACol, int ARow, int Index) {
        EXPECT_EQ(Sender, grid);
        clicks.emplace_back("header", ACol, ARow, Index);
    };
    grid->OnDropDownFooterButtonClick = [&](TObject *Sender, int ACol, int ARow, int Index) {
        EXPECT_EQ(Sender, grid);
        clicks.emplace_back("footer", ACol, ARow, Index);
    };
    grid->SetCells(3, 4, "text");
    TGridMemoDropDown *memo = openMemo(3, 4);
    EXPECT_EQ(memo->DropDownHeader()->Caption(), "Notes");
    EXPECT_EQ(memo->DropDownHeader()->Buttons()->Count(), 2);
    // The editor has its own copy: a later change of the look reaches it at the next show.
    EXPECT_NE(memo->DropDownHeader(), header);
    header->SetCaption("Later");
    EXPECT_EQ(memo->DropDownHeader()->Caption(), "Notes");

    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(memo->DroppedDown());
    TDropDownForm *popup = memo->DropDownForm();
    ASSERT_TRUE(popup->Header()->Visible());
    // Index 1 is button B, the second one added, which gives the entry {"header", 3, 4, 1}.
    mouseClick(popup->Header()->ButtonControl(1)->Widget(), QPoint(3, 3));
    settle();
    mouseClick(popup->Footer()->ButtonControl(0)->Widget(), QPoint(3, 3));
    settle();
    using Click = std::tuple<std::string, int, int, int>;
    EXPECT_EQ(clicks, (std::vector<Click>{{"header", 3, 4, 1}, {"footer", 3, 4, 0}}));
    // Whether a button click closes the pop-up is left open here, so it is closed only if it is
    // still down.
    if (memo->DroppedDown())
        memo->HideDropDown(false);
    // The edit has to end first: the new caption is picked up by the next opening, not by the
    // running one.
    grid->HideInplaceEdit();
    openMemo(3, 4);
    EXPECT_EQ(memo->DropDownHeader()->Caption(), "Later");
}

TEST_F(DropDownLookTest, DirectComboDropOpensThePickerAtOnceAndATypedKeyReachesIt)
{
    grid->MouseActions()->SetDirectComboDrop(true);
    grid->SetCells(1, 1, "x");
    // No Alt+Down is sent: opening the editor is enough to drop the memo.
    TGridMemoDropDown *memo = openMemo(1, 1);
    EXPECT_TRUE(memo->DroppedDown());
    memo->HideDropDown(true);
    grid->HideInplaceEdit();
    EXPECT_EQ(grid->Cells(1, 1), "x");

    // Switched off again, so that the typed key goes to the edit part of the track bar.
    grid->MouseActions()->SetDirectComboDrop(false);
    use(edTrackbarDropDown);
    grid->FocusCell(2, 2);
    // The cell has the focus but no editor is open. The key has to open one and then arrive in it
    // as its first character.
    type("7");
    settle();
    TGridTrackbarDropDown *tb = grid->TrackbarDropDown();
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(tb->Text(), "7");
    press(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 2), "7");
}

TEST_F(DropDownLookTest, AClickThatOpensTheEditorPutsTheCaretUnderThePointer)
{
    grid->MouseActions()->SetDirectEdit(true);
    grid->MouseActions()->SetCaretPositioning(true);
    for (TEditorType t : {edTrackbarDropDown, edMemoDropDown}) {
        SCOPED_TRACE(int(t));
        use(t);
        // The track bar gets digits because its edit refuses other characters.
        grid->SetCells(2, 1, t == edTrackbarDropDown ? "1234567" : "abcdefgh");
        // The focus starts on another cell, so the click is what brings the editor to (2, 1).
        grid->FocusCell(1, 1);
        const TRect cell = grid->CellRect(2, 1);
        // Near the left edge of the text: far from the end, where a plain opening leaves it.
        const QPoint at(cell.Left + 6, cell.Top + cell.Height() / 2);
        // The real pointer is moved as well as the event sent, so that code asking QCursor sees
        // the same place as code reading the event.
        QCursor::setPos(grid->ClientWidget()->mapToGlobal(at));
        mouseClick(grid->ClientWidget(), at);
        settle();
        ASSERT_TRUE(grid->EditMode());
        auto *edit = dynamic_cast<TCustomEdit *>(grid->EditCtrl());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->SelLength(), 0);
        // The exact character under the pointer depends on the font, so a bound is used: a caret
        // left at the end would be at 7 or 8.
        EXPECT_LT(edit->SelStart(), 3);
        grid->HideInplaceEdit();
    }
}
