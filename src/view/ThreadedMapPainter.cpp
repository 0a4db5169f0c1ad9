#include "view/ThreadedMapPainter.h"

#include <chrono>
#include <system_error>
#if defined(__linux__)
#include <sched.h>
#endif

namespace qel::view {

namespace {

// The processor this thread runs on, or -1 where that is not known.
inline int currentCpu() {
#if defined(__linux__)
    return sched_getcpu();
#else
    return -1;
#endif
}

// A hint to the processor that this is a wait loop.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waits until ready() holds: first by asking again for a while (the other
// side is usually a few tens of microseconds away, and a thread put to sleep
// takes about as long to wake up again) while worth(time waited) says the
// answer can come soon, then asleep on the condition. The other side makes
// ready() hold before it reads `asleep`, and wakes this one through the mutex
// when it is set; both are sequentially consistent, so a wake-up is never
// missed. With yield, the spinning gives way to any other thread of this
// processor that is ready to run (the caller, on a busy machine).
template <typename Ready, typename Worth>
void waitUntil(Ready ready, std::chrono::microseconds spin, Worth worth, bool yield,
               std::atomic<bool>& asleep, std::mutex& mutex, std::condition_variable& cv) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; !ready(); ++i) {
        if (i % 64 == 63) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited >= spin || !worth(waited)) {
                std::unique_lock<std::mutex> lock(mutex);
                asleep.store(true);
                cv.wait(lock, ready);
                asleep.store(false);
                return;
            }
            if (yield) std::this_thread::yield();
        }
        cpuRelax();
    }
}

void wakeIfAsleep(const std::atomic<bool>& asleep, std::mutex& mutex, std::condition_variable& cv) {
    if (!asleep.load()) return;
    std::lock_guard<std::mutex> lock(mutex);
    cv.notify_one();
}

// How long each side asks before going to sleep: the map thread waits out a
// tick's simulation before its drawing steps (about 70 us at the heaviest
// load), the caller the drawing of one step.
constexpr std::chrono::microseconds kThreadSpin{150};
constexpr std::chrono::microseconds kCallerSpin{1000};

}  // namespace

ThreadedMapPainter::ThreadedMapPainter(bool threaded) {
    setThreaded(threaded);
}

ThreadedMapPainter::~ThreadedMapPainter() {
    setThreaded(false);
}

void ThreadedMapPainter::setThreaded(bool on) {
    finish();
    on = on && std::thread::hardware_concurrency() >= 2;
    if (on == threaded()) return;
    if (on) {
        stop_.store(false);
        try {
            worker_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had (a process at its limit): the map is drawn
            // on the calling thread, as on a single processor.
        }
        return;
    }
    stop_.store(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_.notify_one();
    }
    worker_.join();
}

void ThreadedMapPainter::beginBatch(bool draw) {
    keep_ = !draw;
    batch_ = threaded() || keep_;
    callerCpu_.store(currentCpu());
}

void ThreadedMapPainter::finish() {
    if (!batch_) return;
    batch_ = false;
    if (keep_) {
        keep_ = false;
        shotsOpen_ = false;
        pending_ = written_ > published_.load();
        return;
    }
    publishShots();
    // Up to what was published: a frame kept by an earlier batch stays kept
    // through a batch that drew nothing.
    waitForThread(published_.load());
}

bool ThreadedMapPainter::flushPending() {
    if (!pending_ || batch_) return false;
    pending_ = false;
    if (!threaded()) {
        drawWrittenHere();
        return true;
    }
    published_.store(written_);
    wakeIfAsleep(threadAsleep_, mutex_, wake_);
    waitForThread(written_);
    return true;
}

void ThreadedMapPainter::dropPending() {
    if (!pending_) return;
    pending_ = false;
    // The kept steps were never published: the map thread never saw them.
    written_ = published_.load();
}

void ThreadedMapPainter::drawWrittenHere() {
    std::size_t at = drawn_.load();
    for (; at < written_; ++at) draw(steps_[at % kSteps]);
    published_.store(at);
    drawn_.store(at);
}

void ThreadedMapPainter::waitForThread(std::size_t upTo) {
    callerCpu_.store(currentCpu());
    // Spinning is worth it while the map thread is drawing; one that has not
    // started (on a machine whose other processors are busy) may need this
    // thread's processor, which sleeping hands over.
    waitUntil([&] { return drawn_.load() >= upTo; }, kCallerSpin,
              [&](std::chrono::steady_clock::duration waited) {
                  const int mine = currentCpu();
                  return (drawing_.load() || waited < std::chrono::microseconds(20)) &&
                         (mine < 0 || mine != threadCpu_.load());
              },
              false, callerAsleep_, mutex_, done_);
}

ThreadedMapPainter::Step& ThreadedMapPainter::next(Step::Kind kind, BitmapStore& pal) {
    // A batch's first step replaces the frame a batch before it kept.
    dropPending();
    publishShots();
    // The slot must be drawn before it is written again. (A tick takes at
    // most five steps, so a kept frame never fills the ring; if it did, its
    // first steps would be drawn now and the rest kept.)
    if (written_ >= kSteps && drawn_.load() < written_ - kSteps + 1) {
        if (threaded()) {
            published_.store(written_);
            wakeIfAsleep(threadAsleep_, mutex_, wake_);
            waitForThread(written_ - kSteps + 1);
        } else {
            drawWrittenHere();
        }
    }
    Step& step = steps_[written_ % kSteps];
    step.kind = kind;
    step.pal = &pal;
    return step;
}

// A step goes to the map thread once it is whole; the shots of a fire step
// gather in one step, sent on with the step after them or at finish().
void ThreadedMapPainter::publish() {
    ++written_;
    if (keep_) return;
    published_.store(written_);
    wakeIfAsleep(threadAsleep_, mutex_, wake_);
}

void ThreadedMapPainter::publishShots() {
    if (!shotsOpen_) return;
    shotsOpen_ = false;
    if (keep_) return;
    published_.store(written_);
    wakeIfAsleep(threadAsleep_, mutex_, wake_);
}

void ThreadedMapPainter::restoreEarly(BitmapStore& pal) {
    if (!batch_) return;
    next(Step::Kind::Restore, pal);
    publish();
}

void ThreadedMapPainter::drawTerrain(const GameState& g, BitmapStore& pal) {
    if (!batch_) {
        dropPending();
        painter_.drawTerrain(g, pal);
        return;
    }
    Step& step = next(Step::Kind::Terrain, pal);
    step.terrain = MapTerrainView::of(g);
    publish();
}

void ThreadedMapPainter::drawShips(const GameState& g, BitmapStore& pal) {
    if (!batch_) {
        dropPending();
        painter_.drawShips(g, pal);
        return;
    }
    Step& step = next(Step::Kind::Ships, pal);
    step.dots.take(g, pal);
    publish();
}

void ThreadedMapPainter::drawShot(BitmapStore& pal, int fromX, int fromY, int toX, int toY, int side,
                                  int targetSlot, int phase) {
    if (!batch_) {
        dropPending();
        painter_.drawShot(pal, fromX, fromY, toX, toY, side, targetSlot, phase);
        return;
    }
    if (!shotsOpen_ || steps_[(written_ - 1) % kSteps].pal != &pal) {
        Step& step = next(Step::Kind::Shots, pal);
        step.shots.clear();
        ++written_;  // not yet published: the map thread stops short of it
        shotsOpen_ = true;
    }
    steps_[(written_ - 1) % kSteps].shots.push_back({fromX, fromY, toX, toY, side, targetSlot, phase});
}

void ThreadedMapPainter::drawBatteries(const GameState& g, BitmapStore& pal, const BatteryFlags& hit,
                                       const BatteryFlags& flash, bool detailedMapInfo) {
    if (!batch_) {
        dropPending();
        painter_.drawBatteries(g, pal, hit, flash, detailedMapInfo);
        return;
    }
    Step& step = next(Step::Kind::Batteries, pal);
    step.labels.take(g);
    step.hit = hit;
    step.flash = flash;
    step.detailed = detailedMapInfo;
    publish();
}

void ThreadedMapPainter::draw(Step& step) {
    try {
        switch (step.kind) {
            case Step::Kind::Restore:
                painter_.restoreEarly(*step.pal);
                break;
            case Step::Kind::Terrain:
                painter_.drawTerrain(step.terrain, *step.pal);
                break;
            case Step::Kind::Ships:
                painter_.drawShips(step.dots, *step.pal);
                break;
            case Step::Kind::Shots:
                for (const Shot& s : step.shots)
                    painter_.drawShot(*step.pal, s.fromX, s.fromY, s.toX, s.toY, s.side, s.targetSlot,
                                      s.phase);
                break;
            case Step::Kind::Batteries:
                painter_.drawBatteries(step.labels, *step.pal, step.hit, step.flash, step.detailed);
                break;
        }
    } catch (...) {
        // Out of memory for the frame's record: the next frame starts from
        // the whole prepared terrain instead.
        painter_.forgetFrame();
    }
}

void ThreadedMapPainter::run() {
    std::size_t next = drawn_.load();
    for (;;) {
        drawing_.store(false);
        waitUntil([&] { return published_.load() > next || stop_.load(); }, kThreadSpin,
                  [&](std::chrono::steady_clock::duration) {
                      const int mine = currentCpu();
                      threadCpu_.store(mine);
                      return mine < 0 || mine != callerCpu_.load();
                  },
                  true, threadAsleep_, mutex_, wake_);
        threadCpu_.store(currentCpu());
        if (published_.load() <= next) return;  // stopped, nothing left
        drawing_.store(true);
        draw(steps_[next % kSteps]);
        drawn_.store(++next);
        wakeIfAsleep(callerAsleep_, mutex_, done_);
    }
}

}  // namespace qel::view
