// The niche overlap options dialog.
#include "models/overlap_diversity/NicheOverlapOpts.h"
#include "framework/controls/Accessibility.h"
#include "models/overlap_diversity/NicheOverlapSims.h"
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "workspace/TarvixMain.h"

// Builds the niche overlap options dialog and keeps its controls in step with the user's choices.
// The constructor creates the four radio groups, the weights button and the general page, and
// connects the handlers last. From then on, choosing user-defined resource states or pressing the
// button leads to the same modal weights editor, while showing the form refreshes the file name.
TNicheOverlapOpts *NicheOverlapOpts = nullptr;

TNicheOverlapOpts::TNicheOverlapOpts(TComponent *AOwner)
    : TOptionsForm(AOwner, "NicheOverlapOpts", QStringLiteral("Tarvix Professional: Niche Overlap Options"), 480, 300)
{
    PageControl1->SetActivePage(GeneralSheet);

    // Item positions carry meaning for the run: with Retained here and Reshuffled below,
    // AlgorithmOf yields 3 + 0 = 3, the permutation of each row's values. Reordering the captions
    // would silently select another algorithm.
    NicheBreadthGroup = AddRadioGroup("NicheBreadthGroup", QStringLiteral("&Niche Breadth"), {"Retained", "Relaxed"},
                                      0, 8, 8, 200, 72);
    ZeroStatesGroup = AddRadioGroup("ZeroStatesGroup", QStringLiteral("&Zero States"), {"Reshuffled", "Retained"}, 0, 8,
                                    90, 200, 72);
    IndexGroup = AddRadioGroup("IndexGroup", QStringLiteral("Niche overlap &Index"), {"Pianka", "Czekanowski"}, 0, 230,
                               8, 200, 72);
    ResourceStatesGroup = AddRadioGroup("ResourceStatesGroup", QStringLiteral("&Resource States"),
                                        {"Equiprobable", "User-defined"}, 0, 230, 90, 200, 72);
    DefineButtonCols = AddButton("DefineButtonCols", QStringLiteral("&Edit"), 380, 170, 50, 24);
    // The visible caption is just "Edit", so the accessible name says what is edited.
    SetAccessibleName(DefineButtonCols, QStringLiteral("Edit resource state weights"));

    AddGeneralPage({.IterationsMask = QStringLiteral("99999;1; "),
                    .Iterations = QStringLiteral("1000"),
                    .IterationsHint = QStringLiteral("Iterations must be >0 and < 1,000,000"),
                    .FileWidth = 280,
                    .IterationsCaption = QStringLiteral("Number of Iterations:")});
    ResetDefaults1 = AddOptionsMenu("ResetDefaults1", QStringLiteral("Reset &Defaults"),
                                    [this](TObject *Sender) { ResetDefaults1Click(Sender); });

    // Wired last: the defaults above are not user choices.
    ResourceStatesGroup->OnClick = [this](TObject *Sender) { ResourceStatesGroupClick(Sender); };
    DefineButtonCols->OnClick = [this](TObject *Sender) { DefineButtonColsClick(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
}

// Copied on every show, since the main form's file name can change between showings.
void TNicheOverlapOpts::FormShow(TObject *) { FileEdit->SetText(Tarvix->FileName); }

void TNicheOverlapOpts::ResetDefaults1Click(TObject *)
{
    ResetGeneralPage(QStringLiteral("1000 "));
    NicheBreadthGroup->SetItemIndex(0);
    ZeroStatesGroup->SetItemIndex(0);
    IndexGroup->SetItemIndex(0);
    ResourceStatesGroup->SetItemIndex(rsEquiprobable);
}

void TNicheOverlapOpts::ShowWeights()
{
    // Set before the modal call, so the editor already finds its table selected when it opens.
    DefineWeights = 1;
    if (NicheOverlapUserDefined) NicheOverlapUserDefined->ShowModal();
}

void TNicheOverlapOpts::ResourceStatesGroupClick(TObject *)
{
    const bool user = ResourceStatesGroup->ItemIndex() == rsUserDefined;
    // The button is shown for user-defined states only, as equiprobable ones have no weights to
    // edit.
    DefineButtonCols->SetVisible(user);
    if (user) ShowWeights();
}

void TNicheOverlapOpts::DefineButtonColsClick(TObject *) { ShowWeights(); }
