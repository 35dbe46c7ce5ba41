// A grid as a screen reader reads it: a table whose cells are the grid's shown cells (the fixed
// rows and columns its headers) and whose focused cell is the current one. Qt makes these
// interfaces only when an assistive client asks, and the grid tells of its moves only while one
// listens, so a grid nobody reads does no work for it.
#include "framework/grids/GridAccessible.h"
#include "framework/grids/Grids.h"
#include "framework/controls/Accessibility.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

class TGridAccessible;

// Moves on as a table's turn ends and as a cell is handed to a reader: a grid whose turn is told
// as a new table skips its writes' look-ups only while it stands.
uint64_t readerTurn = 1;

QString titleText(TCustomGrid *G, bool Column, int Index);
int toldTitleCount(const TCustomGrid *G);

// Tells a listening reader that the current cell of G has the focus, while G's window has it.
void tellFocus(const TCustomGrid *G);

// What a cell and a header share: a part of the grid's table with no children of its own.
class TGridPartAccessible : public QAccessibleInterface
{
public:
    explicit TGridPartAccessible(QWidget *AArea) : area_(AArea) {}

    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return area_ ? area_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return area_ ? QAccessible::queryAccessibleInterface(area_) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

    // Told to a reader as gone, just before it is deleted: the bridge to the accessibility bus
    // tells only of a valid object, and a cell past a shrunk edge would not be.
    void SetGone() { gone_ = true; }
    // Handed to a reader in the table's turn Turn: a reader asks for the name of what it was given
    // in a later turn.
    void Given(uint64_t Turn) const { givenInTurn_ = Turn; }
    uint64_t GivenInTurn() const { return givenInTurn_; }
    // Whether the name differs from the one last given out (or none was): a reader is told of a
    // change only.
    bool Renamed() const
    {
        const std::optional<QString> before = givenName_;
        return !before || *before != text(QAccessible::Name);
    }

protected:
    TCustomGrid *grid() const { return TCustomGrid::OfWidget(area_); }
    // The name as given out, kept.
    QString given(const QString &Name) const
    {
        givenName_ = Name;
        return Name;
    }

    QPointer<QWidget> area_;
    bool gone_ = false;
    mutable std::optional<QString> givenName_;
    mutable uint64_t givenInTurn_ = 0;
};

class TGridCellAccessible : public TGridPartAccessible, public QAccessibleTableCellInterface
{
public:
    TGridCellAccessible(QWidget *AArea, int ARow, int ACol) : TGridPartAccessible(AArea), row_(ARow), col_(ACol) {}

    bool isValid() const override
    {
        const TCustomGrid *g = grid();
        return g && (gone_ || (row_ < g->RowCount() && col_ < g->ColCount()));
    }

    QString text(QAccessible::Text t) const override
    {
        TCustomGrid *g = grid();
        if (t != QAccessible::Name || gone_ || !isValid())
            return QString();
        return given(g->AccessibleCellText(col_, row_));
    }

    QRect rect() const override
    {
        TCustomGrid *g = grid();
        if (gone_ || !isValid())
            return QRect();
        const TRect r = g->CellRect(col_, row_);
        if (r.IsEmpty())
            return QRect();
        QWidget *client = g->ClientWidget();
        return QRect(client->mapToGlobal(QPoint(r.Left, r.Top)), QSize(r.Width(), r.Height()));
    }

    // A title is a cell of the table too: the bridge to the accessibility bus reports a header
    // child's place as it lays out the headers of Qt's own views (a row header's column as its row),
    // so a title heard in its row and column answers as a cell; its row's and column's headers
    // (columnHeaderCells, rowHeaderCells) are the header objects.
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        TCustomGrid *g = grid();
        if (gone_ || !isValid()) {
            s.invalid = true;
            return s;
        }
        if (g->CellRect(col_, row_).IsEmpty()) {
            s.invisible = true;
            s.offscreen = true;
        }
        givenOffView_ = bool(s.offscreen);
        if (row_ < g->FixedRows() || col_ < g->FixedCols())
            return s;
        s.focusable = true;
        s.selectable = true;
        const TGridCoord cur{g->Col(), g->Row()};
        if (cur == TGridCoord{col_, row_}) {
            s.active = true;
            s.focused = area_->hasFocus();
        }
        s.selected = isSelected();
        s.readOnly = !g->Options().Contains(goEditing);
        s.editable = !s.readOnly;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    bool isSelected() const override
    {
        const TCustomGrid *g = grid();
        if (!isValid() || row_ < g->FixedRows() || col_ < g->FixedCols())
            return false;
        const TGridRect s = g->Selection();
        return col_ >= s.Left && col_ <= s.Right && row_ >= s.Top && row_ <= s.Bottom;
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    // Given out as off view (a reader lagging behind the keys read it there) and on view now: a
    // reader keeps the states it read until told they changed.
    bool CameOnView() const
    {
        const TCustomGrid *g = grid();
        return givenOffView_.value_or(false) && !gone_ && isValid() && !g->CellRect(col_, row_).IsEmpty();
    }
    int columnIndex() const override { return col_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    QList<QAccessibleInterface *> titleCells(bool Column) const;

    int row_, col_;
    mutable std::optional<bool> givenOffView_;
};

// The one header a reader hears over a column (row) whose titles are several cells, or a title the
// grid was told for a column it shows none over: a reader takes only a cell's first header.
class TGridTitleAccessible : public TGridPartAccessible
{
public:
    TGridTitleAccessible(QWidget *AArea, bool AColumn, int AIndex)
        : TGridPartAccessible(AArea), column_(AColumn), index_(AIndex)
    {
    }

    bool isValid() const override
    {
        const TCustomGrid *g = grid();
        return g && (gone_ || index_ < (column_ ? g->ColCount() : g->RowCount()));
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && !gone_ && isValid() ? given(titleText(grid(), column_, index_)) : QString();
    }
    // Over the title cells it joins; a told title covers no cell.
    QRect rect() const override
    {
        TCustomGrid *g = grid();
        if (gone_ || !isValid())
            return QRect();
        QRect r;
        const int titles = column_ ? AccessibleTitleRows(g) : AccessibleTitleCols(g);
        for (int k = 0; k < titles; ++k) {
            const TRect c = column_ ? g->CellRect(index_, k) : g->CellRect(k, index_);
            if (!c.IsEmpty())
                r |= QRect(g->ClientWidget()->mapToGlobal(QPoint(c.Left, c.Top)), QSize(c.Width(), c.Height()));
        }
        return r;
    }
    QAccessible::Role role() const override { return column_ ? QAccessible::ColumnHeader : QAccessible::RowHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = gone_ || !isValid();
        s.readOnly = true;
        return s;
    }

private:
    bool column_;
    int index_;
};

class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TGridAccessible(QWidget *AArea) : QAccessibleWidget(AArea, QAccessible::Table) {}
    ~TGridAccessible() override { dropCells(false); }

    bool isValid() const override { return QAccessibleWidget::isValid() && grid(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            if (const TCustomGrid *g = grid()) {
                heardName_ = g->AccessibleTableName();
                return *heardName_;
            }
        return QAccessibleWidget::text(t);
    }
    // The table is named by a caption around it (a window's title that names a file): a reader that
    // heard the name before the caption changed is told the new one.
    void retellName() const
    {
        const TCustomGrid *g = grid();
        if (g && heardName_ && *heardName_ != g->AccessibleTableName()) {
            QAccessibleEvent renamed(widget(), QAccessible::NameChanged);
            TellReader(&renamed);
        }
    }

    int childCount() const override
    {
        const TCustomGrid *g = grid();
        return g ? int(std::min<qint64>(qint64(g->RowCount()) * g->ColCount(), INT_MAX)) : 0;
    }
    QAccessibleInterface *child(int index) const override
    {
        const TCustomGrid *g = grid();
        if (!g || index < 0 || index >= childCount())
            return nullptr;
        return cellAt(index / g->ColCount(), index % g->ColCount());
    }
    int indexOfChild(const QAccessibleInterface *iface) const override
    {
        const TCustomGrid *g = grid();
        auto *cell = iface ? const_cast<QAccessibleInterface *>(iface)->tableCellInterface() : nullptr;
        if (!g || !cell || iface->parent() != this)
            return -1;
        return cell->rowIndex() * g->ColCount() + cell->columnIndex();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        TCustomGrid *g = grid();
        if (!g)
            return nullptr;
        const QPoint p = g->ClientWidget()->mapFromGlobal(QPoint(x, y));
        const TGridCoord c = g->MouseCoord(p.x(), p.y());
        return c.X < 0 || c.Y < 0 ? nullptr : cellAt(c.Y, c.X);
    }
    QAccessibleInterface *focusChild() const override
    {
        const TCustomGrid *g = grid();
        return g ? cellAt(g->Row(), g->Col()) : nullptr;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The table
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const TCustomGrid *g = grid();
        if (!g || row < 0 || column < 0 || row >= g->RowCount() || column >= g->ColCount())
            return nullptr;
        freshSession();
        QAccessibleInterface *cell =
            madeOnce(cells_, std::pair{row, column}, turns_, [&] { return new TGridCellAccessible(widget(), row, column); });
        keepFew();
        return cell;
    }
    // The header of a column (Column) or row, made once until the table changes shape.
    QAccessibleInterface *titleAt(bool Column, int Index) const
    {
        freshSession();
        QAccessibleInterface *title = madeOnce(titles_, std::pair{Column, Index}, turns_,
                                               [&] { return new TGridTitleAccessible(widget(), Column, Index); });
        keepFew();
        return title;
    }
    int selectedCellCount() const override
    {
        const TGridRect s = normalSelection();
        return s.Right < s.Left || s.Bottom < s.Top ? 0 : (s.Right - s.Left + 1) * (s.Bottom - s.Top + 1);
    }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> list;
        const TGridRect s = normalSelection();
        for (int r = s.Top; r <= s.Bottom; ++r)
            for (int c = s.Left; c <= s.Right; ++c)
                list.append(cellAt(r, c));
        return list;
    }
    QString columnDescription(int column) const override
    {
        TCustomGrid *g = grid();
        return g && column >= 0 && column < g->ColCount() ? titleText(g, true, column) : QString();
    }
    QString rowDescription(int row) const override
    {
        TCustomGrid *g = grid();
        return g && row >= 0 && row < g->RowCount() ? titleText(g, false, row) : QString();
    }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return grid() ? grid()->ColCount() : 0; }
    int rowCount() const override { return grid() ? grid()->RowCount() : 0; }
    // A column (row) counts as selected when the selection covers all its normal cells.
    QList<int> selectedColumns() const override
    {
        QList<int> list;
        const TCustomGrid *g = grid();
        const TGridRect s = normalSelection();
        if (g && s.Top == g->FixedRows() && s.Bottom == g->RowCount() - 1)
            for (int c = s.Left; c <= s.Right; ++c)
                list.append(c);
        return list;
    }
    QList<int> selectedRows() const override
    {
        QList<int> list;
        const TCustomGrid *g = grid();
        const TGridRect s = normalSelection();
        if (g && s.Left == g->FixedCols() && s.Right == g->ColCount() - 1)
            for (int r = s.Top; r <= s.Bottom; ++r)
                list.append(r);
        return list;
    }
    bool isColumnSelected(int column) const override { return selectedColumns().contains(column); }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // Selecting through the reader is left to the keys the user has.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // The table dropped its cells itself as it changed (reshaped).
    void modelChange(QAccessibleTableModelChangeEvent *) override {}
    // Forgets the cells and headers made for the reader; a listening reader is told each is gone
    // (Tell), so that it keeps no name of them.
    void dropCells(bool Tell = true) const
    {
        std::vector<QAccessible::Id> gone;
        gone.reserve(cells_.size() + titles_.size());
        for (const auto &entry : cells_)
            gone.push_back(entry.second);
        for (const auto &entry : titles_)
            gone.push_back(entry.second);
        cells_.clear();
        titles_.clear();
        letGo(gone, Tell);
    }

    // The table changed shape, or most of it changed: the cells made for the reader are gone at
    // once, and the reader is told of the new table once the changes stop, however many a command
    // makes (one that lets the window answer meanwhile spans many turns).
    void reshaped() const
    {
        dropCells();
        if (!resetTimer_) {
            resetTimer_ = std::make_unique<QTimer>();
            resetTimer_->setSingleShot(true);
            QObject::connect(resetTimer_.get(), &QTimer::timeout, [w = widget()] {
                if (auto *table = dynamic_cast<TGridAccessible *>(QAccessible::queryAccessibleInterface(w)))
                    table->tellReset();
            });
        }
        resetTimer_->start(kResetDelayMs);
    }
    // Whether a new table is still to be told (with the focus after it).
    bool ResetPending() const { return resetTimer_ && resetTimer_->isActive(); }
    // The reader is told the focus is on cell (Col, Row). It asks for the cell and its headers, and
    // then for their names, and may lag behind the keys: what it was given for the last few cells
    // it landed on is kept, on view or not.
    void Landed(int Col, int Row) const
    {
        if (landed_.size() == kKeptLandings)
            landed_.pop_front();
        landed_.push_back({Col, Row});
        // A reader keeps the states it read of a cell (off view, as one lagging behind the keys
        // reads it) until told they changed, and the bus tells no change of view: the cell landed
        // on is made anew, under an id of its own, and the one read off view is told gone.
        const auto held = cells_.find({Row, Col});
        auto *cell = held == cells_.end() ? nullptr
                                          : dynamic_cast<TGridCellAccessible *>(QAccessible::accessibleInterface(held->second));
        if (cell && cell->CameOnView()) {
            const QAccessible::Id old = held->second;
            auto *fresh = new TGridCellAccessible(widget(), Row, Col);
            fresh->Given(turns_);
            held->second = QAccessible::registerAccessibleInterface(fresh);
            ++readerTurn;
            letGo({old}, true);
        }
    }

    // The texts of rows Row1..Row2 changed (of column Col, or of every column when Col < 0). The
    // reader hears of the changes a turn made (until the program next waits for input) as it ends:
    // of more cells than a screen shows, as a new table; of fewer, by the new names of the cells
    // it holds there. True when the turn is told as a new table and the reader holds no cell, so
    // that the grid's further writes in the turn need not come here.
    bool cellsChanged(int Col, int Row1, int Row2) const
    {
        const TCustomGrid *g = grid();
        if (!g || Row2 < Row1 || Row1 >= g->RowCount())
            return false;
        freshSession();
        if (changedInTurn_ == 0) {
            manyInTurn_ = std::max<qint64>(kFewCells, qint64(g->VisibleColCount() + g->FixedCols() + 1) *
                                                          (g->VisibleRowCount() + g->FixedRows() + 1));
            endTurnLater();
        }
        const qint64 rows = qint64(std::min(Row2, g->RowCount() - 1)) - Row1 + 1;
        changedInTurn_ += rows * (Col < 0 ? g->ColCount() : 1);
        if (changedInTurn_ <= manyInTurn_) {
            changesInTurn_.push_back({Col, Row1, Row2});
            return false;
        }
        if (!resetInTurn_ || !cells_.empty() || !titles_.empty()) {
            resetInTurn_ = true;
            changesInTurn_.clear();
            reshaped();
        }
        return true;
    }

    // The ids of the cells the reader holds in rows Row1..Row2 (of column Col, or of every column
    // when Col < 0), and of the headers those rows title or are titled by.
    void heldIn(int Col, int Row1, int Row2, std::vector<QAccessible::Id> &Held) const
    {
        const TCustomGrid *g = grid();
        if (!g || Row2 < Row1)
            return;
        for (auto it = cells_.lower_bound({Row1, 0}); it != cells_.end() && it->first.first <= Row2; ++it)
            if (Col < 0 || it->first.second == Col)
                Held.push_back(it->second);
        for (auto it = titles_.lower_bound({false, Row1}); it != titles_.end() && !it->first.first &&
                                                           it->first.second <= Row2; ++it)
            Held.push_back(it->second);
        if (Row1 < AccessibleTitleRows(g))
            for (auto it = titles_.lower_bound({true, 0}); it != titles_.end(); ++it)
                if (Col < 0 || it->first.second == Col)
                    Held.push_back(it->second);
    }
    // Tells the reader the names of the column headers it heard, after the titles changed.
    void columnTitlesRenamed() const
    {
        std::vector<QAccessible::Id> told;
        for (auto it = titles_.lower_bound({true, 0}); it != titles_.end(); ++it)
            told.push_back(it->second);
        tell(told);
    }

private:
    // Few enough cells to keep whatever a reader asked for; past them the table keeps those that
    // show and the current one.
    static constexpr qint64 kFewCells = 256;
    // How long the changes of a table must stop before the reader is told of the new table.
    static constexpr int kResetDelayMs = 100;

    // The cells and headers made for readers that have all stopped listening are held by none.
    void freshSession() const
    {
        if (session_ != ReaderSession()) {
            session_ = ReaderSession();
            dropCells(false);
        }
    }
    // A reader on the bus asks for every cell it passes; the table keeps what it made beyond a few
    // only until a turn after the one that handed it out ends (an interface in use is never taken
    // from under its caller, nor one whose name the reader is still to ask for).
    void keepFew() const { endTurnLater(); }
    void endTurnLater() const
    {
        if (turnEnding_)
            return;
        turnEnding_ = true;
        QTimer::singleShot(0, widget(), [w = widget()] {
            if (auto *table = dynamic_cast<TGridAccessible *>(QAccessible::queryAccessibleInterface(w)))
                table->endTurn();
        });
    }
    void endTurn() const
    {
        const uint64_t ending = turns_++;
        ++readerTurn;
        turnEnding_ = false;
        changedInTurn_ = 0;
        resetInTurn_ = false;
        const std::vector<TChange> changes = std::move(changesInTurn_);
        changesInTurn_.clear();
        freshSession();
        if (!changes.empty() && ReaderListens()) {
            std::vector<QAccessible::Id> told;
            for (const TChange &c : changes)
                heldIn(c.Col, c.Row1, c.Row2, told);
            std::sort(told.begin(), told.end());
            told.erase(std::unique(told.begin(), told.end()), told.end());
            tell(told);
        }
        if (qint64(cells_.size() + titles_.size()) > keepUpTo_)
            keepShown(ending);
    }
    // The reader, whose current cell went with the old table, is given the current cell of the new
    // one.
    void tellReset() const
    {
        if (ReaderListens()) {
            QAccessibleTableModelChangeEvent reset(widget(), QAccessibleTableModelChangeEvent::ModelReset);
            TellReader(&reset);
            tellFocus(grid());
        }
    }
    // Lets go of the cells and headers that do not show, but the current cell's, those of the
    // rows (and columns) the reader last landed on and those handed out in the turn Ending (a
    // reader far behind the keys asks for a header and then, in a later turn, for its name), and
    // keeps up to twice as many as are left before it looks again.
    void keepShown(uint64_t Ending) const
    {
        const TCustomGrid *g = grid();
        if (!g)
            return;
        const auto shownRow = [g](int R) {
            return R < g->FixedRows() || R == g->Row() || (R >= g->TopRow() && R <= g->TopRow() + g->VisibleRowCount());
        };
        const auto shownCol = [g](int C) {
            return C < g->FixedCols() || C == g->Col() || (C >= g->LeftCol() && C <= g->LeftCol() + g->VisibleColCount());
        };
        const auto landedRow = [this](int R) {
            return std::any_of(landed_.begin(), landed_.end(), [R](const TGridCoord &L) { return L.Y == R; });
        };
        const auto landedCol = [this](int C) {
            return std::any_of(landed_.begin(), landed_.end(), [C](const TGridCoord &L) { return L.X == C; });
        };
        const auto givenNow = [Ending](QAccessible::Id Id) {
            const auto *part = dynamic_cast<const TGridPartAccessible *>(QAccessible::accessibleInterface(Id));
            return part && part->GivenInTurn() == Ending;
        };
        std::vector<QAccessible::Id> gone;
        for (auto it = cells_.begin(); it != cells_.end();)
            if ((shownRow(it->first.first) && shownCol(it->first.second)) || landedRow(it->first.first) ||
                givenNow(it->second)) {
                ++it;
            } else {
                gone.push_back(it->second);
                it = cells_.erase(it);
            }
        for (auto it = titles_.begin(); it != titles_.end();)
            if ((it->first.first ? shownCol(it->first.second) || landedCol(it->first.second)
                                 : shownRow(it->first.second) || landedRow(it->first.second)) ||
                givenNow(it->second)) {
                ++it;
            } else {
                gone.push_back(it->second);
                it = titles_.erase(it);
            }
        letGo(gone, true);
        keepUpTo_ = std::max<qint64>(kFewCells, 2 * qint64(cells_.size() + titles_.size()));
    }

    // The interface kept under Key in Known, else a new one from Make, kept there; handed out in
    // the table's turn Turn.
    template <typename Key, typename Make>
    static QAccessibleInterface *madeOnce(std::map<Key, QAccessible::Id> &Known, const Key &K, uint64_t Turn, Make &&M)
    {
        if (auto it = Known.find(K); it != Known.end())
            if (auto *known = dynamic_cast<TGridPartAccessible *>(QAccessible::accessibleInterface(it->second))) {
                known->Given(Turn);
                return known;
            }
        auto *made = M();
        made->Given(Turn);
        Known[K] = QAccessible::registerAccessibleInterface(made);
        ++readerTurn;
        return made;
    }
    // Deletes the interfaces Ids; a listening reader is first told each is gone (Tell).
    static void letGo(const std::vector<QAccessible::Id> &Ids, bool Tell)
    {
        Tell = Tell && ReaderListens();
        for (QAccessible::Id id : Ids) {
            auto *part = dynamic_cast<TGridPartAccessible *>(QAccessible::accessibleInterface(id));
            if (!part)
                continue;
            if (Tell) {
                part->SetGone();
                QAccessibleEvent gone(part, QAccessible::ObjectDestroyed);
                TellReader(&gone);
            }
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    // Sent once the ids are taken: a reader that hears of a change may ask for more cells at once.
    static void tell(const std::vector<QAccessible::Id> &Ids)
    {
        for (QAccessible::Id id : Ids)
            if (auto *part = dynamic_cast<TGridPartAccessible *>(QAccessible::accessibleInterface(id));
                part && part->Renamed()) {
                QAccessibleEvent renamed(part, QAccessible::NameChanged);
                TellReader(&renamed);
            }
    }

    TCustomGrid *grid() const { return TCustomGrid::OfWidget(widget()); }

    // The selection's normal cells; empty (Right < Left) when it holds none.
    TGridRect normalSelection() const
    {
        const TCustomGrid *g = grid();
        if (!g)
            return {0, 0, -1, -1};
        TGridRect s = g->Selection();
        s.Left = std::max(s.Left, g->FixedCols());
        s.Top = std::max(s.Top, g->FixedRows());
        s.Right = std::min(s.Right, g->ColCount() - 1);
        s.Bottom = std::min(s.Bottom, g->RowCount() - 1);
        return s;
    }

    // The cells a reader asked for, by row and column, made once each until the table changes
    // shape; kept in order, so that the cells of changed rows are found without a walk of the rest.
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
    // The joined and told headers, by column (true) or row and their index.
    mutable std::map<std::pair<bool, int>, QAccessible::Id> titles_;
    // The name last given to a reader.
    mutable std::optional<QString> heardName_;
    // The readers' session the cells were made in.
    mutable int session_ = ReaderSession();
    // What the current turn (until the program next waits for input) changed: how many cells, the
    // changes to tell by name, or whether it is told as a new table.
    mutable qint64 changedInTurn_ = 0, manyInTurn_ = kFewCells;
    mutable bool resetInTurn_ = false;
    struct TChange
    {
        int Col, Row1, Row2;
    };
    mutable std::vector<TChange> changesInTurn_;
    mutable std::unique_ptr<QTimer> resetTimer_;
    mutable bool turnEnding_ = false;
    // How many of the table's turns have ended.
    mutable uint64_t turns_ = 0;
    mutable qint64 keepUpTo_ = kFewCells;
    // The cells the reader was last told it landed on, the latest last.
    static constexpr size_t kKeptLandings = 8;
    mutable std::deque<TGridCoord> landed_;
};

// The header of this cell's column (Column) or row: one header over the title cells there (it
// names each of several), or the column's told title. A title cell has its own row's and column's
// header too: a reader over the accessibility bus asks the table for a column's header through the
// column's first cell, and a row's through its first, and hears only the first header it is given.
QList<QAccessibleInterface *> TGridCellAccessible::titleCells(bool Column) const
{
    const TCustomGrid *g = grid();
    auto *table = g ? dynamic_cast<TGridAccessible *>(parent()) : nullptr;
    if (!table)
        return {};
    const int titles = Column ? AccessibleTitleRows(g) : AccessibleTitleCols(g);
    if (titles > 0 || (Column && col_ < toldTitleCount(g)))
        return {table->titleAt(Column, Column ? col_ : row_)};
    return {};
}

QList<QAccessibleInterface *> TGridCellAccessible::columnHeaderCells() const { return titleCells(true); }

QList<QAccessibleInterface *> TGridCellAccessible::rowHeaderCells() const { return titleCells(false); }

QAccessibleInterface *GridAccessibleFactory(const QString &, QObject *Object)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(Object);
    return area && TCustomGrid::OfWidget(area) ? new TGridAccessible(area) : nullptr;
}

// The titles a grid was told of, kept with its window.
const char *const kTitleCols = "tarvixAccessibleTitleCols";
const char *const kTitleRows = "tarvixAccessibleTitleRows";
const char *const kColumnTitles = "tarvixAccessibleColumnTitles";

int toldTitles(const TCustomGrid *Grid, const char *Which, int Fixed, int Count)
{
    QWidget *w = Grid ? Grid->Widget() : nullptr;
    const QVariant told = w ? w->property(Which) : QVariant();
    return std::min(told.isValid() && told.toInt() >= 0 ? told.toInt() : Fixed, Count);
}

QStringList toldColumnTitles(const TCustomGrid *G)
{
    QWidget *w = G ? G->Widget() : nullptr;
    return w ? w->property(kColumnTitles).toStringList() : QStringList();
}

// Told column titles count only over a grid that shows no title row.
int toldTitleCount(const TCustomGrid *G)
{
    return G && AccessibleTitleRows(G) == 0 ? int(toldColumnTitles(G).size()) : 0;
}

QString titleText(TCustomGrid *G, bool Column, int Index)
{
    const int titles = Column ? AccessibleTitleRows(G) : AccessibleTitleCols(G);
    if (Column && titles == 0)
        return Index < toldTitleCount(G) ? toldColumnTitles(G).at(Index) : QString();
    QStringList parts;
    for (int k = 0; k < titles; ++k)
        if (const QString t = Column ? G->AccessibleCellText(Index, k) : G->AccessibleCellText(k, Index); !t.isEmpty())
            parts.append(t);
    return parts.join(QStringLiteral(", "));
}

// The grid's table interface; nil while no reader listens.
TGridAccessible *readTable(const TCustomGrid *G)
{
    QWidget *w = ReaderListens() && G ? G->Widget() : nullptr;
    return w ? dynamic_cast<TGridAccessible *>(QAccessible::queryAccessibleInterface(w)) : nullptr;
}

void tellFocus(const TCustomGrid *G)
{
    QWidget *w = G ? G->Widget() : nullptr;
    if (!ReaderListens() || !w || !w->hasFocus())
        return;
    if (const TGridAccessible *table = readTable(G))
        table->Landed(G->Col(), G->Row());
    QAccessibleEvent focus(w, QAccessible::Focus);
    // The cell's index among the table's children.
    focus.setChild(G->Row() * G->ColCount() + G->Col());
    TellReader(&focus);
}

} // namespace

void SetAccessibleTitles(TCustomGrid *Grid, int Cols, int Rows)
{
    if (QWidget *w = Grid ? Grid->Widget() : nullptr) {
        w->setProperty(kTitleCols, Cols);
        w->setProperty(kTitleRows, Rows);
    }
}

void SetAccessibleColumnTitles(TCustomGrid *Grid, const QStringList &Titles)
{
    QWidget *w = Grid ? Grid->Widget() : nullptr;
    if (!w || toldColumnTitles(Grid) == Titles)
        return;
    w->setProperty(kColumnTitles, Titles);
    if (const TGridAccessible *table = readTable(Grid))
        table->columnTitlesRenamed();
}

int AccessibleTitleCols(const TCustomGrid *Grid)
{
    return Grid ? toldTitles(Grid, kTitleCols, Grid->FixedCols(), Grid->ColCount()) : 0;
}

int AccessibleTitleRows(const TCustomGrid *Grid)
{
    return Grid ? toldTitles(Grid, kTitleRows, Grid->FixedRows(), Grid->RowCount()) : 0;
}

void TCustomGrid::installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(GridAccessibleFactory);
        return true;
    }();
    (void)installed;
}

QString TCustomGrid::AccessibleCellText(int, int)
{
    return QString();
}

QString TCustomGrid::AccessibleTableName() const
{
    if (QWidget *w = Widget(); w && !w->accessibleName().isEmpty())
        return w->accessibleName();
    for (const TWinControl *c = Parent(); c; c = c->Parent()) {
        if (dynamic_cast<const TCustomGroupBox *>(c) || dynamic_cast<const TTabSheet *>(c) ||
            dynamic_cast<const TCustomForm *>(c)) {
            const QString caption = StripHotkey(c->Caption()).trimmed();
            if (!caption.isEmpty())
                return caption;
        }
    }
    return QString();
}

QString TCustomGrid::AccessibleCellName(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return QString();
    QStringList parts;
    for (const QString &title : {AccessibleCellText(0, ARow), AccessibleCellText(ACol, 0)})
        if (!title.isEmpty())
            parts.append(title);
    return parts.join(QStringLiteral(", "));
}

void TCustomGrid::accessibleFocusCurrent()
{
    tellFocus(this);
}

void TCustomGrid::accessibleFocusEntered()
{
    QWidget *w = Widget();
    if (!ReaderListens() || !w)
        return;
    if (const TGridAccessible *table = readTable(this))
        table->retellName();
    // Qt reports the window's own focus after its focus-in event. A new table still to be told
    // tells the focus after itself.
    QTimer::singleShot(0, w, [w] {
        TCustomGrid *g = OfWidget(w);
        const TGridAccessible *table = g ? readTable(g) : nullptr;
        if (g && !(table && table->ResetPending()))
            g->accessibleFocusCurrent();
    });
}

void TCustomGrid::accessibleCurrentMoved(const TGridCoord &Old)
{
    if (!(Old == current_))
        accessibleFocusCurrent();
}

void TCustomGrid::accessibleTableChanged()
{
    if (const TGridAccessible *table = readTable(this))
        table->reshaped();
}

bool TCustomGrid::accessibleHearsTexts() const
{
    return accessibleWholeTurn_ != readerTurn && ReaderListens();
}

void TCustomGrid::accessibleTextsChanged(int ACol, int ARow1, int ARow2)
{
    if (!accessibleHearsTexts())
        return;
    const int col = ACol < 0 ? -1 : AccessibleColumnOf(ACol);
    if (ACol >= 0 && col < 0)
        return;
    if (const TGridAccessible *table = readTable(this); table && table->cellsChanged(col, ARow1, ARow2))
        accessibleWholeTurn_ = readerTurn;
}
