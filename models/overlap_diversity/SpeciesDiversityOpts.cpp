// The species diversity options dialog.
#include "models/overlap_diversity/SpeciesDiversityOpts.h"
#include "framework/controls/Accessibility.h"
#include "models/overlap_diversity/SpeciesDiversityLevels.h"
#include "workspace/TarvixMain.h"

// Builds the dialog in which the user picks the sample unit, the column, the levels, the index and
// the curve type, and keeps its controls in step with each other. The constructor creates the
// controls and then binds the handlers; each showing rebuilds the column list from the main grid
// and restores the choices noted at the last close. The sample unit decides which of two
// overlapping sets of level controls is visible. Both sets open the same levels dialog, so the
// levels entered there are shared.
TSpeciesDiversityOpts *SpeciesDiversityOpts = nullptr;

TSpeciesDiversityOpts::TSpeciesDiversityOpts(TComponent *AOwner)
    : TOptionsForm(AOwner, "SpeciesDiversityOpts", QStringLiteral("Tarvix Professional: Species Diversity Options"), 500,
                   380)
{
    SpeciesGroup = AddRadioGroup("SpeciesGroup", QStringLiteral("Sample &Unit"), {"Individuals", "Samples"},
                                 suIndividuals, 8, 8, 200, 70);
    // The sample levels take the place of the column box.
    ColumnList = AddListGroup("ColumnToAnalyzeBox", QStringLiteral("Co&Lumn to analyze"), 8, 86, 220, 70, "ColumnList",
                              200, {}, ColumnToAnalyzeBox);
    SampleLevelsGroup = AddRadioGroup("SampleLevelsGroup", QStringLiteral("Sa&mple Levels"), {"Default", "User-defined"},
                                      lcDefault, 8, 86, 200, 70);
    // Its left edge at 214 falls inside the column box, which runs from 8 to 228, so the two must
    // not be visible together.
    DefineButton2 = AddButton("DefineButton2", QStringLiteral("&Edit"), 214, 130, 56, 26);
    AbundanceLevelsGroup = AddRadioGroup("AbundanceLevelsGroup", QStringLiteral("&Abundance Levels"),
                                         {"Default", "User-defined"}, lcDefault, 8, 164, 200, 70);
    DefineButton = AddButton("DefineButton", QStringLiteral("&Edit"), 214, 208, 56, 26);
    // Both open the one levels dialog; a screen reader hears which levels the button stands for.
    SetAccessibleName(DefineButton2, QStringLiteral("Edit sample levels"));
    SetAccessibleName(DefineButton, QStringLiteral("Edit abundance levels"));

    IndexList = AddListGroup("GroupBox1", QStringLiteral("Species diversity &Index"), 276, 8, 200, 70, "IndexList", 180,
                             {"Species Richness", "Hurlbert's PIE", "Dominance", "Shannon Diversity Index"}, GroupBox1);
    // Item 1, the rarefaction curve, is preselected here and again in Resetdefaults; change both
    // together.
    RandomizationGroup = AddRadioGroup("RandomizationGroup", QStringLiteral("Randomi&zation Algorithm"),
                                       {"Accumulation curve", "Rarefaction curve"}, 1, 276, 86, 200, 70);

    // The mask takes six digits, which caps the entry at 999,999; the default is padded with two
    // blanks to fill all six places.
    AddGeneralPage({.IterationsMask = QStringLiteral("999999;1; "),
                    .Iterations = QStringLiteral("1000  "),
                    .IterationsHint = QStringLiteral("Iterations must be >0 and < 1,000,000"),
                    .FileTop = 118,
                    .SaveMatrixTop = 16,
                    .SaveMatrixFirst = true});
    resetDefaults1 = AddOptionsMenu("resetDefaults1", QStringLiteral("reset &Defaults"),
                                    [this](TObject *Sender) { resetDefaults1Click(Sender); });

    // Wired last: the defaults above are not user choices.
    SpeciesGroup->OnClick = [this](TObject *Sender) { SpeciesGroupClick(Sender); };
    AbundanceLevelsGroup->OnClick = [this](TObject *Sender) { AbundanceLevelsGroupClick(Sender); };
    SampleLevelsGroup->OnClick = [this](TObject *Sender) { SampleLevelsGroupClick(Sender); };
    DefineButton->OnClick = [this](TObject *Sender) { DefineButtonClick(Sender); };
    DefineButton2->OnClick = [this](TObject *Sender) { DefineButton2Click(Sender); };
    OnCreate = [this](TObject *Sender) { FormCreate(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
}

// Individuals is the unit selected at construction, so the controls for sample levels start hidden
// until SpeciesGroupClick shows them.
void TSpeciesDiversityOpts::FormCreate(TObject *)
{
    CurrentColumn = 0;
    CurrentIndex = 0;
    SampleLevelsGroup->SetVisible(false);
    DefineButton2->SetVisible(false);
}

// Grid column 0 is skipped, so item i stands for grid column i + 1. Rebuilding drops the previous
// selection, and a caller that wants to keep it must set it again afterwards.
void TSpeciesDiversityOpts::ColumnTitlesToList()
{
    TStrings *items = ColumnList->Items();
    items->BeginUpdate();
    items->Clear();
    if (Tarvix) {
        TProStringGrid *main = Tarvix->MainGrid;
        for (int c = 1; c < main->ColCount(); ++c) items->Add(main->Cells(c, 0));
    }
    items->EndUpdate();
    ColumnList->SetItemIndex(0);
}

void TSpeciesDiversityOpts::FormShow(TObject *)
{
    ColumnTitlesToList();
    // A choice past the end of a narrower file's titles falls back to the first column.
    ColumnList->SetItemIndex(CurrentColumn < ColumnList->Items()->Count() ? CurrentColumn : 0);
    IndexList->SetItemIndex(CurrentIndex);
    if (Tarvix) FileEdit->SetText(Tarvix->FileName);
}

// The column is remembered by position, not by title: after another file is loaded, the same
// position may name a different column.
void TSpeciesDiversityOpts::FormClose(TObject *, TCloseAction &)
{
    CurrentColumn = ColumnList->ItemIndex();
    CurrentIndex = IndexList->ItemIndex();
}

bool TSpeciesDiversityOpts::MatrixHasChosenColumns() const
{
    if (SpeciesGroup->ItemIndex() == suSamples) return true;
    // Item 0 is grid column 1, hence the added one.
    return MainGridHasColumns({{QStringLiteral("Column to analyze"), ColumnList->ItemIndex() + 1, ColumnList->Text()}});
}

void TSpeciesDiversityOpts::resetDefaults1Click(TObject *) { Resetdefaults(); }

void TSpeciesDiversityOpts::Button1Click(TObject *Sender) { resetDefaults1Click(Sender); }

void TSpeciesDiversityOpts::Resetdefaults()
{
    ResetGeneralPage(QStringLiteral("1000"));
    RandomizationGroup->SetItemIndex(1);
    IndexList->SetItemIndex(0);
    ColumnList->SetItemIndex(0);
    AbundanceLevelsGroup->SetItemIndex(lcDefault);
    // Reads the titles afresh and leaves the first one selected.
    ColumnTitlesToList();
}

// An Edit button needs both its unit and a user-defined choice. With samples chosen, the abundance
// button stays hidden even if its group is user-defined; that choice is kept and counts again when
// the unit returns to individuals.
void TSpeciesDiversityOpts::SpeciesGroupClick(TObject *)
{
    const bool individuals = SpeciesGroup->ItemIndex() == suIndividuals;
    ColumnToAnalyzeBox->SetVisible(individuals);
    AbundanceLevelsGroup->SetVisible(individuals);
    DefineButton->SetVisible(individuals && AbundanceLevelsGroup->ItemIndex() == lcUserDefined);
    SampleLevelsGroup->SetVisible(!individuals);
    DefineButton2->SetVisible(!individuals && SampleLevelsGroup->ItemIndex() == lcUserDefined);
}

void TSpeciesDiversityOpts::ShowLevelsDialog()
{
    if (AbundanceLevelsOpts) AbundanceLevelsOpts->ShowModal();
}

// A user-defined choice opens the levels dialog first, then shows the group's "&Edit".
void TSpeciesDiversityOpts::LevelsGroupClick(TRadioGroup *Group, TButton *Edit)
{
    const bool user = Group->ItemIndex() == lcUserDefined;
    // The call is modal, so the button changes only once the dialog has closed. Its result is not
    // read: cancelling still leaves the user-defined item selected.
    if (user) ShowLevelsDialog();
    Edit->SetVisible(user);
}

void TSpeciesDiversityOpts::AbundanceLevelsGroupClick(TObject *) { LevelsGroupClick(AbundanceLevelsGroup, DefineButton); }

void TSpeciesDiversityOpts::SampleLevelsGroupClick(TObject *) { LevelsGroupClick(SampleLevelsGroup, DefineButton2); }

void TSpeciesDiversityOpts::DefineButtonClick(TObject *) { ShowLevelsDialog(); }

void TSpeciesDiversityOpts::DefineButton2Click(TObject *) { ShowLevelsDialog(); }
