// Timer switches, the music player and the notices.
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTranslator>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>
#include <vector>

#include "platform/DialogKeyGuard.h"
#include "platform/Fonts.h"
#include "platform/MediaPlayer.h"
#include "platform/Timer.h"

using namespace qel;
using namespace qel::platform;

TEST(Timer, IntervalZeroOrDisabledStops) {
    Timer t;
    EXPECT_FALSE(t.running());
    t.setInterval(101);
    t.setEnabled(true);
    EXPECT_TRUE(t.running());
    t.setInterval(0);
    EXPECT_FALSE(t.running());
    EXPECT_TRUE(t.enabled());
    t.setInterval(1);
    EXPECT_TRUE(t.running());
    t.setEnabled(false);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.interval(), 1);
    t.setInterval(-5);
    EXPECT_EQ(t.interval(), 0);
}

namespace {
// A one-note standard MIDI file (format 0, 96 ticks per quarter).
std::vector<unsigned char> tinyMidi() {
    static const unsigned char file[] = {'M', 'T', 'h',  'd',  0,   0,   0,    6,    0,    0,   0,    1,
                                         0,   96,  'M',  'T',  'r', 'k', 0,    0,    0,    12,  0x00, 0x90,
                                         60,  100, 0x30, 0x80, 60,  0,   0x00, 0xFF, 0x2F, 0x00};
    return std::vector<unsigned char>(std::begin(file), std::end(file));
}
}  // namespace

TEST(MediaPlayer, OpensPlaysAndClosesWithoutAnAudioDevice) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/m.mid";
    {
        auto bytes = tinyMidi();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Let the player try the real audio path: on a machine without sound it
    // must fall silent quickly, never hang or crash.
    const QByteArray old = qgetenv("QEL_NO_AUDIO");
    qunsetenv("QEL_NO_AUDIO");
    QElapsedTimer clock;
    clock.start();
    {
        MediaPlayer p;
        EXPECT_FALSE(p.open(QString::fromStdString(dir.path().toStdString() + "/missing.mid")));
        EXPECT_FALSE(p.isOpen());
        ASSERT_TRUE(p.open(QString::fromStdString(path)));
        EXPECT_TRUE(p.isOpen());
        p.play();
        p.play();
        EXPECT_EQ(p.plays(), 2);
        p.close();
        EXPECT_FALSE(p.isOpen());
        p.play();  // closed: nothing
        EXPECT_EQ(p.plays(), 2);
    }
    EXPECT_LT(clock.elapsed(), 5000);
    qputenv("QEL_NO_AUDIO", old);
}

TEST(MediaPlayer, FindsTheGeneralMidiSoundfont) {
    const std::string sf = MediaPlayer::findSoundfont();
    ASSERT_FALSE(sf.empty()) << "timgm6mb-soundfont is installed with libfluidsynth-dev";
    EXPECT_NE(sf.find(".sf2"), std::string::npos);
}

TEST(MediaPlayer, RendersAudibleMusicWithTheSoundfont) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/m.mid";
    auto bytes = tinyMidi();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const float peak = MediaPlayer::renderPeak(QString::fromStdString(path), 44100 / 4);
    ASSERT_GE(peak, 0.0f) << "the soundfont or the file could not be loaded";
    EXPECT_GT(peak, 0.05f);  // a note at velocity 100 with the raised gain is clearly audible
    EXPECT_LT(MediaPlayer::renderPeak(QString::fromStdString(dir.path().toStdString() + "/none.mid"), 512),
              0.0f);
}

namespace {
// One quarter-second note at the start of a one-second piece (120 beats per
// minute, 96 ticks per quarter: the track ends at tick 192).
std::vector<unsigned char> oneSecondPiece() {
    static const unsigned char file[] = {'M', 'T', 'h',  'd',  0,   0,   0,    6,    0,    0,    0,    1,
                                         0,   96,  'M',  'T',  'r', 'k', 0,    0,    0,    13,   0x00, 0x90,
                                         60,  100, 0x30, 0x80, 60,  0,   0x81, 0x10, 0xFF, 0x2F, 0x00};
    return std::vector<unsigned char>(std::begin(file), std::end(file));
}

// Times (in 10 ms windows) at which sound starts after silence.
std::vector<int> onsets(const std::vector<float>& levels) {
    std::vector<int> out;
    bool quiet = true;
    for (size_t i = 0; i < levels.size(); ++i) {
        const bool loud = levels[i] > 0.01f;
        if (loud && quiet) out.push_back(static_cast<int>(i));
        quiet = !loud;
    }
    return out;
}
}  // namespace

// A looping piece starts again right at the end of its track, with no wait
// for the last notes to die away; played once it sounds only once.
TEST(MediaPlayer, LoopingPieceStartsAgainAtTheEndOfItsTrack) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/loop.mid";
    auto bytes = oneSecondPiece();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const QString file = QString::fromStdString(path);
    const auto looped = MediaPlayer::renderLevels(file, 350, 441, true);  // 3.5 s in 10 ms windows
    ASSERT_EQ(looped.size(), 350u) << "the soundfont or the file could not be loaded";
    const auto starts = onsets(looped);
    ASSERT_EQ(starts.size(), 4u);
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], 100 * static_cast<int>(i), 3) << i;

    const auto once = MediaPlayer::renderLevels(file, 350, 441, false);
    EXPECT_EQ(onsets(once).size(), 1u);

    MediaPlayer p;
    EXPECT_FALSE(p.loop());
    p.setLoop(true);
    ASSERT_TRUE(p.open(file));
    EXPECT_TRUE(p.loop());
}

// A notice answers with 了解, as the game's own dialogs do, whatever language
// Qt's standard buttons are in.
TEST(Platform, NoticesAnswerWithRyoukai) {
    QString caption;
    const platform::ModalHook old = platform::setModalHook([&caption](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) caption = box->button(QMessageBox::Ok)->text();
        return int(QDialog::Accepted);
    });
    platform::showMessage(nullptr, QStringLiteral("表示倍率"), QStringLiteral("次回の起動から有効になります。"));
    platform::setModalHook(old);
    EXPECT_EQ(caption, QStringLiteral("了解"));
}

// A dialog that opens under the player's keys takes none of them: presses in
// its first moments, repeats of a key held from before and releases of keys
// it never saw pressed do not reach its focused button; a key pressed once
// the quiet time is over does.
TEST(Platform, ADialogTakesOnlyKeysPressedInsideItAfterAQuietMoment) {
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("了解"), &dialog);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&clicks] { ++clicks; });
    dialog.show();
    ok->setFocus();
    std::uint32_t now = 1000;
    DialogKeyGuard guard(dialog, [&now] { return now; });
    auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
        QApplication::sendEvent(ok, &e);
    };
    const struct {
        const char* what;
        std::uint32_t at;
        std::vector<std::pair<QEvent::Type, bool>> keys;
        int clicks;
    } cases[] = {
        {"pressed as the dialog opens", 1000 + 50, {{QEvent::KeyPress, false}, {QEvent::KeyRelease, false}}, 0},
        {"held from before: repeats, then released", 1000 + 400,
         {{QEvent::KeyRelease, true}, {QEvent::KeyPress, true}, {QEvent::KeyRelease, false}}, 0},
        {"pressed after the quiet time", 1000 + 400, {{QEvent::KeyPress, false}, {QEvent::KeyRelease, false}}, 1},
        {"held inside the dialog: its repeats reach the button", 1000 + 500,
         {{QEvent::KeyPress, false}, {QEvent::KeyRelease, true}, {QEvent::KeyPress, true}, {QEvent::KeyRelease, false}},
         1},
    };
    for (const auto& c : cases) {
        clicks = 0;
        now = c.at;
        for (const auto& [type, repeat] : c.keys) send(type, repeat);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

// Qt's own texts (the buttons of its dialogs, the text fields' context menu)
// come out in Japanese once the game's translator is installed.
TEST(Platform, QtsOwnTextsAreJapanese) {
    QObject* translator = installQtJapanese();
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is installed by scripts/install-deps.sh";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Copy"), QStringLiteral("コピー(&C)"));
    QCoreApplication::removeTranslator(static_cast<QTranslator*>(translator));
    delete translator;
}
