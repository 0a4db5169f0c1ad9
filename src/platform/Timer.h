#pragma once
// A periodic timer in the manner of the old platform: an interval in
// milliseconds and an enabled switch; interval 0 stops it. Events never
// overlap: while a handler runs (even if it spins a nested event loop) a
// further expiry is dropped rather than delivered re-entrantly.
#include <QObject>
#include <QTimer>
#include <functional>

namespace qel::platform {

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    void setInterval(int ms);
    int interval() const { return interval_; }
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    // Running means enabled with a non-zero interval.
    bool running() const { return enabled_ && interval_ > 0; }
    bool inHandler() const { return inHandler_; }

    std::function<void()> onTimer;

private:
    void apply();
    void fire();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = false;
    bool inHandler_ = false;
};

}  // namespace qel::platform
