// The runs test's options dialog.
#include "models/standard/RunsTestOpts.h"

// Builds the dialog from two variable pickers made by the base class and three radio groups added
// beside them.
TRunsTestOpts *RunsTestOpts = nullptr;

// The labels and lists are copies of the base's pointers, so the base must have created them
// first.
TRunsTestOpts::TRunsTestOpts(TComponent *AOwner)
    : TTwoColumnOpts(AOwner, "RunsTestOpts", QStringLiteral("Tarvix Professional: Runs Test Options"), "XvariableList",
                     QStringLiteral("&X variable (continuous) :"), "YvariableList",
                     QStringLiteral("&Y variable (discrete) :"), CurrentX_Column, CurrentY_Column),
      XvariableLabel(firstLabel_), YvariableLabel(secondLabel_), XvariableList(first_), YvariableList(second_)
{
    // Item positions match TRunsConstraint; ResetMore selects item 0, Equiprobable.
    SimulationGroup = AddRadioGroup("SimulationGroup", QStringLiteral("Simulation &Constraints"),
                                    {"Equiprobable", "Proportional"}, 0, 264, 8, 250, 70);
    // Positions match TRunsSampling: for Y of 3, 0, 2, CountOnes gives 2 at item 0 and 5 at item
    // 1.
    SamplingAlgorithmGroup = AddRadioGroup("SamplingAlgorithmGroup", QStringLiteral("Sampling &Algorithm"),
                                           {"Without replacement", "With replacement"}, 0, 264, 86, 250, 70);
    // Positions match TRunsDataType; rdAngular, item 1, selects circular statistics.
    DataTypeGroup = AddRadioGroup("DataTypeGroup", QStringLiteral("&Data type (continuous variable )"),
                                  {"Linear", "Angular"}, 0, 264, 164, 250, 70);
}
