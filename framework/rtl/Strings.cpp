/*
 * Implements ordered lists of strings, each with an optional object pointer, plus searching,
 * sorting, name and value entries, delimited text, and loading and saving. The base class builds
 * its operations on a few virtual primitives; the vector-backed class overrides many of them so
 * that items move whole and object ownership holds. Edits there run Changing, then the
 * modification, then Changed, and an open update count mutes both notifications. Sorted mode
 * relies on one comparison for both ordering and searching, so inserting at a chosen position is
 * refused while it is on. Loading decodes bytes and feeds SetText; saving encodes the result of
 * Text.
 */
#include "framework/rtl/Strings.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include <algorithm>
#include <memory>

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::Error(const QString &Msg, int Data)
{
    // Every "%d" in a copy of Msg becomes Data. Callers whose message has no placeholder pass 0,
    // which then goes unused.
    throw EStringListError(QString(Msg).replace(QLatin1String("%d"), QString::number(Data)));
}

void TStrings::Put(int Index, const QString &S)
{
    // The object is fetched before Delete, because the deletion drops the string and its object
    // together.
    TObject *o = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, o);
}

void TStrings::InsertObject(int Index, const QString &S, TObject *AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

int TStrings::Add(const QString &S)
{
    const int i = GetCount();
    Insert(i, S);
    return i;
}

int TStrings::AddObject(const QString &S, TObject *AObject)
{
    const int i = Add(S);
    PutObject(i, AObject);
    return i;
}

void TStrings::AddStrings(TStrings *Strings)
{
    WithUpdate(*this, [&] {
        for (int i = 0; i < Strings->GetCount(); ++i)
            AddObject(Strings->Get(i), Strings->GetObject(i));
    });
}

void TStrings::AddStrings(const QStringList &Strings)
{
    WithUpdate(*this, [&] {
        for (const QString &s : Strings)
            Add(s);
    });
}

int TStrings::IndexOf(const QString &S) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const QString &Name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const QString s = Get(i);
        // Only the first separator splits an entry, so "a=b=c" has the name "a". Entries without a
        // separator are passed over, while "=x" matches an empty name.
        const qsizetype p = s.indexOf(nameValueSeparator_);
        if (p >= 0 && CompareStrings(s.left(p), Name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject *AObject) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

void TStrings::Exchange(int Index1, int Index2)
{
    // Built from Put and PutObject, which suits lists that do not own their objects. TStringList
    // swaps whole items instead, since its PutObject would delete the first object of an owning
    // list halfway through.
    WithUpdate(*this, [&] {
        const QString s = Get(Index1);
        TObject *o = GetObject(Index1);
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, s);
        PutObject(Index2, o);
    });
}

void TStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    WithUpdate(*this, [&] {
        const QString s = Get(CurIndex);
        TObject *o = GetObject(CurIndex);
        // The removal comes first, so NewIndex counts positions in the shortened list, which makes
        // it the final index of the string.
        Delete(CurIndex);
        InsertObject(NewIndex, s, o);
    });
}

bool TStrings::Equals(TStrings *Strings) const
{
    if (!Strings || Strings->GetCount() != GetCount())
        return false;
    // The comparison is exact and ignores CompareStrings, so a case-insensitive list still tells
    // "A" from "a". Objects play no part.
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i) != Strings->Get(i))
            return false;
    return true;
}

void TStrings::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TStrings *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this exit, Clear would empty the source before it could be copied.
    if (src == this)
        return;
    // The separators, quote character and strict flag travel with the strings; the line break and
    // the noted encoding stay as they were. AddStrings passes on object pointers, not copies, so
    // at most one of the two lists may own them.
    WithUpdate(*this, [&] {
        Clear();
        nameValueSeparator_ = src->nameValueSeparator_;
        delimiter_ = src->delimiter_;
        quoteChar_ = src->quoteChar_;
        strictDelimiter_ = src->strictDelimiter_;
        AddStrings(src);
    });
}

QString TStrings::Names(int Index) const
{
    const QString s = Get(Index);
    const qsizetype p = s.indexOf(nameValueSeparator_);
    return p < 0 ? QString() : s.left(p);
}

QString TStrings::Values(const QString &Name) const
{
    // A missing name and an entry with an empty value both give an empty string. Use IndexOfName
    // to tell them apart.
    const int i = IndexOfName(Name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStrings::SetValues(const QString &Name, const QString &Value)
{
    const int i = IndexOfName(Name);
    if (Value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString entry = Name + nameValueSeparator_ + Value;
    // Replacing goes through Put, which a sorted TStringList refuses with an exception; adding a
    // new name to such a list works.
    if (i >= 0)
        Put(i, entry);
    else
        Add(entry);
}

QString TStrings::ValueFromIndex(int Index) const
{
    const QString s = Get(Index);
    const qsizetype p = s.indexOf(nameValueSeparator_);
    return p < 0 ? QString() : s.mid(p + 1);
}

void TStrings::SetValueFromIndex(int Index, const QString &Value)
{
    // Deleting the entry moves each later one down by one index, which matters to a caller looping
    // upwards.
    if (Value.isEmpty()) {
        Delete(Index);
        return;
    }
    Put(Index, Names(Index) + nameValueSeparator_ + Value);
}

QString TStrings::Text() const
{
    QString r;
    for (int i = 0; i < GetCount(); ++i) {
        r += Get(i);
        r += lineBreak_;
    }
    return r;
}

void TStrings::SetText(const QString &Value)
{
    WithUpdate(*this, [&] {
        Clear();
        const qsizetype n = Value.size();
        qsizetype start = 0, i = 0;
        while (i < n) {
            const QChar c = Value[i];
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                Add(Value.mid(start, i - start));
                // CR LF counts as one break. In "a\r\nb\n" the CR at 1 ends "a", the LF at 2 is
                // stepped over and start becomes 3; two CRs in a row would give an empty string
                // between them.
                if (c == QLatin1Char('\r') && i + 1 < n && Value[i + 1] == QLatin1Char('\n'))
                    ++i;
                start = ++i;
            } else {
                ++i;
            }
        }
        // Only text after the last break remains to be added. When the value ends in a break,
        // start equals n and nothing follows.
        if (start < n)
            Add(Value.mid(start));
    });
}

QString TStrings::DelimitedText() const { return delimitedText(delimiter_, quoteChar_, strictDelimiter_); }

void TStrings::SetDelimitedText(const QString &Value)
{
    setDelimitedText(Value, delimiter_, quoteChar_, strictDelimiter_);
}

// CommaText always uses the comma and the double quote, whatever Delimiter and QuoteChar say.
QString TStrings::CommaText() const { return delimitedText(QLatin1Char(','), QLatin1Char('"'), false); }

void TStrings::SetCommaText(const QString &Value)
{
    setDelimitedText(Value, QLatin1Char(','), QLatin1Char('"'), false);
}

QString TStrings::delimitedText(QChar delimiter, QChar quoteChar, bool strict) const
{
    const int n = GetCount();
    // A lone empty string is written as two quote characters, because bare empty output would read
    // back as a list with no strings.
    if (n == 1 && Get(0).isEmpty())
        return QString(2, quoteChar);
    QString r;
    for (int i = 0; i < n; ++i) {
        const QString s = Get(i);
        bool quote = false;
        // Quotes are needed for whatever setDelimitedText would otherwise split at or strip. With
        // the defaults, the strings "a b" and "c" come out as "a b",c with quotes round the first
        // only; in strict mode the blank alone would not call for them.
        for (QChar c : s)
            if (c == quoteChar || c == delimiter || (!strict && c.unicode() <= ' ') || (strict && c.unicode() == 0)) {
                quote = true;
                break;
            }
        if (i > 0)
            r += delimiter;
        r += quote ? AnsiQuotedStr(s, quoteChar) : s;
    }
    return r;
}

void TStrings::setDelimitedText(const QString &Value, QChar delimiter, QChar quoteChar, bool strict)
{
    const qsizetype n = Value.size();
    qsizetype i = 0;
    // A blank is any character up to and including the space, so tabs and line breaks count. In
    // strict mode nothing is blank, which turns skipBlanks into a no-op.
    auto isBlank = [&](qsizetype k) { return !strict && Value[k].unicode() <= ' '; };
    auto skipBlanks = [&] {
        while (i < n && isBlank(i))
            ++i;
    };
    WithUpdate(*this, [&] {
        Clear();
        skipBlanks();
        while (i < n) {
            QString s;
            if (Value[i] == quoteChar) {
                // A quoted string; doubled quotes stand for one.
                ++i;
                while (i < n) {
                    if (Value[i] == quoteChar) {
                        if (i + 1 < n && Value[i + 1] == quoteChar) {
                            s += quoteChar;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    s += Value[i++];
                }
            } else {
                const qsizetype from = i;
                // Outside strict mode a blank ends the string just as the delimiter does, so "a
                // b,c" gives three strings. A delimiter met at once gives an empty one, as between
                // the commas of "a,,b".
                while (i < n && Value[i] != delimiter && !isBlank(i))
                    ++i;
                s = Value.mid(from, i - from);
            }
            Add(s);
            skipBlanks();
            // At most one delimiter is consumed per string, so a second one in a row starts an
            // empty string on the next pass.
            if (i < n && Value[i] == delimiter) {
                ++i;
                if (i >= n)
                    Add(QString()); // a trailing delimiter ends with an empty string
                skipBlanks();
            }
        }
    });
}

void TStrings::BeginUpdate()
{
    // The state call comes before the increment, because TStringList::Changing fires only while
    // the count is still zero. Nested calls just raise the count.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    // The decrement comes before the state call, so that Changed sees a count of zero and fires
    // once for the whole batch. A call without a matching BeginUpdate does nothing.
    if (updateCount_ > 0 && --updateCount_ == 0)
        SetUpdateState(false);
}

void TStrings::LoadFromFile(const QString &FileName, TEncoding *Encoding)
{
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f, Encoding);
}

void TStrings::LoadFromStream(TStream *Stream, TEncoding *Encoding)
{
    // Only what lies after the current position is loaded. A position past the end would give a
    // negative size, hence the floor of zero, and the buffer is then cut to what Read delivered.
    const int64_t size = Stream->Size() - Stream->Position();
    QByteArray bytes(static_cast<qsizetype>(std::max<int64_t>(size, 0)), Qt::Uninitialized);
    bytes.resize(static_cast<qsizetype>(Stream->Read(bytes.data(), bytes.size())));
    TEncoding *found = nullptr;
    const int bom = TEncoding::GetBufferEncoding(bytes, found);
    // A byte-order mark overrides the encoding the caller asked for. The mark's length is skipped
    // before decoding; without a mark it is 0 and the whole buffer is decoded.
    if (found || Encoding) {
        encoding_ = found ? found : Encoding;
        SetText(encoding_->GetString(bytes.mid(bom)));
    } else {
        SetText(TEncoding::DecodeFileText(bytes, &encoding_));
    }
}

void TStrings::SaveToFile(const QString &FileName, TEncoding *Encoding) const
{
    // The full content is encoded in memory first, so an exception while encoding comes before the
    // file is touched.
    TMemoryStream bytes;
    SaveToStream(&bytes, Encoding);
    WriteFileWholeOrThrow(FileName, bytes.Bytes());
}

void TStrings::SaveToStream(TStream *Stream, TEncoding *Encoding) const
{
    // The encoding noted by an earlier load is not consulted. To write a file back in the encoding
    // it was read in, the caller passes Encoding() explicitly.
    const QByteArray bytes = Encoding ? Encoding->GetPreamble() + Encoding->GetBytes(Text()) : TEncoding::EncodeFileText(Text());
    Stream->WriteBuffer(bytes.constData(), bytes.size());
}

QStringList TStrings::ToStringList() const
{
    QStringList r;
    r.reserve(GetCount());
    for (int i = 0; i < GetCount(); ++i)
        r << Get(i);
    return r;
}

int TStrings::CompareStrings(const QString &S1, const QString &S2) const { return AnsiCompareText(S1, S2); }

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList::~TStringList()
{
    // The handlers are dropped first, so nothing done by the objects' destructors can call back
    // into an owner through them. Each pointer is nulled before its object is deleted.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (ownsObjects_)
        for (Item &i : list_)
            delete std::exchange(i.o, nullptr);
}

void TStringList::checkIndex(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        Error(QStringLiteral("List index out of bounds (%d)"), Index);
}

QString TStringList::Get(int Index) const
{
    checkIndex(Index);
    return list_[static_cast<size_t>(Index)].s;
}

TObject *TStringList::GetObject(int Index) const
{
    checkIndex(Index);
    return list_[static_cast<size_t>(Index)].o;
}

void TStringList::Put(int Index, const QString &S)
{
    // A replaced string could break the order that Find depends on, so a sorted list takes new
    // strings only through Add and AddObject.
    if (sorted_)
        Error(QStringLiteral("Operation not allowed on sorted list"), 0);
    checkIndex(Index);
    Changing();
    list_[static_cast<size_t>(Index)].s = S;
    Changed();
}

void TStringList::PutObject(int Index, TObject *AObject)
{
    checkIndex(Index);
    Changing();
    // Storing the object that is already there must not free it, which is why the old and new
    // pointers are compared before the delete.
    TObject *old = std::exchange(list_[static_cast<size_t>(Index)].o, AObject);
    // An owning list would otherwise lose the replaced object.
    if (ownsObjects_ && old != AObject)
        delete old;
    Changed();
}

void TStringList::insertItem(int Index, const QString &S, TObject *AObject)
{
    // Neither the index nor the sort order is checked here; InsertObject and AddObject settle both
    // beforehand.
    Changing();
    list_.insert(list_.begin() + Index, Item{S, AObject});
    Changed();
}

// Insert and Add lead into their object versions, the reverse of TStrings. An override that sent
// InsertObject back to Insert would recurse without end.
void TStringList::Insert(int Index, const QString &S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const QString &S, TObject *AObject)
{
    if (sorted_)
        Error(QStringLiteral("Operation not allowed on sorted list"), 0);
    if (Index < 0 || Index > GetCount())
        Error(QStringLiteral("List index out of bounds (%d)"), Index);
    insertItem(Index, S, AObject);
}

void TStringList::Delete(int Index)
{
    checkIndex(Index);
    Changing();
    // The item leaves the list before its object is freed, so the object's destructor cannot find
    // itself there.
    TObject *o = list_[static_cast<size_t>(Index)].o;
    list_.erase(list_.begin() + Index);
    if (ownsObjects_)
        delete o;
    Changed();
}

void TStringList::Clear()
{
    if (list_.empty())
        return;
    Changing();
    // The items move to a local vector, so the list is already empty while owned objects are being
    // destroyed.
    std::vector<Item> old;
    old.swap(list_);
    if (ownsObjects_)
        for (Item &i : old)
            delete i.o;
    Changed();
}

int TStringList::Add(const QString &S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const QString &S, TObject *AObject)
{
    int index = GetCount();
    // The duplicate setting counts only in a sorted list. With dupIgnore the existing index is
    // returned and AObject is not stored, so it stays with the caller; with dupAccept the new item
    // goes in front of its equals.
    if (sorted_) {
        if (Find(S, index)) {
            if (duplicates_ == dupIgnore)
                return index;
            if (duplicates_ == dupError)
                Error(QStringLiteral("String list does not allow duplicates"), 0);
        }
    }
    insertItem(index, S, AObject);
    return index;
}

int TStringList::IndexOf(const QString &S) const
{
    if (!sorted_)
        return TStrings::IndexOf(S);
    int i;
    return Find(S, i) ? i : -1;
}

void TStringList::Exchange(int Index1, int Index2)
{
    checkIndex(Index1);
    checkIndex(Index2);
    Changing();
    std::swap(list_[static_cast<size_t>(Index1)], list_[static_cast<size_t>(Index2)]);
    Changed();
}

void TStringList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    // Checked before anything moves, so that a refused move loses nothing.
    if (sorted_)
        Error(QStringLiteral("Operation not allowed on sorted list"), 0);
    checkIndex(CurIndex);
    checkIndex(NewIndex);
    // Both indexes are valid here, so the insert stays in range after the erase. Moving 0 to 2 in
    // a, b, c, d leaves b, c, d and then gives b, c, a, d. The item is never deleted, so an owned
    // object survives.
    Changing();
    Item it = std::move(list_[static_cast<size_t>(CurIndex)]);
    list_.erase(list_.begin() + CurIndex);
    list_.insert(list_.begin() + NewIndex, std::move(it));
    Changed();
}

bool TStringList::Find(const QString &S, int &Index) const
{
    // Searching "b" in a, b, b, d narrows hi to 2 and then 1, raises lo to 1 and returns the first
    // "b". Searching "c" ends at 3 with false, the place to insert it. The list must be in
    // CompareStrings order.
    int lo = 0, hi = GetCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareStrings(list_[static_cast<size_t>(mid)].s, S) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    Index = lo;
    return lo < GetCount() && CompareStrings(list_[static_cast<size_t>(lo)].s, S) == 0;
}

void TStringList::Sort()
{
    CustomSort([](TStringList *l, int a, int b) {
        return l->CompareStrings(l->list_[static_cast<size_t>(a)].s, l->list_[static_cast<size_t>(b)].s);
    });
}

void TStringList::CustomSort(const TStringListSortCompare &Compare)
{
    if (GetCount() < 2)
        return;
    Changing();
    // Sort a permutation with the caller's index-based comparison, then apply it. Stable, so
    // equal strings keep their order.
    std::vector<int> order(list_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Only the index vector is rearranged while Compare runs, so the indexes it receives stay
    // valid and an exception from it leaves the items in place.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(list_.size());
    for (int i : order)
        sorted.push_back(std::move(list_[static_cast<size_t>(i)]));
    list_.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool Value)
{
    if (Value == sorted_)
        return;
    // Sorting comes before the flag is set, so Find is never used on a list not yet in order.
    // Turning the flag off keeps the present order.
    if (Value)
        Sort();
    sorted_ = Value;
}

void TStringList::SetCaseSensitive(bool Value)
{
    if (Value == caseSensitive_)
        return;
    // The flag is set before sorting because CompareStrings reads it. A sorted list must be
    // reordered, since binary search needs the order of the comparison now in force.
    caseSensitive_ = Value;
    if (sorted_)
        Sort();
}

int TStringList::CompareStrings(const QString &S1, const QString &S2) const
{
    return caseSensitive_ ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating)
{
    if (Updating)
        Changing();
    else
        Changed();
}
