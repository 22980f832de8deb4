#pragma once

#include "host/sound/audio_output.h"
#include "host/sound/sound_mixer.h"
#include "toolkit/module_library.h"

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pemmo {

class AssetBundle;

// The pet's one sound output: sampled sounds from the assets and spoken utterances,
// mixed and played on the default audio device. Nothing here fails towards the pet:
// a missing file or a missing sound server plays nothing (and says so once in the log).
class DeskSound : public QObject {
    Q_OBJECT
public:
    explicit DeskSound(const AssetBundle& assets, QObject* parent = nullptr);

    // Plays "assets/sounds/<file>" on the next voice; a file that cannot be read plays
    // nothing, takes no voice and is tried again next time.
    void play(const std::string& file, double volume, double rate);
    // Plays mono samples at 22,050 Hz, cutting off the utterance before.
    void playPcm(std::vector<float> samples, double volume);

    // The mix itself, for tests that render it by hand while the output is not playing.
    SoundMixer& mixer() { return m_mixer; }
    // The audio output plays: a sound played less than idleStopMs ago, and a server took it.
    bool isOutputOpen() const { return m_output.made() && m_output.made()->isPlaying(); }
    // Every sound has been played out.
    bool isIdle() const;

    // Output frames per second of the mix.
    static constexpr int outputRate = 44100;
    // The output pauses after this long without a sound, so a quiet pet costs nothing.
    static constexpr int idleStopMs = 2000;

private:
    std::shared_ptr<const SoundClip> clip(const std::string& file);
    void stopWhenIdle();
    void tellFailure(const QString& why);
    void dropUnheardLocked();
    // Plays, made first if this is the first sound.
    void startOutput();

    const AssetBundle& m_assets;
    SoundMixer m_mixer;
    std::map<std::string, std::shared_ptr<const SoundClip>, std::less<>> m_clips;
    // Renders m_mixer on its own thread, so it goes before the mixer does. Made with the
    // first sound: a pet that never sounds loads no sound library.
    ModuleMade<AudioOutput, int, int, AudioOutput::Render, AudioOutput::Listener> m_output;
    QTimer m_idleCheck;
    // So a machine without a sound server logs once, not on every sound.
    bool m_toldFailure = false;
};

}
