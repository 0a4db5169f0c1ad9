#include "Targets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "CampaignSource.h"
#include "IconStrip.h"
#include "Midi.h"
#include "OrdersRun.h"
#include "flow/Campaign.h"
#include "flow/HeadlessFlowHost.h"
#include "sim/HeadlessHost.h"
#include "sim/Replay.h"
#include "sim/Simulation.h"
#include "state/Bmp.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "state/GameState.h"
#include "state/StageSetup.h"

namespace qel::fuzz {

namespace fs = std::filesystem;

namespace {

// Ticks run after a reader has filled a GameState: long enough for the fleets to
// move, meet and fire, short enough to keep thousands of inputs a minute.
constexpr int kTicks = 240;
// Clicks answered before a script runner is taken to be stuck.
constexpr int kMaxClicks = 4000;

// A finding that is not a sanitizer report: the program stops as a crash would.
[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::abort();
}

// The sample campaign of the test data supplies the files a target does not fuzz.
const Bytes& sample(const std::string& name) {
    static std::map<std::string, Bytes> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Problem error;
    auto bytes = readFileBytes(fs::path(QEL_SAMPLE_DIR) / name, &error);
    if (!bytes) finding("sample file " + name + ": " + error.text());
    return cache.emplace(name, std::move(*bytes)).first->second;
}

std::unique_ptr<GameState> freshState() {
    auto g = std::make_unique<GameState>();
    resetUnits(*g);
    g->scenario = 1;
    g->operation = 1;
    g->random.seed = 20240601u;
    setPlayerCommander(*g, Text::fromUtf8("司令官"), 0, 0, 0, 0);
    return g;
}

// Runs the battle as the window's timer would, with the computer commanding both sides.
void tick(GameState& g, int ticks) {
    g.paused = 0;
    g.gameMode = kModeOperation;
    for (int j = 0; j < kSlots; ++j) g.unit(0, j).direct() = 0;
    HeadlessHost host;
    for (int i = 0; i < ticks && !host.closed; ++i) {
        host.clock += 10;
        SimulationTick(g, host);
    }
}

// The stage set-up of the game, from decoded files, then the battle.
void setUpAndTick(GameState& g, const UnitFileData& units, const TerrainData& terrain,
                  const StageFileData& stage) {
    applyUnitFile(g, units);
    g.stageMap = terrain;
    applyStageFile(g, stage);
    enterStagedOperation(g);
    tick(g, kTicks);
}

UnitFileData sampleUnits() {
    Diagnostics diag;
    return decodeUnitFile(sample("un1.dat"), "un1.dat", diag);
}
TerrainData sampleTerrain() {
    Diagnostics diag;
    return decodeTerrainFile(sample("m1_1.dat"), "m1_1.dat", diag);
}
StageFileData sampleStage() {
    Diagnostics diag;
    return decodeStageFile(sample("d1_1.dat"), "d1_1.dat", diag);
}

}  // namespace

const GameState& battleState() {
    static const std::unique_ptr<GameState> g = [] {
        auto s = freshState();
        setUpAndTick(*s, sampleUnits(), sampleTerrain(), sampleStage());
        return s;
    }();
    return *g;
}

const Bytes& battleSave() {
    static const Bytes save = encodeSaveFile(battleState());
    return save;
}

const Replay& battleReplay() {
    static const Replay base = [] {
        auto g = std::make_unique<GameState>(battleState());
        ReplayRecorder rec;
        rec.start(*g);
        HeadlessHost host;
        const Order orders[] = {Order::course(900, 900), Order::formation(2), Order::select(1),
                                Order::attack(true),     Order::pause(true),  Order::pause(false),
                                Order::view(300, 300)};
        for (const Order& o : orders) {
            if (applyOrder(*g, o)) rec.order(*g, o);
            rec.beforeTick(*g);
            SimulationTick(*g, host);
            rec.afterTick(*g);
        }
        return rec.finish(*g, false);
    }();
    return base;
}

Bytes replayEditBytes(const Replay& r) {
    Bytes all = r.start;
    for (const ReplayEvent& e : r.events)
        for (std::int32_t v : {static_cast<std::int32_t>(e.tick), static_cast<std::int32_t>(e.order.kind),
                               e.order.a, e.order.b})
            for (int k = 0; k < 4; ++k) all.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    return all;
}

namespace {

// ---- the data files of a campaign ----

// What the decoder accepted is written and read back unchanged.
UnitFileData decodeUnitInput(const Bytes& in) {
    Diagnostics diag;
    const UnitFileData units = decodeUnitFile(in, "un1.dat", diag);
    const Bytes once = encodeUnitFile(units);
    Diagnostics again;
    if (encodeUnitFile(decodeUnitFile(once, "un1.dat", again)) != once)
        finding("unit file: a decoded file does not read back the same");
    return units;
}

void unitDecodeTarget(const Bytes& in) {
    decodeUnitInput(in);
}

void unitTarget(const Bytes& in) {
    const UnitFileData units = decodeUnitInput(in);
    auto g = freshState();
    setUpAndTick(*g, units, sampleTerrain(), sampleStage());
}

StageFileData decodeStageInput(const Bytes& in) {
    Diagnostics diag;
    const StageFileData stage = decodeStageFile(in, "d1_1.dat", diag);
    const Bytes once = encodeStageFile(stage);
    Diagnostics again;
    if (encodeStageFile(decodeStageFile(once, "d1_1.dat", again)) != once)
        finding("stage file: a decoded file does not read back the same");
    return stage;
}

void stageDecodeTarget(const Bytes& in) {
    decodeStageInput(in);
}

void stageTarget(const Bytes& in) {
    const StageFileData stage = decodeStageInput(in);
    auto g = freshState();
    setUpAndTick(*g, sampleUnits(), sampleTerrain(), stage);
}

void terrainDecodeTarget(const Bytes& in) {
    Diagnostics diag;
    decodeTerrainFile(in, "m1_1.dat", diag);
}

void terrainTarget(const Bytes& in) {
    Diagnostics diag;
    const TerrainData terrain = decodeTerrainFile(in, "m1_1.dat", diag);
    auto g = freshState();
    setUpAndTick(*g, sampleUnits(), terrain, sampleStage());
}

void scenarioDecodeTarget(const Bytes& in) {
    decodeScenarioFile(in);
}

void scenarioTarget(const Bytes& in) {
    const ScenarioInfo info = decodeScenarioFile(in);
    std::string shown = info.title.toUtf8();
    for (const Text& t : info.description) shown += t.toUtf8();
    (void)shown;
    encodeScenarioFile(info);
}

void scriptDecodeTarget(const Bytes& in) {
    Diagnostics diag;
    decodeScriptFile(in, "e1_1_1.dat", diag);
}

// A script runs through the campaign flow as in a game: the briefing to its
// end (every wait answered by a click), the operation set up and fought for a
// while, then the epilogue. The fuzzed file serves as both scripts.
void scriptTarget(const Bytes& in) {
    Diagnostics diag;
    decodeScriptFile(in, "e1_1_1.dat", diag);

    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("qel-fuzz-script-" + std::to_string(::getpid()));
        fs::create_directories(d);
        for (const char* f : {"c1.dat", "un1.dat", "d1_1.dat", "m1_1.dat"}) {
            Problem error;
            if (!writeFileAtomically(d / f, sample(f), &error)) finding(error.text());
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("qel-fuzz-script-" + std::to_string(::getpid())), ec);
        });
        return d;
    }();
    for (int phase = 1; phase <= 2; ++phase) {
        Problem error;
        if (!writeFileAtomically(dir / scriptFileName(1, 1, phase), in, &error)) finding(error.text());
    }

    auto g = freshState();
    g->scenarioTitle = Text::fromUtf8("試験");
    HeadlessFlowHost host(dir);
    Campaign campaign(*g, host, dir);
    host.showScreen(*g, Screen::Scene);
    auto answer = [&] {
        for (int i = 0; i < kMaxClicks && campaign.waiting(); ++i) campaign.click();
        if (campaign.waiting())
            finding("script: still waiting after " + std::to_string(kMaxClicks) + " clicks");
    };
    campaign.newGame();
    answer();
    if (campaign.state() == Campaign::State::Operation) {
        tick(*g, kTicks / 4);
        campaign.operationDecided(true);
        answer();
    }
    campaign.endGame();
}

// ---- the files the game writes and reads back ----

// The save target takes either a whole file (first byte 0, the rest is the
// file) or, far more useful to a fuzzer, edits to a real save: records of a
// 24-bit little-endian offset, a length byte and that many bytes, applied in
// turn to the save of a battle in progress.
//
// A save is large (857,856 bytes) and its decoding (with the range checks of
// every field) is most of an execution's cost, so each execution decodes it
// once: a loaded save is fought for kSaveTicks. The round trip (the battle
// saved, the save loaded into a fresh state and saved again, the bytes
// compared) costs a second decoding; it runs for whole-file inputs and for
// the edit inputs whose first byte has its three low bits set (one in eight).
// The choice is fixed per input, so a finding replays the same way, and the
// fuzzer reaches the round trip by flipping one byte.
constexpr int kSaveTicks = 30;

bool wantsByteRoundTrip(const Bytes& in) {
    return in.empty() || in[0] == 0 || (in[0] & 0x07) == 0x07;
}

// The edits of an input (from byte 1 on: 24-bit offset, length, bytes),
// applied to `bytes`; an offset past the end wraps around.
void applyEdits(const Bytes& in, Bytes& bytes) {
    for (size_t i = in.empty() ? 0 : 1; i + 4 <= in.size();) {
        const size_t at = in[i] | (in[i + 1] << 8) | (static_cast<size_t>(in[i + 2]) << 16);
        const size_t n = in[i + 3];
        i += 4;
        for (size_t k = 0; k < n && i < in.size(); ++k, ++i) bytes[(at + k) % bytes.size()] = in[i];
    }
}

// The save file an input stands for: a whole file, or edits to the base save.
Bytes saveFileOf(const Bytes& in) {
    if (!in.empty() && in[0] == 0) return Bytes(in.begin() + 1, in.end());
    Bytes file = battleSave();
    applyEdits(in, file);
    return file;
}

// Decodes the save an input stands for into a fresh state; nullptr when
// refused (with the file named, or it is a finding).
std::unique_ptr<GameState> decodeSaveInput(const Bytes& in) {
    auto g = freshState();
    Problem error;
    Diagnostics diag;
    if (!decodeSaveFile(*g, saveFileOf(in), "s1.dat", &error, &diag)) {
        if (error.text().rfind("s1.dat: ", 0) != 0) finding("save file: refused without naming the file: " + error.text());
        return nullptr;
    }
    return g;
}

void saveDecodeTarget(const Bytes& in) {
    decodeSaveInput(in);
}

void saveTarget(const Bytes& in) {
    auto g = decodeSaveInput(in);
    if (!g) return;
    Problem error;
    tick(*g, kSaveTicks);
    if (!wantsByteRoundTrip(in)) return;
    // A resumed battle saves again and reads back to the same file.
    const Bytes saved = encodeSaveFile(*g);
    auto h = freshState();
    if (!decodeSaveFile(*h, saved, "s1.dat", &error))
        finding("save file: a saved game does not load: " + error.text());
    if (encodeSaveFile(*h) != saved) finding("save file: a saved game does not read back the same");
}

// The replay target takes either a whole file (first byte 0, the rest is the
// file) or edits, as the save target's, to the unpacked start state and
// orders of a replay of a battle in progress, which is then packed again so
// that the edits reach the checks behind the checksum.
// The replay file an input stands for.
Bytes replayFileOf(const Bytes& in) {
    if (!in.empty() && in[0] == 0) return Bytes(in.begin() + 1, in.end());
    Replay r = battleReplay();
    Bytes all = replayEditBytes(r);
    applyEdits(in, all);
    r.start.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(r.start.size()));
    auto word = [&](size_t at) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(all[at + k]) << (8 * k);
        return v;
    };
    for (size_t e = 0; e < r.events.size(); ++e) {
        const size_t at = r.start.size() + 16 * e;
        r.events[e].tick = word(at);
        r.events[e].order.kind = static_cast<OrderKind>(word(at + 4) & 0xFF);
        r.events[e].order.a = static_cast<std::int32_t>(word(at + 8));
        r.events[e].order.b = static_cast<std::int32_t>(word(at + 12));
    }
    return encodeReplay(r);
}

// Decodes a replay input and loads its start state; nullopt when refused
// (with the file named, or it is a finding).
std::optional<Replay> decodeReplayInput(const Bytes& in, GameState& g) {
    Problem error;
    auto replay = decodeReplay(replayFileOf(in), "r.qrp", &error);
    if (!replay) {
        if (error.text().rfind("r.qrp: ", 0) != 0) finding("replay: refused without naming the file: " + error.text());
        return std::nullopt;
    }
    if (!loadReplayStart(g, *replay, &error)) return std::nullopt;
    return replay;
}

void replayDecodeTarget(const Bytes& in) {
    auto g = freshState();
    decodeReplayInput(in, *g);
}

void replayTarget(const Bytes& in) {
    auto g = freshState();
    auto replay = decodeReplayInput(in, *g);
    if (!replay) return;
    // A start state that passes the checks must play; its end is not expected
    // to match after edits. The run is bounded: a file may claim any length.
    replay->endTick = std::min<std::uint32_t>(replay->endTick, kTicks);
    HeadlessHost host;
    verifyReplay(*replay, *g, host);
}

ScoreTable decodeScoreInput(const Bytes& in) {
    ScoreTable table = decodeScoreFile(in);
    const Bytes once = encodeScoreFile(table);
    if (encodeScoreFile(decodeScoreFile(once)) != once) finding("score file: does not read back the same");
    return table;
}

void scoreDecodeTarget(const Bytes& in) {
    decodeScoreInput(in);
}

void scoreTarget(const Bytes& in) {
    ScoreTable table = decodeScoreInput(in);
    insertScore(table, Text::fromUtf8("司令官"), 1234, Text::fromUtf8("2024/06/01"));
    for (const ScoreEntry& e : table) (void)(e.commanderName.toUtf8() + e.date.toUtf8());
    encodeScoreFile(table);
}

void settingsTarget(const Bytes& in) {
    Diagnostics diag;
    const Settings s = decodeSettings(std::string(in.begin(), in.end()), diag);
    if (s.gameSpeed < 0 || s.gameSpeed > 1000) finding("settings: game speed outside 0..1000");
    Diagnostics again;
    const Settings t = decodeSettings(encodeSettings(s), again);
    if (t.gameSpeed != s.gameSpeed || t.bgmEnabled != s.bgmEnabled)
        finding("settings: do not read back the same");
}

LastEntries decodeLastEntriesInput(const Bytes& in) {
    Diagnostics diag;
    const LastEntries e = decodeLastEntries(in, diag);
    const Bytes once = encodeLastEntries(e);
    Diagnostics again;
    if (encodeLastEntries(decodeLastEntries(once, again)) != once)
        finding("s92.dat: does not read back the same");
    return e;
}

void lastEntriesDecodeTarget(const Bytes& in) {
    decodeLastEntriesInput(in);
}

void lastEntriesTarget(const Bytes& in) {
    const LastEntries e = decodeLastEntriesInput(in);
    // The new-game dialog shows the entries and starts a game with them.
    auto g = freshState();
    setPlayerCommander(*g, e.name, e.points[0], e.points[1], e.points[2], e.points[3]);
    (void)e.name.toUtf8();
}

// ---- the authoring tools' sources ----

namespace {

std::string_view textOf(const Bytes& in) {
    return {reinterpret_cast<const char*>(in.data()), in.size()};
}

// An operation source's files as qelvarin-data compile writes them; the
// stage file's bytes are returned.
Bytes encodeOperation(const campaign::OperationSource& op) {
    Bytes stageBytes = encodeStageFile(op.stage);
    if (op.terrain) encodeTerrainFile(*op.terrain);
    if (op.briefing) encodeScriptFile(*op.briefing);
    if (op.epilogue) encodeScriptFile(*op.epilogue);
    return stageBytes;
}

}  // namespace

// The same source read only as an operation file, or only as a scenario
// file, and converted into the files qelvarin-data compile writes: no battle.
void operationSourceTarget(const Bytes& in) {
    try {
        encodeOperation(campaign::parseOperationSource(textOf(in), "operation1.toml"));
    } catch (const campaign::SourceError&) {
    }
}

void scenarioSourceTarget(const Bytes& in) {
    try {
        campaign::ScenarioSource sc;
        campaign::parseScenarioSource(textOf(in), "scenario.toml", sc);
        if (sc.info) encodeScenarioFile(*sc.info);
        if (sc.units) encodeUnitFile(*sc.units);
    } catch (const campaign::SourceError&) {
    }
}

// One TOML source file, read as an operation and as a scenario file; what
// compiles is encoded as qelvarin-data compile writes it, and an operation is
// then set up and fought. Errors in the source are SourceError; any other
// exception is a finding.
void campaignSourceTarget(const Bytes& in) {
    try {
        const campaign::OperationSource op = campaign::parseOperationSource(textOf(in), "operation1.toml");
        const Bytes stageBytes = encodeOperation(op);
        Diagnostics diag;
        auto g = freshState();
        setUpAndTick(*g, sampleUnits(), op.terrain.value_or(sampleTerrain()),
                     decodeStageFile(stageBytes, "d1_1.dat", diag));
    } catch (const campaign::SourceError&) {
    }
    scenarioSourceTarget(in);
}

// The orders file of qelvarin-sim --orders: a refusal names what it refuses
// (the library's exceptions are all caught by the reader).
void ordersTarget(const Bytes& in) {
    Problem problem;
    const auto orders = sim::parseOrders(std::string(in.begin(), in.end()), &problem);
    if (!orders && problem.text().empty()) finding("orders: refused without a message");
}

// The icon art and music sources of qelvarin-assets; their errors are
// std::runtime_error with the file and line.
void assetsIconsTarget(const Bytes& in) {
    try {
        const assets::IconArt art = assets::parseIconArt(std::string(in.begin(), in.end()), "icons.txt");
        assets::encodeIconStrip(art);
        assets::encodeIconMask(art);
    } catch (const std::runtime_error&) {
    }
}

// The icon strip (or its mask, which it refuses) as the game's palette reads
// it: a strip that passes the checks has every pixel byte it names inside
// the file, and the colour table is read from within the headers' bytes.
void iconStripTarget(const Bytes& in) {
    bmp::Strip8 strip;
    if (!bmp::readStrip8(in, strip)) return;
    if (strip.bytes.size() < bmp::kPixelOffset8 + std::size_t{strip.pixelBytes})
        finding("pixel bytes past the end");
    // The palette remaps every pixel byte; reading them here lets the
    // sanitizers see any that lie outside the buffer.
    volatile unsigned sink = 0;
    for (std::uint32_t k = 0; k < strip.pixelBytes; ++k) sink = sink + strip.bytes[bmp::kPixelOffset8 + k];
}

void assetsMusicTarget(const Bytes& in) {
    try {
        assets::encodeSong(assets::parseSong(std::string(in.begin(), in.end()), "song.txt"));
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"unit", unitTarget},
        {"unit_decode", unitDecodeTarget},
        {"stage", stageTarget, mutateStage},
        {"stage_decode", stageDecodeTarget, mutateStage},
        {"terrain", terrainTarget},
        {"terrain_decode", terrainDecodeTarget},
        {"scenario", scenarioTarget},
        {"scenario_decode", scenarioDecodeTarget},
        {"script", scriptTarget},
        {"script_decode", scriptDecodeTarget},
        {"save", saveTarget, mutateSave},
        {"save_decode", saveDecodeTarget, mutateSave},
        {"replay", replayTarget, mutateReplay},
        {"replay_decode", replayDecodeTarget, mutateReplay},
        {"score", scoreTarget},
        {"score_decode", scoreDecodeTarget},
        {"settings", settingsTarget},
        {"last_entries", lastEntriesTarget},
        {"last_entries_decode", lastEntriesDecodeTarget},
        {"campaign_source", campaignSourceTarget},
        {"operation_source", operationSourceTarget},
        {"scenario_source", scenarioSourceTarget},
        {"orders", ordersTarget},
        {"assets_icons", assetsIconsTarget},
        {"assets_music", assetsMusicTarget},
        {"icon_strip", iconStripTarget},
    };
    return all;
}

const Target* findTarget(std::string_view name) {
    for (const Target& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

}  // namespace qel::fuzz
