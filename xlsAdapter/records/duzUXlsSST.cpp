/*
 * Keeps cell texts as entries of one byte buffer, known by their offset, and writes them as SST,
 * CONTINUE and EXTSST records. After Load, cells take their entries with AttachToSST while the
 * list is still in file order; only then may Sort reorder it. AddString finds or makes an entry
 * through a hash index, Release only lowers its count, and FixRefs drops entries left at zero,
 * which has to happen before a save. Saving the table gives each entry its index, so the cells are
 * written after it. The last two cell classes carry their own text and bypass the table.
 */
#include "xlsAdapter/records/duzUXlsSST.h"

#include "framework/rtl/Exceptions.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/records/duzUXlsOtherRecords.h"
#include "xlsAdapter/records/duzUXlsStrings.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

const char *const SRefsPositive = "Refs should be >0";

// The buffer starts small and doubles, so a workbook pays for the strings it holds, not for a
// fixed block.
constexpr size_t MemSSTFirstBlock = 4096;
constexpr int32_t MaxRecord = 8228; // header and 8224 data bytes

// Offsets inside the string part of an entry.
struct TStrParts
{
    uint16_t Count = 0;
    uint8_t Options = 0;
    // The units differ: Count is in characters, Runs in 4-byte units and FarEast in bytes.
    uint16_t Runs = 0;
    uint32_t FarEast = 0;
    int32_t CharsPos = 0; // from the start of the string
};

// The optional sizes stand between the option byte and the characters, runs first. With options
// 0x0D the run count is at 3, the far-east size at 5 and the characters start at 9. Nothing is
// bounds-checked here, so the string must already be known to be whole.
TStrParts ReadParts(const uint8_t *Str)
{
    TStrParts p;
    p.Count = GetWord(Str, 0);
    p.Options = Str[2];
    int32_t pos = 3;
    if (p.Options & 8) {
        p.Runs = GetWord(Str, pos);
        pos += 2;
    }
    if (p.Options & 4) {
        p.FarEast = GetLongWord(Str, pos);
        pos += 4;
    }
    p.CharsPos = pos;
    return p;
}

int32_t CharBytes(const TStrParts &p) { return p.Count * (p.Options & 1 ? 2 : 1); }

QString DecodeChars(const uint8_t *Str, const TStrParts &p)
{
    const uint8_t *c = Str + p.CharsPos;
    QString s(p.Count, Qt::Uninitialized);
    for (int32_t i = 0; i < p.Count; ++i)
        s[i] = p.Options & 1 ? QChar(GetWord(c, 2 * i)) : QChar(c[i]);
    return s;
}

// Junk in a file can leave half of a surrogate pair in a text; it becomes U+FFFD as the table
// is read, so that the grid, every reader and a saved file see the same character.
void ReplaceLoneSurrogates(uint8_t *Str)
{
    // The replacement keeps the length, so the entry size stays valid, but it changes bytes that
    // are hashed; it has to run before the entry goes into the index. One-byte characters cannot
    // be surrogates.
    const TStrParts p = ReadParts(Str);
    if (!(p.Options & 1))
        return;
    uint8_t *c = Str + p.CharsPos;
    for (int32_t i = 0; i < p.Count; ++i) {
        const uint16_t u = GetWord(c, 2 * i);
        if ((u & 0xF800) != 0xD800)
            continue;
        // D83D DE00 is kept as a pair, while D83D 0041 becomes FFFD 0041. A low half reached here
        // has no high half before it and is replaced too.
        if (u < 0xDC00 && i + 1 < p.Count && (GetWord(c, 2 * (i + 1)) & 0xFC00) == 0xDC00) {
            ++i; // a whole pair
            continue;
        }
        SetWord(c, 2 * i, 0xFFFD);
    }
}

// One SST record and its CONTINUE records, assembled in a fixed buffer; without a stream the
// bytes are only counted.
class TSSTWriter
{
public:
    explicit TSSTWriter(TOle2File *aStream) : Stream(aStream)
    {
        SetWord(Buf, 0, xlr_SST);
    }

    // Closes the record in the buffer and begins a CONTINUE with an empty body. L is left just
    // after the 4-byte header; a caller that goes on with characters must skip one more byte for
    // the option byte, which is zeroed here.
    void Flush()
    {
        SetWord(Buf, 2, L - 4);
        if (Stream) {
            Stream->WriteMem(Buf, L);
        }
        Written += L;
        SetWord(Buf, 0, xlr_CONTINUE);
        Buf[4] = 0;
        Buf[5] = 0;
        L = 4;
    }
    void Finish()
    {
        SetWord(Buf, 2, L - 4);
        if (Stream)
            Stream->WriteMem(Buf, L);
        Written += L;
    }
    int32_t Room() const { return MaxRecord - L; }

    void WriteString(uint8_t *Entry)
    {
        // The fixed part of a string takes at most 9 bytes and must not be split over two records.
        // Starting with 32 bytes free also leaves room for some characters, so the loop below
        // always advances.
        if (Room() < 32)
            Flush();
        if (Stream) {
            // The record is still in the buffer, so the stream stands at its start and adding L
            // gives the place of the string. WriteExtSST reads both values later. A counting run
            // leaves them alone.
            SetLongWord(Entry, 4, uint32_t(Stream->Position() + L));
            SetWord(Entry, 8, L);
        }
        const uint8_t *str = Entry + SSTEntryHeader;
        const TStrParts p = ReadParts(str);
        // Count, option byte, run count and far-east size always fit after the check above.
        std::memcpy(Buf + L, str, size_t(p.CharsPos));
        int32_t optPos = L + 2;
        L += p.CharsPos;

        const bool wide = p.Options & 1;
        const uint8_t *chars = str + p.CharsPos;
        auto charAt = [&](int32_t i) -> uint16_t { return wide ? GetWord(chars, 2 * i) : chars[i]; };
        int32_t cur = 0;
        // Each record's share of the text has its own option byte, so the width can change only at
        // a record boundary. Each pass picks the form that puts more characters into the room
        // left.
        while (cur < p.Count) {
            const int32_t left = p.Count - cur;
            const int32_t compressed = std::min(left, Room());
            const int32_t wideFit = std::min(left, Room() / 2);
            int32_t fit = compressed;
            if (wide) {
                fit = 0;
                // Counts the leading characters that fit in one byte. With 100 bytes free and 200
                // wide characters left, 50 fit as wide; if the first 60 are below 0x100, those 60
                // are written as single bytes instead.
                while (fit < compressed && charAt(cur + fit) < 0x100)
                    ++fit;
            }
            if (fit >= wideFit) {
                for (int32_t i = 0; i < fit; ++i)
                    Buf[L + i] = uint8_t(charAt(cur + i));
                // Only the width bit is touched, since in the first record this byte also holds
                // the flags for runs and far-east data.
                Buf[optPos] &= uint8_t(~1);
                L += fit;
                cur += fit;
            } else {
                for (int32_t i = 0; i < wideFit; ++i)
                    SetWord(Buf, L + 2 * i, charAt(cur + i));
                Buf[optPos] |= 1;
                L += 2 * wideFit;
                cur += wideFit;
            }
            if (cur < p.Count) {
                Flush();
                // The continued text starts with a fresh option byte at offset 4, and its
                // characters follow from 5.
                optPos = 4;
                L = 5;
            }
        }
        WriteBlock(chars + CharBytes(p), int64_t(p.Runs) * 4 + p.FarEast);
    }

    // Runs and far-east data, never splitting a 4-byte unit.
    void WriteBlock(const uint8_t *Src, int64_t Size)
    {
        while (Size > 0) {
            // With fewer than 4 bytes free the chunk is 0 and the pass only flushes. Unlike
            // characters, this data continues right after the record header, without an option
            // byte.
            const int32_t chunk = int32_t(std::min<int64_t>(Size, (Room() / 4) * 4));
            std::memcpy(Buf + L, Src, size_t(chunk));
            L += chunk;
            Src += chunk;
            Size -= chunk;
            if (Size > 0)
                Flush();
        }
    }

    TOle2File *Stream;
    uint8_t Buf[MaxRecord] = {};
    // Starts after the 4-byte header and two 4-byte totals, which WriteStrings fills in before the
    // first string can cause a flush.
    int32_t L = 12;
    int64_t Written = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TSST

TSST::TSST() : FIndex(0, THash{this}, TEqual{this}) {}

// Hashes the string bytes only. The entry header must stay out of it, because reference counts and
// save positions change while the entry is in the index.
size_t TSST::THash::operator()(int32_t h) const
{
    const int32_t size = Owner->EntrySize(h) - SSTEntryHeader;
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char *>(Owner->GetEntry(h) + SSTEntryHeader), size_t(size)));
}

bool TSST::TEqual::operator()(int32_t a, int32_t b) const
{
    const int32_t sa = Owner->EntrySize(a);
    // Comparing the sizes first keeps memcmp inside both entries. The comparison is by bytes, so
    // the same text stored in another width or with other runs is a different entry.
    return sa == Owner->EntrySize(b) &&
           std::memcmp(Owner->GetEntry(a) + SSTEntryHeader, Owner->GetEntry(b) + SSTEntryHeader,
                       size_t(sa - SSTEntryHeader)) == 0;
}

// The size is not stored but worked out from the string head: "abc" in single bytes without runs
// takes 16 + 3 + 3 = 22.
int32_t TSST::EntrySize(int32_t aEntry) const
{
    const uint8_t *str = GetEntry(aEntry) + SSTEntryHeader;
    const TStrParts p = ReadParts(str);
    return SSTEntryHeader + p.CharsPos + CharBytes(p) + p.Runs * 4 + int32_t(p.FarEast);
}

// Shorter entries come first and bytes decide only between equal sizes, so this is a search order,
// not an alphabetical one.
bool TSST::Less(int32_t a, int32_t b) const
{
    const int32_t sa = EntrySize(a);
    const int32_t sb = EntrySize(b);
    if (sa != sb)
        return sa < sb;
    return std::memcmp(GetEntry(a) + SSTEntryHeader, GetEntry(b) + SSTEntryHeader, size_t(sa - SSTEntryHeader)) < 0;
}

// May move the buffer, so pointers from GetEntry must be taken again afterwards; handles stay
// good. The length doubles until it exceeds the end: 4000 bytes used plus 100 needed turns 4096
// into 8192.
void TSST::Reserve(int32_t Size)
{
    const int64_t end = int64_t(FMemSST.UsedSize) + Size;
    if (end > INT32_MAX)
        ErrInvalidString();
    size_t len = std::max(FMemSST.Buffer.size(), MemSSTFirstBlock);
    while (int64_t(len) <= end)
        len = len < size_t(INT32_MAX) / 2 ? len * 2 : size_t(INT32_MAX) + 1;
    if (len != FMemSST.Buffer.size())
        FMemSST.Buffer.resize(len);
}

// The bytes of the string at Ofs when it lies whole in R (it then reads back as exactly these
// bytes), else 0.
static int32_t WholeStringSize(const TBaseRecord *R, int32_t Ofs)
{
    // The sums are 64-bit because the far-east size comes from the file and could overflow 32
    // bits. A whole string has at least 3 bytes, so 0 is free to mean "not whole".
    const int64_t end = R->DataSize;
    if (Ofs < 0 || Ofs + 3 > end)
        return 0;
    const uint8_t *p = R->Data + Ofs;
    const uint8_t options = p[2];
    int64_t n = 3, runs = 0, farEast = 0;
    if (options & 8) {
        if (Ofs + n + 2 > end)
            return 0;
        runs = GetWord(p, int32_t(n));
        n += 2;
    }
    if (options & 4) {
        if (Ofs + n + 4 > end)
            return 0;
        farEast = GetLongWord(p, int32_t(n));
        n += 4;
    }
    n += int64_t(GetWord(p, 0)) * (options & 1 ? 2 : 1) + 4 * runs + farEast;
    return Ofs + n <= end ? int32_t(n) : 0;
}

void TSST::Load(TSSTRecord *aSSTRecord)
{
    TBaseRecord *r = aSSTRecord;
    // The first 8 data bytes are the two totals.
    int32_t ofs = 8;
    // The lists are made at their size at once, for up to 65,536 entries (a larger table grows
    // past that as it is read). Every entry takes at least three bytes of the records, so a
    // count they cannot hold reserves no more than they can.
    const size_t most = std::min<size_t>(size_t(std::max(aSSTRecord->TotalSizeNoHeaders(), 0)) / 3, 65536);
    const size_t expected = FList.size() + std::min<size_t>(aSSTRecord->Count, most);
    FList.reserve(expected);
    FIndex.reserve(expected);
    for (uint32_t i = 0; i < aSSTRecord->Count; ++i) {
        // Most strings lie whole in one record: their bytes are copied as they are.
        if (const int32_t whole = WholeStringSize(r, ofs); whole > 0) {
            const int32_t size = SSTEntryHeader + whole;
            Reserve(size);
            const int32_t h = FMemSST.UsedSize;
            // The reference count starts at 0; cells add theirs in AttachToSST. The bytes may hold
            // remains of an earlier candidate, so they have to be cleared.
            std::memset(GetEntry(h), 0, SSTEntryHeader);
            std::memcpy(GetEntry(h) + SSTEntryHeader, r->Data + ofs, size_t(whole));
            ReplaceLoneSurrogates(GetEntry(h) + SSTEntryHeader);
            ofs += whole;
            FMemSST.UsedSize += size;
            FList.push_back(h);
            // A duplicate in the file stays in the list, because cells refer to entries by
            // position, but the index keeps only the first one.
            FIndex.insert(h);
            continue;
        }
        // Takes strings that run on into a CONTINUE record. The loop relies on r and ofs standing
        // behind the string afterwards.
        TExcelString es(2, r, ofs);
        const int32_t size = SSTEntryHeader + int32_t(es.TotalSize());
        Reserve(size);
        const int32_t h = FMemSST.UsedSize;
        std::memset(GetEntry(h), 0, SSTEntryHeader);
        es.CopyToPtr(FMemSST.Buffer.data(), h + SSTEntryHeader);
        ReplaceLoneSurrogates(GetEntry(h) + SSTEntryHeader);
        FMemSST.UsedSize += size;
        FList.push_back(h);
        FIndex.insert(h);
    }
    // Stops EnsureSorted from reordering the list before the cells have looked up their file
    // positions. Sort turns the upkeep on again.
    FKeepSorted = false;
}

void TSST::Clear()
{
    FIndex.clear();
    FList.clear();
    // The buffer keeps its size: entries are built from UsedSize on.
    FMemSST.UsedSize = 0;
    FKeepSorted = true;
    FSortedLen = 0;
}

void TSST::Sort()
{
    // Only positions change. Handles held by cells are buffer offsets and stay valid.
    std::sort(FList.begin(), FList.end(), [this](int32_t a, int32_t b) { return Less(a, b); });
    FKeepSorted = true;
    FSortedLen = FList.size();
}

void TSST::EnsureSorted()
{
    // Additions go to the end, so a length equal to FSortedLen means nothing is out of place.
    // Otherwise only the new tail is sorted and then merged into the sorted front.
    if (!FKeepSorted || FSortedLen == FList.size())
        return;
    const auto less = [this](int32_t a, int32_t b) { return Less(a, b); };
    const auto mid = FList.begin() + std::ptrdiff_t(FSortedLen);
    std::sort(mid, FList.end(), less);
    std::inplace_merge(FList.begin(), mid, FList.end(), less);
    FSortedLen = FList.size();
}

int32_t TSST::BuildCandidate(const QString &s, const TRTFRunList &RTFRuns)
{
    if (s.size() > 0xFFFF || RTFRuns.size() > 0xFFFF)
        ErrInvalidString();
    const bool wide = IsWide(s);
    const bool rich = !RTFRuns.empty();
    const int32_t size = SSTEntryHeader + 3 + (rich ? 2 : 0) + int32_t(s.size()) * (wide ? 2 : 1) +
                         int32_t(RTFRuns.size()) * 4;
    // Reserve comes before GetEntry, as it may move the buffer. With UsedSize left where it is, an
    // unused candidate is simply overwritten by the next one.
    Reserve(size);
    const int32_t h = FMemSST.UsedSize;
    uint8_t *e = GetEntry(h);
    std::memset(e, 0, SSTEntryHeader);
    int32_t pos = SSTEntryHeader;
    SetWord(e, pos, int32_t(s.size()));
    e[pos + 2] = uint8_t((wide ? 1 : 0) + (rich ? 8 : 0));
    pos += 3;
    if (rich) {
        SetWord(e, pos, int32_t(RTFRuns.size()));
        pos += 2;
    }
    for (QChar c : s) {
        if (wide) {
            SetWord(e, pos, c.unicode());
            pos += 2;
        } else {
            e[pos++] = uint8_t(c.unicode());
        }
    }
    for (const TRTFRun &run : RTFRuns) {
        SetWord(e, pos, run.FirstChar);
        SetWord(e, pos + 2, run.FontIndex);
        pos += 4;
    }
    return h;
}

int32_t TSST::AddString(const QString &s, const TRTFRunList &RTFRuns)
{
    // The index compares handles, so the text must be in the buffer before it can be looked up.
    const int32_t h = BuildCandidate(s, RTFRuns);
    // One lookup: the candidate goes into the index unless an equal string stands there.
    const auto [found, added] = FIndex.insert(h);
    if (!added) {
        // This also revives an entry whose count had dropped to 0 but which FixRefs has not
        // removed yet.
        AddRef(*found);
        return *found;
    }
    FMemSST.UsedSize += EntrySize(h);
    SetLongWord(GetEntry(h), 0, 1);
    FList.push_back(h);
    return h;
}

bool TSST::Find(const QString &s, const TRTFRunList &RTFRuns, int32_t &Index)
{
    EnsureSorted();
    const int32_t h = BuildCandidate(s, RTFRuns);
    // The binary search needs a sorted list, so after Load the result means something only once
    // Sort has run.
    const auto it = std::lower_bound(FList.begin(), FList.end(), h, [this](int32_t a, int32_t b) { return Less(a, b); });
    Index = int32_t(it - FList.begin());
    return it != FList.end() && !Less(h, *it);
}

void TSST::AddRef(int32_t aEntry) { SetLongWord(GetEntry(aEntry), 0, Refs(aEntry) + 1); }

// The entry stays in the list at 0, so a handle can be released and taken again without a gap.
void TSST::Release(int32_t aEntry)
{
    if (Refs(aEntry) > 0)
        SetLongWord(GetEntry(aEntry), 0, Refs(aEntry) - 1);
}

void TSST::FixRefs()
{
    EnsureSorted();
    size_t kept = 0;
    for (size_t i = 0; i < FList.size(); ++i) {
        const int32_t h = FList[i];
        if (Refs(h) == 0) {
            const auto it = FIndex.find(h);
            // With duplicates the index may hold another entry of the same text, which must not be
            // erased in place of this one.
            if (it != FIndex.end() && *it == h)
                FIndex.erase(it);
        } else {
            FList[kept++] = h;
        }
    }
    // The kept entries retain their order, so a sorted list stays sorted. The buffer is not
    // compacted, since that would change handles.
    FList.resize(kept);
    FSortedLen = FKeepSorted ? kept : 0;
}

QString TSST::EntryText(int32_t aEntry) const
{
    const uint8_t *str = GetEntry(aEntry) + SSTEntryHeader;
    return DecodeChars(str, ReadParts(str));
}

TRTFRunList TSST::EntryRuns(int32_t aEntry) const
{
    const uint8_t *str = GetEntry(aEntry) + SSTEntryHeader;
    const TStrParts p = ReadParts(str);
    TRTFRunList runs(p.Runs);
    const uint8_t *r = str + p.CharsPos + CharBytes(p);
    for (int32_t i = 0; i < p.Runs; ++i)
        runs[size_t(i)] = TRTFRun{GetWord(r, 4 * i), GetWord(r, 4 * i + 2)};
    return runs;
}

int64_t TSST::WriteStrings(TOle2File *DataStream)
{
    TSSTWriter w(DataStream);
    uint32_t total = 0;
    for (size_t i = 0; i < FList.size(); ++i) {
        // The first record may be flushed while strings are being written, so the reference total
        // has to be known beforehand. Indexes are stored only in a real save; counting leaves the
        // entries unchanged.
        uint8_t *e = GetEntry(FList[i]);
        if (DataStream) {
            Assert(GetLongWord(e, 0) > 0, QString::fromLatin1(SRefsPositive));
            SetLongWord(e, 12, uint32_t(i));
        }
        total += GetLongWord(e, 0);
    }
    SetLongWord(w.Buf, 4, total);
    SetLongWord(w.Buf, 8, uint32_t(FList.size()));
    for (int32_t h : FList)
        w.WriteString(GetEntry(h));
    w.Finish();
    return w.Written;
}

void TSST::SaveToStream(TOle2File *DataStream)
{
    // The order matters: the list must be sorted before indexes are given out, and WriteExtSST
    // uses the positions that WriteStrings has just stored.
    EnsureSorted();
    WriteStrings(DataStream);
    WriteExtSST(DataStream);
}

// Keeps the buckets to 128 at most, so EXTSST fits in one record: 1000 strings give 8 per bucket
// and 125 buckets, 2000 give 16 and again 125.
int32_t TSST::PerBucket() const { return std::max<int32_t>(Count() / 128 + 1, 8); }

int32_t TSST::Buckets() const { return Count() == 0 ? 0 : (Count() - 1) / PerBucket() + 1; }

void TSST::WriteExtSST(TOle2File *DataStream)
{
    const int32_t per = PerBucket();
    const int32_t buckets = Buckets();
    std::vector<uint8_t> b(size_t(6 + 8 * buckets), 0);
    SetWord(b.data(), 0, xlr_EXTSST);
    SetWord(b.data(), 2, 8 * buckets + 2);
    SetWord(b.data(), 4, per);
    for (int32_t k = 0; k < buckets; ++k) {
        // Each bucket describes its first string: stream position, offset in its record and two
        // zero bytes.
        const uint8_t *e = GetEntry(FList[size_t(k * per)]);
        SetLongWord(b.data(), 6 + 8 * k, GetLongWord(e, 4));
        SetWord(b.data(), 10 + 8 * k, GetWord(e, 8));
    }
    DataStream->WriteMem(b.data(), int64_t(b.size()));
}

int64_t TSST::TotalSize()
{
    // Where the records split depends on the order of the strings, so the count must run over the
    // same order as the save.
    EnsureSorted();
    return WriteStrings(nullptr) + 8 * Buckets() + 6;
}

// ---------------------------------------------------------------------------------------------
// Text cells

TLabelSSTRecord::TLabelSSTRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize)
    : TCellRecord(aId, aData, aDataSize)
{
    CheckSize(10);
}

TLabelSSTRecord::~TLabelSSTRecord()
{
    if (pSSTEntry >= 0 && SST)
        SST->Release(pSSTEntry);
}

TLabelSSTRecord *TLabelSSTRecord::CreateFromData(uint16_t aRow, uint16_t aCol, uint16_t aXF, TSST *aSST)
{
    TLabelSSTRecord *r = TCellRecord::CreateFromData<TLabelSSTRecord>(xlr_LABELSST, 10, aRow, aCol, aXF);
    r->SST = aSST;
    return r;
}

void TLabelSSTRecord::AttachToSST(TSST *aSST)
{
    const uint32_t index = GetLongWord(Data, 6);
    // Checked before anything changes, so a bad index leaves the cell with its old entry.
    if (index >= uint32_t(aSST->Count()))
        ErrExcelInvalid();
    if (pSSTEntry >= 0 && SST)
        SST->Release(pSSTEntry);
    SST = aSST;
    pSSTEntry = aSST->Items(int32_t(index));
    SST->AddRef(pSSTEntry);
}

QString TLabelSSTRecord::AsString() const { return pSSTEntry >= 0 && SST ? SST->EntryText(pSSTEntry) : QString(); }

TRichString TLabelSSTRecord::AsRichString() const
{
    if (pSSTEntry < 0 || !SST)
        return TRichString();
    return TRichString{SST->EntryText(pSSTEntry), SST->EntryRuns(pSSTEntry)};
}

// Replaces the whole text, so formatting runs the cell had are gone.
void TLabelSSTRecord::SetAsString(const QString &Value) { SetAsRichString(TRichString{Value, {}}); }

void TLabelSSTRecord::SetAsRichString(const TRichString &Value)
{
    Assert(SST != nullptr, QStringLiteral("Text cell without a string table"));
    const int32_t old = pSSTEntry;
    // The new entry is taken before the old one is released; if AddString fails, the cell keeps
    // its text and its reference.
    pSSTEntry = SST->AddString(Value.Value, Value.RTFRuns);
    if (old >= 0)
        SST->Release(old);
}

void TLabelSSTRecord::SaveToStream(TOle2File *Workbook)
{
    // The index is valid only after the table has been saved in its present state. A cell without
    // an entry writes its data as it stands.
    if (pSSTEntry >= 0 && SST)
        SetLongWord(Data, 6, SST->SavedIndex(pSSTEntry));
    TCellRecord::SaveToStream(Workbook);
}

TBaseRecord *TLabelSSTRecord::DoCopyTo() const
{
    auto *r = static_cast<TLabelSSTRecord *>(TCellRecord::DoCopyTo());
    r->SST = SST;
    r->pSSTEntry = pSSTEntry;
    // The copy releases the entry in its own destructor, so it needs its own reference.
    if (pSSTEntry >= 0 && SST)
        SST->AddRef(pSSTEntry);
    return r;
}

TLabelRecord::TLabelRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TCellRecord(aId, aData, aDataSize)
{
    CheckSize(9);
    try {
        // Measures the string once so that a damaged record is rejected here and not when Value is
        // read.
        StrDataSize(true, Data, 6, DataSize);
    } catch (const Exception &) {
        Invalid();
    }
}

Variant TLabelRecord::Value() const
{
    int64_t size = 0;
    QString text;
    ReadStrData(true, Data, 6, DataSize, size, text);
    return Variant(text);
}

TRStringRecord::TRStringRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize)
    : TCellRecord(aId, aData, aDataSize)
{
    CheckSize(9);
    try {
        // A trial read whose result is dropped; it checks the text, the run count and the runs
        // together.
        AsRichString();
    } catch (const Exception &) {
        Invalid();
    }
}

Variant TRStringRecord::Value() const { return Variant(AsRichString().Value); }

TRichString TRStringRecord::AsRichString() const
{
    TRichString r;
    int64_t size = 0;
    ReadStrData(true, Data, 6, DataSize, size, r.Value);
    // The run count follows the text directly. If the text takes 8 bytes, the count is at 14 and
    // the runs start at 16, so 2 runs need 24 data bytes.
    int64_t pos = 6 + size;
    if (pos + 2 > DataSize)
        ErrorReadingRecord();
    const uint16_t n = GetWord(Data, int32_t(pos));
    pos += 2;
    if (pos + 4 * int64_t(n) > DataSize)
        ErrorReadingRecord();
    r.RTFRuns.resize(n);
    for (int32_t i = 0; i < n; ++i)
        r.RTFRuns[size_t(i)] = TRTFRun{GetWord(Data, int32_t(pos) + 4 * i), GetWord(Data, int32_t(pos) + 4 * i + 2)};
    return r;
}
