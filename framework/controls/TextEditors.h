#pragma once
// What the framework's memo and rich edit share over Qt's text editors (QPlainTextEdit,
// QTextEdit): the selection in character positions, clamped to the text, and removing one line.
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

template <class TEditor> int EditorSelStart(const TEditor *E) { return E->textCursor().selectionStart(); }

template <class TEditor> void SetEditorSelStart(TEditor *E, int v)
{
    QTextCursor c = E->textCursor();
    c.setPosition(std::clamp(v, 0, E->document()->characterCount() - 1));
    E->setTextCursor(c);
}

template <class TEditor> int EditorSelLength(const TEditor *E)
{
    const QTextCursor c = E->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

template <class TEditor> void SetEditorSelLength(TEditor *E, int v)
{
    QTextCursor c = E->textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::clamp(start + v, start, E->document()->characterCount() - 1), QTextCursor::KeepAnchor);
    E->setTextCursor(c);
}

// Paragraph breaks as CR LF.
template <class TEditor> QString EditorSelText(const TEditor *E)
{
    return E->textCursor().selectedText().replace(QChar(0x2029), QLatin1String("\r\n"));
}

// Removes line Index (a block) with its line break; the last line takes the break before it.
inline void DeleteDocumentLine(QTextDocument *Doc, int Index)
{
    const QTextBlock b = Doc->findBlockByNumber(Index);
    QTextCursor c(b);
    if (b.next().isValid()) {
        c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    } else if (b.previous().isValid()) {
        c.setPosition(b.position() - 1);
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    } else {
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
}
