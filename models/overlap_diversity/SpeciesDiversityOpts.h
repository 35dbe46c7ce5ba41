#pragma once
// The options dialog of the Species Diversity analysis. The run reads its controls while it
// works, so the item order of every list is part of its interface.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "workspace/OptionsForms.h"

#include <cstdint>

// Items of "Sample &Unit" and of both level groups.
enum TSampleUnit : int32_t { suIndividuals = 0, suSamples = 1 };
enum TLevelChoice : int32_t { lcDefault = 0, lcUserDefined = 1 };

class TSpeciesDiversityOpts : public TOptionsForm
{
public:
    explicit TSpeciesDiversityOpts(TComponent *AOwner);

    TRadioGroup *SpeciesGroup;
    TGroupBox *ColumnToAnalyzeBox;
    TComboBox *ColumnList;
    TRadioGroup *SampleLevelsGroup;
    TButton *DefineButton2;
    TRadioGroup *AbundanceLevelsGroup;
    TButton *DefineButton;
    TGroupBox *GroupBox1;
    TComboBox *IndexList;
    TRadioGroup *RandomizationGroup;
    TMenuItem *resetDefaults1;

    // Item indexes of ColumnList and IndexList remembered between showings.
    int32_t CurrentColumn = 0;
    int32_t CurrentIndex = 0;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void resetDefaults1Click(TObject *Sender);
    void SpeciesGroupClick(TObject *Sender);
    void AbundanceLevelsGroupClick(TObject *Sender);
    void SampleLevelsGroupClick(TObject *Sender);
    void DefineButtonClick(TObject *Sender);
    void DefineButton2Click(TObject *Sender);
    // The same as "reset &Defaults"; no control is bound to it.
    void Button1Click(TObject *Sender);

    // The main grid's column titles as the column list, item 0 selected.
    void ColumnTitlesToList();
    // Everything but the sample unit and the sample levels back to its default.
    void Resetdefaults();
    // Individuals are counted in the chosen column; samples take every column there is.
    bool MatrixHasChosenColumns() const override;

private:
    void ShowLevelsDialog();
    void LevelsGroupClick(TRadioGroup *Group, TButton *Edit);
};

extern TSpeciesDiversityOpts *SpeciesDiversityOpts;
