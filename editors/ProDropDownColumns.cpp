/*
 * Stores the column settings and row texts of a multi-column drop-down and works out column widths
 * and row heights from them. Columns and rows are items of two separate collections, linked only
 * by position: text n of a row belongs to column n. The free functions keep no state of their own.
 * The measuring ones fetch cell texts through callbacks and load the column's font into the canvas
 * before measuring, and that font stays selected when they return.
 */
#include "editors/ProDropDownColumns.h"

#include "framework/rtl/System.h"

#include <algorithm>

namespace ProMultiColumnDropDown
{

// ---- TDropDownColumn -------------------------------------------------------------------------

TDropDownColumn::TDropDownColumn(TCollection *Collection)
    : TCollectionItem(Collection), FFont(std::make_unique<TFont>())
{
}

// Leaves the collection while FFont still exists, since members are destroyed only after this body
// has run.
TDropDownColumn::~TDropDownColumn() { SetCollection(nullptr); }

void TDropDownColumn::Assign(TPersistent *Source)
{
    // The cast gives null for a null or foreign source, and the base class then handles it.
    auto *s = dynamic_cast<TDropDownColumn *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    FWidth = s->FWidth;
    FColor = s->FColor;
    FAlignment = s->FAlignment;
    FEllipsis = s->FEllipsis;
    // Copies the font's contents, so each column keeps its own TFont object.
    FFont->Assign(s->FFont.get());
    FColumnType = s->FColumnType;
    FHeader = s->FHeader;
    FWordwrap = s->FWordwrap;
    FAutoSize = s->FAutoSize;
}

TDropDownColumns::TDropDownColumns(TPersistent *AOwner)
    : TCollection(CollectionItemClass<TDropDownColumn>()), FMyOwner(AOwner)
{
}

// ---- TDropDownItem ---------------------------------------------------------------------------

TDropDownItem::TDropDownItem(TCollection *Collection)
    : TCollectionItem(Collection), FText(std::make_unique<TStringList>())
{
}

TDropDownItem::~TDropDownItem() { SetCollection(nullptr); }

// The texts are copied too: without them an assigned list (a picker's Items) would show empty rows.
void TDropDownItem::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TDropDownItem *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    FImageIndex = s->FImageIndex;
    FText->Assign(s->FText.get());
}

QString TDropDownItem::ColumnText(int Column) const
{
    return Column >= 0 && Column < FText->Count() ? FText->Strings(Column) : QString();
}

// The factory runs when an item is added, not during construction, so the cast to TDropDownItems
// is valid by then.
TDropDownItems::TDropDownItems(TPersistent *AOwner)
    : TCollection([](TCollection *c) -> TCollectionItem * { return static_cast<TDropDownItems *>(c)->CreateItem(); }),
      FMyOwner(AOwner)
{
}

TDropDownItem *TDropDownItems::CreateItem() { return new TDropDownItem(this); }

// Returns the first row whose text matches exactly, including case, or -1. Rows too short to have
// the column are skipped, so an empty Value does not match them although ColumnText returns an
// empty string there.
int TDropDownItems::IndexInColumn(int Column, const QString &Value) const
{
    if (Column < 0)
        return -1;
    for (int i = 0; i < Count(); ++i) {
        TStringList *t = Items(i)->Text();
        if (t->Count() > Column && t->Strings(Column) == Value)
            return i;
    }
    return -1;
}


// Row 0 is not measured. With ImageWidth 16 and a text 40 wide, an image cell needs 16 + 4 + 40 +
// 6 = 66.
int ColumnContentWidth(TCanvas *Canvas, TDropDownColumn *Column, int RowCount, int ImageWidth,
                       const std::function<QString(int Row)> &Text, const std::function<bool(int Row)> &HasImage)
{
    Canvas->Font()->Assign(Column->Font());
    int widest = 0;
    for (int r = 1; r < RowCount; ++r) {
        int w = 0;
        if (Column->ColumnType() == ctImage && HasImage(r))
            w += ImageWidth + 4;
        const QString text = Text(r);
        if (!text.isEmpty()) {
            TRect box(0, 0, 1000, 500);
            // DT_CALCRECT only resizes the box to fit the text; nothing is painted.
            Canvas->DrawText(text, box, DT_CALCRECT | DT_SINGLELINE);
            w += box.Width() + 6;
        }
        widest = std::max(widest, w);
    }
    return widest;
}

int WrappedRowHeight(TCanvas *Canvas, TDropDownColumns *Columns, int ColCount, bool HasImage, int ImageHeight,
                     const std::function<int(int Col)> &ColWidth, const std::function<QString(int Col)> &Text)
{
    int height = 24;
    for (int c = 0; c < Columns->Count() && c < ColCount; ++c) {
        TDropDownColumn *column = Columns->Items(c);
        if (!column->Wordwrap())
            continue;
        int need = column->ColumnType() == ctImage && HasImage ? ImageHeight + 6 : 0;
        const QString text = Text(c);
        if (!text.isEmpty()) {
            Canvas->Font()->Assign(column->Font());
            TRect box(0, 0, ColWidth(c), 500);
            Canvas->DrawText(text, box, DT_CALCRECT | DT_WORDBREAK);
            // Image and text compete for the height instead of adding up.
            need = std::max(need, box.Height() + 6);
        }
        height = std::max(height, need);
    }
    return height;
}

bool AnyWordwrap(TDropDownColumns *Columns)
{
    for (int c = 0; c < Columns->Count(); ++c)
        if (Columns->Items(c)->Wordwrap())
            return true;
    return false;
}

void FitColumnWidths(TDropDownColumns *Columns, int Count, int Available,
                     const std::function<void(int Col, int Width)> &SetWidth)
{
    // Starting at 1 avoids a division by zero when there are no columns or all widths are 0.
    int total = 1;
    for (int i = 0; i < Columns->Count(); ++i)
        total += Columns->Items(i)->Width();
    const double ratio = double(Available) / total;
    double carry = 0;
    for (int i = 0; i < Count && i < Columns->Count(); ++i) {
        const double exact = Columns->Items(i)->Width() * ratio;
        const int rounded = int(Round(exact));
        carry += exact - rounded;
        // Hands out pixels lost to rounding. Three exact widths of 10.4 become 10, 10 and 11:
        // carry reaches 1.2 at the third, which leaves 0.2.
        if (carry > 1.0) {
            SetWidth(i, rounded + 1);
            carry -= 1.0;
        } else {
            SetWidth(i, rounded);
        }
    }
}

} // namespace ProMultiColumnDropDown
