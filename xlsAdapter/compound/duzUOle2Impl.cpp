/*
 * Reads named streams out of an OLE2 compound file, a container of 512-byte sectors linked into
 * chains by tables. Opening goes through header, FAT, mini FAT, directory chain and the root's
 * chain, each step relying on what the one before has checked. SelectStream must come next: it
 * finds the entry and records its checked chain in streamChain_, after which reading and
 * SeekForward go by position. Reads copy from a window that LoadReadWindow refills once the
 * position leaves it. The source stream is shared, so sector loads seek before they read.
 */
#include "xlsAdapter/compound/duzUOle2Impl.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/duzXlsMessages.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

const char *const SFileInvalid = "The file \"%s\" is invalid";
const char *const SEndOfStream = "End of stream reached with %d bytes left to read";
const char *const SInvalidOleStream = "Invalid OLE Stream operation on stream: \"%s\"";
const char *const SSeekBackwards = "Tarvix can't read the properties of this file.";
const char *const STooManyEntries = "Too many entries for this kind of record (%d out of a maximum of %d)";

const uint8_t Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr int32_t HeaderDataSize = 76;
constexpr int32_t HeaderDifatCount = 109;
constexpr int32_t DirEntrySize = 128;

// A file stream's own name wins over the one given; the name serves only to tell the user which
// file failed.
QString FileNameOf(TStream *aStream, const QString &Given)
{
    if (const auto *f = dynamic_cast<const TFileStream *>(aStream))
        return f->FileName();
    return Given.isEmpty() ? QStringLiteral("(data in memory)") : Given;
}

[[noreturn]] void FileInvalid(const QString &FileName)
{
    throw Exception(Format(QString::fromLatin1(SFileInvalid), {FileName}));
}
[[noreturn]] void InvalidOle(const QString &Name)
{
    throw Exception(Format(QString::fromLatin1(SInvalidOleStream), {Name}));
}

// The top byte is widened to unsigned before its shift, since a byte of 0x80 or more moved up 24
// places does not fit a signed int.
uint32_t Get32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A sector number that may start or continue a chain in a file of FileSectors sectors.
bool IsFileSector(int64_t s, int64_t FileSectors) { return s >= 0 && s < FileSectors; }

} // namespace

// Read may return less than asked, so it is called again until it gives nothing. What is still
// missing is filled with zeros and no error is raised: with 200 bytes left of a 512-byte sector,
// the other 312 become zero. A last sector cut short can thus be used like a full one.
void ReadStreamBlock(TStream *aStream, uint8_t *Buffer, int64_t Count)
{
    int64_t got = 0;
    while (got < Count) {
        const int64_t n = aStream->Read(Buffer + got, Count - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < Count)
        std::memset(Buffer + got, 0, static_cast<size_t>(Count - got));
}

// Directory names compare with only the ASCII letters folded.
char16_t AsciiUpper(char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 32) : c; }

bool SameAsciiText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i].unicode()) != AsciiUpper(b[i].unicode()))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Header

TOle2Header::TOle2Header(TStream *aStream, bool AvoidExceptions, const QString &FileName)
    : Data(HeaderDataSize, 0)
{
    StartOfs = aStream->Position();
    // Only the bytes from the current position on count, so the compound file may begin partway
    // into the stream; StartOfs keeps where.
    const int64_t remain = aStream->Size() - StartOfs;
    if (remain < HeaderDataSize) {
        // AvoidExceptions covers just the two cases that mean "some other kind of file": too few
        // bytes and a wrong signature. A header that has the signature but impossible sizes or
        // counts still throws below.
        if (AvoidExceptions) {
            NotXls97 = true;
            return;
        }
        FileInvalid(FileName);
    }
    ReadStreamBlock(aStream, Data.data(), HeaderDataSize);
    if (!std::equal(Signature, Signature + 8, Data.begin())) {
        if (AvoidExceptions) {
            NotXls97 = true;
            return;
        }
        FileInvalid(FileName);
    }
    uSectorShift = static_cast<int32_t>(Get16(30));
    ulMiniSectorCutoff = FulMiniSectorCutoff();
    // Every position assumes 512-byte sectors behind a 512-byte header; anything else, or
    // counts and starts the byte stream cannot hold, is refused before anything is allocated.
    if (uSectorShift != 9 || uMiniSectorShift() != 6 || ulMiniSectorCutoff > 4096)
        FileInvalid(FileName);
    SectorSize = 1u << uSectorShift;
    // Rounded up, so that a partial last sector counts: 1300 bytes leave 788 behind the header,
    // which make two sectors, the second holding 276 bytes.
    FileSectors = remain > 512 ? (remain - 512 + SectorSize - 1) / SectorSize : 0;
    // The mini FAT and the extra DIFAT sectors may be absent, which either marker can say. The
    // directory has no such way out and must start at a real sector.
    const auto startOk = [&](uint32_t s) { return s == ENDOFCHAIN || s == FREESECT || s < FileSectors; };
    if (csectFat() > FileSectors || csectDif() > FileSectors || csectMiniFat() > FileSectors
        || !IsFileSector(sectDirStart(), FileSectors) || !startOk(sectMiniFatStart()) || !startOk(sectDifStart()))
        FileInvalid(FileName);
}

// Writes the 76 fixed bytes only; the DIFAT slots that fill the header up to 512 bytes are not
// held in Data.
void TOle2Header::Save(TStream *aStream) const
{
    aStream->WriteBuffer(Data.data(), HeaderDataSize);
}

// ---------------------------------------------------------------------------------------------
// FAT and mini FAT

uint32_t TOle2SectorList::Items(int64_t i) const
{
    if (i < 0 || i >= Count())
        ListIndexError(static_cast<int>(i));
    return Entry(i);
}

void TOle2SectorList::SetItems(int64_t i, uint32_t v)
{
    if (i < 0 || i >= Count())
        ListIndexError(static_cast<int>(i));
    // The index was checked against Count(), but the write goes straight into items_. The free
    // entries at the end must be stored there first, or the index could lie past the vector's end.
    StoreFreeTail();
    items_[static_cast<size_t>(i)] = v;
}

void TOle2SectorList::AddSector(const uint8_t *Bytes, int64_t n)
{
    // New entries are appended at items_.size(), so a pending free tail has to be stored first;
    // otherwise the new sector would land at too low an index and every link in it would describe
    // the wrong sector.
    StoreFreeTail();
    const size_t at = items_.size();
    items_.resize(at + static_cast<size_t>(n));
    qFromLittleEndian<uint32_t>(Bytes, n, items_.data() + at);
}

TOle2FAT::TOle2FAT(TOle2Header *aHeader, TStream *aStream) : Header(aHeader)
{
    // Without a stream the table stays empty, with no sector read.
    if (!aStream)
        return;
    const int64_t perSector = int64_t(1) << uFATEntryShift();
    Capacity((int64_t(Header->csectFat()) << uFATEntryShift()) + HeaderDifatCount + 16);
    // Unused DIFAT slots keep later entries in place; past what the file can address they
    // would only cost memory.
    padLimit_ = ((Header->FileSectors + perSector - 1) / perSector + HeaderDifatCount) * perSector;

    uint8_t difat[436], buf[OleSectorSize];
    // The header's own 109 DIFAT slots follow the 76 fixed bytes: 76 + 436 = 512.
    aStream->Seek(Header->StartOfs + HeaderDataSize, soFromBeginning);
    ReadStreamBlock(aStream, difat, 436);
    bool ended = false;
    LoadFatSectors(aStream, difat, HeaderDifatCount, ended, buf);

    // Most files have no DIFAT sectors: the marks are made only for those that do.
    std::vector<bool> seen;
    if (Header->csectDif() > 0)
        seen.resize(static_cast<size_t>(Header->FileSectors));
    uint8_t dif[OleSectorSize];
    int64_t sect = Header->sectDifStart();
    for (uint32_t i = 0; i < Header->csectDif(); ++i) {
        // The range test stands before the look into seen, which has one mark for each sector of
        // the file. The marks stop a DIFAT chain that comes back to itself.
        if (sect == ENDOFCHAIN || !IsFileSector(sect, Header->FileSectors) || seen[static_cast<size_t>(sect)])
            ErrExcelInvalid();
        seen[static_cast<size_t>(sect)] = true;
        aStream->Seek(Header->SectToStPos(sect), soFromBeginning);
        ReadStreamBlock(aStream, dif, Header->SectorSize);
        // An end marker closes only the table it stands in; the next DIFAT sector is read afresh.
        ended = false;
        LoadFatSectors(aStream, dif, static_cast<int32_t>(perSector - 1), ended, buf);
        // The last four bytes of a DIFAT sector link to the next one, which is why only perSector
        // - 1 slots were loaded from it.
        sect = Get32(dif + Header->SectorSize - 4);
    }
}

void TOle2FAT::LoadFatSectors(TStream *aStream, const uint8_t *Sects, int32_t n, bool &Ended, uint8_t *Buf)
{
    // An entry's index is the number of the sector it describes, so slot k of the DIFAT has to
    // fill entries k * perSector onwards. With 128 entries to a sector, an unused slot 1 must
    // still add 128 free entries, or slot 2 would start at 128 and not at 256.
    const int64_t perSector = int64_t(1) << uFATEntryShift();
    for (int32_t i = 0; i < n && !Ended; ++i) {
        const uint32_t s = Get32(Sects + 4 * i);
        if (s == ENDOFCHAIN) {
            Ended = true;
        } else if (s == FREESECT) {
            // Unused slots mostly fill the rest of the table: those go in at once, each as far as
            // the file can address.
            static const std::vector<uint8_t> unused(512, 0xFF);
            const int32_t rest = n - i;
            const bool allFree = 4 * size_t(rest) <= unused.size() && std::memcmp(Sects + 4 * i, unused.data(), 4 * size_t(rest)) == 0;
            // When everything up to the table's end is unused, it is taken as one run; a single
            // unused slot before a used one is a run of 1. Padding stops at padLimit_: for 1000
            // file sectors and 128 entries to a sector that is (8 + 109) * 128 = 14976 entries.
            const int32_t run = allFree ? rest : 1;
            AddFree(std::min<int64_t>(run, std::max<int64_t>(0, (padLimit_ - Count()) / perSector)) * perSector);
            // The loop's own step adds the last one of the run.
            i += run - 1;
        } else {
            // More FAT sectors than the file holds can only repeat some of them.
            if (!IsFileSector(s, Header->FileSectors) || Count() >= padLimit_ + Header->FileSectors * perSector)
                ErrExcelInvalid();
            aStream->Seek(Header->SectToStPos(s), soFromBeginning);
            ReadStreamBlock(aStream, Buf, Header->SectorSize);
            AddSector(Buf, perSector);
        }
    }
}

// The entry is returned as it stands, end marker included. Callers that walk to the end of a chain
// must compare with ENDOFCHAIN themselves before they use the result as a sector.
int64_t TOle2FAT::GetNextSector(int64_t Sect) const
{
    if (Sect < 0 || Sect >= Count())
        ErrExcelInvalid();
    return Entry(Sect);
}

// Remembers the last answer, so that reading onwards does not walk the chain from its start again.
// After offset 10, a request for offset 12 of the same chain takes two steps; one for offset 9
// starts over from StartSect.
int64_t TOle2FAT::FindSector(int64_t StartSect, int64_t SectOfs)
{
    int64_t sect = StartSect, steps = SectOfs;
    if (StartSect == LastFindSectorStart && SectOfs >= LastFindSectorOfs) {
        sect = LastFindSectorRes;
        steps = SectOfs - LastFindSectorOfs;
    }
    // A chain without a loop cannot have more links than the table has entries, so a longer walk
    // is refused before it begins.
    if (steps > Count())
        ErrExcelInvalid();
    for (int64_t i = 0; i < steps; ++i)
        sect = GetNextSector(sect);
    // Stored only after the whole walk has succeeded; a walk that throws leaves the earlier answer
    // in place.
    LastFindSectorStart = StartSect;
    LastFindSectorOfs = SectOfs;
    LastFindSectorRes = sect;
    return sect;
}

// The sectors of the mini FAT are themselves chained through the FAT, so aFAT must be fully loaded
// by now. The header's count decides how many are read, and a chain that ends before that count is
// refused.
TOle2MiniFAT::TOle2MiniFAT(TOle2Header *aHeader, TStream *aStream, TOle2FAT *aFAT) : Header(aHeader)
{
    if (!aStream)
        return;
    const int64_t perSector = int64_t(1) << (Header->uSectorShift - 2);
    Capacity((int64_t(Header->csectMiniFat()) << (Header->uSectorShift - 2)) + 16);
    // A chain of one sector cannot come back to it: the marks are made only for longer ones.
    std::vector<bool> seen;
    if (Header->csectMiniFat() > 1)
        seen.resize(static_cast<size_t>(Header->FileSectors));
    uint8_t buf[OleSectorSize];
    int64_t sect = Header->sectMiniFatStart();
    for (uint32_t i = 0; i < Header->csectMiniFat(); ++i) {
        if (sect == ENDOFCHAIN || !IsFileSector(sect, Header->FileSectors) || (!seen.empty() && seen[static_cast<size_t>(sect)]))
            ErrExcelInvalid();
        if (!seen.empty())
            seen[static_cast<size_t>(sect)] = true;
        aStream->Seek(Header->SectToStPos(sect), soFromBeginning);
        ReadStreamBlock(aStream, buf, Header->SectorSize);
        AddSector(buf, perSector);
        sect = aFAT->GetNextSector(sect);
    }
}

int64_t TOle2MiniFAT::GetNextSector(int64_t Sect) const
{
    if (Sect < 0 || Sect >= Count())
        ErrExcelInvalid();
    return Entry(Sect);
}

// Walks from StartSect at each call, with nothing remembered between calls.
int64_t TOle2MiniFAT::FindSector(int64_t StartSect, int64_t SectOfs) const
{
    if (SectOfs > Count())
        ErrExcelInvalid();
    int64_t sect = StartSect;
    for (int64_t i = 0; i < SectOfs; ++i)
        sect = GetNextSector(sect);
    return sect;
}

// ---------------------------------------------------------------------------------------------
// Directory entries

TOle2Directory::TOle2Directory(const ByteArray &aData) : Data(aData)
{
    // Shorter data is padded with zeros and longer data cut to 128 bytes, so the accessors' fixed
    // offsets stay inside the entry.
    Data.resize(DirEntrySize, 0);
    ulSize = GetSize(Data, 0);
}

TOle2Directory::TOle2Directory(const uint8_t *aEntry) : Data(aEntry, aEntry + DirEntrySize)
{
    ulSize = GetSize(Data, 0);
}

// The stored size counts bytes and includes the two of the closing NUL: a name of 8 characters is
// stored as 18 and gives 16 here. A size below 2 or above 64 gives 0, an empty name, so that no
// name is read past its 64-byte field.
int32_t TOle2Directory::GetNameSize(const ByteArray &Buf, int32_t Ofs)
{
    const int32_t n = Buf[Ofs + 64];
    return n < 2 || n > 64 ? 0 : n - 2;
}

QString TOle2Directory::GetName(const ByteArray &Buf, int32_t Ofs)
{
    const int32_t chars = GetNameSize(Buf, Ofs) / 2;
    QString s(chars, QChar());
    for (int32_t i = 0; i < chars; ++i)
        s[i] = QChar(char16_t(Buf[Ofs + 2 * i] | (Buf[Ofs + 2 * i + 1] << 8)));
    return s;
}

// Compares the raw entry in place. The lengths must agree first, which also keeps the index into
// Name within range; case is ignored for ASCII letters only.
bool TOle2Directory::NameIs(const ByteArray &Buf, int32_t Ofs, const QString &Name)
{
    const int32_t chars = GetNameSize(Buf, Ofs) / 2;
    if (chars != Name.size())
        return false;
    for (int32_t i = 0; i < chars; ++i)
        if (AsciiUpper(char16_t(Buf[Ofs + 2 * i] | (Buf[Ofs + 2 * i + 1] << 8))) != AsciiUpper(Name[i].unicode()))
            return false;
    return true;
}

STGTY TOle2Directory::GetType(const ByteArray &Buf, int32_t Ofs) { return static_cast<STGTY>(Buf[Ofs + 66]); }
uint32_t TOle2Directory::GetSectStart(const ByteArray &Buf, int32_t Ofs) { return Get32(&Buf[Ofs + 116]); }
void TOle2Directory::SetSectStart(ByteArray &Buf, int32_t Ofs, uint32_t v) { Put32(&Buf[Ofs + 116], v); }
int64_t TOle2Directory::GetSize(const ByteArray &Buf, int32_t Ofs) { return Get32(&Buf[Ofs + 120]); }
void TOle2Directory::SetSize(ByteArray &Buf, int32_t Ofs, int64_t v) { Put32(&Buf[Ofs + 120], uint32_t(v)); }
// The left, right and child links are numbers of other directory entries. Read as signed, a link
// with all bits set becomes -1, and the tree walks take a negative link as "none".
int32_t TOle2Directory::GetLeftSid(const ByteArray &Buf, int32_t Ofs) { return int32_t(Get32(&Buf[Ofs + 68])); }
void TOle2Directory::SetLeftSid(ByteArray &Buf, int32_t Ofs, int32_t v) { Put32(&Buf[Ofs + 68], uint32_t(v)); }
int32_t TOle2Directory::GetRightSid(const ByteArray &Buf, int32_t Ofs) { return int32_t(Get32(&Buf[Ofs + 72])); }
void TOle2Directory::SetRightSid(ByteArray &Buf, int32_t Ofs, int32_t v) { Put32(&Buf[Ofs + 72], uint32_t(v)); }
int32_t TOle2Directory::GetChildSid(const ByteArray &Buf, int32_t Ofs) { return int32_t(Get32(&Buf[Ofs + 76])); }
void TOle2Directory::SetChildSid(ByteArray &Buf, int32_t Ofs, int32_t v) { Put32(&Buf[Ofs + 76], uint32_t(v)); }
DECOLOR TOle2Directory::GetColor(const ByteArray &Buf, int32_t Ofs) { return static_cast<DECOLOR>(Buf[Ofs + 67]); }
void TOle2Directory::SetColor(ByteArray &Buf, int32_t Ofs, DECOLOR v) { Buf[Ofs + 67] = v; }

void TOle2Directory::Clear(ByteArray &Buf, int32_t Ofs)
{
    std::memset(&Buf[Ofs], 0, DirEntrySize);
    // A zero link would point at entry 0, the root, so an empty entry needs -1 in all three links.
    SetLeftSid(Buf, Ofs, -1);
    SetRightSid(Buf, Ofs, -1);
    SetChildSid(Buf, Ofs, -1);
}

void TOle2Directory::SetNameSize(int32_t v)
{
    if (v < 0 || v > 62)
        throw Exception(Format(QString::fromLatin1(STooManyEntries), {v, 62}));
    Data[64] = uint8_t(v + 2);
}

void TOle2Directory::SetName(const QString &v)
{
    // The longest name that goes through has 31 characters, which make the 62 bytes SetNameSize
    // accepts. A longer text reaches it as 64 bytes and throws.
    const int32_t n = static_cast<int32_t>(std::min<qsizetype>(v.size(), 32));
    for (int32_t i = 0; i < n; ++i) {
        Data[2 * i] = uint8_t(v[i].unicode());
        Data[2 * i + 1] = uint8_t(v[i].unicode() >> 8);
    }
    SetNameSize(2 * n);
}

void TOle2Directory::Save(TStream *aStream)
{
    // ulSize is the working copy of the size; the entry's bytes take its value only here, so code
    // that changes it must not write Data out by itself.
    SetSize(Data, 0, ulSize);
    aStream->WriteBuffer(Data.data(), DirEntrySize);
}

// ---------------------------------------------------------------------------------------------
// Sector cache

TSectorBuffer::TSectorBuffer(TOle2Header *aHeader, TStream *aDataStream)
    : Data(aHeader->SectorSize), Header(aHeader), DataStream(aDataStream)
{
}

TSectorBuffer::~TSectorBuffer()
{
    // An exception must not leave a destructor, so a failed write goes unreported here. Code that
    // has to know whether the sector was written must call Save itself beforehand.
    try {
        Save();
    } catch (...) {
    }
}

void TSectorBuffer::Save()
{
    // Nothing to write if the buffer is unchanged or holds no sector yet. Changed is cleared only
    // after the write, so a write that throws can be tried again.
    if (!Changed || FSectorId < 0)
        return;
    DataStream->Seek(Header->SectToStPos(FSectorId), soFromBeginning);
    DataStream->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
    Changed = false;
}

void TSectorBuffer::Load(int64_t SectNo)
{
    // Changes are written before the buffer can be filled with another sector, since they exist
    // nowhere else.
    Save();
    if (SectNo == FSectorId)
        return;
    DataStream->Seek(Header->SectToStPos(SectNo), soFromBeginning);
    // While the read is under way the buffer belongs to no sector. If the read throws, a later
    // Load of either sector reads it again and does not take half-filled data for the real
    // content.
    FSectorId = -1;
    ReadStreamBlock(DataStream, Data.data(), static_cast<int64_t>(Data.size()));
    FSectorId = SectNo;
}

void TSectorBuffer::ReadMem(void *aBuffer, int64_t &nRead, int64_t StartPos, int64_t Count, int64_t SectorSize)
{
    // Stops at the sector's end and reports in nRead how much was copied: from position 500 of
    // 512, a request for 100 bytes gives 12. The caller has to fetch the rest from the next
    // sector.
    nRead = std::max<int64_t>(0, std::min(SectorSize - StartPos, Count));
    std::memcpy(aBuffer, Data.data() + StartPos, static_cast<size_t>(nRead));
}

void TSectorBuffer::Read(ByteArray &aBuffer, int64_t BufferPos, int64_t &nRead, int64_t StartPos, int64_t Count,
                         int64_t SectorSize)
{
    // The count is also held to the room left in aBuffer behind BufferPos.
    ReadMem(aBuffer.data() + BufferPos, nRead, StartPos, std::min<int64_t>(Count, aBuffer.size() - BufferPos),
            SectorSize);
}

// ---------------------------------------------------------------------------------------------
// The compound file

TOle2File::TOle2File(TStream *aStream, bool AvoidExceptions, const QString &aFileName)
    : FStream(aStream), FFileName(FileNameOf(aStream, aFileName))
{
    const int64_t start = aStream->Position();
    Header = std::make_unique<TOle2Header>(aStream, AvoidExceptions, FFileName);
    if (Header->NotXls97) {
        NotXls97 = true;
        // The stream goes back to where it was found, so that the caller can read the same bytes
        // as something else. FAT, MiniFAT and the root entry are not set in this case, so NotXls97
        // must be looked at before a stream is selected.
        aStream->Seek(start, soFromBeginning);
        return;
    }
    FAT = std::make_unique<TOle2FAT>(Header.get(), aStream);
    MiniFAT = std::make_unique<TOle2MiniFAT>(Header.get(), aStream, FAT.get());

    // The directory chain is walked once here, so that no later walk can loop or stray.
    int64_t sect = Header->sectDirStart();
    // A sector counts as visited when its stamp equals the current generation. Raising the
    // generation therefore forgets all earlier marks at once, without clearing the vector for each
    // walk.
    stampGen_++;
    stamp_.assign(static_cast<size_t>(Header->FileSectors), 0);
    while (sect != ENDOFCHAIN) {
        if (!IsFileSector(sect, Header->FileSectors) || stamp_[static_cast<size_t>(sect)] == stampGen_)
            ErrExcelInvalid();
        stamp_[static_cast<size_t>(sect)] = stampGen_;
        dirChain_.push_back(static_cast<uint32_t>(sect));
        sect = FAT->GetNextSector(sect);
    }
    ROOT = FindRoot();
    // The mini stream: the root's chain, as far as its size reaches.
    const int64_t rootSectors = (ROOT->ulSize + Header->SectorSize - 1) / Header->SectorSize;
    sect = ROOT->SectStart();
    stampGen_++;
    // A chain that ends before the root's stated size is accepted here. LoadReadWindow notices
    // when a stream needs a mini sector beyond it.
    for (int64_t i = 0; i < rootSectors && sect != ENDOFCHAIN; ++i) {
        if (!IsFileSector(sect, Header->FileSectors) || stamp_[static_cast<size_t>(sect)] == stampGen_)
            ErrExcelInvalid();
        stamp_[static_cast<size_t>(sect)] = stampGen_;
        rootChain_.push_back(static_cast<uint32_t>(sect));
        sect = FAT->GetNextSector(sect);
    }
    FEncryption = std::make_unique<TEncryptionData>(QString(), nullptr, nullptr);
}

void TOle2File::ReadSectorInto(int64_t Sect, uint8_t *Dest)
{
    FStream->Seek(Header->SectToStPos(Sect), soFromBeginning);
    ReadStreamBlock(FStream, Dest, Header->SectorSize);
}

// The root is the first entry of the first directory sector. dirChain_ must be filled before this
// call; it cannot be empty, because the header's directory start was checked to be a real sector.
std::unique_ptr<TOle2Directory> TOle2File::FindRoot()
{
    uint8_t sec[OleSectorSize];
    ReadSectorInto(dirChain_.front(), sec);
    return std::make_unique<TOle2Directory>(sec);
}

// Returns the entries in file order, so an index into the result is the number the links use.
// Deleted entries are only flagged and unlinked, not taken out of the vector, as that would shift
// the numbers of those behind them.
std::vector<TOneDirEntry> TOle2File::LoadDirEntries(const QStringList &DeleteStorages, bool &AnyBlack)
{
    AnyBlack = false;
    const int32_t perSector = static_cast<int32_t>(Header->SectorSize / DirEntrySize);
    std::vector<TOneDirEntry> nodes;
    nodes.reserve(dirChain_.size() * perSector);
    // Names count only for storages to drop.
    const bool named = !DeleteStorages.isEmpty();
    ByteArray sec(Header->SectorSize);
    for (uint32_t s : dirChain_) {
        ReadSectorInto(s, sec.data());
        for (int32_t e = 0; e < perSector; ++e) {
            const int32_t o = e * DirEntrySize;
            nodes.emplace_back(named ? TOle2Directory::GetName(sec, o) : QString(), TOle2Directory::GetLeftSid(sec, o),
                               TOle2Directory::GetRightSid(sec, o), TOle2Directory::GetChildSid(sec, o),
                               TOle2Directory::GetColor(sec, o), TOle2Directory::GetType(sec, o));
        }
    }
    if (DeleteStorages.isEmpty())
        return nodes;

    const int32_t n = static_cast<int32_t>(nodes.size());
    // Tells a link that leads somewhere from a negative one, and throws for a number past the last
    // entry, so an index that passes can be used directly.
    const auto valid = [&](int32_t i) {
        if (i >= n)
            ErrExcelInvalid();
        return i >= 0;
    };
    // The named storage and everything below it goes; its own siblings stay.
    for (int32_t i = 1; i < n; ++i) {
        if (!FindString(nodes[i].Name, DeleteStorages))
            continue;
        // Only the named entry itself counts, and only if an earlier match has not already deleted
        // it; the colours of what lies below it are not reported.
        if (!nodes[i].Deleted && nodes[i].Color == DECOLOR_BLACK)
            AnyBlack = true;
        // The depth tells the named entry (0) from what lies below it. The left and right links of
        // the named entry lead to its siblings, which stay; those of deeper entries belong to the
        // deleted storage.
        std::vector<std::pair<int32_t, int32_t>> stack{{i, 0}};
        while (!stack.empty()) {
            const auto [k, depth] = stack.back();
            stack.pop_back();
            // An entry already deleted is passed over, which also ends a walk through links that
            // form a loop.
            if (nodes[k].Deleted)
                continue;
            nodes[k].Deleted = true;
            if (valid(nodes[k].ChildSid))
                stack.push_back({nodes[k].ChildSid, depth + 1});
            if (depth > 0) {
                if (valid(nodes[k].LeftSid))
                    stack.push_back({nodes[k].LeftSid, depth + 1});
                if (valid(nodes[k].RightSid))
                    stack.push_back({nodes[k].RightSid, depth + 1});
            }
        }
    }

    // Take the deleted nodes out of every tree, visiting each remaining node once.
    const auto unlink = [&](int32_t &link) {
        TOneDirEntry &d = nodes[link];
        valid(d.LeftSid);
        valid(d.RightSid);
        if (d.LeftSid < 0 && d.RightSid < 0) {
            link = -1;
        } else if (d.LeftSid < 0) {
            link = d.RightSid;
        } else if (d.RightSid < 0) {
            link = d.LeftSid;
        } else {
            // With two subtrees, the leftmost entry s of the right one takes the place, since it
            // comes next in order. If d has left 2 and right 7, and 7 has left 5, then 5 moves up
            // with 2 and 7 as its children, and 5's former right subtree becomes the left of 7.
            // When the right child has no left link it moves up itself and keeps its right link.
            int32_t s = d.RightSid, p = -1;
            for (int32_t steps = 0; valid(nodes[s].LeftSid); ++steps) {
                if (steps > n)
                    ErrExcelInvalid();
                p = s;
                s = nodes[s].LeftSid;
            }
            nodes[s].LeftSid = d.LeftSid;
            if (p >= 0) {
                nodes[p].LeftSid = nodes[s].RightSid;
                nodes[s].RightSid = d.RightSid;
            }
            link = s;
        }
    };
    std::vector<bool> seen(n);
    int32_t rootLink = 0;
    std::vector<int32_t *> work{&rootLink};
    while (!work.empty()) {
        int32_t *link = work.back();
        work.pop_back();
        // The entry that moves up may be deleted too, so the link is looked at again until it
        // holds one that stays or none. The step limit stops links that loop.
        for (int32_t steps = 0; *link > 0 && valid(*link) && nodes[*link].Deleted; ++steps) {
            if (steps > n)
                ErrExcelInvalid();
            unlink(*link);
        }
        if (!valid(*link))
            continue;
        // Reached a second time, an entry has two parents or lies on a loop; the tree is refused.
        if (seen[*link])
            ErrExcelInvalid();
        seen[*link] = true;
        TOneDirEntry &d = nodes[*link];
        // Pointers to the links are kept, so that unlink can change them in place. They hold
        // because nodes does not grow after this point.
        work.push_back(&d.ChildSid);
        work.push_back(&d.RightSid);
        work.push_back(&d.LeftSid);
    }
    if (rootLink != 0)
        throw Exception(QStringLiteral("Can't delete root"));
    return nodes;
}

std::vector<uint8_t> TOle2File::RootChildren(const std::vector<TOneDirEntry> &Nodes) const
{
    // Only the root's own children count: a stream of the same name inside a storage belongs
    // to an embedded object. A broken tree just hides what it does not reach.
    const int32_t n = static_cast<int32_t>(Nodes.size());
    // A child is marked when first reached, which also keeps a looping tree from being walked again.
    std::vector<uint8_t> kid(n, 0);
    std::vector<int32_t> work;
    // Each entry is reached at most once and adds two more.
    work.reserve(size_t(2 * n + 1));
    if (n > 0)
        work.push_back(Nodes[0].ChildSid);
    while (!work.empty()) {
        const int32_t i = work.back();
        work.pop_back();
        // Drops "no link" (-1), the root itself (0), numbers past the end and entries already
        // reached. Unlike LoadDirEntries, this does not throw.
        if (i <= 0 || i >= n || kid[i])
            continue;
        kid[i] = 1;
        work.push_back(Nodes[i].LeftSid);
        work.push_back(Nodes[i].RightSid);
    }
    return kid;
}

// Returns a copy of the entry, or null when no child of the root has the name. If several match,
// the one that comes first in the directory wins, whatever its place in the tree.
std::unique_ptr<TOle2Directory> TOle2File::FindDir(const QString &DirName)
{
    // Every open looks a stream up: the directory is read once and the names are compared where
    // they lie, with no text built for the entries passed by.
    const int64_t S = Header->SectorSize;
    ByteArray dir(dirChain_.size() * static_cast<size_t>(S));
    for (size_t k = 0; k < dirChain_.size(); ++k)
        ReadSectorInto(dirChain_[k], dir.data() + k * static_cast<size_t>(S));
    const int32_t n = static_cast<int32_t>(dir.size() / DirEntrySize);
    // Only the root's own children count, as RootChildren tells them.
    std::vector<uint8_t> kid(static_cast<size_t>(n), 0);
    std::vector<int32_t> work;
    // Each entry is reached at most once and adds two more.
    work.reserve(size_t(2 * n + 1));
    if (n > 0)
        work.push_back(TOle2Directory::GetChildSid(dir, 0));
    while (!work.empty()) {
        const int32_t i = work.back();
        work.pop_back();
        // The same test as in RootChildren; a change to one belongs in the other.
        if (i <= 0 || i >= n || kid[static_cast<size_t>(i)])
            continue;
        kid[static_cast<size_t>(i)] = 1;
        work.push_back(TOle2Directory::GetLeftSid(dir, i * DirEntrySize));
        work.push_back(TOle2Directory::GetRightSid(dir, i * DirEntrySize));
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t o = i * DirEntrySize;
        if (kid[static_cast<size_t>(i)] && TOle2Directory::NameIs(dir, o, DirName))
            return std::make_unique<TOle2Directory>(dir.data() + o);
    }
    return nullptr;
}

bool TOle2File::FindString(const QString &s, const QStringList &list)
{
    // Exact case here, whereas NameIs, which finds streams, ignores the case of ASCII letters.
    return list.contains(s, Qt::CaseSensitive);
}

// Follows exactly Steps links from Start and records each sector in streamChain_, throwing when
// one lies outside Limit or List or turns up twice. An end marker met too early fails the range
// test. Links past the last step are not followed, so a chain longer than the stream needs is
// accepted.
void TOle2File::CheckChain(int64_t Start, int64_t Steps, const TOle2SectorList &List, int64_t Limit)
{
    if (stamp_.size() < static_cast<size_t>(Limit))
        stamp_.resize(static_cast<size_t>(Limit), 0);
    // When the generation counter wraps to 0, stamps from long ago could match again, so all are
    // cleared and counting restarts at 1.
    if (++stampGen_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        stampGen_ = 1;
    }
    streamChain_.clear();
    streamChain_.reserve(static_cast<size_t>(Steps));
    int64_t s = Start;
    for (int64_t i = 0; i < Steps; ++i) {
        if (s < 0 || s >= Limit || s >= List.Count() || stamp_[static_cast<size_t>(s)] == stampGen_)
            ErrExcelInvalid();
        stamp_[static_cast<size_t>(s)] = stampGen_;
        streamChain_.push_back(static_cast<uint32_t>(s));
        s = List.Items(s);
    }
}

QString TOle2File::FileName() const { return FFileName; }

QString TOle2File::StreamName() const { return DIR ? DIR->Name() : QString(); }

void TOle2File::SelectStream(const QString &StreamName)
{
    // Once the file has been prepared for writing, streams can no longer be selected or read.
    if (PreparedForWrite)
        InvalidOle(StreamName);
    // The old selection is dropped before the search, so if the new one is missing or broken no
    // stream is selected, and reads do not go on in the old one.
    DIR.reset();
    readTo_ = 0;
    streamChain_.clear();
    auto dir = FindDir(StreamName);
    if (!dir)
        throw Exception(Format(QString::fromLatin1(SFileInvalid), {FileName()}));
    // A chain that leaves the file or loops before the stream's size is reached is refused here,
    // so that the reads need no further checks of their own.
    const int64_t size = dir->ulSize;
    if (size > 0) {
        // Streams below the cutoff lie in 64-byte mini sectors chained by the mini FAT, the others
        // in whole sectors chained by the FAT. Steps round up: 100 bytes need 2 mini sectors, 5000
        // bytes need 10 sectors.
        if (size < Header->ulMiniSectorCutoff) {
            const int64_t mini = Header->MiniSectorSize();
            CheckChain(dir->SectStart(), (size + mini - 1) / mini, *MiniFAT, MiniFAT->Count());
        } else {
            CheckChain(dir->SectStart(), (size + Header->SectorSize - 1) / Header->SectorSize, *FAT,
                       Header->FileSectors);
        }
    }
    DIR = std::move(dir);
    StreamPos = 0;
    readTo_ = 0;
}

void TOle2File::ReadMemWalking(void *aBuffer, int64_t Count)
{
    if (!DIR)
        return;
    if (PreparedForWrite)
        InvalidOle(StreamName());
    if (Count <= 0)
        return;
    // A request that reaches past the end is refused whole, before a byte is copied or the
    // position moves: 10 bytes asked with 4 left throws and reports 6.
    if (StreamPos + Count > DIR->ulSize)
        throw Exception(Format(QString::fromLatin1(SEndOfStream), {StreamPos + Count - DIR->ulSize}));
    auto *out = static_cast<uint8_t *>(aBuffer);
    int64_t done = 0;
    while (done < Count) {
        // The window covers readFrom_ up to but not including readTo_; a request larger than the
        // window goes round again. With readTo_ at 0 no position fits, which forces a load.
        if (StreamPos < readFrom_ || StreamPos >= readTo_)
            LoadReadWindow();
        const int64_t n = std::min(Count - done, readTo_ - StreamPos);
        std::memcpy(out + done, readData_ + (StreamPos - readFrom_), static_cast<size_t>(n));
        StreamPos += n;
        done += n;
    }
}

void TOle2File::LoadReadWindow()
{
    readTo_ = 0; // a load that fails leaves the window half read
    const int32_t shift = Header->uSectorShift;
    const int64_t S = Header->SectorSize;
    const int64_t size = DIR->ulSize;
    if (size < Header->ulMiniSectorCutoff) {
        // A mini stream is small: it is gathered whole, as far as its sectors lie in the mini
        // stream's own sectors (a read past that is refused when it gets there).
        const int32_t mshift = Header->uMiniSectorShift();
        const int64_t M = Header->MiniSectorSize();
        const int64_t ratio = int64_t(1) << (shift - mshift);
        // Loading starts at the mini sector that holds StreamPos: position 100 lies in number 1,
        // so the window begins at 64 and the bytes before it in window_ are left unfilled.
        const int64_t first = StreamPos >> mshift;
        window_.resize(static_cast<size_t>(size));
        const int64_t chain = static_cast<int64_t>(streamChain_.size());
        const int64_t roots = static_cast<int64_t>(rootChain_.size());
        int64_t got = first, loaded = -1;
        for (; got < chain; ++got) {
            const int64_t mini = streamChain_[static_cast<size_t>(got)];
            // The mini stream is cut into whole sectors of the root's chain. At 8 mini sectors to
            // a sector, number 19 lies in the root's sector 2 at place 3, which is byte 192.
            const int64_t rootIndex = mini >> (shift - mshift);
            if (rootIndex >= roots)
                break;
            if (!SectorBuffer)
                SectorBuffer = std::make_unique<TSectorBuffer>(Header.get(), FStream);
            // Neighbouring mini sectors often share a sector, which is then loaded once.
            if (rootIndex != loaded)
                SectorBuffer->Load(rootChain_[static_cast<size_t>(rootIndex)]);
            loaded = rootIndex;
            // The last mini sector is copied only as far as the stream's size, which is also the
            // size of window_.
            const int64_t n = std::min(M, size - (got << mshift));
            std::memcpy(window_.data() + (got << mshift), SectorBuffer->Data.data() + ((mini % ratio) << mshift),
                        static_cast<size_t>(n));
        }
        // Not even the mini sector at the current position could be reached, so there is nothing
        // to read.
        if (got == first)
            ErrExcelInvalid();
        readFrom_ = first << mshift;
        readTo_ = std::min(got << mshift, size);
        readData_ = window_.data() + readFrom_;
    } else {
        // A run of sectors that follow each other in the file is read in one go.
        constexpr int64_t MaxRun = 32;
        const int64_t first = StreamPos >> shift;
        const int64_t chain = static_cast<int64_t>(streamChain_.size());
        const int64_t sect = streamChain_[static_cast<size_t>(first)];
        if (!IsFileSector(sect, Header->FileSectors))
            ErrExcelInvalid();
        int64_t run = 1;
        // For a chain of 10, 11, 12, 40 read from its start, the run is 3 sectors, or 1536 bytes;
        // sector 40 waits for the next load. MaxRun keeps the window to 16 KB.
        while (run < MaxRun && first + run < chain && streamChain_[static_cast<size_t>(first + run)] == sect + run)
            ++run;
        window_.resize(static_cast<size_t>(run * S));
        FStream->Seek(Header->SectToStPos(sect), soFromBeginning);
        ReadStreamBlock(FStream, window_.data(), run * S);
        readFrom_ = first << shift;
        // Never past the stream's end, so that the quick read needs no bound of its own.
        readTo_ = std::min(readFrom_ + run * S, size);
        readData_ = window_.data();
    }
}

void TOle2File::Read(ByteArray &Buffer, int64_t Count)
{
    if (Buffer.empty())
        return;
    // A count above the buffer's size is cut to it, so the buffer is not overrun and the position
    // moves only by what was asked of ReadMem.
    ReadMem(Buffer.data(), std::min<int64_t>(Count, static_cast<int64_t>(Buffer.size())));
}

bool TOle2File::NextEof(int64_t Count)
{
    if (PreparedForWrite)
        InvalidOle(StreamName());
    // True also when exactly Count bytes are left: with 4 to go, NextEof(4) says that nothing
    // follows them.
    return StreamPos + Count >= Length();
}

bool TOle2File::Eof()
{
    if (PreparedForWrite)
        InvalidOle(StreamName());
    return StreamPos >= Length();
}

void TOle2File::SeekForward(int64_t Offset)
{
    // Going back throws even if no stream is selected; staying at the same place does nothing. The
    // stream's very end is a valid target, one byte further is not.
    if (Offset < Position())
        throw Exception(QString::fromLatin1(SSeekBackwards));
    if (!DIR || Offset == Position())
        return;
    if (PreparedForWrite)
        InvalidOle(StreamName());
    if (Offset > DIR->ulSize)
        throw Exception(Format(QString::fromLatin1(SEndOfStream), {Offset - DIR->ulSize}));
    // The stream's chain was checked when it was selected: nothing on the way needs reading.
    StreamPos = Offset;
}
