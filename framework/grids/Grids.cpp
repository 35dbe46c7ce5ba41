// TCustomGrid: dimensions, geometry, current cell, selection, scrolling and structure.
#include "framework/grids/Grids.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethod>
#include <QScrollBar>
#include "framework/controls/ControlBridge.h"
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include "framework/controls/Messages.h"
#include <algorithm>

namespace {

const QString kIndexOutOfRange = QStringLiteral("Grid index out of range");

// The cast holds because the constructor hands TCustomControl a TGridScrollArea as its widget. A
// null Widget() comes back as null, so callers that may run without a widget test widget_ first.
QAbstractScrollArea *scrollArea(const TCustomGrid *g)
{
    return static_cast<QAbstractScrollArea *>(g->Widget());
}

} // namespace

// The scroll area of a grid: its own scrolling is replaced by the grid's top-left cell.
class TGridScrollArea : public QAbstractScrollArea
{
public:
    // Stays above the viewport and the bars, which the area restacks as it lays them out.
    QPointer<QWidget> Topmost;
    // Cleared as the grid goes.
    TCustomGrid *Grid = nullptr;

protected:
    // Bar values count cells, not pixels, and moveTopLeft repaints after a move. The base version
    // would repaint the whole viewport on top of that each time a bar value is set.
    void scrollContentsBy(int, int) override {}
    // As on the platform, the focus coming or going repaints what shows it, not the whole grid
    // (an in-place editor takes the focus from the grid on every edit).
    void focusInEvent(QFocusEvent *e) override
    {
        // Grid is null until init() sets it and again once the destructor has begun. A focus event
        // that arrives then gets plain Qt handling instead of reaching a half-built or
        // half-destroyed grid.
        if (!Grid) {
            QAbstractScrollArea::focusInEvent(e);
            return;
        }
        Grid->InvalidateFocusLook();
        // A screen reader hears the current cell, as in any table it enters.
        Grid->accessibleFocusEntered();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        if (!Grid) {
            QAbstractScrollArea::focusOutEvent(e);
            return;
        }
        Grid->InvalidateFocusLook();
        // The on-screen keyboard is put away when focus leaves, but just where the application
        // raises it by itself and this area takes text input.
        if (qApp->autoSipEnabled() && testAttribute(Qt::WA_InputMethodEnabled))
            QGuiApplication::inputMethod()->hide();
    }
    bool event(QEvent *e) override
    {
        // The base runs first because its layout is what restacks the viewport and bars. Raising
        // the overlay before that would leave it underneath them.
        const bool done = QAbstractScrollArea::event(e);
        if (Topmost) {
            switch (e->type()) {
            case QEvent::Resize: case QEvent::LayoutRequest: case QEvent::ChildAdded: case QEvent::Show:
                Topmost->setGeometry(rect());
                Topmost->raise();
                break;
            default:
                break;
            }
        }
        return done;
    }
};

TCustomGrid::TCustomGrid(TComponent *AOwner) : TCustomControl(AOwner, new TGridScrollArea)
{
    init();
}

TCustomGrid::~TCustomGrid()
{
    // The widget can outlive this point and still receive focus events, so its way back to the
    // grid is cut before anything else is torn down.
    if (auto *sa = static_cast<TGridScrollArea *>(Widget()))
        sa->Grid = nullptr;
    DetachBridge();
    // The editor clears FInplaceEdit as it goes, so it must go while the grid is whole.
    delete FInplaceEdit;
}

// The size vectors are filled first because the setters at the end reach UpdateScrollRange, which
// reads a width or height for each index below the counts.
void TCustomGrid::init()
{
    colWidths_.assign(colCount_, defaultColWidth_);
    rowHeights_.assign(rowCount_, defaultRowHeight_);
    // A new grid's selection is its current cell alone.
    FAnchor = current_;
    auto *sa = scrollArea(this);
    static_cast<TGridScrollArea *>(sa)->Grid = this;
    installAccessibleFactory();
    sa->setFrameShape(QFrame::NoFrame);
    sa->setFocusPolicy(Qt::StrongFocus);
    // A click lands on the viewport, but the focus handlers sit on the scroll area. The proxy
    // passes the focus on to it.
    sa->viewport()->setFocusProxy(sa);
    SetControlStyle(ControlStyle() + csOpaque);
    SetColor(clWindow);
    SetTabStop(true);
    // What a user does with a bar arrives as scroll messages; a value set from outside (a test,
    // an accessibility tool) still moves the grid directly.
    for (const bool vert : {true, false}) {
        QScrollBar *bar = vert ? sa->verticalScrollBar() : sa->horizontalScrollBar();
        // Qt emits actionTriggered after moving the slider position but before changing the value.
        // That gap lets barAction put the slider back and leave the decision to the message
        // handler.
        QObject::connect(bar, &QScrollBar::actionTriggered, sa, [this, vert](int action) {
            if (!syncingBars_)
                SafeCall(this, [this, vert, action] { barAction(vert, action); });
        });
        // A dragged thumb reports where it is whether or not the grid follows it.
        QObject::connect(bar, &QScrollBar::sliderMoved, sa, [this, vert](int v) {
            if (syncingBars_)
                return;
            SafeCall(this, [this, vert, v] {
                // While this flag is set, WMScroll reads the thumb position from the bar instead
                // of from the message, and the valueChanged handler below stays quiet, so one drag
                // step doesn't move the grid twice.
                inBarAction_ = true;
                Perform(vert ? WM_VSCROLL : WM_HSCROLL, MakeWParam(SB_THUMBTRACK, v), 0);
                inBarAction_ = false;
            });
        });
        QObject::connect(bar, &QScrollBar::sliderReleased, sa, [this, vert, bar] {
            if (syncingBars_)
                return;
            SafeCall(this, [this, vert, bar] {
                const UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
                inBarAction_ = true;
                // The final position goes out before SB_ENDSCROLL. This is the step that moves the
                // grid when goThumbTracking is off, since WMScroll drops the SB_THUMBTRACK
                // messages sent during the drag.
                Perform(msg, MakeWParam(SB_THUMBPOSITION, bar->sliderPosition()), 0);
                Perform(msg, MakeWParam(SB_ENDSCROLL, 0), 0);
                inBarAction_ = false;
            });
        });
        QObject::connect(bar, &QScrollBar::valueChanged, sa, [this, vert, bar](int v) {
            // Three sources of change are left out: the grid writing its own position into the
            // bar, a bar action already under way as a message, and a drag, which sliderMoved and
            // sliderReleased report.
            if (syncingBars_ || inBarAction_ || bar->isSliderDown())
                return;
            SafeCall(this, [this, vert, v] {
                const int i = ScrollPosToIndex(vert, v);
                vert ? moveTopLeft(topLeft_.X, i) : moveTopLeft(i, topLeft_.Y);
            });
        });
    }
    // The stored values are applied again through their setters so that they reach the Qt bars,
    // the editor state and the scroll range, none of which the fields alone affect.
    SetOptions(options_);
    SetScrollBars(scrollBars_);
    SetBounds(0, 0, 320, 120);
}

// Gives null for a null pointer, for a widget of another class and for the area of a grid whose
// destructor has started.
TCustomGrid *TCustomGrid::OfWidget(const QObject *W)
{
    const auto *area = dynamic_cast<const TGridScrollArea *>(W);
    return area ? area->Grid : nullptr;
}

QWidget *TCustomGrid::ClientWidget() const
{
    return widget_ ? scrollArea(this)->viewport() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Dimensions

void TCustomGrid::changeSize(int NewColCount, int NewRowCount)
{
    // The old counts are kept for SizeChanged, which runs when the counts and size vectors already
    // have their new values.
    const int oldCols = colCount_, oldRows = rowCount_;
    NoteContentChange();
    colCount_ = NewColCount;
    rowCount_ = NewRowCount;
    // Existing sizes stay as they are and added columns get the default width. Shrinking drops
    // sizes from the end, so a column that is added back later starts at the default again.
    colWidths_.resize(colCount_, defaultColWidth_);
    rowHeights_.resize(rowCount_, defaultRowHeight_);
    // Lowering to the last index can't push a cell into the fixed area, because SetColCount and
    // SetRowCount have already made the fixed count smaller than the new count.
    auto clampCoord = [this](TGridCoord &p) {
        p.X = std::min(p.X, colCount_ - 1);
        p.Y = std::min(p.Y, rowCount_ - 1);
    };
    clampCoord(current_);
    clampCoord(FAnchor);
    // The rectangle may reach past the new bounds, so the selection goes back to the one spanned
    // by anchor and current cell.
    around_.reset();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    topLeft_.X = std::clamp(topLeft_.X, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    topLeft_.Y = std::clamp(topLeft_.Y, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    SizeChanged(oldCols, oldRows);
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
    accessibleTableChanged();
}

void TCustomGrid::SetColCount(int Value)
{
    // A grid keeps at least one column. axisMaxFirst depends on this, as it starts by reading the
    // size of cell count - 1.
    Value = std::max(Value, 1);
    if (Value == colCount_)
        return;
    // One scrollable column has to remain. With 2 fixed columns, setting the count to 2 lowers the
    // fixed count to 1 instead of raising an error as SetFixedCols does.
    if (Value <= fixedCols_)
        fixedCols_ = Value - 1;
    changeSize(Value, rowCount_);
}

void TCustomGrid::SetRowCount(int Value)
{
    Value = std::max(Value, 1);
    if (Value == rowCount_)
        return;
    // The same rule as for columns: the fixed rows give way so that one scrollable row remains.
    if (Value <= fixedRows_)
        fixedRows_ = Value - 1;
    changeSize(colCount_, Value);
}

void TCustomGrid::SetFixedCols(int Value)
{
    if (Value < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // Both checks come before any field is written, so a refused value leaves the grid as it was.
    if (Value >= colCount_)
        throw EInvalidGridOperation(QStringLiteral("Fixed column count must be less than column count"));
    fixedCols_ = Value;
    NoteContentChange();
    // The current cell and the anchor are pushed out of the enlarged fixed area. With current
    // column 1, setting 3 fixed columns moves it to column 3. Lowering the fixed count leaves both
    // in place.
    current_.X = std::max(current_.X, Value);
    FAnchor.X = std::max(FAnchor.X, Value);
    around_.reset();
    // Horizontal scrolling starts over at the first scrollable column, while the top row is kept.
    topLeft_.X = Value;
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
    accessibleTableChanged();
}

void TCustomGrid::SetFixedRows(int Value)
{
    if (Value < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    if (Value >= rowCount_)
        throw EInvalidGridOperation(QStringLiteral("Fixed row count must be less than row count"));
    fixedRows_ = Value;
    NoteContentChange();
    current_.Y = std::max(current_.Y, Value);
    FAnchor.Y = std::max(FAnchor.Y, Value);
    around_.reset();
    // Vertical scrolling starts over at the first scrollable row, while the left column is kept.
    topLeft_.Y = Value;
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
    accessibleTableChanged();
}

void TCustomGrid::SetDefaultColWidth(int Value)
{
    defaultColWidth_ = std::max(Value, 0);
    NoteContentChange();
    // Widths that were set column by column are overwritten too. There is no early return for an
    // equal default, so setting it again evens out all columns.
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int Value)
{
    defaultRowHeight_ = std::max(Value, 0);
    NoteContentChange();
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    RowHeightsChanged();
}

int TCustomGrid::ColWidths(int Index) const
{
    // Reading outside the grid yields the default width, whereas SetColWidths throws for the same
    // index.
    return Index >= 0 && Index < colCount_ ? colWidths_[size_t(Index)] : defaultColWidth_;
}

void TCustomGrid::SetColWidths(int Index, int Value)
{
    if (Index < 0 || Index >= colCount_)
        throw EInvalidGridOperation(kIndexOutOfRange);
    Value = std::max(Value, 0);
    // An unchanged width stops here, which spares the scroll range, the editor and the repaint.
    if (colWidths_[size_t(Index)] == Value)
        return;
    colWidths_[size_t(Index)] = Value;
    NoteContentChange();
    ColWidthsChanged();
}

namespace {

// Sizes from First on into Store, with one reaction at the end; an index past Count still
// reacts to what had changed before it is refused.
template <typename Changed>
void StoreSizesFrom(std::vector<int> &Store, int Count, int First, const std::vector<int> &Sizes, Changed Reacted)
{
    bool changed = false;
    for (size_t i = 0; i < Sizes.size(); ++i) {
        const int Index = First + int(i);
        // With Count 5, First 3 and three sizes, columns 3 and 4 are stored and index 5 is
        // refused. The two stored sizes stay, and Reacted runs before the throw if either of them
        // differed.
        if (Index < 0 || Index >= Count) {
            if (changed)
                Reacted();
            throw EInvalidGridOperation(kIndexOutOfRange);
        }
        const int Value = std::max(Sizes[i], 0);
        if (Store[size_t(Index)] != Value) {
            Store[size_t(Index)] = Value;
            changed = true;
        }
    }
    if (changed)
        Reacted();
}

} // namespace

void TCustomGrid::SetColWidthsFrom(int First, const std::vector<int> &Widths)
{
    // UpdateScrollRange can lower the top-left cell after a width change and does not raise it
    // again. In a scrolled grid the result may therefore depend on the intermediate widths, so
    // each one is applied with its own reaction.
    if (!SizesSettleOnce()) {
        for (size_t i = 0; i < Widths.size(); ++i)
            SetColWidths(First + int(i), Widths[i]);
        return;
    }
    StoreSizesFrom(colWidths_, colCount_, First, Widths, [this] {
        NoteContentChange();
        ColWidthsChanged();
    });
}

void TCustomGrid::SetRowHeightsFrom(int First, const std::vector<int> &Heights)
{
    // As with columns, a scrolled grid takes the heights one by one, because each step may pull
    // the top row back.
    if (!SizesSettleOnce()) {
        for (size_t i = 0; i < Heights.size(); ++i)
            SetRowHeights(First + int(i), Heights[i]);
        return;
    }
    StoreSizesFrom(rowHeights_, rowCount_, First, Heights, [this] {
        NoteContentChange();
        RowHeightsChanged();
    });
}

void TCustomGrid::EndLayout()
{
    // Layouts nest by count, and a surplus call leaves the count at zero. Work that
    // UpdateScrollRange put off runs when the outermost layout ends, if there was any.
    if (layoutDepth_ > 0)
        --layoutDepth_;
    if (layoutDepth_ > 0 || !layoutPending_)
        return;
    UpdateScrollRange();
    UpdateEdit();
}

// True while both axes stand at their first scrollable cell. UpdateScrollRange can't lower the
// top-left cell from there, so many size changes followed by one reaction end in the same place as
// a reaction per change.
bool TCustomGrid::SizesSettleOnce() const
{
    return topLeft_.X <= fixedCols_ && topLeft_.Y <= fixedRows_;
}

int TCustomGrid::RowHeights(int Index) const
{
    return Index >= 0 && Index < rowCount_ ? rowHeights_[size_t(Index)] : defaultRowHeight_;
}

void TCustomGrid::SetRowHeights(int Index, int Value)
{
    if (Index < 0 || Index >= rowCount_)
        throw EInvalidGridOperation(kIndexOutOfRange);
    Value = std::max(Value, 0);
    if (rowHeights_[size_t(Index)] == Value)
        return;
    rowHeights_[size_t(Index)] = Value;
    NoteContentChange();
    RowHeightsChanged();
}

// The scroll range comes first because it may move the top-left cell, and the editor has to be
// updated for the position that results.
void TCustomGrid::ColWidthsChanged()
{
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::RowHeightsChanged()
{
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int Value)
{
    Value = std::max(Value, 0);
    if (Value == gridLineWidth_)
        return;
    gridLineWidth_ = Value;
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value)
{
    fixedColor_ = Value;
    Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool Value)
{
    defaultDrawing_ = Value;
    Invalidate();
}

void TCustomGrid::SetOptions(const TGridOptions &Value)
{
    // Here * is set intersection. The comparison has to be made before options_ is overwritten.
    // The four line options matter because colLine and rowLine add to the extent of cells, so
    // changing them shifts the whole geometry.
    const bool linesChanged = (options_ * TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine}) !=
                              (Value * TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine});
    options_ = Value;
    if (!options_.Contains(goEditing))
        HideEditor();
    else if (options_.Contains(goAlwaysShowEditor))
        ShowEditor();
    // Without range selection the anchor must equal the current cell, otherwise an earlier range
    // would go on showing.
    if (!options_.Contains(goRangeSelect)) {
        FAnchor = current_;
        around_.reset();
    }
    auto *sa = scrollArea(this);
    // With tracking off, a Qt bar holds value() still during a drag and moves just
    // sliderPosition(), which is why WMScroll reads the latter.
    sa->verticalScrollBar()->setTracking(options_.Contains(goThumbTracking));
    sa->horizontalScrollBar()->setTracking(options_.Contains(goThumbTracking));
    if (linesChanged) {
        UpdateScrollRange();
        UpdateEdit();
    }
    Invalidate();
}

// The line after column c counts as part of its extent. Its width is zero when the matching option
// is off, so a column of width 50 with a line of 1 takes 51 pixels or 50.
int TCustomGrid::colLine(int c) const
{
    return options_.Contains(c < fixedCols_ ? goFixedVertLine : goVertLine) ? gridLineWidth_ : 0;
}

int TCustomGrid::rowLine(int r) const
{
    return options_.Contains(r < fixedRows_ ? goFixedHorzLine : goHorzLine) ? gridLineWidth_ : 0;
}

// Includes the line after each fixed column, so the result is the x at which the scrollable
// columns begin.
int TCustomGrid::fixedWidth() const
{
    int w = 0;
    for (int c = 0; c < fixedCols_; ++c)
        w += colWidths_[size_t(c)] + colLine(c);
    return w;
}

int TCustomGrid::fixedHeight() const
{
    int h = 0;
    for (int r = 0; r < fixedRows_; ++r)
        h += rowHeights_[size_t(r)] + rowLine(r);
    return h;
}

// Sums all columns, hidden by scrolling or not, so the result depends neither on the top-left cell
// nor on the window size.
int TCustomGrid::GridWidth() const
{
    int w = 0;
    for (int c = 0; c < colCount_; ++c)
        w += colWidths_[size_t(c)] + colLine(c);
    return w;
}

int TCustomGrid::GridHeight() const
{
    int h = 0;
    for (int r = 0; r < rowCount_; ++r)
        h += rowHeights_[size_t(r)] + rowLine(r);
    return h;
}

// ---------------------------------------------------------------------------------------------
// Geometry

namespace {

// Position of cell `index` along one axis, or -1 when it lies outside [0, extent).
template <typename Size, typename Line>
int axisStart(int index, int fixed, int first, int extent, Size size, Line line)
{
    int p = 0;
    if (index < fixed) {
        for (int i = 0; i < index; ++i)
            p += size(i) + line(i);
    } else {
        if (index < first)
            return -1;
        for (int i = 0; i < fixed; ++i)
            p += size(i) + line(i);
        // Stopping at the extent keeps the cost tied to what is visible, even for an index far
        // beyond the edge.
        for (int i = first; i < index && p < extent; ++i)
            p += size(i) + line(i);
    }
    return p < extent ? p : -1;
}

// The cell whose area (line included) holds coordinate v, or -1.
template <typename Size, typename Line>
int axisCell(int v, int count, int fixed, int first, int extent, Size size, Line line)
{
    if (v < 0 || v >= extent)
        return -1;
    int p = 0;
    for (int i = 0; i < fixed && i < count; ++i) {
        p += size(i) + line(i);
        if (v < p)
            return i;
    }
    for (int i = first; i < count && p < extent; ++i) {
        p += size(i) + line(i);
        if (v < p)
            return i;
    }
    return -1;
}

// Number of cells from `first` that fit whole in `avail`.
template <typename Size, typename Line>
int axisFullCount(int first, int count, int avail, Size size, Line line)
{
    int n = 0, p = 0;
    for (int i = first; i < count; ++i) {
        if (p + size(i) > avail)
            break;
        p += size(i) + line(i);
        ++n;
    }
    return n;
}

// Smallest first cell from which the last cell still fits whole in `avail`.
template <typename Size, typename Line>
int axisMaxFirst(int fixed, int count, int avail, Size size, Line line)
{
    int first = count - 1;
    int p = size(first);
    while (first - 1 >= fixed) {
        const int next = p + size(first - 1) + line(first - 1);
        if (next > avail)
            break;
        p = next;
        --first;
    }
    return std::max(first, fixed);
}

} // namespace

// Each macro expands to two arguments, the size and the line width of a cell. The size lookup does
// not check its index, so the helpers have to stay below the count.
#define GRID_COL_AXIS [this](int i) { return colWidths_[size_t(i)]; }, [this](int i) { return colLine(i); }
#define GRID_ROW_AXIS [this](int i) { return rowHeights_[size_t(i)]; }, [this](int i) { return rowLine(i); }

int TCustomGrid::colLeft(int c) const
{
    return axisStart(c, fixedCols_, topLeft_.X, ClientWidth(), GRID_COL_AXIS);
}

int TCustomGrid::rowTop(int r) const
{
    return axisStart(r, fixedRows_, topLeft_.Y, ClientHeight(), GRID_ROW_AXIS);
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const
{
    // The result is empty for a cell outside the grid, scrolled out of view or of zero size.
    // Otherwise it is cut off at the client edge and leaves out the grid line.
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_)
        return TRect();
    const int x = colLeft(ACol), y = rowTop(ARow);
    if (x < 0 || y < 0)
        return TRect();
    TRect r(x, y, std::min(x + colWidths_[size_t(ACol)], ClientWidth()),
            std::min(y + rowHeights_[size_t(ARow)], ClientHeight()));
    return r.IsEmpty() ? TRect() : r;
}

// Each axis is resolved by itself, so a point below the last row can still carry a valid column
// with a Y of -1. Unlike in CellRect, the grid line belongs to the cell before it.
TGridCoord TCustomGrid::MouseCoord(int X, int Y) const
{
    TGridCoord g;
    g.X = axisCell(X, colCount_, fixedCols_, topLeft_.X, ClientWidth(), GRID_COL_AXIS);
    g.Y = axisCell(Y, rowCount_, fixedRows_, topLeft_.Y, ClientHeight(), GRID_ROW_AXIS);
    return g;
}

void TCustomGrid::MouseToCell(int X, int Y, int &ACol, int &ARow) const
{
    const TGridCoord g = MouseCoord(X, Y);
    ACol = g.X;
    ARow = g.Y;
}

// Counts scrollable columns that fit whole, so a column cut by the right edge is left out. The
// result is 0 when the first one is already too wide, and callers that need a page size raise it
// to 1.
int TCustomGrid::VisibleColCount() const
{
    return axisFullCount(topLeft_.X, colCount_, ClientWidth() - fixedWidth(), GRID_COL_AXIS);
}

int TCustomGrid::VisibleRowCount() const
{
    return axisFullCount(topLeft_.Y, rowCount_, ClientHeight() - fixedHeight(), GRID_ROW_AXIS);
}

// The furthest top-left cell that still brings the last column and row fully into view. It depends
// on sizes and the client area but not on the current scroll position, which UpdateScrollRange
// makes use of.
TGridCoord TCustomGrid::MaxTopLeft() const
{
    TGridCoord m;
    m.X = axisMaxFirst(fixedCols_, colCount_, ClientWidth() - fixedWidth(), GRID_COL_AXIS);
    m.Y = axisMaxFirst(fixedRows_, rowCount_, ClientHeight() - fixedHeight(), GRID_ROW_AXIS);
    return m;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void TCustomGrid::SetScrollBars(TScrollStyle Value)
{
    scrollBars_ = Value;
    UpdateScrollRange();
}

void TCustomGrid::updateBarPolicies()
{
    // Qt shows "as needed" bars only later, from its event queue; until then the viewport
    // keeps its old size and a cell scrolled into view ends up cut by the bars. The bars are
    // decided here instead, from the scroll area's size, so the viewport is right at once.
    auto *sa = scrollArea(this);
    const bool allowV = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool allowH = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const QSize area = sa->contentsRect().size();
    // A bar's size is asked of the style only when the other bar is shown; both bars are
    // polished as asking would polish them.
    sa->verticalScrollBar()->ensurePolished();
    sa->horizontalScrollBar()->ensurePolished();
    int barW = -1, barH = -1;
    // A vertical bar is needed when the last row can't be shown whole with the first scrollable
    // row on top. The argument tells whether a horizontal bar takes its height away from the area.
    auto needV = [&](bool h) {
        if (!allowV)
            return false;
        if (h && barH < 0)
            barH = sa->horizontalScrollBar()->sizeHint().height();
        return axisMaxFirst(fixedRows_, rowCount_, area.height() - (h ? barH : 0) - fixedHeight(), GRID_ROW_AXIS) >
               fixedRows_;
    };
    auto needH = [&](bool v) {
        if (!allowH)
            return false;
        if (v && barW < 0)
            barW = sa->verticalScrollBar()->sizeHint().width();
        return axisMaxFirst(fixedCols_, colCount_, area.width() - (v ? barW : 0) - fixedWidth(), GRID_COL_AXIS) >
               fixedCols_;
    };
    // Each bar takes room from the other axis, so the answers depend on each other. If rows 95
    // high fit an area of 100 but the columns don't fit, a horizontal bar 16 high leaves 84, and
    // the vertical bar becomes necessary as well.
    bool v = needV(false);
    const bool h = needH(v);
    if (h && !v)
        v = needV(true);
    bool hFinal = h || (v && needH(true));
    // Index 1 is the vertical bar and index 0 the horizontal one. A value of -1 leaves the
    // measured answer, while 0 hides and 1 shows the bar whatever scrollBars_ allows.
    if (forcedBar_[1] >= 0)
        v = forcedBar_[1] == 1;
    if (forcedBar_[0] >= 0)
        hFinal = forcedBar_[0] == 1;
    const Qt::ScrollBarPolicy vp = v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    const Qt::ScrollBarPolicy hp = hFinal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // A policy is set just when it differs, because setting one can make the area lay itself out
    // again.
    if (sa->verticalScrollBarPolicy() != vp)
        sa->setVerticalScrollBarPolicy(vp);
    if (sa->horizontalScrollBarPolicy() != hp)
        sa->setHorizontalScrollBarPolicy(hp);
}

void TCustomGrid::ForceScrollBar(bool Vertical, bool Show, bool Enabled)
{
    forcedBar_[Vertical ? 1 : 0] = Show ? 1 : 0;
    auto *sa = scrollArea(this);
    (Vertical ? sa->verticalScrollBar() : sa->horizontalScrollBar())->setEnabled(Enabled);
    updateBarPolicies();
}

void TCustomGrid::ReleaseScrollBar(bool Vertical)
{
    // Gives the decision back to measurement and also enables the bar, undoing a disabled state
    // that ForceScrollBar may have left.
    forcedBar_[Vertical ? 1 : 0] = -1;
    auto *sa = scrollArea(this);
    (Vertical ? sa->verticalScrollBar() : sa->horizontalScrollBar())->setEnabled(true);
    updateBarPolicies();
}

bool TCustomGrid::ScrollBarShown(bool Vertical) const
{
    auto *sa = scrollArea(this);
    // updateBarPolicies sets each policy to on or off, so the policy itself is the answer, even
    // while the grid is not visible on screen.
    return (Vertical ? sa->verticalScrollBarPolicy() : sa->horizontalScrollBarPolicy()) == Qt::ScrollBarAlwaysOn;
}

void TCustomGrid::syncScrollBars()
{
    // The policies come first because showing or hiding a bar changes the client size that
    // MaxTopLeft measures.
    updateBarPolicies();
    syncBarValues(MaxTopLeft());
}

void TCustomGrid::syncBarValues(const TGridCoord &m)
{
    auto *sa = scrollArea(this);
    // Writing to the bars emits valueChanged, and the flag keeps that from coming back as a scroll
    // request.
    syncingBars_ = true;
    // An axis with a custom range is left alone, so that values given through SetScrollInfo
    // survive scrolling and resizing.
    if (!customRange_[1]) {
        QScrollBar *vb = sa->verticalScrollBar();
        // The bar counts in cell indexes, from the first scrollable row to the furthest top row.
        // The range goes in before the value because Qt clamps a value to its range. A top row
        // beyond m.Y is therefore shown at the end of the bar.
        vb->setRange(fixedRows_, std::max(m.Y, fixedRows_));
        vb->setPageStep(std::max(1, VisibleRowCount()));
        vb->setValue(topLeft_.Y);
    }
    if (!customRange_[0]) {
        QScrollBar *hb = sa->horizontalScrollBar();
        hb->setRange(fixedCols_, std::max(m.X, fixedCols_));
        hb->setPageStep(std::max(1, VisibleColCount()));
        hb->setValue(topLeft_.X);
    }
    syncingBars_ = false;
}

QWidget *TCustomGrid::ScrollBarWidget(bool Vertical) const
{
    auto *sa = scrollArea(this);
    return Vertical ? static_cast<QWidget *>(sa->verticalScrollBar()) : sa->horizontalScrollBar();
}

TGridScrollInfo TCustomGrid::GetScrollInfo(bool Vertical) const
{
    const auto *bar = static_cast<QScrollBar *>(ScrollBarWidget(Vertical));
    TGridScrollInfo I;
    I.Min = bar->minimum();
    I.Page = bar->pageStep();
    // The platform's maximum includes the last page, while Qt's is the highest position. A Qt
    // maximum of 20 with a page of 10 is reported as 29.
    I.Max = bar->maximum() + std::max(I.Page - 1, 0);
    I.Pos = bar->value();
    I.TrackPos = bar->sliderPosition();
    return I;
}

void TCustomGrid::SetScrollInfo(bool Vertical, const TGridScrollInfo &Info)
{
    auto *bar = static_cast<QScrollBar *>(ScrollBarWidget(Vertical));
    // From here on syncBarValues skips this bar, until SetCustomScrollRange turns the custom range
    // off.
    customRange_[Vertical ? 1 : 0] = true;
    const int page = std::max(Info.Page, 0);
    syncingBars_ = true;
    // The reverse of GetScrollInfo: a maximum of 29 with a page of 10 gives 29 - 9 = 20. The outer
    // max keeps the range valid when the page is larger than the span.
    bar->setRange(Info.Min, std::max(Info.Min, Info.Max - std::max(page - 1, 0)));
    bar->setPageStep(std::max(page, 1));
    bar->setValue(Info.Pos);
    syncingBars_ = false;
}

void TCustomGrid::SetCustomScrollRange(bool Vertical, bool Value)
{
    if (customRange_[Vertical ? 1 : 0] == Value)
        return;
    customRange_[Vertical ? 1 : 0] = Value;
    // With the custom range turned off, this restores the grid's own range and position at once
    // instead of at the next scroll.
    if (widget_)
        syncScrollBars();
}

int TCustomGrid::ScrollPosToIndex(bool Vertical, int Pos) const
{
    // Without a custom range the bar already counts in cell indexes, so the position is the index.
    if (!customRange_[Vertical ? 1 : 0])
        return Pos;
    const int count = Vertical ? rowCount_ : colCount_;
    const int fixed = Vertical ? fixedRows_ : fixedCols_;
    const int visible = Vertical ? VisibleRowCount() : VisibleColCount();
    // The platform's MulDiv: rounded to the nearest.
    const long long num = (long long)Pos * (count - visible - fixed);
    // Adding 63 before dividing by 127 rounds to the nearest. With 100 rows, 10 visible and 1
    // fixed, position 64 gives 64 * 89 = 5696, which becomes 45 and then row 46. Position 127
    // gives row 90. Integer division cuts toward zero, so a negative product is rounded by
    // magnitude and given its sign back.
    const long long q = num >= 0 ? (num + 63) / 127 : -((-num + 63) / 127);
    return int(q) + fixed;
}

void TCustomGrid::barAction(bool Vertical, int Action)
{
    auto *bar = static_cast<QScrollBar *>(ScrollBarWidget(Vertical));
    const int code = ScrollCodeOfSliderAction(Action);
    if (code < 0)
        return; // a moved thumb arrives through sliderMoved
    const UINT msg = Vertical ? WM_VSCROLL : WM_HSCROLL;
    // Set before the slider is touched, so that a value change caused by this action isn't taken
    // for one from outside.
    inBarAction_ = true;
    // The bar does not move itself on a click: the message handler decides where the grid goes.
    bar->setSliderPosition(bar->value());
    Perform(msg, MakeWParam(code, 0), 0);
    // The platform closes a scroll action with this code. WMScroll itself does nothing with it.
    Perform(msg, MakeWParam(SB_ENDSCROLL, 0), 0);
    inBarAction_ = false;
}

void TCustomGrid::WndProc(TMessage &Message)
{
    // Both scroll messages end here and are not passed to the base, whether they come from the
    // grid's own bars or from a Perform elsewhere.
    if (Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL)
        WMScroll(Message, Message.Msg == WM_VSCROLL);
    else
        TCustomControl::WndProc(Message);
}

void TCustomGrid::WMScroll(TMessage &Message, bool Vertical)
{
    const int code = Message.WParamLo();
    const int first = Vertical ? topLeft_.Y : topLeft_.X;
    const int fixed = Vertical ? fixedRows_ : fixedCols_;
    // At least 1, so that a page command still moves on when not a single cell fits whole.
    const int page = std::max(1, Vertical ? VisibleRowCount() : VisibleColCount());
    const TGridCoord m = MaxTopLeft();
    const int last = std::max(fixed, Vertical ? m.Y : m.X);
    int to = first;
    switch (code) {
    case SB_LINEUP: to = first - 1; break;
    case SB_LINEDOWN: to = first + 1; break;
    case SB_PAGEUP: to = first - page; break;
    case SB_PAGEDOWN: to = first + page; break;
    case SB_TOP: to = fixed; break;
    case SB_BOTTOM: to = last; break;
    case SB_THUMBTRACK:
        // The grid follows a dragged thumb only with thumb tracking; it always goes where the
        // thumb is let go.
        if (!options_.Contains(goThumbTracking))
            return;
        [[fallthrough]];
    case SB_THUMBPOSITION: {
        // The high word holds 16 bits only; the bar's own tracking position holds them all.
        const auto *bar = static_cast<QScrollBar *>(ScrollBarWidget(Vertical));
        // A message sent from elsewhere carries its position in the high word, while one raised by
        // the bar handlers is read from the bar. Row 70000 would not fit in 16 bits.
        const int pos = inBarAction_ ? bar->sliderPosition() : Message.WParamHi();
        to = ScrollPosToIndex(Vertical, pos);
        break;
    }
    default: return;
    }
    // Page up from row 4 with a page of 10 and one fixed row asks for -6 and ends at row 1. The
    // same clamp brings a top row set beyond `last` back to it.
    to = std::clamp(to, fixed, last);
    if (to == first)
        return;
    Vertical ? moveTopLeft(topLeft_.X, to) : moveTopLeft(to, topLeft_.Y);
}

// The policies and MaxTopLeft() are worked out once: the top-left cell, the only thing that
// changes before the bars are set, enters neither.
void TCustomGrid::UpdateScrollRange()
{
    if (!widget_)
        return;
    // Inside a layout the work is noted and left to EndLayout, provided that doing it once at the
    // end gives the same result.
    if (layoutDepth_ > 0 && LayoutSettlesOnce()) {
        layoutPending_ = true;
        return;
    }
    layoutPending_ = false;
    updateBarPolicies();
    const TGridCoord m = MaxTopLeft();
    // This happens when the view grows or content shrinks. With 100 rows of equal height, top row
    // 90 and 10 rows visible, a view that now holds 20 pulls the top row back to 80, so no empty
    // space stays below the last row.
    if (topLeft_.X > m.X || topLeft_.Y > m.Y) {
        const TGridCoord old = topLeft_;
        topLeft_.X = std::min(topLeft_.X, std::max(m.X, fixedCols_));
        topLeft_.Y = std::min(topLeft_.Y, std::max(m.Y, fixedRows_));
        if (!(old == topLeft_)) {
            // The bars are brought into line before TopLeftChanged runs, so code called from there
            // finds position and bars in agreement.
            syncBarValues(m);
            Invalidate();
            TopLeftChanged();
            return;
        }
    }
    syncBarValues(m);
}

void TCustomGrid::moveTopLeft(int ALeft, int ATop)
{
    // The limit is the last column and not MaxTopLeft(), so SetLeftCol and SetTopRow can scroll
    // until the last cell stands first with empty space after it. Scroll messages are held to
    // MaxTopLeft() in WMScroll.
    ALeft = std::clamp(ALeft, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    ATop = std::clamp(ATop, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    // Asking for the present position does nothing, so TopLeftChanged reports real moves alone.
    if (ALeft == topLeft_.X && ATop == topLeft_.Y)
        return;
    topLeft_ = {ALeft, ATop};
    syncScrollBars();
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::SetTopRow(int Value)
{
    moveTopLeft(topLeft_.X, Value);
}

void TCustomGrid::SetLeftCol(int Value)
{
    moveTopLeft(Value, topLeft_.Y);
}

void TCustomGrid::TopLeftChanged()
{
    UpdateEdit();
}

void TCustomGrid::ClampInView(int ACol, int ARow)
{
    TGridCoord t = topLeft_;
    // A fixed column is not scrolled and needs no move. A column before the view becomes the first
    // one; one past the last whole column is handled below.
    if (ACol >= fixedCols_ && ACol < colCount_) {
        if (ACol < t.X)
            t.X = ACol;
        else if (ACol >= t.X + VisibleColCount())
            t.X = std::max(t.X, axisMaxFirst(fixedCols_, ACol + 1, ClientWidth() - fixedWidth(), GRID_COL_AXIS));
    }
    if (ARow >= fixedRows_ && ARow < rowCount_) {
        // For a row below the view, axisMaxFirst is given ARow + 1 as the count, which treats that
        // row as the last. With rows of 20, lines of 1, one fixed row and 100 pixels, row 7 gives
        // top row 4, the smallest scroll that shows it whole.
        if (ARow < t.Y)
            t.Y = ARow;
        else if (ARow >= t.Y + VisibleRowCount())
            t.Y = std::max(t.Y, axisMaxFirst(fixedRows_, ARow + 1, ClientHeight() - fixedHeight(), GRID_ROW_AXIS));
    }
    // Both axes go in one call, so a diagonal move costs one repaint and one TopLeftChanged.
    moveTopLeft(t.X, t.Y);
}

void TCustomGrid::Resize()
{
    // The scroll range and the editor are settled for the new size before the base's Resize runs.
    UpdateScrollRange();
    UpdateEdit();
    TCustomControl::Resize();
}

// ---------------------------------------------------------------------------------------------
// Current cell and selection

TGridRect TCustomGrid::Selection() const
{
    // A rectangle set by SelectAround wins over anchor and current cell, and it is returned as
    // given, without widening for goRowSelect.
    if (around_)
        return *around_;
    // Anchor and current cell may lie in either order. Anchor (4,5) with current (2,3) gives
    // columns 2 to 4 and rows 3 to 5.
    TGridRect r{std::min(current_.X, FAnchor.X), std::min(current_.Y, FAnchor.Y), std::max(current_.X, FAnchor.X),
                std::max(current_.Y, FAnchor.Y)};
    if (options_.Contains(goRowSelect)) {
        r.Left = fixedCols_;
        r.Right = colCount_ - 1;
    }
    return r;
}

void TCustomGrid::SetSelection(const TGridRect &Value)
{
    const TGridRect old = Selection();
    const TGridCoord oldCur = current_;
    around_.reset();
    // The anchor takes the top-left corner and the current cell the bottom-right one. SelectCell
    // is not asked, the view is not scrolled and Click is not raised, unlike in FocusCell.
    FAnchor = Value.TopLeft();
    current_ = Value.BottomRight();
    SelectionMoved(old);
    accessibleCurrentMoved(oldCur);
}

void TCustomGrid::SelectAround(const TGridRect &Value)
{
    const TGridRect old = Selection();
    // The current cell stays where it is and the anchor joins it, so once a later move drops the
    // rectangle, no older range reappears.
    FAnchor = current_;
    around_ = Value;
    SelectionMoved(old);
}

// To be called after the change, with the selection read before it. Both areas are repainted,
// since cells leaving the selection change their look as much as those joining it.
void TCustomGrid::SelectionMoved(const TGridRect &OldSel)
{
    InvalidateRect(OldSel);
    // A selection that stayed (the same cell focused again) is marked once.
    if (!(Selection() == OldSel))
        InvalidateRect(Selection());
}

void TCustomGrid::moveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // A refusal leaves the cell, the selection, the editor and the scroll position untouched.
    if (!SelectCell(ACol, ARow))
        return;
    const TGridRect old = Selection();
    const TGridCoord oldCur = current_;
    // The editor is closed while current_ still names the cell it was opened for. Focusing the
    // same cell again keeps it open, as does goAlwaysShowEditor.
    if (editorMode_ && !(oldCur == TGridCoord{ACol, ARow}) && !options_.Contains(goAlwaysShowEditor))
        HideEditor();
    current_ = {ACol, ARow};
    around_.reset();
    // The anchor stays behind just for a range extension. From anchor (2,2), a move to (4,5) with
    // MoveAnchor false selects columns 2 to 4 and rows 2 to 5.
    if (MoveAnchor || !options_.Contains(goRangeSelect))
        FAnchor = current_;
    // Scrolling goes before the invalidation below, which works out its pixels from the new
    // top-left cell. The old picture needs no care, as a scroll repaints the whole grid.
    if (Show)
        ClampInView(ACol, ARow);
    SelectionMoved(old);
    // The current cell may lie outside the selection when that came from SelectAround, so
    // repainting the selection alone could leave its old mark behind.
    InvalidateCell(oldCur.X, oldCur.Y);
    if (!(oldCur == current_))
        InvalidateCell(ACol, ARow);
    accessibleCurrentMoved(oldCur);
}

// Sets both coordinates as given and repaints the two current cells alone. SelectCell, scrolling,
// the editor and the rest of the selection are left to the caller.
void TCustomGrid::PlaceCurrent(const TGridCoord &Current, const TGridCoord &Anchor)
{
    const TGridCoord oldCur = current_;
    InvalidateCell(current_.X, current_.Y);
    current_ = Current;
    FAnchor = Anchor;
    around_.reset();
    InvalidateCell(current_.X, current_.Y);
    accessibleCurrentMoved(oldCur);
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    moveCurrent(ACol, ARow, MoveAnchor, Show);
    UpdateEdit();
}

// Differs from MoveColRow in that it scrolls the cell into view in each case and then raises
// Click.
void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor)
{
    moveCurrent(ACol, ARow, MoveAnchor, true);
    UpdateEdit();
    Click();
}

void TCustomGrid::SetCol(int Value)
{
    // Setting the column that is already current does nothing, so neither SelectCell nor Click is
    // called.
    if (Value != current_.X)
        FocusCell(Value, current_.Y, true);
}

void TCustomGrid::SetRow(int Value)
{
    if (Value != current_.Y)
        FocusCell(current_.X, Value, true);
}

// ---------------------------------------------------------------------------------------------
// Repainting

bool TCustomGrid::InvalidatesNothing() const
{
    // A hidden viewport is painted in full when shown, and one with updates disabled is repainted
    // when they are enabled again, so marking parts of it now would be wasted work.
    const QWidget *vp = ClientWidget();
    return !vp || !vp->isVisible() || !vp->updatesEnabled();
}

void TCustomGrid::InvalidateRect(const TGridRect &ARect)
{
    if (InvalidatesNothing())
        return;
    // Only the visible part matters; walk it instead of the whole rectangle.
    const int cw = ClientWidth(), ch = ClientHeight();
    // The bounds start inverted, so each visible cell widens them and a rectangle with no visible
    // cell leaves them empty for the test at the end.
    int left = cw, top = ch, right = 0, bottom = 0;
    for (int c = std::max(ARect.Left, 0); c <= ARect.Right && c < colCount_; ++c) {
        // Columns scrolled out of view are skipped in one jump. With one fixed column and column
        // 500 leftmost, a rectangle from 0 to 1000 visits 0 and then goes straight to 500.
        if (c >= fixedCols_ && c < topLeft_.X)
            c = topLeft_.X;
        const int x = colLeft(c);
        if (x < 0) {
            // A scrollable column without a position lies past the right edge, and so do those
            // after it. A fixed one without a position is just passed over.
            if (c >= topLeft_.X)
                break;
            continue;
        }
        left = std::min(left, x);
        right = std::max(right, x + colWidths_[size_t(c)] + colLine(c));
    }
    for (int r = std::max(ARect.Top, 0); r <= ARect.Bottom && r < rowCount_; ++r) {
        if (r >= fixedRows_ && r < topLeft_.Y)
            r = topLeft_.Y;
        const int y = rowTop(r);
        if (y < 0) {
            if (r >= topLeft_.Y)
                break;
            continue;
        }
        top = std::min(top, y);
        bottom = std::max(bottom, y + rowHeights_[size_t(r)] + rowLine(r));
    }
    if (right > left && bottom > top)
        ClientWidget()->update(left, top, right - left, bottom - top);
}

void TCustomGrid::InvalidateFocusLook()
{
    // The focus look covers the whole selection, so the current cell alone would not be enough.
    InvalidateRect(Selection());
}

void TCustomGrid::InvalidateCell(int ACol, int ARow)
{
    InvalidateRect({ACol, ARow, ACol, ARow});
}

void TCustomGrid::InvalidateCol(int ACol)
{
    InvalidateRect({ACol, 0, ACol, rowCount_ - 1});
}

void TCustomGrid::InvalidateRow(int ARow)
{
    InvalidateRect({0, ARow, colCount_ - 1, ARow});
}

// ---------------------------------------------------------------------------------------------
// Structure

namespace {

// Moves element `from` to position `to`, shifting the ones between.
template <typename T>
void moveItem(std::vector<T> &v, int from, int to)
{
    // A rotation keeps the order of the other elements. Moving 0 to 2 turns a b c d into b c a d,
    // and moving 2 to 0 turns it into c a b d.
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else if (from > to)
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}

// Where index i ends up when the item at `from` moves to `to`.
int movedIndex(int i, int from, int to)
{
    // Must match moveItem. For a move from 1 to 3, index 1 becomes 3, 2 becomes 1, 3 becomes 2,
    // and 0 stays.
    if (i == from)
        return to;
    if (from < to && i > from && i <= to)
        return i - 1;
    if (from > to && i >= to && i < from)
        return i + 1;
    return i;
}

} // namespace

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= colCount_ || ToIndex >= colCount_)
        throw EInvalidGridOperation(kIndexOutOfRange);
    if (FromIndex == ToIndex)
        return;
    // The editor closes before any index shifts, while the current cell still has its old
    // coordinates.
    HideEditor();
    NoteContentChange();
    moveItem(colWidths_, FromIndex, ToIndex);
    // The current cell and the anchor follow their column to its new place, so the same content
    // stays current.
    current_.X = movedIndex(current_.X, FromIndex, ToIndex);
    FAnchor.X = movedIndex(FAnchor.X, FromIndex, ToIndex);
    around_.reset();
    // Called when widths and current cell already have the new order, but before the scroll range
    // and the repaint.
    ColumnMoved(FromIndex, ToIndex);
    ColWidthsChanged();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= rowCount_ || ToIndex >= rowCount_)
        throw EInvalidGridOperation(kIndexOutOfRange);
    if (FromIndex == ToIndex)
        return;
    HideEditor();
    NoteContentChange();
    moveItem(rowHeights_, FromIndex, ToIndex);
    current_.Y = movedIndex(current_.Y, FromIndex, ToIndex);
    FAnchor.Y = movedIndex(FAnchor.Y, FromIndex, ToIndex);
    around_.reset();
    // As for columns, heights and current cell are in the new order by now, and the layout is
    // settled afterwards.
    RowMoved(FromIndex, ToIndex);
    RowHeightsChanged();
}

void TCustomGrid::DeleteColumn(int ACol)
{
    // The column is moved to the end and then cut off, so a deletion shows up as a ColumnMoved
    // followed by a SizeChanged. A bad index throws here before anything changes. For the last
    // column the move does nothing, and a sole column stays because SetColCount keeps at least
    // one.
    MoveColumn(ACol, colCount_ - 1);
    SetColCount(colCount_ - 1);
}

void TCustomGrid::DeleteRow(int ARow)
{
    // Works like DeleteColumn. If the deleted row was current, it goes to the end with it and is
    // then clamped: deleting current row 1 of 5 leaves row 3 current.
    MoveRow(ARow, rowCount_ - 1);
    SetRowCount(rowCount_ - 1);
}

// ---------------------------------------------------------------------------------------------
// Frame: an overlay that hands its painting to the grid as WM_NCPAINT.

class TGridFrameOverlay : public QWidget
{
public:
    TGridFrameOverlay(TCustomGrid *Grid, QWidget *Parent) : QWidget(Parent), grid_(Grid)
    {
        // The overlay covers the whole area, so clicks have to pass through it to the cells, and
        // without a background of its own the grid shows through wherever nothing is painted.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // The parent's event handler keeps size and stacking right later on, but Topmost isn't set
        // yet during construction, so the first placement is made here.
        setGeometry(Parent->rect());
        raise();
        show();
    }

protected:

    void paintEvent(QPaintEvent *) override
    {
        // A paint event can still come while the grid is being torn down, when sending it a
        // message would no longer work.
        if (!grid_ || grid_->tearingDown_ || grid_->ComponentState().Contains(csDestroying))
            return;
        QPainter painter(this);
        TCanvas *canvas = grid_->windowCanvas_.get();
        // The canvas borrows the local painter for the length of the message and has to let go of
        // it before the painter is destroyed at the end of this function.
        canvas->AttachPainter(&painter);
        SafeCall(grid_, [this] { grid_->Perform(WM_NCPAINT); });
        canvas->DetachPainter();
    }

private:
    TCustomGrid *grid_;
};

void TCustomGrid::SetFramePainting(bool Value)
{
    if (Value == FramePainting() || !widget_)
        return;
    if (Value) {
        // The canvas must exist before the overlay, whose paintEvent uses it without a test. It is
        // kept when frame painting is turned off and used again the next time.
        if (!windowCanvas_)
            windowCanvas_ = std::make_unique<TCanvas>();
        // The overlay is a child of the grid's widget, so Qt deletes it along with that widget if
        // frame painting is still on.
        frameOverlay_ = new TGridFrameOverlay(this, widget_);
        static_cast<TGridScrollArea *>(scrollArea(this))->Topmost = frameOverlay_;
    } else {
        // Topmost needs no reset here, because a QPointer becomes null when its widget is deleted.
        delete frameOverlay_.data();
        frameOverlay_ = nullptr;
    }
}

void TCustomGrid::InvalidateFrame()
{
    if (frameOverlay_)
        frameOverlay_->update();
}
