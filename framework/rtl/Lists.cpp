#include "framework/rtl/Lists.h"
#include <algorithm>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------------------
// TListSlots

namespace {

// Whether any of eight block pointers is set: a run of empty blocks is passed eight at a time.
bool anyOf8(void **const *p)
{
    uintptr_t bits = 0;
    for (int k = 0; k < 8; ++k)
        bits |= reinterpret_cast<uintptr_t>(p[k]);
    return bits != 0;
}

} // namespace

void TListSlots::TBlocks::reserve(size_t n)
{
    n = std::max({n, size_, size_t(1)});
    if (n == capacity_)
        return;
    void ***data = &one_;
    if (n > 1) {
        data = static_cast<void ***>(std::malloc(n * sizeof(void **)));
        if (!data)
            throw std::bad_alloc();
    }
    if (data != data_)
        std::memcpy(data, data_, size_ * sizeof(void **));
    if (data_ != &one_)
        std::free(data_);
    data_ = data;
    capacity_ = n;
}

void TListSlots::TBlocks::resize(size_t n)
{
    if (n > capacity_)
        reserve(std::max(n, 2 * capacity_));
    if (n > size_)
        std::memset(data_ + size_, 0, (n - size_) * sizeof(void **));
    size_ = n;
}

void TListSlots::TBlocks::insert(size_t At, size_t n)
{
    const size_t old = size_;
    resize(old + n);
    std::memmove(data_ + At + n, data_ + At, (old - At) * sizeof(void **));
    std::memset(data_ + At, 0, n * sizeof(void **));
}

void TListSlots::TBlocks::erase(size_t At, size_t n)
{
    std::memmove(data_ + At, data_ + At + n, (size_ - At - n) * sizeof(void **));
    size_ -= n;
}

void **TListSlots::allocate(size_t b)
{
    size_t n = Block;
    if (b == 0) {
        for (n = 4; n < std::min(size_, Block);)
            n *= 2;
        first_ = n;
    }
    auto *block = static_cast<void **>(std::calloc(n, sizeof(void *)));
    if (!block)
        throw std::bad_alloc();
    blocks_[b] = block;
    return block;
}

void TListSlots::fitFirst(size_t n)
{
    n = std::min(n, Block);
    if (blocks_.empty() || !blocks_[0] || first_ >= n)
        return;
    size_t grown = first_;
    while (grown < n)
        grown *= 2;
    auto *block = static_cast<void **>(std::realloc(blocks_[0], grown * sizeof(void *)));
    if (!block)
        throw std::bad_alloc();
    std::memset(block + first_, 0, (grown - first_) * sizeof(void *));
    blocks_[0] = block;
    first_ = grown;
}

void TListSlots::release(size_t b)
{
    std::free(blocks_[b]);
    blocks_[b] = nullptr;
}

void TListSlots::push_back(void *Item)
{
    // Inside a block already there, as most appends are: no resize.
    const size_t i = size_;
    if (i % Block && (i >= Block || i < first_) && blocks_[i / Block]) {
        blocks_[i / Block][i % Block] = Item;
        size_ = i + 1;
        return;
    }
    resize(i + 1);
    set(i, Item);
}



void TListSlots::insert(size_t i, void *Item)
{
    // At the end, as cells written left to right go in: nothing to shift.
    if (i == size_) {
        push_back(Item);
        return;
    }
    insertEmpty(i, 1);
    set(i, Item);
}

void TListSlots::erase(size_t i) { eraseRange(i, 1); }

void TListSlots::shift(size_t From, size_t End, ptrdiff_t By)
{
    // Block by block, only the blocks that are there: up from the end, down from the front, so
    // that no slot is written before its own item has moved; each block's part goes through a
    // buffer, as where it lands may overlap where it was.
    void *moving[Block];
    const auto move = [&](size_t b) {
        void **block = blocks_[b];
        if (!block)
            return;
        const size_t lo = std::max(b * Block, From), hi = std::min(End, (b + 1) * Block);
        if (lo >= hi)
            return;
        std::memcpy(moving, block + lo % Block, (hi - lo) * sizeof(void *));
        std::memset(block + lo % Block, 0, (hi - lo) * sizeof(void *));
        for (size_t j = 0; j < hi - lo; ++j)
            if (moving[j])
                set(size_t(ptrdiff_t(lo + j) + By), moving[j]);
    };
    if (From >= End)
        return;
    if (By > 0)
        for (size_t b = (End - 1) / Block + 1; b-- > From / Block;)
            move(b);
    else
        for (size_t b = From / Block; b * Block < End; ++b)
            move(b);
}

void TListSlots::insertEmpty(size_t i, size_t k)
{
    if (!k)
        return;
    fitFirst(size_ + k);
    if (i % Block == 0 && k % Block == 0) {
        blocks_.insert(i / Block, k / Block);
        size_ += k;
        return;
    }
    const size_t old = size_;
    blocks_.resize((old + k + Block - 1) / Block);
    size_ = old + k;
    shift(i, old, ptrdiff_t(k));
    // Blocks wholly inside the gap hold nothing now.
    for (size_t b = (i + Block - 1) / Block; (b + 1) * Block <= i + k; ++b)
        if (blocks_[b])
            release(b);
}

void TListSlots::eraseRange(size_t i, size_t k)
{
    if (!k)
        return;
    if (i % Block == 0 && k % Block == 0) {
        for (size_t b = i / Block; b < (i + k) / Block; ++b)
            if (blocks_[b])
                release(b);
        blocks_.erase(i / Block, k / Block);
        size_ -= k;
        return;
    }
    for (size_t b = i / Block; b * Block < i + k; ++b) {
        if (!blocks_[b])
            continue;
        const size_t lo = std::max(b * Block, i), hi = std::min(i + k, (b + 1) * Block);
        if (lo == b * Block && hi == (b + 1) * Block)
            release(b);
        else
            std::memset(blocks_[b] + lo % Block, 0, (hi - lo) * sizeof(void *));
    }
    shift(i + k, size_, -ptrdiff_t(k));
    resize(size_ - k);
}

void TListSlots::resize(size_t n)
{
    if (size_ > 0 && n + 1 == size_) {
        // One off the end, as a list cleared last first goes: the slot is emptied, and a block
        // left without slots goes.
        if (void **b = blocks_[n / Block])
            b[n % Block] = nullptr;
        if (n % Block == 0) {
            if (blocks_[n / Block])
                release(n / Block);
            blocks_.resize(n / Block);
        }
        size_ = n;
        return;
    }
    const size_t blocks = (n + Block - 1) / Block;
    if (n > size_)
        fitFirst(n);
    if (n < size_) {
        // What is cut off is emptied: the kept block's tail and the blocks past it.
        if (n % Block && blocks_[n / Block])
            std::memset(blocks_[n / Block] + n % Block, 0, (capacityOf(n / Block) - n % Block) * sizeof(void *));
        for (size_t b = blocks; b < blocks_.size(); ++b)
            if (blocks_[b])
                release(b);
    }
    blocks_.resize(blocks);
    size_ = n;
}

void TListSlots::pack()
{
    size_t kept = 0;
    for (size_t i = nextAssigned(0, size_); i < size_; i = nextAssigned(i + 1, size_)) {
        void *p = (*this)[i];
        set(i, nullptr);
        set(kept++, p);
    }
    resize(kept);
}

size_t TListSlots::nextAssigned(size_t From, size_t Before) const
{
    const size_t n = std::min(size_, Before);
    size_t i = From;
    while (i < n) {
        size_t b = i / Block;
        if (!blocks_[b]) {
            // A run of empty blocks, as between a sheet's far rows, in one pass over the table.
            const size_t last = (n - 1) / Block;
            while (b + 8 <= last && !anyOf8(&const_cast<TBlocks &>(blocks_)[b]))
                b += 8;
            while (b <= last && !blocks_[b])
                ++b;
            if (b > last)
                return n;
            i = b * Block;
        }
        void *const *block = blocks_[b];
        for (const size_t end = std::min(n, (b + 1) * Block); i < end; ++i)
            if (block[i % Block])
                return i;
    }
    return n;
}

ptrdiff_t TListSlots::prevAssigned(ptrdiff_t From) const
{
    ptrdiff_t i = std::min(From, ptrdiff_t(size_) - 1);
    while (i >= 0) {
        ptrdiff_t b = i / ptrdiff_t(Block);
        if (!blocks_[size_t(b)]) {
            while (b >= 8 && !anyOf8(&const_cast<TBlocks &>(blocks_)[size_t(b - 7)]))
                b -= 8;
            while (b >= 0 && !blocks_[size_t(b)])
                --b;
            if (b < 0)
                return -1;
            i = (b + 1) * ptrdiff_t(Block) - 1;
        }
        void *const *block = blocks_[size_t(b)];
        for (const ptrdiff_t start = b * ptrdiff_t(Block); i >= start; --i)
            if (block[size_t(i) % Block])
                return i;
    }
    return -1;
}

ptrdiff_t TListSlots::indexOf(void *Item) const
{
    if (Item) {
        for (size_t i = nextAssigned(0, size_); i < size_; i = nextAssigned(i + 1, size_))
            if ((*this)[i] == Item)
                return ptrdiff_t(i);
        return -1;
    }
    for (size_t i = 0; i < size_; ++i)
        if (!(*this)[i])
            return ptrdiff_t(i);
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
    return static_cast<int>(items_.indexOf(Item));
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
