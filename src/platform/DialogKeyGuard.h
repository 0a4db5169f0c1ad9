#pragma once
// Keeps a dialog from answering keys that were meant for the window under it.
// A dialog that opens while a key is held, or just as one is pressed (Space
// to pause as the battle ends), would otherwise take that key on its focused
// button and close before it is read. While the guard lives, the dialog gets
// a key only once it has been pressed inside the dialog after a short quiet
// time: presses in the first kQuietMs, repeats of a key held from before and
// releases of keys it never saw pressed are dropped.
#include <QObject>
#include <cstdint>
#include <functional>
#include <set>

class QWidget;

namespace qel::platform {

class DialogKeyGuard : public QObject {
public:
    static constexpr std::uint32_t kQuietMs = 300;
    using Clock = std::function<std::uint32_t()>;

    // Watches the key events of `dialog` and its children from now on
    // (`clock` in milliseconds; tickCount when none).
    explicit DialogKeyGuard(QWidget& dialog, Clock clock = {});
    ~DialogKeyGuard() override;
    DialogKeyGuard(const DialogKeyGuard&) = delete;
    DialogKeyGuard& operator=(const DialogKeyGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& dialog_;
    Clock clock_;
    std::uint32_t opened_;
    std::set<int> pressed_;  // keys pressed inside the dialog, not yet released
};

}  // namespace qel::platform
