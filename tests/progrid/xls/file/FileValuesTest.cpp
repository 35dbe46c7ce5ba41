// Cell values and typed text entry of the file object: the offset and plain forms, run
// positions, formulas, and what typed texts become, kept through a save and a reopen.
#include "FileFixture.h"
#include "xlsAdapter/file/duzUXlsTypedEntry.h"

using namespace xfile;

namespace {

// Decimal point, thousands comma, "$" before the number, negatives in parentheses, two decimals.
TFormatSettings UsSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    s.CurrencyString = QStringLiteral("$");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    s.CurrencyDecimals = 2;
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("M/d/yyyy");
    // AMPM is the locale's spelling. In a cell's number format it comes out as AM/PM, which is
    // what the expected formats below contain.
    s.ShortTimeFormat = QStringLiteral("h:mm AMPM");
    return s;
}

// A connected file object that already holds a one-sheet book, so a test can write cells at once.
// Tests that reopen a book load the saved bytes over this new one.
struct NewBook : Connected
{
    NewBook() { F.NewFile(1); }
};

// Looks the cell's XF up in the format list, so tests compare the format text itself and do not
// depend on which index AddFormat gave out.
QString NumberFormatOf(TXLSFile &F, int Row, int Col) { return F.GetFormatList(F.GetCellFormat(Row, Col)).Format; }

// Seconds in a day. Times are stored as a fraction of a day, so 12:30 is 45000 / 86400, about
// 0.5208.
constexpr double Day = 86400;

// One typed text with the value and number format the cell should end up with. The type held in
// Value also decides how the test compares the result.
struct Typed
{
    const char *Text;
    Variant Value;
    // nullptr: the cell's own number format stays.
    const char *Format;
};

} // namespace

TEST(FileValues, TypedTextBecomesNumbersBooleansDatesOrTextAndSurvivesSaveAndReopen)
{
    const TFormatSettings us = UsSettings();
    // SetCellString has no parameter for locale settings, so the scope keeps these in force while
    // the test runs and the result does not depend on the machine's locale.
    TFormatSettingsScope scope(us);
    const QString keptFormat = QStringLiteral("0.000");
    // A comma counts only where it sets off three digits, so 1,234,567 is a number and 12,34 stays
    // text. A percent sign on either side divides by 100, and the format shows decimals only if
    // some were typed: 12.5% gives 0.125 with 0.00%, %12 gives 0.12 with 0%. 3/4 has no year, and
    // 25:00 and 2/30/2011 do not exist, so all three stay text exactly as typed.
    const std::vector<Typed> cases = {
        {"1,234.5", 1234.5, nullptr},
        {"12,34", QStringLiteral("12,34"), nullptr},
        {"1,234,567", 1234567.0, nullptr},
        {"-1,234", -1234.0, nullptr},
        {"12.5%", 0.125, "0.00%"},
        {"%12", 0.12, "0%"},
        // The exact hundredth, not 0.7 rounded and then divided (0.006999999999999999).
        {"0.7%", 0.007, "0.00%"},
        {"1.5e3", 1500.0, "0.00E+00"},
        {"1.5E3", 1500.0, "0.00E+00"},
        {"e5", QStringLiteral("e5"), nullptr},
        {"$1,000.50", 1000.5, "$###,###.00_);[Red]\\($###,###.00\\)"},
        {"$1000", 1000.0, "$###,###_);[Red]\\($###,###\\)"},
        {"1000$", 1000.0, "$###,###_);[Red]\\($###,###\\)"},
        {" true ", true, nullptr},
        {"FALSE", false, nullptr},
        {"  not a number ", QStringLiteral("  not a number "), nullptr},
        {"12:30", (12 * 3600 + 30 * 60) / Day, "h:mm AM/PM"},
        {"7:30", (7 * 3600 + 30 * 60) / Day, "h:mm AM/PM"},
        {"7:30:15 PM", (19 * 3600 + 30 * 60 + 15) / Day, "h:mm AM/PM"},
        // 2011-03-04 is day 40606 after 1899-12-30.
        {"3/4/2011 10:00", 40606 + 10 * 3600 / Day, "M/d/yyyy h:mm AM/PM"},
        {"3/4/2011", 40606.0, "M/d/yyyy"},
        // Year first is read in every locale and written in the locale's format.
        {"2011-03-04", 40606.0, "M/d/yyyy"},
        {"0.30", 0.3, nullptr},
        {"3/4", QStringLiteral("3/4"), nullptr},
        {"25:00", QStringLiteral("25:00"), nullptr},
        {"2/30/2011", QStringLiteral("2/30/2011"), nullptr},
    };

    NewBook b;
    TWbFormat f = b.F.GetFormatList(15);
    // A format that none of the typed texts asks for, so a cell that kept its own format can be
    // told from one that was given a new one.
    f.Format = keptFormat;
    const int32_t xf = b.F.AddFormat(f);
    for (size_t i = 0; i < cases.size(); ++i) {
        const int row = int(i) + 1;
        b.F.SetCellFormat(row, 2, xf);
        b.F.SetCellString(row, 2, QString::fromUtf8(cases[i].Text), QString(), QString());
    }
    NewBook reopened;
    LoadBytes(reopened.F, SavedToMemory(b.F));
    // The same expectations run on the book as edited and on its reopened copy, so a value or
    // format lost in saving shows up as a failure of the second pass only.
    for (TXLSFile *F : {&b.F, &reopened.F})
        for (size_t i = 0; i < cases.size(); ++i) {
            const Typed &c = cases[i];
            const int row = int(i) + 1;
            SCOPED_TRACE(c.Text);
            const Variant v = F->GetCellValue(row, 2);
            if (VarType(c.Value) == varUString) {
                EXPECT_EQ(VarType(v), varUString);
                EXPECT_EQ(v.AsString(), c.Value.AsString());
            } else if (VarType(c.Value) == varBoolean) {
                EXPECT_EQ(VarType(v), varBoolean);
                EXPECT_EQ(v.AsBoolean(), c.Value.AsBoolean());
            } else {
                // Numbers, dates and times all arrive here and are compared exactly, without a
                // tolerance. This is what makes the 0.7% case meaningful, since a result one
                // rounding step off 0.007 fails.
                EXPECT_EQ(v.AsDouble(), c.Value.AsDouble());
            }
            EXPECT_EQ(NumberFormatOf(*F, row, 2), c.Format ? QString::fromUtf8(c.Format) : keptFormat);
        }
}

TEST(FileValues, TypedTextKeepsTheCellFormatOrTakesTheGivenOne)
{
    const TFormatSettings us = UsSettings();
    TFormatSettingsScope scope(us);
    NewBook b;
    // A plain number leaves an existing cell's XF as it is; a missing cell gets the default.
    b.F.SetCellFormat(1, 1, 21);
    b.F.SetCellString(1, 1, QStringLiteral("5"), QString(), QString());
    EXPECT_EQ(b.F.GetCellFormat(1, 1), 21);
    b.F.SetCellString(2, 1, QStringLiteral("5"), QString(), QString());
    EXPECT_EQ(b.F.GetCellFormat(2, 1), 15);

    // A given format: its number format unless the text asks for another, the rest of it always.
    TWbFormat fm = b.F.GetFormatList(15);
    // Bold marks the parts of the given format that the text never overrides, while 0.0 is the
    // part it may replace.
    fm.Font.Style = SetOfTWbFontStyle{flsBold};
    fm.Format = QStringLiteral("0.0");
    // 7% replaces the given number format with its own and 7:30 takes the time format passed in
    // the call. Plain numbers, text and booleans keep 0.0.
    const std::vector<std::pair<const char *, const char *>> withFormat = {
        {"7", "0.0"}, {"7%", "0%"}, {"abc", "0.0"}, {"TRUE", "0.0"}, {"7:30", "hh:mm"}};
    int row = 3;
    for (const auto &[text, format] : withFormat) {
        SCOPED_TRACE(text);
        b.F.SetCellString(row, 1, QString::fromUtf8(text), fm, QString(), QStringLiteral("hh:mm"));
        const TWbFormat got = b.F.GetFormatList(b.F.GetCellFormat(row, 1));
        EXPECT_EQ(got.Format, QString::fromUtf8(format));
        EXPECT_TRUE(got.Font.Style.Contains(flsBold));
        ++row;
    }
    // The same format twice is one XF.
    EXPECT_EQ(b.F.GetCellFormat(3, 1), b.F.GetCellFormat(5, 1));

    // Given date and time formats; "ampm" outside quotes becomes "AM/PM".
    b.F.SetCellString(10, 1, QStringLiteral("3/4/2011 10:00"), QStringLiteral("yyyy-mm-dd"),
                      QStringLiteral("h:mm ampm \"ampm\""));
    // The date format comes first and a single space joins the time format to it.
    EXPECT_EQ(NumberFormatOf(b.F, 10, 1), QStringLiteral("yyyy-mm-dd h:mm AM/PM \"ampm\""));
}

TEST(FileValues, CurrencyFormatsFollowTheLocalePlacement)
{
    struct Case
    {
        uint8_t Positive, Negative;
        bool Decimals;
        const char *Format;
    };
    // Codes 0 to 3 place the currency sign for positive numbers, and the negative codes run from 0
    // to 16, where 16 gives the same parentheses as 0. The positive half ends in _) exactly where
    // the negative half is in parentheses, which leaves room for the closing one so that the
    // digits line up. A space before or after the sign is escaped with a backslash.
    const std::vector<Case> cases = {
        {0, 0, true, "$###,###.00_);[Red]\\($###,###.00\\)"},
        {1, 1, false, "###,###$;[Red]-$###,###"},
        {2, 2, false, "$\\ ###,###;[Red]$-###,###"},
        {3, 3, false, "###,###\\ $;[Red]$###,###-"},
        {0, 4, false, "$###,###_);[Red]\\(###,###$\\)"},
        {0, 5, false, "$###,###;[Red]-###,###$"},
        {0, 6, false, "$###,###;[Red]###,###-$"},
        {0, 7, false, "$###,###;[Red]###,###$-"},
        {0, 8, false, "$###,###;[Red]-###,###\\ $"},
        {0, 9, false, "$###,###;[Red]-$\\ ###,###"},
        {0, 10, false, "$###,###;[Red]###,###\\ $-"},
        {0, 11, false, "$###,###;[Red]$\\ ###,###-"},
        {0, 12, false, "$###,###;[Red]$\\ -###,###"},
        {0, 13, false, "$###,###;[Red]###,###-\\ $"},
        {0, 14, false, "$###,###_);[Red]\\($\\ ###,###\\)"},
        {0, 15, true, "$###,###.00_);[Red]\\(###,###.00\\ $\\)"},
        {0, 16, false, "$###,###_);[Red]\\($###,###\\)"},
    };
    for (const Case &c : cases) {
        TFormatSettings s = UsSettings();
        s.CurrencyFormat = c.Positive;
        s.NegCurrFormat = c.Negative;
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(CurrencyNumberFormat(c.Decimals, s), QString::fromUtf8(c.Format));
    }
    // Three currency decimals, and a currency string of several characters after the number.
    TFormatSettings s = UsSettings();
    s.CurrencyString = QStringLiteral("EUR");
    s.CurrencyFormat = 3;
    s.NegCurrFormat = 8;
    s.CurrencyDecimals = 3;
    TFormatSettingsScope scope(s);
    // The text is accepted without the space that placement 3 puts before the currency. The format
    // follows the settings and not the typing: a decimal point was typed, so it shows all three
    // currency decimals although only one digit was entered.
    const TTypedEntry e = ReadTypedEntry(QStringLiteral("1.5EUR"), QString(), QString(), s);
    EXPECT_EQ(e.Value.AsDouble(), 1.5);
    EXPECT_EQ(e.NumberFormat, QStringLiteral("###,###.000\\ EUR;[Red]-###,###.000\\ EUR"));
}

TEST(FileValues, TrueAndFalseReadAsBooleansInAnyCaseAndNothingElseDoes)
{
    // A character whose capital is S (the long s) makes FALSE as well; longer or shorter texts,
    // and letters whose capital is two letters, do not.
    struct { const char *text; int kind; } cases[] = {
        {"true", 1}, {" False ", 0}, {"TRUE", 1}, {"FAL\u017fE", 0}, {"TRUEX", -1}, {"TRU", -1},
        {"FAL\u00dfE", -1}, {"\u00dfALSE", -1}};
    // Here kind is 1 for true, 0 for false and -1 for a text that must not be read as a boolean.
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        const TTypedEntry e = ReadTypedEntry(text, QString(), QString(), UsSettings());
        if (c.kind < 0) {
            EXPECT_EQ(e.Kind, TTypedEntry::teText);
        } else {
            EXPECT_EQ(e.Kind, TTypedEntry::teBoolean);
            EXPECT_EQ(e.Value.AsBoolean(), c.kind == 1);
        }
    }
}

TEST(FileValues, DatesFollowTheShortDateFormatAndNumberLikeTextsAreNoTimes)
{
    // Day first with points, a time separator that is a point too, month names.
    TFormatSettings s = UsSettings();
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char(' ');
    s.DateSeparator = QLatin1Char('.');
    s.TimeSeparator = QLatin1Char('.');
    // The format is written with slashes although DateSeparator is a point. Typed dates such as
    // 4.3.2011 are read with the point, and the cell's number format keeps the slashes.
    s.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    s.ShortTimeFormat = QStringLiteral("hh.mm");
    struct Case
    {
        const char *Text;
        bool IsDate;
        double Value;
        const char *Format;
    };
    // With a point in both dates and times, other signs must settle what is meant. PM makes 10.00
    // a time, 22 hours, and a colon is read as a time although the separator is a point, so 0:30
    // is 1800 / 86400. Three pieces make a date: 1.2.3 is 1 February 2003. The year-first form
    // needs a four-digit year, so 11-03-04 is refused, and 2011-02-30 is refused because there is
    // no such day.
    const std::vector<Case> cases = {
        {"4.3.2011", true, 40606, "dd/MM/yyyy"},
        {"04.03.11", true, 40606, "dd/MM/yyyy"},
        // Two-digit years from 30 on are the last century's.
        {"4.3.30", true, 11021, "dd/MM/yyyy"},
        {"4.3.2011 10.00", true, 40606 + 10 * 3600 / Day, "dd/MM/yyyy hh.mm"},
        {"10.00", false, 0, nullptr},  // two whole-number pieces: a number, not a time
        {"0.30", false, 0, nullptr},
        {"1.2.3", true, 37653, "dd/MM/yyyy"},  // a whole day: the pieces do not matter
        {"0:30", true, 30 * 60 / Day, "hh.mm"},
        {"10.00 PM", true, 22 * 3600 / Day, "hh.mm"},
        {"4.3.2011x", false, 0, nullptr},
        {"4..2011", false, 0, nullptr},
        {"2011-03-04", true, 40606, "dd/MM/yyyy"},
        {"2011-3-4 10.00", true, 40606 + 10 * 3600 / Day, "dd/MM/yyyy hh.mm"},
        {"2011-02-30", false, 0, nullptr},
        {"11-03-04", false, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        double v = -1;
        QString format;
        // With both format arguments empty, the short date and time formats of the settings are
        // used, joined by a space when the text has both parts.
        const bool got = TryTypedDateTime(QString::fromUtf8(c.Text), QString(), QString(), s, v, format);
        EXPECT_EQ(got, c.IsDate);
        // Value and format are compared only for texts read as dates. The refused cases carry no
        // expected format, and a null pointer must not reach the comparison.
        if (got && c.IsDate) {
            EXPECT_EQ(v, c.Value);
            EXPECT_EQ(format, QString::fromUtf8(c.Format));
        }
    }
    // A date before 1899-12-30 has no day part above 0: with no time it is no date.
    double v = 0;
    QString format;
    EXPECT_FALSE(TryTypedDateTime(QStringLiteral("1.1.1800"), QString(), QString(), s, v, format));

    // Month names where the format spells the month.
    s.ShortDateFormat = QStringLiteral("d-MMM-yy");
    // The hyphens are accepted although DateSeparator is still a point. The short month name and
    // the full one, in small letters or with a capital, lead to the same day, and the year 11 is
    // read as 2011.
    EXPECT_TRUE(TryTypedDateTime(QStringLiteral("4-mar-11"), QString(), QString(), s, v, format));
    EXPECT_EQ(v, 40606);
    EXPECT_TRUE(TryTypedDateTime(QStringLiteral("4-March-11"), QString(), QString(), s, v, format));
    EXPECT_EQ(v, 40606);
}

TEST(FileValues, UnreadableAndHugeTextsAreReadAsText)
{
    const TFormatSettings us = UsSettings();
    TFormatSettingsScope scope(us);
    NewBook b;
    // The order matters, because each text goes to the row of its position counted from 1 and the
    // checks below pick rows 1, 6 and 7. The two long texts have at most 30,001 characters and so
    // stay below the 32,767 a cell can hold. They test the reading and not the size limit.
    const std::vector<QString> texts = {
        QString(),
        QStringLiteral("%"),
        QStringLiteral("$"),
        QStringLiteral("-"),
        QStringLiteral(","),
        QStringLiteral("1e99999"),
        QStringLiteral("%1e-99999"),
        QStringLiteral("99999999999999999999:00"),
        QStringLiteral("1/1/99999"),
        QString(30000, QLatin1Char('9')) + QLatin1Char('x'),
        QString(30000, QLatin1Char(',')),
    };
    int row = 1;
    for (const QString &t : texts) {
        SCOPED_TRACE(t.left(20).toStdString());
        EXPECT_NO_THROW(b.F.SetCellString(row, 1, t, QString(), QString()));
        ++row;
    }
    EXPECT_EQ(VarType(b.F.GetCellValue(1, 1)), varEmpty);
    // An exponent too large for a double makes the entry text, so no infinity is stored. Row 7
    // goes the other way: %1e-99999 is too small for a double and is stored as the number 0.
    EXPECT_EQ(b.F.GetCellValue(6, 1).AsString(), QStringLiteral("1e99999"));
    EXPECT_EQ(b.F.GetCellValue(7, 1).AsDouble(), 0.0);

    // 100,000 characters of almost-number read in linear time.
    const QString huge = QString(50000, QLatin1Char('1')) + QString(50000, QLatin1Char(':'));
    // Calls the reader directly because a text of this length could not be stored in a cell.
    const TTypedEntry e = ReadTypedEntry(huge, QString(), QString(), UsSettings());
    EXPECT_EQ(e.Kind, TTypedEntry::teText);
    EXPECT_EQ(e.Value.AsString(), huge);
    // More than a cell can hold: the store refuses it and the cell keeps what it had.
    b.F.SetCellValue(20, 1, 5.0);
    EXPECT_EQ(ole::MessageOf([&] { b.F.SetCellString(20, 1, huge, QString(), QString()); }),
              QStringLiteral("Invalid String record"));
    EXPECT_EQ(b.F.GetCellValue(20, 1).AsDouble(), 5.0);
}

TEST(FileValues, OffsetFormsCountFromTheColumnRangeOfADefinedName)
{
    NewBook b;
    TXlsNamedRange r;
    r.Name = QStringLiteral("Data");
    r.RangeFormula = QStringLiteral("=Sheet1!$C$2:$E$9");
    b.F.AddRange(r);
    // Binds the offset forms to the columns of the first defined name. C to E become 2 to 4 in
    // FirstColumn and LastColumn, which count from 0, while GetFirstColumn counts from 1 and gives
    // 3.
    b.F.SetBounds(1);
    EXPECT_EQ(b.F.FirstColumn, 2);
    EXPECT_EQ(b.F.LastColumn, 4);
    EXPECT_EQ(b.F.GetFirstColumn(), 3);

    // Only columns are offset. Row 2 stays row 2 of the sheet even though the range itself starts
    // there, and offset 0 lands in sheet column 3.
    b.F.AssignCellData(2, 0, 1.5);  // column C
    b.F.AssignCellDataX(2, 2, TXlsCellValue{QStringLiteral("e"), 21, false});  // column E
    EXPECT_EQ(b.F.GetCellValue(2, 3).AsDouble(), 1.5);
    EXPECT_EQ(b.F.GetCellDataX(2, 2).XF, 21);
    EXPECT_EQ(b.F.GetCellValueX(2, 5).Value.AsString(), QStringLiteral("e"));
    b.F.AssignBlockData(3, 1, 7.0);
    EXPECT_EQ(b.F.GetCellData(3, 1).AsDouble(), 7.0);
    EXPECT_EQ(b.F.GetCellValue(3, 4).AsDouble(), 7.0);

    // A stored row counts the width of the bound range, 4 - 2 + 1 = 3, and not its filled cells:
    // row 2 has only C and E, row 3 only D.
    EXPECT_EQ(b.F.CellCount(2), 3);
    EXPECT_EQ(b.F.CellCount(3), 3);
    EXPECT_EQ(b.F.CellCount(4), 0);  // beyond the stored rows
    EXPECT_EQ(b.F.CellCount(0), 0);
}

TEST(FileValues, RunPositionsAreOneBasedAtTheInterfaceAndTheCallersRunsShift)
{
    NewBook b;
    // Adds a bold copy of font 0 and keeps the index AddFont returns, which is what a run refers
    // to.
    const int32_t bold = [&] {
        TWbFont f = b.F.GetFontList(0);
        f.Style = SetOfTWbFontStyle{flsBold};
        return b.F.AddFont(f);
    }();
    // Each run holds the position where it starts and its font. Counted from 1, position 3 is c
    // and position 5 is e, so cd is bold and ef goes back to font 0.
    TRTFRunList runs = {{3, uint16_t(bold)}, {5, 0}};
    // The run list is passed by reference and its positions are lowered by one in place. A caller
    // that still needs its own positions has to keep a copy.
    b.F.AssignCellValueX2(1, 1, TXlsCellValue{QStringLiteral("abcdef"), -1, false}, runs);
    EXPECT_EQ(runs, (TRTFRunList{{2, uint16_t(bold)}, {4, 0}}));

    TXlsCellValue v;
    TRTFRunList got;
    // No bounds are set in this book, so offset 0 is column A and this reads the same cell as
    // GetCellValueX2(1, 1) below, which adds the one back to each position.
    b.F.GetCellDataX2(1, 0, v, got);  // the store's own 0-based positions
    EXPECT_EQ(got, (TRTFRunList{{2, uint16_t(bold)}, {4, 0}}));
    b.F.GetCellValueX2(1, 1, v, got);
    EXPECT_EQ(v.Value.AsString(), QStringLiteral("abcdef"));
    EXPECT_EQ(got, (TRTFRunList{{3, uint16_t(bold)}, {5, 0}}));

    NewBook reopened;
    LoadBytes(reopened.F, SavedToMemory(b.F));
    reopened.F.GetCellValueX2(1, 1, v, got);
    EXPECT_EQ(got, (TRTFRunList{{3, uint16_t(bold)}, {5, 0}}));
}

TEST(FileValues, FormulasAndTheModifiedMark)
{
    NewBook b;
    EXPECT_FALSE(b.F.IsFileModified);
    // Giving a formula together with its result leaves the modified mark alone, while
    // SetCellFormula, which gives none, sets it. Code that relies on IsFileModified has to allow
    // for this difference.
    b.F.SetCellFormulaX(1, 1, QStringLiteral("=1+2"), 3.0);
    EXPECT_FALSE(b.F.IsFileModified);
    EXPECT_EQ(b.F.GetCellFormula(1, 1), QStringLiteral("=1+2"));
    EXPECT_EQ(b.F.GetCellValue(1, 1).AsDouble(), 3.0);
    EXPECT_TRUE(b.F.GetCellValueX(1, 1).IsFormula);

    b.F.SetCellFormula(2, 1, QStringLiteral("=A1*2"));
    EXPECT_TRUE(b.F.IsFileModified);
    EXPECT_EQ(b.F.GetCellFormula(2, 1), QStringLiteral("=A1*2"));
    // Nothing has been written to row 3 yet, and asking for its formula gives an empty text, not
    // an error.
    EXPECT_EQ(b.F.GetCellFormula(3, 1), QString());

    // The mark is not cleared by a further write, so it is reset by hand before each one to show
    // that this very call sets it.
    b.F.IsFileModified = false;
    b.F.SetCellValue(3, 1, 1.0);
    EXPECT_TRUE(b.F.IsFileModified);
    b.F.IsFileModified = false;
    const TFormatSettings us = UsSettings();
    TFormatSettingsScope scope(us);
    b.F.SetCellString(3, 1, QStringLiteral("x"), QString(), QString());
    EXPECT_TRUE(b.F.IsFileModified);
}

TEST(FileValues, DatesFollowTheWorkbooksDateSystem)
{
    const TFormatSettings us = UsSettings();
    TFormatSettingsScope scope(us);
    NewBook b;
    // The date system has to be chosen before the text is entered, because the date becomes a day
    // number at that moment. Here 40606 - 1462 gives 39144.
    b.F.SetOptions1904Dates(true);
    b.F.SetCellString(1, 1, QStringLiteral("3/4/2011"), QString(), QString());
    // The 1904 system counts 1462 days fewer.
    EXPECT_EQ(b.F.GetCellValue(1, 1).AsDouble(), 40606 - 1462);
}
