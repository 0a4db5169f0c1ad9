/*
 * Main window of the stage editor: a map canvas in the centre, plus docks for the campaign tree
 * with radar, the value panel, the balance figures with the sweep chart, and the findings list.
 * Panel and map changes are turned into a new source text, checked by pushEdit against the compile
 * reader, and pushed as a TextEditCommand. Brush strokes go to the document cell by cell and are
 * pushed as one command when the stroke ends. Redo and undo go through applyText, which stores the
 * text and calls refresh to redraw the map, rebuild the panel, relist warnings and request a
 * balance series. Series and sweep results return as signals to showBalance and showSweep. The
 * play actions copy the held sources to a cache folder and run the data tool's build, then the
 * game or simulator, one child process at a time through tool_.
 */
#include "EditorWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoCommand>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cmath>

#include "../qelvarin-assets/AssetBuild.h"
#include "BattleSeries.h"
#include "EditorDialogs.h"
#include "StageEdits.h"
#include "state/GameState.h"
#include "state/RecordFields.h"
#include "view/MapView.h"
#include "view/Radar.h"

namespace qel::editor {

namespace edit = campaign::edit;

// One edit of a source text: undoing puts the text back as it was.
class TextEditCommand : public QUndoCommand {
public:
    // The texts are taken by value, so the command keeps its own copies after the document's text
    // changes.
    TextEditCommand(EditorWindow* w, FileKey f, std::string before, std::string after, const QString& what)
        : QUndoCommand(what), w_(w), f_(f), before_(std::move(before)), after_(std::move(after)) {}
    // QUndoStack::push calls redo at once, so pushing a command is what applies the edit.
    void redo() override { w_->applyText(f_, after_); }
    void undo() override { w_->applyText(f_, before_); }

private:
    // The window is not owned; the commands live in the window's undo stack.
    EditorWindow* w_;
    FileKey f_;
    std::string before_, after_;
};

namespace {

// Indexed by side: 0 is the own side and 1 the enemy, matching the own and enemy keys that
// findings use.
const char* const kSideNames[kSides] = {"自軍", "敵軍"};

// Slot 0 is the flagship's fleet, fleet slots keep their number, and other slots are batteries
// numbered slot minus 4, so slot 5 reads 砲台1.
QString slotName(int slot) {
    if (slot == 0) return QStringLiteral("旗艦艦隊");
    if (isFleetSlot(slot)) return QStringLiteral("艦隊%1").arg(slot);
    return QStringLiteral("砲台%1").arg(slot - 4);
}

const QString kSweepHint = QStringLiteral(
    "パネルで選んだ値 (--sweep のキーになる値), なければ選択中のユニットの艦数を半分から 1.5 倍まで変えて勝率の曲線を描く (Ctrl+W)");

// Joins a key path with dots, so {"a","b"} gives "a.b". The result names the field widgets and is
// the key a sweep runs with.
QString pathName(const edit::KeyPath& p) {
    QStringList parts;
    for (const std::string& k : p) parts << QString::fromStdString(k);
    return parts.join(QLatin1Char('.'));
}

// 0.4567 becomes "45.7 %".
QString percent(double v) {
    return QString::number(100 * v, 'f', 1) + QStringLiteral(" %");
}

}  // namespace

EditorWindow::EditorWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("editorWindow"));
    resize(1280, 1000);
    // The canvas is made before the docks and actions, whose handlers use it.
    mapCanvas_ = new MapCanvas(this);
    setCentralWidget(mapCanvas_);
    buildDocks();
    buildActions();
    // Watches the open source files; a change made outside the editor leads to checkDiskChanges.
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &EditorWindow::checkDiskChanges);
    // The title reads modified() from the document; the clean signal only prompts a new title.
    connect(&undo_, &QUndoStack::cleanChanged, this, &EditorWindow::updateTitle);
    connect(mapCanvas_, &MapCanvas::selected, this, [this] {
        sweepField_.clear();  // a new unit is swept by its ships until one of its fields is chosen
        rebuildPanel();
    });
    // The field of the side panel last given the focus is the one the sweep varies.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only fields of this window's panel count. A field that is not sweepable has no sweepKey
        // property, which gives an empty sweepField_ and so a sweep of the unit's ships again.
        if (!now || now->window() != this || !now->objectName().startsWith(QStringLiteral("field:"))) return;
        sweepField_ = now->property("sweepKey").toString();
        updateSweep();
    });
    connect(mapCanvas_, &MapCanvas::unitMoved, this, &EditorWindow::onUnitMoved);
    connect(mapCanvas_, &MapCanvas::unitTurned, this, &EditorWindow::onUnitTurned);
    connect(mapCanvas_, &MapCanvas::cellPainted, this, &EditorWindow::onCellPainted);
    connect(mapCanvas_, &MapCanvas::strokeEnded, this, &EditorWindow::onStrokeEnded);
    connect(mapCanvas_, &MapCanvas::cellFilled, this, &EditorWindow::onCellFilled);
    // Each series or sweep sets its own battle count as the bar's range.
    connect(&balance_, &BalanceRunner::started, this, [this](int runs) {
        balanceProgress_->setRange(0, runs);
        balanceProgress_->setValue(0);
    });
    connect(&balance_, &BalanceRunner::progress, this, [this](int done, int runs) {
        balanceProgress_->setRange(0, runs);
        balanceProgress_->setValue(done);
    });
    connect(&balance_, &BalanceRunner::finished, this, &EditorWindow::showBalance);
    connect(&balance_, &BalanceRunner::sweepFinished, this, &EditorWindow::showSweep);
    // Called last, since it enables actions that buildActions made.
    updateTitle();
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::buildDocks() {
    // Docks can be moved and floated but have no close button, because Closable is not among their
    // features.
    auto dock = [this](const QString& title, const QString& name, QWidget* w, Qt::DockWidgetArea area) {
        auto* d = new QDockWidget(title, this);
        d->setObjectName(name);
        d->setWidget(w);
        d->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        addDockWidget(area, d);
        return d;
    };
    campaignTree_ = new QTreeWidget;
    campaignTree_->setObjectName(QStringLiteral("campaignTree"));
    campaignTree_->setHeaderHidden(true);
    connect(campaignTree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Scenario rows carry operation 0, so only a click on an operation row changes the
        // selection.
        const int sc = item->data(0, Qt::UserRole).toInt(), op = item->data(0, Qt::UserRole + 1).toInt();
        if (op > 0) selectOperation(sc, op);
    });
    radar_ = new QLabel;
    radar_->setObjectName(QStringLiteral("radar"));
    // The same 200 by 200 size as the radar image that redrawMap paints.
    radar_->setFixedSize(200, 200);
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(campaignTree_, 1);
    leftLayout->addWidget(radar_, 0, Qt::AlignHCenter);
    dock(QStringLiteral("キャンペーン"), QStringLiteral("campaignDock"), left, Qt::LeftDockWidgetArea);

    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    fieldMessage_ = new QLabel;
    fieldMessage_->setObjectName(QStringLiteral("fieldMessage"));
    fieldMessage_->setWordWrap(true);
    // Red text for the refusal messages that refuse() writes here.
    fieldMessage_->setStyleSheet(QStringLiteral("color: #c00000"));
    fieldMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panelArea_ = new QScrollArea;
    panelArea_->setWidgetResizable(true);
    sideLayout->addWidget(panelArea_, 1);
    sideLayout->addWidget(fieldMessage_);
    dock(QStringLiteral("値"), QStringLiteral("fieldDock"), side, Qt::RightDockWidgetArea)->setMinimumWidth(330);

    auto* bal = new QWidget;
    auto* balLayout = new QHBoxLayout(bal);
    auto* figures = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    balanceProgress_ = new QProgressBar;
    balanceProgress_->setObjectName(QStringLiteral("balanceProgress"));
    runsBox_ = new QSpinBox;
    runsBox_->setObjectName(QStringLiteral("runsBox"));
    // Series of 10 to 5000 battles, stepping by 50.
    runsBox_->setRange(10, 5000);
    runsBox_->setSingleStep(50);
    runsBox_->setValue(balance_.runs());
    runsBox_->setSuffix(QStringLiteral(" 戦"));
    // The new count applies from the next series, because a run reads runs_ when it starts.
    connect(runsBox_, &QSpinBox::valueChanged, this, [this](int v) { balance_.setRuns(v); });
    sweepButton_ = new QPushButton(QStringLiteral("スイープ(&W)"));
    sweepButton_->setObjectName(QStringLiteral("sweepButton"));
    sweepButton_->setToolTip(kSweepHint);
    connect(sweepButton_, &QPushButton::clicked, this, &EditorWindow::startSweep);
    row->addWidget(new QLabel(QStringLiteral("試行")));
    row->addWidget(runsBox_);
    row->addWidget(balanceProgress_, 1);
    row->addWidget(sweepButton_);
    figures->addLayout(row);
    winRateLabel_ = new QLabel(QStringLiteral("勝率: —"));
    winRateLabel_->setObjectName(QStringLiteral("winRateLabel"));
    changeLabel_ = new QLabel;
    changeLabel_->setObjectName(QStringLiteral("changeLabel"));
    endingsLabel_ = new QLabel;
    endingsLabel_->setObjectName(QStringLiteral("endingsLabel"));
    endingsLabel_->setWordWrap(true);
    endingsLabel_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    figures->addWidget(winRateLabel_);
    figures->addWidget(changeLabel_);
    figures->addWidget(endingsLabel_, 1);
    balLayout->addLayout(figures, 1);
    // A placeholder chart; showSweep replaces it with each sweep's curve.
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("スイープ: ユニットを選んで「スイープ」"));
    chart->legend()->hide();
    auto* chartView = new QChartView(chart);
    chartView->setObjectName(QStringLiteral("sweepChart"));
    chartView->setMinimumSize(440, 230);
    sweepChart_ = chartView;
    balLayout->addWidget(chartView, 1);
    dock(QStringLiteral("バランス"), QStringLiteral("balanceDock"), bal, Qt::BottomDockWidgetArea);

    lintList_ = new QListWidget;
    lintList_->setObjectName(QStringLiteral("lintList"));
    lintList_->setWordWrap(true);
    connect(lintList_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // A finding about a unit selects it on the map.
        const QVariant unitSide = item->data(Qt::UserRole), unitSlot = item->data(Qt::UserRole + 1);
        if (unitSide.isValid() && unitSlot.isValid()) {
            mapCanvas_->setSelection(UnitRef{unitSide.toInt(), unitSlot.toInt()});
            rebuildPanel();
        }
        statusBar()->showMessage(item->text());
    });
    // A single click does what activation does, by forwarding the signal.
    connect(lintList_, &QListWidget::itemClicked, lintList_, &QListWidget::itemActivated);
    QDockWidget* lint = dock(QStringLiteral("検査"), QStringLiteral("lintDock"), lintList_, Qt::RightDockWidgetArea);
    // Gives the value panel most of the right side: 560 against 160 for the findings.
    resizeDocks({findChild<QDockWidget*>(QStringLiteral("fieldDock")), lint}, {560, 160}, Qt::Vertical);
}

void EditorWindow::buildActions() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    QAction* open = file->addAction(QStringLiteral("開く(&O)..."), this, &EditorWindow::openFolderDialog);
    open->setShortcut(QKeySequence::Open);
    saveAction_ = file->addAction(QStringLiteral("保存(&S)"), this, &EditorWindow::save);
    saveAction_->setShortcut(QKeySequence::Save);
    saveAction_->setObjectName(QStringLiteral("saveAction"));
    QAction* reload = file->addAction(QStringLiteral("外部の変更を確認(&R)"), this, &EditorWindow::checkDiskChanges);
    reload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("終了(&Q)"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    // Undo and redo come from the stack and follow its state and its command texts.
    QAction* undo = undo_.createUndoAction(this, QStringLiteral("元に戻す"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = undo_.createRedoAction(this, QStringLiteral("やり直す"));
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    editMenu->addAction(undo);
    editMenu->addAction(redo);
    editMenu->addSeparator();
    addFleetAction_ = editMenu->addAction(QStringLiteral("艦隊を追加(&A)"), this, [this] { addUnit(true); });
    addFleetAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    addBatteryAction_ = editMenu->addAction(QStringLiteral("砲台を追加(&B)"), this, [this] { addUnit(false); });
    addBatteryAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    duplicateAction_ = editMenu->addAction(QStringLiteral("複製(&D)"), this, &EditorWindow::duplicateSelected);
    duplicateAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    removeAction_ = editMenu->addAction(QStringLiteral("削除(&X)"), this, &EditorWindow::removeSelected);
    removeAction_->setShortcut(QKeySequence::Delete);

    QMenu* toolMenu = menuBar()->addMenu(QStringLiteral("ツール(&T)"));
    QToolBar* bar = addToolBar(QStringLiteral("ツール"));
    bar->setObjectName(QStringLiteral("toolBar"));
    tools_ = new QActionGroup(this);
    // One checkable action per canvas tool, in an exclusive group, placed both in the menu and on
    // the toolbar, with its shortcut repeated in the tooltip.
    auto tool = [&](const QString& text, const QString& name, Tool t, QKeySequence key) {
        QAction* a = toolMenu->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setShortcut(key);
        a->setToolTip(text + QStringLiteral(" (") + key.toString() + QStringLiteral(")"));
        tools_->addAction(a);
        bar->addAction(a);
        connect(a, &QAction::triggered, this, [this, t] { mapCanvas_->setTool(t); });
        return a;
    };
    tool(QStringLiteral("選択・移動"), QStringLiteral("selectTool"), Tool::Select, QKeySequence(Qt::Key_V))->setChecked(true);
    tool(QStringLiteral("向き"), QStringLiteral("rotateTool"), Tool::Rotate, QKeySequence(Qt::Key_R));
    tool(QStringLiteral("ブラシ"), QStringLiteral("brushTool"), Tool::Brush, QKeySequence(Qt::Key_B));
    tool(QStringLiteral("塗りつぶし"), QStringLiteral("fillTool"), Tool::Fill, QKeySequence(Qt::Key_F));
    toolMenu->addSeparator();
    bar->addSeparator();
    auto* kinds = new QActionGroup(this);
    // The five terrain kinds; the chosen index is what brush and fill paint.
    const char* const kindNames[] = {"0 真空", "1 星間塵", "2 星団", "3 星雲", "4 小惑星帯"};
    for (int k = 0; k < 5; ++k) {
        QAction* a = toolMenu->addAction(QString::fromUtf8(kindNames[k]));
        a->setObjectName(QStringLiteral("terrainKind%1").arg(k));
        a->setCheckable(true);
        a->setChecked(k == 0);
        // Key_0 to Key_4 are consecutive key codes, so kind k gets the digit key k.
        a->setShortcut(QKeySequence(Qt::Key_0 + k));
        kinds->addAction(a);
        bar->addAction(a);
        connect(a, &QAction::triggered, this, [this, k] { terrainKind_ = k; });
    }

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    // Zoom steps of 1.25 and 0.8 undo each other.
    QAction* zin = viewMenu->addAction(QStringLiteral("拡大"), this, [this] { mapCanvas_->zoomBy(1.25); });
    zin->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zout = viewMenu->addAction(QStringLiteral("縮小"), this, [this] { mapCanvas_->zoomBy(0.8); });
    zout->setShortcut(QKeySequence::ZoomOut);
    QAction* fit = viewMenu->addAction(QStringLiteral("全体を表示"), this, [this] { mapCanvas_->fitToWindow(); });
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    QAction* actual = viewMenu->addAction(QStringLiteral("等倍"), this, [this] { mapCanvas_->setZoom(1.0); });
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));

    QMenu* play = menuBar()->addMenu(QStringLiteral("実行(&R)"));
    balanceAction_ = play->addAction(QStringLiteral("勝率を今すぐ計算"), this, &EditorWindow::runBalanceNow);
    balanceAction_->setShortcut(QKeySequence(Qt::Key_F9));
    sweepAction_ = play->addAction(QStringLiteral("スイープ"), this, &EditorWindow::startSweep);
    sweepAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    play->addSeparator();
    // F5 plays the operation at once; Shift+F5 plays it from its briefing.
    playAction_ = play->addAction(QStringLiteral("この作戦をゲームで遊ぶ"), this, [this] { playOperation(false); });
    playAction_->setShortcut(QKeySequence(Qt::Key_F5));
    playAction_->setObjectName(QStringLiteral("playAction"));
    playBriefingAction_ =
        play->addAction(QStringLiteral("作戦説明からゲームで遊ぶ"), this, [this] { playOperation(true); });
    playBriefingAction_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    playBriefingAction_->setObjectName(QStringLiteral("playBriefingAction"));
    recordAction_ = play->addAction(QStringLiteral("一戦を記録してゲームで再生"), this, &EditorWindow::playRecording);
    recordAction_->setShortcut(QKeySequence(Qt::Key_F6));
    recordAction_->setObjectName(QStringLiteral("recordAction"));
    bar->addSeparator();
    bar->addAction(playAction_);
    bar->addAction(recordAction_);
}

// Looks beside the executable, in its tools folder and one level up, then on PATH. The result is
// empty when none of these has the program, which updateTitle uses to disable the play actions.
QString EditorWindow::toolPath(const QString& name) const {
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& dir : {here, here + QStringLiteral("/tools"), here + QStringLiteral("/..")}) {
        const QFileInfo f(dir + QLatin1Char('/') + name);
        if (f.isFile() && f.isExecutable()) return f.canonicalFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

bool EditorWindow::openFolder(const QString& dir) {
    // The new document is read first, so a folder that cannot be read leaves the open one as it
    // was.
    std::unique_ptr<CampaignDocument> doc;
    try {
        doc = std::make_unique<CampaignDocument>(dir.toStdString());
    } catch (const std::exception& e) {
        dialogs().inform(this, QStringLiteral("開けません"), QString::fromStdString(e.what()));
        return false;
    }
    doc_ = std::move(doc);
    // The undo commands hold texts of the old document.
    undo_.clear();
    // The icons the map draws units with, built from the sources' art as the build does.
    std::string why;
    try {
        // Icons and palette go into previewDir_. A failure only leaves a status message, and the
        // folder still opens.
        assets::buildIcons(doc_->folder() / "art" / "icons.txt", previewDir_.path().toStdString());
        why = palette_.buildPalette(previewDir_.path().toStdString());
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!why.empty()) statusBar()->showMessage(QStringLiteral("アイコン: ") + QString::fromStdString(why));
    // Waits for any series in progress, then builds the sources' assets into the balance runner's
    // folder.
    const QStringList assetErrors = balance_.prepareAssets(doc_->folder());
    if (!assetErrors.isEmpty()) statusBar()->showMessage(assetErrors.join(QLatin1Char(' ')));
    // Only the files of the new document are watched.
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    for (const FileKey& f : doc_->files()) watcher_->addPath(QString::fromStdString(doc_->pathOf(f).string()));
    fillTree();
    // When no scenario has an operation, scenario_ stays 0 and stage() gives nothing, so refresh
    // and the panel do nothing.
    scenario_ = operation_ = 0;
    // Scenarios come in number order, so the lowest scenario with an operation opens at its first
    // operation.
    for (const auto& [n, sc] : doc_->campaign())
        if (!sc.operations.empty()) {
            selectOperation(n, sc.operations.begin()->first);
            break;
        }
    updateTitle();
    return true;
}

// Lists only scenarios that have operations. UserRole holds the scenario and UserRole+1 the
// operation, which is 0 on scenario rows.
void EditorWindow::fillTree() {
    campaignTree_->clear();
    for (const auto& [n, sc] : doc_->campaign()) {
        if (sc.operations.empty()) continue;
        auto* top = new QTreeWidgetItem(campaignTree_);
        QString title = sc.info ? QString::fromStdString(sc.info->title.toUtf8()) : QString();
        top->setText(0, QStringLiteral("シナリオ%1 %2").arg(n).arg(title));
        top->setData(0, Qt::UserRole, n);
        top->setData(0, Qt::UserRole + 1, 0);
        for (const auto& [k, op] : sc.operations) {
            auto* item = new QTreeWidgetItem(top);
            item->setText(0, QStringLiteral("作戦%1").arg(k));
            item->setData(0, Qt::UserRole, n);
            item->setData(0, Qt::UserRole + 1, k);
        }
        top->setExpanded(true);
    }
}

void EditorWindow::selectOperation(int scenario, int operation) {
    if (!doc_) return;
    const auto sc = doc_->campaign().find(scenario);
    // An operation the campaign does not hold is ignored, and the current one stays.
    if (sc == doc_->campaign().end() || !sc->second.operations.count(operation)) return;
    scenario_ = scenario;
    operation_ = operation;
    // Clears the unit selection and both remembered rates, so the change label does not compare
    // rates of different operations.
    mapCanvas_->setSelection(std::nullopt);
    lastRate_.reset();
    rateBeforeEdit_.reset();
    // Highlights the tree row of the chosen operation.
    for (QTreeWidgetItemIterator it(campaignTree_); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == scenario && (*it)->data(0, Qt::UserRole + 1).toInt() == operation)
            campaignTree_->setCurrentItem(*it);
    refresh();
}

const StageFileData* EditorWindow::stage() const {
    // Null while no document or no operation is open.
    if (!doc_ || scenario_ == 0) return nullptr;
    return &doc_->campaign().at(scenario_).operations.at(operation_).stage;
}

// Called by the undo commands for redo and undo alike. A text equal to the held one, as when a
// finished brush stroke is pushed, does not move the remembered rate. Otherwise the rate shown
// becomes the base: 55 % before and 60 % after shows +5.0 points.
void EditorWindow::applyText(const FileKey& f, const std::string& text) {
    // The estimate shown now is the one before this change (an edit, an undo or a redo).
    if (lastRate_ && text != doc_->text(f)) rateBeforeEdit_ = lastRate_;
    try {
        // A refused text leaves the document and the view as they were, with the message shown.
        doc_->setText(f, text);
    } catch (const std::exception& e) {
        refuse(QString::fromStdString(e.what()));
        return;
    }
    refresh();
}

bool EditorWindow::pushEdit(const FileKey& f, const std::string& after, const QString& what) {
    if (!doc_) return false;
    // before refers into the document. The command copies it when constructed, before push runs
    // redo and changes the text.
    const std::string& before = doc_->text(f);
    // An edit that changes nothing pushes no command and still counts as success.
    if (after == before) return true;
    // Checked here so that a refused text never reaches the undo stack from this path.
    if (const std::string why = doc_->problemWith(f, after); !why.empty()) {
        refuse(QString::fromStdString(why));
        return false;
    }
    // A successful edit clears the last refusal message.
    refusal_.clear();
    fieldMessage_->clear();
    undo_.push(new TextEditCommand(this, f, before, after, what));
    return true;
}

void EditorWindow::refuse(const QString& message) {
    refusal_ = message;
    fieldMessage_->setText(message);
    statusBar()->showMessage(message);
    rebuildPanel();  // the fields show the values the sources hold again
}

// The map is drawn first so state_ is current for painting; the balance request is debounced by
// the runner.
void EditorWindow::refresh() {
    if (!doc_ || scenario_ == 0) return;
    redrawMap();
    rebuildPanel();
    refreshLint();
    updateTitle();
    balance_.request(doc_->campaign(), scenario_, operation_);
}

void EditorWindow::redrawMap() {
    // The campaign compiled with compile's writer and set up as the simulator sets up a battle.
    try {
        // Compiled into previewDir_, the folder the icons were built into in openFolder.
        const std::filesystem::path dir = previewDir_.path().toStdString();
        (void)campaign::writeData(doc_->campaign(), dir);
        sim::BattleOptions o;
        o.data = dir;
        o.scenario = scenario_;
        o.operation = operation_;
        auto g = std::make_unique<GameState>();
        Diagnostics diag;
        sim::setUpBattle(*g, o, 1, diag);
        state_ = std::move(g);
    } catch (const std::exception& e) {
        // On failure the previous state_ and picture stay in place.
        statusBar()->showMessage(QString::fromStdString(e.what()));
        return;
    }
    GameState& g = *state_;
    // The battle's opening view is set aside. Map, ships, batteries and radar background are drawn
    // with the view set to the whole field, and the opening view is restored before the radar
    // itself is drawn.
    const std::int16_t openX = g.viewX, openY = g.viewY;
    const std::int32_t openW = g.viewWidth, openH = g.viewHeight;
    g.viewX = 0;
    g.viewY = 0;
    g.viewWidth = kFieldSize;
    g.viewHeight = kFieldSize;
    // Fresh images on every redraw: the map is kFieldSize square, the two radar images are 200
    // square, and all are cleared to black.
    palette_.image(view::Image::Map) = QImage(kFieldSize, kFieldSize, QImage::Format_RGB32);
    palette_.image(view::Image::Radar) = QImage(200, 200, QImage::Format_RGB32);
    palette_.image(view::Image::RadarBackground) = QImage(200, 200, QImage::Format_RGB32);
    for (auto i : {view::Image::Map, view::Image::Radar, view::Image::RadarBackground})
        palette_.image(i).fill(Qt::black);
    view::drawTerrain(g, palette_);
    view::drawShips(g, palette_);
    view::drawBatteries(g, palette_, {}, {}, true);
    view::drawRadarBackground(g, palette_);
    g.viewX = openX;
    g.viewY = openY;
    g.viewWidth = openW;
    g.viewHeight = openH;
    view::drawRadar(g, palette_, true);
    mapCanvas_->setPicture(palette_.image(view::Image::Map), *stage());
    radar_->setPixmap(QPixmap::fromImage(palette_.image(view::Image::Radar)));
}

// edit::setValue rewrites one key in the file's text. Its exception is shown as a refusal, and any
// text it produces still has to pass pushEdit.
void EditorWindow::commitField(const FileKey& f, const edit::KeyPath& path, const std::string& value,
                               const QString& what) {
    std::string after;
    try {
        after = edit::setValue(doc_->text(f), doc_->nameOf(f), path, value);
    } catch (const std::exception& e) {
        refuse(QString::fromStdString(e.what()));
        return;
    }
    pushEdit(f, after, what);
}

void EditorWindow::rebuildPanel() {
    if (!doc_ || scenario_ == 0) return;
    // A new panel widget is built each time; the old one is swapped out at the end.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("fieldPanel"));
    auto* form = new QFormLayout(panel);
    const FileKey opFile = operationFile();
    const StageFileData& st = *stage();

    // A field edits one key of one file; what is typed is turned into a TOML value
    // and read back by the compile reader, whose message refuses a bad value.
    enum class Kind { Integer, Text, BatteryList };
    // Each field is named "field:" plus its dotted path, which sweepFieldShown and the focus
    // handler look up.
    auto field = [&](const QString& label, const FileKey& f, const edit::KeyPath& path, const QString& shown,
                     Kind kind) {
        auto* e = new QLineEdit(shown);
        e->setObjectName(QStringLiteral("field:") + pathName(path));
        e->setToolTip(QString::fromStdString(doc_->pathOf(f).filename().string()) + QStringLiteral(": ") +
                      pathName(path));
        connect(e, &QLineEdit::editingFinished, this, [this, e, f, path, kind, label] {
            // A panel being replaced loses its focus too: only the panel shown commits.
            if (e->window() != this) return;
            const std::string typed = e->text().toStdString();
            // Integer and battery-list fields go through their own converters; text fields become
            // a string value via edit::stringText.
            const std::string value = kind == Kind::Integer       ? integerOrString(typed)
                                      : kind == Kind::BatteryList ? batteryListOrString(typed)
                                                                  : edit::stringText(typed);
            commitField(f, path, value, label);
        });
        // A field qelvarin-sim --sweep knows by its key can be swept.
        if (kind == Kind::Integer) try {
                (void)sim::sweepKey(pathName(path).toStdString(), kBaseAbility[0]);
                // Only keys that sweepKey accepts get the property; its invalid_argument marks the
                // rest as not sweepable.
                e->setProperty("sweepKey", pathName(path));
            } catch (const std::invalid_argument&) {
            }
        form->addRow(label, e);
        return e;
    };
    // A checkbox commits at once on each toggle, as a boolean value.
    auto flag = [&](const QString& label, const FileKey& f, const edit::KeyPath& path, bool on) {
        auto* c = new QCheckBox;
        c->setObjectName(QStringLiteral("field:") + pathName(path));
        c->setChecked(on);
        connect(c, &QCheckBox::toggled, this,
                [this, f, path, label](bool v) { commitField(f, path, edit::boolText(v), label); });
        form->addRow(label, c);
    };
    auto heading = [&](const QString& text) {
        auto* l = new QLabel(QStringLiteral("<b>") + text + QStringLiteral("</b>"));
        form->addRow(l);
    };

    // The unit part appears only for a selected slot that is in use.
    const std::optional<UnitRef> sel = mapCanvas_->selection();
    if (sel && st.units[static_cast<std::size_t>(sel->side)][static_cast<std::size_t>(sel->slot)].inUse == 1) {
        const StageUnitEntry& e = st.units[static_cast<std::size_t>(sel->side)][static_cast<std::size_t>(sel->slot)];
        heading(QString::fromUtf8(kSideNames[sel->side]) + QStringLiteral(" ") + slotName(sel->slot));
        // Covers every stage-unit field except inUse, which adding and removing units set. Each
        // becomes an integer field with its meaning and range in the tooltip.
        for (const auto& uf : fields::kStageUnit) {
            if (uf.member == &StageUnitEntry::inUse) continue;
            const std::string key(uf.key);
            field(QString::fromStdString(key), opFile, unitFieldPath(sel->side, sel->slot, key),
                  QString::number(e.*uf.member), Kind::Integer)
                ->setToolTip(QString::fromStdString(std::string(uf.meaning)) + QStringLiteral(" (") +
                             QString::fromStdString(uf.inPlay->rangeText()) + QStringLiteral(")"));
        }
        // The commander of the unit, in the roster file of the scenario.
        const FileKey roster = doc_->rosterFile(scenario_);
        // The commander comes from the roster file's scenario: the scenario's own units, or
        // scenario0's.
        const auto rc = doc_->campaign().find(roster.scenario);
        // A commander number outside 1 to kRosterSize shows no commander fields.
        if (rc != doc_->campaign().end() && rc->second.units && e.commander >= 1 && e.commander <= kRosterSize) {
            const CommanderRecord& c =
                rc->second.units->rosters[static_cast<std::size_t>(sel->side)][static_cast<std::size_t>(e.commander)];
            heading(QStringLiteral("指揮官 %1").arg(e.commander));
            field(QStringLiteral("name"), roster, commanderPath(sel->side, e.commander, "name"),
                  QString::fromStdString(c.name.toUtf8()), Kind::Text);
            // How the strength panel cuts the name: the reader's warning about this name.
            const std::string nameTag = "commanders." + std::string(sel->side == 0 ? "own" : "enemy");
            // A warning that quotes this name and contains "players read" is shown under the
            // field, from that phrase on.
            for (const std::string& w : doc_->warnings(roster))
                if (w.find("'" + c.name.toUtf8() + "'") != std::string::npos && w.find("players read") != std::string::npos) {
                    auto* cut = new QLabel(QString::fromStdString(w.substr(w.find("players read"))));
                    cut->setObjectName(QStringLiteral("nameCut"));
                    cut->setWordWrap(true);
                    form->addRow(QString(), cut);
                }
            field(QStringLiteral("portrait"), roster, commanderPath(sel->side, e.commander, "portrait"),
                  QString::number(c.portrait), Kind::Integer);
            for (const RecordField& rf : fields::kCommander) {
                if (rf.source != SourceUse::Always) continue;  // words the game writes during play
                const std::string key(rf.key);
                // Each field reads its word of c.w by the field's index; the tooltip gives its
                // limit.
                field(QString::fromStdString(key), roster, commanderPath(sel->side, e.commander, key),
                      QString::number(c.w[static_cast<std::size_t>(rf.word)]), Kind::Integer)
                    ->setToolTip(QString::fromStdString(rf.limit->rangeText()));
            }
        }
    }
    // Per side: victory conditions and time limit. The battery list is shown 1-based, so
    // winByBattery set at 0 and 2 shows "1, 3".
    for (int side = 0; side < kSides; ++side) {
        const std::size_t s = static_cast<std::size_t>(side);
        heading(QString::fromUtf8(kSideNames[side]) + QStringLiteral(" 勝利条件・制限時間"));
        flag(QStringLiteral("flagship"), opFile, sidePath(side, "flagship"), st.winByFlagship[s] == 1);
        flag(QStringLiteral("all_fleets"), opFile, sidePath(side, "all_fleets"), st.winByAllFleets[s] == 1);
        QStringList batteries;
        for (int b = 0; b < kBatteries; ++b)
            if (st.winByBattery[s][static_cast<std::size_t>(b)] == 1) batteries << QString::number(b + 1);
        field(QStringLiteral("batteries"), opFile, sidePath(side, "batteries"), batteries.join(QStringLiteral(", ")),
              Kind::BatteryList);
        flag(QStringLiteral("on_clock"), opFile, sidePath(side, "on_clock"), st.winByTime[s] == 1);
        field(QStringLiteral("time_limit"), opFile, sidePath(side, "time_limit"), QString::number(st.timeLimit[s]),
              Kind::Integer);
        field(QStringLiteral("fleet_ship_type"), opFile, sidePath(side, "fleet_ship_type"),
              QString::number(st.fleetShipType[s]), Kind::Integer);
        field(QStringLiteral("battery_ship_type"), opFile, sidePath(side, "battery_ship_type"),
              QString::number(st.batteryShipType[s]), Kind::Integer);
    }
    heading(QStringLiteral("作戦"));
    field(QStringLiteral("music"), opFile, {"music"}, QString::fromStdString(st.music.toUtf8()), Kind::Text);
    field(QStringLiteral("text2"), opFile, {"text2"}, QString::fromStdString(st.text2.toUtf8()), Kind::Text);

    // The rebuild can run inside a signal of one of the old panel's own fields, so the old panel
    // is deleted later rather than at once.
    if (QWidget* old = panelArea_->takeWidget()) old->deleteLater();
    panelArea_->setWidget(panel);
    // Remove and duplicate follow whether anything is selected.
    const bool unit = sel.has_value();
    removeAction_->setEnabled(unit);
    duplicateAction_->setEnabled(unit);
    // The sweep target depends on the fields of the new panel.
    updateSweep();
}

// Returns the panel field of sweepField_, or null when none is chosen or the panel no longer has
// it.
QLineEdit* EditorWindow::sweepFieldShown() const {
    if (sweepField_.isEmpty() || !panelArea_->widget()) return nullptr;
    return panelArea_->widget()->findChild<QLineEdit*>(QStringLiteral("field:") + sweepField_);
}

// A chosen sweepable field wins; otherwise the selected unit's ships key is used; otherwise the
// result is empty, which disables the sweep.
QString EditorWindow::sweepTarget() const {
    if (sweepFieldShown()) return sweepField_;
    const std::optional<UnitRef> sel = mapCanvas_->selection();
    if (!sel || !stage()) return {};
    return pathName(unitFieldPath(sel->side, sel->slot, "ships"));
}

void EditorWindow::updateSweep() {
    const QString target = doc_ && scenario_ ? sweepTarget() : QString();
    sweepButton_->setEnabled(!target.isEmpty());
    sweepAction_->setEnabled(!target.isEmpty());
    // The tooltip names the key a sweep would vary.
    sweepButton_->setToolTip(target.isEmpty() ? kSweepHint : QStringLiteral("%1 を変えて勝率の曲線を描く (Ctrl+W)").arg(target));
}

void EditorWindow::addFinding(const QString& text) {
    auto* item = new QListWidgetItem(text, lintList_);
    // A finding that names a unit of this operation selects it when clicked: by the
    // line of the operation file it names, or by its key in the terms of the sources.
    std::optional<UnitRef> unit;
    const std::string name = doc_->nameOf(operationFile());
    const QString prefix = QString::fromStdString(name) + QLatin1Char(':');
    if (text.startsWith(prefix)) {
        // Takes the number after the file name, so "name:42:7: warning: ..." gives 42. Text that
        // is not a number gives 0, and then no search is made.
        const int line = text.mid(prefix.size()).section(QLatin1Char(':'), 0, 0).toInt();
        const StageFileData& st = *stage();
        // A unit matches when its table starts on that line of the operation text.
        for (int side = 0; side < kSides && !unit && line > 0; ++side)
            for (int slot = 0; slot < kSlots && !unit; ++slot)
                if (st.units[static_cast<std::size_t>(side)][static_cast<std::size_t>(slot)].inUse == 1 &&
                    edit::lineOf(doc_->text(operationFile()), name, unitPath(side, slot)) == line)
                    unit = UnitRef{side, slot};
    }
    // Static so it compiles once. It matches keys such as own.units.fleet2 or enemy]
    // units.battery3 and captures the side and the slot key.
    static const QRegularExpression named(
        QStringLiteral("(own|enemy)\\]?[ .]units\\.(flagship|fleet[1-4]|battery[1-5])"));
    if (const QRegularExpressionMatch m = named.match(text); !unit && m.hasMatch()) {
        // own is side 0 and enemy side 1; the slot is found by its key in kSlotKeys.
        const int side = m.captured(1) == QStringLiteral("own") ? 0 : 1;
        for (int slot = 0; slot < kSlots; ++slot)
            if (m.captured(2) == QString::fromLatin1(campaign::kSlotKeys[slot])) unit = UnitRef{side, slot};
    }
    if (unit) {
        // These are the roles the list's click handler reads to select the unit.
        item->setData(Qt::UserRole, unit->side);
        item->setData(Qt::UserRole + 1, unit->slot);
    }
}

void EditorWindow::refreshLint() {
    lintList_->clear();
    if (!doc_) return;
    // Covers warnings of the operation file and the roster file; a roster key the document lacks,
    // such as {0,0} with no scenario0, is skipped.
    const auto files = doc_->files();
    for (const FileKey& f : {operationFile(), doc_->rosterFile(scenario_)}) {
        if (std::find(files.begin(), files.end(), f) == files.end()) continue;
        for (const std::string& w : doc_->warnings(f)) addFinding(QString::fromStdString(w));
    }
}

void EditorWindow::showBalance(const BalanceResult& r) {
    // A result for another operation, finished after the selection changed, is dropped.
    if (r.scenario != scenario_ || r.operation != operation_) return;
    // The list is rebuilt so that check's findings from the last series are replaced, not added
    // to.
    refreshLint();
    for (const QString& p : r.problems) addFinding(QStringLiteral("check: ") + p);
    // An error leaves the last rate in place as the base for the next change.
    if (!r.error.isEmpty()) {
        winRateLabel_->setText(QStringLiteral("勝率: 計算できません (") + r.error + QStringLiteral(")"));
        return;
    }
    const tools::Json& j = r.summary;
    // ownWinRate and its 95 % band ownWinRate95 are a pair of fractions, shown as percentages.
    const double rate = j.value("ownWinRate", 0.0);
    const auto band = j["ownWinRate95"];
    winRateLabel_->setText(QStringLiteral("自軍勝率 %1 (95 %: %2 – %3, %4 戦)")
                               .arg(percent(rate), percent(band[0].get<double>()), percent(band[1].get<double>()))
                               .arg(j.value("runs", 0)));
    // Example: 0.55 before the edit and 0.60 now gives "+5.0"; a fall shows its own minus sign.
    if (rateBeforeEdit_) {
        const double d = 100 * (rate - *rateBeforeEdit_);
        changeLabel_->setText(QStringLiteral("編集前から %1%2 ポイント").arg(d >= 0 ? QStringLiteral("+") : QString()).arg(d, 0, 'f', 1));
    } else {
        changeLabel_->clear();
    }
    // The rate just shown becomes the base for the next edit.
    lastRate_ = rate;
    QStringList endings;
    endings << QStringLiteral("自軍勝利 %1 / 敵軍勝利 %2 / 未決 %3")
                   .arg(j.value("ownWins", 0))
                   .arg(j.value("enemyWins", 0))
                   .arg(j.value("undecided", 0));
    // Known condition names are translated; any other is shown as the summary spells it.
    auto conditionName = [](const std::string& c) {
        if (c == "flagship") return QStringLiteral("旗艦艦隊の撃破");
        if (c == "allFleets") return QStringLiteral("全艦隊の撃破");
        if (c == "battery") return QStringLiteral("砲台の撃破");
        if (c == "timeLimit") return QStringLiteral("時間切れ");
        return QString::fromStdString(c);
    };
    // One line per side and condition that decided battles, with its run count and its mean step
    // rounded.
    for (const auto& d : j["decidedBy"])
        endings << QStringLiteral("%1の勝利 (%2): %3 戦, 平均 %4 ステップ")
                       .arg(d["side"].get<std::string>() == "own" ? QStringLiteral("自軍") : QStringLiteral("敵軍"),
                            conditionName(d["condition"].get<std::string>()))
                       .arg(d["runs"].get<int>())
                       .arg(std::lround(d["meanDecidedAt"].get<double>()));
    endingsLabel_->setText(endings.join(QLatin1Char('\n')));
    // Objectives the computer side does not pursue join the findings, when the summary lists them.
    if (j.contains("unpursuedObjectives"))
        for (const auto& u : j["unpursuedObjectives"])
            addFinding(QStringLiteral("コンピュータが狙わない勝利条件: %1 %2")
                           .arg(QString::fromStdString(u["condition"].get<std::string>()),
                                QString::fromStdString(u["target"].get<std::string>())));
}

void EditorWindow::runBalanceNow() {
    // Skips the debounce pause that a normal request waits for.
    if (doc_ && scenario_) balance_.runNow(doc_->campaign(), scenario_, operation_);
}

void EditorWindow::startSweep() {
    const QString target = sweepTarget();
    if (target.isEmpty()) return;
    // The value comes from the shown field's text, which gives 0 when it is not a number, or else
    // from the selected unit's ship count.
    int value = 0;
    if (const QLineEdit* e = sweepFieldShown())
        value = e->text().trimmed().toInt();
    else if (const std::optional<UnitRef> sel = mapCanvas_->selection())
        value = stage()->units[static_cast<std::size_t>(sel->side)][static_cast<std::size_t>(sel->slot)].shipCount;
    // From half to one and a half times the value (at least 4 either side), within
    // the values the key takes, at most 13 of them.
    const sim::SweepKey key = sim::sweepKey(target.toStdString(), kBaseAbility[0]);
    // Worked example: 100 ships give a reach of 50, a range of 50 to 150 within the key's lo and
    // hi, and a step of (100 + 11) / 12 = 9, so twelve values 50, 59, …, 149. A value of 6 gives a
    // reach of 4 and values 2 to 10 by 1.
    const long reach = std::max(4L, std::labs(static_cast<long>(value)) / 2);
    const long from = std::max(key.lo, value - reach), to = std::min(key.hi, value + reach);
    // The step keeps the count at 13 or fewer: a span of 12 gives step 1 and 13 values.
    const long step = std::max(1L, (to - from + 11) / 12);
    std::vector<int> values;
    for (long v = from; v <= to; v += step) values.push_back(static_cast<int>(v));
    // Kept for the chart's title and axis when the sweep returns.
    sweptKey_ = target;
    // Each value gets a quarter of the series' battles, at least 20, so 200 runs give 50 per
    // value.
    balance_.sweep(doc_->campaign(), target.toStdString(), std::move(values), scenario_, operation_,
                   std::max(20, balance_.runs() / 4));
}

// Refused points, which have no summary, are left out of the curve. The x range spans the plotted
// values and is at least one wide; it is 0 to 1 when nothing was plotted.
void EditorWindow::showSweep(const std::vector<SweepPoint>& points) {
    auto* view = static_cast<QChartView*>(sweepChart_);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(sweptKey_ + QStringLiteral(" と自軍勝率 (破線: 95 % 区間)"));
    auto* rate = new QLineSeries;
    auto* low = new QLineSeries;
    auto* high = new QLineSeries;
    long long lo = 0, hi = 1;
    bool first = true;
    for (const SweepPoint& p : points) {
        if (p.summary.is_null()) continue;
        const double r = 100 * p.summary.value("ownWinRate", 0.0);
        // Rates and band are scaled to percent for the 0 to 100 axis.
        rate->append(static_cast<double>(p.value), r);
        low->append(static_cast<double>(p.value), 100 * p.summary["ownWinRate95"][0].get<double>());
        high->append(static_cast<double>(p.value), 100 * p.summary["ownWinRate95"][1].get<double>());
        lo = first ? p.value : std::min(lo, p.value);
        hi = first ? p.value : std::max(hi, p.value);
        first = false;
    }
    // The 95 % band is drawn as thin grey dashed lines around the rate.
    for (QLineSeries* s : {low, high}) s->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    chart->addSeries(low);
    chart->addSeries(high);
    chart->addSeries(rate);
    auto* x = new QValueAxis;
    x->setRange(static_cast<double>(lo), static_cast<double>(std::max(hi, lo + 1)));
    x->setLabelFormat(QStringLiteral("%d"));
    x->setTitleText(sweptKey_);
    auto* y = new QValueAxis;
    y->setRange(0, 100);
    y->setTitleText(QStringLiteral("自軍勝率 %"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QLineSeries* s : {low, high, rate}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // setChart releases the view's ownership of the previous chart, so it is deleted here.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

// A move rewrites the unit's position in the operation text; any exception from the helper is
// shown as a refusal.
void EditorWindow::onUnitMoved(UnitRef u, int x, int y) {
    const FileKey f = operationFile();
    try {
        pushEdit(f, withUnitAt(doc_->text(f), doc_->nameOf(f), u.side, u.slot, x, y),
                 QStringLiteral("%1を移動").arg(slotName(u.slot)));
    } catch (const std::exception& e) {
        refuse(QString::fromStdString(e.what()));
    }
}

// A turn edits the unit's heading key the way a panel field would.
void EditorWindow::onUnitTurned(UnitRef u, int heading) {
    commitField(operationFile(), unitFieldPath(u.side, u.slot, "heading"), edit::integerText(heading),
                QStringLiteral("%1の向き").arg(slotName(u.slot)));
}

// Cells of one stroke are applied straight to the document, outside the undo stack, with only the
// map redrawn. onStrokeEnded pushes the whole stroke as one command.
void EditorWindow::onCellPainted(int x, int y) {
    const FileKey f = operationFile();
    // The first cell of a stroke keeps the text from before it and starts from the terrain the map
    // shows.
    if (!strokeBefore_) {
        strokeBefore_ = doc_->text(f);
        // The terrain as the map shows it (an operation without its own shows the one it inherits).
        if (state_) std::copy(state_->stageMap.begin(), state_->stageMap.end(), strokeTerrain_.begin());
    }
    // Cells are stored column by column: cell (x, y) sits at x * kMapCells + y.
    strokeTerrain_[static_cast<std::size_t>(x * kMapCells + y)] = static_cast<std::uint8_t>(terrainKind_);
    try {
        // The whole terrain grid is written back into the text for each cell.
        const std::string text = withTerrain(doc_->text(f), doc_->nameOf(f), strokeTerrain_);
        doc_->setText(f, text);
        redrawMap();
    } catch (const std::exception& e) {
        refuse(QString::fromStdString(e.what()));
    }
}

void EditorWindow::onStrokeEnded() {
    if (!strokeBefore_) return;
    const FileKey f = operationFile();
    // before and after are copied first, since strokeBefore_ is cleared next.
    const std::string after = doc_->text(f), before = *strokeBefore_;
    strokeBefore_.reset();
    // A stroke that left the text as it was adds no undo step.
    if (after == before) return;
    if (lastRate_) rateBeforeEdit_ = lastRate_;  // the stroke's text is already held
    // Pushing runs redo with the text already held, which still refreshes the panel, the findings
    // and the balance.
    undo_.push(new TextEditCommand(this, f, before, after, QStringLiteral("地形を塗る")));
}

// The fill starts from the terrain of the battle set up for the map and becomes one undo step
// through pushEdit.
void EditorWindow::onCellFilled(int x, int y) {
    if (!state_) return;
    // Zero-initialised, then overwritten with the map's cells.
    TerrainData t{};
    std::copy(state_->stageMap.begin(), state_->stageMap.end(), t.begin());
    const FileKey f = operationFile();
    try {
        pushEdit(f, withTerrain(doc_->text(f), doc_->nameOf(f), filled(t, x, y, terrainKind_)),
                 QStringLiteral("地形を塗りつぶす"));
    } catch (const std::exception& e) {
        refuse(QString::fromStdString(e.what()));
    }
}

void EditorWindow::addUnit(bool fleet) {
    const StageFileData* st = stage();
    if (!st) return;
    // The new unit joins the selected unit's side, or the own side when nothing is selected.
    const int side = mapCanvas_->selection() ? mapCanvas_->selection()->side : 0;
    // A negative slot means every slot of that kind on the side is taken.
    const int slot = freeSlot(*st, side, fleet);
    if (slot < 0) {
        refuse(QStringLiteral("%1の%2はすべて使われています").arg(QString::fromUtf8(kSideNames[side]),
                                                          fleet ? QStringLiteral("艦隊") : QStringLiteral("砲台")));
        return;
    }
    StageUnitEntry e;
    // Placed at the map point under the canvas centre, clamped into 0 to kFieldSize - 1.
    const QPointF centre = mapCanvas_->toMap(QPointF(mapCanvas_->width() / 2.0, mapCanvas_->height() / 2.0));
    e.x = static_cast<std::int16_t>(std::clamp(static_cast<int>(centre.x()), 0, kFieldSize - 1));
    e.y = static_cast<std::int16_t>(std::clamp(static_cast<int>(centre.y()), 0, kFieldSize - 1));
    // Starting values: 100 ships for a fleet or 30 for a battery, heading 180 on side 0 and 0 on
    // the enemy side, and commander 1.
    e.shipCount = fleet ? 100 : 30;
    e.heading = side == 0 ? 180 : 0;
    e.commander = 1;
    const FileKey f = operationFile();
    try {
        // On success the new unit is selected and its fields are shown.
        if (pushEdit(f, withUnitAdded(doc_->text(f), doc_->nameOf(f), side, slot, e, *st),
                     QStringLiteral("%1を追加").arg(slotName(slot)))) {
            mapCanvas_->setSelection(UnitRef{side, slot});
            rebuildPanel();
        }
    } catch (const std::exception& ex) {
        refuse(QString::fromStdString(ex.what()));
    }
}

void EditorWindow::duplicateSelected() {
    const StageFileData* st = stage();
    const std::optional<UnitRef> sel = mapCanvas_->selection();
    if (!st || !sel) return;
    // The copy takes a free slot of the same kind as the original.
    const int slot = freeSlot(*st, sel->side, isFleetSlot(sel->slot));
    if (slot < 0) {
        refuse(QStringLiteral("%1の%2はすべて使われています")
                   .arg(QString::fromUtf8(kSideNames[sel->side]),
                        isFleetSlot(sel->slot) ? QStringLiteral("艦隊") : QStringLiteral("砲台")));
        return;
    }
    // Every field is copied, the commander included.
    StageUnitEntry e = st->units[static_cast<std::size_t>(sel->side)][static_cast<std::size_t>(sel->slot)];
    // Shifted 100 to the right and stopped at the field's last column, so x = kFieldSize - 30 ends
    // at kFieldSize - 1.
    e.x = static_cast<std::int16_t>(std::min(e.x + 100, kFieldSize - 1));
    const FileKey f = operationFile();
    try {
        if (pushEdit(f, withUnitAdded(doc_->text(f), doc_->nameOf(f), sel->side, slot, e, *st),
                     QStringLiteral("%1を複製").arg(slotName(sel->slot)))) {
            mapCanvas_->setSelection(UnitRef{sel->side, slot});
            rebuildPanel();
        }
    } catch (const std::exception& ex) {
        refuse(QString::fromStdString(ex.what()));
    }
}

void EditorWindow::removeSelected() {
    const std::optional<UnitRef> sel = mapCanvas_->selection();
    if (!sel) return;
    const FileKey f = operationFile();
    try {
        if (pushEdit(f, withUnitRemoved(doc_->text(f), doc_->nameOf(f), sel->side, sel->slot),
                     QStringLiteral("%1を削除").arg(slotName(sel->slot)))) {
            // The selection is cleared only when the removal was accepted.
            mapCanvas_->setSelection(std::nullopt);
            rebuildPanel();
        }
    } catch (const std::exception& ex) {
        refuse(QString::fromStdString(ex.what()));
    }
}

bool EditorWindow::save() {
    if (!doc_) return false;
    // Only a file that changed on disk and was also edited here prompts a question. Answering no
    // stops the whole save before anything is written. A file changed on disk but not edited here
    // is not written at all.
    const std::vector<FileKey> changed = doc_->changedOnDisk();
    for (const FileKey& f : changed)
        if (doc_->modified(f) &&
            !dialogs().confirm(this, QStringLiteral("上書きの確認"),
                               QString::fromStdString(doc_->pathOf(f).string()) +
                                   QStringLiteral(" はエディタの外で変更されています。上書きしますか?")))
            return false;
    try {
        // A failed write leaves the undo stack not clean; files already written stay saved.
        const std::vector<FileKey> written = doc_->save();
        statusBar()->showMessage(QStringLiteral("%1 個のファイルを保存しました").arg(written.size()));
    } catch (const std::exception& e) {
        dialogs().inform(this, QStringLiteral("保存できません"), QString::fromStdString(e.what()));
        return false;
    }
    // Marks this point of the history as the saved one.
    undo_.setClean();
    // A file replaced by rename is a new file for the watcher.
    for (const FileKey& f : doc_->files()) watcher_->addPath(QString::fromStdString(doc_->pathOf(f).string()));
    updateTitle();
    return true;
}

void EditorWindow::checkDiskChanges() {
    // askingReload_ stops a second prompt while the first is still open, since the watcher can
    // fire again meanwhile.
    if (!doc_ || askingReload_) return;
    const std::vector<FileKey> changed = doc_->changedOnDisk();
    // Paths are added again on every call, since the watcher drops a file that was replaced on
    // disk.
    for (const FileKey& f : doc_->files()) watcher_->addPath(QString::fromStdString(doc_->pathOf(f).string()));
    if (changed.empty()) return;
    QStringList names;
    for (const FileKey& f : changed) names << QString::fromStdString(doc_->pathOf(f).string());
    askingReload_ = true;
    // The warning about lost edits appears when any file has unsaved edits, not only the changed
    // ones.
    const bool reload = dialogs().confirm(
        this, QStringLiteral("外部の変更"),
        names.join(QLatin1Char('\n')) + QStringLiteral("\nがエディタの外で変更されました。読み込み直しますか?") +
            (doc_->modified() ? QStringLiteral("\n(これらのファイルへの未保存の編集は失われます)") : QString()));
    askingReload_ = false;
    if (!reload) return;
    // Each changed file is reloaded on its own; one the compile reader refuses is reported and
    // keeps its held text.
    for (const FileKey& f : changed) {
        try {
            doc_->reload(f);
        } catch (const std::exception& e) {
            dialogs().inform(this, QStringLiteral("読み込めません"), QString::fromStdString(e.what()));
        }
    }
    // The undo history speaks of texts that are gone.
    undo_.clear();
    fillTree();
    // Reselects the current operation; if it no longer exists, selectOperation ignores it.
    selectOperation(scenario_, operation_);
}

void EditorWindow::updateTitle() {
    QString title = QStringLiteral("Qelvarin ステージエディタ");
    if (doc_) {
        title += QStringLiteral(" — ") + QString::fromStdString(doc_->folder().string());
        if (scenario_) title += QStringLiteral(" シナリオ%1 作戦%2").arg(scenario_).arg(operation_);
        // The star follows the document's own comparison of texts, so undoing back to the saved
        // text removes it.
        if (doc_->modified()) title += QStringLiteral(" *");
    }
    setWindowTitle(title);
    const bool open = doc_ != nullptr;
    saveAction_->setEnabled(open);
    // Adding units and the balance need an open operation.
    for (QAction* a : {addFleetAction_, addBatteryAction_, balanceAction_}) a->setEnabled(open && scenario_ != 0);
    // With no document, the unit and sweep controls are off and the chosen sweep field is
    // forgotten.
    if (!open) {
        for (QAction* a : {removeAction_, duplicateAction_, sweepAction_}) a->setEnabled(false);
        sweepButton_->setEnabled(false);
        sweepField_.clear();
    }
    // One build or recording at a time; the programs are found beside the editor or on PATH.
    playAction_->setEnabled(open && !tool_ && !toolPath(QStringLiteral("qelvarin")).isEmpty() &&
                            !toolPath(QStringLiteral("qelvarin-data")).isEmpty());
    // Playing from the briefing follows plain play; recording also needs qelvarin-sim.
    playBriefingAction_->setEnabled(playAction_->isEnabled());
    recordAction_->setEnabled(playAction_->isEnabled() && !toolPath(QStringLiteral("qelvarin-sim")).isEmpty());
}

void EditorWindow::openFolderDialog() {
    // Asks about unsaved edits before showing the chooser; a cancelled chooser returns an empty
    // path, and nothing is opened.
    if (!confirmDiscard()) return;
    const QString dir = dialogs().chooseFolder(this, QStringLiteral("キャンペーンのソースフォルダ"));
    if (!dir.isEmpty()) openFolder(dir);
}

bool EditorWindow::confirmDiscard() {
    // With no document or no unsaved edits, there is nothing to ask.
    if (!doc_ || !doc_->modified()) return true;
    return dialogs().confirm(this, QStringLiteral("未保存の編集"), QStringLiteral("保存していない編集を破棄しますか?"));
}

// Closing is refused when the discard question is answered no.
void EditorWindow::closeEvent(QCloseEvent* e) {
    if (confirmDiscard())
        e->accept();
    else
        e->ignore();
}

// ---------------------------------------------------------------- play it

namespace {

// The sources as they stand in the editor, unsaved edits included, in a scratch copy.
void writeScratchSources(const CampaignDocument& doc, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    // The scratch copy is removed first, so files deleted from the sources do not linger there.
    fs::remove_all(to);
    fs::create_directories(to.parent_path());
    // Everything the build reads from the folder (art, music, ...), then the texts held.
    fs::copy(doc.folder(), to, fs::copy_options::recursive);
    // The held texts then overwrite their copies, so unsaved edits are what gets built.
    for (const FileKey& f : doc.files()) {
        // Uses the same relative path inside the copy, for example scenario1/operation2.toml.
        const fs::path rel = fs::relative(doc.pathOf(f), doc.folder());
        fs::create_directories((to / rel).parent_path());
        Problem err;
        const std::string& text = doc.text(f);
        if (!writeFileAtomically(to / rel, std::vector<std::uint8_t>(text.begin(), text.end()), &err))
            throw std::runtime_error(err.text());
    }
}

}  // namespace

// Under the cache location: src for the copied sources, game for the build, and the recorded
// battle.qrp.
std::filesystem::path EditorWindow::playFolder() const {
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString()) / "play";
}

void EditorWindow::buildPlayFolder(const QString& refusedTitle, const QString& busyText,
                                   std::function<void(const QString& game)> built) {
    // Does nothing with no document or while another child process runs.
    if (!doc_ || tool_) return;
    const std::filesystem::path root = playFolder();
    try {
        writeScratchSources(*doc_, root / "src");
    } catch (const std::exception& e) {
        dialogs().inform(this, refusedTitle, QString::fromStdString(e.what()));
        return;
    }
    const QString game = QString::fromStdString((root / "game").string());
    auto* build = new QProcess(this);
    // tool_ marks the build as running, which updateTitle uses to disable the play actions.
    tool_ = build;
    // Output and errors are merged so that a failed build's dialog shows everything it printed.
    build->setProcessChannelMode(QProcess::MergedChannels);
    connect(build, &QProcess::finished, this,
            [this, build, game, built = std::move(built)](int code, QProcess::ExitStatus status) {
                const QString out = QString::fromUtf8(build->readAll());
                build->deleteLater();
                tool_ = nullptr;
                updateTitle();
                // A crash or a nonzero exit shows the output and skips the callback.
                if (status != QProcess::NormalExit || code != 0) {
                    dialogs().inform(this, QStringLiteral("ビルドに失敗しました"), out);
                    return;
                }
                built(game);
            });
    updateTitle();
    statusBar()->showMessage(busyText);
    // Runs the data tool's build from the scratch sources into the game folder.
    build->start(toolPath(QStringLiteral("qelvarin-data")),
                 {QStringLiteral("build"), QString::fromStdString((root / "src").string()), game});
}

void EditorWindow::playOperation(bool fromBriefing) {
    // Scenario and operation are read now, so a selection change during the build does not change
    // what is played.
    const int sc = scenario_, op = operation_;
    buildPlayFolder(QStringLiteral("遊べません"), QStringLiteral("ビルド中..."),
                    [this, sc, op, fromBriefing](const QString& game) {
                        QStringList args{QStringLiteral("--data"), game, QStringLiteral("--scenario"),
                                         QString::number(sc), QStringLiteral("--operation"), QString::number(op)};
                        if (fromBriefing) args << QStringLiteral("--briefing");
                        // The game runs detached, outside the editor's control.
                        QProcess::startDetached(toolPath(QStringLiteral("qelvarin")), args);
                        statusBar()->showMessage(QStringLiteral("ゲームを起動しました (%1)").arg(game));
                    });
}

void EditorWindow::playRecording() {
    const int sc = scenario_, op = operation_;
    const QString replay = QString::fromStdString((playFolder() / "battle.qrp").string());
    buildPlayFolder(QStringLiteral("記録できません"), QStringLiteral("ビルドして一戦を記録中..."),
                    [this, sc, op, replay](const QString& game) {
        // The simulator becomes tool_ in turn, keeping the play actions off until it ends.
        auto* sim = new QProcess(this);
        tool_ = sim;
        updateTitle();
        // Channels are kept separate so that only standard error goes into the failure dialog.
        sim->setProcessChannelMode(QProcess::SeparateChannels);
        connect(sim, &QProcess::finished, this, [this, sim, game, replay](int c, QProcess::ExitStatus s) {
            const QString err = QString::fromUtf8(sim->readAllStandardError());
            sim->deleteLater();
            tool_ = nullptr;
            updateTitle();
            if (s != QProcess::NormalExit || c != 0) {
                dialogs().inform(this, QStringLiteral("記録に失敗しました"), err);
                return;
            }
            QProcess::startDetached(toolPath(QStringLiteral("qelvarin")),
                                    {QStringLiteral("--data"), game, QStringLiteral("--replay"), replay});
            statusBar()->showMessage(QStringLiteral("記録した一戦を再生します (%1)").arg(replay));
        });
        // Fights one battle with seed 1 and records it to the replay file, which the game then
        // plays with --replay.
        sim->start(toolPath(QStringLiteral("qelvarin-sim")),
                   {QStringLiteral("--data"), game, QStringLiteral("--scenario"), QString::number(sc),
                    QStringLiteral("--operation"), QString::number(op), QStringLiteral("--seed"), QStringLiteral("1"),
                    QStringLiteral("--record"), replay});
    });
}

}  // namespace qel::editor
