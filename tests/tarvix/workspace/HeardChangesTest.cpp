// What a screen reader hears change in the main window: a cell typed over is heard with its new
// value when the user comes back to it, and the window with its new title after another file is
// opened or the matrix is saved under another name.
#include "framework/controls/UiSeam.h"
#include "tests/common/AccessibleGrid.h"
#include "tests/common/ScreenReader.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include <QApplication>
#include <QList>
#include <QPair>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace HeardChangesTest {

class HeardChanges : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Open("meadow.txt", "species site1 site2 site3\r\nAgrostol 1 0 3\r\nPoa 0 1 2\r\n");
        Tarvix->Show();
        activateWindowOf(Tarvix->Widget());
    }

    void Open(const QString &Name, const QByteArray &Text)
    {
        TUiScript script;
        script.FileNameNext(Write(Name, Text));
        Tarvix->Spacedelimitedtext1->Click();
    }

    // The matrix of a file opened, its grid taking the keys.
    TProStringGrid *OpenFocused(const QString &Name, const QByteArray &Text)
    {
        Open(Name, Text);
        TProStringGrid *g = Tarvix->MainGrid;
        activateWindowOf(g->Widget());
        g->SetFocus();
        return g;
    }
};

TEST_F(HeardChanges, ATypedCellIsHeardWithItsNewValueOnReturn)
{
    const TRetypedCell heard = RetypeCell(Tarvix->MainGrid, 2, 2, "9");
    EXPECT_EQ(heard.Before, "1");
    EXPECT_EQ(Tarvix->MainGrid->Cells(2, 2), "9");
    EXPECT_EQ(heard.After, "9");
    EXPECT_EQ(heard.Told, QStringList({"9"}));
}

// The matrix table, named by the window's title, is heard by the new title too.
TEST_F(HeardChanges, TheWindowIsHeardByItsNewTitle)
{
    TScreenReader reader;
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(Tarvix->Widget());
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(Tarvix->MainGrid->Widget());
    ASSERT_EQ(reader.Say(window), Tarvix->Caption());
    ASSERT_TRUE(Tarvix->Caption().endsWith("meadow.txt"));
    ASSERT_EQ(reader.Say(table), Tarvix->Caption().trimmed());

    Open("dune.txt", "species a b\r\nCladstel 1 0\r\nPleuschr 0 1\r\n");
    ASSERT_TRUE(Tarvix->Caption().endsWith("dune.txt"));
    EXPECT_EQ(reader.Say(window), Tarvix->Caption());
    const QStringList told = reader.Told(QAccessible::NameChanged, window);
    ASSERT_FALSE(told.isEmpty()) << "the window's new title was not told";
    EXPECT_EQ(told.last(), Tarvix->Caption());
    EXPECT_EQ(reader.Say(table), Tarvix->Caption().trimmed());

    {
        TUiScript script;
        script.FileNameNext(Path("renamed.txt"));
        Tarvix->Save3Click(nullptr);
    }
    ASSERT_TRUE(Tarvix->Caption().endsWith("renamed.txt"));
    EXPECT_EQ(reader.Say(window), Tarvix->Caption());
    EXPECT_EQ(reader.Say(table), Tarvix->Caption().trimmed());
}

// A species-by-sites matrix of Species rows (sp0001, ...) and Sites columns of 0/1 cells.
QByteArray BigMatrix(int Species, int Sites, uint32_t Seed)
{
    QByteArray text = "species";
    for (int c = 1; c <= Sites; ++c)
        text += " s" + QByteArray::number(c);
    text += "\r\n";
    for (int r = 1; r <= Species; ++r) {
        text += "sp" + QByteArray::number(r).rightJustified(4, '0');
        for (int c = 1; c <= Sites; ++c) {
            Seed = Seed * 1664525u + 1013904223u;
            text += (Seed >> 31) ? " 1" : " 0";
        }
        text += "\r\n";
    }
    return text;
}

// A reader that has passed through thousands of cells of a big matrix hears a File > Open, a
// Randomize and a Resize each once, as a new table, and no cell by name; the cells it held are gone
// (one typed over far away past the new edge too), and a reader that starts afresh hears of no
// cell it never asked about.
TEST_F(HeardChanges, AWholeMatrixChangeIsToldOnceAsANewTable)
{
    Open("big.txt", BigMatrix(2000, 300, 1));
    TProStringGrid *g = Tarvix->MainGrid;
    ASSERT_EQ(g->RowCount(), 2001);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(g->Widget());
    // The reader asks about cells all over the table, as it does walking it with its own keys; its
    // questions come as the window waits for input.
    const auto askAround = [table](TScreenReader &Reader) {
        for (int r = 1; r < table->tableInterface()->rowCount(); r += 2) {
            for (const int c : {1, 150, 299})
                Reader.Say(table->tableInterface()->cellAt(r, c));
            if (r % 100 == 1)
                QApplication::processEvents();
        }
        QApplication::processEvents();
    };
    // The user types 9 over a cell far down, which the reader hears.
    const auto typeFar = [g](TScreenReader &Reader) {
        g->SetRow(1300);
        g->SetCol(200);
        userTypes("9");
        userKey(Qt::Key_Return);
        EXPECT_EQ(Reader.SayFocus(), "9");
        return QAccessible::uniqueId(QAccessible::queryAccessibleInterface(g->Widget())->focusChild());
    };
    const auto resize = [] {
        QTimer::singleShot(5, [] {
            TarvixRedoMatrix->Edit1->SetText("10");
            TarvixRedoMatrix->Edit2->SetText("10");
            TarvixRedoMatrix->Button1->Click();
        });
        Tarvix->RestructMatrix->Click();
    };
    // What the reader heard of a command: the table's resets and the cells told by name. Of the
    // cells it held, it is told those on view are gone, and no more: a screen has fewer than 1,000.
    const auto heard = [table](TScreenReader &Reader, const std::function<void()> &Command) {
        Reader.Forget();
        Command();
        for (int i = 0; i < 100 && Reader.Told(QAccessible::TableModelChanged, table).isEmpty(); ++i)
            QTest::qWait(10);
        QTest::qWait(200);
        EXPECT_LT(Reader.Count(QAccessible::ObjectDestroyed, true), 1000);
        return QStringLiteral("%1 new table, %2 cells")
            .arg(Reader.Told(QAccessible::TableModelChanged, table).size())
            .arg(Reader.Count(QAccessible::NameChanged, true));
    };
    activateWindowOf(g->Widget());
    g->SetFocus();
    {
        TScreenReader reader;
        askAround(reader);
        const QAccessible::Id far = typeFar(reader);
        EXPECT_EQ(heard(reader, [this] { Open("other.txt", BigMatrix(1400, 300, 2)); }), "1 new table, 0 cells");
        ASSERT_EQ(g->RowCount(), 1401);
        EXPECT_EQ(QAccessible::accessibleInterface(far), nullptr);
        askAround(reader);
        EXPECT_EQ(heard(reader, [] { Tarvix->N011->Click(); }), "1 new table, 0 cells");
    }
    {
        TScreenReader fresh;
        EXPECT_EQ(heard(fresh, [] { Tarvix->N011->Click(); }), "1 new table, 0 cells");
    }
    TScreenReader reader;
    askAround(reader);
    const QAccessible::Id far = typeFar(reader);
    EXPECT_EQ(heard(reader, resize), "1 new table, 0 cells");
    ASSERT_EQ(g->RowCount(), 11);
    EXPECT_EQ(QAccessible::accessibleInterface(far), nullptr) << "a cell past the new edge is gone";
    EXPECT_EQ(table->tableInterface()->cellAt(1300, 200), nullptr);
}

// Waits up to a second for the reader to be told of a new table and then that a cell of it has the
// focus; that cell's event.
std::optional<TScreenReader::TEvent> CellFocusToldAfterNewTable(const TScreenReader &Reader)
{
    for (int i = 0; i < 100; ++i) {
        const QList<TScreenReader::TEvent> &events = Reader.Events();
        for (auto it = events.rbegin(); it != events.rend() && it->Type != QAccessible::TableModelChanged; ++it)
            if (it->Type == QAccessible::Focus && it->Cell && Reader.Count(QAccessible::TableModelChanged) > 0)
                return *it;
        QTest::qWait(10);
    }
    return std::nullopt;
}

// After each command that changes the matrix's shape or its titles, by its key or through the menu
// by keys, the reader is given the focus again on the current cell of the new table, a live one:
// the cell it stood on is gone with the old table.
TEST_F(HeardChanges, AfterEachCommandThatReshapesTheMatrixTheCurrentCellIsToldAgain)
{
    TProStringGrid *g = OpenFocused("oblong.txt", BigMatrix(30, 25, 3));
    g->SetCol(21);
    g->SetRow(21);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(g->Widget());
    const auto ctrl = [](Qt::Key Key) { return [Key] { userKey(Key, Qt::ControlModifier); }; };
    // Alt+E, then the item's letter to the menu that opened, which holds the keys.
    const auto menu = [](Qt::Key Key) {
        return [Key] {
            userKey(Qt::Key_E, Qt::AltModifier);
            QWidget *open = QApplication::activePopupWidget();
            ASSERT_NE(open, nullptr) << "Alt+E opened no menu";
            QTest::keyClick(open, Key);
            QCoreApplication::processEvents();
        };
    };
    const auto resize = [menu] {
        // Answered once the dialog shows: a fixed delay could fire before it does under load,
        // leaving the dialog open for ever.
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll] {
            if (!TarvixRedoMatrix->Showing())
                return;
            poll->stop();
            poll->deleteLater();
            TarvixRedoMatrix->Edit1->SetText("25");
            TarvixRedoMatrix->Edit2->SetText("24");
            TarvixRedoMatrix->Button1->Click();
        });
        poll->start(5);
        menu(Qt::Key_M)();
    };
    const struct
    {
        const char *Command;
        std::function<void()> Do;
    } commands[] = {
        {"Ctrl+T", ctrl(Qt::Key_T)},
        {"Ctrl+T again", ctrl(Qt::Key_T)},
        {"Ctrl+R", ctrl(Qt::Key_R)},
        {"Ctrl+R again", ctrl(Qt::Key_R)},
        {"Ctrl+C", ctrl(Qt::Key_C)},
        {"Ctrl+C again", ctrl(Qt::Key_C)},
        {"Edit > Transpose matrix", menu(Qt::Key_T)},
        {"Edit > lock Row titles", menu(Qt::Key_R)},
        {"Edit > lock Column titles", menu(Qt::Key_C)},
        {"Edit > Resize matrix", resize},
    };
    TScreenReader reader;
    reader.SayFocus();
    for (const auto &c : commands) {
        SCOPED_TRACE(c.Command);
        reader.Forget();
        const QString shape = QStringLiteral("%1 x %2, %3 %4").arg(g->ColCount()).arg(g->RowCount())
                                  .arg(g->FixedCols()).arg(g->FixedRows());
        c.Do();
        ASSERT_NE(QStringLiteral("%1 x %2, %3 %4").arg(g->ColCount()).arg(g->RowCount()).arg(g->FixedCols())
                      .arg(g->FixedRows()), shape) << "the command did not run";
        ASSERT_EQ(QApplication::focusWidget(), g->Widget());
        const std::optional<TScreenReader::TEvent> told = CellFocusToldAfterNewTable(reader);
        ASSERT_TRUE(told.has_value()) << "no cell of the new table was given the focus";
        QAccessibleInterface *cell = QAccessible::accessibleInterface(told->Object);
        ASSERT_NE(cell, nullptr) << "the cell told is gone";
        EXPECT_FALSE(cell->state().invalid);
        EXPECT_EQ(cell, table->focusChild());
        EXPECT_EQ(told->Name, g->Cells(g->Col(), g->Row()));
        EXPECT_EQ(reader.SayFocus(), g->Cells(g->Col(), g->Row()));
    }
}

// Page Down and Page Up: the view scrolls before the reader is told the new cell, which is on
// screen as it is told; its row and column headers, asked at once, are named.
TEST_F(HeardChanges, APageKeyTellsACellOnScreenWithItsHeadersNamed)
{
    TProStringGrid *g = OpenFocused("long.txt", BigMatrix(300, 8, 5));
    TFocusLandings landings;
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp})
        for (int i = 0; i < 6; ++i)
            userKey(key);
    ASSERT_EQ(landings.Landings.size(), 12);
    for (const TFocusLandings::TLanding &l : landings.Landings) {
        EXPECT_FALSE(l.OffScreen) << "row " << l.Row;
        EXPECT_EQ(l.Headers, g->Cells(0, l.Row) + " / " + g->Cells(l.Col, 0));
    }
}

// A reader that lags behind the keys reads a cell once the view has left it, and keeps the states it
// read until told they changed: as the focus lands on that cell again, on view, it holds it on view.
TEST_F(HeardChanges, ACellReadOffViewIsHeldOnViewAsTheFocusLandsOnItAgain)
{
    TProStringGrid *g = OpenFocused("long.txt", BigMatrix(300, 8, 7));
    TScreenReader reader;
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(g->Widget())->tableInterface();
    const auto pages = [](Qt::Key Key) {
        for (int i = 0; i < 4; ++i)
            userKey(Key);
    };
    pages(Qt::Key_PageDown);
    const int row = g->Row(), col = g->Col();
    pages(Qt::Key_PageUp);
    ASSERT_TRUE(reader.Kept(table->cellAt(row, col)).offscreen);
    reader.Forget();
    pages(Qt::Key_PageDown);
    ASSERT_EQ(g->Row(), row);
    QAccessibleInterface *landed = nullptr;
    for (const TScreenReader::TEvent &e : reader.Events())
        if (e.Type == QAccessible::Focus)
            landed = QAccessible::accessibleInterface(e.Object);
    ASSERT_NE(landed, nullptr);
    ASSERT_EQ(landed->tableCellInterface()->rowIndex(), row);
    const QAccessible::State held = reader.Kept(landed);
    EXPECT_TRUE(held.focused);
    EXPECT_FALSE(held.offscreen);
    EXPECT_FALSE(held.invisible);
    EXPECT_EQ(reader.Say(landed), g->Cells(col, row));
}

// A reader that lags behind the keys asks for a header's name after the user has paged on and it
// has read other cells meanwhile, past the few hundred the table keeps of those off view: the header
// it was given as it landed is still there, named.
TEST_F(HeardChanges, AHeaderGivenAtALandingIsNamedWhenAskedLate)
{
    TProStringGrid *g = OpenFocused("long.txt", BigMatrix(600, 8, 6));
    TScreenReader reader;
    QList<QPair<int, QAccessible::Id>> given;
    const int listener = AddReaderListener([&given](QAccessibleEvent *E) {
        QAccessibleInterface *cell = E->type() == QAccessible::Focus ? E->accessibleInterface() : nullptr;
        if (QAccessibleTableCellInterface *c = cell ? cell->tableCellInterface() : nullptr)
            given.append({c->rowIndex(), QAccessible::uniqueId(c->rowHeaderCells().first())});
    });
    userKey(Qt::Key_PageDown);
    userKey(Qt::Key_PageDown);
    RemoveReaderListener(listener);
    ASSERT_EQ(given.size(), 2);
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(g->Widget())->tableInterface();
    for (int r = 300; r < 600; ++r)
        reader.Say(table->cellAt(r, 3));
    QApplication::processEvents();
    for (const auto &[row, id] : given) {
        QAccessibleInterface *header = QAccessible::accessibleInterface(id);
        ASSERT_NE(header, nullptr) << "the header of row " << row << " was let go before its name was asked";
        EXPECT_EQ(header->text(QAccessible::Name), g->Cells(0, row));
    }
}

// A reader far behind the keys asks for the header of a row it landed on long ago, off view now,
// in the turn the table lets go of what it holds off view: the header it was just given is still
// there when it asks for its name.
TEST_F(HeardChanges, AHeaderJustGivenIsNamedWhenAskedForFarBehindTheKeys)
{
    TProStringGrid *g = OpenFocused("long.txt", BigMatrix(600, 8, 8));
    TScreenReader reader;
    QList<int> rows;
    const int listener = AddReaderListener([&rows](QAccessibleEvent *E) {
        QAccessibleInterface *cell = E->type() == QAccessible::Focus ? E->accessibleInterface() : nullptr;
        if (QAccessibleTableCellInterface *c = cell ? cell->tableCellInterface() : nullptr)
            rows.append(c->rowIndex());
    });
    for (int i = 0; i < 12; ++i)
        userKey(Qt::Key_PageDown);
    RemoveReaderListener(listener);
    ASSERT_EQ(rows.size(), 12);
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(g->Widget())->tableInterface();
    // What it read meanwhile of the cells off view, past the few hundred the table keeps.
    for (int r = 400; r < 600; ++r)
        for (int c = 2; c < 4; ++c)
            reader.Say(table->cellAt(r, c));
    const QList<QAccessibleInterface *> heads = table->cellAt(rows.first(), 2)->tableCellInterface()->rowHeaderCells();
    ASSERT_EQ(heads.size(), 1);
    const QAccessible::Id header = QAccessible::uniqueId(heads.first());
    QApplication::processEvents();
    QAccessibleInterface *asked = QAccessible::accessibleInterface(header);
    ASSERT_NE(asked, nullptr) << "the header of row " << rows.first() << " was let go as soon as it was given";
    EXPECT_EQ(asked->text(QAccessible::Name), g->Cells(0, rows.first()));
}

// Keys typed into a cell's editor tell no header again: a reader is told of names that changed.
TEST_F(HeardChanges, TypingInACellTellsNoUnchangedHeader)
{
    TProStringGrid *g = Tarvix->MainGrid;
    TScreenReader reader;
    activateWindowOf(g->Widget());
    const TRect r = g->CellRect(2, 2);
    windowClick(g->ClientWidget(), QPoint(r.Left + 5, r.Top + 5));
    // The reader reads the cell with its headers as it lands on it.
    ASSERT_EQ(AccessibleCellTitles(g->Widget(), 2, 2), "Poa / site2");
    reader.Forget();
    userTypes("456");
    ASSERT_TRUE(g->EditorMode());
    userKey(Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(g->Cells(2, 2), "456");
    for (const TScreenReader::TEvent &e : reader.Events()) {
        QAccessibleInterface *i = e.Type == QAccessible::NameChanged ? QAccessible::accessibleInterface(e.Object) : nullptr;
        EXPECT_FALSE(i && (i->role() == QAccessible::RowHeader || i->role() == QAccessible::ColumnHeader))
            << "a header told again with its name " << e.Name.toStdString();
    }
}

} // namespace HeardChangesTest
