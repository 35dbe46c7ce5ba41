// The drop-down edit's typed input: the text between prefix and suffix, the kinds of values, the
// character filter, the key, mouse and focus rules and the clipboard.
#include "editors/ProDropDown.h"

#include "framework/controls/NativeControls.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/SysUtils.h"
#include "uikit/ProUtil.h"

#include <QChar>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Both separators are read from FormatSettings on each call, so a change of the settings takes
// effect at the next key or conversion.
QChar ds() { return FormatSettings.DecimalSeparator; }
QChar ts() { return FormatSettings.ThousandSeparator; }

// etHex is not among these kinds, so the sign rules built on this test (IsSignKey, the unsigned
// '-' filter, IntegerPartEnd) do not apply to hexadecimal text.
bool isNumericType(TDropDownEditType t) { return t == etNumeric || t == etFloat || t == etMoney; }

QString fixedFormat(int16_t precision, QChar kind, double value)
{
    // Precision 2 and kind 'n' give the format "%.2n", which writes 1234.5 with thousand
    // separators and two decimals; kind 'f' writes the same number without grouping.
    return Format(QStringLiteral("%.") + QString::number(precision) + kind, {value});
}

bool isAsciiLetterOrDigit(QChar c)
{
    // Compared as ASCII ranges because QChar's own letter and digit tests also accept accented
    // letters and the digits of other scripts.
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// A text that reads as a number: an optional leading sign, then digits, thousand separators
// and at most one decimal separator.
bool isPlainNumber(const QString &S, bool integer)
{
    // Thousand separators go first, so their positions are not checked here. Decimal separators
    // are not counted either: wmPaste has already turned away a text with two of them through
    // NumericKind.
    QString t = TProCustomDropDown::StripThousandSeparators(S);
    if (t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    if (t.isEmpty())
        return false;
    bool digit = false;
    for (QChar c : t) {
        if (isDigit(c))
            digit = true;
        else if (integer || c != ds())
            return false;
    }
    // At least one digit is required, so a lone decimal separator is no number.
    return digit;
}

}  // namespace

// ---- routines of the text

int TProCustomDropDown::NumericKind(const QString &S)
{
    // The result is a code: 0 for digits and '-' alone, 1 for a number with separators, 5 for
    // hexadecimal digits, 2 for anything else. Empty text, a second '-' or a second decimal
    // separator gives 2 at once. The place of the '-' is not checked, so "12-3" still gives 0 and
    // wmPaste tests the sign itself.
    if (S.isEmpty() || S.count(QLatin1Char('-')) > 1 || S.count(ds()) > 1)
        return 2;
    if (std::all_of(S.begin(), S.end(), [](QChar c) { return isDigit(c) || c == QLatin1Char('-'); }))
        return 0;
    bool isFloat = true;
    // Far enough below zero that the first thousand separator passes the distance test wherever it
    // stands.
    int lastTS = -1000;
    for (int i = 0; i < S.size() && isFloat; ++i) {
        const QChar c = S[i];
        if (c == ts()) {
            // Two separators must be at least three positions apart. In "1,2,3" they stand at 1
            // and 3, a distance of 2, so with ',' as thousand separator the text is not a float.
            if (i - lastTS <= 2)
                isFloat = false;
            lastTS = i;
        } else if (!isDigit(c) && c != QLatin1Char(',') && c != QLatin1Char('-') && c != QLatin1Char('.')) {
            isFloat = false;
        }
    }
    if (isFloat)
        return 1;
    // Reached only when the text is neither 0 nor 1, so "12" counts as an integer although its
    // digits are hexadecimal too; "1A" gives 5.
    if (std::all_of(S.begin(), S.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return isDigit(c) || u == '-' || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
        }))
        return 5;
    return 2;
}

QString TProCustomDropDown::StripThousandSeparators(const QString &S)
{
    QString t = S;
    t.remove(ts());
    return t;
}

double TProCustomDropDown::StrToFloatEx(const QString &S)
{
    double v = 0;
    // Text that cannot be read gives 0, which a caller cannot tell from a real zero; where that
    // matters, NumericKind is asked first.
    return TryStrToFloat(S.contains(ts()) ? StripThousandSeparators(S) : S, v) ? v : 0;
}

int TProCustomDropDown::HexDigitValue(QChar C)
{
    const char16_t u = C.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    // Any other character counts as the digit 0 but still takes up a place in HexToInt.
    return 0;
}

int64_t TProCustomDropDown::HexToInt(const QString &S)
{
    // Wraps around silently on overflow, as the digits are summed.
    uint64_t v = 0;
    // "1F" gives 1, then 1 * 16 + 15 = 31. The sum is unsigned so that wrapping is well defined;
    // sixteen F digits come out as -1 after the cast.
    for (QChar c : S)
        v = v * 16 + uint64_t(HexDigitValue(c));
    return int64_t(v);
}

bool TProCustomDropDown::IsRangeSeparator(QChar C)
{
    return C == QLatin1Char(',') || C == QLatin1Char('-') || C == QLatin1Char(';');
}

QString TProCustomDropDown::MatchCaseText(const QString &S, bool MatchCase)
{
    // With MatchCase off, two texts that differ in case alone come out equal.
    return MatchCase ? S : AnsiUpperCase(S);
}

int TProCustomDropDown::IntegerPartEnd(const QString &S) const
{
    // Yields the number of integer digits plus one, thousand separators not counted. With '.' as
    // decimal separator "1,234.50" becomes "1234.50", the separator is at index 4 and the result
    // is 5; without a separator the end of the text takes its place.
    const QString t = StripThousandSeparators(S);
    const int p = int(t.indexOf(ds()));
    int end = p >= 0 ? p + 1 : int(t.size()) + 1;
    // The sign takes no room in the length limit: "-123" has size 4, so end is 5 and drops to 4,
    // the same as for "123".
    if (FSigned && isNumericType(FEditType) && S.contains(QLatin1Char('-')))
        --end;
    return end;
}

int TProCustomDropDown::DecimalSeparatorPos()
{
    const QString t = Text();
    const int p = int(t.indexOf(ds()));
    // A position counted from 1 in the whole window text, prefix included. With valueStart() at 1
    // and "12.5" it is 4, so a caret at 3, just before the separator, is still below it and a
    // caret at 4 is past it.
    if (p >= 0)
        return p + 1 + valueStart();
    // Without a separator the position lies one beyond the last possible caret, so the whole text
    // counts as integer part in wmChar's length check.
    return valueStart() + int(t.size()) + int(FSuffix.size()) + 1;
}

bool TProCustomDropDown::IsSignKey(QChar C) const
{
    return FSigned && isNumericType(FEditType) && C == QLatin1Char('-');
}

bool TProCustomDropDown::ThousandGroupMisplaced(const QString &S, int Caret) const
{
    if (!S.contains(ts()))
        return false;
    // S is the bare value while Caret counts from the start of the window, so the prefix is taken
    // off. The loop then looks for the smallest distance between the caret and the separators
    // around it.
    int p = Caret - int(FPrefix.size());
    QString rest = S;
    int smallest = int(S.size());
    for (int i = int(rest.indexOf(ts())); i >= 0; i = int(rest.indexOf(ts()))) {
        const int pos = i + 1;
        if (i < p) {
            // Digits between that separator and the caret.
            smallest = std::min(smallest, p - pos);
            // Cuts off the part up to this separator and moves the caret along with it. For
            // "1,234" and caret 5 the distance is 5 - 2 = 3, and the search goes on in "234" with
            // caret 3.
            rest = rest.mid(pos);
            p -= pos;
        } else {
            // The first separator after the caret is the nearest one there.
            smallest = std::min(smallest, pos - 1 - p);
            break;
        }
        if (smallest < 3)
            return true;
    }
    // A separator fits exactly three digits away from its neighbour: at the end of "1,234" the
    // distance is 3 and it is allowed, one place earlier it is 2 and the loop has already refused
    // it.
    return smallest != 3;
}

bool TProCustomDropDown::DecimalsFull(const QString &S, int Caret) const
{
    if (FPrecision <= 0)
        return false;
    const int p = Caret - int(FPrefix.size());
    // More characters behind the caret than there are decimals means that the caret is still in
    // front of a full fraction.
    if (int(S.size()) - p > FPrecision)
        return false;
    const int d = int(S.indexOf(ds()));
    if (d < 0)
        return false;
    // With precision 2, "1.25" and caret 2, the caret is behind the separator and 4 - 2 = 2
    // decimals are there, so the fraction is full.
    return p >= d + 1 && int(S.size()) - (d + 1) >= FPrecision;
}

void TProCustomDropDown::SetModifiedFlag(bool Value)
{
    // While loading, disabled or read-only the flags stay as they are, whichever value is passed.
    // SetText clears both flags, so a caller that wants them set must call this after it.
    if (isLoading() || !FEditorEnabled || ReadOnly())
        return;
    SetModified(Value);
    FIsModified = Value;
}

void TProCustomDropDown::SetEditText(const QString &Value) { TCustomMaskEdit::SetEditText(Value); }

void TProCustomDropDown::setValueText(const QString &Value)
{
    // Modified is saved and put back around the write, so a rewrite of the value does not itself
    // change it. Unlike SetText, this neither formats the value nor touches FOldText and
    // FIsModified; Value must come without prefix and suffix.
    const bool modified = Modified();
    TCustomMaskEdit::SetEditText(FPrefix + Value + FSuffix);
    SetModified(modified);
}

// ---- values

void TProCustomDropDown::SetText(const QString &Value)
{
    QString v = Value;
    // Numeric and hexadecimal edits do not take an empty text through here; it becomes "0" before
    // any formatting.
    if (v.isEmpty() && (isNumericType(FEditType) || FEditType == etHex))
        v = QStringLiteral("0");
    // "Error" is left as it stands, since StrToFloatEx would turn it into 0. With precision 0 or
    // below the text is kept as given.
    if (FPrecision > 0 && !v.isEmpty() && v != QLatin1String("Error")) {
        if (FEditType == etMoney)
            v = fixedFormat(FPrecision, QLatin1Char('n'), StrToFloatEx(v));
        else if (FEditType == etFloat)
            v = fixedFormat(FPrecision, QLatin1Char('f'), StrToFloatEx(v));
    }
    if (FEditType == etHex)
        v = v.toUpper();
    ApplyText(FPrefix + v + FSuffix);
    Perform(CM_TEXTCHANGED);
    // FOldText holds the bare value and changes after CM_TEXTCHANGED, so it still has the former
    // value while that message is handled.
    FOldText = v;
    SetModified(false);
    FIsModified = false;
}

void TProCustomDropDown::SetEditType(TDropDownEditType v)
{
    if (v == FEditType)
        return;
    // The new kind must be stored first, because SetIntValue and SetFloatValue below choose their
    // format by FEditType.
    FEditType = v;
    if (v == etPassword) {
        SetPasswordChar(QLatin1Char('*'));
        FCanUndo = false;
    } else {
        SetPasswordChar(QChar());
    }
    // Text that the new kind cannot hold is replaced by 0. "12.50" has kind 1: it survives a
    // change to etFloat or etMoney but not to etNumeric or etHex. Empty text has kind 2 and
    // becomes 0 as well.
    const int kind = NumericKind(Text());
    if (v == etNumeric && kind != 0)
        SetIntValue(0);
    else if ((v == etFloat || v == etMoney) && (kind == 2 || kind == 5))
        SetFloatValue(0);
    else if (v == etHex && kind != 0 && kind != 5)
        SetIntValue(0);
    if (isDesigning() && v == etFloat && FPrecision == 0)
        SetPrecision(2);
}

void TProCustomDropDown::SetPrecision(int16_t v)
{
    // The other kinds ignore the call and keep their precision.
    if (v == FPrecision || !(FEditType == etString || FEditType == etFloat || FEditType == etMoney))
        return;
    FPrecision = v;
    // The value is written again at the new precision, which also marks the edit as modified; text
    // that is no decimal number becomes 0.
    const int kind = NumericKind(Text());
    SetFloatValue(kind == 2 || kind == 5 ? 0 : GetFloatValue());
}

double TProCustomDropDown::GetFloatValue()
{
    const QString t = Text();
    switch (FEditType) {
    case etString: {
        double v = 0;
        int code = 0;
        Val(t, v, code);
        return v;
    }
    case etNumeric:
    case etFloat:
        // A half-typed value such as a lone '-' reads as 0.
        if (t.isEmpty() || t == QLatin1String("Error") || t == QLatin1String("-"))
            return 0;
        return StrToFloatEx(t);
    case etMoney: {
        if (t.isEmpty())
            return 0;
        QString s = StripThousandSeparators(t);
        // An amount that ends in the decimal separator, as it does while being typed, is read
        // without it: "12." gives 12.
        if (s.endsWith(ds()))
            s.chop(1);
        if (s.isEmpty() || s == QLatin1String("-"))
            return 0;
        return StrToFloatEx(s);
    }
    case etHex:
        // HexToInt's 64-bit result passes through a double, so beyond 2^53 the lowest digits can
        // be lost.
        return t.isEmpty() ? 0 : double(HexToInt(t));
    default:
        return 0;
    }
}

void TProCustomDropDown::SetFloatValue(double Value)
{
    QString s;
    switch (FEditType) {
    case etString:
    case etFloat:
    case etMoney:
        // A negative precision means no fixed number of decimals, and "%g" then writes the number
        // in its short form.
        s = FPrecision < 0 ? Format(QStringLiteral("%g"), {Value}) : fixedFormat(FPrecision, QLatin1Char('f'), Value);
        break;
    case etNumeric:
        s = FPrecision < 0 ? Format(QStringLiteral("%g"), {Value}) : fixedFormat(FPrecision, QLatin1Char('n'), Value);
        break;
    case etHex:
        // The fraction is cut, not rounded: 255.9 becomes FF.
        s = IntToHex(int64_t(std::trunc(Value)), 0);
        break;
    default:
        return;
    }
    SetText(s);
    // SetText groups an amount whenever FPrecision is above 0. This call removes the groups again
    // if FAutoThousandSeparator is off, and adds them where SetText did not format. The modified
    // flag comes last because SetText clears it.
    if (FEditType == etMoney)
        ApplyThousandSeparators();
    SetModifiedFlag(true);
}

void TProCustomDropDown::SetIntValue(int64_t Value)
{
    switch (FEditType) {
    case etNumeric:
    case etFloat:
    case etMoney:
        SetText(IntToStr(Value));
        break;
    case etHex:
        SetText(IntToHex(Value, 0));
        break;
    // The remaining kinds, etString among them, keep their text and their modified flags.
    default:
        return;
    }
    if (FEditType == etMoney)
        ApplyThousandSeparators();
    SetModifiedFlag(true);
}

void TProCustomDropDown::ApplyThousandSeparators()
{
    const QString old = Text();
    if (old.isEmpty())
        return;
    // Just the integer part is regrouped. "-1234.5" is split into sign, 1234 and ".5"; the 1234
    // becomes "1,234" and the parts are joined to "-1,234.5". The fraction is carried over as
    // typed, so a trailing separator or zero is not lost.
    QString t = old;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    const int d = int(t.indexOf(ds()));
    const QString fraction = d >= 0 ? t.mid(d) : QString();
    // The fraction is cut before formatting so that it cannot round the integer part up, and the
    // sign is dropped because it is put back separately.
    const double whole = std::trunc(std::fabs(GetFloatValue()));
    QString integer = Format(FAutoThousandSeparator ? QStringLiteral("%n") : QStringLiteral("%f"), {whole});
    const int id = int(integer.indexOf(ds()));
    if (id >= 0)
        integer.truncate(id);
    const QString value = (negative ? QStringLiteral("-") : QString()) + integer + fraction;
    // An unchanged text is not written, which leaves caret and selection alone.
    if (value == old)
        return;
    const int caret = SelStart();
    FBlockChange = true;
    setValueText(value);
    // The change event of the rewrite is swallowed; a rewrite that raised none leaves nothing pending.
    FBlockChange = false;
    // The caret keeps its distance from the end of the text: behind the 5 of "12345" it is at 5,
    // and in "12,345" it moves by 6 - 5 to 6.
    SetSelStart(caret + int(value.size()) - int(old.size()));
    SetSelLength(0);
}

// ---- selection

void TProCustomDropDown::SelectAll()
{
    SetSelStart(valueStart());
    SetSelLength(int(Text().size()));
}

void TProCustomDropDown::SelectAfterDecimal()
{
    const int d = int(Text().indexOf(ds()));
    // Without a decimal separator the caret goes to the start of the value, here as in
    // SelectBeforeDecimal.
    SetSelStart(d >= 0 ? valueStart() + d + 1 : valueStart());
    SetSelLength(0);
}

void TProCustomDropDown::SelectBeforeDecimal()
{
    const int d = int(Text().indexOf(ds()));
    SetSelStart(d >= 0 ? valueStart() + d : valueStart());
    SetSelLength(0);
}

void TProCustomDropDown::clampSelection()
{
    if (FPrefix.isEmpty() && FSuffix.isEmpty())
        return;
    const int s = SelStart(), e = s + SelLength();
    const int lo = valueStart(), hi = valueEnd();
    // Both ends are clamped separately. With the value at 1 to 3, a selection from 0 to 3 shrinks
    // to 1 to 3, and one wholly inside the prefix becomes a bare caret at 1.
    const int ns = std::clamp(s, lo, hi), ne = std::clamp(e, lo, hi);
    if (ns != s || ne != e) {
        SetSelStart(ns);
        SetSelLength(ne - ns);
    }
}

bool TProCustomDropDown::toggleSign()
{
    QString t = Text();
    const int caret = SelStart();
    // With the whole value selected, the '-' replaces it and starts a new number. The result is
    // true when a '-' has been put in and false when one was taken out.
    if (SelLength() > 0 && SelLength() == t.size()) {
        setValueText(QStringLiteral("-"));
        SetSelStart(valueStart() + 1);
        SetSelLength(0);
        return true;
    }
    if (t.contains(QLatin1Char('-'))) {
        t.remove(t.indexOf(QLatin1Char('-')), 1);
        setValueText(t);
        // The text has lost one character in front of the caret, so the caret moves back by one,
        // but not into the prefix.
        SetSelStart(caret <= valueStart() ? valueStart() : caret - 1);
        SetSelLength(0);
        return false;
    }
    setValueText(QLatin1Char('-') + t);
    SetSelStart(caret + 1);
    SetSelLength(0);
    return true;
}

// ---- typing

void TProCustomDropDown::DefaultHandler(TMessage &Message)
{
    // Control characters stay with the key's own handling (Ctrl+A selects all).
    bool now = Message.Msg == WM_CHAR && (Message.CharCode() >= 32 || Message.CharCode() == 8);
    // The key codes are tested for WM_KEYDOWN alone, since in WM_CHAR the same numbers are
    // ordinary characters: VK_DELETE equals '.' and VK_LEFT equals '%'.
    if (Message.Msg == WM_KEYDOWN) {
        switch (Message.CharCode()) {
        case VK_DELETE: case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END: case VK_UP: case VK_DOWN:
            now = true;
            break;
        default:
            break;
        }
    }
    if (now)
        RunDefaultNow(Message, [&] { TCustomMaskEdit::DefaultHandler(Message); });
    else
        TCustomMaskEdit::DefaultHandler(Message);
}

void TProCustomDropDown::wmChar(TMessage &Message)
{
    if (!FEditorEnabled)
        return;
    QChar key(Message.CharCode());
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // A control character (Tab, Esc) that changes nothing leaves the modified flag alone.
    auto accept = [&] {
        // The checks below may have replaced the key, by the locale's separator or another case,
        // so it is written back before the base class sees the message.
        Message.SetCharCode(key.unicode());
        const QString before = EditText();
        TCustomMaskEdit::Dispatch(Message);
        if (EditText() != before)
            SetModifiedFlag(true);
    };
    // 1. A typed key never replaces the prefix or the suffix.
    if (key.unicode() >= 32 || key.unicode() == 8)
        clampSelection();
    QString text = Text();
    // Caret and selection are read after clampSelection, which may have moved them. The caret
    // counts from the start of the window, while text holds the bare value.
    const int caret = SelStart();
    const int selLength = SelLength();
    // 2-5: Enter, Esc and the clipboard keys.
    if (ctrl && key.unicode() == 13)
        return;
    // Enter and Esc reach the parent only through the dialog keys (with DefaultHandling); an
    // edit told not to pass them on keeps them.
    if (key.unicode() == 13) {
        // The handler gets a copy, so a change it makes to the key has no effect here.
        QChar k = key;
        if (OnKeyPress)
            OnKeyPress(this, k);
        return;
    }
    if (key.unicode() == 27 && !FCanUndo) {
        TCustomMaskEdit::Dispatch(Message);
        return;
    }
    // Ctrl+C, Ctrl+V and Ctrl+X arrive as the characters 3, 22 and 24. They skip the character
    // filter, which would drop them in several kinds; wmPaste checks pasted text itself.
    if (ctrl && (key.unicode() == 3 || key.unicode() == 22 || key.unicode() == 24)) {
        TCustomMaskEdit::Dispatch(Message);
        return;
    }
    // 6. The keypad's decimal key types the locale's separator.
    if (FExcelStyleDecimalSeparator && (key == QLatin1Char('.') || key == QLatin1Char(',')) && (Message.LParam & 0x400000))
        key = ds();
    // 7. Backspace stops at the prefix.
    if (key.unicode() == 8 && !FPrefix.isEmpty() && caret <= valueStart() && selLength == 0)
        return;
    // 8. A full integer part takes no more digits before the separator.
    if (FLengthLimit > 0 && IntegerPartEnd(text) > FLengthLimit && selLength == 0 && caret < DecimalSeparatorPos() &&
        key.unicode() != 8 && key != ds() && !IsSignKey(key))
        return;
    // 9. Backspace deletes.
    if (key.unicode() == 8) {
        // The value that Backspace should leave, worked out beforehand: "12" with the caret at its
        // end gives "1". It tells a text that was meant to become empty from one that was not.
        QString expected = text;
        const int at = caret - valueStart();
        if (selLength > 0)
            expected.remove(at, selLength);
        else if (at > 0)
            expected.remove(at - 1, 1);
        TCustomMaskEdit::Dispatch(Message);
        const QString now = Text();
        if (now.isEmpty() && !expected.isEmpty())
            Change();
        if (now != text) {
            SetModifiedFlag(true);
            // An empty text or a lone '-' is not regrouped, since ApplyThousandSeparators would
            // turn '-' into "-0" while the user is still typing.
            if (FEditType == etMoney && !now.isEmpty() && now != QLatin1String("-"))
                ApplyThousandSeparators();
        }
        return;
    }
    if (key.unicode() == 10)
        return;
    if (key == QLatin1Char('-') && isNumericType(FEditType) && !FSigned)
        return;

    const char16_t k = key.unicode();
    const bool passKey = k == 9 || k == 13;
    switch (FEditType) {
    case etString:
    case etPassword:
        accept();
        break;
    case etNumeric:
        if (key == QLatin1Char('-')) {
            if (toggleSign())
                SetModifiedFlag(true);
        } else if (passKey || isDigit(key) || ctrl) {
            accept();
        }
        break;
    case etFloat:
    case etMoney: {
        const bool money = FEditType == etMoney;
        if (!money) {
            // Comma and point are taken when they are one of the locale's two separators;
            // otherwise the key is dropped.
            if (key == QLatin1Char(',') && ds() != key && ts() != key)
                return;
            if (key == QLatin1Char('.') && ds() != key && ts() != key)
                return;
            if (!(passKey || isDigit(key) || key == QLatin1Char(',') || key == QLatin1Char('-') || key == QLatin1Char('.')))
                return;
        }
        const QString selected = SelText();
        // (a) A second decimal separator moves the caret after the first.
        if (key == ds() && (money || !selected.contains(ds())) && (text.contains(ds()) || FPrecision == 0)) {
            // With precision 0 the separator key is swallowed and the caret stays.
            if (FPrecision > 0) {
                if (money && selLength > 0 && selLength == text.size()) {
                    // Typing the separator over a fully selected amount starts it anew. "0,0"
                    // reads as zero whatever the separators are, and SetText writes it with its
                    // decimals, so the search below finds a separator to step behind.
                    SetText(QStringLiteral("0,0"));
                    text = Text();
                }
                const int d = int(text.indexOf(ds()));
                if (d >= 0) {
                    SetSelStart(valueStart() + d + 1);
                    SetSelLength(0);
                }
            }
            return;
        }
        // Thousand separators cannot be typed into an amount; ApplyThousandSeparators places them
        // after the key.
        if (money && !(passKey || isDigit(key) || key == QLatin1Char('-') || key == ds()))
            return;
        // (b) One comma only.
        if (!money && key == QLatin1Char(',') && text.contains(key) && !selected.contains(key) && ts() != key)
            return;
        // (c) Separators only where the groups of three allow.
        if ((key == ts() || key == ds()) && ThousandGroupMisplaced(text, caret))
            return;
        // (d) Full decimals: a digit overwrites the next one; none goes past the end.
        if ((isDigit(key) || key == ds()) && DecimalsFull(text, caret) && selLength == 0 && FPrecision >= 1 &&
            caret - valueStart() > int(text.indexOf(ds()))) {
            if (key == ds() || caret >= valueEnd())
                return;
            // Selecting the next digit lets the typed one replace it: in "1.25" with precision 2
            // and the caret behind the separator, a 9 gives "1.95".
            SetSelStart(caret);
            SetSelLength(1);
        }
        // (e) A separator typed first gets its leading zero.
        if (key == ds() && caret <= valueStart() && text.isEmpty()) {
            setValueText(QStringLiteral("0") + ds());
            SetSelStart(valueStart() + 2);
            SetSelLength(0);
            SetModifiedFlag(true);
            return;
        }
        // (f) '-' toggles the sign, or replaces a selection.
        if (key == QLatin1Char('-') && selLength == 0) {
            const int16_t precision = FPrecision;
            FPrecision = 0;
            const bool put = toggleSign();
            FPrecision = precision;
            if (put)
                SetModifiedFlag(true);
            return;
        }
        accept();
        if (money) {
            const QString now = Text();
            if (!now.isEmpty() && now != QLatin1String("-") && key != ds()) {
                if (Modified())
                    SetModifiedFlag(true);
                ApplyThousandSeparators();
            }
        }
        break;
    }
    case etUppercase:
        key = AnsiUpperCase(QString(key)).at(0);
        accept();
        break;
    case etLowerCase:
        key = AnsiLowerCase(QString(key)).at(0);
        accept();
        break;
    case etMixedCase: {
        accept();
        // The caret is read after the key has gone in and before the whole text is rewritten, then
        // put back.
        const int at = SelStart();
        setValueText(MixedCaseText(Text()));
        SetSelStart(at);
        SetSelLength(0);
        break;
    }
    case etRange:
        if (!(passKey || isDigit(key) || IsRangeSeparator(key)))
            return;
        if (IsRangeSeparator(key)) {
            const QString window = EditText();
            // A range cannot begin with a separator, nor may two stand side by side: after "1-" a
            // comma is refused.
            if (caret <= valueStart())
                return;
            if (caret > 0 && IsRangeSeparator(window[caret - 1]))
                return;
            // Looks behind the selection, because the selected characters are about to be
            // replaced.
            if (caret + selLength < window.size() && IsRangeSeparator(window[caret + selLength]))
                return;
        }
        accept();
        break;
    case etHex:
        // Letters keep their typed case here; SetText turns hexadecimal text to upper case.
        if (passKey || key == QLatin1Char('-') || isDigit(key) || (k >= 'A' && k <= 'F') || (k >= 'a' && k <= 'f'))
            accept();
        break;
    case etAlphaNumeric:
        if (passKey || (k < 128 && isAsciiLetterOrDigit(key)))
            accept();
        break;
    case etValidChars:
        // Backspace has returned further up, so it works without being listed in FValidChars.
        if (FValidChars.contains(key))
            accept();
        break;
    }
}

// ---- keys, mouse and focus

bool TProCustomDropDown::typedKeyDown(TMessage &Message)
{
    // True means that the key has been dealt with here. At the edges this stops the caret from
    // entering the prefix or suffix.
    const Word key = Message.CharCode();
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int start = SelStart(), end = start + SelLength();
    const int lo = valueStart(), hi = valueEnd();
    if (!FSuffix.isEmpty() && key == VK_RIGHT && end >= hi && !shift)
        return true;
    if (!FSuffix.isEmpty() && key == VK_RIGHT && shift && end >= hi)
        return true;
    if (!FSuffix.isEmpty() && key == VK_DELETE) {
        if (end >= hi && SelLength() == 0)
            return true;
        SetModifiedFlag(true);
    }
    if (!FPrefix.isEmpty() && key == VK_LEFT && end <= lo)
        return true;
    if (!FPrefix.isEmpty() && key == VK_LEFT && SelLength() == 0 && start <= lo)
        return true;
    if (!FSuffix.isEmpty() && key == VK_END) {
        if (shift) {
            SetSelStart(start);
            SetSelLength(hi - start);
        } else {
            SetSelStart(hi);
            SetSelLength(0);
        }
        return true;
    }
    if (!FPrefix.isEmpty() && key == VK_HOME) {
        if (shift) {
            // From the value's end back to its start: the caret ends at the start.
            SetSelStart(lo);
            SetSelLength(hi - lo);
        } else {
            SetSelStart(lo);
            SetSelLength(0);
        }
        return true;
    }
    if (!FPrefix.isEmpty() && key == VK_BACK)
        SetModifiedFlag(true);
    // Shift+Delete is left out because it is the cut key.
    if (key == VK_DELETE && start >= lo && GetKeyState(VK_SHIFT) >= 0) {
        QString rest = Text();
        if (SelLength() > 0)
            rest.remove(start - lo, SelLength());
        else
            rest.remove(start - lo, 1);
        // Deleting the decimal separator joins both parts of a number. With a limit of 3, "123.45"
        // would become "12345" with five integer digits, so the key is refused.
        if (FLengthLimit > 0 && IntegerPartEnd(rest) - 1 > FLengthLimit)
            return true;
        SetModifiedFlag(true);
    }
    return false;
}

void TProCustomDropDown::typedKeyDownAfter(Word Key)
{
    // Delete sends no character message, so the regrouping that wmChar does for Backspace happens
    // here.
    if (Key == VK_DELETE && FEditType == etMoney)
        ApplyThousandSeparators();
    if (!FPrefix.isEmpty() && SelStart() < valueStart()) {
        const int end = SelStart() + SelLength();
        SetSelStart(valueStart());
        // The end of the selection stays where it was while its start moves out of the prefix; an
        // end inside the prefix leaves a bare caret.
        SetSelLength(std::max(0, end - valueStart()));
    }
}

void TProCustomDropDown::typedMouseUp()
{
    // A click into the prefix selects the whole value, whereas one into the suffix puts the caret
    // at the value's end.
    if (!FPrefix.isEmpty() && SelStart() < valueStart()) {
        SelectAll();
        return;
    }
    if (FSuffix.isEmpty())
        return;
    const int hi = valueEnd();
    if (SelStart() > hi) {
        SetSelStart(hi);
        SetSelLength(0);
    } else if (SelStart() + SelLength() > hi) {
        const int s = SelStart();
        SetSelStart(s);
        SetSelLength(hi - s);
    }
}

void TProCustomDropDown::wmKillFocusTyped()
{
    if (isLoading())
        return;
    // Saved because rewriting the value marks it as modified; merely leaving the edit should not
    // count as a change.
    const bool modified = FIsModified;
    const bool empty = Text().isEmpty();
    // Completes the decimals on leaving: "12.5" becomes "12.50" with precision 2. An empty text
    // stays empty if FAllowNumericNullValue is set.
    if ((FEditType == etFloat || FEditType == etMoney) && FPrecision > 0 && (!empty || !FAllowNumericNullValue)) {
        SetFloatValue(GetFloatValue());
        SetModifiedFlag(modified);
    } else if (FEditType == etNumeric && empty && !FAllowNumericNullValue) {
        SetText(QStringLiteral("0"));
        SetModifiedFlag(modified);
    } else if ((FEditType == etFloat || FEditType == etMoney) && empty && !FAllowNumericNullValue) {
        SetFloatValue(0);
    }
}

// ---- clipboard

void TProCustomDropDown::wmCopy(TMessage &Message)
{
    // wmCut sets FBlockCopy, so a copy message that arrives during a cut raises no copy event.
    if (!FBlockCopy && OnClipboardCopy) {
        clampSelection();
        bool allow = true;
        OnClipboardCopy(this, SelText(), allow);
        if (!allow)
            return;
    }
    TCustomMaskEdit::Dispatch(Message);
}

void TProCustomDropDown::wmCut(TMessage &Message)
{
    if (!FEditorEnabled || ReadOnly())
        return;
    clampSelection();
    FBlockCopy = true;
    bool allow = true;
    if (OnClipboardCut)
        OnClipboardCut(this, SelText(), allow);
    if (allow)
        TCustomMaskEdit::Dispatch(Message);
    FBlockCopy = false;
    if (allow && SelLength() == 0)
        SetModifiedFlag(true);
}

void TProCustomDropDown::wmPaste(TMessage &)
{
    if (ReadOnly() || !Clipboard()->HasFormat(CF_TEXT))
        return;
    const QString clip = Clipboard()->AsText();
    clampSelection();
    const QString text = Text();
    // An index into the bare value, valid because clampSelection has just moved the selection out
    // of prefix and suffix.
    const int at = SelStart() - valueStart();
    const int selLength = SelLength();
    QString result = text;
    result.replace(at, selLength, clip);
    bool allow = true;
    if (OnClipboardPaste)
        OnClipboardPaste(this, result, allow);
    if (!allow)
        return;
    // The limit applies to the value without prefix and suffix, less the characters being
    // replaced; 0 means no limit.
    if (MaxLength() > 0 && clip.size() + text.size() - selLength > MaxLength())
        return;
    // A sign stands only in front of a number.
    const bool signInFront = result.lastIndexOf(QLatin1Char('-')) <= 0;
    switch (FEditType) {
    case etString:
    case etPassword:
        SetText(result);
        break;
    case etNumeric:
        // Kind 0 admits digits and '-' alone, so text with thousand separators is refused;
        // isPlainNumber then turns away a lone '-'.
        if (NumericKind(result) != 0 || (result.contains(QLatin1Char('-')) && !FSigned) || !signInFront ||
            !isPlainNumber(result, true))
            return;
        SetText(result);
        SetModifiedFlag(true);
        break;
    case etFloat:
    case etMoney: {
        const int kind = NumericKind(result);
        if (kind == 2 || kind == 5 || (FPrecision == 0 && clip.contains(ds())))
            return;
        if (!signInFront || !isPlainNumber(result, false))
            return;
        if (!FSigned && result.contains(QLatin1Char('-')))
            return;
        // Beyond 15 digits the value would no longer be written out in full.
        if (std::fabs(StrToFloatEx(result)) >= 1e15)
            return;
        SetText(result);
        // Reading the value back and writing it again brings the pasted text into the edit's own
        // format: "1,234.5" in an etFloat edit with precision 2 ends as "1234.50".
        SetFloatValue(GetFloatValue());
        SetModifiedFlag(true);
        break;
    }
    case etUppercase:
        SetText(AnsiUpperCase(result));
        break;
    case etLowerCase:
        SetText(AnsiLowerCase(result));
        break;
    case etMixedCase:
        SetText(MixedCaseText(result));
        break;
    case etAlphaNumeric:
        // One unsuitable character refuses the whole paste; nothing is filtered out.
        if (!std::all_of(result.begin(), result.end(), [](QChar c) { return c.unicode() < 128 && isAsciiLetterOrDigit(c); }))
            return;
        SetText(result);
        SetModifiedFlag(true);
        break;
    case etValidChars:
        if (!std::all_of(result.begin(), result.end(), [this](QChar c) { return FValidChars.contains(c); }))
            return;
        SetText(result);
        SetModifiedFlag(true);
        break;
    case etRange:
    case etHex:
        return;
    }
    // An amount has been regrouped by now, so the old paste position may no longer fit, and the
    // whole value is selected instead.
    if (FEditType == etMoney && Text().size() > 3) {
        SelectAll();
    } else if (selLength > 0) {
        // Text pasted over a selection is itself selected afterwards; otherwise the caret goes
        // behind it.
        SetSelStart(valueStart() + at);
        SetSelLength(int(clip.size()));
    } else {
        SetSelStart(valueStart() + at + int(clip.size()));
        SetSelLength(0);
    }
    // SetText cleared the flags, and these kinds did not set them again in the switch above.
    switch (FEditType) {
    case etString: case etUppercase: case etMixedCase: case etLowerCase: case etPassword:
        SetModifiedFlag(true);
        break;
    default:
        break;
    }
}
