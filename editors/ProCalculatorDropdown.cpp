// The calculator picker: the calculator's state and keys, the pop-up's key handling and the
// edit's own handling of typed characters.
#include "editors/ProCalculatorDropdown.h"
#include "editors/ProButton.h"
#include "editors/ProDropDownStrips.h"

#include "framework/controls/Forms.h"
#include "framework/rtl/SysUtils.h"

#include <climits>
#include <cmath>

namespace {

// Works a left-to-right calculator whose right operand is always the edit's own text. Panel keys
// arrive through buttonClick, keys in the open pop-up through FormKeyPress and FormKeyDown, and
// characters for the edit through Dispatch and CalcKeyPress. All three paths share the accumulator
// FPrevval, the pending operator FPrevop and FNewval, which says that the next digit starts a new
// number. An operator key first completes the operator before it and is then stored itself.
// Failure is kept in the display too, as the text below, so code that reads the display has to
// allow for it.
const QString errorText = QStringLiteral("Error");

bool isDigitKey(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

TProCalculatorDropdown::TProCalculatorDropdown(TComponent *AOwner)
    : TProCustomDropDown(AOwner), FCalcButtonAppearance(std::make_unique<TButtonAppearance>())
{
}

TProCalculatorDropdown::~TProCalculatorDropdown()
{
    // The handler captures this calculator, and the panel is only owned by it, not deleted here,
    // so the link is cut before the calculator's members go.
    if (FProButtonPanel)
        FProButtonPanel->OnButtonClick = nullptr;
}

void TProCalculatorDropdown::AfterConstruction()
{
    TProCustomDropDown::AfterConstruction();
    SetDropDownColor(clWhite);
    SetDropDownWidth(230);
    DropDownHeader()->SetVisible(false);
    DropDownFooter()->SetVisible(false);
    SetEditType(etFloat);
    FPrevop = opNone;
    SetPrecision(2);
    FDecim = 0;
    FCalcClosed = true;
    FMVal = 0;
}

void TProCalculatorDropdown::CreateDropDownForm()
{
    TProCustomDropDown::CreateDropDownForm();
    // The panel is made once and kept for later calls. The height is set before BuildButtons
    // because the keys are laid out from the panel's size.
    if (!FProButtonPanel && DropDownForm()) {
        FProButtonPanel = new TCustomButtonPanel(this);
        FProButtonPanel->SetParent(DropDownForm());
        FProButtonPanel->SetProDropDown(this);
        FProButtonPanel->SetHeight(150);
        FProButtonPanel->BuildButtons();
    }
    SetControl(FProButtonPanel);
    if (FProButtonPanel)
        FProButtonPanel->OnButtonClick = [this](TObject *, int32_t Index) { buttonClick(Index); };
}

void TProCalculatorDropdown::BeforeDropDown()
{
    TProCustomDropDown::BeforeDropDown();
    // Losing the activation keeps the calculator's result.
    if (DropDownForm())
        DropDownForm()->SetCancelOnDeActivate(false);
    if (FProButtonPanel) {
        FProButtonPanel->SetButtonAppearance(FCalcButtonAppearance.get());
        FProButtonPanel->SetColor(DropDownColor());
        FProButtonPanel->ArrangeButtons();
    }
    // The first digit after opening starts a new number; the accumulator, the pending operator
    // and the memory stay.
    FNewval = true;
    FDecim = 0;
    FCalcClosed = false;
}

void TProCalculatorDropdown::Notification(TComponent *AComponent, TOperation Operation)
{
    TProCustomDropDown::Notification(AComponent, Operation);
    // Clearing the pointer keeps the null checks elsewhere valid and lets CreateDropDownForm make
    // a new panel.
    if (Operation == opRemove && AComponent == FProButtonPanel)
        FProButtonPanel = nullptr;
}

void TProCalculatorDropdown::SetComponentStyle(TDUZStyle AStyle)
{
    TProCustomDropDown::SetComponentStyle(AStyle);
    // The colours are read only after the base has taken the new style. The mapping is not one to
    // one: the checked colours come from the disabled and hot ones. Nothing here touches the
    // panel, which gets the new colours at the next opening.
    const TProButtonAppearance *b = ButtonAppearance();
    TButtonAppearance *a = FCalcButtonAppearance.get();
    if (!b || !a)
        return;
    a->SetBorderColor(b->BorderColor());
    a->SetBorderColorHot(b->BorderColorHot());
    a->SetBorderColorDown(b->BorderColorDown());
    a->SetColor(b->Color());
    a->SetColorTo(b->ColorTo());
    a->SetColorDown(b->ColorDown());
    a->SetColorDownTo(b->ColorDownTo());
    a->SetColorHot(b->ColorHot());
    a->SetColorHotTo(b->ColorHotTo());
    a->SetBorderColorChecked(b->BorderColorDisabled());
    a->SetColorChecked(b->ColorDisabledTo());
    a->SetColorCheckedTo(b->ColorHotTo());
    a->SetColorDisabled(b->ColorDisabled());
    a->SetColorDisabledTo(b->ColorDisabledTo());
    if (AStyle == tsOffice2010Blue || AStyle == tsOffice2010Silver || AStyle == tsOffice2010Black) {
        a->SetGlowColorDown(b->ColorHot());
        a->SetGlowColorHot(b->ColorHot());
    } else {
        a->SetGlowColorDown(TColor(0xD5C244));
        a->SetGlowColorHot(b->ColorDownTo());
    }
}

void TProCalculatorDropdown::SetShowThousandSeparator(bool v)
{
    if (v == FShowThousandSeparator)
        return;
    FShowThousandSeparator = v;
    // The number is read while the old edit type still applies and written back under the new one,
    // so the text is formatted again.
    const double value = GetFloatValue();
    SetEditType(v ? etMoney : etFloat);
    SetFloatValue(value);
}

// ---- the calculator ---------------------------------------------------------------------------

bool TProCalculatorDropdown::displayValue(long double &Value)
{
    QString t = Text();
    // With "," as the separator, "1,234.50" is parsed as 1234.50. Value is left alone when the
    // parse fails.
    t.remove(FormatSettings.ThousandSeparator);
    double v = 0;
    if (!TryStrToFloat(t, v))
        return false;
    Value = v;
    return true;
}

bool TProCalculatorDropdown::readDisplay(long double &Value)
{
    if (displayValue(Value))
        return true;
    // A display typed by hand that is no number: the step stops here and leaves the
    // accumulator, the pending operator and the memory as they were.
    SetText(errorText);
    return false;
}

bool TProCalculatorDropdown::showsZero() const
{
    const QString t = Text();
    if (t == QLatin1String("0"))
        return true;
    if (Precision() <= 0 || (EditType() != etFloat && EditType() != etMoney))
        return false;
    const QChar kind = EditType() == etMoney ? QLatin1Char('n') : QLatin1Char('f');
    // With a precision of 2 a cleared float display is "0.00". A half-typed "0." does not match,
    // so the next digit is not taken as the start of a new number.
    return t == Format(QStringLiteral("%.") + QString::number(Precision()) + kind, {0.0});
}

void TProCalculatorDropdown::zeroUnlessNumber()
{
    if (Text().isEmpty() || Text() == errorText)
        SetText(QStringLiteral("0"));
}

bool TProCalculatorDropdown::doPendingOperation()
{
    zeroUnlessNumber();
    long double x = 0;
    if (!readDisplay(x))
        return false;
    // There is no operator precedence. For 2 + 3 * 4, "+" stores 2, "*" completes 3 + 2 = 5, and
    // "=" gives 4 * 5 = 20.
    long double acc = FPrevval;
    switch (FPrevop) {
    case opAdd:
        acc = x + acc;
        break;
    case opMultiply:
        acc = x * acc;
        break;
    case opSubtract:
        acc = acc - x;
        break;
    case opDivide:
        // Returning true counts the step as done: doOperator still stores its new operator and
        // CalcResult still clears the old one.
        if (x == 0) {
            FPrevval = 0;
            SetText(errorText);
            return true;
        }
        acc = acc / x;
        break;
    // With no operator pending the display itself becomes the accumulator, which is how the first
    // operand gets in.
    default:
        acc = x;
        break;
    }
    // An overflow leaves nothing to show: the accumulator starts again from 0.
    if (!std::isfinite(acc) || !std::isfinite(double(acc)))
        acc = 0;
    // The accumulator keeps the unrounded value while the display shows it at the edit's
    // precision, so chained operators do not add up rounding errors.
    FPrevval = acc;
    SetFloatValue(double(acc));
    FNewval = true;
    return true;
}

void TProCalculatorDropdown::doOperator(int Op)
{
    // The order matters: the old operator must be applied before the new one overwrites it. If the
    // display is no number, the old one stays pending.
    if (doPendingOperation())
        FPrevop = Op;
}

void TProCalculatorDropdown::CalcResult()
{
    if (!doPendingOperation())
        return;
    if (Text().isEmpty())
        SetText(QStringLiteral("0"));
    // With the operator cleared, a second "=" does not repeat the operation.
    FPrevop = opNone;
    // The accumulator goes on from the value as shown (rounded to the precision).
    long double v = 0;
    // At a precision of 2, 10 / 3 shows 3.33 and the accumulator becomes 3.33, not 3.333...
    if (Text() != errorText && displayValue(v))
        FPrevval = v;
}

void TProCalculatorDropdown::doPercent()
{
    zeroUnlessNumber();
    long double x = 0;
    if (!readDisplay(x))
        return;
    // The percentage is taken of the accumulator and the pending operator stays: 200 + 10 % shows
    // 200 * 10 / 100 = 20, and "=" then gives 220.
    SetText(Format(QStringLiteral("%g"), {double(FPrevval * x / 100)}));
}

void TProCalculatorDropdown::clearAll()
{
    // The memory FMVal is kept, and FNewval is not set here; a caller that needs it sets it
    // itself.
    SetText(QStringLiteral("0"));
    FPrevval = 0;
    FPrevop = opNone;
}

bool TProCalculatorDropdown::digitBlocked(bool Digit)
{
    // A MaxLength of 0 means no limit.
    return Digit && MaxLength() > 0 && Text().size() == MaxLength();
}

double TProCalculatorDropdown::Value()
{
    if (Text().isEmpty())
        SetText(QStringLiteral("0"));
    long double v = 0;
    return displayValue(v) ? double(v) : 0;
}

// Only the display changes; the accumulator and the pending operator stay as they are.
void TProCalculatorDropdown::SetValue(double v) { SetText(Format(QStringLiteral("%g"), {v})); }

void TProCalculatorDropdown::buttonClick(int32_t Index)
{
    if (!FProButtonPanel || Index < 0 || Index >= FProButtonPanel->Buttons()->Count())
        return;
    const int32_t tag = FProButtonPanel->Buttons()->Items(Index)->Tag();
    BeforeCalcInput();
    // These keys end the entry of decimals; the decimal key, tag 15, starts it by setting FDecim
    // to 10.
    if ((tag >= 10 && tag <= 14) || (tag >= 16 && tag <= 18))
        FDecim = 0;
    if (digitBlocked((tag >= 0 && tag <= 9) || tag == 14 || tag == 15))
        return;
    switch (tag) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: {
        const double v = GetFloatValue();
        // FDecim is tested as well so that zeros after the decimal separator count: in 0.05 the
        // value is still 0 after the first decimal, yet the 5 must not replace it.
        if ((v == 0 && FDecim == 0) || FNewval) {
            SetText(QString::number(tag));
            FNewval = false;
        } else if (FDecim > 0) {
            // Digits past what the divisor can place add nothing.
            if (FDecim <= INT32_MAX / 10) {
                SetFloatValue(v + double(tag) / FDecim);
                FDecim *= 10;
            }
        } else {
            SetFloatValue(v * 10 + tag);
        }
        break;
    }
    case 10:
        doOperator(opAdd);
        break;
    case 11:
        doOperator(opSubtract);
        break;
    case 12:
        doOperator(opMultiply);
        break;
    case 13:
        doOperator(opDivide);
        break;
    case 14: {
        const QString t = Text();
        SetText(t.contains(QLatin1Char('-')) ? t.mid(1) : QStringLiteral("-") + t);
        break;
    }
    case 15: {
        const QChar ds = FormatSettings.DecimalSeparator;
        if (!Text().contains(ds))
            SetText(Text() + ds);
        FDecim = 10;
        // After a result the fraction starts from 0, not from that result: the next 5 gives 0 + 5
        // / 10 = 0.5.
        if (FNewval)
            SetText(QStringLiteral("0"));
        FNewval = false;
        break;
    }
    case 16: case 30: case 32:
        clearAll();
        break;
    case 17:
        CalcResult();
        break;
    case 18:
        doPercent();
        break;
    case 31:
        if (FPrevop == opNone) {
            // The last character is cut from the number, not from the formatted text, so "12.00"
            // becomes "1". This works only while no operator is pending.
            QString s = FloatToStr(GetFloatValue());
            s.chop(1);
            SetText(s);
        }
        break;
    case 33:
        FMVal = 0;
        break;
    case 34:
        SetFloatValue(double(FMVal));
        break;
    case 35:
    case 36: {
        long double x = 0;
        if (readDisplay(x))
            FMVal = tag == 35 ? x : FMVal + x;
        break;
    }
    case 37: {
        const double v = GetFloatValue();
        // Square root and reciprocal change only the display, so they apply to the right operand:
        // 9 + 16, then the root, shows 4, and "=" gives 13.
        if (v >= 0)
            SetFloatValue(std::sqrt(v));
        else
            SetText(errorText);
        break;
    }
    case 38: {
        const double v = GetFloatValue();
        if (v != 0)
            SetFloatValue(1 / v);
        else
            SetText(errorText);
        break;
    }
    default:
        break;
    }
    SetModifiedFlag(true);
}

// ---- keys -------------------------------------------------------------------------------------

void TProCalculatorDropdown::FormKeyPress(QChar &Key)
{
    TProCustomDropDown::FormKeyPress(Key);
    BeforeCalcInput();
    const QChar ds = FormatSettings.DecimalSeparator;
    if (Key == ds && !Text().contains(ds))
        SetText(Text() + ds);
    if (digitBlocked(isDigitKey(Key)))
        return;
    switch (Key.unicode()) {
    case 13:
        // Enter completes the pending operation before closing; Escape below closes without
        // calculating.
        CalcResult();
        HideDropDown(false);
        break;
    case 27:
        HideDropDown(true);
        break;
    case '&':
        // A negative GetKeyState means the key is held down, here Alt.
        if (GetKeyState(VK_MENU) < 0)
            HideDropDown(true);
        break;
    case '=':
        CalcResult();
        break;
    case 'C':
    case 'c':
        clearAll();
        // Makes the next digit replace the "0" that clearAll wrote.
        FNewval = true;
        break;
    default:
        if (operatorKey(Key.unicode()))
            break;
        // The digit itself is not written here; this only ends the state in which a digit starts a
        // new number.
        if (isDigitKey(Key) && (showsZero() || FNewval))
            FNewval = false;
        break;
    }
}

bool TProCalculatorDropdown::operatorKey(char16_t Key)
{
    switch (Key) {
    case '%':
        doPercent();
        return true;
    case '*':
        doOperator(opMultiply);
        return true;
    case '+':
        doOperator(opAdd);
        return true;
    case '-':
        doOperator(opSubtract);
        return true;
    case '/':
        doOperator(opDivide);
        return true;
    default:
        return false;
    }
}

void TProCalculatorDropdown::FormKeyDown(Word &Key, TShiftState Shift)
{
    TProCustomDropDown::FormKeyDown(Key, Shift);
    if (Key == VK_TAB || Key == VK_F4) {
        // Tab and F4 close without calculating, so a pending operator stays pending.
        HideDropDown(false);
    } else if (Key == VK_BACK) {
        QString t = Text();
        // Unlike the panel's key with tag 31, this cuts the text as shown, so "12.00" becomes
        // "12.0", and it also works while an operator is pending.
        t.chop(1);
        SetText(t.isEmpty() || t == errorText ? QStringLiteral("0") : t);
    }
}

void TProCalculatorDropdown::caretAfterFirst()
{
    // Selection positions count the prefix, so with a prefix of one character the caret goes to 2,
    // behind the single character of the text.
    SetSelStart(int(Prefix().size()) + 1);
    SetSelLength(0);
}

void TProCalculatorDropdown::CalcKeyPress(QChar &Key)
{
    const char16_t k = Key.unicode();
    const bool showing = DropDownForm() && DropDownForm()->Visible();
    // The closed edit is a calculator of its own; in the open pop-up these keys are the pop-up's.
    if (!showing) {
        switch (k) {
        case 13:
        case '=':
            CalcResult();
            break;
        case 'C':
        case 'c':
            SetText(QStringLiteral("0"));
            FNewval = true;
            FPrevop = opNone;
            break;
        default:
            operatorKey(k);
            break;
        }
    }
    const QChar ds = FormatSettings.DecimalSeparator;
    const bool digit = isDigitKey(Key);
    // Operators other than "-" have already acted above when the pop-up is closed and are
    // swallowed here, so they never land in the text. "-" goes on to the edit as well.
    if (!(digit || Key == ds || k == 8 || k == '-')) {
        Key = QChar();
        return;
    }
    // The digit replaces a zero or a finished result. Key is cleared because the text already
    // holds the digit and it would otherwise be inserted twice.
    if (digit && (showsZero() || FNewval)) {
        SetText(QString(Key));
        caretAfterFirst();
        FNewval = false;
        Key = QChar();
        return;
    }
    // Deleting the last remaining character leaves "0" rather than an empty display.
    if (Text().size() == 1 && k == 8) {
        SetText(QStringLiteral("0"));
        caretAfterFirst();
        Key = QChar();
        return;
    }
    if (Key == FormatSettings.ThousandSeparator || (Key == ds && Text().contains(ds)))
        Key = QChar();
}

void TProCalculatorDropdown::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_CHAR: {
        QChar key(Message.CharCode());
        CalcKeyPress(key);
        // A cleared key ends the message here, so the base never sees the character.
        if (key.isNull())
            return;
        Message.SetCharCode(key.unicode());
        break;
    }
    case WM_KEYDOWN: {
        // The key is read before the base gets the message by reference, and the text is tested
        // afterwards, once Delete has had its effect.
        const Word key = Message.CharCode();
        TProCustomDropDown::Dispatch(Message);
        if (key == VK_DELETE && (Text().isEmpty() || Text() == errorText))
            SetText(QStringLiteral("0"));
        return;
    }
    case CM_ENTER:
        // Everything is selected only when the left mouse button is up, so entering by a click
        // does not select the text here.
        if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0)
            SelectAll();
        break;
    default:
        break;
    }
    TProCustomDropDown::Dispatch(Message);
}
