#pragma once
// A picker's own item collection: items of one class, every change reported through OnChange.
// An item joins the collection before its own fields exist: the change it reports then waits
// until it is whole.
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"

template <class TItem>
class TPickerItems : public TOwnedCollection
{
public:
    explicit TPickerItems(TPersistent *AOwner) : TOwnedCollection(AOwner, &TPickerItems::createItem) {}
    TItem *Add() { return static_cast<TItem *>(TCollection::Add()); }
    TItem *Insert(int Index) { return static_cast<TItem *>(TCollection::Insert(Index)); }
    TItem *Items(int Index) const { return static_cast<TItem *>(TCollection::Items(Index)); }

    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *) override
    {
        if (FCreating == 0 && OnChange)
            OnChange(this);
    }

private:
    static TCollectionItem *createItem(TCollection *Collection)
    {
        auto *items = static_cast<TPickerItems *>(Collection);
        ++items->FCreating;
        TItem *item = nullptr;
        try {
            item = new TItem(Collection);
        } catch (...) {
            --items->FCreating;
            throw;
        }
        --items->FCreating;
        items->Update(item);
        return item;
    }

    int FCreating = 0;
};
