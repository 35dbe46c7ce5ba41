// What a screen reader hears change in the main window: a cell typed over is heard with its new
// value when the user comes back to it, and the window with its new title after another file is
// opened or the matrix is saved under another name.
#include "framework/controls/UiSeam.h"
#include "tests/common/ScreenReader.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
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

} // namespace HeardChangesTest
