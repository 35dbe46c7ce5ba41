// Section, workbook-level, sheet view and page-setup records: their fields at fixed offsets.
#include "RecordFixture.h"
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"
#include "xlsAdapter/records/duzUXlsOtherRecords.h"

#include <bit>

namespace section_records_test {

using namespace rec;

namespace {

// Expected text of the exception for a record that is refused; the ID appears in hexadecimal, so
// 0x5D gives "Record with ID 0x5d is invalid".
QString Invalid(int id) { return Format(QStringLiteral("Record with ID 0x%x is invalid"), {id}); }

// Eight bytes of an IEEE double with the low half first. The bits are taken as an integer and
// split, so the result doesn't depend on the byte order of the host. For 0.75, which is
// 0x3FE8000000000000, the low word is 0 and the high word 0x3FE80000.
QByteArray Doubles(double v)
{
    const uint64_t b = std::bit_cast<uint64_t>(v);
    return Le32(uint32_t(b)) + Le32(uint32_t(b >> 32));
}

// A SETUP body of exactly 34 bytes: eight words, two doubles and the copies word. The values
// differ from one another so that a getter reading the wrong offset is noticed: paper 9 at 0,
// scale 80 at 2, fit width 2 at 6, flags at 10, resolutions 300 and 301 at 12 and 14, margins at
// 16 and 24, copies 4 at 32.
QByteArray SetupData(int grbit)
{
    return Le16(9) + Le16(80) + Le16(1) + Le16(2) + Le16(3) + Le16(grbit) + Le16(300) + Le16(301) + Doubles(0.5)
           + Doubles(0.25) + Le16(4);
}

} // namespace

TEST(SectionRecords, BofVersionAndType)
{
    auto bof = Make<TBOFRecord>(xlr_BOF, Le16(0x0600) + Le16(0x10) + QByteArray(12, 0));
    EXPECT_EQ(bof->BOFType(), 0x10);
    const QString version = QStringLiteral("Template file is saved with an invalid Excel version");
    EXPECT_EQ(MessageOf([] { Make<TBOFRecord>(xlr_BOF, Le16(0x0500) + Le16(0x5) + QByteArray(12, 0)); }), version);
    bof->Data[1] = 5; // as if another version had been read: a copy fails the same way
    // The exception leaves CopyTo before it returns, so the delete only matters if the copy
    // unexpectedly succeeds; then it keeps the failing test from leaking.
    EXPECT_EQ(MessageOf([&] { delete bof->CopyTo(); }), version);
}

TEST(SectionRecords, TemplateObjTxoAndSst)
{
    EXPECT_EQ(TTemplateRecord::GetSize(true), 4);
    EXPECT_EQ(TTemplateRecord::GetSize(false), 0);
    // The saved record is a bare header, ID 0x0060 and length 0, which is why GetSize(true) above
    // is 4.
    EXPECT_EQ(Written([](TOle2File &f) { TTemplateRecord::SaveNewRecord(&f); }), B({0x60, 0, 0, 0}));

    // First word 0x15 marks the common object data and 0x12 gives its length: two words plus 14
    // bytes make 18. CmoId comes from the word at offset 4, here 8, and not from the 3 after it.
    auto cmo = Make<TObjRecord>(0x5D, Le16(0x15) + Le16(0x12) + Le16(8) + Le16(3) + QByteArray(14, 0));
    EXPECT_EQ(cmo->ObjId, 0x15);
    EXPECT_EQ(cmo->CmoId, 8);
    std::unique_ptr<TObjRecord> copy(static_cast<TObjRecord *>(cmo->CopyTo()));
    EXPECT_EQ(copy->CmoId, 8);
    // The word at offset 4 is again 8, but the first word isn't 0x15, so it isn't taken as a CmoId
    // and the member stays 0.
    auto other = Make<TObjRecord>(0x5D, Le16(0x07) + Le16(2) + Le16(8));
    EXPECT_EQ(other->CmoId, 0);

    std::unique_ptr<TTXORecord> txo(TTXORecord::CreateFromData());
    EXPECT_EQ(DataOf(*txo), Le16(0x0212) + QByteArray(16, 0));

    // Two counters are stored, and Count is the second one: 7, not 10.
    auto sst = Make<TSSTRecord>(0xFC, Le32(10) + Le32(7));
    EXPECT_EQ(sst->Count, 7u);
}

TEST(SectionRecords, BoundSheetAndCodeNames)
{
    std::unique_ptr<TBoundSheetRecord> b(TBoundSheetRecord::CreateNew(0, QStringLiteral("Sheet1")));
    // Four bytes of offset, two of flags, one for the length, one for the character width and six
    // 8-bit characters make 14.
    EXPECT_EQ(b->DataSize, 14);
    EXPECT_EQ(DataOf(*b), Le32(0) + Le16(0) + B({6, 0}) + QByteArray("Sheet1"));
    EXPECT_EQ(b->SheetName(), QStringLiteral("Sheet1"));
    b->SetOffset(0x01020304);
    b->SetOptionFlags(0x0201);
    // U+0101 doesn't fit in 8 bits, so the whole name switches to 16-bit characters: the width
    // byte becomes 1 and "S" is stored as 'S', 0. Three characters then take six bytes, and the
    // offset and flags set before must survive the resize.
    const QString wide = QStringLiteral("Sp") + QChar(0x0101);
    b->SetSheetName(wide);
    EXPECT_EQ(b->DataSize, 6 + 2 + 6);
    EXPECT_EQ(DataOf(*b), Le32(0x01020304) + Le16(0x0201) + B({3, 1, 'S', 0, 'p', 0, 1, 1}));
    EXPECT_EQ(b->SheetName(), wide);
    // The length of a sheet name is a single byte, so 255 characters is the limit. The refusal
    // must come before the record is touched, because the old name is still expected afterwards.
    EXPECT_EQ(MessageOf([&] { b->SetSheetName(QString(256, QChar('x'))); }), QStringLiteral("Invalid String record"));
    EXPECT_EQ(b->SheetName(), wide);

    std::unique_ptr<TCodeNameRecord> c(TCodeNameRecord::CreateNew(QStringLiteral("ThisWorkbook")));
    // Unlike a sheet name, a code name has a 16-bit length, hence the extra 0 between the 12 and
    // the width byte.
    EXPECT_EQ(DataOf(*c), B({12, 0, 0}) + QByteArray("ThisWorkbook"));
    c->SetSheetName(QStringLiteral("Sheet2"));
    EXPECT_EQ(c->DataSize, 9);
    EXPECT_EQ(c->SheetName(), QStringLiteral("Sheet2"));
    // 40000 16-bit characters would need more data than one record announces.
    EXPECT_EQ(MessageOf([&] { c->SetSheetName(QString(40000, QChar(0x263A))); }), QStringLiteral("Invalid String record"));
    EXPECT_EQ(c->SheetName(), QStringLiteral("Sheet2"));
    // The same number of characters passes when they fit in 8 bits: 3 + 40000 = 40003 bytes, below
    // the 65535 a 16-bit record size can announce, while the wide text would take 80003.
    c->SetSheetName(QString(40000, QChar('a')));
    EXPECT_EQ(c->DataSize, 40003);
}

TEST(SectionRecords, DimensionsStringAndFlags)
{
    // Rows are 32 bits wide and columns 16; row 70000 would be cut to 4464 if it were read as a
    // word.
    auto dim = Make<TDimensionsRecord>(0x0200, Le32(1) + Le32(70000) + Le16(2) + Le16(9) + Le16(0));
    const TDimensionsRec d = dim->Dim();
    EXPECT_EQ(d.FirstRow, 1u);
    EXPECT_EQ(d.LastRow, 70000u);
    EXPECT_EQ(d.FirstCol, 2);
    EXPECT_EQ(d.LastCol, 9);

    // The string announces four characters but holds only two. The rest comes from the CONTINUE
    // record, which starts with a width byte of its own; that 0 must be skipped and not read as
    // text.
    auto str = Make<TStringRecord>(0x0207, B({4, 0, 0, 't', 'e'}));
    str->AddContinue(new TContinueRecord(xlr_CONTINUE, Buffer(B({0, 'x', 't'})), 3));
    EXPECT_EQ(str->Value(), QStringLiteral("text"));
    // The cached string is only read: it counts for nothing in the size and writes nothing, so the
    // two must stay in step.
    EXPECT_EQ(str->TotalSize(), 0);
    EXPECT_EQ(Saved(*str), QByteArray());

    auto y1904 = Make<T1904Record>(0x22, Le16(1));
    EXPECT_TRUE(y1904->Is1904());
    y1904->SetIs1904(false);
    EXPECT_EQ(DataOf(*y1904), Le16(0));
    // The stored word has the opposite sense of the property: 1 means full precision, so
    // PrecisionAsDisplayed is false, and setting it to true writes 0.
    auto precision = Make<TPrecisionRecord>(0x0E, Le16(1));
    EXPECT_FALSE(precision->PrecisionAsDisplayed());
    precision->SetPrecisionAsDisplayed(true);
    EXPECT_EQ(DataOf(*precision), Le16(0));
    // Inverted as well: 0 means that the external values are saved.
    auto bookBool = Make<TBookBoolRecord>(0xDA, Le16(0));
    EXPECT_TRUE(bookBool->SaveExternalLinkValues());
    bookBool->SetSaveExternalLinkValues(false);
    EXPECT_EQ(DataOf(*bookBool), Le16(1));
}

TEST(SectionRecords, Window1ActiveSheetAndEmptyWindow)
{
    // Nine words. The active sheet is at offset 10, the first visible tab at 12 and the number of
    // selected tabs at 14, here 1, 3 and 2.
    auto w = Make<TWindow1Record>(0x3D, Le16(10) + Le16(20) + Le16(0) + Le16(0) + Le16(0x38) + Le16(1) + Le16(3)
                                            + Le16(2) + Le16(600));
    // Changing the active sheet also scrolls the tabs back to the first one and leaves a single
    // tab selected, so 3 becomes 0 and 2 becomes 1.
    w->SetActiveSheet(2);
    EXPECT_EQ(w->ActiveSheet(), 2);
    EXPECT_EQ(w->FirstSheetVisible(), 0);
    EXPECT_EQ(GetWord(w->Data, 14), 1);
    // The words at offsets 4 and 6, the window's width and height, were 0 and are written as 1, so
    // an empty window isn't saved.
    EXPECT_EQ(Saved(*w), Record(0x3D, Le16(10) + Le16(20) + Le16(1) + Le16(1) + Le16(0x38) + Le16(2) + Le16(0)
                                          + Le16(1) + Le16(600)));
}

TEST(SheetSettings, ZoomsArePercentagesClampedTo10Through400)
{
    const struct
    {
        // The zoom is 100 * num / den, with halves rounded to the even number: 12.5 gives 12, 37.5
        // gives 38 and 62.5 gives 62. A zero denominator reads as 100 instead of dividing.
        int num, den, zoom;
    } scl[] = {{3, 4, 75}, {1, 3, 33}, {5, 0, 100}, {1, 8, 12}, {3, 8, 38}, {5, 8, 62}};
    for (const auto &c : scl)
        EXPECT_EQ(Make<TSCLRecord>(0xA0, Le16(c.num) + Le16(c.den))->Zoom(), c.zoom) << c.num << "/" << c.den;

    const struct
    {
        int written, read;
    } zooms[] = {{5, 10}, {1000, 400}, {150, 150}};
    std::unique_ptr<TSCLRecord> s(TSCLRecord::CreateFromData(85));
    // A percentage is stored as a fraction over 100.
    EXPECT_EQ(DataOf(*s), Le16(85) + Le16(100));
    // 18 bytes, long enough to hold the zoom words; the one at offset 12 starts as 100.
    auto w2 = Make<TWindow2Record>(0x23E, Le16(0x06B6) + QByteArray(10, 0) + Le16(100) + QByteArray(4, 0));
    for (const auto &z : zooms) {
        s->SetZoom(z.written);
        EXPECT_EQ(s->Zoom(), z.read);
        w2->SetSheetZoom(z.written);
        EXPECT_EQ(w2->SheetZoom(), z.read);
    }
    // A WINDOW2 without the zoom words (as in chart sheets) reads 100 and keeps its size.
    auto shortW2 = Make<TWindow2Record>(0x23E, Le16(0x06B6) + QByteArray(8, 0));
    EXPECT_EQ(shortW2->SheetZoom(), 100);
    shortW2->SetSheetZoom(50);
    EXPECT_EQ(DataOf(*shortW2), Le16(0x06B6) + QByteArray(8, 0));
}

TEST(SheetSettings, Window2Flags)
{
    // In 0x06B6 the bits 0x0002 (grid lines), 0x0004 (headers) and 0x0600 (selected and active)
    // are set, while 0x0008 (frozen) is not.
    auto w = Make<TWindow2Record>(0x23E, Le16(0x06B6) + QByteArray(16, 0));
    EXPECT_TRUE(w->Selected());
    EXPECT_TRUE(w->ShowGridLines());
    EXPECT_TRUE(w->ShowGridHeaders());
    EXPECT_FALSE(w->IsFrozen());
    std::unique_ptr<TWindow2Record> copy(static_cast<TWindow2Record *>(w->CopyTo()));
    // A copy must not bring a second selected sheet into the workbook, so CopyTo clears both
    // 0x0600 bits in the copy: 0x06B6 becomes 0x00B6.
    EXPECT_FALSE(copy->Selected());
    EXPECT_EQ(GetWord(copy->Data, 0), 0x00B6);
    EXPECT_TRUE(w->Selected()) << "the original stays selected";
    w->SetShowGridLines(false);
    w->SetIsFrozen(true);
    w->SetIsFrozenButNoSplit(true);
    // From 0x06B6, clearing 0x0002 gives 0x06B4, adding 0x0008 gives 0x06BC and adding 0x0100
    // gives 0x07BC.
    EXPECT_EQ(GetWord(w->Data, 0), 0x07BC);
    w->SetSelected(false);
    EXPECT_EQ(GetWord(w->Data, 0), 0x01BC);
}

TEST(SheetSettings, SetupFieldsAndTheNotValidBit)
{
    // Bit 0x0004 says that the printer fields were not set. Scale, paper, copies and resolutions
    // then read as defaults whatever is stored, while the fit width and the margins are still
    // taken from the data.
    auto invalid = Make<TSetupRecord>(0xA1, SetupData(0x0044));
    EXPECT_EQ(invalid->Scale(), 100);
    EXPECT_EQ(invalid->PrintPaperSize(), 0);
    EXPECT_EQ(invalid->PrintCopies(), 1);
    EXPECT_EQ(invalid->PrintXResolution(), 100);
    EXPECT_EQ(invalid->PrintYResolution(), 100);
    EXPECT_EQ(invalid->FitWidth(), 2);
    EXPECT_EQ(invalid->FooterMargin(), 0.25);

    auto valid = Make<TSetupRecord>(0xA1, SetupData(0x0040));
    EXPECT_EQ(valid->Scale(), 80);
    EXPECT_EQ(valid->PrintPaperSize(), 9);
    EXPECT_EQ(valid->PrintCopies(), 4);
    EXPECT_EQ(valid->PrintXResolution(), 300);
    EXPECT_EQ(valid->PrintYResolution(), 301);

    // Setting the paper makes the printer fields valid and also drops the 0x0600 bits, so 0x0644
    // becomes 0x0040.
    auto paper = Make<TSetupRecord>(0xA1, SetupData(0x0644));
    paper->SetPrintPaperSize(5);
    EXPECT_EQ(paper->PrintOptions(), 0x0040);
    EXPECT_EQ(paper->PrintPaperSize(), 5);
    auto scale = Make<TSetupRecord>(0xA1, SetupData(0x0644));
    scale->SetScale(80);
    EXPECT_EQ(scale->Scale(), 80);
    EXPECT_EQ(scale->PrintOptions(), 0x0640) << "scale clears only the not-valid bit";

    // Value gives a separate structure: the change to Copies reaches the record only through
    // SetValue.
    TSetupRec v = valid->Value();
    EXPECT_EQ(v.HeaderMargin, 0.5);
    EXPECT_EQ(v.Copies, 4);
    v.Copies = 9;
    valid->SetValue(v);
    EXPECT_EQ(valid->PrintCopies(), 9);
    // One byte too many is accepted when the record is made, but SetValue replaces the whole body
    // and insists on exactly 34 bytes.
    auto longer = Make<TSetupRecord>(0xA1, SetupData(0) + B({0}));
    EXPECT_EQ(MessageOf([&] { longer->SetValue(v); }), QStringLiteral("Error in Setup Record"));
}

TEST(SheetSettings, WsBoolGutsPaneAndWidths)
{
    auto ws = Make<TWsBoolRecord>(0x81, Le16(0x04C1));
    // Fit to page is bit 0x0100. It is already clear here, so the first call must leave the word
    // alone; the later calls may change that bit only.
    ws->SetFitToPage(false);
    EXPECT_EQ(ws->Value(), 0x04C1);
    ws->SetFitToPage(true);
    EXPECT_EQ(ws->Value(), 0x05C1);
    EXPECT_TRUE(ws->FitToPage());
    ws->SetFitToPage(false);
    EXPECT_EQ(ws->Value(), 0x04C1);
    EXPECT_TRUE(ws->OutlineSummaryRowsBelowDetail());
    EXPECT_TRUE(ws->OutlineSummaryColsRightOfDetail());
    EXPECT_FALSE(ws->OutlineAutomaticStyles());

    const struct
    {
        // Levels are limited to 0 through 7, and a level above 0 is stored plus one. The width in
        // these cases is 29 + 12 * level: level 3 gives 65 and is stored as 4, while 9 is treated
        // as 7 and gives 113 and 8. Level 0 stores 0 for both.
        int level, width, stored;
    } guts[] = {{3, 65, 4}, {9, 113, 8}, {0, 0, 0}, {-2, 0, 0}, {1, 41, 2}, {7, 113, 8}};
    // One record serves all the cases, so {0, 0, 0} after level 9 also shows that old values are
    // overwritten.
    auto g = Make<TGutsRecord>(0x80, QByteArray(8, 0));
    for (const auto &c : guts) {
        g->SetRowLevel(c.level);
        g->SetColLevel(c.level);
        EXPECT_EQ(DataOf(*g), Le16(c.width) + Le16(c.width) + Le16(c.stored) + Le16(c.stored)) << c.level;
        EXPECT_EQ(g->RowLevel(), c.stored);
    }
    // The eight data bytes are taken up by widths and levels, so CopyTo has to carry this flag
    // over separately.
    g->RecalcNeeded = true;
    std::unique_ptr<TGutsRecord> gc(static_cast<TGutsRecord *>(g->CopyTo()));
    EXPECT_TRUE(gc->RecalcNeeded);

    const struct
    {
        // Panes are 0 lower right, 1 upper right, 2 lower left and 3 upper left. Without a column
        // split the right panes don't exist, so 0 becomes 2 and 1 becomes 3; without a row split
        // the lower ones don't, so 0 becomes 1 and 2 becomes 3. With neither, only 3 is left.
        int cols, rows, active, expected;
    } panes[] = {{0, 5, 0, 2}, {3, 5, 0, 0}, {3, 0, 0, 1}, {0, 0, 0, 3}, {0, 4, 1, 3},
                 {2, 0, 1, 1}, {2, 0, 2, 3}, {0, 2, 2, 2}, {0, 0, 3, 3}};
    for (const auto &c : panes) {
        auto p = Make<TPaneRecord>(0x41, Le16(c.cols) + Le16(c.rows) + Le16(0) + Le16(0) + Le16(c.active));
        p->EnsureSelectedVisible();
        EXPECT_EQ(p->ActivePane(), c.expected) << c.cols << " " << c.rows << " " << c.active;
    }

    // Widths above 255 are saved as 255; a smaller one such as 8 below goes through unchanged.
    auto def = Make<TDefColWidthRecord>(0x55, Le16(300));
    EXPECT_EQ(Saved(*def), Record(0x55, Le16(255)));
    auto def8 = Make<TDefColWidthRecord>(0x55, Le16(8));
    EXPECT_EQ(Saved(*def8), Record(0x55, Le16(8)));
    EXPECT_EQ(Make<TStandardWidthRecord>(0x99, Le16(2304))->Width(), 2304);
    EXPECT_EQ(Make<TDefRowHeightRecord>(0x225, Le16(0) + Le16(255))->Height(), 255);
}

TEST(SheetSettings, HeaderFooterMarginsPlsAndFlags)
{
    // A header without any data is legal and means no text. Setting a text has to grow it to a
    // 16-bit length, a width byte and the characters.
    auto empty = Make<TPageHeaderRecord>(0x14, QByteArray());
    EXPECT_EQ(empty->Text(), QString());
    empty->SetText(QStringLiteral("&P"));
    EXPECT_EQ(DataOf(*empty), B({2, 0, 0, '&', 'P'}));
    EXPECT_EQ(empty->Text(), QStringLiteral("&P"));

    auto margin = Make<TMarginRecord>(0x26, Doubles(0.75));
    EXPECT_EQ(margin->Value(), 0.75);
    margin->SetValue(1.5);
    EXPECT_EQ(DataOf(*margin), Doubles(1.5));
    // As with SETUP, a ninth byte is tolerated on reading but refused when a value is written.
    auto longMargin = Make<TMarginRecord>(0x27, Doubles(0.75) + B({0}));
    EXPECT_EQ(MessageOf([&] { longMargin->SetValue(1); }), QStringLiteral("Error in Margin Record"));

    TPrinterDriverSettings s;
    s.OperatingEnviroment = 1;
    s.Data = {1, 2, 3};
    std::unique_ptr<TPlsRecord> pls(TPlsRecord::CreateFromData(s));
    EXPECT_EQ(DataOf(*pls), Le16(1) + B({1, 2, 3}));
    // Shorter data must shrink the record, from five bytes to three, without leaving the old tail
    // behind.
    s.Data = {9};
    pls->SetPrinterData(s);
    EXPECT_EQ(DataOf(*pls), Le16(1) + B({9}));
    EXPECT_EQ(pls->PrinterData().Data, ByteArray{9});

    auto grid = Make<TPrintGridLinesRecord>(0x2B, Le16(1));
    EXPECT_TRUE(grid->Value());
    grid->SetValue(false);
    EXPECT_EQ(DataOf(*grid), Le16(0));
    auto centered = Make<TPrintCenteredRecord>(0x83, Le16(0));
    centered->SetCentered(true);
    EXPECT_EQ(DataOf(*centered), Le16(1));
    // Here 1 stands for A1 references, so IsR1C1 is false and turning it on writes 0.
    auto refMode = Make<TRefModeRecord>(0x0F, Le16(1));
    EXPECT_FALSE(refMode->IsR1C1());
    refMode->SetIsR1C1(true);
    EXPECT_EQ(DataOf(*refMode), Le16(0));
    EXPECT_EQ(Make<TAutoFilterInfoRecord>(0x9D, Le16(3))->DropDownCount(), 3);
}

TEST(SheetSettings, RowOutlineLevelsGoToTheGuts)
{
    TRowRecordList rows;
    auto g = Make<TGutsRecord>(0x80, QByteArray(8, 0));
    // With no rows the outline level is 0.
    rows.CalcGuts(g.get());
    EXPECT_EQ(g->RowLevel(), 0);
    rows.AddRow(3);
    rows.Items(3)->SetRowOutlineLevel(2);
    rows.AddRow(5);
    rows.Items(5)->SetRowOutlineLevel(1);
    // The deepest row decides: level 2 of row 3 wins over level 1 of row 5 and is stored plus one,
    // as 3.
    rows.CalcGuts(g.get());
    EXPECT_EQ(g->RowLevel(), 3);
}

// Records too short for the fields their class reads are refused when made.
TEST(SectionRecords, ShortRecordsAreRefused)
{
    const struct
    {
        // The size is the smallest number of data bytes the class accepts, not the usual length of
        // the record.
        int id, size;
        std::function<void(const QByteArray &)> make;
    } cases[] = {
        {xlr_BOF, 4, [](const QByteArray &d) { Make<TBOFRecord>(xlr_BOF, d); }},
        {0x3D, 18, [](const QByteArray &d) { Make<TWindow1Record>(0x3D, d); }},
        {0xA1, 34, [](const QByteArray &d) { Make<TSetupRecord>(0xA1, d); }},
        {0x26, 8, [](const QByteArray &d) { Make<TMarginRecord>(0x26, d); }},
        {0x29, 8, [](const QByteArray &d) { Make<TMarginRecord>(0x29, d); }},
        {0x23E, 2, [](const QByteArray &d) { Make<TWindow2Record>(0x23E, d); }},
        {0xA0, 4, [](const QByteArray &d) { Make<TSCLRecord>(0xA0, d); }},
        {0x41, 10, [](const QByteArray &d) { Make<TPaneRecord>(0x41, d); }},
        {0x80, 8, [](const QByteArray &d) { Make<TGutsRecord>(0x80, d); }},
        {0x200, 14, [](const QByteArray &d) { Make<TDimensionsRecord>(0x200, d); }},
        {0xFC, 8, [](const QByteArray &d) { Make<TSSTRecord>(0xFC, d); }},
        {0x225, 4, [](const QByteArray &d) { Make<TDefRowHeightRecord>(0x225, d); }},
        {0x55, 2, [](const QByteArray &d) { Make<TDefColWidthRecord>(0x55, d); }},
        {0x81, 2, [](const QByteArray &d) { Make<TWsBoolRecord>(0x81, d); }},
        {0x4D, 2, [](const QByteArray &d) { Make<TPlsRecord>(0x4D, d); }},
        {0x22, 2, [](const QByteArray &d) { Make<T1904Record>(0x22, d); }},
        {0x207, 3, [](const QByteArray &d) { Make<TStringRecord>(0x207, d); }},
    };
    for (const auto &c : cases) {
        QByteArray full(c.size, 0);
        // Zeros would be refused for their version, not their length, so BOF gets a version it
        // accepts.
        if (c.id == xlr_BOF)
            full = Le16(0x0600) + Le16(5);
        // Every shorter length has to fail, the empty record included, since a check that covers
        // only some fields would let others be read past the end. At the full size no exception is
        // expected, so the message is empty.
        for (int n = 0; n < c.size; ++n)
            EXPECT_EQ(MessageOf([&] { c.make(full.left(n)); }), Invalid(c.id)) << c.id << " " << n;
        EXPECT_EQ(MessageOf([&] { c.make(full); }), QString()) << c.id;
    }
    // Strings that do not fit their record.
    const QByteArray sheet = Le32(0) + Le16(0) + B({6, 0}) + QByteArray("Sheet1");
    // Lengths 0 to 7 cut the fixed fields and 8 to 13 cut the name that its length byte announces.
    for (int n = 0; n < sheet.size(); ++n)
        EXPECT_EQ(MessageOf([&] { Make<TBoundSheetRecord>(0x85, sheet.left(n)); }), Invalid(0x85)) << n;
    const QByteArray header = B({3, 0, 1, 'a', 0, 'b', 0, 'c', 0});
    // Starts at 1 because an empty header is valid. Three 16-bit characters need 3 + 6 = 9 bytes,
    // so 8, which cuts the last character in half, must fail too.
    for (int n = 1; n < header.size(); ++n) {
        EXPECT_EQ(MessageOf([&] { Make<TPageHeaderRecord>(0x14, header.left(n)); }), Invalid(0x14)) << n;
        EXPECT_EQ(MessageOf([&] { Make<TCodeNameRecord>(0x1BA, header.left(n)); }), Invalid(0x1BA)) << n;
    }
    // The leading 0x15 promises common object data, but the record ends before the word CmoId is
    // read from. The single byte below can't even hold the first word.
    EXPECT_EQ(MessageOf([] { Make<TObjRecord>(0x5D, Le16(0x15) + Le16(0x12)); }), Invalid(0x5D));
    EXPECT_EQ(MessageOf([] { Make<TObjRecord>(0x5D, B({0x15})); }), Invalid(0x5D));
}

} // namespace section_records_test
