// The drag-and-drop objects on their own: what a target takes and hands to its hooks, the
// effect the keys give, the data object and its format list, the source's answers, and the
// readers over data that cannot be read.
#include "editors/PsgDragDrop.h"
#include "framework/os/DragDrop.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include "tests/common/TestSupport.h"
#include <QStringList>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Runs drop targets, data objects, drag sources and the format reader directly, without a window
// or grid. Two recording subclasses turn hook calls into log lines, so comparing the whole log
// catches extra, missing or misordered calls as well as wrong arguments. Two small data objects
// hand out raw bytes or refuse a format list, which takes the reader to input that the ordinary
// setters would not produce. Effects are in-out values throughout: the caller puts in what is
// allowed and reads back what was chosen. The rich-text switch is global, so tests that turn it on
// hold a guard that turns it off again.
class TRecordingTarget : public TPSGDropTarget
{
public:
    QStringList Log;

protected:
    void DropText(TPoint, const QString &S) override { Log << "text " + S; }
    void DropStream(TPoint, TMemoryStream *S) override { Log << QString("stream %1").arg(S->Size()); }
    void DropCol(TPoint, int Col) override { Log << QString("col %1").arg(Col); }
    void DropRTF(TPoint, const QString &S) override { Log << "rtf " + S; }
    void DropFiles(TPoint, TStringList *Files) override { Log << "files " + Files->Text().trimmed(); }
    void DropURL(TPoint, const QString &S) override { Log << "url " + S; }
};

// The hooks share one log, so the order between them can be checked, such as the stop that comes
// before the query when a drag ends.
class TRecordingSource : public TPSGDropSource
{
public:
    QStringList Log;

protected:
    void DragDropStop() override { Log << "stop"; }
    void CurrentEffect(uint32_t Effect) override { Log << QString("effect %1").arg(Effect); }
    void QueryDrag() override { Log << "query"; }
};

// A foreign data object that offers one format with whatever bytes it is given.
class TRawData : public TDataObject
{
public:
    TRawData(TClipboardFormat F, QByteArray Bytes) : format_(F), bytes_(std::move(Bytes)) {}
    // Compares only the format number and ignores aspect and medium, so the reader under test
    // decides what to make of the bytes. The block handed out belongs to the caller.
    HRESULT GetData(const FORMATETC &Format, STGMEDIUM &Medium) override
    {
        // Emptied before the check, so a refused request cannot leave an old handle in the
        // caller's medium.
        Medium = STGMEDIUM();
        if (Format.cfFormat != format_)
            return DV_E_FORMATETC;
        Medium.tymed = TYMED_HGLOBAL;
        // The block is sized to the bytes alone, with no terminator or padding added, so a
        // truncated payload reaches the reader still truncated.
        Medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, size_t(bytes_.size()));
        std::memcpy(GlobalLock(Medium.hGlobal), bytes_.constData(), size_t(bytes_.size()));
        return S_OK;
    }
    // The direction is ignored: the same one-entry list comes back whichever way the caller asks.
    HRESULT EnumFormatEtc(uint32_t, std::shared_ptr<IEnumFORMATETC> &Enum) override
    {
        FORMATETC f;
        f.cfFormat = format_;
        Enum = std::make_shared<TFormatEtcEnumerator>(std::vector<FORMATETC>{f});
        return S_OK;
    }

private:
    TClipboardFormat format_;
    QByteArray bytes_;
};

// A data object that hands out no format list.
class TNoFormats : public TDataObject
{
public:
    HRESULT EnumFormatEtc(uint32_t, std::shared_ptr<IEnumFORMATETC> &Enum) override
    {
        // Cleared as well as refused, so a caller that tests the pointer instead of the result
        // does not go on with an earlier enumerator.
        Enum.reset();
        return E_NOTIMPL;
    }
};

// Packs integers in the machine's own byte order, four bytes each. It builds the heads of the
// private grid formats: int32s({4, 0}) is eight bytes, a length of 4 followed by a zero.
QByteArray int32s(std::initializer_list<int32_t> v)
{
    QByteArray b;
    for (int32_t i : v)
        b.append(reinterpret_cast<const char *>(&i), 4);
    return b;
}

// Turns rich text off at both ends of a test: at the start whatever ran before, and at the end
// even when an ASSERT leaves early. It does not restore the earlier value; off is the state the
// tests expect.
struct RTFOff
{
    RTFOff() { SetRTFDragDrop(false); }
    ~RTFOff() { SetRTFDragDrop(false); }
};

} // namespace

TEST(DropTarget, AcceptsByTheOfferedFormatsAndHandsADropToTheHooks)
{
    RTFOff rtf;
    TDataObject text;
    text.SetText("a\tb");
    // Every call overwrites the effect passed to it, so e is filled from this value again before a
    // call whose result matters.
    const uint32_t both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    {
        // Text alone onto a target that takes no text: no effect, and the drop does nothing.
        TRecordingTarget t;
        t.SetAcceptText(false);
        uint32_t e = both;
        EXPECT_EQ(t.DragEnter(&text, MK_LBUTTON, TPoint(), e), S_OK);
        EXPECT_EQ(e, DROPEFFECT_NONE);
        e = both;
        t.DragOver(MK_LBUTTON, TPoint(), e);
        EXPECT_EQ(e, DROPEFFECT_NONE);
        e = both;
        // Refusing the data is not an error: the call succeeds and only the effect and the empty
        // log show that nothing was taken.
        EXPECT_EQ(t.Drop(&text, 0, TPoint(), e), S_OK);
        EXPECT_EQ(e, DROPEFFECT_NONE);
        EXPECT_TRUE(t.Log.isEmpty());
        // DropFormats tells what was offered, not what was accepted, so text is still listed here.
        EXPECT_EQ(t.DropFormats(), TDropFormats{dfText});
    }
    {
        // Grid cells are taken with every accept flag off.
        TMemoryStream cells;
        cells.Write("xyz", 3);
        // The arguments are text, cell stream, column and rich text; an empty string, nullptr and
        // -1 stand for the ones not carried.
        TSourceDataObject d(QString(), &cells, -1, QString());
        TRecordingTarget t;
        t.SetAcceptText(false);
        t.SetAcceptFiles(false);
        t.SetAcceptURLs(false);
        uint32_t e = both;
        t.DragEnter(&d, MK_LBUTTON, TPoint(), e);
        EXPECT_EQ(e, DROPEFFECT_MOVE);
        EXPECT_TRUE(t.DropFormats().Contains(dfGridCells));
        e = both;
        t.Drop(&d, 0, TPoint(), e);
        // The hook gets the cells without the eight-byte head the data object puts before them, so
        // the size is 3 and not 11.
        EXPECT_EQ(t.Log, QStringList{"stream 3"});
    }
    {
        // A column with text: the column alone.
        TSourceDataObject d("hello", nullptr, 4, QString());
        TRecordingTarget t;
        uint32_t e = both;
        t.DragEnter(&d, 0, TPoint(), e);
        // Text and rich text are listed although no rich text was given and its switch is off: the
        // list names formats without promising content.
        EXPECT_EQ(t.DropFormats(), (TDropFormats{dfText, dfRTF, dfCol}));
        t.Drop(&d, 0, TPoint(), e);
        EXPECT_EQ(t.Log, QStringList{"col 4"});
    }
    {
        // Text and files: the text, then the files.
        TDataObject d;
        d.SetText("x");
        d.SetFiles({"/tmp/one.csv"});
        TRecordingTarget t;
        uint32_t e = both;
        t.DragEnter(&d, 0, TPoint(), e);
        t.Drop(&d, 0, TPoint(), e);
        EXPECT_EQ(t.Log, (QStringList{"text x", "files /tmp/one.csv"}));
    }
}

TEST(DropTarget, KeysGiveTheEffectWithinWhatTheSourceAllows)
{
    TDataObject text;
    text.SetText("t");
    struct Case
    {
        uint32_t allowed, keys, effect;
    };
    // Without Ctrl the target prefers a move, with Ctrl a copy. Where the source allows only a
    // copy, the result is a copy either way.
    const Case cases[] = {
        {DROPEFFECT_COPY | DROPEFFECT_MOVE, MK_LBUTTON, DROPEFFECT_MOVE},
        {DROPEFFECT_COPY | DROPEFFECT_MOVE, MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY},
        {DROPEFFECT_COPY, MK_LBUTTON, DROPEFFECT_COPY},
        {DROPEFFECT_COPY, MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY},
    };
    for (const Case &c : cases) {
        TRecordingTarget t;
        uint32_t e = c.allowed;
        t.DragEnter(&text, c.keys, TPoint(), e);
        EXPECT_EQ(e, c.effect) << c.allowed << " " << c.keys;
        // Filled again because DragEnter has already narrowed it to one effect; otherwise DragOver
        // would choose from that result and not from what the source allows.
        e = c.allowed;
        t.DragOver(c.keys, TPoint(), e);
        EXPECT_EQ(e, c.effect) << c.allowed << " " << c.keys;
    }
}

TEST(DropTarget, RichTextIsTakenOnlyWhileSwitchedOn)
{
    RTFOff rtf;
    TDataObject d;
    // The explicit length of 9 covers the visible characters and the zero is added by hand, giving
    // ten bytes. The hook must receive the nine without the terminator.
    d.SetData(CF_RTFFormat(), QByteArray("{\\rtf1 x}", 9) + '\0');
    TRecordingTarget t;
    t.SetAcceptURLs(false);
    uint32_t e = DROPEFFECT_COPY;
    t.DragEnter(&d, 0, TPoint(), e);
    EXPECT_EQ(e, DROPEFFECT_NONE);
    // The same target and data are entered again, so the switch has to be read at each enter and
    // not once at construction.
    SetRTFDragDrop(true);
    e = DROPEFFECT_COPY;
    t.DragEnter(&d, 0, TPoint(), e);
    EXPECT_EQ(e, DROPEFFECT_COPY);
    t.Drop(&d, 0, TPoint(), e);
    EXPECT_EQ(t.Log, QStringList{"rtf {\\rtf1 x}"});
}

TEST(SourceData, OffersWhatItHoldsAndRefusesTheRest)
{
    RTFOff rtf;
    TMemoryStream cells;
    cells.Write("abcd", 4);
    TSourceDataObject d("h\u00e9", &cells, -1, "{\\rtf1}");
    FORMATETC f;
    // The lambda changes the shared f but returns a copy, so a result can be altered further, as
    // with the medium below, without touching later requests.
    auto fmt = [&](TClipboardFormat c) {
        f.cfFormat = c;
        return f;
    };
    EXPECT_EQ(d.QueryGetData(fmt(CF_TEXT)), S_OK);
    EXPECT_EQ(d.QueryGetData(fmt(CF_UNICODETEXT)), S_OK);
    EXPECT_EQ(d.QueryGetData(fmt(CF_GridCells())), S_OK);
    EXPECT_EQ(d.QueryGetData(fmt(CF_GridColumn())), DV_E_FORMATETC);
    // Rich text is listed but refused while the switch is off.
    EXPECT_EQ(d.QueryGetData(fmt(CF_RTFFormat())), DV_E_FORMATETC);
    std::shared_ptr<IEnumFORMATETC> en;
    ASSERT_EQ(d.EnumFormatEtc(DATADIR_GET, en), S_OK);
    // One slot more than the four formats expected, so the short read answers S_FALSE and shows
    // that the list ends there.
    FORMATETC items[5];
    uint32_t got = 0;
    EXPECT_EQ(en->Next(5, items, &got), S_FALSE);
    ASSERT_EQ(got, 4u);
    EXPECT_EQ(items[2].cfFormat, CF_RTFFormat());
    EXPECT_EQ(items[3].cfFormat, CF_GridCells());
    SetRTFDragDrop(true);
    EXPECT_EQ(d.QueryGetData(fmt(CF_RTFFormat())), S_OK);
    // Only the content aspect in global memory.
    FORMATETC wrong = fmt(CF_TEXT);
    // A request that allows global memory together with another medium is refused too: the medium
    // must match exactly, not merely overlap.
    wrong.tymed = TYMED_HGLOBAL | 4;
    EXPECT_EQ(d.QueryGetData(wrong), DV_E_FORMATETC);
    EXPECT_EQ(d.EnumFormatEtc(DATADIR_SET, en), E_NOTIMPL);
    // The pointer still held the enumerator from the earlier call, so this checks that a refusal
    // clears it.
    EXPECT_FALSE(en);

    STGMEDIUM m;
    ASSERT_EQ(d.GetData(fmt(CF_GridCells()), m), S_OK);
    // Twelve bytes in all: the length 4, a zero, then the four cell bytes. The reader needs the
    // length because a block may be longer than its content.
    EXPECT_EQ(QByteArray(static_cast<const char *>(GlobalLock(m.hGlobal)), qsizetype(GlobalSize(m.hGlobal))),
              int32s({4, 0}) + "abcd");
    // The block is the caller's to free, and it must go before m is filled again or the handle is
    // lost.
    ReleaseStgMedium(m);
    ASSERT_EQ(d.GetData(fmt(CF_TEXT), m), S_OK);
    // The accented letter becomes one byte in the ANSI format, so the block holds two characters
    // and a terminator.
    EXPECT_EQ(QByteArray(static_cast<const char *>(GlobalLock(m.hGlobal)), qsizetype(GlobalSize(m.hGlobal))),
              QByteArray("h\xe9", 2) + '\0');
    ReleaseStgMedium(m);
    EXPECT_EQ(d.GetData(fmt(CF_GridColumn()), m), DV_E_FORMATETC);
    EXPECT_EQ(m.hGlobal, 0u);

    // A column drag: only the column, the text formats are empty and refused.
    TSourceDataObject col(QString(), nullptr, 7, QString());
    EXPECT_EQ(col.QueryGetData(fmt(CF_TEXT)), DV_E_FORMATETC);
    EXPECT_EQ(col.QueryGetData(fmt(CF_GridColumn())), S_OK);
    TEnumFormats reader(&col);
    EXPECT_EQ(reader.Col(), 7);
    EXPECT_EQ(reader.Text(), QString());
}

TEST(SourceData, EnumeratorStepsSkipsAndClones)
{
    // With both flags off the list has the three text formats; the first flag adds the column as a
    // fourth.
    TSourceEnumFormatEtc textOnly(false, false);
    FORMATETC items[10];
    uint32_t got = 0;
    EXPECT_EQ(textOnly.Next(10, items, &got), S_FALSE);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(textOnly.Reset(), S_OK);
    // The count pointer may be null. Two of three entries are available after the reset, so the
    // full request succeeds.
    EXPECT_EQ(textOnly.Next(2, items, nullptr), S_OK);

    TSourceEnumFormatEtc four(true, false);
    // Skipping too far stops at the end: five steps over four entries leave the position at 4 and
    // answer S_FALSE.
    EXPECT_EQ(four.Skip(5), S_FALSE);
    EXPECT_EQ(four.Position(), 4);
    four.Reset();
    EXPECT_EQ(four.Skip(3), S_OK);
    std::shared_ptr<IEnumFORMATETC> copy;
    // The clone starts from the current position 3, so its first entry is the column, not the
    // start of the list.
    ASSERT_EQ(four.Clone(copy), S_OK);
    ASSERT_EQ(copy->Next(1, items, &got), S_OK);
    EXPECT_EQ(items[0].cfFormat, CF_GridColumn());
    EXPECT_EQ(four.Position(), 3) << "the clone steps on its own";
}

TEST(DropSource, AnswersEscReleaseAndFeedback)
{
    TRecordingSource s;
    EXPECT_EQ(s.QueryContinueDrag(false, MK_LBUTTON), S_OK);
    // Esc cancels even while the button is still held.
    EXPECT_EQ(s.QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(s.QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
    // Three calls give five entries: the first only queries, while the cancel and the drop each
    // log a stop before their query.
    EXPECT_EQ(s.Log, (QStringList{"query", "stop", "query", "stop", "query"}));
    EXPECT_EQ(s.GiveFeedback(DROPEFFECT_NONE), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_TRUE(s.NoAccept());
    s.GiveFeedback(DROPEFFECT_COPY);
    EXPECT_FALSE(s.NoAccept());
}

TEST(DragStart, EscOrNoEffectCancelsAndTheDataTravels)
{
    TDragScript script;
    // One answer is used up per drag, in this order, so the four Begin calls below must stay in
    // step with the queue.
    script.CancelNext().DropNext(DROPEFFECT_NONE).DropNext(DROPEFFECT_MOVE).DropNext(DROPEFFECT_COPY);
    auto source = std::make_shared<TRecordingSource>();
    // A value no effect has, so the check for none proves that a cancelled drag writes the result.
    uint32_t effect = 99;
    EXPECT_EQ(BeginTextDragDrop(source, "a", QString(), nullptr, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // The script reports a drop with no effect, and the caller must see that as a cancel.
    EXPECT_EQ(BeginTextDragDrop(source, "a", QString(), nullptr, DROPEFFECT_COPY, effect), DRAGDROP_S_CANCEL);
    TMemoryStream cells;
    cells.Write("xy", 2);
    EXPECT_EQ(BeginTextDragDrop(source, "a\tb", QString(), &cells, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect),
              DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    // Cancelled drags are recorded too, so the third drag is at index 2.
    const TDataObject &sent = *script.Records()[2].Data;
    EXPECT_EQ(sent.Text(), "a\tb");
    EXPECT_EQ(sent.GetData(CF_GridCells()), int32s({2, 0}) + "xy");

    EXPECT_EQ(BeginColumnDragDrop(source, 3, DROPEFFECT_COPY, effect), DRAGDROP_S_DROP);
    const TDataObject &column = *script.Records()[3].Data;
    EXPECT_EQ(column.GetData(CF_GridColumn()), int32s({3}));
    EXPECT_TRUE(column.Text().isEmpty());
    EXPECT_TRUE(column.HasFormat(CF_UNICODETEXT)) << "listed text travels, empty";
}

TEST(FormatReader, DataThatCannotBeReadGivesNothing)
{
    // The temporary data object lives until the end of the whole expression, long enough for Col
    // to read through the raw pointer. Two bytes cannot hold a four-byte column, hence -1.
    EXPECT_EQ(TEnumFormats(std::make_unique<TRawData>(CF_GridColumn(), "ab").get()).Col(), -1);
    // Only the first integer counts: of eight bytes, 5 is the column and 9 is ignored.
    EXPECT_EQ(TEnumFormats(std::make_unique<TRawData>(CF_GridColumn(), int32s({5, 9})).get()).Col(), 5);
    // A cell count beyond the block, a negative one, a short head.
    for (const QByteArray &b : {int32s({100, 0}) + "abc", int32s({-1, 0}), QByteArray("1234567")}) {
        TRawData d(CF_GridCells(), b);
        EXPECT_EQ(TEnumFormats(&d).Stream(), nullptr) << b.toHex().constData();
    }
    // The head says 2 and three bytes follow, so the stream stops at xy and the surplus is
    // dropped.
    TRawData ok(CF_GridCells(), int32s({2, 0}) + "xyz");
    // The stream is used after its temporary reader is gone, so it must not depend on the reader's
    // lifetime.
    auto s = TEnumFormats(&ok).Stream();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Bytes(), QByteArray("xy"));
    // Text without its terminator ends at the block.
    TRawData text(CF_UNICODETEXT, QByteArray("h\0i\0", 4));
    EXPECT_EQ(TEnumFormats(&text).Text(), "hi");
    // A single byte is half a UTF-16 unit, so no character can be made from it.
    TRawData odd(CF_UNICODETEXT, QByteArray("h", 1));
    EXPECT_EQ(TEnumFormats(&odd).Text(), QString());

    // File lists: wide and ANSI names up to the empty one; a name running off the end is dropped.
    auto drop = [](bool wide, const QByteArray &names) {
        // The first field is the offset of the names, set to the header's own size so that they
        // follow directly; the last one selects wide or ANSI.
        DROPFILES h{sizeof(DROPFILES), 0, 0, 0, wide ? 1 : 0};
        return QByteArray(reinterpret_cast<const char *>(&h), sizeof h) + names;
    };
    struct Case
    {
        QByteArray bytes;
        QStringList files;
    };
    // In the first row the twelve bytes are six units: a, b, zero, c, zero, zero, thus ab, c and
    // the empty name that ends the list. The last row is a header alone, whose offset of 1000
    // points far beyond its own block.
    const Case cases[] = {
        {drop(true, QByteArray("a\0b\0\0\0c\0\0\0\0\0", 12)), {"ab", "c"}},
        {drop(false, QByteArray("x.csv\0y\0\0", 9)), {"x.csv", "y"}},
        {drop(false, QByteArray("unterminated", 12)), {}},
        {drop(true, QByteArray("a\0b", 3)), {}},
        {QByteArray("short"), {}},
        {int32s({1000, 0, 0, 0, 1}), {}},
    };
    for (const Case &c : cases) {
        TRawData d(CF_HDROP, c.bytes);
        TEnumFormats r(&d);
        // ReadFiles answers true only when at least one name came out, so an empty expected list
        // also stands for false.
        EXPECT_EQ(r.ReadFiles(), !c.files.isEmpty()) << c.bytes.toHex().constData();
        QStringList got;
        for (int i = 0; i < r.Files()->Count(); ++i)
            got << r.Files()->Strings(i);
        EXPECT_EQ(got, c.files) << c.bytes.toHex().constData();
    }

    // No format list: the reader refuses, and a target answers with an error and no effect.
    TNoFormats none;
    try {
        TEnumFormats r(&none);
        // The constructor itself must throw; without this line a reader that accepted the object
        // would pass unnoticed.
        ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed &e) {
        EXPECT_EQ(e.Message(), "Cannot get the format enumerator");
    }
    TRecordingTarget t;
    uint32_t e = DROPEFFECT_COPY;
    // The target turns the same condition into a result code, so no exception leaves the call, and
    // it clears the effect that was passed in.
    EXPECT_EQ(t.DragEnter(&none, 0, TPoint(), e), E_UNEXPECTED);
    EXPECT_EQ(e, DROPEFFECT_NONE);
}
