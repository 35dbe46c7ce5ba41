#include "editors/ProDropDownColumns.h"

namespace ProMultiColumnDropDown
{

// ---- TDropDownColumn -------------------------------------------------------------------------

TDropDownColumn::TDropDownColumn(TCollection *Collection)
    : TCollectionItem(Collection), FFont(std::make_unique<TFont>())
{
}

TDropDownColumn::~TDropDownColumn() { SetCollection(nullptr); }

void TDropDownColumn::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TDropDownColumn *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    FWidth = s->FWidth;
    FColor = s->FColor;
    FAlignment = s->FAlignment;
    FEllipsis = s->FEllipsis;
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

TDropDownItems::TDropDownItems(TPersistent *AOwner)
    : TCollection([](TCollection *c) -> TCollectionItem * { return static_cast<TDropDownItems *>(c)->CreateItem(); }),
      FMyOwner(AOwner)
{
}

TDropDownItem *TDropDownItems::CreateItem() { return new TDropDownItem(this); }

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

} // namespace ProMultiColumnDropDown
