// The sheet references table: which sheet an EXTERNSHEET entry names, the prefix formulas show,
// entries kept right when sheets come and go, and the EXTERNSHEET split into CONTINUE records.
#include "GlobalsFixture.h"

#include <vector>

namespace references_test {

using namespace glob;

namespace {

// A SUPBOOK of another book: its encoded name, then one string per sheet.
QByteArray ExternalBook(const QByteArray &Encoded, std::initializer_list<QByteArray> Sheets)
{
    // The count written first is the length of the list, so it agrees with the strings that
    // follow; BadInput builds its SUPBOOK by hand where the two must differ.
    QByteArray d = Le16(int(Sheets.size())) + Str16(Encoded);
    for (const QByteArray &s : Sheets)
        d += Str16(s);
    return d;
}

using TRefs = std::vector<std::array<int, 3>>;

// Flattens the table to {SUPBOOK index, first sheet, last sheet} in entry order, so one comparison
// checks values, order and count together.
TRefs RefsOf(const TReferences &R)
{
    TRefs r;
    for (int i = 0; i < R.ExternRefCount(); ++i)
        r.push_back({R.ExternRef(i)->SupBookRecord, R.ExternRef(i)->FirstSheet, R.ExternRef(i)->LastSheet});
    return r;
}

// Max is the highest index allowed, not the count: a table of 5 entries reports 4.
QString Range(int Index, const char *Property, int Max)
{
    return QStringLiteral("The index \"%1\" of the property \"%2\" is not in the range 0-%3")
        .arg(Index)
        .arg(QLatin1String(Property))
        .arg(Max);
}

// Four sheets, this book's SUPBOOK, an external book with sheet Jan, and entries into both.
QByteArray FourSheets()
{
    // The five entries are, in order: Sheet3 alone, Sheet2 to Sheet4, Jan in the external book,
    // the no-sheet mark 0xFFFE, and SUPBOOK 7, which does not exist. SheetsAndPrefixes relies on
    // these positions.
    return Bof() + BoundSheet("Sheet1") + BoundSheet("Sheet2") + BoundSheet("Sheet3") + BoundSheet("Sheet4")
           + LocalSupBook(4) + Record(0x01AE, ExternalBook("\x01\x01" "Cdata\x03" "book.xls", {"Jan"}))
           + ExternSheet({{0, 2, 2}, {0, 1, 3}, {1, 0, 0}, {0, 0xFFFE, 0xFFFE}, {7, 0, 0}}) + EmptySst() + Eof();
}

} // namespace

TEST(References, SheetsAndPrefixes)
{
    TWorkbookGlobals G;
    Load(G, FourSheets());
    TReferences &R = G.References();
    EXPECT_EQ(R.LocalSupBook, 0);
    // Sheet numbers are zero-based, so 2 is Sheet3. GetSheet gives a number just for a single
    // sheet of this book; the next two entries give -1.
    EXPECT_EQ(R.GetSheet(0), 2);
    EXPECT_EQ(R.GetSheet(1), -1); // a range of sheets
    EXPECT_EQ(R.GetSheet(2), -1); // another book
    EXPECT_EQ(R.GetSheetName(0, &G), "'Sheet3'!");
    EXPECT_EQ(R.GetSheetName(1, &G), "'Sheet2:Sheet4'!");
    EXPECT_EQ(R.GetSheetName(2, &G), "'C:\\data\\[book.xls]Jan'!");
    EXPECT_EQ(R.GetSheetName(3, &G), ""); // no sheet
    // Entry 4 exists but names SUPBOOK 7 where only 0 and 1 are loaded, so the error carries the
    // book's index, unlike the next check, where entry 5 itself is past the table.
    EXPECT_EQ(MessageOf([&] { R.GetSheetName(4, &G); }), Range(7, "idx", 1));
    EXPECT_EQ(MessageOf([&] { R.GetSheet(5); }), Range(5, "Sheet Reference", 4));
    // read as an unsigned word
    EXPECT_EQ(MessageOf([&] { R.GetSheetName(-1, &G); }), Range(65535, "Sheet Reference", 4));

    // Entry 0 is already {0, 2, 2} and is reused. Sheet 3 appears only inside the range 1-3, which
    // is no match, so a new entry is appended as number 5.
    EXPECT_EQ(R.SetSheet(2), 0);
    EXPECT_EQ(R.SetSheet(3), 5);
    EXPECT_EQ(RefsOf(R).back(), (std::array<int, 3>{0, 3, 3}));
    // Ranges are reused on an exact match of both ends: 1-3 is entry 1, while 0-3 is new and
    // follows entry 5 as 6.
    EXPECT_EQ(R.AddSheet(4, 1, 3), 1);
    EXPECT_EQ(R.AddSheet(4, 0, 3), 6);
}

TEST(References, BookNames)
{
    // Each case gives an encoded name, the path decoded from it and the formula prefix. Some
    // literals are split because a hex escape takes in every hex digit after it: "\x03book" would
    // swallow the b. The last case passes its length, as the name starts with a zero byte that
    // would otherwise end it.
    const struct
    {
        QByteArray encoded;
        QString book, prefix;
    } cases[] = {
        {"\x01\x01" "Cdata\x03" "book.xls", "C:\\data\\book.xls", "'C:\\data\\[book.xls]Jan'!"},
        {"\x01\x01@srv\x03" "share\x02" "b.xls", "\\\\srv\\share\\b.xls", "'\\\\srv\\share\\[b.xls]Jan'!"},
        {"\x01\x04up.xls", "..\\up.xls", "'..\\[up.xls]Jan'!"},
        {"\x01" "D:x.xls", "D:x.xls", "'D:[x.xls]Jan'!"},
        {"plain.xls", "plain.xls", "'[plain.xls]Jan'!"},
        {"\x02self", "", "'Jan'!"},
        {QByteArray("\x00x", 2), "", "'Jan'!"},
    };
    for (const auto &c : cases) {
        TReferences R;
        // release() hands the SUPBOOK to the table, while the EXTERNSHEET below stays owned by the
        // test and is only lent to AddExternRef.
        R.AddSupBook(Make<TSupBookRecord>(0x01AE, ExternalBook(c.encoded, {"Jan"})).release());
        auto es = Make<TExternSheetRecord>(0x0017, Le16(1) + Le16(0) + Le16(0) + Le16(0));
        R.AddExternRef(es.get());
        EXPECT_EQ(R.SupBook(0)->BookName(), c.book) << c.encoded.toStdString();
        // No globals are needed here: the sheet name Jan comes from the SUPBOOK's own strings.
        EXPECT_EQ(R.GetSheetName(0, nullptr), c.prefix) << c.encoded.toStdString();
        // The book has one sheet, number 0, so number 1 gives an empty name and no error.
        EXPECT_EQ(R.SupBook(0)->SheetName(1, nullptr), "");
    }
    // With no name string after the count, the two bytes 01 04 mark this book's own SUPBOOK and 01
    // 3A an add-in one. Neither has a book name to decode.
    auto local = Make<TSupBookRecord>(0x01AE, Le16(3) + B({1, 4}));
    auto addIn = Make<TSupBookRecord>(0x01AE, Le16(1) + B({1, 0x3A}));
    EXPECT_TRUE(local->IsLocal());
    EXPECT_TRUE(addIn->IsAddIn());
    EXPECT_EQ(local->BookName(), "");
    // a count beyond the workbook's sheets names nothing there
    TWorkbookGlobals none;
    EXPECT_EQ(local->SheetName(1, &none), "");
    EXPECT_EQ(addIn->BookName(), "");
}

TEST(References, DeletingAndInsertingSheets)
{
    TWorkbookGlobals G;
    Load(G, Bof() + BoundSheet("Sheet1") + BoundSheet("Sheet2") + BoundSheet("Sheet3") + LocalSupBook(3)
                + Record(0x01AE, ExternalBook("x.xls", {"A", "B"}))
                + ExternSheet({{0, 1, 1}, {0, 2, 2}, {0, 0, 2}, {1, 1, 1}, {0, 0xFFFE, 0xFFFE}}) + EmptySst()
                + Eof());
    TReferences &R = G.References();
    // Deleting sheet 1 turns the entry for it alone into 0xFFFF instead of removing it, so the
    // numbers of later entries stay valid. Sheet 2 becomes 1 and the range 0-2 shrinks to 0-1. The
    // entry of the other book and the 0xFFFE mark do not move.
    G.DeleteSheets(1, 1);
    EXPECT_EQ(RefsOf(R), (TRefs{{0, 0xFFFF, 0xFFFF}, {0, 1, 1}, {0, 0, 1}, {1, 1, 1}, {0, 0xFFFE, 0xFFFE}}));
    EXPECT_EQ(R.SupBook(0)->SheetCount(), 2);
    EXPECT_EQ(G.SheetCount(), 2);
    EXPECT_EQ(G.GetSheetName(1), "Sheet3");

    // Two sheets go in at position 1: the entry {0, 1, 1} moves to 3, and the range 0-1 grows to
    // 0-3 because the insertion falls inside it. The deleted mark 0xFFFF must not be shifted as if
    // it were a sheet number.
    G.InsertSheets(-1, 1, 0, "Sheet", 2);
    EXPECT_EQ(RefsOf(R), (TRefs{{0, 0xFFFF, 0xFFFF}, {0, 3, 3}, {0, 0, 3}, {1, 1, 1}, {0, 0xFFFE, 0xFFFE}}));
    EXPECT_EQ(R.SupBook(0)->SheetCount(), 4);
    // each new sheet goes in at the same place
    const QStringList names = {G.GetSheetName(0), G.GetSheetName(1), G.GetSheetName(2), G.GetSheetName(3)};
    // "Sheet" is free and goes in at 1. The second copy finds Sheet and Sheet1 taken, becomes
    // Sheet2 and also goes in at 1, pushing "Sheet" to 2.
    EXPECT_EQ(names, QStringList({"Sheet1", "Sheet2", "Sheet", "Sheet3"}));

    // a shift past 65000 is refused and changes nothing
    TReferences Big;
    Big.AddSupBook(TSupBookRecord::CreateEmpty(3));
    Big.AddSheet(3, 64999, 64999);
    Big.AddSheet(3, 2, 2);
    // 64999 + 2 = 65001 is over the limit, so neither the entries nor the sheet count may change.
    EXPECT_EQ(MessageOf([&] { Big.InsertSheets(0, 2); }),
              "Too many entries for this kind of record (65001 out of a maximum of 65000)");
    EXPECT_EQ(RefsOf(Big), (TRefs{{0, 64999, 64999}, {0, 2, 2}}));
    EXPECT_EQ(Big.SupBook(0)->SheetCount(), 3);
    // The -1 is the sheet count, 3 - 4; the entry for sheet 2 would have given -2.
    EXPECT_EQ(MessageOf([&] { Big.InsertSheets(0, -4); }),
              "Too many entries for this kind of record (-1 out of a maximum of 65000)");

    // a workbook whose references would shift past 65000 keeps its sheets when the insert is refused
    TWorkbookGlobals Near;
    Load(Near, Bof() + BoundSheet("Sheet1") + LocalSupBook(1) + ExternSheet({{0, 64999, 64999}}) + EmptySst() + Eof());
    // The references have to be checked before any sheet is added, or the workbook would keep
    // sheets its SUPBOOK does not count.
    EXPECT_EQ(MessageOf([&] { Near.InsertSheets(-1, 0, 0, "Sheet", 2); }),
              "Too many entries for this kind of record (65001 out of a maximum of 65000)");
    EXPECT_EQ(Near.SheetCount(), 1);
    EXPECT_EQ(RefsOf(Near.References()), (TRefs{{0, 64999, 64999}}));

    // the entries of another book are not this book's sheets
    auto other = Make<TSupBookRecord>(0x01AE, ExternalBook("x.xls", {"A"}));
    EXPECT_EQ(MessageOf([&] { other->InsertSheets(1); }), "Error reading Excel records. File invalid");
}

TEST(References, ExternSheetSplitOnSave)
{
    TReferences R;
    // Nothing was added to R beforehand, so the first call also makes this book's SUPBOOK, with
    // the 5 passed as its sheet count. The sheet numbers go far past 5 and are stored as given.
    for (int i = 0; i < 1371; ++i)
        EXPECT_EQ(R.AddSheet(5, i, i), i);
    const QByteArray out = Written([&](TOle2File &f) { R.SaveToStream(&f); });
    // The SUPBOOK takes 8 bytes. A record body of 8222 bytes holds the 2-byte count and 1370
    // entries of 6 bytes (2 + 8220), so entry 1370 goes alone into a CONTINUE with 6 bytes of
    // data.
    ASSERT_EQ(out.size(), 8 + 4 + 8222 + 4 + 6);
    EXPECT_EQ(R.TotalSize(), out.size());
    EXPECT_EQ(out.left(8), LocalSupBook(5));
    // The count is that of the whole table, 1371, not of the 1370 entries in this record.
    EXPECT_EQ(out.mid(8, 6), Header(0x0017, 8222) + Le16(1371));
    // 14 skips the SUPBOOK (8), the record header (4) and the count (2); 1369 * 6 = 8214 is then
    // the last entry before the split.
    EXPECT_EQ(out.mid(14 + 8214, 6), Le16(0) + Le16(1369) + Le16(1369));
    EXPECT_EQ(out.mid(14 + 8220), Header(0x003C, 6) + Le16(0) + Le16(1370) + Le16(1370));

    // and reads back across the CONTINUE record
    TReferences Back;
    // The SUPBOOK is skipped, so an empty one for 5 sheets takes its place in Back below.
    Stream s(out.mid(8));
    std::unique_ptr<TBaseRecord> es(LoadRecord(s.file.get(), s.Header));
    Back.AddSupBook(TSupBookRecord::CreateEmpty(5));
    Back.AddExternRef(es.get());
    EXPECT_EQ(RefsOf(Back), RefsOf(R));

    // 1370 entries need no CONTINUE; none need no EXTERNSHEET
    TReferences Exact, None;
    for (int i = 0; i < 1370; ++i)
        Exact.AddSheet(5, i, i);
    EXPECT_EQ(Written([&](TOle2File &f) { Exact.SaveToStream(&f); }).size(), 8 + 4 + 8222);
    EXPECT_EQ(Exact.TotalSize(), 8 + 4 + 8222);
    None.AddSupBook(TSupBookRecord::CreateEmpty(1));
    EXPECT_EQ(Written([&](TOle2File &f) { None.SaveToStream(&f); }), LocalSupBook(1));
    EXPECT_EQ(None.TotalSize(), 8);
}

TEST(References, BadInput)
{
    // a count beyond the data is refused before anything is made from it
    TReferences R;
    // The count says 3 but the data holds one entry. The good first entry must not be kept either.
    auto es = Make<TExternSheetRecord>(0x0017, Le16(3) + Le16(0) + Le16(1) + Le16(1));
    EXPECT_EQ(MessageOf([&] { R.AddExternRef(es.get()); }), "Error reading record");
    EXPECT_EQ(R.ExternRefCount(), 0);
    auto empty = Make<TExternSheetRecord>(0x0017, B({1}));
    EXPECT_EQ(MessageOf([&] { R.AddExternRef(empty.get()); }), "Error reading record");

    // The record itself is valid, as its name shows; it is refused because R holds no SUPBOOK at
    // this point.
    auto name = Make<TExternNameRecord>(0x0023, Le16(0) + Le32(0) + B({2, 0}) + "ab");
    EXPECT_EQ(name->Name(), "ab");
    EXPECT_EQ(MessageOf([&] { R.AddExternName(name.get()); }), "Error reading Excel records. File invalid");
    // The second of the two bytes before the text is 1 here, which means two bytes per character;
    // with 0, as above, it is one.
    auto wide = Make<TExternNameRecord>(0x0023, Le16(0) + Le32(0) + B({1, 1}) + Le16(0x20AC));
    EXPECT_EQ(wide->Name(), QString(QChar(0x20AC)));
    // names that do not fit their record
    for (const QByteArray &d : {Le16(0) + Le32(0) + B({2}), Le16(0) + Le32(0) + B({3, 0}) + "ab",
                                Le16(0) + Le32(0) + B({1, 1}) + "a"})
        EXPECT_EQ(MessageOf([&] { Make<TExternNameRecord>(0x0023, d); }), "Record with ID 0x23 is invalid");

    // a sheet name past the SUPBOOK's data
    TReferences Cut;
    // The first sheet's string claims 9 characters but has 3. Adding the SUPBOOK succeeds, and the
    // error comes only when GetSheetName looks for sheet 1, beyond that string.
    Cut.AddSupBook(Make<TSupBookRecord>(0x01AE, Le16(2) + Str16("b.xls") + Le16(9) + B({0}) + "Jan").release());
    auto one = Make<TExternSheetRecord>(0x0017, Le16(1) + Le16(0) + Le16(1) + Le16(1));
    Cut.AddExternRef(one.get());
    EXPECT_EQ(MessageOf([&] { Cut.GetSheetName(0, nullptr); }), "Error reading record");
    EXPECT_EQ(MessageOf([&] { Make<TSupBookRecord>(0x01AE, B({1})); }), "Record with ID 0x1AE is invalid");
}

} // namespace references_test
