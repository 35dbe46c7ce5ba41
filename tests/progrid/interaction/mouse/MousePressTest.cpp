// The left press on a shown grid, sent as a user's mouse events: what each part of the grid does
// with it, and the fixed-cell editors it opens.
#include "framework/controls/UiSeam.h"
#include "framework/os/Clipbrd.h"
#include "grid/core/cells/ProGridFixedEdit.h"
#include "tests/progrid/core/grid/ShownGridFixture.h"

namespace {

// Drives a shown grid with mouse events and checks what they leave behind: selection, current
// cell, node state, control values or an open editor. TPressGrid makes grid members reachable that
// the tests read while the button is still down, and counts the corner hook. MousePressTest builds
// a fresh grid for each test and turns cells, check boxes, node glyphs and links into client
// points. A test sets options and handlers first, then clicks, lets the events settle and asserts.
// Where the state between press and release matters, the release is sent by hand after the checks.
class TPressGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::FSelectionClick;
    using TProStringGrid::FDeselectState;
    using TProStringGrid::FMouseDown;
    using TProStringGrid::IsFixed;
    int CornerHooks = 0;

protected:
    // R arrives by reference but is left as it is, so the selection worked out by the grid goes
    // through unchanged and only the call is counted.
    void BeforeCornerSelectAll(TGridRect &R) override { ++CornerHooks; }
};

class MousePressTest : public ShownGridTest<TPressGrid>
{
protected:
    // Six columns and ten rows, with column 0 and row 0 fixed, so normal cells run from 1,1 to
    // 5,9. The grid must be shown and focused before the tests send events or ask for cell
    // positions.
    void SetUp() override
    {
        MakeGrid(600, 400, 6, 10);
        ShowAndFocus();
    }
    QWidget *client() const { return grid->ClientWidget(); }
    // The qualified call takes TCustomGrid's own CellRect, whatever a derived class declares under
    // that name.
    TRect rectOf(int ACol, int ARow) const { return grid->TCustomGrid::CellRect(ACol, ARow); }
    // Leaves the button down, so a test can look at the state between press and release. The
    // caller must send the matching mouseRelease itself.
    void pressAt(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mousePress(client(), p, b, m);
        settle();
    }
    void clickAt(QPoint p)
    {
        mouseClick(client(), p);
        settle();
    }
    // A point of the cell that lies on its check box.
    QPoint boxPoint(int ACol, int ARow)
    {
        const TRect r = rectOf(ACol, ARow);
        // Asks the grid's own hit test pixel by pixel, from the top left, so the tests need not
        // know where the box is drawn or how large it is.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (grid->IsInCheckBox(ACol, ARow, x, y))
                    return QPoint(x, y);
        // ADD_FAILURE records the failure but lets the test run on, so the caller goes on to click
        // at 0,0. Later failures in the same test may only follow from this one.
        ADD_FAILURE() << "no check box in cell " << ACol << "," << ARow;
        return QPoint();
    }
    // A point on the node glyph of a row.
    QPoint glyphPoint(int ARow)
    {
        const TRect r = rectOf(0, ARow);
        // The hit test takes no height, only a display row and an x, so the middle of the row
        // serves as y.
        for (int x = r.Left; x < r.Right; ++x)
            if (grid->IsInNodeGlyph(ARow, x))
                return QPoint(x, (r.Top + r.Bottom) / 2);
        ADD_FAILURE() << "no node glyph in row " << ARow;
        return QPoint();
    }
    // A point on the first link of an HTML cell.
    QPoint linkPoint(int ACol, int ARow)
    {
        const TRect r = rectOf(ACol, ARow);
        // No hit test here: the point is 8 pixels in from the left edge at half height. It meets
        // the link only if the cell's markup begins with it.
        return QPoint(r.Left + 8, (r.Top + r.Bottom) / 2);
    }
};

TEST_F(MousePressTest, RefusedClickChangesNothing)
{
    int clicks = 0;
    grid->OnClickCell = [&](TObject *, int, int) { ++clicks; };
    grid->OnCanClickCell = [](TObject *, int, int, bool &Allow) { Allow = false; };
    const TGridRect before = grid->Selection();
    clickAt(centreOf(3, 4));
    EXPECT_EQ(grid->Selection(), before);
    EXPECT_EQ(clicks, 0);

    // The same click with the handler gone shows that the point was a good one and that the
    // refusal alone held back both the selection and OnClickCell.
    grid->OnCanClickCell = nullptr;
    clickAt(centreOf(3, 4));
    EXPECT_EQ(grid->Selection(), GridRect(3, 4, 3, 4));
    EXPECT_EQ(clicks, 1);
}

TEST_F(MousePressTest, NodeGlyphExpandsWithDisplayAndRealRow)
{
    grid->HideRow(1);  // display row 2 is real row 3 from here on
    // The node is set up under real row 3, while GetNodeState and the glyph are asked for display
    // row 2. A true state means contracted.
    grid->AddNode(3, 3);
    grid->ContractNode(3);
    ASSERT_TRUE(grid->GetNodeState(2));
    std::vector<std::pair<int, int>> before, after;
    // Both handlers store the display row first and the real row second. The hidden row makes the
    // two differ, so a mix-up would show as a pair other than 2,3.
    grid->OnBeforeExpandNode = [&](TObject *, int ARow, int ARowReal, bool &) { before.push_back({ARow, ARowReal}); };
    grid->OnExpandNode = [&](TObject *, int ARow, int ARowReal) { after.push_back({ARow, ARowReal}); };
    clickAt(glyphPoint(2));
    EXPECT_FALSE(grid->GetNodeState(2));
    EXPECT_EQ(before, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(after, before);

    // A refusal keeps the node as it is.
    grid->OnBeforeContractNode = [](TObject *, int, int, bool &Allow) { Allow = false; };
    clickAt(glyphPoint(2));
    EXPECT_FALSE(grid->GetNodeState(2));
}

TEST_F(MousePressTest, PressInsideSelectionWithDragSourceKeepsSelection)
{
    // With the grid as a drag source, a press inside the selection may be the start of a drag, so
    // the block has to survive until the release.
    grid->DragDropSettings()->SetOleDropSource(true);
    grid->SetSelection(GridRect(1, 1, 3, 3));
    int clicks = 0;
    grid->OnClickCell = [&](TObject *, int, int) { ++clicks; };
    pressAt(centreOf(2, 2));
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, 3, 3));
    // Read before the release, while the press is still pending. OnClickCell has already fired by
    // then, although the selection did not move.
    EXPECT_TRUE(grid->FSelectionClick);
    EXPECT_EQ(clicks, 1);
    mouseRelease(client(), centreOf(2, 2));

    // Without the drag source the press selects the cell.
    grid->DragDropSettings()->SetOleDropSource(false);
    // The block is set again because the release above may have reduced it to the pressed cell.
    grid->SetSelection(GridRect(1, 1, 3, 3));
    clickAt(centreOf(2, 2));
    EXPECT_EQ(grid->Selection(), GridRect(2, 2, 2, 2));
}

TEST_F(MousePressTest, RatingProposesHalfStepsOfNinePixels)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->AddRating(2, 3, 5, clRed, clGray);
    // The rate is the number of whole 9-pixel steps times one half: offset 40 holds 4 steps and
    // gives 2.0, 9 holds one and gives 0.5, 8 holds none and gives 0.0, 27 holds 3 and gives 1.5.
    // The pair 8 and 9 checks the edge of a step. The refusal below relies on 27 being last.
    const struct { int Offset; double Rate; } cases[] = {{40, 2.0}, {9, 0.5}, {8, 0.0}, {27, 1.5}};
    for (const auto &c : cases) {
        // No offset yields -1, so a handler that is not called fails the check even where 0.0 is
        // expected.
        double proposed = -1;
        grid->OnRatingChange = [&](TObject *, int, int, double &NewRate, bool &) { proposed = NewRate; };
        clickAt(QPoint(rectOf(2, 3).Left + c.Offset, centreOf(2, 3).y()));
        EXPECT_DOUBLE_EQ(proposed, c.Rate) << c.Offset;
        EXPECT_DOUBLE_EQ(grid->Floats(2, 3), c.Rate) << c.Offset;
    }
    // A refused rating leaves the cell alone.
    grid->OnRatingChange = [](TObject *, int, int, double &, bool &Allow) { Allow = false; };
    clickAt(QPoint(rectOf(2, 3).Left + 40, centreOf(2, 3).y()));
    // Offset 40 would have given 2.0; 1.5 is what the last case of the loop left in the cell.
    EXPECT_DOUBLE_EQ(grid->Floats(2, 3), 1.5);
}

TEST_F(MousePressTest, CellAnchorMovesTheCurrentCell)
{
    grid->SetColWidths(1, 120);
    // The anchor names the row first: r3c2 is row 3, column 2, while the grid's own calls take the
    // column first.
    grid->SetCells(1, 1, QStringLiteral("<a href=\"cell://r3c2\">jump there</a>"));
    clickAt(linkPoint(1, 1));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(MousePressTest, OnlyWebAndMailAnchorsReachTheShell)
{
    grid->SetColWidths(1, 140);
    // The upper-case HTTPS entry checks that the scheme is recognised whatever its case. The
    // entries marked false cover other schemes, a bare program name and a full path.
    const struct { const char *Anchor; bool Opened; } cases[] = {
        {"http://example.org/a", true},        {"HTTPS://example.org", true}, {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},         {"calc.exe", false},           {"javascript:alert(1)", false},
        {"C:\\Windows\\system32\\cmd.exe", false},
    };
    for (const auto &c : cases) {
        // A new script for each case, set up before the click, so that the Shell records counted
        // below belong to this anchor alone.
        TUiScript ui;
        QStringList seen;
        grid->OnAnchorClick = [&](TObject *, int, int, const QString &Anchor, bool &) { seen << Anchor; };
        grid->SetCells(1, 2, QStringLiteral("<a href=\"%1\">a link text</a>").arg(QLatin1String(c.Anchor)));
        clickAt(linkPoint(1, 2));
        // The handler hears of each anchor, also of those that are not opened, and gets the text
        // exactly as written in the markup.
        EXPECT_EQ(seen, QStringList{QLatin1String(c.Anchor)}) << c.Anchor;
        const auto shell = ui.RecordsOf(TUiKind::Shell);
        EXPECT_EQ(shell.size(), c.Opened ? 1u : 0u) << c.Anchor;
        // EXPECT_EQ does not stop the test when the count is wrong, so the record is read only if
        // there is one.
        if (c.Opened && !shell.empty())
            EXPECT_EQ(shell[0].Text, QLatin1String(c.Anchor));
    }
    // A handler that takes the click keeps it from the shell.
    TUiScript ui;
    grid->OnAnchorClick = [](TObject *, int, int, const QString &, bool &AutoHandle) { AutoHandle = false; };
    // A web anchor, the kind that was opened in the loop above, so an empty record can only be the
    // handler's doing.
    grid->SetCells(1, 2, QStringLiteral("<a href=\"http://example.org\">a link text</a>"));
    clickAt(linkPoint(1, 2));
    EXPECT_TRUE(ui.RecordsOf(TUiKind::Shell).empty());
}

TEST_F(MousePressTest, FormControlClickChangesItsValue)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->SetColWidths(1, 120);
    grid->SetCells(1, 2, QStringLiteral("<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"FALSE\" WIDTH=\"20\"> x"));
    QStringList seen;
    // The handler gets the row before the column; the text built from it puts the column first, so
    // "1,2" below means column 1, row 2.
    grid->OnControlClick = [&](TObject *, int ARow, int ACol, const QString &ID, const QString &Type,
                               const QString &Value) {
        seen << QStringLiteral("%1,%2 %3 %4 %5").arg(ACol).arg(ARow).arg(ID, Type, Value);
    };
    const TRect r = rectOf(1, 2);
    // The control is 20 pixels wide and stands at the start of the cell, so 10 pixels in falls on
    // it.
    const QPoint onBox(r.Left + 10, (r.Top + r.Bottom) / 2);
    clickAt(onBox);
    QString v;
    // The control's state lives in the cell's own markup, so the new value is read back out of the
    // cell text.
    EXPECT_TRUE(GetHTMLControlValue(grid->Cells(1, 2), QStringLiteral("c"), v));
    EXPECT_EQ(v, QStringLiteral("TRUE"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("1,2 c CHECK TRUE")});

    // A read-only cell keeps its control as it is.
    grid->SetReadOnly(1, 2, true);
    // On a cell that can be edited this second click would turn the value back to FALSE. TRUE,
    // together with no second event, shows that the click had no effect.
    clickAt(onBox);
    EXPECT_TRUE(GetHTMLControlValue(grid->Cells(1, 2), QStringLiteral("c"), v));
    EXPECT_EQ(v, QStringLiteral("TRUE"));
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(MousePressTest, HeaderCheckBoxChecksTheWholeColumn)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->MouseActions()->SetCheckAllCheck(true);
    grid->AddCheckBoxColumn(2, false, false);
    ASSERT_TRUE(grid->HasCheckBox(2, 0));
    std::vector<bool> clicked;
    grid->OnCheckBoxClick = [&](TObject *, int, int, bool State) { clicked.push_back(State); };
    clickAt(boxPoint(2, 0));
    // One click on the header box gives one event, although it changes the box of each row below.
    EXPECT_EQ(clicked, std::vector<bool>{true});
    for (int r = 1; r < grid->RowCount(); ++r)
        EXPECT_TRUE(grid->IsChecked(2, r)) << r;
    clickAt(boxPoint(2, 0));
    for (int r = 1; r < grid->RowCount(); ++r)
        EXPECT_FALSE(grid->IsChecked(2, r)) << r;

    // A box in a normal row toggles only itself.
    clickAt(boxPoint(2, 4));
    EXPECT_TRUE(grid->IsChecked(2, 4));
    EXPECT_FALSE(grid->IsChecked(2, 5));
}

TEST_F(MousePressTest, FixedCellEditorOpensOnItsButton)
{
    // Each of the two click modes is tried with both buttons, so an editor that opens on the wrong
    // one is caught as well.
    const struct { TGridFixedCellEdit How; Qt::MouseButton Button; bool Opens; } cases[] = {
        {fceRightClick, Qt::RightButton, true}, {fceRightClick, Qt::LeftButton, false},
        {fceLeftClick, Qt::LeftButton, true},   {fceLeftClick, Qt::RightButton, false},
        {fceNone, Qt::LeftButton, false},
    };
    grid->SetCells(2, 0, QStringLiteral("Site"));
    for (const auto &c : cases) {
        grid->MouseActions()->SetFixedRowsEdit(c.How);
        // An editor left open by the case before would otherwise count as opened by this one.
        grid->FixedCellEdit()->Hide();
        pressAt(centreOf(2, 0), c.Button);
        mouseRelease(client(), centreOf(2, 0), c.Button);
        settle();
        EXPECT_EQ(grid->FixedCellEdit()->Visible(), c.Opens) << int(c.How) << " " << int(c.Button);
        if (c.Opens) {
            EXPECT_EQ(grid->FixedCellEdit()->Text(), QStringLiteral("Site"));
            // The editor remembers its cell in FCol and FRow, which tell where the text goes when
            // editing ends.
            EXPECT_EQ(grid->FixedCellEdit()->FCol, 2);
            EXPECT_EQ(grid->FixedCellEdit()->FRow, 0);
        }
    }
}

TEST_F(MousePressTest, FixedCellEditorValidatesBeforeWriting)
{
    grid->MouseActions()->SetFixedRowsEdit(fceLeftClick);
    grid->SetCells(3, 0, QStringLiteral("Old"));
    bool accept = false;
    // The lambda holds accept by reference, so the test can change the verdict between two
    // StopEdit calls. Value is put in upper case even when refused, which must not reach the cell.
    grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &Valid) {
        Valid = accept;
        Value = Value.toUpper();
    };
    int done = 0;
    grid->OnEditingDone = [&](TObject *) { ++done; };
    clickAt(centreOf(3, 0));
    TGridTransEdit *ed = grid->FixedCellEdit();
    ASSERT_TRUE(ed->Visible());
    ed->SetText(QStringLiteral("new"));
    // A refusal makes StopEdit return false and leaves everything open: the editor stays visible
    // on the same cell, the old text stands and OnEditingDone does not fire.
    EXPECT_FALSE(ed->StopEdit());
    EXPECT_TRUE(ed->Visible());
    EXPECT_EQ(ed->FCol, 3);
    EXPECT_EQ(ed->FRow, 0);
    EXPECT_EQ(grid->Cells(3, 0), QStringLiteral("Old"));
    EXPECT_EQ(done, 0);

    accept = true;
    EXPECT_TRUE(ed->StopEdit());
    EXPECT_FALSE(ed->Visible());
    // The cell gets the handler's changed Value, "NEW", and not the "new" that was typed.
    EXPECT_EQ(grid->Cells(3, 0), QStringLiteral("NEW"));
    EXPECT_EQ(done, 1);

    // Leaving the editor stores what it holds.
    clickAt(centreOf(2, 0));
    ASSERT_TRUE(ed->Visible());
    EXPECT_EQ(ed->FCol, 2);
    ed->SetText(QStringLiteral("left"));
    // Moving the focus back to the grid ends the edit without a call to StopEdit. Validation still
    // runs on this path, as the upper-case "LEFT" shows.
    grid->SetFocus();
    settle();
    EXPECT_FALSE(ed->Visible());
    EXPECT_EQ(grid->Cells(2, 0), QStringLiteral("LEFT"));
}

TEST_F(MousePressTest, FixedCellComboTakesTheOfferedValues)
{
    grid->MouseActions()->SetFixedRowsEdit(fceLeftClick);
    grid->MouseActions()->SetFixedRowsEditor(fceComboList);
    // The list is put together from two sources: the stored values first, then whatever
    // OnFixedEdit adds for this cell. Hence "alpha" at index 0 and "beta" at index 1.
    grid->MouseActions()->FixedComboValues()->Add(QStringLiteral("alpha"));
    grid->OnFixedEdit = [](TObject *, int, int, TGridFixedCellEditor &, TStrings *Values) {
        Values->Add(QStringLiteral("beta"));
    };
    pressAt(centreOf(2, 0));
    TGridTransCombo *cb = grid->FixedCellCombo();
    // Checked once after the press and again after the release, because the combo opens on the
    // press and the release that follows must not close it.
    EXPECT_TRUE(cb->Visible()) << "after press";
    mouseRelease(client(), centreOf(2, 0));
    settle();
    ASSERT_TRUE(cb->Visible());
    EXPECT_FALSE(grid->FixedCellEdit()->Visible());
    EXPECT_EQ(cb->Style(), csDropDownList);
    // ASSERT rather than EXPECT, since the next line reads index 1 and needs two items.
    ASSERT_EQ(cb->Items()->Count(), 2);
    EXPECT_EQ(cb->Items()->Strings(1), QStringLiteral("beta"));
}

TEST_F(MousePressTest, ResizeHandleKeepsSelectionAndClipboard)
{
    grid->SetSelectionResizer(true);
    grid->SetSelectionRectangle(true);
    grid->SetCells(1, 1, QStringLiteral("a"));
    grid->SetCells(2, 2, QStringLiteral("d"));
    grid->SetSelection(GridRect(1, 1, 2, 2));
    Clipboard()->SetAsText(QStringLiteral("the user's text"));
    const TRect h = rectOf(2, 2);
    // The resize handle sits in the bottom right corner of the selection's last cell. Elsewhere in
    // that cell a plain press would select 2,2 alone.
    pressAt(QPoint(h.Right - 2, h.Bottom - 2));
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, 2, 2));
    // The pressed block is kept in the grid's own ResizeBlock, which is why the clipboard can stay
    // as the user left it.
    EXPECT_FALSE(grid->ResizeBlock().isEmpty());
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("the user's text"));
    mouseRelease(client(), QPoint(h.Right - 2, h.Bottom - 2));
}

TEST_F(MousePressTest, CornerSelectsAllNormalCells)
{
    grid->MouseActions()->SetAllSelect(true);
    // Resting on the corner arms the select-all mode the press uses.
    mouseMove(client(), centreOf(0, 0));
    pressAt(centreOf(0, 0));
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, 5, 9));
    EXPECT_EQ(grid->CornerHooks, 1);
    mouseRelease(client(), centreOf(0, 0));
}

TEST_F(MousePressTest, ShiftClickOnColumnHeaderExtendsColumns)
{
    grid->MouseActions()->SetColSelect(true);
    grid->SetSelection(GridRect(2, 1, 2, 9));
    // The pointer goes to the header before the press, as in the corner test, where the move arms
    // the mode that the press uses.
    mouseMove(client(), centreOf(4, 0));
    pressAt(centreOf(4, 0), Qt::LeftButton, Qt::ShiftModifier);
    // The selection grows from column 2 to the pressed column 4 and keeps its full height, rows 1
    // to 9.
    EXPECT_EQ(grid->Selection(), GridRect(2, 1, 4, 9));
    mouseRelease(client(), centreOf(4, 0));
}

TEST_F(MousePressTest, DirectEditOpensTheEditorOnThePressedCell)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->SetCells(3, 4, QStringLiteral("text"));
    // goEditing alone does not open an editor on the first click; it only makes the cell current.
    clickAt(centreOf(3, 4));
    EXPECT_FALSE(grid->EditorMode());

    grid->MouseActions()->SetDirectEdit(true);
    clickAt(centreOf(2, 5));
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 5);

    // A cell the application keeps from editing only becomes current.
    grid->OnCanEditCell = [](TObject *, int ARow, int, bool &CanEdit) { CanEdit = ARow != 7; };
    // The editor is still open on 2,5 from the click before, so this checks both that it closes
    // and that none opens on row 7.
    clickAt(centreOf(3, 7));
    EXPECT_EQ(grid->Row(), 7);
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(MousePressTest, DisjunctRowPressesPrepareTheRelease)
{
    grid->MouseActions()->SetDisjunctRowSelect(true);
    grid->SetRowSelect(3, true);
    pressAt(centreOf(2, 3), Qt::LeftButton, Qt::ControlModifier);
    // A Ctrl press on a selected row only notes that it may be deselected; the row itself stays
    // selected while the button is down.
    EXPECT_TRUE(grid->FDeselectState);
    EXPECT_TRUE(grid->RowSelect(3));
    mouseRelease(client(), centreOf(2, 3));

    // Cleared by hand so that the check after the next press cannot read a value left over from
    // the Ctrl press.
    grid->FDeselectState = false;
    pressAt(centreOf(2, 5));
    EXPECT_FALSE(grid->FDeselectState);
    EXPECT_TRUE(grid->FMouseDown);
    // A plain press on another row drops the old row at once, without waiting for the release.
    EXPECT_FALSE(grid->RowSelect(3));
    mouseRelease(client(), centreOf(2, 5));

    // Shift selects from the pressed cell to the corner of the selection before.
    grid->SetSelection(GridRect(2, 2, 2, 2));
    pressAt(centreOf(4, 6), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), GridRect(2, 2, 4, 6));
    mouseRelease(client(), centreOf(4, 6));
}

TEST_F(MousePressTest, RadioGroupPicksTheOptionUnderThePress)
{
    grid->SetOptions(grid->Options() + goEditing);
    // Makes the row high enough for three lines of options.
    grid->SetRowHeights(2, 80);
    TStrings *opts = grid->CreateRadio(1, 2, 0, 0);
    opts->Add(QStringLiteral("one"));
    opts->Add(QStringLiteral("two"));
    opts->Add(QStringLiteral("three"));
    int picked = -1;
    grid->OnRadioClick = [&](TObject *, int, int, int AIdx) { picked = AIdx; };
    const TRect r = rectOf(1, 2);
    // An option line is as high as the larger of the radio button and the text, so the point is
    // derived from the same sizes instead of a fixed number.
    const int line = std::max(grid->ControlLook()->RadioSize(), grid->Canvas()->TextHeight(QStringLiteral("gh")));
    // One and a half lines down is the middle of the second option. With a line of 16 pixels that
    // is 24, inside 16 to 31, hence index 1.
    clickAt(QPoint(r.Left + 5, r.Top + line + line / 2));
    EXPECT_EQ(picked, 1);
    int idx = -1;
    // The index stored in the cell must agree with the one the event reported.
    EXPECT_TRUE(grid->GetRadioIdx(1, 2, idx));
    EXPECT_EQ(idx, 1);
}

} // namespace

// The right fixed column, once hidden, no longer makes the column before it fixed: that column
// is clicked and typed into like any other.
TEST_F(MousePressTest, AHiddenRightFixedColumnLeavesTheColumnBeforeItNormal)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->SetFixedRightCols(1);
    // Of the six columns, 0 to 5, one right fixed column makes only the last one fixed.
    EXPECT_TRUE(grid->IsFixed(5, 3));
    EXPECT_FALSE(grid->IsFixed(4, 3));
    grid->HideColumn(5);
    // Hiding the column lowers ColCount to 5, so column 4 is now the last one. Counting fixed
    // columns back from the new end would wrongly take it in.
    ASSERT_EQ(grid->ColCount(), 5);
    EXPECT_FALSE(grid->IsFixed(4, 3));
    clickAt(centreOf(4, 3));
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->Row(), 3);
    typeText(keys(), "x");
    // Return ends the edit, which puts the typed text into the cell where the last check reads it.
    sendKey(keys(), Qt::Key_Return);
    settle();
    EXPECT_EQ(grid->Cells(4, 3), QString("x"));
}
