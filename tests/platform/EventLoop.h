#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace lumora::test {

// Dispatches events until done() holds; false when it did not within the time.
inline bool DispatchUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace lumora::test
