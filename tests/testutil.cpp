#include "testutil.h"

#include <QApplication>
#include <QThread>
#include <chrono>

bool pump_until(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}
