#pragma once
// The plain grids: TCustomGrid (geometry, selection, scrolling, sizing and moving, painting
// through DrawCell, in-place editing), TDrawGrid (events), TStringGrid (texts and objects).
// The grid's widget is a QAbstractScrollArea; its viewport is the client area.
#include "framework/controls/Controls.h"
#include "framework/grids/CellStore.h"
#include "framework/rtl/Strings.h"
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class TCustomGrid;

TARVIX_DECLARE_EXCEPTION(EInvalidGridOperation, Exception)

enum TGridOption {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
    goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
    goAlwaysShowEditor, goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord
{
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord &o) const = default;
};

// Columns Left..Right and rows Top..Bottom, both inclusive.
struct TGridRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    TGridCoord TopLeft() const { return {Left, Top}; }
    TGridCoord BottomRight() const { return {Right, Bottom}; }
    bool operator==(const TGridRect &o) const = default;
};

inline TGridRect GridRect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }

using TSelectCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool &CanSelect)>;
using TDrawCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TGetEditEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)>;
using TSetEditEvent = std::function<void(TObject *Sender, int ACol, int ARow, const QString &Value)>;
using TMovedEvent = std::function<void(TObject *Sender, int FromIndex, int ToIndex)>;

// A grid scroll bar as the platform describes it: range Min .. Max with a page of Page, so that the
// thumb goes from Min to Max - Page + 1; TrackPos is where a dragged thumb is now.
struct TGridScrollInfo
{
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
    int TrackPos = 0;
};

// The text editor the grid lays over the current cell. Single-line by default; in multi-line
// mode the text keeps its line breaks (CR LF, counted as two characters in positions and in
// the length limit, as the grid's cells hold them), Enter still ends the edit and Ctrl+Enter
// breaks the line. An edit mask or the password mode always edit a single line.
class TInplaceEdit : public TWinControl
{
public:
    explicit TInplaceEdit(TComponent *AOwner);
    ~TInplaceEdit() override;

    // The grid the editor serves; nil once that grid is gone.
    TCustomGrid *Grid() const { return gridWidget_ ? grid_ : nullptr; }

    QString Text() const;
    void SetText(const QString &v);
    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const;
    void SetSelLength(int v);
    // SetSelStart(Start) and then SetSelLength(Length), with the editor's caret moved once.
    void SetSelection(int Start, int Length);
    QString SelText() const;
    // Replaces the selection as typing would: read-only and the length limit apply.
    void SetSelText(const QString &v);
    void SelectAll();
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // A Delphi edit mask ("!999;1;_" and the like); empty means none.
    const QString &EditMask() const { return editMask_; }
    void SetEditMask(const QString &v);
    bool PasswordMode() const { return passwordMode_; }
    void SetPasswordMode(bool v);
    // The character a password shows in place of each of its own (as EM_SETPASSWORDCHAR sets it).
    QChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool v);
    // Long lines wrap at the editor's width, without horizontal scrolling (multi-line only).
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    // Whether the editor shows several lines now: multi-line, and neither a mask nor a password.
    bool IsMultiLine() const;

    // Lines as shown, wrapped lines counted: the number, the line of a character position,
    // and the character position nearest a client point (-1 outside the text area).
    int LineCount() const;
    int LineFromChar(int CharIndex) const;
    int CharFromPos(TPoint P) const;
    // The client point of a character's top-left corner (the end of the text for an index past it).
    TPoint PosFromChar(int CharIndex) const;
    // The text's margins inside the editor, as EM_SETRECTNP sets them (EM_GETRECT reads them).
    TRect FormatRect() const;

    // These go through WM_CUT, WM_COPY, WM_PASTE and WM_UNDO, as the editing keys do, so that
    // a derived editor sees every clipboard action in one place.
    void CutToClipboard() { Perform(WM_CUT); }
    void CopyToClipboard() { Perform(WM_COPY); }
    void PasteFromClipboard() { Perform(WM_PASTE); }
    void Undo() { Perform(WM_UNDO); }

    // Moves the editor over its grid's current cell, or hides it while that cell is out of view.
    virtual void UpdateLoc(const TRect &Loc);
    // Reloads the text from the grid.
    virtual void UpdateContents();

    void WndProc(TMessage &Message) override;
    void DefaultHandler(TMessage &Message) override;

protected:
    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    LRESULT GetDlgCode() const override;
    int ColorRole() const override;
    void ApplyText(const QString &v) override { SetText(v); }
    QString GetText() const override { return Text(); }
    // After every change of the text, by typing or by code.
    virtual void Change() {}
    // UpdateContents with a step run after the grid gave the text and before it goes in: a new
    // font or alignment lays the text in the editor out again, the text that goes in once.
    void LoadContents(const std::function<void()> &Look);

private:
    friend class TCustomGrid;
    QWidget *makeWidget();
    void replaceDocumentText(const QString &v);
    // A closed editor keeps no text (nor its layout) until it opens again, when the cell's text
    // is loaded anew. Quiet: it is no change, and a reopening compares with the text last reported.
    void releaseText();
    void configure();
    void attachGrid(TCustomGrid *AGrid);
    void applyFormatRect();
    void rebuildIfNeeded();
    void applyAlignment();
    void textChanged();
    // Inserts s (line breaks as '\n') in place of the selection, cut to the room left.
    void insertTyped(QString s);
    int roomLeft() const;
    int toTextPos(int docPos) const;
    int toDocPos(int textPos) const;
    // The same on the document's plain text, for a caller that converts several positions.
    static int toTextPos(const QString &Doc, int DocPos);
    static int toDocPos(const QString &Doc, int TextPos);

    TCustomGrid *grid_ = nullptr;
    QLineEdit *line_ = nullptr;
    QPlainTextEdit *memo_ = nullptr;
    bool modified_ = false;
    bool loading_ = false;
    int maxLength_ = 0;
    bool readOnly_ = false;
    QString editMask_;
    bool passwordMode_ = false;
    QChar passwordChar_{u'*'};
    TAlignment alignment_ = taLeftJustify;
    bool multiLine_ = false;
    bool wordWrap_ = false;
    bool hasFormatRect_ = false;
    TRect formatRect_;
    // The text as last reported.
    QString lastText_;
    // The grid's widget goes in the grid's own destructor, before the grid's owned components:
    // an editor outliving its grid (or freed with it) finds it gone.
    QPointer<QWidget> gridWidget_;
};

// The Qt input mask of a Delphi edit mask ("mask;save literals;blank").
QString EditMaskToInputMask(const QString &DelphiMask);

class TCustomGrid : public TCustomControl
{
public:
    explicit TCustomGrid(TComponent *AOwner);
    ~TCustomGrid() override;

    QWidget *ClientWidget() const override;

    // Dimensions
    virtual int ColCount() const { return colCount_; }
    virtual void SetColCount(int Value);
    virtual int RowCount() const { return rowCount_; }
    virtual void SetRowCount(int Value);
    virtual int FixedCols() const { return fixedCols_; }
    virtual void SetFixedCols(int Value);
    virtual int FixedRows() const { return fixedRows_; }
    virtual void SetFixedRows(int Value);
    virtual int DefaultColWidth() const { return defaultColWidth_; }
    virtual void SetDefaultColWidth(int Value);
    virtual int DefaultRowHeight() const { return defaultRowHeight_; }
    virtual void SetDefaultRowHeight(int Value);
    virtual int ColWidths(int Index) const;
    virtual void SetColWidths(int Index, int Value);
    // Columns First, First + 1, ... take Widths as SetColWidths gives them one at a time; where
    // that ends the same way (SizesSettleOnce), what the widths change is worked out once.
    void SetColWidthsFrom(int First, const std::vector<int> &Widths);
    void SetRowHeightsFrom(int First, const std::vector<int> &Heights);
    // Counts, fixed counts and sizes changed between BeginLayout and the matching EndLayout work
    // out the scroll range once, at the end, where that ends as after each change
    // (LayoutSettlesOnce); elsewhere each change settles at once as before. TGridLayout pairs them.
    void BeginLayout() { ++layoutDepth_; }
    void EndLayout();
    virtual int RowHeights(int Index) const;
    virtual void SetRowHeights(int Index, int Value);
    virtual int GridLineWidth() const { return gridLineWidth_; }
    virtual void SetGridLineWidth(int Value);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor Value);
    bool DefaultDrawing() const { return defaultDrawing_; }
    virtual void SetDefaultDrawing(bool Value);
    // Total width and height of all columns and rows with their lines.
    int GridWidth() const;
    int GridHeight() const;

    // Current cell and selection
    virtual int Col() const { return current_.X; }
    virtual void SetCol(int Value);
    virtual int Row() const { return current_.Y; }
    virtual void SetRow(int Value);
    virtual TGridRect Selection() const;
    virtual void SetSelection(const TGridRect &Value);
    // Selects Value, which holds the current cell, leaving the current cell where it is (select
    // all, as a spreadsheet does); the next move of the current cell or of the selection ends it.
    void SelectAround(const TGridRect &Value);
    TGridOptions Options() const { return options_; }
    virtual void SetOptions(const TGridOptions &Value);
    // Moves the current cell (through SelectCell); MoveAnchor collapses the selection onto it,
    // Show scrolls it into view.
    virtual void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
    // The cell becomes current and the only selected one.
    void FocusCell(int ACol, int ARow, bool MoveAnchor);

    // Scrolling and geometry
    virtual int TopRow() const { return topLeft_.Y; }
    virtual void SetTopRow(int Value);
    virtual int LeftCol() const { return topLeft_.X; }
    virtual void SetLeftCol(int Value);
    virtual int VisibleRowCount() const;
    virtual int VisibleColCount() const;
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    // Shows or hides one scroll bar whatever the content needs, and enables or disables it;
    // ReleaseScrollBar gives it back to the automatic choice.
    void ForceScrollBar(bool Vertical, bool Show, bool Enabled);
    void ReleaseScrollBar(bool Vertical);
    bool ScrollBarShown(bool Vertical) const;
    // The bar's state. Without a custom range a bar runs over the scrollable rows (columns) and its
    // positions are the top row (left column); SetScrollInfo gives the bar a range of its own
    // (kept until the grid takes it back with SetCustomScrollRange(false)), whose positions
    // 0 .. 127 map onto the scrollable rows as the scroll messages read them.
    TGridScrollInfo GetScrollInfo(bool Vertical) const;
    void SetScrollInfo(bool Vertical, const TGridScrollInfo &Info);
    bool CustomScrollRange(bool Vertical) const { return customRange_[Vertical ? 1 : 0]; }
    void SetCustomScrollRange(bool Vertical, bool Value);
    // The top row (left column) a thumb position of the bar stands for.
    int ScrollPosToIndex(bool Vertical, int Pos) const;
    // The bar widget, for tests and for placing hints beside it.
    QWidget *ScrollBarWidget(bool Vertical) const;
    // WM_HSCROLL and WM_VSCROLL move the top-left cell; the bars send them as they are used.
    void WndProc(TMessage &Message) override;
    // The client rectangle of a cell, cut at the client area; empty when the cell is out of view.
    virtual TRect CellRect(int ACol, int ARow) const;
    TGridCoord MouseCoord(int X, int Y) const;
    void MouseToCell(int X, int Y, int &ACol, int &ARow) const;
    TGridState GridState() const { return FGridState; }

    // Structure
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    virtual void DeleteColumn(int ACol);
    virtual void DeleteRow(int ARow);

    // In-place editing
    TInplaceEdit *InplaceEditor() const { return FInplaceEdit; }
    bool EditorMode() const { return editorMode_; }
    virtual void SetEditorMode(bool Value);
    virtual void ShowEditor();
    virtual void HideEditor();
    virtual void InvalidateEditor();

    // Repaint requests
    void InvalidateCell(int ACol, int ARow);
    // Whether an invalidation marks nothing now: a hidden grid is painted whole when shown, a
    // locked one when its redraw is switched on.
    bool InvalidatesNothing() const;
    void InvalidateCol(int ACol);
    void InvalidateRow(int ARow);
    void InvalidateGrid() { Invalidate(); }
    void InvalidateRect(const TGridRect &ARect);
    // Repaints what looks different with the focus: the selection with the current cell. Called
    // as the grid's window gains or loses the focus.
    virtual void InvalidateFocusLook();

    // Shows a cursor over the grid at once, as the platform's SetCursor does; Cursor keeps its
    // value and the next mouse move shows it again.
    void ShowCursorNow(TCursor v);
    TCursor ShownCursor() const { return shownCursor_; }

    // The grid's frame. The scroll area has no frame of its own, so once asked for, an overlay
    // the size of the whole grid (bars included), above everything in it and transparent to the
    // mouse, sends WM_NCPAINT whenever it paints; WindowCanvas draws on it in control
    // coordinates while that message is handled and draws nothing otherwise.
    void SetFramePainting(bool Value);
    bool FramePainting() const { return !frameOverlay_.isNull(); }
    TCanvas *WindowCanvas() const { return windowCanvas_.get(); }
    // Repaints the frame (as WM_NCPAINT would be sent after a frame change).
    void InvalidateFrame();

    // Grows with every change of the counts, sizes or cells (texts, objects, their order), so
    // that a holder of a copy can tell whether the copy is still the grid's.
    uint64_t ContentStamp() const { return contentStamp_; }
    void NoteContentChange() { ++contentStamp_; }

    // What a screen reader reads (framework/grids/GridAccessible.cpp): the grid is a table of its
    // shown columns and rows, the fixed ones its headers, the current cell its focused cell.
    // The text of a shown cell as the user reads it; a grid keeping other text than it shows answers
    // with what it shows.
    virtual QString AccessibleCellText(int ACol, int ARow);
    // The widget's accessible name when one was given, else the caption of the group box, page or
    // window holding the grid.
    QString AccessibleTableName() const;
    // "<row title>, <column title>": column 0's text in the cell's row and row 0's in its column.
    QString AccessibleCellName(int ACol, int ARow);
    // The grid whose window W is; nil for any other widget, and once the grid is gone.
    static TCustomGrid *OfWidget(const QObject *W);

protected:
    // The table column a reader finds the stored column ACol's cells in; -1 when it is not shown.
    virtual int AccessibleColumnOf(int ACol) const { return ACol; }
    // Tells an active screen reader the new texts of the cells it has heard in rows ARow1..ARow2 of
    // the stored column ACol (of every column when ACol < 0): a reader keeps the name it heard until
    // told otherwise. A cell it never asked for costs nothing, so a fill of millions of rows tells
    // only the few the reader knows.
    void accessibleTextsChanged(int ACol, int ARow1, int ARow2);
    // Whether a change of a cell's text is to be told: a reader listens, and the changes made
    // before the program next waits for input are not told as a new table already.
    bool accessibleHearsTexts() const;
    // Hooks a derived grid overrides.
    virtual void SizeChanged(int OldColCount, int OldRowCount) {}
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    // Whether one ColWidthsChanged (RowHeightsChanged) after several sizes leaves the grid as one
    // after each would:
    // so from the fixed cells, where the scroll range's clamp of the top-left cell cannot move it.
    // A grid whose reaction to a change reads the sizes, or that sets a width otherwise, says no.
    virtual bool SizesSettleOnce() const;
    // The same for the scroll range of a layout batch: while the top-left cell stays at the fixed
    // cells nothing but the bars depends on it, so a grid whose reactions to a change read no bar
    // or client size says yes.
    virtual bool LayoutSettlesOnce() const { return SizesSettleOnce(); }
    virtual void TopLeftChanged();
    virtual bool SelectCell(int ACol, int ARow) { return true; }
    virtual void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) = 0;
    // Where the drawing of the cell at ARect may reach: ARect itself when it stays inside. A
    // neighbour of the repainted area is painted again only when its reach crosses into the area;
    // by default it always is, since a cell's drawing may reach into its neighbours.
    virtual TRect CellPaintReach(int ACol, int ARow, const TRect &ARect, TGridDrawState AState);
    virtual void ColumnMoved(int FromIndex, int ToIndex) {}
    virtual void RowMoved(int FromIndex, int ToIndex) {}
    virtual void CalcSizingState(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs);
    virtual QString GetEditText(int ACol, int ARow) { return QString(); }
    virtual void SetEditText(int ACol, int ARow, const QString &Value) {}
    virtual QString GetEditMask(int ACol, int ARow) { return QString(); }
    virtual int GetEditLimit() { return 0; }
    virtual bool CanEditShow();
    virtual bool CanEditModify() { return true; }
    virtual bool CanEditAcceptKey(QChar Key) { return true; }
    virtual TInplaceEdit *CreateEditor();
    // Fired after the current cell or the selection changed.
    virtual void SelectionMoved(const TGridRect &OldSel);

    void Paint() override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    // A character typed while the open editor's cell is scrolled out of view: brings the cell back
    // and gives the editor the key. False when the editor is in view or closed.
    bool TypeIntoHiddenEditor(QChar Key);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void Resize() override;
    LRESULT GetDlgCode() const override;
    virtual void WMScroll(TMessage &Message, bool Vertical);
    // The line shown while a column (Vertical) or row border is dragged, at Pos, drawn on Canvas
    // at the end of Paint.
    virtual void PaintSizingLine(bool Vertical, int Pos);
    // What Paint must draw, in client coordinates: the canvas's clipping and, in a paint event of
    // the grid's window, the event's rectangle.
    TRect PaintedArea();

    // Top-left cell of the scrollable part when the last row and column are shown whole.
    TGridCoord MaxTopLeft() const;
    // Scrolls the least needed so that the cell shows.
    void ClampInView(int ACol, int ARow);
    void UpdateScrollRange();
    void UpdateEdit();
    // Puts the current cell and the selection's anchor where a move of columns or rows has taken
    // them, without selecting anew: no SelectCell, no scrolling, no events.
    void PlaceCurrent(const TGridCoord &Current, const TGridCoord &Anchor);

    TGridState FGridState = gsNormal;
    TInplaceEdit *FInplaceEdit = nullptr;
    TGridCoord FAnchor;

private:
    friend class TInplaceEdit;
    void init();
    void changeSize(int NewColCount, int NewRowCount);
    int colLine(int c) const;
    int rowLine(int r) const;
    // Left edge of column c in client coordinates when it is on screen, or -1.
    int colLeft(int c) const;
    int rowTop(int r) const;
    int fixedWidth() const;
    int fixedHeight() const;
    void moveTopLeft(int ALeft, int ATop);
    void updateBarPolicies();
    void syncScrollBars();
    // The bars' ranges, pages and positions, with the policies decided and MaxTopLeft() given.
    void syncBarValues(const TGridCoord &Max);
    void moveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
    void showEditorChar(QChar Ch);
    // Writes the editor's text into the cell it was opened on.
    void commitEdit();
    // Closes the editor; Write says whether its text goes into the cell.
    void closeEditor(bool Write);
    // The grid is the focus widget of a window whose activation is still to come (a click that
    // activates a window reaches the grid first): the focus is the grid's once it comes.
    bool awaitsFocus() const;

    int colCount_ = 5, rowCount_ = 5;
    int fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    std::vector<int> colWidths_, rowHeights_;
    uint64_t contentStamp_ = 0;
    TColor fixedColor_ = clBtnFace;
    bool defaultDrawing_ = true;
    TCursor shownCursor_ = crDefault;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TScrollStyle scrollBars_ = ssBoth;
    // -1: as the content needs; 0 hidden; 1 shown.
    int forcedBar_[2] = {-1, -1};
    TGridCoord current_{1, 1};
    // A selection that is no rectangle between the anchor and the current cell (SelectAround).
    std::optional<TGridRect> around_;
    TGridCoord topLeft_{1, 1};
    bool editorMode_ = false;
    TGridCoord editCell_{-1, -1};
    bool clickedCurrent_ = false;
    bool syncingBars_ = false;
    int layoutDepth_ = 0;
    bool layoutPending_ = false;
    bool customRange_[2] = {false, false};
    bool inBarAction_ = false;
    void barAction(bool Vertical, int Action);
    // Sizing and moving in progress.
    int sizingIndex_ = -1, sizingPos_ = 0, sizingOfs_ = 0;
    int moveIndex_ = -1, movePos_ = -1;
    QPointer<QWidget> frameOverlay_;
    std::unique_ptr<TCanvas> windowCanvas_;
    friend class TGridFrameOverlay;
    friend class TGridScrollArea;
    // Tell an active screen reader that the current cell moved, or that the table changed shape;
    // nothing is done while none listens.
    void accessibleCurrentMoved(const TGridCoord &Old);
    void accessibleFocusCurrent();
    // As the grid's window takes the focus: the cell is told after the window, so that a reader
    // speaks the cell last.
    void accessibleFocusEntered();
    void accessibleTableChanged();
    // The readers' turn whose changes this grid's reader hears as a new table.
    uint64_t accessibleWholeTurn_ = 0;
    // Lets Qt ask a grid's window for its table interface; once per process.
    static void installAccessibleFactory();
};

// One layout batch of a grid for a scope, ended on every way out.
class TGridLayout
{
public:
    explicit TGridLayout(TCustomGrid &G) : Grid(G) { Grid.BeginLayout(); }
    ~TGridLayout() { Grid.EndLayout(); }
    TGridLayout(const TGridLayout &) = delete;
    TGridLayout &operator=(const TGridLayout &) = delete;

private:
    TCustomGrid &Grid;
};

class TDrawGrid : public TCustomGrid
{
public:
    explicit TDrawGrid(TComponent *AOwner);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TGetEditEvent OnGetEditMask;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TNotifyEvent OnTopLeftChanged;

protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    QString GetEditText(int ACol, int ARow) override;
    QString GetEditMask(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void TopLeftChanged() override;
};

class TStringGrid;

// A row or a column of a string grid seen as a string list; writes go to the grid's cells.
class TStringGridStrings : public TStrings
{
public:
    TStringGridStrings(TStringGrid *AGrid, bool AIsRow, int AIndex) : grid_(AGrid), isRow_(AIsRow), index_(AIndex) {}
    QString Get(int Index) const override;
    int GetCount() const override;
    TObject *GetObject(int Index) const override;
    void Put(int Index, const QString &S) override;
    void PutObject(int Index, TObject *AObject) override;
    void Insert(int Index, const QString &S) override;
    void Delete(int Index) override;
    void Clear() override;
    int Add(const QString &S) override;
    int AddObject(const QString &S, TObject *AObject) override;
    void Assign(TPersistent *Source) override;

private:
    TGridCoord cell(int Index) const;
    TStringGrid *grid_;
    bool isRow_;
    int index_;
};

class TStringGrid : public TDrawGrid
{
public:
    explicit TStringGrid(TComponent *AOwner);
    ~TStringGrid() override;

    virtual QString Cells(int ACol, int ARow) const;
    virtual void SetCells(int ACol, int ARow, const QString &Value);
    // The grid never frees the objects.
    virtual TObject *Objects(int ACol, int ARow) const;
    virtual void SetObjects(int ACol, int ARow, TObject *Value);
    TStrings *Rows(int Index);
    void SetRows(int Index, TStrings *Value) { Rows(Index)->Assign(Value); }
    TStrings *Cols(int Index);
    void SetCols(int Index, TStrings *Value) { Cols(Index)->Assign(Value); }

    // Row ARow's cells take Texts from column 0 on, moved in, and texts the row held beyond them
    // go; its objects stay. The cells' own texts, as TStringGrid::SetCells writes them, without
    // a look-up or an allocation per cell: for filling a large table row by row.
    void SetRowTexts(int ARow, std::vector<QString> Texts);
    // Moves every stored cell of row FromRow (texts and objects, beyond the counts too) into
    // row ToRow, whose cells it replaces, and leaves FromRow empty. Nothing is freed.
    void MoveCellRow(int FromRow, int ToRow);
    // Rows ARow1 and ARow2 trade all their stored cells (texts and objects, beyond the counts
    // too). One pointer per row moves, whatever the rows hold; nothing is freed.
    void SwapCellRows(int ARow1, int ARow2);
    // Rows First .. First + Order.size() - 1 take the stored cells the rows First + Order[i]
    // held before, as sorting rearranges a block of rows: one pointer per row moves. Order must
    // be a permutation of 0 .. Order.size() - 1 (EInvalidGridOperation otherwise, with nothing
    // moved). Nothing is freed.
    void PermuteCellRows(int First, const std::vector<int> &Order);
    // The stored texts of a row for a walk along it (see TGridCellStore::RowTexts): the texts
    // Cells gives, without a look-up or a copy per cell. Valid until a cell is next written.
    TGridCellStore::TRowTexts StoredRowTexts(int ARow) const { return store_.RowTexts(ARow); }
    // Cells with a text or an object, inside the counts or not.
    size_t StoredCellCount() const;
    // Column and row counts that reach every stored cell, inside the counts or not.
    TGridCoord StoredCellExtent() const;
    // The cells with a text or an object in columns ACol1..ACol2 and rows ARow1..ARow2, row by
    // row, columns ascending: a walk over what the grid holds, however far apart.
    std::vector<TGridCoord> StoredCellsIn(int ACol1, int ARow1, int ACol2, int ARow2) const;
    // Calls Visit for each stored object in columns ACol1..ACol2 and rows ARow1..ARow2,
    // row by row; Visit must not write to the grid.
    void VisitStoredObjects(int ACol1, int ARow1, int ACol2, int ARow2,
                            const std::function<void(int ACol, int ARow, TObject *Object)> &Visit) const;

    // Column moves between these two (they nest) only note where each column goes, and the
    // stored cells follow in one pass per row at the last EndColumnMoves; nothing may read or
    // write cells in between. A grid with an OnColumnMoved handler moves its cells at once, so
    // the handler sees them in place.
    void BeginColumnMoves() { ++deferColMoves_; }
    void EndColumnMoves();

    QString AccessibleCellText(int ACol, int ARow) override { return Cells(ACol, ARow); }

protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;

private:
    void applyColumnMoves();

    int editUpdate_ = 0;
    int deferColMoves_ = 0;
    // Entry i: the column whose cells go to column i once the deferred moves are applied.
    std::vector<int> pendingCols_;
    TGridCellStore store_;
    std::map<int, std::unique_ptr<TStringGridStrings>> rows_, cols_;
};
