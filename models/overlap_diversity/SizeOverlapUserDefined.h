#pragma once
// The parameter dialogs of the user-defined size sources: end points of a uniform law on the raw
// scale (UD1) and on the log10 scale (UD5), mean and standard deviation of a normal law on the raw
// scale (UD2) and on the log10 scale (UD6). Each proposes defaults computed from the sizes > 0 of
// the analysed column, on the scale its source reads, and computes them again for another data
// file or another column.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "models/overlap_diversity/SizeOverlapSims.h"

#include <QString>
#include <cstdint>
#include <vector>

// The layout and the rules the four dialogs share; each names its two edits.
class TSizeOverLapParameters : public TForm
{
public:
    TLabel *Label1, *Label2;
    TButton *OkButton, *ResetButton;

    bool FirstTime = true;
    // The data file and the analysed column (main-grid index) the defaults were computed for.
    QString CurrentFile;
    int32_t Current_c = 0;

    // Computes the defaults on the first show, when the main window's FileName is not the file
    // they were computed for (another data file), and when the analysed column changed.
    void FormShow(TObject *Sender);
    void OkButtonClick(TObject *Sender);
    void ResetButtonClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    // Puts the defaults of the analysed column into the edits, on the source's scale: log10 of the
    // sizes for the log sources, whatever the analysis transformation; false, after "Non-Zero Rows
    // Must be > 0", when the column holds no size > 0.
    bool Init();
    // The dialog's test of the edits; it shows the first failure. An edit whose text is no
    // number fails first, named by its label.
    virtual bool Test() = 0;

protected:
    struct TLayout
    {
        const char *Name;
        QString Caption, Label1, Label2, Default1, Default2, UseCaption;
        // The source that reads the edits: "Uniform", "Normal", "Log uniform" or "Log normal".
        TSizeDistribution Distribution;
    };
    TSizeOverLapParameters(TComponent *AOwner, const TLayout &Layout);

    TEdit *edit1_ = nullptr, *edit2_ = nullptr;
    // Both edits read whole; false after the refusal of the first that is no number.
    bool ReadEdits(double &First, double &Second) const;
    // Esc is the dialog's Cancel: marks the close that follows as one.
    void CMDialogKey(TMessage &Message) override;

private:
    TLayout layout_;
    bool closingForInit_ = false;
    // Closed by the use button after its test passed.
    bool accepted_ = false;
    // Closed by Esc: nothing is checked, and the values the dialog opened with stay.
    bool cancelled_ = false;
    // The edits as the dialog opened, after any new defaults.
    QString opened_[2];
    void closeForInit();
    // The end-point dialogs go back to their defaults when closed with edits they refuse, and set
    // the main window's UserDefined when their edits are taken.
    bool endPoints() const;
};

// The end points of a uniform law: raw (UD1) and log10 (UD5).
class TSizeEndPoints : public TSizeOverLapParameters
{
public:
    TEdit *MinimumEdit, *MaximumEdit;
    virtual bool TestUserInput() = 0;
    bool Test() override { return TestUserInput(); }

protected:
    TSizeEndPoints(TComponent *AOwner, const char *Name, const QString &Caption, TSizeDistribution Distribution);
};

// The mean and standard deviation of a normal law: raw (UD2) and log10 (UD6).
class TSizeNormalLaw : public TSizeOverLapParameters
{
public:
    TEdit *MeanEdit, *SDEdit;
    virtual bool TestInput() = 0;
    bool Test() override { return TestInput(); }

protected:
    TSizeNormalLaw(TComponent *AOwner, const char *Name, const QString &Caption, TSizeDistribution Distribution);
};

class TSizeOverLapUD1 : public TSizeEndPoints
{
public:
    explicit TSizeOverLapUD1(TComponent *AOwner);
    bool TestUserInput() override;
};

class TSizeOverLapUD2 : public TSizeNormalLaw
{
public:
    explicit TSizeOverLapUD2(TComponent *AOwner);
    bool TestInput() override;
};

class TSizeOverLapUD5 : public TSizeEndPoints
{
public:
    explicit TSizeOverLapUD5(TComponent *AOwner);
    bool TestUserInput() override;
};

class TSizeOverLapUD6 : public TSizeNormalLaw
{
public:
    explicit TSizeOverLapUD6(TComponent *AOwner);
    bool TestInput() override;
};

// The four dialogs' edits, each read whole, as the size routines take them; the defaults of the
// forms for a dialog that does not exist.
TSizeUserParameters SizeUserParameters();

extern TSizeOverLapUD1 *SizeOverLapUD1;
extern TSizeOverLapUD2 *SizeOverLapUD2;
extern TSizeOverLapUD5 *SizeOverLapUD5;
extern TSizeOverLapUD6 *SizeOverLapUD6;
