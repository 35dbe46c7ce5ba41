#pragma once
// A picker's own item collection: items of one class, every change reported through OnChange.
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"

template <class TItem>
class TPickerItems : public TOwnedCollection
{
public:
    explicit TPickerItems(TPersistent *AOwner) : TOwnedCollection(AOwner, CollectionItemClass<TItem>()) {}
    TItem *Add() { return static_cast<TItem *>(TCollection::Add()); }
    TItem *Insert(int Index) { return static_cast<TItem *>(TCollection::Insert(Index)); }
    TItem *Items(int Index) const { return static_cast<TItem *>(TCollection::Items(Index)); }

    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *) override
    {
        if (OnChange)
            OnChange(this);
    }
};
