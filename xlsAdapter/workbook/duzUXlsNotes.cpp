#include "xlsAdapter/workbook/duzUXlsNotes.h"

#include "xlsAdapter/drawing/duzUEscherRecords.h"
#include "xlsAdapter/drawing/duzUXlsClientData.h"
#include "xlsAdapter/drawing/duzUXlsEscher.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int32_t NoteDataSize = 12;

TEscherClientTextBoxRecord *TextBoxOf(TEscherClientDataRecord *Dwg)
{
    if (!Dwg)
        return nullptr;
    TEscherRecord *root = Dwg->FindRoot();
    return root ? root->FindRec<TEscherClientTextBoxRecord>() : nullptr;
}

// A note frees the shape of its box with itself, and the drawing leaves that shape to it; so a
// note may hold only a comment's shape standing alone under the patriarch, named by the shape's
// first client data (what the drawing looks at). A picture, or a box inside a group, would be
// freed by the drawing under its note, or take other shapes with it.
bool IsCommentBox(TEscherClientDataRecord *Dwg)
{
    TEscherContainerRecord *shape = Dwg->Parent();
    TEscherSpgrContainerRecord *patriarch = Dwg->Patriarch();
    if (!shape || !patriarch || shape->Parent() != patriarch || shape->FindRec<TEscherClientDataRecord>() != Dwg)
        return false;
    auto *obj = dynamic_cast<DUzObj *>(Dwg->ClientData());
    return obj && obj->IsComment();
}

} // namespace

TNoteRecord::TNoteRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize)
    : TBaseRowColRecord(aId, aData, aDataSize)
{
    CheckSize(8);
}

TNoteRecord::~TNoteRecord()
{
    if (!FDwg || !FOwnsDwg)
        return;
    // A box outside any patriarch is not in a shape tree this note could take it from.
    TEscherSpgrContainerRecord *patriarch = FDwg->Patriarch();
    TEscherRecord *root = FDwg->FindRoot();
    if (patriarch && root && root->Parent() == patriarch)
        patriarch->ContainedRecords()->Remove(root); // frees it
}

TNoteRecord *TNoteRecord::CreateFromData(int32_t aRow, int32_t aCol, const QString &aTxt, TDrawing *Drawing,
                                         const TImageProperties &Properties, TSheetSizes *sSheet)
{
    if (aRow < 0 || aRow > 65535)
        XlsIndexError(aRow, QStringLiteral("Row"), 0, 65535);
    if (aCol < 0 || aCol > 255)
        XlsIndexError(aCol, QStringLiteral("Column"), 0, 255);
    auto *data = new uint8_t[NoteDataSize];
    std::memset(data, 0, NoteDataSize);
    std::unique_ptr<TNoteRecord> note(new TNoteRecord(xlr_NOTE, data, NoteDataSize));
    note->SetRow(aRow);
    note->SetColumn(aCol);
    note->FDwg = Drawing->AddNewComment(Properties, sSheet);
    note->FOwnsDwg = true;
    SetWord(note->Data, 6, note->FDwg->ClientData() ? note->FDwg->ClientData()->Id() : 0);
    note->SetText(aTxt);
    return note.release();
}

QString TNoteRecord::Text() const
{
    const TEscherClientTextBoxRecord *box = TextBoxOf(FDwg);
    return box ? box->Value() : QString();
}

void TNoteRecord::SetText(const QString &aText)
{
    if (TEscherClientTextBoxRecord *box = TextBoxOf(FDwg))
        box->SetValue(aText);
}

void TNoteRecord::FixDwgIds(TDrawing *Drawing) { LinkTo(Drawing ? Drawing->FindObjId(ObjId()) : nullptr); }

void TNoteRecord::LinkTo(TEscherClientDataRecord *Found)
{
    FDwg = Found && IsCommentBox(Found) ? Found : nullptr;
    FOwnsDwg = FDwg != nullptr;
}

void TNoteRecord::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                           const TSheetInfo &SheetInfo)
{
    TBaseRowColRecord::ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    if (!FDwg)
        return;
    if (TEscherRecord *root = FDwg->FindRoot())
        // The box follows the note's cell; the drawing leaves it to the note.
        root->ArrangeInsertRowsAndCols(aRowPos, aRowCount, nullptr, true, SheetInfo, aColCount, aColPos);
}

void TNoteRecord::ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset)
{
    if (FDwg) {
        // Stale marks of an earlier copy would give the new shape a wrong parent.
        if (TEscherSpgrContainerRecord *patriarch = FDwg->Patriarch())
            patriarch->ClearCopiedTo();
        auto *copy = static_cast<TEscherClientDataRecord *>(FDwg->CopyDwg(RowOffset, ColOffset, nullptr));
        FDwg = copy;
        FOwnsDwg = copy != nullptr;
        SetWord(Data, 6, copy && copy->ClientData() ? copy->ClientData()->Id() : 0);
    }
    TBaseRowColRecord::ArrangeCopyRowsAndCols(RowOffset, ColOffset);
}

TBaseRecord *TNoteRecord::DoCopyTo() const
{
    auto *copy = static_cast<TNoteRecord *>(TBaseRowColRecord::DoCopyTo());
    copy->FDwg = FDwg;
    copy->FOwnsDwg = false;
    return copy;
}

void TNoteRecordList::FixDwgIds(TDrawing *Drawing)
{
    for (int i = 0; i < Count(); ++i)
        if (TNoteRecord *r = Items(i))
            r->FixDwgIds(Drawing);
}

void TNoteList::AddNewComment(int32_t Row, int32_t Col, const QString &Txt, TDrawing *Drawing,
                              const TImageProperties &Properties, TSheetSizes *sSheet)
{
    // AddRecord owns the note from the call on, also when it fails.
    AddRecord(TNoteRecord::CreateFromData(Row, Col, Txt, Drawing, Properties, sSheet), Row);
}

void TNoteList::Clear()
{
    // Each note would take its box out of the patriarch and the drawing's lists, a search of
    // each for every note; the boxes of one patriarch go together after the notes instead, in
    // the order the notes would have freed them (the last row first, its last note first).
    TEscherSpgrContainerRecord *patriarch = nullptr;
    std::vector<TEscherRecord *> roots;
    for (int i = PrevAssigned(Count() - 1); i >= 0; i = PrevAssigned(i - 1)) {
        auto *row = static_cast<TNoteRecordList *>(RowOrNull(i));
        for (int k = row->Count() - 1; k >= 0; --k) {
            TNoteRecord *n = row->Items(k);
            if (!n || !n->FDwg || !n->FOwnsDwg)
                continue;
            TEscherSpgrContainerRecord *p = n->FDwg->Patriarch();
            TEscherRecord *root = n->FDwg->FindRoot();
            if (!p || !root || root->Parent() != p) {
                n->FOwnsDwg = false; // its box is in no tree it could take it from
                continue;
            }
            if (!patriarch)
                patriarch = p;
            if (p != patriarch)
                continue; // another drawing's: the note frees it itself
            roots.push_back(root);
            n->FOwnsDwg = false;
        }
    }
    TBaseRowColList::Clear();
    if (patriarch)
        FreeRoots(patriarch, roots);
}

void TNoteList::FixDwgIds(TDrawing *Drawing)
{
    // The first client data of every object id (by id, then by place in the drawing), found once
    // for all the notes.
    struct TObjOfId
    {
        uint16_t Id;
        int Order;
        TEscherClientDataRecord *Dwg;
        bool Taken;
    };
    std::vector<TObjOfId> ids;
    if (TEscherObjCache *objs = Drawing ? Drawing->RecordCache()->Obj : nullptr) {
        ids.reserve(size_t(objs->Count()));
        for (int i = 0; i < objs->Count(); ++i)
            if (TEscherClientDataRecord *r = objs->Items(i); r->ClientData())
                ids.push_back({r->ClientData()->Id(), i, r, false});
        std::sort(ids.begin(), ids.end(),
                  [](const TObjOfId &a, const TObjOfId &b) { return std::tie(a.Id, a.Order) < std::tie(b.Id, b.Order); });
    }
    // Only rows that ever had a note are visited: one far down leaves the rows before it empty.
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1)) {
        auto *row = static_cast<TNoteRecordList *>(RowOrNull(i));
        for (int k = 0; k < row->Count(); ++k) {
            TNoteRecord *n = row->Items(k);
            if (!n)
                continue;
            auto at = std::lower_bound(ids.begin(), ids.end(), n->ObjId(),
                                       [](const TObjOfId &a, uint16_t v) { return a.Id < v; });
            const bool found = at != ids.end() && at->Id == n->ObjId();
            n->LinkTo(found ? at->Dwg : nullptr);
            // Two notes naming one box would both free it; the first keeps it, the others get none.
            if (n->Dwg()) {
                if (at->Taken)
                    n->LinkTo(nullptr);
                at->Taken = true;
            }
        }
    }
}
