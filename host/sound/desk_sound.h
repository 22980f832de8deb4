#pragma once

#include "host/sound/sound_mixer.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAudioSink;

namespace pemmo {

class AssetBundle;

// The pet's one sound output: sampled sounds from the assets and spoken utterances,
// mixed and played on the default audio device. Nothing here fails towards the pet:
// a missing file or a missing device plays nothing (and says so once in the log).
class DeskSound : public QObject {
    Q_OBJECT
public:
    explicit DeskSound(const AssetBundle& assets, QObject* parent = nullptr);
    ~DeskSound() override;

    // Plays "assets/sounds/<file>" on the next voice; a file that cannot be read plays
    // nothing, takes no voice and is tried again next time.
    void play(const std::string& file, double volume, double rate);
    // Plays mono samples at 22,050 Hz, cutting off the utterance before.
    void playPcm(std::vector<float> samples, double volume);

    SoundMixer& mixer() { return m_mixer; }
    // The audio output is open: a sound played less than idleStopMs ago.
    bool isOutputOpen() const { return m_sink != nullptr; }

    // Output frames per second of the mix.
    static constexpr int outputRate = 44100;
    // The output stops after this long without a sound, so a quiet pet costs nothing.
    static constexpr int idleStopMs = 2000;

private:
    // Feeds the mix to the audio output in its sample format.
    class MixStream final : public QIODevice {
    public:
        MixStream(SoundMixer& mixer, QAudioFormat format);

    protected:
        qint64 readData(char* data, qint64 maxSize) override;
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        SoundMixer& m_mixer;
        QAudioFormat m_format;
        std::vector<float> m_scratch;
    };

    std::shared_ptr<const SoundClip> clip(const std::string& file);
    // Opens the output when it is not open; false when there is none.
    bool startOutput();
    void stopWhenIdle();

    const AssetBundle& m_assets;
    SoundMixer m_mixer;
    std::map<std::string, std::shared_ptr<const SoundClip>, std::less<>> m_clips;
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<MixStream> m_stream;
    QTimer m_idleCheck;
    bool m_toldNoDevice = false;
};

}
