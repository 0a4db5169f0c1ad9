#include "platform/Timer.h"

namespace qel::platform {

Timer::Timer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::fire);
}

void Timer::setInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    apply();
}

void Timer::setEnabled(bool on) {
    enabled_ = on;
    apply();
}

void Timer::apply() {
    if (running()) {
        // Restarting resets the period, as setting an interval did on the old platform.
        timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

void Timer::fire() {
    if (inHandler_ || !running() || !onTimer) return;
    inHandler_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inHandler_};
    onTimer();
}

}  // namespace qel::platform
