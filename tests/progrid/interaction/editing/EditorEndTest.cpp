// How a special editor's edit ends: Esc leaves the cell as it was, and every end key that writes
// the cell has the value validated first.
#include "tests/progrid/interaction/editing/EditingFixture.h"
#include "grid/interaction/editing/ProGridDateEditors.h"
#include "grid/interaction/editing/ProGridDropDownEditors.h"
#include "grid/interaction/editing/ProGridEditors.h"

#include <functional>

class EditorEndTest : public EditingTest
{
protected:
    void use(TEditorType t)
    {
        grid->OnGetEditorType = [t](TObject *, int, int, TEditorType &e) { e = t; };
    }
    void key(int k)
    {
        sendKey(keys(), k);
        settle();
    }
};

TEST_F(EditorEndTest, EscLeavesAListComboCellWhoseTextIsNoItemAsItWas)
{
    use(edComboList);
    grid->AddComboString("first");
    grid->AddComboString("second");
    grid->SetCells(2, 3, "other");
    openAt(2, 3);
    TGridCombo *combo = grid->Combobox();
    ASSERT_TRUE(combo->Visible());
    ASSERT_EQ(combo->ItemIndex(), 0);
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(combo->Visible());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Cells(2, 3), "other");

    // An item chosen with the keys and then Esc: the cell is as it was too.
    openAt(2, 3);
    key(Qt::Key_Down);
    ASSERT_EQ(combo->ItemIndex(), 1);
    key(Qt::Key_Escape);
    EXPECT_EQ(grid->Cells(2, 3), "other");
}

TEST_F(EditorEndTest, EscLeavesADateAndTimeCellAsItWasWhateverItsFormat)
{
    use(edDateTimeEdit);
    const TFormatSettings &fs = ActiveFormatSettings();
    const TDateTime when = EncodeDate(2024, 3, 15) + EncodeTime(10, 20, 30, 0);
    const QString texts[] = {FormatDateTime(fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat, when),
                             FormatDateTime(fs.ShortDateFormat, when), QStringLiteral("no date")};
    TGridDateTimePicker *dt = grid->DateAndTimePicker();
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        grid->SetCells(1, 2, text);
        openAt(1, 2);
        ASSERT_TRUE(dt->Visible());
        key(Qt::Key_Escape);
        EXPECT_FALSE(dt->Visible());
        EXPECT_FALSE(grid->EditMode());
        EXPECT_EQ(grid->Cells(1, 2), text);

        // Changed, then Esc.
        openAt(1, 2);
        dt->SetCurrentField(0);
        key(Qt::Key_Up);
        key(Qt::Key_Escape);
        EXPECT_EQ(grid->Cells(1, 2), text);
    }
}

TEST_F(EditorEndTest, EscLeavesADateCellThatIsNoDateOfThePickerAsItWas)
{
    use(edDateEdit);
    for (const QString &text : {QStringLiteral("someday"), QString()}) {
        grid->SetCells(1, 1, text);
        openAt(1, 1);
        ASSERT_TRUE(grid->DateTimePicker()->Visible());
        key(Qt::Key_Escape);
        EXPECT_FALSE(grid->EditMode());
        EXPECT_EQ(grid->Cells(1, 1), text);
    }
}

TEST_F(EditorEndTest, EveryEndKeyThatWritesTheCellValidatesTheValueFirst)
{
    struct Case
    {
        const char *name;
        TEditorType type;
        std::function<void()> change;  // changes the editor's value
    };
    // Everything selected, then the text typed over it.
    auto typed = [this](const QString &s) {
        return [this, s] {
            if (auto *e = dynamic_cast<TCustomEdit *>(grid->EditCtrl()))
                e->SelectAll();
            else
                grid->Combobox()->SelectAll();
            type(s);
            settle();
        };
    };
    const Case cases[] = {
        {"track bar", edTrackbarDropDown, typed("5")},
        {"calculator", edCalculatorDropDown, typed("5")},
        {"detail list", edDetailDropDown, typed("5")},
        {"combo", edComboEdit, typed("5")},
        {"edit button", edEditBtn, typed("5")},
        {"date", edDateEdit, [this] { key(Qt::Key_Up); }},
    };
    grid->AddComboString("first");
    for (const Case &c : cases) {
        for (const int k : {int(Qt::Key_PageDown), int(Qt::Key_PageUp), int(Qt::Key_End)}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << k);
            use(c.type);
            const QString before = c.type == edDateEdit ? DateToStr(EncodeDate(2024, 3, 15)) : QStringLiteral("1");
            grid->SetCells(2, 2, before);
            QStringList seen;
            grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &Valid) {
                seen << Value;
                Valid = false;
            };
            openAt(2, 2);
            ASSERT_TRUE(grid->EditMode());
            c.change();
            key(k);
            // Refused, the editor stays open on its cell; a key the editor keeps for itself
            // (End in an edit) leaves it open as well.
            EXPECT_EQ(grid->Cells(2, 2), before);
            EXPECT_TRUE(grid->EditMode());
            EXPECT_EQ(grid->Row(), 2);
            EXPECT_LE(seen.size(), 1);
            grid->OnCellValidate = nullptr;
            grid->HideInplaceEdit();
            grid->SetFocus();
            settle();
        }
    }
}
