// Records keep their bytes, write them back with their CONTINUE chain, copy through their own
// class, and never read outside their data.
#include "RecordFixture.h"
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"

namespace record_framework_test {

using namespace rec;

namespace {

const QString ReadError = QStringLiteral("Error reading record");

// The new record belongs to the caller until AddContinue accepts it; one that is refused has to be
// deleted by hand.
TContinueRecord *Cont(const QByteArray &data)
{
    return new TContinueRecord(xlr_CONTINUE, Buffer(data), int32_t(data.size()));
}

} // namespace

TEST(BaseRecord, EmptyRecordWritesItsHeaderOnly)
{
    // Buffer returns a null pointer for an empty list, so the record has size 0 and no data at
    // all, and saving must cope with that.
    auto r = Make(0x0862, QByteArray());
    EXPECT_EQ(r->Data, nullptr);
    EXPECT_EQ(r->TotalSize(), 4);
    EXPECT_EQ(r->TotalSizeNoHeaders(), 0);
    EXPECT_EQ(Saved(*r), Header(0x0862, 0));
    // More data than a header can announce would be written with a cut size.
    EXPECT_EQ(MessageOf([] { Make(0x0862, QByteArray(65536, 1)); }), QStringLiteral("Record with ID 0x862 is invalid"));
    // 65535 is the largest size the header's 2-byte field can hold, so it is still accepted: 65535
    // data bytes + 4 header bytes = 65539.
    EXPECT_EQ(Make(0x0862, QByteArray(65535, 1))->TotalSize(), 65539);
}

TEST(BaseRecord, ContinueChainIsWrittenAndCountedAfterTheRecord)
{
    auto r = Make(0x00FC, B({1, 2, 3}));
    r->AddContinue(Cont(B({4, 5})));
    // A record takes a single CONTINUE, so the second one hangs on the first and the chain grows
    // link by link.
    r->Continue->AddContinue(Cont(B({6, 7, 8, 9})));
    // Three records have three 4-byte headers: 3 + 2 + 4 + 12 = 21. TotalSizeNoHeaders leaves out
    // the headers of the CONTINUE records too, which gives 9.
    EXPECT_EQ(r->TotalSize(), 3 + 2 + 4 + 12);
    EXPECT_EQ(r->TotalSizeNoHeaders(), 9);
    EXPECT_EQ(Saved(*r), Record(0x00FC, B({1, 2, 3})) + Record(0x3C, B({4, 5})) + Record(0x3C, B({6, 7, 8, 9})));

    // Kept in a raw pointer because the throwing AddContinue does not take ownership; without the
    // delete below the record would leak.
    TContinueRecord *extra = Cont(B({1}));
    EXPECT_EQ(MessageOf([&] { r->AddContinue(extra); }),
              QStringLiteral("Trying to add more than one CONTINUE record to the same record"));
    delete extra;
    EXPECT_EQ(r->TotalSize(), 21) << "the refused record is not attached";
}

TEST(BaseRecord, CopyIsIndependentAndOfTheSameClass)
{
    // As 16-bit words: row 5, columns 1 and 4, height 0xFF = 255, then 0x0909 in word 8, a zero
    // word, options 0x100 and format 15.
    auto row = Make<TRowRecord>(0x0208, B({5, 0, 1, 0, 4, 0, 0xFF, 0, 9, 9, 0, 0, 0, 1, 15, 0}));
    row->AddContinue(Cont(B({1, 2})));
    std::unique_ptr<TBaseRecord> copy(row->CopyTo());
    ASSERT_NE(dynamic_cast<TRowRecord *>(copy.get()), nullptr);
    // Compared with the source record and not with the byte list above, because building a
    // TRowRecord clears word 8 and the 9, 9 is gone from both.
    EXPECT_EQ(DataOf(*copy), DataOf(*row));
    ASSERT_NE(copy->Continue, nullptr);
    // The chain must be duplicated as well: each record frees its own, so a shared CONTINUE would
    // be deleted twice.
    EXPECT_NE(copy->Continue, row->Continue);
    EXPECT_EQ(DataOf(*copy->Continue), B({1, 2}));
    // A height written through the copy must not show in the source, which keeps the 255 it was
    // built with; a shared data buffer would give 300 in both.
    static_cast<TRowRecord *>(copy.get())->SetHeight(300);
    EXPECT_EQ(row->Height(), 255);
    EXPECT_EQ(CopyOf<TBaseRecord>(nullptr), nullptr);
}

TEST(BaseRecord, IgnoredAndSubListRecordsWriteWhatTheyStandFor)
{
    // Four data bytes are present, yet size and output are both empty. The two have to agree, or
    // sizes summed before a save would not match the bytes written.
    auto ignored = Make<TIgnoreRecord>(0x00D7, B({1, 2, 3, 4}));
    EXPECT_EQ(ignored->TotalSize(), 0);
    EXPECT_EQ(Saved(*ignored), QByteArray());

    TBaseRecordList list;
    list.Add(Make(0x31, B({7, 7})).release());
    list.Add(Make(0x31, B({8})).release());
    // The list lives on the stack and is declared first, so it outlives the sub-list record that
    // refers to it.
    std::unique_ptr<TSubListRecord> sub(TSubListRecord::CreateAndAssign(&list));
    // The size is 0 although saving writes both records of the list, so whoever adds up sizes has
    // to count the list separately.
    EXPECT_EQ(sub->TotalSize(), 0);
    EXPECT_EQ(Saved(*sub), Record(0x31, B({7, 7})) + Record(0x31, B({8})));
}

// Rows and cells are read only as far as their data goes: a shorter record is refused.
TEST(BaseRecord, RowColumnRecordsTooShortForTheirFieldsAreRefused)
{
    // Each size is the least data the class accepts: 4 bytes for row and column, 6 with the format
    // word, 16 for the eight words of a ROW record.
    const struct
    {
        int id, size;
        std::function<void(const QByteArray &)> make;
    } cases[] = {
        {0x0001, 4, [](const QByteArray &d) { Make<TBaseRowColRecord>(0x0001, d); }},
        {0x0201, 6, [](const QByteArray &d) { Make<TCellRecord>(0x0201, d); }},
        {0x0208, 16, [](const QByteArray &d) { Make<TRowRecord>(0x0208, d); }},
    };
    for (const auto &c : cases) {
        // Length 0 is included: it arrives as a null buffer, so the size has to be checked before
        // a field is read.
        for (int n = 0; n < c.size; ++n)
            EXPECT_EQ(MessageOf([&] { c.make(QByteArray(n, 1)); }),
                      Format(QStringLiteral("Record with ID 0x%x is invalid"), {c.id}))
                << c.id << " size " << n;
        // Exactly the least size is enough; an empty message means that nothing was thrown.
        EXPECT_EQ(MessageOf([&] { c.make(QByteArray(c.size, 0)); }), QString());
    }
    // The loop builds its expected text with Format, so the result of Format is pinned here once
    // against a literal: hexadecimal without padding.
    EXPECT_EQ(Format(QStringLiteral("Record with ID 0x%x is invalid"), {0x208}),
              QStringLiteral("Record with ID 0x208 is invalid"));
}

TEST(BaseRecord, RowColumnMovesOnlyOnTheSheetWhereRowsMove)
{
    // Equal sheet numbers mean the record lies on the sheet where rows are inserted; with
    // different numbers the call leaves the record alone.
    TSheetInfo here;
    here.InsSheet = here.FormulaSheet = 1;
    TSheetInfo other = here;
    other.FormulaSheet = 2;
    auto cell = Make<TCellRecord>(0x0201, B({10, 0, 4, 0, 15, 0}));
    // The arguments are first row, row offset, first column, column offset. Row 10 is past row 5
    // and would become 13 if the sheets matched.
    cell->ArrangeInsertRowsAndCols(5, 3, 0, 2, other);
    EXPECT_EQ(cell->Row(), 10);
    cell->ArrangeInsertRowsAndCols(5, 3, 5, 2, here);
    EXPECT_EQ(cell->Row(), 13);
    EXPECT_EQ(cell->Column(), 4) << "column before the insertion point";
    // Row 13 lies before row 20 and stays. Column 4 is past column 0 and moves by -4 to 0, the
    // lowest column there is.
    cell->ArrangeInsertRowsAndCols(20, 3, 0, -4, here);
    EXPECT_EQ(cell->Row(), 13);
    EXPECT_EQ(cell->Column(), 0);
    // A refused move leaves both fields as they were.
    EXPECT_EQ(MessageOf([&] { cell->ArrangeInsertRowsAndCols(0, 1, 0, -1, here); }),
              QStringLiteral("Too many entries for this kind of record (-1 out of a maximum of 255)"));
    // The row part of the refused call was valid and would have given 14, so 13 shows that the
    // column is checked before the row is stored.
    EXPECT_EQ(cell->Row(), 13);
    // Copying adds the offsets without an insertion point or a sheet check: row 13 - 3 = 10,
    // column 0 + 7 = 7.
    cell->ArrangeCopyRowsAndCols(-3, 7);
    EXPECT_EQ(cell->Row(), 10);
    EXPECT_EQ(cell->Column(), 7);
    EXPECT_EQ(cell->XF(), 15);
}

TEST(ByteHelpers, CheckedIncrementsRefuseValuesOutsideTheirRange)
{
    const struct
    {
        int start, offset, max;
        QString message; // empty: stored
        int stored;
    } cases[] = {
        {65535, 1, 65535, QStringLiteral("Too many entries for this kind of record (65536 out of a maximum of 65535)"), 0},
        {3, -4, 65535, QStringLiteral("Too many entries for this kind of record (-1 out of a maximum of 65535)"), 0},
        {3, -3, 65535, QString(), 0},
        {200, 55, 255, QString(), 255},
        {200, 56, 255, QStringLiteral("Too many entries for this kind of record (256 out of a maximum of 255)"), 0},
    };
    for (const auto &c : cases) {
        // The word sits at the odd offset 1 between two marker bytes, so a write that is one byte
        // off in either direction changes 0xAA or 0xBB.
        uint8_t d[4] = {0xAA, 0, 0, 0xBB};
        SetWord(d, 1, c.start);
        EXPECT_EQ(MessageOf([&] { IncWord(d, 1, c.offset, c.max); }), c.message) << c.start << " " << c.offset;
        // A refused increment leaves the start value in place; the range check comes before the
        // store.
        EXPECT_EQ(GetWord(d, 1), c.message.isEmpty() ? c.stored : c.start);
        EXPECT_EQ(d[0], 0xAA);
        EXPECT_EQ(d[3], 0xBB);
        uint16_t w = uint16_t(c.start);
        EXPECT_EQ(MessageOf([&] { IncWordChecked(w, c.offset, c.max); }), c.message);
    }
    uint8_t b[1] = {250};
    EXPECT_EQ(MessageOf([&] { IncByte(b, 0, 6, 255); }),
              QStringLiteral("Too many entries for this kind of record (256 out of a maximum of 255)"));
    // The refused call above left 250 in place, so adding 5 gives exactly the maximum, 255.
    IncByte(b, 0, 5, 255);
    EXPECT_EQ(b[0], 255);

    uint16_t v = 5;
    // The last two arguments are the maximum and then the minimum. Unlike the checked versions
    // this one never throws: 5 - 10 = -5 is raised to 2, and 90 + 20 = 110 is cut to 100.
    IncWordClamped(v, -10, 100, 2);
    EXPECT_EQ(v, 2);
    v = 90;
    IncWordClamped(v, 20, 100, 2);
    EXPECT_EQ(v, 100);
    v = 90;
    IncWordClamped(v, 5, 100, 2);
    EXPECT_EQ(v, 95);

    uint8_t l[4];
    SetLongWord(l, 0, 0xFFFFFFFFu);
    // The 32-bit increment has no range check and wraps: 0xFFFFFFFF + 2 is 1 modulo 2^32.
    IncLongWord(l, 0, 2);
    EXPECT_EQ(GetLongWord(l, 0), 1u);
}

TEST(ByteHelpers, CompressedTextConversions)
{
    EXPECT_FALSE(IsWide(QString()));
    EXPECT_FALSE(IsWide(QString(QChar(0xFF))));
    EXPECT_TRUE(IsWide(QStringLiteral("a") + QChar(0x100)));
    const QString t = QStringLiteral("a") + QChar(0xE9) + QChar(0x263A);
    // WideToCompressed keeps the low byte of each character, so 0x263A turns into 0x3A.
    // WriteCompressed below writes '?' for the same character, so the two cannot be exchanged.
    EXPECT_EQ(WideToCompressed(t), B({'a', 0xE9, 0x3A}));
    uint8_t d[5] = {0, 0, 0, 0, 0};
    WriteCompressed(t, d, 1);
    // Text starts at offset 1 and ends after three bytes; the zeros on both sides show that no
    // count or terminator is added.
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(d), 5), B({0, 'a', 0xE9, '?', 0}));
    // Each byte becomes the character with the same code: 0x80 gives U+0080 and is not mapped
    // through a code page.
    EXPECT_EQ(CompressedToWide(B({'a', 0xE9, 0x80})), QStringLiteral("a") + QChar(0xE9) + QChar(0x80));
}

TEST(ByteHelpers, StringSizeAndTextFromAHeader)
{
    // A string is a count of 2 bytes (len16) or 1, an option byte, optional run count and far-east
    // size, then characters, runs and far-east bytes. The third case adds up to 2 + 1 + 2 + 4 + 1
    // + 8 + 3 = 21.
    const struct
    {
        QByteArray data;
        bool len16;
        int64_t size;
        QString text;
    } cases[] = {
        {B({3, 0, 0, 'a', 'b', 'c'}), true, 6, QStringLiteral("abc")},
        {B({2, 1, 0x41, 0, 0x3A, 0x26}), false, 6, QStringLiteral("A") + QChar(0x263A)},
        // two runs and 3 far-east bytes follow the characters
        {B({1, 0, 0x0C, 2, 0, 3, 0, 0, 0, 'z', 0, 0, 1, 0, 1, 0, 2, 0, 7, 7, 7}), true, 21, QStringLiteral("z")},
        {B({0, 0}), false, 2, QString()},
    };
    for (const auto &c : cases) {
        const auto *d = reinterpret_cast<const uint8_t *>(c.data.constData());
        EXPECT_EQ(StrDataSize(c.len16, d, 0, int32_t(c.data.size())), c.size);
        int64_t size = 0;
        QString text;
        ReadStrData(c.len16, d, 0, int32_t(c.data.size()), size, text);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(text, c.text);
        // Cut anywhere, the string is refused before a byte past the buffer is read.
        for (int n = 0; n < c.data.size(); ++n) {
            const QByteArray cut = c.data.left(n);
            // The cut gets a heap block of its own length, so a memory checker can notice a read
            // past n; inside the full array such a read would hit valid bytes. Length 0 still gets
            // one byte.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[size_t(std::max(n, 1))]);
            std::memcpy(exact.get(), cut.constData(), size_t(n));
            EXPECT_EQ(MessageOf([&] { StrDataSize(c.len16, exact.get(), 0, n); }), ReadError) << n;
            EXPECT_EQ(MessageOf([&] { ReadStrData(c.len16, exact.get(), 0, n, size, text); }), ReadError) << n;
        }
    }
    // A count given by the record.
    const QByteArray known = B({0, 'h', 'i'});
    // With the count of 2 passed in, the data starts at the option byte: 1 + 2 = 3, and the count
    // width in the first argument plays no part.
    EXPECT_EQ(StrDataSize(false, reinterpret_cast<const uint8_t *>(known.constData()), 0, 3, 2, true), 3);
}

TEST(ContinuedReads, ReadRecordMemFollowsTheChain)
{
    auto r = Make(0x00EC, B({0, 0, 0, 0, 1, 2, 3, 4}));
    QByteArray more;
    for (int i = 0; i < 20; ++i)
        more.append(char(10 + i));
    r->AddContinue(Cont(more));
    TBaseRecord *at = r.get();
    int32_t pos = 4;
    uint8_t out[10];
    // Position 4 leaves 4 bytes in the record, and the other 6 come from the CONTINUE. Both the
    // record pointer and the position are passed by reference and end up at the next unread byte.
    ReadRecordMem(at, pos, 10, out);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 10), B({1, 2, 3, 4, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(at, r->Continue);
    EXPECT_EQ(pos, 6);
    // A null destination skips bytes while still moving the position, here from 6 to 10.
    ReadRecordMem(at, pos, 4, nullptr);
    EXPECT_EQ(pos, 10);
    // 20 - 10 = 10 bytes are left and no further CONTINUE follows, so 11 is one too many.
    EXPECT_EQ(MessageOf([&] { ReadRecordMem(at, pos, 11, out); }), ReadError);
    TBaseRecord *start = r.get();
    // Position 9 is already outside the 8 data bytes, which is refused even when nothing is to be
    // read.
    int32_t past = 9;
    EXPECT_EQ(MessageOf([&] { ReadRecordMem(start, past, 0, nullptr); }), ReadError);
    // 8 - 3 = 5 bytes in the record plus 20 in the CONTINUE.
    EXPECT_EQ(RemainingRecordBytes(r.get(), 3), 25);
}

TEST(ContinuedReads, StringWhoseCharactersTurnWideInAContinueRecord)
{
    // 3 compressed characters in the record, 2 16-bit ones after the CONTINUE's option byte 1.
    auto r = Make(0x0207, B({5, 0, 0, 'a', 'b', 'c'}));
    r->AddContinue(Cont(B({1, 0x3A, 0x26, 'e', 0})));
    const QString expected = QStringLiteral("abc") + QChar(0x263A) + QStringLiteral("e");

    TBaseRecord *at = r.get();
    // Reading starts behind the 2-byte count and the option byte; dest counts the characters
    // stored so far.
    int32_t pos = 3, dest = 0;
    // Both buffers are given room for all 5 characters beforehand, since the text may start in one
    // width and end in the other.
    QByteArray shortData(5, 0);
    QString wide(5, QChar());
    uint8_t flags = 0, actual = 0;
    ReadRecordStr(at, pos, shortData, wide, flags, actual, dest, 5);
    EXPECT_EQ(actual & 1, 1);
    // The three characters read as 8-bit must appear in the wide text too, so they are carried
    // over when the width changes.
    EXPECT_EQ(wide, expected);
    EXPECT_EQ(dest, 5);
    // Inside the CONTINUE: 1 option byte + 2 characters of 2 bytes.
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(at, r->Continue);
}

} // namespace record_framework_test
