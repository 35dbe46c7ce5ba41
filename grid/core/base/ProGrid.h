#pragma once
// The grid component: dimensions, structure edits, the update lock and typed cell access.
#include "grid/core/base/BaseGrid.h"
#include "grid/core/base/CellGraphic.h"
#include "grid/core/base/ProGridOptions.h"
#include "grid/core/base/ProGridSettings.h"
#include "grid/core/base/ProGridCompanions.h"
#include "grid/core/base/ProGridButton.h"
#include "grid/core/base/ProGridSearchPanel.h"
#include "uikit/PictureContainer.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"
#include "uikit/ProStyleIF.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/SysUtils.h"
#include <QByteArray>
#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

using TCellsChangedEvent = std::function<void(TObject *Sender, const TRect &R)>;
using TRowChangedEvent = std::function<void(TObject *Sender, int OldRow, int NewRow)>;
using TRowDisjunctSelectEvent = std::function<void(TObject *Sender, int ARow, bool AState, bool &Allow)>;
using TAutoInsertRowEvent = std::function<void(TObject *Sender, int ARow)>;

class TProStringGrid;
class TProStringGridCheck;
class TScrollControl;
class TGridTransEdit;
class TGridTransCombo;
class TGridCombo;
class TGridSpin;
class TGridEditBtn;
class TGridUnitEditBtn;
class TGridCheckBox;
class TGridButton;
class TGridDropDownLink;
class TGridTrackbarDropDown;
class TGridMemoDropDown;
class TGridDatePicker;
class TGridDateTimePicker;
class TGridCalculatorDropDown;
class TGridTimepickerDropDown;
class TGridDetailPickerDropDown;
class TGridColorDropDown;
class TGridImageDropDown;
class TGridGridDropDown;
class TProRichEdit;
class TCustomRichEdit;
class TControlEdit;
class TControlCombo;
class TPopupMenu;
class TListBox;
class TGridDropTarget;
using TGroupCalcEvent = std::function<void(TObject *Sender, int ACol, int FromRow, int ToRow, double &Res)>;
using TFloatFormatEvent =
    std::function<void(TObject *Sender, int ACol, int ARow, bool &IsFloat, QString &FloatFormat)>;
using TUpdateColumnSizeEvent = std::function<void(TObject *Sender, int ACol, int &AWidth)>;
using TColumnSizeEvent = std::function<void(TObject *Sender, int ACol, bool &Allow)>;
using TRowSizeEvent = std::function<void(TObject *Sender, int ARow, bool &Allow)>;

// Listens to the selection of the grid it is registered with.
class ITProStringGridSelect
{
public:
    virtual ~ITProStringGridSelect() = default;
};

// Hears of every changed cell rectangle of the grids it is registered with.
class TGridChangeNotifier : public TComponent
{
public:
    explicit TGridChangeNotifier(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
    virtual void CellsChanged(const TRect &R) {}
};

// A second grid kept in step with the owner grid's current row and column.
class TSyncGrid : public TPersistent
{
public:
    explicit TSyncGrid(TComponent *AOwner) : FOwner(AOwner) {}
    ~TSyncGrid() override { SetGrid(nullptr); }
    void Assign(TPersistent *Source) override;

    TStringGrid *Grid() const { return FGrid; }
    // The owner grid itself is ignored.
    void SetGrid(TStringGrid *Value);
    bool ScrollHorizontal() const { return FScrollHorizontal; }
    void SetScrollHorizontal(bool v) { FScrollHorizontal = v; }
    bool ScrollVertical() const { return FScrollVertical; }
    void SetScrollVertical(bool v) { FScrollVertical = v; }
    bool SelectionRow() const { return FSelectionRow; }
    void SetSelectionRow(bool v) { FSelectionRow = v; }
    bool SelectionColumn() const { return FSelectionColumn; }
    void SetSelectionColumn(bool v) { FSelectionColumn = v; }
    bool MoveRow() const { return FMoveRow; }
    void SetMoveRow(bool v) { FMoveRow = v; }
    bool MoveColumn() const { return FMoveColumn; }
    void SetMoveColumn(bool v) { FMoveColumn = v; }

private:
    friend class TProStringGrid;
    TComponent *FOwner;
    TStringGrid *FGrid = nullptr;
    bool FScrollHorizontal = false;
    bool FScrollVertical = false;
    bool FSelectionRow = false;
    bool FSelectionColumn = false;
    bool FMoveRow = false;
    bool FMoveColumn = false;
};

// ---- Delimited and fixed-width text ---------------------------------------------------------------
class TStream;
class TCustomImageList;

enum TGridExportState { esExportStart, esExportNewRow, esExportDone, esExportSelRow, esExportFail, esExportNextRow };
enum TGridImportState { isImportStart, isImportNewRow, isImportDone, isImportSelRow };
using TGridProgressEvent = std::function<void(TObject *Sender, int16_t progress)>;
using TCellSaveLoadEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)>;
// ----------------------------------------------------------------------------------------------------

enum TClipOperation { coCut, coCopy };
using TClipboardBeforePasteEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value, bool &Allow)>;
using TClipboardAfterPasteEvent = std::function<void(TObject *Sender, int ACol, int ARow, const QString &Value)>;

// ---- Construction and lifecycle ---------------------------------------------------------------
enum TGridLook { glStandard, glSoft, glClassic, glDUZ, glXP, glListView, glVista, glWin7, glOffice2007, glCustom };
// The same order as the component styles (TDUZStyle).
enum TProGridStyle {
    gsOffice2003Blue, gsOffice2003Silver, gsOffice2003Olive, gsOffice2003Classic, gsOffice2007Luna,
    gsOffice2007Obsidian, gsWindowsXP, gsWhidbey, gsCustom, gsOffice2007Silver, gsWindowsVista, gsWindows7,
    gsTerminal, gsOffice2010Blue, gsOffice2010Silver, gsOffice2010Black
};
enum TXPColorScheme { xpNone, xpBlue, xpGreen, xpGray, vistaAero };
enum TScrollType { ssNormal, ssFlat, ssEncarta, ssMetro };
enum TScrollBarAlways { saNone, saVert, saHorz, saBoth };
enum TScrollHints { shNone, shHorizontal, shVertical, shBoth };
enum TIntelliPan { ipVertical, ipHorizontal, ipBoth, ipNone };
enum TDragScrollDirectionItem { dsdUp, dsdDown, dsdLeft, dsdRight };
using TDragScrollDirection = TSet<TDragScrollDirectionItem>;
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TScrollHintEvent = std::function<void(TObject *Sender, int Index, QString &Text)>;
using TDragScrollEvent = std::function<void(TObject *Sender, int TopRow, int LeftCol, TDragScrollDirection &Direction,
                                            bool &CanScroll)>;
using TEndColumnSizeEvent = std::function<void(TObject *Sender, int ACol)>;
using TEndRowSizeEvent = std::function<void(TObject *Sender, int ARow)>;
enum THoverFixedCells { hfNone, hfAll, hfFixedRows, hfFixedColumns };
enum TInvalidEntryIcon { ieNone, ieInfo, ieWarning, ieError };
enum TDrawingStyle { gdsClassic, gdsThemed, gdsGradient };
class TEditLink;
class THTMLText;
class TCustomForm;
using TDateTimeChangeEvent = std::function<void(TObject *Sender, int ACol, int ARow, TDateTime ADateTime)>;
using TEditChangeEvent = std::function<void(TObject *Sender, int ACol, int ARow, const QString &Value)>;
// The row comes first in this event.
using TDatePickerEvent = std::function<void(TObject *Sender, int ARow, int ACol)>;

// ---- Surface painting and cell tooltips ------------------------------------------------------------
using TGridBalloonEvent =
    std::function<void(TObject *Sender, int ACol, int ARow, QString &ATitle, QString &AText, int &AIcon)>;
// ----------------------------------------------------------------------------------------------------

// The grid unit's shared state: the registered clipboard format and messages, and the grid whose
// focus window follows its current cell while windows move.
extern uint16_t CF_GRIDCELLS;
extern uint16_t WM_GRIDEDITDONE;
extern uint16_t WM_DTPSHIFTFOCUS;
extern bool ComCtrlOk;
class TProStringGrid;
extern TProStringGrid *FocusWindowGrid;
// Runs once however often it is called; FinalizeGridUnit undoes it.
void InitializeGridUnit();
void FinalizeGridUnit();
QChar GridTimeSeparator();
QChar GridDateSeparator();
QChar GridThousandSeparator();
QChar GridDecimalSeparator();
QString GridShortDateFormat();
QString GridShortTimeFormat();
QString GridLongTimeFormat();
void SetWindowExTransparent(HWND Wnd);
// major shl 16 + minor of a module's version; -1 for a file without version information.
int GetDllVersion(const QString &FileName);

// ---- Event hooks, cell graphic queries and visual properties -----------------------------------
enum TCellBorder { cbTop, cbLeft, cbRight, cbBottom };
using TCellBorders = TSet<TCellBorder>;
enum TSearchAction { saFindFirst, saFindPrevious, saFindNext };
enum TSortStyle {
    ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU,
    ssShortDateUS, ssCustom, ssFinancial, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssRaw, ssHTML, ssImages,
    ssCheckBox, ssDateTime, ssTime, ssAlphaNumeric, ssAlphaNumericNoCase
};
// Several of these pass the row before the column.
using TCanEditCellEvent = std::function<void(TObject *Sender, int ARow, int ACol, bool &CanEdit)>;
using TSearchFooterActionEvent = std::function<void(TObject *Sender, const QString &Value, int ACol, int ARow, TSearchAction SearchAction)>;
using TButtonClickEvent = std::function<void(TObject *Sender, int ACol, int ARow)>;
using TExpandClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool Expanded)>;
using TClickCellEvent = std::function<void(TObject *Sender, int ARow, int ACol)>;
// Sender is the footer strip; the cell is AColumn of the grid's last row.
using TFooterPaintEvent = std::function<void(TObject *Sender, int AColumn, TCanvas *Canvas, TRect ARect)>;
using TCellCursorEvent = std::function<void(TObject *Sender, int ACol, int ARow, int X, int Y, TCursor &ACursor)>;
using TGridHintEvent = std::function<void(TObject *Sender, int ARow, int ACol, QString &hintstr)>;
using TAnchorHintEvent = std::function<void(TObject *Sender, int ARow, int ACol, QString &Anchor)>;
using TGridWideHintEvent = std::function<void(TObject *Sender, int ARow, int ACol, QString &hintstr)>;
using TGridColorEvent = std::function<void(TObject *Sender, int ARow, int ACol, TGridDrawState AState, TBrush *ABrush, TFont *AFont)>;
using TGridBorderEvent = std::function<void(TObject *Sender, int ARow, int ACol, TPen *APen, TCellBorders &Borders)>;
using TGridAlignEvent = std::function<void(TObject *Sender, int ARow, int ACol, TAlignment &HAlign, TVAlignment &VAlign)>;
using TGridFormatEvent = std::function<void(TObject *Sender, int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix)>;
using TGetEditorTypeEvent = std::function<void(TObject *Sender, int ACol, int ARow, TEditorType &AEditor)>;
using TIsFixedCellEvent = std::function<void(TObject *Sender, int ARow, int ACol, bool &IsFixed)>;
using TIsPasswordCellEvent = std::function<void(TObject *Sender, int ARow, int ACol, bool &IsPassword)>;
using TWordWrapEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool &WordWrap)>;
using THasComboEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool &HasComboBox)>;
using THasSpinEditEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool &HasSpinEdit)>;
using TGetCheckEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)>;
using TGetColumnFilterEvent = std::function<void(TObject *Sender, int Column, TStrings *Filter)>;
using TCanAddRowEvent = std::function<void(TObject *Sender, bool &CanAdd)>;
using TCanInsertRowEvent = std::function<void(TObject *Sender, int ARow, bool &CanInsert)>;
using TCheckBoxClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool State)>;
using TRatingChangeEvent = std::function<void(TObject *Sender, int ACol, int ARow, double &NewRate, bool &Allow)>;
using TColorSelectEvent = std::function<void(TObject *Sender, int ACol, int ARow, TColor Color, const QString &Value)>;
using TImageSelectEvent = std::function<void(TObject *Sender, int ACol, int ARow, int Index)>;
// The colour or image an ending edit is about to write; the handler may change it.
using TColorSelectedEvent = std::function<void(TObject *Sender, int ACol, int ARow, TColor &Color, QString &Value)>;
using TImageSelectedEvent = std::function<void(TObject *Sender, int ACol, int ARow, int &Index)>;
using TGridComboEvent = std::function<void(TObject *Sender, int ARow, int ACol)>;
using TCanShowFixedDropDownEvent = std::function<void(TObject *Sender, int ACol, bool &CanShow)>;
using TScrollCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, int ScrollPosition, int ScrollMin, int ScrollMax)>;
using TCustomCellDrawEvent = std::function<void(TObject *Sender, TCanvas *Canvas, int ACol, int ARow,
                                                TGridDrawState AState, TRect ARect, bool Printing)>;
using TGridBorderPropEvent = std::function<void(TObject *Sender, int ARow, int ACol, TPen *LeftPen, TPen *TopPen,
                                                TPen *RightPen, TPen *BottomPen)>;
using TGridGradientEvent = std::function<void(TObject *Sender, int ARow, int ACol, TColor &Color, TColor &ColorTo,
                                              TColor &ColorMirror, TColor &ColorMirrorTo, TCellGradientDirection &GD)>;
// ---- Sorting and filtering ---------------------------------------------------------------------
// Res: 1 when str1 sorts after str2, -1 before, 0 equal.
using TCustomCompareEvent = std::function<void(TObject *Sender, const QString &str1, const QString &str2, int &Res)>;
// The handler reads the two rows' cells itself.
using TRawCompareEvent = std::function<void(TObject *Sender, int ACol, int Row1, int Row2, int &Res)>;
using TFilterEvent = std::function<void(TObject *Sender, int ARow, bool &AcceptRow)>;
using TFilterSelectEvent = std::function<void(TObject *Sender, int Column, int ItemIndex, const QString &FriendlyName,
                                              QString &FilterCondition)>;
// ----------------------------------------------------------------------------------------------------

// ---- Search and replace, selection text, grouping and moves ------------------------------------
enum TFindParameters {
    fnMatchCase, fnMatchFull, fnMatchRegular, fnDirectionLeftRight, fnMatchStart, fnFindInCurrentRow,
    fnFindInCurrentCol, fnIncludeFixed, fnAutoGoto, fnIgnoreHTMLTags, fnBackward, fnIncludeHiddenColumns,
    fnFindInPresetCol, fnFindInPresetRow, fnSelectedCells, fnIncludeHiddenRows
};
using TFindParams = TSet<TFindParameters>;
using TSearchEditChangeEvent = std::function<void(TObject *Sender, const QString &Value, bool &DefaultSearch)>;
using TAutoDeleteRowEvent = std::function<void(TObject *Sender, int ARow)>;
using TFixedEditEvent =
    std::function<void(TObject *Sender, int ACol, int ARow, TGridFixedCellEditor &AEditor, TStrings *Values)>;
using TSelectionChangedEvent = std::function<void(TObject *Sender, int ALeft, int ATop, int ARight, int ABottom)>;
// ----------------------------------------------------------------------------------------------------

// ---- In-place editing life cycle ------------------------------------------------------------------
using TGetEditorPropEvent = std::function<void(TObject *Sender, int ACol, int ARow, TEditLink *AEditLink)>;
// The row comes first in this event.
using TGetEditorPropIntEvent = std::function<void(TObject *Sender, int ARow, int ACol)>;
using TCellValidateEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value, bool &Valid)>;
using TEditCellDoneEvent = std::function<void(TObject *Sender, int ACol, int ARow)>;
using TChangingEvent = std::function<void(TObject *Sender, int OldIndex, int NewIndex, bool &Allow)>;
using TCellChangingEvent =
    std::function<void(TObject *Sender, int OldRow, int OldCol, int NewRow, int NewCol, bool &Allow)>;
// ----------------------------------------------------------------------------------------------------

class TProStringGrid : public TBaseGrid, public IDUZStyle, public IDUZTones
{
    friend class TFloatingFooter;
    friend class TFooterPanel;
    friend class TProInplaceEdit;
    friend class TGridTransEdit;
    friend class TGridTransCombo;
    friend class TGridCombo;
    friend class TGridSpin;
    friend class TGridEditBtn;
    friend class TGridUnitEditBtn;
    friend class TGridCheckBox;
    friend class TGridButton;
    friend class TGridDatePicker;
    friend class TGridDateTimePicker;
    friend struct TGridEditorRules;
    friend struct TGridDropDownRules;
    friend class TEditLink;
    friend class TProRichEdit;

public:
    explicit TProStringGrid(TComponent *AOwner);
    ~TProStringGrid() override;

    // Cell text as users see it: merged cells read and write their base cell.
    QString Cells(int c, int r) { return GetCellEx(c, r); }
    void SetCells(int c, int r, const QString &Value) override { SetCellEx(c, r, Value); }

    // Dimensions
    void SetRowCount(int Value) override;
    void SetColCount(int Value) override;
    int FixedRows() const override;
    void SetFixedRows(int Value) override;
    int FixedCols() const override;
    void SetFixedCols(int Value) override;
    void SetRow(int Value) override;
    void SetCol(int Value) override;
    void SetTopRow(int Value) override;
    void SetDefaultRowHeight(int Value) override;
    int FixedRowHeight() const { return FFixedRowHeight; }
    void SetFixedRowHeight(int Value);
    int FixedColWidth() const { return ColWidths(0); }
    void SetFixedColWidth(int Value);
    int FixedFooters() const { return FFixedFooters; }
    void SetFixedFooters(int Value);
    int FixedRightCols() const { return FFixedRightCols; }
    void SetFixedRightCols(int Value);
    bool FixedRowAlways() const { return FFixedRowAlways; }
    void SetFixedRowAlways(bool v) { FFixedRowAlways = v; }
    bool FixedColAlways() const { return FFixedColAlways; }
    void SetFixedColAlways(bool v) { FFixedColAlways = v; }
    TSyncGrid *SyncGrid() const { return FSyncGrid.get(); }
    // The settings are copied, never taken over.
    void SetSyncGrid(TSyncGrid *Value) { FSyncGrid->Assign(Value); }

    // The rectangle the file writers save.
    bool SaveFixedCells() const { return FSaveFixedCells; }
    void SetSaveFixedCells(bool v) { FSaveFixedCells = v; }
    bool SaveFixedRows() const { return FSaveFixedRows; }
    void SetSaveFixedRows(bool v) { FSaveFixedRows = v; }
    bool SaveFixedCols() const { return FSaveFixedCols; }
    void SetSaveFixedCols(bool v) { FSaveFixedCols = v; }
    bool SaveHiddenCells() const { return FSaveHiddenCells; }
    void SetSaveHiddenCells(bool v) { FSaveHiddenCells = v; }
    int SaveStartCol() const;
    int SaveEndCol() const;
    int SaveColCount() const;
    int SaveStartRow() const;
    int SaveEndRow() const;
    int SaveRowCount() const;
    // The smallest rectangle holding every non-empty cell; (0, 0, 0, 0) when there is none.
    virtual TRect UsedCells();

    // Display and real indices (ProGridHidden.cpp). A hidden column keeps its cells in place;
    // a hidden row leaves the grid into a hidden-row item.
    int RealColIndex(int ACol) const;
    int DisplColIndex(int ACol) const override;
    int RealRowIndex(int ARow) const;
    int DisplRowIndex(int ARow) const;
    int RealCol() const { return RealColIndex(Col()); }
    int RealRow() const { return RealRowIndex(Row()); }
    bool IsHiddenColumn(int ACol) const;
    bool IsHiddenRow(int ARow) const;
    int NumHiddenColumns() const { return FNumHidden; }
    int NumHiddenRows() const { return FGridItems->Count(); }
    int TotalColCount() const override { return ColCount() + FNumHidden; }
    int TotalRowCount() const { return RowCount() + NumHiddenRows(); }
    int AllColCount() const { return ColCount() + FNumHidden; }
    int AllRowCount() const { return RowCount() + NumHiddenRows(); }

    // Hiding and showing; indices are real ones.
    void HideColumn(int ACol) { HideColumns(ACol, ACol); }
    void HideColumns(int FromCol, int ToCol);
    void UnHideColumn(int ACol) { UnHideColumns(ACol, ACol); }
    void UnHideColumns(int FromCol, int ToCol);
    void UnHideColumnsAll() { UnHideColumns(0, ColCount() + NumHiddenColumns()); }
    void HideRow(int ARow) { HideRows(ARow, ARow); }
    void HideRows(int FromRow, int ToRow);
    void HideRowsEx(int FromRow, int ToRow);
    // One filter level: RowList holds display rows in ascending order.
    void HideRowList(TIntList *RowList);
    void UnHideRow(int ARow);
    void UnHideRows(int FromRow, int ToRow);
    void UnHideRowsAll();
    // Restores the rows of the last filter level; the caller lowers FilterLevel afterwards.
    void UnHideRowList();
    int FilterLevel() const { return FFilterLevel; }
    void SetFilterLevel(int v) { FFilterLevel = v; }
    TGridItems *GridItems() const { return FGridItems.get(); }
    int GetAllColWidths(int ACol) const;
    void SetAllColWidths(int ACol, int Value);

    // Selection and row state (ProGridSelection.cpp)
    bool RowSelect(int ARow);
    void SetRowSelect(int ARow, bool Value);
    bool ColSelect(int ACol);
    void SetColSelect(int ACol, bool Value);
    int RowSelectCount() const;
    int ColSelectCount() const;
    void SelectRows(int RowIndex, int RCount);
    void UnSelectRows(int RowIndex, int RCount);
    void SelectCols(int ColIndex, int CCount);
    void UnSelectCols(int ColIndex, int CCount);
    void SelectRange(int FromCol, int ToCol, int FromRow, int ToRow);
    void ClearRowSelect();
    void ClearColSelect();
    void SelectionToRowSelect(bool AllRows);
    void SelectionToColSelect(bool AllCols);
    // The rows of the disjunct row selection in the order they were selected.
    TIntList *SelectedRows() const { return FSelectedRows.get(); }
    bool RowModified(int ARow) const;
    void SetRowModified(int ARow, bool Value);
    int ModifiedRowCount() const;
    bool RowEnabled(int ARow) const;
    void SetRowEnabled(int ARow, bool Value);

    // Selected-cell queries (ProGridSelectedCells.cpp), in the disjunct selections when
    // MouseActions asks for them, else in Selection. SelectedCellsCount lists the rectangle's
    // cells column by column for GetSelectedCell, which unpacks entry Index (EListError beyond).
    int SelectedCellsCount();
    TGridCoord GetSelectedCell(int Index) const;
    bool SelectedCells(int ACol, int ARow) const;
    // Adds or removes the cell in the disjunct cell selection.
    void SetSelectedCells(int ACol, int ARow, bool Value);
    // A merged block at the selection's left (top) edge counts whole.
    int SelectedRowCount() const;
    int SelectedColCount() const;
    // The Index-th selected row; -1 beyond the selection.
    int GetSelectedRow(int Index) const;
    // Back to the first normal cell, the disjunct cell selection emptied.
    void ClearSelectedCells();
    void ClearModifiedRows();
    void SetSelection(const TGridRect &Value) override;
    void HideSelection();
    void UnHideSelection();
    bool SelHidden() const { return FSelHidden; }
    using TCustomGrid::FocusCell;
    void FocusCell(int ACol, int ARow) { SetSelection(GridRect(ACol, ARow, ACol, ARow)); }
    void GotoCell(int ACol, int ARow);
    void EditCell(int ACol, int ARow);
    // Runs the cell selection check for the current cell, so that editing follows what the
    // cell allows now.
    void UpdateEditMode();
    void SwapCells(const TGridCoord &FromCell, const TGridCoord &ToCell);
    bool ActiveCellShow() const { return FActiveCellShow; }
    void SetActiveCellShow(bool v);
    TBitmap *RowIndicator() const { return FRowIndicator.get(); }
    void SetRowIndicator(TBitmap *v);
    void RepaintRow(int ARow);
    void RepaintCol(int ACol);
    void RepaintRect(const TRect &r);

    // Option groups and companions
    TSearchFooter *SearchFooter() const { return FSearchFooter.get(); }
    void SetSearchFooter(TSearchFooter *v) { FSearchFooter->Assign(v); }
    TNavigation *Navigation() const { return FNavigation.get(); }
    void SetNavigation(TNavigation *v) { FNavigation->Assign(v); }
    TMouseActions *MouseActions() const { return FMouseActions.get(); }
    void SetMouseActions(TMouseActions *v) { FMouseActions->Assign(v); }
    TBands *Bands() const { return FBands.get(); }
    void SetBands(TBands *v) { FBands->Assign(v); }
    TFocusHelper *FocusHelper() const { return FFocusHelper.get(); }
    void SetFocusHelper(TFocusHelper *v) { FFocusHelper->Assign(v); }
    TShowModified *ShowModified() const { return FShowModified.get(); }
    void SetShowModified(TShowModified *v) { FShowModified->Assign(v); }
    TControlList *ControlList() const { return FControlList.get(); }
    // Places the controls of cells on their cells; RebuildList first collects them anew.
    void CellControlsUpdate(bool RebuildList);

    TRowDisjunctSelectEvent OnRowDisjunctSelect;
    TAutoInsertRowEvent OnRowDisjunctSelected;

    // Clearing
    bool ClearTextOnly() const { return FClearTextOnly; }
    void SetClearTextOnly(bool v) { FClearTextOnly = v; }
    virtual void ClearRect(int ACol1, int ARow1, int ACol2, int ARow2);
    void Clear();
    void ClearAll();
    void ClearNormalCells();
    void ClearRows(int RowIndex, int RCount);
    void ClearNormalRows(int RowIndex, int RCount);
    void ClearCols(int ColIndex, int CCount);
    void ClearNormalCols(int ColIndex, int CCount);
    void ClearSelection();

    // Inserting and removing
    virtual void InsertRows(int RowIndex, int RCount, bool UpdateCellControls);
    void AddRow();
    virtual void InsertCols(int ColIndex, int CCount);
    void AddColumn() { InsertCols(ColCount(), 1); }
    virtual void RemoveRows(int RowIndex, int RCount);
    virtual void RemoveRowsEx(int RowIndex, int RCount);
    virtual void RemoveCols(int ColIndex, int CCount);
    void RemoveDuplicates(int ACol, bool DoCase);
    void RemoveSelectedRows();
    void RemoveUnSelectedRows();
    void RemoveSelectedCols();
    void RemoveUnSelectedCols();
    void HideSelectedRows() { HideRowsBySelection(true); }
    void HideUnSelectedRows() { HideRowsBySelection(false); }

    // Trimming, colouring, merging
    virtual void TrimRect(int ACol1, int ARow1, int ACol2, int ARow2);
    void TrimColumn(int ACol) { TrimRect(ACol, 0, ACol, RowCount() - 1); }
    void TrimRow(int ARow) { TrimRect(0, ARow, ColCount() - 1, ARow); }
    void TrimAll() { TrimRect(0, 0, ColCount() - 1, RowCount() - 1); }
    void ColorRect(int ACol1, int ARow1, int ACol2, int ARow2, TColor AColor);
    void MergeColumnCells(int ColIndex, bool MainMerge);
    void MergeRowCells(int RowIndex, bool MainMerge);
    void SplitColumnCells(int ColIndex);
    void SplitRowCells(int RowIndex);
    void SplitAllCells();
    void MergeCols(int ColIndex1, int ColIndex2, const QString &Separator);
    bool IsCell(const QString &SubStr, int &ACol, int &ARow) const;
    bool IsWideCell(int ACol, int ARow);

    // Update lock: nothing repaints until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    void StartUpdate() { ++FUpdateCount; }
    void ResetUpdate() { FUpdateCount = 0; }
    bool LockUpdate() const { return FUpdateCount != 0; }
    void SetLockUpdate(bool v);

    // Cell access by real column and real row
    QString GetCellsEx(int ACol, int ARow);
    void SetCellsEx(int ACol, int ARow, const QString &Value);
    QString GetGridCellsEx(int ACol, int ARow) const;
    void SetGridCellsEx(int ACol, int ARow, const QString &Value);
    TObject *GetObjectsEx(int ACol, int ARow);
    void SetObjectsEx(int ACol, int ARow, TObject *Value);
    TObject *GetGridObjectsEx(int ACol, int ARow) const;
    virtual QString CurrentCell();
    virtual void SetCurrentCell(const QString &Value);
    virtual QString CurrentCellDisplayText();
    // The text a cell shows as plain text (real column): mini-HTML and rich text without their
    // markup, a wide text decoded.
    QString CellPlainText(int ACol, int ARow);
    // A screen reader reads the shown column ACol as the user sees it.
    QString AccessibleCellText(int ACol, int ARow) override { return CellPlainText(RealColIndex(ACol), ARow); }

    // ---- Wide texts, line counts, rows by their place before sorting, the text being edited ----
    // Wide cells are kept in the grid's wide-text encoding; reading decodes any cell.
    QString GetWideCellsEx(int ACol, int ARow);
    void SetWideCellsEx(int ACol, int ARow, const QString &Value);
    QString GetWideCells(int ACol, int ARow);
    void SetWideCells(int ACol, int ARow, const QString &Value);
    int GetLinesInCell(int ACol, int ARow);
    // ARow is the index a row had before any sort.
    QString GetUnSortedCell(int ACol, int ARow);
    void SetUnSortedCell(int ACol, int ARow, const QString &Value);
    int SortedRowIndex(int ARow);
    int UnSortedRowIndex(int ARow);
    // The editors hand pasted text to the current cell (a covered cell's base) through here.
    virtual void SetCurrentEditText(const QString &Value);
    TEditorType CurrentEditor() const { return FEditControl; }
    // The in-place editor gets a cell's mini-HTML tags too, instead of its plain text.
    TARVIX_PLAIN_FIELD(bool, EditWithTags, false)
private:
    int UnSortedRowPosition(int ARow) const;
    // What the in-place editor shows of a stored text: mini-HTML without its tags unless
    // EditWithTags.
    QString EditorView(const QString &Raw);
    // ---------------------------------------------------------------------------------------------

public:

    // Per-cell background colours
    TColor GetColors(int ACol, int ARow);
    void SetColors(int ACol, int ARow, TColor Value);

    // ---- Per-cell look, cell controls and grid property setters (ProGridCellLook.cpp) ------------
    // A real column and a display row. The getters answer what a cell without properties shows
    // and create nothing, except GetReadOnly and GetWordWraps.
    TColor GetColorsTo(int ACol, int ARow);
    void SetColorsTo(int ACol, int ARow, TColor Value);
    TColor GetFontColors(int ACol, int ARow);
    void SetFontColors(int ACol, int ARow, TColor Value);
    TFontStyles GetFontStyles(int ACol, int ARow);
    void SetFontStyles(int ACol, int ARow, const TFontStyles &Value);
    QString GetFontNames(int ACol, int ARow);
    void SetFontNames(int ACol, int ARow, const QString &Value);
    int GetFontSizes(int ACol, int ARow);
    void SetFontSizes(int ACol, int ARow, int Value);
    TAlignment GetAlignments(int ACol, int ARow);
    void SetAlignments(int ACol, int ARow, TAlignment Value);
    TCellGradientDirection GetGradientDir(int ACol, int ARow);
    void SetGradientDir(int ACol, int ARow, TCellGradientDirection Value);
    bool GetReadOnly(int ACol, int ARow);
    void SetReadOnly(int ACol, int ARow, bool Value);
    bool GetWordWraps(int ACol, int ARow);
    void SetWordWraps(int ACol, int ARow, bool Value);
    // Name, size, style and colour of AFont.
    void SetCellFont(int ACol, int ARow, const TFont *AFont);
    // The control shown on the cell, nil when none. Taking a control away (nil) neither hides nor
    // frees it.
    TControl *GetCellControls(int ACol, int ARow);
    void SetCellControls(int ACol, int ARow, TControl *Value);
    int NumCellControls() const { return FNumCellControls; }

    // The look of a display row over every real column from FixedCols on, hidden columns too.
    // clNone takes that one colour away; a cell's properties go only when nothing else is left.
    void SetRowColor(int ARow, TColor Value);
    void SetRowColorTo(int ARow, TColor Value);
    void SetRowFontColor(int ARow, TColor Value);

    // The cursor the grid returns to after its temporary ones.
    void SetCursor(TCursor Value);
    // Steps of one pixel added to every column width and row height; -10 .. 10 steps in all.
    void Zoom(int Delta);

    TColumnSizeEvent OnColumnSize;
    TRowSizeEvent OnRowSize;

protected:
    // The framework's border test, then OnColumnSize and OnRowSize may refuse the sizing.
    void CalcSizingState(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs) override;
    // The pointer is on the right border of a fixed column that may be sized.
    bool FSizeFixed = false;
    // A hidden column's cells are not in the table a screen reader reads.
    int AccessibleColumnOf(int ACol) const override { return IsHiddenColumn(ACol) ? -1 : DisplColIndex(ACol); }

private:
    // Whether the cell's properties hold nothing that a new properties object would not.
    bool CellPropsAreDefault(int ACol, int ARow);
    void FreeCellPropsIfDefault(int ACol, int ARow);
    // ----------------------------------------------------------------------------------------------

public:

    // Changed-cell reports
    virtual void CellsChanged(const TRect &R);
    void RegisterNotifier(TGridChangeNotifier *ANotifier);
    void UnRegisterNotifier(TGridChangeNotifier *ANotifier);

    TCellsChangedEvent OnCellsChanged;
    TRowChangedEvent OnRowUpdate;

    // ---- Typed cell access, headers, highlighting, fills and cell checks (ProGridTyped.cpp) ----
    // Ints and Floats read and write by real column and display row, the All forms by real
    // column and real row (hidden rows included).
    int Ints(int ACol, int ARow);
    void SetInts(int ACol, int ARow, int Value);
    int AllInts(int ACol, int ARow);
    void SetAllInts(int ACol, int ARow, int Value);
    double Floats(int ACol, int ARow);
    void SetFloats(int ACol, int ARow, double Value);
    double AllFloats(int ACol, int ARow);
    void SetAllFloats(int ACol, int ARow, double Value);
    TDateTime Dates(int ACol, int ARow);
    void SetDates(int ACol, int ARow, TDateTime Value);
    TDateTime Times(int ACol, int ARow);
    void SetTimes(int ACol, int ARow, TDateTime Value);
    // The value of the form control ControlID in the cell's mini-HTML; empty when there is none.
    QString ControlValues(int ACol, int ARow, const QString &ControlID);
    void SetControlValues(int ACol, int ARow, const QString &ControlID, const QString &Value);
    // Width and left offset of a column in the last print layout; 0 for a column not laid out.
    int PrintColWidth(int ACol) const;
    int PrintColOffset(int ACol) const;
    virtual int GetVersionNr() const { return 0x01000000; }
    QString Version() const;
    void SetVersion(const QString &) {}

    void ShowColumnHeaders();
    void ClearColumnHeaders();
    void ShowRowHeaders();
    void ClearRowHeaders();

    QString HilightText(bool DoCase, const QString &S, const QString &Text);
    QString UnHilightText(const QString &S);
    QString MarkText(bool DoCase, const QString &S, const QString &Text);
    QString UnMarkText(const QString &S);
    void HilightInCell(bool DoCase, int Col, int Row, const QString &HiText);
    void HilightInCol(bool DoFixed, bool DoCase, int Col, const QString &HiText);
    void HilightInRow(bool DoFixed, bool DoCase, int Row, const QString &HiText);
    void HilightInGrid(bool DoFixed, bool DoCase, const QString &HiText);
    void UnHilightInCell(int Col, int Row);
    void UnHilightInCol(bool DoFixed, int Col);
    void UnHilightInRow(bool DoFixed, int Row);
    void UnHilightInGrid(bool DoFixed);
    void MarkInCell(bool DoCase, int Col, int Row, const QString &HiText);
    void MarkInCol(bool DoFixed, bool DoCase, int Col, const QString &HiText);
    void MarkInRow(bool DoFixed, bool DoCase, int Row, const QString &HiText);
    void MarkInGrid(bool DoFixed, bool DoCase, const QString &HiText);
    void UnMarkInCell(int Col, int Row);
    void UnMarkInCol(bool DoFixed, int Col);
    void UnMarkInRow(bool DoFixed, int Row);
    void UnMarkInGrid(bool DoFixed);

    void TextFill(bool DoFixed, const QString &Txt);
    // Fmt takes two integers: the column, then the row.
    void FormatFill(bool DoFixed, const QString &Fmt);
    void RandomFill(bool DoFixed, int Rnd);
    void LinearFill(bool DoFixed);

    // The checker is not owned; it is forgotten when it is freed.
    TProStringGridCheck *CellChecker() const { return FCellChecker; }
    void SetCellChecker(TProStringGridCheck *Value);
    // True when every cell came through the checker unchanged (or no checker is set).
    bool CheckCells(int FromCol, int FromRow, int ToCol, int ToRow);
    bool CheckCell(int Col, int Row);
    bool CheckCol(bool DoFixed, int Col);
    bool CheckRow(bool DoFixed, int Row);
    bool CheckGrid(bool DoFixed);

    // ---- Column and row calculations, footer calculation (ProGridCalc.cpp) ----------------------
    // FromRow or ToRow -1: the rows between the fixed rows and the footer rows.
    double ColumnSum(int ACol, int FromRow, int ToRow);
    double ColumnAvg(int ACol, int FromRow, int ToRow);
    double ColumnMin(int ACol, int FromRow, int ToRow);
    double ColumnMax(int ACol, int FromRow, int ToRow);
    double ColumnStdDev(int ACol, int FromRow, int ToRow);
    double ColumnDistinct(int ACol, int FromRow, int ToRow);
    double ColumnCustomCalc(int ACol, int FromRow, int ToRow);
    double GroupCustomCalc(int ACol, int FromRow, int ToRow);
    double RowSum(int ARow, int FromCol, int ToCol);
    double RowAvg(int ARow, int FromCol, int ToCol);
    double RowMin(int ARow, int FromCol, int ToCol);
    double RowMax(int ARow, int FromCol, int ToCol);
    // -1: every column.
    virtual void CalcFooter(int ACol) { CalcFooterColumns(ACol); }
    virtual void UpdateColumnFooter(int ACol) { CalcFooter(ACol); }
    virtual void RecalcFooter() { CalcFooter(-1); }
    // The floating footer holds the grid's last row.
    bool FooterRowShown() const;

    // The displayed text: a number may take the format OnGetFloatFormat gives it.
    virtual QString GetFormattedCell(int ACol, int ARow);

    TGroupCalcEvent OnColumnCalc;
    TGroupCalcEvent OnGroupCalc;
    TCalcFooterEvent OnFooterCalc;
    TFloatFormatEvent OnGetFloatFormat;

    // ---- Settings, notifiers and the selection listener (ProGridTyped.cpp) ----------------------
    void RegisterSelListener(ITProStringGridSelect *AListener) { FISelect = AListener; }
    void UnRegisterSelListener(ITProStringGridSelect *) { FISelect = nullptr; }
    ITProStringGridSelect *SelListener() const { return FISelect; }
    bool IsIgnoredColumn(int ACol) const;
    // Editing must be on (or forced) and the cell editable and not fixed.
    bool IsEditable(int ACol, int ARow);
    bool IsCellEditable(int ACol, int ARow);
    bool IsPassword(int ACol, int ARow);
    // Passes the text to the plain grid's edit handling, then stores it in the cell.
    virtual void WriteEditorValue(int ACol, int ARow, const QString &Value);
    virtual void AfterF2Key() {}
    virtual void BeforeSelectAll(TGridRect &Rect) {}
    virtual void UpdateColumnSize(int ACol, int &AWidth);
    virtual void UpdateAutoColumnSize(int ACol, int &AWidth);
    TUpdateColumnSizeEvent OnUpdateColumnSize;

protected:
    virtual void ColumnHeadersChanged() {}
    virtual void CalcFooterColumns(int ACol);
    void LastRowWritten() override;
    // The print layout: width and left edge of every column, in 0.1 mm; it covers at least
    // columns 0 .. 511 and grows with the widest grid printed.
    std::vector<int> MaxWidths = std::vector<int>(512, 0);
    std::vector<int> Indents = std::vector<int>(512, 0);

private:
    // Rewrites the base cells of a rectangle through Fn, reading each through the display hook
    // when one is set.
    void TransformCells(int Col1, int Row1, int Col2, int Row2, const std::function<QString(const QString &)> &Fn);
    void FillCells(bool DoFixed, const std::function<void(int, int)> &Fn);
    void NormalRange(bool DoFixed, int &Col1, int &Row1, int &Col2, int &Row2) const;
    double ParseFloatText(const QString &Text) const;
    // Resolves -1 bounds; true when the rows count as real rows (hidden ones included).
    bool CalcRows(int &FromRow, int &ToRow) const;
    // The value of a row in the walk; false when it does not take part or holds no number.
    bool CalcRowValue(int ACol, int r, bool RealRows, bool RowTest, double &Value);
    double ColumnExtreme(int ACol, int FromRow, int ToRow, bool Max);
    double RowExtreme(int ARow, int FromCol, int ToCol, bool Max);

    TProStringGridCheck *FCellChecker = nullptr;
    ITProStringGridSelect *FISelect = nullptr;
    bool FCalcRealRows = false;
    bool FRowsShifted = false;
    bool FWordWrapEx = true;
    // ----------------------------------------------------------------------------------------------

protected:
    void InsertRowBlock(int RowIndex, int RCount, bool UpdateCellControls);
    void DeleteRowBlock(int RowIndex, int RCount, bool UpdateCellControls);
    virtual void FreeAndDeleteRows(int RowIndex, int RCount);
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // The in-place editor edits the base cell of a merged block, without mini-HTML tags unless
    // EditWithTags.
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;

    int FMaxRowCount = 0;
    int FMaxColCount = 0;
    int FNumHidden = 0;
    bool FNilObjects = false;
    bool FBlockCellChange = false;

    bool FSelHidden = false;
    int FNumCellControls = 0;

private:
    bool IsLoading() const { return ComponentState().Contains(csLoading); }
    void HideRowsBySelection(bool Selected);
    // The row-selection flag of display row r: read at its real row with persistent selection.
    int RowSelectFlagIndex(int r) const;
    // The strings of a hidden row, or nil.
    TStringList *GetHiddenRowStrings(int ARow) const;
    // A copy of display row ARow (texts with their objects) covering the hidden columns too.
    TStringList *CopyRowStrings(int ARow) const;
    // Writes a hidden row's strings into display row ARow; entries beyond the list empty the cell.
    void RestoreRowStrings(int ARow, const TStringList *Strings);
    // Frees the properties of a hidden row's cells.
    void FreeItemProps(TGridItem *Item);
    bool ColVisible(int c) const { return c < 0 || size_t(c) >= FVisibleCol.size() || FVisibleCol[size_t(c)]; }
    void SetColVisible(int c, bool v);
    int AllColWidthEntry(int c) const;
    void SetAllColWidthEntry(int c, int w);
    void InsertRowSelectFlags(int RowIndex, int RCount);
    void DeleteRowState(int RowIndex, int RCount, bool RowFlags);
    void RebuildSelectedRows();
    // Hidden rows whose real index lies above Above move up by RCount.
    void ShiftHiddenRowsUp(int Above, int RCount);
    // Row operations carry the cells of hidden columns with their row.
    void WidenColCount();
    void NarrowColCount();
    // Copies text and object slot of every column of row Src into row Dst.
    void CopyGridRow(int Dst, int Src);
    void CopyGridCol(int Dst, int Src);
    // Frees the properties of a row kept in the store beyond the counts and empties it.
    void DiscardStoreRow(int ARow);
    void RestoreCurrentRow(int OldRow, int OldTopRow);
    // Clamps a block of rows to the grid; false when nothing is left to remove.
    bool ClampRowBlock(int RowIndex, int &RCount) const;
    void ShiftRowsUp(int RowIndex, int RCount, bool Heights);
    void MoveFooterRow(int From, int To);
    void SetRowCountShifted(int Value);

    bool FFixedRowAlways = false;
    bool FFixedColAlways = false;
    int FFixedRowsMin = 1;
    int FFixedColsMin = 1;
    int FFixedFooters = 0;
    int FFixedRightCols = 0;
    int FFixedRowHeight = 22;
    int FOldRowSel = -1;
    bool FSaveFixedCells = true;
    bool FSaveFixedRows = false;
    bool FSaveFixedCols = false;
    bool FSaveHiddenCells = false;
    bool FClearTextOnly = false;
    int FUpdateCount = 0;
    // Column flags and the widths of hidden columns grow with the grid; columns beyond them are
    // shown.
    std::vector<bool> FVisibleCol;
    std::vector<int16_t> FAllColWidths;
    std::unique_ptr<TGridItems> FGridItems;
    int FFilterLevel = 0;
    int FNumNodes = 0;
    std::vector<uint8_t> FRowSelect;
    std::vector<uint8_t> FColSelect;
    std::unique_ptr<TIntList> FSelectedRows;
    std::unique_ptr<TIntList> FModifiedRows;
    std::unique_ptr<TIntList> FEnabledRows;
    bool FUseEnabledRows = false;
    TGridRect FOldSelection;
    bool FActiveCellShow = false;
    std::unique_ptr<TBitmap> FRowIndicator;
    std::unique_ptr<TSearchFooter> FSearchFooter;
    std::unique_ptr<TNavigation> FNavigation;
    std::unique_ptr<TMouseActions> FMouseActions;
    std::unique_ptr<TBands> FBands;
    std::unique_ptr<TFocusHelper> FFocusHelper;
    std::unique_ptr<TShowModified> FShowModified;
    std::unique_ptr<TControlList> FControlList;
    std::vector<TGridChangeNotifier *> FNotifierList;
    std::unique_ptr<TSyncGrid> FSyncGrid;

    // ---- Cell text painting (ProGridPaint.cpp) ---------------------------------------------------
public:
    // Alignment of cells that do not ask for their own.
    TAlignment DefaultAlignment() const { return FDefaultAlignment; }
    void SetDefaultAlignment(TAlignment v);
    TVAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment v);
    // Margins of the cell text: X left and right, Y at the top.
    TPoint XYOffset() const { return FXYOffset; }
    void SetXYOffset(const TPoint &v);
    // The grid's alignments, the horizontal one replaced by the cell's own when it has properties.
    void GetCellAlignment(int ACol, int ARow, TAlignment &HA, TVAlignment &VA);

protected:
    void DrawCellText(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    TRect CellPaintReach(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;

private:
    TAlignment FDefaultAlignment = taLeftJustify;
    TVAlignment FVAlignment = vtaTop;
    // The text-drawing flag of FVAlignment.
    uint32_t FVAlign = 0;
    TPoint FXYOffset{2, 2};

    // ---- Cell drawing and text painting (ProGridPaintText.cpp) ------------------------------------
public:
    TARVIX_PLAIN_FIELD(bool, NoImageAndText, false)
    TARVIX_PLAIN_FIELD(bool, EnhTextSize, false)
    TARVIX_PLAIN_FIELD(bool, XYOffsetTopLeftOnly, false)
    TARVIX_PLAIN_FIELD(bool, URLUnderlineOnHover, false)
    TARVIX_PLAIN_FIELD(bool, SelectionRTFKeep, false)
    // True: rich-text cells go into files as their RTF without line breaks.
    TARVIX_PLAIN_FIELD(bool, SaveWithRTF, false)
    TARVIX_PLAIN_FIELD(bool, Ctl3D, true)
    TARVIX_PLAIN_FIELD(TBiDiMode, BiDiMode, bdLeftToRight)
    // Pictures that mini-HTML cells name; not owned.
    TARVIX_PLAIN_FIELD(TPictureContainer *, PictureContainer, nullptr)
public:
    bool MultilineCells() const { return FMultilinecells; }
    void SetMultilineCells(bool v) { ChangeAndInvalidate(FMultilinecells, v); }
    // The fixed row that shows the filter buttons; only rows above the normal ones are taken.
    int FilterDropDownRow() const { return FFilterRow; }
    void SetFilterDropDownRow(int v);
    // Whether the fixed cell reacts to the mouse with its hover look.
    bool IsHoverFixedCell(int ACol, int ARow) const;
    // The sort arrow (or sort index mark) of a header cell centred at (X, Y).
    void DrawSortIndicator(TCanvas *ACanvas, int ACol, int Y, int X);
    // Renders a rich-text cell into a rectangle of any canvas.
    void DrawRichCellText(int ACol, int ARow, const TRect &ARect, TCanvas *ACanvas);

    TCustomCellDrawEvent OnCustomCellDraw;
    TCustomCellDrawEvent OnCustomCellBkgDraw;
    TGridBorderPropEvent OnGetCellBorderProp;

protected:
    // What one DrawCellText call works with, shared with the text painter.
    struct TCellPaint
    {
        TCanvas *Canvas = nullptr;
        TRect R;
        int ACol = 0, RCol = 0, ARow = 0, RRow = 0;
        TGridDrawState AState;
        TAlignment HA = taLeftJustify;
        TVAlignment VA = vtaTop;
        bool WW = false;
        bool Fixed = false;
        bool FilterButton = false;
        int ScrollOffset = 0;
        TCellGraphic *Graphic = nullptr;
        TCellHAlign GraphicHAlign = haLeft;
        TCellVAlign GraphicVAlign = vaTop;
        bool WithText = true;
        int GW = 0, GH = 0;
        // The brush and font colours the cell has when it is not selected.
        TColor PlainBrush = clNone, PlainFont = clNone;
    };
    // Paints the cell's text and what sits on or behind it; returns the text width + 2 for the
    // graphic painter (0 when none was measured).
    int DrawCellContentText(TCellPaint &P);
    // The cell's border lines from the border hooks, on B.
    void DrawCellBorders(TCanvas *ACanvas, int RCol, int ARow, TRect B);
    bool IsSortedHeaderCell(int ACol, int RCol, int ARow) const;
    // R.Left becomes the row's node indent.
    void DrawTreeLines(TCanvas *ACanvas, int ARow, TRect &R);
    void DrawBackGroundPicture(TCanvas *C, const TCellPaint &P, const TRect &D);
    void DrawSelectionRectangle(TCanvas *C, const TCellPaint &P, const TRect &T);
    // An interfaced cell that asks to be drawn before its text.
    bool InterfaceDrawsUnderText(TCellGraphic *Graphic);

    // Mouse state the fixed-cell looks follow.
    int FHoverFixedX = -1, FHoverFixedY = -1;
    bool FMouseDownMove = false;
    int FMovecell = -1;
    bool FDropDownDown = false;
    // The cell under the mouse and the number of its hovered link.
    int FHoverHTMLCol = -1, FHoverHTMLRow = -1, FHoverHTMLLink = -1;
    bool FGridBlink = false;
    bool FCtrlDown = false;

private:
    int FFilterRow = 0;

    // ---- Delimited and fixed-width text (ProGridCSV.cpp) -----------------------------------------
public:
    // #0: a delimiter is detected on each load and "," is written.
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar v) { FDelimiter = v; }
    bool JavaCSV() const { return FJavaCSV; }
    void SetJavaCSV(bool v) { FJavaCSV = v; }
    bool AlwaysQuotes() const { return FAlwaysQuotes; }
    void SetAlwaysQuotes(bool v) { FAlwaysQuotes = v; }
    bool QuoteEmptyCells() const { return FQuoteEmptyCells; }
    void SetQuoteEmptyCells(bool v) { FQuoteEmptyCells = v; }
    bool LoadFirstRow() const { return FLoadFirstRow; }
    void SetLoadFirstRow(bool v) { FLoadFirstRow = v; }
    bool SaveVirtCells() const { return FSaveVirtCells; }
    void SetSaveVirtCells(bool v) { FSaveVirtCells = v; }
    // False: mini-HTML cells go into files as plain text.
    bool SaveWithHTML() const { return FSaveWithHTML; }
    void SetSaveWithHTML(bool v) { FSaveWithHTML = v; }
    bool OemConvert() const { return FOemConvert; }
    void SetOemConvert(bool v) { FOemConvert = v; }
    bool Multilinecells() const { return FMultilinecells; }
    void SetMultilinecells(bool v) { FMultilinecells = v; }

    // MaxRows <= 0 reads every line.
    void LoadFromCSV(const QString &FileName, int MaxRows);
    void InsertFromCSV(const QString &FileName, int MaxRows);
    void LoadFromCSVStream(TStream *AStream, int MaxRows);
    void SaveToCSV(const QString &FileName, bool Unicode);
    void AppendToCSV(const QString &FileName, bool Unicode);
    // positions: the width of each saved column; widths of columns beyond the list are appended.
    void SaveToFixed(const QString &FileName, std::vector<int32_t> &positions);
    // positions: 1-based start characters (sorted here); n positions give n - 1 columns.
    void LoadFromFixed(const QString &FileName, std::vector<int32_t> &positions, bool DoTrim, int MaxRows);

    // The grid's own cell file: a header with the counts, column widths, one line per non-empty
    // cell (ProGridFile.cpp). The file form uses absolute indexes, the stream form indexes
    // relative to the save range and UTF-16 without a byte-order mark.
    void SaveToFile(const QString &FileName, bool Unicode);
    void LoadFromFile(const QString &FileName);
    void SaveToStream(TStream *Stream);
    // Reads from the current position and stops before the first line that is not grid data.
    void LoadFromStream(TStream *Stream);
    // A table of padded columns for people to read.
    void SaveToASCII(const QString &FileName, bool Unicode);
    void AppendToASCII(const QString &FileName, bool Unicode);
    // The cell read as a number; an empty cell gives 0.
    double CellToReal(int ACol, int ARow);

    // The binary cell stream (ProGridBin.cpp): texts, cell properties and graphics of a
    // rectangle (left, top, right, bottom cell indexes, inclusive).
    void SaveRectToBinStream(const TRect &Rect, TStream *Stream);
    void SaveToBinStream(TStream *Stream);
    // The stream's first cell lands at Point (column, row).
    void LoadAtPointFromBinStream(const TPoint &Point, TStream *Stream);
    // Counts the node rows again afterwards.
    void LoadFromBinStream(TStream *Stream);
    // Normal rows whose column 0 holds a node.
    int NumNodes() const { return FNumNodes; }
    void SaveToBinFile(const QString &FileName);
    void LoadFromBinFile(const QString &FileName);

    // A cell's text (real column) on its way into a file, and a file's text on its way into a cell.
    virtual void SaveCell(int ACol, int ARow, QString &Value);
    virtual void LoadCell(int ACol, int ARow, const QString &Value);

    TGridProgressEvent OnFileProgress;
    TCellSaveLoadEvent OnSaveCell;
    TCellSaveLoadEvent OnLoadCell;

protected:
    virtual void ExportNotification(TGridExportState AState, int ARow) {}
    virtual void ImportNotification(TGridImportState AState, int ARow) {}
    void ReadCSV(TStream *Stream, bool Insert, int MaxRows);
    void ReadCSVFile(const QString &FileName, bool Insert, int MaxRows);
    void WriteCSV(const QString &FileName, bool Append, bool Unicode);
    void WriteASCII(const QString &FileName, bool Append, bool Unicode);

private:
    QChar FDelimiter = QChar(0);
    bool FJavaCSV = false;
    bool FAlwaysQuotes = false;
    bool FQuoteEmptyCells = true;
    bool FLoadFirstRow = true;
    bool FSaveVirtCells = true;
    bool FSaveWithHTML = true;
    bool FOemConvert = false;
    bool FMultilinecells = false;

    // ---- HTML export (ProGridHtml.cpp), XML import and export (ProGridXml.cpp) -------------------
public:
    // The export as an HTML table; cell pictures go as JPEG files under dir + "images/" (dir
    // empty or ending in "/").
    QString SaveToHTMLString(const QString &dir);
    // The header file's lines, the export and the footer file's lines; Unicode: UTF-16 with a
    // byte-order mark, else 7-bit text with other characters as numeric references.
    void SaveToHTML(const QString &FileName, bool Show, bool Unicode);
    void AppendToHTML(const QString &FileName, bool Show, bool Unicode);
    void CopyToClipBoardAsHTML();
    // One element per saved row, one child per saved cell, in the encoding XMLEncoding names.
    void SaveToXML(const QString &FileName, const QString &ListDescr, const QString &RecordDescr,
                   TStrings *FieldDescr, bool ExportEmptyCells);
    // Records are the children of the document element; the grid is left unchanged when the
    // file is missing or not well-formed.
    void LoadFromXML(const QString &FileName, bool LevelToRow, bool LoadFieldDescr);

private:
    void WriteHTML(const QString &FileName, bool Append, bool Show, bool Unicode);
    // The export written into Head (the prefix and the style block) and Table (the table and
    // what follows it), as strings or as 7-bit bytes.
    void WriteHTMLParts(THTMLText &Head, THTMLText &Table, const QString &dir);

    // ---- Clipboard (ProGridClipboard.cpp) ---------------------------------------------------------
public:
    // Rows of tab-separated cells; a cell holding line breaks goes as one quoted field.
    void CopyToClipBoard();
    void CopySelectionToClipboard();
    void CutToClipboard();
    void CutSelectionToClipboard();
    // Pastes at the save range's top-left.
    void PasteFromClipboard();
    // Pastes at the selection; a smart paste fills a larger selection with repeats or series.
    void PasteSelectionFromClipboard();
    // Cols and Rows: the pasted extent; the result counts the pasted fields.
    int PasteAt(int ACol, int ARow, int &Cols, int &Rows);
    int PasteTextAt(int ACol, int ARow, int &Lines, int &Fields, const QString &Text);
    // Size.X: the most fields of a line; Size.Y: the non-empty lines less one.
    static void CountClipboardCells(const QString &Text, TPoint &Size);
    void ExpandSelectionToMergedCells();
    virtual void PasteCell(int ACol, int ARow, const QString &Value);
    virtual void CellsPasted(const TPoint &FromCell, const TRect &ToRect, TClipOperation Operation);
    virtual void BeforePaste() {}
    virtual void AfterPaste() {}
    virtual bool AllowGridClipboardFormat() { return FNavigation->AllowFmtClipboard(); }
    virtual void EditFormulaChanged(bool IsFormula) {}
    TPoint ClipTopLeft() const { return FClipTopLeft; }
    TClipOperation ClipLastOp() const { return FClipLastOp; }

    TClipboardBeforePasteEvent OnClipboardBeforePasteCell;
    TClipboardAfterPasteEvent OnClipboardAfterPasteCell;
    TClipboardBeforePasteEvent OnClipboardBeforePasteWideCell;
    TClipboardAfterPasteEvent OnClipboardAfterPasteWideCell;

protected:
    void CopyRectToClipboard(const TRect &Rect, bool Disjunct);
    // The text of a rectangle as the clipboard gets it.
    QString ClipboardText(const TRect &Rect, bool Disjunct);

private:
    // The grid's own format: false, with the grid unchanged, for a block it cannot read.
    bool PasteGridFormat(const QByteArray &Block, int ACol, int ARow, int &Cols, int &Rows, int &Result);
    bool SelectionDisjunctRows();
    bool SelectionDisjunctCols();
    void SmartSeries(const TGridRect &Sel, int P);
    void EmptyCutCell(int ACol, int ARow, bool WithProps);

    TPoint FClipTopLeft{-1, -1};
    TClipOperation FClipLastOp = coCopy;
    bool FPasteAll = false;

    // ---- Cell graphics, check boxes and settings groups (ProGridGraphic.cpp) -----------------------
public:
    // The cell's graphic when it is a TCellGraphic, else nil.
    virtual TCellGraphic *GetCellGraphic(int ACol, int ARow);
    static TCheckBoxState BoolToCheckBoxState(bool bChecked) { return bChecked ? cbChecked : cbUnchecked; }
    void AddCheckBox(int ACol, int ARow, TCheckBoxState State);
    void AddTriStateCheckBoxColumn(int ACol, TCheckBoxState State);
    bool GetCheckBoxState(int ACol, int ARow, TCheckBoxState &State);

    // ---- Check boxes and radio buttons (ProGridCheckBox.cpp) ----
    // Adding takes a real column and row. A data check box keeps its state in the cell text.
    void AddCheckBox(int ACol, int ARow, bool State, bool Data);
    // Node rows get tri-state boxes and summary rows none.
    void AddCheckBoxColumn(int ACol, bool DefaultState, bool DataCheckBox);
    void RemoveCheckBox(int ACol, int ARow);
    void RemoveCheckBoxColumn(int ACol);
    void AddRadioButton(int ACol, int ARow, bool State);
    void RemoveRadioButton(int ACol, int ARow);
    void AddRadioButtonColumn(int ACol);
    void RemoveRadioButtonColumn(int ACol);
    // The option list stays the caller's and must outlive the cell's group.
    void AddRadio(int ACol, int ARow, int DirRadio, int IdxRadio, TStrings *sl);
    // The returned list belongs to the cell; the caller fills it.
    TStrings *CreateRadio(int ACol, int ARow, int DirRadio, int IdxRadio);
    void RemoveRadio(int ACol, int ARow);
    bool HasCheckBox(int ACol, int ARow);
    bool HasDataCheckBox(int ACol, int ARow);
    bool HasRadioButton(int ACol, int ARow);
    bool IsRadio(int ACol, int ARow);
    // Cells whose control takes the click, so that no in-place editor opens on them.
    bool HasCellControl(int ACol, int ARow);
    // The cell text is data for the graphic rather than a caption.
    bool HasDataBoundGraphic(int ACol, int ARow);
    bool IsRadioButtonChecked(int ACol, int ARow);
    int GetRadioButtonColumnIndex(int ACol);
    bool GetRadioIdx(int ACol, int ARow, int &IdxRadio);
    TStrings *GetRadioStrings(int ACol, int ARow);
    // X and Y in client coordinates.
    bool IsInCheckBox(int ACol, int ARow, int XPos, int YPos);
    // The Boolean form reports a tri-state box as checked only when it is cbChecked.
    bool GetCheckBoxState(int ACol, int ARow, bool &State);
    bool IsChecked(int ACol, int ARow);
    bool SetCheckBoxState(int ACol, int ARow, bool State);
    bool SetCheckBoxState(int ACol, int ARow, TCheckBoxState State);
    bool ToggleCheckBox(int ACol, int ARow) { return DoToggleCheckBox(ACol, ARow, false); }
    void CheckAll(int ACol);
    void UnCheckAll(int ACol);
    bool SetRadioButtonState(int ACol, int ARow, bool State);
    void SetRadioButtonColumnIndex(int ACol, int Index);
    bool SetRadioIdx(int ACol, int ARow, int IdxRadio);
    void RadioSelectNext(int ACol, int ARow, bool CheckEditable);
    // Removes, bottom up, every normal row whose box is (RemoveChecked) or is not checked.
    void RemoveCheckedRows(int CheckBoxColumn, bool RemoveChecked);

    virtual bool DoToggleCheckBox(int ACol, int ARow, bool CheckEditable);
    virtual bool DoClickRadioButton(int ACol, int ARow, bool CheckEditable);

protected:
    // ARow is a display row; fires CheckBoxChange when the state changes.
    bool UpdateCheckBoxState(int ACol, int ARow, bool State);

private:
    // The graphic of a real row's cell, hidden rows included; the displayed cell at that index
    // when the real one has no properties. Text gets the cell text read the same way.
    TCellGraphic *RealRowGraphic(int ACol, int ARow, QString *Text, bool &Real);
    // A new graphic for a control cell: its properties are made when it has none.
    TCellGraphic *NewControlGraphic(int ACol, int ARow);
    TCellVAlign ControlVAlign() const;
    bool ControlEditable(int ACol, int ARow);
    int CheckColumnFirstRow() const { return FMouseActions->CheckAllCheck() ? 0 : FixedRows(); }
public:
    const QString &CheckTrue() const { return FCheckTrue; }
    void SetCheckTrue(const QString &v) { FCheckTrue = v; }
    const QString &CheckFalse() const { return FCheckFalse; }
    void SetCheckFalse(const QString &v) { FCheckFalse = v; }
    // The text that marks a data check box cell as checked (the GetCheckTrue hook's answer).
    QString GetCheckTrue(int ACol, int ARow)
    {
        QString v;
        GetCheckTrue(ACol, ARow, v);
        return v;
    }

    TCellNode *CellNode() const { return FCellNode.get(); }
    void SetCellNode(TCellNode *v) { FCellNode->Assign(v); }
    TSizeWhileTyping *SizeWhileTyping() const { return FSizeWhileTyping.get(); }
    // Pictures loaded for the mini-HTML text of cells.
    THTMLPictureCache *ImageCache() const { return FImageCache.get(); }
    TColumnSize *ColumnSize() const { return FColumnSize.get(); }
    void SetColumnSize(TColumnSize *v) { FColumnSize->Assign(v); }
    THTMLSettings *HTMLSettings() const { return FHTMLSettings.get(); }
    void SetHTMLSettings(THTMLSettings *v) { FHTMLSettings->Assign(v); }
    TPrintSettings *PrintSettings() const { return FPrintSettings.get(); }
    void SetPrintSettings(TPrintSettings *v) { FPrintSettings->Assign(v); }

protected:
    // Frees the cell's graphic, if any, and gives it a new, empty one.
    TCellGraphic *CreateCellGraphic(int ACol, int ARow);

private:
    // The check box answer of one graphic; false when it holds no box.
    bool GraphicCheckState(TCellGraphic *G, int ACol, int ARow, const QString &Text, bool RowBoxFromFlag,
                           TCheckBoxState &State);

    QString FCheckTrue = QStringLiteral("Y");
    QString FCheckFalse = QStringLiteral("N");
    std::unique_ptr<TCellNode> FCellNode = std::make_unique<TCellNode>(this);
    std::unique_ptr<TSizeWhileTyping> FSizeWhileTyping = std::make_unique<TSizeWhileTyping>();
    std::unique_ptr<THTMLPictureCache> FImageCache = std::make_unique<THTMLPictureCache>();
    std::unique_ptr<TColumnSize> FColumnSize = std::make_unique<TColumnSize>(this);
    std::unique_ptr<THTMLSettings> FHTMLSettings = std::make_unique<THTMLSettings>();
    std::unique_ptr<TPrintSettings> FPrintSettings = std::make_unique<TPrintSettings>(this);
    // ----------------------------------------------------------------------------------------------

    // ---- Cell pictures (ProGridPictures.cpp); buttons, expand buttons, rotated text and cell
    // scroll bars (ProGridCellButtons.cpp) -------------------------------------------------------
public:
    // Real column and row. Add* keeps the caller's object, which must outlive the cell's graphic;
    // Create* makes one that the graphic owns and frees. Lookups read the cell's own graphic.
    void AddBitmap(int ACol, int ARow, TBitmap *ABmp, bool Transparent, TCellHAlign hal, TCellVAlign val);
    TBitmap *CreateBitmap(int ACol, int ARow, bool Transparent, TCellHAlign hal, TCellVAlign val);
    TBitmap *GetBitmap(int ACol, int ARow);
    bool HasBitmap(int ACol, int ARow) { return GetBitmap(ACol, ARow) != nullptr; }
    void RemoveBitmap(int ACol, int ARow);
    void AddIcon(int ACol, int ARow, TIcon *AIcon, TCellHAlign hal, TCellVAlign val);
    TIcon *CreateIcon(int ACol, int ARow, TCellHAlign hal, TCellVAlign val);
    void RemoveIcon(int ACol, int ARow);
    void AddPicture(int ACol, int ARow, TPicture *APicture, bool Transparent, TStretchMode StretchMode, int Padding,
                    TCellHAlign hal, TCellVAlign val);
    TPicture *CreatePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode, int Padding,
                            TCellHAlign hal, TCellVAlign val);
    TPicture *GetPicture(int ACol, int ARow);
    bool HasPicture(int ACol, int ARow) { return GetPicture(ACol, ARow) != nullptr; }
    void RemovePicture(int ACol, int ARow);
    void AddFilePicture(int ACol, int ARow, TFilePicture *AFilePicture, bool Transparent, TStretchMode StretchMode,
                        int Padding, TCellHAlign hal, TCellVAlign val);
    TFilePicture *CreateFilePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode, int Padding,
                                    TCellHAlign hal, TCellVAlign val);
    TFilePicture *GetFilePicture(int ACol, int ARow);
    void RemoveFilePicture(int ACol, int ARow);
    // The image-list kinds do nothing (or answer false) while GridImages is not set.
    void AddImageIdx(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val);
    bool GetImageIdx(int ACol, int ARow, int &idx);
    void SetImageIdx(int ACol, int ARow, int Idx);
    void RemoveImageIdx(int ACol, int ARow);
    // The image shown is the cell's integer value plus Aidx; an empty cell gets Aidx as its value.
    void AddDataImage(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val);
    bool HasDataImage(int ACol, int ARow);
    void RemoveDataImage(int ACol, int ARow);
    // Dir 0 lays the images side by side, any other value stacks them; fill GetCellImages.
    void AddMultiImage(int ACol, int ARow, int Dir, TCellHAlign hal, TCellVAlign val);
    void RemoveMultiImage(int ACol, int ARow);
    void AddInterfacedCell(int ACol, int ARow, TInterfacedPersistent *AObject);
    TInterfacedPersistent *GetInterfacedCell(int ACol, int ARow);
    void RemoveInterfacedCell(int ACol, int ARow);

    void AddButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TCellHAlign hal, TCellVAlign val);
    void AddBitButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TBitmap *Glyph, TCellHAlign hal,
                      TCellVAlign val);
    TBitmap *CreateBitButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TCellHAlign hal,
                             TCellVAlign val);
    // ACol display: the caption of the cell's graphic, whatever its kind.
    void SetButtonText(int ACol, int ARow, const QString &Caption);
    QString GetButtonText(int ACol, int ARow);
    void PushButton(int ACol, int ARow, bool push);
    bool HasButton(int ACol, int ARow);
    void RemoveButton(int ACol, int ARow);
    void RemoveAllButtons();
    // ACol display: where the button was last painted in the cell; empty without a graphic.
    TRect GetCellButtonRect(int ACol, int ARow);
    // The row switches between ExpandedHeight and the height it has now.
    void AddExpand(int ACol, int ARow, int ExpandedHeight);
    bool HasExpand(int ACol, int ARow);
    bool ToggleExpand(int ACol, int ARow);
    bool GetExpandState(int ACol, int ARow);
    TRect GetExpandButtonRect(int ACol, int ARow);
    void RemoveExpand(int ACol, int ARow);
    void AddRotated(int ACol, int ARow, int16_t AAngle, const QString &s);
    // A graphic of another kind becomes rotated text; the objects it owned are freed.
    void SetRotated(int ACol, int ARow, int16_t AAngle);
    bool IsRotated(int ACol, int ARow, int &aAngle);
    void RemoveRotated(int ACol, int ARow);
    // AutoRange: the page follows the row height and the range the height of the cell's text.
    void AddScrollBar(int ACol, int ARow, bool AutoRange);
    bool HasScrollBar(int ACol, int ARow);
    bool HasAutoRangeScrollBar(int ACol, int ARow);
    int GetScrollPosition(int ACol, int ARow);
    void SetScrollProp(int ACol, int ARow, const TScrollProp &Prop);
    TScrollProp GetScrollProp(int ACol, int ARow);
    void RemoveScrollBar(int ACol, int ARow);

protected:
    void CellChanged(int ACol, int ARow) override;

private:
    // The graphic of the base cell of (ACol, ARow) when it is of the type, else nil.
    TCellGraphic *BaseGraphicOfType(int ACol, int ARow, TCellType CellType);
    // A new graphic for the cell, replacing any it had; nil while GridImages is not set.
    TCellGraphic *NewImageGraphic(int ACol, int ARow);
    // Repaints the cell of an image row whenever its index list changes.
    TImageChangeEvent ImageRowNotifier();
    // ---- Progress bars, comments, shapes, ratings, markers and balloons (ProGridCellObjects.cpp) --
    // Real column and row. Adding replaces the cell's graphic; removing frees it only when it is of
    // the named kind. The Has queries answer for the base cell of a merged block.
public:
    // Fill and background colours; the bar's texts invert them. Right-aligns under AutoNumAlign.
    void AddProgress(int ACol, int ARow, TColor FGColor, TColor BKColor);
    void AddProgressEx(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor, TColor BKTextColor);
    void AddProgressFormatted(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
                              TColor BKTextColor, const QString &Fmt, int Min, int Max);
    bool HasProgress(int ACol, int ARow);
    void RemoveProgress(int ACol, int ARow);
    // Drawn in the grid's ProgressAppearance.
    void AddProProgress(int ACol, int ARow, int Min, int Max);
    void RemoveProProgress(int ACol, int ARow);
    void AddProgressPie(int ACol, int ARow, TColor Color, int Value);
    void SetProgressPie(int ACol, int ARow, int Value);
    void RemoveProgressPie(int ACol, int ARow);
    void AddRangeIndicator(int ACol, int ARow, int Range, TColor NegColor, TColor PosColor, bool ShowValue);
    void RemoveRangeIndicator(int ACol, int ARow);

    void AddComment(int ACol, int ARow, const QString &Comment);
    void AddColorComment(int ACol, int ARow, const QString &Comment, TColor Color);
    // False, with comment untouched, for a cell without a comment.
    bool IsComment(int ACol, int ARow, QString &comment);
    QString GetComment(int ACol, int ARow);
    // A cell holding another graphic keeps it and gets no comment.
    void SetComment(int ACol, int ARow, const QString &value);
    void RemoveComment(int ACol, int ARow);
    void RemoveAllComments();

    void AddShape(int ACol, int ARow, TCellShape Shape, TColor FillColor, TColor LineColor, TCellHAlign hal,
                  TCellVAlign val);
    void SetShapeColor(int ACol, int ARow, TColor FillColor);
    // clNone for a cell without a shape.
    TColor GetShapeColor(int ACol, int ARow);
    void RemoveShape(int ACol, int ARow);
    // Scale stars; the cell text is the rating.
    void AddRating(int ACol, int ARow, int Scale, TColor FillColor, TColor EmptyColor);
    bool HasRating(int ACol, int ARow);
    void RemoveRating(int ACol, int ARow);

    // Underlines ErrLen characters from ErrPos; a cell without a graphic gets an empty one to hold it.
    void AddMarker(int ACol, int ARow, int ErrPos, int ErrLen);
    void RemoveMarker(int ACol, int ARow);
    // Over the displayed cells.
    void RemoveAllMarkers();

    // On a check box, data check box or radio button the balloon rides along and the box stays as
    // it is; on any other graphic nothing happens.
    void AddBalloon(int ACol, int ARow, const QString &Title, const QString &Text, TBalloonIcon Icon);
    void RemoveBalloon(int ACol, int ARow);
    // Only a cell whose graphic is the balloon itself.
    bool HasBalloon(int ACol, int ARow);
    // Any balloon of the cell, riding ones included.
    bool IsBalloon(int ACol, int ARow, QString &Title, QString &Text, TBalloonIcon &Icon);

private:
    TCellGraphic *BaseCellGraphic(int ACol, int ARow);
    TCellGraphic *NewProgressGraphic(int ACol, int ARow, TColor FGColor, TColor BKColor);
    // ----------------------------------------------------------------------------------------------

    // ---- Cell graphic painting and glyphs (ProGridPaintGraphic.cpp) -------------------------------
public:
    // ACol real. No graphic: nil, sizes 0, alignments 0 and WithText true.
    TCellGraphic *GetCellGraphicLayout(int ACol, int ARow, TCellVAlign &VAlign, TCellHAlign &HAlign,
                                       bool &WithText, int &Height, int &Width);
    // Paints the graphic inside the cell drawing routine: R the cell rectangle as that routine has
    // it, ACol display, RCol real, HA and VA the text's alignment, TW the drawn text width (0: none).
    void DrawCellGraphic(TCanvas *ACanvas, TRect R, int ACol, int RCol, int ARow, TGridDrawState AState,
                         TCellGraphic *Graphic, TAlignment HA, TVAlignment VA, int TW);
    // Start and length of the cell's error marker; 0 and 0 without a graphic.
    void GetMarker(int ACol, int ARow, int &ErrPos, int &ErrLen);
    // 0 for a node row, 1 where the tree line ends, 2 where it runs on into the next row.
    int GetNodeSpanType(int ARow);
    // Draws on the grid's canvas; State decides a tri-state box.
    void DrawCheckBox(TRect R, bool Checked, TCheckBoxState State, bool TriState, TCellControlStyle Style,
                      bool Grayed, bool Enabled);
    // Zoom is 1 on screen; UpwardRows when the device's vertical axis points up.
    void DrawRadioGroup(TCanvas *ACanvas, TRect R, bool UpwardRows, double Zoom, TCellControlStyle Style, int ARow,
                        int ACol, bool SelectedCell, TStrings *Items, bool Disabled, bool Horizontal, int ItemIndex,
                        int Count);
    // Moves R's top-left corner to the origin of Text drawn at Angle degrees in ACanvas's font
    // inside R shrunk by 2.
    static void RotatedTextRect(TCanvas *ACanvas, TRect &R, int Angle, TVAlignment VA, TAlignment HA,
                                const QString &Text);
    // A, B, C, D: |H cos a|, |W sin a|, |H sin a|, |W cos a| of the text's width W and height H.
    static void PlaceRotatedText(TRect &R, TAlignment HA, TVAlignment VA, int A, int B, int C, int D, int Angle);
    // Colours of buttons drawn in the tones look.
    const TColorTones &Tones() const { return FTones; }
    void SetTones(const TColorTones &v)
    {
        FTones = v;
        Invalidate();
    }
    // The cell whose in-cell button the mouse is over; (-1, -1) for none.
    TPoint HotButtonCell() const { return FHotButtonCell; }
    void SetHotButtonCell(const TPoint &v) { FHotButtonCell = v; }

private:
    void GraphicLayout(TCellGraphic *G, int ACol, int ARow, bool &WithText, int &Height, int &Width);
    // The canvas glyphs go to: the one being painted, else the grid's own.
    TCanvas *GlyphCanvas();
    // The cell's number (Integer: whole number); 0 for a text that holds none.
    double CellPaintValue(int RCol, int ARow, bool Integer);
    // csTheme may draw through the theme service.
    bool ThemedControls() const;
    // Shown as selected: the selection colour fills behind transparent graphics.
    bool ShownSelected(int ACol, int ARow, TGridDrawState AState);
    void DrawNodeGlyph(TCanvas *ACanvas, TRect R, int ACol, int ARow, TGridDrawState AState, TCellGraphic *G);
    void DrawCellButton(TCanvas *ACanvas, const TRect &Cell, TRect D, int ACol, int RCol, int ARow, TCellGraphic *G);
    // Cell: the cell rectangle; R: as shrunk by the cell offsets.
    void DrawRotatedCell(TCanvas *ACanvas, const TRect &Cell, const TRect &R, int ACol, int RCol, int ARow,
                         TCellGraphic *G, TAlignment HA, TVAlignment VA);
    void DrawProgressCell(TCanvas *ACanvas, TRect R, int RCol, int ARow, TCellGraphic *G);

    TColorTones FTones;
    TPoint FHotButtonCell{-1, -1};
    TCanvas *FGlyphCanvas = nullptr;
    // ----------------------------------------------------------------------------------------------

    // ---- Event hooks (ProGridHooks.cpp) -------------------------------------------------------------
public:
    // The cell's font; cell properties fill a font shared by every call, so copy what you keep.
    TFont *GetCellFont(int i, int j);
    // The selection colour mixed into ABase by APercent.
    TColor MixColors(TColor AColor, TColor ABase, int APercent);

    TCanEditCellEvent OnCanEditCell;
    TSearchFooterActionEvent OnSearchFooterAction;
    TButtonClickEvent OnButtonClick;
    TExpandClickEvent OnExpandClick;
    TGridComboEvent OnComboCloseUp;
    TGridComboEvent OnComboDropDown;
    TCellCursorEvent OnGetCellCursor;
    TGridHintEvent OnGridHint;
    TGridWideHintEvent OnGridWideHint;
    TGridColorEvent OnGetCellColor;
    TGridColorEvent OnGetCellPrintColor;
    TGridBorderEvent OnGetCellBorder;
    TGridBorderEvent OnGetCellPrintBorder;
    TGridAlignEvent OnGetAlignment;
    TGridFormatEvent OnGetFormat;
    TGetEditorTypeEvent OnGetEditorType;
    TIsFixedCellEvent OnIsFixedCell;
    TIsPasswordCellEvent OnIsPasswordCell;
    TWordWrapEvent OnGetWordWrap;
    THasComboEvent OnHasComboBox;
    THasSpinEditEvent OnHasSpinEdit;
    TGetCheckEvent OnGetCheckTrue;
    TGetCheckEvent OnGetCheckFalse;
    TGetColumnFilterEvent OnGetColumnFilter;
    TCanAddRowEvent OnCanAddRow;
    TCanInsertRowEvent OnCanInsertRow;
    TCheckBoxClickEvent OnCheckBoxChange;
    TRatingChangeEvent OnRatingChange;

    bool FilterDropDownAuto() const { return FFilterDropDownAuto; }
    void SetFilterDropDownAuto(bool v);

protected:
    virtual void CanEditCell(int ACol, int ARow, bool &CanEdit);
    virtual void SearchFooterAction(const QString &Value, int ACol, int ARow, TSearchAction SearchAction);
    virtual void ButtonClick(int ACol, int ARow);
    virtual void ExpandClick(int ACol, int ARow, bool Expanded);
    virtual void ComboCloseUp(int ARow, int ACol);
    virtual void ComboDropDown(int ARow, int ACol);
    virtual void GetCellCursor(int ACol, int ARow, int X, int Y);
    // OnGridHint, then OnGridWideHint; a wide hint given replaces Hint in its encoded form.
    virtual void DoGridHint(int ACol, int ARow, QString &WideHint, QString &Hint);
    virtual void GetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont);
    virtual void GetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont);
    virtual void GetCellBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders);
    virtual void GetCellPrintBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders);
    virtual void QueryAlignment(int ACol, int ARow, TAlignment &HAlign, TVAlignment &VAlign);
    virtual void GetFormat(int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix);
    virtual void GetEditorType(int ACol, int ARow, TEditorType &AEditor);
    virtual void GetCellEditor(int ACol, int ARow, TEditorType &AEditor);
    virtual bool HasNoEditor(int ACol, int ARow);
    virtual void IsFixedCell(int ACol, int ARow, bool &IsFixed);
    // The caller sets CanEdit to True first.
    virtual void GetCellCanEdit(int ACol, int ARow, bool &CanEdit);
    virtual void IsPasswordCell(int ACol, int ARow, bool &IsPassword);
    virtual void QueryWordWrap(int ACol, int ARow, bool &WordWrap);
    virtual bool HasComboBox(int ACol, int ARow);
    virtual bool HasSpinEdit(int ACol, int ARow);
    virtual void GetCheckTrue(int ACol, int ARow, QString &Value);
    virtual void GetCheckFalse(int ACol, int ARow, QString &Value);
    // Fills FilterList with the values offered for the column; true when it holds any.
    virtual bool GetColumnFilter(int Column);
    // What GetColumnFilter answers; the built-in list is gathered only if FilterList is read
    // meanwhile (painting asks for every shown column).
    bool ColumnOffersFilter(int Column);
    virtual void CanAddRow(bool &CanAdd);
    virtual void CanInsertRow(int ARow, bool &CanInsert);
    virtual void CheckBoxChange(int ACol, int ARow, bool State);
    virtual bool RatingChange(int ACol, int ARow, double &NewRate);
    void GetDefaultProps(int ACol, int ARow, TFont *AFont, TBrush *ABrush, TColor &AColorTo, TColor &AMirrorColor,
                         TColor &AMirrorColorTo, TAlignment &HA, TVAlignment &VA, bool &WW,
                         TCellGradientDirection &GD) override;
    // The base cell of a merged block decides; footer rows and right fixed columns are fixed.
    bool IsFixed(int ACol, int ARow) override;

    // Copies Src into Dst unless they already agree, so that an equal font is not rebuilt.
    static void AssignFontIfDifferent(TFont *Dst, const TFont *Src);
    // The cell's font values that are set (not empty) go into AFont.
    static void ApplyCellFont(const TCellProperties *Props, TFont *AFont);

    // Set while the grid refuses in-place edits.
    bool FEditDisable = false;
    // A mouse button is held down in the grid.
    bool FMouseDown = false;
    // The editor is being opened by a click that places the caret under the pointer.
    bool LButFlg = false;

private:
    bool FFilterDropDownAuto = false;

    // ---- Tree rows (ProGridNodes.cpp) ----------------------------------------------------------------
public:
    // A node row owns Span rows counting itself (0 or less: up to the next node row); every row of
    // the span goes one level deeper. AddNode, RemoveNode, ExpandNode, ContractNode,
    // InsertNormalRow, InsertChildRow, RemoveChildRow and MarkSummaryRow take a real row; the
    // queries and the span and state setters take a display row.
    void AddNode(int ARow, int Span);
    void RemoveNode(int ARow);
    void RemoveAllNodes();
    // True for a contracted node.
    bool GetNodeState(int ARow);
    void SetNodeState(int ARow, bool Value);
    // -1 for a row that is no node.
    int GetNodeLevel(int ARow);
    int GetNodeSpan(int ARow);
    void SetNodeSpan(int ARow, int Span);
    void UpdateNodeSpan(int ARow, int Delta);
    // The group header rows inserted below the node; 0 for a row that is no node.
    int GetSubNodeCount(int ARow);
    void UpdateSubNodeCount(int ARow, int Delta);
    // With CellNode.ExpandOne every other expanded node is contracted first.
    void ExpandNode(int ARow);
    void ContractNode(int ARow);
    void ExpandAll();
    void ContractAll();
    // The node a display row belongs to: a top-level node row answers itself, a row outside every
    // node -1.
    int GetParentRow(int ARow);
    void InsertNormalRow(int ARow);
    void RemoveNormalRow(int ARow);
    // A row InsertAt rows below ARow inside ARow's node; InsertAt 0 on a node row moves the node
    // row's contents into the new row and leaves the node row as an empty header.
    void InsertChildRow(int ARow, int InsertAt);
    void RemoveChildRow(int ARow);
    void MarkSummaryRow(int ARow);
    // Whether X (client coordinates) falls on the node glyph of display row ARow; always true
    // without MouseActions.PreciseNodeClick.
    bool IsInNodeGlyph(int ARow, int X);

protected:
    // Set while a node contracts.
    bool FForceSel = false;

private:
    // The node graphic of a real row, shown or hidden; nil when the row is no node.
    TCellGraphic *NodeGraphicAt(int ARealRow);
    // Column 0's properties of a real row, shown or hidden; created on demand when Create.
    TCellProperties *NodeRowProps(int ARealRow, bool Create);
    // One past the last real row of the node on real row ARealRow.
    int NodeEndRow(int ARealRow);
    // Adds Delta to the level of each real row of the block.
    void ShiftNodeLevels(int ARealRow, int Count, int Delta);
    // Shows the rows from FromRow to ToRow (real) that contracting hid; rows a filter hid stay.
    void ShowNodeRows(int FromRow, int ToRow);
    // Expands one node without the ExpandOne rule.
    void ExpandOneNode(int ARow, bool Footers);
    void RemoveNodeAt(int ARealRow);

    // ---- Cell graphic queries, display text and visual properties (ProGridVisual.cpp) -------------
public:
    virtual TCellType GetCellType(int ACol, int ARow);
    // The image indices of a ctImages cell; nil for any other cell.
    TIntList *GetCellImages(int ACol, int ARow);
    // The room a cell's graphic needs, for sizing columns and rows.
    virtual TPoint GetCellGraphicSize(int ACol, int ARow);
    bool IsNode(int ARow);
    bool IsSummary(int ARow);
    // Expanded: the expanded height of the cell's expand button, else its collapsed height.
    int GetExpandHeight(int ACol, int ARow, bool Expanded);
    void GetVisualProperties(int ACol, int ARow, TGridDrawState &AState, bool Print, bool Select, bool Remap,
                             TBrush *ABrush, TColor &AColorTo, TColor &AMirrorColor, TColor &AMirrorColorTo,
                             TFont *AFont, TAlignment &HA, TVAlignment &VA, bool &WW,
                             TCellGradientDirection &GD) override;
    // The font (and colour hook) of a cell for text measuring: ACol the display, RCol the real column.
    void GetFontProperties(int ACol, int RCol, int ARow, TGridDrawState &AState, TFont *AFont, TBrush *ABrush,
                           bool Remap);
    bool IsSelected(int ACol, int ARow);

    TCustomImageList *GridImages() const { return FGridImages; }
    void SetGridImages(TCustomImageList *v);

    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor v) { ChangeAndInvalidate(FSelectionColor, v); }
    TColor SelectionColorTo() const { return FSelectionColorTo; }
    void SetSelectionColorTo(TColor v) { ChangeAndInvalidate(FSelectionColorTo, v); }
    TColor SelectionMirrorColor() const { return FSelectionMirrorColor; }
    void SetSelectionMirrorColor(TColor v) { ChangeAndInvalidate(FSelectionMirrorColor, v); }
    TColor SelectionMirrorColorTo() const { return FSelectionMirrorColorTo; }
    void SetSelectionMirrorColorTo(TColor v) { ChangeAndInvalidate(FSelectionMirrorColorTo, v); }
    TColor SelectionTextColor() const { return FSelectionTextColor; }
    void SetSelectionTextColor(TColor v) { ChangeAndInvalidate(FSelectionTextColor, v); }
    bool SelectionColorMixer() const { return FSelectionColorMixer; }
    void SetSelectionColorMixer(bool v) { ChangeAndInvalidate(FSelectionColorMixer, v); }
    // Percent, held within 0 .. 100.
    int SelectionColorMixerFactor() const { return FSelectionColorMixerFactor; }
    void SetSelectionColorMixerFactor(int v) { ChangeAndInvalidate(FSelectionColorMixerFactor, std::clamp(v, 0, 100)); }
    bool SelectionRectangle() const { return FSelectionRectangle; }
    void SetSelectionRectangle(bool v) { ChangeAndInvalidate(FSelectionRectangle, v); }
    bool SelectionResizer() const { return FSelectionResizer; }
    void SetSelectionResizer(bool v) { ChangeAndInvalidate(FSelectionResizer, v); }
    bool ShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool v);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    int MaxEditLength() const { return FMaxEditLength; }
    void SetMaxEditLength(int v);
    bool SpreadSheet() const { return FSpreadSheet; }
    void SetSpreadSheet(bool v);
    bool URLShow() const { return FURLShow; }
    void SetURLShow(bool v) { ChangeAndInvalidate(FURLShow, v); }
    bool URLShowInText() const { return FURLShowInText; }
    void SetURLShowInText(bool v) { ChangeAndInvalidate(FURLShowInText, v); }
    bool URLFull() const { return FURLFull; }
    void SetURLFull(bool v);
    TColor URLColor() const { return FURLColor; }
    void SetURLColor(TColor v);

    TCanShowFixedDropDownEvent OnCanShowFixedDropDown;
    TNotifyEvent FOnStartBlockFocus;
    TNotifyEvent FOnEndBlockFocus;
    TGridGradientEvent OnGetCellGradient;

protected:
    virtual TPoint GetCellGraphicExportSize(int ACol, int ARow, int AWidth, int AHeight, double Scale);
    // Detaches and frees the cell's graphic; row check boxes belong to the grid and are only detached.
    bool RemoveCellGraphic(int ACol, int ARow);
    bool RemoveCellGraphicOfType(int ACol, int ARow, TCellType CellType);
    int CellImageSortKey(int ACol, int ARow);
    virtual TCustomImageList *GetCellImageList() { return FGridImages; }
    // The calculated text of a formula cell; this grid shows the cell's text.
    virtual void GetFormulaText(int ACol, int ARow, QString &Value) { Value = GetCellEx(ACol, ARow); }
    void GetDisplText(int ACol, int ARow, QString &Value) override;
    int GetNodeIndent(int ARow) override;
    bool HasNodes() override { return FNumNodes > 0; }
    virtual bool CanShowFixedDropDown(int ACol);
    virtual void StartBlockFocus();
    virtual void EndBlockFocus();

private:
    // Whether column 0 of the row holds a graphic of the type.
    bool RowGraphicIs(int ARow, TCellType CellType);
    // The gradient and text colour of a cell the selection covers.
    void SelectionLook(TColor &AColorTo, TColor &AMirrorColor, TColor &AMirrorColorTo, TFont *AFont);
    bool InSelectedCells(int ACol, int ARow) const;
    // The grid's canvas set to the grid's font, for measuring texts of cell graphics.
    TCanvas *MeasureCanvas();
    TPoint RadioGroupSize(const TCellGraphic *G);
    TPoint ImagesSize(const TCellGraphic *G);

    TCustomImageList *FGridImages = nullptr;
    TColor FSelectionColor = 0xEACAB6;
    TColor FSelectionColorTo = clNone;
    TColor FSelectionMirrorColor = clNone;
    TColor FSelectionMirrorColorTo = clNone;
    TColor FSelectionTextColor = 0;
    bool FSelectionColorMixer = false;
    int FSelectionColorMixerFactor = 50;
    bool FSelectionRectangle = false;
    bool FSelectionResizer = false;
    bool FShowSelection = true;
    bool FFlat = false;
    int FMaxEditLength = 0;
    bool FSpreadSheet = false;
    bool FURLShow = false;
    bool FURLShowInText = false;
    bool FURLFull = false;
    TColor FURLColor = 0xFF0000;
    // ----------------------------------------------------------------------------------------------

    // ---- Sorting (ProGridSort.cpp) -------------------------------------------------------------------
public:
    // The normal rows (FixedRows up to the footer rows) by SortSettings.Column, nothing when it is
    // negative; QSortIndexed by SortIndexes, which must not be empty.
    virtual void QSort();
    virtual void QSortIndexed();
    // The rows below every expanded node of the deepest node level, group by group.
    virtual void QSortGroup();
    virtual void QSortGroupIndexed();
    // Back to the row order before the first sort since rows were last added or removed.
    virtual void QUnSort();
    void Sort(int Column, TSortDirection Direction);
    void SortByColumn(int Col);
    // Rows Left .. Right only; the current row and the footers are left alone.
    void QuickSort(int Col, int Left, int Right);
    void QuickSortIndexed(int Left, int Right);
    // Swaps the two rows when they are out of order by Col; ties go on with the columns to its right.
    bool SortLine(int Col, int ARow1, int ARow2);
    void InitSortXRef();
    virtual void SortSwapRows(int ARow1, int ARow2);
    // Cell comparisons and row swaps counted since the grid was made.
    int Compares() const { return FCompares; }
    void SetCompares(int v) { FCompares = v; }
    int Swaps() const { return FSwaps; }
    void SetSwaps(int v) { FSwaps = v; }
    TStringList *SortList() const { return Sortlist.get(); }
    // The display text without mini-HTML tags.
    QString GetStrippedCell(int ACol, int ARow);

    TCustomCompareEvent OnCustomCompare;
    TRawCompareEvent OnRawCompare;

protected:
    // 1 when row 1 sorts after row 2, -1 before, 0 equal.
    int CompareCells(int ACol, int ARow1, int ARow2, TSortDirection Direction);
    int CompareRows(int ACol, int ARow1, int ARow2);
    int CompareRowsIndexed(int Index, int ARow1, int ARow2);
    void QuickSortRows(int Col, int Left, int Right);
    void QuickSortRowsIndexed(int Left, int Right);
    void UnSortRows(int Left, int Right);
    void SortGroups(bool Indexed);

    // The comparison result that means two rows are out of order: 1 ascending, -1 descending.
    int SortDir = 1;
    // While sorting: where the row that was current before the sort now is.
    int SortRow = -1;

private:
    struct TSortKeys;
    struct TSortRun;
    // Sorts the row ranges of Run and then moves every row once to its place.
    void RunSort(TSortRun &Run, const std::vector<std::pair<int, int>> &Ranges);
    int CompareSortCells(TSortKeys &Keys, int ACol, int Row1, int Row2, bool Descending);
    // The sort range of QSort: FixedRows .. the last row above the footer rows.
    int LastSortRow() const { return RowCount() - FFixedFooters - 1; }
    void SortEntry(bool Indexed);
    // Row First + k receives what row Sources[k] held (a rearrangement of the same rows): cells,
    // heights, selection and modified flags; with SingleColumn only the sort column's cells.
    void ApplyRowOrder(int First, const std::vector<int> &Sources);
    // Row First + k receives the stored cells of row Sources[k]; OnlyCol >= 0 moves that column's
    // cells alone. The one place that rearranges stored rows (ProGridRowOrder.cpp).
    void PermuteRowCells(int First, const std::vector<int> &Sources, int OnlyCol);
    void SwapRowCells(int ARow1, int ARow2, int OnlyCol);

    int FCompares = 0;
    int FSwaps = 0;

    // ---- Filtering (ProGridFilter.cpp) -----------------------------------------------------------
public:
    bool FilterActive() const { return FFilterActive; }
    void SetFilterActive(bool Value);
    // Hides the rows that fail the filter as one new filter level.
    void ApplyFilter();
    void FilterRow(int ARow);
    // True only while two or more levels remain after the last one was taken off.
    bool RemoveLastFilter();
    void RemoveAllFilters();
    // Narrows the shown rows to those holding ACondition as typed (case ignored) in AColumn, or
    // anywhere in the row for -1; one character more or less than the last call adds or takes off
    // one level.
    void NarrowDown(const QString &ACondition, int AColumn);

    TFilterEvent OnCustomFilter;
    TGridProgressEvent OnFilterProgress;
    TFilterSelectEvent OnFilterSelect;
    TNotifyEvent OnFilterDone;

protected:
    virtual bool RowMatchesFilter(int ARow);
    virtual void FilterDone();
    // A value chosen in the column filter drop-down, and the checked values of its check list.
    virtual void FilterDropDownSelect(int ItemIndex);
    virtual void FilterCheckListApply();
    TDropList *FilterDropList() const { return FDropList; }
    TDropCheckList *FilterCheckList() const { return FDropCheckList; }

    // The column whose filter drop-down is open, -1 when none; the lists close it.
    int FFilterCol = -1;
    friend class TDropList;
    friend class TDropCheckList;

private:
    // The text of a row an item is matched against.
    QString FilterText(const TFilterData *Item, int ARow);
    bool ItemMatches(const TFilterData *Item, int Index, const QString &Text);
    // The condition of a drop-down entry; Literal when the entry is one of the column's own values.
    void SplitFilterEntry(int Index, QString &FriendlyName, QString &Condition, bool &Literal) const;
    // Marks the drop-down entries that are values of the column (their object).
    static TObject *FilterValueMark();
    // The built-in part of GetColumnFilter: the column's values (FilterDropDownAuto).
    void FillFilterList(int Column);
    // Whether FillFilterList would list anything, answered without gathering the values.
    bool AutoFilterOffers(int Column) const;

    bool FFilterActive = false;
    int FFilterFixedRows = -1;
    QString FLastFilter;
    // Prepared conditions of the filter items, by item position.
    std::vector<std::unique_ptr<TFilterExpression>> FFilterExpressions;

    // ---- Construction and lifecycle (ProGridLifecycle.cpp) ---------------------------------------
public:
    // Copies settings, structure and cell texts of another TProStringGrid; others are ignored.
    void Assign(TPersistent *Source) override;
    // Cell texts only, through the cell file's stream form.
    virtual void AssignCells(TPersistent *Source);
    // Once a stored grid's properties are read.
    virtual void Loaded();
    // The first Invalidate after an editor change repaints nothing.
    void Invalidate() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetParent(TWinControl *AParent) override;
    void UpdateScrollBarAlways(bool HideUnneeded);
    QString CellEditMask(int ACol, int ARow);
    static TCustomForm *FindParentForm(TControl *AControl);
    // The handler the grid puts on its owner form's OnResize.
    void FormResize(TObject *Sender);
    // Relays of the date and time pickers; they report the current cell.
    void DateTimeChangeRelay(TDateTime ADateTime);
    void DatePickerChangeRelay(bool TimeMode, TDateTime AValue);
    void DatePickerCloseUpRelay();
    void DatePickerDropDownRelay();

    TGridLook Look() const { return FLook; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle v) { FBorderStyle = v; }
    bool IntegralHeight() const { return FIntegralHeight; }
    // Re-applies the bounds, so that the height snaps to whole rows at once.
    void SetIntegralHeight(bool v);
    bool SizeWithForm() const { return FSizeWithForm; }
    void SetSizeWithForm(bool v) { FSizeWithForm = v; }
    bool AutoSize() const { return FAutoSize; }
    // Switching it on sizes every normal column to its contents at once.
    void SetAutoSize(bool v);
    bool IsThemed() const { return FIsComCtl6; }
    TScrollBarAlways ScrollBarAlways() const { return FScrollBarAlways; }
    void SetScrollBarAlways(TScrollBarAlways v);
    const QString &EditMask() const { return FEditMask; }
    void SetEditMask(const QString &v) { FEditMask = v; }
    // Set by an editor change so that the next Invalidate is swallowed.
    void SetEditChange(bool v) { FEditChange = v; }

    TColor DUZGradientFrom() const { return FDUZGradientFrom; }
    void SetDUZGradientFrom(TColor v);
    TColor DUZGradientTo() const { return FDUZGradientTo; }
    void SetDUZGradientTo(TColor v);
    TColor DUZGradientMirrorFrom() const { return FDUZGradientMirrorFrom; }
    void SetDUZGradientMirrorFrom(TColor v);
    TColor DUZGradientMirrorTo() const { return FDUZGradientMirrorTo; }
    void SetDUZGradientMirrorTo(TColor v);
    // The hot and pressed fixed-cell colours repaint nothing.
    TColor DUZGradientHoverFrom() const { return FDUZGradientHoverFrom; }
    void SetDUZGradientHoverFrom(TColor v) { FDUZGradientHoverFrom = v; }
    TColor DUZGradientHoverTo() const { return FDUZGradientHoverTo; }
    void SetDUZGradientHoverTo(TColor v) { FDUZGradientHoverTo = v; }
    TColor DUZGradientHoverMirrorFrom() const { return FDUZGradientHoverMirrorFrom; }
    void SetDUZGradientHoverMirrorFrom(TColor v) { FDUZGradientHoverMirrorFrom = v; }
    TColor DUZGradientHoverMirrorTo() const { return FDUZGradientHoverMirrorTo; }
    void SetDUZGradientHoverMirrorTo(TColor v) { FDUZGradientHoverMirrorTo = v; }
    TColor DUZGradientHoverBorder() const { return FDUZGradientHoverBorder; }
    void SetDUZGradientHoverBorder(TColor v) { FDUZGradientHoverBorder = v; }
    TColor DUZGradientDownFrom() const { return FDUZGradientDownFrom; }
    void SetDUZGradientDownFrom(TColor v) { FDUZGradientDownFrom = v; }
    TColor DUZGradientDownTo() const { return FDUZGradientDownTo; }
    void SetDUZGradientDownTo(TColor v) { FDUZGradientDownTo = v; }
    TColor DUZGradientDownMirrorFrom() const { return FDUZGradientDownMirrorFrom; }
    void SetDUZGradientDownMirrorFrom(TColor v) { FDUZGradientDownMirrorFrom = v; }
    TColor DUZGradientDownMirrorTo() const { return FDUZGradientDownMirrorTo; }
    void SetDUZGradientDownMirrorTo(TColor v) { FDUZGradientDownMirrorTo = v; }
    TColor DUZGradientDownBorder() const { return FDUZGradientDownBorder; }
    void SetDUZGradientDownBorder(TColor v) { FDUZGradientDownBorder = v; }

    TControlLook *ControlLook() const { return FControlLook.get(); }
    void SetControlLook(TControlLook *v) { FControlLook->Assign(v); }
    TGrouping *Grouping() const { return FGrouping.get(); }
    void SetGrouping(TGrouping *v) { FGrouping->Assign(v); }
    TBackGround *BackGround() const { return FBackGround.get(); }
    void SetBackGround(TBackGround *v)
    {
        FBackGround->Assign(v);
        Invalidate();
    }
    TDragScrollOptions *DragScrollOptions() const { return FDragScrollOptions.get(); }
    void SetDragScrollOptions(TDragScrollOptions *v) { FDragScrollOptions->Assign(v); }
    TGridProgressAppearance *ProgressAppearance() const { return FProgressAppearance.get(); }
    void SetProgressAppearance(TGridProgressAppearance *v) { FProgressAppearance->Assign(v); }
    TSortSettings *SortSettings() const { return FSortSettings.get(); }
    void SetSortSettings(TSortSettings *v) { FSortSettings->Assign(v); }
    TFilter *Filter() const { return FFilter.get(); }
    TFilterDropDown *FilterDropDown() const { return FFilterDropDown.get(); }
    void SetFilterDropDown(TFilterDropDown *v) { FFilterDropDown->Assign(v); }
    TBalloonSettings *Balloon() const { return FBalloonSettings.get(); }
    void SetBalloon(TBalloonSettings *v) { FBalloonSettings->Assign(v); }
    TFloatingFooter *FloatingFooter() const { return FFloatingFooter.get(); }
    void SetFloatingFooter(TFloatingFooter *v) { FFloatingFooter->Assign(v); }
    TDragDropSettings *DragDropSettings() const { return FDragDropSettings.get(); }
    void SetDragDropSettings(TDragDropSettings *v) { FDragDropSettings->Assign(v); }
    TFooterPanel *FooterPanel() const { return FFooterPanel; }
    // The floating footer's strip paints a footer cell, and its window exists.
    TFooterPaintEvent OnPaintFooter;
    TNotifyEvent OnCreatedFloatingFooter;
    // A cell is clicked; the footer strip reports its cells with the grid's last row.
    TClickCellEvent OnClickCell;
    TSearchPanel *SearchPanel() const { return FSearchPanel; }
    TFont *FixedFont() const { return FFixedFont.get(); }
    void SetFixedFont(TFont *v) { FFixedFont->Assign(v); }
    TFont *ActiveCellFont() const { return FActiveCellFont.get(); }
    void SetActiveCellFont(TFont *v) { FActiveCellFont->Assign(v); }
    TStringList *ColumnHeaders() const { return FColumnHeaders.get(); }
    void SetColumnHeaders(TStrings *v);
    TStringList *RowHeaders() const { return FRowHeaders.get(); }
    void SetRowHeaders(TStrings *v);
    TStringList *LookupItems() const { return FLookupItems.get(); }
    void SetLookupItems(TStrings *v)
    {
        if (v)
            FLookupItems->Assign(v);
    }
    // Settings whose writes repaint or pass the value on (ProGridTyped.cpp).
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor v);
    TColor HighlightTextColor() const { return FHighlightTextColor; }
    void SetHighlightTextColor(TColor v);
    bool ShowDesignHelper() const { return FShowDesignHelper; }
    void SetShowDesignHelper(bool v);
    TColor ActiveCellColor() const { return FActiveCellColor; }
    void SetActiveCellColor(TColor v);
    TColor ActiveCellColorTo() const { return FActiveCellColorTo; }
    void SetActiveCellColorTo(TColor v);
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool v);
    bool Hovering() const { return FHovering; }
    void SetHovering(bool v) { FHovering = v; }
    // The colour of the column-move arrows (read from the up arrow).
    TColor ArrowColor() const;
    void SetArrowColor(TColor v);
    bool WordWrap() const { return FWordWrapEx; }
    void SetWordWrap(bool v);
    // The list the last GetColumnFilter filled.
    TStringList *FilterList();
    TIntList *MergedColumns() const { return FMergedColumns.get(); }
    TIntList *IgnoreColumns() const { return FIgnoreColumns.get(); }
    TSortIndexList *SortIndexes() const { return FSortIndexes.get(); }
    TGridFocusWindow *FocusWindow() const { return FFocusWindow; }
    void SetHideLastRowState(bool v) { FHideLastRow = v; }

    // Plain settings whose behaviour lives with the code that reads them.
    TARVIX_PLAIN_FIELD(TColor, HintColor, clInfoBk)
    TARVIX_PLAIN_FIELD(TColor, SelectionRectangleColor, 0)
    TARVIX_PLAIN_FIELD(TColor, DisabledFontColor, 0xC0C0C0)
    TARVIX_PLAIN_FIELD(bool, UseDisabledFont, true)
    TARVIX_PLAIN_FIELD(TEditorType, DefaultEditor, edNormal)
    TARVIX_PLAIN_FIELD(bool, ScrollSynch, false)
    TARVIX_PLAIN_FIELD(TScrollHints, ScrollHints, shNone)
    TARVIX_PLAIN_FIELD(bool, EnableHTML, true)
    TARVIX_PLAIN_FIELD(bool, EnableWheel, true)
    TARVIX_PLAIN_FIELD(bool, EnhRowColMove, true)
    TARVIX_PLAIN_FIELD(bool, IntelliZoom, true)
    TARVIX_PLAIN_FIELD(bool, HideFocusRect, false)
    TARVIX_PLAIN_FIELD(bool, FixedAsButtons, false)
    TARVIX_PLAIN_FIELD(THoverFixedCells, HoverFixedCells, hfNone)
    TARVIX_PLAIN_FIELD(bool, UseInternalHintClass, true)
    TARVIX_PLAIN_FIELD(TInvalidEntryIcon, InvalidEntryIcon, ieWarning)
    TARVIX_PLAIN_FIELD(QString, InvalidEntryTitle, QString())
    TARVIX_PLAIN_FIELD(QString, InvalidEntryText, QString())
    TARVIX_PLAIN_FIELD(bool, AutoFilterUpdate, true)
    TARVIX_PLAIN_FIELD(bool, FilterNormalCellsOnly, true)
    TARVIX_PLAIN_FIELD(bool, FilterIncremental, false)
    TARVIX_PLAIN_FIELD(QString, FilterDropDownClear, QStringLiteral("(All)"))
    TARVIX_PLAIN_FIELD(QString, FloatFormat, QStringLiteral("%.2f"))
    TARVIX_PLAIN_FIELD(QChar, PasswordChar, QChar('*'))
    TARVIX_PLAIN_FIELD(QString, XMLEncoding, QStringLiteral("ISO-8859-1"))
    TARVIX_PLAIN_FIELD(bool, ShowNullDates, true)
    TARVIX_PLAIN_FIELD(bool, NoDefaultDraw, false)
    TARVIX_PLAIN_FIELD(int, ZoomFactor, 0)
    TARVIX_PLAIN_FIELD(int, MinRowHeight, 0)
    TARVIX_PLAIN_FIELD(int, MaxRowHeight, 0)
    TARVIX_PLAIN_FIELD(int, MinColWidth, 0)
    TARVIX_PLAIN_FIELD(int, MaxColWidth, 0)
    TARVIX_PLAIN_FIELD(bool, SizeGrowOnly, false)
    TARVIX_PLAIN_FIELD(bool, FitCellsInGrid, true)
    TARVIX_PLAIN_FIELD(int, PrintNrOfPages, 0)
    TARVIX_PLAIN_FIELD(bool, PrinterDriverFix, false)
    TARVIX_PLAIN_FIELD(bool, ExcelClipboardFormat, false)
    TARVIX_PLAIN_FIELD(bool, FindBusy, false)
    TARVIX_PLAIN_FIELD(TEditLink *, EditLink, nullptr)
    TARVIX_PLAIN_FIELD(bool, AnchorHint, false)
    TARVIX_PLAIN_FIELD(bool, AutoNumAlign, false)
    TARVIX_PLAIN_FIELD(TDrawingStyle, DrawingStyle, gdsClassic)

public:
    TNotifyEvent OnGridResize;
    TGetEditEvent OnGetEditMask;
    TDateTimeChangeEvent OnDateTimeChange;
    TEditChangeEvent OnEditChange;
    TDatePickerEvent OnDatePickerCloseUp;
    TDatePickerEvent OnDatePickerDropDown;

protected:
    // Window creation: runs once, when the grid first gets a parent.
    virtual void CreateWnd();
    void Resize() override;
    TInplaceEdit *CreateEditor() override;
    QString GetEditMask(int ACol, int ARow) override { return CellEditMask(ACol, ARow); }
    // The grid's own cursor, set through Cursor; temporary cursors return to it.
    TCursor FOldCursor = crDefault;
    // The screen cursor remembered by Loaded and given back by the destructor.
    TCursor FLoadedScreenCursor = crDefault;

private:
    void CreateOwnedObjects();
    void DestroyOwnedObjects();
    void InstallFormResize();
    void RemoveFormResize();

    bool FIsWinXP = false;
    bool FIsWin7 = false;
    bool FIsWinVista = false;
    bool FIsComCtl6 = false;
    bool FWndCreated = false;
    bool FGridLoaded = false;
    bool FEditChange = false;
    TGridLook FLook = glXP;
    TColor FBorderColor = 0x808080;
    TFormBorderStyle FBorderStyle = bsSingle;
    bool FIntegralHeight = false;
    bool FSizeWithForm = false;
    bool FAutoSize = false;
    TScrollBarAlways FScrollBarAlways = saNone;
    QString FEditMask;
    TColor FDUZGradientFrom = 0xFFFFFF;
    TColor FDUZGradientTo = clNone;
    TColor FDUZGradientMirrorFrom = clNone, FDUZGradientMirrorTo = clNone;
    TColor FDUZGradientHoverFrom = clNone, FDUZGradientHoverTo = clNone;
    TColor FDUZGradientHoverMirrorFrom = clNone, FDUZGradientHoverMirrorTo = clNone;
    TColor FDUZGradientHoverBorder = clNone;
    TColor FDUZGradientDownFrom = clNone, FDUZGradientDownTo = clNone;
    TColor FDUZGradientDownMirrorFrom = clNone, FDUZGradientDownMirrorTo = clNone;
    TColor FDUZGradientDownBorder = clNone;
    int FMinFixedRows = 0, FMinFixedCols = 0, FMinRowHeightLoaded = 0, FMinColWidthLoaded = 0;
    // The owner form's earlier OnResize and its size as last followed.
    TNotifyEvent FOnResize;
    bool ResizeAssigned = false;
    TCustomForm *FResizeForm = nullptr;
    int PrevSizeX = 0, PrevSizeY = 0;

    TColor FHighlightColor = clHighlight;
    TColor FHighlightTextColor = clHighlightText;
    bool FShowDesignHelper = true;
    TColor FActiveCellColor = 0x808080;
    TColor FActiveCellColorTo = clNone;
    bool FAutoThemeAdapt = false;
    bool FHovering = false;
    TFooterPanel *FFooterPanel = nullptr;
    TSearchPanel *FSearchPanel = nullptr;
    std::unique_ptr<TFont> cf;
    std::unique_ptr<TFloatingFooter> FFloatingFooter;
    std::unique_ptr<TSortSettings> FSortSettings;
    std::unique_ptr<TDragDropSettings> FDragDropSettings;
    std::unique_ptr<TDragScrollOptions> FDragScrollOptions;
    std::unique_ptr<TControlLook> FControlLook;
    std::unique_ptr<TGrouping> FGrouping;
    std::unique_ptr<TStringList> FColumnHeaders;
    std::unique_ptr<TIntList> FOrigColSizes;
    std::unique_ptr<TFont> FFixedFont;
    std::unique_ptr<TFont> FActiveCellFont;
    std::unique_ptr<TStringList> FRowHeaders;
    std::unique_ptr<TStringList> Sortlist;
    std::unique_ptr<TStringList> FLookupItems;
    std::unique_ptr<TSortIndexList> FSortIndexes;
    std::unique_ptr<TIntList> FSortRowXRef, FUnSortRowXRef, FMergedColumns;
    std::unique_ptr<TSelectedCellList> FSelectedCells;
    std::unique_ptr<TBackGround> FBackGround;
    THTMLHintWindow *FScrollHintWnd = nullptr;
    std::unique_ptr<TGridProgressAppearance> FProgressAppearance;
    std::unique_ptr<TFilter> FFilter;
    std::unique_ptr<TBalloonSettings> FBalloonSettings;
    std::unique_ptr<TIntList> FColumnOrder;
    std::unique_ptr<TCellGraphic> FCellGraphic;
    std::unique_ptr<TIntList> FIgnoreColumns;
    std::unique_ptr<TFilterDropDown> FFilterDropDown;
    TDropList *FDropList = nullptr;
    TDropCheckList *FDropCheckList = nullptr;
    std::unique_ptr<TStringList> FFilterList;
    // Set while ColumnOffersFilter asks the hook; the column whose built-in list FilterList has
    // yet to gather (-1: none).
    bool FFilterAnswerOnly = false;
    int FFilterPendingColumn = -1;
    TGridFocusWindow *FFocusWindow = nullptr;
    TArrowWindow *ArwU = nullptr, *ArwD = nullptr, *ArwL = nullptr, *ArwR = nullptr;
    TScrollBar *FScrollBar = nullptr, *FPaintScrollBar = nullptr;

    // ---- Search and replace (ProGridSearch.cpp) ------------------------------------------------------
public:
    // Cells holding s (or matching it as a filter expression) in scan order from StartCell, which
    // is itself skipped; (-1, -1) starts at the first cell and gives (-1, -1) when nothing is found.
    TPoint Find(TPoint StartCell, const QString &s, TFindParams FindParams);
    TPoint FindWide(TPoint StartCell, const QString &s, TFindParams FindParams);
    TPoint FindFirst(const QString &s, TFindParams FindParams);
    TPoint FindNext();
    // Rewrites every found cell's stored text; the number of cells changed.
    int Replace(const QString &OrigStr, const QString &NewStr, TFindParams FindParams);
    // The first normal row whose sort column's display text starts with s (compared with its
    // upper-cased text as it stands); -1 for none.
    int Search(const QString &s);
    TPoint SearchCell() const { return FSearchCell; }
    void SetSearchCell(const TPoint &v) { FSearchCell = v; }
    TFindParams FindParams() const { return FFindParams; }
    int FindCol() const { return FFindCol; }
    void SetFindCol(int v) { FFindCol = v; }
    int FindRow() const { return FFindRow; }
    void SetFindRow(int v) { FFindRow = v; }
    // The key-typing search text and its pause counter.
    TARVIX_PLAIN_FIELD(QString, SearchInc, QString())
    TARVIX_PLAIN_FIELD(int, SearchTics, 0)

public:
    // Copies the search footer's settings into its panel and lays the panel out.
    void SyncSearchPanel();

    TSearchEditChangeEvent OnSearchEditChange;
    TNotifyEvent OnSearchFooterClose;
    TNotifyEvent OnCreatedSearchFooter;

protected:
    bool CellMatches(int ACol, int ARow, bool Wide);
    // The search panel's notifications.
    void SearchEditChanged(TObject *Sender);
    void SearchFooterFindPrev(TObject *Sender);
    void SearchFooterFindNext(TObject *Sender);
    void CloseSearchFooter(TObject *Sender);
    void SearchFooterHighlight(TObject *Sender);
    // Alt and an accelerator of the search panel's buttons; 1 in Result when taken.
    void CMDialogChar(TMessage &Message);
    // The text of the fixed-cell editor changed.
    void FixedEditChanged(const QString &Text);
    QString SearchCache;
    QString SearchCacheWide;
    TFindParams FFindParams;
    // The fixed cell being edited; -1 while none is.
    int FFixedColEdit = -1;
    int FFixedRowEdit = -1;

private:
    friend class TSearchPanel;
    // The panel's notifications and the footer's changes reach the handlers here.
    void WireSearchPanel();
    // With All, every hit from the start on is handed to it instead of ending the search, which
    // then ends as one without a hit. The hits come in the order of the search, except that in
    // column order those of a band of columns come row by row, while their texts are at hand.
    // All may rewrite the cell it is given: each cell is read once, before.
    TPoint DoFind(TPoint StartCell, const QString &s, TFindParams FindParams, bool Wide,
                  const std::function<void(TPoint)> *All = nullptr);
    // The cell test of CellMatches on a cell's text, and on a text without its tags already.
    bool TextMatches(const QString &Text, bool Wide) const;
    bool StrippedTextMatches(const QString &Text, bool Wide) const;
    // Whether a search may read the stored texts directly: they are the texts GetCellEx gives,
    // and nothing hears of each cell visited.
    bool SearchReadsStore(TFindParams P) const;
    // DoFind's scan of the area c1..c2 x r1..r2 from the start cell, over the stored texts.
    TPoint FindInStore(int c1, int c2, int r1, int r2, int StartCol, int StartRow, bool Back, bool ByRow, bool Wide,
                       const std::function<void(TPoint)> *All);
    // The search footer's options common to its searches.
    TFindParams FooterParams(bool Backward);
    void RemoveFooterHighlight();
    void ApplyFooterHighlight(const QString &Text, bool MatchCase);
    // Widens the search box by a pixel and back, which repaints it.
    void NudgeSearchEdit();
    TPoint FSearchCell{-1, -1};
    int FFindCol = 0;
    int FFindRow = 0;

    // ---- Selection text, numbering, swaps and hooks (ProGridSelText.cpp) ---------------------------
public:
    void SelectCells(int FromCol, int FromRow, int ToCol, int ToRow);
    // The selected cells, a tab between cells and CR LF between rows.
    QString SelectedText();
    void AutoNumberCol(int ACol);
    void AutoNumberRow(int ARow);
    void SwapColumns(int ACol1, int ACol2);
    void SwapRows(int ARow1, int ARow2);
    virtual void AutoInsertRow(int ARow);
    virtual void AutoDeleteRow(int ARow);
    virtual void FixedEdit(int ACol, int ARow, TGridFixedCellEditor &AEditor, TStrings *Values);
    virtual void SelectionChanged(int ALeft, int ATop, int ARight, int ABottom);
    // The in-place editor reports its caret after each key and ASelStart -1 when it loses focus.
    virtual void InplaceEditNotify(const QString &AText, const TPoint &APos, int ASelStart) {}
    TARVIX_PLAIN_FIELD(int, AutoNumberStart, 0)
    TARVIX_PLAIN_FIELD(int, AutoNumberOffset, 0)
    TARVIX_PLAIN_FIELD(TSortDirection, AutoNumberDirection, sdAscending)

public:
    TAutoDeleteRowEvent OnAutoDeleteRow;
    TFixedEditEvent OnFixedEdit;
    TSelectionChangedEvent OnSelectionChanged;

private:
    // Moves the cell controls of the two lines across (Column: columns, else rows).
    void SwapCellControls(int A, int B, bool Column);

    // ---- Row grouping, moves and column order (ProGridGroup.cpp) -----------------------------------
public:
    virtual void SubGroup(int ColIndex);
    virtual void SubUnGroup(int ColIndex);
    virtual void Group(int ColIndex);
    virtual void UnGroup();
    int GroupColumn() const { return FGroupColumn; }
    // -1 ungroups, a column above 0 groups by it; other values do nothing.
    void SetGroupColumn(int Value);
    void GroupSum(int ColIndex);
    void GroupAvg(int ColIndex);
    void GroupMin(int ColIndex);
    void GroupMax(int ColIndex);
    void GroupCount(int ColIndex);
    void GroupCustomCalc(int ColIndex);
    void GroupDistinct(int ColIndex);
    void GroupStdDev(int ColIndex);
    // Columns and rows move with their cell controls.
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    void ScrollInView(int ColIndex, int RowIndex);
    // The present arrangement becomes the one ResetColumnOrder returns to.
    void SetColumnOrder();
    void ResetColumnOrder();
    // Entry k: the column of origin of the column now at position k.
    TIntList *ColumnOrder() const { return FColumnOrder.get(); }

    // ---- Column and row moves, columns by origin, cell hints ----------------------------------
    // Where the column of origin ACol stands now, and which column of origin stands at APos;
    // both leave the grouped-away column out.
    int ColumnPosition(int ACol);
    int ColumnAtPosition(int APos);
    // The first column, hidden ones included, whose header text is exactly AText; -1 when none.
    int ColumnByHeader(const QString &AText);
    // Cells addressed by their column of origin.
    QString GetOriginalCells(int ACol, int ARow);
    void SetOriginalCells(int ACol, int ARow, const QString &Value);
    // Fills a hint request for the cell under HintInfo.CursorPos.
    void GetCellHint(QString &HintStr, THintInfo &HintInfo);
    TAnchorHintEvent OnAnchorHint;
    // Set by an enhanced move; the mouse release that ends it reads and clears it.
    bool ColMoveFlg = false;
    TPoint LastHintPos() const { return FLastHintPos; }
    QString LastAnchorHint() const { return FLastAnchorHint; }
    TARVIX_PLAIN_FIELD(bool, HintShowCells, false)
    TARVIX_PLAIN_FIELD(bool, HintShowLargeText, false)
    TARVIX_PLAIN_FIELD(bool, HTMLHint, false)

protected:
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;

private:
    // The partner grid is moving because this one did: it does not pass the move back.
    bool FSyncedMove = false;
    // The move comes from MoveColumn or MoveRow rather than from the base grid's own drag, which
    // has moved the widths and the current cell already.
    bool FDirectMove = false;
    TPoint FLastHintPos{-1, -1};
    QString FLastAnchorHint;
    // A row dropped onto the last row stays put while a fixed footer row holds it.
    bool FooterHoldsLastRow(int ToIndex) const;
    void CMHintShow(TMessage &Message);
    // ------------------------------------------------------------------------------------------

protected:
    int FGroupColumn = -1;
    QString FGroupCaption;
    QString FGroupFooter;
    int FGroupWidth = 0;

private:
    using TGroupValue = std::function<double(int ACol, int FromRow, int ToRow, int Span)>;
    void GroupCalc(int ColIndex, const TGroupValue &Value, bool AsInteger, TColumnCalcType FooterCalc);
    // Colours a group header or summary row, or its merged cell from column C on.
    void ColorGroupRow(int ARow, bool Header);
    void ColorGroupCell(int ACol, int ARow, bool Header);
    void ResetGroupRowColor(int ARow, bool Header);
    // Closes the open group at h before row a: a summary row before it when asked, then the node.
    void CloseGroup(int &h, int &a);
    // Brings the column-order list up to the grid's column count.
    void GrowColumnOrder();

    // ---- Scrolling, scroll bars and geometry (ProGridScroll.cpp) -----------------------------------
public:
    // The cell under a screen point; -1 where there is none.
    void ScreenToCell(const TPoint &pt, int &ACol, int &ARow);
    // Whether a client point lies on a border the user may drag to size a column or row.
    bool IsOnSizingBorder(int X, int Y);
    // The column gets the client width the other columns leave (-1: the last column).
    void StretchColumnWidth(int Index);
    void StretchRightColumn() { StretchColumnWidth(ColCount() - 1); }
    TScrollType ScrollType() const { return FScrollType; }
    void SetScrollType(TScrollType Value);
    TColor ScrollColor() const { return FScrollColor; }
    void SetScrollColor(TColor Value);
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int Value);
    bool ScrollProportional() const { return FScrollProportional; }
    void SetScrollProportional(bool Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    // The thumbs cover the visible part of the rows (columns).
    void UpdateVScrollProportional();
    void UpdateHScrollProportional();
    void UpdateFlatScrollBars();
    void SyncFlatVScrollBar();
    void SyncFlatHScrollBar();
    void FlatShowScrollBar(int Bar, bool Show);
    // With a visible search footer: the last row ends above the footer.
    bool LastRowAboveSearchFooter();
    void ScrollLastRowAboveSearchFooter();
    // The in-cell scroll bar's position of a cell; repaints the cell.
    void SetScrollPosition(int ACol, int ARow, int Pos);
    // The slim scroll controls of the metro look, made once.
    void CreateMetroScrollControls();
    TScrollControl *VScrollControl() const { return FVScrollControl; }
    TScrollControl *HScrollControl() const { return FHScrollControl; }
    THTMLHintWindow *ScrollHintWindow() const { return FScrollHintWnd; }
    bool ScrollHintShown() const { return FScrollHintShow; }
    bool IsFlat() const { return FIsFlat; }
    // The drag-and-drop notification while something is dragged over the grid.
    virtual void DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept);
    TTimer *DragScrollTimer() const { return FDragTmr; }
    TDragScrollDirection DragScrollDirection() const { return FDragScrollDirection; }
    void WndProc(TMessage &Message) override;

    TScrollHintEvent OnScrollHint;
    TDragScrollEvent OnDragScroll;
    TScrollCellEvent OnScrollCell;
    TEndColumnSizeEvent OnEndColumnSize;
    TEndRowSizeEvent OnEndRowSize;

protected:
    virtual void ScrollCell(int ACol, int ARow, int ScrollPosition, int ScrollMin, int ScrollMax);
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    bool SizesSettleOnce() const override;
    bool LayoutSettlesOnce() const override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void TopLeftChanged() override;
    LRESULT GetDlgCode() const override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // The in-cell scroll bar and the cell it stands on (-1: none).
    TScrollBar *CellScrollBar() const { return FScrollBar; }
    int FScrollCol = -1, FScrollRow = -1;
    // Sizing state shared with the mouse handling.
    bool ColSized = false, Rowsized = false;
    int Colclicked = -1, Rowclicked = -1, Colclickedsize = 0, Rowclickedsize = 0;
    bool ColSizeFlg = false, ColchgFlg = true, FIsColChanging = false;
    bool FScrollLock = false;

private:
    void ScrollMessage(TMessage &Message, bool Vertical);
    void CellScrollMessage(TMessage &Message);
    // The in-cell bar reports its use to the grid as a scroll message.
    void CellScrollBarScroll(TScrollCode Code, int &Pos);
    void ShowScrollHint(bool Vertical, int Target);
    void HideScrollHint();
    // The cells the fixed background picture lies on.
    TGridRect FixedBackgroundCells();
    void ApplyFlatStyle();
    void DragScrollTimerTick(TObject *Sender);
    void StopDragTimer();
    bool ProportionalAllowed() const;

    TScrollType FScrollType = ssNormal;
    TColor FScrollColor = clNone;
    int FScrollWidth = 0;
    bool FScrollProportional = false;
    TScrollStyle FScrollBars = ssBoth;
    bool FIsFlat = false;
    bool FScrollHintShow = false;
    TDragScrollDirection FDragScrollDirection;
    TTimer *FDragTmr = nullptr;
    bool FInDragTick = false;
    TScrollControl *FVScrollControl = nullptr;
    TScrollControl *FHScrollControl = nullptr;

    // ---- Styles, tones, themes and look presets (ProGridStyle.cpp) -----------------------------------
public:
    // One of the office and desktop colour schemes at once; gsCustom resets only the selection,
    // sort-header and control-look colours.
    virtual void SetStyle(TProGridStyle AStyle);
    // Remembers the style, applies it and passes it on to the grid's drop-down editors.
    void SetComponentStyle(TDUZStyle AStyle) override;
    TDUZStyle ComponentStyle() const { return FComponentStyle; }
    // Fixed-cell gradients, active-cell and search footer colours of a desktop colour scheme.
    void SetTheme(TXPColorScheme Scheme);
    // The flat look built from five tones; the tones are kept in Tones.
    void SetColorTones(const TColorTones &ATones) override;
    // Follows the office theme the desktop reports, when it changed since the last call.
    void ApplyOfficeTheme();
    TOfficeTheme AppliedOfficeTheme() const { return FOldOfficeTheme; }
    // Applies the look's own colours (unless V is the current look).
    void SetLook(TGridLook V);
    // The name the visual settings file stores, and the one shown to a form designer.
    static QString LookIdentifier(TGridLook V);
    static QString LookDisplayName(TGridLook V);
    // Fixed and active-cell fonts follow the form's scaling.
    void ChangeScale(int M, int D) override;

protected:
    // The office theme the desktop reports now.
    virtual TOfficeTheme ReportedOfficeTheme() { return CurrentOfficeTheme(); }

private:
    // Registers the window with the theme notifier, or unregisters it.
    void FollowThemeNotifier(bool Follow);

    TDUZStyle FComponentStyle = tsWindowsXP;
    TOfficeTheme FOldOfficeTheme = otUnknown;
    // ---- Surface painting and cell tooltips (ProGridSurface.cpp) ------------------------------------
public:
    // The grid's answer to a balloon tooltip asking for the text of the cell under the mouse.
    struct TBalloonAnswer
    {
        QString Text;
        QString Title = QStringLiteral(" ");
        int Icon = 1;
        int MaxWidth = 300;
        TColor TextColor = clNone;
        TColor BackgroundColor = clNone;
    };
    // P in client coordinates. False, with the answer untouched, while Balloon.Enable is off.
    bool BalloonTextRequest(const TPoint &P, TBalloonAnswer &Answer);
    // The last cell a balloon asked about (display column and row; -1 before any).
    TPoint LastBalloonPos() const { return FLastBalloonPos; }
    // The client area no cell covers gets the background picture or gradient.
    void PaintGridBackground();
    // The one-pixel border of the newer looks, drawn on the grid's frame.
    void NCPaintBorder();
    // Dotted inverting lines while a column or row border is dragged; drawing twice removes them.
    void DrawColSizingLine(int X);
    void DrawRowSizingLine(int Y);
    // The translucent frame around the edited cell; R in client coordinates.
    void ShowFocusWindow(const TRect &R);
    void MoveFocusWindow();
    void HideFocusWindow();

    TNotifyEvent OnPainted;
    TGridBalloonEvent OnCellBalloon;

protected:
    void Paint() override;
    void PaintSizingLine(bool Vertical, int Pos) override;
    void WMNCPaint(TMessage &Message);
    void WMNotify(TMessage &Message);

private:
    TPoint FLastBalloonPos{-1, -1};
    // The sizing line of this paint pass, drawn last so that the background does not cover it.
    bool FSizingLinePending = false, FSizingLineVertical = false;
    int FSizingLinePos = 0;
    // The text handed to the tooltip stays alive here until the next request.
    QString FToolTipText;
    // ----------------------------------------------------------------------------------------------

    // ---- Settings kept outside the cells (ProGridPersist.cpp) and office exchange
    // (ProGridAutomation.cpp) -------------------------------------------------------------------
public:
    // "count#widths#order#visibility": widths by display position, the column order list, and
    // 1 or 0 for each real column shown or hidden.
    QString ColumnStatesToString();
    // A text without "#" changes nothing. A section with fewer entries than the count, or an
    // entry that is not a number, raises before anything changes.
    void StringToColumnStates(const QString &Value);
    // The column store named by ColumnSize (an INI file or the settings store): "Col" + i holds
    // the width of display column i, "Pos" + i entry i of the column order list. Nothing happens
    // without a Key and a Section, or in the designer.
    void SaveColSizes();
    void LoadColSizes();
    virtual void SaveColPositions();
    virtual void LoadColPositions();
    // Colours, fonts and looks as Key=Value lines. Loading stops at the first number that does
    // not convert, with the keys before it applied.
    void SaveVisualProps(const QString &FileName);
    void LoadVisualProps(const QString &FileName);
    // PrintSettings in section Section of INI file Key.
    void SavePrintSettings(const QString &Key, const QString &Section);
    void LoadPrintSettings(const QString &Key, const QString &Section);

    // Office applications and desktop databases, reached through automation; where no server
    // answers, each raises its error with the grid unchanged and the screen cursor restored.
    TStringList *GetXLSSheets(const QString &FileName);
    void LoadFromXLS(const QString &Filename);
    void LoadFromXLSSheet(const QString &Filename, const QString &SheetName);
    void SaveToXLS(const QString &Filename, bool CreateNewSheet);
    void SaveToXLSSheet(const QString &Filename, const QString &SheetName);
    void LoadFromMDBSQL(const QString &Filename, const QString &SQL);
    void LoadFromMDBTable(const QString &Filename, const QString &Table);
    void SaveToDOC(const QString &Filename, bool CreateNewDocument);
    void AppendToDoc(const QString &Filename, const QString &Bookmark);
    // ----------------------------------------------------------------------------------------------

    // ---- Text measuring and auto-sizing (ProGridAutoSize.cpp) ----------------------------------------
public:
    // The room the cell's displayed text needs as it is painted. VS: word-wrapped within the
    // cell's width; SB: 17 pixels at the right kept for a scroll button.
    TSize GetCellTextSize(int ACol, int ARow, bool VS, bool SB);
    void AutoSizeCells(bool DoFixedCells, int PaddingX, int PaddingY);
    void AutoSizeColumns(bool DoFixedCols, int Padding);
    void AutoSizeCol(int ACol, int Padding);
    void AutoSizeRows(bool DoFixedRows, int Padding);
    void AutoSizeRow(int ARow, int Padding);
    void AutoFitColumns(bool DoFixedCells);
    void SizeToCols();
    void SizeToRows();
    void SizeToCells();
    void SizeColumnToContents(int ACol, bool GrowOnly);
    void SizeRowToContents(int ARow, bool GrowOnly);
    void SizeRowToLines(int ARow, int Lines, int Extra);


    // ---- Printing and print preview (ProGridPrint.cpp) ----------------------------------------
public:
    using TPrintStartEvent = std::function<void(TObject *Sender, int NrOfPages, int &FromPage, int &ToPage)>;
    using TPrintPageEvent = std::function<void(TObject *Sender, TCanvas *Canvas, int PageNr, int PageXSize, int PageYSize)>;
    using TPrintNewPageEvent = std::function<void(TObject *Sender, int ARow, bool &NewPage)>;
    using TPrintPageDoneEvent = std::function<void(TObject *Sender, TCanvas *Canvas, int LastRow, int LastRowOffset,
                                                   int LastPage, int PageXSize, int PageYSize)>;
    using TPrintCancelEvent = std::function<void(TObject *Sender, int PageNr, bool &Cancel)>;
    using TPrintColumnWidthEvent = std::function<void(TObject *Sender, int ACol, int &Width)>;
    using TPrintRowHeightEvent = std::function<void(TObject *Sender, int ARow, int &Height)>;
    using TFitToPageEvent = std::function<void(TObject *Sender, double &ScaleFactor, bool &Allow)>;

    // Printing goes to the process-wide printer; a preview or a drawn page goes to the canvas given.
    void Print();
    void PrintSelection();
    void PrintRect(const TGridRect &Gridrect);
    void PrintSelectedRows();
    void PrintSelectedCols();
    void PrintPreview(TCanvas *Canvas, const TRect &Displayrect);
    void PrintPreviewRect(TCanvas *Canvas, const TRect &Displayrect, const TGridRect &Gridrect);
    void PrintPreviewSelection(TCanvas *Canvas, const TRect &Displayrect);
    void PrintPreviewSelectedRows(TCanvas *Canvas, const TRect &Displayrect);
    void PrintPreviewSelectedCols(TCanvas *Canvas, const TRect &Displayrect);
    void PrintDraw(TCanvas *Canvas, const TRect &DrawRect);
    void PrintDrawRect(TCanvas *Canvas, const TRect &DrawRect, const TGridRect &Gridrect);
    int PreviewPage() const { return FPrintPageFrom; }
    void SetPreviewPage(int v) { FPrintPageFrom = v; FPrintPageTo = v; }
    // A point size as a font height in 0.1 mm, scaled while printing to fit the page; and back.
    int MapFontHeight(int pointsize) const;
    int MapFontSize(int Height) const;
    TRect PrintPageRect() const { return FPrintPageRect; }
    int PrintPageWidth() const { return FPrintPageWidth; }
    int PrintColStart() const { return FPrintColStart; }
    int PrintColEnd() const { return FPrintColEnd; }
    bool IsPrintPreview() const { return FIsPrintPreview; }
    bool FastPrint() const { return FFastPrint; }
    void SetFastPrint(bool v) { FFastPrint = v; }
    // Repaints the cells between the rectangle's corner cells without erasing first.
    void InvalidateGridRect(const TGridRect &R);

    TPrintStartEvent OnPrintStart;
    TPrintPageEvent OnPrintPage;
    TPrintNewPageEvent OnPrintNewPage;
    TPrintPageDoneEvent OnPrintPageDone;
    TPrintCancelEvent OnPrintCancel;
    TPrintColumnWidthEvent OnPrintSetColumnWidth;
    TPrintRowHeightEvent OnPrintSetRowHeight;
    TFitToPageEvent DoFitToPage;

protected:
    // Content size of a cell on paper (ACol the real column), in 0.1 mm.
    TSize MeasurePrintCell(int ACol, int ARow);
    int PrintRowHeight(int ARow);
    // Draws the row's cells FirstCol .. LastCol with their top at y; returns the row's height.
    int PrintRowCells(int y, int FirstCol, int LastCol, int ARow);
    void DrawPageBorders(int FirstCol, int LastCol, int y);
    // Returns the extra height an HTML title takes at the top.
    int PrintHeaderFooter();
    QString PageNumberText();

    TGridRect FPrintRect{};
    TRect PrevRect;
    double Fontscalefactor = 1.0;

private:
    enum TPrintMode { pmPreview = 0, pmPrint = 1, pmCountPrint = 2, pmCountPreview = 3 };
    void PrintGrid(const TGridRect &R, bool SelectedOnly);
    void PreviewGrid(TCanvas *ACanvas, const TRect &DisplayRect, bool SelectedOnly, const TGridRect &R);
    int PaginateAndRender(TCanvas *ACanvas, int Mode, bool SelectedOnly, int PageTotal);
    bool PrintRowIncluded(int ARow);
    bool PrintColIncluded(int ACol);
    bool PrintPageInRange() const { return FPrintPageIdx >= FPrintPageFrom && FPrintPageIdx <= FPrintPageTo; }
    bool PrintDrawing() const { return FPrintMode == pmPreview || FPrintMode == pmPrint; }
    int ScreenToPrint(int Pixels) const;

    TRect FPrintPageRect;
    int FPrintPageWidth = 0;
    int FPrintColStart = 0;
    int FPrintColEnd = 0;
    int FPrintPageFrom = 1;
    int FPrintPageTo = 1;
    bool FIsPrintPreview = false;
    bool FFastPrint = false;
    TCanvas *FPrintCanvas = nullptr;
    int FPrintMode = pmCountPreview;
    bool FPrintSelectedOnly = false;
    bool FPrintToPrinter = false;
    int FPrintPageIdx = 0;     // page number over all strips, from 1
    int FPrintStripPage = 0;   // page within the strip, from 1
    int FPrintStrip = 0;       // strip number, from 1
    int FPrintStrips = 1;
    int FPrintPageTotal = 0;
    int FPrintSpacing = 0;     // spacing unit: an eighth of a text line
    int FPrintColSpacing = 0;
    int FPrintHeaderLine = 0;
    int FPrintFooterLine = 0;
    int FPrintFooterSpace = 0;
    int FPrintTableTop = 0;
    int FPrintLastRowHeightRow = -1;
    int FPrintLastRowHeight = 0;
    int FPrintLastMeasured = 0;
    int FPrintFixedColsWidth = 0;
    bool FPrintRepeatCols = false;
    // ----------------------------------------------------------------------------------------------

private:
    int HorzOffsetTotal() const { return XYOffsetTopLeftOnly() ? FXYOffset.X : 2 * FXYOffset.X; }
    int VertOffsetTotal() const { return XYOffsetTopLeftOnly() ? FXYOffset.Y : 2 * FXYOffset.Y; }
    // The measuring font of a cell as the row sizing sets it.
    void SetMeasureFont(int ACol, int ARow);
    // The largest line count of the row's visible cells.
    int MaxRowLines(int ARow);
    // ----------------------------------------------------------------------------------------------

    // ---- In-place editing life cycle (ProGridEditing.cpp) -------------------------------------------
public:
    // Opens the editor of the current cell; nothing for a cell showing a clickable control.
    virtual void ShowInplaceEdit();
    // Closes the open editor and commits its value; nothing without one.
    virtual void HideInplaceEdit();
    // The open editor's text is checked as when the focus leaves the grid (validation, undo
    // record), for an edit that ends while the grid keeps the focus; the editor stays open.
    void ValidateOpenEdit();
    // OnEditingDone at once; OnEditCellDone (ACol, ARow) from the event loop afterwards.
    void PostEditDone(int ACol, int ARow);
    // An edit whose value was not validated yet is checked before it ends some other way than
    // by its own end keys (the current cell moving, the focus leaving): true when there is
    // nothing to check or the value was accepted, and the edit is then over; false when it was
    // refused: the cell keeps its text and, with KeepOnRefusal, the edit goes on at its cell with
    // the refused value and the focus, else it ends there.
    bool EndPendingEdit(bool KeepOnRefusal);
    // Validates and stores the value of the open edit; False when OnCellValidate refused it, which
    // reopens the editor at the edited cell.
    virtual bool ValidateCell(const QString &NewValue);
    virtual bool ValidateCellWide(const QString &NewValue);
    // Remembers the cell about to be edited (a display column) with its text and Modified.
    virtual void SaveOldCell(int ACol, int ARow);
    // F2 as a key-down message; closing the special editor of the current cell.
    void ShowCellEdit();
    void HideCellEdit();
    // An editor (default or special) is open.
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool v) { FEditMode = v; }
    TEditorType EditControl() const { return FEditControl; }
    // The special editor's control while one shows (nil for the default editor).
    TWinControl *EditCtrl() const { return FEditCtrl; }
    bool Modified() const { return FGridModified; }
    void SetModified(bool v) { FGridModified = v; }
    // Set by a custom editor's popup while it loses the activation: the grid ignores WM_SETFOCUS.
    bool InvokedFocusChange() const { return FInvokedFocusChange; }
    void SetInvokedFocusChange(bool v) { FInvokedFocusChange = v; }
    TARVIX_PLAIN_FIELD(bool, AlwaysValidate, false)

public:
    TGetEditorPropEvent OnGetEditorProp;
    TGetEditorPropIntEvent OnGetEditorPropInt;
    TCellValidateEvent OnCellValidate;
    TCellValidateEvent OnCellValidateWide;
    TNotifyEvent OnEditingDone;
    TEditCellDoneEvent OnEditCellDone;
    TCheckBoxClickEvent OnCheckBoxClick;
    TChangingEvent OnRowChanging;
    TChangingEvent OnColChanging;
    TCellChangingEvent OnCellChanging;

protected:
    bool CanEditShow() override { return CanShowEditor(); }
    // Whether the framework's editor may open; a special editor type opens its own control here.
    virtual bool CanShowEditor();
    // ACol is a display column.
    virtual void ShowCellEditor(int ACol, int ARow);
    virtual void HideCellEditor(int ACol, int ARow);
    bool SelectCell(int ACol, int ARow) override { return CanSelectCell(ACol, ARow); }
    // Validates a pending edit and may refuse or redirect the move of the current cell.
    virtual bool CanSelectCell(int ACol, int ARow);
    virtual void CellChanging(int NewCol, int NewRow, bool &Allow);
    virtual void CheckBoxClick(int ACol, int ARow, bool State);
    virtual void GetEditorProp(int ACol, int ARow, TEditLink *AEditLink);
    // Esc while editing: the current cell gets the text it had when the editor opened.
    virtual void RestoreCellText();
    bool WantsTab();
    int GetEditLimit() override { return MaxEditLength(); }
    void Click() override;
    void DoEnter() override;
    void DoExit() override;
    // The base's selection, and every selected cell of a disjunct selection and the whole of a
    // merged current cell besides.
    void InvalidateFocusLook() override;
    // Edit-done, change notifications of the editors, focus gain and loss; true when handled.
    bool EditingMessage(TMessage &Message);

    bool FLastValidation = true;
    QString FOldCellText;
    QString FNewCellText;
    QString FOldCellTextWide;
    QChar FStartEditChar;
    int FOldCol = 0, FOldRow = 0;
    bool FOldModifiedValue = false;
    bool FBlockFocus = false;
    bool FBlockKill = false;
    bool FEntered = false;
    bool FEditing = false;
    bool FSpecialEditor = false;
    bool FEditActive = false;
    bool FValidating = false;
    // The special editor closing now was left with Esc: its value is not taken into the cell.
    bool FDiscardEdit = false;
    // The editor properties of the edit being opened were asked already.
    bool FEditorPropAsked = false;
    TWinControl *FEditCtrl = nullptr;
    TEditorType FEditControl = edNormal;
    bool FShowEditProcess = false;
    bool FEditStart = false;
    bool FNoEditChange = false;
    bool FNoAutoAdvance = false;
    QString FCellCache;
    // The new cell's text as the selection check read it, and the wide text being edited.
    QString FEditText, FEditWideText;
    bool FEditMode = false;
    bool FGridModified = false;
    bool FInvokedFocusChange = false;
    // Set while an advance moves the current cell: no cell-changing events then.
    bool FDisableChange = false;
    // The cell repainted when Ctrl is let go.
    TPoint FCtrlXY{-1, -1};
    // The focus came from a control inside the grid (an editor).
    bool FFocusFromInside = false;

private:
    bool IsInsideGrid(const TWinControl *C) const;
    void ShowBalloonOnRefusal();
    void ScrollForFooters(int ACol, int ARow);
    void AfterCellSelect(int ACol, int ARow);
    void FocusGained(TMessage &Message);
    // A special editor lost the focus: see TGridEditorRules::Leave.
    void SpecialEditorLeft();
    // An edit open with a value not yet validated.
    bool EditPending() const { return FEditMode && FEditing && !FValidating; }
    // ----------------------------------------------------------------------------------------------

    // ---- Default in-place editor (ProGridInplaceEdit.cpp) -------------------------------------
public:
    // The grid's own text editor, once an edit has created it.
    TProInplaceEdit *NormalEdit() const;
    // The characters an edValidChars editor takes; empty: those of FValidCharSet.
    TARVIX_PLAIN_FIELD(QString, ValidChars, QString())
    // Typed text completes from LookupItems; a left editor's text joins them with LookupHistory.
    TARVIX_PLAIN_FIELD(bool, Lookup, false)
    TARVIX_PLAIN_FIELD(bool, LookupCaseSensitive, false)
    TARVIX_PLAIN_FIELD(bool, LookupHistory, false)

public:
    TClickCellEvent OnDblClickCell;

protected:
    // Empty hooks for descendants: the caret of the default editor moved (ACaret is the client
    // point of the character before it, (-1, -1) when the editor closes), and whether its text
    // is a formula.
    virtual void EditCaretMoved(const QString &AText, TPoint ACaret, int AIndex) {}
    virtual void EditFormulaMode(bool AEnabled) {}
    // The characters an edValidChars editor takes when ValidChars is empty: 32 to 255 at first.
    std::bitset<256> FValidCharSet = std::bitset<256>().set() & ~std::bitset<256>(0xFFFFFFFFull);
    // ----------------------------------------------------------------------------------------------

    // ---- Combo, spin, edit-button, check-box and button editors (ProGridCellEditors.cpp,
    // ProGridComboEditor.cpp, ProGridEditBtnEditor.cpp) ------------------------------------------
public:
    using TComboChangeEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, int AItemIndex, const QString &ASelection)>;
    using TComboObjectChangeEvent = std::function<void(TObject *Sender, int ACol, int ARow, int AItemIndex,
                                                       const QString &ASelection, TObject *AObject)>;
    using TSpinClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, int AValue, bool UpDown)>;
    using TFloatSpinClickEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, double AValue, bool UpDown)>;
    using TDateTimeSpinClickEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, TDateTime AValue, bool UpDown)>;
    using TEllipsClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &S)>;
    using TUnitChangedEvent = std::function<void(TObject *Sender, int ACol, int ARow, const QString &NewUnit)>;

    // The special editors the grid lays over a cell; nil at design time. The spin editor is made
    // on the first call of SpinEdit.
    TGridCombo *Combobox() const { return EditCombo; }
    TGridSpin *SpinEdit();
    TGridEditBtn *BtnEdit() const { return EditBtn; }
    TGridUnitEditBtn *BtnUnitEdit() const { return UnitEditBtn; }
    TGridButton *Btn() const { return GridButton; }
    TGridCheckBox *CheckEditor() const { return EditCheck; }
    // OnEllipsClick on the current cell with Text; returns the text it leaves.
    virtual QString DoEllipsClick(const QString &Text);
    // The unit editor's unit changed: OnUnitChanged on the current cell.
    void UnitChanged(TObject *Sender, const QString &NewUnit);

    TComboChangeEvent OnComboChange;
    TComboObjectChangeEvent OnComboObjectChange;
    TSpinClickEvent OnSpinClick;
    TFloatSpinClickEvent OnFloatSpinClick;
    TDateTimeSpinClickEvent OnDateSpinClick;
    TDateTimeSpinClickEvent OnTimeSpinClick;
    TEllipsClickEvent OnEllipsClick;
    TUnitChangedEvent OnUnitChanged;

protected:
    // The combo editor's notifications (WM_COMMAND from a child combo); the message goes on.
    void ComboNotification(TMessage &Message);
    // OnComboChange and OnComboObjectChange on the current cell (its real column).
    void FireComboChange(int AItemIndex, const QString &ASelection, TObject *AObject);
    // The same for the combo editor's selected item, or its text and no object without one.
    void FireEditorComboChange();
    // Made by the constructor (the combo before the fixed-cell editors, the others after them)
    // and freed by the destructor.
    void CreateComboEditor();
    void CreateCellEditors();
    void DestroyCellEditors();

    TGridCombo *EditCombo = nullptr;
    TGridCheckBox *EditCheck = nullptr;
    TGridEditBtn *EditBtn = nullptr;
    TGridUnitEditBtn *UnitEditBtn = nullptr;
    TGridButton *GridButton = nullptr;
    TGridSpin *FEditSpin = nullptr;
    // ----------------------------------------------------------------------------------------------

    // ---- Special editors over a cell and the combo editor's items (ProGridEditorDispatch.cpp) -----
public:
    // The combo editor's items. SetComboSelectionString of a string that is no item returns
    // false and keeps the preset index.
    void ClearComboString();
    void AddComboString(const QString &s);
    void AddComboStringObject(const QString &s, TObject *AObject);
    bool RemoveComboString(const QString &s);
    bool SetComboSelectionString(const QString &s);
    void SetComboSelection(int idx);
    int GetComboCount() const;
    // The index of the cell's text among the items OnGetEditorProp leaves for the cell (-1 when
    // absent); writing puts item Value into the cell.
    int ComboIndex(int ACol, int ARow);
    void SetComboIndex(int ACol, int ARow, int Value);
    // The combo editor's longest text; 0: no limit.
    TARVIX_PLAIN_FIELD(int, MaxComboLength, 0)

protected:
    // The item a combo editor selects when it opens on a text that is no item; -1: none.
    int FComboIdx = -1;

private:
    // The control of a special editor type laid over the cell (ACol a real column) at R, W x H,
    // in the cell's colour C and loaded from the cell; nothing for a type served elsewhere.
    void ShowSpecialEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C);
    void ShowSpinEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C, const QString &T);
    void ShowComboEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C, const QString &T);
    // Its value back into the cell and the control closed; nothing for a type served elsewhere.
    void HideSpecialEditor(int ACol, int ARow);
    // The value the open special editor would write, as its end keys validate it; false for an
    // editor that has no such text (check box, button, date pickers, colour and image pickers,
    // the program's own and the rich editor).
    bool SpecialEditorValue(QString &Value);
    // A validated value back into the open special editor.
    void PutSpecialEditorValue(const QString &Value);
    // An editor's value into the cell, unless the edit is being discarded.
    void TakeEditorValue(int ACol, int ARow, const QString &Value);
    // The key that started the edit, to the control that now has it.
    void PostStartChar(TWinControl *Ctrl);
    // The button colours of the edit-button, combo, spin and date editors, the combo's border and
    // look, the date picker's border and metro look.
    void ToneCellEditors(const TColorTones &ATones);
    // The program's own editor (edCustom) through EditLink: shown over the cell at R or in the
    // pop-up form, with the cell's colour C and font F and the cell's edit text; taken back.
    void ShowEditLink(int ACol, int ARow, const TRect &R, TColor C, TFont *F);
    void HideEditLink(int ACol, int ARow);
    // Put in place of the link's control's own procedure while an in-place link edits.
    void EditLinkWndProc(TMessage &Message);
    // OnComboChange for a link whose control is a combo.
    void EditLinkComboNotification(TMessage &Message);
    // The control of a pop-up link that is editing, or nil: keys that reach the grid meanwhile go
    // on to it.
    QWidget *PopupLinkKeyTarget() const;

protected:
    bool QtEvent(QEvent *e) override;

private:
    // The link's control's own procedure while EditLinkWndProc stands in for it.
    TControl::TWndMethod FGridControlWndProc;

    // ---- Drop-down cell editors (ProGridDropDownEditors.cpp) -----------------------------------------
public:
    // Each made on first use with the grid as owner and parent, hidden, in the grid's style and
    // tones, and kept for the grid's life.
    // The track-bar editor's edit part takes typing.
    TGridTrackbarDropDown *TrackbarDropDown();
    TGridMemoDropDown *MemoDropDown();
    // Its edit part takes typing (ProGridCalculatorEditor.cpp).
    TGridCalculatorDropDown *CalculatorDropDown();
    // ProGridPickerEditors.cpp.
    TGridTimepickerDropDown *TimePickerDropDown();
    TGridDetailPickerDropDown *DetailPickerDropDown();
    TGridGridDropDown *GridDropDown();
    // The grid drop-down (edProGridDropDown) holds a grid of its own, so it is made above the
    // grid, whose layer installs the maker (ProGridDropDownOf in ProGridProGridEditor.h). Made on
    // first use once a maker is installed; null before (the cell then edits as plain text).
    using TDropDownEditorMaker = TGridDropDownLink *(*)(TProStringGrid *Grid);
    static void SetProGridDropDownMaker(TDropDownEditorMaker Maker);
    TGridDropDownLink *ProGridDropDown();
    // ProGridColorImageEditors.cpp. Filled with the standard colours; each choice fires
    // ColorSelect.
    TGridColorDropDown *ColorPickerDropDown();
    // Each choice fires ImageSelect.
    TGridImageDropDown *ImagePickerDropDown();

    // A choice in the open colour or image editor, with the current cell.
    TColorSelectEvent OnColorSelect;
    TImageSelectEvent OnImageSelect;
    // Before the ending colour editor writes its colour (as the cell's background, or a shape
    // cell's fill) and the colour's text.
    TColorSelectedEvent OnColorSelected;
    // Before the ending image editor writes its image index into an image-list or data-image cell.
    TImageSelectedEvent OnImageSelected;

protected:
    // Fire OnColorSelect with the colour editor's colour and its text, OnImageSelect with the
    // image editor's item index.
    virtual void ColorSelect();
    virtual void ImageSelect();

private:
    // A drop-down editor just made becomes the grid's: parented, hidden, styled and toned, and
    // in the list that follows the grid's style, tones and look.
    void AdoptDropDownEditor(TGridDropDownLink *E);
    void FreeDropDownEditors();
    void DropDownEditorsStyle(TDUZStyle AStyle);
    void DropDownEditorsTones(const TColorTones &ATones);
    // The show step every drop-down type shares: the look's header and footer and the grid's
    // style, the strip buttons routed to the grid, laid over the cell (ACol a real column) at R,
    // W x H; Load fills it from the cell; then colour C, shown, focused, the start key posted, and
    // opened with DirectComboDrop.
    void ShowDropDownEditor(TGridDropDownLink *E, int ACol, int ARow, const TRect &R, int W, int H, TColor C,
                            const std::function<void()> &Load);
    // The commit every drop-down type shares: only while the edit is open, an open pop-up closes
    // keeping what it holds, Write takes the value into the cell, and the editor is hidden and
    // disabled.
    void CommitDropDownEditor(TGridDropDownLink *E, const std::function<void()> &Write);

    // Every drop-down editor made so far, in the order made.
    std::vector<TGridDropDownLink *> FDropDownEditors;
    TGridTrackbarDropDown *FTrackbarDropDown = nullptr;
    TGridMemoDropDown *FMemoDropDown = nullptr;
    TGridCalculatorDropDown *FCalculatorDropDown = nullptr;
    // The colour and image editors' show and commit steps. A shape cell's colour is its fill; an
    // image-list cell's image is its index, a data-image cell's its number.
    void ShowColorEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C);
    void CommitColorEditor(int ACol, int ARow);
    void ShowImageEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C);
    void CommitImageEditor(int ACol, int ARow);
    TGridColorDropDown *FColorPickerDropDown = nullptr;
    TGridImageDropDown *FImagePickerDropDown = nullptr;
    TGridDropDownLink *FProGridDropDown = nullptr;
    static TDropDownEditorMaker FProGridDropDownMaker;
    // ----------------------------------------------------------------------------------------------

    // ---- Date and time cell editors (ProGridDateEditors.cpp) ------------------------------------
public:
    // Reads a cell's text into ADate (which comes in as now) in place of the locale's rules.
    using TCustomStrToDateEvent = std::function<void(TObject *Sender, const QString &Value, TDateTime &ADate)>;

    // The date picker (edDateEdit, edDateEditUpDown, edTimeEdit) and the date-and-time picker
    // (edDateTimeEdit): made hidden and disabled on first use, kept for the grid's life.
    TGridDatePicker *GetDatePicker();
    TGridDatePicker *DateTimePicker() { return GetDatePicker(); }
    TGridDateTimePicker *DateAndTimePicker();

    TCustomStrToDateEvent OnCustomStrToDate;

protected:
    // The value the date-and-time editor opened with; Esc there goes back to it.
    TDateTime FOriginalDateTime = 0;

private:
    void ShowDateEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C, const QString &T);
    void HideDateEditor(int ACol, int ARow);
    // The date picker's buttons and border in the tones, and its metro look.
    void ToneDateEditors(const TColorTones &ATones);
    // The open calendar's week numbers, today line and today circle, from the date picker.
    void StyleDateCalendar();
    void DestroyDateEditors();

    TGridDatePicker *FDatePicker = nullptr;
    TGridDateTimePicker *FDateTimePicker = nullptr;
    TGridTimepickerDropDown *FTimePickerDropDown = nullptr;
    TGridDetailPickerDropDown *FDetailPickerDropDown = nullptr;
    TGridGridDropDown *FGridDropDown = nullptr;
    // ----------------------------------------------------------------------------------------------

    // ---- Rich edits and rich-text cells (ProGridRichEdit.cpp) ---------------------------------------
public:
    // The hidden rich edit that converts and measures rich-text cells: made on first use, 0 x 0,
    // without border, letting the mouse through.
    TProRichEdit *RichEdit();
    // The in-place editor of edRichEdit cells: made hidden on first use; its selection changes
    // fire OnRichEditSelectionChange.
    TProRichEdit *InplaceRichEdit();
    // The cell's text (ACol a real column) into the rich edit: text that starts as RTF as its
    // code-page bytes, read as RTF or as plain text when it is none; any other text whole, as
    // plain text; an empty cell clears it.
    void CellToRich(int ACol, int ARow, TCustomRichEdit *ARichEdit);
    // The rich edit's text as RTF, one character per byte; empty while the grid is destroyed.
    QString RichToString(TCustomRichEdit *ARichEdit);
    void RichToCell(int ACol, int ARow, TCustomRichEdit *ARichEdit);
    // The plain text of a rich-text cell's text, through RichEdit.
    QString RichToPlainText(const QString &Text);

    TNotifyEvent OnRichEditSelectionChange;

private:
    void ShowRichEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C);
    void HideRichEditor(int ACol, int ARow);
    void DestroyRichEdits();

    TProRichEdit *FRichEdit = nullptr;
    TProRichEdit *FInplaceRichEdit = nullptr;
    // ----------------------------------------------------------------------------------------------

    // ---- Keyboard navigation and cell advance (ProGridKeys.cpp, ProGridAdvance.cpp) -------------
public:
    using TClipboardEvent = std::function<void(TObject *Sender, bool &Allow)>;
    using TCanDeleteRowEvent = std::function<void(TObject *Sender, int ARow, bool &CanDelete)>;
    using TAutoAddRowEvent = std::function<void(TObject *Sender, int ARow)>;
    using TAutoInsertColEvent = std::function<void(TObject *Sender, int ACol)>;
    // FromRow, FromCol: where the advance started; NewRow and NewCol may be redirected.
    using TAutoAdvanceEvent =
        std::function<void(TObject *Sender, int FromRow, int FromCol, int &NewRow, int &NewCol, bool &Allow)>;
    using TRadioClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, int AIdx)>;
    using TRadioButtonClickEvent = std::function<void(TObject *Sender, int ACol, int ARow)>;

    // Moves on from (ACol, ARow) after Enter (or Tab) in the advance direction; nothing unless
    // AdvanceOnEnter or Force. Read-only cells are skipped; when the walk comes back to a cell it
    // has tried, the current cell stays where it is.
    void AdvanceCell(int ACol, int ARow, bool InEdit, bool Retry, bool Forward, bool AutoEdit, bool Force);
    // Closes a special editor after a key that ends its edit and replays the key on the grid.
    void DoneInplaceEdit(Word Key, TShiftState Shift);
    bool IsLastNormalRow();
    // One row at the end, below a floating footer's row kept last; OnCanAddRow may refuse it.
    virtual void AppendRow();
    // Empty hooks: the default editor's key-down step and its WM_KEYDOWN, F2 on the grid.
    virtual void InplaceEditKeyDown(Word &Key, TShiftState Shift) {}
    virtual void InplaceEditWMKeyDown(TMessage &Message) {}
    virtual void KeyF2Pressed() {}
    // ARow is a real row.
    virtual void DoInsertRow(int ARow);
    // Removes the row, or empties it when it is the only normal row (FixedRowAlways off).
    virtual void DoDeleteRow(int ARow);
    virtual void GrowRowCount() { SetRowCount(RowCount() + 1); }
    // The keypad's decimal key types the locale's decimal separator.
    TARVIX_PLAIN_FIELD(bool, ExcelStyleDecimalSeparator, false)

public:
    TClipboardEvent OnClipboardCut;
    TClipboardEvent OnClipboardCopy;
    TClipboardEvent OnClipboardPaste;
    TAutoInsertRowEvent OnAutoInsertRow;
    TCanDeleteRowEvent OnCanDeleteRow;
    TAutoAddRowEvent OnAutoAddRow;
    TAutoInsertColEvent OnAutoInsertCol;
    TAutoAdvanceEvent OnAutoAdvance;
    TRadioClickEvent OnRadioClick;
    TRadioButtonClickEvent OnRadioButtonClick;

protected:
    void WMKeyDown(TMessage &Message) override;
    void WMKeyUp(TMessage &Message) override;
    void WMChar(TMessage &Message) override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    // Esc, the Enter routing and the incremental go-to search in the sorted column.
    void KeyPress(QChar &Key) override;

    // The selection as last reported, and the current cell when the last key went down.
    TGridRect FMoveSelection{};
    TPoint FLastKeyCell{0, 0};
    // The cell an advance started from; its own retries leave it alone.
    int FAECol = 0, FAERow = 0;

private:
    // OnKeyDown for a key the grid handles itself, with the modifiers held now.
    void FireKeyDown(Word Key);
    // Steps 3 to 21 of a key: what may stop the key before the base navigation, and that navigation.
    bool KeyDownNavigation(TMessage &Message, Word Key);
    // The clipboard keys, row insertion and deletion, Ctrl+A and the disjunct selections.
    void KeyDownCommands(TMessage &Message, Word Key);
    bool HomeEndKey(TMessage &Message, Word Key, int S, int C, int L);
    // Opens the framework editor with Ch as its first typed character.
    void ShowEditorWithChar(QChar Ch);
    // A left press (and release) at two pixels inside the cell's top-left corner.
    void SimulateLeftPress(int ACol, int ARow, bool Release);
    bool AdvanceStep(int &c, int &r, bool Forward, const TPoint &Span, bool &Stop);
    // ----------------------------------------------------------------------------------------------

    // ---- Tab navigation (ProGridTab.cpp) --------------------------------------------------------------
public:
    using TDropDownButtonClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, int ButtonIndex)>;
    enum TMouseSelectMode { msNormal, msColumn, msRow, msAll, msURL, msResize };

    // One tab step from the current cell; Backward for Shift+Tab.
    void TabNavigate(bool Backward);
    // The first column editing and tabbing go to: FixedCols, or 1 when column 0 holds node buttons.
    int FirstEditCol();
    // The fixed right columns that are not hidden.
    int VisibleFixedRightCols();
    // The first (last) column of ARow that Tab stops at; -1 when none does.
    int FirstTabCol(int ARow);
    int LastTabCol(int ARow);
    // Tab stops at a non-fixed cell, or with goEditing at an editable one (ACol a display column).
    bool CanTabTo(int ACol, int ARow);

    // ---- Grid cursor, component messages and small operations (ProGridCursor.cpp) ----
    // The grid's own cursors: row, column and whole-grid selection (also resizing), cell selector.
    static constexpr TCursor crGridSelectRow = 8010, crGridSelectCol = 8011, crGridSelectAll = 8012,
                             crGridCellSelector = 8014;
    // Puts the grid's cursor shapes into the screen's cursor table (once).
    static void RegisterGridCursors();
    void Select() { SelectCell(Col(), Row()); }
    void ResetFixedCellHighlight();
    // The version bytes high to low joined by dots, then the date.
    QString GetVersionString() const;
    // A borderless, stay-on-top, half-transparent form showing the cells of ARect as painted; the
    // caller shows, moves and frees it.
    class TForm *SelectionToForm(const TGridRect &ARect);
    void InitOrigColSizes();
    // A left press and release just inside the cell, without OnMouseDown and OnMouseUp.
    void SimulateCellClick(int ACol, int ARow);
    // Wired to the drop-down editors' header and footer buttons.
    void DropDownHeaderButtonClick(TObject *Sender, int ButtonIndex);
    void DropDownFooterButtonClick(TObject *Sender, int ButtonIndex);
    TDropDownButtonClickEvent OnDropDownHeaderButtonClick;
    TDropDownButtonClickEvent OnDropDownFooterButtonClick;

protected:
    // Overridable: where a forward step leaves the last row. Row := FixedRows.
    virtual void TabWrapToFirstRow();
    void KeyUp(Word &Key, TShiftState Shift) override;
    // WM_SETCURSOR and the component notifications; true when handled here.
    bool CursorMessage(TMessage &Message);
    void ShowModifiedChanged();
    void BandsChanged();

    // The cell at which the running tab step started; -1, -1 between steps.
    int FLastTabCol = -1, FLastTabRow = -1;
    // Set by data-bound descendants: a wrap to another row sets Row and Col, not the Selection.
    bool FIsDBVersion = false;
    // Mouse state the cursor follows; the mouse handling sets it.
    TMouseSelectMode FMouseSelectMode = msNormal;
    bool FCellSelectorMode = false;
    bool FSizingFixed = false, FSizeFixedR = false, FSizingFixedR = false;
    // The grid is changing its own Cursor: the mouse select mode stays.
    bool Invokedchange = false;
    bool FNoMouseLeave = false;
    int FOldSize = 0;

private:
    // One step of the walk; Again is set when the step must run once more from where it landed.
    void TabStep(bool Backward, bool &Again);
    void TabHandOver();
    bool TabMayEnterRow(int NewCol);
    bool FTabWalking = false;
    // ----------------------------------------------------------------------------------------------
    // ---- Left mouse button press (ProGridMouseDown.cpp) and fixed-cell editors (ProGridFixedEdit.cpp)
public:
    using TCanClickCellEvent = std::function<void(TObject *Sender, int ARow, int ACol, bool &Allow)>;
    using TNodeAllowEvent = std::function<void(TObject *Sender, int ARow, int ARowReal, bool &Allow)>;
    using TNodeClickEvent = std::function<void(TObject *Sender, int ARow, int ARowReal)>;
    using TCellControlEvent = std::function<void(TObject *Sender, int ARow, int ACol, const QString &CtrlID,
                                                 const QString &CtrlType, const QString &CtrlVal)>;
    using TAnchorClickEvent =
        std::function<void(TObject *Sender, int ARow, int ACol, const QString &Anchor, bool &AutoHandle)>;
    using TFixedDropDownEvent = std::function<void(TObject *Sender, int ACol, int ARow, TPopupMenu *&AMenu,
                                                   bool &KeepFixedCellHighlighted)>;

    // Picks the option of a radio group cell under (X, Y), relative to the cell's top-left corner.
    void RadioClickAt(int ACol, int ARow, int X, int Y);
    // Opens the edit or combo of a fixed cell (ACol a display column).
    void StartFixedCellEdit(int ACol, int ARow);
    TGridTransEdit *FixedCellEdit() const { return EditTrans; }
    TGridTransCombo *FixedCellCombo() const { return ComboTrans; }
    TPopupMenu *FixedDropDownMenu() const { return FFixedDropDownMenu; }
    void SetFixedDropDownMenu(TPopupMenu *v) { FFixedDropDownMenu = v; }
    // The cells a press on the selection's resize handle copied (the grid's binary cell stream),
    // which the release pastes into the enlarged selection; the system clipboard stays as it was.
    const QByteArray &ResizeBlock() const { return FResizeBlock; }

    TCanClickCellEvent OnCanClickCell;
    TNodeAllowEvent OnBeforeExpandNode;
    TNodeAllowEvent OnBeforeContractNode;
    TNodeClickEvent OnExpandNode;
    TNodeClickEvent OnContractNode;
    TCellControlEvent OnControlClick;
    TAnchorClickEvent OnAnchorClick;
    TFixedDropDownEvent OnFixedDropDownClick;

protected:
    void WMLButtonDown(TMessage &Message);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Empty hooks: the all-cells rectangle before a corner press selects it; a press in cell
    // selector mode.
    virtual void BeforeCornerSelectAll(TGridRect &R) {}
    virtual void CellSelectorClick(int ACol, int ARow) {}
    // Repaints the header cells that mark the current column and row.
    void RepaintHeaderCells(int OldCol, int NewCol, int OldRow, int NewRow);

    // The press state that the move and the release read.
    bool FDoOnClick = false, FMouseKeepDown = false;
    bool FSpinUpClick = false, FSpinDnClick = false;
    bool FMouseResize = false;
    TGridRect FDropSelection{};
    bool FSelectionClick = false;
    bool FDeselectState = false;
    int FMoveColInd = -1, FMoveRowInd = -1, MoveOfsX = 0, MoveOfsY = 0;
    int Clickposx = 0, Clickposy = 0, Clickposdx = 0, Clickposdy = 0;
    TPoint FPushedCellButton{-1, -1};
    bool FFixedCellPushed = false;
    TRect FPushedFixedCell;
    // Where a fixed column (row) border sizing started, and which column (row) it sizes.
    int FSizeFixedX = 0, FSizeFixedY = 0, FSizingFixedCol = -1, FSizingFixedRow = -1;
    int FOldTopRow = 0, FOldKeepLeftCol = 0;
    int FMouseSelectStart = -1;
    TPoint FHotFixedCell{-1, -1};
    QByteArray FResizeBlock;
    TGridTransEdit *EditTrans = nullptr;
    TGridTransCombo *ComboTrans = nullptr;
    TPopupMenu *FFixedDropDownMenu = nullptr;

private:
    // The press as the framework grid handles it (selection, sizing, moving, MouseDown).
    void BasePress(TMessage &Message);
    // Resize handle of the selection: copy the block, start the range drag.
    void PressResizeHandle(TMessage &Message, bool RunBase);
    bool PressInResizeHandle(int X, int Y);
    // Steps from the anchors and form controls on; true when the press was handled.
    bool PressHTML(int ACol, int ARow, int RealCol, const TRect &R, int X, int Y);
    void OpenAnchor(const QString &Anchor);
    void PressHeaderSelection(int ACol, int ARow, TShiftState Shift, const TGridRect &S0);
    bool PressCheckBox(int ACol, int ARow, int RealCol, int X, int Y, bool CanEdit);
    void FireMouseDown(TShiftState Shift, int X, int Y);
    void FireClickCell(int ARow, int ACol);
    // ----------------------------------------------------------------------------------------------
    // ---- Mouse release, double-click and right button (ProGridMouseUp.cpp) ------------------------
public:
    using TFixedCellClickEvent = std::function<void(TObject *Sender, int ACol, int ARow)>;
    using TSelectionResizeEvent =
        std::function<void(TObject *Sender, const TGridRect &OrigSelection, const TGridRect &NewSelection)>;
    using TCanSortEvent = std::function<void(TObject *Sender, int ACol, bool &DoSort)>;
    using TClickSortEvent = std::function<void(TObject *Sender, int ACol)>;

    // A right click on a link opens the editor on its text instead of following it.
    TARVIX_PLAIN_FIELD(bool, URLEdit, false)
    // The scroll hint also shows while a column or row is sized.
    TARVIX_PLAIN_FIELD(bool, HintShowSizing, false)
    // The filter button opens a check list (several values) instead of a plain list.
    TARVIX_PLAIN_FIELD(bool, FilterDropDownCheck, false)
public:
    // Milliseconds the last header-click sort took.
    unsigned SortTime() const { return FSortTime; }

    TFixedCellClickEvent OnFixedCellClick;
    TSelectionResizeEvent OnSelectionResize;
    TSelectionResizeEvent OnSelectionResized;
    TCheckBoxClickEvent OnCheckBoxMouseUp;
    TRadioClickEvent OnRadioMouseUp;
    TCanSortEvent OnCanSort;
    TClickSortEvent OnClickSort;
    TClickCellEvent OnRightClickCell;

protected:
    void WMLButtonUp(TMessage &Message);
    void WMLButtonDblClk(TMessage &Message);
    void WMRButtonDown(TMessage &Message);
    void WMRButtonUp(TMessage &Message);
    // The last double-click sized a column: the release that follows does not sort.
    bool FDblClk = false;
    unsigned FSortTime = 0;

private:
    // Steps of the release; true when the release ends there.
    bool ReleaseCellButton(int ACol, int ARow, int X, int Y);
    bool ReleaseSelectionClick(int ACol, int ARow);
    void ReleaseEnhancedMove(int ACol, int ARow);
    void ReleaseResizeHandle();
    void ReleaseHeader(int ACol, int ARow, int X, int Y, TShiftState Shift);
    void SortOnHeaderClick(int ACol, TShiftState Shift);
    bool OpenFilterDropDown(int ACol, int ARow, int X, int Y);
    void ReleaseDisjunctCell(int ACol, int ARow, TShiftState Shift);
    // While set, a paste takes this block in place of the clipboard.
    const QByteArray *FPasteBlock = nullptr;
    // The release dropped an enhanced move: it does not sort.
    bool FMoveDropped = false;
    // ----------------------------------------------------------------------------------------------
    // ---- Mouse move and mouse leave (ProGridMouseMove.cpp) ----------------------------------------
public:
    using TColumnSizingEvent = std::function<void(TObject *Sender, int ACol, int ColumnSize)>;
    using TRowSizingEvent = std::function<void(TObject *Sender, int ARow, int RowSize)>;
    using TAnchorEvent = std::function<void(TObject *Sender, int ARow, int ACol, const QString &Anchor)>;

    // The floating header of an enhanced move and the picture of the moved cells (nil between moves).
    THeaderDragButton *HeaderDragButton() const { return MoveButton; }
    TForm *MoveImage() const { return MoveForm; }
    // The insertion arrows of a move: 0 up, 1 down, 2 left, 3 right.
    TArrowWindow *MoveArrow(int Index) const { return std::array<TArrowWindow *, 4>{ArwU, ArwD, ArwL, ArwR}[Index & 3]; }

    // A column (row) taken by the framework's own move; Allow false stops the move.
    TColumnSizeEvent OnColumnMove;
    TRowSizeEvent OnRowMove;
    // The target of an enhanced move under the pointer; Allow false shows the no-drop cursor.
    TColumnSizeEvent OnColumnMoving;
    TRowSizeEvent OnRowMoving;
    // The size a column (row) would get if the button were released now.
    TColumnSizingEvent OnColumnSizing;
    TRowSizingEvent OnRowSizing;
    TAnchorEvent OnAnchorEnter;
    TAnchorEvent OnAnchorExit;

protected:
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void CMMouseLeave(TMessage &Message);
    THeaderDragButton *MoveButton = nullptr;
    TForm *MoveForm = nullptr;
    // The cell whose button or expand button the pointer rests on.
    TPoint FHoverButton{-1, -1};
    // The selection as last repainted while a range is dragged.
    TGridRect FSizeSelection{};
    // The link under the pointer (the grid's FAnchor is the selection's anchor cell).
    QString FHoverAnchor;

private:
    void MoveHover(int ACol, int ARow, int X);
    void MoveHeaderSelection(int ACol, int ARow, int Y, bool &ScrolledUp);
    void MoveFixedBorders(int ACol, int ARow, int X, int Y);
    void MoveEnhanced(int ACol, int ARow, int X, int Y);
    void MoveSelectMode(int ACol, int ARow, int X, int Y, bool OnHandle, bool ScrolledUp, bool &Special);
    void MoveLinks(int ACol, int ARow, int X, int Y, bool &Special);
    void MoveSizing(int X, int Y);
    // The enhanced move's floating header, picture and arrows go away.
    void EndEnhancedMoveImage();

    // ---- Drag and drop with other windows and programs (ProGridDragDrop.cpp) --------------------
public:
    using TOleDragDropEvent = std::function<void(TObject *Sender, int ARow, int ACol, const QString &Data, bool &Allow)>;
    using TOleDragOverEvent = std::function<void(TObject *Sender, int ARow, int ACol, bool &Allow)>;
    using TOleDropColEvent = std::function<void(TObject *Sender, int ARow, int ACol, int DropCol)>;
    using TOleDroppedEvent = std::function<void(TObject *Sender, const TGridRect &ARect)>;
    using TOleDragStartEvent = std::function<void(TObject *Sender, int ARow, int ACol)>;
    using TOleDragStopEvent = std::function<void(TObject *Sender, int OLEEffect)>;
    // A list box whose item AIndex stands for hidden column ACol announces it before dragging it.
    void OleColumnDragStart(int ACol, int AIndex, TListBox *AList);
    // The grid's registered drop target; nullptr before OleDropTarget is first set.
    TGridDropTarget *GridDropTarget() const { return FGridDropTarget.get(); }
    bool OleDropTargetAssigned() const { return FOleDropTargetAssigned; }
    // The cells a running drag from this grid took (the selection when it started).
    const TGridRect &DropSelection() const { return FDropSelection; }

    TOleDragDropEvent OnOleDrop, OnOleDropFile, OnOleDropURL, OnOleDrag;
    TOleDragOverEvent OnOleDragOver;
    TOleDropColEvent OnOleDropCol;
    TOleDroppedEvent OnOleDropped;
    TOleDragStartEvent OnOleDragStart;
    TOleDragStopEvent OnOleDragStop;

private:
    friend class TGridDropTarget;
    friend class TGridDropSource;
    friend class TDragDropSettings;
    // A press in the selection dragged more than 3 pixels: runs the drag and cleans up after it.
    void OleDragStart(int ACol, int ARow);
    // After a move: the dragged cells are cleared or their rows removed, sparing a drop on this grid.
    void ClearDraggedSource();
    void SetOleDropTarget(bool Value);
    // The accept options into the registered target.
    void ApplyOleAcceptSettings();
    std::shared_ptr<TGridDropTarget> FGridDropTarget;
    bool FOleDropTargetAssigned = false;
    int FOleDragCol = -1, FOleDragIndex = -1;
    TListBox *FOleDragList = nullptr;
    // Set while a drag from this grid runs; a drop on the grid itself meanwhile leaves where it
    // wrote, which the source's clean-up spares.
    bool FOleDragging = false;
    bool FOleDroppedOnSelf = false;
    TGridRect FOleDroppedRect{};

    // ---- Balloon tooltips and HTML hints (ProGridBalloon.cpp), form controls in cells
    // (ProGridFormControls.cpp) -------------------------------------------------------------------
public:
    using TCellComboControlEvent =
        std::function<void(TObject *Sender, int ARow, int ACol, const QString &CtrlID, const QString &CtrlType,
                           const QString &CtrlVal, TStrings *Values, bool &Edit, int &DropCount)>;
    using TCellComboControlSelectEvent = std::function<void(TObject *Sender, int ARow, int ACol, int ItemIndex,
                                                            const QString &CtrlID, const QString &CtrlValue)>;
    // Sets the balloon tooltip up once; BalloonDone removes it.
    void BalloonInit();
    void BalloonDone();
    // The balloon tooltip window (0 while there is none).
    HWND BalloonWindow() const { return FHToolTip; }
    // Every hint of the application is then shown by the HTML hint window.
    bool UseHTMLHints() const { return FUseHTMLHints; }
    void SetUseHTMLHints(bool v);
    // Opens the editor of one form control of a cell; ControlRect in client coordinates.
    void ShowCellControlEditor(const QString &Text, const QString &CtrlType, int ARow, int ACol, int DisplCol,
                               const TRect &ControlRect, const QString &CtrlVal, const QString &CtrlID);
    // Writes the open form-control editor's value into its tag; nothing while none is open.
    void ControlEditDone();
    // Opens the editor of the next editable form control after ID of cell (ACol, ARow) (display
    // column); the grid takes the focus when there is none.
    void ShowHTMLControlEditor(int ACol, int ARow, const QString &ID);
    TControlEdit *ControlEdit() const { return FControlEdit; }
    TControlCombo *ControlCombo() const { return FComboControl; }
    bool ControlEditing() const { return FCtrlEditing; }
    const QString &ControlEditID() const { return FCtrlID; }
    // The cell (real column, row) of the form control edited last.
    TPoint ControlEditCell() const { return FCtrlXY; }

    TCellComboControlEvent OnControlComboList;
    TCellComboControlSelectEvent OnControlComboSelect;
    TCellControlEvent OnControlEditDone;

protected:
    void BalloonEnableChanged(TObject *Sender);
    void CreateBalloonWindow();
    void DestroyBalloonWindow();
    void AddBalloonTool(int Icon, const QString &Text, const QString &Title);
    void MakeWindowTranslucent(HWND Wnd, TColorRef ColorKey, uint8_t Alpha, const TRect &R);
    void ControlComboSelect(TObject *Sender);
    void CreateControlEditors();
    void DestroyControlEditors();

    HWND FHToolTip = 0;
    bool FUseHTMLHints = false;
    QString FCtrlID, FCtrlType;
    bool FCtrlEditing = false;
    TControlEdit *FControlEdit = nullptr;
    TControlCombo *FComboControl = nullptr;

    // ---- Window procedure, wheel, panning (ProGridWndProc.cpp); timer, paint and size messages
    // (ProGridPaintMessages.cpp) -------------------------------------------------------------------
public:
    TIntelliPan IntelliPan() const { return FIntelliPan; }
    void SetIntelliPan(TIntelliPan v) { FIntelliPan = v; }
    bool EnableBlink() const { return FEnableBlink; }
    void SetEnableBlink(bool v) { FEnableBlink = v; }
    bool GridBlink() const { return FGridBlink; }
    int TimerTicks() const { return FTimerTicks; }
    // Lines per wheel notch, fixed when the window is made.
    int WheelScrollLines() const { return wheelscrl; }
    bool WheelPanning() const { return wheelpan; }
    TPoint WheelPanOrigin() const { return wheelpanpos; }
    // The canvas of the footer panel.
    TCanvas *FooterCanvas() const;
    // Cell borders come from OnGetCellBorder: a row change repaints the whole row band.
    virtual bool HasCellBorderEvent();
    // The pan-origin glyph: drawn at the origin (on the next paint when called outside one) and
    // its 32 x 32 square invalidated.
    void DrawWheelPanGlyph();
    void InvalidateWheelPanGlyph();

protected:
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    // The base wheel step of either direction, keeping direct editing, the left column and the focus.
    bool BaseWheelStep(TShiftState Shift, TPoint MousePos, bool Down);
    // Called after each wheel step with the row change aimed at; Handled starts true.
    virtual void WheelScrolled(int Delta, bool &Handled) {}
    void WMTimer(TMessage &Message) override;
    void WMPaint(TMessage &Message) override;
    void WMSize(TMessage &Message) override;
    virtual void WMEraseBkgnd(TMessage &Message);

private:
    // The window procedure's own steps; true when the message is done with.
    bool WndProcSteps(TMessage &Message);
    void PanTick();
    void StartPan(const TPoint &Origin);
    void EndPan();
    void WheelTurn(TMessage &Message, const TGridRect &S0);
    // Paints the glyph at the end of a paint while panning.
    void PaintWheelPanGlyph(TCanvas *C);
    void RegisterPanCursors();
    void BlinkCells();
    // The stretch column names a column of the grid (-1: the last).
    bool StretchColumnInRange();

    TIntelliPan FIntelliPan = ipBoth;
    bool FEnableBlink = false;
    int FTimerTicks = 0;
    int FPaintCount = 0;
    int FOldLeftCol = 0;
    bool FDisableSize = false;
    bool FGlyphPending = false;
    UINT wheelmsg = 0;
    int wheelscrl = 3;
    bool wheelpan = false;
    TPoint wheelpanpos;
    UINT wheeltimer = 0;
    TCursor prevcurs = crDefault;
    TCursor FICursor = crDefault;

    // ----------------------------------------------------------------------------------------------
};

// Holds the grid's update lock for a scope and releases it on every path, so that an error
// in the middle of a bulk edit never leaves the grid without repaints.
class TGridUpdateLock
{
public:
    explicit TGridUpdateLock(TProStringGrid *AGrid) : FGrid(AGrid) { FGrid->BeginUpdate(); }
    ~TGridUpdateLock() { Release(); }
    TGridUpdateLock(const TGridUpdateLock &) = delete;
    TGridUpdateLock &operator=(const TGridUpdateLock &) = delete;
    void Release()
    {
        if (FGrid)
            FGrid->EndUpdate();
        FGrid = nullptr;
    }

private:
    TProStringGrid *FGrid;
};

// The slim scroll bar of the metro look, drawn over the grid's right (or bottom) edge: a thumb
// on the grid's contents, clicks beside it page, dragging it scrolls.
enum TScrollDirection { sdVertical, sdHorizontal };

class TScrollControl : public TCustomControl
{
public:
    explicit TScrollControl(TComponent *AOwner);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int Value) { FScrollWidth = Value; }
    TScrollDirection Direction() const { return FDirection; }
    void SetDirection(TScrollDirection Value) { FDirection = Value; }
    // Start and length of the thumb along the control.
    void ThumbGeometry(int &Start, int &Length) const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TProStringGrid *Grid() const;
    TColor FColor = clSilver;
    int FScrollWidth = 4;
    TScrollDirection FDirection = sdVertical;
    bool FDownOnScroller = false;
    int FDownPos = 0;
    int FDownRow = 0;
};
