#include "framework/rtl/Lists.h"
#include <algorithm>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------------------
// TListSlots

void TListSlots::regrow(size_t Capacity)
{
    // calloc: a large block comes straight from the system, zero, and costs no writes; only the
    // blocks that may hold items are copied into it.
    auto *fresh = static_cast<void **>(Capacity ? std::calloc(Capacity, sizeof(void *)) : nullptr);
    if (Capacity && !fresh)
        throw std::bad_alloc();
    for (size_t b = nextMarked(0); b * Block < size_; b = nextMarked(b + 1))
        std::memcpy(fresh + b * Block, slots_ + b * Block, (std::min(size_, (b + 1) * Block) - b * Block) * sizeof(void *));
    std::free(slots_);
    slots_ = fresh;
    capacity_ = Capacity;
    used_.resize((Capacity + Block * 64 - 1) / (Block * 64), 0);
}

void TListSlots::reserve(size_t n)
{
    if (n > capacity_)
        regrow(n);
}

void TListSlots::shrink_to_fit()
{
    if (capacity_ > size_)
        regrow(size_);
}

void TListSlots::push_back(void *Item)
{
    if (size_ == capacity_)
        regrow(std::max<size_t>(2 * capacity_, 4));
    set(size_++, Item);
}

void TListSlots::insert(size_t i, void *Item)
{
    insertEmpty(i, 1);
    set(i, Item);
}

void TListSlots::erase(size_t i) { eraseRange(i, 1); }

void TListSlots::moveMarks(size_t Keep, size_t From, size_t To)
{
    // Blocks below Keep keep their bits (the one holding Keep too, for its slots below it); every
    // block with slots from From on marks the blocks its slots land in.
    moved_.assign(used_.size(), 0);
    const size_t kb = Keep / Block;
    for (size_t w = 0; w <= kb / 64 && w < used_.size(); ++w)
        moved_[w] = w < kb / 64 ? used_[w] : used_[w] & (~uint64_t(0) >> (63 - kb % 64));
    for (size_t b = nextMarked(From / Block); b * Block < size_; b = nextMarked(b + 1)) {
        const size_t lo = std::max(b * Block, From), hi = std::min(size_, (b + 1) * Block);
        if (lo >= hi)
            continue;
        for (size_t t = (lo - From + To) / Block; t <= (hi - 1 - From + To) / Block; ++t)
            moved_[t / 64] |= uint64_t(1) << (t % 64);
    }
    used_.swap(moved_);
}

void TListSlots::insertEmpty(size_t i, size_t k)
{
    if (!k)
        return;
    if (size_ + k > capacity_)
        regrow(std::max(2 * capacity_, size_ + k));
    // Block by block from the end, only the blocks that may hold items: each moves up k slots and
    // leaves empty what the next block down does not move into.
    for (ptrdiff_t b = size_ > i ? prevMarked(ptrdiff_t((size_ - 1) / Block)) : -1; b >= 0 && size_t(b + 1) * Block > i;
         b = prevMarked(b - 1)) {
        const size_t lo = std::max(size_t(b) * Block, i), hi = std::min(size_, size_t(b + 1) * Block);
        std::memmove(slots_ + lo + k, slots_ + lo, (hi - lo) * sizeof(void *));
        std::memset(slots_ + lo, 0, (std::min(hi, lo + k) - lo) * sizeof(void *));
    }
    moveMarks(i, i, i + k);
    size_ += k;
}

void TListSlots::eraseRange(size_t i, size_t k)
{
    if (!k)
        return;
    // The slots taken out are emptied first; then block by block from the front, only the blocks
    // that may hold items, each moves down k slots and leaves empty what the next block up does not
    // move into.
    for (size_t b = nextMarked(i / Block); b * Block < i + k; b = nextMarked(b + 1)) {
        const size_t lo = std::max(b * Block, i), hi = std::min(i + k, (b + 1) * Block);
        std::memset(slots_ + lo, 0, (hi - lo) * sizeof(void *));
    }
    for (size_t b = nextMarked((i + k) / Block); b * Block < size_; b = nextMarked(b + 1)) {
        const size_t lo = std::max(b * Block, i + k), hi = std::min(size_, (b + 1) * Block);
        std::memmove(slots_ + lo - k, slots_ + lo, (hi - lo) * sizeof(void *));
        const size_t clear = std::max(lo, hi - std::min(hi - lo, k));
        std::memset(slots_ + clear, 0, (hi - clear) * sizeof(void *));
    }
    moveMarks(i, i + k, i);
    size_ -= k;
}

void TListSlots::resize(size_t n)
{
    if (n > capacity_)
        regrow(n);
    // What is cut off is emptied, in the blocks that may hold items.
    for (size_t b = nextMarked(n / Block); n < size_ && b * Block < size_; b = nextMarked(b + 1)) {
        const size_t from = std::max(n, b * Block), to = std::min(size_, (b + 1) * Block);
        std::memset(slots_ + from, 0, (to - from) * sizeof(void *));
        if (from == b * Block)
            used_[b / 64] &= ~(uint64_t(1) << (b % 64));
    }
    size_ = n;
}

void TListSlots::pack()
{
    size_t kept = 0;
    for (size_t i = nextAssigned(0, size_); i < size_; i = nextAssigned(i + 1, size_)) {
        void *p = slots_[i];
        slots_[i] = nullptr;
        slots_[kept] = p;
        mark(kept++);
    }
    size_ = kept;
}

void TListSlots::markAll()
{
    for (size_t b = 0; b * Block < size_; ++b)
        used_[b / 64] |= uint64_t(1) << (b % 64);
}

size_t TListSlots::nextMarked(size_t b) const
{
    size_t w = b / 64;
    if (w >= used_.size())
        return used_.size() * 64;
    uint64_t bits = used_[w] & (~uint64_t(0) << (b % 64));
    while (!bits) {
        if (++w == used_.size())
            return used_.size() * 64;
        bits = used_[w];
    }
    return w * 64 + size_t(__builtin_ctzll(bits));
}

ptrdiff_t TListSlots::prevMarked(ptrdiff_t b) const
{
    if (b < 0)
        return -1;
    ptrdiff_t w = b / 64;
    uint64_t bits = used_[size_t(w)] & (~uint64_t(0) >> (63 - b % 64));
    while (!bits) {
        if (--w < 0)
            return -1;
        bits = used_[size_t(w)];
    }
    return w * 64 + 63 - __builtin_clzll(bits);
}

size_t TListSlots::nextAssigned(size_t From, size_t Before) const
{
    const size_t n = std::min(size_, Before);
    size_t i = From;
    while (i < n) {
        const size_t b = nextMarked(i / Block);
        i = std::max(i, b * Block);
        const size_t end = std::min(n, (b + 1) * Block);
        const bool whole = i == b * Block && end == (b + 1) * Block;
        for (; i < end; ++i)
            if (slots_[i])
                return i;
        if (whole)
            used_[b / 64] &= ~(uint64_t(1) << (b % 64));
    }
    return n;
}

ptrdiff_t TListSlots::prevAssigned(ptrdiff_t From) const
{
    ptrdiff_t i = std::min(From, ptrdiff_t(size_) - 1);
    while (i >= 0) {
        const ptrdiff_t b = prevMarked(i / ptrdiff_t(Block));
        if (b < 0)
            return -1;
        i = std::min(i, (b + 1) * ptrdiff_t(Block) - 1);
        const ptrdiff_t start = b * ptrdiff_t(Block);
        const bool whole = i == start + ptrdiff_t(Block) - 1;
        for (; i >= start; --i)
            if (slots_[i])
                return i;
        if (whole)
            used_[size_t(b) / 64] &= ~(uint64_t(1) << (size_t(b) % 64));
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TList

// Derived lists clear themselves first; what is left needs no notification.
TList::~TList() = default;

void TList::Error(const QString &Msg, intptr_t Data)
{
    throw EListError(QString(Msg).replace(QLatin1String("%d"), QString::number(Data)));
}

void TList::checkIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
}

int TList::Add(void *Item)
{
    items_.push_back(Item);
    if (Item)
        Notify(Item, lnAdded);
    return Count() - 1;
}

void TList::Insert(int Index, void *Item)
{
    if (Index < 0 || Index > Count())
        ListIndexError(Index);
    items_.insert(size_t(Index), Item);
    if (Item)
        Notify(Item, lnAdded);
}

void TList::Delete(int Index)
{
    checkIndex(Index);
    void *p = items_[static_cast<size_t>(Index)];
    items_.erase(size_t(Index));
    if (p)
        Notify(p, lnDeleted);
}

void TList::InsertEmpty(int Index, int Count)
{
    if (Index < 0 || Index > this->Count())
        ListIndexError(Index);
    if (Count < 0)
        Error(QStringLiteral("List count out of bounds (%d)"), Count);
    items_.insertEmpty(size_t(Index), size_t(Count));
}

void TList::DeleteRange(int Index, int Count)
{
    if (Count <= 0)
        return;
    checkIndex(Index);
    if (int64_t(Index) + Count > this->Count())
        ListIndexError(int(std::min<int64_t>(int64_t(Index) + Count - 1, std::numeric_limits<int>::max())));
    // The slots go at once; each item is told of as Delete would, last first.
    std::vector<void *> gone;
    for (int i = PrevAssigned(Index + Count - 1); i >= Index; i = PrevAssigned(i - 1))
        gone.push_back(items_[size_t(i)]);
    items_.eraseRange(size_t(Index), size_t(Count));
    for (void *p : gone)
        Notify(p, lnDeleted);
}

int TList::Remove(void *Item)
{
    const int i = IndexOf(Item);
    if (i >= 0)
        Delete(i);
    return i;
}

void *TList::Extract(void *Item)
{
    const int i = IndexOf(Item);
    if (i < 0)
        return nullptr;
    items_.erase(size_t(i));
    // Like every other change, only a real item is told about (a list may hold nil slots).
    if (Item)
        Notify(Item, lnExtracted);
    return Item;
}

int TList::IndexOf(void *Item) const
{
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int Index1, int Index2)
{
    checkIndex(Index1);
    checkIndex(Index2);
    void *p = items_[size_t(Index1)];
    items_.set(size_t(Index1), items_[size_t(Index2)]);
    items_.set(size_t(Index2), p);
}

void TList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    checkIndex(CurIndex);
    checkIndex(NewIndex);
    void *p = items_[static_cast<size_t>(CurIndex)];
    items_.erase(size_t(CurIndex));
    items_.insert(size_t(NewIndex), p);
}

void TList::Sort(const TListSortCompare &Compare)
{
    items_.stable_sort([&](void *a, void *b) { return Compare(a, b) < 0; });
}

int TList::NextAssigned(int From, int Before) const
{
    const int n = std::min(Count(), Before);
    const int from = std::max(From, 0);
    // A dense list answers at its first slot.
    if (from >= n || items_[size_t(from)])
        return std::min(from, n);
    return int(items_.nextAssigned(size_t(from), size_t(n)));
}

int TList::PrevAssigned(int From) const
{
    const int from = std::min(From, Count() - 1);
    if (from < 0 || items_[size_t(from)])
        return std::max(from, -1);
    return int(items_.prevAssigned(from));
}

void TList::Clear()
{
    // One at a time from the end, so a notification sees a consistent list; the empty slots
    // between items go at once.
    while (!items_.empty()) {
        void *p = items_.back();
        if (!p) {
            items_.resize(size_t(PrevAssigned(Count() - 1) + 1));
            continue;
        }
        items_.pop_back();
        Notify(p, lnDeleted);
    }
    items_.shrink_to_fit();
}

void TList::Pack() { items_.pack(); }

void TList::SetCount(int NewCount)
{
    if (NewCount < 0)
        Error(QStringLiteral("List count out of bounds (%d)"), NewCount);
    // The items past the new end go last first, each told of; the empty slots between them at once.
    while (Count() > NewCount) {
        items_.resize(size_t(std::max(PrevAssigned(Count() - 1), NewCount - 1) + 1));
        if (Count() > NewCount)
            Delete(Count() - 1);
    }
    items_.resize(size_t(NewCount));
}

void TList::SetCapacity(int NewCapacity)
{
    if (NewCapacity < Count())
        Error(QStringLiteral("List capacity out of bounds (%d)"), NewCapacity);
    items_.reserve(static_cast<size_t>(NewCapacity));
}

void TList::SetItems(int Index, void *Item)
{
    checkIndex(Index);
    void *old = items_[static_cast<size_t>(Index)];
    if (old == Item)
        return;
    items_.set(static_cast<size_t>(Index), Item);
    if (old)
        Notify(old, lnDeleted);
    if (Item)
        Notify(Item, lnAdded);
}

void TObjectList::Notify(void *Ptr, TListNotification Action)
{
    if (ownsObjects_ && Action == lnDeleted)
        delete static_cast<TObject *>(Ptr);
}

// ---------------------------------------------------------------------------------------------
// Collections

TCollectionItem::TCollectionItem(TCollection *Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection *Value)
{
    if (Value == collection_)
        return;
    if (collection_)
        collection_->removeItem(this);
    if (Value)
        Value->insertItem(this);
}

int TCollectionItem::Index() const
{
    if (!collection_)
        return -1;
    auto &v = collection_->items_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TCollectionItem::SetIndex(int Value)
{
    const int cur = Index();
    if (cur < 0 || Value == cur)
        return;
    auto &v = collection_->items_;
    Value = std::clamp(Value, 0, static_cast<int>(v.size()) - 1);
    v.erase(v.begin() + cur);
    v.insert(v.begin() + Value, this);
    Changed(true);
}

QString TCollectionItem::DisplayName() const { return ClassName(); }

TPersistent *TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed(bool AllItems)
{
    if (collection_ && collection_->updateCount_ == 0)
        collection_->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TCollectionItemClass ItemClass) : itemClass_(std::move(ItemClass)) {}

TCollection::~TCollection()
{
    ++updateCount_; // no updates while going away
    while (!items_.empty())
        delete items_.back();
}

void TCollection::insertItem(TCollectionItem *Item)
{
    items_.push_back(Item);
    Item->collection_ = this;
    Item->id_ = nextId_++;
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::removeItem(TCollectionItem *Item)
{
    Notify(Item, cnExtracting);
    // Searched from the end: clearing and most deletions take the last items first.
    auto it = std::find(items_.rbegin(), items_.rend(), Item);
    if (it != items_.rend())
        items_.erase(std::next(it).base());
    Item->collection_ = nullptr;
    Changed();
}

TCollectionItem *TCollection::Add()
{
    if (!itemClass_)
        throw EInvalidOperation(QStringLiteral("Collection has no item class"));
    TCollectionItem *item = itemClass_(this);
    if (item && item->collection_ != this)
        item->SetCollection(this);
    return item;
}

TCollectionItem *TCollection::Insert(int Index)
{
    TCollectionItem *item = Add();
    item->SetIndex(Index);
    return item;
}

void TCollection::Delete(int Index)
{
    TCollectionItem *item = Items(Index);
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear()
{
    if (items_.empty())
        return;
    WithUpdate(*this, [&] {
        while (!items_.empty())
            delete items_.back();
    });
}

TCollectionItem *TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    return items_[static_cast<size_t>(Index)];
}

void TCollection::SetItems(int Index, TCollectionItem *Value) { Items(Index)->Assign(Value); }

TCollectionItem *TCollection::FindItemID(int ID) const
{
    for (TCollectionItem *i : items_)
        if (i->id_ == ID)
            return i;
    return nullptr;
}

void TCollection::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TCollection *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    if (src == this)
        return;
    WithUpdate(*this, [&] {
        Clear();
        for (TCollectionItem *i : src->items_)
            Add()->Assign(i);
    });
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        Changed();
}

void TCollection::Changed()
{
    if (updateCount_ == 0)
        Update(nullptr);
}
