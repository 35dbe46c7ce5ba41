/*
 * Builds and drives the window that shows how far a simulation has got. A run calls Restart first,
 * then reports through StepIteration or ShowWork, which change only the pending state: done_,
 * labelLag_ and labelText_. Flush carries that state to the widgets, after RepaintIntervalMs has
 * passed when those two call it, and at once from SetStage and FormClose. An abort goes the other
 * way: the button and the frame's close both reach InterruptButtonClick, which closes the window
 * and raises Tarvix->InterruptFlag.
 */
#include "workspace/ProgressSims.h"

#include "framework/controls/Dialogs.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/SysUtils.h"
#include "workspace/TarvixMain.h"

#include <algorithm>
#include <chrono>

TProgress *Progress = nullptr;

namespace {

TLabel *NewLabel(TProgress *Form, const char *Name, const QString &Caption, int Left, int Top)
{
    auto *l = new TLabel(Form);
    l->SetName(QLatin1String(Name));
    l->SetParent(Form);
    l->SetCaption(Caption);
    // The left edge picks the width: a caption at 16 gets 80 and ends at 96, short of the values
    // at 104, which get 240.
    l->SetBounds(Left, Top, Left < 100 ? 80 : 240, 20);
    return l;
}

}  // namespace

TProgress::TProgress(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("Progress"));
    SetCaption(QStringLiteral("Tarvix Professional: simulating..."));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 360, 244);
    Font()->SetStyle(TFontStyles{fsBold});

    Label1 = NewLabel(this, "Label1", QStringLiteral("Model:"), 16, 16);
    ModelLabel = NewLabel(this, "ModelLabel", QString(), 104, 16);
    Label2 = NewLabel(this, "Label2", QStringLiteral("Matrix:"), 16, 40);
    MatrixLabel = NewLabel(this, "MatrixLabel", QString(), 104, 40);
    Label3 = NewLabel(this, "Label3", QStringLiteral("Iterations:"), 16, 64);
    IterationsLabel = NewLabel(this, "IterationsLabel", QStringLiteral("1000"), 104, 64);
    Label4 = NewLabel(this, "Label4", QStringLiteral("Progress"), 16, 92);

    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->SetName(QStringLiteral("ProgressBar1"));
    ProgressBar1->SetParent(this);
    ProgressBar1->SetBounds(104, 90, 236, 20);
    StageLabel = NewLabel(this, "StageLabel", QString(), 16, 116);
    // NewLabel gave it 80 because it starts at 16; 324 lets it end at 340, where the bar ends.
    StageLabel->SetWidth(324);

    InterruptButton = new TButton(this);
    InterruptButton->SetName(QStringLiteral("InterruptButton"));
    InterruptButton->SetParent(this);
    InterruptButton->SetCaption(QStringLiteral("&Abort simulation"));
    InterruptButton->SetBounds(104, 152, 150, 28);
    InterruptButton->OnClick = [this](TObject *Sender) { InterruptButtonClick(Sender); };

    SoundCheck = new TCheckBox(this);
    SoundCheck->SetName(QStringLiteral("SoundCheck"));
    SoundCheck->SetParent(this);
    SoundCheck->SetCaption(QStringLiteral("Beep"));
    SoundCheck->SetBounds(104, 192, 100, 20);
    SoundCheck->SetChecked(true);

    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
    // Left empty, the text would make a Flush before the first Restart replace "1000" with "0".
    labelText_ = IterationsLabel->Caption();
}

void TProgress::InterruptButtonClick(TObject *)
{
    Close();
    if (Tarvix)
        Tarvix->InterruptFlag = true;
}

void TProgress::Dispatch(TMessage &Message)
{
    // Returning keeps TForm from closing the window a second time. A hidden window's WM_CLOSE
    // raises no flag.
    if (Message.Msg == WM_CLOSE && Visible()) {
        InterruptButtonClick(this);
        return;
    }
    TForm::Dispatch(Message);
}

void TProgress::FormClose(TObject *, TCloseAction &)
{
    // The analyses close the window again after an abort has closed it; only the close that
    // takes the window off the screen sounds.
    if (!Visible())
        return;
    // Steps since the last repaint may not be on the widgets yet.
    Flush();
    if (SoundCheck->Checked())
        for (int i = 0; i < 3; ++i)
            MessageBeep(MB_OK);
}

void TProgress::Restart(int32_t Iterations)
{
    done_ = 0;
    labelLag_ = 1;
    ProgressBar1->SetPosition(0);
    // Until the first step the label reads the total, so the text must not be empty here.
    labelText_ = IntToStr(Iterations);
    IterationsLabel->SetCaption(labelText_);
    ProgressBar1->SetMax(Iterations);
    ProgressBar1->SetStep(1);
    lastFlushMs_ = NowMs();
    StageLabel->SetCaption(QString());
}

void TProgress::SetStage(const QString &Text)
{
    Flush();
    StageLabel->SetCaption(Text);
    Update();
}

void TProgress::StepIteration()
{
    labelText_.clear();  // formatted only when shown
    labelLag_ = 1;
    ++done_;
    const int64_t now = NowMs();
    if (now - lastFlushMs_ >= RepaintIntervalMs)
        Flush();
}

// With a maximum of 1000, 2 of 3 units put the bar at 666. Done is clamped to 0..Total, so the
// share stays within the bar; a Total of zero or less fills it.
void TProgress::ShowWork(int64_t Done, int64_t Total)
{
    const int64_t max = ProgressBar1->Max();
    // A run's work may pass 2^63 / max in any unit: the product takes 128 bits.
    done_ = Total > 0 ? static_cast<int32_t>(static_cast<__int128>(max) * std::clamp<int64_t>(Done, 0, Total) / Total)
                      : static_cast<int32_t>(max);
    labelText_.clear();
    labelLag_ = 0;
    if (NowMs() - lastFlushMs_ >= RepaintIntervalMs)
        Flush();
}

void TProgress::Flush()
{
    lastFlushMs_ = NowMs();
    // The label reads the bar's position, before the last step when the run steps.
    if (labelText_.isEmpty())
        labelText_ = IntToStr(std::max(done_ - labelLag_, 0));
    // After the fifth StepIteration the label reads 4 and the bar 5. Values already shown are not
    // set again.
    if (IterationsLabel->Caption() != labelText_)
        IterationsLabel->SetCaption(labelText_);
    if (ProgressBar1->Position() != done_)
        ProgressBar1->SetPosition(done_);
}

int64_t TProgress::NowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
