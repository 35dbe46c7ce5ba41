// The parameter dialogs of the user-defined size sources.
#include "models/overlap_diversity/SizeOverlapUserDefined.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/SysUtils.h"
#include "models/overlap_diversity/SizeOverlapOpts.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Null as long as the dialog does not exist; SizeUserParameters then keeps the defaults of its
// struct for that source.
TSizeOverLapUD1 *SizeOverLapUD1 = nullptr;
TSizeOverLapUD2 *SizeOverLapUD2 = nullptr;
TSizeOverLapUD5 *SizeOverLapUD5 = nullptr;
TSizeOverLapUD6 *SizeOverLapUD6 = nullptr;

namespace {

// Column 0 is outside the grid's data, so without the options dialog PositiveSizes gives an empty
// list and Init refuses.
int32_t OptionsColumn() { return SizeOverlapOpts ? SizeOverlapOpts->AnalysedColumn() : 0; }

// The run takes what the dialog accepted: a number, read whole.
double Value(const TEdit *Edit) { return StrToFloatDef(Edit->Text(), 0); }

// The first failing check shows its message.
bool Check(bool Passes, const char *Message)
{
    if (!Passes) ShowMessage(QString::fromLatin1(Message));
    return Passes;
}

} // namespace

// Builds the form that all four dialogs share. The layout is kept because Init and endPoints ask
// for its distribution long after construction.
TSizeOverLapParameters::TSizeOverLapParameters(TComponent *AOwner, const TLayout &Layout)
    : TForm(AOwner), layout_(Layout)
{
    SetName(QLatin1String(Layout.Name));
    SetCaption(Layout.Caption);
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);
    SetBounds(0, 0, 330, 150);

    auto label = [this](const QString &Caption, int Top) {
        auto *l = new TLabel(this);
        l->SetParent(this);
        l->SetCaption(Caption);
        l->SetBounds(16, Top + 3, 110, 17);
        return l;
    };
    auto edit = [this](const QString &Text, int Top) {
        auto *e = new TEdit(this);
        e->SetParent(this);
        e->SetText(Text);
        e->SetBounds(130, Top, 170, 24);
        return e;
    };
    Label1 = label(Layout.Label1, 14);
    // The layout's defaults stand in the edits until Init first succeeds, so a run started before
    // that reads these texts.
    edit1_ = edit(Layout.Default1, 14);
    Label2 = label(Layout.Label2, 46);
    edit2_ = edit(Layout.Default2, 46);
    Label1->SetFocusControl(edit1_);
    Label2->SetFocusControl(edit2_);
    OkButton = new TButton(this);
    OkButton->SetName(QStringLiteral("OkButton"));
    OkButton->SetParent(this);
    OkButton->SetCaption(Layout.UseCaption);
    OkButton->SetBounds(16, 84, 160, 27);
    ResetButton = new TButton(this);
    ResetButton->SetName(QStringLiteral("ResetButton"));
    ResetButton->SetParent(this);
    ResetButton->SetCaption(QStringLiteral("reset &Defaults"));
    ResetButton->SetBounds(190, 84, 110, 27);

    OkButton->OnClick = [this](TObject *Sender) { OkButtonClick(Sender); };
    ResetButton->OnClick = [this](TObject *Sender) { ResetButtonClick(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
    if (Tarvix) CurrentFile = Tarvix->FileName;
    Current_c = OptionsColumn();
}

bool TSizeOverLapParameters::Init()
{
    const int32_t c = OptionsColumn();
    // Only sizes > 0 come back, so the log below never meets a value it would have to replace by
    // 0.
    std::vector<double> sizes = PositiveSizes(c);
    if (sizes.empty()) {
        ShowMessage(QStringLiteral("Non-Zero Rows Must be > 0"));
        return false;
    }
    const int32_t n = static_cast<int32_t>(sizes.size());
    // The source reads the edits on its own scale (log10 for a log source) under either
    // transformation, so the defaults are the sizes taken to that scale.
    TSizeOverlapSims source;
    // This engine is used for its scale alone, so that the dialog and the run share one definition
    // of a log source. The size source has to be parametric, or LogSource would be false whatever
    // the law.
    source.Options.BodySizeDistributionGroup = ssParametric;
    source.Options.BodySizeDistributionGroupMain = layout_.Distribution;
    source.SourceTransform(n, sizes, sizes);
    double a = 0, b = 0;
    if (endPoints()) {
        // Sizes from 10 to 100 propose 9 and 110 for the uniform law; for the log-uniform law they
        // are 1 and 2 and propose 0.9 and 2.2. A smallest log of -1 moves out to -1.1.
        double m = 0, M = 0;
        MinReal(n, sizes, m);
        MaxReal(n, sizes, M);
        // A tenth wider on either side, outwards whatever the sign: the logs of sizes below 1
        // are negative, and 0.9 of one would leave the smallest size out.
        a = m - std::fabs(m) * 0.1;
        b = M + std::fabs(M) * 0.1;
    } else {
        double variance = 0;
        MeanVariance(n, sizes, a, variance);
        b = std::sqrt(variance);
    }
    // Both edits are written together and only on success; after a refusal they still hold their
    // former texts.
    edit1_->SetText(FloatToStr75Full(a));
    edit2_->SetText(FloatToStr75Full(b));
    return true;
}

// Separates the two kinds of dialog: it decides which defaults Init computes, whether the use
// button sets Tarvix->UserDefined, and how FormClose replaces refused values.
bool TSizeOverLapParameters::endPoints() const
{
    return layout_.Distribution == sdUniform || layout_.Distribution == sdLogUniform;
}

void TSizeOverLapParameters::closeForInit()
{
    // Closed because there is nothing to propose: the edits are not checked on the way out.
    closingForInit_ = true;
    // The flag has to be up before this call, since FormClose reads it to skip its checks.
    Close();
}

void TSizeOverLapParameters::FormShow(TObject *)
{
    // The same form is shown again and again; an accepted_ left over from the last time would let
    // the close box pass unchecked values.
    closingForInit_ = false;
    accepted_ = false;
    cancelled_ = false;
    // Another file makes the edited values meaningless, so they are replaced by proposals from the
    // new data. Otherwise the edits keep what they held when the dialog closed.
    if (FirstTime || CurrentFile != Tarvix->FileName) {
        FirstTime = false;
        CurrentFile = Tarvix->FileName;
        if (!Init()) return closeForInit();
    }
    // The proposals belong to one column, so choosing another one replaces them even within the
    // same file.
    if (OptionsColumn() != Current_c) {
        Current_c = OptionsColumn();
        if (!Init()) return closeForInit();
    }
    // Taken after any Init, so that Esc goes back to the proposals for the present data and not to
    // values of an earlier file or column.
    opened_[0] = edit1_->Text();
    opened_[1] = edit2_->Text();
}

void TSizeOverLapParameters::OkButtonClick(TObject *)
{
    // A refused value leaves the dialog open for correction.
    if (!Test()) return;
    if (endPoints() && Tarvix) Tarvix->UserDefined = true;
    // Set before Close, so that FormClose does not test the same values a second time.
    accepted_ = true;
    Close();
}

bool TSizeOverLapParameters::ReadEdits(double &First, double &Second) const
{
    const std::pair<QString, QString> fields[] = {{Label1->Caption(), edit1_->Text()},
                                                  {Label2->Caption(), edit2_->Text()}};
    double values[2] = {};
    // First and Second are assigned only when both fields can be read; on failure the caller's
    // values stay as they were.
    if (!ReadNumberFields(fields, values)) return false;
    First = values[0];
    Second = values[1];
    return true;
}

void TSizeOverLapParameters::ResetButtonClick(TObject *)
{
    // With no size > 0 in the column there is nothing to reset to, so the dialog closes with its
    // edits unchanged.
    if (!Init()) closeForInit();
}

void TSizeOverLapParameters::CMDialogKey(TMessage &Message)
{
    // The base class goes first, because the next line judges the key by the result and the modal
    // result it leaves. Only an Esc that really cancelled the dialog counts.
    TForm::CMDialogKey(Message);
    if (Message.CharCode() == VK_ESCAPE && Message.Result && ModalResult() == mrCancel) cancelled_ = true;
}

void TSizeOverLapParameters::FormClose(TObject *, TCloseAction &)
{
    // Values from a failed Init are not the user's to correct, and accepted ones have already
    // passed Test.
    if (closingForInit_ || accepted_) return;
    if (cancelled_) {
        // Esc gives up the edits without testing them, so no message appears even when they are
        // invalid.
        edit1_->SetText(opened_[0]);
        edit2_->SetText(opened_[1]);
        return;
    }
    // Closed otherwise than by the use button or Esc (the close box): a refused value never stays
    // for the run. The end points go back to the defaults, the normal laws to the values the
    // dialog opened with.
    if (Test()) return;
    if (endPoints()) {
        ShowMessage(QStringLiteral("Resetting defaults!"));
        // If the column offers no size > 0, Init fails and control falls through to the texts the
        // dialog opened with.
        if (Init()) return;
    } else {
        ShowMessage(QStringLiteral("Restoring previous values!"));
    }
    edit1_->SetText(opened_[0]);
    edit2_->SetText(opened_[1]);
}

TSizeEndPoints::TSizeEndPoints(TComponent *AOwner, const char *Name, const QString &Caption,
                               TSizeDistribution Distribution)
    : TSizeOverLapParameters(AOwner, {Name, Caption, QStringLiteral("Minimum:"), QStringLiteral("Maximum:"),
                                      QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("&Use new end points"),
                                      Distribution})
{
    // Second names for the same two controls: the shared code works through edit1_ and edit2_,
    // SizeUserParameters through these.
    MinimumEdit = edit1_;
    MaximumEdit = edit2_;
    MinimumEdit->SetName(QStringLiteral("MinimumEdit"));
    MaximumEdit->SetName(QStringLiteral("MaximumEdit"));
}

TSizeNormalLaw::TSizeNormalLaw(TComponent *AOwner, const char *Name, const QString &Caption,
                               TSizeDistribution Distribution)
    : TSizeOverLapParameters(AOwner, {Name, Caption, QStringLiteral("Mean:"), QStringLiteral("Std. Deviation:"),
                                      QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("&Use new distribution"),
                                      Distribution})
{
    // As with the end points, these are the base's controls under the names that
    // SizeUserParameters reads.
    MeanEdit = edit1_;
    SDEdit = edit2_;
    MeanEdit->SetName(QStringLiteral("MeanEdit"));
    SDEdit->SetName(QStringLiteral("SDEdit"));
}

TSizeOverLapUD1::TSizeOverLapUD1(TComponent *AOwner)
    : TSizeEndPoints(AOwner, "SizeOverLapUD1", QStringLiteral("Tarvix Professional: Untransformed end points"),
                     sdUniform)
{
}

bool TSizeOverLapUD1::TestUserInput()
{
    double minimum = 0, maximum = 0;
    // The && chain stops at the first failure, so one message at most is shown by these checks.
    // Equal end points are refused: 3 and 3 fail the last check.
    return ReadEdits(minimum, maximum) && Check(minimum > 0, "Minimum must be > 0.") &&
           Check(maximum > 0, "Maximum must be > 0 ") && Check(maximum > minimum, "Maximum must be > Minimum ");
}

TSizeOverLapUD5::TSizeOverLapUD5(TComponent *AOwner)
    : TSizeEndPoints(AOwner, "SizeOverLapUD5", QStringLiteral("Tarvix Professional: Transformed end points"),
                     sdLogUniform)
{
}

bool TSizeOverLapUD5::TestUserInput()
{
    double minimum = 0, maximum = 0;
    // These are log10 values, so 0 and negative numbers are valid: -1 and 2 stand for sizes from
    // 0.1 to 100.
    return ReadEdits(minimum, maximum) && Check(maximum > minimum, "Maximum must be > Minimum ");
}

TSizeOverLapUD2::TSizeOverLapUD2(TComponent *AOwner)
    : TSizeNormalLaw(AOwner, "SizeOverLapUD2", QStringLiteral("Tarvix Professional: Untransformed normal distribution"),
                     sdNormal)
{
}

bool TSizeOverLapUD2::TestInput()
{
    double mean = 0, sd = 0;
    // A mean of 0 can serve because NormalDraws repeats a draw until it is > 0.
    return ReadEdits(mean, sd) && Check(mean >= 0, "Mean must be >= 0 ") &&
           Check(sd > 0, "Standard deviation must be > 0 ");
}

TSizeOverLapUD6::TSizeOverLapUD6(TComponent *AOwner)
    : TSizeNormalLaw(AOwner, "SizeOverLapUD6", QStringLiteral("Tarvix Professional: Transformed normal distribution "),
                     sdLogNormal)
{
}

bool TSizeOverLapUD6::TestInput()
{
    double mean = 0, sd = 0;
    // The mean has no lower limit here: on the log10 scale -1 is the size 0.1.
    return ReadEdits(mean, sd) && Check(sd > 0, "Standard deviation must be > 0 ");
}

TSizeUserParameters SizeUserParameters()
{
    // All four dialogs are read whichever source is chosen; SimulateNumberLine picks the pair it
    // needs. The values are a snapshot, so later edits don't reach a run that already holds them.
    TSizeUserParameters p;
    if (SizeOverLapUD1) {
        p.UniformMinimum = Value(SizeOverLapUD1->MinimumEdit);
        p.UniformMaximum = Value(SizeOverLapUD1->MaximumEdit);
    }
    if (SizeOverLapUD2) {
        p.NormalMean = Value(SizeOverLapUD2->MeanEdit);
        p.NormalSD = Value(SizeOverLapUD2->SDEdit);
    }
    // Log values are handed on as typed, because the log sources draw on that scale and
    // BackTransform raises 10 to the result.
    if (SizeOverLapUD5) {
        p.LogUniformMinimum = Value(SizeOverLapUD5->MinimumEdit);
        p.LogUniformMaximum = Value(SizeOverLapUD5->MaximumEdit);
    }
    if (SizeOverLapUD6) {
        p.LogNormalMean = Value(SizeOverLapUD6->MeanEdit);
        p.LogNormalSD = Value(SizeOverLapUD6->SDEdit);
    }
    return p;
}
