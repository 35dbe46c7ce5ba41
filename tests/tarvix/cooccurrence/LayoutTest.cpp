// The windows drawn offscreen with the fonts their controls use: no text wider than its control,
// no control on the frame or caption of its group, no menu entry the bar cannot show, and no
// name cut in the weights tables.
#include "tests/common/GridTextFit.h"
#include "tests/common/LayoutCheck.h"
#include "tests/tarvix/cooccurrence/Fixture.h"

#include <functional>

namespace {

class Layout : public CoOccurrenceFixture
{
protected:
    // The faults of a window once shown and painted; the window is hidden again.
    static QStringList Faults(TForm *Form, const std::function<void()> &Prepare = {})
    {
        Form->Show();
        if (Prepare)
            Prepare();
        Application->ProcessMessages();
        Form->Widget()->grab();
        const QStringList faults = LayoutFaults(Form->Widget());
        Form->Hide();
        return faults;
    }
};

}  // namespace

TEST_F(Layout, WindowsShowTheirTextsInFull)
{
    SetMatrix({{1, 0, 1}, {0, 1, 1}, {1, 1, 0}});
    Tarvix->MainGrid->SetCells(0, 2, QStringLiteral("Geospiza_fortis_fortis"));
    Tarvix->MainGrid->SetCells(3, 0, QStringLiteral("San_Cristobal_Island"));
    const auto page = [](TTabSheet *Sheet) { return [Sheet] { Sheet->PageControl()->SetActivePage(Sheet); }; };
    const auto mode = [](int Range, int Index) {
        return [Range, Index] {
            Tarvix->RangeCoOccurrence = Range;
            CoOccurrenceOpts->CurrentList()->SetItemIndex(Index);
        };
    };
    const struct
    {
        const char *Window;
        TForm *Form;
        std::function<void()> Before, Prepare;
    } windows[] = {
        {"main window", Tarvix, {}, {}},
        {"co-occurrence options", CoOccurrenceOpts, mode(0, 3), page(CoOccurrenceOpts->PreferencesSheet)},
        {"range overlap options", CoOccurrenceOpts, mode(1, 0), page(CoOccurrenceOpts->PreferencesSheet)},
        {"options, general page", CoOccurrenceOpts, mode(0, 0), page(CoOccurrenceOpts->GeneralSheet)},
        {"species weights", CoOccurrenceUserDefined, [] { CoOccurrenceOpts->DefineWeights = 0; }, {}},
        {"site weights", CoOccurrenceUserDefined, [] { CoOccurrenceOpts->DefineWeights = 1; }, {}},
        {"about box", TarvixAbout, {}, {}},
        {"results", CoOccurrence, [] { CoOccurrenceOpts->DegenerateGroup->SetItemIndex(2); }, {}},
    };
    for (const auto &w : windows) {
        if (w.Before)
            w.Before();
        EXPECT_EQ(Faults(w.Form, w.Prepare), QStringList()) << w.Window;
    }
    EXPECT_EQ(CellsCutInTheirColumns(CoOccurrenceUserDefined->SpeciesWeightsGrid), QStringList());
    EXPECT_EQ(CellsCutInTheirColumns(CoOccurrenceUserDefined->SitesWeightsGrid), QStringList());
}
