// Cell formats, fonts, number formats and the palette: the XF record and the format value in
// both directions, deduplication of fonts and formats, built-in formats and default colours.
#include "RecordFixture.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/records/duzUXlsPalette.h"
#include "xlsAdapter/records/duzUXlsXF.h"

namespace formats_test {

using namespace rec;

namespace {

// The settings are the same for each call, so two fonts made here differ only in name and colour.
// That lets the tests control when two records are equal.
TWbFont Font(const QString &Name, int Color = 1)
{
    TWbFont f;
    f.Name = Name;
    f.Size20 = 200;
    f.ColorIndex = Color;
    return f;
}

// An XF record has 20 bytes; with the last 16 at zero, only the font index and the format id
// matter.
QByteArray XFBytes(int Font, int Format)
{
    return Le16(Font) + Le16(Format) + QByteArray(16, 0);
}

// Restores the global settings a test changes.
struct SettingsGuard
{
    // The copy is taken when the guard is created, so the guard has to be declared before the
    // first change to the settings.
    TFormatSettings Saved = FormatSettings;
    // Restoring in the destructor also works when a failed assertion leaves the test early.
    ~SettingsGuard() { FormatSettings = Saved; }
};

} // namespace

TEST(Formats, FontRecordBytesAndBack)
{
    TWbFont f = Font("Arial");
    // The three styles end up in three different fields: bold in the weight, italic in the options
    // and subscript in the escapement.
    f.Style = {flsBold, flsItalic, flsSubscript};
    f.Underline = fu_DoubleAccounting;
    f.Family = 2;
    f.CharSet = 1;
    std::unique_ptr<TFontRecord> r(TFontRecord::CreateFromWbFont(f));
    // Height, options, colour 1 + 7, weight 700, escapement 2, underline 0x22, family, charset,
    // reserved, then the name with a 1-byte count in 16-bit characters.
    EXPECT_EQ(DataOf(*r), Le16(200) + Le16(2) + Le16(8) + Le16(700) + Le16(2) + B({0x22, 2, 1, 0}) +
                              B({5, 1, 'A', 0, 'r', 0, 'i', 0, 'a', 0, 'l', 0}));
    // Reading back undoes the colour shift, 8 - 7 = 1, and gathers the style set from the three
    // fields again.
    const TWbFont back = r->WbFont();
    EXPECT_EQ(back.Name, "Arial");
    EXPECT_EQ(back.Size20, 200);
    EXPECT_EQ(back.ColorIndex, 1);
    EXPECT_TRUE(back.Style == f.Style);
    EXPECT_EQ(back.Underline, fu_DoubleAccounting);
    EXPECT_EQ(back.Family, 2);
    EXPECT_EQ(back.CharSet, 1);

    // Weight 800 is not bold; escapement 1 is superscript; an unknown underline is none.
    auto heavy = Make<TFontRecord>(0x0031, Le16(200) + Le16(8) + Le16(8) + Le16(800) + Le16(1) + B({3, 0, 0, 0}) +
                                               B({1, 0, 'x'}));
    // The option value 8 is strike-out. Together with escapement 1 that gives two styles, and the
    // weight of 800 adds none.
    EXPECT_TRUE(heavy->Style() == (SetOfTWbFontStyle{flsStrikeOut, flsSuperscript}));
    EXPECT_EQ(heavy->Underline(), fu_None);

    // The name has a 1 byte count, so 255 characters are the most a font name can have.
    EXPECT_EQ(MessageOf([] { delete TFontRecord::CreateFromWbFont(Font(QString(256, QLatin1Char('n')))); }),
              "Invalid String record");
}

TEST(Formats, AddFontSkipsIndexFour)
{
    TFontRecordList fonts;
    // No font gets index 4, so the fifth font has index 5 and each later index is one more than
    // its position in the list.
    const int expected[] = {0, 1, 2, 3, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fonts.AddFont(Font("F" + QString::number(i))), expected[i]);
    // The same font byte for byte gives the existing index.
    EXPECT_EQ(fonts.AddFont(Font("F4")), 5);
    EXPECT_EQ(fonts.AddFont(Font("F1")), 1);
    EXPECT_EQ(fonts.Count(), 6);
    // A different colour is a different font.
    EXPECT_EQ(fonts.AddFont(Font("F1", 3)), 7);

    const struct
    {
        int fontIndex;
        int position;
    } cases[] = {{0, 0}, {3, 3}, {4, 3}, {5, 4}, {7, 6}, {8, 0}, {1000, 0}};
    // This is the way back from a file index to a position: 5 gives 4 and 7 gives 6, while the
    // unused 4 falls to 3. The list holds seven fonts, so 8 would be position 7, past the end, and
    // such an index falls back to font 0.
    for (const auto &c : cases) {
        auto xf = Make<TXFRecord>(0x00E0, XFBytes(c.fontIndex, 0));
        EXPECT_EQ(xf->GetActualFontIndex(&fonts), c.position) << c.fontIndex;
    }
}

TEST(Formats, AddFormatAndGetFormat)
{
    TFormatRecordList formats;
    // Built-in texts are answered with their fixed ids and add no record, which is why the count
    // is still 0 afterwards.
    EXPECT_EQ(formats.AddFormat("0.00"), 2);
    EXPECT_EQ(formats.AddFormat(""), 0);
    EXPECT_EQ(formats.AddFormat("@"), 49);
    EXPECT_EQ(formats.Count(), 0);
    // Ids for added formats start at 164. Asking again for the same text returns the id already
    // given.
    EXPECT_EQ(formats.AddFormat("0.000"), 164);
    EXPECT_EQ(formats.AddFormat("0.000"), 164);
    EXPECT_EQ(formats.AddFormat("0.0000"), 165);
    EXPECT_EQ(formats.Count(), 2);

    TFormatRecordList fromFile;
    fromFile.Add(TFormatRecord::CreateFromData("#,##0.0", 170));
    fromFile.Add(TFormatRecord::CreateFromData("0.0", 166));
    // The new id is one above the highest in the list, 170 + 1, although 167 to 169 are free.
    EXPECT_EQ(fromFile.AddFormat("0.000"), 171);
    // A FORMAT record with the text of a built-in one wins over the built-in id.
    fromFile.Add(TFormatRecord::CreateFromData("0", 180));
    EXPECT_EQ(fromFile.AddFormat("0"), 180);
    EXPECT_EQ(fromFile.GetFormat(166), "0.0");
    EXPECT_EQ(fromFile.GetFormat(171), "0.000");
    EXPECT_EQ(fromFile.GetFormat(10), "0.00%");
    // An id with neither a record nor a known built-in text gives an empty string instead of an
    // error.
    EXPECT_EQ(fromFile.GetFormat(5), "");
    EXPECT_EQ(fromFile.GetFormat(200), "");
    // A record's text matches whole and character for character, 8-bit or 16-bit alike.
    fromFile.Add(TFormatRecord::CreateFromData(QStringLiteral("0.00 \u20AC"), 181));
    EXPECT_EQ(fromFile.AddFormat("0.0"), 166);
    EXPECT_EQ(fromFile.AddFormat(QStringLiteral("0.00 \u20AC")), 181);
    // U+20AC and U+00AC share the low byte 0xAC, so a comparison that looked at low bytes alone
    // would wrongly return 181.
    EXPECT_EQ(fromFile.AddFormat(QStringLiteral("0.00 \u00AC")), 182);
    // This text is the beginning of the one with id 181. It has to get its own id, since a match
    // on a prefix is not enough.
    EXPECT_EQ(fromFile.AddFormat("0.00 "), 183);
    EXPECT_EQ(fromFile.AddFormat("0.00%"), 10);

    // The record's bytes: id, then the string with a 2-byte count.
    std::unique_ptr<TFormatRecord> r(TFormatRecord::CreateFromData("0%", 170));
    EXPECT_EQ(DataOf(*r), Le16(170) + B({2, 0, 0, '0', '%'}));

    // 16-bit text that one record cannot hold is refused and nothing is added.
    const QString huge(40000, QChar(0x263A));
    // At 16 bits the 40000 characters need 80000 bytes, more than the 16-bit size of a record can
    // express.
    EXPECT_EQ(MessageOf([&] { formats.AddFormat(huge); }), "Invalid String record");
    EXPECT_EQ(formats.Count(), 2);
    // The same number of 8-bit characters fits. The id 166 follows directly on 165, so the refused
    // text used up none.
    EXPECT_EQ(formats.AddFormat(QString(40000, QLatin1Char('0'))), 166);
}

// A lookup sorts the records by id, equal ids staying in the order they came, for short lists
// and long ones alike.
TEST(Formats, LookupSortsByIdKeepingEqualIdsInOrder)
{
    // The lengths run from 2 to 80 so that both short and long lists are sorted and compared with
    // the expected order.
    for (int n : {2, 9, 32, 33, 80}) {
        TFormatRecordList formats;
        std::vector<std::pair<int, QString>> want;
        for (int i = 0; i < n; ++i) {
            // The ids come from a small range in mixed order, so they repeat: nine records share
            // five ids, starting with 167, 164, 166, 168, 165 and then 167 again. The text holds
            // the number i, which tells records with equal ids apart.
            const int id = 164 + (i * 7 + 3) % (n / 2 + 1);
            const QString text = QStringLiteral("0.%1").arg(i);
            formats.Add(TFormatRecord::CreateFromData(text, uint16_t(id)));
            want.emplace_back(id, text);
        }
        // The standard stable sort serves as the model for the order that the list has to reach.
        std::stable_sort(want.begin(), want.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        int32_t at = -1;
        // The lookup is what triggers the sorting, so it has to come before the items are
        // compared.
        EXPECT_TRUE(formats.Find(want.back().first, at)) << n;
        // The flag records that the order is now valid; without it the comparison below would say
        // nothing about the sort.
        ASSERT_TRUE(formats.Sorted);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(formats.Items(i)->FormatId(), want[size_t(i)].first) << n << " " << i;
            EXPECT_EQ(formats.Items(i)->Value(), want[size_t(i)].second) << n << " " << i;
        }
    }
}

TEST(Formats, BuiltInDateFormatsFollowTheLocale)
{
    SettingsGuard guard;
    // Only the order of day, month and year is taken from the locale. Each part is widened, so
    // M/d/yy gives mm/dd/YYYY, and a pattern without any of them, such as ggg, falls back to
    // month, day, year. Format 22 adds the time with the locale's time separator.
    const struct
    {
        const char *shortDate;
        char dateSep;
        char timeSep;
        const char *f14;
        const char *f22;
    } cases[] = {
        {"dd.MM.yyyy", '.', ':', "dd.mm.YYYY", "dd.mm.YYYY hh:mm"},
        {"yyyy-MM-dd", '-', '.', "YYYY-mm-dd", "YYYY-mm-dd hh.mm"},
        {"M/d/yy", '/', ':', "mm/dd/YYYY", "mm/dd/YYYY hh:mm"},
        {"ggg", '/', ':', "mm/dd/YYYY", "mm/dd/YYYY hh:mm"},
    };
    for (const auto &c : cases) {
        FormatSettings.ShortDateFormat = QString::fromLatin1(c.shortDate);
        FormatSettings.DateSeparator = QLatin1Char(c.dateSep);
        FormatSettings.TimeSeparator = QLatin1Char(c.timeSep);
        EXPECT_EQ(BuiltInFormat(14), c.f14) << c.shortDate;
        EXPECT_EQ(BuiltInFormat(22), c.f22) << c.shortDate;
        // The lookup finds the locale's texts under their built-in ids.
        TFormatRecordList formats;
        // Since the texts change with the settings, a lookup has to build them from the current
        // ones. No record may be added for them.
        EXPECT_EQ(formats.AddFormat(QString::fromLatin1(c.f14)), 14) << c.shortDate;
        EXPECT_EQ(formats.AddFormat(QString::fromLatin1(c.f22)), 22) << c.shortDate;
        EXPECT_EQ(formats.Count(), 0) << c.shortDate;
    }
    FormatSettings.ShortDateFormat = "dd.MM.yyyy";
    FormatSettings.DateSeparator = QLatin1Char('.');
    TFormatRecordList formats;
    EXPECT_EQ(formats.AddFormat("dd.mm.YYYY"), 14);
    // Format 15 keeps its dashes although the date separator is now a dot: unlike 14 and 22, it
    // does not follow these settings.
    EXPECT_EQ(BuiltInFormat(15), "DD-MMM-YY");
    EXPECT_EQ(BuiltInFormat(40), "#,##0.00 _$;[Red]-#,##0.00 _$");
}

TEST(Formats, XFToFormatAndBack)
{
    TFontRecordList fonts;
    fonts.AddFont(Font("Arial", 20));
    TFormatRecordList formats;

    // This packs five fields into one 32-bit value: top colour 20 in bits 0 to 6, bottom colour 64
    // from bit 7, diagonal colour 12 from bit 14, diagonal line style 7 from bit 21 and fill
    // pattern 1 from bit 26.
    const uint32_t area14 = 20 + 64 * 128 + (12u << 14) + (7u << 21) + (1u << 26);
    // In the alignment byte 0x1A, the low bits 2 centre the text across, 8 turns wrapping on and
    // 0x10 centres it vertically; 45 is the rotation. The low byte 0x13 holds indent 3 and shrink
    // to fit. The digits of 0x6521 are, from the lowest, the left, right, top and bottom line
    // styles.
    const QByteArray bytes = Le16(0) + Le16(2) + Le16(0x0021) + B({0x1A, 45}) + Le16(0xFC13) + Le16(0x6521) +
                             Le16(10 + 5 * 128 + 3 * 16384) + Le32(area14) + Le16(10 + (65 << 7));
    auto xf = Make<TXFRecord>(0x00E0, bytes);
    const TWbFormat f = xf->WbFormat(&fonts, &formats);
    EXPECT_EQ(f.Font.Name, "Arial");
    EXPECT_EQ(f.Font.ColorIndex, 20);
    EXPECT_EQ(f.Borders.Left.Style, fbs_Thin);
    // Colours in the file are 7 higher than in the format value, so 10 reads as 3, and in the same
    // way 20 as 13 and 64 as 57.
    EXPECT_EQ(f.Borders.Left.ColorIndex, 3);
    EXPECT_EQ(f.Borders.Right.Style, fbs_Medium);
    EXPECT_EQ(f.Borders.Right.ColorIndex, 1); // file index 5 is below 8
    EXPECT_EQ(f.Borders.Top.Style, fbs_Thick);
    EXPECT_EQ(f.Borders.Top.ColorIndex, 13);
    EXPECT_EQ(f.Borders.Bottom.Style, fbs_Double);
    EXPECT_EQ(f.Borders.Bottom.ColorIndex, 57);
    EXPECT_EQ(f.Borders.Diagonal.Style, fbs_Hair);
    EXPECT_EQ(f.Borders.Diagonal.ColorIndex, 5);
    EXPECT_EQ(f.Borders.DiagonalStyle, fdb_Both);
    EXPECT_EQ(f.Format, "0.00");
    // Patterns are numbered one higher than in the file, where this fill is 1.
    EXPECT_EQ(f.FillPattern.Pattern, 2);
    EXPECT_EQ(f.FillPattern.FgColorIndex, 3);
    EXPECT_EQ(f.FillPattern.BgColorIndex, 58);
    EXPECT_EQ(f.HAlignment, fha_center);
    EXPECT_EQ(f.VAlignment, fva_center);
    EXPECT_TRUE(f.Locked);
    EXPECT_FALSE(f.Hidden);
    EXPECT_EQ(f.Parent, 32);
    EXPECT_TRUE(f.WrapText);
    EXPECT_TRUE(f.ShrinkToFit);
    EXPECT_EQ(f.Rotation, 45);
    EXPECT_EQ(f.Indent, 3);

    // Back: the parent is not kept, the right colour 1 becomes the file's 8; the font and the
    // number format are found, not added.
    std::unique_ptr<TXFRecord> made(TXFRecord::CreateFromFormat(f, &fonts, &formats));
    const QByteArray expected = Le16(0) + Le16(2) + Le16(0x0001) + B({0x1A, 45}) + Le16(0xFC13) + Le16(0x6521) +
                                Le16(10 + 8 * 128 + 3 * 16384) + Le32(area14) + Le16(10 + (65 << 7));
    EXPECT_EQ(DataOf(*made), expected);
    // Had the font or the number format been added again, repeated saving would make both lists
    // grow.
    EXPECT_EQ(fonts.Count(), 1);
    EXPECT_EQ(formats.Count(), 0);

    TXFRecordList xfs;
    // The list gets copies, because the originals stay owned by their unique_ptr.
    xfs.Add(CopyOf(xf.get()));
    xfs.Add(CopyOf(made.get()));
    // The starting value 7 is neither of the expected results, so the test notices if index is
    // left unset.
    int32_t index = 7;
    EXPECT_TRUE(xfs.FindFormat(made.get(), index));
    // The first entry differs from the one searched for in its parent and right colour. Finding
    // index 1 shows that these bytes take part in the comparison.
    EXPECT_EQ(index, 1);
    auto other = Make<TXFRecord>(0x00E0, XFBytes(0, 3));
    EXPECT_FALSE(xfs.FindFormat(other.get(), index));
    // A miss sets index to -1, unlike the column list's lookup, which gives a place to insert.
    EXPECT_EQ(index, -1);
}

TEST(Formats, BorderColoursAreClamped)
{
    TFontRecordList fonts;
    TFormatRecordList formats;
    TWbFormat f;
    // Colours are limited to 1 to 57 and then raised by 7. So 0 is written as 8 and 70 as 64,
    // while 57 and 56 pass unchanged as 64 and 63.
    f.Borders.Left.ColorIndex = 0;
    f.Borders.Right.ColorIndex = 70;
    f.Borders.Top.ColorIndex = 57;
    f.Borders.Bottom.ColorIndex = 56;
    f.FillPattern.Pattern = 0; // taken as no fill
    std::unique_ptr<TXFRecord> r(TXFRecord::CreateFromFormat(f, &fonts, &formats));
    EXPECT_EQ(GetWord(r->Data, 12), 8 + 64 * 128);
    // The mask keeps the low 14 bits, which hold the top and bottom colours of 7 bits each.
    EXPECT_EQ(GetLongWord(r->Data, 14) & 0x3FFF, 64u + 63 * 128);
    EXPECT_EQ(r->CellPattern(), 0);
    // Pattern 1 means no fill in the format value and is 0 in the file, so it has to give the same
    // record as the 0 used above.
    f.FillPattern.Pattern = 1;
    std::unique_ptr<TXFRecord> none(TXFRecord::CreateFromFormat(f, &fonts, &formats));
    EXPECT_EQ(DataOf(*none), DataOf(*r));
}

TEST(Formats, UsedColors)
{
    TFontRecordList fonts;
    fonts.AddFont(Font("Arial", 20));
    TFormatRecordList formats;
    TXFRecordList xfs;

    TWbFormat f;
    f.Font = Font("Arial", 20);
    // Each border is given as line style and colour.
    f.Borders.Left = {fbs_Thin, 3};
    f.Borders.Right = {fbs_None, 4}; // no style: colour not used
    f.Borders.Diagonal = {fbs_Dotted, 6};
    f.FillPattern = {2, 9, 10}; // solid: background not used
    xfs.Add(TXFRecord::CreateFromFormat(f, &fonts, &formats));
    TWbFormat g;
    g.Font = Font("Arial", 20);
    // Pattern 4 is not solid, so both of its colours are visible and count as used, unlike the 10
    // in the first format.
    g.FillPattern = {4, 11, 12};
    // Colour 56 lies one past the end of an array of 56 entries, so the first call below has to
    // skip it and not write outside the array.
    g.Borders.Bottom = {fbs_Thick, 56};
    xfs.Add(TXFRecord::CreateFromFormat(g, &fonts, &formats));

    // The font list is passed in because an XF record holds just the index of its font; colour 20
    // can only be reached through it.
    const BooleanArray used = xfs.GetUsedColors(56, &fonts);
    ASSERT_EQ(used.size(), 56u);
    std::vector<int> marked;
    for (int i = 0; i < 56; ++i)
        if (used[size_t(i)])
            marked.push_back(i);
    EXPECT_EQ(marked, (std::vector<int>{3, 6, 9, 11, 12, 20}));
    // With one entry more, the bottom border's colour 56 is inside the array and gets marked.
    EXPECT_TRUE(xfs.GetUsedColors(57, &fonts)[56]);
}

TEST(Formats, Palette)
{
    std::unique_ptr<TPaletteRecord> p(TPaletteRecord::CreateStandard());
    // The count word and 56 colours of 4 bytes make 2 + 56 x 4 = 226.
    EXPECT_EQ(p->DataSize, 226);
    EXPECT_EQ(p->Count(), 56);
    // Colours are stored as red, green, blue and a zero byte. The third one, FF 00 00 00, is red
    // and reads as 0x0000FF, so red is the lowest byte of the value.
    EXPECT_EQ(DataOf(*p).left(14), Le16(56) + B({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0}));
    const struct
    {
        int index;
        uint32_t color;
    } cases[] = {{0, 0x000000}, {2, 0x0000FF}, {4, 0xFF0000}, {16, 0xFF9999}, {17, 0x663399},
                 {22, 0xCC6600}, {45, 0x0066FF}, {55, 0x333333}};
    // The record and the free function have to agree, since both stand for the same default
    // palette.
    for (const auto &c : cases) {
        EXPECT_EQ(p->GetColor(c.index), c.color) << c.index;
        EXPECT_EQ(StandardPaletteColor(c.index), c.color) << c.index;
    }
    p->SetColor(3, 0x123456);
    EXPECT_EQ(p->GetColor(3), 0x123456u);
    // Entry 3 starts at 2 + 3 x 4 = 14, and the value is written lowest byte first.
    EXPECT_EQ(DataOf(*p).mid(14, 4), B({0x56, 0x34, 0x12, 0}));

    // Reading and writing check the same range of 0 to 55, but report it with different messages.
    EXPECT_EQ(MessageOf([&] { p->GetColor(56); }),
              "The index \"56\" of the property \"Palette Color Index\" is not in the range 0-55");
    EXPECT_EQ(MessageOf([&] { p->SetColor(-1, 0); }), "Too many entries for this kind of record (-1 out of a maximum of 55)");
    EXPECT_EQ(MessageOf([] { StandardPaletteColor(56); }),
              "The index \"56\" of the property \"Palette index\" is not in the range 0-55");
    // A record too short for its count is refused.
    EXPECT_EQ(MessageOf([] { Make<TPaletteRecord>(0x0092, Le16(2) + Le32(0)); }),
              Format(QStringLiteral("Record with ID 0x%x is invalid"), {0x92}));
}

TEST(Formats, ReadAsFormatRecords)
{
    std::unique_ptr<TPaletteRecord> palette(TPaletteRecord::CreateStandard());
    const QByteArray bytes = Record(0x00E0, XFBytes(0, 0)) +
                             Record(0x0031, Le16(200) + QByteArray(12, 0) + B({1, 0, 'x'})) +
                             Record(0x041E, Le16(164) + B({1, 0, 0, '0'})) + Record(0x0293, Le32(0x00FF8000)) +
                             Record(0x0092, DataOf(*palette));
    // The five records are loaded one after the other from the same stream, so each load has to
    // leave the stream and the header ready for the next.
    Stream s(bytes);
    std::vector<std::unique_ptr<TBaseRecord>> r;
    for (int i = 0; i < 5; ++i)
        r.emplace_back(LoadRecord(s.file.get(), s.Header));
    EXPECT_NE(dynamic_cast<TXFRecord *>(r[0].get()), nullptr);
    // The type is asserted first because the static_cast below would be undefined behaviour on any
    // other class.
    ASSERT_NE(dynamic_cast<TFontRecord *>(r[1].get()), nullptr);
    EXPECT_EQ(static_cast<TFontRecord *>(r[1].get())->Name(), "x");
    ASSERT_NE(dynamic_cast<TFormatRecord *>(r[2].get()), nullptr);
    EXPECT_EQ(static_cast<TFormatRecord *>(r[2].get())->Value(), "0");
    EXPECT_NE(dynamic_cast<TStyleRecord *>(r[3].get()), nullptr);
    ASSERT_NE(dynamic_cast<TPaletteRecord *>(r[4].get()), nullptr);
    EXPECT_EQ(static_cast<TPaletteRecord *>(r[4].get())->GetColor(1), 0xFFFFFFu);
}

} // namespace formats_test
