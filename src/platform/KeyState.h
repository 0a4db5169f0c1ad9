#pragma once
// The held state of the numeric keypad's digits and of Shift, as the old
// platform could ask for it at any moment. Fed by the key events the
// application delivers (install as an event filter on the application);
// cleared when the application loses the keyboard, so no key stays held.
#include <QObject>
#include <array>

class QKeyEvent;

namespace qel::platform {

class KeyState : public QObject {
    Q_OBJECT
public:
    explicit KeyState(QObject* parent = nullptr) : QObject(parent) {}

    // Digit 1..9 of the numeric keypad held down.
    bool keypad(int digit) const { return digit >= 1 && digit <= 9 && held_[static_cast<size_t>(digit)]; }
    bool shift() const { return shift_; }
    void clear();
    // Takes one key press or release.
    void take(const QKeyEvent& e);

    // The keypad digit of a key event (with or without Num Lock), 0 for others.
    static int keypadDigit(const QKeyEvent& e);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<bool, 10> held_{};
    std::array<unsigned, 10> scanCode_{};
    bool shift_ = false;
};

}  // namespace qel::platform
