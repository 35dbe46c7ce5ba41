#pragma once
// Placing an edit control's caption label around it.
#include "editors/LabelPosition.h"
#include "framework/rtl/Types.h"

// The top-left corner of a label of size LabelW x LabelH whose caption is TextW wide, placed at
// Position around a control with bounds Control, Margin pixels away.
TPoint LabelPlace(TLabelPosition Position, const TRect &Control, int LabelW, int LabelH, int TextW, int Margin);
