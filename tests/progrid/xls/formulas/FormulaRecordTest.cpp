// FORMULA cells: the cached result as read, made and written (with its STRING record), copies,
// shared formulas, moves, the records that must follow a formula, and cut records.
#include "FormulaRecordFixture.h"
#include "xlsAdapter/records/duzUXlsSST.h"

#include <cmath>

using namespace frm;

namespace {

std::unique_ptr<TFormulaRecord> Formula(const QByteArray &data) { return Make<TFormulaRecord>(0x06, data); }

// The word at 20 counts the token bytes, which start at 22. Anything behind them is left out.
QByteArray Tokens(const TFormulaRecord &r) { return DataOf(r).mid(22, GetWord(r.Data, 20)); }

// The records a stream holds, each as id and data.
std::vector<std::pair<int, QByteArray>> Split(const QByteArray &bytes)
{
    std::vector<std::pair<int, QByteArray>> out;
    // Each step is the 4 header bytes plus the size they give. A rest shorter than a header ends
    // the loop.
    for (int p = 0; p + 4 <= bytes.size();) {
        const int id = GetWord(reinterpret_cast<const uint8_t *>(bytes.constData()), p);
        const int size = GetWord(reinterpret_cast<const uint8_t *>(bytes.constData()), p + 2);
        out.emplace_back(id, bytes.mid(p + 4, size));
        p += 4 + size;
    }
    return out;
}

} // namespace

// Results are read from the 8 bytes at offset 6. A number fills them as a double, while the other
// kinds put a type in the first byte, a value in the third and FF FF in the last two.
TEST(FormulaRecord, LoadedResultsReadAsTheirValues)
{
    // The double 1.0 with its low byte first.
    const QByteArray one = B({0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    auto r = Formula(FormulaData(1, 2, one, Ref(0, 0)));
    EXPECT_EQ(VarType(r->Value()), varDouble);
    EXPECT_EQ(r->Value().AsDouble(), 1.0);
    // The options word was built as 0, so the 2 comes from loading.
    EXPECT_EQ(GetWord(r->Data, 14), 2) << "recalculated when the file is opened";
    // Written back as it now is, without a STRING record.
    EXPECT_EQ(Saved(*r), Record(0x06, FormulaData(1, 2, one, Ref(0, 0), 2)));
    // 22 fixed bytes and a 5-byte reference make 27, plus the 4-byte header.
    EXPECT_EQ(r->TotalSize(), 4 + 27);

    // Type 2 is an error code, 1 a boolean, 3 an empty result and 0 a text. The unknown error code
    // 0x99 and the unknown type 7 read as Empty, and a boolean byte of 2 reads as false. A text
    // without its STRING record reads as an empty string, which is not the same as Empty.
    const struct
    {
        int type, value;
        Variant want;
    } cases[] = {
        {2, 0x07, Variant(QStringLiteral("#DIV/0!"))}, {2, 0x00, Variant(QStringLiteral("#NULL!"))},
        {2, 0x2A, Variant(QStringLiteral("#N/A"))},    {2, 0x99, Variant()},
        {1, 1, Variant(true)},                         {1, 0, Variant(false)},
        {1, 2, Variant(false)},                        {3, 0, Variant()},
        {0, 0, Variant(QString(QLatin1String("")))},   {7, 0, Variant()},
    };
    for (const auto &c : cases) {
        auto f = Formula(FormulaData(0, 0, SpecialResult(c.type, c.value), QByteArray()));
        EXPECT_EQ(VarType(f->Value()), VarType(c.want)) << c.type << " " << c.value;
        // Empty results are settled by the type check above, so the comparison of values is
        // skipped for them.
        EXPECT_TRUE(f->Value() == c.want || VarIsEmpty(c.want)) << c.type << " " << c.value;
    }
}

TEST(FormulaRecord, MadeValuesAreStoredAsResults)
{
    // Makes a record of 27 data bytes at row 4, column 5 with format 17. The size leaves 5 bytes
    // for tokens that are not filled in yet.
    const auto made = [](const Variant &v, bool is1904 = false) {
        std::unique_ptr<TFormulaRecord> r(TFormulaRecord::CreateFromData(0x06, 27, 4, 5, 17, v, is1904));
        return r;
    };
    auto n = made(Variant(2.5));
    // The helper writes format 15, so the word at offset 4 is replaced by 17. The token length
    // stays 0 although 5 zero bytes follow it.
    EXPECT_EQ(DataOf(*n),
              FormulaData(4, 5, NumberResult(2.5), QByteArray(), 2).replace(4, 2, Le16(17)) + QByteArray(5, 0));
    EXPECT_EQ(n->Value().AsDouble(), 2.5);
    // The 1904 date system starts 1462 days later, so 40000 is stored as 40000 - 1462 = 38538.
    // Without the flag the serial number is stored unchanged.
    auto d = made(Variant::FromDate(40000), true);
    EXPECT_EQ(DataOf(*d).mid(6, 8), NumberResult(38538));
    EXPECT_EQ(d->Value().AsDouble(), 38538.0);
    EXPECT_EQ(DataOf(*made(Variant::FromDate(40000))).mid(6, 8), NumberResult(40000));
    auto b = made(Variant(true));
    EXPECT_EQ(DataOf(*b).mid(6, 8), B({1, 0, 1, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(b->Value(), Variant(true));
    EXPECT_EQ(DataOf(*made(Variant(false))).mid(6, 8), B({1, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
    // Eight zero bytes are also the bit pattern of the number 0.0, yet the made record has to
    // answer Empty for both kinds of missing value.
    for (const Variant &v : {Variant(), Variant::Null()}) {
        auto e = made(v);
        EXPECT_EQ(DataOf(*e).mid(6, 8), QByteArray(8, 0));
        EXPECT_TRUE(VarIsEmpty(e->Value()));
    }
    // The result bytes say only that the value is a text. The characters are kept beside the data
    // and come back through Value.
    auto s = made(Variant::FromAnsiString(QStringLiteral("ab")));
    EXPECT_EQ(DataOf(*s).mid(6, 8), B({0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(s->Value().AsString(), QStringLiteral("ab"));
}

// A text result does not fit the 8 result bytes, so saving adds a STRING record, and CONTINUE
// records when the text is too long for one. The size methods have to agree with the bytes really
// written, as they are checked against each other here.
TEST(FormulaRecord, TextResultsWriteAStringRecordSplitIntoContinues)
{
    std::unique_ptr<TFormulaRecord> r(
        TFormulaRecord::CreateFromData(0x06, 22, 0, 0, 15, Variant(QStringLiteral("hello")), false));
    const auto parts = Split(Saved(*r));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].first, 0x06);
    // STRING data is the character count as a word, an option byte of 0 for 8-bit characters, then
    // the characters.
    EXPECT_EQ(parts[1], std::make_pair(0x0207, B({5, 0, 0, 'h', 'e', 'l', 'l', 'o'})));
    // 4 + 22 for the formula and 4 + 8 for the STRING. The next check leaves out both headers.
    EXPECT_EQ(r->TotalSize(), 26 + 12);
    EXPECT_EQ(r->TotalSizeNoHeaders(), 22 + 8);

    // 10000 characters: 3 + 10000 bytes, 8219 in the STRING and 1 + 1784 in one CONTINUE.
    QString text;
    // The running alphabet makes a character lost or doubled at the split visible when the text is
    // read back.
    for (int i = 0; i < 10000; ++i)
        text += QChar(u'a' + i % 26);
    r->SetFormulaValue(Variant(text));
    const QByteArray saved = Saved(*r);
    const auto big = Split(saved);
    ASSERT_EQ(big.size(), 3u);
    EXPECT_EQ(big[1].first, 0x0207);
    // 3 leading bytes and 8216 characters, which leaves 10000 - 8216 = 1784 for the CONTINUE.
    EXPECT_EQ(big[1].second.size(), 8219);
    EXPECT_EQ(big[2].first, 0x003C);
    EXPECT_EQ(big[2].second.size(), 1785);
    EXPECT_EQ(big[2].second[0], 0) << "the option byte leads the CONTINUE";
    EXPECT_EQ(r->TotalSize(), saved.size());
    EXPECT_EQ(r->TotalSizeNoHeaders(), 22 + 8219 + 1785);
    // The STRING reads back as the text.
    Stream st(saved.mid(26) + Record(0x0A, QByteArray()));
    std::unique_ptr<TBaseRecord> str(LoadRecord(st.file.get(), st.Header));
    EXPECT_EQ(static_cast<TStringRecord *>(str.get())->Value(), text);

    // 16-bit text splits on whole characters.
    r->SetFormulaValue(Variant(QString(5000, QChar(0x3A9))));
    const auto wide = Split(Saved(*r));
    ASSERT_EQ(wide.size(), 3u);
    // 5000 characters take 3 + 10000 bytes. The STRING holds (8219 - 3) / 2 = 4108 of them, and
    // the other 892 take 1784 bytes behind a new option byte.
    EXPECT_EQ(wide[2].second.size(), 1 + 10003 - 8219);
    // The option byte is repeated in the CONTINUE and again says 16-bit characters.
    EXPECT_EQ(wide[2].second[0], 1);

    // Recalculation drops the cached text; what it saves reads back Empty as well.
    EXPECT_EQ(r->FixTotalSize(true), 26);
    EXPECT_TRUE(VarIsEmpty(r->Value()));
    const auto reset = Split(Saved(*r));
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_TRUE(VarIsEmpty(Formula(reset[0].second)->Value()));
}

TEST(FormulaRecord, CopiesReadEmptyAndOwnTheirArrayAndTable)
{
    auto r = Formula(FormulaData(3, 1, NumberResult(7), Ref(0, 0)));
    // release hands the raw pointer over, and from here on the formula owns the array record. The
    // table record below goes the same way.
    r->SetArrayRecord(Make<TArrayRecord>(0x221, Le16(3) + Le16(3) + B({1, 1}) + QByteArray(8, 0) + Le16(0)).release());
    r->SetTableRecord(Make<TTableRecord>(0x236, QByteArray(16, 0)).release());
    std::unique_ptr<TFormulaRecord> c(static_cast<TFormulaRecord *>(r->CopyTo()));
    // The copy drops the result but keeps place, tokens and attached records. The source still has
    // its 7 further down.
    EXPECT_TRUE(VarIsEmpty(c->Value()));
    // Stored as an empty result, so that the copy reads Empty after a save too (an error result
    // of code 0 read back as "#NULL!").
    EXPECT_EQ(DataOf(*c).mid(6, 8), B({3, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_TRUE(VarIsEmpty(Formula(DataOf(*c))->Value()));
    EXPECT_EQ(r->Value().AsDouble(), 7.0);
    ASSERT_NE(c->ArrayRecord(), nullptr);
    // Different pointers with equal bytes show a deep copy. With a shared pointer, two owners
    // would delete the same record.
    EXPECT_NE(c->ArrayRecord(), r->ArrayRecord());
    EXPECT_EQ(DataOf(*c->ArrayRecord()), DataOf(*r->ArrayRecord()));
    EXPECT_NE(c->TableRecord(), r->TableRecord());
    // Formula, then ARRAY, then TABLE.
    const auto parts = Split(Saved(*c));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].first, 0x221);
    EXPECT_EQ(parts[2].first, 0x236);
    // 4 + 22 + 5 for the formula, and 4 + 16 for each of the two attached records.
    EXPECT_EQ(c->TotalSize(), 31 + 20 + 20);
}

// A formula that consists of a single 0x01 token only names the place of a shared formula. IsExp
// turns that place into a key, and MixShared replaces the token by the shared tokens, moved to the
// cell.
TEST(FormulaRecord, ExpTokensPointToSharedFormulasThatExpandForTheCell)
{
    auto exp = Formula(FormulaData(10, 3, NumberResult(0), B({0x01}) + Le16(5) + Le16(2)));
    uint32_t key = 0;
    ASSERT_TRUE(exp->IsExp(key));
    // The column is in the high word and the row in the low word: row 5, column 2 gives
    // 0x00020005.
    EXPECT_EQ(key, 0x00020005u);
    EXPECT_FALSE(Formula(FormulaData(10, 3, NumberResult(0), Ref(5, 2)))->IsExp(key));
    // One more byte behind the token and it no longer counts as a pointer to a shared formula.
    EXPECT_FALSE(Formula(FormulaData(10, 3, NumberResult(0), B({0x01}) + Le16(5) + Le16(2) + B({0x15})))->IsExp(key));

    // Shared tokens: row - 1, column + 2, and an absolute reference.
    const QByteArray shared = Le16(5) + Le16(12) + B({2, 4, 0, 3}) + Le16(11) + B({0x2C}) + Le16(0xFFFF) + Le16(2 | Rel)
                              + Ref(0, 0, 0) + B({0x03});
    // The cell is at row 10, column 3. The offsets -1 (0xFFFF) and +2 therefore give row 9, column
    // 5, which is F10 in the text. Token 0x2C becomes the ordinary 0x24, and the absolute
    // reference is copied unchanged.
    exp->MixShared(reinterpret_cast<const uint8_t *>(shared.constData()), int32_t(shared.size()));
    // The shared record has 10 bytes before its tokens and the formula has 22, hence the
    // difference of 12.
    EXPECT_EQ(exp->DataSize, shared.size() + 12);
    EXPECT_EQ(Tokens(*exp), Ref(9, 5) + Ref(0, 0, 0) + B({0x03}));
    EXPECT_EQ(DecodeFormula(*exp), QStringLiteral("=F10+$A$1"));

    // Shared tokens that run past their data are refused for the cell.
    for (const QByteArray &bad : {shared.left(9), Le16(5) + Le16(12) + B({2, 4, 0, 3}) + Le16(6) + B({0x2C, 1, 0}),
                                  Le16(5) + Le16(12) + B({2, 4, 0, 3}) + Le16(3) + B({0x2C, 1, 0})}) {
        // Each case needs a fresh formula that still holds only its 0x01 token.
        auto f = Formula(FormulaData(10, 3, NumberResult(0), B({0x01}) + Le16(5) + Le16(2)));
        const auto *d = reinterpret_cast<const uint8_t *>(bad.constData());
        const QString m = MessageOf([&] { f->MixShared(d, int32_t(bad.size())); });
        // The first case is 9 bytes long, too short for the 10 fixed bytes, so no token was
        // reached and the id is 0, padded with a space. The other two stop inside the 0x2C token.
        // Row 11, column 4 is the cell (10, 3) counted from 1.
        const QString token = bad.size() < 10 ? QStringLiteral(" 0") : QStringLiteral("2C");
        EXPECT_EQ(m, QStringLiteral("Formula at Row 11, column 4 is not supported. Token Id: 0x") + token);
    }
}

TEST(FormulaRecord, MovesWithRowsColumnsAndCopies)
{
    // The reference to row 7 is relative and the one to row 2 absolute, so the steps below can
    // tell a copy, which moves only the first, from an insertion.
    auto r = Formula(FormulaData(6, 2, NumberResult(0), Ref(7, 1) + Ref(2, 1, 0) + B({0x03})));
    r->SetTableRecord(Make<TTableRecord>(0x236, Le16(6) + Le16(8) + B({2, 3}) + Le16(0) + Le16(7) + Le16(1)
                                                      + Le16(0xFFFF) + Le16(0xFFFF)).release());
    // Two rows go in before row 5. The cell moves from 6 to 8 and its reference from 7 to 9, while
    // the reference to row 2 lies above the insertion and stays.
    r->ArrangeInsertRowsAndCols(5, 2, 0, 0, OnSheet(0));
    EXPECT_EQ(r->Row(), 8);
    EXPECT_EQ(Tokens(*r), Ref(9, 1) + Ref(2, 1, 0) + B({0x03}));
    // The table's range moves from 6..8 to 8..10 and its input row from 7 to 9. The word 3 between
    // them is the options word, which was built as 0.
    EXPECT_EQ(DataOf(*r->TableRecord()).left(10), Le16(8) + Le16(10) + B({2, 3}) + Le16(3) + Le16(9));

    // On another sheet only the cell's own sheet moves the table.
    TSheetInfo other;
    // The rows are inserted on sheet 1, but the formula stands on sheet 0.
    other.InsSheet = 1;
    other.FormulaSheet = 0;
    r->ArrangeInsertRowsAndCols(0, 1, 0, 0, other);
    EXPECT_EQ(r->Row(), 8);
    EXPECT_EQ(GetWord(r->TableRecord()->Data, 0), 8);

    // Cell, table range and relative reference all shift by 3 rows and 1 column. The absolute
    // reference keeps its target, unlike after an insertion above it.
    r->ArrangeCopyRowsAndCols(3, 1);
    EXPECT_EQ(r->Row(), 11);
    EXPECT_EQ(r->Column(), 3);
    EXPECT_EQ(Tokens(*r), Ref(12, 2) + Ref(2, 1, 0) + B({0x03}));
    EXPECT_EQ(DataOf(*r->TableRecord()).left(6), Le16(11) + Le16(13) + B({3, 4}));

    auto bad = Formula(FormulaData(2, 1, NumberResult(0), B({0x26}) + QByteArray(6, 0)));
    // The cell starts at row 2, which is Row 3 counted from 1. The message says Row 4 because it
    // names the place after the insertion.
    EXPECT_EQ(MessageOf([&] { bad->ArrangeInsertRowsAndCols(0, 1, 0, 0, OnSheet(0)); }),
              QStringLiteral("Formula at Row 4, column 2 is not supported. Token Id: 0x26"));
    EXPECT_EQ(MessageOf([&] { bad->ArrangeCopyRowsAndCols(1, 0); }),
              QStringLiteral("Formula at Row 4, column 2 is not supported. Token Id: 0x26"));
}

// The record holds first and last row as words, first and last column as bytes, the options word,
// and then row and column of two input cells. 0xFFFF in both words of an input cell means there is
// none.
TEST(TableRecord, RangeAndInputCellsFollowRowsAndColumns)
{
    const QByteArray table = Le16(4) + Le16(9) + B({2, 254}) + Le16(0) + Le16(3) + Le16(1) + Le16(20) + Le16(0x00FF);
    auto t = Make<TTableRecord>(0x236, table);
    // The word was built as 0 and is set to 3 by loading.
    EXPECT_EQ(GetWord(t->Data, 6), 3) << "always calculated, and on open";
    // Two rows before row 5 and one column before column 3. The last row goes from 9 to 11, the
    // last column from 254 to 255 and the second input row from 20 to 22. The first input cell at
    // (3, 1) lies before both positions, and the second input column stays at 0xFF.
    t->ArrangeInsertRowsAndCols(5, 2, 3, 1);
    EXPECT_EQ(DataOf(*t), Le16(4) + Le16(11) + B({2, 255}) + Le16(3) + Le16(3) + Le16(1) + Le16(22) + Le16(0x00FF));
    // A copy up past the first row pushes the first input cell to "none".
    t->ArrangeCopyRowsAndCols(-4, 0);
    EXPECT_EQ(DataOf(*t).left(4), Le16(0) + Le16(7));
    EXPECT_EQ(DataOf(*t).mid(8), Le16(0xFFFF) + Le16(0xFFFF) + Le16(18) + Le16(0x00FF));
    const QByteArray before = DataOf(*t);
    // The range now starts at row 0, so the move would put it at -2. Unlike an input cell, the
    // range itself may not leave the sheet.
    EXPECT_EQ(MessageOf([&] { t->ArrangeCopyRowsAndCols(-2, 0); }),
              QStringLiteral("Too many entries for this kind of record (-2 out of a maximum of 65535)"));
    EXPECT_EQ(DataOf(*t), before) << "a refused move changes nothing";
    // The first column, 2 + 254 = 256, no longer fits its byte.
    EXPECT_EQ(MessageOf([&] { t->ArrangeCopyRowsAndCols(0, 254); }),
              QStringLiteral("Too many entries for this kind of record (256 out of a maximum of 255)"));
}

// LoadRecord attaches an ARRAY or TABLE to the formula before it, and leaves the header of the
// record after that in the stream's Header. This lets it refuse a record that may not follow the
// one just read.
TEST(FormulaRecord, SubRecordsFollowOnlyTheirFormula)
{
    const QByteArray formula = Record(0x06, FormulaData(0, 0, SpecialResult(0, 0), Ref(0, 0)));
    const QByteArray array = Record(0x221, Le16(0) + Le16(1) + B({0, 0}) + QByteArray(6, 0) + Le16(5) + Ref(0, 0));
    const QByteArray table = Record(0x236, QByteArray(16, 0));
    const QByteArray string = Record(0x207, B({2, 0, 0, 'o', 'k'}));
    const QByteArray eof = Record(0x0A, QByteArray());
    {
        Stream s(formula + array + string + eof);
        std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
        auto *f = dynamic_cast<TFormulaRecord *>(r.get());
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->ArrayRecord(), nullptr);
        EXPECT_EQ(f->TableRecord(), nullptr);
        // The array has been consumed as part of the formula, while the STRING is left for a call
        // of its own.
        EXPECT_EQ(s.Header.Id, 0x207) << "the STRING comes next";
        std::unique_ptr<TBaseRecord> str(LoadRecord(s.file.get(), s.Header));
        EXPECT_EQ(static_cast<TStringRecord *>(str.get())->Value(), QStringLiteral("ok"));
    }
    {
        Stream s(formula + table + string + eof);
        std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
        EXPECT_NE(static_cast<TFormulaRecord *>(r.get())->TableRecord(), nullptr);
    }
    const QByteArray shrfmla = Record(0x4BC, QByteArray(10, 0));
    const QByteArray number = Record(0x203, QByteArray(14, 0));
    const QByteArray labelsst = Record(0xFD, QByteArray(10, 0));
    // A STRING may follow a shared formula, a formula, or a formula with its table. An empty
    // message means that nothing was thrown.
    for (const QByteArray &ok : {shrfmla + string, formula + string, formula + table + string})
        EXPECT_EQ(MessageOf([&] {
                      Stream s(ok + eof);
                      std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
                  }),
                  QString());
    // An ARRAY or TABLE needs a formula directly before it, and a formula takes only one of them.
    // A STRING behind a number or an end record is refused too.
    for (const QByteArray &bad : {labelsst + array, number + table, number + string, formula + array + table,
                                  formula + table + array, formula + array + array, shrfmla + table, array + array,
                                  Record(0x0A, QByteArray()) + string})
        EXPECT_EQ(MessageOf([&] {
                      // A single LoadRecord call has to raise the error, because the wrong
                      // follower is seen while the first record is being read.
                      Stream s(bad + eof);
                      std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
                  }),
                  QStringLiteral("Error reading Excel records. File invalid"))
            << bad.toHex().toStdString();
}

TEST(FormulaRecord, CutRecordsAndTokenLengthsBeyondTheDataAreRefused)
{
    // The smallest size at which each record still loads. The formula needs 22 + 5 bytes and the
    // name 15 + 3 + 7, both down to the last token byte. The shared formula needs only its 10
    // fixed bytes, as its missing tokens are reported later by MixShared.
    const struct
    {
        int id;
        QByteArray data;
        int min;
    } cases[] = {
        {0x06, FormulaData(1, 1, NumberResult(1), Ref(0, 0)), 27},
        {0x04BC, Le16(0) + Le16(1) + B({0, 0, 0, 2}) + Le16(5) + B({0x2C}) + Le32(0), 10},
        {0x18, NameData(QStringLiteral("Abc"), Ref3D(0, 1, 1)), 25},
        {0x236, QByteArray(16, 0), 16},
    };
    for (const auto &c : cases) {
        // Runs through each length from no data up to the complete record, so both sides of the
        // limit are covered.
        for (int n = 0; n <= c.data.size(); ++n) {
            const QString m = MessageOf([&] {
                Stream s(Record(c.id, c.data.left(n)) + Record(0x0A, QByteArray()));
                std::unique_ptr<TBaseRecord> r(LoadRecord(s.file.get(), s.Header));
            });
            if (n < c.min)
                EXPECT_EQ(m, Format(QStringLiteral("Record with ID 0x%x is invalid"), {c.id})) << c.id << " at " << n;
            else
                EXPECT_EQ(m, QString()) << c.id << " cut at " << n;
        }
    }
    // Token lengths one past the data.
    QByteArray f = FormulaData(1, 1, NumberResult(1), Ref(0, 0));
    // Low byte of the token length: 6 is claimed where 5 bytes follow.
    f[20] = 6;
    EXPECT_EQ(MessageOf([&] { Formula(f); }), QStringLiteral("Record with ID 0x6 is invalid"));
    QByteArray n = NameData(QStringLiteral("Abc"), Ref3D(0, 1, 1));
    // In a NAME the token length is at offset 4. The reference has 7 bytes, and 8 are claimed.
    n[4] = 8;
    EXPECT_EQ(MessageOf([&] { Make<TNameRecord>(0x18, n); }), QStringLiteral("Record with ID 0x18 is invalid"));
}
