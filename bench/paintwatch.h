#pragma once

// How the in-process benchmarks (numora_paste, numora_record_bench) time what the window shows:
// a clock in milliseconds, and a watch on a widget's paint events that waits for its next
// repaint through the event loop.

#include <chrono>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

inline double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Installed as an event filter on a widget: `painted` turns true at its next paint event.
class PaintWatch : public QObject {
public:
    bool painted { false };
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Repaints whatever is pending, and returns once the watched widget has painted.
inline void repaint_now(PaintWatch& watch)
{
    watch.painted = false;
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents(); // the flush that follows the paint
}
