/*
 * Runs simulator battle series for the editor off the window's thread. Requests are debounced by a
 * single-shot timer, and only the latest is kept in pending_. startPending moves it into a
 * one-thread pool, where the campaign is compiled into the scratch folder work_, checked and
 * fought. The result is posted back to this object's thread with queued invokeMethod calls. Each
 * run gets its own shared cancel flag, which the next request or sweep raises. running_ counts
 * started runs, so a pending job waits until the cancelled run has posted its end, whose handler
 * calls startPending again.
 */
#include "BalanceRunner.h"

#include <QDir>
#include <QTemporaryDir>

#include "../qelvarin-assets/AssetBuild.h"
#include "BattleSeries.h"
#include "Commands.h"

namespace qel::editor {

namespace {

// Compiles the campaign into `dir` with compile's writer, as build does.
void compileInto(const campaign::Campaign& c, const std::filesystem::path& dir) {
    // Writes the data files, then removes those the campaign no longer produces that are left from
    // earlier series. What the removal reports is dropped.
    const auto written = campaign::writeData(c, dir);
    (void)campaign::removeStaleData(c, dir, written);
}

tools::Json fight(const std::filesystem::path& dir, int scenario, int operation, int runs, std::uint32_t seed,
                  const sim::SeriesWatch& watch) {
    sim::BattleOptions o;
    o.data = dir;
    o.scenario = scenario;
    o.operation = operation;
    o.seed = seed;
    o.runs = runs;
    const std::vector<sim::SeedResult> results = sim::fightSeries(o, watch);
    return sim::seriesSummary(o, results, "", false, false);
}

}  // namespace

BalanceRunner::BalanceRunner(QObject* parent) : QObject(parent) {
    // Registered so that BalanceResult can travel through the queued finished signal to the
    // window's thread.
    qRegisterMetaType<qel::editor::BalanceResult>();
    // One series at a time; the series spreads its battles over every core itself.
    pool_.setMaxThreadCount(1);
    debounce_.setSingleShot(true);
    // The default pause is 400 ms after the last request; setDelay changes it.
    debounce_.setInterval(400);
    connect(&debounce_, &QTimer::timeout, this, &BalanceRunner::startPending);
}

BalanceRunner::~BalanceRunner() {
    // Raises the current run's flag and then waits, so no worker outlives work_ and the other
    // members it uses.
    if (cancel_) *cancel_ = true;
    pool_.waitForDone();
}

QStringList BalanceRunner::prepareAssets(const std::filesystem::path& src) {
    pool_.waitForDone();  // no series is reading the folder
    QStringList errors;
    // Assets go into work_, the folder every series compiles into, so check sees them beside the
    // data.
    const assets::AssetReport r = assets::buildAllAssets(src, work_.path().toStdString());
    for (const std::string& e : r.errors) errors << QString::fromStdString(e);
    return errors;
}

void BalanceRunner::request(const campaign::Campaign& c, int scenario, int operation) {
    // A newer request replaces a pending one that has not started yet, so only the latest text is
    // fought.
    pending_ = std::make_unique<Job>(Job{c, scenario, operation});
    if (cancel_) *cancel_ = true;  // the run in progress measures an old text
    // Restarting the single-shot timer pushes the start back: edits 100 ms apart start one series
    // 400 ms after the last edit.
    debounce_.start();
}

void BalanceRunner::runNow(const campaign::Campaign& c, int scenario, int operation) {
    request(c, scenario, operation);
    // Stops the timer so the job does not start a second time. startPending does nothing while a
    // cancelled run is still ending; the job then starts from that run's end handler.
    debounce_.stop();
    startPending();
}

void BalanceRunner::startPending() {
    if (!pending_) return;
    if (running_ > 0) return;  // started again when the cancelled run has ended
    // The job moves into shared ownership so that the pool's lambda, and any copies of it, can
    // hold it.
    std::shared_ptr<Job> job(pending_.release());
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    auto cancel = cancel_;
    // runs and seed are read now, so setRuns or setFirstSeed during a run affect only the next
    // run.
    const int runs = runs_;
    const std::uint32_t seed = firstSeed_;
    ++running_;
    emit started(runs);
    pool_.start([this, job, cancel, runs, seed] {
        BalanceResult r;
        r.scenario = job->scenario;
        r.operation = job->operation;
        bool cancelled = false;
        try {
            // A missing scratch folder, or a compile or check failure, lands in r.error and still
            // emits finished.
            if (!work_.isValid()) throw std::runtime_error("no scratch folder: " + work_.errorString().toStdString());
            const std::filesystem::path data = work_.path().toStdString();
            compileInto(job->campaign, data);
            const data::CheckReport report = data::checkFolder(data);
            // check's problems and its advice go into one list.
            for (const Problem& p : report.problems) r.problems << QString::fromStdString(p.text());
            for (const Problem& p : report.advice) r.problems << QString::fromStdString(p.text());
            sim::SeriesWatch watch;
            watch.cancel = cancel.get();
            // This runs on the worker thread; the queued call emits progress on this object's
            // thread.
            watch.done = [this, runs](int n) {
                QMetaObject::invokeMethod(this, [this, n, runs] { emit progress(n, runs); }, Qt::QueuedConnection);
            };
            r.summary = fight(data, job->scenario, job->operation, runs, seed, watch);
        } catch (const sim::SeriesCancelled&) {
            cancelled = true;
        } catch (const std::exception& e) {
            r.error = QString::fromStdString(e.what());
        }
        // Posted back so that running_, pending_ and the signals are handled on this object's
        // thread, not the worker's.
        QMetaObject::invokeMethod(
            this,
            [this, r, cancelled] {
                --running_;
                // A cancelled run emits nothing; its replacement is started right after.
                if (!cancelled) emit finished(r);
                startPending();
            },
            Qt::QueuedConnection);
    });
}

void BalanceRunner::sweep(const campaign::Campaign& c, const std::string& key, std::vector<int> values,
                          int scenario, int operation, int runsEach) {
    // A sweep cancels whatever is running and takes over the cancel flag, so a later request
    // cancels the sweep in turn. It bypasses pending_ and the timer and queues behind a running
    // series in the one-thread pool.
    if (cancel_) *cancel_ = true;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    auto cancel = cancel_;
    // Copied so the worker reads its own campaign while the window goes on editing.
    auto campaign = std::make_shared<campaign::Campaign>(c);
    const std::uint32_t seed = firstSeed_;
    // Progress counts every battle of the sweep: 13 values of 50 runs give 650.
    const int total = static_cast<int>(values.size()) * runsEach;
    // Counted like a series, so a request made during the sweep waits until the sweep has ended.
    ++running_;
    emit started(total);
    pool_.start([this, campaign, key, values, cancel, scenario, operation, runsEach, seed, total] {
        std::vector<SweepPoint> points;
        bool cancelled = false;
        try {
            if (!work_.isValid()) throw std::runtime_error("no scratch folder");
            const std::filesystem::path data = work_.path().toStdString();
            compileInto(*campaign, data);
            const sim::SweepKey k = sim::sweepKey(key, kBaseAbility[0]);
            const sim::SweepFiles files(data, scenario, operation);
            // before is the number of battles of earlier values, so the 10th battle of the third
            // value, at 50 each, reports 110.
            int before = 0;
            for (const int value : values) {
                SweepPoint p;
                p.value = value;
                try {
                    (void)files.write(data, {{&k, value}});
                    sim::SeriesWatch watch;
                    watch.cancel = cancel.get();
                    watch.done = [this, before, total](int n) {
                        QMetaObject::invokeMethod(
                            this, [this, n, before, total] { emit progress(before + n, total); }, Qt::QueuedConnection);
                    };
                    p.summary = fight(data, scenario, operation, runsEach, seed, watch);
                } catch (const std::invalid_argument& e) {
                    // A value the key refuses is recorded in refused, and the sweep goes on with
                    // the next value.
                    p.refused = QString::fromStdString(e.what());
                }
                before += runsEach;
                points.push_back(std::move(p));
            }
        } catch (const sim::SeriesCancelled&) {
            cancelled = true;
        } catch (const std::exception& e) {
            // Nothing could be fought: every value carries the reason.
            points.clear();
            for (const int value : values) points.push_back(SweepPoint{value, {}, QString::fromStdString(e.what())});
        }
        QMetaObject::invokeMethod(
            this,
            [this, points, cancelled] {
                --running_;
                // The end handler also starts any request that came in during the sweep.
                if (!cancelled) emit sweepFinished(points);
                startPending();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace qel::editor
