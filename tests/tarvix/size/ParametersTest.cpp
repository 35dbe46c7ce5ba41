// The parameter dialogs of the user-defined sources: defaults from the data, tests of the edits,
// and when the defaults are computed again.
#include "tests/tarvix/size/Fixture.h"

class Parameters : public SizeFixture
{
protected:
    void SetUp() override
    {
        SizeFixture::SetUp();
        // Only the sizes > 0 count: 2, 5 and 10.
        SetColumns({{"2", "0", "5", "abc", "-4", "10"}, {"0.5", "0.2", "0", "", "x", "-1"}});
        ShowOptions([] {});
    }
    // Shows Dialog modally and runs Step while it is up.
    static void Show(TForm *Dialog, const std::function<void()> &Step = {})
    {
        WhileShown(Dialog, [Dialog] { Dialog->ShowModal(); }, Step);
    }
    static QStringList Edits(TSizeOverLapParameters *d)
    {
        QStringList out;
        if (d == SizeOverLapUD1) out << SizeOverLapUD1->MinimumEdit->Text() << SizeOverLapUD1->MaximumEdit->Text();
        if (d == SizeOverLapUD5) out << SizeOverLapUD5->MinimumEdit->Text() << SizeOverLapUD5->MaximumEdit->Text();
        if (d == SizeOverLapUD2) out << SizeOverLapUD2->MeanEdit->Text() << SizeOverLapUD2->SDEdit->Text();
        if (d == SizeOverLapUD6) out << SizeOverLapUD6->MeanEdit->Text() << SizeOverLapUD6->SDEdit->Text();
        return out;
    }
    static QStringList Shown(TSizeOverLapParameters *d)
    {
        QStringList e;
        Show(d, [&] { e = Edits(d); });
        return e;
    }
};

// Expected values by Python: 0.9 * log10(2), 1.1 * log10(10); mean and deviation of the logs.
TEST_F(Parameters, DefaultsComeFromTheSizesOnTheirScale)
{
    EXPECT_EQ(SizeOverLapUD1->Caption(), "Tarvix Professional: Untransformed end points");
    EXPECT_EQ(SizeOverLapUD6->Caption(), "Tarvix Professional: Transformed normal distribution ");
    EXPECT_EQ(SizeOverLapUD2->OkButton->Caption(), "&Use new distribution");
    EXPECT_EQ(SizeOverLapUD5->ResetButton->Caption(), "reset &Defaults");
    TUiScript ui;
    SizeOverlapOpts->TransformationGroup->SetItemIndex(stSizeRatios);
    EXPECT_EQ(Shown(SizeOverLapUD1), QStringList({"1.80000", "11.00000"}));
    EXPECT_EQ(Shown(SizeOverLapUD2), QStringList({"5.66667", "4.04145"}));
    EXPECT_EQ(Shown(SizeOverLapUD5), QStringList({"0.2709270", "1.10000"}));
    EXPECT_EQ(Shown(SizeOverLapUD6), QStringList({"0.6666667", "0.3506029"}));
    EXPECT_TRUE(ui.Messages().isEmpty());

    // Sizes below 1 on the log scale: 1.1 times the smaller log, 0.9 times the larger, outwards.
    SizeOverlapOpts->ColumnList->SetItemIndex(1);
    EXPECT_EQ(Shown(SizeOverLapUD5), QStringList({"-0.7688670", "-0.2709270"}));

    // Under "None (size differences)" the Log dialogs still propose log10 values, the scale their
    // sources read.
    SizeOverlapOpts->ColumnList->SetItemIndex(0);
    SizeOverlapOpts->TransformationGroup->SetItemIndex(stSizeDifferences);
    SizeOverLapUD5->ResetButton->Click();
    EXPECT_EQ(Edits(SizeOverLapUD5), QStringList({"0.2709270", "1.10000"}));
    SizeOverLapUD6->ResetButton->Click();
    EXPECT_EQ(Edits(SizeOverLapUD6), QStringList({"0.6666667", "0.3506029"}));
}

// A size is read whole, as the run reads it: "20x" proposes nothing, not 20.
TEST_F(Parameters, DefaultsReadEachCellWhole)
{
    SetColumns({{"2", "20x", "5", "10"}, {"1", "1", "1", "1"}});
    EXPECT_EQ(Shown(SizeOverLapUD1), QStringList({"1.80000", "11.00000"}));
}

TEST_F(Parameters, TestsRefuseTheEditsWithTheFirstFailure)
{
    struct Case
    {
        TSizeOverLapParameters *Dialog;
        const char *First, *Second;
        const char *Message;  // nullptr: taken
    };
    const Case cases[] = {
        {SizeOverLapUD1, "0", "5", "Minimum must be > 0."},
        {SizeOverLapUD1, "abc", "5", "Minimum is not a number: \"abc\""},
        {SizeOverLapUD6, "1", "", "Std. Deviation is not a number: \"\""},
        {SizeOverLapUD1, "2", "0", "Maximum must be > 0 "},
        {SizeOverLapUD1, "5", "5", "Maximum must be > Minimum "},
        {SizeOverLapUD1, "0.5", "5", nullptr},
        {SizeOverLapUD5, "-0.5", "0.3", nullptr},
        {SizeOverLapUD5, "0.3", "-0.5", "Maximum must be > Minimum "},
        {SizeOverLapUD2, "-1", "1", "Mean must be >= 0 "},
        {SizeOverLapUD2, "0", "0", "Standard deviation must be > 0 "},
        {SizeOverLapUD2, "0", "2", nullptr},
        {SizeOverLapUD6, "-1", "0.2", nullptr},
        {SizeOverLapUD6, "1", "-0.2", "Standard deviation must be > 0 "},
    };
    for (const Case &c : cases) {
        TUiScript ui;
        Tarvix->UserDefined = false;
        bool open = false;
        Show(c.Dialog, [&] {
            TEdit *first = static_cast<TEdit *>(c.Dialog->FindComponent(
                c.Dialog == SizeOverLapUD1 || c.Dialog == SizeOverLapUD5 ? "MinimumEdit" : "MeanEdit"));
            TEdit *second = static_cast<TEdit *>(c.Dialog->FindComponent(
                c.Dialog == SizeOverLapUD1 || c.Dialog == SizeOverLapUD5 ? "MaximumEdit" : "SDEdit"));
            first->SetText(QString::fromLatin1(c.First));
            second->SetText(QString::fromLatin1(c.Second));
            c.Dialog->OkButton->Click();
            // A modal dialog asked to close ends its loop once this step returns.
            open = c.Dialog->ModalResult() == mrNone;
            // Put good values back so that closing from here says nothing more.
            if (open) c.Dialog->ResetButton->Click();
        });
        const QString where = c.Dialog->Name() + " " + c.First + " " + c.Second;
        if (c.Message) {
            EXPECT_TRUE(open) << where.toStdString();
            EXPECT_EQ(ui.Messages(), QStringList(QString::fromLatin1(c.Message))) << where.toStdString();
        } else {
            EXPECT_FALSE(open) << where.toStdString();
            EXPECT_TRUE(ui.Messages().isEmpty()) << where.toStdString();
            // The end-point dialogs tell the main window that user values are in use.
            const bool uniform = c.Dialog == SizeOverLapUD1 || c.Dialog == SizeOverLapUD5;
            EXPECT_EQ(Tarvix->UserDefined, uniform) << where.toStdString();
            EXPECT_EQ(Edits(c.Dialog), QStringList({c.First, c.Second})) << where.toStdString();
        }
    }
}

TEST_F(Parameters, ClosingTheEndPointsWithBadValuesPutsTheDefaultsBack)
{
    TUiScript ui;
    Show(SizeOverLapUD1, [] {
        SizeOverLapUD1->MinimumEdit->SetText("0");
        SizeOverLapUD1->OkButton->Click();
        EXPECT_EQ(SizeOverLapUD1->ModalResult(), mrNone);
        SizeOverLapUD1->Close();  // the close box
    });
    EXPECT_EQ(ui.Messages(), QStringList({"Minimum must be > 0.", "Minimum must be > 0.", "Resetting defaults!"}));
    EXPECT_EQ(Edits(SizeOverLapUD1), QStringList({"1.80000", "11.00000"}));
}

// Body masses in kg, 2e-09 to 0.3: every dialog proposes values that its own use button takes, each
// to 7 significant digits. Expected by Python (standard deviations with divisor n - 1; the log
// dialogs a tenth outwards of log10 of the smallest and the largest size).
TEST_F(Parameters, SmallSizesGetProposalsTheDialogTakes)
{
    SetColumns({{"2e-09", "6.4e-07", "1.2e-06", "0.0035", "0.3"}});
    ShowOptions([] {});
    const struct
    {
        TSizeOverLapParameters *Dialog;
        QStringList Proposed;
    } cases[] = {
        {SizeOverLapUD1, {"0.000000001800000", "0.33000"}},
        {SizeOverLapUD2, {"0.06070037", "0.1337811"}},
        {SizeOverLapUD5, {"-9.56887", "-0.4705909"}},
        {SizeOverLapUD6, {"-4.75848", "3.24734"}},
    };
    for (const auto &c : cases) {
        const std::string where = c.Dialog->Name().toStdString();
        TUiScript ui;
        bool open = true;
        EXPECT_EQ(Shown(c.Dialog), c.Proposed) << where;
        Show(c.Dialog, [&] {
            ClickControl(c.Dialog->OkButton);
            open = c.Dialog->ModalResult() == mrNone;
        });
        EXPECT_FALSE(open) << where;
        EXPECT_TRUE(ui.Messages().isEmpty()) << where;
        EXPECT_EQ(Edits(c.Dialog), c.Proposed) << where;
    }
    const TSizeUserParameters p = SizeUserParameters();
    EXPECT_EQ(p.UniformMinimum, 1.8e-09);
    EXPECT_EQ(p.NormalMean, 0.06070037);
}

// The Log uniform proposals hold log10 of every size of the column, a tenth wider outwards on both
// sides whatever the sign; sizes above 1 keep 0.9 and 1.1 times the logs. Expected by Python.
TEST_F(Parameters, LogEndPointsHoldEverySizesLog)
{
    const struct
    {
        std::vector<QString> Sizes;
        QStringList Proposed;
        double Smallest, Largest;  // log10 of the smallest and the largest size
    } cases[] = {
        // Mammals in kg: a shrew of 5 g to an animal of 40 kg.
        {{"2.1", "0.005", "40", "0.03"}, {"-2.53113", "1.76227"}, -2.3010299956639813, 1.6020599913279625},
        {{"0.5", "2", "20"}, {"-0.3311330", "1.43113"}, -0.3010299956639812, 1.3010299956639813},
        {{"2", "5", "10"}, {"0.2709270", "1.10000"}, 0.3010299956639812, 1.0},
        {{"2e-09", "0.3"}, {"-9.56887", "-0.4705909"}, -8.698970004336019, -0.5228787452803376},
    };
    for (const auto &c : cases) {
        SetColumns({c.Sizes});
        ShowOptions([] {});
        SizeOverLapUD5->ResetButton->Click();
        const QStringList shown = Edits(SizeOverLapUD5);
        EXPECT_EQ(shown, c.Proposed) << c.Sizes[0].toStdString();
        EXPECT_LT(shown[0].toDouble(), c.Smallest) << c.Sizes[0].toStdString();
        EXPECT_GT(shown[1].toDouble(), c.Largest) << c.Sizes[0].toStdString();
    }
}

// What a field holds is read whole: a text that only begins with a number is refused with the
// field's name, and the dialog stays open; "2.5" is taken and reaches the run's parameters.
TEST_F(Parameters, ATypedFieldIsReadWholeOrRefused)
{
    using P = TSizeUserParameters;
    const struct
    {
        TSizeOverLapParameters *Dialog;
        TEdit *Edits[2];
        const char *Names[2];
        double P::*Fields[2];
    } dialogs[] = {
        {SizeOverLapUD1, {SizeOverLapUD1->MinimumEdit, SizeOverLapUD1->MaximumEdit}, {"Minimum", "Maximum"},
         {&P::UniformMinimum, &P::UniformMaximum}},
        {SizeOverLapUD2, {SizeOverLapUD2->MeanEdit, SizeOverLapUD2->SDEdit}, {"Mean", "Std. Deviation"},
         {&P::NormalMean, &P::NormalSD}},
        {SizeOverLapUD5, {SizeOverLapUD5->MinimumEdit, SizeOverLapUD5->MaximumEdit}, {"Minimum", "Maximum"},
         {&P::LogUniformMinimum, &P::LogUniformMaximum}},
        {SizeOverLapUD6, {SizeOverLapUD6->MeanEdit, SizeOverLapUD6->SDEdit}, {"Mean", "Std. Deviation"},
         {&P::LogNormalMean, &P::LogNormalSD}},
    };
    for (const auto &d : dialogs)
        for (int field = 0; field < 2; ++field) {
            const std::string where = d.Dialog->Name().toStdString() + " " + d.Names[field];
            TUiScript ui;
            bool taken = false;
            Show(d.Dialog, [&] {
                // The other field holds a value that 2.5 passes with.
                TypeInto(d.Edits[1 - field], field == 0 ? "30" : "1");
                for (const char *text : {"2,5", "1e5x"}) {
                    TypeInto(d.Edits[field], QString::fromLatin1(text));
                    ClickControl(d.Dialog->OkButton);
                    EXPECT_EQ(d.Dialog->ModalResult(), mrNone) << where << " " << text;
                }
                TypeInto(d.Edits[field], "2.5");
                ClickControl(d.Dialog->OkButton);
                taken = d.Dialog->ModalResult() != mrNone;
            });
            EXPECT_TRUE(taken) << where;
            const QString name = QString::fromLatin1(d.Names[field]);
            EXPECT_EQ(ui.Messages(), QStringList({name + " is not a number: \"2,5\"",
                                                  name + " is not a number: \"1e5x\""}))
                << where;
            EXPECT_EQ(SizeUserParameters().*d.Fields[field], 2.5) << where;
            EXPECT_EQ(SizeUserParameters().*d.Fields[1 - field], field == 0 ? 30 : 1) << where;
        }
}

// A value refused by the use button and then the close box: the run draws with the values the
// dialog opened with (or, for the end points, the defaults), never the refused one. Sizes 2, 5, 10
// under the user-defined Normal source, whose summary names the law the sets were drawn from.
TEST_F(Parameters, ARefusedValueNeverReachesTheRun)
{
    const auto summaryLaw = [] {
        TUiScript ui;
        WhileShown(SizeOverlap, [] { SizeOverlap->Run(); });
        EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
        return Value(Lines(SizeOverlap->Memo1), "Mean = ");
    };
    const auto refuseThenClose = [](TSizeOverLapParameters *d, TEdit *e, const char *text) {
        Show(d, [d, e, text] {
            TypeInto(e, QString::fromLatin1(text));
            ClickControl(d->OkButton);
            EXPECT_EQ(d->ModalResult(), mrNone);
            d->Widget()->close();  // the window's close box
        });
    };
    SetColumn({"2", "5", "10"});
    ShowOptions([] {
        SetOptions("20", "3");
        SizeOverlapOpts->BodySizeDistributionGroupMain->SetItemIndex(sdNormal);
        const TNotifyEvent click = SizeOverlapOpts->BodySizeDistributionGroupC->OnClick;
        SizeOverlapOpts->BodySizeDistributionGroupC->OnClick = nullptr;
        SizeOverlapOpts->BodySizeDistributionGroupC->SetItemIndex(spUserDefined);
        SizeOverlapOpts->BodySizeDistributionGroupC->OnClick = click;
    });
    {
        TUiScript ui;
        refuseThenClose(SizeOverLapUD2, SizeOverLapUD2->SDEdit, "xyz");
        EXPECT_EQ(ui.Messages(), QStringList({"Std. Deviation is not a number: \"xyz\"",
                                              "Std. Deviation is not a number: \"xyz\"", "Restoring previous values!"}));
    }
    EXPECT_EQ(Edits(SizeOverLapUD2), QStringList({"5.66667", "4.04145"}));
    EXPECT_EQ(summaryLaw(), "5.66667  Standard deviation = 4.04145");
    EXPECT_GT(SizeOverlap->Variance, 0);

    // A value taken earlier is the one that comes back.
    Show(SizeOverLapUD2, [] {
        TypeInto(SizeOverLapUD2->SDEdit, "2");
        ClickControl(SizeOverLapUD2->OkButton);
    });
    {
        TUiScript ui;
        refuseThenClose(SizeOverLapUD2, SizeOverLapUD2->SDEdit, "0");
        EXPECT_EQ(ui.Messages(), QStringList({"Standard deviation must be > 0 ", "Standard deviation must be > 0 ",
                                              "Restoring previous values!"}));
    }
    EXPECT_EQ(summaryLaw(), "5.66667  Standard deviation = 2.00000");

    // The end points go back to the defaults.
    Show(SizeOverLapUD1, [] {
        TypeInto(SizeOverLapUD1->MinimumEdit, "3");
        ClickControl(SizeOverLapUD1->OkButton);
    });
    {
        TUiScript ui;
        refuseThenClose(SizeOverLapUD1, SizeOverLapUD1->MinimumEdit, "1e5x");
        EXPECT_EQ(ui.Messages(), QStringList({"Minimum is not a number: \"1e5x\"", "Minimum is not a number: \"1e5x\"",
                                              "Resetting defaults!"}));
    }
    EXPECT_EQ(Edits(SizeOverLapUD1), QStringList({"1.80000", "11.00000"}));
}

TEST_F(Parameters, AColumnWithoutSizesClosesTheDialogAtOnce)
{
    SetColumns({{"0", "abc", "-1"}});
    ShowOptions([] {});
    for (TSizeOverLapParameters *d :
         std::vector<TSizeOverLapParameters *>{SizeOverLapUD1, SizeOverLapUD2, SizeOverLapUD5, SizeOverLapUD6}) {
        TUiScript ui;
        bool stepped = false;
        Show(d, [&] { stepped = true; });
        EXPECT_EQ(ui.Messages(), QStringList("Non-Zero Rows Must be > 0")) << d->Name().toStdString();
        EXPECT_FALSE(d->Visible());
        EXPECT_FALSE(stepped) << d->Name().toStdString();
    }
}

TEST_F(Parameters, DefaultsFollowTheFileAndTheColumn)
{
    TUiScript ui;
    const auto edit = [](TSizeOverLapParameters *d, const char *v) {
        Show(d, [d, v] {
            static_cast<TEdit *>(d->FindComponent(d == SizeOverLapUD1 ? "MinimumEdit" : "MeanEdit"))
                ->SetText(QString::fromLatin1(v));
        });
    };
    edit(SizeOverLapUD1, "1.5");
    edit(SizeOverLapUD2, "4");
    // Shown again on the same file and column: the user's values stay.
    EXPECT_EQ(Shown(SizeOverLapUD1)[0], "1.5");
    EXPECT_EQ(Shown(SizeOverLapUD2)[0], "4");
    // Another data file: the end points and the normal law are computed again.
    Tarvix->FileName = Path("other.txt");
    EXPECT_EQ(Shown(SizeOverLapUD1)[0], "1.80000");
    EXPECT_EQ(Shown(SizeOverLapUD2)[0], "5.66667");
    // Another column: both are computed again.
    SizeOverlapOpts->ColumnList->SetItemIndex(1);
    EXPECT_EQ(Shown(SizeOverLapUD2), QStringList({"0.35000", "0.2121320"}));
    EXPECT_EQ(Shown(SizeOverLapUD1), QStringList({"0.18000", "0.55000"}));
    EXPECT_TRUE(ui.Messages().isEmpty());
}
