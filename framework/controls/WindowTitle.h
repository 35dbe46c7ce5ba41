#pragma once
// Window titles as written.
#include <QString>

// A window title that shows Text as it is written, "[*]" and all: Qt reads "[*]" as the place of
// the modified mark and shows it as nothing, and "[*][*]" as "[*]".
inline QString WindowTitleAsWritten(const QString &Text)
{
    return QString(Text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// The text of a title that WindowTitleAsWritten made.
inline QString WrittenWindowTitle(const QString &Title)
{
    return QString(Title).replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
}
