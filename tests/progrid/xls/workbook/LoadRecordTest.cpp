// Reading a stream record by record: the class of each id, CONTINUE chains, the end of the
// stream, and refused input.
#include "tests/progrid/xls/records/RecordFixture.h"
#include "xlsAdapter/records/duzUXlsCellRecords.h"
#include "xlsAdapter/records/duzUXlsColInfo.h"
#include "xlsAdapter/formulas/duzUXlsChartLinks.h"
#include "xlsAdapter/formulas/duzUXlsCondFmt.h"
#include "xlsAdapter/formulas/duzUXlsFormula.h"
#include "xlsAdapter/records/duzUXlsOtherRecords.h"

#include <typeinfo>

namespace load_record_test {

using namespace rec;

namespace {

// Every record of the stream until its EOF (the synthetic one included).
std::vector<std::unique_ptr<TBaseRecord>> LoadAll(const QByteArray &bytes)
{
    // The Stream holds the first record's header from the start. LoadRecord takes that header and
    // leaves the next one in the same variable, so the loop reads no headers of its own.
    Stream s(bytes);
    std::vector<std::unique_ptr<TBaseRecord>> out;
    // The body runs before the test, so back() has an element even for an empty stream, and the
    // EOF itself ends up in the result. The cap of 1000 stops the loop should no EOF arrive. If a
    // load throws, the vector frees the records read so far.
    do {
        out.emplace_back(LoadRecord(s.file.get(), s.Header));
    } while (out.back()->Id != xlr_EOF && out.size() < 1000);
    return out;
}

// CONTINUE records hang on their owner and are not elements of the list. The owner's SaveToStream
// writes its chain, so one call per element gives back the whole stream.
QByteArray SaveAll(const std::vector<std::unique_ptr<TBaseRecord>> &records)
{
    return Written([&](TOle2File &f) {
        for (const auto &r : records)
            r->SaveToStream(&f);
    });
}

} // namespace

// After the last record, LoadRecord fills the header with an EOF id and size 0 instead of failing,
// and the next call turns that header into a real TEOFRecord.
TEST(LoadRecord, StreamEndReadsAsAnEofWithoutData)
{
    const QByteArray one = Record(0x0862, B({1, 2, 3}));
    // A header takes four bytes, two for the id and two for the size. Zero to three leftover bytes
    // cannot form one and count as the end of the stream.
    for (int stray = 0; stray <= 3; ++stray) {
        Stream s(one + QByteArray(stray, char(0x77)));
        std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
        EXPECT_EQ(s.Header.Id, xlr_EOF) << stray;
        EXPECT_EQ(s.Header.Size, 0);
        std::unique_ptr<TBaseRecord> eof(LoadRecord(s.file.get(), s.Header));
        EXPECT_NE(dynamic_cast<TEOFRecord *>(eof.get()), nullptr);
        EXPECT_EQ(eof->DataSize, 0);
        EXPECT_EQ(eof->Data, nullptr);
    }
    // Four stray bytes are a header, whose data is missing.
    Stream s(one + Header(0x0862, 2));
    // This load succeeds because it reads just the header of the following record. The two missing
    // data bytes come to light when that record is loaded in its turn.
    std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
    EXPECT_EQ(s.Header.Size, 2);
    EXPECT_EQ(MessageOf([&] { LoadRecord(s.file.get(), s.Header); }),
              QStringLiteral("End of stream reached with 2 bytes left to read"));
}

TEST(LoadRecord, UnknownIdsAreKeptAndWrittenByteForByte)
{
    // The first two data bytes repeat the id, 0x62 and 8 being 0x0862 with the low byte first.
    const QByteArray bytes = Record(0x0862, B({0x62, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9}));
    auto all = LoadAll(bytes);
    // The record itself and the synthetic EOF.
    ASSERT_EQ(all.size(), 2u);
    // typeid compares the exact dynamic class, where a dynamic_cast to TBaseRecord would accept
    // its subclasses too.
    EXPECT_EQ(typeid(*all[0]), typeid(TBaseRecord));
    EXPECT_EQ(Saved(*all[0]), bytes);
}

TEST(LoadRecord, ContinueRecordsFormAChainInStreamOrder)
{
    // The chain has three CONTINUE records with 1, 0 and 2 bytes. The empty one must neither end
    // the chain nor be dropped.
    const QByteArray bytes = Record(0x00EC, B({1, 2})) + Record(0x3C, B({3})) + Record(0x3C, QByteArray())
                             + Record(0x3C, B({4, 5})) + Record(0x0236, QByteArray(16, 0));
    Stream s(bytes);
    std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
    int links = 0;
    // Each CONTINUE is attached to the one before it, not to a list in the owner, so the walk goes
    // from link to link.
    for (TBaseRecord *c = r->Continue; c; c = c->Continue) {
        EXPECT_NE(dynamic_cast<TContinueRecord *>(c), nullptr);
        ++links;
    }
    EXPECT_EQ(links, 3);
    // 2 + 1 + 0 + 2 bytes: the owner's data and that of its chain, without the four header bytes
    // of each record.
    EXPECT_EQ(r->TotalSizeNoHeaders(), 5);
    EXPECT_EQ(s.Header.Id, 0x0236) << "what follows the chain arrives as the next record";
    // The 20 bytes left off are the 0x0236 record, 4 of header and 16 of data, which is not part
    // of the chain.
    EXPECT_EQ(Saved(*r), bytes.left(bytes.size() - 20));

    // ReadContinues on its own returns the id after the chain.
    Stream t(Record(0x3C, B({7})) + Record(0x3C, B({8})) + Record(0x0A, QByteArray()));
    auto base = Make(0x00EB, B({6}));
    EXPECT_EQ(ReadContinues(t.file.get(), base.get(), t.Header), xlr_EOF);
    // One byte in the base record and one in each of the two links.
    EXPECT_EQ(base->TotalSizeNoHeaders(), 3);
}

TEST(LoadRecord, PasswordProtectedStreamIsRefused)
{
    // 0x002F is the FILEPASS record, which marks an encrypted workbook. Loading stops at it with
    // an exception, so the EOF behind it is not reached.
    Stream s(Record(0x002F, Le16(1) + QByteArray(52, 0)) + Record(0x0A, QByteArray()));
    EXPECT_EQ(MessageOf([&] { LoadRecord(s.file.get(), s.Header); }), QStringLiteral("File is password protected"));
}

// A new record class needs a row in this table. Data must be long enough and well formed for the
// class, since a record may be checked while it is loaded.
TEST(LoadRecord, EachIdGetsItsClassAndCopiesKeepIt)
{
    const struct
    {
        int id;
        QByteArray data;
        // A type_info cannot be copied, so the table holds a reference. The object lives as long
        // as the program, which keeps the reference valid.
        const std::type_info &cls;
    } cases[] = {
        {0x000A, QByteArray(), typeid(TEOFRecord)},
        {0x000E, Le16(1), typeid(TPrecisionRecord)},
        {0x000F, Le16(1), typeid(TRefModeRecord)},
        {0x0014, QByteArray(), typeid(TPageHeaderRecord)},
        {0x0015, B({1, 0, 0, 'x'}), typeid(TPageFooterRecord)},
        {0x0022, Le16(0), typeid(T1904Record)},
        {0x0026, QByteArray(8, 0), typeid(TMarginRecord)},
        {0x0029, QByteArray(8, 0), typeid(TMarginRecord)},
        {0x002B, Le16(0), typeid(TPrintGridLinesRecord)},
        {0x003C, B({1}), typeid(TContinueRecord)},
        {0x003D, QByteArray(18, 0), typeid(TWindow1Record)},
        {0x0041, QByteArray(10, 0), typeid(TPaneRecord)},
        {0x004D, Le16(0), typeid(TPlsRecord)},
        {0x0055, Le16(8), typeid(TDefColWidthRecord)},
        {0x0059, B({1, 2}), typeid(TIgnoreRecord)},
        {0x005A, B({1, 2, 3, 4}), typeid(TIgnoreRecord)},
        {0x005D, Le16(0x15) + Le16(0x12) + Le16(1) + QByteArray(16, 0), typeid(TObjRecord)},
        {0x0060, QByteArray(), typeid(TTemplateRecord)},
        {0x007D, QByteArray(12, 0), typeid(TColInfoRecord)},
        {0x0080, QByteArray(8, 0), typeid(TGutsRecord)},
        {0x0081, Le16(0x4C1), typeid(TWsBoolRecord)},
        {0x0083, Le16(0), typeid(TPrintCenteredRecord)},
        {0x0084, Le16(1), typeid(TPrintCenteredRecord)},
        {0x0085, Le32(0) + Le16(0) + B({1, 0, 'S'}), typeid(TBoundSheetRecord)},
        {0x0099, Le16(8), typeid(TStandardWidthRecord)},
        {0x009D, Le16(1), typeid(TAutoFilterInfoRecord)},
        {0x00A0, Le16(1) + Le16(1), typeid(TSCLRecord)},
        {0x00A1, QByteArray(34, 0), typeid(TSetupRecord)},
        {0x00BD, QByteArray(12, 0), typeid(TMulRKRecord)},
        {0x00BE, QByteArray(8, 0), typeid(TMulBlankRecord)},
        {0x00D3, QByteArray(), typeid(TObProjRecord)},
        {0x00D7, Le32(1), typeid(TIgnoreRecord)},
        {0x00DA, Le16(0), typeid(TBookBoolRecord)},
        {0x00E5, Le16(0), typeid(TCellMergingRecord)},
        {0x00ED, B({1}), typeid(TIgnoreRecord)},
        {0x00FC, QByteArray(8, 0), typeid(TSSTRecord)},
        {0x00FF, Le16(1), typeid(TIgnoreRecord)},
        {0x013D, B({1}), typeid(TIgnoreRecord)},
        {0x01B0, QByteArray(22, 0), typeid(TCondFmtRecord)},
        {0x01B1, B({1, 3, 1, 0, 0, 0}) + QByteArray(6, 0) + B({0x1C}), typeid(TCFRecord)},
        {0x01B2, QByteArray(18, 0), typeid(TDValRecord)},
        {0x01B6, QByteArray(18, 0), typeid(TTXORecord)},
        {0x01BA, B({1, 0, 0, 'x'}), typeid(TCodeNameRecord)},
        {0x01C1, QByteArray(8, 1), typeid(TIgnoreRecord)},
        {0x0200, QByteArray(14, 0), typeid(TDimensionsRecord)},
        {0x0201, QByteArray(6, 0), typeid(TBlankRecord)},
        {0x0203, QByteArray(14, 0), typeid(TNumberRecord)},
        {0x0205, QByteArray(8, 0), typeid(TBoolErrRecord)},
        {0x0207, B({0, 0, 0}), typeid(TStringRecord)},
        {0x0208, QByteArray(16, 0), typeid(TRowRecord)},
        {0x020B, QByteArray(16, 1), typeid(TIgnoreRecord)},
        {0x0225, QByteArray(4, 0), typeid(TDefRowHeightRecord)},
        {0x023E, QByteArray(18, 0), typeid(TWindow2Record)},
        {0x027E, QByteArray(10, 0), typeid(TRKRecord)},
        {0x0809, Le16(0x600) + Le16(0x10) + QByteArray(12, 0), typeid(TBOFRecord)},
        {0x1051, QByteArray(8, 0), typeid(TChartAIRecord)},
        {0x1060, QByteArray(10, 1), typeid(TIgnoreRecord)},
        {0x0000, B({1}), typeid(TBaseRecord)},
        {0x0006, QByteArray(6, 0) + B({3, 0, 0, 0, 0, 0, 0xFF, 0xFF}) + Le16(2) + QByteArray(6, 0),
         typeid(TFormulaRecord)},
        {0x0018, Le16(0) + B({0, 1}) + QByteArray(10, 0) + B({0, 'N'}), typeid(TNameRecord)},
        {0x0221, B({1}), typeid(TArrayRecord)},
        {0x0236, QByteArray(6, 0) + Le16(3) + QByteArray(8, 0), typeid(TTableRecord)},
        {0x04BC, QByteArray(10, 0), typeid(TShrFmlaRecord)},
    };
    for (const auto &c : cases) {
        Stream s(Record(c.id, c.data));
        std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
        EXPECT_EQ(typeid(*r), c.cls) << std::hex << c.id;
        // Loading must leave the data as it was in the stream, also for a TIgnoreRecord.
        EXPECT_EQ(DataOf(*r), c.data) << std::hex << c.id;
        // The copy is made through a base pointer, so CopyTo has to recreate the dynamic class and
        // not a plain TBaseRecord.
        std::unique_ptr<TBaseRecord> copy(r->CopyTo());
        EXPECT_EQ(typeid(*copy), c.cls) << std::hex << c.id;
        EXPECT_EQ(DataOf(*copy), DataOf(*r)) << std::hex << c.id;
    }
}

// A record's bytes live in its own allocation, a small cell's inside it: every byte read or copied
// lands there, and a cell too short for its fields is refused (and freed) like any other record.
TEST(LoadRecord, RecordsHoldTheirOwnBytesAndShortCellsAreRefused)
{
    // Forty different bytes, 0x11 to 0x38, so that a lost, repeated or swapped byte shows up in
    // the comparison.
    QByteArray counting;
    for (int i = 0; i < 40; ++i)
        counting += char(0x11 + i);
    const struct
    {
        int id;
        // The cells start with row 7, column 3 and format 0x21, two bytes each. The 0x00BE record
        // covers columns 3 to 5, hence three formats before the last column.
        QByteArray data;
    } kept[] = {
        {0x0201, Le16(7) + Le16(3) + Le16(0x21)},
        {0x0203, Le16(7) + Le16(3) + Le16(0x21) + counting.left(8)},
        {0x00FD, Le16(7) + Le16(3) + Le16(0x21) + Le32(0x01020304)},
        {0x027E, Le16(7) + Le16(3) + Le16(0x21) + Le32(0x40490001)},
        {0x00BE, Le16(7) + Le16(3) + Le16(0x21) + Le16(0x22) + Le16(0x23) + Le16(5)},
        {0x0208, Le16(7) + Le16(1) + Le16(3) + Le16(0x12C) + Le16(0) + Le16(0) + Le16(0x140) + Le16(0x21)},
        {0x0862, counting},
        {0x003C, counting.left(1)},
    };
    for (const auto &c : kept) {
        // The trailing CONTINUE shows that a copy takes the chain along as well as the record's
        // own bytes.
        Stream s(Record(c.id, c.data) + Record(0x3C, B({0x5A, 0x5B})));
        std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
        EXPECT_EQ(DataOf(*r), c.data) << std::hex << c.id;
        ASSERT_NE(r->Continue, nullptr) << std::hex << c.id;
        std::unique_ptr<TBaseRecord> copy(r->CopyTo());
        // The original goes before the copy is read. A copy that shared its bytes or its chain
        // would now point to freed memory.
        r.reset();
        EXPECT_EQ(DataOf(*copy), c.data) << std::hex << c.id;
        ASSERT_NE(copy->Continue, nullptr) << std::hex << c.id;
        EXPECT_EQ(DataOf(*copy->Continue), B({0x5A, 0x5B})) << std::hex << c.id;
    }
    // These sizes are below the six bytes that row, column and format need together.
    for (const int id : {0x0201, 0x0203, 0x00FD, 0x027E})
        for (const int size : {1, 2, 4, 5}) {
            Stream s(Record(id, counting.left(size)));
            // LoadRecord hands over ownership, so the delete frees the record should a load
            // succeed against expectation. The message gives the id in upper-case hex without
            // leading zeros: 0x00FD reads as 0xFD.
            EXPECT_EQ(MessageOf([&] { delete LoadRecord(s.file.get(), s.Header); }),
                      QStringLiteral("Record with ID 0x%1 is invalid").arg(QString::number(id, 16).toUpper()))
                << std::hex << id << " " << size;
        }
}

// Cut anywhere, a stream gives a short-stream message or a record's own; what loads is written
// back as it was read.
TEST(LoadRecord, TruncatedStreamsFailCleanly)
{
    const QByteArray full = Record(0x0809, Le16(0x600) + Le16(0x10) + QByteArray(12, 0))
                            + Record(0x0208, Le16(1) + Le16(0) + Le16(3) + Le16(255) + QByteArray(4, 0) + Le16(0x100) + Le16(15))
                            + Record(0x00BD, Le16(1) + Le16(0) + Le16(15) + Le32(0x40080000u) + Le16(15) + Le32(6) + Le16(1))
                            + Record(0x0014, B({2, 0, 0, 'h', 'i'})) + Record(0x00EC, B({1, 2})) + Record(0x3C, B({3}))
                            + Record(0x023E, Le16(0x6B6) + QByteArray(16, 0)) + Record(0x0A, QByteArray());
    const auto whole = LoadAll(full);
    EXPECT_EQ(SaveAll(whole), full);
    // Eight records were written, but the 0x3C one hangs on the 0x00EC record at index 4, which
    // leaves seven including the EOF. The fixed indexes below rely on this count.
    ASSERT_EQ(whole.size(), 7u);
    // The text is stored as a two-byte length of 2, a zero byte and then one byte per character.
    EXPECT_EQ(static_cast<TPageHeaderRecord *>(whole[3].get())->Text(), QStringLiteral("hi"));
    EXPECT_NE(whole[4]->Continue, nullptr);
    // The first record takes 20 bytes, so cuts at 20 to 23 load it and then a synthetic EOF. A cut
    // at 24 leaves the header of the second record without its 16 data bytes, which is an error.
    for (int n = 0; n < full.size(); ++n) {
        const QString m = MessageOf([&] { LoadAll(full.left(n)); });
        // An empty message means that nothing was thrown: the cut fell at a record boundary or at
        // most three bytes behind it.
        EXPECT_TRUE(m.isEmpty() || m.startsWith(QStringLiteral("End of stream reached with"))
                    || m.startsWith(QStringLiteral("Record with ID 0x")))
            << n << " " << m.toStdString();
    }
}

} // namespace load_record_test
