// The co-occurrence and range overlap options dialog.
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "framework/controls/Accessibility.h"
#include "models/presence_absence/CoOccurrenceSims.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "workspace/TarvixMain.h"

// Builds the options form for two analyses and keeps its choices consistent while the user clicks.
// RangeMode picks which of two index lists, placed on the same spot, is in use; showing the form
// restores that list's last entry and closing it stores the entry again. The click handlers then
// decide which dependent controls can be seen: the weight buttons, the empty-site choice and the
// fixed-fixed algorithms. Hiding a group does not clear its selection, so handlers that withdraw
// the empty-site choice also set it back to Include.
TCoOccurrenceOpts *CoOccurrenceOpts = nullptr;

namespace {

// Positions in PatternGroup's item list, so they must follow the order of its captions.
enum { ptInclude = 0, ptExclude = 1 };

} // namespace

TCoOccurrenceOpts::TCoOccurrenceOpts(TComponent *AOwner)
    : TOptionsForm(AOwner, "CoOccurrenceOpts", QStringLiteral("Tarvix Professional: Co-occurrence Options"), 520, 470)
{
    IndexList = AddListGroup("IndexGroup", QStringLiteral("Co-occurrence &Index"), 8, 8, 240, 56, "IndexList", 220,
                             {"C-score", "Number of checkerboards ", "Number of species combinations", "V-ratio"},
                             IndexGroup);
    RangeList = AddListGroup("RangeGroup", QStringLiteral("Range &Overlap Index"), 8, 8, 240, 56, "RangeList", 220,
                             {"Relative Overlap", "Union", "Overlap"}, RangeGroup);
    RangeGroup->SetVisible(false);

    // The item positions are compared with the cn constants, so the captions here and in the
    // column group must stay in the order of those constants.
    RowGroup = AddRadioGroup("RowGroup", QStringLiteral("Ro&w Constraints"),
                             {"Equiprobable", "Fixed Sum", "Proportional", "User-Defined"}, cnFixedSum, 8, 72, 200, 110);
    ColumnGroup = AddRadioGroup("ColumnGroup", QStringLiteral("Co&Lumn Constraints"),
                                {"Equiprobable", "Fixed Sum", "Proportional", "User-Defined"}, cnFixedSum, 8, 190, 200,
                                110);
    DegenerateGroup = AddRadioGroup("DegenerateGroup", QStringLiteral("Degenerate &Matrices"),
                                    {"Retain", "Discard", "Split", "Fix"}, dgRetain, 264, 8, 240, 110);
    // Include, where Reset Defaults and every index that hides the choice put it: a first run's
    // summary names what the later ones would.
    PatternGroup = AddRadioGroup("PatternGroup", QStringLiteral("&Empty Sites"), {"Include", "Exclude"}, ptInclude, 264,
                                 126, 240, 64);
    PatternGroup->SetVisible(false);
    FixedFixedGroup = AddRadioGroup("FixedFixedGroup", QStringLiteral("Fixed-Fixed Randomization Algorithm"),
                                    {"Sequential Swap", "Independent Swap", "Random Knight's Tour"}, ffSequentialSwap,
                                    264, 198, 240, 90);
    DefineButtonRows = AddButton("DefineButtonRows", QStringLiteral("Edit"), 212, 150, 40, 24);
    DefineButtonCols = AddButton("DefineButtonCols", QStringLiteral("Edit"), 212, 268, 40, 24);
    // Each button is reached right after the choice it stands beside, and says what it opens.
    DefineButtonRows->SetTabOrder(RowGroup->TabOrder() + 1);
    DefineButtonCols->SetTabOrder(ColumnGroup->TabOrder() + 1);
    SetAccessibleName(DefineButtonRows, QStringLiteral("Edit species weights"));
    SetAccessibleName(DefineButtonCols, QStringLiteral("Edit site weights"));

    AddGeneralPage({.IterationsMask = QStringLiteral("999999;1; "),
                    .Iterations = QStringLiteral("5000"),
                    .IterationsHint = QStringLiteral("Iterations must be >0 and < = 1,000,000")});
    ResetDefaults1 = AddOptionsMenu("ResetDefaults1", QStringLiteral("Reset &Defaults"),
                                    [this](TObject *Sender) { ResetDefaults1Click(Sender); });

    // Wired last: the defaults above are not user choices.
    RowGroup->OnClick = [this](TObject *Sender) { RowGroupClick(Sender); };
    ColumnGroup->OnClick = [this](TObject *Sender) { ColumnGroupClick(Sender); };
    DegenerateGroup->OnClick = [this](TObject *Sender) { DegenerateGroupClick(Sender); };
    FixedFixedGroup->OnClick = [this](TObject *Sender) { FixedFixedGroupClick(Sender); };
    IndexList->OnChange = [this](TObject *Sender) { IndexListChange(Sender); };
    DefineButtonRows->OnClick = [this](TObject *Sender) { DefineButtonRowsClick(Sender); };
    DefineButtonCols->OnClick = [this](TObject *Sender) { DefineButtonColsClick(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
}

// Without a main form the dialog counts as being in co-occurrence mode.
bool TCoOccurrenceOpts::RangeMode() const { return Tarvix && Tarvix->RangeCoOccurrence == 1; }

TComboBox *TCoOccurrenceOpts::CurrentList() const { return RangeMode() ? RangeList : IndexList; }

void TCoOccurrenceOpts::FormShow(TObject *)
{
    FileEdit->SetText(Tarvix->FileName);
    if (RangeMode()) {
        RangeList->SetItemIndex(RangeIndex);
        RangeGroup->SetVisible(true);
        IndexGroup->SetVisible(false);
        // The range indices have no entries that rule out the empty-site choice, so here only the
        // degenerate setting decides: Retain and Split offer it, Discard and Fix do not.
        const int d = DegenerateGroup->ItemIndex();
        PatternGroup->SetVisible(d == dgRetain || d == dgSplit);
    } else {
        IndexList->SetItemIndex(CoOccurrenceIndex);
        IndexGroup->SetVisible(true);
        RangeGroup->SetVisible(false);
        PatternGroup->SetVisible(IndexList->ItemIndex() >= 2);
    }
}

void TCoOccurrenceOpts::FormClose(TObject *, TCloseAction &)
{
    // Each mode remembers its own entry: closing with Union selected in range mode stores 1 in
    // RangeIndex and CurrentIndex and leaves CoOccurrenceIndex as it was.
    CurrentIndex = CurrentList()->ItemIndex();
    if (RangeMode()) RangeIndex = CurrentIndex;
    else CoOccurrenceIndex = CurrentIndex;
}

void TCoOccurrenceOpts::ResetDefaults1Click(TObject *)
{
    FileEdit->SetText(Tarvix->FileName);
    ResetGeneralPage(QStringLiteral("5000 "));
    // The list first, so that the click rules below see the index they leave behind.
    CurrentList()->SetItemIndex(0);
    RowGroup->SetItemIndex(cnFixedSum);
    ColumnGroup->SetItemIndex(cnFixedSum);
    PatternGroup->SetVisible(false);
    PatternGroup->SetItemIndex(ptInclude);
    DegenerateGroup->SetItemIndex(dgRetain);
    FixedFixedGroup->SetItemIndex(ffSequentialSwap);
}

void TCoOccurrenceOpts::ShowWeights(int32_t Which)
{
    // Set before the editor opens, because ShowModal returns only after the editor has been
    // closed.
    DefineWeights = Which;
    if (CoOccurrenceUserDefined) CoOccurrenceUserDefined->ShowModal();
}

void TCoOccurrenceOpts::UpdateFixedFixed()
{
    // The algorithm matters only when both margins are fixed; GenerateNullMatrix looks at it in no
    // other combination.
    FixedFixedGroup->SetVisible(RowGroup->ItemIndex() == cnFixedSum && ColumnGroup->ItemIndex() == cnFixedSum);
}

void TCoOccurrenceOpts::RowGroupClick(TObject *)
{
    const bool user = RowGroup->ItemIndex() == cnUserDefined;
    DefineButtonRows->SetVisible(user);
    // Runs before the modal editor opens, so the dialog behind it already matches the new
    // constraint.
    UpdateFixedFixed();
    if (user) ShowWeights(0);
}

void TCoOccurrenceOpts::ColumnGroupClick(TObject *Sender)
{
    if (ColumnGroup->ItemIndex() == cnUserDefined) {
        // User-defined site weights always go with Include, whatever the index or degenerate
        // setting; the early return keeps the rules for the other constraints out of it.
        PatternGroup->SetItemIndex(ptInclude);
        PatternGroup->SetVisible(false);
        DefineButtonCols->SetVisible(true);
        UpdateFixedFixed();
        ShowWeights(1);
        return;
    }
    DefineButtonCols->SetVisible(false);
    // Leaving user-defined weights may bring the empty-site choice back, and the degenerate rule
    // decides: V-ratio (3) with Split shows it, C-score (0) keeps it hidden.
    DegenerateGroupClick(Sender);
    UpdateFixedFixed();
}

void TCoOccurrenceOpts::DegenerateGroupClick(TObject *)
{
    const auto hideInclude = [this] {
        PatternGroup->SetVisible(false);
        PatternGroup->SetItemIndex(ptInclude);
    };
    // IndexList is not the active list in range mode, so its entry counts only for co-occurrence,
    // where entries 0 and 1 never offer the choice.
    if (!RangeMode() && IndexList->ItemIndex() <= 1) return hideInclude();
    const int d = DegenerateGroup->ItemIndex();
    if (d == dgRetain || d == dgSplit) {
        // With user-defined columns nothing changes here: the group stays hidden at Include, as
        // ColumnGroupClick left it.
        if (ColumnGroup->ItemIndex() != cnUserDefined) PatternGroup->SetVisible(true);
    } else {
        hideInclude();
    }
}

void TCoOccurrenceOpts::IndexListChange(TObject *)
{
    if (RangeMode()) return;
    if (IndexList->ItemIndex() <= 1) {
        PatternGroup->SetItemIndex(ptInclude);
        PatternGroup->SetVisible(false);
    } else if (ColumnGroup->ItemIndex() != cnUserDefined) {
        PatternGroup->SetVisible(true);
        // Moving to entry 2 or 3 also returns the degenerate setting to Retain, one of the two
        // settings that allow the empty-site choice just shown.
        DegenerateGroup->SetItemIndex(dgRetain);
    }
}

void TCoOccurrenceOpts::FixedFixedGroupClick(TObject *)
{
    // Works in one direction: the tour selects Exclude, while picking either swap algorithm leaves
    // the empty-site choice as it stands.
    if (FixedFixedGroup->ItemIndex() == ffKnightsTour) PatternGroup->SetItemIndex(ptExclude);
}

// Reopens the species weights while the user-defined constraint stays selected.
void TCoOccurrenceOpts::DefineButtonRowsClick(TObject *) { ShowWeights(0); }

void TCoOccurrenceOpts::DefineButtonColsClick(TObject *) { ShowWeights(1); }
