// The rich edit: lines streamed in and out as RTF, the selection's character format, and the
// resize requests it sends its parent as the text grows.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/RichEdit.h"
#include "framework/graphics/RichText.h"
#include "framework/rtl/Streams.h"
#include "tests/common/InputEvents.h"
#include <QApplication>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Copies the bytes into a memory stream and lets the edit's lines read them back. The position is
// set to 0 in between, because after the write it stands behind the last byte and the load is to
// start at the first.
void load(TCustomRichEdit *E, const QByteArray &Bytes)
{
    TMemoryStream ms;
    ms.WriteBuffer(Bytes.constData(), Bytes.size());
    ms.SetPosition(0);
    E->Lines()->LoadFromStream(&ms);
}

// Streams the lines out through the same interface that load reads by, so a test can compare bytes
// or parse them again. The bytes are returned by value and so outlive the local stream.
QByteArray save(TCustomRichEdit *E)
{
    TMemoryStream ms;
    E->Lines()->SaveToStream(&ms);
    return ms.Bytes();
}

// Records the resize requests that reach it as WM_NOTIFY.
class TResizeListeningPanel : public TPanel
{
public:
    using TPanel::TPanel;
    // One rectangle per request, in order of arrival: back() is the latest and size() counts them.
    // back() needs at least one entry.
    std::vector<TRect> requests;
    void WndProc(TMessage &Message) override
    {
        if (Message.Msg == WM_NOTIFY) {
            const auto *hdr = reinterpret_cast<const NMHDR *>(Message.LParam);
            // The code is checked before the wider cast. REQRESIZE begins with its NMHDR, so the
            // same pointer serves for both once the code has told which structure was sent.
            if (hdr->code == EN_REQUESTRESIZE)
                requests.push_back(reinterpret_cast<const REQRESIZE *>(hdr)->rc);
        }
        // Recorded or not, the message goes on to TPanel, so listening takes nothing away from the
        // panel's own handling.
        TPanel::WndProc(Message);
    }
};

} // namespace

TEST(RichEdit, LinesStreamRtfInAndOutKeepingTheFormat)
{
    TForm form(nullptr);
    TRichEdit e(&form);
    e.SetParent(&form);
    // In the colour table the lone semicolon is entry 0, the default colour, so \cf1 means the red
    // entry after it. \fs counts half points: \fs28 is 14 points.
    load(&e, "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}"
             "plain {\\b bold} {\\cf1 red} {\\i\\ul iu} {\\f0\\fs28 big} x{\\super 2}y{\\sub 3}\\par second\\par}");
    // The last \par ends "second" and opens no third line.
    EXPECT_EQ(e.Lines()->Count(), 2);
    EXPECT_EQ(e.Lines()->Strings(1), "second");
    EXPECT_EQ(e.Text(), "plain bold red iu big x2y3\r\nsecond");
    EXPECT_FALSE(e.Modified());

    const TRichText runs = RTFToRichText(save(&e));
    // Finds a run by its trimmed text, since a neighbouring space may belong to the run. A missing
    // run is reported without stopping the test, and an empty run comes back so that the later
    // checks still have something to read.
    auto runOf = [&](const QString &text) {
        for (const TRichRun &r : runs)
            if (r.Text.trimmed() == text)
                return r;
        ADD_FAILURE() << text.toStdString();
        return TRichRun();
    };
    EXPECT_EQ(RichTextPlain(runs), "plain bold red iu big x2y3\nsecond");
    EXPECT_EQ(runOf("bold").Style, TFontStyles{fsBold});
    // TColor holds red in its lowest byte, so the RTF's red 255, green 0, blue 0 becomes 0x0000FF.
    EXPECT_EQ(runOf("red").Color, TColor(0x0000FF));
    EXPECT_EQ(runOf("iu").Style, (TFontStyles{fsItalic, fsUnderline}));
    EXPECT_EQ(runOf("big").FontName, "Courier New");
    EXPECT_EQ(runOf("big").FontSize, 14);
    EXPECT_EQ(runOf("2").Vertical, rvSuperscript);
    EXPECT_EQ(runOf("3").Vertical, rvSubscript);

    // The selection's format, as read and as set.
    e.SetSelStart(6);
    // "plain " takes positions 0 to 5, so a start of 6 and a length of 4 cover exactly "bold".
    e.SetSelLength(4);
    EXPECT_EQ(e.SelText(), "bold");
    EXPECT_EQ(e.SelAttributes()->Style(), TFontStyles{fsBold});
    // The new set replaces the old one: bold goes because it isn't in the set, as the saved run
    // confirms further down.
    e.SelAttributes()->SetStyle(TFontStyles{fsItalic});
    e.SelAttributes()->SetColor(clGreen);
    e.SelAttributes()->SetSize(20);
    e.SelAttributes()->SetName("Courier New");
    EXPECT_EQ(e.SelAttributes()->Style(), TFontStyles{fsItalic});
    EXPECT_EQ(e.SelAttributes()->Color(), clGreen);
    EXPECT_EQ(e.SelAttributes()->Size(), 20);
    EXPECT_EQ(e.SelAttributes()->Name(), "Courier New");
    EXPECT_TRUE(e.Modified());
    // Run 0 is the "plain " before the selection. "bold" is a run of its own because its format
    // differs from the text on both sides.
    const TRichRun changed = RTFToRichText(save(&e))[1];
    EXPECT_EQ(changed.Text, "bold");
    EXPECT_EQ(changed.Style, TFontStyles{fsItalic});
    EXPECT_EQ(changed.Color, clGreen);
    EXPECT_EQ(changed.FontSize, 20);
}

TEST(RichEdit, BytesThatAreNoRtfLoadAsPlainText)
{
    TForm form(nullptr);
    TRichEdit e(&form);
    e.SetParent(&form);
    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    for (const Case &c : {Case{"{\\rtf1 not closed", "{\\rtf1 not closed"}, Case{"{\\b}", "{\\b}"},
                          Case{"two\r\nlines \xe9", QString::fromUtf8("two\r\nlines \xc3\xa9")}}) {
        // The text before was bold; plain text is not.
        load(&e, "{\\rtf1 {\\b x}}");
        // Loading replaces what the load before left, its character format included, which is why
        // the first character is selected and asked for its style.
        load(&e, c.bytes);
        EXPECT_EQ(e.Text(), c.text) << c.bytes.toStdString();
        e.SetSelStart(0);
        e.SetSelLength(1);
        EXPECT_EQ(e.SelAttributes()->Style(), TFontStyles{}) << c.bytes.toStdString();
    }
    // Plain text goes out as plain text when asked for.
    e.SetPlainText(true);
    // With PlainText set the markup is taken as ordinary characters on the way in too, so the same
    // bytes come out again.
    load(&e, "{\\rtf1 {\\b kept}}");
    EXPECT_EQ(e.Text(), "{\\rtf1 {\\b kept}}");
    EXPECT_EQ(save(&e), QByteArray("{\\rtf1 {\\b kept}}"));
}

TEST(RichEdit, TypedLinesAskTheParentForRoomAndWrapFollowsTheWidth)
{
    TForm form(nullptr);
    form.SetBounds(50, 50, 400, 300);
    auto *panel = new TResizeListeningPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 400, 300);
    auto *e = new TRichEdit(&form);
    std::vector<TRect> own;
    // The edit's own event is recorded beside the panel's notifications, so that the two counts
    // can be compared.
    e->OnResizeRequest = [&](TObject *, TRect &R) { own.push_back(R); };
    e->SetParent(panel);
    e->SetBounds(10, 10, 120, 30);
    form.Show();
    e->SetFocus();
    QCoreApplication::processEvents();
    QWidget *w = QApplication::focusWidget();
    ASSERT_EQ(w, e->Editor());

    typeText(w, "one");
    // An assertion that ends the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(panel->requests.empty());
    const int oneLine = panel->requests.back().Height();
    EXPECT_GT(oneLine, 0);
    sendKey(w, Qt::Key_Return);
    typeText(w, "two");
    EXPECT_GT(panel->requests.back().Height(), oneLine);
    EXPECT_EQ(own.size(), panel->requests.size());
    EXPECT_GT(panel->requests.back().Width(), 0);
    // The width asked for is that of the text, not of the 120 pixel control: three letters need
    // less than half of it.
    EXPECT_LT(panel->requests.back().Width(), 60);

    // Unwrapped, a long line asks for its own width; wrapped at the control's width it asks
    // for more lines instead.
    e->Clear();
    // Forty letters without a space: wrapping has to break inside the word to stay within 120
    // pixels.
    e->Lines()->SetText(QString(40, QLatin1Char('w')));
    e->SetWordWrap(false);
    const TRect unwrapped = panel->requests.back();
    EXPECT_GT(unwrapped.Width(), 120);
    EXPECT_EQ(unwrapped.Height(), oneLine);
    e->SetWordWrap(true);
    EXPECT_LE(panel->requests.back().Width(), 120);
    EXPECT_GT(panel->requests.back().Height(), oneLine);

    // Nothing is asked while the lines update; once, at the end.
    const size_t before = panel->requests.size();
    e->Lines()->BeginUpdate();
    e->Lines()->Add("a");
    e->Lines()->Add("b");
    EXPECT_EQ(panel->requests.size(), before);
    e->Lines()->EndUpdate();
    // Two added lines make one request, sent by EndUpdate.
    EXPECT_EQ(panel->requests.size(), before + 1);
}
