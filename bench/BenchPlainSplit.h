#pragma once
// The matrix files of the file-open benchmarks, and their plain split: lines of "0" and "1" cells
// cut by single blanks, each ended by CR LF; read back by reading the file, decoding it with Qt's
// Latin-1 decoder and cutting it at blanks and line ends into a new vector of strings (no code of
// the program's own).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

// Writes Lines lines of Cells cells each to Path, the same pseudo-random cells every time.
inline void WriteZeroOneLines(const QString &Path, int Lines, int Cells)
{
    QByteArray text;
    text.reserve(qsizetype(Lines) * (qsizetype(Cells) * 2 + 2));
    uint32_t state = 4321;
    for (int line = 0; line < Lines; ++line) {
        for (int c = 0; c < Cells; ++c) {
            if (c > 0)
                text += ' ';
            state = state * 134775813u + 1u;
            text += (state >> 31) ? '1' : '0';
        }
        text += "\r\n";
    }
    QFile f(Path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

inline std::vector<QString> PlainSplit(const QString &FileName)
{
    QFile f(FileName);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromLatin1(f.readAll());
    std::vector<QString> cells;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const char16_t c = i < n ? p[i] : u'\n';
        if (c == u' ' || c == u'\r' || c == u'\n') {
            if (i > start)
                cells.emplace_back(reinterpret_cast<const QChar *>(p + start), i - start);
            start = i + 1;
        }
    }
    return cells;
}
