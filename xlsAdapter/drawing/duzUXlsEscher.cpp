/*
 * Loads, saves and frees the two kinds of Escher tree: the workbook's drawing group and a sheet's
 * drawing. Loading makes the root from the first BIFF record and then feeds it further records
 * until the tree reports that it is complete; a sheet's tree also pauses wherever it waits for an
 * OBJ or TXO, which is read in between. Saving first splits the tree to find sizes and record
 * breaks, then writes it. A drawing works through the record cache of its group as well as its
 * own, so the group has to exist before the drawing loads.
 */
#include "xlsAdapter/drawing/duzUXlsEscher.h"

#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/drawing/duzUEscherOtherRecords.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const char *const SUnsupportedDrawing = "The file has an usupported drawing record";
const char *const SNilDrawingGroup = "DrawingGroup can't be nil";

const uint8_t DefaultGroupOpt[18] = {0xBF, 0x00, 0x08, 0x00, 0x08, 0x00, 0x81, 0x01, 0x09,
                                     0x00, 0x00, 0x08, 0xC0, 0x01, 0x40, 0x00, 0x00, 0x08};
const uint8_t DefaultSplitMenu[16] = {0x0D, 0x00, 0x00, 0x08, 0x0C, 0x00, 0x00, 0x08,
                                      0x17, 0x00, 0x00, 0x08, 0xF7, 0x00, 0x00, 0x10};

bool Exhausted(const TBaseRecord *aRecord, int32_t aPos) { return RemainingRecordBytes(aRecord, aPos) == 0; }

// The root of a tree read from a BIFF record: a container no longer than what the stream still
// holds, so that a size from the file allocates nothing the file does not back.
TEscherContainerRecord *CreateRoot(TBaseRecord *&aRecord, int32_t &aPos, TOle2File *DataStream,
                                   TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
{
    const TEscherRecordHeader h = ReadEscherHeader(aRecord, aPos);
    // The low four bits are 0xF in the header of an Escher container; the cast at the end relies
    // on this.
    if ((h.Pre & 0x000F) != 0x000F)
        ErrLoadingEscher();
    // An upper bound, since the rest of the stream is counted with record headers and unrelated
    // records. With 100 bytes left in the record and 600 in the stream, a size of 701 is refused.
    const int64_t left =
        RemainingRecordBytes(aRecord, aPos) + std::max<int64_t>(0, DataStream->Length() - DataStream->Position());
    if (int64_t(h.Size) > left)
        ErrLoadingEscher();
    return static_cast<TEscherContainerRecord *>(CreateEscherRecord(h, nullptr, aDwgCache, aDwgGroupCache));
}

} // namespace

void SaveEscherTree(TEscherContainerRecord *Root, TOle2File *DataStream, int32_t FirstId)
{
    if (!Root)
        return;
    // Breaks count from the current stream position, so nothing may be written between here and
    // the save below.
    TBreakList breaks(DataStream->Position());
    int32_t nextPos = 0, nextDwg = FirstId;
    int64_t realSize = 0;
    Root->SplitRecords(nextPos, realSize, &breaks, nextDwg);
    breaks.Add(0, nextPos);
    Root->SaveToStream(DataStream, &breaks);
}

int64_t EscherTreeSize(TEscherContainerRecord *Root, int32_t FirstId)
{
    if (!Root)
        return 0;
    int32_t nextPos = 0, nextDwg = FirstId;
    int64_t realSize = 0;
    // The same split as in SaveEscherTree, without a list to fill, so the size agrees with what is
    // written while the tree and FirstId stay the same.
    Root->SplitRecords(nextPos, realSize, nullptr, nextDwg);
    return realSize;
}

// ---------------------------------------------------------------------------------------------
// TDrawingGroup

TDrawingGroup::~TDrawingGroup() { Clear(); }

void TDrawingGroup::Clear()
{
    delete FDggContainer;
    FDggContainer = nullptr;
}

// Adds just what is missing, so it can be called before each new shape and on a loaded group.
void TDrawingGroup::EnsureDwgGroup()
{
    TEscherDwgCache *dwg = &FEmptyDwgCache;
    TEscherDwgGroupCache *grp = &FRecordCache;
    if (!FDggContainer)
        FDggContainer = new TEscherContainerRecord(TEscherRecordHeader{0x000F, MsofbtDggContainer, 0}, nullptr, dwg, grp);
    TEscherContainerRecord *root = FDggContainer;
    if (!FRecordCache.Dgg && !root->FindRec<TEscherDggRecord>())
        root->AddChild(TEscherDggRecord::CreateFromData(root, dwg, grp));
    if (!FRecordCache.BStore && !root->FindRec<TEscherBStoreRecord>())
        root->AddChild(new TEscherBStoreRecord(TEscherRecordHeader{0x002F, MsofbtBstoreContainer, 0}, root, dwg, grp));
    if (!root->FindRec<TEscherOPTRecord>())
        root->AddChild(CreateEscherFromData<TEscherOPTRecord>(0x0033, MsofbtOPT, DefaultGroupOpt,
                                                              sizeof DefaultGroupOpt, root, dwg, grp));
    if (!root->FindRec<TEscherSplitMenuRecord>())
        root->AddChild(CreateEscherFromData<TEscherSplitMenuRecord>(0x0040, MsofbtSplitMenuColors, DefaultSplitMenu,
                                                                    sizeof DefaultSplitMenu, root, dwg, grp));
}

void TDrawingGroup::LoadFromStream(TOle2File *DataStream, TRecordHeader &RecordHeader, TDrawingGroupRecord *First)
{
    // Owned from here on, so that a throw below frees it.
    std::unique_ptr<TBaseRecord> first(First);
    if (FDggContainer)
        ErrExcelInvalid();
    TBaseRecord *current = First;
    int32_t pos = 0;
    FDggContainer = CreateRoot(current, pos, DataStream, &FEmptyDwgCache, &FRecordCache);
    std::unique_ptr<TBaseRecord> next;
    TClientDataClass clientType = nullptr;
    while (!FDggContainer->Loaded()) {
        // No OBJ or TXO belongs in the workbook's globals.
        if (FDggContainer->WaitingClientData(clientType))
            ErrExcelInvalid();
        if (Exhausted(current, pos)) {
            next.reset(LoadRecord(DataStream, RecordHeader));
            if (!dynamic_cast<TDrawingGroupRecord *>(next.get()))
                ErrExcelInvalid();
            current = next.get();
            pos = 0;
        }
        FDggContainer->Load(current, pos);
    }
}

void TDrawingGroup::SaveToStream(TOle2File *DataStream)
{
    SaveEscherTree(FDggContainer, DataStream, xlr_MSODRAWINGGROUP);
}

int64_t TDrawingGroup::TotalSize() { return EscherTreeSize(FDggContainer, xlr_MSODRAWINGGROUP); }

// ---------------------------------------------------------------------------------------------
// TDrawing

TDrawing::~TDrawing()
{
    FRecordCache.Destroying = true;
    Clear();
}

void TDrawing::CreateCaches()
{
    FreeCaches();
    FRecordCache.Anchor = &FAnchors;
    FRecordCache.Obj = &FObjs;
    FRecordCache.Shape = &FShapes;
    FRecordCache.Blip = &FBlips;
}

// A null list pointer tells methods such as FindObjId that there is nothing to search. The lists
// are members, so they are emptied, not freed.
void TDrawing::FreeCaches()
{
    FRecordCache.Anchor = nullptr;
    FRecordCache.Obj = nullptr;
    FRecordCache.Shape = nullptr;
    FRecordCache.Blip = nullptr;
    FAnchors.Clear();
    FObjs.Clear();
    FShapes.Clear();
    FShapes.Sorted = false;
    FBlips.Clear();
}

void TDrawing::Clear()
{
    // The lists go with the records, so a leaving record is only noted, never searched for in them;
    // the pictures no shape uses any more leave the store together.
    std::vector<const TObject *> leaving, unused;
    FRecordCache.Leaving = &leaving;
    FRecordCache.Unused = &unused;
    delete FDgContainer;
    FDgContainer = nullptr;
    // Both point to locals of this method and must not outlive it.
    FRecordCache.Leaving = nullptr;
    FRecordCache.Unused = nullptr;
    FreeCaches();
    if (!unused.empty()) {
        // A picture can be noted more than once: B, A, B becomes A, B, and the store is asked to
        // free each one once.
        std::sort(unused.begin(), unused.end());
        unused.erase(std::unique(unused.begin(), unused.end()), unused.end());
        FDrawingGroup->RecordCache()->BStore->FreeAll(unused);
    }
}

void TDrawing::LoadFromStream(TOle2File *DataStream, TRecordHeader &RecordHeader, TSST *SST, TDrawingRecord *First)
{
    std::unique_ptr<TBaseRecord> first(First);
    Assert(FDrawingGroup != nullptr, SNilDrawingGroup);
    if (FDgContainer)
        ErrExcelInvalid();
    // Comes before the root is made, because the records of the new tree enter themselves in this
    // index; a later reset would lose them.
    ResetIndex();

    TBaseRecord *current = First;
    int32_t pos = 0;
    FDgContainer = CreateRoot(current, pos, DataStream, &FRecordCache, FDrawingGroup->RecordCache());
    std::unique_ptr<TBaseRecord> next;
    TClientDataClass clientType = nullptr;
    while (true) {
        // Asked before Loaded: when the last shape ends with client data, the Escher bytes are all
        // in while its OBJ or TXO is still to come.
        const bool waiting = FDgContainer->WaitingClientData(clientType);
        if (!waiting && FDgContainer->Loaded())
            break;
        if (!waiting) {
            if (Exhausted(current, pos)) {
                next.reset(LoadRecord(DataStream, RecordHeader));
                if (!dynamic_cast<TDrawingRecord *>(next.get()))
                    ErrExcelInvalid();
                current = next.get();
                pos = 0;
            }
            FDgContainer->Load(current, pos);
            continue;
        }
        // The Escher stream stops right at the end of its record, before the OBJ or TXO.
        if (current->Continue || pos != current->DataSize)
            ErrExcelInvalid();
        std::unique_ptr<TBaseRecord> r(LoadRecord(DataStream, RecordHeader));
        std::unique_ptr<TBaseClientData> client(clientType());
        if (!client->ObjRecord()(r.get()))
            throw Exception(QString::fromLatin1(SUnsupportedDrawing));
        client->LoadFromStream(DataStream, RecordHeader, SST, r.release());
        TBaseClientData *c = client.get();
        // client gives up ownership only after the tree has taken the object, so a throw here
        // still frees it.
        FDgContainer->AssignClientData(c);
        client.release();
        // The Escher stream may go on inside CONTINUE records after the OBJ or TXO.
        if (c->RemainingData) {
            // These records belong to the client data, not to next. Without them current stays at
            // its end, and the following pass reads a new MSODRAWING record.
            current = c->RemainingData;
            pos = 0;
            FDgContainer->Load(current, pos);
        }
    }
    // Waits for the whole tree, as the shape list is not complete before; the sort precedes
    // FixPointers, which thus works with the sorted list.
    FRecordCache.Shape->Sort();
    if (FRecordCache.Solver)
        FRecordCache.Solver->FixPointers();
}

void TDrawing::SaveToStream(TOle2File *DataStream) { SaveEscherTree(FDgContainer, DataStream, xlr_MSODRAWING); }

int64_t TDrawing::TotalSize() { return EscherTreeSize(FDgContainer, xlr_MSODRAWING); }
