// The multi-column picker and its list grid: ItemIndex and the text, completion while typing,
// Enter and Esc, the edit's stepping keys, the open list with keys, wheel, clicks and the
// incremental lookup, painting, sizing and the look by style.
#include "tests/progrid/controls/pickers/PickerSupport.h"
#include "tests/common/PixelSheet.h"

#include "editors/ProMultiColumnDropDown.h"
#include "framework/controls/SysMetrics.h"

#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <map>
#include <utility>

namespace multi_column_picker_test {

using namespace ProMultiColumnDropDown;

namespace {

// Records the row ends the selection background is drawn with.
class TRecordingPicker : public TProMultiColumnDropDown
{
public:
    using TProMultiColumnDropDown::TProMultiColumnDropDown;
    using TProMultiColumnDropDown::SelectionColorStyle;
    using TProMultiColumnDropDown::SetSelectionColorStyle;
    std::vector<int> ends;

protected:
    void DrawSelectionBackground(TCanvas *Canvas, TRect Rect, TColor Background, int32_t Ends) override
    {
        ends.push_back(Ends);
        TProMultiColumnDropDown::DrawSelectionBackground(Canvas, Rect, Background, Ends);
    }
};

struct MultiColumnPicker : PickerForm<TRecordingPicker>
{
    int selects = 0;

    void SetUp() override
    {
        PickerForm<TRecordingPicker>::SetUp();
        picker->OnSelect = [this](TObject *) { ++selects; };
    }
    void column(const char *Header, int Width = 60)
    {
        TDropDownColumn *c = picker->Columns()->Add();
        c->SetHeader(QString::fromUtf8(Header));
        c->SetWidth(Width);
    }
    void fill(std::initializer_list<std::initializer_list<const char *>> Rows)
    {
        picker->BeginUpdate();
        for (const auto &row : Rows) {
            TDropDownItem *it = picker->Items()->Add();
            for (const char *t : row)
                it->Text()->Add(QString::fromUtf8(t));
        }
        picker->EndUpdate();
    }
    void fruit()
    {
        column("Name");
        column("Colour");
        fill({{"Apple", "red"}, {"Apricot", "orange"}, {"Banana", "yellow"}, {"Blueberry", "blue"}});
    }
    void focus()
    {
        picker->SetFocus();
        settle();
    }
    TProColGrid *list() const { return picker->ProColGrid(); }
    QWidget *listWidget() const { return list()->Widget(); }
    QWidget *listArea() const { return list()->ClientWidget(); }
    QPoint cellCentre(int ACol, int ARow) const
    {
        const TRect r = list()->CellRect(ACol, ARow);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void keyEvent(QEvent::Type Type, int Key, const QString &Text)
    {
        QKeyEvent e(Type, Key, Qt::NoModifier, Text);
        QCoreApplication::sendEvent(edit(), &e);
    }
    // Every cell's text as the list paints it, through the text event.
    std::map<std::pair<int, int>, QString> paintedTexts()
    {
        std::map<std::pair<int, int>, QString> texts;
        picker->OnDropDownGetItemText = [&texts](TObject *, int Col, int Row, QString &Text) {
            texts[{Col, Row}] = Text;
        };
        listArea()->grab();
        picker->OnDropDownGetItemText = nullptr;
        return texts;
    }
    TColor pixel(int x, int y) const
    {
        const QRgb p = listArea()->grab().toImage().pixel(x, y);
        return TColor(RGB(qRed(p), qGreen(p), qBlue(p)));
    }
};

} // namespace

TEST_F(MultiColumnPicker, ItemIndexWritesTheLookupTextAndIgnoresIndexesPastTheItems)
{
    column("Name");
    column("Code");
    fill({{"Quercus", "QU"}, {"Fagus"}, {"Acer", "AC"}});
    picker->SetItemIndex(2);
    EXPECT_EQ(picker->Text(), "Acer");
    picker->SetItemIndex(3); // the item count: nothing changes
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(picker->Text(), "Acer");
    picker->SetItemIndex(-1);
    EXPECT_EQ(picker->ItemIndex(), -1);
    EXPECT_EQ(picker->Text(), "");

    // An item without the lookup column's string gives an empty text; without a lookup column
    // every change clears the text.
    picker->SetLookupColumn(1);
    picker->SetItemIndex(1);
    EXPECT_EQ(picker->Text(), "");
    picker->SetItemIndex(0);
    EXPECT_EQ(picker->Text(), "QU");
    EXPECT_EQ(picker->GetItemIndex("AC"), 2);
    EXPECT_EQ(picker->GetItemIndex("ac"), -1);
    picker->SetLookupColumn(-1);
    picker->SetItemIndex(2);
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(picker->Text(), "");
    EXPECT_EQ(picker->RowCount(), 3);
}

TEST_F(MultiColumnPicker, TypingCompletesFromTheItemsAndTheKeyUpTakesTheItemsOwnText)
{
    column("Name");
    fill({{"Abc"}, {"abd"}, {"Xylem"}});
    focus();
    keyEvent(QEvent::KeyPress, Qt::Key_A, "a");
    keyEvent(QEvent::KeyPress, Qt::Key_B, "b");
    EXPECT_EQ(picker->Text(), "abc");
    EXPECT_EQ(picker->SelStart(), 2);
    EXPECT_EQ(picker->SelLength(), 1);
    EXPECT_EQ(picker->ItemIndex(), 0);
    keyEvent(QEvent::KeyRelease, Qt::Key_B, "b");
    EXPECT_EQ(picker->Text(), "Abc");
    EXPECT_EQ(picker->ItemIndex(), 0);
    // The completed tail stays selected, so the next key replaces it.
    EXPECT_EQ(picker->SelStart(), 2);
    EXPECT_EQ(picker->SelLength(), 1);
    typeText(edit(), "d");
    EXPECT_EQ(picker->Text(), "abd");
    EXPECT_EQ(picker->ItemIndex(), 1);

    // A prefix that matches nothing is cut at the caret.
    picker->SetText(QString());
    typeText(edit(), "xq");
    EXPECT_EQ(picker->Text(), "Xq");
    EXPECT_EQ(picker->SelStart(), 2);
    // Backspace takes a character away without completing again.
    sendKey(edit(), Qt::Key_Backspace);
    EXPECT_EQ(picker->Text(), "X");
}

TEST_F(MultiColumnPicker, ACompletionKeepsAtMost255CharactersOfTheItem)
{
    column("Name");
    const QString longName = QStringLiteral("z") + QString(300, QChar('y'));
    TDropDownItem *it = picker->Items()->Add();
    it->Text()->Add(longName);
    picker->EndUpdate();
    focus();
    keyEvent(QEvent::KeyPress, Qt::Key_Z, "z");
    EXPECT_EQ(picker->Text(), QStringLiteral("z") + QString(255, QChar('y')));
}

TEST_F(MultiColumnPicker, ItemsAddedWithoutEndUpdateAreListedButNotCompleted)
{
    column("Name");
    picker->Items()->Add()->Text()->Add("Salix");
    focus();
    typeText(edit(), "s");
    EXPECT_EQ(picker->Text(), "s");
    picker->EndUpdate();
    typeText(edit(), "a");
    EXPECT_EQ(picker->Text(), "Salix");
}

TEST_F(MultiColumnPicker, EnterTakesTheListsSpellingAndEscTheIndexOfTheText)
{
    column("Name");
    fill({{"xyz"}, {"abc"}});
    focus();
    picker->SetText("ABC");
    sendKey(edit(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(picker->Text(), "abc");
    EXPECT_EQ(picker->ItemIndex(), 1);

    picker->SetText("XYZ");
    sendKey(edit(), Qt::Key_Escape);
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(picker->Text(), "xyz");
}

TEST_F(MultiColumnPicker, TheEditsKeysStepThroughTheItems)
{
    column("Name");
    picker->BeginUpdate();
    for (int i = 0; i < 25; ++i)
        picker->Items()->Add()->Text()->Add(QStringLiteral("Item %1").arg(i));
    picker->EndUpdate();
    focus();
    const struct { int key; int from; int to; } steps[] = {
        {Qt::Key_Down, -1, 0},   {Qt::Key_Down, 3, 4},       {Qt::Key_Up, -1, 0},
        {Qt::Key_Up, 0, 0},      {Qt::Key_PageDown, -1, 0},  {Qt::Key_PageDown, 20, 24},
        {Qt::Key_PageUp, 15, 5}, {Qt::Key_PageUp, 5, 0},     {Qt::Key_Down, 24, 24},
        {Qt::Key_Home, 7, 7},    {Qt::Key_End, 7, 7}, // the edit keeps Home and End
    };
    for (const auto &s : steps) {
        picker->SetItemIndex(s.from);
        sendKey(edit(), s.key);
        EXPECT_EQ(picker->ItemIndex(), s.to) << s.key << " from " << s.from;
    }
    EXPECT_EQ(picker->Text(), "Item 7");
    picker->SetEditorEnabled(false);
    sendKey(edit(), Qt::Key_End);
    EXPECT_EQ(picker->ItemIndex(), 24);
    sendKey(edit(), Qt::Key_Home);
    EXPECT_EQ(picker->ItemIndex(), 0);
}

TEST_F(MultiColumnPicker, TheOpenListShowsTheItemsWithTheHeaderAndEmptyMissingCells)
{
    fruit();
    picker->Items()->Add()->Text()->Add("Cherry"); // no colour
    picker->EndUpdate();
    picker->SetItemIndex(1);
    focus();
    open();
    EXPECT_EQ(list()->RowCount(), 6);
    EXPECT_EQ(list()->FixedRows(), 1);
    EXPECT_EQ(list()->Row(), 2);
    EXPECT_TRUE(list()->Focused());
    EXPECT_EQ(list()->RowHeights(0), 25);
    EXPECT_EQ(list()->RowHeights(1), 22);
    const auto texts = paintedTexts();
    EXPECT_EQ(texts.at({0, 2}), "Apricot");
    EXPECT_EQ(texts.at({1, 4}), "blue");
    EXPECT_EQ(texts.at({0, 5}), "Cherry");
    EXPECT_EQ(texts.at({1, 5}), "");
    // The selected row is drawn with its first and last column ends.
    picker->ends.clear();
    listArea()->grab();
    EXPECT_EQ(picker->ends, (std::vector<int>{1, 2}));
}

TEST_F(MultiColumnPicker, ArrowsAndClicksTakeTheRowTheWheelOnlyHighlights)
{
    fruit();
    picker->SetItemIndex(0);
    focus();

    // The wheel moves the highlight; closing keeps the previous item.
    open();
    mouseWheel(listArea(), cellCentre(0, 1), -1);
    mouseWheel(listArea(), cellCentre(0, 1), -1);
    settle();
    EXPECT_EQ(list()->Row(), 3);
    EXPECT_FALSE(list()->ConfirmSelection());
    EXPECT_EQ(picker->ItemIndex(), 0);
    clickOutside();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(picker->Text(), "Apple");

    // An arrow key takes the row at once, and closing keeps it.
    focus();
    open();
    sendKey(listWidget(), Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(picker->Text(), "Apricot");
    clickOutside();
    EXPECT_EQ(picker->ItemIndex(), 1);

    // Esc gives back the item of the opening.
    focus();
    open();
    sendKey(listWidget(), Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 2);
    sendKey(listWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(picker->Text(), "Apricot");

    // Without an item at the opening, Esc gives back the text typed before it.
    picker->SetItemIndex(-1);
    focus();
    typeText(edit(), "zz");
    ASSERT_EQ(picker->Text(), "zz");
    open();
    sendKey(listWidget(), Qt::Key_Down); // from the first row, highlighted on opening
    EXPECT_EQ(picker->Text(), "Apricot");
    sendKey(listWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), -1);
    EXPECT_EQ(picker->Text(), "zz");

    // A click on a data row chooses it, closes the list and reports the choice.
    focus();
    open();
    mouseClick(listArea(), cellCentre(1, 4));
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 3);
    EXPECT_EQ(picker->Text(), "Blueberry");
    EXPECT_EQ(selects, 1);

    // Enter in the list chooses the highlighted row.
    focus();
    open();
    sendKey(listWidget(), Qt::Key_Up);
    sendKey(listWidget(), Qt::Key_Return, Qt::NoModifier, "\r");
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(selects, 2);
}

TEST_F(MultiColumnPicker, CharactersTypedInTheListFindItemsByTheirFirstCharacters)
{
    fruit();
    focus();
    open();
    typeText(listWidget(), "apr");
    EXPECT_EQ(picker->LookupEntry(), "apr");
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(list()->Row(), 2);
    EXPECT_EQ(picker->Text(), "Apricot");

    // Backspace without a selection drops the last typed character and shows the shorter entry.
    picker->SetSelLength(0);
    sendKey(listWidget(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(picker->LookupEntry(), "ap");
    EXPECT_EQ(picker->Text(), "ap");
    EXPECT_EQ(picker->SelStart(), 2);

    // A character that extends no entry but starts another item begins a new entry.
    typeText(listWidget(), "b");
    EXPECT_EQ(picker->LookupEntry(), "b");
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(list()->Row(), 3);
    EXPECT_EQ(picker->Text(), "Banana");
    typeText(listWidget(), "l");
    EXPECT_EQ(picker->LookupEntry(), "bl");
    EXPECT_EQ(picker->ItemIndex(), 3);
    // Nothing found at all: the entry starts afresh.
    typeText(listWidget(), "q");
    EXPECT_EQ(picker->LookupEntry(), "");
    EXPECT_EQ(picker->ItemIndex(), 3);
    EXPECT_TRUE(picker->DroppedDown());

    // With CaseSensitive only the item's own case finds it.
    picker->SetCaseSensitive(true);
    typeText(listWidget(), "a");
    EXPECT_EQ(picker->ItemIndex(), 3);
    typeText(listWidget(), "A");
    EXPECT_EQ(picker->ItemIndex(), 0);
}

TEST_F(MultiColumnPicker, WithoutItemsTheListHoldsTheHeaderAndAutoSizedColumnsShrinkToNothing)
{
    column("Name");
    picker->Columns()->Items(0)->SetAutoSize(true);
    picker->SetColumnSizeWithDropDown(false);
    focus();
    open();
    EXPECT_EQ(list()->RowCount(), 1);
    EXPECT_EQ(list()->ColWidths(0), 0);
    EXPECT_EQ(list()->Columns()->Items(0)->Width(), 0);
    // The picker's own column is left as it was.
    EXPECT_EQ(picker->Columns()->Items(0)->Width(), 60);
    clickOutside();

    // With items the column takes the widest text (+ 6).
    fill({{"ab"}, {"a much longer name"}});
    focus();
    open();
    TCanvas canvas;
    canvas.Font()->Assign(picker->Columns()->Items(0)->Font());
    EXPECT_EQ(list()->ColWidths(0), canvas.TextWidth("a much longer name") + 6);
}

TEST_F(MultiColumnPicker, ASingleColumnIsDrawnAsBothEndsAndAFlatHeaderTakesHeaderColor)
{
    column("Species");
    fill({{"Apple"}, {"Pear"}});
    picker->SetItemIndex(0);
    picker->SetHeaderColor(0x3366CC);
    picker->SetHeaderColorTo(clNone);
    picker->HeaderFont()->SetColor(clWhite);
    focus();
    open();
    picker->ends.clear();
    const TRect h = list()->CellRect(0, 0);
    const QImage shot = listArea()->grab().toImage();
    auto at = [&shot](int x, int y) {
        const QRgb p = shot.pixel(x, y);
        return TColor(RGB(qRed(p), qGreen(p), qBlue(p)));
    };
    EXPECT_EQ(at(h.Left + 5, h.Top + 3), TColor(0x3366CC));
    EXPECT_EQ(at(h.Right - 5, h.Bottom - 4), TColor(0x3366CC));
    // The caption is written in the header font (light on the blue).
    int caption = 0;
    for (int y = h.Top + 2; y < h.Bottom - 2; ++y)
        for (int x = h.Left + 2; x < h.Right - 2; ++x)
            caption += GetRValue(ColorToRGB(at(x, y))) > 0xC0;
    EXPECT_GT(caption, 10);
    EXPECT_EQ(picker->ends, (std::vector<int>{0}));

    // A gradient header differs from top to bottom.
    clickOutside();
    picker->SetHeaderColorTo(0x000000);
    focus();
    open();
    EXPECT_NE(pixel(h.Left + 5, h.Top + 3), pixel(h.Left + 5, h.Bottom - 4));
}

TEST_F(MultiColumnPicker, EveryPixelOfTheSelectedRowIsPainted)
{
    // Drawn over a marker colour: what nothing paints keeps the marker here, and on the screen
    // whatever the row showed before (a stray line under the selection).
    fruit();
    picker->SetItemIndex(1);
    focus();
    open();
    for (int style : {scOffice2007, scWindowsVista, scWindows7}) {
        SCOPED_TRACE(style);
        picker->SetSelectionColorStyle(TSelectionColorStyle(style));
        const QColor marker(255, 0, 255);
        QPixmap shot(listArea()->size());
        shot.fill(marker);
        listArea()->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const QImage image = shot.toImage();
        std::vector<int> unpainted;
        for (int r = 0; r < list()->RowCount(); ++r) {
            const TRect first = list()->FullCellRect(0, r);
            const TRect last = list()->FullCellRect(list()->ColCount() - 1, r);
            for (int y = first.Top; y < first.Bottom; ++y)
                for (int x = first.Left; x < last.Right; ++x)
                    if (image.pixelColor(x, y) == marker) {
                        unpainted.push_back(y);
                        break;
                    }
        }
        EXPECT_EQ(unpainted, std::vector<int>{});
    }
}

TEST_F(MultiColumnPicker, ColumnsAreStretchedToTheWindowWithTheRoundingCarriedOn)
{
    // Each column gets Width x window / (1 + total width), rounded; the rounding is carried on
    // and gives a column a pixel more once it exceeds one.
    // 3 x 20 in 100: 32.79 each, carry -0.21 per column: none gets more.
    // 4 x 10 in 92: 22.44 each, carry 0.44, 0.88, 1.32: the third gets 23.
    struct Case { int columns, width, window; std::vector<int> expected; };
    const Case cases[] = {
        {3, 20, 100, {33, 33, 33}},
        {4, 10, 92, {22, 22, 23, 22}},
    };
    for (const Case &c : cases) {
        picker->Columns()->Clear();
        for (int i = 0; i < c.columns; ++i)
            column("", c.width);
        picker->Items()->Clear();
        fill({{"a"}});
        picker->SetDropDownAutoWidth(false);
        picker->SetDropDownWidth(c.window);
        focus();
        open();
        ASSERT_EQ(picker->DropDownForm()->Width(), c.window);
        std::vector<int> widths;
        for (int i = 0; i < list()->ColCount(); ++i)
            widths.push_back(list()->ColWidths(i));
        EXPECT_EQ(widths, c.expected) << c.columns << " x " << c.width << " in " << c.window;
        clickOutside();
    }
}

TEST_F(MultiColumnPicker, TheWindowIsAsWideAsTheColumnsNeed)
{
    column("Name", 70);
    column("Colour", 50);
    fill({{"a"}, {"b"}});
    picker->SetColumnSizeWithDropDown(false);
    focus();
    open();
    EXPECT_EQ(list()->TotalColumnWidth(), 120);
    EXPECT_EQ(picker->DropDownForm()->Width(), 120 + 2 * picker->DropDownBorderWidth());
    clickOutside();

    // Rows that do not all fit add a scroll bar's width.
    picker->Items()->Clear();
    picker->BeginUpdate();
    for (int i = 0; i < 30; ++i)
        picker->Items()->Add()->Text()->Add(QString::number(i));
    picker->EndUpdate();
    focus();
    open();
    EXPECT_EQ(list()->TotalColumnWidth(), 120 + GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(MultiColumnPicker, StylesColourTheHeaderLinesAndSelection)
{
    picker->SetComponentStyle(tsOffice2010Blue);
    EXPECT_EQ(picker->HeaderColor(), TColor(0xEDDBCD));
    EXPECT_EQ(picker->HeaderColorTo(), clNone);
    EXPECT_EQ(picker->HeaderFont()->Color(), TColor(0x5B391E));
    EXPECT_EQ(picker->LineColor(), TColor(0xEEDDCF));
    EXPECT_EQ(picker->FixedLineColor(), TColor(0xEEDDCF));
    EXPECT_EQ(picker->SelectionColorStyle(), scCustom);
    EXPECT_EQ(picker->SelectionColor(), TColor(0x6CD0FF));
    EXPECT_EQ(picker->SelectionColorTo(), TColor(0x6CD0FF));

    // The table's line colours win over the selection style's.
    picker->SetComponentStyle(tsWindows7);
    EXPECT_EQ(picker->SelectionColorStyle(), scWindows7);
    EXPECT_EQ(picker->LineColor(), TColor(0xFBD6B8));
    EXPECT_EQ(picker->FixedLineColor(), TColor(0xFBD6B8));
    EXPECT_EQ(picker->SelectionColor(), TColor(0xFCEBDC));

    picker->SetComponentStyle(tsWindowsXP);
    EXPECT_EQ(picker->HeaderColor(), clBtnFace);
    EXPECT_EQ(picker->LineColor(), TColor(0xC0C0C0));
    EXPECT_EQ(picker->FixedLineColor(), clBlack);
    EXPECT_EQ(picker->SelectionColor(), clHighlight);
    EXPECT_EQ(picker->SelectionTextColor(), clHighlightText);

    // tsCustom leaves everything as it stands.
    picker->SetComponentStyle(tsCustom);
    EXPECT_EQ(picker->LineColor(), TColor(0xC0C0C0));
    EXPECT_EQ(picker->SelectionTextColor(), clHighlightText);
}

TEST_F(MultiColumnPicker, AssignCopiesSettingsItemsWithTheirTextsAndTheIndex)
{
    fruit();
    picker->SetLookupColumn(1);
    picker->SetItemIndex(2);
    picker->SetCaseSensitive(true);
    picker->SetHeaderHeight(31);
    TProMultiColumnDropDown *copy = NewDropDown<TProMultiColumnDropDown>(form);
    copy->Assign(picker);
    EXPECT_EQ(copy->Items()->Count(), 4);
    EXPECT_EQ(copy->Items()->Items(3)->Text()->Strings(0), "Blueberry");
    EXPECT_EQ(copy->Items()->Items(3)->Text()->Strings(1), "blue");
    EXPECT_EQ(copy->Columns()->Items(1)->Header(), "Colour");
    EXPECT_EQ(copy->LookupColumn(), 1);
    EXPECT_TRUE(copy->CaseSensitive());
    EXPECT_EQ(copy->HeaderHeight(), 31);
    EXPECT_EQ(copy->ItemIndex(), 2);
    EXPECT_EQ(copy->Text(), "");
}

} // namespace multi_column_picker_test
