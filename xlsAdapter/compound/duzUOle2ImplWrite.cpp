// Writing a copy of a compound file in which one stream of the root is replaced.
#include "xlsAdapter/compound/duzUOle2Impl.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/duzXlsMessages.h"

#include <algorithm>
#include <cstring>

namespace {

const char *const SInvalidOleStream = "Invalid OLE Stream operation on stream: \"%s\"";
constexpr int32_t DirEntrySize = 128;
// A 512-byte header keeps 436 bytes after its 76 data bytes, which is room for 109 four-byte FAT
// sector numbers; FAT sectors past that need DIFAT sectors.
constexpr int64_t HeaderDifatCount = 109;
constexpr int32_t HeaderDataSize = 76;
// Sectors copied with one read and one write when a source chain runs contiguously.
constexpr int64_t CopyRun = 128;

[[noreturn]] void InvalidOle(const QString &Name)
{
    throw Exception(Format(QString::fromLatin1(SInvalidOleStream), {Name}));
}

// Stores v low byte first whatever the byte order of the machine, as the file format demands.
void Put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Division rounded up, for a not negative and b positive: CeilDiv(128, 128) is 1 and CeilDiv(129,
// 128) is 2.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

} // namespace

TOle2File::~TOle2File()
{
    if (PreparedForWrite && !closed_) {
        // An exception must not leave a destructor, so a failed finish ends here unseen.
        try {
            FinishWrite();
        } catch (...) {
        }
        closed_ = true;
    }
}

void TOle2File::Close()
{
    if (PreparedForWrite && !closed_) {
        try {
            FinishWrite();
        } catch (...) {
            // Marked closed on failure too, so that the destructor does not run FinishWrite a
            // second time on a half-finished output.
            closed_ = true;
            throw;
        }
        // Set only after FinishWrite, whose padding goes through CheckWritable, and that refuses a
        // closed file.
        closed_ = true;
    }
}

// Copies everything but the target stream to OutStream sector by sector and builds the matching
// FAT in NewFat as it goes. NewFat's count is the number of the next output sector, so each sector
// must be added in the order in which it is written. The target's data is then appended by the
// write methods, and FinishWrite adds the tables and the header.
void TOle2File::PrepareForWrite(TStream *OutStream, const QString &OStreamName, const QStringList &DeleteStorages)
{
    if (PreparedForWrite || NotXls97)
        InvalidOle(OStreamName);
    DIRStartPos = -1;
    int64_t DirOfs = -1;
    auto NewFat = std::make_unique<TOle2FAT>(Header.get(), nullptr);
    // Room for the copied streams and a small written one, which then grows without moving. The
    // file's sectors bound what is copied; the table read also counts the entries its unused
    // header slots stand for, 13,952 in a file of a few sectors.
    NewFat->Capacity(Header->FileSectors + 128);
    int64_t PrevDir = -1;
    const int64_t OutStart = OutStream->Position();
    DIR.reset();
    // Drops the bytes read ahead, so that ReadMem cannot go on serving the stream that was
    // selected before.
    readTo_ = 0;
    // The sector setters below overwrite start sectors in the source's own header, so the catch
    // block needs these bytes to put them back.
    uint8_t savedHeader[HeaderDataSize];
    std::copy_n(Header->Data.begin(), HeaderDataSize, savedHeader);
    const int64_t S = Header->SectorSize;
    const int64_t perSector = S / DirEntrySize;

    try {
        bool AnyBlack = false;
        const bool deleting = !DeleteStorages.isEmpty();
        const std::vector<TOneDirEntry> nodes = LoadDirEntries(DeleteStorages, AnyBlack);
        const std::vector<uint8_t> rootKid = RootChildren(nodes);

        // Leaves room for the header, which FinishWrite can only write once the table sizes are
        // known.
        OutStream->Seek(OutStart + 512, soFromBeginning);
        // Grows to the longest run copied, so that a small file costs no more than it holds.
        ByteArray run;
        int64_t runFirst = -1, runLen = 0;
        // Copies the pending run of contiguous source sectors to the output.
        const auto flush = [&] {
            if (runLen == 0)
                return;
            if (static_cast<int64_t>(run.size()) < runLen * S)
                run.resize(static_cast<size_t>(runLen * S));
            FStream->Seek(Header->SectToStPos(runFirst), soFromBeginning);
            ReadStreamBlock(FStream, run.data(), runLen * S);
            OutStream->WriteBuffer(run.data(), runLen * S);
            // Sectors are added to NewFat when they join the run, so after the write the output
            // must end exactly where the count says.
            if (OutStream->Position() != OutStart + 512 + NewFat->Count() * S)
                throw Exception(QStringLiteral("New Stream IO Error"));
            runLen = 0;
        };
        // Sectors of one chain must lie in the file and appear once.
        const auto newWalk = [&] {
            if (stamp_.size() < static_cast<size_t>(Header->FileSectors))
                stamp_.resize(static_cast<size_t>(Header->FileSectors), 0);
            // Raising the generation invalidates all earlier marks without clearing the vector.
            // When the counter wraps to 0, the value of unmarked sectors, the marks are wiped and
            // counting restarts at 1.
            if (++stampGen_ == 0) {
                std::fill(stamp_.begin(), stamp_.end(), 0);
                stampGen_ = 1;
            }
        };
        const auto visit = [&](int64_t s) {
            if (s < 0 || s >= Header->FileSectors || s >= FAT->Count() || stamp_[static_cast<size_t>(s)] == stampGen_)
                ErrExcelInvalid();
            stamp_[static_cast<size_t>(s)] = stampGen_;
        };

        ByteArray sec(static_cast<size_t>(S));
        int64_t EntryNo = 0;
        // The streams an entry refers to are written before the directory sector holding it,
        // because the entry's new start sector has to be in the buffer when that is written.
        for (uint32_t DirSect : dirChain_) {
            FStream->Seek(Header->SectToStPos(DirSect), soFromBeginning);
            ReadStreamBlock(FStream, sec.data(), S);
            for (int64_t e = 0; e < perSector; ++e, ++EntryNo) {
                const int32_t o = static_cast<int32_t>(e * DirEntrySize);
                const TOneDirEntry &node = nodes[static_cast<size_t>(EntryNo)];
                // Colouring every entry black leaves no two red nodes in a row, whatever links
                // were changed.
                if (AnyBlack)
                    TOle2Directory::SetColor(sec, o, DECOLOR_BLACK);
                // A deleted entry is emptied and left before the copy step, so its data never
                // reaches the output. The slot itself stays, which keeps the numbers of the other
                // entries valid as sibling and child links.
                if (deleting && node.Deleted) {
                    TOle2Directory::Clear(sec, o);
                    continue;
                }
                if (deleting) {
                    TOle2Directory::SetLeftSid(sec, o, node.LeftSid);
                    TOle2Directory::SetRightSid(sec, o, node.RightSid);
                    TOle2Directory::SetChildSid(sec, o, node.ChildSid);
                }
                const STGTY type = TOle2Directory::GetType(sec, o);
                const int64_t size = TOle2Directory::GetSize(sec, o);
                // Only the first match among the root's direct children is replaced; a stream of
                // the same name inside a storage is copied like the rest.
                const bool target = !DIR && type == STGTY_STREAM && rootKid[static_cast<size_t>(EntryNo)]
                                    && TOle2Directory::NameIs(sec, o, OStreamName);
                if (target) {
                    TOle2Directory::SetSectStart(sec, o, ENDOFCHAIN);
                    TOle2Directory::SetSize(sec, o, 0);
                    // DIR keeps its own copy of the entry, which FinishWrite later saves over the
                    // placeholder written with this sector.
                    DIR = std::make_unique<TOle2Directory>(sec.data() + o);
                    DirOfs = o;
                    continue;
                }
                // Streams below the cutoff live in the mini stream. That is copied in order
                // through the root entry, and the mini FAT is copied unchanged, so their start
                // numbers still hold.
                const bool copied = (type == STGTY_STREAM && size >= Header->ulMiniSectorCutoff) || type == STGTY_ROOT;
                if (!copied)
                    continue;
                int64_t Start = TOle2Directory::GetSectStart(sec, o);
                int64_t Copied = 0;
                // An entry with nothing to copy gets no start sector of the copy.
                TOle2Directory::SetSectStart(
                    sec, o, Start != ENDOFCHAIN && size > 0 ? uint32_t(NewFat->Count()) : ENDOFCHAIN);
                newWalk();
                // Stops at the chain's end or once size is covered, whichever comes first: 5000
                // bytes take 10 sectors of 512, even if the source chain is longer.
                while (Start != ENDOFCHAIN && Copied < size) {
                    visit(Start);
                    // Source sectors 10, 11, 12, 40 are copied as a run of three and a run of one;
                    // a run is also cut at CopyRun sectors, which bounds the buffer.
                    if (runLen > 0 && (Start != runFirst + runLen || runLen == CopyRun))
                        flush();
                    if (runLen == 0)
                        runFirst = Start;
                    ++runLen;
                    Start = FAT->GetNextSector(Start);
                    Copied += S;
                    // The copy is contiguous, so a sector's successor is simply the next output
                    // number. Before the Add, Count is this sector's own number, hence the + 1.
                    NewFat->Add(Start == ENDOFCHAIN || Copied >= size ? ENDOFCHAIN : uint32_t(NewFat->Count() + 1));
                }
                flush();
            }
            if (DirOfs >= 0) {
                // All runs are flushed by now, so the output position is where this directory
                // sector will start.
                DIRStartPos = OutStream->Position() + DirOfs;
                DirOfs = -1;
            }
            OutStream->WriteBuffer(sec.data(), S);
            // Each directory sector is entered as the end of the chain, then relinked when the
            // next one is written, since copied streams may lie between the two.
            NewFat->Add(ENDOFCHAIN);
            if (PrevDir < 0)
                Header->SetsectDirStart(uint32_t(NewFat->Count() - 1));
            else
                NewFat->SetItems(PrevDir, uint32_t(NewFat->Count() - 1));
            PrevDir = NewFat->Count() - 1;
        }
        if (!DIR)
            InvalidOle(OStreamName);

        // The mini FAT, linked the same way as the directory sectors.
        PrevDir = -1;
        // Read before the loop, which overwrites this header field with the start in the copy.
        int64_t mf = Header->sectMiniFatStart();
        newWalk();
        while (mf != ENDOFCHAIN && mf != FREESECT) {
            visit(mf);
            FStream->Seek(Header->SectToStPos(mf), soFromBeginning);
            ReadStreamBlock(FStream, sec.data(), S);
            OutStream->WriteBuffer(sec.data(), S);
            NewFat->Add(ENDOFCHAIN);
            if (PrevDir < 0)
                Header->SetsectMiniFatStart(uint32_t(NewFat->Count() - 1));
            else
                NewFat->SetItems(PrevDir, uint32_t(NewFat->Count() - 1));
            PrevDir = NewFat->Count() - 1;
            mf = FAT->GetNextSector(mf);
        }
    } catch (...) {
        // The source stays readable: its header and FAT are untouched.
        std::copy_n(savedHeader, HeaderDataSize, Header->Data.begin());
        DIR.reset();
        throw;
    }

    // From here on the object describes the output: FAT, FStream and StartOfs have to change
    // together, because SectToStPos and the write methods combine them. This comes after the last
    // read of the source.
    FAT = std::move(NewFat);
    FStream = OutStream;
    Header->StartOfs = OutStart;
    // Nothing is read from the copy.
    SectorBuffer.reset();
    ROOT.reset();
    PreparedForWrite = true;
    DIR->SetSectStart(uint32_t(FAT->Count()));
    DIR->ulSize = 0;
    writeFill_ = 0;
    writing_ = true;
}

// Without a selected entry the callers quietly do nothing; with one, writing before
// PrepareForWrite or after closing is refused.
bool TOle2File::CheckWritable()
{
    if (!DIR)
        return false;
    if (!PreparedForWrite || closed_)
        InvalidOle(StreamName());
    return true;
}

// Takes what the inline WriteRawMem cannot. With 2000 bytes gathered, another 100 would pass 2048,
// so the buffer is flushed first and the 100 start a new one. A block of 2048 or more goes
// straight to the output; the buffer is empty by then, so the byte order is kept.
void TOle2File::WriteRawMemFlushing(const void *Buffer, int64_t Count)
{
    if (!CheckWritable() || Count <= 0)
        return;
    if (writeFill_ + uint64_t(Count) > WriteChunk)
        FlushWrites();
    if (Count >= int64_t(WriteChunk)) {
        FStream->WriteBuffer(Buffer, Count);
    } else {
        std::memcpy(writeBuf_ + writeFill_, Buffer, size_t(Count));
        writeFill_ += size_t(Count);
    }
    DIR->ulSize += Count;
}

void TOle2File::FlushWrites()
{
    const size_t n = writeFill_;
    // Reset before the write, so that bytes whose write failed are not sent again by a later
    // flush.
    writeFill_ = 0;
    if (n > 0)
        FStream->WriteBuffer(writeBuf_, int64_t(n));
}

void TOle2File::WriteRaw(const ByteArray &Buffer, int64_t StartPos, int64_t Count)
{
    if (!CheckWritable() || Count <= 0)
        return;
    if (StartPos < 0 || StartPos + Count > static_cast<int64_t>(Buffer.size()))
        ListIndexError(static_cast<int>(StartPos + Count));
    WriteRawMem(Buffer.data() + StartPos, Count);
}

// Encodes with the stream position and the length from the last WriteHeader, so a record's header
// has to be written before its data. The size of the encoded result, not Count, decides how far
// the stream advances.
void TOle2File::Write(const ByteArray &Buffer, int64_t StartPos, int64_t Count)
{
    if (!CheckWritable() || Count <= 0)
        return;
    if (StartPos < 0 || StartPos + Count > static_cast<int64_t>(Buffer.size()))
        ListIndexError(static_cast<int>(StartPos + Count));
    if (TEncryptionEngine *engine = FEncryption->Engine) {
        const ByteArray coded = engine->Encode(Buffer, Position(), static_cast<int32_t>(StartPos),
                                               static_cast<int32_t>(Count), FEncryption->ActualRecordLen);
        WriteRaw(coded, static_cast<int64_t>(coded.size()));
    } else {
        WriteRawMem(Buffer.data() + StartPos, Count);
    }
}

void TOle2File::Write16(uint16_t Data)
{
    if (!CheckWritable())
        return;
    // Position() is taken before the bytes are added, so it is the offset at which this value will
    // lie.
    if (TEncryptionEngine *engine = FEncryption->Engine)
        Data = engine->Encode(Data, Position(), FEncryption->ActualRecordLen);
    const uint8_t b[2] = {uint8_t(Data), uint8_t(Data >> 8)};
    WriteRawMem(b, 2);
}

void TOle2File::Write32(uint32_t Data)
{
    if (!CheckWritable())
        return;
    if (TEncryptionEngine *engine = FEncryption->Engine)
        Data = engine->Encode(Data, Position(), FEncryption->ActualRecordLen);
    uint8_t b[4];
    Put32(b, Data);
    WriteRawMem(b, 4);
}

// The four header bytes are written unencoded, low byte first: Id 0x0809 with Len 16 gives 09 08
// 10 00.
void TOle2File::WriteHeader(uint16_t Id, uint16_t Len)
{
    if (!CheckWritable())
        return;
    const uint8_t b[4] = {uint8_t(Id), uint8_t(Id >> 8), uint8_t(Len), uint8_t(Len >> 8)};
    WriteRawMem(b, 4);
    FEncryption->ActualRecordLen = Len;
}

// Completes the output in the order copied sectors (N), written stream (T), DIFAT (c), FAT (F).
// The directory entry and the header are rewritten in place once these counts are known.
void TOle2File::FinishWrite()
{
    // Whatever happens below, nothing more is gathered.
    writing_ = false;
    const int64_t S = Header->SectorSize;
    const int64_t E = S / 4;
    // The header allows a cutoff of 4096 at most.
    static const uint8_t zeros[4096] = {};
    // A stream below the cutoff would be looked up in the mini stream, so it is padded with zeros
    // that count towards its size: with a cutoff of 4096, 1000 bytes become 4096.
    if (DIR->ulSize < Header->ulMiniSectorCutoff)
        WriteRawMem(zeros, Header->ulMiniSectorCutoff - DIR->ulSize);
    FlushWrites();
    // Fills the last sector without counting the filler: a size of 5000 leaves 392 bytes in the
    // tenth sector, so 120 zeros follow.
    const int64_t r = DIR->ulSize % S;
    if (r > 0)
        FStream->WriteBuffer(zeros, S - r);
    const int64_t size = DIR->ulSize;
    const int64_t N = FAT->Count();
    const int64_t T = size > 0 ? ((size - 1) >> Header->uSectorShift) + 1 : 0;

    // The chain holds exactly T sectors; DIFAT and FAT sectors follow it. F FAT sectors must
    // cover every sector including themselves, c DIFAT sectors the FAT sectors past 109.
    int64_t c = 0, F = 0;
    // F and c depend on each other, so both are recomputed until they settle. With E = 128, a Base
    // of 13,900 first gives F = 109, but those sectors need entries too, which makes it 110. That
    // is one more than the header holds, so c becomes 1, and a second round with 13,901 confirms
    // both.
    for (;;) {
        const int64_t Base = N + T + c;
        F = CeilDiv(Base, E);
        for (int64_t prev = -1; prev != F;) {
            prev = F;
            F = CeilDiv(Base + F, E);
        }
        const int64_t c2 = F > HeaderDifatCount ? CeilDiv(F - HeaderDifatCount, E - 1) : c;
        if (c2 == c)
            break;
        c = c2;
    }
    Header->SetcsectFat(uint32_t(F));
    Header->SetcsectDif(uint32_t(c));
    Header->SetsectDifStart(c > 0 ? uint32_t(N + T) : ENDOFCHAIN);
    const int64_t FatStart = N + T + c;

    DIR->SetSectStart(T > 0 ? uint32_t(N) : ENDOFCHAIN);
    FStream->Seek(DIRStartPos, soFromBeginning);
    DIR->Save(FStream);

    FStream->Seek(Header->StartOfs, soFromBeginning);
    Header->Save(FStream);
    uint8_t difat[436];
    // Bytes of 0xFF make each unused slot read as FREESECT.
    std::fill_n(difat, 436, 0xFF);
    for (int64_t i = 0; i < std::min(F, HeaderDifatCount); ++i)
        Put32(&difat[static_cast<size_t>(4 * i)], uint32_t(FatStart + i));
    FStream->WriteBuffer(difat, 436);

    FStream->Seek(Header->SectToStPos(N + T), soFromBeginning);
    uint8_t sec[OleSectorSize];
    for (int64_t l = 0; l < c; ++l) {
        std::fill_n(sec, S, 0xFF);
        // Each DIFAT sector lists 127 FAT sectors and uses its last slot as a link. Subtracting 1
        // before the remainder keeps a full last sector at 127 instead of 0: F = 236 gives 127, F
        // = 237 needs a second sector listing 1.
        const int64_t listed = l + 1 < c ? E - 1 : ((F - HeaderDifatCount - 1) % (E - 1)) + 1;
        for (int64_t j = 0; j < listed; ++j)
            Put32(&sec[static_cast<size_t>(4 * j)], uint32_t(FatStart + HeaderDifatCount + l * (E - 1) + j));
        Put32(&sec[static_cast<size_t>(S - 4)], l + 1 < c ? uint32_t(N + T + 1 + l) : ENDOFCHAIN);
        FStream->WriteBuffer(sec, S);
    }

    // The FAT, one sector at a time.
    int64_t fill = 0;
    const auto put = [&](uint32_t v) {
        Put32(&sec[static_cast<size_t>(4 * fill)], v);
        if (++fill == E) {
            FStream->WriteBuffer(sec, S);
            fill = 0;
        }
    };
    const std::vector<uint32_t> &copied = FAT->List();
    for (uint32_t v : copied)
        put(v);
    // The stream's sectors are contiguous, so each entry names the next: N = 20 and T = 3 give 21,
    // 22, ENDOFCHAIN.
    for (int64_t i = 1; i <= T; ++i)
        put(i < T ? uint32_t(N + i) : ENDOFCHAIN);
    for (int64_t i = 0; i < c; ++i)
        put(DIFSECT);
    for (int64_t i = 0; i < F; ++i)
        put(FATSECT);
    // A partly filled last sector is completed with free entries; when the entries end on a sector
    // boundary, put has already written it.
    if (fill > 0) {
        std::fill(sec + 4 * fill, sec + S, 0xFF);
        FStream->WriteBuffer(sec, S);
    }
}
