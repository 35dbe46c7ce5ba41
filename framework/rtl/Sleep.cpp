/*
 * Pauses the calling thread with QThread::msleep, unless a handler is set, which then receives the
 * milliseconds in place of the wait.
 */
#include "framework/rtl/Sleep.h"
#include <QThread>
#include <utility>

namespace {
std::function<void(uint32_t)> &sleepHandler()
{
    static std::function<void(uint32_t)> handler;
    return handler;
}
} // namespace

void Sleep(uint32_t Milliseconds)
{
    if (sleepHandler())
        sleepHandler()(Milliseconds);
    else
        QThread::msleep(Milliseconds);
}

void SetSleepHandler(std::function<void(uint32_t)> Handler) { sleepHandler() = std::move(Handler); }
