// The grid drop-down: its items copied into the embedded grid with their row objects, opening and
// closing with keys and clicks, sorting by a header click, narrow-down and lookup typing, the grid
// mode, and the grid's events coming back out of the picker.
#include "tests/progrid/controls/pickers/PickerSupport.h"

#include "grid/dropdown/ProGridDropDown.h"
#include "framework/controls/Messages.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Graphics.h"

#include <QImage>
#include <QPixmap>

#include <vector>

namespace grid_drop_down_test {

namespace {

struct GridDropDown : PickerForm<TCustomProGridDropDown>
{
    int selects = 0;

    void SetUp() override
    {
        PickerForm<TCustomProGridDropDown>::SetUp();
        for (const char *h : {"Name", "Code"})
            picker->Columns()->Add()->SetHeader(QString::fromLatin1(h));
        addItem({"Delta", "4"});
        addItem({"Cab", "3"});
        addItem({"ABC", "1"});
        addItem({"Bravo", "2"});
        picker->OnSelect = [this](TObject *) { ++selects; };
    }
    void addItem(std::initializer_list<const char *> Strings)
    {
        auto *item = picker->Items()->Add();
        for (const char *s : Strings)
            item->Text()->Add(QString::fromLatin1(s));
    }
    TCustomProGridDropDown::TProColGrid *grid() const { return picker->GetGrid(); }
    QWidget *gridWidget() const { return grid()->Widget(); }
    // Where the grid's cells are drawn and clicked.
    QWidget *cellArea() const { return grid()->ClientWidget(); }
    QPoint cellCentre(int ACol, int ARow) const
    {
        const TRect r = grid()->CellRect(ACol, ARow);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // The lookup texts of the rows the grid shows, header first.
    std::vector<QString> shownRows() const
    {
        std::vector<QString> rows;
        for (int r = 0; r < grid()->RowCount(); ++r)
            rows.push_back(grid()->Cells(0, r));
        return rows;
    }
    void focus()
    {
        picker->SetFocus();
        settle();
    }
};

using Rows = std::vector<QString>;

} // namespace

TEST_F(GridDropDown, ItemsFillTheGridAndEveryRowKnowsItsItem)
{
    EXPECT_EQ(picker->Version(), "6.0.0.0");
    // The grid already has more columns than the picker: they stay, and an item with fewer
    // strings than columns leaves the rest of its row empty.
    grid()->SetColCount(3);
    addItem({"Echo"});
    focus();
    open();
    EXPECT_EQ(grid()->ColCount(), 3);
    EXPECT_EQ(grid()->RowCount(), 6);
    EXPECT_EQ(grid()->FixedRows(), 1);
    EXPECT_EQ(shownRows(), (Rows{"Name", "Delta", "Cab", "ABC", "Bravo", "Echo"}));
    EXPECT_EQ(grid()->Cells(1, 0), "Code");
    EXPECT_EQ(grid()->Cells(1, 5), "");
    EXPECT_EQ(grid()->Cells(1, 3), "1");
    for (int r = 1; r < 6; ++r) {
        EXPECT_EQ(picker->ItemOfRow(r), r - 1);
        EXPECT_EQ(picker->RowOfItem(r - 1), r);
    }
    EXPECT_EQ(picker->ItemOfRow(0), -1);
    EXPECT_EQ(picker->ItemOfRow(99), 99);
    EXPECT_EQ(picker->DataRowCount(), 5);
}

TEST_F(GridDropDown, EnterBeforeAnyMoveKeepsTheCurrentRowsItem)
{
    picker->SetItemIndex(2);
    EXPECT_EQ(picker->Text(), "ABC");
    focus();
    open();
    EXPECT_EQ(grid()->Row(), 3);
    sendKey(gridWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(picker->Text(), "ABC");
    EXPECT_EQ(selects, 1);
}

TEST_F(GridDropDown, MovingInTheGridChoosesAtOnceAndEscRestoresTheOpeningItem)
{
    picker->SetItemIndex(0);
    focus();
    open();
    sendKey(gridWidget(), Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(picker->Text(), "Cab");
    sendKey(gridWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(picker->Text(), "Delta");
    EXPECT_EQ(selects, 0);

    // A click on a data row picks it and closes.
    open();
    mouseClick(cellArea(), cellCentre(0, 4));
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 3);
    EXPECT_EQ(picker->Text(), "Bravo");
    EXPECT_EQ(selects, 1);
}

TEST_F(GridDropDown, HeaderClickSortsAndRowsKeepTheirItems)
{
    picker->SetSorting(gsSingleColumn);
    picker->SetItemIndex(1); // Cab
    focus();
    open();
    ASSERT_EQ(grid()->Row(), 2);
    mouseClick(cellArea(), cellCentre(0, 0));
    settle();
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_EQ(shownRows(), (Rows{"Name", "ABC", "Bravo", "Cab", "Delta"}));
    for (int r = 1; r < grid()->RowCount(); ++r)
        EXPECT_EQ(picker->Items()->Items(picker->ItemOfRow(r))->Text()->Strings(0), grid()->Cells(0, r));
    // The item chosen before is current again, and Enter keeps it.
    EXPECT_EQ(grid()->Row(), 3);
    sendKey(gridWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(picker->Text(), "Cab");

    // The next opening sorts the fresh rows again and finds the item's row.
    picker->SetItemIndex(0); // Delta
    open();
    EXPECT_EQ(shownRows(), (Rows{"Name", "ABC", "Bravo", "Cab", "Delta"}));
    EXPECT_EQ(grid()->Row(), 4);
}

TEST_F(GridDropDown, CheckBoxAndRightClicksNeitherPickNorClose)
{
    picker->SetItemIndex(0);
    focus();
    open();
    grid()->ControlLook()->SetCheckAlwaysActive(true);
    grid()->AddCheckBox(1, 3, false, false);
    int toggles = 0;
    picker->OnGridCheckBoxClick = [&](TObject *Sender, int ACol, int ARow, bool) {
        EXPECT_EQ(Sender, grid());
        EXPECT_EQ(ACol, 1);
        EXPECT_EQ(ARow, 3);
        ++toggles;
    };
    mouseClick(cellArea(), cellCentre(1, 3));
    settle();
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(selects, 0);
    EXPECT_EQ(toggles, 1);

    mouseClick(cellArea(), cellCentre(0, 4), Qt::RightButton);
    settle();
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(selects, 0);
    EXPECT_NE(picker->ItemIndex(), 3);
}

TEST_F(GridDropDown, NarrowDownKeepsTheRowsThatContainTheEntry)
{
    picker->SetLookupMethod(lmNarrowDown);
    focus();
    open();
    typeText(gridWidget(), QStringLiteral("ab"));
    EXPECT_EQ(shownRows(), (Rows{"Name", "Cab", "ABC"}));
    EXPECT_EQ(grid()->Row(), 1);
    EXPECT_EQ(picker->ItemOfRow(2), 2);
    // The edit shows the first row left, the rest after the typed part selected.
    EXPECT_EQ(picker->Text(), "Cab");

    // Backspace down to an empty entry shows every row again.
    sendKey(gridWidget(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(picker->LookupEntry(), "a");
    sendKey(gridWidget(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(shownRows(), (Rows{"Name", "Delta", "Cab", "ABC", "Bravo"}));
    EXPECT_TRUE(picker->LookupEntry().isEmpty());

    // The filter stays until the edit is entered again.
    typeText(gridWidget(), QStringLiteral("x"));
    EXPECT_EQ(shownRows(), (Rows{"Name"}));
    sendKey(gridWidget(), Qt::Key_Escape);
    settle();
    auto *elsewhere = new TEdit(form);
    elsewhere->SetParent(form);
    elsewhere->SetBounds(20, 100, 100, 21);
    elsewhere->SetFocus();
    settle();
    EXPECT_EQ(shownRows(), (Rows{"Name"}));
    focus();
    EXPECT_EQ(shownRows(), (Rows{"Name", "Delta", "Cab", "ABC", "Bravo"}));
    EXPECT_TRUE(picker->LookupEntry().isEmpty());
}

TEST_F(GridDropDown, ANarrowDownOutlivesAReopeningAndEnteringTheEditEndsIt)
{
    addItem({"Echo", "5"});
    picker->SetLookupMethod(lmNarrowDown);
    focus();
    open();
    typeText(gridWidget(), QStringLiteral("ab"));
    sendKey(gridWidget(), Qt::Key_Down);
    sendKey(gridWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_EQ(picker->ItemIndex(), 2);
    // The rows are made again from the items, under the same filter, on the chosen item.
    ticks += 1000;
    sendKey(edit(), Qt::Key_F4);
    settle();
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_EQ(shownRows(), (Rows{"Name", "Cab", "ABC"}));
    EXPECT_EQ(grid()->Row(), 2);
    sendKey(gridWidget(), Qt::Key_Escape);
    settle();

    // Entering the edit again ends the filter; a new entry filters afresh, also one that is the
    // start of the last.
    auto *elsewhere = new TEdit(form);
    elsewhere->SetParent(form);
    elsewhere->SetBounds(20, 100, 100, 21);
    elsewhere->SetFocus();
    settle();
    focus();
    open();
    EXPECT_EQ(shownRows(), (Rows{"Name", "Delta", "Cab", "ABC", "Bravo", "Echo"}));
    typeText(gridWidget(), QStringLiteral("a"));
    EXPECT_EQ(shownRows(), (Rows{"Name", "Delta", "Cab", "ABC", "Bravo"}));
}

TEST_F(GridDropDown, LookupStyles)
{
    // dsDropDown: typed in the edit, the entry stays when it finds nothing.
    focus();
    typeText(edit(), QStringLiteral("b"));
    EXPECT_EQ(picker->Text(), "Bravo");
    EXPECT_EQ(picker->ItemIndex(), 3);
    typeText(edit(), QStringLiteral("d"));
    EXPECT_EQ(picker->LookupEntry(), "bd");
    EXPECT_EQ(picker->Text(), "Bd");
    // In the open grid a moving key starts a new entry; an entry that finds nothing is dropped,
    // and the row stays.
    open();
    sendKey(gridWidget(), Qt::Key_Home);
    EXPECT_TRUE(picker->LookupEntry().isEmpty());
    typeText(gridWidget(), QStringLiteral("b"));
    EXPECT_EQ(grid()->Row(), 4);
    EXPECT_EQ(picker->Text(), "Bravo");
    typeText(gridWidget(), QStringLiteral("d"));
    EXPECT_TRUE(picker->LookupEntry().isEmpty());
    EXPECT_EQ(grid()->Row(), 4);
    sendKey(gridWidget(), Qt::Key_Escape);
    settle();

    // dsDropDownList: a character that extends no match but starts a row jumps there and starts
    // the entry again.
    picker->SetStyle(dsDropDownList);
    EXPECT_FALSE(picker->EditorEnabled());
    open();
    typeText(gridWidget(), QStringLiteral("b"));
    EXPECT_EQ(grid()->Row(), 4);
    typeText(gridWidget(), QStringLiteral("d"));
    EXPECT_EQ(picker->LookupEntry(), "d");
    EXPECT_EQ(grid()->Row(), 1);
    EXPECT_EQ(picker->Text(), "Delta");
    typeText(gridWidget(), QStringLiteral("q"));
    EXPECT_TRUE(picker->LookupEntry().isEmpty());
}

TEST_F(GridDropDown, LookupFollowsTheSortedRows)
{
    picker->SetSorting(gsSingleColumn);
    focus();
    open();
    mouseClick(cellArea(), cellCentre(0, 0));
    settle();
    typeText(gridWidget(), QStringLiteral("c"));
    EXPECT_EQ(grid()->Cells(0, grid()->Row()), "Cab");
    EXPECT_EQ(picker->ItemIndex(), 1);
}

TEST_F(GridDropDown, GridModeWorksOnTheGridsCells)
{
    picker->SetUseItems(false);
    picker->Items()->Clear();
    picker->Columns()->Clear();
    focus();
    TCustomProGridDropDown::TProColGrid *g = grid();
    g->SetColCount(2);
    g->SetRowCount(4);
    const char *cells[][2] = {{"Fruit", "Kind"}, {"Pear", "p"}, {"Apple", "a"}, {"Plum", "p"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            g->SetCells(c, r, QString::fromLatin1(cells[r][c]));
    EXPECT_EQ(picker->DataRowCount(), 3);

    // An empty edit opens on the first data row.
    picker->SetText(QString());
    open();
    EXPECT_EQ(g->Row(), 1);
    // The picker's columns grow to the grid's.
    EXPECT_EQ(picker->Columns()->Count(), 2);
    sendKey(gridWidget(), Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(picker->Text(), "Apple");
    sendKey(gridWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(picker->Text(), "Apple");

    // The text's row is current at the next opening; Esc goes back to it.
    open();
    EXPECT_EQ(g->Row(), 2);
    sendKey(gridWidget(), Qt::Key_Down);
    EXPECT_EQ(picker->Text(), "Plum");
    sendKey(gridWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(picker->Text(), "Apple");

    // A value past the last data row changes nothing.
    picker->SetItemIndex(3);
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(picker->Text(), "Apple");
}

TEST_F(GridDropDown, SelectionStepsAndEditKeys)
{
    struct Step
    {
        int from;
        void (TCustomProGridDropDown::*step)();
        int to;
    };
    const Step steps[] = {
        {-1, &TCustomProGridDropDown::SelectNext, 0},       {3, &TCustomProGridDropDown::SelectNext, 3},
        {-1, &TCustomProGridDropDown::SelectPrevious, 0},   {0, &TCustomProGridDropDown::SelectPrevious, 0},
        {1, &TCustomProGridDropDown::SelectLast, 3},        {2, &TCustomProGridDropDown::SelectFirst, 0},
        {-1, &TCustomProGridDropDown::SelectNextPage, 0},   {1, &TCustomProGridDropDown::SelectNextPage, 3},
        {3, &TCustomProGridDropDown::SelectPreviousPage, 0}, {-1, &TCustomProGridDropDown::SelectPreviousPage, 0},
    };
    for (const Step &s : steps) {
        picker->SetItemIndex(s.from);
        (picker->*s.step)();
        EXPECT_EQ(picker->ItemIndex(), s.to) << s.from;
    }
    picker->SetItemIndex(4);
    EXPECT_EQ(picker->ItemIndex(), 0);
    picker->SetItemIndex(-1);
    EXPECT_EQ(picker->Text(), "");

    // Down and Up in the closed edit step through the items.
    focus();
    sendKey(edit(), Qt::Key_Down);
    EXPECT_EQ(picker->Text(), "Delta");
    sendKey(edit(), Qt::Key_Down);
    EXPECT_EQ(picker->Text(), "Cab");
    sendKey(edit(), Qt::Key_Up);
    EXPECT_EQ(picker->ItemIndex(), 0);
}

TEST_F(GridDropDown, TypingCompletesFromTheItems)
{
    picker->EndUpdate();
    focus();
    typeText(edit(), QStringLiteral("c"));
    EXPECT_EQ(picker->SelText(), "ab");
    EXPECT_EQ(picker->ItemIndex(), 1);
    // The key's release takes the item's own spelling.
    EXPECT_EQ(picker->Text(), "Cab");
    picker->SelectAll();
    typeText(edit(), QStringLiteral("z"));
    EXPECT_EQ(picker->Text(), "z");
}

TEST_F(GridDropDown, GridEventsComeBackOutOfThePicker)
{
    picker->Columns()->Items(1)->SetAlignment(taRightJustify);
    picker->Columns()->Items(1)->SetColor(0x00FF00);
    focus();
    open();
    TCustomProGridDropDown::TProColGrid *g = grid();

    // The column's alignment and colour come first; the handler sees them.
    TAlignment seen = taLeftJustify;
    picker->OnGridGetAlignment = [&](TObject *Sender, int, int, TAlignment &H, TVAlignment &) {
        EXPECT_EQ(Sender, g);
        seen = H;
    };
    TAlignment h = taCenter;
    TVAlignment v = vtaTop;
    ASSERT_TRUE(g->OnGetAlignment);
    g->OnGetAlignment(g, 1, 1, h, v);
    EXPECT_EQ(seen, taRightJustify);
    TBrush brush;
    TFont font;
    g->OnGetCellColor(g, 1, 1, TGridDrawState{}, &brush, &font);
    EXPECT_EQ(brush.Color(), TColor(0x00FF00));

    bool isFloat = true;
    QString format = QStringLiteral("%.2f");
    g->OnGetFloatFormat(g, 0, 1, isFloat, format);
    EXPECT_TRUE(format.isEmpty());

    TObject *topLeftSender = nullptr;
    picker->OnGridTopLeftChanged = [&](TObject *Sender) { topLeftSender = Sender; };
    g->OnTopLeftChanged(g);
    EXPECT_EQ(topLeftSender, picker);

    // While an anchor's handler runs the pop-up ignores losing the activation.
    bool blocked = false;
    picker->OnGridAnchorClick = [&](TObject *, int, int, const QString &, bool &) {
        blocked = picker->DropDownForm()->BlockActivate();
    };
    bool autoHandle = true;
    g->OnAnchorClick(g, 1, 0, QStringLiteral("x"), autoHandle);
    EXPECT_TRUE(blocked);
    EXPECT_FALSE(picker->DropDownForm()->BlockActivate());

    // Keys typed in the grid reach OnGridKeyDown and OnGridKeyPress.
    int keyDowns = 0, keyPresses = 0;
    picker->OnGridKeyDown = [&](TObject *Sender, Word &, TShiftState) {
        EXPECT_EQ(Sender, g);
        ++keyDowns;
    };
    picker->OnGridKeyPress = [&](TObject *, QChar &) { ++keyPresses; };
    typeText(gridWidget(), QStringLiteral("a"));
    EXPECT_GE(keyDowns, 1);
    EXPECT_EQ(keyPresses, 1);
}

TEST_F(GridDropDown, AWheelTurnMovesTheRowButChoosesNothing)
{
    picker->MouseActions()->SetWheelAction(waMoveSelection);
    picker->SetItemIndex(0);
    focus();
    open();
    mouseWheel(cellArea(), cellCentre(0, 2), -1);
    settle();
    EXPECT_GT(grid()->Row(), 1);
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_FALSE(grid()->ConfirmSelection());
    // Closing without a key or a click keeps the item chosen before.
    clickOutside();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(picker->Text(), "Delta");
    EXPECT_EQ(selects, 0);
}

TEST_F(GridDropDown, AnEmptyListOpensOnItsHeaderAlone)
{
    picker->Items()->Clear();
    focus();
    open();
    EXPECT_EQ(shownRows(), (Rows{"Name"}));
    EXPECT_EQ(grid()->FixedRows(), 1);
    EXPECT_EQ(picker->DataRowCount(), 0);
    picker->SelectNext();
    sendKey(gridWidget(), Qt::Key_Down);
    sendKey(gridWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), -1);
    EXPECT_EQ(picker->Text(), "");
}

namespace {

struct TaggedItem : ProGridDropDownUnit::TDropDownItem
{
    using ProGridDropDownUnit::TDropDownItem::TDropDownItem;
};

struct TaggedItems : ProGridDropDownUnit::TDropDownItems
{
    using ProGridDropDownUnit::TDropDownItems::TDropDownItems;
    TItemClass GetItemClass() const override
    {
        return [](TCollection *Collection) -> ProGridDropDownUnit::TDropDownItem * { return new TaggedItem(Collection); };
    }
};

struct TaggedPicker : TCustomProGridDropDown
{
    using TCustomProGridDropDown::TCustomProGridDropDown;

protected:
    TDropDownItems *CreateItems(TPersistent *AOwner) override { return new TaggedItems(AOwner); }
};

} // namespace

TEST(GridDropDownItems, ADescendantCollectionMakesItsOwnItems)
{
    auto *form = new TForm(nullptr);
    TaggedPicker *picker = NewDropDown<TaggedPicker>(form);
    ASSERT_NE(dynamic_cast<TaggedItems *>(picker->Items()), nullptr);
    auto *item = picker->Items()->Add();
    item->Text()->Add(QStringLiteral("Larix"));
    EXPECT_NE(dynamic_cast<TaggedItem *>(item), nullptr);

    // A copy of the items is made of the same class, texts included.
    TaggedItems copy(nullptr);
    copy.Assign(picker->Items());
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_NE(dynamic_cast<TaggedItem *>(copy.Items(0)), nullptr);
    EXPECT_EQ(copy.Items(0)->ColumnText(0), "Larix");
    EXPECT_EQ(copy.IndexInColumn(0, QStringLiteral("Larix")), 0);
    delete form;
}

TEST_F(GridDropDown, TheSelectedRowIsPaintedDownToItsGridLine)
{
    // Drawn over a marker colour: a pixel of a row that nothing paints keeps the marker, where on
    // the screen it keeps whatever was there before (stray lines after the list narrows or grows).
    const QColor marker(255, 0, 255);
    auto unpaintedLines = [&] {
        QPixmap shot(cellArea()->size());
        shot.fill(marker);
        cellArea()->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const QImage image = shot.toImage();
        const QColor background = ColorToQColor(grid()->Color());
        std::vector<int> lines;
        for (int r = 0; r < grid()->RowCount(); ++r) {
            const TRect cell = grid()->CellRect(0, r);
            const int right = grid()->CellRect(grid()->ColCount() - 1, r).Right;
            for (int y = cell.Top; y < cell.Bottom; ++y)
                for (int x = cell.Left; x < right; ++x)
                    if (image.pixelColor(x, y) == marker) {
                        lines.push_back(y);
                        break;
                    }
        }
        // The line just above the selected row's grid line shows the list's background.
        const TRect sel = grid()->CellRect(0, grid()->Row());
        EXPECT_EQ(image.pixelColor(sel.Left + 10, sel.Bottom - 2).name(), background.name());
        return lines;
    };
    picker->SetLookupMethod(lmNarrowDown);
    focus();
    open();
    EXPECT_EQ(unpaintedLines(), std::vector<int>{});
    typeText(gridWidget(), QStringLiteral("ab"));
    settle();
    ASSERT_EQ(shownRows(), (Rows{"Name", "Cab", "ABC"}));
    EXPECT_EQ(unpaintedLines(), std::vector<int>{});
    sendKey(gridWidget(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    sendKey(gridWidget(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    sendKey(gridWidget(), Qt::Key_Down);
    settle();
    EXPECT_EQ(unpaintedLines(), std::vector<int>{});
}

} // namespace grid_drop_down_test

