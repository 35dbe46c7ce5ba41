// The picture store of the drawing group and the picture references of property tables.
#include "xlsAdapter/drawing/duzUEscherRecords.h"

#include "framework/rtl/Streams.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/drawing/duzUXlsMD5.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

const char *const SNoWmf = "To insert WMF files you need to instal TPngImage";
const char *const SNilBStore = "BStore can't be nil";
const char *const SErrProcessingEscher = "Error processing Escher record";

[[noreturn]] void Fail(const char *Msg) { throw Exception(QString::fromLatin1(Msg)); }

// How a picture type is written: StoreType is the first byte of the store entry, BlipId the id of
// the picture record nested in it, and Instance the upper 12 bits of that record's first header
// word.
struct TBlipKind
{
    uint8_t StoreType;
    uint16_t BlipId;
    uint16_t Instance;
};

// In each row the record id is 0xF018 plus the store type, as 6 and 0xF01E for PNG. The metafile
// and default rows are not reached from CreateBlipRecord, which refuses those types first.
TBlipKind KindOf(TXlsImgTypes t)
{
    switch (t) {
    case xli_Emf:
        return {2, 0xF01A, 0x3D4};
    case xli_Wmf:
        return {3, 0xF01B, 0x216};
    case xli_Jpeg:
        return {5, 0xF01D, 0x46A};
    case xli_Png:
        return {6, 0xF01E, 0x6E0};
    case xli_Bmp:
        return {7, 0xF01F, 0x7A8};
    default:
        return {1, 0xF019, 0x000};
    }
}

// Reverses KindOf for the five known types; any other byte, including the 1 of KindOf's default,
// reads as unknown.
TXlsImgTypes KindOfStoreType(uint8_t StoreType)
{
    switch (StoreType) {
    case 2:
        return xli_Emf;
    case 3:
        return xli_Wmf;
    case 5:
        return xli_Jpeg;
    case 6:
        return xli_Png;
    case 7:
        return xli_Bmp;
    default:
        return xli_Unknown;
    }
}

// Raster pictures carry a tag byte after the identifier.
bool IsRaster(TXlsImgTypes t) { return t == xli_Jpeg || t == xli_Png || t == xli_Bmp; }

TEscherBStoreRecord *StoreOf(TEscherDwgGroupCache *aDwgGroupCache)
{
    // A null group cache counts as a missing store, so both cases end in the same assertion.
    TEscherBStoreRecord *store = aDwgGroupCache ? aDwgGroupCache->BStore : nullptr;
    Assert(store != nullptr, SNilBStore);
    return store;
}

// The entry of the picture in the store: the one already there, or the new one inserted.
TEscherBSERecord *FindOrInsertBlip(TEscherDwgGroupCache *aDwgGroupCache, const QByteArray &aPicture,
                                   TXlsImgTypes aDataType, int32_t &Index)
{
    // The search needs a complete entry to compare with, so a candidate is built first and freed
    // again if the picture is already there. No reference is counted here: a new entry has 0 until
    // the caller adds one.
    TEscherBStoreRecord *store = StoreOf(aDwgGroupCache);
    std::unique_ptr<TEscherBSERecord> bse(CreateBlipRecord(aPicture, aDataType, aDwgGroupCache));
    TEscherRecordList *list = store->ContainedRecords();
    int i = 0;
    if (list->Find(bse.get(), i)) {
        Index = i;
        return static_cast<TEscherBSERecord *>(list->Items(i));
    }
    // Find has left in i the place to insert at. Later entries move up one position, which is why
    // property tables keep pointers and write positions only when saving. The candidate is
    // released after Insert, so a failing insert still frees it.
    list->Insert(i, bse.get());
    Index = i;
    return bse.release();
}

constexpr uint8_t EmptyBmpBytes[54] = {
    40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x0B, 0, 0,
    0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr int32_t BmpFileHeadSize = 14;

// The file header of a bitmap file holding Dib: "BM", the file's size, two reserved words and
// where the pixels start (after the info header, the colour masks and the colour table). A Dib
// whose info header cannot be read gets 0 there.
QByteArray BmpFileHeadFor(const QByteArray &Dib)
{
    const auto *d = reinterpret_cast<const uint8_t *>(Dib.constData());
    const int64_t n = Dib.size();
    int64_t pixels = 0;
    // Fewer than 4 bytes give 0, which matches neither header form below and leaves the pixel
    // start at 0.
    const uint32_t infoSize = n >= 4 ? GetLongWord(d, 0) : 0;
    if (infoSize == 12 && n >= 12) {
        const uint16_t bits = GetWord(d, 10);
        // This header form has 3-byte colours: 8 bits give 14 + 12 + 768 = 794, while 24 bits have
        // no table and give 26.
        pixels = BmpFileHeadSize + 12 + (bits <= 8 ? 3 * (int64_t(1) << bits) : 0);
    } else if (infoSize >= 40 && infoSize <= 124 && n >= 40) {
        const uint16_t bits = GetWord(d, 14);
        const uint32_t compression = GetLongWord(d, 16);
        const uint32_t used = GetLongWord(d, 32);
        // Only a 40-byte header is followed by separate masks, three or four of 4 bytes each; for
        // longer ones nothing is added.
        const int64_t masks = infoSize == 40 ? (compression == 3 ? 12 : compression == 6 ? 16 : 0) : 0;
        // An explicit colour count wins at any depth; otherwise depths up to 8 bits have a full
        // table. An 8-bit picture with a 40-byte header and no count starts its pixels at 14 + 40
        // + 1024 = 1078.
        const int64_t colors = used != 0 ? used : bits <= 8 ? int64_t(1) << bits : 0;
        pixels = BmpFileHeadSize + infoSize + masks + 4 * colors;
    }
    const int64_t size = BmpFileHeadSize + n;
    // A start beyond the end of the file, or a file too large for the 32-bit size field, is
    // treated like an unreadable header.
    if (pixels > size || size > UINT32_MAX)
        pixels = 0;
    uint8_t head[BmpFileHeadSize] = {'B', 'M'};
    SetLongWord(head, 2, uint32_t(std::min<int64_t>(size, UINT32_MAX)));
    SetLongWord(head, 10, uint32_t(pixels));
    return QByteArray(reinterpret_cast<const char *>(head), BmpFileHeadSize);
}

// A workbook keeps bitmaps without their file header. A file whose header is the one its bitmap
// would be given back with is stored without it; any other header stays, so that the picture
// reads back exactly as it came.
QByteArray StoredBitmap(const QByteArray &Picture)
{
    if (Picture.size() <= BmpFileHeadSize || !Picture.startsWith("BM"))
        return Picture;
    const QByteArray dib = Picture.mid(BmpFileHeadSize);
    // All 14 bytes must agree, so a nonzero reserved word or an unusual pixel start is enough to
    // keep the header.
    return BmpFileHeadFor(dib) == Picture.left(BmpFileHeadSize) ? dib : Picture;
}

} // namespace

void CheckBlipKind(TXlsImgTypes aDataType, TEscherDwgGroupCache *aDwgGroupCache)
{
    // Metafiles and unknown types are all refused with the same message, before the store is
    // looked at.
    if (!IsRaster(aDataType))
        Fail(SNoWmf);
    StoreOf(aDwgGroupCache);
}

QByteArray EmptyBmp()
{
    // Built once; QByteArray copies on write, so a caller that changes its result leaves this one
    // alone.
    static const QByteArray b(reinterpret_cast<const char *>(EmptyBmpBytes), sizeof EmptyBmpBytes);
    return b;
}

// The caller owns the result: it has the store as parent but is not yet in its list, and its
// reference count is 0.
TEscherBSERecord *CreateBlipRecord(const QByteArray &aPicture, TXlsImgTypes aDataType,
                                   TEscherDwgGroupCache *aDwgGroupCache)
{
    CheckBlipKind(aDataType, aDwgGroupCache);
    if (aDataType == xli_Bmp && aPicture.startsWith("BM")) {
        const QByteArray stored = StoredBitmap(aPicture);
        // A shorter result means the file header was dropped. Starting again with the bare bitmap
        // makes digest and sizes describe the stored bytes, so the file and its bare bitmap give
        // equal entries.
        if (stored.size() != aPicture.size())
            return CreateBlipRecord(stored, aDataType, aDwgGroupCache);
    }
    TEscherBStoreRecord *store = aDwgGroupCache->BStore;
    const TMd5Digest digest = Md5Of(aPicture.constData(), aPicture.size());
    QByteArray body;
    // 16 bytes of digest and one tag byte precede the picture; SaveGraphicToStream skips the same
    // 17.
    body.reserve(17 + aPicture.size());
    body.append(reinterpret_cast<const char *>(digest.data()), 16);
    body += char(0xFF);
    body += aPicture;
    const TBlipKind k = KindOf(aDataType);

    uint8_t head[BseHeadSize] = {};
    head[0] = k.StoreType;
    head[1] = 4;
    std::memcpy(head + 2, digest.data(), 16);
    SetWord(head, 18, 0x00FF);
    // Counts the nested record with its 8-byte header: a picture of 1000 bytes has a body of 1017
    // and gives 1025 here.
    SetLongWord(head, 20, uint32_t(body.size() + 8));
    // Worked out in 64 bits so that an oversized picture is noticed before the size is narrowed.
    const int64_t size = int64_t(BseBlipOfs) + body.size();
    if (size > INT32_MAX)
        LogicalError();
    // The entry belongs to the group tree, so it takes the group's drawing index, not a sheet's.
    auto *bse = new TEscherBSERecord(TEscherRecordHeader{uint16_t(k.StoreType * 16 + 2), MsofbtBSE, uint32_t(size)},
                                     store, store->DwgCache, aDwgGroupCache);
    // Frees the entry if filling it fails.
    std::unique_ptr<TEscherBSERecord> guard(bse);
    // Multiplying by 16 puts the instance above the four version bits, which stay 0: PNG gives
    // 0x6E00.
    bse->CopyFromData(head, TEscherRecordHeader{uint16_t(k.Instance * 16), k.BlipId, uint32_t(body.size())}, body);
    return guard.release();
}

// Returns a 0-based index, while the store's AddRef and Release take index + 1. The caller owes
// one Release. Adding a picture already there only raises its count, and the index holds only
// until the store's list changes.
int32_t AddPictureToBStore(TEscherDwgGroupCache *aDwgGroupCache, const QByteArray &aPicture, TXlsImgTypes aDataType)
{
    int32_t index = 0;
    FindOrInsertBlip(aDwgGroupCache, aPicture, aDataType, index)->AddRef();
    return index;
}

// ---------------------------------------------------------------------------------------------
// BSE

TEscherBSERecord::TEscherBSERecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                   TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherDataRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    // Guarantees the fixed head only; whether a picture follows is checked when it is read.
    CheckBodySize(BseHeadSize);
}

// The count lives in the entry's own bytes, at offset 24, so it is saved with them.
void TEscherBSERecord::AddRef() { SetLongWord(Data, 24, References() + 1); }

// Gives back one reference and drops the entry with the last one. The caller must not use the
// entry afterwards, as it may have been freed.
void TEscherBSERecord::Release(std::vector<const TObject *> *Unused)
{
    // A count of 3 becomes 2 and the entry stays. Both 1 and 0 go on below, so a count already at
    // 0 does not wrap around.
    const uint32_t n = References();
    if (n > 1) {
        SetLongWord(Data, 24, n - 1);
        return;
    }
    SetLongWord(Data, 24, 0);
    // Property tables still point here even though the count, which may come from a file, has run
    // out; freeing the entry would leave them dangling.
    if (Users > 0)
        return;
    // With a list given, an entry of the store is only noted, for FreeAll to take out many at
    // once. The others are freed right here.
    if (Unused && DwgGroupCache && FParent == DwgGroupCache->BStore)
        Unused->push_back(this);
    else if (FParent)
        FParent->ContainedRecords()->Remove(this); // frees it
    else
        delete this;
}

void TEscherBSERecord::CopyFromData(const uint8_t *aBseHead, const TEscherRecordHeader &aBlipHeader,
                                    const QByteArray &aBlipData)
{
    // The buffer was sized from the record header at construction and does not grow, so the head,
    // the 8-byte picture header and the data must fill it exactly.
    if (int64_t(BseBlipOfs) + aBlipData.size() != TotalDataSize || aBlipHeader.Size != uint32_t(aBlipData.size()))
        LogicalError();
    std::memcpy(Data, aBseHead, BseHeadSize);
    SetWord(Data, BseHeadSize, aBlipHeader.Pre);
    SetWord(Data, BseHeadSize + 2, aBlipHeader.Id);
    SetLongWord(Data, BseHeadSize + 4, aBlipHeader.Size);
    if (!aBlipData.isEmpty())
        std::memcpy(Data + BseBlipOfs, aBlipData.constData(), size_t(aBlipData.size()));
    // The body was filled from memory, so it is marked as fully loaded.
    LoadedDataSize = TotalDataSize;
}

void TEscherBSERecord::SaveGraphicToStream(TStream *Data_, TXlsImgTypes &DataType) const
{
    DataType = KindOfStoreType(Data[0]);
    // Skips the digest, and for raster types the tag byte too.
    const int32_t from = BseBlipOfs + (IsRaster(DataType) ? 17 : 16);
    // An entry from a file whose blip is missing or cut short has no picture to give.
    if (TotalDataSize < from || int64_t(GetLongWord(Data, BseHeadSize + 4)) > TotalDataSize - BseBlipOfs)
        ErrLoadingEscher();
    // A bitmap comes back as a file; one stored with its own header already is one.
    if (DataType == xli_Bmp && !(TotalDataSize - from >= 2 && Data[from] == 'B' && Data[from + 1] == 'M')) {
        // The view borrows Data without copying it; it is needed only until the header has been
        // built.
        const QByteArray head = BmpFileHeadFor(
            QByteArray::fromRawData(reinterpret_cast<const char *>(Data + from), TotalDataSize - from));
        Data_->WriteBuffer(head.constData(), head.size());
    }
    Data_->WriteBuffer(Data + from, TotalDataSize - from);
}

// ---------------------------------------------------------------------------------------------
// BStore

// The entry at a 1-based position.
static TEscherBSERecord *EntryAt(TEscherRecordList *List, int32_t BlipPos)
{
    // Valid positions are 1 to Count; 0 is refused too.
    if (BlipPos < 1 || BlipPos > List->Count())
        ErrExcelInvalid();
    auto *bse = dynamic_cast<TEscherBSERecord *>(List->Items(BlipPos - 1));
    if (!bse)
        ErrExcelInvalid();
    return bse;
}

void TEscherBStoreRecord::AddRef(int32_t BlipPos) { EntryAt(FContainedRecords, BlipPos)->AddRef(); }

// Dropping the last reference can remove the entry, which moves the positions of those after it
// down by one.
void TEscherBStoreRecord::Release(int32_t BlipPos) { EntryAt(FContainedRecords, BlipPos)->Release(); }

void TEscherBStoreRecord::FreeAll(const std::vector<const TObject *> &Gone)
{
    std::vector<bool> marks;
    // The marks run parallel to Gone and tell which entries were in the list; only those are
    // deleted, so an entry that was not there is left alone.
    FContainedRecords->ExtractAll(Gone, marks);
    for (size_t i = 0; i < Gone.size(); ++i)
        if (marks[i])
            delete Gone[i];
}

void TEscherBStoreRecord::SaveToStream(TOle2File *DataStream, TBreakList *BreakList)
{
    // Positions go stale with each insertion or removal, so they are renewed here. Property tables
    // write BStorePos when saved, so the store has to be saved before them. A record of another
    // kind still uses up a position.
    for (int i = 0; i < FContainedRecords->Count(); ++i)
        if (auto *bse = dynamic_cast<TEscherBSERecord *>(FContainedRecords->Items(i)))
            bse->BStorePos = i + 1;
    TEscherContainerRecord::SaveToStream(DataStream, BreakList);
}

// ---------------------------------------------------------------------------------------------
// OPT picture references

TEscherOPTRecord *TEscherOPTRecord::CreateFromDataImg(const QByteArray &aPicture, TEscherContainerRecord *aParent,
                                                      TEscherDwgCache *aDwgCache,
                                                      TEscherDwgGroupCache *aDwgGroupCache, const QString &aName,
                                                      TXlsImgTypes aDataType)
{
    // Four properties of 6 bytes, then the name in 16-bit characters with a closing zero: a name
    // of 3 characters gives 24 + 6 + 2 = 32.
    const int64_t size = 26 + 2 * int64_t(aName.size());
    if (size > 0xFFFF)
        LogicalError();
    // The entry is made before the record, so a refused picture leaves nothing behind.
    const int32_t pos = AddPictureToBStore(aDwgGroupCache, aPicture, aDataType);
    // The zero fill also supplies the name's closing zero, which the loop below does not write.
    QByteArray body(int(size), 0);
    auto *d = reinterpret_cast<uint8_t *>(body.data());
    // The 0x4000 bit makes AfterCreate take the value as a picture reference, counted from 1.
    SetWord(d, 0, 0x4104);
    SetLongWord(d, 2, uint32_t(pos + 1));
    // The 0x8000 bit says the value is a length in bytes, closing zero included, of text placed
    // after the property entries: 8 for a name of 3 characters.
    SetWord(d, 6, 0xC105);
    SetLongWord(d, 8, uint32_t(2 * aName.size() + 2));
    SetWord(d, 12, 0x01BF);
    SetLongWord(d, 14, 0x10000);
    SetWord(d, 18, 0x03BF);
    SetLongWord(d, 20, 0x80000);
    for (qsizetype i = 0; i < aName.size(); ++i)
        SetWord(d, int32_t(24 + 2 * i), aName.at(i).unicode());
    try {
        // 0x0043 holds the property count, 4, above its low four bits; AfterCreate gets it back
        // from Instance().
        return CreateEscherFromData<TEscherOPTRecord>(0x0043, MsofbtOPT, d, int32_t(size), aParent, aDwgCache,
                                                      aDwgGroupCache);
    } catch (...) {
        // Gives back the reference taken above, so a new entry does not stay in the store without
        // a user.
        StoreOf(aDwgGroupCache)->Release(pos + 1);
        throw;
    }
}

// Collects picture references and the name from the table, which is a run of 6-byte properties
// followed by the long values in the same order. Members change only after the whole table has
// been read, so a broken one leaves the earlier state as it was.
void TEscherOPTRecord::AfterCreate()
{
    if (!DwgCache || !DwgCache->Blip)
        return;
    const int64_t count = Instance();
    // Four properties need at least 24 bytes.
    if (count * 6 > TotalDataSize)
        ErrLoadingEscher();
    TEscherBStoreRecord *store = DwgGroupCache ? DwgGroupCache->BStore : nullptr;
    std::vector<TEscherBSERecord *> ptrs;
    std::vector<uint32_t> poss;
    // The shape name, or else the picture's own name, which is all a picture the engine added has.
    QString name, pictureName;
    int64_t complexOfs = 0;
    const auto textAt = [&](int64_t from, uint32_t len) {
        // The length includes the closing zero: 8 bytes hold 3 characters. Signed arithmetic turns
        // a length of 0 into -1, which counts as empty text.
        const int64_t chars = int64_t(len / 2) - 1;
        QString t;
        if (chars <= 0)
            return t;
        if (from + 2 * chars > TotalDataSize)
            ErrLoadingEscher();
        t.resize(qsizetype(chars));
        for (int64_t c = 0; c < chars; ++c)
            t[qsizetype(c)] = QChar(GetWord(Data, int32_t(from + 2 * c)));
        return t;
    };
    for (int64_t i = 0; i < count; ++i) {
        const int32_t at = int32_t(i * 6);
        const uint16_t prop = GetWord(Data, at);
        const uint32_t value = GetLongWord(Data, at + 2);
        // With the 0x8000 bit also set the value is a length, not a store position, so such a
        // property is left out.
        if ((prop & 0x4000) && !(prop & 0x8000)) {
            // A reference that names no entry of the store is a broken file, not a picture.
            if (!store || value < 1 || int64_t(value) > store->ContainedRecords()->Count())
                ErrLoadingEscher();
            auto *bse = dynamic_cast<TEscherBSERecord *>(store->ContainedRecords()->Items(int(value - 1)));
            if (!bse)
                ErrLoadingEscher();
            ptrs.push_back(bse);
            // Remembers where the value stands, not the property: the first one gives 2.
            // SaveToStream writes the new position there.
            poss.push_back(uint32_t(at + 2));
        }
        if ((prop & 0x3FFF) == 0x0380)
            name = textAt(count * 6 + complexOfs, value);
        else if ((prop & 0xBFFF) == 0x8105)
            pictureName = textAt(count * 6 + complexOfs, value);
        // Advanced only after the text was read, so the offset still pointed to this property's
        // own data. In a table made by CreateFromDataImg the picture name comes first, at 24 + 0.
        if (prop & 0x8000)
            complexOfs += value;
    }
    if (name.isEmpty())
        name = pictureName;
    FShapeName = name;
    // Taken before the list is replaced, so a second run does not add this record to the cache
    // again.
    const bool wasRegistered = !BlipPtr.empty();
    // Old users are taken off and new ones added, so running this again does not count an entry
    // twice. Nothing is freed here if a count touches 0 in between.
    for (TEscherBSERecord *bse : BlipPtr)
        --bse->Users;
    for (TEscherBSERecord *bse : ptrs)
        ++bse->Users;
    BlipPtr = std::move(ptrs);
    BlipPos = std::move(poss);
    if (!BlipPtr.empty() && !wasRegistered)
        DwgCache->Blip->Add(this);
}

void TEscherOPTRecord::SaveToStream(TOle2File *DataStream, TBreakList *BreakList)
{
    if (BlipPtr.size() != BlipPos.size())
        LogicalError();
    for (size_t i = 0; i < BlipPtr.size(); ++i) {
        if (int64_t(BlipPos[i]) + 4 > TotalDataSize)
            LogicalError();
        // Replaces the position read or set earlier, which may no longer be right, with the one
        // the store gave the entry while being saved.
        SetLongWord(Data, int32_t(BlipPos[i]), uint32_t(BlipPtr[i]->BStorePos));
    }
    TEscherDataRecord::SaveToStream(DataStream, BreakList);
}

void TEscherOPTRecord::CheckOnePicture() const
{
    if (BlipPtr.size() != 1)
        Fail(SErrProcessingEscher);
}

void TEscherOPTRecord::ReplaceImg(const QByteArray &aPicture, TXlsImgTypes aDataType)
{
    // Checked first, so a refused replacement leaves no unreferenced entry in the store.
    CheckOnePicture();
    // Required by the call but not used, as the reference is kept by pointer.
    int32_t index = 0;
    ChangeRef(FindOrInsertBlip(DwgGroupCache, aPicture, aDataType, index));
}

void TEscherOPTRecord::ChangeRef(TEscherBSERecord *aBSE)
{
    CheckOnePicture();
    // The same picture needs no change: the search added no reference, so there is none to give
    // back.
    if (aBSE == BlipPtr[0])
        return;
    // The new entry is secured before the old one is let go.
    aBSE->AddRef();
    ++aBSE->Users;
    TEscherBSERecord *old = BlipPtr[0];
    BlipPtr[0] = aBSE;
    // Must come before Release, which keeps an entry that still has users.
    --old->Users;
    old->Release();
}

void TEscherOPTRecord::GetImageFromStream(TStream *Data_, TXlsImgTypes &DataType) const
{
    // Ensures there is exactly one reference, so the first element exists and is the picture
    // meant.
    CheckOnePicture();
    BlipPtr[0]->SaveGraphicToStream(Data_, DataType);
}
