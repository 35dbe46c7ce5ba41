// Balloon tooltips of the grid's cells: setting the tooltip window up and taking it away, and the
// application-wide switch to HTML hints.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Layered.h"
#include "framework/controls/ToolTips.h"
#include <algorithm>
#include <array>

void TProStringGrid::BalloonInit()
{
    if (FBalloonSettings->FInit)
        return;
    FBalloonSettings->FInit = true;
    CreateBalloonWindow();
    // The text comes from the grid's answer to the tooltip's text request.
    AddBalloonTool(3, QStringLiteral("ProGrid"), QStringLiteral("ToolTipText"));
    if (!FHToolTip)
        return;
    const int delays[][2] = {{FBalloonSettings->InitialDelay(), TTDT_INITIAL},
                             {FBalloonSettings->ReshowDelay(), TTDT_RESHOW},
                             {FBalloonSettings->AutoHideDelay(), TTDT_AUTOPOP}};
    for (const auto &d : delays)
        if (d[0] != -1)
            SendMessage(FHToolTip, TTM_SETDELAYTIME, WPARAM(d[1]), LPARAM(d[0] & 0xFFFF));
    if (FBalloonSettings->Transparency() != 0)
        MakeWindowTranslucent(FHToolTip, 0, uint8_t(255 - FBalloonSettings->Transparency()), TRect(0, 0, 100, 100));
}

void TProStringGrid::BalloonDone()
{
    // The window goes whenever there is one: a balloon switched off and on again must not leave
    // a second tooltip window beside the first.
    if (FHToolTip)
        DestroyBalloonWindow();
    FBalloonSettings->FInit = false;
}

void TProStringGrid::BalloonEnableChanged(TObject *)
{
    if (IsLoading())
        return;
    if (FBalloonSettings->Enable())
        BalloonInit();
    else
        BalloonDone();
}

void TProStringGrid::CreateBalloonWindow()
{
    auto *tip = new TToolTipWindow(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, HandleAllocated() ? Handle() : 0);
    FHToolTip = tip->Handle();
    tip->SetTopMost(true);
}

void TProStringGrid::DestroyBalloonWindow()
{
    delete FindToolTip(FHToolTip);
    FHToolTip = 0;
}

void TProStringGrid::AddBalloonTool(int Icon, const QString &, const QString &Title)
{
    if (!FHToolTip || !HandleAllocated())
        return;
    const TRect client = ClientRect();
    if (client.Right <= client.Left && client.Bottom <= client.Top)
        return;
    TOOLINFOW ti;
    ti.cbSize = 48;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = Handle();
    ti.uId = uintptr_t(Handle());
    ti.rect = client;
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessage(FHToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));

    if (Icon < 0 || Icon > 3)
        Icon = 0;
    // A title longer than the buffer is cut; the last character stays the terminator.
    std::array<char16_t, 256> buffer{};
    const int n = std::min<int>(int(Title.size()), int(buffer.size()) - 1);
    std::copy_n(reinterpret_cast<const char16_t *>(Title.utf16()), n, buffer.begin());
    SendMessage(FHToolTip, TTM_SETTITLEW, WPARAM(Icon), reinterpret_cast<LPARAM>(buffer.data()));
}

void TProStringGrid::MakeWindowTranslucent(HWND Wnd, TColorRef ColorKey, uint8_t Alpha, const TRect &)
{
    SetLayeredWindowAttributes(Wnd, ColorKey, Alpha, LWA_ALPHA);
}

void TProStringGrid::SetUseHTMLHints(bool v)
{
    FUseHTMLHints = v;
    if (!Application)
        return;
    if (v)
        Application->HintWindowClass = [](TComponent *AOwner) -> THintWindow * { return new THTMLHintWindow(AOwner); };
    else
        Application->HintWindowClass = [](TComponent *AOwner) -> THintWindow * { return new THintWindow(AOwner); };
}
