// The grid in drags: drops of text, cells, files and columns through its registered target,
// the arrows and scrolling over it, and drags started by a press in the selection, scripted
// through the drag seam.
#include "editors/PsgDragDrop.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/UiSeam.h"
#include "framework/os/DragDrop.h"
#include "framework/rtl/Streams.h"
#include "grid/core/base/ProGridButton.h"
#include "grid/core/base/ProGridCompanions.h"
#include "grid/interaction/input/ProGridDragDrop.h"
#include "tests/progrid/core/grid/ShownGridFixture.h"
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <memory>

namespace {

// Tests a shown grid as a drop target and as a source of drags. The fixture registers the grid for
// drops, and its helpers call the registered target with screen coordinates, so most drops need no
// window events; one test sends real Qt events to cover that path. Drags out of the grid start
// from simulated mouse input, and a script queued beforehand decides how each one ends. The
// expected values rest on the fixture's grid of six columns and ten rows, whose first column and
// row are headers.
class TDDGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::FDropSelection;
    using TProStringGrid::FSelectionClick;
};

// Holds the grid's registered target and the helpers that turn cells into screen positions, which
// is what the target's calls expect.
class GridDragDropTest : public ShownGridTest<TDDGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(600, 400, 6, 10);
        ShowAndFocus();
        grid->DragDropSettings()->SetOleDropTarget(true);
        // Asserted first because every helper below goes through the target pointer; without a
        // registration the tests would have nothing to call.
        ASSERT_TRUE(grid->OleDropTargetAssigned());
        target = grid->GridDropTarget();
    }
    QWidget *client() const { return grid->ClientWidget(); }
    TPoint screenOf(int ACol, int ARow) const
    {
        const QPoint p = client()->mapToGlobal(centreOf(ACol, ARow));
        return TPoint(p.x(), p.y());
    }
    // The cell's rectangle in screen coordinates. Only the corner is mapped, and the size is added
    // to it, so edges can be compared directly with the arrows' positions.
    TRect screenRect(int ACol, int ARow) const
    {
        const TRect r = grid->TCustomGrid::CellRect(ACol, ARow);
        const QPoint p = client()->mapToGlobal(QPoint(r.Left, r.Top));
        return TRect(p.x(), p.y(), p.x() + r.Width(), p.y() + r.Height());
    }
    // Enters and moves over the grid at the cell; the effect shown over it.
    uint32_t over(IDataObject *Data, int ACol, int ARow, uint32_t Keys = MK_LBUTTON)
    {
        // Both calls overwrite the effect, so it is filled before each. The value returned is
        // DragOver's alone, unaffected by what DragEnter chose.
        uint32_t e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragEnter(Data, Keys, screenOf(ACol, ARow), e);
        e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragOver(Keys, screenOf(ACol, ARow), e);
        return e;
    }
    // Runs the whole sequence of enter, move and drop, so anything that hovering causes, such as
    // arrows or scrolling, happens here too.
    uint32_t drop(IDataObject *Data, int ACol, int ARow)
    {
        over(Data, ACol, ARow);
        uint32_t e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // No keys are passed, since the button is already up when a drop arrives.
        target->Drop(Data, 0, screenOf(ACol, ARow), e);
        return e;
    }
    bool arrowShown(int I) const { return grid->MoveArrow(I)->Visible(); }
    // Writes each cell's own address as its text, a letter for the column and then the row: column
    // 1, row 5 gives b5. A moved cell can thus be traced back to where it came from.
    void fill(const TGridRect &R)
    {
        for (int r = R.Top; r <= R.Bottom; ++r)
            for (int c = R.Left; c <= R.Right; ++c)
                grid->SetCells(c, r, QStringLiteral("%1%2").arg(QChar('a' + c)).arg(r));
    }
    TGridDropTarget *target = nullptr;
};

} // namespace

TEST_F(GridDragDropTest, DroppedTextPastesAtTheCellAndSelectsIt)
{
    grid->SetOptions(grid->Options() + goEditing);
    TDataObject text;
    text.SetText("1\t2\r\n3\t4");
    std::vector<TGridRect> dropped;
    grid->OnOleDropped = [&](TObject *, const TGridRect &R) { dropped.push_back(R); };
    // Hovers without dropping first, so the arrow can be seen before the drop hides it.
    EXPECT_EQ(over(&text, 2, 3), DROPEFFECT_MOVE);
    EXPECT_TRUE(arrowShown(2));
    // The arrow stands left of the cell, ten pixels from its edge.
    EXPECT_EQ(grid->MoveArrow(2)->Left(), screenRect(2, 3).Left - 10);
    EXPECT_EQ(drop(&text, 2, 3), DROPEFFECT_MOVE);
    // Two lines of two tab-separated fields cover columns 2 to 3 and rows 3 to 4 when dropped at
    // column 2, row 3.
    EXPECT_EQ(grid->Selection(), GridRect(2, 3, 3, 4));
    EXPECT_EQ(grid->Cells(2, 3), "1");
    EXPECT_EQ(grid->Cells(3, 4), "4");
    EXPECT_FALSE(arrowShown(2));
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], GridRect(2, 3, 3, 4));

    // The application may refuse: nothing is written.
    grid->OnOleDrop = [](TObject *, int, int, const QString &, bool &Allow) { Allow = false; };
    TDataObject other;
    other.SetText("x");
    drop(&other, 4, 6);
    EXPECT_EQ(grid->Cells(4, 6), "");
}

// Text dragged in from another program, through the window's own drag events: a first
// character that a byte-order mark is made of is text, and comes in as it left.
TEST_F(GridDragDropTest, TextFromAnotherProgramComesInCharacterForCharacter)
{
    grid->SetOptions(grid->Options() + goEditing);
    // The events go to the widget the filter hangs on, found through the filter's parent, because
    // that is where the drop handling listens.
    QObject *filter = client()->window()->findChild<QObject *>("tarvix-drop-target");
    ASSERT_TRUE(filter);
    auto *window = qobject_cast<QWidget *>(filter->parent());
    ASSERT_TRUE(window);
    // The two values are the byte-order mark and its byte-swapped form. If the text passed through
    // a decoder that looks for a mark, the first would vanish and the second would swap the bytes
    // of everything after it.
    for (const char16_t first : {char16_t(0xFEFF), char16_t(0xFFFE)}) {
        const QString cell = QChar(first) + QStringLiteral("ab");
        QMimeData data;
        data.setText(cell + QStringLiteral("\tc"));
        // The position is in the coordinates of the window that gets the events, not those of the
        // grid's client area.
        const QPoint at = window->mapFromGlobal(client()->mapToGlobal(centreOf(2, 3)));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        EXPECT_TRUE(drop.isAccepted()) << int(first);
        EXPECT_EQ(grid->Cells(2, 3), cell) << int(first);
        EXPECT_EQ(grid->Cells(3, 3), QStringLiteral("c")) << int(first);
    }
}

TEST_F(GridDragDropTest, InsertedRowsPushTheDraggedRowsDown)
{
    grid->SetOptions(grid->Options() + goEditing);
    auto *dd = grid->DragDropSettings();
    dd->SetOleInsertRows(true);
    dd->SetOleRemoveRows(true);
    fill(GridRect(1, 5, 1, 5));
    // Stands in for a drag that began in rows 6 to 8 of this grid, so the drop has source rows to
    // keep track of.
    grid->FDropSelection = GridRect(1, 6, 5, 8);
    TDataObject text;
    text.SetText("p\r\nq");
    drop(&text, 1, 5);
    // Two dropped lines insert two rows, taking the count from 10 to 12 and moving the old row 5
    // to row 7.
    EXPECT_EQ(grid->RowCount(), 12);
    EXPECT_EQ(grid->Cells(1, 5), "p");
    EXPECT_EQ(grid->Cells(1, 6), "q");
    EXPECT_EQ(grid->Cells(1, 7), "b5");
    // The remembered source moves down by the two inserted rows, 6 to 8 becoming 8 to 10.
    // Otherwise clearing or removing the source afterwards would hit the wrong rows.
    EXPECT_EQ(grid->FDropSelection, GridRect(1, 8, 5, 10));

    // Without inserted rows the dragged rows stay where they are.
    dd->SetOleInsertRows(false);
    grid->FDropSelection = GridRect(1, 6, 5, 8);
    // Dropped above the remembered rows on purpose: a shift made by mistake would show here.
    drop(&text, 1, 2);
    EXPECT_EQ(grid->FDropSelection, GridRect(1, 6, 5, 8));
}

TEST_F(GridDragDropTest, HeaderRowRefusesTextUnlessItIsTheOnlyRow)
{
    TDataObject text;
    text.SetText("x");
    EXPECT_EQ(over(&text, 2, 0), DROPEFFECT_NONE);
    EXPECT_FALSE(arrowShown(2));
    EXPECT_EQ(over(&text, 2, 2), DROPEFFECT_MOVE);
    // Leaving without a drop must also take the arrow away.
    target->DragLeave();
    EXPECT_FALSE(arrowShown(2));

    // Set before the row count shrinks, so that the one remaining row is still a header, as the
    // assertion confirms.
    grid->SetFixedRowAlways(true);
    grid->SetRowCount(1);
    ASSERT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(over(&text, 2, 0), DROPEFFECT_MOVE);
    ASSERT_TRUE(arrowShown(2));
    // There is no row 1 to point at, so the arrow's top is compared with the header's lower edge,
    // where that row would begin.
    EXPECT_EQ(grid->MoveArrow(2)->Top(), screenRect(2, 0).Bottom) << "the arrow points at row 1";
}

TEST_F(GridDragDropTest, OverTheTopRowScrollsUpOneRowPerStep)
{
    grid->SetRowCount(40);
    grid->SetTopRow(10);
    TDataObject text;
    text.SetText("x");
    // The helper both enters and moves, yet the pair scrolls only one row: from 10 to 9 here and
    // to 8 on the next call.
    over(&text, 2, 0);
    EXPECT_EQ(grid->TopRow(), 9);
    over(&text, 2, 0);
    EXPECT_EQ(grid->TopRow(), 8);
}

TEST_F(GridDragDropTest, FilesLoadOneDelimitedFileAndShowTheLoadersMessage)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("m.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("h1,h2\nv1,v2\n");
    f.close();
    // A marker that a load would replace, so its survival shows that no file was read into the
    // grid.
    grid->SetCells(4, 4, "keep");
    TDataObject two;
    two.SetFiles({csv, dir.filePath("n.csv")});
    over(&two, 2, 2);
    EXPECT_TRUE(arrowShown(2));
    drop(&two, 2, 2);
    EXPECT_FALSE(arrowShown(2));
    EXPECT_EQ(grid->Cells(4, 4), "keep") << "two files do nothing";

    // Must exist before the failing drop, so that the loader's message is collected here and not
    // shown on screen.
    TUiScript ui;
    TDataObject missing;
    missing.SetFiles({dir.filePath("gone.csv")});
    drop(&missing, 2, 2);
    ASSERT_EQ(ui.Messages().size(), 1);
    EXPECT_TRUE(ui.Messages()[0].contains("gone.csv")) << ui.Messages()[0].toStdString();
    EXPECT_EQ(grid->Cells(4, 4), "keep");

    QStringList asked;
    // The handler only notes the name and leaves the last argument alone, so the load goes ahead.
    grid->OnOleDropFile = [&](TObject *, int, int, const QString &Name, bool &) { asked << Name; };
    TDataObject one;
    one.SetFiles({csv});
    drop(&one, 2, 2);
    EXPECT_EQ(asked, QStringList{csv});
    // The file fills the grid from its top left cell, headers included, so the second field of the
    // second line lands at column 1, row 1.
    EXPECT_EQ(grid->Cells(1, 1), "v2");
}

TEST_F(GridDragDropTest, ColumnFromTheListBoxIsShownAtTheDropColumn)
{
    for (int c = 1; c < 6; ++c)
        grid->SetCells(c, 0, QStringLiteral("h%1").arg(c));
    // Called after the header texts are set and before the column is hidden.
    grid->Loaded();
    grid->HideColumn(5);
    TListBox list(&form);
    list.SetParent(&form);
    list.Items()->Add("h5");
    // Tells the grid that column 5 is being dragged from this list, so that the drop can take the
    // entry out of it again.
    grid->OleColumnDragStart(5, 0, &list);
    std::vector<int> events;
    grid->OnOleDropCol = [&](TObject *, int ARow, int ACol, int Col) { events = {ARow, ACol, Col}; };
    TSourceDataObject column(QString(), nullptr, 5, QString());
    EXPECT_EQ(over(&column, 3, 0), DROPEFFECT_MOVE) << "columns come through the listed text";
    EXPECT_TRUE(arrowShown(0) && arrowShown(1));
    // The same data over a normal row is refused, so the pointer has to go back to the header
    // before the drop.
    EXPECT_EQ(over(&column, 3, 2), DROPEFFECT_NONE) << "only on the header";
    over(&column, 3, 0);
    drop(&column, 3, 0);
    EXPECT_EQ(grid->Cells(3, 0), "h5");
    // Hiding the column had taken it out of the count; showing it again brings the count back to
    // six.
    EXPECT_EQ(grid->ColCount(), 6);
    EXPECT_EQ(list.Items()->Count(), 0);
    // The handler's order is row, column dropped on, column dragged: header row 0, position 3,
    // column 5.
    EXPECT_EQ(events, (std::vector<int>{0, 3, 5}));
    EXPECT_FALSE(arrowShown(0) || arrowShown(1));

    // Reordering within the grid: beyond the last column means the last.
    grid->DragDropSettings()->SetOleColumnReorder(true);
    TSourceDataObject second(QString(), nullptr, 1, QString());
    // A point twenty pixels right of the last column and five below the top, so in the header's
    // height but over no cell. The helpers take a cell, hence the direct calls below.
    const QPoint beyond = client()->mapToGlobal(QPoint(grid->TCustomGrid::CellRect(5, 0).Right + 20, 5));
    uint32_t e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragEnter(&second, MK_LBUTTON, TPoint(beyond.x(), beyond.y()), e);
    e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->Drop(&second, 0, TPoint(beyond.x(), beyond.y()), e);
    EXPECT_EQ(grid->Cells(5, 0), "h1");
}

TEST_F(GridDragDropTest, PressAndMoveStartsADragPastThreePixels)
{
    auto *dd = grid->DragDropSettings();
    dd->SetOleDropSource(true);
    fill(GridRect(1, 1, 2, 2));
    grid->SetSelection(GridRect(1, 1, 2, 2));
    std::vector<int> stops;
    grid->OnOleDragStop = [&](TObject *, int Effect) { stops.push_back(Effect); };
    TDragScript script;
    // Queued before the mouse moves, because the drag takes its outcome from the script as soon as
    // it starts.
    script.DropNext(DROPEFFECT_MOVE);
    const QPoint p = centreOf(1, 1);
    mousePress(client(), p);
    // Exactly three pixels is still a click; the next move, four pixels down as well, crosses the
    // limit.
    mouseMove(client(), p + QPoint(3, 0), Qt::LeftButton);
    EXPECT_TRUE(script.Records().empty());
    mouseMove(client(), p + QPoint(3, 4), Qt::LeftButton);
    mouseRelease(client(), p + QPoint(3, 4));
    settle();
    ASSERT_EQ(script.Records().size(), 1u);
    // The selection travels as text, with tabs between columns and a line break between rows but
    // none after the last.
    EXPECT_EQ(script.Records()[0].Data->Text(), "b1\tc1\r\nb2\tc2");
    EXPECT_EQ(script.Records()[0].OKEffects, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    EXPECT_EQ(grid->Cells(1, 1), "") << "a move clears the source";
    EXPECT_EQ(grid->Cells(2, 2), "");
    EXPECT_EQ(stops, std::vector<int>{DROPEFFECT_MOVE});
    EXPECT_EQ(grid->MoveImage(), nullptr) << "the picture goes with the drag";
}

TEST_F(GridDragDropTest, CopyAlwaysCancelAndColumnsOnlyKeepTheSource)
{
    auto *dd = grid->DragDropSettings();
    dd->SetOleDropSource(true);
    std::vector<int> stops;
    grid->OnOleDragStop = [&](TObject *, int Effect) { stops.push_back(Effect); };
    // Fills the cells again on each run, so the check that follows does not depend on what the
    // previous drag left behind.
    auto dragOnce = [&] {
        fill(GridRect(1, 1, 2, 2));
        grid->SetSelection(GridRect(1, 1, 2, 2));
        const QPoint p = centreOf(2, 2);
        mousePress(client(), p);
        mouseMove(client(), p + QPoint(0, 6), Qt::LeftButton);
        mouseRelease(client(), p + QPoint(0, 6));
        settle();
    };
    TDragScript script;
    // Just two answers for three tries: the third must not start a drag at all, which the record
    // count at the end confirms.
    script.DropNext(DROPEFFECT_MOVE).CancelNext();
    dd->SetOleCopyAlways(true);
    dragOnce();
    EXPECT_EQ(grid->Cells(1, 1), "b1");
    // The reported effect is still the move that the drop answered; copying always only stops the
    // source from being cleared.
    EXPECT_EQ(stops, std::vector<int>{DROPEFFECT_MOVE});
    dd->SetOleCopyAlways(false);
    dragOnce();
    EXPECT_EQ(grid->Cells(1, 1), "b1") << "a cancelled drag changes nothing";
    EXPECT_EQ(stops.size(), 1u) << "and reports no stop";
    dd->SetOleColumnsOnly(true);
    dragOnce();
    EXPECT_EQ(script.Records().size(), 2u) << "no drag from a normal row";
}

TEST_F(GridDragDropTest, MoveOntoItselfKeepsWhatTheDropWrote)
{
    auto *dd = grid->DragDropSettings();
    dd->SetOleDropSource(true);
    grid->Navigation()->SetAllowClipboardAlways(true);
    // Runs once with the data as plain text and once with the cell format, since each is written
    // by a different path but must leave the same grid.
    for (bool cells : {false, true}) {
        grid->Navigation()->SetAllowFmtClipboard(cells);
        grid->ClearNormalCells();
        fill(GridRect(1, 1, 2, 2));
        grid->SetSelection(GridRect(1, 1, 2, 2));
        TDragScript script;
        // Delivers the drop to the grid's own target while the drag is still running, so the cells
        // are written before the source gets its turn to clear.
        script.DropNextOn(target, screenOf(2, 2));
        const QPoint p = centreOf(1, 1);
        mousePress(client(), p);
        mouseMove(client(), p + QPoint(10, 0), Qt::LeftButton);
        mouseRelease(client(), p + QPoint(10, 0));
        settle();
        ASSERT_EQ(script.Records().size(), 1u);
        EXPECT_EQ(script.Records()[0].Effect, DROPEFFECT_MOVE);
        // The block moved one cell down and right: its old corner is empty, the rest holds it.
        EXPECT_EQ(grid->Cells(1, 1), "") << cells;
        EXPECT_EQ(grid->Cells(2, 1), "") << cells;
        EXPECT_EQ(grid->Cells(1, 2), "") << cells;
        // This cell belongs to both blocks: it is the source's lower right corner and the target's
        // upper left one. Clearing the whole source after the drop would wipe the b1 just written
        // here.
        EXPECT_EQ(grid->Cells(2, 2), "b1") << cells;
        EXPECT_EQ(grid->Cells(3, 2), "c1") << cells;
        EXPECT_EQ(grid->Cells(2, 3), "b2") << cells;
        EXPECT_EQ(grid->Cells(3, 3), "c2") << cells;
    }
}

TEST_F(GridDragDropTest, SettingsCopyAllFlagsAndTheTargetTakesTheAcceptOptions)
{
    // Has no grid behind it, so its flags can be set without registering anything.
    TDragDropSettings other(nullptr);
    other.SetOleInsertRows(true);
    other.SetOleColumnsOnly(true);
    other.SetOleAcceptText(false);
    other.SetShowCells(false);
    grid->DragDropSettings()->Assign(&other);
    EXPECT_TRUE(grid->DragDropSettings()->OleInsertRows());
    EXPECT_TRUE(grid->DragDropSettings()->OleColumnsOnly());
    EXPECT_FALSE(grid->DragDropSettings()->ShowCells());
    // The fixture had switched this on and the copy carries the other object's off, but the grid's
    // registration stays: the same target is still in use below.
    EXPECT_FALSE(grid->DragDropSettings()->OleDropTarget()) << "copied flags register nothing";
    // The accept flags reach the target here, not while they are being copied.
    grid->Loaded();
    EXPECT_FALSE(target->AcceptText());
    EXPECT_FALSE(target->AcceptCols());

    // A second registration keeps the first; turning off revokes it.
    grid->DragDropSettings()->SetOleDropTarget(true);
    EXPECT_EQ(grid->GridDropTarget(), target);
    grid->DragDropSettings()->SetOleDropTarget(false);
    EXPECT_FALSE(grid->OleDropTargetAssigned());
    // Asking the system layer to revoke again fails, which shows that turning the flag off really
    // removed the registration and did not just clear a pointer.
    EXPECT_EQ(RevokeDragDrop(grid->Handle()), DRAGDROP_E_NOTREGISTERED);

    // This flag acts on the global switch even without a grid, so it is turned off again before
    // the test ends.
    TDragDropSettings rtf(nullptr);
    rtf.SetOleDropRTF(true);
    EXPECT_TRUE(RTFDragDrop());
    rtf.SetOleDropRTF(false);
    EXPECT_FALSE(RTFDragDrop());
}

TEST_F(GridDragDropTest, CellsDroppedOneAfterAnotherAreEachReadAsOnANewGrid)
{
    // Blocks from another grid: one larger than a new grid, one cut short, then a small one. The
    // block that cannot be read leaves the grid as it was, whatever was dropped before it.
    TProStringGrid source(nullptr);
    source.SetColCount(9);
    source.SetRowCount(9);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            source.SetCells(c, r, QStringLiteral("s%1%2").arg(c).arg(r));
    // Saves a rectangle of the source grid to a new stream in the cell format and passes ownership
    // to the caller.
    auto block = [&](const TRect &R) {
        auto s = std::make_unique<TMemoryStream>();
        source.SaveRectToBinStream(R, s.get());
        return s;
    };
    const auto large = block(TRect(1, 1, 7, 7));
    const auto small = block(TRect(2, 2, 3, 3));
    TMemoryStream cut;
    // Three bytes short, so reading fails near the end, after most of the block has already been
    // seen.
    cut.Write(small->Bytes().constData(), small->Size() - 3);

    TSourceDataObject first(QString(), large.get(), -1, QString());
    // Dropped at the same cell it was taken from, so each text names its own place: s57 belongs at
    // column 5, row 7.
    drop(&first, 1, 1);
    EXPECT_EQ(grid->Cells(1, 1), "s11");
    EXPECT_EQ(grid->Cells(5, 7), "s57");

    // Emptied so that anything found afterwards could only have come from the broken block.
    grid->ClearNormalCells();
    TSourceDataObject broken(QString(), &cut, -1, QString());
    drop(&broken, 1, 1);
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 1; c < grid->ColCount(); ++c)
            EXPECT_EQ(grid->Cells(c, r), "") << c << "," << r;

    TSourceDataObject second(QString(), small.get(), -1, QString());
    // A two by two block from column 2, row 2 lands two rows lower: s22 at row 4 and s33 at column
    // 3, row 5.
    drop(&second, 2, 4);
    EXPECT_EQ(grid->Cells(2, 4), "s22");
    EXPECT_EQ(grid->Cells(3, 5), "s33");
    // One cell beyond the small block's corner; text here would mean that size or content of an
    // earlier block had carried over.
    EXPECT_EQ(grid->Cells(4, 6), "");
}
