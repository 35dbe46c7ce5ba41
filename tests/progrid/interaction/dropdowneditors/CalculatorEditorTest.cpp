// The calculator cell editor: made once with its edit part on, loading the cell's number, Enter
// completing the pending sum before the value is validated and written, and the grid's key-press
// event seeing the calculator's keys first.
#include "tests/progrid/interaction/dropdowneditors/DropDownEditorsFixture.h"

#include "grid/interaction/editing/ProGridCalculatorEditor.h"

namespace {

// Looks a key up by its caption and returns the middle of its rectangle. A caption that no button
// carries gives (-1, -1), a point outside the panel's area.
QPoint keyCentre(TCustomButtonPanel *panel, const QString &caption)
{
    for (int i = 0; i < panel->Buttons()->Count(); ++i)
        if (panel->Buttons()->Items(i)->Caption() == caption) {
            const TRect r = panel->GetButtonRect(i);
            return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        }
    return QPoint(-1, -1);
}

} // namespace

class CalculatorEditorTest : public DropDownEditorTest
{
protected:
    // The grid's own show step does the opening, so the editor comes up loaded from the cell; the
    // accessor then hands back that same instance.
    TGridCalculatorDropDown *openCalculator(int ACol, int ARow)
    {
        openWith(edCalculatorDropDown, ACol, ARow);
        return grid->CalculatorDropDown();
    }
    void click(TGridCalculatorDropDown *calc, const QString &caption)
    {
        TCustomButtonPanel *panel = calc->ButtonPanel();
        mouseClick(panel->Widget(), keyCentre(panel, caption));
    }
};

TEST_F(CalculatorEditorTest, TheAccessorMakesOneHiddenCalculatorWhoseEditTakesTyping)
{
    TGridCalculatorDropDown *calc = grid->CalculatorDropDown();
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(grid->CalculatorDropDown(), calc);
    EXPECT_FALSE(calc->Visible());
    EXPECT_TRUE(calc->EditorEnabled());
    EXPECT_EQ(calc->Parent(), grid);
}

TEST_F(CalculatorEditorTest, EnterCompletesThePendingSumBeforeTheValueIsValidatedAndWritten)
{
    // The cell holds a bare "5", but the calculator shows the loaded number with two decimals,
    // "5.00".
    grid->SetCells(2, 2, "5");
    QStringList seen;
    grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &) { seen << Value; };
    TGridCalculatorDropDown *calc = openCalculator(2, 2);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->EditCtrl(), calc);
    EXPECT_TRUE(calc->Focused());
    EXPECT_EQ(calc->Text(), "5.00");
    // The plus sign leaves 5 pending and the 3 starts a new number, so the display reads "3.00".
    // Only Enter works out 5 + 3.
    type("+3");
    EXPECT_EQ(calc->Text(), "3.00");
    press(Qt::Key_Return);
    settle();
    // One entry means one validation, and "8.00" rather than "3.00" shows the sum was finished
    // before the handler ran.
    EXPECT_EQ(seen, QStringList{"8.00"});
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(calc->Visible());
    EXPECT_FALSE(calc->Enabled());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Cells(2, 2), "8.00");
}

TEST_F(CalculatorEditorTest, ClosingWritesWhatTheCalculatorShowsThenHidesAndDisablesIt)
{
    grid->SetCells(1, 1, "2");
    TGridCalculatorDropDown *calc = openCalculator(1, 1);
    calc->ShowDropDown();
    settle();
    ASSERT_TRUE(calc->DroppedDown());
    click(calc, "*");
    click(calc, "4");
    click(calc, "=");
    EXPECT_EQ(calc->Text(), "8.00");
    // After "=" has turned 2 * 4 into "8.00", a digit starts a fresh number instead of extending
    // the result, so the display holds 1 when the edit is closed.
    click(calc, "1");
    // Ends the edit from code, with no Enter key involved, while the drop-down is still open.
    grid->HideInplaceEdit();
    settle();
    EXPECT_FALSE(calc->DroppedDown());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(calc->Visible());
    EXPECT_FALSE(calc->Enabled());
    EXPECT_EQ(grid->Cells(1, 1), "1.00");
}

TEST_F(CalculatorEditorTest, TheGridsKeyPressSeesTheKeyBeforeTheCalculatorAndEscRestores)
{
    grid->SetCells(3, 1, "10");
    QString order;
    TObject *sender = nullptr;
    // Key is a reference, so the handler's change travels on. The character is logged before it is
    // replaced, which is why order reads "x2" although the calculator works out 10 * 2 = "20.00".
    grid->OnKeyPress = [&](TObject *Sender, QChar &Key) {
        sender = Sender;
        order += Key;
        // A key the grid's handler turns into another reaches the calculator as that key.
        if (Key == QLatin1Char('x'))
            Key = QLatin1Char('*');
    };
    TGridCalculatorDropDown *calc = openCalculator(3, 1);
    type("x2");
    EXPECT_EQ(sender, calc);
    EXPECT_EQ(order, "x2");
    EXPECT_EQ(calc->Text(), "2.00");
    type("=");
    EXPECT_EQ(calc->Text(), "20.00");
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    // The original "10" without decimals proves that nothing was written, neither the result
    // "20.00" nor a reformatted "10.00".
    EXPECT_EQ(grid->Cells(3, 1), "10");
}
