/*
 * Exercises the base runtime classes: component ownership, pointer lists, collections, streams and
 * variants. Small helper types count destructor calls, notifications and updates, so that the
 * tests can see who frees what and when. The longer list tests repeat an edit or a search on a
 * plain vector or by a slot by slot walk and compare the answers. The other tests check fixed
 * values, error messages and exception types, and run in steps where a later check relies on the
 * contents left by earlier ones.
 */
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"
#include "framework/rtl/Variants.h"
#include "tests/common/TestSupport.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {
struct Tracked : TObject
{
    int *deaths;
    explicit Tracked(int *d) : deaths(d) {}
    ~Tracked() override { ++*deaths; }
};

// Remembers the components it was told about.
class Watcher : public TComponent
{
public:
    using TComponent::TComponent;
    std::vector<TComponent *> removed;

protected:
    // Runs while AComponent is going away, so the pointer is kept for comparison and must not be
    // followed later. Other operations reach the base class but are not recorded.
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove)
            removed.push_back(AComponent);
    }
};

class Dying : public TComponent
{
public:
    Dying(TComponent *owner, int *deaths) : TComponent(owner), deaths_(deaths) {}
    ~Dying() override { ++*deaths_; }

private:
    int *deaths_;
};

class NamedItem : public TCollectionItem
{
public:
    using TCollectionItem::TCollectionItem;
    QString name;
    // Only the name is carried over; ID and position stay the item's own. Any other source is left
    // to the base class.
    void Assign(TPersistent *Source) override
    {
        if (auto *s = dynamic_cast<NamedItem *>(Source))
            name = s->name;
        else
            TCollectionItem::Assign(Source);
    }
};

class CountingCollection : public TCollection
{
public:
    // The collection makes its own items from this class, which is what lets Item cast without a
    // check.
    CountingCollection() : TCollection(CollectionItemClass<NamedItem>()) {}
    int updates = 0;
    NamedItem *Item(int i) const { return static_cast<NamedItem *>(Items(i)); }

protected:
    void Update(TCollectionItem *) override { ++updates; }
};
} // namespace

TEST(Component, OwnershipAndFreeNotification)
{
    int deaths = 0;
    auto *owner = new TComponent();
    auto *a = new Dying(owner, &deaths);
    auto *b = new Dying(owner, &deaths);
    a->SetName(QStringLiteral("Alpha"));
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("ALPHA")), a);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(a->GetOwner(), owner);

    Watcher watcher;
    b->FreeNotification(&watcher);
    delete b; // leaves its owner and tells the watcher
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(owner->ComponentCount(), 1);
    ASSERT_EQ(watcher.removed.size(), 1u);
    EXPECT_EQ(watcher.removed[0], b);

    a->FreeNotification(&watcher);
    // Only a is still owned here, so the count rises from 1 to 2; b took itself off the list when
    // it was deleted, and would otherwise be freed twice.
    delete owner; // frees what it owns
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(watcher.removed.back(), a);

    // A watcher that goes first is forgotten by the one it watched.
    Dying target(nullptr, &deaths);
    {
        // shortLived is destroyed before target, so target must drop it from its notification
        // list; otherwise target's own destructor would call into a dead object at the end of the
        // test.
        Watcher shortLived;
        target.FreeNotification(&shortLived);
    }
}

TEST(List, PointerListAndOwningObjectList)
{
    int a = 1, b = 2, c = 3;
    TList l;
    l.Add(&a);
    l.Add(nullptr);
    l.Add(&b);
    // The order is now c, a, null, b; Pack drops the null and keeps the rest in order.
    l.Insert(0, &c);
    EXPECT_EQ(l.IndexOf(&b), 3);
    l.Pack();
    EXPECT_EQ(l.Count(), 3);
    // c, a, b becomes a, b, c, and the exchange then makes it b, a, c.
    l.Move(0, 2);
    EXPECT_EQ(l.Last(), &c);
    l.Exchange(0, 1);
    EXPECT_EQ(l.First(), &b);
    l.Sort([](void *x, void *y) { return *static_cast<int *>(x) - *static_cast<int *>(y); });
    EXPECT_EQ(l.Items(0), &a);
    EXPECT_EQ(l.Remove(&b), 1);
    EXPECT_EQ(l.Remove(&b), -1);
    try {
        l.Delete(5);
        ADD_FAILURE();
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (5)"));
    }
    EXPECT_THROW(l.Insert(-1, &a), EListError);

    int deaths = 0;
    {
        TObjectList owned;
        owned.Add(new Tracked(&deaths));
        owned.Add(new Tracked(&deaths));
        auto *kept = new Tracked(&deaths);
        owned.Add(kept);
        // Delete frees the item, while Extract hands it back alive and leaves the caller to delete
        // it. The three deaths are this one, kept, and the item still in the list when it goes out
        // of scope.
        owned.Delete(0);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(owned.Extract(kept), kept);
        EXPECT_EQ(deaths, 1);
        delete kept;
    }
    EXPECT_EQ(deaths, 3);
    TObjectList notOwned(false);
    // t lives on the stack, so a Clear that freed its items would destroy it twice; the unchanged
    // count shows it does not.
    Tracked t(&deaths);
    notOwned.Add(&t);
    notOwned.Clear();
    EXPECT_EQ(deaths, 3);
}

// The skips over empty slots answer what a walk slot by slot answers, at block edges too; a
// clear frees every item, last first, over any stretch of empty slots.
TEST(List, SparseListsSkipTheirEmptySlots)
{
    int x = 0;
    // Many of the held slots sit on either side of multiples of 64; those at or past n are skipped
    // when the list is filled.
    for (const std::vector<int> &held : std::vector<std::vector<int>>{
             {}, {0}, {63}, {64}, {65}, {127, 128}, {5, 200, 4095}, {0, 1, 2, 63, 64, 191, 192, 193}}) {
        for (const int n : {0, 1, 63, 64, 65, 129, 300, 4096}) {
            TList l;
            l.SetCount(n);
            for (const int i : held)
                if (i < n)
                    l.SetItems(i, &x);
            // Starting at -2 and ending at n + 1 covers starts outside the list. With n 65 and
            // only slot 64 held, NextAssigned(-2) gives 64 and NextAssigned(66) gives the count,
            // 65; PrevAssigned(66) gives 64 and PrevAssigned(63) gives -1.
            for (int from = -2; from <= n + 1; ++from) {
                int next = std::max(from, 0);
                while (next < n && !l.Items(next))
                    ++next;
                int prev = std::min(from, n - 1);
                while (prev >= 0 && !l.Items(prev))
                    --prev;
                ASSERT_EQ(l.NextAssigned(from), std::min(next, n)) << n << " " << from;
                // The second argument is an exclusive limit, and it is the answer when nothing is
                // found before it. With only slot 64 held in 300, a search from 0 gives 1, 40 and
                // 64 for the limits 1, 40 and 70.
                for (const int before : {from + 1, from + 40, from + 70}) {
                    const int limit = std::min(n, before);
                    int bounded = std::max(from, 0);
                    while (bounded < limit && !l.Items(bounded))
                        ++bounded;
                    ASSERT_EQ(l.NextAssigned(from, before), std::min(bounded, limit)) << n << " " << from << " " << before;
                }
                ASSERT_EQ(l.PrevAssigned(from), std::max(prev, -1)) << n << " " << from;
            }
        }
    }

    std::vector<int> freed;
    struct Order : TObject
    {
        Order(std::vector<int> *Log, int Id) : log(Log), id(Id) {}
        ~Order() override { log->push_back(id); }
        std::vector<int> *log;
        int id;
    };
    {
        TObjectList owned;
        owned.SetCount(3000);
        for (const int i : {0, 70, 2999, 1500})
            owned.SetItems(i, new Order(&freed, i));
        owned.Clear();
        EXPECT_EQ(owned.Count(), 0);
    }
    EXPECT_EQ(freed, (std::vector<int>{2999, 1500, 70, 0}));
}

// Slots a list grows into are empty, whether they come from a new block or from the block the
// list has, where items it deleted, removed, packed or cut off lay before.
TEST(List, SlotsAListGrowsIntoAreEmpty)
{
    int x = 0;
    const std::vector<std::function<void(TList &)>> shrinks{
        [](TList &l) { l.SetCount(3); },
        [](TList &l) {
            while (l.Count() > 3)
                l.Delete(3);
        },
        [](TList &l) {
            for (int i = 3; i < l.Count(); ++i)
                l.SetItems(i, nullptr);
            l.Pack();
        },
        [&x](TList &l) {
            while (l.Remove(&x) >= 0) {
            }
        },
    };
    for (size_t k = 0; k < shrinks.size(); ++k)
        for (const int grown : {8, 40, 5000}) {
            TList l;
            // The list's own address serves as a second pointer value, different from &x, so
            // removing every &x leaves these three.
            for (int i = 0; i < 3; ++i)
                l.Add(&l);
            for (int i = 0; i < 37; ++i)
                l.Add(&x);
            shrinks[k](l);
            ASSERT_EQ(l.Count(), 3) << k;
            // The list held 40 items, so 8 and 40 grow over slots used before and 5000 goes well
            // beyond them.
            l.SetCount(grown);
            for (int i = 0; i < grown; ++i)
                ASSERT_EQ(l.Items(i), i < 3 ? &l : nullptr) << k << " " << grown << " " << i;
            EXPECT_EQ(l.NextAssigned(3), grown);
        }
}

// Any sequence of edits leaves the list holding what a plain array holds, and the skips over empty
// slots answering what a walk slot by slot answers, in long lists with long empty stretches too.
TEST(List, EditsKeepTheSlotsAndTheirSkipsInStepWithAPlainArray)
{
    int pool[8] = {};
    std::vector<void *> model;
    TList l;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        // Unsigned overflow wraps, and the fixed seed gives the same edits on each run, so a
        // failing step can be repeated. The low bits of such a generator repeat quickly, hence the
        // shift.
        seed = seed * 1664525u + 1013904223u;
        return n ? (seed >> 8) % n : 0u;
    };
    // About a third of the items are null and the rest come from eight addresses, so empty slots
    // and duplicates are frequent.
    const auto item = [&] { return next(3) == 0 ? nullptr : static_cast<void *>(&pool[next(8)]); };
    for (int step = 0; step < 8000; ++step) {
        const int n = int(model.size());
        switch (next(13)) {
        case 0: {
            void *p = item();
            l.Add(p);
            model.push_back(p);
            break;
        }
        case 1: {
            const int i = int(next(uint32_t(n) + 1));
            void *p = item();
            l.Insert(i, p);
            model.insert(model.begin() + i, p);
            break;
        }
        case 2:
            if (n) {
                const int i = int(next(uint32_t(n)));
                l.Delete(i);
                model.erase(model.begin() + i);
            }
            break;
        case 3:
        case 4:
            if (n) {
                const int i = int(next(uint32_t(n)));
                void *p = item();
                l.SetItems(i, p);
                model[size_t(i)] = p;
            }
            break;
        case 5: {
            // About one time in four the new count is anywhere from 0 to 8999; otherwise it moves
            // by -100 to 99 from the present one and stops at 0.
            const int c = next(4) == 0 ? int(next(9000)) : std::max(0, n + int(next(200)) - 100);
            l.SetCount(c);
            model.resize(size_t(c), nullptr);
            break;
        }
        case 6:
            if (n) {
                const int i = int(next(uint32_t(n))), j = int(next(uint32_t(n)));
                l.Exchange(i, j);
                std::swap(model[size_t(i)], model[size_t(j)]);
            }
            break;
        case 7:
            if (n) {
                const int i = int(next(uint32_t(n))), j = int(next(uint32_t(n)));
                l.Move(i, j);
                // j is the position after removal: moving 0 to 2 in p, q, r gives q, r, p, so the
                // model must erase before it inserts.
                void *p = model[size_t(i)];
                model.erase(model.begin() + i);
                model.insert(model.begin() + j, p);
            }
            break;
        case 8:
            if (next(8) == 0) {
                l.Pack();
                model.erase(std::remove(model.begin(), model.end(), nullptr), model.end());
            }
            break;
        case 9: {
            void *p = &pool[next(8)];
            const auto it = std::find(model.begin(), model.end(), p);
            EXPECT_EQ(l.Remove(p), it == model.end() ? -1 : int(it - model.begin()));
            if (it != model.end())
                model.erase(it);
            break;
        }
        case 10:
            if (next(10) == 0) {
                // std::less orders null and pool addresses consistently, which the built-in < does
                // not promise. Equal pointers are indistinguishable, so stability cannot make the
                // two results differ.
                const auto less = [](void *a, void *b) { return std::less<void *>()(a, b); };
                l.Sort([&](void *a, void *b) { return less(a, b) ? -1 : less(b, a) ? 1 : 0; });
                std::stable_sort(model.begin(), model.end(), less);
            }
            break;
        case 11:
            if (next(2)) {
                const int i = int(next(uint32_t(n) + 1)), k = next(3) ? int(next(5)) : int(next(700));
                l.InsertEmpty(i, k);
                model.insert(model.begin() + i, size_t(k), nullptr);
            } else if (n) {
                const int i = int(next(uint32_t(n)));
                // k can be 0 and never passes the end: with n 10 and i 8 it is at most 2.
                const int k = int(next(uint32_t(std::min(n - i, next(3) ? 5 : 700)) + 1));
                l.DeleteRange(i, k);
                model.erase(model.begin() + i, model.begin() + i + k);
            }
            break;
        default:
            if (next(40) == 0) {
                l.Clear();
                model.clear();
            }
        }
        ASSERT_EQ(l.Count(), int(model.size())) << step;
        const int count = l.Count();
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(l.Items(i), model[size_t(i)]) << step << " " << i;
        for (int k = 0; k < 4; ++k) {
            // from runs from -1 to count + 1, so starts outside the list occur at both ends, and
            // before may equal from, which makes the range empty.
            const int from = int(next(uint32_t(count) + 3)) - 1, before = from + int(next(3000));
            int want = std::max(from, 0);
            while (want < std::min(count, before) && !model[size_t(want)])
                ++want;
            ASSERT_EQ(l.NextAssigned(from, before), std::min(want, std::min(count, before))) << step;
            int back = std::min(from, count - 1);
            while (back >= 0 && !model[size_t(back)])
                --back;
            ASSERT_EQ(l.PrevAssigned(from), back) << step;
        }
    }
}

TEST(Collection, ItemsUpdatesAndAssign)
{
    CountingCollection col;
    auto *first = static_cast<NamedItem *>(col.Add());
    first->name = QStringLiteral("one");
    auto *second = static_cast<NamedItem *>(col.Add());
    second->name = QStringLiteral("two");
    auto *zero = static_cast<NamedItem *>(col.Insert(0));
    zero->name = QStringLiteral("zero");
    EXPECT_EQ(col.Count(), 3);
    EXPECT_EQ(zero->Index(), 0);
    EXPECT_EQ(second->Index(), 2);
    EXPECT_EQ(zero->GetOwner(), &col);
    EXPECT_EQ(col.FindItemID(second->ID()), second);
    // Turns zero, one, two into two, zero, one.
    second->SetIndex(0);
    EXPECT_EQ(col.Item(0)->name, QStringLiteral("two"));

    col.updates = 0;
    // The add and the delete at index 3 cancel out, but the collection still reports once when the
    // update ends.
    col.BeginUpdate();
    col.Add();
    col.Delete(3);
    EXPECT_EQ(col.updates, 0);
    col.EndUpdate();
    EXPECT_EQ(col.updates, 1);
    delete col.Items(1); // an item freed on its own leaves the collection
    EXPECT_EQ(col.Count(), 2);
    EXPECT_THROW(col.Items(2), EListError);

    CountingCollection copy;
    // The extra item shows that Assign replaces the old contents, since the count ends at 2 and
    // not 3.
    copy.Add();
    copy.Assign(&col);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Item(0)->name, QStringLiteral("two"));
    EXPECT_EQ(copy.Item(1)->name, QStringLiteral("one"));
    EXPECT_NE(copy.Items(0), col.Items(0));
    TStringList notACollection;
    EXPECT_THROW(copy.Assign(&notACollection), EConvertError);
}

TEST(Stream, MemoryFileAndStringStreams)
{
    TMemoryStream m;
    const char data[] = "hello";
    m.WriteBuffer(data, 5);
    EXPECT_EQ(m.Size(), 5);
    // Two bytes before the end leaves l and o, so a read of 8 comes back short with 2; ReadBuffer
    // below throws instead when it cannot get the full count.
    m.Seek(-2, soFromEnd);
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 2);
    EXPECT_EQ(QByteArray(buf, 2), QByteArray("lo"));
    m.SetPosition(0);
    EXPECT_THROW(m.ReadBuffer(buf, 6), EReadError);
    m.Seek(-10, soFromBeginning); // before the start reads nothing
    EXPECT_EQ(m.Read(buf, 1), 0);
    m.SetPosition(7); // writing past the end fills the gap with zeros
    m.WriteBuffer("!", 1);
    EXPECT_EQ(m.Bytes(), QByteArray("hello\0\0!", 8));
    // The position was 8 after the last write, and cutting the stream pulls it back to the new
    // end.
    m.SetSize(3);
    EXPECT_EQ(m.Position(), 3);
    EXPECT_EQ(m.Bytes(), QByteArray("hel"));

    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("s.bin"));
    m.SaveToFile(path);
    {
        TFileStream f(path, fmOpenReadWrite | fmShareDenyNone);
        EXPECT_EQ(f.Size(), 3);
        f.Seek(0, soFromEnd);
        f.WriteBuffer("\r\n", 2); // binary: no translation
    }
    {
        TFileStream r(path, fmOpenRead);
        EXPECT_THROW(r.WriteBuffer("x", 1), EWriteError);
        TMemoryStream copy;
        // A count of 0 means the whole source: the 3 saved bytes plus the 2 appended.
        EXPECT_EQ(copy.CopyFrom(&r, 0), 5);
        EXPECT_EQ(copy.Bytes(), QByteArray("hel\r\n"));
    }
    try {
        TFileStream missing(tmp.filePath(QStringLiteral("none")), fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"")));
    }
    EXPECT_THROW(TFileStream(tmp.filePath(QStringLiteral("no/such/dir")), fmCreate), EFCreateError);

    // Text is held one byte per character here, with the euro sign as 0x80 as in Windows-1252, so
    // the size is 2; in UTF-8 it would be 4.
    TStringStream s(QStringLiteral("\u20acx"));
    EXPECT_EQ(s.Size(), 2);
    EXPECT_EQ(s.Bytes(), QByteArray("\x80x"));
    s.Seek(0, soFromEnd);
    s.WriteString(QStringLiteral("yz"));
    s.SetPosition(1);
    EXPECT_EQ(s.ReadString(2), QStringLiteral("xy"));
    EXPECT_EQ(s.DataString(), QStringLiteral("\u20acxyz"));
}

TEST(VariantValue, KindsConversionsAndComparison)
{
    EXPECT_EQ(VarType(Variant()), varEmpty);
    EXPECT_EQ(VarType(Variant(5)), varInteger);
    EXPECT_EQ(VarType(Variant(2.5)), varDouble);
    EXPECT_EQ(VarType(Variant(2.5f)), varSingle);
    EXPECT_EQ(VarType(Variant(int16_t(2))), varSmallint);
    EXPECT_EQ(VarType(Variant(uint8_t(2))), varByte);
    EXPECT_EQ(VarType(Variant(int64_t(2))), varInt64);
    EXPECT_EQ(VarType(Variant(true)), varBoolean);
    EXPECT_EQ(VarType(Variant("s")), varUString);
    EXPECT_EQ(VarType(Variant::FromDate(1)), varDate);
    EXPECT_EQ(VarType(Variant::FromCurrency(1.5)), varCurrency);
    EXPECT_TRUE(VarIsNumeric(Variant::FromCurrency(1)));
    EXPECT_FALSE(VarIsNumeric(Variant(true)));
    EXPECT_TRUE(VarIsStr(Variant::FromAnsiString(QStringLiteral("a"))));

    EXPECT_EQ(Variant(QStringLiteral(" 2.5 ")).AsDouble(), 2.5);
    EXPECT_EQ(Variant(2.5).AsInteger(), 2); // halves to even
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(QStringLiteral("7")).AsInteger(), 7);
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant(QStringLiteral("true")).AsBoolean(), true);
    EXPECT_EQ(Variant(true).AsString(), QStringLiteral("True"));
    EXPECT_EQ(Variant(0.1).AsString(), QStringLiteral("0.1"));
    // Currency keeps four decimals, so 1.23456 is rounded to 1.2346.
    EXPECT_EQ(Variant::FromCurrency(1.23456).AsString(), QStringLiteral("1.2346"));
    EXPECT_EQ(Variant::FromDate(EncodeDate(2024, 3, 5)).AsString(), QStringLiteral("3/5/2024"));
    // An empty variant converts to 0, whereas Null throws for an integer further down and VarToStr
    // turns it into empty text.
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(VarToStr(Variant::Null()), QString());
    EXPECT_EQ(VarAsType(Variant(QStringLiteral("42")), varInteger).VType(), varInteger);
    try {
        Variant(QStringLiteral("abc")).AsDouble();
        ADD_FAILURE();
    } catch (const EVariantError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Could not convert variant of type (UnicodeString) into type (Double)"));
    }
    EXPECT_THROW(Variant::Null().AsInteger(), EVariantError);
    EXPECT_THROW(Variant::FromError(2015).AsString(), EVariantError);
    try {
        // 1e12 is far above 2147483647, the largest signed 32-bit integer, and has to be refused
        // rather than wrapped.
        Variant(1e12).AsInteger();
        ADD_FAILURE();
    } catch (const EVariantError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Overflow while converting variant of type (Double) into type (Integer)"));
    }

    EXPECT_TRUE(Variant(2) == Variant(2.0));
    EXPECT_TRUE(Variant(QStringLiteral("10")) == Variant(10));
    EXPECT_TRUE(Variant(QStringLiteral("a")) < Variant(QStringLiteral("b")));
    // The larger value is 2 to the power 53 plus 1, which a double cannot hold; compared as
    // doubles both would be 9007199254740992 and equal.
    EXPECT_TRUE(Variant(int64_t(9007199254740993LL)) > Variant(int64_t(9007199254740992LL)));
    EXPECT_TRUE(Variant::Null() == Variant::Null());
    // Null equals Null, but against a number it is neither equal nor less, and VarCompareValue
    // reports that as vrNotEqual rather than as an order.
    EXPECT_FALSE(Variant::Null() == Variant(0));
    EXPECT_FALSE(Variant::Null() < Variant(0));
    EXPECT_TRUE(Variant() == Variant(0));
    EXPECT_TRUE(Variant() == Variant(QString()));
    EXPECT_EQ(VarCompareValue(Variant(1), Variant::Null()), vrNotEqual);
}
