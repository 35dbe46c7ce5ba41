// The plain grid as a screen reader reads it: a named table of its cells, with the fixed rows and
// columns as headers, the current cell as the focused one and the cell editor named by its cell.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/grids/GridAccessible.h"
#include "framework/grids/Grids.h"
#include "tests/common/AccessibleGrid.h"
#include "tests/common/ScreenReader.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowClicks.h"
#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace GridAccessibleTest {

QAccessibleInterface *Of(QWidget *W) { return QAccessible::queryAccessibleInterface(W); }

QString NameOf(QAccessibleInterface *I) { return I ? I->text(QAccessible::Name) : QStringLiteral("<none>"); }

// How long a test waits for a table told anew: past the quiet the table waits for.
constexpr int kResetWait = 150;

// Waits until the reader was told a table changed, or a second went by.
void WaitForReset(const TScreenReader &Reader)
{
    for (int i = 0; i < 100 && Reader.Count(QAccessible::TableModelChanged) == 0; ++i)
        QTest::qWait(10);
}

struct GridAccessible : ::testing::Test
{
    TForm *form = new TForm(nullptr);
    TGroupBox *box = new TGroupBox(form);
    TStringGrid *grid = new TStringGrid(form);

    void SetUp() override
    {
        form->SetCaption(QStringLiteral("Weights"));
        form->SetBounds(0, 0, 500, 400);
        box->SetParent(form);
        box->SetBounds(0, 0, 480, 360);
        grid->SetParent(box);
        grid->SetBounds(10, 20, 450, 300);
        grid->SetColCount(3);
        grid->SetRowCount(4);
        const char *cells[4][3] = {
            {"species", "site1", "site2"}, {"Agrostol", "1", "0"}, {"Poa", "0", "1"}, {"Carex", "1", "1"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                grid->SetCells(c, r, QString::fromLatin1(cells[r][c]));
        grid->SetOptions(grid->Options() + goEditing);
        form->Show();
        activateWindowOf(grid->Widget());
        grid->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override { delete form; }

    QAccessibleTableInterface *Table() const
    {
        QAccessibleInterface *i = Of(grid->Widget());
        return i ? i->tableInterface() : nullptr;
    }
};

TEST_F(GridAccessible, GridIsATableOfItsCellsWithTheFixedOnesAsHeaders)
{
    QAccessibleInterface *iface = Of(grid->Widget());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    QAccessibleTableInterface *table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(iface->childCount(), 12);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(NameOf(table->cellAt(r, c)), grid->Cells(c, r)) << r << "," << c;

    QAccessibleInterface *cell = table->cellAt(2, 2);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->parent(), iface);
    EXPECT_EQ(iface->indexOfChild(cell), 2 * 3 + 2);
    EXPECT_EQ(iface->child(2 * 3 + 2), cell);
    EXPECT_EQ(table->cellAt(2, 2), cell) << "a cell is made once";
    QAccessibleTableCellInterface *asCell = cell->tableCellInterface();
    ASSERT_NE(asCell, nullptr);
    EXPECT_EQ(asCell->rowIndex(), 2);
    EXPECT_EQ(asCell->columnIndex(), 2);
    const QList<QAccessibleInterface *> colHeads = asCell->columnHeaderCells(), rowHeads = asCell->rowHeaderCells();
    ASSERT_EQ(colHeads.size(), 1);
    ASSERT_EQ(rowHeads.size(), 1);
    EXPECT_EQ(NameOf(colHeads[0]), "site2");
    EXPECT_EQ(NameOf(rowHeads[0]), "Poa");
    EXPECT_EQ(colHeads[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(rowHeads[0]->role(), QAccessible::RowHeader);
    EXPECT_EQ(table->columnDescription(1), "site1");
    EXPECT_EQ(table->rowDescription(3), "Carex");
    // The cell lies where the grid shows it.
    const TRect r = grid->CellRect(2, 2);
    EXPECT_EQ(cell->rect().topLeft(), grid->ClientWidget()->mapToGlobal(QPoint(r.Left, r.Top)));
    const QPoint middle = cell->rect().center();
    EXPECT_EQ(iface->childAt(middle.x(), middle.y()), cell);

    // A grid that grows is read to its new edge; cells past a shrunk edge are gone.
    grid->SetRowCount(5);
    grid->SetCells(1, 4, QStringLiteral("7"));
    EXPECT_EQ(NameOf(table->cellAt(4, 1)), "7");
    grid->SetRowCount(2);
    EXPECT_EQ(table->cellAt(3, 1), nullptr);
}

// A reader over the accessibility bus asks the table for a column's header through the column's
// first cell and for a row's through the row's first: a title cell answers with itself.
TEST_F(GridAccessible, TitleCellsAnswerForTheirColumnAndRow)
{
    QAccessibleTableInterface *table = Table();
    ASSERT_NE(table, nullptr);
    for (int c = 1; c < 3; ++c) {
        const QList<QAccessibleInterface *> heads = table->cellAt(0, c)->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(heads.size(), 1) << c;
        EXPECT_EQ(NameOf(heads[0]), grid->Cells(c, 0));
    }
    for (int r = 1; r < 4; ++r) {
        const QList<QAccessibleInterface *> heads = table->cellAt(r, 0)->tableCellInterface()->rowHeaderCells();
        ASSERT_EQ(heads.size(), 1) << r;
        EXPECT_EQ(NameOf(heads[0]), grid->Cells(0, r));
    }
}

// A table whose titles are not fixed (they scroll and are edited with the rest) is told which they
// are; without titles a cell has no headers.
TEST_F(GridAccessible, TitlesThatAreNotFixedAreTheHeadersTheGridNames)
{
    const auto heads = [this](int Row, int Col) {
        QAccessibleTableCellInterface *cell = Table()->cellAt(Row, Col)->tableCellInterface();
        QStringList names;
        for (QAccessibleInterface *h : cell->rowHeaderCells())
            names << NameOf(h);
        names << "/";
        for (QAccessibleInterface *h : cell->columnHeaderCells())
            names << NameOf(h);
        return names.join(' ');
    };
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    EXPECT_EQ(heads(2, 1), "/");
    SetAccessibleTitles(grid, 1, 1);
    EXPECT_EQ(heads(2, 1), "Poa / site1");
    EXPECT_EQ(heads(0, 1), "species / site1");
    EXPECT_EQ(heads(2, 0), "Poa / species");
    EXPECT_TRUE(Table()->cellAt(0, 1)->state().focusable) << "a title that is not fixed is reached as any cell";
    EXPECT_EQ(Table()->columnDescription(2), "site2");
    EXPECT_EQ(Table()->rowDescription(1), "Agrostol");
    // Two title columns (a pair's two names) are one header, as a reader hears only a cell's
    // first; a grid without a title row may be told what its columns hold.
    SetAccessibleTitles(grid, 2, 0);
    EXPECT_EQ(heads(3, 2), "Carex, 1 /");
    EXPECT_EQ(heads(3, 0), "Carex, 1 /");
    EXPECT_EQ(Table()->rowDescription(3), "Carex, 1");
    SetAccessibleColumnTitles(grid, {"Species", "Weight"});
    EXPECT_EQ(heads(3, 2), "Carex, 1 /");
    EXPECT_EQ(heads(3, 1), "Carex, 1 / Weight");
    EXPECT_EQ(Table()->columnDescription(1), "Weight");
    EXPECT_EQ(Table()->cellAt(3, 1)->tableCellInterface()->columnHeaderCells().at(0)->role(), QAccessible::ColumnHeader);
    SetAccessibleTitles(grid, 1, 2);
    EXPECT_EQ(heads(3, 2), "Carex / site2, 0") << "told titles stand only where none shows";
    SetAccessibleTitles(grid, -1, -1);
    grid->SetFixedRows(1);
    EXPECT_EQ(heads(3, 2), "/ site2");
}

// A reader over the accessibility bus hears every cell, titles among them, in its own row and
// column, with that row's header.
TEST_F(GridAccessible, EveryCellIsHeardInItsOwnRowAndColumn)
{
    const struct
    {
        int TitleCols, TitleRows;
        int Row, Col;
        const char *Heard;
    } cases[] = {
        {-1, -1, 2, 0, "row 2, column 0: Poa"},
        {-1, -1, 3, 0, "row 3, column 0: Carex"},
        {-1, -1, 0, 2, "row 0, column 2: species"},
        {-1, -1, 2, 1, "row 2, column 1: Poa"},
        // Two title columns and two title rows, as the pair and level tables have.
        {2, 0, 2, 1, "row 2, column 1: Poa, 0"},
        {2, 0, 0, 1, "row 0, column 1: species, site1"},
        {1, 2, 1, 2, "row 1, column 2: Agrostol"},
        {1, 2, 3, 0, "row 3, column 0: Carex"},
    };
    for (const auto &c : cases) {
        SetAccessibleTitles(grid, c.TitleCols, c.TitleRows);
        EXPECT_EQ(BusCellPlace(grid->Widget(), c.Row, c.Col), c.Heard) << c.TitleCols << " " << c.TitleRows;
    }
}

TEST_F(GridAccessible, NamedByTheCaptionThatHoldsIt)
{
    box->SetCaption(QStringLiteral("&Batch Summary..."));
    EXPECT_EQ(NameOf(Of(grid->Widget())), "Batch Summary...");
    box->SetCaption(QString());
    EXPECT_EQ(NameOf(Of(grid->Widget())), "Weights");
    grid->Widget()->setAccessibleName(QStringLiteral("Own name"));
    EXPECT_EQ(NameOf(Of(grid->Widget())), "Own name");
}

// A table heard by the caption of the box around it is heard by the box's new caption as the focus
// comes back to it.
TEST_F(GridAccessible, ATableIsHeardByItsBoxsNewCaptionAsTheFocusReturns)
{
    TScreenReader reader;
    box->SetCaption(QStringLiteral("Before"));
    ASSERT_EQ(reader.Say(grid->Widget()), "Before");
    // The user clicks into another field, the caption changes, and a click into a cell comes back.
    auto *other = new TEdit(form);
    other->SetParent(box);
    other->SetBounds(10, 328, 200, 24);
    QApplication::processEvents();
    windowClick(other->Widget(), other->Widget()->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), other->Widget());
    box->SetCaption(QStringLiteral("After"));
    const TRect cell = grid->CellRect(2, 2);
    windowClick(grid->ClientWidget(), QPoint(cell.Left + 5, cell.Top + 5));
    ASSERT_EQ(QApplication::focusWidget(), grid->Widget());
    EXPECT_EQ(reader.Say(grid->Widget()), "After");
}

TEST_F(GridAccessible, CurrentCellIsTheFocusedOneAsTheArrowsMove)
{
    ASSERT_EQ(QApplication::focusWidget(), grid->Widget());
    QAccessibleInterface *iface = Of(QApplication::focusWidget());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(NameOf(iface->focusChild()), "1");
    EXPECT_TRUE(iface->focusChild()->state().focused);

    userKey(Qt::Key_Right);
    EXPECT_EQ(NameOf(Of(QApplication::focusWidget())->focusChild()), "0");
    userKey(Qt::Key_Down);
    userKey(Qt::Key_Down);
    QAccessibleInterface *focused = Of(QApplication::focusWidget())->focusChild();
    EXPECT_EQ(NameOf(focused), "1");
    ASSERT_NE(focused->tableCellInterface(), nullptr);
    EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 3);
    EXPECT_EQ(focused->tableCellInterface()->columnIndex(), 2);
    EXPECT_TRUE(focused->tableCellInterface()->isSelected());
    EXPECT_FALSE(Table()->cellAt(1, 1)->state().focused);
}

TEST_F(GridAccessible, CellEditorIsNamedByItsCell)
{
    userKey(Qt::Key_Right);
    userKey(Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid->Widget());
    EXPECT_EQ(NameOf(Of(editor)), "Agrostol, site2");
    EXPECT_EQ(Of(editor)->role(), QAccessible::EditableText);

    // The editor moves with the current cell and takes the new cell's name.
    userKey(Qt::Key_Return);
    userKey(Qt::Key_Down);
    userKey(Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(NameOf(Of(QApplication::focusWidget())), "Poa, site2");
}

// A reader keeps the name it heard of a cell until an event tells it another: every change of a
// cell's text tells it, typed or written, a row at a time or rows and columns moved, as the
// program next waits for input.
TEST_F(GridAccessible, AReaderHearsACellsNewText)
{
    TScreenReader reader;
    ASSERT_EQ(reader.SayFocus(), "1");
    userTypes("9");
    userKey(Qt::Key_Return);
    userKey(Qt::Key_Right);
    userKey(Qt::Key_Left);
    ASSERT_EQ(grid->Cells(1, 1), "9");
    EXPECT_EQ(reader.SayFocus(), "9");
    EXPECT_EQ(reader.Told(QAccessible::NameChanged, Table()->cellAt(1, 1)), QStringList({"9"}));

    const struct
    {
        const char *Change;
        int Row, Col;
        std::function<void()> Make;
    } cases[] = {
        {"SetCells", 3, 2, [this] { grid->SetCells(2, 3, "7"); }},
        {"SetRowTexts", 2, 1, [this] { grid->SetRowTexts(2, {"Poa", "4", "5"}); }},
        {"SwapCellRows", 1, 0, [this] { grid->SwapCellRows(1, 3); }},
        {"MoveCellRow", 2, 0, [this] { grid->MoveCellRow(3, 2); }},
        {"PermuteCellRows", 3, 1, [this] { grid->PermuteCellRows(1, {2, 0, 1}); }},
        {"MoveRow", 1, 2, [this] { grid->MoveRow(3, 1); }},
        {"MoveColumn", 2, 1, [this] { grid->MoveColumn(2, 1); }},
    };
    for (const auto &c : cases) {
        SetUp();
        const QString heard = reader.Say(Table()->cellAt(c.Row, c.Col));
        c.Make();
        QApplication::processEvents();
        ASSERT_NE(grid->Cells(c.Col, c.Row), heard) << c.Change;
        EXPECT_EQ(reader.Say(Table()->cellAt(c.Row, c.Col)), grid->Cells(c.Col, c.Row)) << c.Change;
    }
    // A header joining two titles is heard anew with either.
    SetAccessibleTitles(grid, 2, 0);
    QAccessibleInterface *header = Table()->cellAt(3, 2)->tableCellInterface()->rowHeaderCells().at(0);
    EXPECT_EQ(reader.Say(header), "Carex, 1");
    grid->SetCells(1, 3, "x");
    QApplication::processEvents();
    EXPECT_EQ(reader.Say(header), "Carex, x");
}

// A change of more cells than a screen shows is told once, as a new table, however many writes it
// takes: the cells the reader held are gone, and it hears each cell anew as it asks again.
TEST_F(GridAccessible, AChangeOfManyCellsIsToldOnceAsANewTable)
{
    grid->SetRowCount(5000);
    TScreenReader reader;
    const QAccessible::Id held = QAccessible::uniqueId(Table()->cellAt(2500, 1));
    EXPECT_EQ(reader.Say(Table()->cellAt(2500, 1)), "");
    for (int r = 1; r < 5000; ++r)
        grid->SetRowTexts(r, {QString::number(r), QString::number(2 * r), QString()});
    WaitForReset(reader);
    EXPECT_EQ(reader.Count(QAccessible::NameChanged, true), 0);
    EXPECT_EQ(reader.Count(QAccessible::TableModelChanged), 1);
    EXPECT_EQ(QAccessible::accessibleInterface(held), nullptr);
    EXPECT_EQ(reader.Say(Table()->cellAt(2500, 1)), "5000");

    // A few cells changed are told by name.
    reader.Forget();
    EXPECT_EQ(reader.Say(Table()->cellAt(2, 1)), "4");
    grid->SetCells(1, 2, "x");
    QTest::qWait(2 * kResetWait);
    EXPECT_EQ(reader.Say(Table()->cellAt(2, 1)), "x");
    EXPECT_EQ(reader.Count(QAccessible::TableModelChanged), 0);
}

// A reader is handed each cell it passes; the table keeps those on view and the current one, so
// that a later change tells of those only, and a reader that starts afresh is told of none.
TEST_F(GridAccessible, AReaderHoldsOnlyTheCellsOnView)
{
    grid->SetRowCount(1000);
    for (int r = 4; r < 1000; ++r)
        grid->SetRowTexts(r, {QStringLiteral("sp%1").arg(r), QString::number(r % 2), QString::number(r % 3)});
    QTest::qWait(2 * kResetWait);
    QAccessible::Id first = 0;
    {
        TScreenReader reader;
        first = QAccessible::uniqueId(Of(grid->Widget())->focusChild());
        ASSERT_EQ(reader.SayFocus(), "1");
        for (int i = 0; i < 600; ++i)
            userKey(Qt::Key_Down);
        ASSERT_EQ(grid->Row(), 601);
        EXPECT_EQ(reader.SayFocus(), "1");
        EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr) << "a cell far behind is let go";
        reader.Forget();
        grid->SetCells(1, 1, "far");
        grid->SetCells(1, 601, "near");
        QApplication::processEvents();
        EXPECT_EQ(reader.Count(QAccessible::NameChanged, true), 1);
        EXPECT_EQ(reader.SayFocus(), "near");
    }
    TScreenReader fresh;
    grid->SetCells(1, 601, "again");
    grid->SetCells(1, 600, "above");
    QApplication::processEvents();
    EXPECT_EQ(fresh.Count(QAccessible::NameChanged, true), 0);
    EXPECT_EQ(fresh.SayFocus(), "again");
}

// A cell past a shrunk edge is gone to a reader that held it, whether or not it showed.
TEST_F(GridAccessible, ACellPastTheEdgeIsGone)
{
    grid->SetRowCount(300);
    TScreenReader reader;
    std::vector<QAccessible::Id> held;
    for (const int row : {2, 3, 150, 299})
        held.push_back(QAccessible::uniqueId(Table()->cellAt(row, 2)));
    grid->SetRowCount(3);
    QTest::qWait(2 * kResetWait);
    for (size_t k = 0; k < held.size(); ++k) {
        EXPECT_EQ(QAccessible::accessibleInterface(held[k]), nullptr) << k;
        EXPECT_TRUE(reader.Heard(QAccessible::ObjectDestroyed, held[k])) << "the reader is told cell " << k << " is gone";
    }
    EXPECT_EQ(reader.Count(QAccessible::TableModelChanged), 1);
    EXPECT_EQ(Table()->cellAt(150, 2), nullptr);
    EXPECT_EQ(reader.Say(Table()->cellAt(2, 2)), "1");
}

} // namespace GridAccessibleTest
