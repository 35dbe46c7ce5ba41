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

// The focus frame shown round an edited cell ends with the edit: Esc takes it away as Enter does,
// and the grid no longer keeps it on its cell as the cursor moves on.
TEST_F(EditorEndTest, EscEndsTheFocusFrameAsEnterDoes)
{
    grid->FocusHelper()->SetEnabled(true);
    for (const TEditorType t : {edNormal, edTrackbarDropDown, edEditBtn}) {
        for (const int k : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            SCOPED_TRACE(testing::Message() << int(t) << " " << k);
            use(t);
            grid->SetCells(2, 2, "4");
            openAt(2, 2);
            settle();
            TGridFocusWindow *fw = grid->FocusWindow();
            ASSERT_NE(fw, nullptr);
            ASSERT_TRUE(fw->Widget()->isVisible());
            ASSERT_EQ(FocusWindowGrid, grid);
            key(k);
            EXPECT_FALSE(grid->EditMode());
            EXPECT_FALSE(fw->Widget()->isVisible());
            EXPECT_EQ(FocusWindowGrid, nullptr);
            key(Qt::Key_Down);
            EXPECT_EQ(grid->Row(), 3);
            EXPECT_FALSE(fw->Widget()->isVisible());
        }
    }
}

// Every way out of an edit has its value validated first, and once: "9" typed over "4" and
// refused is never stored, and the edit stays open on its cell with the focus; accepted, it is
// stored. A click on another cell goes to the window at the point under the mouse, keys to the
// focused widget.
TEST_F(EditorEndTest, EveryWayOutOfAnEditValidatesTheValueOnce)
{
    struct Editor
    {
        const char *name;
        TEditorType type;
        bool pagesStep;  // PgUp and PgDn step the value rather than end the edit
        bool comboUpDown = true;  // Navigation.ComboGetUpDown
    };
    const Editor editors[] = {
        {"default", edNormal, false},         {"numeric", edNumeric, false},
        {"spin", edSpinEdit, true},           {"combo", edComboEdit, false},
        {"combo leaving on Up and Down", edComboEdit, false, false},
        {"edit button", edEditBtn, false},    {"track bar", edTrackbarDropDown, false},
        {"calculator", edCalculatorDropDown, false}, {"detail list", edDetailDropDown, false},
    };
    struct Way
    {
        const char *name;
        int key;            // 0: a click on cell (3, 4)
        TGridCoord to;      // where an accepted value leaves the cursor; (-1, -1): not asked
    };
    const Way ways[] = {
        {"Enter", Qt::Key_Return, {2, 2}},   {"Tab", Qt::Key_Tab, {-1, -1}},
        {"Down", Qt::Key_Down, {2, 3}},      {"Up", Qt::Key_Up, {2, 1}},
        {"PgDn", Qt::Key_PageDown, {-1, -1}}, {"PgUp", Qt::Key_PageUp, {-1, -1}},
        {"click", 0, {3, 4}},
    };
    auto editor = [this]() -> TWinControl * {
        return grid->EditCtrl() ? grid->EditCtrl() : static_cast<TWinControl *>(grid->InplaceEditor());
    };
    auto open = [&] {
        return grid->EditorMode() || (grid->EditMode() && grid->EditCtrl() && grid->EditCtrl()->Visible());
    };
    auto typeOver = [&](const QString &s) {
        if (auto *ed = dynamic_cast<TCustomEdit *>(editor()))
            ed->SelectAll();
        else
            grid->Combobox()->SelectAll();
        type(s);
        settle();
    };
    grid->AddComboString("first");
    for (const Editor &e : editors) {
        for (const Way &w : ways) {
            if (e.pagesStep && (w.key == Qt::Key_PageDown || w.key == Qt::Key_PageUp))
                continue;
            for (const bool refuse : {true, false}) {
                SCOPED_TRACE(testing::Message() << e.name << ", " << w.name << (refuse ? ", refused" : ", accepted"));
                use(e.type);
                grid->Navigation()->SetComboGetUpDown(e.comboUpDown);
                grid->SetCells(2, 2, "4");
                int calls = 0;
                QString seen;
                // The calculator completes its sum on Enter and Tab: "9.00".
                grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &Valid) {
                    ++calls;
                    seen = Value;
                    Valid = !(refuse && Value.startsWith('9'));
                };
                openAt(2, 2);
                settle();
                ASSERT_TRUE(open());
                typeOver("9");
                if (w.key) {
                    key(w.key);
                } else {
                    const QPoint at = grid->ClientWidget()->mapToGlobal(centreOf(3, 4));
                    ASSERT_TRUE(userClick(at));
                    settle();
                }
                EXPECT_EQ(calls, 1);
                if (refuse) {
                    EXPECT_TRUE(open());
                    EXPECT_EQ(grid->Col(), 2);
                    EXPECT_EQ(grid->Row(), 2);
                    QWidget *f = QApplication::focusWidget();
                    ASSERT_NE(editor(), nullptr);
                    EXPECT_TRUE(f && (f == editor()->Widget() || editor()->Widget()->isAncestorOf(f)));
                    // The same value again is checked again: the edit still starts from "4".
                    typeOver("9");
                    key(Qt::Key_Return);
                    EXPECT_EQ(calls, 2);
                    EXPECT_TRUE(open());
                    key(Qt::Key_Escape);
                    EXPECT_FALSE(open());
                    EXPECT_EQ(grid->Cells(2, 2), "4");
                } else {
                    EXPECT_FALSE(open());
                    EXPECT_TRUE(seen.startsWith('9'));
                    EXPECT_EQ(grid->Cells(2, 2), seen);
                    if (w.to.X >= 0) {
                        EXPECT_EQ(grid->Col(), w.to.X);
                        EXPECT_EQ(grid->Row(), w.to.Y);
                    }
                }
                grid->OnCellValidate = nullptr;
                grid->HideInplaceEdit();
                grid->SetFocus();
                settle();
            }
        }
    }
}
