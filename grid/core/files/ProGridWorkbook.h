#pragma once
// One grid above a row of sheet tabs standing for several sheets: switching sheets keeps the
// leaving sheet's grid (the binary cell stream, cursor, scroll position, sizes and sort column) in
// its TGridSheet and brings the arriving sheet's back.
#include "framework/controls/Controls.h"
#include "framework/controls/Tabs.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"
#include "framework/rtl/Streams.h"
#include "grid/core/base/ProGridOptions.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TProStringGrid;
class TProGridWorkbook;

using TSheetChangeEvent = std::function<void(TObject *Sender, int NewSheet, bool &AllowChange)>;

// A sheet's name and, once it has been left, its saved grid.
class TGridSheet : public TCollectionItem
{
public:
    explicit TGridSheet(TCollection *Collection);
    ~TGridSheet() override;

    // Empty until the sheet is first left.
    TMemoryStream *Data() const { return &FData; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    const QString &Name() const { return FName; }
    void SetName(const QString &Value);
    int Col() const { return FCol; }
    void SetCol(int Value) { FCol = Value; }
    int Row() const { return FRow; }
    void SetRow(int Value) { FRow = Value; }
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int Value) { FLeftCol = Value; }
    int TopRow() const { return FTopRow; }
    void SetTopRow(int Value) { FTopRow = Value; }
    TIntList *ColWidths() const { return &FColWidths; }
    TIntList *RowHeights() const { return &FRowHeights; }
    int SortColumn() const { return FSortColumn; }
    void SetSortColumn(int Value) { FSortColumn = Value; }

private:
    // Held in the sheet itself: a sheet costs one allocation, not four. Handed out through
    // const accessors, as the sheet's own parts.
    mutable TMemoryStream FData;
    int FTag = 0;
    QString FName;
    int FCol = 0;
    int FRow = 0;
    int FLeftCol = 0;
    int FTopRow = 0;
    mutable TIntList FColWidths{-1, -1};
    mutable TIntList FRowHeights{-1, -1};
    int FSortColumn = -1;
};

class TGridSheetCollection : public TCollection
{
public:
    explicit TGridSheetCollection(TProGridWorkbook *AOwner);

    TGridSheet *Add() { return static_cast<TGridSheet *>(TCollection::Add()); }
    TGridSheet *Items(int Index) const { return static_cast<TGridSheet *>(TCollection::Items(Index)); }
    // Removes every sheet through the owner: the grid keeps the last sheet (as it shows it, when
    // it is the sheet shown), with no sheet active.
    void Clear();
    TPersistent *GetOwner() const override;

    // After every update of the collection.
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *Item) override;

private:
    TProGridWorkbook *FOwner;
};

// The look of the sheet tabs; every change is reported through OnChange.
class TTabLook : public TPersistent
{
public:
    TTabLook();
    ~TTabLook() override;
    void Assign(TPersistent *Source) override;

    bool DitherBackground() const { return FDitherBackground; }
    void SetDitherBackground(bool Value);
    TColor SelectColor() const { return FSelectColor; }
    void SetSelectColor(TColor Value);
    TColor UnSelectColor() const { return FUnSelectColor; }
    void SetUnSelectColor(TColor Value);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value);
    TFont *Font() const { return FFont.get(); }
    void SetFont(TFont *Value) { FFont->Assign(Value); }

    TNotifyEvent OnChange;

private:
    void Changed();
    bool FDitherBackground = true;
    TColor FSelectColor = clBtnFace;
    TColor FUnSelectColor = clWhite;
    TColor FBackgroundColor = clBtnFace;
    std::unique_ptr<TFont> FFont;
};

class TProGridWorkbook : public TCustomControl
{
public:
    explicit TProGridWorkbook(TComponent *AOwner);
    ~TProGridWorkbook() override;

    // Appends a sheet and shows it.
    void AddSheet(const QString &SheetName);
    // Ignored at or past the sheet count; a negative index raises the collection's index error.
    void InsertSheet(int Index, const QString &SheetName);
    // Ignored at or past the sheet count; a negative index raises the collection's index error.
    // Sheet 0 shows afterwards; the removed sheet's grid is not saved.
    void RemoveSheet(int Index);

    // -1 while no sheet shows. Indices outside the sheets are ignored; an error of the binary
    // stream of the arriving sheet passes to the caller and the grid shows the sheet that stays.
    int ActiveSheet() const { return FActiveSheet; }
    void SetActiveSheet(int Index);

    // Creates the window (and with it the grid) first when it does not exist yet.
    TProStringGrid *Grid();
    TTabSet *TabSet() const { return FTabSet; }
    TGridSheetCollection *Sheets() const { return FSheets.get(); }
    TTabLook *TabLook() const { return FTabLook.get(); }
    void SetTabLook(TTabLook *Value) { FTabLook->Assign(Value); }
    QString Version() const;
    void SetVersion(const QString &) {}
    // The grid is named after the control, with "Grid" appended.
    void SetName(const QString &NewName) override;
    void SetParent(TWinControl *AParent) override;
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    void AdjustClientRect(TRect &Rect) const override;
    // The children stored with a form: the child controls Root owns, and the grid when the
    // control made it itself.
    void GetChildren(const std::function<void(TComponent *)> &Proc, TComponent *Root) const;

    TSheetChangeEvent OnSheetChange;

protected:
    // The one-time window set-up: the grid, the tab set and their connections.
    virtual void CreateWnd();
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Paint() override;

private:
    friend class TGridSheet;
    friend class TGridSheetCollection;
    // RemoveSheet, showing sheet 0 afterwards only when ShowFirst is set.
    void RemoveSheetAt(int Index, bool ShowFirst);
    void ClearSheets();
    // Sheet Index and its tab go, the tab's going asking nobody; nothing is saved or shown.
    void FreeSheet(int Index);
    void SheetsChanged();
    void SyncTabs();
    void TabChange(int NewTab, bool &AllowChange);
    void ApplyTabLook();
    // Keeps the grid in Sheet as it is left: its cursor, scroll position and sort column always,
    // its image only when the grid no longer holds what the image holds.
    void SaveSheet(TGridSheet *Sheet);
    void ShowSheet(TGridSheet *Sheet);
    // Whether Sheet's image still is what the grid holds: the grid was loaded from it (or saved
    // into it) and nothing the image keeps has changed since.
    bool ImageStillShown(const TGridSheet *Sheet) const;
    // Loaded says the grid was loaded from the image rather than saved into it.
    void NoteImageShown(TGridSheet *Sheet, bool Loaded);
    void ForgetShownImage() { FImageShown = nullptr; }
    // Ends an open edit of the grid the way leaving the grid does, then closes the editor.
    void CloseEditor();
    void SelectSavedCell(const TGridSheet *Sheet);

    TTabSet *FTabSet = nullptr;
    TProStringGrid *FGrid = nullptr;
    int FActiveSheet = -1;
    bool FAutoCreated = false;
    bool FWinCreated = false;
    std::unique_ptr<TGridSheetCollection> FSheets;
    int FDefaultColCount = 0;
    int FDefaultRowCount = 0;
    int FDefaultRowHeight = 0;
    int FDefaultColWidth = 0;
    std::unique_ptr<TTabLook> FTabLook;
    int FBorderWidth = 1;
    bool FCtl3D = false;
    // Set while the control selects a tab itself, so the selection asks nobody again.
    bool FSelectingTab = false;
    // The sheet whose image the grid holds, and the grid's content stamp at that moment.
    const TGridSheet *FImageShown = nullptr;
    bool FImageLoaded = false;
    uint64_t FImageStamp = 0;
    int64_t FImageSize = 0;
};
