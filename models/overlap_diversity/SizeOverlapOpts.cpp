// The Size Overlap options dialog.
#include "models/overlap_diversity/SizeOverlapOpts.h"
#include "framework/controls/Accessibility.h"
#include "framework/controls/Dialogs.h"
#include "models/overlap_diversity/SizeOverlapHistogram.h"
#include "models/overlap_diversity/SizeOverlapUserDefined.h"
#include "workspace/TarvixMain.h"

// Collects the settings of a size overlap run and keeps the controls that depend on each other in
// step. The run reads it through AnalysedColumn and Choices, which hand out plain radio button
// positions. Clicks in the distribution groups enable or hide other controls and may open a modal
// parameter dialog, so code that sets those groups itself has to detach the handlers first, as
// ResetDefaults does. The chosen column is kept in CurrentColumn from one showing to the next,
// because the title list is rebuilt each time.
TSizeOverlapOpts *SizeOverlapOpts = nullptr;

namespace {

const QString MsgNoPositiveSizes = QStringLiteral("Non-Zero Rows Must be > 0");

// Shows a modal dialog that may not exist in a test that did not create it.
void ShowDialog(TForm *Dialog)
{
    if (Dialog) Dialog->ShowModal();
}

} // namespace

TSizeOverlapOpts::TSizeOverlapOpts(TComponent *AOwner)
    : TOptionsForm(AOwner, "SizeOverlapOpts", QStringLiteral("Tarvix Professional: Size Overlap Options"), 520, 450)
{
    ColumnList = AddListGroup("GroupBox2", QStringLiteral("Co&Lumn to analyze"), 8, 8, 230, 56, "ColumnList", 210, {},
                              GroupBox2);

    // The order of the captions is part of the contract, here and in the groups below: Choices
    // passes on the bare index, and the run compares it with the constants used as defaults here.
    MetricGroup = AddRadioGroup("MetricGroup", QStringLiteral("&Metric"),
                                {"Minimum segment length", "Variance in segment length"}, smSegmentVariance, 8, 72, 230,
                                70);
    TransformationGroup = AddRadioGroup("TransformationGroup", QStringLiteral("&Transformation"),
                                        {"None (size differences)", "Log (size ratios)"}, stSizeRatios, 8, 150, 230, 70);
    RoundingGroup = AddRadioGroup("RoundingGroup", QStringLiteral("Roundin&G"), {"None", "Integer"}, srNone, 8, 228, 230,
                                  70);
    BodySizeDistributionGroup = AddRadioGroup("BodySizeDistributionGroup", QStringLiteral("&Body size distribution"),
                                              {"Parametric distributions", "Histogram"}, ssParametric, 250, 8, 250, 70);
    // The summary of the results window has its own list of these four names in the same order; a
    // new or moved entry has to be changed there too.
    BodySizeDistributionGroupMain = AddRadioGroup("BodySizeDistributionGroupMain", QString(),
                                                  {"Uniform", "Normal", "Log uniform", "Log normal"}, sdUniform, 250,
                                                  82, 250, 110);
    BodySizeDistributionGroupC = AddRadioGroup("BodySizeDistributionGroupC", QString(),
                                               {"Data defined", "User defined"}, spDataDefined, 250, 196, 250, 44);
    BodySizeDistributionGroupC->SetColumns(2);
    UserHistogramGroup = AddRadioGroup("UserHistogramGroup", QString(), {"User defined histogram"}, 0, 250, 244, 250,
                                       44);
    EditUserDefinedButton = AddButton("EditUserDefinedButton", QStringLiteral("&Edit"), 250, 296, 75, 25, true);
    EditButton = AddButton("EditButton", QStringLiteral("&Edit"), 340, 296, 75, 25);
    // It opens the parameters of the user-defined source, or the histogram: a screen reader hears
    // which. The other "&Edit" never shows.
    SetAccessibleName(EditUserDefinedButton, QStringLiteral("Edit user-defined body size distribution"));

    // ResetDefaults repeats the iterations text, so a new default has to be entered in both
    // places.
    AddGeneralPage({.IterationsMask = QStringLiteral("!99999;1; "),
                    .Iterations = QStringLiteral("1000 "),
                    .IterationsHint = QStringLiteral("Iterations must be >0 and < 1,000,000"),
                    .FileWidth = 310,
                    .SaveMatrixFirst = true});
    ResetDefaults1 = AddOptionsMenu("ResetDefaults1", QStringLiteral("Reset &Defaults"),
                                    [this](TObject *Sender) { ResetDefaults1Click(Sender); });

    // Wired last: the defaults above are not user choices.
    BodySizeDistributionGroup->OnClick = [this](TObject *Sender) { BodySizeDistributionGroupClick(Sender); };
    BodySizeDistributionGroupMain->OnClick = [this](TObject *Sender) { BodySizeDistributionGroupMainClick(Sender); };
    BodySizeDistributionGroupC->OnClick = [this](TObject *Sender) { BodySizeDistributionGroupCClick(Sender); };
    EditUserDefinedButton->OnClick = [this](TObject *Sender) { EditUserDefinedButtonClick(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
    // The creation handler.
    EditUserDefinedButton->SetEnabled(false);
    UserHistogramGroup->SetEnabled(false);
}

// The list leaves out grid column 0, so entry 0 is grid column 1. With nothing selected the index
// is -1 and the result is 0, the names column.
int32_t TSizeOverlapOpts::AnalysedColumn() const { return ColumnList->ItemIndex() + 1; }

// Gives a snapshot by value: a click after the call does not reach a run that already holds its
// options.
TSizeOverlapOptions TSizeOverlapOpts::Choices() const
{
    TSizeOverlapOptions o;
    o.MetricGroup = MetricGroup->ItemIndex();
    o.TransformationGroup = TransformationGroup->ItemIndex();
    o.RoundingGroup = RoundingGroup->ItemIndex();
    o.BodySizeDistributionGroup = BodySizeDistributionGroup->ItemIndex();
    o.BodySizeDistributionGroupMain = BodySizeDistributionGroupMain->ItemIndex();
    o.BodySizeDistributionGroupC = BodySizeDistributionGroupC->ItemIndex();
    return o;
}

void TSizeOverlapOpts::ColumnTitlesToList()
{
    TStrings *items = ColumnList->Items();
    items->BeginUpdate();
    items->Clear();
    TProStringGrid *main = Tarvix->MainGrid;
    // Starts at 1 because column 0 holds the species names.
    for (int c = 1; c < main->ColCount(); ++c) items->Add(main->Cells(c, 0));
    items->EndUpdate();
    // The rebuild drops the earlier selection and picks the first title, or none when the grid has
    // no data column. A caller that wants to keep the selection has to restore it afterwards.
    ColumnList->SetItemIndex(items->Count() > 0 ? 0 : -1);
}

void TSizeOverlapOpts::FormShow(TObject *)
{
    // Has to come first, since it resets the selection that the next step restores. A remembered
    // index 4 is taken back in a list of six titles, but in a list of three the first title stays
    // selected.
    ColumnTitlesToList();
    // A column beyond the data of a newly loaded file falls back to the first.
    if (CurrentColumn >= 0 && CurrentColumn < ColumnList->Items()->Count()) ColumnList->SetItemIndex(CurrentColumn);
    FileEdit->SetText(Tarvix->FileName);
    // Cleared at each showing, so a request left from an earlier one cannot count for this one.
    Tarvix->RunSim = false;
}

void TSizeOverlapOpts::FormClose(TObject *, TCloseAction &) { CurrentColumn = ColumnList->ItemIndex(); }

void TSizeOverlapOpts::ResetDefaults1Click(TObject *) { ResetDefaults(); }

void TSizeOverlapOpts::ResetDefaults()
{
    FileEdit->SetText(Tarvix->FileName);
    ResetGeneralPage(QStringLiteral("1000 "));
    MetricGroup->SetItemIndex(smSegmentVariance);
    RoundingGroup->SetItemIndex(srNone);
    TransformationGroup->SetItemIndex(stSizeRatios);
    // A group clicks whenever its index changes: the distribution groups are put back without
    // their click rules, which would open a parameter dialog or refuse a column without sizes, and
    // the state the rules give the defaults is set here.
    TRadioGroup *groups[] = {BodySizeDistributionGroup, BodySizeDistributionGroupMain, BodySizeDistributionGroupC};
    // Entry i holds the handler of groups[i]; the loop at the end relies on both keeping the same
    // order. Leaving this method between the two loops would leave the groups without their click
    // rules.
    std::vector<TNotifyEvent> clicks;
    for (TRadioGroup *g : groups) {
        clicks.push_back(g->OnClick);
        g->OnClick = nullptr;
    }
    BodySizeDistributionGroupC->SetItemIndex(spDataDefined);
    BodySizeDistributionGroup->SetItemIndex(ssParametric);
    BodySizeDistributionGroupMain->SetItemIndex(sdUniform);
    for (size_t i = 0; i < clicks.size(); ++i) groups[i]->OnClick = clicks[i];
    BodySizeDistributionGroupMain->SetEnabled(true);
    BodySizeDistributionGroupC->SetEnabled(true);
    EditUserDefinedButton->SetEnabled(false);
    UserHistogramGroup->SetEnabled(false);
    RoundingGroup->SetVisible(true);
    // Also moves the selection back to the first column.
    ColumnTitlesToList();
}

void TSizeOverlapOpts::BodySizeDistributionGroupClick(TObject *)
{
    // The controls are switched before the dialog opens, because a modal dialog holds this method
    // until it is closed. Any rule placed after it would show its effect late.
    if (BodySizeDistributionGroup->ItemIndex() == ssHistogram) {
        BodySizeDistributionGroupMain->SetEnabled(false);
        BodySizeDistributionGroupC->SetEnabled(false);
        EditUserDefinedButton->SetEnabled(true);
        UserHistogramGroup->SetEnabled(true);
        ShowDialog(SizeOverLapUD3);
        return;
    }
    BodySizeDistributionGroupMain->SetEnabled(true);
    BodySizeDistributionGroupC->SetEnabled(true);
    // Back on a parametric source, the button depends on the choice made earlier in the data or
    // user group, which kept its index while disabled.
    EditUserDefinedButton->SetEnabled(BodySizeDistributionGroupC->ItemIndex() == spUserDefined);
    UserHistogramGroup->SetEnabled(false);
}

// The common rule behind the distribution clicks and the edit button. Without a positive size in
// the analysed column it shows a message and gives false before touching any control or opening a
// dialog.
bool TSizeOverlapOpts::BodyDistributionClicks()
{
    if (CountPositiveSizes(AnalysedColumn()) <= 0) {
        ShowMessage(MsgNoPositiveSizes);
        return false;
    }
    const bool user = BodySizeDistributionGroupC->ItemIndex() == spUserDefined;
    EditUserDefinedButton->SetEnabled(user);
    // Hiding the rounding group does not change its index, so Choices still reports the last
    // rounding picked, also for a log source.
    const int d = BodySizeDistributionGroupMain->ItemIndex();
    // Log sources never round.
    RoundingGroup->SetVisible(d == sdUniform || d == sdNormal);
    if (user) {
        // Each distribution has its own parameter dialog. An index outside the four, such as -1
        // for no selection, opens none.
        switch (d) {
        case sdUniform: ShowDialog(SizeOverLapUD1); break;
        case sdNormal: ShowDialog(SizeOverLapUD2); break;
        case sdLogUniform: ShowDialog(SizeOverLapUD5); break;
        case sdLogNormal: ShowDialog(SizeOverLapUD6); break;
        default: break;
        }
    }
    return true;
}

void TSizeOverlapOpts::BodySizeDistributionGroupMainClick(TObject *) { BodyDistributionClicks(); }

void TSizeOverlapOpts::BodySizeDistributionGroupCClick(TObject *) { BodyDistributionClicks(); }

void TSizeOverlapOpts::EditUserDefinedButtonClick(TObject *)
{
    // The histogram has a table instead of parameters. Otherwise the click rules are run again,
    // which reopens the dialog of the current distribution when the source is user-defined.
    if (BodySizeDistributionGroup->ItemIndex() == ssHistogram) ShowDialog(SizeOverLapUD3);
    else BodyDistributionClicks();
}

void TSizeOverlapOpts::Button1Click(TObject *) { ResetDefaults(); }

void TSizeOverlapOpts::BodySizeDistributionGroupAClick(TObject *) { BodyDistributionClicks(); }

void TSizeOverlapOpts::BodySizeDistributionGroupBClick(TObject *) { BodyDistributionClicks(); }

void TSizeOverlapOpts::TransformationGroupClick(TObject *) {}

void TSizeOverlapOpts::EditButtonClick(TObject *) {}
