// Construction, destruction, window creation, loading and copying of the grid, and the grid
// unit's shared state.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/NativeControls.h"
#include "grid/core/cells/ProGridFixedEdit.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Layered.h"
#include "framework/controls/SysMetrics.h"
#include "framework/controls/WinHooks.h"
#include "framework/graphics/Themes.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/Streams.h"
#include <QFileInfo>
#include <algorithm>
#include <exception>

// ---- Unit state ----------------------------------------------------------------------------------

uint16_t CF_GRIDCELLS = 0;
// This id and the next stay 0 until InitializeGridUnit registers them, so they have no usable
// value before the first grid is built.
uint16_t WM_GRIDEDITDONE = 0;
uint16_t WM_DTPSHIFTFOCUS = 0;
bool ComCtrlOk = false;
// The one grid whose focus window the hook moves. It does not own the grid: DestroyOwnedObjects
// clears it when that grid goes.
TProStringGrid *FocusWindowGrid = nullptr;

namespace {

// Calls of InitializeGridUnit not yet matched by FinalizeGridUnit. Only the step from 0 to 1 sets
// things up and only the step back to 0 takes them down.
int GridUnitInitCount = 0;

// The focus window of the grid that shows one is put round that grid's current cell.
void FollowCurrentCell(TProStringGrid *Grid)
{
    TGridFocusWindow *fw = Grid->FocusWindow();
    // The hook can get here before the focus window has a widget, and then there is nothing to
    // place.
    if (!fw || fw->Widget() == nullptr)
        return;
    // The cell's rectangle is in client coordinates while the focus window is placed on the
    // screen, so both corners are converted.
    const TRect r = Grid->CellRect(Grid->Col(), Grid->Row());
    const TPoint tl = Grid->ClientToScreen(TPoint(r.Left, r.Top));
    const TPoint br = Grid->ClientToScreen(TPoint(r.Right, r.Bottom));
    // The frame stands out 4 pixels at the left and top and 5 at the right and bottom. A cell from
    // 100 to 180 across gives a left edge of 96 and a width of 89, ending at 185.
    fw->SetBounds(tl.X - 4, tl.Y - 4, br.X - tl.X + 9, br.Y - tl.Y + 9);
}

HHOOK GridWndProcHook = 0;

// The thread's window-procedure hook: while any window moves or changes size (a form dragged
// about, a grid resized), the focus window stays on its grid's current cell.
LRESULT CallWndProcHook(int Code, WPARAM WParam, LPARAM LParam)
{
    const auto *msg = reinterpret_cast<const CWPSTRUCT *>(LParam);
    // The cheap tests come first, since this runs for every message sent to a window the hook
    // covers; with no focus grid nothing is measured.
    if (Code == HC_ACTION && msg && FocusWindowGrid &&
        (msg->message == WM_WINDOWPOSCHANGING || msg->message == WM_WINDOWPOSCHANGED))
        FollowCurrentCell(FocusWindowGrid);
    // Passed on in every case, so that other hooks in the chain still see the message.
    return CallNextHookEx(GridWndProcHook, Code, WParam, LParam);
}

} // namespace

void InitializeGridUnit()
{
    // The count is raised even when the call returns here, so every call needs its own
    // FinalizeGridUnit.
    if (GridUnitInitCount++ > 0)
        return;
    FocusWindowGrid = nullptr;
    if (!GridWndProcHook)
        GridWndProcHook = SetWindowsHookEx(WH_CALLWNDPROC, CallWndProcHook, nullptr, 0);
    // The major version sits in bits 16 to 23, as FIsComCtl6 reads it below. 262213 is 4 * 65536 +
    // 69, so any major from 5 up passes, and a 4 passes only with a low part above 69.
    ComCtrlOk = GetDllVersion(QStringLiteral("comctl32.dll")) > 262213;
    // The system hands out registered formats and messages by name, from 0xC000 to 0xFFFF, so the
    // cast to 16 bits loses nothing and the same name gives the same id in another process.
    CF_GRIDCELLS = uint16_t(RegisterClipboardFormat(QStringLiteral("TProStringGrid Cells")));
    WM_GRIDEDITDONE = uint16_t(RegisterWindowMessage(QStringLiteral("GridEditDone")));
    WM_DTPSHIFTFOCUS = uint16_t(RegisterWindowMessage(QStringLiteral("DTPShiftFocus")));
}

void FinalizeGridUnit()
{
    // A call too many stops at 0 instead of driving the count negative, which would make the next
    // InitializeGridUnit skip or repeat its work.
    if (GridUnitInitCount == 0 || --GridUnitInitCount > 0)
        return;
    UnhookWindowsHookEx(GridWndProcHook);
    // Zeroed so that a later InitializeGridUnit, which tests this handle, installs the hook again.
    GridWndProcHook = 0;
    FocusWindowGrid = nullptr;
}

// These read FormatSettings at every call and keep no copy, so a changed setting counts from the
// next call on.
QChar GridTimeSeparator() { return FormatSettings.TimeSeparator; }
QChar GridDateSeparator() { return FormatSettings.DateSeparator; }
QChar GridThousandSeparator() { return FormatSettings.ThousandSeparator; }
QChar GridDecimalSeparator() { return FormatSettings.DecimalSeparator; }
QString GridShortDateFormat() { return FormatSettings.ShortDateFormat; }
QString GridShortTimeFormat() { return FormatSettings.ShortTimeFormat; }
QString GridLongTimeFormat() { return FormatSettings.LongTimeFormat; }

void SetWindowExTransparent(HWND Wnd)
{
    AddWindowExStyle(Wnd, WS_EX_TRANSPARENT);
}

int GetDllVersion(const QString &FileName)
{
    // The common controls are the only module with a version here.
    if (QFileInfo(FileName).fileName().compare(QStringLiteral("comctl32.dll"), Qt::CaseInsensitive) == 0)
        return int(CommonControlsVersion());
    // Below any real version, so a test for a minimum such as the one for ComCtrlOk fails for an
    // unknown module.
    return -1;
}

// ---- Construction --------------------------------------------------------------------------------

void TProStringGrid::CreateOwnedObjects()
{
    // Each grid calls this, but only the first call registers anything; the others just raise the
    // count.
    InitializeGridUnit();
    const bool designing = ComponentState().Contains(csDesigning);
    SetDrawingStyle(gdsClassic);
    // The set is read, extended and written back, so the flags already in it stay.
    TControlStyle cs = ControlStyle();
    cs.Include(csAcceptsControls);
    SetControlStyle(cs);

    // Both panels start with no height and get their parent only in CreateWnd. They are held by
    // plain pointers and deleted by hand in DestroyOwnedObjects.
    FFooterPanel = new TFooterPanel(this);
    FFooterPanel->SetAlign(alBottom);
    FFooterPanel->SetHeight(0);
    FFooterPanel->SetBorderWidth(0);
    FSearchPanel = new TSearchPanel(this);
    FSearchPanel->SetAlign(alBottom);
    FSearchPanel->SetHeight(0);
    FSearchPanel->SetBorderWidth(0);
    WireSearchPanel();
    cf = std::make_unique<TFont>();
    FFloatingFooter = std::make_unique<TFloatingFooter>(this);
    FSortSettings = std::make_unique<TSortSettings>(this);
    FDragDropSettings = std::make_unique<TDragDropSettings>(this);
    FDragScrollOptions = std::make_unique<TDragScrollOptions>();
    FControlLook = std::make_unique<TControlLook>(this);
    FGrouping = std::make_unique<TGrouping>();
    FColumnHeaders = std::make_unique<TStringList>();
    // The handlers set in this method capture the grid itself, so the objects that hold them must
    // not outlive it.
    FColumnHeaders->OnChange = [this](TObject *) {
        ColumnHeadersChanged();
        ShowColumnHeaders();
    };
    FOrigColSizes = std::make_unique<TIntList>(-1, -1);
    FFixedFont = std::make_unique<TFont>();
    FFixedFont->SetName(QStringLiteral("Tahoma"));
    FFixedFont->SetStyle(TFontStyles{fsBold});
    FFixedFont->OnChange = [this](TObject *) { Invalidate(); };
    FActiveCellFont = std::make_unique<TFont>();
    FActiveCellFont->SetStyle(TFontStyles{fsBold});
    if (designing)
        FActiveCellFont->SetName(QStringLiteral("Tahoma"));
    FActiveCellFont->OnChange = [this](TObject *) { Invalidate(); };
    FRowHeaders = std::make_unique<TStringList>();
    FRowHeaders->OnChange = [this](TObject *) { ShowRowHeaders(); };
    Sortlist = std::make_unique<TStringList>();
    FLookupItems = std::make_unique<TStringList>();
    FSortIndexes = std::make_unique<TSortIndexList>();
    FSortRowXRef = std::make_unique<TIntList>(0, 0);
    FUnSortRowXRef = std::make_unique<TIntList>(0, 0);
    FMergedColumns = std::make_unique<TIntList>(0, 0);
    FMergedColumns->OnChange = [this](TObject *, int, int) { Invalidate(); };
    FSelectedCells = std::make_unique<TSelectedCellList>();
    FBackGround = std::make_unique<TBackGround>(this);
    FScrollHintWnd = new THTMLHintWindow(this);
    FProgressAppearance = std::make_unique<TGridProgressAppearance>();
    FProgressAppearance->OnChange = [this](TObject *) { Invalidate(); };

    FFilter = std::make_unique<TFilter>(this);
    FBalloonSettings = std::make_unique<TBalloonSettings>();
    FBalloonSettings->OnEnableChange = [this](TObject *Sender) { BalloonEnableChanged(Sender); };
    FColumnOrder = std::make_unique<TIntList>(0, 0);
    FCellGraphic = std::make_unique<TCellGraphic>();
    FIgnoreColumns = std::make_unique<TIntList>(-1, -1);
    FFilterDropDown = std::make_unique<TFilterDropDown>();
    FFilterDropDown->OnChange = [this](TObject *) { Invalidate(); };
    // Both filter lists are parented at once but stay hidden and without size. FDropList reports
    // the index picked, while FDropCheckList applies its checks as a whole and so ignores the
    // index.
    FDropList = new TDropList(this);
    FDropList->SetParent(this);
    FDropList->SetBounds(0, 0, 0, 0);
    FDropList->SetVisible(false);
    FDropCheckList = new TDropCheckList(this);
    FDropCheckList->SetParent(this);
    FDropCheckList->SetBounds(0, 0, 0, 0);
    FDropCheckList->SetVisible(false);
    FDropList->OnSelect = [this](TObject *, int ItemIndex) { FilterDropDownSelect(ItemIndex); };
    FDropCheckList->OnSelect = [this](TObject *, int) { FilterCheckListApply(); };
    FFilterList = std::make_unique<TStringList>();
    // A string list honours dupIgnore only when it is sorted, so the two settings belong together:
    // a value added twice is kept once.
    FFilterList->SetDuplicates(dupIgnore);
    FFilterList->SetSorted(true);

    // Platform: a themed desktop of the newest kind with current common controls.
    const int major = Win32MajorVersion(), minor = Win32MinorVersion();
    // The flags build on one another. Version 5.1 sets FIsWinXP alone, 6.0 sets FIsWinVista as
    // well, and 6.1 sets all three.
    FIsWinXP = major > 5 || (major == 5 && minor >= 1);
    FIsWin7 = major > 6 || (major == 6 && minor >= 1);
    FIsWinVista = major >= 6;
    FIsComCtl6 = (CommonControlsVersion() >> 16 & 0xFF) > 5;
    FDUZGradientTo = TColor(ColorToRGB(clBtnFace));
    // A TColor keeps blue in the high byte and red in the low one, so 0xB99D7F is red 7F, green
    // 9D, blue B9.
    FBorderColor = FIsWinXP ? TColor(0xB99D7F) : TColor(0x808080);
    SetScrollWidth(GetSystemMetrics(SM_CXVSCROLL));

    // None of the windows made in this block exist in the designer. CreateWnd and
    // DestroyOwnedObjects test the same state before they touch them, and new code that uses them
    // must do so too.
    if (!designing) {
        // The border of the newer looks is painted on the frame.
        SetFramePainting(true);
        FFocusWindow = new TGridFocusWindow(this);
        // The array holds the addresses of the members, so the loop fills the members themselves.
        // The index is also cast to TArrowDirection, so this order must match that enum.
        TArrowWindow **arrows[] = {&ArwU, &ArwD, &ArwL, &ArwR};
        for (int i = 0; i < 4; ++i) {
            *arrows[i] = new TArrowWindow(this);
            (*arrows[i])->Init(this, TArrowDirection(i));
        }
        CreateComboEditor();
        EditTrans = new TGridTransEdit(this);
        EditTrans->SetParent(this);
        EditTrans->SetBorderStyle(bsNone);
        EditTrans->SetVisible(false);
        ComboTrans = new TGridTransCombo(this);
        ComboTrans->SetParent(this);
        ComboTrans->SetVisible(false);
        CreateCellEditors();
        MoveButton = new THeaderDragButton(this);
        MoveButton->Grid = this;
        MoveButton->SetParent(this);
        MoveButton->SetEnabled(false);
        MoveButton->SetVisible(false);
        // As a popup window the button is not clipped to the grid's client area, which a child
        // window would be.
        MakePopupWindow(MoveButton, WS_POPUP, WS_EX_TOPMOST);
        CreateControlEditors();
        FScrollBar = new TScrollBar(this);
        FScrollBar->OnScroll = [this](TObject *, TScrollCode Code, int &Pos) { CellScrollBarScroll(Code, Pos); };
        FPaintScrollBar = new TScrollBar(this);
    }
    InstallFormResize();
}

// Takes over the resize event of the form that owns the grid and remembers the handler found
// there; FormResize calls that handler and RemoveFormResize puts it back. Nothing happens when the
// owner is not a form.
void TProStringGrid::InstallFormResize()
{
    auto *form = dynamic_cast<TCustomForm *>(Owner());
    if (!form || ComponentState().Contains(csDesigning))
        return;
    // With two grids on one form, the second finds the first one's handler here and calls it from
    // its own, so both follow the form.
    if (form->OnResize) {
        FOnResize = form->OnResize;
        ResizeAssigned = true;
    }
    FResizeForm = form;
    // Asks the form to tell the grid when it is freed, since FResizeForm is a plain pointer.
    form->FreeNotification(this);
    // The size that FormResize measures the next change against.
    PrevSizeX = form->Width();
    PrevSizeY = form->Height();
    form->OnResize = [this](TObject *Sender) { FormResize(Sender); };
}

void TProStringGrid::RemoveFormResize()
{
    // A form that is going away has dropped its handlers already.
    if (!FResizeForm || FResizeForm->ComponentState().Contains(csDestroying))
        return;
    // Without an earlier handler the event is emptied, so the form cannot call into a grid that is
    // gone.
    FResizeForm->OnResize = ResizeAssigned ? FOnResize : TNotifyEvent();
    FResizeForm->RemoveFreeNotification(this);
    FResizeForm = nullptr;
}

// ---- Destruction ---------------------------------------------------------------------------------

void TProStringGrid::DestroyOwnedObjects()
{
    // Marks the grid as going away before anything else, so that ExpandAll below leaves out the
    // footer calculation and CreateWnd and SetParent create no window.
    Destroying();
    const bool designing = ComponentState().Contains(csDesigning);
    if (!designing) {
        BalloonDone();
        RemoveFormResize();
    }
    // The hook reads this pointer whenever a window moves, so it must not go on naming a freed
    // grid.
    if (FocusWindowGrid == this)
        FocusWindowGrid = nullptr;
    // Saved while FColumnSize still exists and before UnHideColumnsAll changes the columns.
    if (FColumnSize->Save()) {
        // A store that cannot be written must not stop the grid from going away.
        try {
            SaveColSizes();
        } catch (const std::exception &) {
        }
    }

    FClearTextOnly = false;
    FSaveHiddenCells = false;
    // Contracted rows come back so that the cells below are freed with the rest.
    if (HasNodes())
        ExpandAll();
    // Done before ColCount() is read, so that the columns brought back are in the count.
    UnHideColumnsAll();
    int rows = RowCount(), cols = ColCount();
    // With nothing hidden or contracted the clearing reaches as far as the grid once did. A grid
    // loaded with 100 rows and since cut to 10 is cleared up to row 99.
    if (NumHiddenRows() == 0 && !HasNodes()) {
        rows = std::max(rows, FMaxRowCount);
        cols = std::max(cols, FMaxColCount);
    }
    // A grid that never held cell properties skips the walk. The tests for 0 keep the last column
    // and row from becoming -1.
    if (rows > 0 && cols > 0 && FHasCellProps)
        ClearRect(0, 0, cols - 1, rows - 1);

    // From here on members go null one by one. Invalidate and Resize test those they use for this
    // reason, and anything else that can still be called during teardown has to do the same.
    cf.reset();
    FFocusHelper.reset();
    FIgnoreColumns.reset();
    FProgressAppearance.reset();
    FFloatingFooter.reset();
    FCellGraphic.reset();
    FControlList.reset();
    FSortRowXRef.reset();
    FUnSortRowXRef.reset();
    FMergedColumns.reset();
    FSelectedCells.reset();
    FSelectedRows.reset();
    FModifiedRows.reset();
    FEnabledRows.reset();
    FPrintSettings.reset();
    FHTMLSettings.reset();
    FSortSettings.reset();
    FDragDropSettings.reset();
    FDragScrollOptions.reset();
    FControlLook.reset();
    FNavigation.reset();
    FColumnSize.reset();
    FColumnOrder.reset();
    FCellNode.reset();
    FBands.reset();
    FSizeWhileTyping.reset();
    FImageCache.reset();
    FMouseActions.reset();
    FColumnHeaders.reset();
    FGrouping.reset();
    FFixedFont.reset();
    FActiveCellFont.reset();
    FRowHeaders.reset();
    FLookupItems.reset();
    FSortIndexes.reset();
    FRowIndicator.reset();
    FBackGround.reset();
    // Deleted here although the grid is also their owner. The pointer is cleared because
    // Invalidate tests it.
    delete FFooterPanel;
    FFooterPanel = nullptr;
    delete FSearchPanel;
    FSearchPanel = nullptr;
    FSearchFooter.reset();
    FBalloonSettings.reset();
    FShowModified.reset();
    FOrigColSizes.reset();
    FFilterDropDown.reset();
    delete FDropList;
    FDropList = nullptr;
    delete FDropCheckList;
    FDropCheckList = nullptr;
    FFilterList.reset();
    if (!designing) {
        for (TArrowWindow **a : {&ArwU, &ArwD, &ArwL, &ArwR}) {
            delete *a;
            *a = nullptr;
        }
        delete EditTrans;
        EditTrans = nullptr;
        delete ComboTrans;
        ComboTrans = nullptr;
        delete MoveForm;
        MoveForm = nullptr;
        delete MoveButton;
        MoveButton = nullptr;
        DestroyDateEditors();
        DestroyCellEditors();
    }
    Sortlist.reset();
    delete FScrollHintWnd;
    FScrollHintWnd = nullptr;
    FFilter.reset();
    // Puts back the cursor that Loaded noted. Screen itself may be gone when the program is
    // closing.
    if (Screen)
        Screen->SetCursor(FLoadedScreenCursor);
    if (!designing) {
        delete FFocusWindow;
        FFocusWindow = nullptr;
        DestroyControlEditors();
        delete FScrollBar;
        FScrollBar = nullptr;
        delete FPaintScrollBar;
        FPaintScrollBar = nullptr;
    }
}

// ---- Window creation and loading -----------------------------------------------------------------

void TProStringGrid::SetParent(TWinControl *AParent)
{
    TBaseGrid::SetParent(AParent);
    // The window is made on the first real parent. Later changes of parent find FWndCreated set
    // and skip this.
    if (AParent && !FWndCreated && !IsDestroying())
        CreateWnd();
}

void TProStringGrid::CreateWnd()
{
    if (IsDestroying())
        return;
    HandleNeeded();
    // Returns before FWndCreated is set, so a call without a parent leaves SetParent free to try
    // again.
    if (!Parent())
        return;
    FWndCreated = true;
    const bool designing = ComponentState().Contains(csDesigning);
    if (!designing) {
        for (TScrollBar *sb : {FScrollBar, FPaintScrollBar}) {
            sb->SetParent(this);
            sb->SetVisible(false);
            sb->SetTabStop(false);
            sb->SetKind(sbVertical);
        }
    }
    FFooterPanel->SetParent(this);
    FFooterPanel->SetVisible(FFloatingFooter->Visible());
    FSearchPanel->SetParent(this);
    FSearchPanel->SetVisible(FSearchFooter->Visible());
    // The search panel takes 32 pixels when shown and none otherwise, so that a hidden one leaves
    // no gap at the bottom.
    FSearchPanel->SetHeight(FSearchFooter->Visible() ? 32 : 0);
    SyncSearchPanel();
    if (FColumnSize->Save())
        LoadColSizes();
    // Fires twice a second. Setting a timer with the same window and id replaces the old one, so a
    // second CreateWnd on that window adds no second timer.
    SetTimer(Handle(), 111, 500);
    // The wheel's message and lines per notch (a page when the system says -1) are fixed now.
    wheelmsg = WM_MOUSEWHEEL;
    wheelscrl = SystemWheelScrollLines();
    if (wheelscrl == -1)
        wheelscrl = VisibleRowCount();
    if (FBalloonSettings->Enable())
        BalloonInit();
    if (designing && ComponentState().Contains(csLoading))
        Font()->SetName(QStringLiteral("Tahoma"));
    // This can only clear the flag. Once a call finds no active theme it stays false, even if a
    // theme is switched on later.
    FIsWinXP = FIsWinXP && IsThemeActive();
}

void TProStringGrid::Loaded()
{
    // Cleared first, because Invalidate leaves the footer panel out while the grid is loading.
    SetComponentStateItem(csLoading, false);
    FLoadedScreenCursor = Screen ? Screen->Cursor() : crDefault;
    ShowColumnHeaders();
    ShowRowHeaders();
    // A stored DUZ look brings its colours back.
    if (FLook == glDUZ) {
        // Moved off glDUZ first, so that SetLook sees a change of look rather than the value it
        // already has.
        FLook = glCustom;
        SetLook(glDUZ);
    }
    if (FAutoSize)
        AutoSizeColumns(false, 4);
    // Comes after the automatic sizing, so that stored widths win over computed ones.
    if (FColumnSize->Save())
        LoadColSizes();
    FMinFixedRows = FixedRows();
    FMinFixedCols = FixedCols();
    FMinRowHeightLoaded = DefaultRowHeight();
    FMinColWidthLoaded = 10;
    // The greatest row count, which DestroyOwnedObjects uses to clear the cells. RemoveNormalRow
    // and RemoveChildRow each take one off it per row removed.
    FMaxRowCount = RowCount();
    FGridLoaded = true;
    ApplyOleAcceptSettings();
    if (FBalloonSettings->Enable())
        BalloonInit();
    // The base grid's option is traded for the grid's own AlwaysEdit setting, so that the two do
    // not both keep an editor open.
    if (Options().Contains(goAlwaysShowEditor)) {
        TGridOptions o = Options();
        o.Exclude(goAlwaysShowEditor);
        SetOptions(o);
        FNavigation->SetAlwaysEdit(true);
    }
    // The themed look needs common controls 6, so below that the classic look takes its place at
    // run time.
    if (!FIsComCtl6 && FControlLook->ControlStyle() == csTheme && !ComponentState().Contains(csDesigning))
        FControlLook->SetControlStyle(csClassic);
    FSearchFooter->SetAutoThemeAdapt(AutoThemeAdapt());
    UpdateScrollBarAlways(false);
    if (AutoThemeAdapt() && !ComponentState().Contains(csDesigning)) {
        ApplyOfficeTheme();
        FollowThemeNotifier(true);
    }
    // Done last, so that the widths noted are those left by auto sizing and the stored sizes. The
    // order starts as the identity: three columns give 0, 1, 2.
    FColumnOrder->Clear();
    FOrigColSizes->Clear();
    for (int c = 0; c < ColCount(); ++c) {
        FColumnOrder->Add(c);
        FOrigColSizes->Add(ColWidths(c));
    }
}

// ---- Copying -------------------------------------------------------------------------------------

void TProStringGrid::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TProStringGrid *>(Source);
    // A source of another class is ignored without an error, and the grid stays as it was.
    if (!src)
        return;
    Font()->Assign(src->Font());
    SetActiveCellColor(src->ActiveCellColor());
    SetActiveCellColorTo(src->ActiveCellColorTo());
    FActiveCellFont->Assign(src->FActiveCellFont.get());
    SetActiveCellShow(src->ActiveCellShow());
    SetActiveRowShow(src->ActiveRowShow());
    SetAlign(src->Align());
    FFilterDropDown->Assign(src->FFilterDropDown.get());
    SetAnchorHint(src->AnchorHint());
    SetAutoNumAlign(src->AutoNumAlign());
    // Copied as a bare field, so no column is resized here; the widths are copied one by one
    // further down.
    FAutoSize = src->FAutoSize;
    SetAutoThemeAdapt(src->AutoThemeAdapt());
    SetAutoFilterUpdate(src->AutoFilterUpdate());
    FMouseActions->Assign(src->FMouseActions.get());
    FNavigation->Assign(src->FNavigation.get());
    FGrouping->Assign(src->FGrouping.get());
    FSearchFooter->Assign(src->FSearchFooter.get());
    FPrintSettings->Assign(src->FPrintSettings.get());
    FFilter->Assign(src->FFilter.get());
    FHTMLSettings->Assign(src->FHTMLSettings.get());
    FBands->Assign(src->FBands.get());
    FCellNode->Assign(src->FCellNode.get());
    FSortSettings->Assign(src->FSortSettings.get());
    FDragScrollOptions->Assign(src->FDragScrollOptions.get());
    FDragDropSettings->Assign(src->FDragDropSettings.get());
    FProgressAppearance->Assign(src->FProgressAppearance.get());
    FColumnSize->Assign(src->FColumnSize.get());
    FSyncGrid->Assign(src->FSyncGrid.get());
    FFocusHelper->Assign(src->FFocusHelper.get());
    SetFixedRowAlways(src->FixedRowAlways());
    // The counts come first: the fixed rows and columns must fit within them, and the loops below
    // run over this grid's own counts.
    SetColCount(src->ColCount());
    SetRowCount(src->RowCount());
    SetFixedRows(src->FixedRows());
    SetFixedCols(src->FixedCols());
    SetDefaultColWidth(src->DefaultColWidth());
    SetDefaultRowHeight(src->DefaultRowHeight());
    SetFixedRowHeight(src->FixedRowHeight());
    SetFixedColWidth(src->FixedColWidth());
    SetInvalidEntryTitle(src->InvalidEntryTitle());
    SetInvalidEntryIcon(src->InvalidEntryIcon());
    SetInvalidEntryText(src->InvalidEntryText());
    SetOptions(src->Options());
    // Single widths and heights follow the defaults, since a default set afterwards could
    // overwrite them.
    for (int c = 0; c < ColCount(); ++c)
        SetColWidths(c, src->ColWidths(c));
    FColumnHeaders->Assign(src->FColumnHeaders.get());
    for (int r = 0; r < RowCount(); ++r)
        SetRowHeights(r, src->RowHeights(r));
    SetScrollProportional(src->ScrollProportional());
    SetScrollSynch(src->ScrollSynch());
    SetScrollWidth(src->ScrollWidth());
    SetScrollHints(src->ScrollHints());
    FScrollBarAlways = src->FScrollBarAlways;
    SetScrollBars(src->ScrollBars());
    SetScrollColor(src->ScrollColor());
    SetScrollType(src->ScrollType());
    SetScrollWidth(src->ScrollWidth());
    // The cells go last, into a grid that already has its final shape and options.
    AssignCells(Source);
}

void TProStringGrid::AssignCells(TPersistent *Source)
{
    auto *src = dynamic_cast<TProStringGrid *>(Source);
    if (!src)
        return;
    TMemoryStream ms;
    src->SaveToStream(&ms);
    // Writing leaves the position at the end, so without the rewind there would be nothing to
    // read.
    ms.SetPosition(0);
    LoadFromStream(&ms);
}

// ---- Painting, sizes and scroll bars -------------------------------------------------------------

void TProStringGrid::Invalidate()
{
    // Swallows exactly one repaint: the flag is dropped here, so the next call paints again.
    if (FEditChange) {
        FEditChange = false;
        return;
    }
    TBaseGrid::Invalidate();
    // The footer panel is a window of its own and is not repainted with the grid. The pointer
    // tests cover calls during construction and teardown.
    if (!ComponentState().Contains(csLoading) && FFloatingFooter && FFloatingFooter->Visible() && FFooterPanel)
        FFooterPanel->Invalidate();
}

void TProStringGrid::Resize()
{
    TBaseGrid::Resize();
    if (OnGridResize)
        OnGridResize(this);
    // A gradient stretches over the whole grid, so any change of size alters every part of it. An
    // end colour of clNone means there is no gradient to redraw.
    if (FBackGround && (FBackGround->Display() == bdGradientHorz || FBackGround->Display() == bdGradientVert) &&
        FBackGround->ColorTo() != clNone)
        Invalidate();
    UpdateScrollBarAlways(false);
    UpdateVScrollProportional();
    UpdateHScrollProportional();
    if (FControlList)
        CellControlsUpdate(false);
    if (ComponentState().Contains(csDesigning))
        Invalidate();
}

void TProStringGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The height is left alone during an update, and the test for a positive row height keeps the
    // remainder below from dividing by zero.
    if (FIntegralHeight && FUpdateCount == 0 && DefaultRowHeight() > 0) {
        // Room for a horizontal bar is counted only when the columns do not all fit.
        const int sb = (VisibleColCount() + FixedCols() < ColCount()) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
        const int b = FBorderStyle == bsSingle ? 2 : 0;
        // Cuts off the part of a row that does not fit. With rows of 20, a border of 2 and no bar,
        // 205 leaves a remainder of 203 % 20 = 3 and becomes 205 - 3 + 2 = 204. Passing 204 in
        // again gives 204, so repeated calls do not make the grid creep.
        AHeight = AHeight - ((AHeight - sb - b) % DefaultRowHeight()) + b;
    }
    TBaseGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TProStringGrid::SetBorderColor(TColor v)
{
    if (v == FBorderColor)
        return;
    FBorderColor = v;
    // Calls the base method directly, so that a pending FEditChange cannot swallow this repaint.
    // The frame lies outside the area it covers and is asked for separately.
    TBaseGrid::Invalidate();
    InvalidateFrame();
}

void TProStringGrid::SetDUZGradientFrom(TColor v)
{
    // A system colour is turned into fixed RGB at once, so a later change of the system colours
    // does not reach the gradient. The three setters below work the same way.
    FDUZGradientFrom = TColor(ColorToRGB(v));
    Invalidate();
}

void TProStringGrid::SetDUZGradientTo(TColor v)
{
    FDUZGradientTo = TColor(ColorToRGB(v));
    Invalidate();
}

void TProStringGrid::SetDUZGradientMirrorFrom(TColor v)
{
    FDUZGradientMirrorFrom = TColor(ColorToRGB(v));
    Invalidate();
}

void TProStringGrid::SetDUZGradientMirrorTo(TColor v)
{
    FDUZGradientMirrorTo = TColor(ColorToRGB(v));
    Invalidate();
}

void TProStringGrid::UpdateScrollBarAlways(bool HideUnneeded)
{
    // Fixed rows are added because VisibleRowCount leaves them out: 20 visible rows and 1 fixed
    // row fit a grid of 21.
    const bool rowsFit = VisibleRowCount() + FixedRows() >= RowCount();
    const bool colsFit = VisibleColCount() + FixedCols() >= ColCount();
    if (FScrollBarAlways != saNone) {
        // Each direction is judged alone. With saHorz, a vertical bar whose rows fit is hidden,
        // while a horizontal one whose columns fit stays in view, disabled.
        const bool vert = FScrollBarAlways == saVert || FScrollBarAlways == saBoth;
        const bool horz = FScrollBarAlways == saHorz || FScrollBarAlways == saBoth;
        // A bar whose content fits shows disabled (or not at all); one that scrolls is left alone.
        if (rowsFit)
            ForceScrollBar(true, vert, false);
        else
            ReleaseScrollBar(true);
        if (colsFit)
            ForceScrollBar(false, horz, false);
        else
            ReleaseScrollBar(false);
    } else if (HideUnneeded) {
        // Without bars that always show, only a caller that asks for it gets the unneeded ones
        // hidden; Resize and Loaded pass false and change nothing here.
        if (rowsFit)
            ForceScrollBar(true, false, false);
        if (colsFit)
            ForceScrollBar(false, false, false);
    }
}

// ---- Editing helpers -----------------------------------------------------------------------------

QString TProStringGrid::CellEditMask(int ACol, int ARow)
{
    QString v = FEditMask;
    // The grid's own mask is the default, and the handler may replace it for a single cell.
    if (OnGetEditMask)
        OnGetEditMask(this, ACol, ARow, v);
    return v;
}

TCustomForm *TProStringGrid::FindParentForm(TControl *AControl)
{
    // The search starts at the control itself, so a form finds itself, and a null control gives
    // null.
    for (TControl *c = AControl; c; c = c->Parent())
        if (auto *f = dynamic_cast<TCustomForm *>(c))
            return f;
    return nullptr;
}

void TProStringGrid::FormResize(TObject *Sender)
{
    if (ComponentState().Contains(csDesigning) || IsDestroying())
        return;
    auto *form = dynamic_cast<TCustomForm *>(Sender);
    if (form && FSizeWithForm) {
        // The grid grows by as much as the form did: a form going from 800 to 850 takes a grid of
        // 300 to 350.
        const int w = Width() + form->Width() - PrevSizeX;
        const int h = Height() + form->Height() - PrevSizeY;
        // When either size would drop to 0 or below, neither is applied and the old form size is
        // kept. A grid 50 wide whose form shrinks by 60 stays at 50, and is still 50 when the form
        // is back at its old width.
        if (w > 0 && h > 0) {
            SetWidth(w);
            SetHeight(h);
            PrevSizeX = form->Width();
            PrevSizeY = form->Height();
        }
    }
    // Called after the grid has its new size, so the form's own handler sees the finished layout.
    if (ResizeAssigned && FOnResize) {
        try {
            FOnResize(Sender);
        } catch (...) {
            // The form's own handler must not stop the grid from following.
        }
    }
    // A stretch column that names no column is left alone rather than raising on every resize.
    if (StretchColumnInRange())
        StretchColumnWidth(FColumnSize->StretchColumn());
}

void TProStringGrid::DateTimeChangeRelay(TDateTime ADateTime)
{
    if (OnDateTimeChange)
        OnDateTimeChange(this, Col(), Row(), ADateTime);
}

void TProStringGrid::DatePickerChangeRelay(bool TimeMode, TDateTime AValue)
{
    // The handler gets text in either case, so the mode decides whether the value is written as a
    // time or as a date.
    if (OnEditChange)
        OnEditChange(this, Col(), Row(), TimeMode ? TimeToStr(AValue) : DateToStr(AValue));
}

void TProStringGrid::DatePickerCloseUpRelay()
{
    // Row comes before column here and in the drop-down event, the reverse of OnEditChange and
    // OnDateTimeChange.
    if (OnDatePickerCloseUp)
        OnDatePickerCloseUp(this, Row(), Col());
    // The editor is closed after the event, so the handler still finds it open.
    if (FMouseActions->DirectDateClose())
        HideInplaceEdit();
}

void TProStringGrid::DatePickerDropDownRelay()
{
    // Styled before the event, so that what the handler sets on the calendar is not overwritten.
    StyleDateCalendar();
    if (OnDatePickerDropDown)
        OnDatePickerDropDown(this, Row(), Col());
}
