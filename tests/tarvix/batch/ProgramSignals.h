#pragma once
// A test that starts the test program again as a program of its own (a second Tarvix, one ended
// by a signal) and the program tell each other where they are through files outside its folder.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>
#include <functional>

// Writes a file, for the other side to see.
inline void Signal(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Bytes);
}

// Waits up to 20 s for Done.
inline bool WaitFor(const std::function<bool()> &Done)
{
    QDeadlineTimer deadline(20000);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}
