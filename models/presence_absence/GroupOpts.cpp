// The options dialog shared by guild structure and species overlap.
#include "models/presence_absence/GroupOpts.h"
#include "models/presence_absence/GroupSims.h"
#include "workspace/TarvixMain.h"

namespace {

// Used both when the page is built and when it is reset, so the two agree. With its trailing space
// the text has five characters, the same as IterationsMaxLength.
const QString kDefaultIterations = QStringLiteral("1000 ");

} // namespace

// Builds one dialog for both analyses: Layout supplies the names, the index list and the
// iterations field, and SpeciesOverlap decides which constraint controls appear.
TGroupOpts::TGroupOpts(TComponent *AOwner, const TLayout &Layout)
    : TOptionsForm(AOwner, Layout.Name, Layout.Caption, 500, 400)
{
    IndexList = AddListGroup("IndexGroup", Layout.IndexCaption, 8, 8, 240, 56, "IndexList", 220, {}, IndexGroup);
    for (const QString &item : Layout.Indices) IndexList->Items()->Add(item);
    // Selected only after the items are in, since the list is created empty.
    IndexList->SetItemIndex(0);

    Grouping = AddRadioGroup("Grouping", QStringLiteral("Grouping"), {"By guild (= rows)", "By region (= columns)"},
                             grRows, 8, 72, 220, 70);
    FavoredStatesCheckBox = new TCheckBox(this);
    FavoredStatesCheckBox->SetName(QStringLiteral("FavoredStatesCheckBox"));
    FavoredStatesCheckBox->SetParent(PreferencesSheet);
    FavoredStatesCheckBox->SetCaption(QStringLiteral("Favored States Analysis"));
    FavoredStatesCheckBox->SetBounds(8, 150, 220, 22);
    // Grouping and the favored states box are hidden rather than left out, so the reset and click
    // handlers can use them for either analysis. The randomization group takes their place and
    // exists only for species overlap.
    if (Layout.SpeciesOverlap) {
        Grouping->SetVisible(false);
        FavoredStatesCheckBox->SetVisible(false);
        RandomizationGroup = AddRadioGroup("RandomizationGroup", QStringLiteral("&Randomization Constraints"),
                                           {"Equiprobable", "Fixed Species", "Fixed Sites", "Fixed Species and Sites"},
                                           rzFixedSpecies, 8, 72, 220, 120);
    }
    // Starts on Exclude, and like the degenerate group below it is created hidden.
    PatternGroup = AddRadioGroup("PatternGroup", QStringLiteral("&Empty Sites"), {"Include", "Exclude"}, 1, 260, 8, 220,
                                 64);
    PatternGroup->SetVisible(false);
    // The items stand in the order of TDegenerate, from Retain = 0 to Fix = 3.
    DegenerateGroup = AddRadioGroup("DegenerateGroup", QStringLiteral("Degenerate &Matrices"),
                                    {"Retain", "Discard", "Split", "Fix"}, 0, 260, 80, 220, 110);
    DegenerateGroup->SetVisible(false);

    AddGeneralPage({.IterationsMask = Layout.IterationsMask,
                    .Iterations = kDefaultIterations,
                    .IterationsHint = Layout.IterationsHint,
                    .IterationsMaxLength = 5});
    ResetDefaults1 = AddOptionsMenu("ResetDefaults1", QStringLiteral("Reset &Defaults"),
                                    [this](TObject *Sender) { ResetDefaults1Click(Sender); });

    Grouping->OnClick = [this](TObject *Sender) { GroupingClick(Sender); };
    OnCreate = [this](TObject *Sender) { FormCreate(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
}

// CurrentIndex carries the chosen index from one showing to the next: FormClose stores it and
// FormShow puts it back.
void TGroupOpts::FormCreate(TObject *) { CurrentIndex = 0; }

void TGroupOpts::FormShow(TObject *)
{
    IndexList->SetItemIndex(CurrentIndex);
    FileEdit->SetText(Tarvix->FileName);
}

void TGroupOpts::FormClose(TObject *, TCloseAction &) { CurrentIndex = IndexList->ItemIndex(); }

void TGroupOpts::ResetDefaults1Click(TObject *) { ResetDefaults(); }

// Goes through the menu handler, so button and menu item reset the same things.
void TGroupOpts::ResetDefaultsButtonClick(TObject *Sender) { ResetDefaults1Click(Sender); }

// Restores the starting choices in the controls. CurrentIndex is left alone and picks up the new
// selection when the dialog closes.
void TGroupOpts::ResetDefaults()
{
    ResetGeneralPage(kDefaultIterations);
    IndexList->SetItemIndex(0);
    Grouping->SetItemIndex(grRows);
    FavoredStatesCheckBox->SetChecked(false);
    // This group is created only for species overlap, hence the test.
    if (RandomizationGroup) RandomizationGroup->SetItemIndex(rzFixedSpecies);
}

// Favored states exist only for grouping by rows.
void TGroupOpts::GroupingClick(TObject *) { FavoredStatesCheckBox->SetEnabled(Grouping->ItemIndex() == grRows); }
