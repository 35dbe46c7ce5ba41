// Form controls inside cells, driven by a user's keys and clicks: the editor each control type
// opens, writing the edited value back into the tag, moving from control to control with Tab,
// and what Enter does.
#include "grid/core/cells/ProGridControlEdit.h"
#include "grid/core/base/ProGridOptions.h"
#include "uikit/PsgHTMLE.h"
#include "framework/controls/StdCtrls.h"
#include "tests/progrid/core/grid/ShownGridFixture.h"
#include <QComboBox>
#include <QLineEdit>
#include <memory>

namespace {

// Puts CONTROL tags into a cell and works them with keys and clicks, checking which editor opens
// and what ends up in the tag. In the fixture's tests control() builds the tag text, onCell()
// stores it in cell (1, 2) and makes that cell current, press() and type() send the input, and
// value() reads the edited value back out of the cell's text. Each finished edit is also reported
// through OnControlEditDone and collected in done. Input is followed by settle() before focus or
// editors are checked.
QString control(const char *Type, const char *ID, const char *Value, const char *Extra = "")
{
    return QStringLiteral("<CONTROL TYPE=\"%1\" ID=\"%2\" VALUE=\"%3\" WIDTH=\"70\"%4>")
        .arg(QLatin1String(Type), QLatin1String(ID), QLatin1String(Value), QLatin1String(Extra));
}

// The helpers work on the fixed cell column 1, row 2, so onCell() must fill it before value(),
// previousOf() or controlPoint() is used. GoogleTest builds a new fixture for each test, so done
// starts out empty every time.
class FormControlsTest : public ShownGridTest<TTestGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(600, 300, 4, 5);
        // Makes the form higher than the grid's 300 pixels, which leaves space for another edit
        // below it.
        form.SetHeight(360);
        grid->SetDefaultRowHeight(40);
        // Wide enough for two controls of width 70 and some text next to each other.
        grid->SetColWidths(1, 300);
        grid->SetOptions(grid->Options() + goEditing);
        ShowAndFocus();
        // The event passes the row before the column, but the entry is written column first, like
        // the cell's coordinates elsewhere: row 2, column 1 gives "1,2 e EDIT abc".
        grid->OnControlEditDone = [this](TObject *, int ARow, int ACol, const QString &ID, const QString &Type,
                                         const QString &Value) {
            done << QStringLiteral("%1,%2 %3 %4 %5").arg(ACol).arg(ARow).arg(ID, Type, Value);
        };
    }
    // Keys that stand for a character need their text as well, "\r" for Return and "\t" for Tab;
    // F2 and Down go without.
    void press(int key, const QString &text = QString())
    {
        sendKey(keys(), key, Qt::NoModifier, text);
        settle();
    }
    void type(const QString &s)
    {
        typeText(keys(), s);
        settle();
    }
    // Makes (1, 2) the current cell holding Text and gives the grid the focus.
    void onCell(const QString &Text)
    {
        grid->SetCells(1, 2, Text);
        grid->SetCol(1);
        grid->SetRow(2);
        grid->SetFocus();
        settle();
    }
    // An id that is not in the cell fails the test but does not stop it; the caller then gets
    // whatever is in v, which starts empty.
    QString value(const QString &ID) const
    {
        QString v;
        EXPECT_TRUE(GetHTMLControlValue(grid->Cells(1, 2), ID, v)) << ID.toStdString();
        return v;
    }
    // Where the editor of a control lies: opened and closed again without a change.
    QPoint controlPoint(const QString &ID)
    {
        // The editor opens on the control after the given id, so the id before the wanted one is
        // passed, or an empty one for the first control.
        grid->ShowHTMLControlEditor(1, 2, previousOf(ID));
        EXPECT_EQ(grid->ControlEditID(), ID);
        // Text controls and combos use two different editors, and only the one that opened has a
        // position worth reading.
        TWinControl *e = grid->ControlEdit()->Visible() ? static_cast<TWinControl *>(grid->ControlEdit())
                                                          : grid->ControlCombo();
        // Must be read while the editor is still open, before ControlEditDone closes it.
        const TRect r = e->BoundsRect();
        grid->ControlEditDone();
        // Drops the report that this trial opening may have caused, so a test sees only its own
        // edits. Earlier entries go with it, so call this before the edits to be checked.
        done.clear();
        grid->SetFocus();
        settle();
        return QPoint(r.Left + 4, (r.Top + r.Bottom) / 2);
    }
    // Walks the ids from the start and remembers the last one before ID. With e1 and e2 in the
    // cell, e2 gives e1 and e1 gives an empty string. For an id that never comes up the result is
    // the last id of the walk.
    QString previousOf(const QString &ID) const
    {
        QString prev;
        for (QString id = GetNextHTMLControlID(grid->Cells(1, 2), QString()); !id.isEmpty() && id != ID;
             id = GetNextHTMLControlID(grid->Cells(1, 2), id))
            prev = id;
        return prev;
    }
    bool gridHasFocus() const { return grid->Focused(); }

    // One entry for each OnControlEditDone since the test began or controlPoint() was last called.
    QStringList done;
};

TEST_F(FormControlsTest, EachEditTypeOpensItsOwnEdit)
{
    struct Case
    {
        const char *type;
        const char *extra;
        QChar passwordChar;
        QString mask;
        int maxLength;
    };
    // PROP becomes an edit mask only for the MASK type: the EDIT case has one too, yet its mask
    // stays empty and its length comes from MAXLEN.
    const Case cases[] = {
        {"PASSWORD", " MAXLEN=\"6\"", QLatin1Char('*'), QString(), 6},
        // The mask's three positions limit the text.
        {"MASK", " PROP=\"999;1;_\"", QChar(), QStringLiteral("999;1;_"), 3},
        {"EDIT", " PROP=\"999\" MAXLEN=\"3\"", QChar(), QString(), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        onCell(control(c.type, "x", "123", c.extra));
        press(Qt::Key_F2);
        TControlEdit *e = grid->ControlEdit();
        ASSERT_TRUE(e->Visible());
        EXPECT_TRUE(grid->ControlEditing());
        EXPECT_EQ(grid->ControlEditID(), QStringLiteral("x"));
        EXPECT_EQ(grid->ControlEditCell(), Point(1, 2));
        EXPECT_EQ(e->PasswordChar(), c.passwordChar);
        EXPECT_EQ(e->EditMask(), c.mask);
        EXPECT_EQ(e->MaxLength(), c.maxLength);
        EXPECT_EQ(e->Text(), QStringLiteral("123"));
        EXPECT_EQ(e->BorderStyle(), bsNone);
        EXPECT_EQ(e->Height(), 14);
        EXPECT_TRUE(e->Focused());
        EXPECT_FALSE(grid->ControlCombo()->Visible());
        press(Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_FALSE(e->Visible());
        EXPECT_TRUE(gridHasFocus());
    }
    // Return reports an edit even when its text was not changed, so the three openings leave three
    // entries.
    ASSERT_EQ(done.size(), 3);
    EXPECT_EQ(done[0], QStringLiteral("1,2 x PASSWORD 123"));
}

TEST_F(FormControlsTest, ComboShowsItsValueEvenWhenNotListed)
{
    struct Case
    {
        const char *value;
        bool edit;
        int index;
    };
    int lists = 0;
    // Captured by reference, so that one handler can answer differently for each case of the loop
    // below.
    bool editable = true;
    grid->OnControlComboList = [&](TObject *, int ARow, int ACol, const QString &ID, const QString &Type,
                                   const QString &Value, TStrings *Values, bool &Edit, int &DropCount) {
        ++lists;
        EXPECT_EQ(Point(ACol, ARow), Point(1, 2));
        EXPECT_EQ(ID, QStringLiteral("c"));
        EXPECT_EQ(Type, QStringLiteral("COMBO"));
        // Edit and DropCount arrive holding defaults, true and 8, and the handler may overwrite
        // them. The combo is checked against the new values afterwards.
        EXPECT_TRUE(Edit);
        EXPECT_EQ(DropCount, 8);
        EXPECT_EQ(Values->Count(), 0) << "the list starts empty for each control";
        Values->Add(QStringLiteral("oak"));
        Values->Add(QStringLiteral("ash"));
        Edit = editable;
        DropCount = 5;
    };
    // "willow" is not in the list and gets index -1 but is still shown, "ash" is the second item,
    // and "oak" is opened with free typing turned off.
    for (const Case c : {Case{"willow", true, -1}, Case{"ash", true, 1}, Case{"oak", false, 0}}) {
        SCOPED_TRACE(c.value);
        editable = c.edit;
        onCell(control("COMBO", "c", c.value));
        press(Qt::Key_Return, QStringLiteral("\r"));
        TControlCombo *cb = grid->ControlCombo();
        ASSERT_TRUE(cb->Visible());
        EXPECT_EQ(cb->Text(), QLatin1String(c.value));
        EXPECT_EQ(cb->ItemIndex(), c.index);
        EXPECT_EQ(cb->Style(), c.edit ? csDropDown : csDropDownList);
        EXPECT_EQ(cb->DropDownCount(), 5);
        EXPECT_EQ(cb->Items()->Count(), 2);
        EXPECT_FALSE(cb->Flat());
        grid->ControlEditDone();
        EXPECT_FALSE(cb->Visible());
        // Closing without a change must keep the value, including "willow", which the list does
        // not contain.
        EXPECT_EQ(value(QStringLiteral("c")), QLatin1String(c.value));
    }
    EXPECT_EQ(lists, 3);
}

TEST_F(FormControlsTest, LeavingTheEditWritesTheValueBack)
{
    onCell(QStringLiteral("Name: ") + control("EDIT", "e", "") + QStringLiteral(" end"));
    const QPoint at = controlPoint(QStringLiteral("e"));
    mouseClick(grid->ClientWidget(), at);
    settle();
    ASSERT_TRUE(grid->ControlEdit()->Visible());
    ASSERT_TRUE(grid->ControlEdit()->Focused());
    type(QStringLiteral("abc"));
    press(Qt::Key_Return, QStringLiteral("\r"));

    EXPECT_EQ(value(QStringLiteral("e")), QStringLiteral("abc"));
    EXPECT_TRUE(grid->Cells(1, 2).startsWith(QStringLiteral("Name: ")));
    EXPECT_TRUE(grid->Cells(1, 2).endsWith(QStringLiteral(" end")));
    EXPECT_EQ(done, QStringList{QStringLiteral("1,2 e EDIT abc")});
    EXPECT_FALSE(grid->ControlEditing());
    EXPECT_TRUE(gridHasFocus());

    // The focus going elsewhere commits as well, once.
    mouseClick(grid->ClientWidget(), at);
    settle();
    type(QStringLiteral("d"));
    // No key ends this edit; moving the focus to the grid is what commits it.
    grid->SetFocus();
    settle();
    EXPECT_EQ(done.size(), 2);
    // Only the last character is compared, which leaves open whether the typed d replaces the old
    // "abc" or is added to it.
    EXPECT_EQ(value(QStringLiteral("e")).right(1), QStringLiteral("d"));
}

TEST_F(FormControlsTest, OpeningASecondControlCommitsTheFirst)
{
    onCell(control("EDIT", "e1", "") + QStringLiteral(" ") + control("EDIT", "e2", "two"));
    // Both places are measured before the real editing starts, because controlPoint() opens and
    // closes editors and empties done.
    const QPoint first = controlPoint(QStringLiteral("e1"));
    const QPoint second = controlPoint(QStringLiteral("e2"));
    // Makes sure the controls lie apart, so that the second click cannot land on the first
    // control's editor.
    ASSERT_GT(second.x(), first.x());

    mouseClick(grid->ClientWidget(), first);
    settle();
    type(QStringLiteral("one"));
    mouseClick(grid->ClientWidget(), second);
    settle();
    EXPECT_EQ(value(QStringLiteral("e1")), QStringLiteral("one"));
    // The click on e2 causes exactly one report, the one for e1; e2 is still being edited and has
    // not reported.
    EXPECT_EQ(done, QStringList{QStringLiteral("1,2 e1 EDIT one")});
    EXPECT_TRUE(grid->ControlEditing());
    EXPECT_EQ(grid->ControlEditID(), QStringLiteral("e2"));
    EXPECT_EQ(grid->ControlEdit()->Text(), QStringLiteral("two"));
}

TEST_F(FormControlsTest, ClosingTheFormWhileEditingReportsNothing)
{
    // A separate form, so that it can be deleted in mid-edit without touching the fixture's own
    // form and grid.
    auto *other = new TForm(nullptr);
    other->SetBounds(40, 40, 400, 200);
    auto *g = new TTestGrid(other);
    g->SetParent(other);
    g->SetBounds(0, 0, 380, 180);
    g->SetColWidths(1, 200);
    g->SetDefaultRowHeight(40);
    g->SetCells(1, 1, control("EDIT", "e", "kept"));
    other->Show();
    settle();
    // The count is shared because the handler is destroyed together with the grid, and the test
    // still has to read the count after that.
    auto reports = std::make_shared<int>(0);
    g->OnControlEditDone = [reports](TObject *, int, int, const QString &, const QString &, const QString &) {
        ++*reports;
    };
    g->ShowHTMLControlEditor(1, 1, QString());
    ASSERT_TRUE(g->ControlEdit()->Focused());
    // Destroys the grid while its edit has the focus. The edit going away must not be treated like
    // a user leaving it, which would commit and report.
    delete other;
    EXPECT_EQ(*reports, 0);
}

TEST_F(FormControlsTest, EmptyIdOpensTheFirstEditableControl)
{
    // The button and the check box are passed over, and the mask edit is chosen because it comes
    // before the plain edit.
    onCell(control("BUTTON", "b", "Go") + control("CHECK", "k", "TRUE") + control("MASK", "m", "12", " PROP=\"99\"") +
           control("EDIT", "e", "x"));
    grid->ShowHTMLControlEditor(1, 2, QString());
    EXPECT_EQ(grid->ControlEditID(), QStringLiteral("m"));
    EXPECT_TRUE(grid->ControlEdit()->Visible());
    EXPECT_EQ(grid->ControlEdit()->EditMask(), QStringLiteral("99"));
    grid->ControlEditDone();

    onCell(control("BUTTON", "b", "Go") + control("CHECK", "k", "TRUE") + control("RADIO", "r", "FALSE"));
    auto *elsewhere = new TEdit(&form);
    elsewhere->SetParent(&form);
    elsewhere->SetBounds(0, 310, 80, 20);
    // The focus is moved off the grid first; otherwise finding it there at the end would not show
    // that the call brought it back.
    elsewhere->SetFocus();
    settle();
    ASSERT_FALSE(gridHasFocus());
    grid->ShowHTMLControlEditor(1, 2, QString());
    settle();
    EXPECT_FALSE(grid->ControlEditing());
    EXPECT_FALSE(grid->ControlEdit()->Visible());
    EXPECT_TRUE(gridHasFocus());
}

TEST_F(FormControlsTest, TabWalksTheCellsControlsThenReturnsToTheGrid)
{
    onCell(control("EDIT", "e", "") + QStringLiteral(" ") + control("COMBO", "c", "ash"));
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(grid->ControlEditID(), QStringLiteral("e"));
    type(QStringLiteral("elm"));
    press(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(value(QStringLiteral("e")), QStringLiteral("elm"));
    EXPECT_FALSE(grid->ControlEdit()->Visible());
    ASSERT_TRUE(grid->ControlCombo()->Visible());
    EXPECT_EQ(grid->ControlEditID(), QStringLiteral("c"));
    EXPECT_TRUE(grid->ControlCombo()->Focused());

    // Makes sure the list is closed, so that the next Tab acts on the combo and not on an open
    // list.
    grid->ControlCombo()->SetDroppedDown(false);
    settle();
    // This combo was given no list, so the new value is free text that is written back as it
    // stands.
    grid->ControlCombo()->SetText(QStringLiteral("beech"));
    press(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(value(QStringLiteral("c")), QStringLiteral("beech"));
    EXPECT_FALSE(grid->ControlCombo()->Visible());
    EXPECT_TRUE(gridHasFocus());
    EXPECT_EQ(grid->Col(), 1) << "Tab stays in the cell";
    // Each control reports once, in the order in which Tab left them.
    EXPECT_EQ(done, (QStringList{QStringLiteral("1,2 e EDIT elm"), QStringLiteral("1,2 c COMBO beech")}));
}

TEST_F(FormControlsTest, TabWithAutoAdvanceMovesToTheNextCell)
{
    grid->Navigation()->SetAdvanceAuto(true);
    grid->Navigation()->SetAdvanceOnEnter(false);
    onCell(control("EDIT", "e", "") + control("EDIT", "f", ""));
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(grid->ControlEdit()->Visible());
    type(QStringLiteral("z"));
    // The cell has a second control, f, but with automatic advance Tab does not visit it. It
    // commits e and goes from column 1 to column 2 of the same row.
    press(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(value(QStringLiteral("e")), QStringLiteral("z"));
    EXPECT_FALSE(grid->ControlEditing());
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(gridHasFocus());
}

TEST_F(FormControlsTest, PickingAComboItemIsReported)
{
    grid->OnControlComboList = [](TObject *, int, int, const QString &, const QString &, const QString &,
                                  TStrings *Values, bool &, int &) {
        Values->Add(QStringLiteral("oak"));
        Values->Add(QStringLiteral("ash"));
    };
    QStringList picked;
    grid->OnControlComboSelect = [&](TObject *, int ARow, int ACol, int Index, const QString &ID,
                                     const QString &Value) {
        picked << QStringLiteral("%1,%2 %3 %4 %5").arg(ACol).arg(ARow).arg(Index).arg(ID, Value);
    };
    onCell(control("COMBO", "c", "oak"));
    press(Qt::Key_Return, QStringLiteral("\r"));
    grid->ControlCombo()->SetDroppedDown(false);
    settle();
    // Moves from "oak" at index 0 to "ash" at index 1, and the event reports the new index.
    press(Qt::Key_Down);
    EXPECT_EQ(picked, QStringList{QStringLiteral("1,2 1 c ash")});
    // The pick has been reported by now, but it is this Return that closes the edit, after which
    // the tag is read.
    press(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(value(QStringLiteral("c")), QStringLiteral("ash"));
    EXPECT_TRUE(gridHasFocus());
}

} // namespace
