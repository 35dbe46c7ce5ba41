#pragma once
// What an edit says to its parent, and the balloon an edit shows on EM_SHOWBALLOONTIP: an icon,
// a bold title and a text under the edit. The balloon goes when the edit is typed in, loses the
// focus, hides, on EM_HIDEBALLOONTIP, when clicked or after ten seconds. One balloon shows at a time.
#include "framework/controls/Messages.h"
#include <QString>
#include <cstdint>

class QWidget;
class TWinControl;

// EM_SHOWBALLOONTIP takes an EDITBALLOONTIP in LParam (cbStruct 16, as the 32-bit record
// measures) and answers 1 when the balloon shows; EM_HIDEBALLOONTIP takes it away.
constexpr UINT EM_SHOWBALLOONTIP = 0x1503;
constexpr UINT EM_HIDEBALLOONTIP = 0x1504;
constexpr int TTI_NONE = 0;
constexpr int TTI_INFO = 1;
constexpr int TTI_WARNING = 2;
constexpr int TTI_ERROR = 3;
struct EDITBALLOONTIP
{
    uint32_t cbStruct = 16;
    const char16_t *pszTitle = nullptr;
    const char16_t *pszText = nullptr;
    int ttiIcon = TTI_NONE;
};

// An edit tells its parent that its text changed: WM_COMMAND with EN_CHANGE in the high word of
// WParam and the edit's Handle in LParam, dispatched at once.
void NotifyParentOfChange(TWinControl *Edit);

// Handles EM_SHOWBALLOONTIP and EM_HIDEBALLOONTIP sent to Edit; false for any other message.
bool EditBalloonMessage(TWinControl *Edit, TMessage &Message);

struct TEditBalloonInfo
{
    HWND Edit = 0;  // 0: no balloon shows
    QString Title;
    QString Text;
    int Icon = TTI_NONE;
};
TEditBalloonInfo ShownEditBalloon();
// The balloon's window while it shows, else nil.
QWidget *EditBalloonWindow();
