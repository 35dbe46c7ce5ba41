/*
 * Copies whole settings groups between objects and passes some changes on to the grid that owns
 * the group. Each Assign casts its source before it copies a field, so a wrong type leaves no
 * half-made copy. Owners are not copied: the target goes on serving its own grid. A field added to
 * a group needs its own line in Assign, since nothing copies the object as a whole.
 */
#include "grid/core/base/ProGridSettings.h"
#include "framework/rtl/Exceptions.h"
#include "grid/core/base/BaseGrid.h"
#include "grid/core/base/ProGrid.h"

TCellNode::TCellNode(TBaseGrid *AOwner) : FOwner(AOwner) {}

void TCellNode::RepaintOwner()
{
    // A group made without a grid is allowed: its setters still store, but nothing is repainted.
    if (FOwner)
        FOwner->Invalidate();
}

void TCellNode::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TCellNode *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FColor = s->FColor;
    // The setters compare before they store, so only a real difference asks for a repaint: a
    // source that differs in NodeType and NodeIndent invalidates the grid twice, an equal one not
    // at all.
    SetNodeType(s->FNodeType);
    FNodeColor = s->FNodeColor;
    FExpandGlyph->Assign(s->FExpandGlyph.get());
    FContractGlyph->Assign(s->FContractGlyph.get());
    FExpandOne = s->FExpandOne;
    SetShowTree(s->FShowTree);
    SetShowTreeFull(s->FShowTreeFull);
    SetNodeIndent(s->FNodeIndent);
    SetTreeColor(s->FTreeColor);
}

void TColumnSize::SetStretch(bool v)
{
    FStretch = v;
    // A shown grid would otherwise wait for its next width change. A stretch column that names
    // no column is left alone, as on a resize.
    auto *grid = dynamic_cast<TProStringGrid *>(FOwner);
    // The cast gives null for a null owner or one that is no TProStringGrid, and then only the
    // flag is kept. With 5 columns, -1 and 0 to 4 pass the test and 5 is skipped.
    if (v && grid && grid->Parent() && FStretchColumn < grid->ColCount())
        grid->StretchColumnWidth(FStretchColumn);
}

void TColumnSize::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TColumnSize *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FSave = s->FSave;
    FKey = s->FKey;
    FSection = s->FSection;
    // Written directly rather than through SetStretch, so a copy resizes no column.
    FStretch = s->FStretch;
    FStretchColumn = s->FStretchColumn;
    FSynchWithGrid = s->FSynchWithGrid;
    FSynchNormalCellsOnly = s->FSynchNormalCellsOnly;
    FLocation = s->FLocation;
    FRows = s->FRows;
}

void THTMLSettings::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<THTMLSettings *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    AutoPreview = s->AutoPreview;
    ConvertSpecialChars = s->ConvertSpecialChars;
    NonBreakingText = s->NonBreakingText;
    SaveColor = s->SaveColor;
    SaveFonts = s->SaveFonts;
    FooterFile = s->FooterFile;
    HeaderFile = s->HeaderFile;
    BorderSize = s->BorderSize;
    CellSpacing = s->CellSpacing;
    CellPadding = s->CellPadding;
    TableStyle = s->TableStyle;
    PrefixTag = s->PrefixTag;
    SuffixTag = s->SuffixTag;
    Summary = s->Summary;
    Width = s->Width;
    XHTML = s->XHTML;
}

void TPrintSettings::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TPrintSettings *>(Source);
    // Raises before the first field is written, for null as well as for a foreign type, so the
    // settings stay as they were.
    if (!s)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    Time = s->Time;
    Date = s->Date;
    PageNr = s->PageNr;
    Title = s->Title;
    PageNumSep = s->PageNumSep;
    DateFormat = s->DateFormat;
    FFont->Assign(s->FFont.get());
    FHeaderFont->Assign(s->FHeaderFont.get());
    FFooterFont->Assign(s->FFooterFont.get());
    Borders = s->Borders;
    BorderStyle = s->BorderStyle;
    TitleText = s->TitleText;
    FTitleLines->Assign(s->FTitleLines.get());
    Centered = s->Centered;
    RepeatFixedRows = s->RepeatFixedRows;
    RepeatFixedCols = s->RepeatFixedCols;
    FooterSize = s->FooterSize;
    HeaderSize = s->HeaderSize;
    LeftSize = s->LeftSize;
    RightSize = s->RightSize;
    ColumnSpacing = s->ColumnSpacing;
    RowSpacing = s->RowSpacing;
    TitleSpacing = s->TitleSpacing;
    Orientation = s->Orientation;
    PagePrefix = s->PagePrefix;
    PageSuffix = s->PageSuffix;
    FixedHeight = s->FixedHeight;
    UseFixedHeight = s->UseFixedHeight;
    FixedWidth = s->FixedWidth;
    UseFixedWidth = s->UseFixedWidth;
    FitToPage = s->FitToPage;
    NoAutoSize = s->NoAutoSize;
    PrintGraphics = s->PrintGraphics;
    JobName = s->JobName;
    NoAutoSizeRow = s->NoAutoSizeRow;
    PageNumberOffset = s->PageNumberOffset;
    MaxPagesOffset = s->MaxPagesOffset;
    FFixedFont->Assign(s->FFixedFont.get());
    UseDisplayFont = s->UseDisplayFont;
    UseDefaultOrientation = s->UseDefaultOrientation;
    BorderColor = s->BorderColor;
}
