#pragma once
// Pointer lists, object lists and collections.
#include "framework/rtl/Classes.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = std::function<int(void *Item1, void *Item2)>;

// The slots of a pointer list. A sheet's row lists are indexed by row and mostly empty: the slots
// are kept in blocks of 64, and a block is allocated only where an item is put, so a list sized to
// a far row costs a pointer per 64 slots, and a walk passes an empty block without reading it. A
// block may be allocated and hold no item; the slots past the size are always empty. The first
// block of a short list (a row of a few cells) holds only what the list reaches, doubling as it
// grows.
class TListSlots
{
public:
    static constexpr size_t Block = 64;

    TListSlots() = default;
    TListSlots(const TListSlots &) = delete;
    TListSlots &operator=(const TListSlots &) = delete;
    ~TListSlots() { resize(0); }

    size_t size() const { return size_; }
    size_t capacity() const { return std::max(size_, blocks_.capacity() * Block); }
    bool empty() const { return size_ == 0; }
    void *operator[](size_t i) const
    {
        void *const *b = blocks_[i / Block];
        return b ? b[i % Block] : nullptr;
    }
    void *back() const { return (*this)[size_ - 1]; }

    void set(size_t i, void *Item)
    {
        if (void **b = blocks_[i / Block])
            b[i % Block] = Item;
        else if (Item)
            allocate(i / Block)[i % Block] = Item;
    }
    void push_back(void *Item);
    void insert(size_t i, void *Item);
    void erase(size_t i);
    // k empty slots at i; the k slots from i taken out (their items are the caller's).
    void insertEmpty(size_t i, size_t k);
    void eraseRange(size_t i, size_t k);
    void pop_back() { resize(size_ - 1); }
    // New slots are empty.
    void resize(size_t n);
    void reserve(size_t n)
    {
        if (n > capacity())
            blocks_.reserve((n + Block - 1) / Block);
    }
    void shrink_to_fit() { blocks_.reserve(blocks_.size()); }
    // Drops the empty slots; reorders by Less, keeping equal items in order.
    void pack();
    template <class Less> void stable_sort(Less &&L)
    {
        std::vector<void *> all(size_);
        for (size_t i = 0; i < size_; ++i)
            all[i] = (*this)[i];
        std::stable_sort(all.begin(), all.end(), std::forward<Less>(L));
        for (size_t i = 0; i < size_; ++i)
            set(i, all[i]);
    }

    // The first slot at or after From and before Before holding an item, Before when none; the
    // last at or before From, -1 when none.
    size_t nextAssigned(size_t From, size_t Before) const;
    ptrdiff_t prevAssigned(ptrdiff_t From) const;
    // The first slot holding Item (an empty one for nil), -1 when none.
    ptrdiff_t indexOf(void *Item) const;

private:
    size_t capacityOf(size_t b) const { return b ? Block : first_; }
    void **allocate(size_t b);
    void release(size_t b);
    // The first block, when there, holds at least the first n slots.
    void fitFirst(size_t n);
    // The slots From .. End - 1 moved By places (the slots they land on are empty but for them,
    // the slots they leave are emptied).
    void shift(size_t From, size_t End, ptrdiff_t By);

    // The blocks by number, nil where none is allocated. A list of one block, as most are, keeps
    // it in place, so it costs one allocation.
    class TBlocks
    {
    public:
        TBlocks() = default;
        TBlocks(const TBlocks &) = delete;
        TBlocks &operator=(const TBlocks &) = delete;
        ~TBlocks()
        {
            if (data_ != &one_)
                std::free(data_);
        }
        void **&operator[](size_t b) { return data_[b]; }
        void *const *operator[](size_t b) const { return data_[b]; }
        size_t size() const { return size_; }
        size_t capacity() const { return capacity_; }
        bool empty() const { return size_ == 0; }
        // New entries are nil.
        void resize(size_t n);
        void insert(size_t At, size_t n);
        void erase(size_t At, size_t n);
        // Exactly n entries of room (never fewer than the size).
        void reserve(size_t n);

    private:
        void ***data_ = &one_;
        void **one_ = nullptr;
        size_t size_ = 0, capacity_ = 1;
    };
    TBlocks blocks_;
    size_t size_ = 0;
    // The slots the first block holds.
    size_t first_ = Block;
};

// A list of untyped pointers. Index errors raise EListError "List index out of bounds (%d)".
class TList : public TObject
{
public:
    ~TList() override;

    int Add(void *Item);
    void Insert(int Index, void *Item);
    void Delete(int Index);
    // Count empty slots at Index; Count slots from Index deleted, their items told of last first.
    void InsertEmpty(int Index, int Count);
    void DeleteRange(int Index, int Count);
    // Deletes the first occurrence; returns its former index or -1.
    int Remove(void *Item);
    // Takes the item out without the lnDeleted notification.
    void *Extract(void *Item);
    int IndexOf(void *Item) const;
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    // Stable: items that compare equal keep their order.
    void Sort(const TListSortCompare &Compare);
    virtual void Clear();
    // Drops the nil entries.
    void Pack();
    void *First() const { return Get(0); }
    void *Last() const { return Get(Count() - 1); }
    TList *Expand() { return this; }

    int Count() const { return static_cast<int>(items_.size()); }
    void SetCount(int NewCount);
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    void SetCapacity(int NewCapacity);
    void *Items(int Index) const { return Get(Index); }
    void SetItems(int Index, void *Item);
    // The first index at or after From and before Before holding an item (Before, at most
    // Count(), when none), and the last at or before From (-1 when none): a sparse list, such as
    // a sheet's rows, skips its empty stretches a block at a time.
    int NextAssigned(int From, int Before = std::numeric_limits<int>::max()) const;
    int PrevAssigned(int From) const;

    [[noreturn]] static void Error(const QString &Msg, intptr_t Data);

protected:
    // Inline: the workbook engine reads its record lists through here for every cell.
    void *Get(int Index) const
    {
        if (static_cast<size_t>(static_cast<unsigned>(Index)) >= items_.size())
            checkIndex(Index);
        return items_[static_cast<size_t>(Index)];
    }
    // Told of every item that enters or leaves the list.
    virtual void Notify(void *Ptr, TListNotification Action) {}
    // The items themselves, for a subclass whose items own nothing and that fills many at once.
    TListSlots &Storage() { return items_; }

private:
    void checkIndex(int Index) const;
    TListSlots items_;
};

// A list of objects that, with OwnsObjects (the default), frees what it deletes or clears.
class TObjectList : public TList
{
public:
    explicit TObjectList(bool AOwnsObjects = true) : ownsObjects_(AOwnsObjects) {}
    ~TObjectList() override { Clear(); }

    int Add(TObject *AObject) { return TList::Add(AObject); }
    void Insert(int Index, TObject *AObject) { TList::Insert(Index, AObject); }
    int Remove(TObject *AObject) { return TList::Remove(AObject); }
    TObject *Extract(TObject *Item) { return static_cast<TObject *>(TList::Extract(Item)); }
    int IndexOf(TObject *AObject) const { return TList::IndexOf(AObject); }
    TObject *Items(int Index) const { return static_cast<TObject *>(Get(Index)); }
    void SetItems(int Index, TObject *AObject) { TList::SetItems(Index, AObject); }
    TObject *First() const { return static_cast<TObject *>(TList::First()); }
    TObject *Last() const { return static_cast<TObject *>(TList::Last()); }
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool v) { ownsObjects_ = v; }

protected:
    void Notify(void *Ptr, TListNotification Action) override;

private:
    bool ownsObjects_;
};

class TCollection;
class TCollectionItem;

// Makes an item of the collection's item class; the new item adds itself to the collection.
using TCollectionItemClass = std::function<TCollectionItem *(TCollection *)>;

template <typename T>
TCollectionItemClass CollectionItemClass()
{
    return [](TCollection *c) -> TCollectionItem * { return new T(c); };
}

class TCollectionItem : public TPersistent
{
public:
    explicit TCollectionItem(TCollection *Collection);
    ~TCollectionItem() override;

    TCollection *Collection() const { return collection_; }
    void SetCollection(TCollection *Value);
    int Index() const;
    virtual void SetIndex(int Value);
    int ID() const { return id_; }
    virtual QString DisplayName() const;
    TPersistent *GetOwner() const override;

protected:
    // Reports a change of this item (or of all items) to the collection.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection *collection_ = nullptr;
    int id_ = 0;
};

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// An owning, ordered list of items of one class.
class TCollection : public TPersistent
{
public:
    explicit TCollection(TCollectionItemClass ItemClass);
    ~TCollection() override;

    TCollectionItem *Add();
    TCollectionItem *Insert(int Index);
    void Delete(int Index);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem *Items(int Index) const;
    // Copies Value into the item at Index.
    void SetItems(int Index, TCollectionItem *Value);
    TCollectionItem *FindItemID(int ID) const;
    const TCollectionItemClass &ItemClass() const { return itemClass_; }

    // Item by item: clears, then adds one item per source item and assigns it.
    void Assign(TPersistent *Source) override;

    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    TPersistent *Owner() const { return GetOwner(); }

protected:
    // Called after changes while not updating; Item is nil when every item may have changed.
    virtual void Update(TCollectionItem *Item) {}
    virtual void Notify(TCollectionItem *Item, TCollectionNotification Action) {}
    void Changed();

private:
    friend class TCollectionItem;
    void insertItem(TCollectionItem *Item);
    void removeItem(TCollectionItem *Item);

    TCollectionItemClass itemClass_;
    std::vector<TCollectionItem *> items_;
    int updateCount_ = 0;
    int nextId_ = 0;
};

// A collection with an owner (for example the control that shows it).
class TOwnedCollection : public TCollection
{
public:
    TOwnedCollection(TPersistent *AOwner, TCollectionItemClass ItemClass)
        : TCollection(std::move(ItemClass)), owner_(AOwner) {}
    TPersistent *GetOwner() const override { return owner_; }

private:
    TPersistent *owner_;
};
