// The workbook globals: records routed into their tables on load, written back in place and in
// the section's order, the sizes, options, palette, sheets and name rules.
#include "GlobalsFixture.h"

namespace globals_test {

using namespace glob;

namespace {

// The nine words make an 18-byte body, 22 bytes with the header. The active sheet is the word at
// offset 10 (2 here) and the first visible sheet the one at offset 12; the options test computes
// its byte positions from this layout.
QByteArray Window1() { return Record(0x003D, Le16(0) + Le16(0) + Le16(0x2000) + Le16(0x1000) + Le16(0x38) + Le16(2) + Le16(1) + Le16(1) + Le16(0x258)); }
QByteArray Country() { return Record(0x008C, Le16(1) + Le16(49)); }
// Serves both as input and as expected output: AddFormat("0.000") on globals without formats must
// write exactly these bytes, number 164 included.
QByteArray Format164() { return Record(0x041E, Le16(164) + Str16("0.000")); }

// The default drawing group: Dgg, an empty BStore, default properties and split menu colours.
QByteArray DrawingGroup()
{
    // An atom is an 8-byte header (version and instance, type, body length) followed by its body.
    // The length is counted from the decoded hex, so a body can be edited without touching a size.
    const auto atom = [](int pre, int id, const char *hex) {
        const QByteArray body = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
        return Le16(pre) + Le16(id) + Le32(uint32_t(body.size())) + body;
    };
    // The low four bits of the first word are the version and the upper twelve the instance: 0x2F
    // is a container (version 0xF) of instance 2, here empty. For the last two atoms the instance
    // counts the entries: 0x33 has three properties of 6 bytes, 0x40 has four colours of 4 bytes.
    const QByteArray children = atom(0, 0xF006, "02000000 01000000 00000000 00000000") + atom(0x2F, 0xF001, "")
                                + atom(0x33, 0xF00B, "BF 00 08 00 08 00 81 01 09 00 00 08 C0 01 40 00 00 08")
                                + atom(0x40, 0xF11E, "0D 00 00 08 0C 00 00 08 17 00 00 08 F7 00 00 10");
    // The outer container's length covers the children with their headers: 24 + 8 + 26 + 24 = 82
    // bytes.
    return Record(0x00EB, Le16(0xF) + Le16(0xF000) + Le32(uint32_t(children.size())) + children);
}

// The globals of the round trip, in the order the globals write them; the name Total is
// 'Data'!$A$1:$B$2.
QByteArray FullGlobals()
{
    // The order matters, as the test compares the saved bytes with these. The external book comes
    // before the local one, so the local book has index 1. Its encoded path is split into several
    // literals because a hex escape would otherwise swallow the letters C, d, a or b after it. The
    // name's formula is 11 bytes, one token byte and five words, and its first word picks entry 1
    // of EXTERNSHEET, the sheet Data.
    return Bof() + Record(0x0060, {}) + Window1() + Record(0x0042, Le16(1200)) + Record(0x0161, B({7, 0}))
           + Country() + Record(0x0022, Le16(0)) + Record(0x000E, Le16(1)) + Record(0x00DA, Le16(0))
           + Font("Arial") + Font("Tahoma") + Format164() + Xf(0) + Xf(1) + Xf(0) + Style(0)
           + BoundSheet("Sheet1") + BoundSheet("Data", 1)
           + Record(0x01AE, Le16(1) + Str16("\x01\x01" "Cdata\x03" "book.xls") + Str16("Jan"))
           + Record(0x0023, Le16(0) + Le32(0) + B({3, 0}) + "abc" + Le16(2) + B({0x1C, 0x17})) + LocalSupBook(2)
           + ExternSheet({{0, 0, 0}, {1, 1, 1}})
           + Record(0x0018, Le16(0) + B({0, 5}) + Le16(11) + Le16(0) + Le16(0) + QByteArray(5, 0) + "Total"
                                + B({0x3B}) + Le16(1) + Le16(0) + Le16(1) + Le16(0) + Le16(1))
           + DrawingGroup() + EmptySst() + Eof();
}

// Gives -1 when no record has the id.
int IndexOfId(TBaseRecordList &L, int Id, int From = 0)
{
    for (int i = From; i < L.Count(); ++i)
        if (L.Items(i)->Id == Id)
            return i;
    return -1;
}

} // namespace

// Loads the full section, checks that each table got its records, then compares the saved bytes,
// the announced size, a one-sheet copy and a second load. Clear comes last because it empties the
// object the earlier checks read.
TEST(Globals, RoundTripAndSize)
{
    TWorkbookGlobals G;
    const QByteArray in = FullGlobals();
    Load(G, in);
    EXPECT_EQ(G.SheetCount(), 2);
    EXPECT_EQ(G.GetSheetName(1), "Data");
    EXPECT_EQ(G.GetSheetVisible(1), sv_Hidden);
    EXPECT_EQ(G.Fonts().Count(), 2);
    EXPECT_EQ(G.Formats().Count(), 1);
    EXPECT_EQ(G.XF().Count(), 3);
    EXPECT_EQ(G.References().SupBookCount(), 2);
    EXPECT_EQ(G.References().SupBook(0)->ExternNames().Count(), 1);
    EXPECT_EQ(G.References().LocalSupBook, 1);
    EXPECT_EQ(G.References().GetSheetName(0, &G), "'C:\\data\\[book.xls]Jan'!");
    EXPECT_EQ(G.References().GetSheetName(1, &G), "'Data'!");
    EXPECT_TRUE(G.IsXltTemplate());
    EXPECT_FALSE(G.HasMacro());
    EXPECT_NE(G.DrawingGroup().RecordCache()->Dgg, nullptr);
    ASSERT_EQ(G.Names().Count(), 1);
    // The lookup ignores case: the record holds "Total".
    EXPECT_EQ(G.GetName(-1, "TOTAL"), G.Names().Items(0));
    EXPECT_EQ(G.References().GetName(-1, 0, &G), "Total");
    // WINDOW1, CODEPAGE, the unknown record, COUNTRY, 1904, PRECISION, BOOKBOOL, three
    // placeholders and STYLE
    EXPECT_EQ(G.MiscRecords().Count(), 11);
    // The value is handed out as stored, though with two sheets the indexes are only 0 and 1.
    EXPECT_EQ(G.ActiveSheet(), 2);
    EXPECT_FALSE(G.Is1904());
    // This flag and the next are stored inverted: PRECISION holds 1 and reads as false, BOOKBOOL
    // holds 0 and reads as true. The 1904 flag is stored directly.
    EXPECT_FALSE(G.PrecisionAsDisplayed());
    EXPECT_TRUE(G.SaveExternalLinkValues());

    const QByteArray out = Saved(G);
    EXPECT_EQ(out, in);
    EXPECT_EQ(G.TotalSize(), out.size());

    // one sheet's copy: only its BOUNDSHEET and no drawing group, sized the same way
    const QByteArray range = Written([&](TOle2File &f) { G.SaveRangeToStream(&f, 1, {0, 0, 3, 3}); });
    // Only whole records are cut out of the input, so everything else, including the references
    // and the name, must appear in the copy unchanged.
    QByteArray expected = in;
    expected.remove(expected.indexOf(BoundSheet("Sheet1")), BoundSheet("Sheet1").size());
    expected.remove(expected.indexOf(DrawingGroup()), DrawingGroup().size());
    EXPECT_EQ(range, expected);
    EXPECT_EQ(G.TotalRangeSize(1, {0, 0, 3, 3}), range.size());
    // Sheet indexes are zero-based, so an index equal to the sheet count is already refused.
    EXPECT_EQ(MessageOf([&] { G.TotalRangeSize(2, {}); }), "Sheet number \"2\" invalid. Must be between 0 and 1");

    // what it wrote loads and writes back the same
    TWorkbookGlobals Again;
    Load(Again, out);
    EXPECT_EQ(Saved(Again), out);

    G.Clear();
    EXPECT_EQ(G.SheetCount(), 0);
    EXPECT_EQ(G.MiscRecords().Count(), 0);
    EXPECT_EQ(G.Names().Count(), 0);
    // The active sheet lives in WINDOW1, so it reads as 0 once the records are gone.
    EXPECT_EQ(G.ActiveSheet(), 0);
    EXPECT_FALSE(G.IsXltTemplate());
    // Clear also drops what a section needs to be written, so saving is refused until something is
    // loaded again.
    EXPECT_EQ(MessageOf([&] { Saved(G); }), "A section of the workbook is not loaded");
}

TEST(Globals, ListsWithoutPlaceholderGoToTheirPlace)
{
    // no FORMAT records: a new one goes between the fonts and the cell formats
    TWorkbookGlobals G;
    Load(G, Bof() + Window1() + Font("Arial") + Xf(0) + Style(0) + BoundSheet("S") + EmptySst() + Eof());
    EXPECT_EQ(G.Formats().AddFormat("0.000"), 164);
    const QByteArray want =
        Bof() + Window1() + Font("Arial") + Format164() + Xf(0) + Style(0) + BoundSheet("S") + EmptySst() + Eof();
    EXPECT_EQ(Saved(G), want);
    EXPECT_EQ(G.TotalSize(), want.size());

    // only a FORMAT placeholder: the fonts before it, the cell formats after it
    TWorkbookGlobals F;
    Load(F, Bof() + Format164() + Style(0) + EmptySst() + Eof());
    // Make takes the id and the body apart, hence mid(4) to skip the record header. With release
    // the caller gives up the record to the list.
    F.Fonts().Add(Make<TFontRecord>(0x31, Font("Arial").mid(4)).release());
    F.XF().Add(Make<TXFRecord>(0xE0, Xf(0).mid(4)).release());
    const QByteArray wantF = Bof() + Font("Arial") + Format164() + Xf(0) + Style(0) + EmptySst() + Eof();
    EXPECT_EQ(Saved(F), wantF);
    EXPECT_EQ(F.TotalSize(), wantF.size());

    // none of the three lists: all before the first cell style
    TWorkbookGlobals N;
    Load(N, Bof() + Window1() + Style(0) + Style(3) + EmptySst() + Eof());
    // The cell format is added before the font on purpose: the written order depends on the kind
    // of list, not on the order of the calls.
    N.XF().Add(Make<TXFRecord>(0xE0, Xf(0).mid(4)).release());
    N.Fonts().Add(Make<TFontRecord>(0x31, Font("Arial").mid(4)).release());
    const QByteArray wantN = Bof() + Window1() + Font("Arial") + Xf(0) + Style(0) + Style(3) + EmptySst() + Eof();
    EXPECT_EQ(Saved(N), wantN);
    EXPECT_EQ(N.TotalSize(), wantN.size());
}

TEST(Globals, PaletteGoesBeforeTheLastStyle)
{
    QByteArray in = Bof();
    for (int i = 0; i < 21; ++i)
        in += Xf(0);
    for (int i = 0; i < 6; ++i)
        in += Style(i);
    in += EmptySst() + Eof();
    TWorkbookGlobals G;
    Load(G, in);
    EXPECT_EQ(G.PaletteCache(), nullptr);
    // Colours hold red in the low byte and blue in the high one, so 0x0000FF is red and 0x800000
    // is navy.
    EXPECT_EQ(G.GetColorPalette(2), 0x0000FFu); // red
    EXPECT_EQ(G.GetColorPalette(10), 0x800000u); // navy
    EXPECT_EQ(G.GetColorPalette(12), 0x800080u); // purple
    // With no PALETTE loaded, the first colour set creates the record. Index 10, read below, keeps
    // its default.
    G.SetColorPalette(9, 0x123456);
    ASSERT_NE(G.PaletteCache(), nullptr);
    TBaseRecordList &M = G.MiscRecords();
    EXPECT_EQ(IndexOfId(M, 0x0092), M.Count() - 2);
    EXPECT_EQ(M.Items(M.Count() - 1)->Id, 0x0293);
    EXPECT_EQ(G.GetColorPalette(9), 0x123456u);
    EXPECT_EQ(G.GetColorPalette(10), 0x800000u);

    const QByteArray out = Saved(G);
    EXPECT_EQ(G.TotalSize(), out.size());
    // The palette stands right before this style and takes 4 + 2 + 56 * 4 = 230 bytes: header,
    // count and colours. The assertion keeps the positions computed from it above zero.
    const int at = out.indexOf(Style(5));
    ASSERT_GT(at, 230);
    // 56 colours after the count
    EXPECT_EQ(out.mid(at - 230, 6), Header(0x0092, 226) + Le16(56));
    // Colour 9 starts 9 * 4 = 36 bytes after the header and count.
    EXPECT_EQ(out.mid(at - 230 + 6 + 9 * 4, 4), Le32(0x123456));

    // a PALETTE read from the file is used and not added again
    TWorkbookGlobals P;
    Load(P, out);
    EXPECT_EQ(P.GetColorPalette(9), 0x123456u);
    P.SetColorPalette(9, 0x654321);
    EXPECT_EQ(P.MiscRecords().Count(), M.Count());
}

TEST(Globals, OptionsWithoutTheirRecords)
{
    TWorkbookGlobals G;
    Load(G, Bof() + EmptySst() + Eof());
    // The setters change a record that is there and do not create one, unlike SetColorPalette, so
    // each getter below still gives its default.
    G.SetActiveSheet(3);
    G.SetFirstSheetVisible(2);
    G.SetIs1904(true);
    G.SetPrecisionAsDisplayed(true);
    G.SetSaveExternalLinkValues(true);
    EXPECT_EQ(G.ActiveSheet(), 0);
    EXPECT_FALSE(G.Is1904());
    EXPECT_FALSE(G.PrecisionAsDisplayed());
    EXPECT_FALSE(G.SaveExternalLinkValues());

    TWorkbookGlobals W;
    Load(W, Bof() + Window1() + Record(0x0022, Le16(1)) + Record(0x000E, Le16(0)) + Record(0x00DA, Le16(1))
                + EmptySst() + Eof());
    EXPECT_TRUE(W.Is1904());
    EXPECT_TRUE(W.PrecisionAsDisplayed());
    EXPECT_FALSE(W.SaveExternalLinkValues());
    W.SetIs1904(false);
    W.SetPrecisionAsDisplayed(false);
    W.SetSaveExternalLinkValues(true);
    W.SetActiveSheet(1);
    W.SetFirstSheetVisible(4);
    const QByteArray out = Saved(W);
    // BOF takes 20 bytes, the WINDOW1 header 4, and the active sheet is 10 bytes into the body.
    // The two words after the changed ones must stay as loaded.
    EXPECT_EQ(out.mid(20 + 4 + 10, 8), Le16(1) + Le16(4) + Le16(1) + Le16(0x258));
    // The three option records follow the 22 bytes of WINDOW1, 6 bytes each. PRECISION becomes 1
    // and BOOKBOOL 0 because both are stored inverted.
    EXPECT_EQ(out.mid(20 + 22, 18), Record(0x0022, Le16(0)) + Record(0x000E, Le16(1)) + Record(0x00DA, Le16(0)));
}

TEST(Globals, Sheets)
{
    TWorkbookGlobals G;
    Load(G, Bof() + BoundSheet("Sheet1") + BoundSheet("Sheet2") + EmptySst() + Eof());
    // Characters a sheet name cannot hold are replaced, not refused: the slash and the question
    // mark become underscores, the colon a dot.
    G.SetSheetName(0, "a/b:c?");
    EXPECT_EQ(G.GetSheetName(0), "a_b.c_");
    // A duplicate name, on the other hand, throws, and both sheets keep the names they had.
    EXPECT_EQ(MessageOf([&] { G.SetSheetName(0, "Sheet2"); }), "Sheet name already exists: Sheet2");
    EXPECT_EQ(G.GetSheetName(0), "a_b.c_");
    EXPECT_EQ(G.GetSheetName(1), "Sheet2");
    G.SetSheetName(0, "Sheet1");
    G.SetSheetVisible(1, sv_VeryHidden);
    EXPECT_EQ(G.GetSheetOptionFlags(1), 2);
    // The offset is the first field of BOUNDSHEET, before the flags; the search below finds it in
    // the saved record together with the very hidden flag, 2.
    G.SheetSetOffset(1, 0x01020304);
    const QByteArray out = Saved(G);
    EXPECT_EQ(G.TotalSize(), out.size());
    EXPECT_NE(out.indexOf(Record(0x0085, Le32(0x01020304) + Le16(2) + B({6, 0}) + "Sheet2")), -1);
    // Two sheets from index 1 would run past the end, so the call throws before deleting even the
    // one that exists.
    EXPECT_FALSE(MessageOf([&] { G.DeleteSheets(1, 2); }).isEmpty());
    EXPECT_EQ(G.SheetCount(), 2);
    G.DeleteSheets(0, 2);
    EXPECT_EQ(G.SheetCount(), 0);
    // The name Sheet1 was in use before the deletion, so this also shows that deleting frees
    // names.
    G.InsertSheets(-1, 0, 0, "Sheet1", 1);
    EXPECT_EQ(G.GetSheetName(0), "Sheet1");

    TWorkbookGlobals M;
    Load(M, Bof() + Record(0x00D3, {}) + BoundSheet("Sheet1") + EmptySst() + Eof());
    EXPECT_TRUE(M.HasMacro());
    EXPECT_EQ(MessageOf([&] { M.DeleteSheets(0, 1); }), "Can't delete a sheet on a file containing macros");
    EXPECT_EQ(M.SheetCount(), 1);
}

TEST(Globals, RangeNames)
{
    // Names that read as a cell, such as A1 or AB12, are refused, while A1B and AB1C pass because
    // a letter follows the digits. A question mark is accepted inside a name but not at its start,
    // and the longest name has 254 characters.
    const struct
    {
        QString name;
        bool valid;
    } cases[] = {
        {"Total", true}, {"C", true},      {"_x1", true},   {"\\a", true},   {"AB", true},   {"AB1C", true},
        {"A1B", true},   {"xyz", true},    {"\u00E9t\u00E9", true},         {"a?b", true},  {"A1", false},
        {"R", false},    {"r", false},     {"a b", false},  {"a.b", false},  {"AB12", false}, {"A12", false},
        {"", false},     {"1a", false},    {"?a", false},   {"a@b", false},  {"a~", false},  {"a\u00A7", false},
        {"a\u00B5", true}, {QString(254, u'x'), true},       {QString(255, u'x'), false},
    };
    for (const auto &c : cases) {
        int32_t flags = 0;
        EXPECT_EQ(TWorkbookGlobals::IsValidRangeName(c.name, flags), c.valid) << c.name.toStdString();
        // An ordinary name leaves the flags alone, whether it is accepted or not.
        EXPECT_EQ(flags, 0);
    }
    // a built-in name is one character below 14
    int32_t flags = 0x10;
    EXPECT_TRUE(TWorkbookGlobals::IsValidRangeName(QString(QChar(6)), flags));
    // Bit 0x20 marks a built-in name; it is added to the flags passed in, so 0x10 becomes 0x30.
    EXPECT_EQ(flags, 0x30);
    flags = 0;
    EXPECT_FALSE(TWorkbookGlobals::IsValidRangeName(QString(QChar(14)), flags));

    // a built-in name drops the last COUNTRY record
    TWorkbookGlobals G;
    Load(G, Bof() + Country() + Window1() + Country() + EmptySst() + Eof());
    // Without bit 0x20 nothing is dropped and the three records stay.
    G.CheckInternalNames(0x10);
    EXPECT_EQ(G.MiscRecords().Count(), 3);
    G.CheckInternalNames(0x20);
    EXPECT_EQ(G.MiscRecords().Count(), 2);
    // WINDOW1 still at index 1 proves that the COUNTRY before it was kept and the later one went.
    EXPECT_EQ(G.MiscRecords().Items(1)->Id, 0x003D);
    G.DeleteCountry();
    // The second call finds no COUNTRY left and does nothing.
    G.DeleteCountry();
    EXPECT_EQ(G.MiscRecords().Count(), 1);
    EXPECT_EQ(G.TotalSize(), Saved(G).size());
}

TEST(Globals, BadInput)
{
    const QString invalid = "Error reading Excel records. File invalid";
    // In turn: a BOF inside the section, an external name with no book before it, an EXTERNSHEET
    // that announces two entries but holds one, a repeated sheet name, and a SUPBOOK too short for
    // its fields.
    const struct
    {
        QByteArray bytes;
        QString message;
    } cases[] = {
        {Bof() + Window1() + Bof() + Eof(), invalid},
        {Bof() + Record(0x0023, Le16(0) + Le32(0) + B({1, 0}) + "a") + Eof(), invalid},
        {Bof() + Record(0x0017, Le16(2) + Le16(0) + Le16(0) + Le16(0)) + Eof(), "Error reading record"},
        {Bof() + BoundSheet("Sheet1") + BoundSheet("Sheet1") + Eof(), "Sheet name already exists: Sheet1"},
        {Bof() + Record(0x01AE, B({1})) + Eof(), "Record with ID 0x1AE is invalid"},
    };
    for (const auto &c : cases) {
        TWorkbookGlobals G;
        EXPECT_EQ(MessageOf([&] { Load(G, c.bytes); }), c.message);
    }

    // cut at every byte: loads or refuses, and what loads writes what it announces
    const QByteArray full = FullGlobals();
    // The first 20 bytes are the BOF, which the Load helper needs whole. The uncut section is left
    // to the round trip test.
    for (qsizetype n = 20; n < full.size(); ++n) {
        TWorkbookGlobals G;
        try {
            Load(G, full.left(n));
        } catch (const Exception &) {
            // Only the library's own Exception counts as a refusal; any other exception leaves the
            // loop and fails the test.
            continue;
        }
        EXPECT_EQ(G.TotalSize(), Saved(G).size()) << n;
    }
}

} // namespace globals_test
