#pragma once
// The grid's date and time cell editors: the date picker (edDateEdit with its calendar,
// edDateEditUpDown, edTimeEdit) and the date-and-time picker (edDateTimeEdit), tied to their grid.
//
// How the grid uses them: each is made by its accessor on first use (GetDatePicker,
// DateAndTimePicker), hidden and disabled, with the grid as parent. To edit a cell the grid
// starts the date picker afresh (ReCreate), lays the picker over the cell, loads it from the
// cell's text, enables, shows and focuses it; its commit writes the shown value back and hides
// and disables it again.
#include "grid/core/base/ProGrid.h"
#include "editors/DodUderIrarErozaz.h"
#include "editors/PsgDateTimePicker.h"

// The date picker editor. It ends the edit on the grid's end keys (Tab, Enter, Esc, PgUp, PgDn,
// End), validates the value on Enter and Tab, commits when it loses the focus, and after a typed
// digit that changed a field moves the caret on to the next one.
class TGridDatePicker : public TPsgDateTimePicker
{
public:
    explicit TGridDatePicker(TComponent *AOwner);

    // Starts the window afresh before each show: a half-typed field and an open calendar go.
    void ReCreate();

    // The drop-down calendar shows week numbers, the today line and the circle round today.
    bool Weeknumbers() const { return FWeekNumbers; }
    void SetWeeknumbers(bool v) { FWeekNumbers = v; }
    bool ShowToday() const { return FShowToday; }
    void SetShowToday(bool v) { FShowToday = v; }
    bool ShowTodayCircle() const { return FShowTodayCircle; }
    void SetShowTodayCircle(bool v) { FShowTodayCircle = v; }
    // The calendar is open, as its drop-down and close-up notifications said.
    bool OldDropped() const { return FOldDropped; }

    void WndProc(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;

protected:
    // After a typed digit has been taken: the caret moves to the next field when the digit
    // changed one (the last field of a custom format stays).
    virtual void ShiftFocus();
    void WMNCPaint(TMessage &Message) override;
    void PaintLook(TCanvas *C) override;
    void CNNotify(TMessage &Message) override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void DoExit() override;

private:
    // The value just before a digit was typed.
    Word Fy = 0, Fm = 0, Fd = 0, Fth = 0, Ftm = 0, Fts = 0, Ftms = 0;
    bool FOldDropped = false;
    bool FWeekNumbers = false;
    bool FShowToday = true;
    bool FShowTodayCircle = true;
    TProStringGrid *FGrid;
};

// The date-and-time picker editor: Enter and Tab end the edit, Esc ends it with the value it
// opened with. Its value goes into the cell when the grid closes it; nothing is validated here.
class TGridDateTimePicker : public TDodUderIrarErozaz
{
public:
    explicit TGridDateTimePicker(TComponent *AOwner);

protected:
    // Also the keys typed in the time part.
    void KeyDown(Word &Key, TShiftState Shift) override;

private:
    TProStringGrid *FGrid;
};
