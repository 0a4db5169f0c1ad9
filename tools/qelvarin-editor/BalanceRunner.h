#pragma once
// The live balance of the stage editor: after each edit (debounced) the
// operation's battles are fought in the background by the simulator's own
// series code (BattleSeries.h) on every core, from the campaign compiled into
// a scratch folder by compile's own writer, which check then checks. Results
// come back to the window's thread as signals; a new request cancels the run
// in progress. Never blocks the window: no event loop of its own.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <atomic>
#include <memory>
#include <vector>

#include "CampaignSource.h"
#include "ScratchFolder.h"
#include "common/Json.h"

namespace qel::editor {

// What one series said: the simulator's summary (the JSON of qelvarin-sim --runs).
struct BalanceResult {
    int scenario = 0, operation = 0;
    tools::Json summary;
    QStringList problems;  // check's findings on the compiled folder
    QString error;         // the run could not be made (no unit file, a write failed)
};

// One point of a sweep: the value and the series fought with it.
struct SweepPoint {
    long long value = 0;
    tools::Json summary;
    QString refused;  // compile's message when the value is refused
};

class BalanceRunner : public QObject {
    Q_OBJECT
public:
    explicit BalanceRunner(QObject* parent = nullptr);
    ~BalanceRunner() override;

    void setRuns(int runs) { runs_ = runs; }
    int runs() const { return runs_; }
    void setFirstSeed(std::uint32_t seed) { firstSeed_ = seed; }
    void setDelay(int ms) { debounce_.setInterval(ms); }
    // Builds the icons and music of the sources into the folder the series are
    // compiled into, as the build does, so that check finds what a build holds.
    // Returns the builder's errors.
    QStringList prepareAssets(const std::filesystem::path& src);
    // Fights a series of the campaign as it is now once the edits pause.
    void request(const campaign::Campaign& c, int scenario, int operation);
    // At once, without waiting for a pause.
    void runNow(const campaign::Campaign& c, int scenario, int operation);
    // A sweep of one key of qelvarin-sim --sweep: the campaign is compiled once
    // and each value written into it by the simulator's sweep code; a value the
    // key refuses for the operation comes back with its message.
    void sweep(const campaign::Campaign& c, const std::string& key, std::vector<int> values, int scenario,
               int operation, int runsEach);
    bool busy() const { return running_ > 0; }

signals:
    void started(int runs);
    void progress(int done, int runs);
    void finished(const qel::editor::BalanceResult& result);
    void sweepFinished(const std::vector<qel::editor::SweepPoint>& points);

private:
    void startPending();

    struct Job {
        campaign::Campaign campaign;
        int scenario = 0, operation = 0;
    };
    QThreadPool pool_;
    QTemporaryDir work_{scratchTemplate()};  // the compiled campaign of the series, one series at a time
    QTimer debounce_;
    std::unique_ptr<Job> pending_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    int running_ = 0;
    int runs_ = 200;
    std::uint32_t firstSeed_ = 1;
    int generation_ = 0;
};

}  // namespace qel::editor

Q_DECLARE_METATYPE(qel::editor::BalanceResult)
