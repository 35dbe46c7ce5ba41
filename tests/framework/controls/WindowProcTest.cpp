// A control whose window procedure is replaced: typed keys, Perform and posted messages all go
// through the replacement, which hands on what it leaves alone; the control's own comes back.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "tests/common/InputEvents.h"
#include <QApplication>
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

TEST(WindowProcTest, AReplacedProcedureSeesEveryMessageAndHandsOnTheRest)
{
    TForm form(nullptr);
    form.SetBounds(20, 20, 300, 200);
    auto *edit = new TEdit(&form);
    edit->SetParent(&form);
    form.Show();
    edit->SetFocus();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    const TControl::TWndMethod own = edit->WindowProc();
    std::vector<UINT> seen;
    edit->SetWindowProc([&](TMessage &Message) {
        seen.push_back(Message.Msg);
        // Swallowed here: the edit never sees it.
        if (Message.Msg == WM_GETDLGCODE) {
            Message.Result = 0x42;
            return;
        }
        own(Message);
    });
    EXPECT_EQ(edit->Perform(WM_GETDLGCODE), 0x42);
    typeText(edit->Widget(), "ab");
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_KEYDOWN)), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_CHAR)), seen.end());
    seen.clear();
    PostMessage(edit->Handle(), WM_CHAR, 'c', 0);
    QCoreApplication::processEvents();
    // The posted character first, then whatever the event loop brought (a paint).
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), UINT(WM_CHAR));
    EXPECT_EQ(edit->Text(), "abc");

    // The saved procedure back in place: the edit answers for itself.
    edit->SetWindowProc(own);
    seen.clear();
    EXPECT_EQ(edit->Perform(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL);
    edit->SetWindowProc(nullptr);
    typeText(edit->Widget(), "d");
    EXPECT_EQ(edit->Text(), "abcd");
    EXPECT_TRUE(seen.empty());
}
