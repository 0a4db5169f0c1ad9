#pragma once
// The stage editor's window: the tree of the campaign's scenarios and
// operations, the map of the selected operation, the side panel of the
// selected unit, its side's victory conditions and its commander, the live
// balance and the findings of the checks. Every change is an edit of the
// source texts on the undo stack; the rules are the compile reader's, the
// map the game's, the balance the simulator's.
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>

#include "BalanceRunner.h"
#include "CampaignDocument.h"
#include "MapCanvas.h"
#include "ScratchFolder.h"
#include "view/BitmapStore.h"

class QAction;
class QActionGroup;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace qel {
struct GameState;
}

namespace qel::editor {

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget* parent = nullptr);
    ~EditorWindow() override;

    // Opens a campaign source folder; false (with the message shown) when compile refuses it.
    bool openFolder(const QString& dir);
    void selectOperation(int scenario, int operation);
    const CampaignDocument* document() const { return doc_.get(); }
    QUndoStack& undoStack() { return undo_; }
    BalanceRunner& balance() { return balance_; }
    // The message of the last refused edit ("" after an accepted one).
    QString lastRefusal() const { return refusal_; }
    int currentScenario() const { return scenario_; }
    int currentOperation() const { return operation_; }
    int terrainKind() const { return terrainKind_; }

public slots:
    bool save();
    void checkDiskChanges();
    void runBalanceNow();

private:
    friend class TextEditCommand;
    void buildActions();
    void buildDocks();
    void applyText(const FileKey& f, const std::string& text);
    // Pushes an edit of a file's text; false (and the message shown) when compile refuses it.
    bool pushEdit(const FileKey& f, const std::string& after, const QString& what);
    void refuse(const QString& message);
    void refresh();
    void redrawMap();
    void rebuildPanel();
    void refreshLint();
    void addFinding(const QString& text);
    void fillTree();
    void updateTitle();
    FileKey operationFile() const { return {scenario_, operation_}; }
    const StageFileData* stage() const;
    void commitField(const FileKey& f, const campaign::edit::KeyPath& path, const std::string& value,
                     const QString& what);

    void onUnitMoved(UnitRef u, int x, int y);
    void onUnitTurned(UnitRef u, int heading);
    void onCellPainted(int x, int y);
    void onStrokeEnded();
    void onCellFilled(int x, int y);
    void addUnit(bool fleet);
    void removeSelected();
    void duplicateSelected();
    void startSweep();
    // The key the sweep varies: the panel field last chosen when --sweep knows
    // it, else the selected unit's ships; empty when there is none.
    QString sweepTarget() const;
    QLineEdit* sweepFieldShown() const;
    void updateSweep();
    void showBalance(const BalanceResult& r);
    void showSweep(const std::vector<SweepPoint>& points);
    // Builds the sources into the play folder and starts the game at the operation (or its briefing).
    void playOperation(bool fromBriefing);
    void playRecording();
    // Writes the sources as they stand into the play folder and builds its game
    // folder with qelvarin-data in the background; `built` gets the game folder.
    // A failed write or build is shown and ends there.
    void buildPlayFolder(const QString& refusedTitle, const QString& busyText,
                         std::function<void(const QString& game)> built);
    void openFolderDialog();
    bool confirmDiscard();
    QString toolPath(const QString& name) const;
    // Where the game started from the editor finds its campaign (it may outlive the editor).
    std::filesystem::path playFolder() const;
    void closeEvent(QCloseEvent* e) override;

    std::unique_ptr<CampaignDocument> doc_;
    int scenario_ = 0, operation_ = 0;
    QUndoStack undo_;
    QString refusal_;

    // The picture: the campaign compiled into a scratch folder, set up as the game does.
    QTemporaryDir previewDir_{scratchTemplate()};
    view::BitmapStore palette_;
    std::unique_ptr<GameState> state_;

    // A brush stroke in progress: the text before it and the terrain painted so far.
    std::optional<std::string> strokeBefore_;
    TerrainData strokeTerrain_{};
    int terrainKind_ = 0;

    BalanceRunner balance_;
    std::optional<double> lastRate_;
    std::optional<double> rateBeforeEdit_;

    QFileSystemWatcher* watcher_ = nullptr;
    bool askingReload_ = false;
    QPointer<QProcess> tool_;

    MapCanvas* mapCanvas_ = nullptr;
    QTreeWidget* campaignTree_ = nullptr;
    QScrollArea* panelArea_ = nullptr;
    QLabel* fieldMessage_ = nullptr;
    QLabel* radar_ = nullptr;
    QListWidget* lintList_ = nullptr;
    QProgressBar* balanceProgress_ = nullptr;
    QLabel* winRateLabel_ = nullptr;
    QLabel* endingsLabel_ = nullptr;
    QLabel* changeLabel_ = nullptr;
    QSpinBox* runsBox_ = nullptr;
    QPushButton* sweepButton_ = nullptr;
    QWidget* sweepChart_ = nullptr;
    QString sweepField_;  // the key of the panel field last chosen, when it can be swept
    QString sweptKey_;    // the key of the sweep shown
    QActionGroup* tools_ = nullptr;
    QAction* removeAction_ = nullptr;
    QAction* addFleetAction_ = nullptr;
    QAction* addBatteryAction_ = nullptr;
    QAction* balanceAction_ = nullptr;
    QAction* sweepAction_ = nullptr;
    QAction* duplicateAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* playAction_ = nullptr;
    QAction* playBriefingAction_ = nullptr;
    QAction* recordAction_ = nullptr;
};

}  // namespace qel::editor
