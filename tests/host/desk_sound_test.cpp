#include "host/sound/desk_sound.h"

#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "tests/support/log_capture.h"
#include "tests/support/pulse_server.h"
#include "tests/support/wav_writer.h"
#include "toolkit/asset_bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace pemmo {
namespace {

std::vector<std::int16_t> toneSamples(double hz, double seconds, int rate)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return samples;
}

// An asset folder with sounds under assets/sounds/.
class SoundFolder {
public:
    SoundFolder() { QDir(m_root.path()).mkpath(QStringLiteral("assets/sounds")); }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_root.filePath(QStringLiteral("assets/sounds/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void remove(const QString& name) { QFile::remove(m_root.filePath(QStringLiteral("assets/sounds/") + name)); }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

class DeskSoundTest : public testing::Test {
protected:
    // No audio server: the sound is mixed, but nothing is opened and nothing spawned.
    DeskSoundTest() { qputenv("PULSE_SERVER", "unix:/nonexistent/pemmo-test"); }

    SoundFolder folder;
    AssetBundle assets { folder.root() };
    DeskSound sound { assets };
};

TEST_F(DeskSoundTest, SoundsAreDecodedOnceAndMissingOnesTakeNoVoice)
{
    sound.play("chirp_0.wav", 1, 1);
    EXPECT_EQ(sound.mixer().nextVoice(), 0);
    EXPECT_TRUE(sound.mixer().isIdle());

    // A file that appears later is found then: failures are not remembered.
    folder.write(QStringLiteral("chirp_0.wav"), test::wav16(toneSamples(440, .2, 22050), 22050));
    sound.play("chirp_0.wav", 1, 1);
    EXPECT_EQ(sound.mixer().nextVoice(), 1);
    EXPECT_TRUE(sound.mixer().isVoicePlaying(0));

    // Once read, a sound plays from memory.
    folder.remove(QStringLiteral("chirp_0.wav"));
    sound.play("chirp_0.wav", 1, 1);
    EXPECT_EQ(sound.mixer().nextVoice(), 2);
}

TEST_F(DeskSoundTest, NamesThatLeaveTheSoundsFolderOrAreNoSoundsPlayNothing)
{
    folder.write(QStringLiteral("notes.txt"), "hello");
    for (const char* name : { "../sounds/x.wav", "/etc/passwd", "", "notes.txt", "a\\b.wav" }) {
        SCOPED_TRACE(name);
        sound.play(name, 1, 1);
        EXPECT_EQ(sound.mixer().nextVoice(), 0);
    }
}

TEST_F(DeskSoundTest, WithoutAnAudioDeviceThePetStaysSilentAndNothingFails)
{
    folder.write(QStringLiteral("chirp_0.wav"), test::wav16(toneSamples(440, .2, 22050), 22050));
    sound.play("chirp_0.wav", .4, 1);
    sound.playPcm({ .1f, .2f }, .4);
    EXPECT_FALSE(sound.isOutputOpen());
    EXPECT_FALSE(sound.mixer().isIdle());
}

// Loudest sample of 16-bit mono bytes.
int peakOf(const QByteArray& recording)
{
    int peak = 0;
    for (qsizetype i = 0; i + 1 < recording.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(qFromLittleEndian<std::int16_t>(recording.constData() + i))));
    return peak;
}

// A private sound server with a null sink, and a folder for the sounds to play on it.
class DeskSoundOutput : public testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << "no PulseAudio server to play to: " << server.why().toStdString();
        folder.write(QStringLiteral("tick_0.wav"), test::wav16(toneSamples(880, .03, 22050), 22050));
    }

    test::PulseServer server;
    SoundFolder folder;
};

TEST_F(DeskSoundOutput, PlaysThroughAPulseAudioNullSink)
{
    folder.write(QStringLiteral("tone_0.wav"), test::wav16(toneSamples(440, .6, 22050), 22050));

    // The server's address is in this process's environment, and so in its children's.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess recorder;
    recorder.setProcessEnvironment(environment);
    recorder.start(QStringLiteral("parec"), { QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                                                QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                                QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=20") });
    if (!recorder.waitForStarted(5000))
        GTEST_SKIP() << "parec cannot record the null sink";
    // The monitor hands out silence as soon as the recording runs; a loaded machine may
    // take a while to get there, and a tone played before that would go unheard.
    ASSERT_TRUE(recorder.waitForReadyRead(test::patientMs)) << "parec never started recording";

    QProcess player;
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(QStringLiteral(PEMMO_SOUND_PLAYER), { folder.root(), QStringLiteral("tone_0.wav") });
    ASSERT_TRUE(player.waitForFinished(test::patientMs));
    EXPECT_EQ(player.exitCode(), 0) << "3: no audio output, 4: the sound never ended";

    // The sink has played the tone; what its monitor recorded reaches the recorder when
    // the recorder gets its turn, which on a busy machine can be seconds later. Stopped
    // sooner, it takes what the server still holds for it along.
    QByteArray recording;
    const bool heard = test::waitUntil([&] {
        recording += recorder.readAllStandardOutput();
        return recording.size() > 44100 && peakOf(recording) > 12000;
    }, test::patientMs);
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));
    // 0.6 s of a tone at half scale: heard at (nearly) its full level.
    EXPECT_TRUE(heard) << "recorded " << recording.size() << " bytes, peak " << peakOf(recording);
}

// Many programs open the output, play a short sound, close it and end, while another
// program keeps changing the sink, so that the server's news of the sink reaches them
// as they close and end. None of them may die of it.
TEST_F(DeskSoundOutput, OpensPlaysAndClosesManyTimesWhileTheSinkChanges)
{
    QProcess churn;
    churn.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    churn.start(QStringLiteral("sh"),
        { QStringLiteral("-c"),
            QStringLiteral("while :; do pactl set-sink-volume @DEFAULT_SINK@ 60%; pactl set-sink-volume @DEFAULT_SINK@ 70%; done") });
    ASSERT_TRUE(churn.waitForStarted(5000));

    constexpr int rounds = 4;
    constexpr int together = 3;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> players;
        for (int i = 0; i < together; ++i) {
            auto& player = players.emplace_back(std::make_unique<QProcess>());
            player->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
            player->setProcessChannelMode(QProcess::ForwardedChannels);
            player->start(QStringLiteral(PEMMO_SOUND_PLAYER), { folder.root(), QStringLiteral("tick_0.wav"), QStringLiteral("5") });
        }
        for (const auto& player : players) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(player->waitForFinished(test::patientMs));
            EXPECT_EQ(player->exitStatus(), QProcess::NormalExit) << "the player died of signal " << player->exitCode();
            EXPECT_EQ(player->exitCode(), 0) << "3: no audio output, 4: the sound never ended";
        }
    }
    churn.kill();
    churn.waitForFinished(3000);
}

TEST_F(DeskSoundOutput, StaysSilentWhileTheServerIsGoneAndSoundsAgainOnceItIsBack)
{
    const AssetBundle assets(folder.root());
    const test::LogCapture log;
    DeskSound sound(assets);
    const char* const told = "Sound: no audio output";
    // Played out means the server took every sample.
    const auto playedOut = [&] {
        sound.play("tick_0.wav", 1, 1);
        return test::waitUntil([&] { return sound.isIdle(); }, 10000);
    };
    ASSERT_TRUE(playedOut());

    server.stop();
    EXPECT_TRUE(test::waitUntil([&] { return log.countStartingWith(told) == 1; }));
    for (int i = 0; i < 3; ++i) {
        sound.play("tick_0.wav", 1, 1);
        EXPECT_FALSE(sound.isOutputOpen());
    }
    test::spinEvents(100);
    // Only the last sound waits; the ones before it are dropped, not heard late.
    int waiting = 0;
    for (int voice = 0; voice < SoundMixer::sampleVoices; ++voice)
        waiting += sound.mixer().isVoicePlaying(voice) ? 1 : 0;
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(log.countStartingWith(told), 1u);

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(playedOut());
}

}
}
