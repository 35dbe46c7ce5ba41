/*
 * Tests both ends of a drag: the data object that translates between clipboard formats and MIME
 * types, the source loop behind DoDragDrop, and the registration that turns a widget's Qt drag
 * events into IDropTarget calls. Recording sources and targets note what they are asked and give
 * preset answers, which the tests compare with the expected sequence. No real mouse drag takes
 * place: a TDragScript supplies the outcome of each DoDragDrop while it exists, and the target
 * tests send Qt events to the widget themselves.
 */
#include "framework/controls/Controls.h"
#include "framework/os/DragDrop.h"
#include "tests/common/TestSupport.h"
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstring>
#include <optional>
#include <utility>
#include <gtest/gtest.h>

namespace {

// Registering a name again gives the number it already has, so these helpers can be called
// wherever the format is needed.
TClipboardFormat rtfFormat() { return RegisterClipboardFormat("Rich Text Format"); }
TClipboardFormat colFormat() { return RegisterClipboardFormat("Grid Column"); }

// Copies the value in the machine's byte order; the "01000000" expected in the drop log is 1 with
// its low byte first.
QByteArray int32Bytes(int32_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }

struct RecordingSource : IDropSource
{
    HRESULT QueryContinueDrag(bool EscapePressed, uint32_t KeyState) override
    {
        escapes.push_back(EscapePressed);
        keys = KeyState;
        // A non-zero answer overrides everything. Otherwise Esc cancels, and a query without Esc
        // counts as the button being released and so as a drop.
        return answer ? answer : EscapePressed ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(uint32_t Effect) override
    {
        feedback.push_back(Effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    // Zero means no override, so QueryContinueDrag() decides by Esc.
    HRESULT answer = 0;
    std::vector<bool> escapes;
    std::vector<uint32_t> feedback;
    // Starts at a value no test expects, so a source that was never asked cannot pass for one that
    // saw the right keys.
    uint32_t keys = 0xFFFF;
};

// Writes each call to log as a line of text, so a test can check order and arguments in one
// comparison, and replies with take.
struct RecordingTarget : IDropTarget
{
    HRESULT DragEnter(IDataObject *Obj, uint32_t KeyState, TPoint Pt, uint32_t &Effect) override
    {
        auto *DataObj = dynamic_cast<TDataObject *>(Obj);
        log << QString("enter %1 %2 %3,%4 %5").arg(DataObj->Text()).arg(KeyState).arg(Pt.X).arg(Pt.Y).arg(Effect);
        // Effect carries the effects on offer when the call comes in and the target's choice when
        // it returns, so it is logged before it is overwritten.
        Effect = take;
        return S_OK;
    }
    HRESULT DragOver(uint32_t KeyState, TPoint Pt, uint32_t &Effect) override
    {
        log << QString("over %1 %2,%3 %4").arg(KeyState).arg(Pt.X).arg(Pt.Y).arg(Effect);
        Effect = take;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        log << "leave";
        return S_OK;
    }
    HRESULT Drop(IDataObject *Obj, uint32_t KeyState, TPoint Pt, uint32_t &Effect) override
    {
        auto *DataObj = dynamic_cast<TDataObject *>(Obj);
        log << QString("drop %1 %2").arg(DataObj->Files().join(';')).arg(QString::fromLatin1(DataObj->GetData(colFormat()).toHex()));
        Effect = take;
        return S_OK;
    }
    // Can be changed between events to make the target accept, refuse or ask for something not on
    // offer.
    uint32_t take = DROPEFFECT_COPY;
    QStringList log;
};

} // namespace

TEST(DataObject, FormatsMapToMimeTypesBothWays)
{
    TDataObject d;
    EXPECT_TRUE(d.Formats().empty());
    d.SetText(QString::fromUtf8("caf\u00e9"));
    d.SetData(rtfFormat(), "{\\rtf1 x}");
    d.SetData(colFormat(), int32Bytes(3));
    // SetText() offers both text forms, Unicode first; the other formats follow in the order they
    // were set.
    EXPECT_EQ(d.Formats(), (std::vector<TClipboardFormat>{CF_UNICODETEXT, CF_TEXT, rtfFormat(), colFormat()}));
    // The ANSI form has one byte for the accented letter (E9). The Unicode form has two bytes per
    // character, low byte first, so four letters give 8 bytes.
    EXPECT_EQ(d.GetData(CF_TEXT), QByteArray("caf\xE9"));
    EXPECT_EQ(d.GetData(CF_UNICODETEXT), QByteArray("c\0a\0f\0\xE9\0", 8));
    EXPECT_EQ(d.GetData(colFormat()), int32Bytes(3));
    EXPECT_TRUE(d.GetData(CF_HDROP).isEmpty());
    // Raw bytes are refused both for the file list and for a number that was never registered as a
    // format.
    EXPECT_THROW(d.SetData(CF_HDROP, "x"), EClipboardException);
    EXPECT_THROW(d.SetData(0x7777, "x"), EClipboardException);
    // In Windows-1252 the byte 80 is the euro sign, so this shows which code page the ANSI text is
    // read with.
    d.SetData(CF_TEXT, "\x80 5");
    EXPECT_EQ(d.Text(), QString::fromUtf8("\u20ac 5"));
    // Unicode text is little-endian units with no byte-order mark: a leading U+FEFF or U+FFFE is text.
    for (char16_t first : {char16_t(0xFEFF), char16_t(0xFFFE)}) {
        const QString t = QChar(first) + QStringLiteral("ab");
        d.SetData(CF_UNICODETEXT, QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2));
        EXPECT_EQ(d.Text(), t) << int(first);
        // The text has three UTF-16 units, so its first 6 bytes are compared and anything that
        // follows them is left out.
        EXPECT_EQ(d.GetData(CF_UNICODETEXT).left(6), QByteArray(reinterpret_cast<const char *>(t.utf16()), 6));
    }

    // Another program's data: a web link, a local file and a type no format stands for.
    QMimeData foreign;
    foreign.setUrls({QUrl("https://example.org/a"), QUrl::fromLocalFile("/tmp/m.csv")});
    foreign.setData("image/png", "png");
    TDataObject in(&foreign);
    // The link accounts for the text formats and the locator, the local file for CF_HDROP. The
    // picture type maps to no format and is left out of the list.
    EXPECT_EQ(in.Formats(), (std::vector<TClipboardFormat>{CF_UNICODETEXT, CF_TEXT, CF_HDROP,
                                                            RegisterClipboardFormat("UniformResourceLocator")}));
    EXPECT_EQ(in.Files(), QStringList{"/tmp/m.csv"});
    EXPECT_EQ(in.Text(), "https://example.org/a");  // the link reads as text, the file does not

    QMimeData filesOnly;
    filesOnly.setUrls({QUrl::fromLocalFile("/tmp/m.csv")});
    TDataObject files(&filesOnly);
    EXPECT_EQ(files.Formats(), std::vector<TClipboardFormat>{CF_HDROP});
    EXPECT_TRUE(files.GetData(CF_TEXT).isEmpty());
}

TEST(DragSource, ScriptRecordsTheDataAndEndsWithThePresetEffect)
{
    TDataObject d;
    d.SetText("a\tb");
    d.SetData(colFormat(), int32Bytes(2));
    RecordingSource src;
    // DoDragDrop has to overwrite this value; 99 is no result the test expects, so an untouched
    // variable would show.
    uint32_t effect = 99;
    {
        // Without a script the offscreen platform cancels at once instead of waiting.
        EXPECT_EQ(DoDragDrop(d, &src, DROPEFFECT_COPY, effect), DRAGDROP_S_CANCEL);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        // The source's GiveFeedback() is not called when the drag is cancelled at once.
        EXPECT_TRUE(src.feedback.empty());
    }
    // The script is not passed to DoDragDrop; the calls below follow it merely because it exists.
    TDragScript script;
    script.SetKeyState(MK_LBUTTON | MK_CONTROL);
    // Five steps for the six drags below, so the last drag finds the script used up and is
    // cancelled.
    script.DropNext(DROPEFFECT_MOVE).CancelNext().DropNext(DROPEFFECT_MOVE).DropNext(DROPEFFECT_NONE).DropNext(DROPEFFECT_COPY);

    // One drag: ok holds the effects the source allows, the rest what DoDragDrop and the source
    // should then report.
    struct Case
    {
        uint32_t ok;
        HRESULT result;
        uint32_t effect;
        bool escape;
    };
    // A preset effect counts only if the source allows it. Move out of copy and move gives a drop
    // with move; move where only copy is allowed leaves nothing, and the drag ends as cancelled
    // with no effect.
    const Case cases[] = {
        {DROPEFFECT_COPY | DROPEFFECT_MOVE, DRAGDROP_S_DROP, DROPEFFECT_MOVE, false},
        {DROPEFFECT_COPY | DROPEFFECT_MOVE, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, true},  // Esc
        {DROPEFFECT_COPY, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, false},  // move not allowed
        {DROPEFFECT_COPY, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, false},  // target refuses
        {DROPEFFECT_COPY, DRAGDROP_S_DROP, DROPEFFECT_COPY, false},
        {DROPEFFECT_COPY, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, false},  // beyond the script
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        effect = 99;
        EXPECT_EQ(DoDragDrop(d, &src, cases[i].ok, effect), cases[i].result) << i;
        EXPECT_EQ(effect, cases[i].effect) << i;
        EXPECT_EQ(src.escapes.back(), cases[i].escape) << i;
    }
    // There is one entry per drag, holding the effect after masking by what the source allows: the
    // third drag presets move, allows copy only and so reports 0.
    EXPECT_EQ(src.feedback, (std::vector<uint32_t>{DROPEFFECT_MOVE, 0, 0, 0, DROPEFFECT_COPY, 0}));
    EXPECT_EQ(src.keys, uint32_t(MK_CONTROL));  // the button is up when the drag ends

    // Cancelled and refused drags are recorded too, including the one beyond the script.
    ASSERT_EQ(script.Records().size(), std::size(cases));
    // The record still gives the text and the column bytes after the drag has ended.
    const TDragRecord &first = *script.Records().begin();
    EXPECT_EQ(first.Data->Text(), "a\tb");
    EXPECT_EQ(first.Data->GetData(colFormat()), int32Bytes(2));
    EXPECT_EQ(first.OKEffects, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    EXPECT_EQ(first.Effect, DROPEFFECT_MOVE);

    // A source that cancels when asked ends the drag although the target would take it.
    TDragScript inner;
    inner.DropNext(DROPEFFECT_COPY);
    src.answer = DRAGDROP_S_CANCEL;
    EXPECT_EQ(DoDragDrop(d, &src, DROPEFFECT_COPY, effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(inner.Records().size(), 1u);
    EXPECT_EQ(script.Records().size(), std::size(cases));
}

namespace {

// Another program's data object: formats handed out in the order given, each as its bytes, or
// refused (an empty optional) although it is on offer.
struct ForeignData : IDataObject
{
    // The order matters, since the formats are enumerated in it. An entry with no bytes is still
    // enumerated but GetData() refuses it.
    std::vector<std::pair<TClipboardFormat, std::optional<QByteArray>>> offers;
    HRESULT GetData(const FORMATETC &Format, STGMEDIUM &Medium) override
    {
        // Cleared first, so a refused request hands back an empty medium and not what the caller
        // had in it.
        Medium = STGMEDIUM();
        for (const auto &[format, bytes] : offers)
            if (format == Format.cfFormat && bytes) {
                Medium.tymed = TYMED_HGLOBAL;
                // The block is requested at exactly the size of the bytes with no terminator
                // added, which the cases of text filling its block depend on. Under the OLE rules
                // the receiver frees it.
                Medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, size_t(bytes->size()));
                std::memcpy(GlobalLock(Medium.hGlobal), bytes->constData(), size_t(bytes->size()));
                GlobalUnlock(Medium.hGlobal);
                return S_OK;
            }
        // Reached both for a format that is not offered and for one that is offered without bytes.
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(const FORMATETC &, STGMEDIUM &) override { return E_NOTIMPL; }
    // Agrees to every format, even those GetData() refuses, so the answer here promises nothing
    // about the data.
    HRESULT QueryGetData(const FORMATETC &) override { return S_OK; }
    HRESULT GetCanonicalFormatEtc(const FORMATETC &, FORMATETC &) override { return E_NOTIMPL; }
    HRESULT SetData(const FORMATETC &, STGMEDIUM &, bool) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(uint32_t, std::shared_ptr<IEnumFORMATETC> &Enum) override
    {
        std::vector<FORMATETC> items;
        for (const auto &offer : offers) {
            FORMATETC f;
            f.cfFormat = offer.first;
            items.push_back(f);
        }
        // Refused offers are listed as well; a receiver finds out only when it asks for the bytes.
        Enum = std::make_shared<TFormatEtcEnumerator>(items);
        return S_OK;
    }
    HRESULT DAdvise(const FORMATETC &, uint32_t, void *, uint32_t &) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(uint32_t) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(void *&) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// Gives the UTF-16 units without a terminator; a case that needs one appends it.
QByteArray utf16Bytes(const QString &T) { return QByteArray(reinterpret_cast<const char *>(T.utf16()), T.size() * 2); }

} // namespace

// A drag of another program's data object carries its text and the formats the grid knows. Text
// on offer travels even when it is not handed out, as empty text, but takes nothing away from what
// the other text form gave.
TEST(DragSource, AnotherProgramsDataTravelsAsItGaveIt)
{
    using Offers = std::vector<std::pair<TClipboardFormat, std::optional<QByteArray>>>;
    // Starts with the unit that a byte-swapped byte-order mark would show, which has to arrive as
    // part of the text.
    const QString odd = QChar(0xFFFE) + QStringLiteral("ab");
    // One zero UTF-16 unit, the terminator of Unicode text.
    const QByteArray zero(2, '\0');
    struct Case
    {
        const char *name;
        Offers offers;
        QString text;
    };
    // In the first case the text stops at the zero unit, so "junk" is dropped, and the Unicode
    // form wins over "other". The refusal cases come in both orders, so that a refused form cannot
    // wipe out text already taken or block text still to come.
    const Case cases[] = {
        {"unicode text to its terminator", {{CF_UNICODETEXT, utf16Bytes(odd) + zero + "junk"}, {CF_TEXT, QByteArray("other")}}, odd},
        {"ANSI text", {{CF_TEXT, QByteArray("caf\xE9\0x", 6)}}, QString::fromUtf8("caf\u00e9")},
        {"ANSI text filling its block", {{CF_TEXT, QByteArray("caf\xE9")}}, QString::fromUtf8("caf\u00e9")},
        {"unicode text filling its block", {{CF_UNICODETEXT, utf16Bytes(odd)}}, odd},
        {"unicode refused after ANSI", {{CF_TEXT, QByteArray("abc")}, {CF_UNICODETEXT, std::nullopt}}, QStringLiteral("abc")},
        {"unicode refused before ANSI", {{CF_UNICODETEXT, std::nullopt}, {CF_TEXT, QByteArray("abc")}}, QStringLiteral("abc")},
        {"ANSI refused", {{CF_UNICODETEXT, utf16Bytes(QStringLiteral("xy"))}, {CF_TEXT, std::nullopt}}, QStringLiteral("xy")},
        {"both refused", {{CF_UNICODETEXT, std::nullopt}, {CF_TEXT, std::nullopt}}, QString()},
    };
    RecordingSource src;
    for (const Case &c : cases) {
        ForeignData data;
        data.offers = c.offers;
        // Each case also carries a column that must arrive and a rich-text offer that is refused.
        data.offers.push_back({colFormat(), int32Bytes(7)});
        data.offers.push_back({rtfFormat(), std::nullopt});
        // A fresh script for each case starts with no records, so the single record checked below
        // belongs to this drag.
        TDragScript script;
        script.DropNext(DROPEFFECT_COPY);
        uint32_t effect = 0;
        EXPECT_EQ(DoDragDrop(&data, &src, DROPEFFECT_COPY, effect), DRAGDROP_S_DROP) << c.name;
        ASSERT_EQ(script.Records().size(), 1u) << c.name;
        const TDataObject &got = *script.Records().front().Data;
        EXPECT_EQ(got.Text(), c.text) << c.name;
        // Holds even where both text forms are refused: the format stays on offer with empty text.
        EXPECT_TRUE(got.HasFormat(CF_UNICODETEXT)) << c.name;
        EXPECT_EQ(got.GetData(colFormat()), int32Bytes(7)) << c.name;
        // A refused format other than text is dropped altogether, unlike refused text.
        EXPECT_FALSE(got.HasFormat(rtfFormat())) << c.name;
    }
}

TEST(DropTarget, WidgetDragEventsReachTheTarget)
{
    QWidget w;
    w.resize(100, 100);
    auto target = std::make_shared<RecordingTarget>();
    ASSERT_EQ(RegisterDragDrop(&w, target), S_OK);
    // A widget takes one target at a time. The second one is turned away and the first stays
    // registered, as the log below shows.
    EXPECT_EQ(RegisterDragDrop(&w, std::make_shared<RecordingTarget>()), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_TRUE(w.acceptDrops());

    QMimeData data;
    data.setText("cells");
    data.setUrls({QUrl::fromLocalFile("/tmp/a.xls")});
    data.setData(ClipboardFormatMimeType(colFormat()), int32Bytes(1));
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    // The events carry widget coordinates, but the target is given screen coordinates, so the
    // expected points are mapped here.
    const QPoint g = w.mapToGlobal(QPoint(10, 20));

    QDragEnterEvent enter(QPoint(10, 20), both, &data, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The target's answer comes back to Qt as the drop action; take is still copy at this point.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    target->take = DROPEFFECT_NONE;  // refused here, but moves keep coming
    QDragMoveEvent move(QPoint(30, 40), both, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&w, &move);
    EXPECT_FALSE(move.isAccepted());

    target->take = DROPEFFECT_MOVE | DROPEFFECT_LINK;  // link is not on offer
    QDropEvent drop(QPointF(30, 40), both, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Of move and link only move is among the offered actions, so it becomes the drop action.
    EXPECT_EQ(drop.dropAction(), Qt::MoveAction);

    // Qt only delivers a leave inside a real drag, so it goes to the widget's filter directly.
    QDragLeaveEvent leave;
    QObject *filter = w.findChild<QObject *>("tarvix-drop-target");
    ASSERT_TRUE(filter);
    // Returning true means the filter has consumed the leave event, so the widget does not see it.
    EXPECT_TRUE(filter->eventFilter(&w, &leave));
    const QPoint g2 = w.mapToGlobal(QPoint(30, 40));
    // The closing 3 is copy (1) plus move (2), the effects on offer. The move event shows it again
    // because each event starts from the offer, not from the target's last answer.
    EXPECT_EQ(target->log, QStringList({QString("enter cells %1 %2,%3 3").arg(MK_LBUTTON | MK_CONTROL).arg(g.x()).arg(g.y()),
                                        QString("over %1 %2,%3 3").arg(MK_LBUTTON | MK_SHIFT).arg(g2.x()).arg(g2.y()),
                                        "drop /tmp/a.xls 01000000", "leave"}));

    EXPECT_EQ(RevokeDragDrop(&w), S_OK);
    EXPECT_FALSE(w.acceptDrops());
    EXPECT_EQ(RevokeDragDrop(&w), DRAGDROP_E_NOTREGISTERED);
    // With the registration gone the same event reaches no target, so the log keeps its four
    // lines, and the registration's shared reference has been released.
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_EQ(target->log.size(), 4);
    EXPECT_EQ(target.use_count(), 1);
}

TEST(DropTarget, RegistersByHandleAndGoesWithTheWindow)
{
    auto target = std::make_shared<RecordingTarget>();
    {
        // The inner block destroys the control while target lives on, so the count after it shows
        // whether the registration went with the window.
        TCustomControl ctl(nullptr);
        ASSERT_EQ(RegisterDragDrop(ctl.Handle(), target), S_OK);
        EXPECT_EQ(RegisterDragDrop(ctl.Handle(), target), DRAGDROP_E_ALREADYREGISTERED);
        // One reference is the test's own and one the registration's; the refused second attempt
        // must not keep another.
        EXPECT_EQ(target.use_count(), 2);
        QMimeData data;
        data.setText("x");
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Registration was by the control's handle, while the events arrive at its client widget.
        QCoreApplication::sendEvent(ctl.ClientWidget(), &enter);
        EXPECT_EQ(target->log.size(), 1);
    }
    EXPECT_EQ(target.use_count(), 1);
    // For a handle with no window, revoking reports that nothing is registered, while registering
    // reports a bad argument.
    EXPECT_EQ(RevokeDragDrop(HWND(0x7FFFFFFF)), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(RegisterDragDrop(HWND(0x7FFFFFFF), target), E_INVALIDARG);
}
