#pragma once
// Placing an edit control's caption label around it, and the label an edit control owns.
#include "editors/LabelPosition.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <memory>

class TComponent;
class TFont;
class TLabel;
class TWinControl;

// The top-left corner of a label of size LabelW x LabelH whose caption is TextW wide, placed at
// Position around a control with bounds Control, Margin pixels away.
TPoint LabelPlace(TLabelPosition Position, const TRect &Control, int LabelW, int LabelH, int TextW, int Margin);

// An edit control's caption label: made on the first caption, owned by the control, kept on the
// control's parent and placed around it. The control keeps one and forwards its label
// properties to it; the control's own rules (which font, what happens on focus) stay with it.
class TEditLabel
{
public:
    TEditLabel();
    ~TEditLabel();
    TEditLabel(const TEditLabel &) = delete;
    TEditLabel &operator=(const TEditLabel &) = delete;

    TLabel *Label() const { return FLabel; }
    // Empty without a label.
    QString Caption() const;
    // Makes the label for Control on its parent when there is none; true when it was made now.
    bool Make(TWinControl *Control);
    // Frees the label (off its parent first).
    void Free();
    // The label is going away.
    void Forget(const TComponent *AComponent);
    // The label moves with its control to another parent.
    void SetParent(TWinControl *AParent);
    // Follows the control's Enabled unless AlwaysEnabled.
    void FollowEnabled(bool Enabled);
    void SetBold(bool v);
    // Places the label around Bounds at Position; Text is the caption as it is measured.
    void Place(const TRect &Bounds, bool Visible, const QString &Text);

    // The font the label takes unless it follows its control's font.
    std::unique_ptr<TFont> Font;
    TLabelPosition Position = lpLeftTop;
    int Margin = 4;
    bool Transparent = false;
    bool AlwaysEnabled = false;
    // The caption turns bold while the control has the focus.
    bool FocusBold = false;

private:
    TLabel *FLabel = nullptr;
};
