#pragma once
// Solver rules: records of a drawing's solver container that tie shapes together. In the file a
// rule names its shapes by id; in memory it also points to their Sp records, which tell the solver
// when they go, so no rule is left pointing to a freed shape.
#include "xlsAdapter/drawing/duzUEscherRecords.h"

#include <cstdint>

class TRuleRecord : public TEscherDataRecord
{
    TARVIX_ESCHER_RECORD(TRuleRecord)
    using TEscherDataRecord::TEscherDataRecord;

    // Drops every reference to aShape; true when the rule must go with it.
    virtual bool DeleteRef(TEscherSPRecord *aShape);
    // Finds the shapes named by id in the drawing's shape cache.
    virtual void FixPointers();
    // Adds a copy of the rule to its container when its own shape was copied in this pass.
    virtual void ArrangeCopyRowsAndCols(TSheetSizes *dSheet);
    // The references of this copy become the copies of Source's shapes made in the current pass.
    virtual void TakeCopiedShapes(const TRuleRecord *Source);

    uint32_t RuleId() const { return GetLongWord(Data, 0); }
    void SetRuleId(uint32_t v) { SetLongWord(Data, 0, v); }

protected:
    TEscherSolverContainerRecord *Solver() const { return DwgCache ? DwgCache->Solver : nullptr; }
    // The shape of that id; nil when none has it.
    TEscherSPRecord *FindShape(uint32_t aShapeId) const;
    // The copy of aShape made in the current pass; nil when none.
    static TEscherSPRecord *CopyOf(const TEscherSPRecord *aShape);
    // Adds a copy of this rule (in the same drawing) to the container that holds the rule.
    void AddCopy(TSheetSizes *dSheet);
    TEscherRecord *DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                            int32_t ColOfs) override;
};

// Body view of a connector rule.
struct TConnectorRule
{
    uint8_t *Body;
    uint32_t RuleId() const { return GetLongWord(Body, 0); }
    // Shape ids: A and B are the joined shapes, C the connector.
    uint32_t SpId(int i) const { return GetLongWord(Body, 4 + 4 * i); }
    void SetSpId(int i, uint32_t v) { SetLongWord(Body, 4 + 4 * i, v); }
    uint32_t CpA() const { return GetLongWord(Body, 16); }
    uint32_t CpB() const { return GetLongWord(Body, 20); }
};
constexpr int32_t ConnectorRuleSize = 24;

class TEscherConnectorRuleRecord : public TRuleRecord
{
    TARVIX_ESCHER_RECORD(TEscherConnectorRuleRecord)
    // "Error loading Escher record" for a body too short to hold the rule.
    TEscherConnectorRuleRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                               TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache);

    TConnectorRule FConnectorRule() const { return TConnectorRule{Data}; }

    bool DeleteRef(TEscherSPRecord *aShape) override;
    void FixPointers() override;
    void ArrangeCopyRowsAndCols(TSheetSizes *dSheet) override;
    void TakeCopiedShapes(const TRuleRecord *Source) override;

    // A, B and C.
    TEscherSPRecord *Shapes[3] = {nullptr, nullptr, nullptr};
};

// Body view of an arc or callout rule.
struct TShapeRule
{
    uint8_t *Body;
    uint32_t RuleId() const { return GetLongWord(Body, 0); }
    uint32_t SpId() const { return GetLongWord(Body, 4); }
    void SetSpId(uint32_t v) { SetLongWord(Body, 4, v); }
};
using TArcRule = TShapeRule;
using TCalloutRule = TShapeRule;
constexpr int32_t ShapeRuleSize = 8;

// A rule that belongs to one shape.
class TEscherShapeRuleRecord : public TRuleRecord
{
    TARVIX_ESCHER_RECORD(TEscherShapeRuleRecord)
    // "Error loading Escher record" for a body too short to hold the rule.
    TEscherShapeRuleRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                           TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache);

    TShapeRule Rule() const { return TShapeRule{Data}; }

    bool DeleteRef(TEscherSPRecord *aShape) override;
    void FixPointers() override;
    void ArrangeCopyRowsAndCols(TSheetSizes *dSheet) override;
    void TakeCopiedShapes(const TRuleRecord *Source) override;

    TEscherSPRecord *Shape = nullptr;
};

class TEscherArcRuleRecord : public TEscherShapeRuleRecord
{
    TARVIX_ESCHER_RECORD(TEscherArcRuleRecord)
    using TEscherShapeRuleRecord::TEscherShapeRuleRecord;
    TArcRule FArcRule() const { return Rule(); }
};

class TEscherCalloutRuleRecord : public TEscherShapeRuleRecord
{
    TARVIX_ESCHER_RECORD(TEscherCalloutRuleRecord)
    using TEscherShapeRuleRecord::TEscherShapeRuleRecord;
    TCalloutRule FCalloutRule() const { return Rule(); }
};

// Not supported: making one, and every rule operation, fails, so a drawing that holds one
// cannot be loaded.
class TEscherAlignRuleRecord : public TRuleRecord
{
    TARVIX_ESCHER_RECORD(TEscherAlignRuleRecord)
    TEscherAlignRuleRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                           TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache);

    bool DeleteRef(TEscherSPRecord *aShape) override;
    void FixPointers() override;
    void ArrangeCopyRowsAndCols(TSheetSizes *dSheet) override;

protected:
    TEscherRecord *DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                            int32_t ColOfs) override;
};
