#pragma once
// The columns and items of a multi-column list: each item holds one string per column and an
// image index; each column its width, look and caption. The list grid paints them and the
// multi-column picker keeps and edits them. Another unit that lists items the same way reuses
// these classes; its own item class comes in through TDropDownItems::CreateItem.
#include "framework/controls/Controls.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace ProMultiColumnDropDown
{

enum TColumnType { ctText, ctImage };

class TDropDownColumn : public TCollectionItem
{
public:
    explicit TDropDownColumn(TCollection *Collection);
    ~TDropDownColumn() override;
    // From another column: all nine settings, the font by value.
    void Assign(TPersistent *Source) override;

    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t v) { FWidth = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v) { FAlignment = v; }
    // Text that does not fit ends in an ellipsis.
    bool Ellipsis() const { return FEllipsis; }
    void SetEllipsis(bool v) { FEllipsis = v; }
    TFont *Font() const { return FFont.get(); }
    void SetFont(TFont *v) { FFont->Assign(v); }
    // An image column also shows each row's image.
    TColumnType ColumnType() const { return FColumnType; }
    void SetColumnType(TColumnType v) { FColumnType = v; }
    const QString &Header() const { return FHeader; }
    void SetHeader(const QString &v) { FHeader = v; }
    // Text wraps at word boundaries and the row grows to hold it.
    bool Wordwrap() const { return FWordwrap; }
    void SetWordwrap(bool v) { FWordwrap = v; }
    // Sized to the widest content each time the list is loaded.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v) { FAutoSize = v; }

private:
    bool FWordwrap = false;
    int32_t FWidth = 80;
    bool FAutoSize = false;
    QString FHeader;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = 0xFFFFFF;
    TColumnType FColumnType = ctText;
    std::unique_ptr<TFont> FFont;
    bool FEllipsis = false;
};

class TDropDownColumns : public TCollection
{
public:
    explicit TDropDownColumns(TPersistent *AOwner);
    TPersistent *GetOwner() const override { return FMyOwner; }
    TDropDownColumn *Add() { return static_cast<TDropDownColumn *>(TCollection::Add()); }
    TDropDownColumn *Insert(int Index) { return static_cast<TDropDownColumn *>(TCollection::Insert(Index)); }
    TDropDownColumn *Items(int Index) const { return static_cast<TDropDownColumn *>(TCollection::Items(Index)); }
    void SetItems(int Index, TDropDownColumn *Value) { TCollection::SetItems(Index, Value); }

private:
    TPersistent *FMyOwner;
};

class TDropDownItem : public TCollectionItem
{
public:
    explicit TDropDownItem(TCollection *Collection);
    ~TDropDownItem() override;
    // From another item: the image index and the texts.
    void Assign(TPersistent *Source) override;

    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t v) { FImageIndex = v; }
    // String k is the item's text in column k.
    TStringList *Text() const { return FText.get(); }
    void SetText(TStrings *v) { FText->Assign(v); }
    // The string of column Column; empty when the item has fewer strings.
    QString ColumnText(int Column) const;

private:
    int32_t FImageIndex = -1;
    std::unique_ptr<TStringList> FText;
};

class TDropDownItems : public TCollection
{
public:
    explicit TDropDownItems(TPersistent *AOwner);
    TPersistent *GetOwner() const override { return FMyOwner; }
    TDropDownItem *Add() { return static_cast<TDropDownItem *>(TCollection::Add()); }
    TDropDownItem *Insert(int Index) { return static_cast<TDropDownItem *>(TCollection::Insert(Index)); }
    TDropDownItem *Items(int Index) const { return static_cast<TDropDownItem *>(TCollection::Items(Index)); }
    void SetItems(int Index, TDropDownItem *Value) { TCollection::SetItems(Index, Value); }
    // The first item whose string number Column equals Value exactly (case-sensitive); -1 for none.
    int IndexInColumn(int Column, const QString &Value) const;

protected:
    // Makes one new item; it joins this collection by its constructor. Every Add, Insert and
    // Assign creates its items here.
    virtual TDropDownItem *CreateItem();

private:
    TPersistent *FMyOwner;
};

using TGetCellTextEvent = std::function<void(TObject *Sender, int Column, int Row, QString &Text)>;
using TDrawCellEvent = std::function<void(TObject *Sender, int Column, int Row, TCanvas *ACanvas, TRect ARect)>;
using TGetCellPropEvent =
    std::function<void(TObject *Sender, int Column, int Row, TFont *Font, TColor &AColor, TColor &AColorTo)>;

// What a list's content needs. Rows count from 1 (row 0 is the header); an image column shows
// an image in a row when HasImage(row).
// The widest row of a column: its image (ImageWidth + 4) beside its text on one line (+ 6).
int ColumnContentWidth(TCanvas *Canvas, TDropDownColumn *Column, int RowCount, int ImageWidth,
                       const std::function<QString(int Row)> &Text, const std::function<bool(int Row)> &HasImage);
// The height a row needs over its word-wrapped columns, at least 24: the image (ImageHeight + 6)
// or the text wrapped at the column's width (+ 6), whichever is taller.
int WrappedRowHeight(TCanvas *Canvas, TDropDownColumns *Columns, int ColCount, bool HasImage, int ImageHeight,
                     const std::function<int(int Col)> &ColWidth, const std::function<QString(int Col)> &Text);
bool AnyWordwrap(TDropDownColumns *Columns);
// Stretches the first Count columns to Available pixels in proportion to their widths (their
// total counted one wider); each rounding is carried on, so that together they fill the width.
void FitColumnWidths(TDropDownColumns *Columns, int Count, int Available,
                     const std::function<void(int Col, int Width)> &SetWidth);

// Makes the list grid as wide as its columns and the pop-up form as wide as the grid in its
// frame; the grid then fills the form again.
template <class Form, class Grid>
void FitFormToColumns(Form *AForm, Grid *AGrid, int BorderWidth)
{
    AGrid->SetAlign(alNone);
    AGrid->SetWidth(AGrid->TotalColumnWidth());
    AForm->SetWidth(AGrid->Width() + 2 * BorderWidth);
    AGrid->SetAlign(alClient);
}

} // namespace ProMultiColumnDropDown
