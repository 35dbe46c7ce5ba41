// The date-time picker of ComCtrls.h over QDateTimeEdit: field-by-field typing, the drop-down
// month calendar and the check box.
#include "framework/controls/ComCtrls.h"
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <cmath>

namespace {

// The span shown when minDate_ or maxDate_ is 0. Stepping the year and typing a four-digit year
// are held to its two years as well.
const QDate kFirstDay(1601, 1, 1);
const QDate kLastDay(9999, 12, 31);

// Milliseconds are the finest unit carried over, here and on the way back, so a finer fraction of
// a TDateTime does not survive a round trip through the edit.
QDateTime toQDateTime(TDateTime v)
{
    Word y, m, d, h, n, s, ms;
    DecodeDate(v, y, m, d);
    DecodeTime(v, h, n, s, ms);
    return QDateTime(QDate(y, m, d), QTime(h, n, s, ms));
}

TDateTime fromQDateTime(const QDateTime &v)
{
    const QDate d = v.date();
    const QTime t = v.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

// Wraps literal text in single quotes for a Qt format and doubles the quotes inside it, so o'clock
// becomes 'o''clock'. Empty text must give nothing at all, because Qt reads a bare pair of quotes
// as one literal quote character.
QString quoted(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// The picker's own notation (letters are fields, 'text' is literal) in Qt's.
QString pickerFormatToQt(const QString &f)
{
    // Literal characters gather here and are written as one quoted piece just before the next
    // field. Quoting each on its own would put closing and opening quotes side by side, which Qt
    // would read as a quote character. For example, "ddd, MMMMM" gives ddd', 'MMMM.
    QString out, literal;
    auto flush = [&] {
        out += quoted(literal);
        literal.clear();
    };
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        if (c == QLatin1Char('\'')) {
            // Inside quotes a doubled quote stands for one quote and a single one ends the
            // literal. If the closing quote is absent, the rest of the format is literal and i
            // ends up past the end, which stops the loop.
            int j = i + 1;
            while (j < f.size()) {
                if (f[j] == QLatin1Char('\'')) {
                    if (j + 1 < f.size() && f[j + 1] == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += f[j++];
            }
            i = j + 1;
            continue;
        }
        int n = 1;
        while (i + n < f.size() && f[i + n] == c)
            ++n;
        QString field;
        // Case matters in this notation: M is months and m minutes, h and H are two different hour
        // fields. Runs are cut to the lengths Qt knows, so five d become dddd and yyy becomes
        // yyyy. A run of any other letter leaves field empty and is kept as literal text.
        switch (c.unicode()) {
        case 'd': field = QString(std::min(n, 4), QLatin1Char('d')); break;
        case 'M': field = QString(std::min(n, 4), QLatin1Char('M')); break;
        case 'y': field = n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
        case 'h': field = n == 1 ? QStringLiteral("h") : QStringLiteral("hh"); break;
        case 'H': field = n == 1 ? QStringLiteral("H") : QStringLiteral("HH"); break;
        case 'm': field = n == 1 ? QStringLiteral("m") : QStringLiteral("mm"); break;
        case 's': field = n == 1 ? QStringLiteral("s") : QStringLiteral("ss"); break;
        case 't': field = QStringLiteral("AP"); break;
        default: break;
        }
        if (field.isEmpty()) {
            literal += QString(n, c);
        } else {
            flush();
            out += field;
        }
        i += n;
    }
    flush();
    return out;
}

// A date or time format of the locale settings (d, m or M for months, y, h, n or m after h for
// minutes, s, AMPM; '/' and ':' the separators) in Qt's.
QString localeFormatToQt(const QString &f)
{
    const TFormatSettings &fs = ActiveFormatSettings();
    QString out, literal;
    auto flush = [&] {
        out += quoted(literal);
        literal.clear();
    };
    // Tells the two meanings of m apart. An h sets it, the next field of any kind clears it, and
    // separators leave it alone, so in "h:mm" the mm is minutes while in "d/m/yyyy" the m is a
    // month.
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        // Either quote character opens a literal and only the same one closes it, so the other
        // kind can stand inside. Quotes are not doubled here, unlike in the picker's own notation.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < f.size() && f[j] != c)
                literal += f[j++];
            i = j + 1;
            continue;
        }
        // Must be tested before runs of letters are counted: otherwise the a would pass as literal
        // text and the m would be taken for a month or minute field.
        if (f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0 ||
            f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0 ||
            f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            flush();
            out += QStringLiteral("AP");
            i += f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0 ? 4
                 : f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0 ? 5
                                                                                         : 3;
            continue;
        }
        int n = 1;
        while (i + n < f.size() && f[i + n].toLower() == lc)
            ++n;
        QString field;
        switch (lc.unicode()) {
        case 'd': field = QString(std::min(n, 4), QLatin1Char('d')); afterHour = false; break;
        case 'y': field = n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); afterHour = false; break;
        case 'h': field = n == 1 ? QStringLiteral("h") : QStringLiteral("hh"); afterHour = true; break;
        case 'n': field = n == 1 ? QStringLiteral("m") : QStringLiteral("mm"); afterHour = false; break;
        case 's': field = n == 1 ? QStringLiteral("s") : QStringLiteral("ss"); afterHour = false; break;
        case 'm':
            field = afterHour ? (n == 1 ? QStringLiteral("m") : QStringLiteral("mm")) : QString(std::min(n, 4), QLatin1Char('M'));
            afterHour = false;
            break;
        default: break;
        }
        if (field.isEmpty()) {
            // The slash and colon stand for whatever separators the settings hold. They go through
            // the literal buffer, so that a separator which is also a format letter in Qt is still
            // shown as it is.
            if (c == QLatin1Char('/'))
                literal += QString(n, fs.DateSeparator);
            else if (c == QLatin1Char(':'))
                literal += QString(n, fs.TimeSeparator);
            else
                literal += QString(n, c);
        } else {
            flush();
            out += field;
        }
        i += n;
    }
    flush();
    return out;
}

// Qt counts its h field from 1 to 12 only when the format also shows AM/PM, so the marker decides
// and not the case of the hour letter.
bool twelveHour(const QString &qtFormat)
{
    return qtFormat.contains(QLatin1String("AP"), Qt::CaseInsensitive);
}

// A year typed with one or two digits lands within the century around the current year.
int expandYear(int typed)
{
    // With 2025 as the current year, 20 gives 2020 and 80 gives 2080, which is more than 50 years
    // ahead and so becomes 1980. Late in a century the other branch acts: in 2060 a typed 5 gives
    // 2005 and then 2105.
    const int now = QDate::currentDate().year();
    int y = now / 100 * 100 + typed;
    if (y > now + 50)
        y -= 100;
    else if (y <= now - 50)
        y += 100;
    return y;
}

// Sets the date and keeps the time of day. The day is cut to the length of the target month,
// because 31 January moved to February would otherwise be an invalid QDate. The caller must pass a
// valid year and month.
QDateTime withDay(const QDateTime &v, int y, int m, int d)
{
    d = std::min(d, QDate(y, m, 1).daysInMonth());
    return QDateTime(QDate(y, m, d), v.time());
}

}  // namespace

// The calendar that drops down: week numbers, the today line at its foot and the circle round
// today as the picker's calendar styles ask.
class TPickerCalendar : public QCalendarWidget
{
public:
    TPickerCalendar()
    {
        setGridVisible(false);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        today_ = new QToolButton(this);
        today_->setAutoRaise(true);
        today_->setFocusPolicy(Qt::NoFocus);
        // The button joins the calendar's own layout, below the rows already there. If the layout
        // is not a box layout, the button remains a plain child without a place in it.
        if (auto *box = qobject_cast<QBoxLayout *>(layout()))
            box->addWidget(today_);
        // setSelectedDate only announces a changed selection. activated is the calendar's signal
        // for a confirmed choice, so it is emitted by hand to make this click count as one, even
        // when today was already selected.
        QObject::connect(today_, &QToolButton::clicked, this, [this] {
            setSelectedDate(QDate::currentDate());
            emit activated(QDate::currentDate());
        });
        refreshToday();
    }
    void ApplyStyle(uint32_t style)
    {
        circle_ = !(style & MCS_NOTODAYCIRCLE);
        setVerticalHeaderFormat(style & MCS_WEEKNUMBERS ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
        today_->setVisible(!(style & MCS_NOTODAY));
        refreshToday();
        update();
    }
    void refreshToday()
    {
        today_->setText(QStringLiteral("Today: ") + DateToStr(::Date()));
    }
    QToolButton *TodayButton() const { return today_; }

protected:
    // The text is made anew at each showing, since the day may have changed while the calendar was
    // hidden.
    void showEvent(QShowEvent *e) override
    {
        refreshToday();
        QCalendarWidget::showEvent(e);
    }
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        QCalendarWidget::paintCell(painter, rect, date);
        if (circle_ && date == QDate::currentDate()) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(QColor(0xC0, 0x30, 0x30), 1.5));
            painter->setBrush(Qt::NoBrush);
            // The ellipse is inset so that its antialiased pen stays within the cell, and it is
            // drawn after the base cell so that the cell's background does not cover it.
            painter->drawEllipse(QRectF(rect).adjusted(2, 1, -2, -1));
            painter->restore();
        }
    }

private:
    QToolButton *today_;
    bool circle_ = true;
};

// The edit: it keeps Qt's drawing and calendar, and types and steps the fields itself, as the
// platform's picker does (a typed digit changes the field at once; a field never moves on by
// itself).
class TDateTimeEditWidget : public QDateTimeEdit
{
public:
    TDateTimeEditWidget()
    {
        setCalendarPopup(true);
        calendar_ = new TPickerCalendar;
        setCalendarWidget(calendar_);
        check_ = new QCheckBox(this);
        // The box never takes the focus, so the keyboard stays with the fields; the space key
        // toggles it from keyPressEvent instead.
        check_->setFocusPolicy(Qt::NoFocus);
        check_->setChecked(true);
        check_->hide();
        // The clicked signal comes from the user only. showValue sets the box with setChecked,
        // which does not emit it, so showing a state cannot loop back as a user's change.
        QObject::connect(check_, &QCheckBox::clicked, this, [this](bool v) {
            if (owner_)
                SafeCall(owner_, [this, v] { owner_->userChecked(v); });
        });
        QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &v) {
            // Values the picker shows itself come back here too; only the calendar's are the user's.
            if (owner_ && owner_->showing_ == 0)
                SafeCall(owner_, [this, v] { owner_->userEdited(fromQDateTime(v)); });
        });
        // Has to follow setCalendarWidget: before that the calendar has no parent, is its own
        // window, and there is no popup to watch.
        watchPopup();
    }
    ~TDateTimeEditWidget() override
    {
        if (popup_)
            popup_->removeEventFilter(this);
    }

    // The picker behind this widget. Its constructor sets it and its destructor clears it, so it
    // is null during this widget's construction and may be null again while the widget still
    // lives.
    TDateTimePicker *owner_ = nullptr;
    TPickerCalendar *calendar_;
    QCheckBox *check_;
    QPointer<QWidget> popup_;

    QLineEdit *Line() const { return lineEdit(); }
    QWidget *Popup() const { return popup_; }

    // The drop-down arrow's rectangle in widget coordinates, or an empty one when there is no
    // calendar. QRect's right and bottom are the last pixels inside, while TRect's lie one beyond,
    // hence the added ones.
    TRect ArrowRect() const
    {
        if (!calendarPopup())
            return TRect();
        QStyleOptionComboBox opt;
        opt.initFrom(this);
        opt.editable = true;
        opt.frame = hasFrame();
        opt.subControls = QStyle::SC_All;
        const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
        return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }

    // Opens the calendar by giving Qt a left click in the middle of the arrow, so that Qt places
    // and shows the popup itself. The base class handlers are called directly, which leaves the
    // digits typed so far alone. Nothing happens in a mode without a calendar or while the popup
    // is already open.
    void OpenCalendar()
    {
        if (!calendarPopup() || (popup_ && popup_->isVisible()))
            return;
        const TRect r = ArrowRect();
        const QPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(mapToGlobal(p)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QDateTimeEdit::mousePressEvent(&press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(mapToGlobal(p)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QDateTimeEdit::mouseReleaseEvent(&release);
    }

    void SelectField(int index)
    {
        const int n = sectionCount();
        if (n == 0)
            return;
        // Clamping makes the ends hard stops: moving left from the first field or right from the
        // last selects the same field again.
        index = std::clamp(index, 0, n - 1);
        setCurrentSectionIndex(index);
        setSelectedSection(sectionAt(index));
    }

    void ForgetTyping()
    {
        typedField_ = -1;
        typed_.clear();
    }

    void PlaceCheck()
    {
        // The style's indicator size decides both the box and the room left for it: at 13 pixels
        // the box covers 3 to 15 and the text margin is 17. isHidden is asked and not isVisible,
        // because a box that is meant to show is not yet visible while the picker itself is not on
        // screen.
        const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check_);
        check_->setGeometry(3, std::max(0, (height() - size) / 2), size, size);
        lineEdit()->setTextMargins(check_->isHidden() ? 0 : size + 4, 0, 0, 0);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A picker once disabled has lost the focus inside its hidden calendar; the opening
        // calendar takes it again, so that its keys reach it.
        if (o == popup_ && e->type() == QEvent::Show && !popup_->focusWidget())
            calendar_->setFocus(Qt::PopupFocusReason);
        if (o == popup_ && owner_ && (e->type() == QEvent::Show || e->type() == QEvent::Hide)) {
            const int code = e->type() == QEvent::Show ? DTN_DROPDOWN : DTN_CLOSEUP;
            // The handler that runs for a drop-down or close-up may destroy the picker along with
            // this widget. The guard is checked before any member is used again, and the event is
            // then reported as handled.
            QPointer<QWidget> self(this);
            SafeCall(owner_, [this, code] { owner_->notify(code); });
            if (!self)
                return true;
        }
        return QDateTimeEdit::eventFilter(o, e);
    }

    void resizeEvent(QResizeEvent *e) override
    {
        QDateTimeEdit::resizeEvent(e);
        PlaceCheck();
    }

    void focusInEvent(QFocusEvent *e) override
    {
        QDateTimeEdit::focusInEvent(e);
        // Digits typed before the focus left must not join those typed after it came back, and the
        // field is selected again so that the next digit has a visible target.
        ForgetTyping();
        SelectField(currentSectionIndex());
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        QDateTimeEdit::mousePressEvent(e);
        ForgetTyping();
    }

    // Takes over the whole keyboard while a picker is attached, so Qt's own text editing does not
    // see the keys. Commands come first, then digits, then the AM/PM letters. Without an owner
    // there is nobody to report to, and Qt's handling applies.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!owner_) {
            QDateTimeEdit::keyPressEvent(e);
            return;
        }
        const bool alt = e->modifiers() & Qt::AltModifier;
        switch (e->key()) {
        case Qt::Key_F4:
            OpenCalendar();
            return;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (alt) {
                OpenCalendar();
                return;
            }
            step(e->key() == Qt::Key_Up ? 1 : -1);
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            ForgetTyping();
            SelectField(currentSectionIndex() + (e->key() == Qt::Key_Right ? 1 : -1));
            return;
        case Qt::Key_Home:
            ForgetTyping();
            SelectField(0);
            return;
        case Qt::Key_End:
            ForgetTyping();
            SelectField(sectionCount() - 1);
            return;
        case Qt::Key_Space:
            // Space toggles the box only when there is one; otherwise it falls through and is
            // treated like any other character.
            if (owner_->ShowCheckbox()) {
                owner_->userChecked(!owner_->Checked());
                return;
            }
            break;
        default:
            break;
        }
        const QString text = e->text();
        if (text.size() == 1 && text[0].isDigit()) {
            typeDigit(text[0].digitValue());
            return;
        }
        if (text.size() == 1 && currentSection() == AmPmSection) {
            const QChar c = text[0].toLower();
            const int hour = dateTime().time().hour();
            // Half a day is 43200 seconds. The letter acts only if it changes the half: p at 09:15
            // gives 21:15, and p at 21:15 does nothing. The date stays put because only the time
            // is moved.
            if ((c == QLatin1Char('a') && hour >= 12) || (c == QLatin1Char('p') && hour < 12))
                apply(QDateTime(dateTime().date(), dateTime().time().addSecs(c == QLatin1Char('a') ? -43200 : 43200)));
            return;
        }
        // Everything else (Tab, Enter, Esc, other characters) is not the fields' business.
        e->ignore();
    }

private:
    // Installs the event filter on the window that holds the calendar, which is how opening and
    // closing become notifications. The comparison with popup_ keeps a second call from installing
    // the filter twice.
    void watchPopup()
    {
        QWidget *popup = calendar_->window();
        if (popup != calendar_ && popup != popup_) {
            popup->installEventFilter(this);
            popup_ = popup;
        }
    }

    // The value with one field changed; the day is cut to the month's length.
    void apply(const QDateTime &v)
    {
        // The field is noted first because userEdited writes the value back into the edit and runs
        // the change handlers, either of which may move the current section. It is selected again
        // only while a picker is still attached.
        const int index = currentSectionIndex();
        owner_->userEdited(fromQDateTime(v));
        if (owner_)
            SelectField(index);
    }

    void step(int delta)
    {
        ForgetTyping();
        const QDateTime v = dateTime();
        const QDate d = v.date();
        const QTime t = v.time();
        // Wraps within the field without carrying into the next one. Day 1 stepped down in a
        // 31-day month gives (0 - 1) % 31 + 31 = 30, and adding the lower bound makes 31. The
        // added span is needed because % keeps the sign of a negative operand in C++.
        auto wrap = [](int value, int lo, int hi) { return lo + ((value - lo) % (hi - lo + 1) + (hi - lo + 1)) % (hi - lo + 1); };
        switch (currentSection()) {
        case DaySection: apply(QDateTime(QDate(d.year(), d.month(), wrap(d.day() + delta, 1, d.daysInMonth())), t)); break;
        case MonthSection: apply(withDay(v, d.year(), wrap(d.month() + delta, 1, 12), d.day())); break;
        // Years are clamped and not wrapped, and a 29 February moved to an ordinary year becomes
        // the 28th.
        case YearSection: apply(withDay(v, std::clamp(d.year() + delta, kFirstDay.year(), kLastDay.year()), d.month(), d.day())); break;
        case HourSection: apply(QDateTime(d, QTime(wrap(t.hour() + delta, 0, 23), t.minute(), t.second(), t.msec()))); break;
        case MinuteSection: apply(QDateTime(d, QTime(t.hour(), wrap(t.minute() + delta, 0, 59), t.second(), t.msec()))); break;
        case SecondSection: apply(QDateTime(d, QTime(t.hour(), t.minute(), wrap(t.second() + delta, 0, 59), t.msec()))); break;
        case AmPmSection: apply(QDateTime(d, t.addSecs(t.hour() < 12 ? 43200 : -43200))); break;
        default: break;
        }
    }

    // A digit goes into the field the caret is in: it joins the digits typed there before while
    // the number still fits the field, and starts the number afresh otherwise.
    void typeDigit(int digit)
    {
        const int field = currentSectionIndex();
        const Section section = currentSection();
        // Moving to another field drops the digits typed in the old one, so they cannot become
        // part of a number here.
        if (field != typedField_) {
            typed_.clear();
            typedField_ = field;
        }
        const QDateTime v = dateTime();
        const QDate d = v.date();
        const QTime t = v.time();
        const bool hours12 = twelveHour(displayFormat());
        const int maxDigits = section == YearSection ? 4 : 2;
        // Says whether the number can be applied now, whereas fits below says only whether it may
        // still be growing. A 0 typed in the day field fits but is not valid, so it waits and a
        // following 5 makes it day 5. Years of one or two digits are valid because they are
        // expanded; three digits never reach 1601.
        auto valid = [&](int n, int len) {
            switch (section) {
            case DaySection: return n >= 1 && n <= d.daysInMonth();
            case MonthSection: return n >= 1 && n <= 12;
            case YearSection: return len <= 2 || (n >= kFirstDay.year() && n <= kLastDay.year());
            case HourSection: return hours12 ? n >= 1 && n <= 12 : n <= 23;
            case MinuteSection:
            case SecondSection: return n <= 59;
            default: return false;
            }
        };
        auto fits = [&](int n) {
            switch (section) {
            case DaySection: return n <= d.daysInMonth();
            case MonthSection: return n <= 12;
            case HourSection: return n <= (hours12 ? 12 : 23);
            case MinuteSection:
            case SecondSection: return n <= 59;
            default: return true;
            }
        };
        QString typed = typed_ + QChar('0' + digit);
        // In a 30-day month, 3 followed by 1 would make 31, which does not fit, so the number
        // starts afresh as 1.
        if (!fits(typed.toInt()))
            typed = QString(QChar('0' + digit));
        // A number with all its digits is finished, and the next digit starts a new one in the
        // same field. The local copy still holds the digits for the rest of this method.
        typed_ = typed.size() >= maxDigits ? QString() : typed;
        const int n = typed.toInt();
        // The digits stay remembered although the value does not change yet. While 2024 is typed,
        // 202 is refused here and the year from the first two digits stands until the last digit
        // comes.
        if (!valid(n, int(typed.size())))
            return;
        QDateTime next = v;
        switch (section) {
        case DaySection: next = QDateTime(QDate(d.year(), d.month(), n), t); break;
        case MonthSection: next = withDay(v, d.year(), n, d.day()); break;
        case YearSection: next = withDay(v, typed.size() <= 2 ? expandYear(n) : n, d.month(), d.day()); break;
        case HourSection: {
            // The typed hour keeps the current half of the day. n % 12 turns 12 into 0, so 12
            // gives 0 in the morning and 12 in the afternoon, and 3 in the afternoon gives 15.
            const int h = hours12 ? n % 12 + (t.hour() >= 12 ? 12 : 0) : n;
            next = QDateTime(d, QTime(h, t.minute(), t.second(), t.msec()));
            break;
        }
        case MinuteSection: next = QDateTime(d, QTime(t.hour(), n, t.second(), t.msec())); break;
        case SecondSection: next = QDateTime(d, QTime(t.hour(), t.minute(), n, t.msec())); break;
        default: return;
        }
        // Handlers run inside apply and may clear the typing state, for example through
        // SetCurrentField, so the state is saved and put back for the next digit.
        const QString keep = typed_;
        apply(next);
        typed_ = keep;
        typedField_ = field;
    }

    // Index of the field that typed_ belongs to, or -1 when nothing is being typed. typed_ is text
    // and not a number because its length, leading zeros included, decides when the field is full.
    int typedField_ = -1;
    QString typed_;
};

// ---------------------------------------------------------------------------------------------

TSystemTime DateTimeToSystemTime(TDateTime Value)
{
    TSystemTime st;
    DecodeDate(Value, st.wYear, st.wMonth, st.wDay);
    DecodeTime(Value, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    // DayOfWeek counts from 1 for Sunday, while the system structure counts from 0.
    st.wDayOfWeek = Word(DayOfWeek(Value) - 1);
    return st;
}

// An invalid date gives 0, and an invalid time leaves the date at midnight. wDayOfWeek is not
// read, since the date determines it.
TDateTime SystemTimeToDateTime(const TSystemTime &Value)
{
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(Value.wYear, Value.wMonth, Value.wDay, d))
        return 0;
    if (TryEncodeTime(Value.wHour, Value.wMinute, Value.wSecond, Value.wMilliseconds, t))
        d += d < 0 ? -t : t;
    return d;
}

TDateTimePicker::TDateTimePicker(TComponent *AOwner) : TWinControl(AOwner, new TDateTimeEditWidget), dateTime_(Now())
{
    auto *w = static_cast<TDateTimeEditWidget *>(Widget());
    // The link comes before the first use of the widget's fields and signals. The value is shown
    // once more at the end because applyRange may only then admit dates outside Qt's default
    // range.
    w->owner_ = this;
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 186, 21);
    applyFormat();
    applyRange();
    showValue();
}

TDateTimePicker::~TDateTimePicker()
{
    // The link is cut before the bridge is detached, so that signals and events arriving from the
    // widget afterwards find no picker to call.
    if (auto *w = static_cast<TDateTimeEditWidget *>(Widget()))
        w->owner_ = nullptr;
    DetachBridge();
}

QDateTimeEdit *TDateTimePicker::DateTimeEdit() const { return static_cast<QDateTimeEdit *>(Widget()); }

int TDateTimePicker::ColorRole() const { return QPalette::Base; }

TDateTime TDateTimePicker::Date() const { return std::trunc(dateTime_); }

TDateTime TDateTimePicker::Time() const
{
    // Decoded and encoded again: the difference of the two parts would carry the sum's rounding.
    Word h, m, s, ms;
    DecodeTime(dateTime_, h, m, s, ms);
    return EncodeTime(h, m, s, ms);
}

// Clamps to the limits, where 0 means no limit, and sends the value as DTM_SETSYSTEMTIME, so it
// takes the same way as a message from outside. The structure holds only whole milliseconds, so on
// success the exact value is stored over the rounded one. A refused message leaves the old value.
// The change handlers do not run, as this is not a user's edit.
void TDateTimePicker::SetDateTime(TDateTime v)
{
    if (minDate_ != 0 && v < minDate_)
        v = minDate_;
    if (maxDate_ != 0 && v > maxDate_)
        v = maxDate_;
    if (MsgSetDateTime(DateTimeToSystemTime(v)))
        dateTime_ = v;
}

void TDateTimePicker::SetDate(TDateTime v)
{
    SetDateTime(std::trunc(v) + Time());
}

void TDateTimePicker::SetTime(TDateTime v)
{
    // Only the fraction of v counts: 3.75 sets 18:00 on the current date.
    SetDateTime(Date() + std::fabs(v - std::trunc(v)));
}

bool TDateTimePicker::MsgSetDateTime(const TSystemTime &Value)
{
    // A local copy, because the message carries a non-const pointer; it is valid only for the
    // duration of the call.
    TSystemTime st = Value;
    return Perform(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)) != 0;
}

void TDateTimePicker::SetKind(TDateTimeKind v)
{
    if (v == kind_)
        return;
    kind_ = v;
    applyFormat();
    applyMode();
}

void TDateTimePicker::SetDateMode(TDTDateMode v)
{
    if (v == dateMode_)
        return;
    dateMode_ = v;
    applyMode();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat v)
{
    dateFormat_ = v;
    applyFormat();
}

void TDateTimePicker::SetFormat(const QString &v)
{
    format_ = v;
    applyFormat();
}

// An explicit format wins over the kind, and the kind over the long or short date format. Qt may
// adjust the value when its sections change, so showing_ is raised to keep that from being taken
// for an edit, and the value is written again afterwards.
void TDateTimePicker::applyFormat()
{
    const TFormatSettings &fs = ActiveFormatSettings();
    QString f;
    if (!format_.isEmpty())
        f = pickerFormatToQt(format_);
    else if (kind_ == dtkTime)
        f = localeFormatToQt(fs.LongTimeFormat);
    else
        f = localeFormatToQt(dateFormat_ == dfLong ? fs.LongDateFormat : fs.ShortDateFormat);
    auto *w = static_cast<TDateTimeEditWidget *>(Widget());
    ++showing_;
    w->setDisplayFormat(f);
    --showing_;
    applyMode();
    showValue();
}

void TDateTimePicker::applyMode()
{
    auto *w = static_cast<TDateTimeEditWidget *>(Widget());
    // Only a date picker in combo box mode has the calendar. The other modes get up and down
    // arrows, whose clicks are stepped by Qt and come back through dateTimeChanged. An open
    // calendar is closed first, before its mode is switched off.
    const bool calendar = kind_ == dtkDate && dateMode_ == dmComboBox;
    if (!calendar)
        CloseCalendar();
    ++showing_;
    w->setCalendarPopup(calendar);
    w->setButtonSymbols(calendar ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    --showing_;
    w->update();
}

void TDateTimePicker::applyRange()
{
    auto *w = static_cast<TDateTimeEditWidget *>(Widget());
    ++showing_;
    // Qt may move its displayed value into the new range and signal that, which showing_ silences.
    // dateTime_ is not touched here; the limit setters move it themselves.
    w->setDateTimeRange(minDate_ != 0 ? toQDateTime(minDate_) : QDateTime(kFirstDay, QTime(0, 0)),
                        maxDate_ != 0 ? toQDateTime(maxDate_) : QDateTime(kLastDay, QTime(23, 59, 59, 999)));
    --showing_;
}

// Brings the widget in line with dateTime_, checked_ and showCheckbox_. It reports nothing to the
// handlers, so any code that changes those fields can call it.
void TDateTimePicker::showValue()
{
    auto *w = static_cast<TDateTimeEditWidget *>(Widget());
    // Read before the value is written, which may move the current section. The selection is
    // restored only with the focus, so that an idle picker shows no highlighted field.
    const int field = w->currentSectionIndex();
    ++showing_;
    w->setDateTime(toQDateTime(dateTime_));
    --showing_;
    w->check_->setChecked(checked_);
    w->check_->setVisible(showCheckbox_);
    w->PlaceCheck();
    // Unchecked: the value stands greyed, as "no date".
    QPalette p = w->Line()->palette();
    p.setColor(QPalette::Active, QPalette::Text, w->palette().color(showCheckbox_ && !checked_ ? QPalette::Disabled : QPalette::Active, QPalette::Text));
    p.setColor(QPalette::Inactive, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    w->Line()->setPalette(p);
    if (w->hasFocus())
        w->SelectField(field);
}

void TDateTimePicker::SetShowCheckbox(bool v)
{
    // Without a box there is no way to show or undo "no date", so removing it makes the picker
    // checked again.
    showCheckbox_ = v;
    if (!v)
        checked_ = true;
    showValue();
}

void TDateTimePicker::SetChecked(bool v)
{
    if (v) {
        checked_ = true;
        // Checking sends the current value again and unchecking sends GDT_NONE, so both pass
        // through the message handling. Neither raises a change notification; only the user's
        // click or key does.
        MsgSetDateTime(DateTimeToSystemTime(dateTime_));
    } else {
        checked_ = false;
        Perform(DTM_SETSYSTEMTIME, GDT_NONE, 0);
    }
}

void TDateTimePicker::SetMinDate(TDateTime v)
{
    minDate_ = v;
    // The widget's range is set before the value moves, so that the new value is already allowed
    // when it is shown. The second step is needed because applyRange leaves dateTime_ as it was.
    applyRange();
    if (v != 0 && dateTime_ < v)
        SetDateTime(v);
}

void TDateTimePicker::SetMaxDate(TDateTime v)
{
    maxDate_ = v;
    applyRange();
    if (v != 0 && dateTime_ > v)
        SetDateTime(v);
}

void TDateTimePicker::SetCalendarStyle(uint32_t v)
{
    calendarStyle_ = v;
    static_cast<TDateTimeEditWidget *>(Widget())->calendar_->ApplyStyle(v);
}

bool TDateTimePicker::DroppedDown() const
{
    QWidget *popup = static_cast<TDateTimeEditWidget *>(Widget())->Popup();
    return popup && popup->isVisible();
}

void TDateTimePicker::CloseCalendar()
{
    if (QWidget *popup = static_cast<TDateTimeEditWidget *>(Widget())->Popup(); popup && popup->isVisible())
        popup->hide();
}

void TDateTimePicker::FitCalendar()
{
    auto *w = static_cast<TDateTimeEditWidget *>(Widget());
    QWidget *popup = w->Popup();
    if (!popup || !popup->isVisible())
        return;
    // Only an open popup is resized, to the size its calendar asks for at this moment.
    popup->resize(w->calendar_->minimumSizeHint() + QSize(2, 2));
}

void TDateTimePicker::SetCtl3D(bool v)
{
    // Setting the value it already has changes nothing, not even the link to the parent; a real
    // change ends following the parent's setting.
    if (v == ctl3D_)
        return;
    ctl3D_ = v;
    parentCtl3D_ = false;
    DateTimeEdit()->setFrame(v);
    Perform(CM_CTL3DCHANGED);
}

TRect TDateTimePicker::DropButtonRect() const { return static_cast<TDateTimeEditWidget *>(Widget())->ArrowRect(); }

int TDateTimePicker::CurrentField() const { return DateTimeEdit()->currentSectionIndex(); }

void TDateTimePicker::SetCurrentField(int Index)
{
    auto *w = static_cast<TDateTimeEditWidget *>(Widget());
    // Digits already typed belong to the old position, so a field chosen from code starts with an
    // empty number.
    w->ForgetTyping();
    w->SelectField(Index);
}

int TDateTimePicker::FieldCount() const { return DateTimeEdit()->sectionCount(); }

// The widget itself is kept. Only the passing state goes: the open calendar and half-typed digits,
// after which the value is shown again.
void TDateTimePicker::RecreateWnd()
{
    CloseCalendar();
    static_cast<TDateTimeEditWidget *>(Widget())->ForgetTyping();
    showValue();
}

QString TDateTimePicker::GetText() const { return DateTimeEdit()->text(); }

void TDateTimePicker::ApplyText(const QString &v)
{
    SetTextRaw(v);
    QDateTimeEdit *w = DateTimeEdit();
    // The text is first read in the format on display. Parts the format lacks are filled in by Qt
    // with defaults, so they are taken from the current value instead: with HH:mm, the text 14:30
    // changes the time and keeps the date. If this fails, the general conversions try, and text
    // that neither can read leaves the value alone.
    const QDateTime parsed = QLocale::c().toDateTime(v, w->displayFormat());
    TDateTime value = 0;
    if (parsed.isValid()) {
        const auto sections = w->displayedSections();
        const TDateTime p = fromQDateTime(parsed);
        const bool hasDate = sections & QDateTimeEdit::DateSections_Mask;
        const bool hasTime = sections & QDateTimeEdit::TimeSections_Mask;
        SetDateTime((hasDate ? std::trunc(p) : Date()) + (hasTime ? p - std::trunc(p) : Time()));
    } else if (kind_ == dtkTime ? TryStrToTime(v, value) : TryStrToDate(v, value)) {
        if (kind_ == dtkTime)
            SetTime(value);
        else
            SetDate(value);
    }
}

void TDateTimePicker::userEdited(TDateTime v)
{
    // The same value again is no change and raises no notification, but the widget is still
    // refreshed. In an unchecked picker the same value does count, because it turns "no date" back
    // into a date.
    if (v == dateTime_ && (checked_ || !showCheckbox_)) {
        showValue();
        return;
    }
    dateTime_ = v;
    // Typing into an unchecked picker gives it a date again.
    checked_ = true;
    showValue();
    notify(DTN_DATETIMECHANGE);
}

void TDateTimePicker::userChecked(bool v)
{
    // The date is kept while unchecked, so checking the box again brings back the same value.
    checked_ = v;
    showValue();
    notify(DTN_DATETIMECHANGE);
}

// Sends the notification to the parent first, as WM_NOTIFY, and then to the picker itself as
// CN_NOTIFY, which CNNotify turns into the event. The structure lives on this stack frame, so
// receivers must copy what they want to keep.
void TDateTimePicker::notify(int Code)
{
    NMDATETIMECHANGE nm;
    nm.nmhdr.hwndFrom = Handle();
    nm.nmhdr.code = Code;
    nm.dwFlags = showCheckbox_ && !checked_ ? GDT_NONE : GDT_VALID;
    nm.st = DateTimeToSystemTime(dateTime_);
    // The parent's handler may destroy the picker. This pointer then reads null, and the second
    // message, which needs the object, is not sent.
    QPointer<QObject> alive(SignalContext());
    if (Parent())
        SendMessage(Parent()->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    if (alive)
        Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

void TDateTimePicker::Dispatch(TMessage &Message)
{
    if (Message.Msg == CN_NOTIFY)
        CNNotify(Message);
    else
        TWinControl::Dispatch(Message);
}

void TDateTimePicker::CNNotify(TMessage &Message)
{
    // The header is the first member of the date-time notification, so the same pointer serves for
    // both. Codes without an event here are ignored.
    const auto *hdr = reinterpret_cast<const NMHDR *>(Message.LParam);
    if (!hdr)
        return;
    switch (hdr->code) {
    case DTN_DATETIMECHANGE: Change(); break;
    case DTN_DROPDOWN: DropDown(); break;
    case DTN_CLOSEUP: CloseUp(); break;
    default: break;
    }
}

void TDateTimePicker::DefaultHandler(TMessage &Message)
{
    switch (Message.Msg) {
    case DTM_SETSYSTEMTIME: {
        // Any other WParam is treated as carrying a value.
        if (Message.WParam == GDT_NONE) {
            // Only a picker with a check box can hold "no date".
            Message.Result = showCheckbox_ ? 1 : 0;
            if (showCheckbox_) {
                checked_ = false;
                showValue();
            }
            return;
        }
        const auto *st = reinterpret_cast<const TSystemTime *>(Message.LParam);
        TDateTime d = 0;
        // A null pointer or an impossible date is refused before anything is stored, so the old
        // value and check state remain and the sender gets 0.
        if (!st || !TryEncodeDate(st->wYear, st->wMonth, st->wDay, d)) {
            Message.Result = 0;
            return;
        }
        dateTime_ = SystemTimeToDateTime(*st);
        checked_ = true;
        showValue();
        Message.Result = 1;
        return;
    }
    case DTM_GETSYSTEMTIME:
        // The stored value is filled in even when the box is unchecked; the result tells the
        // caller whether it counts.
        if (auto *st = reinterpret_cast<TSystemTime *>(Message.LParam))
            *st = DateTimeToSystemTime(dateTime_);
        Message.Result = showCheckbox_ && !checked_ ? GDT_NONE : GDT_VALID;
        return;
    default:
        TWinControl::DefaultHandler(Message);
    }
}

void TDateTimePicker::Change()
{
    if (OnChange)
        OnChange(this);
}

void TDateTimePicker::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TDateTimePicker::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}
