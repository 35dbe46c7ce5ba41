// Resize, transpose and randomize on the main window's grid, the resize dialog driven as a user would.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/System.h"
#include "framework/controls/Menus.h"
#include "tests/common/GermanLocale.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Snapshot = std::vector<std::vector<QString>>;

Snapshot snapshot(TStringGrid *g)
{
    Snapshot s(g->RowCount(), std::vector<QString>(g->ColCount()));
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c)
            s[r][c] = g->Cells(c, r);
    return s;
}

}  // namespace

class MatrixCommands : public MainWindowFixture
{
protected:
    // Runs the resize dialog: each step runs in turn while the dialog is up.
    void resize(std::vector<std::function<void()>> steps)
    {
        for (size_t i = 0; i < steps.size(); ++i)
            QTimer::singleShot(int(i) * 5, steps[i]);
        Tarvix->RestructMatrix->Click();
    }
    std::function<void()> enter(const QString &rows, const QString &cols)
    {
        return [rows, cols] {
            TarvixRedoMatrix->Edit1->SetText(rows);
            TarvixRedoMatrix->Edit2->SetText(cols);
            TarvixRedoMatrix->Button1->Click();
        };
    }
    TProStringGrid *grid() const { return Tarvix->MainGrid; }
};

TEST_F(MatrixCommands, GrowingRowsAddsTitledRowsOfOnes)
{
    const Snapshot before = snapshot(grid());
    resize({[] {
                EXPECT_EQ(TarvixRedoMatrix->Caption(), "Resize Matrix");
                EXPECT_EQ(TarvixRedoMatrix->Edit1->Text(), "5");
                EXPECT_EQ(TarvixRedoMatrix->Edit2->Text(), "5");
                EXPECT_EQ(TarvixRedoMatrix->FileNameEdit->Text(), Tarvix->FileName);
            },
            enter("7", "5")});
    ASSERT_EQ(grid()->RowCount(), 8);
    ASSERT_EQ(grid()->ColCount(), 6);
    const QRegularExpression title("^species0\\.\\d{7}$");
    for (int r = 6; r <= 7; ++r) {
        EXPECT_TRUE(title.match(grid()->Cells(0, r)).hasMatch()) << grid()->Cells(0, r).toStdString();
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(grid()->Cells(c, r), "1");
    }
    EXPECT_NE(grid()->Cells(0, 6), grid()->Cells(0, 7));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(grid()->Cells(c, r), before[r][c]);
    // Nothing beyond the new size was written.
    grid()->SetColCount(7);
    grid()->SetRowCount(9);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(grid()->Cells(6, r), "");
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(grid()->Cells(c, 8), "");
}

TEST_F(MatrixCommands, GrowingBothWaysFillsEveryNewCellAndShrinkingWritesNothing)
{
    Tarvix->Close1->Click();
    Tarvix->RestructureGrid(5, 5, 7, 6);
    ASSERT_EQ(grid()->ColCount(), 8);
    ASSERT_EQ(grid()->RowCount(), 7);
    for (int r = 1; r < 7; ++r)
        for (int c = 1; c < 8; ++c)
            EXPECT_EQ(grid()->Cells(c, r), (r <= 5 && c <= 5) ? "0" : "1") << c << "," << r;
    EXPECT_TRUE(grid()->Cells(7, 0).startsWith("site0."));

    Tarvix->Close1->Click();
    Tarvix->RestructureGrid(5, 5, 2, 3);
    ASSERT_EQ(grid()->ColCount(), 3);
    ASSERT_EQ(grid()->RowCount(), 4);
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 3; ++c)
            EXPECT_EQ(grid()->Cells(c, r), "0");
}

TEST_F(MatrixCommands, RefusedSizesChangeNothing)
{
    struct Case
    {
        int32_t Cols, Rows;
        const char *Message;
    };
    const Case cases[] = {
        {1101, 400, "1 < Cell limits < 440,000, e.g. 200x2200."},
        {65536, 65537, "1 < Cell limits < 440,000, e.g. 200x2200."},  // wraps to 65536 in 32 bits
        {0, 5, "1 < Cell limits < 440,000, e.g. 200x2200."},
        {-3, 5, "1 < Cell limits < 440,000, e.g. 200x2200."},
        {-5, -5, "Rows must be >= 1"},
    };
    const Snapshot before = snapshot(grid());
    for (const Case &k : cases) {
        TUiScript script;
        Tarvix->RestructureGrid(5, 5, k.Cols, k.Rows);
        EXPECT_EQ(script.Messages(), QStringList{QString::fromLatin1(k.Message)}) << k.Cols << "x" << k.Rows;
        EXPECT_EQ(snapshot(grid()), before);
    }
}

TEST_F(MatrixCommands, TheCellLimitItselfIsAccepted)
{
    TUiScript script;
    resize({enter("400", "1100")});
    EXPECT_TRUE(script.Messages().isEmpty());
    EXPECT_EQ(grid()->RowCount(), 401);
    EXPECT_EQ(grid()->ColCount(), 1101);
    EXPECT_EQ(grid()->Cells(1100, 400), "1");
}

TEST_F(MatrixCommands, DialogErrorsKeepItOpenAndCancelAppliesNothing)
{
    const Snapshot before = snapshot(grid());
    TUiScript script;
    bool openAfterError = false;
    resize({enter("10", "0"), [&] {
                openAfterError = TarvixRedoMatrix->Visible();
                TarvixRedoMatrix->Button2->Click();
            }});
    EXPECT_TRUE(openAfterError);
    EXPECT_EQ(script.Messages(), QStringList{"Cols must be >= 1"});
    EXPECT_EQ(snapshot(grid()), before);

    resize({enter("0", "5"), enter("6", "5")});
    EXPECT_EQ(script.Messages().last(), "Rows must be >= 1");
    EXPECT_EQ(grid()->RowCount(), 7);
}

// A count is the whole number its field says, typed as a user types it, in German as in C: "1,2"
// or "1.000" rows were 1 and dropped all species but one without a word. Refused by the field's
// name and the text, the dialog stays open and the matrix is left alone.
TEST_F(MatrixCommands, ACountThatIsNoWholeNumberIsRefusedByName)
{
    const Snapshot before = snapshot(grid());
    const struct
    {
        const char *Rows, *Cols, *Message;
    } cases[] = {
        {"1.000", "5", "Number of Rows takes digits only: \"1.000\""},
        {"1,2", "5", "Number of Rows is not a whole number: \"1,2\""},
        {"x", "5", "Number of Rows is not a whole number: \"x\""},
        {"5", "2,5", "Number of Columns is not a whole number: \"2,5\""},
        {"8", "99999999999", "Number of Columns is out of range: \"99999999999\""},
    };
    Tarvix->Show();
    for (const bool german : {true, false}) {
        if (german)
            EXPECT_TRUE(UseGermanLocale());
        else
            UseCLocale();
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(german ? "de_DE " : "C ") + c.Rows + " x " + c.Cols);
            TUiScript script;
            bool open = false;
            // One step: the keys let timers run, and a second step would cut in among them.
            resize({[&] {
                activateWindowOf(TarvixRedoMatrix->Widget());
                // The dialog opens in Number of Rows with its text selected.
                userTypes(QString::fromLatin1(c.Rows));
                userKey(Qt::Key_Tab);
                userTypes(QString::fromLatin1(c.Cols));
                userKey(Qt::Key_Return);
                open = TarvixRedoMatrix->Visible() && TarvixRedoMatrix->ModalResult() == mrNone;
                TarvixRedoMatrix->Button2->Click();
            }});
            EXPECT_TRUE(open);
            EXPECT_EQ(script.Messages(), QStringList{QString::fromLatin1(c.Message)});
            EXPECT_EQ(snapshot(grid()), before);
        }
    }
    UseCLocale();
}

TEST_F(MatrixCommands, AboutFileShowsTheSizeReadOnlyAndChangesNothing)
{
    Tarvix->RestructureGrid(5, 5, 3, 8);
    const Snapshot before = snapshot(grid());
    bool readOnly = false;
    QTimer::singleShot(0, [&] {
        readOnly = TarvixRedoMatrix->Edit1->ReadOnly() && TarvixRedoMatrix->Edit2->ReadOnly();
        TarvixRedoMatrix->Button1->Click();
    });
    Tarvix->About2->Click();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(TarvixRedoMatrix->Caption(), "About " + Tarvix->FileName);
    EXPECT_EQ(TarvixRedoMatrix->Edit1->Text(), "8");
    EXPECT_EQ(TarvixRedoMatrix->Edit2->Text(), "3");
    EXPECT_EQ(snapshot(grid()), before);

    // The resize dialog is editable again afterwards.
    resize({[] {
        EXPECT_FALSE(TarvixRedoMatrix->Edit1->ReadOnly());
        TarvixRedoMatrix->Button2->Click();
    }});
}

// The resize dialog as a user meets it: Edit > Resize matrix clicked in the menu bar, the sizes
// typed to the widget with the focus and the dialog closed by keys. Each opening starts in Number
// of Rows with its text selected, however the one before was closed; left where the last one was,
// "15 Tab 10" landed after the "8" of the columns (12 x 815), or on the buttons.
TEST_F(MatrixCommands, EveryOpeningOfTheResizeDialogTakesTheSizesTyped)
{
    using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    const auto typed = [](const QString &Digits) {
        Keys k;
        for (const QChar ch : Digits)
            k.push_back({Qt::Key(ch.unicode()), Qt::NoModifier});
        return k;
    };
    const auto join = [](std::initializer_list<Keys> Parts) {
        Keys k;
        for (const Keys &p : Parts)
            k.insert(k.end(), p.begin(), p.end());
        return k;
    };
    const Keys tab = {{Qt::Key_Tab, Qt::NoModifier}}, enter = {{Qt::Key_Return, Qt::NoModifier}},
               space = {{Qt::Key_Space, Qt::NoModifier}}, escape = {{Qt::Key_Escape, Qt::NoModifier}};

    Tarvix->Show();
    QMenuBar *bar = Tarvix->MainMenu1->MenuBar();
    QMenu *edit = Tarvix->Edit1->Action()->menu();
    ASSERT_NE(edit, nullptr);
    // Opens the dialog from the menu and presses Keys once it shows; false when the keys left it
    // open (it is then closed here).
    const auto resizeByKeys = [&](const Keys &Press) {
        bool pressed = false, leftOpen = false;
        QTimer timer;
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!TarvixRedoMatrix->Visible())
                return;
            if (pressed) {
                leftOpen = true;
                TarvixRedoMatrix->Close();
                return;
            }
            pressed = true;
            TarvixRedoMatrix->Widget()->activateWindow();
            QCoreApplication::processEvents();
            if (QApplication::activeWindow() != TarvixRedoMatrix->Widget())
                QApplication::setActiveWindow(TarvixRedoMatrix->Widget());
            for (const auto &[key, mods] : Press)
                if (TarvixRedoMatrix->Visible())
                    userKey(key, mods);
        });
        timer.start();
        windowClick(bar, bar->actionGeometry(Tarvix->Edit1->Action()).center());
        if (edit->isVisible())
            windowClick(edit, edit->actionGeometry(Tarvix->RestructMatrix->Action()).center());
        timer.stop();
        EXPECT_TRUE(pressed) << "the dialog did not open from the menu";
        return pressed && !leftOpen;
    };
    const auto size = [this] { return QStringLiteral("%1 x %2").arg(grid()->RowCount() - 1).arg(grid()->ColCount() - 1); };

    const struct
    {
        const char *Way;
        Keys Close;
        bool Applies;
    } ways[] = {
        {"Return in Number of Columns", enter, true},
        {"Tab onto OK, Return", join({tab, enter}), true},
        {"Tab onto OK, Space", join({tab, space}), true},
        {"Tab Tab onto Cancel, Space", join({tab, tab, space}), false},
        {"Escape", escape, false},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.Way);
        Tarvix->Close1->Click();
        ASSERT_EQ(size(), "5 x 5");
        EXPECT_TRUE(resizeByKeys(join({typed("12"), tab, typed("8"), w.Close})));
        EXPECT_EQ(size(), w.Applies ? "12 x 8" : "5 x 5");
        // The next opening, and the one after it, take what is typed as the first did.
        EXPECT_TRUE(resizeByKeys(join({typed("15"), tab, typed("10"), enter})));
        EXPECT_EQ(size(), "15 x 10");
        EXPECT_TRUE(resizeByKeys(join({typed("7"), tab, typed("3"), tab, space})));
        EXPECT_EQ(size(), "7 x 3");
    }
}

TEST_F(MatrixCommands, TransposeSwapsCellsAndTwiceRestoresTheGrid)
{
    Tarvix->RestructureGrid(5, 5, 5, 7);
    grid()->SetCells(3, 7, "x");
    const Snapshot before = snapshot(grid());
    Tarvix->Transformmatrix1->Click();
    ASSERT_EQ(grid()->RowCount(), 6);
    ASSERT_EQ(grid()->ColCount(), 8);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(grid()->Cells(c, r), before[c][r]);
    EXPECT_EQ(grid()->Cells(0, 0), "species");
    EXPECT_EQ(grid()->Cells(0, 2), "site2");
    Tarvix->Transformmatrix1->Click();
    EXPECT_EQ(snapshot(grid()), before);
}

// Merged areas come from workbooks: a title over two rows and two columns, another over three
// columns. A write into a merged area lands in its first cell, so transposing cell by cell wrote
// the empty cells under the title over it. The areas turn with their cells.
TEST_F(MatrixCommands, TransposeTurnsMergedAreasWithTheirCells)
{
    Tarvix->RestructureGrid(5, 5, 5, 7);
    grid()->SetCells(0, 0, "Title");
    grid()->SetCells(2, 0, "Sites");
    grid()->SetCells(2, 3, "x");
    grid()->MergeCells(0, 0, 2, 2);
    grid()->MergeCells(2, 0, 3, 1);
    const Snapshot before = snapshot(grid());
    // Ctrl+T on the grid, as the user transposes.
    Tarvix->Show();
    auto ctrlT = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
        QCoreApplication::sendEvent(grid()->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_T, Qt::ControlModifier);
        QCoreApplication::sendEvent(grid()->Widget(), &release);
        QCoreApplication::processEvents();
    };
    ctrlT();
    const Snapshot after = snapshot(grid());
    ASSERT_EQ(after.size(), before[0].size());
    for (size_t r = 0; r < after.size(); ++r)
        for (size_t c = 0; c < after[r].size(); ++c)
            EXPECT_EQ(after[r][c], before[c][r]) << c << "," << r;
    // Read through the grid, a merged area gives its first cell's text.
    EXPECT_EQ(grid()->Cells(1, 1), "Title");
    EXPECT_EQ(grid()->CellSpan(0, 0), TPoint(1, 1));
    EXPECT_EQ(grid()->Cells(0, 4), "Sites");
    EXPECT_EQ(grid()->CellSpan(0, 2), TPoint(0, 2));
    EXPECT_EQ(grid()->Cells(3, 2), "x");
    EXPECT_FALSE(grid()->IsMergedCell(1, 2));
    ctrlT();
    EXPECT_EQ(snapshot(grid()), before);
    EXPECT_EQ(grid()->CellSpan(2, 0), TPoint(2, 0));
}

TEST_F(MatrixCommands, RandomizeFillsOnlyTheDataCells)
{
    struct Case
    {
        TMenuItem *Item;
        const char *Pattern;
    };
    const Case cases[] = {
        {Tarvix->N011, "^[01]$"},
        {Tarvix->N01, "^0\\.\\d{5}$"},
        {Tarvix->N1X1001, "^\\d$"},
    };
    // Seeded: a draw of 0.999995 or more would round to "1.00000".
    RandSeed = 20261210;
    Tarvix->RestructureGrid(5, 5, 4, 30);
    for (const Case &k : cases) {
        Tarvix->Close1->Click();
        Tarvix->RestructureGrid(5, 5, 4, 30);
        const Snapshot before = snapshot(grid());
        k.Item->Click();
        const QRegularExpression re(QString::fromLatin1(k.Pattern));
        QSet<QString> seen;
        for (int r = 0; r < grid()->RowCount(); ++r)
            for (int c = 0; c < grid()->ColCount(); ++c) {
                if (r == 0 || c == 0) {
                    EXPECT_EQ(grid()->Cells(c, r), before[r][c]);
                    continue;
                }
                EXPECT_TRUE(re.match(grid()->Cells(c, r)).hasMatch()) << k.Pattern << " " << grid()->Cells(c, r).toStdString();
                seen.insert(grid()->Cells(c, r));
            }
        EXPECT_GT(seen.size(), 1) << k.Pattern;
    }

    // A grid without data rows is left alone.
    grid()->SetRowCount(1);
    const Snapshot before = snapshot(grid());
    Tarvix->N01->Click();
    EXPECT_EQ(snapshot(grid()), before);
}
