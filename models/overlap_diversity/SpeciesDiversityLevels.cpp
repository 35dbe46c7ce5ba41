/*
 * Holds the list of levels a run takes and decides which text in it may be accepted. Showing the
 * dialog stores the memo's text, and Cancel puts that copy back. OK first asks LevelsRefusal,
 * which can keep the dialog open, and then TestUserDefined, whose warning does not stop the close.
 * LevelsRefusal stands outside the class so that it can also check the memo when a run starts,
 * because the window's close box passes through neither button's handler.
 */
#include "models/overlap_diversity/SpeciesDiversityLevels.h"
#include "framework/controls/Accessibility.h"
#include "framework/controls/Dialogs.h"
#include "framework/rtl/SysUtils.h"
#include "models/overlap_diversity/SpeciesDiversitySims.h"
#include "workspace/TarvixHelpers.h"

TAbundanceLevelsOpts *AbundanceLevelsOpts = nullptr;

TAbundanceLevelsOpts::TAbundanceLevelsOpts(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("AbundanceLevelsOpts"));
    SetCaption(QStringLiteral("Tarvix Professional: Abundance Levels"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 260, 320);

    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetParent(this);
    Memo1->SetBounds(12, 12, 140, 260);
    Memo1->SetScrollBars(ssVertical);
    Memo1->SetWordWrap(false);
    Memo1->Lines()->Add(QStringLiteral("10"));
    Memo1->Lines()->Add(QStringLiteral("20"));
    // The dialog has no label for its one box.
    SetAccessibleName(Memo1, QStringLiteral("Levels, one per line"));

    OKButton = new TButton(this);
    OKButton->SetName(QStringLiteral("OKButton"));
    OKButton->SetParent(this);
    OKButton->SetCaption(QStringLiteral("&OK"));
    OKButton->SetBounds(164, 12, 80, 28);
    OKButton->OnClick = [this](TObject *Sender) { OKButtonClick(Sender); };
    CancelButton = new TButton(this);
    CancelButton->SetName(QStringLiteral("CancelButton"));
    CancelButton->SetParent(this);
    CancelButton->SetCaption(QStringLiteral("&Cancel"));
    CancelButton->SetBounds(164, 48, 80, 28);
    // Esc acts as this button, so it also puts the stored text back.
    CancelButton->SetCancel(true);
    CancelButton->OnClick = [this](TObject *Sender) { CancelButtonClick(Sender); };

    OnShow = [this](TObject *Sender) { FormShow(Sender); };
}

void TAbundanceLevelsOpts::FormShow(TObject *) { SavedText = Memo1->Text(); }

bool TAbundanceLevelsOpts::TestUserDefined()
{
    TStrings *lines = Memo1->Lines();
    // Stops at the first level that fails, so one OK gives at most one warning, however many lines
    // are wrong.
    for (int j = 0; j < lines->Count(); ++j)
        if (DiversityInt(lines->Get(j)) <= 0) {
            ShowMessage(QStringLiteral("Abundance levels must be > 0 \r\nerror line: ") + IntToStr(j + 1));
            return false;
        }
    return true;
}

QString LevelsRefusal(const TStrings &Lines)
{
    // Only the text is judged here: "0" and "-3" are whole numbers and pass, and are left to
    // TestUserDefined.
    for (int j = 0; j < Lines.Count(); ++j) {
        int32_t level = 0;
        const QString refusal = ReadCountText(QStringLiteral("Level on line %1").arg(j + 1), Lines.Get(j), level);
        if (!refusal.isEmpty()) return refusal;
    }
    return QString();
}

void TAbundanceLevelsOpts::OKButtonClick(TObject *)
{
    // A line that is no whole number ("2,5") is refused and the dialog stays; a level below 1 is
    // only warned of, as the run takes it as 1.
    if (const QString refusal = LevelsRefusal(*Memo1->Lines()); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    TestUserDefined();
    Close();
}

void TAbundanceLevelsOpts::CancelButtonClick(TObject *)
{
    Memo1->SetText(SavedText);
    Close();
}
