/*
 * Keeps the rules of a solver container in step with the shapes they name. FixPointers resolves
 * the ids in the rule bodies through the shape cache and raises the container's highest rule id;
 * it has to run before deleting or copying, which work on the pointers. Copying a rule relies on
 * the CopiedTo links that the shapes received earlier in the same pass, then gives the copy a
 * fresh rule id. Where a reference is dropped or moved to a copy, pointer and body id change
 * together.
 */
#include "xlsAdapter/drawing/duzUEscherOtherRecords.h"

#include "framework/rtl/SysUtils.h"

#include <algorithm>
#include <memory>

namespace {

const char *const SNotImplemented = "This file has a not implemented kind of record: %s";

// Being noreturn, it lets the align overrides that have a result end without a return statement.
[[noreturn]] void AlignRuleNotImplemented()
{
    throw Exception(Format(QString::fromLatin1(SNotImplemented), {QStringLiteral("Align Rule")}));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TEscherSolverContainerRecord

void TEscherSolverContainerRecord::CheckMax(uint32_t aRuleId) { MaxRuleId = std::max(MaxRuleId, aRuleId); }

// Unique only once FixPointers has fed the loaded ids to CheckMax: with a highest id of 4, the
// next two copies get 6 and 8.
uint32_t TEscherSolverContainerRecord::IncMaxRuleId()
{
    MaxRuleId += 2;
    return MaxRuleId;
}

void TEscherSolverContainerRecord::DeleteRef(TEscherSPRecord *aShape)
{
    // Runs backwards because Delete moves the later records down one place; a forward loop would
    // skip the one after each deleted rule.
    for (int i = FContainedRecords->Count() - 1; i >= 0; --i) {
        auto *rule = dynamic_cast<TRuleRecord *>(FContainedRecords->Items(i));
        if (rule && rule->DeleteRef(aShape))
            FContainedRecords->Delete(i); // frees it
    }
}

void TEscherSolverContainerRecord::FixPointers()
{
    for (int i = 0; i < FContainedRecords->Count(); ++i)
        if (auto *rule = dynamic_cast<TRuleRecord *>(FContainedRecords->Items(i)))
            rule->FixPointers();
}

void TEscherSolverContainerRecord::ArrangeCopyRowsAndCols(TSheetSizes *dSheet)
{
    // Copies are appended: only the rules there before the pass are looked at.
    const int n = FContainedRecords->Count();
    for (int i = 0; i < n; ++i)
        if (auto *rule = dynamic_cast<TRuleRecord *>(FContainedRecords->Items(i)))
            rule->ArrangeCopyRowsAndCols(dSheet);
}

void TEscherSolverContainerRecord::SaveToStream(TOle2File *DataStream, TBreakList *BreakList)
{
    // The count goes above the low four bits, so 3 records give 0x3F. It is worked out at save
    // time because deleted and copied rules change the count.
    Pre = uint16_t(FContainedRecords->Count() * 16 + 0xF);
    TEscherContainerRecord::SaveToStream(DataStream, BreakList);
}

// ---------------------------------------------------------------------------------------------
// TRuleRecord

bool TRuleRecord::DeleteRef(TEscherSPRecord *) { return false; }

// Overrides call this first, so the rule's id is counted before any copy asks for a new one.
void TRuleRecord::FixPointers()
{
    if (TEscherSolverContainerRecord *solver = Solver())
        solver->CheckMax(RuleId());
}

void TRuleRecord::ArrangeCopyRowsAndCols(TSheetSizes *) {}

void TRuleRecord::TakeCopiedShapes(const TRuleRecord *) {}

TEscherSPRecord *TRuleRecord::FindShape(uint32_t aShapeId) const
{
    if (!DwgCache || !DwgCache->Shape)
        return nullptr;
    // The index is meaningful only when Find succeeds.
    int i = 0;
    return DwgCache->Shape->Find(aShapeId, i) ? DwgCache->Shape->Items(i) : nullptr;
}

TEscherSPRecord *TRuleRecord::CopyOf(const TEscherSPRecord *aShape)
{
    // The cast also turns an unset CopiedTo, or one that is not an Sp record, into null.
    return aShape ? dynamic_cast<TEscherSPRecord *>(aShape->CopiedTo) : nullptr;
}

void TRuleRecord::AddCopy(TSheetSizes *dSheet)
{
    TEscherContainerRecord *owner = FParent;
    if (!owner)
        return;
    // The same drawing cache and zero offsets keep the copy in this drawing, unmoved.
    std::unique_ptr<TEscherRecord> copy(CopyTo(DwgCache, 0, dSheet, 0));
    owner->AddChild(copy.release());
}

TEscherRecord *TRuleRecord::DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                                     int32_t ColOfs)
{
    auto *copy = static_cast<TRuleRecord *>(TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, dSheet, ColOfs));
    // Runs before the copy is handed out, so that it does not stay tied to the shapes of the
    // original.
    copy->TakeCopiedShapes(this);
    if (TEscherSolverContainerRecord *solver = Solver())
        copy->SetRuleId(solver->IncMaxRuleId());
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Connector rule

TEscherConnectorRuleRecord::TEscherConnectorRuleRecord(const TEscherRecordHeader &aHeader,
                                                       TEscherContainerRecord *aParent, TEscherDwgCache *aDwgCache,
                                                       TEscherDwgGroupCache *aDwgGroupCache)
    : TRuleRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    // The body view reads fixed offsets up to byte 23 without checks of its own, so the size is
    // settled here.
    CheckBodySize(ConnectorRuleSize);
}

bool TEscherConnectorRuleRecord::DeleteRef(TEscherSPRecord *aShape)
{
    // Goes on after a match, since one shape may fill several places.
    for (int i = 0; i < 3; ++i)
        if (Shapes[i] == aShape) {
            Shapes[i] = nullptr;
            FConnectorRule().SetSpId(i, 0);
        }
    // Losing A or B only frees that end of the connector; the rule goes when C is gone. A rule
    // whose C was never found answers true whichever shape is deleted.
    return Shapes[2] == nullptr;
}

void TEscherConnectorRuleRecord::FixPointers()
{
    TRuleRecord::FixPointers();
    for (int i = 0; i < 3; ++i)
        Shapes[i] = FindShape(FConnectorRule().SpId(i));
}

void TEscherConnectorRuleRecord::ArrangeCopyRowsAndCols(TSheetSizes *dSheet)
{
    // The connector alone decides: copying just A or B makes no new rule.
    if (CopyOf(Shapes[2]))
        AddCopy(dSheet);
}

void TEscherConnectorRuleRecord::TakeCopiedShapes(const TRuleRecord *Source)
{
    const auto *src = dynamic_cast<const TEscherConnectorRuleRecord *>(Source);
    if (!src)
        return;
    for (int i = 0; i < 3; ++i) {
        // An end whose shape was not copied becomes null with id 0, so the new connector is loose
        // there instead of holding on to the original shape.
        Shapes[i] = CopyOf(src->Shapes[i]);
        FConnectorRule().SetSpId(i, Shapes[i] ? Shapes[i]->ShapeId() : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Arc and callout rules

TEscherShapeRuleRecord::TEscherShapeRuleRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                               TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TRuleRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    CheckBodySize(ShapeRuleSize);
}

bool TEscherShapeRuleRecord::DeleteRef(TEscherSPRecord *aShape)
{
    if (Shape == aShape) {
        Shape = nullptr;
        Rule().SetSpId(0);
    }
    // Also true when the shape was never resolved, so such a rule goes at the first deletion.
    return Shape == nullptr;
}

void TEscherShapeRuleRecord::FixPointers()
{
    TRuleRecord::FixPointers();
    Shape = FindShape(Rule().SpId());
}

void TEscherShapeRuleRecord::ArrangeCopyRowsAndCols(TSheetSizes *dSheet)
{
    // No copied shape, no copied rule; hence the copy finds a shape to point to in
    // TakeCopiedShapes.
    if (CopyOf(Shape))
        AddCopy(dSheet);
}

void TEscherShapeRuleRecord::TakeCopiedShapes(const TRuleRecord *Source)
{
    const auto *src = dynamic_cast<const TEscherShapeRuleRecord *>(Source);
    if (!src)
        return;
    Shape = CopyOf(src->Shape);
    Rule().SetSpId(Shape ? Shape->ShapeId() : 0);
}

// ---------------------------------------------------------------------------------------------
// Align rule

TEscherAlignRuleRecord::TEscherAlignRuleRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                               TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TRuleRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    AlignRuleNotImplemented();
}

bool TEscherAlignRuleRecord::DeleteRef(TEscherSPRecord *) { AlignRuleNotImplemented(); }

void TEscherAlignRuleRecord::FixPointers() { AlignRuleNotImplemented(); }

void TEscherAlignRuleRecord::ArrangeCopyRowsAndCols(TSheetSizes *) { AlignRuleNotImplemented(); }

TEscherRecord *TEscherAlignRuleRecord::DoCopyTo(TEscherDwgCache *, int32_t, TSheetSizes *, int32_t)
{
    AlignRuleNotImplemented();
}
