// Construction, destruction, copying, sizing and the owner-form relay of the grid.
#include "framework/controls/Forms.h"
#include "framework/controls/SysMetrics.h"
#include "framework/graphics/Themes.h"
#include "tests/common/InputEvents.h"
#include "tests/progrid/core/grid/GridFixture.h"
#include "grid/interaction/editing/ProInplaceEdit.h"
#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Opens up two inherited members to the tests and counts real paint calls. The inherited Paint
// still runs, so the grid behaves as usual while being counted.
class TProbeGrid : public TTestGrid
{
public:
    explicit TProbeGrid(TComponent *AOwner = nullptr) : TTestGrid(AOwner) {}
    using TBaseGrid::HasCellProperties;
    using TProStringGrid::CreateEditor;
    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        TTestGrid::Paint();
    }
};

// Runs the event queue several times over, because handling a show, move or resize can bring
// further events. Invalidate only requests a paint, so paint counts and window positions mean
// little before this has run.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(Construction, NewGridHasTheDocumentedDefaults)
{
    TProbeGrid g;
    EXPECT_EQ(g.RowCount(), 10);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.DefaultRowHeight(), 22);
    EXPECT_EQ(g.FixedRowHeight(), 22);
    EXPECT_EQ(g.Width(), 400);
    EXPECT_EQ(g.Height(), 250);
    EXPECT_EQ(g.Look(), glXP);
    // The desktop here is a themed one of the newest kind.
    EXPECT_EQ(g.BorderColor(), TColor(0xB99D7F));
    EXPECT_EQ(g.SelectionColor(), TColor(0xEACAB6));
    EXPECT_EQ(g.SelectionColorTo(), clNone);
    EXPECT_EQ(g.ActiveCellColor(), TColor(0x808080));
    EXPECT_EQ(g.DUZGradientFrom(), TColor(0xFFFFFF));
    EXPECT_EQ(g.FloatFormat(), "%.2f");
    EXPECT_EQ(g.CheckTrue(), "Y");
    EXPECT_EQ(g.CheckFalse(), "N");
    EXPECT_EQ(g.Delimiter(), QChar(0));
    EXPECT_EQ(g.FilterDropDownClear(), "(All)");
    EXPECT_EQ(g.XMLEncoding(), "ISO-8859-1");
    EXPECT_EQ(g.PasswordChar(), QChar('*'));
    // Minus one stands for no column, here for grouping and further down for sorting, since 0 is a
    // valid column.
    EXPECT_EQ(g.GroupColumn(), -1);
    EXPECT_EQ(g.XYOffset().X, 2);
    EXPECT_EQ(g.XYOffset().Y, 2);
    EXPECT_EQ(g.ScrollWidth(), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(g.IsThemed());
    EXPECT_TRUE(g.ControlStyle().Contains(csAcceptsControls));
    // Covers the 5 by 10 cells of a new grid: none of them starts with a properties object.
    for (int c = 0; c < g.ColCount(); ++c)
        for (int r = 0; r < g.RowCount(); ++r)
            EXPECT_FALSE(g.HasCellProperties(c, r)) << c << "," << r;
    // Every companion exists from the start.
    EXPECT_NE(g.SortSettings(), nullptr);
    EXPECT_EQ(g.SortSettings()->Column(), -1);
    EXPECT_EQ(g.Filter()->Count(), 0);
    EXPECT_EQ(g.Grouping()->HeaderLineWidth(), 2);
    EXPECT_EQ(g.Grouping()->HeaderLineColor(), TColor(0xFF0000));
    EXPECT_EQ(g.FixedFont()->Name(), "Tahoma");
    EXPECT_TRUE(g.FixedFont()->Style().Contains(fsBold));
    EXPECT_TRUE(g.ActiveCellFont()->Style().Contains(fsBold));
    EXPECT_FALSE(g.FloatingFooter()->Visible());
    EXPECT_NE(g.FooterPanel(), nullptr);
    EXPECT_NE(g.SearchPanel(), nullptr);
    EXPECT_NE(g.FocusWindow(), nullptr);
    ASSERT_NE(g.ImageCache(), nullptr);
    EXPECT_EQ(g.ImageCache()->Count(), 0);
}

TEST(Construction, DefaultEditorIsTheGridsOwn)
{
    TProbeGrid g;
    // CreateEditor makes the editor with the grid as its owner but does not install it, so the
    // caller holds the only working reference to it.
    TInplaceEdit *e = g.CreateEditor();
    EXPECT_NE(dynamic_cast<TProInplaceEdit *>(e), nullptr);
    EXPECT_EQ(e->Owner(), &g);
    // Not taken by the grid, so it is ours to free while the grid is whole.
    delete e;
}

TEST(Destruction, FreesPropertiesOfRowsNoLongerShown)
{
    // Declared outside the inner block, so the counter outlives the grid and can still be raised
    // by the properties freed in its destructor.
    int freed = 0;
    {
        TProbeGrid g;
        g.SetRowCount(30);
        g.SetCellProperties(2, 25, new TCountedProps(&g, 2, 25, freed));
        g.SetCellProperties(1, 1, new TCountedProps(&g, 1, 1, freed));
        // Row 25 now lies beyond the last row, yet its properties are kept: shrinking the grid
        // frees nothing.
        g.SetRowCount(5);
        EXPECT_EQ(freed, 0);
    }
    // Both objects are gone once the grid is. The destructor therefore cannot walk just the
    // current rows, because with 5 rows left it would miss the object at row 25.
    EXPECT_EQ(freed, 2);
}

TEST(Destruction, ManyGridsComeAndGo)
{
    // Run under the sanitizer build, this leaves LeakSanitizer nothing to report.
    TForm form(nullptr);
    for (int i = 0; i < 100; ++i) {
        auto *g = new TProStringGrid(&form);
        // Odd rounds give the grid a parent and even rounds leave it owned but parentless, so both
        // ways of tearing down are taken fifty times.
        if (i % 2)
            g->SetParent(&form);
        g->SetCells(1, 1, "x");
        g->SetColors(2, 2, clRed);
        g->SetRowCount(40 + i);
        g->HideRow(3);
        g->ColumnHeaders()->Add("h");
        g->Filter()->Add();
        // The form owns the grid, so deleting it here must also take it off the form's list;
        // otherwise the form would free it again at the end of the test.
        delete g;
    }
}

TEST(Sizing, IntegralHeightRoundsToWholeRows)
{
    // 250 - ((250 - 0 - 2) mod 22) + 2 = 246; 250 - ((250 - 2) mod 20) + 2 = 244;
    // without a border 250 - (250 mod 22) = 242.
    struct Case
    {
        // The two results with a border are whole rows plus 4 pixels: 246 is 11 rows of 22 plus 4,
        // and 244 is 12 rows of 20 plus 4. Without a border 242 is exactly 11 rows.
        int rowHeight;
        TFormBorderStyle border;
        int expected;
    } cases[] = {{22, bsSingle, 246}, {20, bsSingle, 244}, {22, bsNone, 242}};
    for (const Case &c : cases) {
        TProbeGrid g;
        g.SetDefaultRowHeight(c.rowHeight);
        g.SetBorderStyle(c.border);
        g.SetIntegralHeight(true);
        // The expected heights assume no horizontal scroll bar. If the columns did not fit, the
        // bar's height would enter the sum and the figures above would not hold.
        ASSERT_GE(g.VisibleColCount() + g.FixedCols(), g.ColCount());
        g.SetHeight(250);
        EXPECT_EQ(g.Height(), c.expected) << c.rowHeight;
    }
    // With the option off, the requested height is taken as it is.
    TProbeGrid plain;
    plain.SetHeight(250);
    EXPECT_EQ(plain.Height(), 250);
}

TEST(Sizing, IntegralHeightCountsTheHorizontalBarWhenColumnsAreCut)
{
    TProbeGrid g;
    // Thirty columns cannot fit in the default width, so a horizontal bar takes part of the
    // height.
    g.SetColCount(30);
    g.SetIntegralHeight(true);
    const int sb = GetSystemMetrics(SM_CYHSCROLL);
    g.SetHeight(250);
    // With a bar 17 pixels high, for example, 250 - 17 - 2 = 231 leaves 11 over whole rows of 22,
    // and the height becomes 250 - 11 + 2 = 241.
    EXPECT_EQ(g.Height(), 250 - ((250 - sb - 2) % 22) + 2);
}

TEST(Copying, AssignTakesStructureSettingsAndTexts)
{
    TProbeGrid src, dst;
    src.SetColCount(7);
    src.SetRowCount(4);
    src.SetFixedRows(2);
    src.SetColWidths(3, 91);
    src.SetRowHeights(3, 41);
    src.SetOptions(src.Options() + goEditing);
    src.SetCells(0, 0, "corner");
    // The far corner of a 7 by 4 grid. Column 6 does not exist in the target's default 5 columns,
    // so this text can only arrive if the structure is copied before the cells.
    src.SetCells(6, 3, "last");
    src.Grouping()->SetMergeHeader(true);
    src.ProgressAppearance()->SetSteps(5);
    src.ControlLook()->SetCheckSize(21);
    // The target's settings objects are remembered to show that Assign copies into them. Code
    // holding these pointers, or a change handler attached to them, survives the copy.
    TGrouping *ownGrouping = dst.Grouping();
    TGridProgressAppearance *ownProgress = dst.ProgressAppearance();

    dst.Assign(&src);
    EXPECT_EQ(dst.ColCount(), 7);
    EXPECT_EQ(dst.RowCount(), 4);
    EXPECT_EQ(dst.FixedRows(), 2);
    EXPECT_EQ(dst.ColWidths(3), 91);
    EXPECT_EQ(dst.RowHeights(3), 41);
    EXPECT_TRUE(dst.Options().Contains(goEditing));
    EXPECT_EQ(dst.Cells(0, 0), "corner");
    EXPECT_EQ(dst.Cells(6, 3), "last");
    EXPECT_EQ(dst.Grouping(), ownGrouping);
    EXPECT_TRUE(dst.Grouping()->MergeHeader());
    EXPECT_EQ(dst.ProgressAppearance(), ownProgress);
    EXPECT_EQ(dst.ProgressAppearance()->Steps(), 5);
}

TEST(Copying, OtherSourcesChangeNothing)
{
    TProbeGrid dst;
    dst.SetCells(1, 1, "kept");
    // A plain string grid is a different class from the source that Assign understands. Its column
    // count and text both differ from the target's, so a partial copy would show in one of the two
    // checks.
    TStringGrid plain(nullptr);
    plain.SetColCount(9);
    plain.SetCells(1, 1, "other");
    dst.Assign(&plain);
    dst.AssignCells(&plain);
    EXPECT_EQ(dst.ColCount(), 5);
    EXPECT_EQ(dst.Cells(1, 1), "kept");
}

TEST(Painting, InvalidateAfterAnEditorChangeIsSwallowedOnce)
{
    TForm form(nullptr);
    auto *g = new TProbeGrid(&form);
    g->SetParent(&form);
    form.Show();
    // The paints caused by showing the form must be over before the counter is reset, or they
    // would be taken for the result of Invalidate.
    Settle();
    g->Paints = 0;
    // The flag makes the next Invalidate do nothing and is used up by it, which is why the second
    // call further down paints again.
    g->SetEditChange(true);
    g->Invalidate();
    Settle();
    EXPECT_EQ(g->Paints, 0);
    g->Invalidate();
    Settle();
    EXPECT_GT(g->Paints, 0);
}

TEST(FormRelay, GridFollowsTheFormAndKeepsItsHandler)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 600, 400);
    int earlier = 0;
    // Set before the grid hooks into the form, so the grid finds a handler to keep and has to call
    // it along with its own work.
    form->OnResize = [&](TObject *) { ++earlier; };
    auto *g = new TProbeGrid(form.get());
    // Turning the option on takes the current form size, 600 by 400, as the base for later
    // differences.
    g->SetSizeWithForm(true);

    // The form grows by 30 and 20, so the default 400 by 250 grid becomes 430 by 270.
    form->SetBounds(0, 0, 630, 420);
    EXPECT_EQ(g->Width(), 430);
    EXPECT_EQ(g->Height(), 270);
    EXPECT_EQ(earlier, 1);

    // Too small: the grid stays, and the next change counts from the form size last followed.
    form->SetBounds(0, 0, 130, 420);
    // The form lost 500 pixels of width, which would leave the grid at 430 - 500 = -70. The whole
    // step is refused, though the earlier handler still runs.
    EXPECT_EQ(g->Width(), 430);
    EXPECT_EQ(g->Height(), 270);
    EXPECT_EQ(earlier, 2);
    form->SetBounds(0, 0, 640, 425);
    // Counted from 630 by 420, the last size followed: 10 wider and 5 higher. Had the refused 130
    // become the base, the width would have jumped to 430 + 510 = 940.
    EXPECT_EQ(g->Width(), 440);
    EXPECT_EQ(g->Height(), 275);

    // The grid goes while the form stays, so it must give the form its earlier handler back. A
    // relay left behind would call into a freed object at the next resize.
    delete g;
    form->SetBounds(0, 0, 700, 500);
    // One call for each of the four resizes, the last of them after the grid was deleted.
    EXPECT_EQ(earlier, 4);
}

TEST(FormRelay, ErrorsOfTheEarlierHandlerAreDropped)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    form.OnResize = [](TObject *) { throw Exception("boom"); };
    auto *g = new TProbeGrid(&form);
    g->SetSizeWithForm(true);
    // The exception stops at the relay, and the grid still follows the form: 400 + 10 = 410.
    EXPECT_NO_THROW(form.SetBounds(0, 0, 610, 400));
    EXPECT_EQ(g->Width(), 410);
}

TEST(FormRelay, GridOwnedByAFormThatGoesFirstIsSafe)
{
    auto *form = new TForm(nullptr);
    auto *g = new TProbeGrid(form);
    g->SetParent(form);
    // The form is both owner and parent and frees the grid while being destroyed itself. The test
    // passes by getting through this line, so the grid's clean-up must cope with a form that is
    // already going.
    delete form;
    SUCCEED();
}

TEST(Helpers, ParentFormEditMaskAndUnitState)
{
    TForm form(nullptr);
    TPanel panel(&form);
    panel.SetParent(&form);
    auto *g = new TProbeGrid(&form);
    g->SetParent(&panel);
    // The search climbs through the parents, here from grid to panel to form. A form is its own
    // answer, and a control without a parent yields null.
    EXPECT_EQ(TProStringGrid::FindParentForm(g), &form);
    EXPECT_EQ(TProStringGrid::FindParentForm(&form), &form);
    TProbeGrid loose;
    EXPECT_EQ(TProStringGrid::FindParentForm(&loose), nullptr);

    g->SetEditMask("999");
    EXPECT_EQ(g->CellEditMask(1, 1), "999");
    // The handler receives the general mask in v and may alter it for one cell. For column 2, row
    // 3 it appends 2 * 10 + 3 = 23, giving "99923".
    g->OnGetEditMask = [](TObject *, int c, int r, QString &v) { v += QString::number(c * 10 + r); };
    EXPECT_EQ(g->CellEditMask(2, 3), "99923");

    // Registering the same name twice yields the same number, so the constants can be compared
    // with a fresh registration.
    EXPECT_EQ(WM_GRIDEDITDONE, RegisterWindowMessage("GridEditDone"));
    EXPECT_EQ(WM_DTPSHIFTFOCUS, RegisterWindowMessage("DTPShiftFocus"));
    EXPECT_NE(WM_GRIDEDITDONE, WM_DTPSHIFTFOCUS);
    EXPECT_NE(CF_GRIDCELLS, 0);
    // The major version sits in the upper 16 bits, so version 6.0 reads 6 << 16 = 393216. The name
    // is matched without regard to case, and -1 reports a library it does not know.
    EXPECT_EQ(GetDllVersion("comctl32.dll"), 6 << 16);
    EXPECT_EQ(GetDllVersion("COMCTL32.DLL"), 6 << 16);
    EXPECT_EQ(GetDllVersion("kernel32.dll"), -1);
    EXPECT_TRUE(ComCtrlOk);

    // These settings are global to the program. They are put back at the end so that later tests,
    // which also format dates and numbers, are not affected.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.ThousandSeparator = '.';
    FormatSettings.ShortDateFormat = "dd.MM.yyyy";
    // The helpers read the settings at the moment of the call, so a change made after start-up is
    // seen at once.
    EXPECT_EQ(GridDecimalSeparator(), QChar(','));
    EXPECT_EQ(GridThousandSeparator(), QChar('.'));
    EXPECT_EQ(GridShortDateFormat(), "dd.MM.yyyy");
    FormatSettings = saved;
}

TEST(Helpers, DatePickerRelaysReportTheCurrentCell)
{
    TProbeGrid g;
    // FocusCell takes the column first, while the close-up event hands over the row first.
    // Different numbers for the two, with -1 as the start, expose a swap or a handler that did not
    // run.
    g.FocusCell(3, 4, true);
    int row = -1, col = -1;
    g.OnDatePickerCloseUp = [&](TObject *, int ARow, int ACol) {
        row = ARow;
        col = ACol;
    };
    g.DatePickerCloseUpRelay();
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 3);
    QString text;
    g.OnEditChange = [&](TObject *, int, int, const QString &v) { text = v; };
    // The first argument chooses the text: false formats the value as a date, true as a time. The
    // result then goes out through the grid's ordinary edit-change event.
    g.DatePickerChangeRelay(false, EncodeDate(2020, 2, 29));
    EXPECT_EQ(text, DateToStr(EncodeDate(2020, 2, 29)));
    g.DatePickerChangeRelay(true, EncodeTime(13, 5, 0, 0));
    EXPECT_EQ(text, TimeToStr(EncodeTime(13, 5, 0, 0)));
}

TEST(ScrollBars, AlwaysShownBarsAreDisabledWhileEverythingFits)
{
    TForm form(nullptr);
    auto *g = new TProbeGrid(&form);
    g->SetParent(&form);
    // Three rows fit easily into the default height, so the vertical bar is there only because it
    // is forced; the horizontal one is not forced and stays away.
    g->SetRowCount(3);
    g->SetScrollBarAlways(saVert);
    g->UpdateScrollBarAlways(false);
    EXPECT_TRUE(g->ScrollBarShown(true));
    EXPECT_FALSE(g->ScrollBarShown(false));
}

TEST(WindowHook, FocusWindowFollowsTheCellOnlyWhileRegistered)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 500, 350);
    auto *g = new TProbeGrid(&form);
    g->SetParent(&form);
    form.Show();
    Settle();
    g->FocusCell(2, 3, true);
    TGridFocusWindow *fw = g->FocusWindow();
    const TRect before = fw->BoundsRect();

    // Moves the form without resizing it. The frame stays where it was, because the global
    // FocusWindowGrid does not point to this grid yet.
    form.SetBounds(40, 30, 500, 350);
    Settle();
    EXPECT_EQ(fw->BoundsRect(), before);

    FocusWindowGrid = g;
    form.SetBounds(60, 50, 500, 350);
    Settle();
    const TRect cell = g->CellRect(2, 3);
    const TPoint tl = g->ClientToScreen(TPoint(cell.Left, cell.Top));
    // The frame starts 4 pixels outside the cell at the left and top. Being 9 pixels larger, it
    // reaches 5 beyond at the right and bottom: a cell of 64 by 22 gets a frame of 73 by 31.
    EXPECT_EQ(fw->Left(), tl.X - 4);
    EXPECT_EQ(fw->Top(), tl.Y - 4);
    EXPECT_EQ(fw->Width(), cell.Width() + 9);
    EXPECT_EQ(fw->Height(), cell.Height() + 9);
    delete g;
    // A grid that goes away stops being followed.
    EXPECT_EQ(FocusWindowGrid, nullptr);
}

TEST(Loading, LoadedMovesAlwaysShowEditorAndWritesHeaders)
{
    TProbeGrid g;
    // The option is set before Loaded, as it would be when the grid's properties are read from a
    // stored form. Loaded then clears it and turns on the navigation setting instead.
    g.SetOptions(g.Options() + goAlwaysShowEditor);
    g.ColumnHeaders()->Add("a");
    g.ColumnHeaders()->Add("b");
    g.Loaded();
    EXPECT_FALSE(g.Options().Contains(goAlwaysShowEditor));
    EXPECT_TRUE(g.Navigation()->AlwaysEdit());
    EXPECT_EQ(g.Cells(0, 0), "a");
    EXPECT_EQ(g.Cells(1, 0), "b");
    // Headers written later land in the fixed row at once.
    g.RowHeaders()->Add("r0");
    g.RowHeaders()->Add("r1");
    // The index in the list is the row number, so the second entry belongs to row 1.
    EXPECT_EQ(g.Cells(0, 1), "r1");
}

// The frame shown round a cell whose editor F2 opened stays on that cell while the user moves
// the form about, as the window system moves it.
TEST(WindowHook, FocusFrameFollowsTheFormAsItIsMoved)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 500, 350);
    auto *g = new TProbeGrid(&form);
    g->SetParent(&form);
    g->SetBounds(0, 0, 480, 300);
    g->SetOptions(g->Options() + goEditing);
    g->FocusHelper()->SetEnabled(true);
    form.Show();
    // The keys below go to whichever widget has the focus, so the window must be active and the
    // grid focused before F2 is sent.
    form.Widget()->activateWindow();
    Settle();
    g->SetFocus();
    Settle();
    g->FocusCell(2, 3, true);
    sendKey(QApplication::focusWidget(), Qt::Key_F2);
    Settle();
    TGridFocusWindow *fw = g->FocusWindow();
    // Unlike the earlier window test, nothing is registered by hand: opening the editor with F2
    // made this grid the one being followed.
    ASSERT_EQ(FocusWindowGrid, g);
    ASSERT_TRUE(fw->Widget()->isVisible());
    // Works out the cell's place on the screen anew at each call, since the right answer changes
    // whenever the form moves.
    auto frameOnCell = [&] {
        const TRect cell = g->CellRect(2, 3);
        const QPoint tl = g->ClientWidget()->mapToGlobal(QPoint(cell.Left, cell.Top));
        return fw->Widget()->geometry().topLeft() == tl - QPoint(4, 4);
    };
    EXPECT_TRUE(frameOnCell());
    for (const QPoint to : {QPoint(90, 70), QPoint(30, 120)}) {
        // Moves the native widget directly instead of calling SetBounds, so the frame has to react
        // to the move event alone.
        form.Widget()->move(to);
        Settle();
        // Makes sure the window really went where it was sent. Without this, a move the platform
        // ignored would let the next check pass for nothing.
        ASSERT_EQ(form.Widget()->pos(), to);
        EXPECT_TRUE(frameOnCell()) << "after a move to " << to.x() << "," << to.y();
    }
    // Leaves the cell editor before the form and its grid are destroyed.
    sendKey(QApplication::focusWidget(), Qt::Key_Escape);
    Settle();
}
