// The parameter dialogs of the user-defined Macroecology null models.
#include "models/macroecology/MacroecologyUserDefined.h"
#include "framework/controls/Dialogs.h"
#include "framework/rtl/SysUtils.h"
#include "models/macroecology/MacroecologyOpts.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <cmath>
#include <utility>

// Lets the user set the end points of a uniform cloud or the means and standard deviations of a
// normal one. A shared base form builds four labelled edits and two buttons, decides on showing
// whether the data must fill them again, and decides on closing whether the typed texts stay. The
// two dialogs add the names, the fill from the columns and the range checks. The edits themselves
// are the store of the values: MacroCloudParameters reads them on request, so what a closed dialog
// still holds is what it returns.
TMacroEcologyUD1 *MacroEcologyUD1 = nullptr;
TMacroEcologyUD2 *MacroEcologyUD2 = nullptr;

namespace {

// The run takes what the dialog accepted: a number, read whole.
double Value(const TEdit *Edit) { return StrToFloatDef(Edit->Text(), 0); }

// Hands the condition back so that checks can be chained with &&: the first failure shows its
// message and the rest are not evaluated, which gives one box at a time.
bool Check(bool Passes, const char *Message)
{
    if (!Passes) ShowMessage(QString::fromLatin1(Message));
    return Passes;
}

// The list starts at 0 and grid column 0 holds the row titles, hence + 1: the first item is column
// 1. No selection (-1) gives 0, which ColumnValues does not read.
int32_t XColumn() { return MacroecologyOpts ? MacroecologyOpts->XvariableList->ItemIndex() + 1 : 0; }
int32_t YColumn() { return MacroecologyOpts ? MacroecologyOpts->YvariableList->ItemIndex() + 1 : 0; }

}  // namespace

// RememberedX and RememberedY are bound to fields of the derived dialog, whose initializers run
// only after this constructor. The references are therefore stored here but must not be read or
// written yet.
TMacroEcologyParameters::TMacroEcologyParameters(TComponent *AOwner, const TLayout &Layout, int32_t &RememberedX,
                                                 int32_t &RememberedY)
    : TForm(AOwner), rememberedX_(RememberedX), rememberedY_(RememberedY)
{
    SetName(QLatin1String(Layout.Name));
    SetCaption(Layout.Caption);
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);
    SetBounds(0, 0, 360, 220);
    // Pointers to the label members, so that the loop can create each label and store it in its
    // own field. The rows stand 32 pixels apart, with tops at 14, 46, 78 and 110.
    TLabel **labels[4] = {&Label1, &Label2, &Label3, &Label4};
    for (int i = 0; i < 4; ++i) {
        const int top = 14 + 32 * i;
        auto *l = new TLabel(this);
        l->SetParent(this);
        l->SetCaption(Layout.Labels[i]);
        l->SetBounds(16, top + 3, 130, 17);
        *labels[i] = l;
        auto *e = new TEdit(this);
        e->SetName(QLatin1String(Layout.EditNames[i]));
        e->SetParent(this);
        e->SetText(Layout.Defaults[i]);
        e->SetBounds(160, top, 170, 24);
        l->SetFocusControl(e);
        edits_[i] = e;
    }
    // The use button gets no name, caption or click handler here; each derived constructor
    // supplies its own.
    okButton_ = new TButton(this);
    okButton_->SetParent(this);
    okButton_->SetBounds(16, 148, 170, 27);
    resetButton_ = new TButton(this);
    resetButton_->SetName(QStringLiteral("ResetButton"));
    resetButton_->SetParent(this);
    resetButton_->SetBounds(200, 148, 130, 27);
    resetButton_->OnClick = [this](TObject *Sender) { ResetButtonClick(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
}

// Row 0 holds the column titles, so reading starts at row 1. A cell that does not parse is entered
// as 0 and keeps its row's place. When both columns are valid, X and Y have equal length.
void TMacroEcologyParameters::ColumnValues(std::vector<double> &X, std::vector<double> &Y)
{
    X.clear();
    Y.clear();
    TProStringGrid *main = Tarvix->MainGrid;
    const int32_t cols = main->ColCount();
    const int32_t xc = XColumn(), yc = YColumn();
    for (int32_t r = 1; r < main->RowCount(); ++r) {
        // The title column is never read as data; a cell is read whole, as the run reads it (a
        // text that is no number proposes nothing: the run refuses it).
        if (xc >= 1 && xc < cols) X.push_back(StrToFloatDef(main->Cells(xc, r), 0));
        if (yc >= 1 && yc < cols) Y.push_back(StrToFloatDef(main->Cells(yc, r), 0));
    }
}

// Texts from an earlier showing survive as long as the file and both columns are the same. Each
// test stores the new state before it calls Init, so the next showing does not fill again and
// overwrite what the user typed.
void TMacroEcologyParameters::FormShow(TObject *)
{
    // The same form object is shown again and again, so the outcome of the last closing must be
    // forgotten first.
    accepted_ = false;
    cancelled_ = false;
    if (FirstTime || CurrentFile != Tarvix->FileName) {
        FirstTime = false;
        CurrentFile = Tarvix->FileName;
        if (!Init()) return Close();
    }
    if (XColumn() != rememberedX_) {
        rememberedX_ = XColumn();
        if (!Init()) return Close();
    }
    if (YColumn() != rememberedY_) {
        rememberedY_ = YColumn();
        if (!Init()) return Close();
    }
    // Taken after any refill: the values to go back to are those the user sees on opening, not
    // those from before the fill.
    for (int i = 0; i < 4; ++i) opened_[i] = edits_[i]->Text();
}

// The captions travel with the texts so that a refusal can name its field. Values come back in the
// order of edits_, and the checks of both dialogs index them by that order.
bool TMacroEcologyParameters::ReadEdits(double (&Values)[4]) const
{
    const TLabel *const labels[4] = {Label1, Label2, Label3, Label4};
    std::pair<QString, QString> fields[4];
    for (int i = 0; i < 4; ++i) fields[i] = {labels[i]->Caption(), edits_[i]->Text()};
    return ReadNumberFields(fields, Values);
}

// accepted_ must be set before Close, because FormClose would otherwise run the check a second
// time. When the check fails the dialog stays open with the texts as typed.
void TMacroEcologyParameters::Accept()
{
    if (!Test()) return;
    accepted_ = true;
    Close();
}

// The base class goes first, since its outcome is what the test looks at. The key must be Esc, it
// must have been handled, and the modal result must be cancel; an Esc that does not cancel the
// dialog leaves the flag alone.
void TMacroEcologyParameters::CMDialogKey(TMessage &Message)
{
    TForm::CMDialogKey(Message);
    if (Message.CharCode() == VK_ESCAPE && Message.Result && ModalResult() == mrCancel) cancelled_ = true;
}

// Valid values stay even when the close box is used. Example for the end points: opened with 0 and
// 1 for X, then Minimum X typed as 3; 3 >= 1 fails the check, and 0 comes back.
void TMacroEcologyParameters::FormClose(TObject *, TCloseAction &)
{
    if (accepted_) return;
    // Closed by the close box with values the use button would refuse: the values the dialog
    // opened with stay for the run.
    if (!cancelled_) {
        if (Test()) return;
        ShowMessage(QStringLiteral("Restoring previous values!"));
    }
    // The four edits go back together, because the checks compare edits with each other and a mix
    // of old and new values could fail.
    for (int i = 0; i < 4; ++i) edits_[i]->SetText(opened_[i]);
}

// Takes the values from the data again, not the constructor's default texts. opened_ is untouched,
// so Esc after a reset still brings back the texts from the opening.
void TMacroEcologyParameters::ResetButtonClick(TObject *) { Init(); }

// ---- End points
// ---------------------------------------------------------------------------------

TMacroEcologyUD1::TMacroEcologyUD1(TComponent *AOwner)
    : TMacroEcologyParameters(AOwner,
                              {"MacroEcologyUD1",
                               QStringLiteral("Tarvix Professional:  User-defined end points"),
                               {"MinimumXEdit", "MaximumXEdit", "MinimumYEdit", "MaximumYEdit"},
                               {QStringLiteral("Minimum X:"), QStringLiteral("Maximum X:"),
                                QStringLiteral("Minimum Y:"), QStringLiteral("Maximum Y:")},
                               {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}},
                              Current_c, Current_c2),
      MinimumXEdit(edits_[0]), MaximumXEdit(edits_[1]), MinimumYEdit(edits_[2]), MaximumYEdit(edits_[3]),
      OkButton(okButton_), ResetButton(resetButton_)
{
    // OkButton, ResetButton and the four named edits point to the controls the base created. The
    // edits follow the order of the names handed to it: minimum X, maximum X, minimum Y, maximum
    // Y.
    OkButton->SetName(QStringLiteral("OkButton"));
    OkButton->SetCaption(QStringLiteral("&Use new end points"));
    ResetButton->SetCaption(QStringLiteral("Reset &Defaults"));
    OkButton->OnClick = [this](TObject *Sender) { OkButtonClick(Sender); };
}

bool TMacroEcologyUD1::Init()
{
    std::vector<double> x, y;
    ColumnValues(x, y);
    const auto fill = [](const std::vector<double> &v, TEdit *MinEdit, TEdit *MaxEdit) {
        // Without a usable column there is no minimum or maximum to take, and the edits keep their
        // texts.
        if (v.empty()) return;
        double lo = 0, hi = 0;
        MinReal(static_cast<int32_t>(v.size()), v, lo);
        MaxReal(static_cast<int32_t>(v.size()), v, hi);
        MinEdit->SetText(FloatToStr75Full(lo));
        MaxEdit->SetText(FloatToStr75Full(hi));
    };
    fill(x, MinimumXEdit, MaximumXEdit);
    fill(y, MinimumYEdit, MaximumYEdit);
    return true;
}

bool TMacroEcologyUD1::TestUserInput()
{
    double v[4] = {};
    if (!ReadEdits(v)) return false;
    const double minX = v[0], maxX = v[1], minY = v[2], maxY = v[3];
    // The single limits come before the comparisons. With 0, 1, 5, 5 the first five checks pass
    // and the last one refuses, since equal end points leave no interval.
    return Check(minX >= 0, "Minimum X must be >= 0.") && Check(minY >= 0, "Minimum Y must be >= 0.") &&
           Check(maxX > 0, "Maximum X must be > 0 ") && Check(maxY > 0, "Maximum Y must be > 0 ") &&
           Check(!(minX >= maxX), "Maximum X must be > Minimum X") &&
           Check(!(maxY <= minY), "Maximum Y must be > Minimum Y");
}

void TMacroEcologyUD1::OkButtonClick(TObject *)
{
    if (Tarvix) Tarvix->UserDefined = true;
    Accept();
}

// ---- Normal law
// ---------------------------------------------------------------------------------

TMacroEcologyUD2::TMacroEcologyUD2(TComponent *AOwner)
    : TMacroEcologyParameters(AOwner,
                              {"MacroEcologyUD2",
                               QStringLiteral("Tarvix Professional: User-defined normal destribution"),
                               {"MeanXEdit", "SDXEdit", "MeanYEdit", "SDYEdit"},
                               {QStringLiteral("Mean X:"), QStringLiteral("Std. Deviation X:"),
                                QStringLiteral("Mean Y:"), QStringLiteral("Std. Deviation Y:")},
                               {QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1")}},
                              current_x, current_y),
      MeanXEdit(edits_[0]), SDXEdit(edits_[1]), MeanYEdit(edits_[2]), SDYEdit(edits_[3]), OKButton(okButton_),
      ResetButton(resetButton_)
{
    OKButton->SetName(QStringLiteral("OKButton"));
    OKButton->SetCaption(QStringLiteral("&Use new weights"));
    ResetButton->SetCaption(QStringLiteral("reset &Defaults"));
    OKButton->OnClick = [this](TObject *Sender) { OKButtonClick(Sender); };
    // Called directly, after the base and the fields' own initializers are done, so the values it
    // stores are not overwritten by them.
    FormCreate(this);
}

void TMacroEcologyUD2::FormCreate(TObject *)
{
    // The file and the columns are recorded as known below, so this flag is what makes the first
    // showing call Init.
    FirstTime = true;
    if (Tarvix) CurrentFile = Tarvix->FileName;
    current_x = XColumn();
    current_y = YColumn();
}

bool TMacroEcologyUD2::Init()
{
    std::vector<double> x, y;
    ColumnValues(x, y);
    const auto fill = [](const std::vector<double> &v, TEdit *MeanEdit, TEdit *SDEdit) {
        if (v.empty()) return;
        double mean = 0, variance = 0;
        MeanVariance(static_cast<int32_t>(v.size()), v, mean, variance);
        MeanEdit->SetText(FloatToStr75Full(mean));
        // The dialog works with standard deviations while MeanVariance gives a variance: a
        // variance of 4 is proposed as 2.
        SDEdit->SetText(FloatToStr75Full(std::sqrt(variance)));
    };
    fill(x, MeanXEdit, SDXEdit);
    fill(y, MeanYEdit, SDYEdit);
    return true;
}

bool TMacroEcologyUD2::TestInput()
{
    double v[4] = {};
    // ReadEdits must come first, as it fills v for the checks after it. A mean may be 0 but a
    // deviation may not: with both at 0 a normal law yields nothing but 0, and NormalCloud draws
    // such values again.
    return ReadEdits(v) && Check(v[0] >= 0, "Mean X must be >= 0 ") &&
           Check(v[1] > 0, "Standard deviation X must be > 0 ") && Check(v[2] >= 0, "Mean Y must be >= 0 ") &&
           Check(v[3] > 0, "Standard deviation Y must be > 0 ");
}

void TMacroEcologyUD2::OKButtonClick(TObject *) { Accept(); }

// A dialog that does not exist leaves the struct's defaults, 0 to 1 and mean 5 with deviation 1,
// which equal the dialogs' initial texts. In an existing dialog a text that is no number gives 0
// instead. No range is checked here.
TMacroCloudParameters MacroCloudParameters()
{
    TMacroCloudParameters p;
    if (MacroEcologyUD1) {
        p.MinimumX = Value(MacroEcologyUD1->MinimumXEdit);
        p.MaximumX = Value(MacroEcologyUD1->MaximumXEdit);
        p.MinimumY = Value(MacroEcologyUD1->MinimumYEdit);
        p.MaximumY = Value(MacroEcologyUD1->MaximumYEdit);
    }
    if (MacroEcologyUD2) {
        p.MeanX = Value(MacroEcologyUD2->MeanXEdit);
        p.SDX = Value(MacroEcologyUD2->SDXEdit);
        p.MeanY = Value(MacroEcologyUD2->MeanYEdit);
        p.SDY = Value(MacroEcologyUD2->SDYEdit);
    }
    return p;
}
