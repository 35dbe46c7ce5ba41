// The colour and image cell editors: loading from the cell, each choice reported with the current
// cell, what the end of the edit writes (text, background, shape fill, image index), the colour
// editor's own end keys, Esc, and a typed key reaching the picker.
#include "tests/progrid/interaction/dropdowneditors/DropDownEditorsFixture.h"

#include "editors/ProColorSelectors.h"
#include "framework/graphics/ImgList.h"
#include "grid/interaction/editing/ProGridColorImageEditors.h"
#include "tests/common/WindowClicks.h"

#include <QApplication>
#include <array>
#include <functional>
#include <ostream>
#include <vector>

namespace {

// One call of a colour event: the cell, the colour and the text passed along. The equality
// operator lets a whole vector of calls be compared in a single EXPECT_EQ.
struct ColourChoice
{
    int col, row;
    TColor color;
    QString text;
    bool operator==(const ColourChoice &o) const
    {
        return col == o.col && row == o.row && color == o.color && text == o.text;
    }
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as ColourChoice.
// The colour is printed in hex, and the stream is set back to decimal so that later numbers print
// normally.
std::ostream &operator<<(std::ostream &os, const ColourChoice &c)
{
    return os << "(" << c.col << ", " << c.row << ", " << std::hex << uint32_t(c.color) << std::dec << ", "
              << c.text.toStdString() << ")";
}

// Positions in the picker's own colour list. The tests tie them to clBlack, clRed and clLime, so a
// change in the list's order must be followed here.
const int BlackIndex = 0, RedIndex = 9, LimeIndex = 10;

} // namespace

class ColorImageEditorsTest : public DropDownEditorTest
{
protected:
    // Both logs are filled by the handlers set in SetUp. Each test gets a new fixture object, so
    // they start empty.
    std::vector<ColourChoice> colours;
    std::vector<std::array<int, 3>> images;

    void SetUp() override
    {
        // The base set-up has to come first, because the handlers below are attached to the grid,
        // which this class does not create itself.
        DropDownEditorTest::SetUp();
        grid->OnColorSelect = [this](TObject *, int ACol, int ARow, TColor Color, const QString &Value) {
            colours.push_back({ACol, ARow, Color, Value});
        };
        grid->OnImageSelect = [this](TObject *, int ACol, int ARow, int Index) {
            images.push_back({ACol, ARow, Index});
        };
    }
    TGridColorDropDown *openColour(int ACol, int ARow)
    {
        openWith(edColorPickerDropDown, ACol, ARow);
        return grid->ColorPickerDropDown();
    }
    TGridImageDropDown *openImage(int ACol, int ARow)
    {
        openWith(edImagePickerDropDown, ACol, ARow);
        return grid->ImagePickerDropDown();
    }
    // Alt+Down opens the pop-up; a click on item Index of its list chooses.
    void clickInList(TProCustomDropDown *Picker, TProCustomItemSelector *List, int Index)
    {
        // A failed ASSERT returns from this helper only, not from the test that called it. The
        // item's rectangle is read after this check, when the list is known to be open.
        ASSERT_TRUE(Picker->DroppedDown());
        const TRect r = List->Items()->Items(Index)->ItemRect();
        mouseClick(List->ItemSelectorPanel()->Widget(), QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        settle();
    }
    void chooseColour(TGridColorDropDown *Picker, int Index)
    {
        press(Qt::Key_Down, Qt::AltModifier);
        clickInList(Picker, Picker->ItemSelector(), Index);
    }
    void chooseImage(TGridImageDropDown *Picker, int Index)
    {
        press(Qt::Key_Down, Qt::AltModifier);
        settle();
        clickInList(Picker, Picker->ItemSelector(), Index);
    }
    // While the pop-up is open its window is the active one and takes the keys.
    void popupKey(TProCustomDropDown *Picker, int Key)
    {
        // The key goes straight to the pop-up's form, whereas press() sends to the target chosen
        // by the base fixture.
        ASSERT_TRUE(Picker->DroppedDown());
        sendKey(Picker->DropDownForm()->Widget(), Key);
    }
    // Three 8 x 8 images: blue, lime, yellow.
    void giveGridImages()
    {
        auto *list = new TImageList(&form);
        list->SetWidth(8);
        list->SetHeight(8);
        // The order of adding gives the indices the tests rely on: 0 is blue, 1 is lime, 2 is
        // yellow. Each bitmap has the width and height set on the list.
        for (TColor c : {clBlue, clLime, clYellow}) {
            TBitmap bmp;
            bmp.SetSize(8, 8);
            bmp.Canvas()->Brush()->SetColor(c);
            bmp.Canvas()->FillRect(TRect(0, 0, 8, 8));
            list->Add(&bmp, nullptr);
        }
        grid->SetGridImages(list);
    }
};

TEST_F(ColorImageEditorsTest, AChoiceInTheOpenColourEditorIsReportedWithTheCellAndEnterWritesIt)
{
    // The background and the text disagree on purpose: the picker must start from the lime
    // background, item 10, and not from the text "old".
    grid->SetColors(2, 3, clLime);
    grid->SetCells(2, 3, "old");
    TGridColorDropDown *picker = openColour(2, 3);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->EditCtrl(), picker);
    EXPECT_EQ(grid->ColorPickerDropDown(), picker);
    EXPECT_EQ(picker->Colors()->Count(), 16);
    // Loading the cell's colour is no choice.
    EXPECT_EQ(picker->SelectedColor(), clLime);
    EXPECT_EQ(picker->ItemIndex(), LimeIndex);
    EXPECT_TRUE(colours.empty());

    // A choice closes the pop-up and fires OnColorSelect once, yet the edit goes on; the cell is
    // checked for the new values only after Enter.
    chooseColour(picker, RedIndex);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_TRUE(grid->EditMode());
    EXPECT_EQ(colours, (std::vector<ColourChoice>{{2, 3, clRed, "Red"}}));
    // The closed pop-up gives the keys back to the edit.
    EXPECT_TRUE(picker->Focused());

    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(picker->Visible());
    EXPECT_FALSE(picker->Enabled());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Cells(2, 3), "Red");
    EXPECT_EQ(grid->GetColors(2, 3), clRed);
}

TEST_F(ColorImageEditorsTest, OnAShapeCellTheColourBecomesTheFillAndItsTextIsWritten)
{
    grid->AddShape(1, 2, csCircle, clBlue, clBlack, haCenter, vaCenter);
    // Kept from before the edit, so that the last check can show that only the shape's fill
    // changed and not the cell's background.
    const TColor background = grid->GetColors(1, 2);
    TGridColorDropDown *picker = openColour(1, 2);
    EXPECT_EQ(picker->SelectedColor(), clBlue);
    chooseColour(picker, RedIndex);
    EXPECT_EQ(colours, (std::vector<ColourChoice>{{1, 2, clRed, "Red"}}));
    // The handler sees what is about to be written and may change it.
    std::vector<ColourChoice> seen;
    // Color and Value are references. The handler replaces only Value, so the cell gets the text
    // "crimson" while the fill still becomes clRed, as chosen.
    grid->OnColorSelected = [&](TObject *, int ACol, int ARow, TColor &Color, QString &Value) {
        seen.push_back({ACol, ARow, Color, Value});
        Value = "crimson";
    };
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(seen, (std::vector<ColourChoice>{{1, 2, clRed, "Red"}}));
    EXPECT_EQ(grid->GetShapeColor(1, 2), clRed);
    EXPECT_EQ(grid->Cells(1, 2), "crimson");
    EXPECT_EQ(grid->GetColors(1, 2), background);
}

TEST_F(ColorImageEditorsTest, ATypedCharacterOpensTheColourEditorAndReachesThePicker)
{
    use(edColorPickerDropDown);
    grid->FocusCell(2, 2);
    // One typed "r" raises the key-press event twice, first with the grid as sender and then with
    // the picker, so the log reads "rr".
    std::vector<TObject *> senders;
    QString typed;
    grid->OnKeyPress = [&](TObject *Sender, QChar &Key) {
        senders.push_back(Sender);
        typed += Key;
    };
    type("r");
    settle();
    ASSERT_TRUE(grid->EditMode());
    TGridColorDropDown *picker = grid->ColorPickerDropDown();
    EXPECT_EQ(grid->EditCtrl(), picker);
    EXPECT_TRUE(picker->Focused());
    // The grid saw the key first; then it was delivered to the picker.
    EXPECT_EQ(senders, (std::vector<TObject *>{grid, picker}));
    EXPECT_EQ(typed, "rr");
}

TEST_F(ColorImageEditorsTest, OpenOnlyTabEnterAndEscEndTheColourEditClosedHomeDoesToo)
{
    grid->SetColors(2, 2, clBlack);
    TGridColorDropDown *picker = openColour(2, 2);
    // This style has to be set before the pop-up opens, as the test then works with the selector
    // returned by ColorSelector() and not with the item list used by chooseColour.
    picker->SetColorSelectionStyle(csDiscrete);
    press(Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(picker->DroppedDown());
    TCustomColorSelector *boxes = picker->ColorSelector();
    ASSERT_NE(boxes, nullptr);
    const int start = boxes->ItemIndex();
    // None of these keys may end the edit or leak through to the grid. The checks look at the net
    // effect: the selector's index differs from where it started, while the grid is still on row
    // 2.
    for (int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End,
                    Qt::Key_Up})
        popupKey(picker, key);
    EXPECT_TRUE(grid->EditMode());
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_NE(boxes->ItemIndex(), start);
    EXPECT_EQ(grid->Row(), 2);
    // Read before Enter, while the pop-up is still open, to be compared with what the cell holds
    // afterwards.
    const TColor chosen = boxes->SelectedColor();

    // Enter validates the colour's text, then writes it.
    QStringList validated;
    grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &) { validated << Value; };
    // With this setting the colour's text starts with '#', so it cannot be mistaken for a colour
    // name. The same string must reach the validator and then the cell.
    picker->SetColorValueText(cvtHTML);
    const QString text = picker->SelectedColorText();
    ASSERT_TRUE(text.startsWith('#'));
    popupKey(picker, Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(validated, QStringList({text}));
    EXPECT_EQ(grid->GetColors(2, 2), chosen);
    EXPECT_EQ(grid->Cells(2, 2), text);

    // Closed, Home ends the edit; Down ends it and moves on without validating.
    validated.clear();
    openColour(2, 2);
    ASSERT_TRUE(grid->EditMode());
    press(Qt::Key_Home);
    settle();
    EXPECT_FALSE(grid->EditMode());
    openColour(2, 2);
    press(Qt::Key_Down);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_TRUE(validated.isEmpty());
}

TEST_F(ColorImageEditorsTest, EscEndsTheColourEditWithoutWritingAndTheNextEditWritesAgain)
{
    // Colour and text are both given known values, because Enter would overwrite both and Esc must
    // leave both as they were.
    grid->SetColors(3, 1, clLime);
    grid->SetCells(3, 1, "keep");
    TGridColorDropDown *picker = openColour(3, 1);
    chooseColour(picker, RedIndex);
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Cells(3, 1), "keep");
    EXPECT_EQ(grid->GetColors(3, 1), clLime);

    // An edit abandoned with Esc must leave no state behind that would stop the next one from
    // writing, so the same cell is edited again and this time confirmed.
    picker = openColour(3, 1);
    chooseColour(picker, BlackIndex);
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(grid->Cells(3, 1), "Black");
    EXPECT_EQ(grid->GetColors(3, 1), clBlack);
}

TEST_F(ColorImageEditorsTest, ACellColourWithoutANameIsNotNamedAfterAnEarlierChoice)
{
    // The grid keeps one colour picker for all its cells, so this first edit leaves "Red" behind
    // in the very object that the next cell will use.
    TGridColorDropDown *picker = openColour(1, 1);
    chooseColour(picker, RedIndex);
    press(Qt::Key_Return);
    settle();
    ASSERT_EQ(grid->Cells(1, 1), "Red");

    // 0x123456 is not among the picker's colours, so it loads as the selected colour with index -1
    // and an empty text. Enter then keeps the colour but replaces "x" with that empty text; a
    // leftover "Red" would show up here.
    grid->SetColors(1, 2, TColor(0x123456));
    grid->SetCells(1, 2, "x");
    picker = openColour(1, 2);
    EXPECT_EQ(picker->SelectedColor(), TColor(0x123456));
    EXPECT_EQ(picker->ItemIndex(), -1);
    EXPECT_EQ(picker->SelectedColorText(), "");
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(grid->GetColors(1, 2), TColor(0x123456));
    EXPECT_EQ(grid->Cells(1, 2), "");
    // Red again on a cell the last edit left red: still named.
    picker = openColour(1, 1);
    EXPECT_EQ(picker->ItemIndex(), RedIndex);
    // Three edits were opened but just one choice was made: loading a cell's colour, even one that
    // is in the list, does not count as a choice.
    EXPECT_EQ(colours.size(), 1u);
}

TEST_F(ColorImageEditorsTest, TheImageEditorLoadsAnImageListCellReportsTheChoiceAndWritesTheIndex)
{
    // The images must be given to the grid before the editor opens, because the picker shows the
    // grid's own list and makes one item for each image.
    giveGridImages();
    grid->AddImageIdx(2, 3, 1, haCenter, vaCenter);
    grid->SetCells(2, 3, "text");
    TGridImageDropDown *picker = openImage(2, 3);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->EditCtrl(), picker);
    EXPECT_EQ(picker->Images(), grid->GridImages());
    EXPECT_EQ(picker->Items()->Count(), 3);
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(picker->ImageIndex(), 1);
    EXPECT_TRUE(images.empty());

    chooseImage(picker, 2);
    EXPECT_EQ(images, (std::vector<std::array<int, 3>>{{2, 3, 2}}));
    EXPECT_TRUE(picker->Focused());
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    // GetImageIdx reports through its return value whether the cell has an image and hands the
    // index back in idx. The new index goes into the cell's image, so the cell's text stays
    // "text".
    int idx = -1;
    ASSERT_TRUE(grid->GetImageIdx(2, 3, idx));
    EXPECT_EQ(idx, 2);
    EXPECT_EQ(grid->Cells(2, 3), "text");

    // Opened again, the items made from the image list are kept, not added twice.
    openImage(2, 3);
    EXPECT_EQ(picker->Items()->Count(), 3);
    EXPECT_EQ(picker->ItemIndex(), 2);
    press(Qt::Key_Escape);
    settle();
}

TEST_F(ColorImageEditorsTest, ADataImageCellIsLoadedFromItsNumberAndGetsTheIndexAsText)
{
    giveGridImages();
    // For this kind of cell the text itself is the image number, so the editor loads from the text
    // and writes back to it.
    grid->AddDataImage(1, 1, 0, haCenter, vaCenter);
    struct Case
    {
        const char *text;
        int loaded;
    };
    // With three images the valid numbers are 0 to 2. " 2 " loads as 2 despite its spaces, while
    // "abc" is no number and "7" is past the end, so both load as -1. Esc must leave each text
    // exactly as it was, spaces included.
    for (const Case &c : {Case{"1", 1}, Case{" 2 ", 2}, Case{"abc", -1}, Case{"7", -1}}) {
        grid->SetCells(1, 1, c.text);
        TGridImageDropDown *picker = openImage(1, 1);
        EXPECT_EQ(picker->ItemIndex(), c.loaded) << c.text;
        press(Qt::Key_Escape);
        settle();
        EXPECT_EQ(grid->Cells(1, 1), c.text);
    }
    // The handler may change the index; Down ends the edit and writes it.
    grid->SetCells(1, 1, "1");
    // Index is a reference, so the loaded 1 becomes 11 and "11" is written, although the list has
    // only three images: the handler's value is taken as it is.
    grid->OnImageSelected = [](TObject *, int ACol, int ARow, int &Index) {
        if (ACol == 1 && ARow == 1)
            Index += 10;
    };
    openImage(1, 1);
    press(Qt::Key_Down);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 1), "11");
    // OnImageSelect stays silent because nothing was picked in the list; loading and writing do
    // not raise it.
    EXPECT_TRUE(images.empty());
}

TEST_F(ColorImageEditorsTest, EscLeavesTheImageAndACellWithoutImageGetsNothing)
{
    giveGridImages();
    grid->AddImageIdx(2, 3, 0, haCenter, vaCenter);
    TGridImageDropDown *picker = openImage(2, 3);
    // The picker moves to image 1 at once, but the cell keeps image 0 until the edit is confirmed,
    // so Esc has nothing to undo in the cell.
    chooseImage(picker, 1);
    EXPECT_EQ(picker->ImageIndex(), 1);
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    int idx = -1;
    ASSERT_TRUE(grid->GetImageIdx(2, 3, idx));
    EXPECT_EQ(idx, 0);

    // A plain cell: the picker keeps its items, the choice is reported, nothing is written.
    grid->SetCells(3, 3, "plain");
    picker = openImage(3, 3);
    chooseImage(picker, 2);
    // Only the last entry is compared, since the choice abandoned earlier in this test was logged
    // as well.
    EXPECT_EQ(images.back(), (std::array<int, 3>{3, 3, 2}));
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(3, 3), "plain");
    // The cell type is checked besides the text, to show that no image was attached to the plain
    // cell either.
    EXPECT_EQ(grid->GetCellType(3, 3), ctEmpty);
}

namespace {
// A key where the platform sends a user's: to the focus, which some widget must have.
void userKeyTo(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    QWidget *to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr) << "no widget has the focus";
    sendKey(to, Key, Mods);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
} // namespace

TEST_F(ColorImageEditorsTest, AfterAMousePickTheReopenedPopUpTakesDownEnterAndEsc)
{
    giveGridImages();
    grid->SetColors(2, 3, clLime);
    grid->AddImageIdx(3, 3, 0, haCenter, vaCenter);
    // One row for each editor, so that both go through the same steps. A row's list function casts
    // to its own picker type and must therefore be given only what the same row's open function
    // returned.
    struct Case
    {
        const char *name;
        std::function<TProCustomDropDown *()> open;
        std::function<TProCustomItemSelector *(TProCustomDropDown *)> list;
        int picked;  // the item the click takes
        // The item index is turned into what the cell stores: for the colour row the colour of
        // that item, for the image row the index itself.
        std::function<bool(int)> holds;  // the cell holds the item
    };
    const Case cases[] = {
        {"colour", [this] { return static_cast<TProCustomDropDown *>(openColour(2, 3)); },
         [](TProCustomDropDown *p) { return static_cast<TGridColorDropDown *>(p)->ItemSelector(); }, RedIndex,
         [this](int i) { return grid->GetColors(2, 3) == grid->ColorPickerDropDown()->Colors()->Items(i)->Color(); }},
        {"image", [this] { return static_cast<TProCustomDropDown *>(openImage(3, 3)); },
         [](TProCustomDropDown *p) { return static_cast<TGridImageDropDown *>(p)->ItemSelector(); }, 1,
         [this](int i) {
             // Starting at -1 means that a lookup which leaves idx untouched matches no item, not
             // even the first.
             int idx = -1;
             grid->GetImageIdx(3, 3, idx);
             return idx == i;
         }},
    };
    for (const Case &c : cases) {
        // Adds the row's name to any failure below, as both editors share the same lines.
        SCOPED_TRACE(c.name);
        TProCustomDropDown *picker = c.open();
        userKeyTo(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(picker->DroppedDown());
        const TRect r = c.list(picker)->Items()->Items(c.picked)->ItemRect();
        windowClick(c.list(picker)->ItemSelectorPanel()->Widget(),
                    QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        // The mouse pick must close the pop-up and leave the edit running; the steps after this
        // are about reopening it within that same edit.
        ASSERT_FALSE(picker->DroppedDown());
        ASSERT_TRUE(grid->EditMode());

        // Reopened: Down moves in the list, Enter takes the item and ends the edit with it.
        userKeyTo(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(picker->DroppedDown());
        userKeyTo(Qt::Key_Down);
        EXPECT_TRUE(picker->DroppedDown());
        EXPECT_TRUE(grid->EditMode());
        // Read before Enter closes the list. As it differs from the item clicked, the check on the
        // cell afterwards cannot be met by the earlier mouse pick.
        const int moved = c.list(picker)->ItemIndex();
        EXPECT_NE(moved, c.picked) << "Down moves in the open list";
        userKeyTo(Qt::Key_Return);
        EXPECT_FALSE(picker->DroppedDown());
        EXPECT_FALSE(grid->EditMode());
        EXPECT_TRUE(c.holds(moved));

        // Esc in the open list ends the edit and writes nothing.
        picker = c.open();
        userKeyTo(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(picker->DroppedDown());
        userKeyTo(Qt::Key_Down);
        userKeyTo(Qt::Key_Escape);
        EXPECT_FALSE(picker->DroppedDown());
        EXPECT_FALSE(grid->EditMode());
        EXPECT_TRUE(c.holds(moved));
    }
}
