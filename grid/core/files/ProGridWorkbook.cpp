// The tabbed grid workbook: sheets, their tabs, and the switch that keeps each sheet's grid.
#include "grid/core/files/ProGridWorkbook.h"

#include "framework/grids/Grids.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/OnExit.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridSortFilter.h"

#include <algorithm>
#include <cstdint>

namespace {

// 3.3.1.0, one byte a part, highest first.
constexpr uint32_t kWorkbookVersion = 50528512;

// The blue-grey of the inner frame line.
constexpr TColor kFrameColor = TColor(RGB(127, 157, 185));

} // namespace

// ---- TGridSheet ---------------------------------------------------------------------------------

TGridSheet::TGridSheet(TCollection *Collection)
    : TCollectionItem(nullptr)
{
    // Joined only now that the fields exist: the collection's change handler may read them.
    SetCollection(Collection);
}

TGridSheet::~TGridSheet()
{
    // A sheet made later at the same address must not pass for this one.
    if (auto *c = dynamic_cast<TGridSheetCollection *>(Collection()))
        if (auto *book = dynamic_cast<TProGridWorkbook *>(c->GetOwner()); book && book->FImageShown == this)
            book->ForgetShownImage();
    // Leaves while the fields still exist, for the same reason.
    SetCollection(nullptr);
}

void TGridSheet::SetName(const QString &Value)
{
    FName = Value;
    Changed(false);
}

// ---- TGridSheetCollection -----------------------------------------------------------------------

TGridSheetCollection::TGridSheetCollection(TProGridWorkbook *AOwner)
    : TCollection(CollectionItemClass<TGridSheet>()), FOwner(AOwner)
{
}

TPersistent *TGridSheetCollection::GetOwner() const { return FOwner; }

void TGridSheetCollection::Clear() { FOwner->ClearSheets(); }

void TGridSheetCollection::Update(TCollectionItem *)
{
    if (OnChange)
        OnChange(this);
}

// ---- TTabLook -----------------------------------------------------------------------------------

TTabLook::TTabLook() : FFont(std::make_unique<TFont>())
{
    FFont->OnChange = [this](TObject *) { Changed(); };
}

TTabLook::~TTabLook() { FFont->OnChange = nullptr; }

void TTabLook::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TTabLook *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FDitherBackground = s->FDitherBackground;
    FSelectColor = s->FSelectColor;
    FUnSelectColor = s->FUnSelectColor;
    FBackgroundColor = s->FBackgroundColor;
    // One report for the whole copy, the font's included.
    FFont->OnChange = nullptr;
    FFont->Assign(s->FFont.get());
    FFont->OnChange = [this](TObject *) { Changed(); };
    Changed();
}

void TTabLook::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TTabLook::SetDitherBackground(bool Value)
{
    FDitherBackground = Value;
    Changed();
}

void TTabLook::SetSelectColor(TColor Value)
{
    FSelectColor = Value;
    Changed();
}

void TTabLook::SetUnSelectColor(TColor Value)
{
    FUnSelectColor = Value;
    Changed();
}

void TTabLook::SetBackgroundColor(TColor Value)
{
    FBackgroundColor = Value;
    Changed();
}

// ---- TProGridWorkbook: life cycle ---------------------------------------------------------------

TProGridWorkbook::TProGridWorkbook(TComponent *AOwner)
    : TCustomControl(AOwner), FSheets(std::make_unique<TGridSheetCollection>(this)),
      FTabLook(std::make_unique<TTabLook>())
{
    FSheets->OnChange = [this](TObject *) { SheetsChanged(); };
    for (const char *n : {"Sheet 1", "Sheet 2", "Sheet 3"})
        FSheets->Add()->SetName(QString::fromLatin1(n));
    SetBounds(Left(), Top(), 320, 150);
    SetTabStop(true);
}

TProGridWorkbook::~TProGridWorkbook()
{
    DetachBridge();
    FSheets->OnChange = nullptr;
    FSheets.reset();
    FTabLook.reset();
    if (FTabSet)
        FTabSet->OnChange = nullptr;
    if (FGrid && !FAutoCreated)
        delete FGrid;
    FGrid = nullptr;
    delete FTabSet;
    FTabSet = nullptr;
}

void TProGridWorkbook::SetParent(TWinControl *AParent)
{
    TCustomControl::SetParent(AParent);
    if (AParent && !FWinCreated && !IsDestroying())
        CreateWnd();
}

void TProGridWorkbook::CreateWnd()
{
    if (FWinCreated || IsDestroying())
        return;
    HandleNeeded();
    FWinCreated = true;

    // A grid or tab set loaded with the form is used as it is.
    for (int i = 0; i < ControlCount(); ++i) {
        if (!FGrid)
            if (auto *g = dynamic_cast<TProStringGrid *>(Controls(i))) {
                FGrid = g;
                FAutoCreated = true;
            }
        if (!FTabSet)
            FTabSet = dynamic_cast<TTabSet *>(Controls(i));
    }
    if (!FGrid) {
        FGrid = new TProStringGrid(this);
        FGrid->SetParent(this);
        FGrid->SetVisible(true);
        FGrid->SetBorderStyle(bsNone);
    }
    FreeNotification(FGrid);
    if (FTabSet)
        FreeNotification(FTabSet);
    if (!Name().isEmpty())
        FGrid->SetName(Name() + QStringLiteral("Grid"));

    FDefaultRowCount = FGrid->RowCount();
    FDefaultColCount = FGrid->ColCount();
    FDefaultRowHeight = FGrid->DefaultRowHeight();
    FDefaultColWidth = FGrid->DefaultColWidth();

    const bool tabsMadeHere = !FTabSet;
    if (tabsMadeHere) {
        FTabSet = new TTabSet(this);
        FTabSet->SetParent(this);
        FTabSet->SetAlign(alBottom);
        FTabSet->SetSoftTop(true);
        FreeNotification(FTabSet);
    }
    FGrid->SetAlign(alClient);
    FGrid->SetOptions(FGrid->Options() + goEditing);

    if (tabsMadeHere)
        for (int i = 0; i < FSheets->Count(); ++i)
            FTabSet->Tabs()->Add(FSheets->Items(i)->Name());
    if (FTabSet->Tabs()->Count() > 0)
        FTabSet->SetTabIndex(0);

    FTabSet->OnChange = [this](TObject *, int NewTab, bool &AllowChange) { TabChange(NewTab, AllowChange); };
    FTabLook->OnChange = [this](TObject *) { ApplyTabLook(); };
    ApplyTabLook();
}

void TProGridWorkbook::Notification(TComponent *AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FGrid)
        FGrid = nullptr;
    if (AComponent == FTabSet)
        FTabSet = nullptr;
}

TProStringGrid *TProGridWorkbook::Grid()
{
    if (!ComponentState().Contains(csLoading) && !FWinCreated)
        CreateWnd();
    return FGrid;
}

QString TProGridWorkbook::Version() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(kWorkbookVersion >> 24)
        .arg((kWorkbookVersion >> 16) & 0xFF)
        .arg((kWorkbookVersion >> 8) & 0xFF)
        .arg(kWorkbookVersion & 0xFF);
}

void TProGridWorkbook::SetName(const QString &NewName)
{
    TCustomControl::SetName(NewName);
    if (FGrid)
        FGrid->SetName(NewName + QStringLiteral("Grid"));
}

void TProGridWorkbook::GetChildren(const std::function<void(TComponent *)> &Proc, TComponent *Root) const
{
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Owner() == Root)
            Proc(Controls(i));
    if (FGrid && !FAutoCreated)
        Proc(FGrid);
}

// ---- Border ---------------------------------------------------------------------------------------

void TProGridWorkbook::SetBorderWidth(int Value)
{
    FBorderWidth = std::max(Value, 0);
    Realign();
    Invalidate();
}

void TProGridWorkbook::SetCtl3D(bool Value)
{
    FCtl3D = Value;
    Invalidate();
}

void TProGridWorkbook::AdjustClientRect(TRect &Rect) const
{
    // The window border's line, then the border width inside it.
    const int inset = 1 + FBorderWidth;
    InflateRect(Rect, -inset, -inset);
}

void TProGridWorkbook::Paint()
{
    TCanvas *c = Canvas();
    const int w = Width(), h = Height();
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clWindowFrame);
    c->Rectangle(0, 0, w, h);
    if (FBorderWidth != 0) {
        c->Pen()->SetColor(kFrameColor);
        c->Rectangle(1, 1, w - 1, h - 1);
        c->Pen()->SetColor(Parent() ? Parent()->Color() : Color());
        c->Rectangle(0, 0, w, h);
    }
    c->Brush()->SetStyle(bsSolid);
}

// ---- Sheets and tabs ------------------------------------------------------------------------------

void TProGridWorkbook::SheetsChanged()
{
    if (FWinCreated) {
        SyncTabs();
        return;
    }
    if (FActiveSheet == -1 && FSheets->Count() > 0)
        SetActiveSheet(FSheets->Count() - 1);
}

void TProGridWorkbook::SyncTabs()
{
    if (!FTabSet)
        return;
    TStrings *tabs = FTabSet->Tabs();
    while (tabs->Count() > FSheets->Count())
        tabs->Delete(tabs->Count() - 1);
    while (tabs->Count() < FSheets->Count())
        tabs->Add(QString());
    for (int i = 0; i < FSheets->Count(); ++i)
        if (tabs->Get(i) != FSheets->Items(i)->Name())
            tabs->Put(i, FSheets->Items(i)->Name());
}

void TProGridWorkbook::TabChange(int NewTab, bool &AllowChange)
{
    // The control's own selection of the tab of the sheet it shows asks nobody.
    if (FSelectingTab)
        return;
    if (OnSheetChange)
        OnSheetChange(this, NewTab, AllowChange);
    if (!AllowChange)
        return;
    // The tab set selects the tab itself once this returns.
    FSelectingTab = true;
    TOnExit done([this] { FSelectingTab = false; });
    SetActiveSheet(NewTab);
}

void TProGridWorkbook::ApplyTabLook()
{
    if (!FTabSet)
        return;
    FTabSet->SetSelectedColor(FTabLook->SelectColor());
    FTabSet->SetUnselectedColor(FTabLook->UnSelectColor());
    FTabSet->SetDitherBackground(FTabLook->DitherBackground());
    FTabSet->SetBackgroundColor(FTabLook->BackgroundColor());
    FTabSet->SetFont(FTabLook->Font());
}

void TProGridWorkbook::AddSheet(const QString &SheetName)
{
    // The tab comes with its name: one change of the tabs, not one for the sheet and one for its name.
    {
        FSheets->BeginUpdate();
        TOnExit endUpdate([this] { FSheets->EndUpdate(); });
        FSheets->Add()->SetName(SheetName);
    }
    SetActiveSheet(FSheets->Count() - 1);
}

void TProGridWorkbook::InsertSheet(int Index, const QString &SheetName)
{
    if (Index >= FSheets->Count())
        return;
    // Refused before anything changes: no sheet is left half inserted.
    if (Index < 0)
        ListIndexError(Index);
    if (FGrid && FActiveSheet >= 0 && FActiveSheet < FSheets->Count()) {
        CloseEditor();
        const bool saveFixed = FGrid->SaveFixedCells();
        TOnExit restore([&] { FGrid->SetSaveFixedCells(saveFixed); });
        SaveSheet(FSheets->Items(FActiveSheet));
    }
    FActiveSheet = -1;
    ForgetShownImage();
    {
        FSheets->BeginUpdate();
        TOnExit endUpdate([this] { FSheets->EndUpdate(); });
        TGridSheet *s = FSheets->Add();
        s->SetIndex(Index);
        s->SetName(SheetName);
    }
    SetActiveSheet(Index);
}

void TProGridWorkbook::RemoveSheet(int Index) { RemoveSheetAt(Index, true); }

void TProGridWorkbook::ClearSheets()
{
    // The grid keeps the last sheet, as after removing the sheets one by one. When it shows that
    // sheet already, the sheets before it go unseen and the grid is neither saved nor loaded, so
    // it keeps all it shows.
    if (FGrid && FSheets->Count() > 1 && FActiveSheet == FSheets->Count() - 1) {
        CloseEditor();
        while (FSheets->Count() > 1) {
            --FActiveSheet;
            FreeSheet(0);
        }
    }
    // The sheets go one by one; only the last is shown on its way out (a no-op when it is shown
    // already), the others are never loaded.
    while (FSheets->Count() > 0)
        RemoveSheetAt(0, FSheets->Count() == 2);
}

void TProGridWorkbook::FreeSheet(int Index)
{
    if (FTabSet && Index < FTabSet->Tabs()->Count()) {
        FSelectingTab = true;
        TOnExit done([this] { FSelectingTab = false; });
        FTabSet->Tabs()->Delete(Index);
    }
    delete FSheets->Items(Index);
}

void TProGridWorkbook::RemoveSheetAt(int Index, bool ShowFirst)
{
    if (Index >= FSheets->Count())
        return;
    if (Index < 0)
        ListIndexError(Index);
    // The sheet shown is saved as a switch saves it. The sheet that goes is loaded only when it
    // is the last one, which the grid keeps; any other would be freed unseen.
    if (FSheets->Count() == 1) {
        SetActiveSheet(Index);
    } else if (FGrid && Index != FActiveSheet && FActiveSheet >= 0 && FActiveSheet < FSheets->Count()) {
        CloseEditor();
        const bool saveFixed = FGrid->SaveFixedCells();
        TOnExit restore([&] { FGrid->SetSaveFixedCells(saveFixed); });
        SaveSheet(FSheets->Items(FActiveSheet));
    }
    FreeSheet(Index);
    FActiveSheet = -1;
    if (ShowFirst)
        SetActiveSheet(0);
}

// ---- The switch -----------------------------------------------------------------------------------

bool TProGridWorkbook::ImageStillShown(const TGridSheet *Sheet) const
{
    // The image is open to anyone through the sheet: one written since is saved over again.
    if (Sheet != FImageShown || FGrid->ContentStamp() != FImageStamp || Sheet->Data()->Size() == 0 ||
        Sheet->Data()->Size() != FImageSize)
        return false;
    // Texts the image takes as the grid shows them may differ from the stored ones.
    if (FGrid->OnGetDisplText || FGrid->OnGetDisplWideText || FGrid->URLShowInText())
        return false;
    // A cell graphic (and what it holds) changes unseen by the stamp: such a grid is saved again.
    bool graphic = false;
    const TGridCoord extent = FGrid->StoredCellExtent();
    FGrid->VisitStoredObjects(0, 0, extent.X - 1, extent.Y - 1, [&graphic](int, int, TObject *Object) {
        if (auto *props = dynamic_cast<TCellProperties *>(Object); props && props->GraphicObject())
            graphic = true;
    });
    return !graphic;
}

void TProGridWorkbook::NoteImageShown(TGridSheet *Sheet, bool Loaded)
{
    FImageShown = Sheet;
    FImageLoaded = Loaded;
    FImageStamp = FGrid->ContentStamp();
    FImageSize = Sheet->Data()->Size();
}

void TProGridWorkbook::SaveSheet(TGridSheet *Sheet)
{
    if (!ImageStillShown(Sheet)) {
        Sheet->Data()->Clear();
        FGrid->SetSaveFixedCells(true);
        FGrid->ExpandAll();
        FGrid->SaveToBinStream(Sheet->Data());
        TProStringGrid *g = FGrid;
        Sheet->RowHeights()->Refill(g->RowCount(), [g](auto Put) {
            for (int r = 0; r < g->RowCount(); ++r)
                Put(g->RowHeights(r));
        });
        Sheet->ColWidths()->Refill(g->ColCount(), [g](auto Put) {
            for (int c = 0; c < g->ColCount(); ++c)
                Put(g->ColWidths(c));
        });
        NoteImageShown(Sheet, false);
    }
    Sheet->SetRow(FGrid->Row());
    Sheet->SetCol(FGrid->Col());
    Sheet->SetTopRow(FGrid->TopRow());
    Sheet->SetLeftCol(FGrid->LeftCol());
    Sheet->SetSortColumn(FGrid->SortSettings()->Column());
}

void TProGridWorkbook::SelectSavedCell(const TGridSheet *Sheet)
{
    const int c = Sheet->Col(), r = Sheet->Row();
    if (c >= FGrid->FixedCols() && c < FGrid->ColCount() && r >= FGrid->FixedRows() && r < FGrid->RowCount())
        FGrid->SetSelection(TGridRect{c, r, c, r});
}

void TProGridWorkbook::ShowSheet(TGridSheet *Sheet)
{
    // A grid loaded from this very image and unchanged since (a sheet shown again after the
    // sheets around it went) only takes its cursor and scroll position back.
    const bool held = FImageLoaded && ImageStillShown(Sheet);
    ForgetShownImage();
    // Counts, sizes and the scroll position settle once, at the end.
    const TGridLayout layout(*FGrid);
    if (Sheet->Data()->Size() > 0) {
        if (!held) {
            Sheet->Data()->SetPosition(0);
            FGrid->LoadFromBinStream(Sheet->Data());
        }
        SelectSavedCell(Sheet);
        FGrid->SetTopRow(Sheet->TopRow());
        FGrid->SetLeftCol(Sheet->LeftCol());
        const int cols = std::min(Sheet->ColWidths()->Count(), FGrid->ColCount());
        for (int c = 0; c < cols; ++c)
            FGrid->SetColWidths(c, Sheet->ColWidths()->GetInteger(c));
        const int rows = std::min(Sheet->RowHeights()->Count(), FGrid->RowCount());
        for (int r = 0; r < rows; ++r)
            FGrid->SetRowHeights(r, Sheet->RowHeights()->GetInteger(r));
        FGrid->SortSettings()->SetColumn(Sheet->SortColumn());
        NoteImageShown(Sheet, true);
        return;
    }
    // Never shown: an empty grid of the size the grid had when the window was made.
    FGrid->Clear();
    FGrid->SetColCount(FDefaultColCount);
    FGrid->SetRowCount(FDefaultRowCount);
    SelectSavedCell(Sheet);
    FGrid->SetTopRow(FGrid->FixedRows());
    FGrid->SetLeftCol(FGrid->FixedCols());
    FGrid->SetDefaultRowHeight(FDefaultRowHeight);
    FGrid->SetDefaultColWidth(FDefaultColWidth);
}

// An edit open as the shown sheet goes ends as when the focus leaves the grid: the sheet's
// validation and undo record see the text before it goes in.
void TProGridWorkbook::CloseEditor()
{
    FGrid->ValidateOpenEdit();
    FGrid->HideEditor();
}

void TProGridWorkbook::SetActiveSheet(int Index)
{
    if (!FGrid || Index == FActiveSheet || Index < 0 || Index >= FSheets->Count())
        return;
    CloseEditor();
    const bool saveFixed = FGrid->SaveFixedCells();
    {
        TOnExit restore([&] {
            if (FGrid)
                FGrid->SetSaveFixedCells(saveFixed);
        });
        const int leaving = FActiveSheet >= 0 && FActiveSheet < FSheets->Count() ? FActiveSheet : -1;
        if (leaving >= 0)
            SaveSheet(FSheets->Items(leaving));
        try {
            ShowSheet(FSheets->Items(Index));
        } catch (...) {
            // The grid goes back to the sheet that stays active, so that its next save does not
            // put a half-loaded grid in that sheet's place.
            try {
                if (leaving >= 0)
                    ShowSheet(FSheets->Items(leaving));
            } catch (...) {
                FActiveSheet = -1;
            }
            throw;
        }
    }
    FActiveSheet = Index;
    if (FTabSet && !FSelectingTab && Index < FTabSet->Tabs()->Count() && FTabSet->TabIndex() != Index) {
        FSelectingTab = true;
        TOnExit done([this] { FSelectingTab = false; });
        FTabSet->SetTabIndex(Index);
    }
}
