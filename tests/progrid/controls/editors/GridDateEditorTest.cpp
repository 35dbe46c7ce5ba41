// The grid's date and time cell editors: opening on a cell's text, the caret moving on after a
// typed digit, the end keys, validation on Enter, Esc, what each writes back, the calendar's
// styles and notifications, the tones, the frame, and scrolling closing them.
#include "tests/progrid/interaction/editing/EditingFixture.h"
#include "uikit/ProUtil.h"
#include "grid/interaction/editing/ProGridDateEditors.h"
#include "framework/controls/Messages.h"
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QImage>
#include <string>
#include <vector>

namespace grid_date_editor_test {

namespace {

// Turns QRgb's red-green-blue order into TColor's, with red in the low byte: 0x123456 becomes
// 0x563412. Alpha is dropped.
TColor pixel(const QImage &img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return TColor(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// The field of the locale's short date that holds the day.
int localeDayField()
{
    // The position among the parts is the number that CurrentField uses: M/d/yyyy gives 1 and
    // d/M/yyyy gives 0.
    const QStringList parts = ActiveFormatSettings().ShortDateFormat.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i)
        if (parts[i].startsWith(QLatin1Char('d'), Qt::CaseInsensitive))
            return i;
    // Reached when no part starts with a d; the first field is then used.
    return 0;
}

// Builds the text with which the tests fill and compare date-and-time cells: the short date, one
// space, the short time. It follows the current locale, so no test has to spell out a fixed order.
QString shortDateTime(TDateTime v)
{
    const TFormatSettings &fs = ActiveFormatSettings();
    return FormatDateTime(fs.ShortDateFormat + QLatin1Char(' ') + fs.ShortTimeFormat, v);
}

} // namespace

// A test picks the editor with use(), opens a cell, then drives the picker with key() and
// digits(). Both settle after every stroke, so the picker, the cell and the logs can be read
// straight afterwards.
class DateEditorTest : public EditingTest
{
protected:
    void use(TEditorType t)
    {
        // The type is captured by value because the handler outlives this call. It answers the
        // same for every cell, and a later use() replaces it.
        grid->OnGetEditorType = [t](TObject *, int, int, TEditorType &e) { e = t; };
    }
    // A key to the focused widget, and the posted messages it leads to delivered.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The target is looked up for each stroke, since an earlier one may have moved the focus,
        // for instance from the date into the time part.
        sendKey(keys(), k, mods);
        settle();
    }
    void digits(const QString &s)
    {
        // One character at a time: the caret may move on through posted messages, and the next
        // digit must find it already in its new field.
        for (QChar c : s) {
            type(QString(c));
            settle();
        }
    }
    // Goes through the grid's accessor, which makes the picker when it is first asked for, so a
    // test can set it up before any cell has been opened.
    TGridDatePicker *picker() { return grid->DateTimePicker(); }
};

TEST_F(DateEditorTest, TheAccessorsMakeEachPickerOnceHiddenAndDisabled)
{
    // The first call makes the picker. The other accessor must then return the same object and not
    // a second one.
    TGridDatePicker *dp = grid->GetDatePicker();
    EXPECT_EQ(grid->DateTimePicker(), dp);
    EXPECT_FALSE(dp->Visible());
    EXPECT_FALSE(dp->Enabled());
    EXPECT_EQ(dp->Parent(), grid);
    EXPECT_FALSE(dp->Weeknumbers());
    EXPECT_TRUE(dp->ShowToday());
    EXPECT_TRUE(dp->ShowTodayCircle());
    TGridDateTimePicker *dt = grid->DateAndTimePicker();
    EXPECT_EQ(grid->DateAndTimePicker(), dt);
    EXPECT_FALSE(dt->Visible());
    EXPECT_FALSE(dt->Enabled());
    EXPECT_TRUE(dt->AutoTab());
    // Only a grid owns the date picker; the date-and-time picker does without one.
    EXPECT_THROW(TGridDatePicker(nullptr), Exception);
    // Lives on the stack without an owner, so it is destroyed at the end of the scope and by
    // nobody else.
    TGridDateTimePicker loose(nullptr);
    EXPECT_EQ(loose.Kind(), dkDateTime);
}

TEST_F(DateEditorTest, ADigitMovesTheCaretOnOnlyWhenItChangesTheDate)
{
    use(edDateEdit);
    std::vector<std::string> log;
    grid->OnEditChange = [&](TObject *Sender, int ACol, int ARow, const QString &Value) {
        EXPECT_EQ(Sender, grid);
        // Entries read "column,row value", so a change in column 1, row 2 starts with "1,2".
        log.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + " " + Value.toStdString());
    };
    QString pressed;
    grid->OnKeyPress = [&](TObject *Sender, QChar &Key) {
        EXPECT_EQ(Sender, grid);
        // Collects every character offered to the grid, including a digit that leaves the date as
        // it was.
        pressed += Key;
    };
    grid->SetCells(1, 2, DateToStr(EncodeDate(2026, 12, 5)));
    openAt(1, 2);
    TGridDatePicker *dp = picker();
    ASSERT_TRUE(dp->Visible());
    ASSERT_TRUE(dp->Focused());
    EXPECT_EQ(grid->EditCtrl(), dp);
    EXPECT_EQ(dp->DateMode(), dmComboBox);
    EXPECT_DOUBLE_EQ(dp->Date(), EncodeDate(2026, 12, 5));
    // The picker has no format of its own here, which is why the day's field is looked up in the
    // locale below.
    EXPECT_TRUE(dp->Format().isEmpty());

    const int day = localeDayField();
    // Home goes to the first field and each Right moves one further, so the day is reached in any
    // field order: once to the right for M/d/yyyy, not at all for d/M/yyyy.
    key(Qt::Key_Home);
    for (int i = 0; i < day; ++i)
        key(Qt::Key_Right);
    ASSERT_EQ(dp->CurrentField(), day);
    // The day already is 5, so the date does not change: no move and no OnEditChange.
    digits("5");
    EXPECT_EQ(dp->CurrentField(), day) << "the day stayed 5: the caret stays";
    EXPECT_TRUE(log.empty());
    // The digit does not join the 5 to make 51; it gives day 1. That is a real change, so it is
    // logged once and the caret moves.
    digits("1");
    EXPECT_DOUBLE_EQ(dp->Date(), EncodeDate(2026, 12, 1));
    EXPECT_EQ(dp->CurrentField(), day + 1) << "the day changed: on to the next field";
    EXPECT_EQ(log, std::vector<std::string>{"1,2 " + DateToStr(EncodeDate(2026, 12, 1)).toStdString()});
    EXPECT_EQ(pressed, "51");

    key(Qt::Key_Return);
    EXPECT_FALSE(dp->Visible());
    EXPECT_FALSE(dp->Enabled());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 2), DateToStr(EncodeDate(2026, 12, 1)));
    // Enter ends the edit on the same row; nothing here has switched on advancing.
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(DateEditorTest, WithACustomFormatTheLastFieldKeepsTheCaret)
{
    use(edDateEdit);
    // Runs while the editor is being opened, so the format is in place before the first key
    // arrives.
    grid->OnGetEditorProp = [&](TObject *, int, int, TEditLink *) { picker()->SetFormat("d/M/yyyy"); };
    grid->SetCells(1, 1, DateToStr(EncodeDate(2026, 12, 5)));
    openAt(1, 1);
    TGridDatePicker *dp = picker();
    key(Qt::Key_Home);
    // A 3 could still begin 30 or 31, yet the caret leaves at once: it is the change from 5 that
    // moves it, not a full field.
    digits("3");
    EXPECT_EQ(dp->CurrentField(), 1);
    digits("7");
    EXPECT_EQ(dp->CurrentField(), 2);
    // There is no field to move to, so all four digits land in the year.
    digits("2030");
    EXPECT_DOUBLE_EQ(dp->Date(), EncodeDate(2030, 7, 3));
    EXPECT_EQ(dp->CurrentField(), 2) << "the year ends the format: the caret stays";
    key(Qt::Key_Escape);
}

TEST_F(DateEditorTest, EnterWithARefusedValueKeepsTheEditorOpenAndTheCursorWhereItIs)
{
    use(edDateEdit);
    // With advancing on, a successful Enter would move the cursor. Finding it still on the cell
    // therefore shows that the refusal stopped the move too.
    grid->Navigation()->SetAdvanceOnEnter(true);
    bool valid = false;
    int validations = 0;
    grid->OnCellValidate = [&](TObject *, int, int, QString &, bool &Valid) {
        ++validations;
        // Reads the outer flag by reference, so setting it further down changes the answer without
        // a new handler.
        Valid = valid;
    };
    const QString before = DateToStr(EncodeDate(2026, 3, 3));
    grid->SetCells(1, 2, before);
    openAt(1, 2);
    TGridDatePicker *dp = picker();
    key(Qt::Key_Home);
    // Raises whichever field the locale puts first, so the expected text is read back from the
    // picker instead of being worked out.
    key(Qt::Key_Up);
    const QString changed = dp->Text();
    ASSERT_NE(changed, before);

    key(Qt::Key_Return);
    // One validation for each Enter: 1 after the refusal and 2 after the retry.
    EXPECT_EQ(validations, 1);
    EXPECT_TRUE(dp->Visible());
    EXPECT_TRUE(grid->EditMode());
    EXPECT_EQ(dp->Text(), changed) << "the typed value stays in the editor";
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Cells(1, 2), before);

    valid = true;
    // The editor still holds the changed text, so the same key is enough to commit it once the
    // handler agrees.
    key(Qt::Key_Return);
    EXPECT_EQ(validations, 2);
    EXPECT_FALSE(dp->Visible());
    EXPECT_EQ(grid->Cells(1, 2), changed);
    EXPECT_EQ(grid->Col(), 2) << "accepted: Enter moves on";
}

TEST_F(DateEditorTest, EscPutsBackTheCellsDateAndEndKeysEndTheEdit)
{
    use(edDateEdit);
    const QString before = DateToStr(EncodeDate(2026, 3, 3));
    for (const int k : {int(Qt::Key_Escape), int(Qt::Key_PageDown), int(Qt::Key_End)}) {
        SCOPED_TRACE(k);
        // Rewritten in each round, because the keys that commit leave a changed date behind.
        grid->SetCells(1, 2, before);
        openAt(1, 2);
        key(Qt::Key_Home);
        // Two steps down from 3 give 1 for the day or the month, so neither goes below its lowest
        // value. A year first would go from 2026 to 2024.
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(k);
        EXPECT_FALSE(picker()->Visible());
        EXPECT_FALSE(grid->EditMode());
        // Page Down closes the editor without also moving the cursor to another row.
        EXPECT_EQ(grid->Row(), 2);
        if (k == Qt::Key_Escape)
            EXPECT_EQ(grid->Cells(1, 2), before);
        else
            EXPECT_NE(grid->Cells(1, 2), before) << "the edit ends with the changed value";
    }
}

TEST_F(DateEditorTest, ADateOutsideTheBoundsOpensJustInsideThem)
{
    use(edDateEdit);
    TGridDatePicker *dp = picker();
    // The bounds are set before the cell opens, because opening is when the cell's date is fitted
    // to them.
    dp->SetMinDate(EncodeDate(2020, 1, 1));
    dp->SetMaxDate(EncodeDate(2026, 6, 30));
    const struct
    {
        // The cell's date and the one the picker must show. A date past the maximum of 30 June
        // opens on 29 June, one before 1 January 2020 opens on 2 January, and 29 February 2024
        // lies inside and is kept.
        TDateTime cell, opens;
    } cases[] = {{EncodeDate(2027, 1, 1), EncodeDate(2026, 6, 29)},
                 {EncodeDate(2019, 5, 5), EncodeDate(2020, 1, 2)},
                 {EncodeDate(2024, 2, 29), EncodeDate(2024, 2, 29)}};
    for (const auto &c : cases) {
        grid->SetCells(1, 1, DateToStr(c.cell));
        openAt(1, 1);
        EXPECT_DOUBLE_EQ(dp->Date(), c.opens) << DateToStr(c.cell).toStdString();
        // Ends the edit without a commit, so the next case can open the same cell on its own text.
        key(Qt::Key_Escape);
    }

    // A text that is no date, and an empty cell, open on today.
    for (const QString &text : {QStringLiteral("someday"), QString()}) {
        grid->SetCells(1, 1, text);
        // Zero removes a bound. With the bounds above still in force, today could be shifted and
        // the comparison would depend on the day of the run.
        dp->SetMinDate(0);
        dp->SetMaxDate(0);
        // A date that cannot be today, so a picker that merely kept its old value would be
        // noticed.
        dp->SetDate(EncodeDate(2001, 1, 1));
        openAt(1, 1);
        EXPECT_DOUBLE_EQ(dp->Date(), ::Date());
        key(Qt::Key_Escape);
    }

    // A program's own reading of the text.
    grid->OnCustomStrToDate = [](TObject *, const QString &Value, TDateTime &ADate) {
        // Other texts leave ADate untouched.
        if (Value == "xmas")
            ADate = EncodeDate(2026, 12, 25);
    };
    grid->SetCells(1, 1, "xmas");
    openAt(1, 1);
    EXPECT_DOUBLE_EQ(dp->Date(), EncodeDate(2026, 12, 25));
    key(Qt::Key_Return);
    // The cell gets the date in the usual short form; the word it was read from is not kept.
    EXPECT_EQ(grid->Cells(1, 1), DateToStr(EncodeDate(2026, 12, 25)));
}

TEST_F(DateEditorTest, AnUncheckedPickerCommitsAnEmptyCell)
{
    use(edDateEdit);
    TGridDatePicker *dp = picker();
    dp->SetShowCheckbox(true);
    grid->SetCells(1, 1, DateToStr(EncodeDate(2026, 4, 4)));
    openAt(1, 1);
    ASSERT_TRUE(dp->Checked());
    // Space works the check box. Clearing it turns the value into "no date", which Enter then
    // writes as an empty text.
    key(Qt::Key_Space);
    EXPECT_FALSE(dp->Checked());
    key(Qt::Key_Return);
    EXPECT_FALSE(dp->Visible());
    EXPECT_EQ(grid->Cells(1, 1), "");

    // Checked again, the date goes in.
    grid->SetCells(1, 1, DateToStr(EncodeDate(2026, 4, 4)));
    // The same picker was left unchecked by the edit before; opening it has to set the check
    // again.
    openAt(1, 1);
    EXPECT_TRUE(dp->Checked()) << "each edit starts checked";
    key(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, 1), DateToStr(EncodeDate(2026, 4, 4)));
}

TEST_F(DateEditorTest, TheUpDownAndTimeEditorsOpenInTheirModesAndWriteWhatTheyShow)
{
    use(edDateEditUpDown);
    grid->SetCells(2, 1, DateToStr(EncodeDate(2026, 8, 9)));
    openAt(2, 1);
    TGridDatePicker *dp = picker();
    EXPECT_EQ(dp->Kind(), dtkDate);
    EXPECT_EQ(dp->DateMode(), dmUpDown);
    // The up-down mode has no calendar to drop, hence no button area.
    EXPECT_TRUE(dp->DropButtonRect().IsEmpty());
    key(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 1), DateToStr(EncodeDate(2026, 8, 9)));

    // The time editor in the format the program gives it; a digit that changes the hour moves on.
    use(edTimeEdit);
    // The format has no seconds, which makes the minutes the last field and gives the committed
    // text its form.
    grid->OnGetEditorProp = [&](TObject *, int, int, TEditLink *) { dp->SetFormat("HH:mm"); };
    grid->SetCells(2, 1, "14:05");
    openAt(2, 1);
    EXPECT_EQ(dp->Kind(), dtkTime);
    EXPECT_DOUBLE_EQ(dp->Time(), EncodeTime(14, 5, 0, 0));
    EXPECT_EQ(dp->Text(), "14:05");
    key(Qt::Key_Home);
    // The hour goes from 14 to 9, a change, so the caret moves on to the minutes.
    digits("9");
    EXPECT_EQ(dp->CurrentField(), 1);
    // The minutes change from 05 to 03 as well, but no field follows and the caret stays.
    digits("3");
    EXPECT_EQ(dp->CurrentField(), 1) << "the minutes are the last field of the picker";
    key(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 1), "09:03");

    // Esc puts the cell's time back.
    openAt(2, 1);
    key(Qt::Key_Home);
    key(Qt::Key_Up);
    EXPECT_EQ(dp->Text(), "10:03");
    key(Qt::Key_Escape);
    // The picker had reached 10:03, but Esc leaves the text committed by the edit before.
    EXPECT_EQ(grid->Cells(2, 1), "09:03");
}

TEST_F(DateEditorTest, TheDateAndTimeEditorCommitsOnEnterAndEscGoesBackToTheOpeningValue)
{
    use(edDateTimeEdit);
    grid->Navigation()->SetAdvanceOnEnter(true);
    std::vector<TDateTime> changes;
    grid->OnDateTimeChange = [&](TObject *Sender, int ACol, int ARow, TDateTime ADateTime) {
        EXPECT_EQ(Sender, grid);
        EXPECT_EQ(ACol, 3);
        EXPECT_EQ(ARow, 2);
        // Collects each reported value, so the last one can be compared with what the picker
        // shows.
        changes.push_back(ADateTime);
    };
    // A TDateTime counts days, with the time as the fraction, so the parts simply add up: 10:30 is
    // 0.4375 of a day.
    const TDateTime opened = EncodeDate(2026, 5, 12) + EncodeTime(10, 30, 0, 0);
    grid->SetCells(3, 2, shortDateTime(opened));
    openAt(3, 2);
    TGridDateTimePicker *dt = grid->DateAndTimePicker();
    ASSERT_TRUE(dt->Visible());
    EXPECT_EQ(grid->EditCtrl(), dt);
    EXPECT_EQ(dt->Kind(), dkDateTime);
    EXPECT_EQ(dt->BorderStyle(), bsNone);
    EXPECT_DOUBLE_EQ(dt->DateTime(), opened);
    // The time part is a control of its own, with its own focus.
    ASSERT_NE(dt->TimePicker(), nullptr);

    // Several changes in the date and the time part, then Esc.
    dt->SetCurrentField(0);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    // One digit for each date field. Each changes its field and so moves the caret on, and the
    // third, in the year, carries the focus across to the time part.
    digits("132");
    ASSERT_TRUE(dt->TimePicker()->Focused()) << "the changed year moved on into the time part";
    key(Qt::Key_Up);
    ASSERT_FALSE(changes.empty());
    EXPECT_DOUBLE_EQ(changes.back(), dt->DateTime()) << "the time part's change reaches OnDateTimeChange";
    EXPECT_NE(dt->DateTime(), opened);
    // One Esc undoes the changes in both parts, although the focus is in the time part.
    key(Qt::Key_Escape);
    EXPECT_FALSE(dt->Visible());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(3, 2), shortDateTime(opened));
    EXPECT_EQ(grid->Row(), 2);

    // Enter keeps the changes and moves on.
    openAt(3, 2);
    dt->SetCurrentField(0);
    key(Qt::Key_Up);
    // Read before Enter, while the picker still holds the edit, and used below as the expected
    // cell value.
    const TDateTime changed = dt->DateTime();
    key(Qt::Key_Return);
    EXPECT_FALSE(dt->Visible());
    EXPECT_EQ(grid->Cells(3, 2), shortDateTime(changed));
    // The edit was in column 3 and advancing is on.
    EXPECT_EQ(grid->Col(), 4);

    // Unchecked, it writes an empty cell; a text that is no date opens on now.
    grid->SetCells(3, 2, "later");
    dt->SetShowCheckbox(true);
    // Taken before the cell opens, so the picker's own reading of the clock cannot be earlier.
    const TDateTime before = Now();
    openAt(3, 2);
    // Truncating removes the time of day, so the check asks for the start of today or later and
    // not for an exact moment.
    EXPECT_GE(dt->DateTime(), std::trunc(before));
    key(Qt::Key_Space);
    EXPECT_FALSE(dt->Checked());
    // Commits without a key: closing the editor from the program also writes the empty value.
    grid->HideInplaceEdit();
    EXPECT_EQ(grid->Cells(3, 2), "");
}

TEST_F(DateEditorTest, TheCalendarTakesThePickersStylesAndReportsToTheGrid)
{
    use(edDateEdit);
    std::vector<std::string> log;
    // These two events pass the row before the column, the other way round from OnEditChange, so
    // column 1, row 3 is logged as "3,1".
    grid->OnDatePickerDropDown = [&](TObject *, int ARow, int ACol) {
        log.push_back("drop " + std::to_string(ARow) + "," + std::to_string(ACol));
    };
    grid->OnDatePickerCloseUp = [&](TObject *, int ARow, int ACol) {
        log.push_back("close " + std::to_string(ARow) + "," + std::to_string(ACol));
    };
    TGridDatePicker *dp = picker();
    const struct
    {
        bool weeks, today, circle;
        // The expected style bits. Week numbers set a bit when switched on, while the today line
        // and its circle set one when switched off, so {true, false, false} gives all three bits.
        uint32_t style;
    } cases[] = {{false, true, true, 0},
                 {true, true, true, MCS_WEEKNUMBERS},
                 {true, false, false, MCS_WEEKNUMBERS | MCS_NOTODAY | MCS_NOTODAYCIRCLE},
                 {false, true, false, MCS_NOTODAYCIRCLE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        log.clear();
        // The three settings are made before the calendar drops, and its style is read while it is
        // open.
        dp->SetWeeknumbers(c.weeks);
        dp->SetShowToday(c.today);
        dp->SetShowTodayCircle(c.circle);
        grid->SetCells(1, 3, DateToStr(EncodeDate(2026, 2, 2)));
        openAt(1, 3);
        key(Qt::Key_F4);
        ASSERT_TRUE(dp->DroppedDown());
        EXPECT_TRUE(dp->OldDropped());
        EXPECT_EQ(dp->CalendarStyle(), c.style);
        EXPECT_TRUE(grid->EditMode()) << "the open calendar keeps the edit going";
        dp->CloseCalendar();
        // The closing is reported by way of posted messages, so OldDropped and the log are read
        // only after these have been delivered.
        settle();
        EXPECT_FALSE(dp->OldDropped());
        EXPECT_EQ(log, (std::vector<std::string>{"drop 3,1", "close 3,1"}));
        // Closing the calendar left the edit open. It is ended here so that the next case opens
        // the cell anew.
        key(Qt::Key_Escape);
    }

    // Opened with the calendar down; its closing ends the edit.
    grid->MouseActions()->SetDirectDateDrop(true);
    // The two settings are separate: the first drops the calendar as the cell opens, with no F4,
    // and the second lets its closing end the edit as well.
    grid->MouseActions()->SetDirectDateClose(true);
    openAt(1, 3);
    EXPECT_TRUE(dp->DroppedDown());
    dp->CloseCalendar();
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(dp->Visible());
}

TEST_F(DateEditorTest, ScrollingClosesAnOpenDateEditorButNotTheTextEditor)
{
    // Gives 40 rows of 20 pixels, 800 in all, so that the grid has somewhere to scroll.
    grid->SetRowCount(40);
    grid->SetDefaultRowHeight(20);
    grid->MouseActions()->SetWheelAction(waScroll);
    TEditorType type = edNormal;
    // The handler reads the local variable by reference, so the loop changes the editor by
    // assigning to it.
    grid->OnGetEditorType = [&](TObject *, int, int, TEditorType &e) { e = type; };
    for (const TEditorType t : {edNormal, edDateEdit, edDateEditUpDown, edTimeEdit, edDateTimeEdit}) {
        SCOPED_TRACE(int(t));
        type = t;
        // Undoes the scrolling of the round before. Otherwise TopRow could be above 1 without the
        // wheel having done anything.
        grid->SetTopRow(1);
        // The date can be read with the day first or the month first, so the case does not depend
        // on the locale.
        grid->SetCells(2, 10, t == edTimeEdit ? "10:00" : "1/2/2026");
        openAt(2, 10);
        ASSERT_TRUE(grid->EditMode());
        // Sent to the grid's own widget over another cell, so the open editor does not get the
        // wheel event.
        mouseWheel(grid->ClientWidget(), centreOf(4, 8), -1);
        settle();
        EXPECT_GT(grid->TopRow(), 1);
        EXPECT_EQ(grid->EditMode(), t == edNormal);
        if (t != edNormal) {
            EXPECT_FALSE(grid->EditCtrl()->Visible());
            // Closing by scrolling must not wipe the cell.
            EXPECT_FALSE(grid->Cells(2, 10).isEmpty());
        }
        // Ends the text editor, which outlives the scrolling, so the next round starts with no
        // edit open.
        grid->HideInplaceEdit();
    }
}

TEST_F(DateEditorTest, TheTonesColourTheDatePickerAndItsFrameHidesThe3DBorder)
{
    TColorTones tones;
    tones.Background.BrushColor = 0x00E0F0F0;
    tones.Background.BorderColor = 0x00404040;
    tones.Hover.BrushColor = 0x0000C0FF;
    tones.Selected.BrushColor = 0x000080FF;
    // The tones are in place before this test first asks for the picker, so the picker has to take
    // them from the grid.
    grid->SetColorTones(tones);
    TGridDatePicker *dp = picker();
    // The three tones map to the button's states: background to normal, hover to hot and selected
    // to pressed.
    EXPECT_EQ(dp->ButtonColor(), tones.Background.BrushColor);
    EXPECT_EQ(dp->ButtonColorHot(), tones.Hover.BrushColor);
    EXPECT_EQ(dp->ButtonColorDown(), tones.Selected.BrushColor);
    EXPECT_EQ(dp->ButtonBorderColor(), tones.Background.BorderColor);
    // The picker's own border takes the background's brush colour; the tone's border colour goes
    // to the button's border above.
    EXPECT_EQ(dp->BorderColor(), tones.Background.BrushColor);
    EXPECT_TRUE(dp->MetroStyle());

    // Without the tones, in a cell: the window colour on the outer two pixels.
    auto *plain = new TEditingGrid(&form);
    plain->SetParent(&form);
    plain->SetBounds(0, 0, 300, 200);
    // Adds editing to the options already there instead of replacing them.
    plain->SetOptions(plain->Options() + goEditing);
    plain->OnGetEditorType = [](TObject *, int, int, TEditorType &e) { e = edDateEdit; };
    plain->FocusCell(1, 1);
    // The keys go to the focused widget, so this second grid needs the focus before F2 can open
    // its editor.
    plain->SetFocus();
    settle();
    sendKey(keys(), Qt::Key_F2);
    settle();
    TGridDatePicker *p = plain->DateTimePicker();
    ASSERT_TRUE(p->Visible());
    // The property still says 3D, so the flat edge found below comes from what is painted over it
    // and not from switching the border off.
    EXPECT_TRUE(p->Ctl3D());
    const QImage img = p->Widget()->grab().toImage();
    const TColor window = TColor(ColorToRGB(clWindow));
    // The points lie on the outermost pixel and on the second one in: two opposite corners, a spot
    // just inside the first, the right side at half height and the top edge a third of the way
    // along.
    for (const QPoint q : {QPoint(0, 0), QPoint(1, 1), QPoint(img.width() - 1, img.height() - 1),
                           QPoint(img.width() - 2, img.height() / 2), QPoint(img.width() / 3, 1)})
        EXPECT_EQ(pixel(img, q.x(), q.y()), window) << q.x() << "," << q.y();
    plain->HideInplaceEdit();
}

TEST_F(DateEditorTest, TheOpenCalendarTakesTheArrowsAndEnterTakesItsDay)
{
    use(edDateEdit);
    // A day in the middle of the month, so that one day and then one week further, the 16th and
    // the 23rd, stay on the same page.
    grid->SetCells(1, 2, DateToStr(EncodeDate(2024, 3, 15)));
    openAt(1, 2);
    TGridDatePicker *dp = picker();
    key(Qt::Key_F4);
    ASSERT_TRUE(dp->DroppedDown());
    // Keys go where the platform sends them while a pop-up is open: to the pop-up's focus.
    auto popupKey = [this](int k) {
        QWidget *popup = QApplication::activePopupWidget();
        // A failed assertion returns from the lambda only; it keeps a missing pop-up from being
        // used on the next line.
        ASSERT_NE(popup, nullptr);
        // If nothing inside the pop-up has the focus, the pop-up itself takes the key.
        sendKey(popup->focusWidget() ? popup->focusWidget() : popup, k);
        settle();
    };
    popupKey(Qt::Key_Right);
    EXPECT_TRUE(dp->DroppedDown());
    auto *cal = dp->DateTimeEdit()->calendarWidget();
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 16));
    popupKey(Qt::Key_Down);
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 23));
    // This Enter belongs to the calendar: it takes the day and closes the pop-up. A second Enter
    // is needed to commit the cell.
    popupKey(Qt::Key_Return);
    EXPECT_FALSE(dp->DroppedDown());
    EXPECT_DOUBLE_EQ(dp->Date(), EncodeDate(2024, 3, 23));
    EXPECT_TRUE(grid->EditMode()) << "the closed calendar leaves the edit open";
    key(Qt::Key_Return);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 2), DateToStr(EncodeDate(2024, 3, 23)));
}

} // namespace grid_date_editor_test
