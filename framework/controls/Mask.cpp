/*
 * Turns Delphi edit masks into QLineEdit input masks and reports characters that the mask refuses.
 * SetEditMask keeps the translation in info_, which GetText uses to strip literals and blanks and
 * tellRefused uses to word its balloon. Refusals come from two sides, the rejected key recorded by
 * QtEvent and the paste compared in DefaultHandler. Both set leftOut_, which the textEdited
 * handler repeats until it is cleared.
 */
#include "framework/controls/Mask.h"
#include "framework/controls/EditBalloon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

// Literal gets one entry per text position, so only literal() and field() add to it; case marks
// and backslashes take no place in the text. For "00/00;0;_" the result is QtMask "99/99;_",
// SaveLiterals false and Literal false, false, true, false, false.
TEditMaskInfo TranslateEditMask(const QString &EditMask)
{
    TEditMaskInfo info;
    if (EditMask.isEmpty())
        return info;
    // The last two ';' fields are the save-literals flag and the blank; a '\;' is a literal.
    QString mask = EditMask;
    QStringList fields;
    for (int k = 0; k < 2; ++k) {
        const int semi = mask.lastIndexOf(QLatin1Char(';'));
        if (semi < 0 || (semi > 0 && mask[semi - 1] == QLatin1Char('\\')))
            break;
        // Fields are cut off from the end, so prepend puts them back in order: "00;0;_" gives "0"
        // then "_". A single field is the save-literals flag.
        fields.prepend(mask.mid(semi + 1));
        mask.truncate(semi);
    }
    if (fields.size() >= 1 && !fields[0].isEmpty())
        info.SaveLiterals = fields[0][0] != QLatin1Char('0');
    if (fields.size() >= 2 && !fields[1].isEmpty())
        info.Blank = fields[1][0];

    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
    QString out;
    auto literal = [&](QChar c) {
        if (qtSpecial.contains(c))
            out += QLatin1Char('\\');
        out += c;
        info.Literal.push_back(true);
    };
    auto field = [&](char q) {
        out += QLatin1Char(q);
        info.Literal.push_back(false);
    };
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case '!': break;  // leading blanks for optional positions: Qt has no such mode
        case '>': out += QLatin1Char('>'); break;
        case '<':
            // "<>" ends case conversion.
            if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '\\':
            if (i + 1 < mask.size())
                literal(mask[++i]);
            break;
        case 'L': field('A'); break;
        case 'l': field('a'); break;
        case 'A': field('N'); break;
        case 'a': field('n'); break;
        case 'C': field('X'); break;
        case 'c': field('x'); break;
        // The digits swap: Delphi's 0 is a required digit and its 9 an optional one, while Qt uses
        // 9 for required and 0 for optional.
        case '0': field('9'); break;
        case '9': field('0'); break;
        case '#': field('#'); break;
        case '_': literal(QLatin1Char(' ')); break;
        default: literal(c); break;
        }
    }
    info.QtMask = out + QLatin1Char(';') + info.Blank;
    return info;
}

TCustomMaskEdit::TCustomMaskEdit(TComponent *AOwner) : TCustomEdit(AOwner)
{
    // A typed key the mask refuses leaves the text as it was.
    QObject::connect(edit(), &QLineEdit::inputRejected, SignalContext(), [this] {
        SafeCall(this, [this] {
            if (!lastKeyText_.isEmpty() && lastKeyText_[0].isPrint())
                tellRefused(lastKeyText_[0]);
        });
    });
    // The next key typed takes the balloon away; what was left out still stands.
    QObject::connect(edit(), &QLineEdit::textEdited, SignalContext(), [this](const QString &) {
        SafeCall(this, [this] {
            if (!leftOut_.isNull() && ShownEditBalloon().Edit != Handle())
                tellRefused(leftOut_);
        });
    });
}

bool TCustomMaskEdit::QtEvent(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        // Stored before the base handler runs, so that inputRejected finds the key that caused it.
        lastKeyText_ = static_cast<QKeyEvent *>(e)->text();
        const QLineEdit *line = edit();
        if (!lastKeyText_.isEmpty() && line->hasSelectedText() &&
            line->selectedText().size() >= line->displayText().size())
            leftOut_ = QChar();
    }
    return TCustomEdit::QtEvent(e);
}

void TCustomMaskEdit::DefaultHandler(TMessage &Message)
{
    if (Message.Msg != WM_PASTE || !IsMasked() || ReadOnly()) {
        TCustomEdit::DefaultHandler(Message);
        return;
    }
    // A paste keeps what fits the mask and drops the rest without a word of its own.
    const QString pasted = QGuiApplication::clipboard()->text().trimmed();
    TCustomEdit::DefaultHandler(Message);
    const QString shown = EditText();
    // Only the first character missing from the shown text is named: with "12,5" pasted and "125"
    // shown, that is the comma.
    for (QChar c : pasted)
        if (!c.isSpace() && !shown.contains(c)) {
            tellRefused(c);
            return;
        }
}

void TCustomMaskEdit::tellRefused(QChar Refused)
{
    // What the mask's places take: digits only is the common case, and the one said plainly.
    bool digits = true;
    for (qsizetype i = 0; i < info_.QtMask.size(); ++i) {
        const QChar m = info_.QtMask[i];
        if (m == QLatin1Char(';'))
            break;
        // An escaped character is a literal, so it says nothing about what the places take;
        // skipping it also keeps an escaped ';' from ending the walk.
        if (m == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (QStringLiteral("AaNnXxHhBb#").contains(m))
            digits = false;
    }
    const QString title = QStringLiteral("\"%1\" was left out").arg(Refused);
    const QString text = !digits             ? QStringLiteral("This character does not fit the field.")
                         : Refused.isDigit() ? QStringLiteral("This field holds no more digits.")
                                             : QStringLiteral("This field takes digits only.");
    leftOut_ = Refused;
    EDITBALLOONTIP bt;
    // bt only points into title and text, so both must live until Perform returns.
    bt.pszTitle = reinterpret_cast<const char16_t *>(title.utf16());
    bt.pszText = reinterpret_cast<const char16_t *>(text.utf16());
    bt.ttiIcon = TTI_WARNING;
    Perform(EM_SHOWBALLOONTIP, 0, LPARAM(&bt));
}

void TCustomMaskEdit::SetEditMask(const QString &v)
{
    editMask_ = v;
    // An empty mask translates to an empty QtMask, which switches Qt's masking off; any other
    // gives at least ';' and the blank.
    info_ = TranslateEditMask(v);
    edit()->setInputMask(info_.QtMask.isEmpty() ? QString() : info_.QtMask);
}

QString TCustomMaskEdit::EditText() const
{
    return edit()->displayText();
}

void TCustomMaskEdit::SetEditText(const QString &v)
{
    edit()->setText(v);
}

QString TCustomMaskEdit::GetText() const
{
    if (!IsMasked())
        return TCustomEdit::GetText();
    // Saved literals mean the text is the edit text as shown, blank places included.
    const QString shown = edit()->displayText();
    if (info_.SaveLiterals)
        return shown;
    QString r;
    for (int i = 0; i < shown.size(); ++i) {
        // With "99/99;_" as mask and "12/3_" shown, the slash goes as a literal and the last place
        // as a blank, leaving "123".
        const bool lit = i < static_cast<int>(info_.Literal.size()) && info_.Literal[static_cast<size_t>(i)];
        if (!lit && shown[i] != info_.Blank)
            r += shown[i];
    }
    return r;
}

void TCustomMaskEdit::ValidateEdit()
{
    if (IsMasked() && !edit()->hasAcceptableInput())
        throw EDBEditError(QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
}

void TCustomMaskEdit::CMExit(TMessage &Message)
{
    // Cleared first, so it is forgotten even if validation throws, in which case the inherited
    // exit is not run. An unmodified field may be left with its required places empty.
    leftOut_ = QChar();
    if (IsMasked() && Modified())
        ValidateEdit();
    TCustomEdit::CMExit(Message);
}
