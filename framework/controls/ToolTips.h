#pragma once
// The tooltip window of the common controls, balloon-shaped: it watches the tool windows it is
// given, and when the pointer rests on one it asks the tool's window for the text
// (WM_NOTIFY with TTN_GETDISPINFOW) and shows it with a title, an icon, the tool's colours and a
// width limit. Driven by the TTM_ messages below; its delays are window timers (WM_TIMER).
#include "framework/controls/Controls.h"
#include "framework/controls/Messages.h"
#include <QString>
#include <vector>

constexpr uint32_t TTS_ALWAYSTIP = 0x01;
constexpr uint32_t TTS_NOPREFIX = 0x02;
constexpr uint32_t TTS_BALLOON = 0x40;

constexpr uint32_t TTF_IDISHWND = 0x01;
constexpr uint32_t TTF_SUBCLASS = 0x10;

constexpr int TTDT_AUTOMATIC = 0;
constexpr int TTDT_RESHOW = 1;
constexpr int TTDT_AUTOPOP = 2;
constexpr int TTDT_INITIAL = 3;

// WParam and LParam as on the platform: TTM_SETDELAYTIME (TTDT_ kind, milliseconds),
// TTM_SETTIPBKCOLOR / TTM_SETTIPTEXTCOLOR (colour), TTM_SETMAXTIPWIDTH (-, width; answers the old
// one), TTM_SETTITLEW (icon 0-3, const char16_t * title), TTM_ADDTOOLW (-, TOOLINFOW *),
// TTM_POP (hides the tip).
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_SETTITLEW = WM_USER + 33;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;

// The text of a tool that asks its window each time (TTN_GETDISPINFOW).
inline const char16_t *const LPSTR_TEXTCALLBACKW = reinterpret_cast<const char16_t *>(intptr_t(-1));

struct TOOLINFOW
{
    uint32_t cbSize = 48;
    uint32_t uFlags = 0;
    HWND hwnd = 0;
    uintptr_t uId = 0;
    TRect rect;
    uintptr_t hinst = 0;
    const char16_t *lpszText = nullptr;
};

// The window behind a tooltip handle. Created hidden; AOwnerWindow receives its notifications.
class TToolTipWindow : public TCustomControl
{
public:
    // Timer ids of the three delays.
    enum : UINT { InitialTimer = 1, AutoPopTimer = 2 };

    TToolTipWindow(TComponent *AOwner, uint32_t Style, HWND AOwnerWindow);
    ~TToolTipWindow() override;

    uint32_t Style() const { return FStyle; }
    HWND OwnerWindow() const { return FOwnerWindow; }
    int ToolCount() const { return int(FTools.size()); }
    const TOOLINFOW &Tool(int Index) const { return FTools[size_t(Index)].Info; }
    // The delay in milliseconds of a TTDT_ kind (the system's when never set).
    int DelayTime(int Kind) const;
    int MaxTipWidth() const { return FMaxTipWidth; }
    // -1 leaves the system's colour.
    int32_t TipTextColor() const { return FTextColor; }
    int32_t TipBkColor() const { return FBkColor; }
    const QString &Title() const { return FTitle; }
    int Icon() const { return FIcon; }
    const QString &TipText() const { return FText; }
    bool Showing() const { return FShowing; }
    bool TopMost() const { return FTopMost; }
    void SetTopMost(bool v);
    // The tip for the pointer at ScreenPos over the tool of Tool(Index): asks the tool's window for
    // the text and shows it; an empty text shows nothing. False when nothing shows.
    bool ShowTip(int Index, const TPoint &ScreenPos);
    void Pop();

protected:
    void Dispatch(TMessage &Message) override;
    void Paint() override;

private:
    struct TTool
    {
        TOOLINFOW Info;
        QString Text;
        QWidget *Watched = nullptr;
    };
    class TFilter;
    void ToolEvent(QWidget *Widget, QEvent *Event);
    TRect Layout(TRect *TitleRect, TRect *TextRect, TRect *IconRect) const;

    uint32_t FStyle;
    HWND FOwnerWindow;
    std::vector<TTool> FTools;
    int FDelays[4] = {-1, -1, -1, -1};
    int FMaxTipWidth = -1;
    int32_t FTextColor = -1, FBkColor = -1;
    QString FTitle, FText;
    int FIcon = 0;
    bool FShowing = false;
    bool FTopMost = false;
    // The tool the pointer rests on and where; -1 for none.
    int FHotTool = -1;
    TPoint FHotPos;
    // A tip was popped while the pointer stayed: the next one comes after the reshow delay.
    bool FReshow = false;
    // The last tip went after its auto-pop delay with the pointer still on its tool.
    bool FTimedOut = false;
    TFilter *FFilter = nullptr;
};

// The tooltip window behind a handle, or nil.
TToolTipWindow *FindToolTip(HWND Handle);
