#pragma once
// Helpers shared by the test programs.
#include <QString>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdio>
#include <ostream>

// Lets GoogleTest print QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Folder of the small fixtures under tests/data.
inline QString TestDataPath(const QString &name) { return QStringLiteral(TARVIX_TEST_DATA "/") + name; }

// A value rounded to 7 significant digits by the C library ("%.6E"), written as the summaries write
// a figure below 1e-4: no zeros after the last digit nor before the exponent's ("1.35E-5").
inline QString SevenDigitExponentForm(double Value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.6E", Value);
    QString mantissa = QString::fromLatin1(text).section(QLatin1Char('E'), 0, 0);
    while (mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
    if (mantissa.endsWith(QLatin1Char('.'))) mantissa.chop(1);
    return mantissa + QLatin1Char('E') + QString::number(QString::fromLatin1(text).section(QLatin1Char('E'), 1).toInt());
}
