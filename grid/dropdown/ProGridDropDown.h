#pragma once
// The grid drop-down: a drop-down edit whose pop-up holds a whole string grid (sorting, filtering,
// bands, search footer, hover rows, cell editing), filled from the picker's items and columns or
// by the program itself. Typing finds the first row that starts with the text (lookup) or keeps
// only the rows that contain it (narrow-down). The grid's events come back out of the picker as
// its OnGrid... events, each through a virtual operation.
//
// The embedded grid and the column and item classes it reads live in ProGridDropDownUnit, beside
// the multi-column picker's classes of the same names.
#include "editors/ProDropDown.h"
#include "editors/ProDropDownColumns.h"
#include "grid/core/base/ProGrid.h"

#include "framework/controls/Controls.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class TCustomProGridDropDown;

namespace ProGridDropDownUnit
{
// The columns and items are the multi-column list's; only the item collection is the grid
// drop-down's own.
using ProMultiColumnDropDown::ctImage;
using ProMultiColumnDropDown::ctText;
using ProMultiColumnDropDown::TColumnType;
using ProMultiColumnDropDown::TDrawCellEvent;
using ProMultiColumnDropDown::TDropDownColumn;
using ProMultiColumnDropDown::TDropDownColumns;
using ProMultiColumnDropDown::TDropDownItem;
using ProMultiColumnDropDown::TGetCellPropEvent;
using ProMultiColumnDropDown::TGetCellTextEvent;

// The grid drop-down's items: their class comes from GetItemClass, so that a descendant collection
// can hold descendant items.
class TDropDownItems : public ProMultiColumnDropDown::TDropDownItems
{
public:
    using TItemClass = std::function<TDropDownItem *(TCollection *)>;
    explicit TDropDownItems(TPersistent *AOwner) : ProMultiColumnDropDown::TDropDownItems(AOwner) {}

    virtual TItemClass GetItemClass() const
    {
        return [](TCollection *Collection) { return new TDropDownItem(Collection); };
    }

protected:
    TDropDownItem *CreateItem() override { return GetItemClass()(this); }
};

// The string grid in the pop-up. Before every opening the picker's settings are copied in
// (LoadFromDropDown) and, in the items mode, the items are copied into the cells (FillFromItems);
// column 0 of every data row keeps the number of the item it came from as its object, so that the
// grid may sort, filter and edit its rows and each row still knows its item.
class TProColGrid : public TProStringGrid
{
public:
    explicit TProColGrid(TComponent *AOwner);
    ~TProColGrid() override;

    void SetDropDown(TCustomProGridDropDown *Picker) { FProDropDown = Picker; }
    TCustomProGridDropDown *ProDropDown() const { return FProDropDown; }
    // Rows and cells from the picker's items: the header texts in row 0 (object -1), item i in
    // row i + 1 (object of column 0: i). Nothing without a picker.
    void FillFromItems();
    // The picker's columns, widths, colours, fonts, hover rows and sizing options; the column count
    // only grows here.
    void LoadFromDropDown(TCustomProGridDropDown *Picker);
    // Borders and columns, and a vertical scroll bar unless every data row shows.
    int TotalColumnWidth();
    void AutoSizeDropDownColumns();
    void AutoSizeDropDownColumn(int Index);
    void AutoSizeWordwrapRows();

    TDropDownColumns *Columns() const { return FColumns.get(); }
    void SetColumns(TDropDownColumns *v) { FColumns->Assign(v); }
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor v) { FHeaderColor = v; }
    TColor HeaderColorTo() const { return FHeaderColorTo; }
    void SetHeaderColorTo(TColor v) { FHeaderColorTo = v; }
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor v) { FLineColor = v; }
    TColor FixedLineColor() const { return FFixedLineColor; }
    void SetFixedLineColor(TColor v) { FFixedLineColor = v; }
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *v);
    int HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int v) { FHeaderHeight = v; }
    TFont *HeaderFont() const { return FHeaderFont.get(); }
    void SetHeaderFont(TFont *v) { FHeaderFont->Assign(v); }
    // The width of the lines the list draws itself; the string grid's own lines go to 0 with it.
    int ColGridLineWidth() const { return FGridLineWidth; }
    void SetColGridLineWidth(int v);

    // The row current when the last button went down.
    int OldRow() const { return FOldRow; }
    // True while a wheel turn is being handled.
    bool MouseWheelSelection() const { return FMouseWheelSelection; }
    // The last row change came from a key or a click (not from the wheel).
    bool ConfirmSelection() const { return FConfirmSelection; }
    void SetConfirmSelection(bool v) { FConfirmSelection = v; }

    // A wheel turn is no choice: the row it moves to is not taken (see the wheel overrides).
    void WndProc(TMessage &Message) override;

    // Kept for the program; the grid paints as a string grid and never fires them.
    TDrawCellEvent OnDrawCell;
    TGetCellPropEvent OnGetCellProp;
    TGetCellTextEvent OnGetCellText;
    // The user picked a row (Enter, or a left click on a data row that is no check box).
    TNotifyEvent OnSelect;

    virtual void DoSelect();

protected:
    void KeyDown(Word &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void WMKeyDown(TMessage &Message) override;
    void WMChar(TMessage &Message) override;
    LRESULT GetDlgCode() const override;

private:
    // The text of a data row's cell in a column: the item's string in the items mode, else the
    // grid's own cell.
    // The row's item has an image to show in an image column.
    bool itemHasImage(int ARow);
    QString contentText(int ACol, int ARow);
    template <class TStep>
    auto wheelStep(TStep &&Step);

    TCustomProGridDropDown *FProDropDown = nullptr;
    std::unique_ptr<TDropDownColumns> FColumns;
    TColor FHeaderColor = clWhite;
    TColor FHeaderColorTo = 0x808080;
    TColor FLineColor = 0x808080;
    TCustomImageList *FImages = nullptr;
    int FHeaderHeight = 25;
    std::unique_ptr<TFont> FHeaderFont;
    TColor FFixedLineColor = 0x808080;
    int FGridLineWidth = 1;
    int FOldRow = 0;
    bool FMouseWheelSelection = false;
    bool FConfirmSelection = false;
};
} // namespace ProGridDropDownUnit

enum TDropDownStyle { dsDropDown, dsDropDownList };
enum TLookupMethod { lmLookup, lmNarrowDown };
enum TGridSorting { gsNone, gsSingleColumn, gsMultiColumn };

class TCustomProGridDropDown : public TProCustomDropDown
{
public:
    using TDropDownColumns = ProGridDropDownUnit::TDropDownColumns;
    using TDropDownItems = ProGridDropDownUnit::TDropDownItems;
    using TProColGrid = ProGridDropDownUnit::TProColGrid;

    explicit TCustomProGridDropDown(TComponent *AOwner);
    ~TCustomProGridDropDown() override;
    void AfterConstruction() override;

    // The embedded grid; nil until the pop-up exists.
    TProColGrid *GetGrid() const { return FProColGrid; }

    // ---- Data
    bool UseItems() const { return FUseItems; }
    void SetUseItems(bool v) { FUseItems = v; }
    TDropDownItems *Items() const { return FItems.get(); }
    void SetItems(TDropDownItems *v) { FItems->Assign(v); }
    TDropDownColumns *Columns() const { return FColumns.get(); }
    void SetColumns(TDropDownColumns *v) { FColumns->Assign(v); }
    // The chosen item (items mode) or data row - 1 (grid mode); writing sets the text.
    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t Value);
    // The items (items mode) or the grid's data rows.
    int DataRowCount() const;
    int RowCount() const { return FItems->Count(); }
    // The item of a grid row by column 0's object; Row itself without a grid or past its rows.
    int ItemOfRow(int Row);
    // The first data row whose column-0 object is Index; ItemIndex when there is none.
    int RowOfItem(int Index);
    void BeginUpdate() {}
    void EndUpdate() { BuildLookupList(); }
    void BuildLookupList();

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void SelectNextPage();
    void SelectPreviousPage();

    // The first item or data row whose lookup text starts with S (case ignored unless
    // CaseSensitive): its index (items mode) or grid row (grid mode), -1 when none; Found gets its
    // text as written.
    int FindLookupPrefix(const QString &S, QString &Found);
    // A typed character in the lookup: the item index (lmLookup, items mode), the grid row
    // (lmLookup grid mode, lmNarrowDown) or -1.
    int IncrementalLookup(QChar Ch);
    const QString &LookupEntry() const { return FLookupEntry; }

    // ---- Settings
    TDropDownStyle Style() const { return FStyle; }
    void SetStyle(TDropDownStyle v);
    TLookupMethod LookupMethod() const { return FLookupMethod; }
    void SetLookupMethod(TLookupMethod v) { FLookupMethod = v; }
    TGridSorting Sorting() const { return FSorting; }
    void SetSorting(TGridSorting v) { FSorting = v; }
    int32_t LookupColumn() const { return FLookupColumn; }
    void SetLookupColumn(int32_t v) { FLookupColumn = v; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool v) { FCaseSensitive = v; }
    bool ColumnSizing() const { return FColumnSizing; }
    void SetColumnSizing(bool v) { FColumnSizing = v; }
    bool ColumnMoving() const { return FColumnMoving; }
    void SetColumnMoving(bool v) { FColumnMoving = v; }
    bool RowSizing() const { return FRowSizing; }
    void SetRowSizing(bool v) { FRowSizing = v; }
    bool RowMoving() const { return FRowMoving; }
    void SetRowMoving(bool v) { FRowMoving = v; }
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool v) { FRowSelect = v; }
    bool GridEditable() const { return FGridEditable; }
    void SetGridEditable(bool v) { FGridEditable = v; }
    bool AutoShowDropDown() const { return FAutoShowDropDown; }
    void SetAutoShowDropDown(bool v) { FAutoShowDropDown = v; }
    bool DropDownAutoWidth() const { return FDropDownAutoWidth; }
    void SetDropDownAutoWidth(bool v) { FDropDownAutoWidth = v; }
    bool ColumnSizeWithDropDown() const { return FColumnSizeWithDropDown; }
    void SetColumnSizeWithDropDown(bool v) { FColumnSizeWithDropDown = v; }
    int32_t DropDownRowHeight() const { return FDropDownRowHeight; }
    void SetDropDownRowHeight(int32_t v) { FDropDownRowHeight = v; }
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor v) { FHeaderColor = v; }
    TColor HeaderColorTo() const { return FHeaderColorTo; }
    void SetHeaderColorTo(TColor v) { FHeaderColorTo = v; }
    int32_t HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int32_t v) { FHeaderHeight = v; }
    TFont *HeaderFont() const { return FHeaderFont.get(); }
    void SetHeaderFont(TFont *v) { FHeaderFont->Assign(v); }
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor v) { FLineColor = v; }
    TColor FixedLineColor() const { return FFixedLineColor; }
    void SetFixedLineColor(TColor v) { FFixedLineColor = v; }
    TColor SelectionTextColor() const { return FSelectionTextColor; }
    void SetSelectionTextColor(TColor v) { FSelectionTextColor = v; }
    bool HoverRow() const { return FHoverRow; }
    void SetHoverRow(bool v) { FHoverRow = v; }
    TColor HoverRowColor() const { return FHoverRowColor; }
    void SetHoverRowColor(TColor v) { FHoverRowColor = v; }
    TColor HoverRowColorTo() const { return FHoverRowColorTo; }
    void SetHoverRowColorTo(TColor v) { FHoverRowColorTo = v; }
    TCustomImageList *GridImages() const { return FGridImages; }
    void SetGridImages(TCustomImageList *v);
    // The grid's option objects, copied into the grid at every opening.
    TSearchFooter *SearchFooter() const { return FSearchFooter.get(); }
    void SetSearchFooter(TSearchFooter *v) { FSearchFooter->Assign(v); }
    TBands *Bands() const { return FBands.get(); }
    void SetBands(TBands *v) { FBands->Assign(v); }
    TNavigation *Navigation() const { return FNavigation.get(); }
    void SetNavigation(TNavigation *v) { FNavigation->Assign(v); }
    TMouseActions *MouseActions() const { return FMouseActions.get(); }
    void SetMouseActions(TMouseActions *v) { FMouseActions->Assign(v); }
    // Completion compares case-sensitively.
    bool MatchCase() const { return FMatchCase; }
    void SetMatchCase(bool v) { FMatchCase = v; }
    bool MatchStart() const { return FMatchStart; }
    void SetMatchStart(bool v) { FMatchStart = v; }

    using TProCustomDropDown::DropDownColor;
    using TProCustomDropDown::SetDropDownColor;
    using TProCustomDropDown::DropDownHeight;
    using TProCustomDropDown::SetDropDownHeight;
    using TProCustomDropDown::DropDownWidth;
    using TProCustomDropDown::SetDropDownWidth;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::SetEditorEnabled;
    using TProCustomDropDown::Images;
    using TProCustomDropDown::SetImages;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::SetDropDownHeader;
    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::SetDropDownFooter;
    using TProCustomDropDown::SelectionColor;
    using TProCustomDropDown::SetSelectionColor;
    using TProCustomDropDown::SelectionColorTo;
    using TProCustomDropDown::SetSelectionColorTo;
    using TProCustomDropDown::Version;
    using TProCustomDropDown::ReturnIsTab;
    using TProCustomDropDown::SetReturnIsTab;

    void ShowDropDown() override;
    void HideDropDown(bool CancelChanges) override;
    // The window text as it stands, without completion (hides the base's plain write).
    void SetEditText(const QString &Value);
    void SetComponentStyle(TDUZStyle AStyle) override;
    void Loaded() override;
    void Dispatch(TMessage &Message) override;

    // ---- Events
    TNotifyEvent OnSelect;
    decltype(TProStringGrid::OnAnchorClick) OnGridAnchorClick;
    decltype(TProStringGrid::OnAnchorEnter) OnGridAnchorEnter;
    decltype(TProStringGrid::OnAnchorExit) OnGridAnchorExit;
    decltype(TProStringGrid::OnAnchorHint) OnGridAnchorHint;
    decltype(TProStringGrid::OnButtonClick) OnGridButtonClick;
    decltype(TProStringGrid::OnCanSort) OnGridCanSort;
    decltype(TProStringGrid::OnClickSort) OnGridClickSort;
    decltype(TProStringGrid::OnCustomCompare) OnGridCustomCompare;
    decltype(TProStringGrid::OnRawCompare) OnGridRawCompare;
    decltype(TProStringGrid::OnColumnSize) OnGridColumnSize;
    decltype(TProStringGrid::OnColumnSizing) OnGridColumnSizing;
    decltype(TProStringGrid::OnEndColumnSize) OnGridEndColumnSize;
    decltype(TProStringGrid::OnRowSize) OnGridRowSize;
    decltype(TProStringGrid::OnRowSizing) OnGridRowSizing;
    decltype(TProStringGrid::OnEndRowSize) OnGridEndRowSize;
    decltype(TProStringGrid::OnRowMove) OnGridRowMove;
    decltype(TProStringGrid::OnRowMoving) OnGridRowMoving;
    decltype(TProStringGrid::OnRowMoved) OnGridRowMoved;
    decltype(TProStringGrid::OnColumnMove) OnGridColumnMove;
    decltype(TProStringGrid::OnColumnMoving) OnGridColumnMoving;
    decltype(TProStringGrid::OnColumnMoved) OnGridColumnMoved;
    decltype(TProStringGrid::OnCustomCellDraw) OnGridCustomCellDraw;
    decltype(TProStringGrid::OnCustomCellBkgDraw) OnGridCustomCellBkgDraw;
    decltype(TProStringGrid::OnCellBalloon) OnGridCellBalloon;
    decltype(TProStringGrid::OnGetAlignment) OnGridGetAlignment;
    decltype(TProStringGrid::OnGetCellColor) OnGridGetCellColor;
    decltype(TProStringGrid::OnGetCellGradient) OnGridGetCellGradient;
    decltype(TProStringGrid::OnGetFloatFormat) OnGridGetFloatFormat;
    decltype(TProStringGrid::OnGetEditorType) OnGridGetEditorType;
    decltype(TProStringGrid::OnGetEditorProp) OnGridGetEditorProp;
    decltype(TProStringGrid::OnCanEditCell) OnGridCanEditCell;
    decltype(TProStringGrid::OnEllipsClick) OnGridEllipsClick;
    decltype(TProStringGrid::OnGetDisplText) OnGridGetDiplText;
    decltype(TProStringGrid::OnGetFormat) OnGridGetFormat;
    decltype(TProStringGrid::OnGridHint) OnGridHint;
    decltype(TProStringGrid::OnMouseMove) OnGridMouseMove;
    decltype(TProStringGrid::OnMouseDown) OnGridMouseDown;
    decltype(TProStringGrid::OnMouseUp) OnGridMouseUp;
    decltype(TProStringGrid::OnKeyDown) OnGridKeyDown;
    decltype(TProStringGrid::OnKeyUp) OnGridKeyUp;
    decltype(TProStringGrid::OnKeyPress) OnGridKeyPress;
    decltype(TProStringGrid::OnRightClickCell) OnGridRightClickCell;
    decltype(TProStringGrid::OnScrollHint) OnGridScrollHint;
    TNotifyEvent OnGridTopLeftChanged;
    decltype(TProStringGrid::OnSearchEditChange) OnGridSearchEditChange;
    decltype(TProStringGrid::OnSpinClick) OnGridSpinClick;
    decltype(TProStringGrid::OnAutoAddRow) OnGridAutoAddRow;
    decltype(TProStringGrid::OnAutoInsertRow) OnGridInsertRow;
    decltype(TProStringGrid::OnAutoInsertCol) OnGridInsertCol;
    decltype(TProStringGrid::OnAutoDeleteRow) OnGridDeleteRow;
    decltype(TProStringGrid::OnCanAddRow) OnGridCanAddRow;
    decltype(TProStringGrid::OnCanInsertRow) OnGridCanInsertRow;
    decltype(TProStringGrid::OnCanDeleteRow) OnGridCanDeleteRow;
    decltype(TProStringGrid::OnCheckBoxClick) OnGridCheckBoxClick;

protected:
    // The item collection, owned by AOwner.
    virtual TDropDownItems *CreateItems(TPersistent *AOwner);

    // ---- The forwarding operations: each fires its OnGrid... event with the grid's arguments.
    virtual void DoGridAnchorClick(TObject *Sender, int ARow, int ACol, const QString &Anchor, bool &AutoHandle);
    virtual void DoGridAnchorEnter(TObject *Sender, int ARow, int ACol, const QString &Anchor);
    virtual void DoGridAnchorExit(TObject *Sender, int ARow, int ACol, const QString &Anchor);
    virtual void DoGridAnchorHint(TObject *Sender, int ARow, int ACol, QString &Anchor);
    virtual void DoGridButtonClick(TObject *Sender, int ACol, int ARow);
    virtual void DoGridCanSort(TObject *Sender, int ACol, bool &DoSort);
    virtual void DoGridClickSort(TObject *Sender, int ACol);
    virtual void DoGridCustomCompare(TObject *Sender, const QString &str1, const QString &str2, int &Res);
    virtual void DoGridRawCompare(TObject *Sender, int ACol, int Row1, int Row2, int &Res);
    virtual void DoGridColumnSize(TObject *Sender, int ACol, bool &Allow);
    virtual void DoGridColumnSizing(TObject *Sender, int ACol, int ColumnSize);
    virtual void DoGridEndColumnSize(TObject *Sender, int ACol);
    virtual void DoGridRowSize(TObject *Sender, int ARow, bool &Allow);
    virtual void DoGridRowSizing(TObject *Sender, int ARow, int RowSize);
    virtual void DoGridEndRowSize(TObject *Sender, int ARow);
    virtual void DoGridRowMove(TObject *Sender, int ARow, bool &Allow);
    virtual void DoGridRowMoving(TObject *Sender, int ARow, bool &Allow);
    virtual void DoGridRowMoved(TObject *Sender, int FromIndex, int ToIndex);
    virtual void DoGridColumnMove(TObject *Sender, int ACol, bool &Allow);
    virtual void DoGridColumnMoving(TObject *Sender, int ACol, bool &Allow);
    virtual void DoGridColumnMoved(TObject *Sender, int FromIndex, int ToIndex);
    virtual void DoGridCustomCellDraw(TObject *Sender, TCanvas *Canvas, int ACol, int ARow, TGridDrawState AState,
                                      TRect ARect, bool Printing);
    virtual void DoGridCustomCellBkgDraw(TObject *Sender, TCanvas *Canvas, int ACol, int ARow,
                                         TGridDrawState AState, TRect ARect, bool Printing);
    virtual void DoGridCellBalloon(TObject *Sender, int ACol, int ARow, QString &ATitle, QString &AText, int &AIcon);
    virtual void DoGridGetAlignment(TObject *Sender, int ARow, int ACol, TAlignment &HAlign, TVAlignment &VAlign);
    virtual void DoGridGetCellColor(TObject *Sender, int ARow, int ACol, TGridDrawState AState, TBrush *ABrush,
                                    TFont *AFont);
    virtual void DoGridGetCellGradient(TObject *Sender, int ARow, int ACol, TColor &Color, TColor &ColorTo,
                                       TColor &ColorMirror, TColor &ColorMirrorTo, TCellGradientDirection &GD);
    virtual void DoGridGetFloatFormat(TObject *Sender, int ACol, int ARow, bool &IsFloat, QString &FloatFormat);
    virtual void DoGridGetEditorType(TObject *Sender, int ACol, int ARow, TEditorType &AEditor);
    virtual void DoGridGetEditorProp(TObject *Sender, int ACol, int ARow, TEditLink *AEditLink);
    virtual void DoGridCanEditCell(TObject *Sender, int ARow, int ACol, bool &CanEdit);
    virtual void DoGridEllipsClick(TObject *Sender, int ACol, int ARow, QString &S);
    virtual void DoGridGetDisplText(TObject *Sender, int ACol, int ARow, QString &Value);
    virtual void DoGridGetFormat(TObject *Sender, int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix);
    virtual void DoGridHint(TObject *Sender, int ARow, int ACol, QString &hintstr);
    virtual void DoGridMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    virtual void DoGridMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoGridMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoGridKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void DoGridKeyUp(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void DoGridKeyPress(TObject *Sender, QChar &Key);
    virtual void DoGridRightClickCell(TObject *Sender, int ARow, int ACol);
    virtual void DoGridScrollHint(TObject *Sender, int Index, QString &Text);
    virtual void DoGridTopLeftChanged(TObject *Sender);
    virtual void DoGridSearchEditChange(TObject *Sender, const QString &Value, bool &DefaultSearch);
    virtual void DoGridSpinClick(TObject *Sender, int ACol, int ARow, int AValue, bool UpDown);
    virtual void DoGridAutoAddRow(TObject *Sender, int ARow);
    virtual void DoGridInsertRow(TObject *Sender, int ARow);
    virtual void DoGridInsertCol(TObject *Sender, int ACol);
    virtual void DoGridDeleteRow(TObject *Sender, int ARow);
    virtual void DoGridCanAddRow(TObject *Sender, bool &CanAdd);
    virtual void DoGridCanInsertRow(TObject *Sender, int ARow, bool &CanInsert);
    virtual void DoGridCanDeleteRow(TObject *Sender, int ARow, bool &CanDelete);

    int32_t GetVersionNr() override { return 0x06000000; }
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void PlaceDropDownControl() override;
    void SizeDropDownForm() override;
    void ControlKeyDown(Word &Key, TShiftState Shift) override;
    void ControlKeyUp(Word &Key, TShiftState Shift) override;
    void ControlKeyPress(QChar &Key) override;
    void DropDownFormResize() override;
    void WheelDownAction() override;
    void WheelUpAction() override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void DoEnter() override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void KeyUp(Word &Key, TShiftState Shift) override;
    void Change() override;

private:
    bool open() const;
    bool gridEditing() const;
    // Points the grid's events at the picker.
    void wireGrid();
    void gridSelectCell(int ARow);
    void gridSelect();
    // The columns stretched (or shrunk) to the pop-up's width.
    void fitColumnsToWidth();
    // The grid row that shows item Index; -1 when none does.
    int shownRowOfItem(int Index);
    void clearNarrowDown();
    // The lookup text of a data row: the grid's cell in the lookup column.
    QString lookupCell(int ARow);
    // The text as the picker writes it (no completion), the part after Typed selected when
    // SelectRest.
    void writeFound(const QString &Value, int Typed, bool SelectRest);
    void writeText(const QString &Value);
    // Makes grid row R current after a typed lookup, scrolled into view.
    void showLookupRow(int R);
    static bool isNavigationKey(Word Key);

    bool FDesignTime = false;
    bool FBalloonInit = false;
    bool FCaseSensitive = false;
    bool FColumnSizing = false;
    bool FColumnMoving = false;
    int32_t FLookupColumn = 0;
    TLookupMethod FLookupMethod = lmLookup;
    TColor FHeaderColorTo = 0x808080;
    TColor FHeaderColor = clWhite;
    TColor FLineColor = 0xF1EDEB;
    bool FUseItems = true;
    std::unique_ptr<TDropDownItems> FItems;
    std::unique_ptr<TDropDownColumns> FColumns;
    int32_t FItemIndex = -1;
    int32_t FHeaderHeight = 25;
    std::unique_ptr<TFont> FHeaderFont;
    TProColGrid *FProColGrid = nullptr;
    TColor FFixedLineColor = 0xD1BBA4;
    int FSelRow = 0;
    bool FWorkMode = true;
    QString FLookupStr;
    QString FOldValue;
    std::unique_ptr<TStringList> FLookupItems;
    bool FMatchCase = false;
    bool FMatchStart = true;
    bool FItemChange = false;
    int32_t FItemIdx = 0;
    int32_t FItemSel = 0;
    bool FRowSelect = true;
    std::unique_ptr<TSearchFooter> FSearchFooter;
    std::unique_ptr<TBands> FBands;
    std::unique_ptr<TNavigation> FNavigation;
    std::unique_ptr<TMouseActions> FMouseActions;
    int32_t FOldItemIndex = -1;
    bool FDropDownAutoWidth = true;
    bool FColumnSizeWithDropDown = true;
    TColor FSelectionTextColor = clBlack;
    int32_t FDropDownRowHeight = 22;
    int32_t FTempItemIndex = 0;
    TDropDownStyle FStyle = dsDropDown;
    QString FLookupEntry;
    bool FHoverRow = false;
    TColor FHoverRowColor = clInfoBk;
    TColor FHoverRowColorTo = clNone;
    TGridSorting FSorting = gsNone;
    bool FGridEditable = false;
    TCustomImageList *FGridImages = nullptr;
    bool FRowMoving = false;
    bool FRowSizing = false;
    bool FAutoShowDropDown = false;
    // The entry the grid's rows are narrowed down to; empty when they are not.
    QString FNarrowed;
    // Set while the picker writes its own text, so that the change handling takes it for no typing.
    bool FWritingText = false;
};
