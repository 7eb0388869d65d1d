#pragma once
// The picture tools drive a real window from outside its event loop: they let it run
// for a while, or until something it shows is there.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

inline void runFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Runs the window until the condition holds; false when it still does not after
// `milliseconds`.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        runFor(20);
    }
    return true;
}
