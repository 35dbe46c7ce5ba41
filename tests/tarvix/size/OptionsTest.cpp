// The options dialog's click rules, driven as the Analyze command shows it.
#include "tests/tarvix/size/Fixture.h"

// Drives the options window through item changes and button clicks, then checks which parameter
// dialog opened, which controls stay usable and which choices are left. The tests work on shared
// global forms: the options window, the main window and the four or so parameter dialogs, so a
// setting made in one step is the starting state of the next. ShowOptions runs a test's step while
// the window is up, DialogWatch collects the names of dialogs that open, and TUiScript collects
// messages. Because a group may open a dialog just by changing, the order of the steps decides
// what is expected.
class Options : public SizeFixture
{
protected:
    void SetUp() override
    {
        SizeFixture::SetUp();
        // Two columns with opposite roles: the first holds usable sizes, the second has no value
        // above 0, so choosing column index 1 is how a test gets a column without sizes.
        SetColumns({{"2", "5", "10"}, {"0", "abc", "-1"}});
    }
    // Static, so that lambdas without a capture can call it; a member that needs "this" would not
    // compile there.
    static TSizeOverlapOpts *o() { return SizeOverlapOpts; }
};

TEST_F(Options, DefaultsAndTheItemsInTheirOrder)
{
    EXPECT_EQ(o()->Caption(), "Tarvix Professional: Size Overlap Options");
    // The order of the items matters as much as their texts: the tests pass enum constants such as
    // smMinimumSegment as item indexes, so a reordered list would give the same number another
    // meaning.
    EXPECT_EQ(o()->MetricGroup->Items()->ToStringList(),
              QStringList({"Minimum segment length", "Variance in segment length"}));
    EXPECT_EQ(o()->TransformationGroup->Items()->ToStringList(),
              QStringList({"None (size differences)", "Log (size ratios)"}));
    EXPECT_EQ(o()->RoundingGroup->Items()->ToStringList(), QStringList({"None", "Integer"}));
    EXPECT_EQ(o()->BodySizeDistributionGroup->Items()->ToStringList(),
              QStringList({"Parametric distributions", "Histogram"}));
    EXPECT_EQ(o()->BodySizeDistributionGroupMain->Items()->ToStringList(),
              QStringList({"Uniform", "Normal", "Log uniform", "Log normal"}));
    EXPECT_EQ(o()->BodySizeDistributionGroupC->Items()->ToStringList(), QStringList({"Data defined", "User defined"}));
    const TSizeOverlapOptions c = o()->Choices();
    EXPECT_EQ(c.MetricGroup, smSegmentVariance);
    EXPECT_EQ(c.TransformationGroup, stSizeRatios);
    EXPECT_EQ(c.RoundingGroup, srNone);
    EXPECT_EQ(c.BodySizeDistributionGroup, ssParametric);
    EXPECT_EQ(c.BodySizeDistributionGroupMain, sdUniform);
    EXPECT_EQ(c.BodySizeDistributionGroupC, spDataDefined);
    // The starting state is parametric and data defined, so there are no user parameters to edit
    // and no histogram to set up.
    EXPECT_FALSE(o()->EditUserDefinedButton->Enabled());
    EXPECT_FALSE(o()->UserHistogramGroup->Enabled());
    EXPECT_FALSE(o()->EditButton->Visible());
    EXPECT_EQ(LeadingInt(o()->IterationsEdit->Text()), 1000);
    EXPECT_EQ(o()->RandomSeedEdit->Text(), "0");

    // Shown: the column titles, the data file, and the column chosen last time.
    Tarvix->RunSim = true;
    // RunSim is set to true beforehand so that finding it false inside the step proves that
    // showing the window clears it.
    ShowOptions([] {
        EXPECT_EQ(o()->ColumnList->Items()->ToStringList(), QStringList({"c1", "c2"}));
        EXPECT_EQ(o()->ColumnList->ItemIndex(), 0);
        EXPECT_EQ(o()->FileEdit->Text(), Tarvix->FileName);
        EXPECT_FALSE(Tarvix->RunSim);
        o()->ColumnList->SetItemIndex(1);
        // Run1 stores the chosen column and sets RunSim, even though column index 1 has no usable
        // sizes.
        o()->Run1->Click();
    });
    EXPECT_TRUE(Tarvix->RunSim);
    EXPECT_EQ(o()->CurrentColumn, 1);
    ShowOptions([] {
        EXPECT_EQ(o()->ColumnList->ItemIndex(), 1);
        o()->Cancel1->Click();
    });
    EXPECT_FALSE(Tarvix->RunSim);
}

TEST_F(Options, DistributionChoicesOpenTheirDialogs)
{
    struct Case
    {
        // Item indexes for BodySizeDistributionGroupMain and BodySizeDistributionGroupC, set in
        // that order.
        int Distribution, Parameters;
        const char *Dialog;  // "": none
        // Expected state after the step: whether the edit button is enabled and whether the
        // rounding group is visible.
        bool Edit, Rounding;
    };
    // Each step changes one group from the state the step before left.
    const Case cases[] = {
        {sdUniform, spUserDefined, "SizeOverLapUD1", true, true},
        {sdNormal, spUserDefined, "SizeOverLapUD2", true, true},
        {sdLogUniform, spUserDefined, "SizeOverLapUD5", true, false},
        {sdLogNormal, spUserDefined, "SizeOverLapUD6", true, false},
        {sdLogNormal, spDataDefined, "", false, false},
        {sdNormal, spDataDefined, "", false, true},
    };
    TUiScript ui;
    DialogWatch watch(SizeDialogs());
    ShowOptions([&] {
        for (const Case &c : cases) {
            // Emptied at each step, so the list compared below holds just the dialogs of this one.
            watch.Shown.clear();
            o()->BodySizeDistributionGroupMain->SetItemIndex(c.Distribution);
            // From the second step to the fourth the value is already spUserDefined. The
            // distribution change above opens the dialog, and setting the same index again must
            // not open a second one, since the whole list is compared.
            o()->BodySizeDistributionGroupC->SetItemIndex(c.Parameters);
            EXPECT_EQ(watch.Shown, c.Dialog[0] ? QStringList(c.Dialog) : QStringList()) << c.Distribution;
            EXPECT_EQ(o()->EditUserDefinedButton->Enabled(), c.Edit) << c.Distribution;
            // Rounding follows the distribution and not the source of its parameters: it is hidden
            // for Log normal under both, and the last step back to Normal shows it again.
            EXPECT_EQ(o()->RoundingGroup->Visible(), c.Rounding) << c.Distribution;
        }
        // "&Edit" opens the parameter dialog of the distribution again.
        o()->BodySizeDistributionGroupC->SetItemIndex(spUserDefined);
        // Going back to "User defined" has just opened the Normal dialog; without clearing, the
        // button's own opening could not be told apart.
        watch.Shown.clear();
        o()->EditUserDefinedButton->Click();
        EXPECT_EQ(watch.Shown, QStringList("SizeOverLapUD2"));
    });
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(Options, HistogramOpensTheEditorAndParametricComesBackWithoutADialog)
{
    TUiScript ui;
    DialogWatch watch(SizeDialogs());
    ShowOptions([&] {
        o()->BodySizeDistributionGroup->SetItemIndex(ssHistogram);
        EXPECT_EQ(watch.Shown, QStringList("SizeOverLapUD3"));
        EXPECT_FALSE(o()->BodySizeDistributionGroupMain->Enabled());
        EXPECT_FALSE(o()->BodySizeDistributionGroupC->Enabled());
        EXPECT_TRUE(o()->EditUserDefinedButton->Enabled());
        EXPECT_TRUE(o()->UserHistogramGroup->Enabled());
        o()->EditUserDefinedButton->Click();
        // The list was not cleared in between: one entry comes from choosing the histogram, the
        // other from the edit button.
        EXPECT_EQ(watch.Shown, QStringList({"SizeOverLapUD3", "SizeOverLapUD3"}));

        watch.Shown.clear();
        // "Data defined" is still selected in the parameter group, so going back needs no dialog
        // and the edit button is disabled again.
        o()->BodySizeDistributionGroup->SetItemIndex(ssParametric);
        EXPECT_TRUE(watch.Shown.isEmpty());
        EXPECT_TRUE(o()->BodySizeDistributionGroupMain->Enabled());
        EXPECT_TRUE(o()->BodySizeDistributionGroupC->Enabled());
        EXPECT_FALSE(o()->EditUserDefinedButton->Enabled());
        EXPECT_FALSE(o()->UserHistogramGroup->Enabled());
    });
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(Options, AColumnWithoutSizesChangesNothing)
{
    TUiScript ui;
    DialogWatch watch(SizeDialogs());
    ShowOptions([&] {
        o()->ColumnList->SetItemIndex(1);
        o()->BodySizeDistributionGroupMain->SetItemIndex(sdLogNormal);
        o()->BodySizeDistributionGroupC->SetItemIndex(spUserDefined);
    });
    // One message for each of the two group changes. Choosing the column is silent, as the reset
    // test below also relies on.
    EXPECT_EQ(ui.Messages(), QStringList({"Non-Zero Rows Must be > 0", "Non-Zero Rows Must be > 0"}));
    EXPECT_TRUE(watch.Shown.isEmpty());
    EXPECT_FALSE(o()->EditUserDefinedButton->Enabled());
    // Log normal would hide this group, so its being visible shows that the refused choice had no
    // effect.
    EXPECT_TRUE(o()->RoundingGroup->Visible());
}

TEST_F(Options, ResetDefaultsOpensNoDialog)
{
    TUiScript ui;
    DialogWatch watch(SizeDialogs());
    ShowOptions([&] {
        o()->BodySizeDistributionGroupMain->SetItemIndex(sdNormal);
        o()->BodySizeDistributionGroupC->SetItemIndex(spUserDefined);
        o()->MetricGroup->SetItemIndex(smMinimumSegment);
        o()->TransformationGroup->SetItemIndex(stSizeDifferences);
        o()->RoundingGroup->SetItemIndex(srInteger);
        o()->IterationsEdit->SetText("12");
        o()->RandomSeedEdit->SetText("9");
        o()->SaveMatrixCheckBox->SetChecked(true);
        // Comes after the distribution changes, because with this column selected they would be
        // refused with a message.
        o()->ColumnList->SetItemIndex(1);
        // Drops the Normal dialog opened by choosing "User defined" above, so that what is left
        // can come only from the reset.
        watch.Shown.clear();
        o()->ResetDefaults1->Click();
    });
    EXPECT_TRUE(watch.Shown.isEmpty());
    // The column without sizes was selected when the reset was clicked, so the reset must put the
    // groups back without running the check for sizes.
    EXPECT_TRUE(ui.Messages().isEmpty());
    const TSizeOverlapOptions c = o()->Choices();
    // Looks the text up through the stored index, which ties the default to its meaning as well as
    // to its number.
    EXPECT_EQ(o()->MetricGroup->Items()->Strings(c.MetricGroup), "Variance in segment length");
    EXPECT_EQ(o()->TransformationGroup->Items()->Strings(c.TransformationGroup), "Log (size ratios)");
    EXPECT_EQ(c.RoundingGroup, srNone);
    EXPECT_EQ(c.BodySizeDistributionGroup, ssParametric);
    EXPECT_EQ(c.BodySizeDistributionGroupMain, sdUniform);
    EXPECT_EQ(o()->BodySizeDistributionGroupC->Items()->Strings(c.BodySizeDistributionGroupC), "Data defined");
    EXPECT_FALSE(o()->EditUserDefinedButton->Enabled());
    EXPECT_TRUE(o()->IterationsEdit->EditText().startsWith("1000 ")) << o()->IterationsEdit->EditText().toStdString();
    EXPECT_EQ(LeadingInt(o()->IterationsEdit->Text()), 1000);
    EXPECT_EQ(o()->RandomSeedEdit->Text(), "0");
    EXPECT_FALSE(o()->SaveMatrixCheckBox->Checked());
    EXPECT_EQ(o()->CurrentColumn, 0);
    EXPECT_EQ(o()->FileEdit->Text(), Tarvix->FileName);
}

// Sizes 2, 5, 10, the dialogs reached by clicks in the options window: under either transformation
// the Log uniform and Log normal dialogs propose values from log10 of the sizes, the scale their
// sources read, on show and after "reset &Defaults". Expected by Python: 0.9 × log10(2) and
// 1.1 × log10(10); the mean of log10 2, 5, 10 and their standard deviation (divisor 2).
TEST_F(Options, LogDialogsProposeLog10DefaultsUnderEitherTransformation)
{
    // Since log10(2) + log10(5) = 1, the logs of the three sizes add up to 2 and their mean is
    // 2/3, shown as 0.6666667.
    const QStringList ends{"0.2709270", "1.10000"}, law{"0.6666667", "0.3506029"};
    TUiScript ui;
    ShowOptions([&] {
        for (const int t : {stSizeDifferences, stSizeRatios}) {
            const std::string where = o()->TransformationGroup->Items()->Strings(t).toStdString();
            ClickItem(o()->TransformationGroup, t);
            // A missed click would test the same transformation twice; the assertion leaves the
            // step at once instead.
            ASSERT_EQ(o()->TransformationGroup->ItemIndex(), t);
            // "Data defined" is selected here, so this click opens nothing; the change to "User
            // defined" below opens the dialog.
            ClickItem(o()->BodySizeDistributionGroupMain, sdLogUniform);
            EXPECT_EQ(Opened(SizeOverLapUD5, [] { ClickItem(o()->BodySizeDistributionGroupC, spUserDefined); }), ends)
                << where;
            EXPECT_EQ(Opened(SizeOverLapUD6, [] { ClickItem(o()->BodySizeDistributionGroupMain, sdLogNormal); }), law)
                << where;
            // "reset &Defaults" proposes them again on the same scale.
            QStringList reset;
            // Builds the step to run while dialog d is up. The pointer is captured by value
            // because the parameter is gone by the time the step runs; reset is captured by
            // reference to bring the fields out.
            const auto resetFields = [&reset](TSizeOverLapParameters *d) {
                return [&reset, d] {
                    ClickControl(d->ResetButton);
                    reset = Fields(d);
                };
            };
            Opened(SizeOverLapUD6, [] { ClickControl(o()->EditUserDefinedButton); }, resetFields(SizeOverLapUD6));
            EXPECT_EQ(reset, law) << where;
            Opened(SizeOverLapUD5, [] { ClickItem(o()->BodySizeDistributionGroupMain, sdLogUniform); },
                   resetFields(SizeOverLapUD5));
            EXPECT_EQ(reset, ends) << where;
            // Puts the parameter group back so that the next round's click on "User defined" is a
            // change again and opens the dialog.
            ClickItem(o()->BodySizeDistributionGroupC, spDataDefined);
        }
    });
    EXPECT_TRUE(ui.Messages().isEmpty());
}

// Every parameter dialog, reached by clicks in the options window, proposes the defaults of the
// data file open: sizes 2, 5, 10, then another file with 3, 30, 300. Values typed in the first file
// do not stay. Expected by Python (log10 for the Log dialogs, standard deviations with divisor 2).
TEST_F(Options, AnotherDataFileGetsItsOwnDefaultsInEveryParameterDialog)
{
    struct Dialog
    {
        TSizeOverLapParameters *Form;
        int Distribution;
        QStringList First, Second;
    };
    // Uniform stands first because everyDialog starts from it. The end points are 0.9 and 1.1
    // times the extremes: 0.9 × 3 = 2.7 and 1.1 × 300 = 330 for the second file, or 0.9 × log10(3)
    // = 0.4294091 on the log scale.
    const Dialog dialogs[] = {
        {SizeOverLapUD1, sdUniform, {"1.80000", "11.00000"}, {"2.70000", "330.00000"}},
        // 164.2345883 shown to 7 significant digits.
        {SizeOverLapUD2, sdNormal, {"5.66667", "4.04145"}, {"111.00000", "164.23460"}},
        {SizeOverLapUD5, sdLogUniform, {"0.2709270", "1.10000"}, {"0.4294091", "2.72483"}},
        {SizeOverLapUD6, sdLogNormal, {"0.6666667", "0.3506029"}, {"1.47712", "1.00000"}},
    };
    const auto open = [this](const char *Name, const char *Sizes) {
        const QString file = Write(QString::fromLatin1(Name), QByteArray("species c1\r\n") + Sizes);
        TUiScript script;
        // The answer to the file dialog has to be queued before the command below asks for it.
        script.FileNameNext(file);
        Tarvix->Spacedelimitedtext1Click(nullptr);
        EXPECT_EQ(Tarvix->FileName, file);
    };
    // "User defined" with Uniform, then each other distribution: every dialog in turn, each one's
    // fields as shown; Typed goes into the first field and is taken.
    const auto everyDialog = [&](bool Type) {
        std::vector<QStringList> shown;
        ShowOptions([&] {
            EXPECT_EQ(o()->FileEdit->Text(), Tarvix->FileName);
            for (const Dialog &d : dialogs) {
                const auto click = [&d] {
                    // Uniform is already selected at this point, so its dialog is reached by
                    // switching to "User defined"; after that, each change of distribution opens
                    // its own dialog.
                    if (d.Distribution == sdUniform) ClickItem(o()->BodySizeDistributionGroupC, spUserDefined);
                    else ClickItem(o()->BodySizeDistributionGroupMain, d.Distribution);
                };
                shown.push_back(Opened(d.Form, click, [&d, Type] {
                    if (!Type) return;
                    QWidget *first = FirstField(d.Form)->Widget();
                    windowClick(first, first->rect().center());
                    // Selects the old text so that the keys replace it. The typed 0.5 is valid in
                    // each dialog: above 0 for the Uniform minimum, and below both maxima, 11 and
                    // 1.1.
                    userKey(Qt::Key_A, Qt::ControlModifier);
                    for (Qt::Key k : {Qt::Key_0, Qt::Key_Period, Qt::Key_5}) userKey(k);
                    ClickControl(d.Form->OkButton);
                }));
            }
            // This order matters: going back to Uniform while "User defined" is still selected
            // would open its dialog again.
            ClickItem(o()->BodySizeDistributionGroupC, spDataDefined);
            ClickItem(o()->BodySizeDistributionGroupMain, sdUniform);
        });
        return shown;
    };
    TUiScript ui;
    open("small.txt", "sp1 2\r\nsp2 5\r\nsp3 10\r\n");
    const std::vector<QStringList> first = everyDialog(true);
    // Proves that the typed mean was really taken and the other field left alone; otherwise the
    // second file's defaults would show nothing about old values being replaced.
    EXPECT_EQ(Fields(SizeOverLapUD2), QStringList({"0.5", "4.04145"}));
    open("large.txt", "sp1 3\r\nsp2 30\r\nsp3 300\r\n");
    const std::vector<QStringList> second = everyDialog(false);
    // Both sizes are asserted before the loop indexes the vectors, which would be undefined
    // behaviour past their end.
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(first[i], dialogs[i].First) << dialogs[i].Form->Name().toStdString();
        EXPECT_EQ(second[i], dialogs[i].Second) << dialogs[i].Form->Name().toStdString();
    }
    EXPECT_TRUE(ui.Messages().isEmpty());
}
