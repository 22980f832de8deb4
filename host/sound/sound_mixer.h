#pragma once

#include "host/sound/sound_clip.h"

#include <array>
#include <memory>
#include <span>

namespace pemmo {

// Mixes the pet's sounds into one mono stream: three sample voices taken in turn,
// each resampled by linear interpolation so that the rate changes speed and pitch
// together, and one voice for spoken utterances. Rendering allocates nothing.
class SoundMixer {
public:
    static constexpr int sampleVoices = 3;
    // Utterances arrive as mono samples at this rate.
    static constexpr int utteranceRate = 22050;
    // The speeds a voice can play at.
    static constexpr float minRate = .25f;
    static constexpr float maxRate = 4;

    explicit SoundMixer(int outputRate);

    int outputRate() const { return m_outputRate; }

    // Plays the clip on the next voice in turn, cutting off what that voice still
    // played; answers the voice. Volume is clamped to [0, 1], rate to [minRate, maxRate].
    int play(std::shared_ptr<const SoundClip> clip, float volume, float rate);
    // Plays an utterance in place of the one playing. Non-finite samples play as silence.
    void playUtterance(std::vector<float> samples, float volume);

    // Writes the next frames of the mix, each in [-1, 1].
    void render(std::span<float> out);

    // The voice the next play() takes.
    int nextVoice() const { return m_next; }
    bool isVoicePlaying(int voice) const;
    bool isUtterancePlaying() const { return m_utterance.isPlaying(); }
    bool isIdle() const;
    // Ends every voice at once.
    void silence();

private:
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        // Position in the clip's samples, and how far it moves per output frame.
        double position = 0;
        double step = 0;
        float volume = 0;

        bool isPlaying() const { return clip && position < static_cast<double>(clip->samples.size()); }
        void start(std::shared_ptr<const SoundClip> sound, float gain, double stepPerFrame);
        // The interpolated sample at the position, then one step on.
        float next();
    };

    int m_outputRate;
    std::array<Voice, sampleVoices> m_voices;
    Voice m_utterance;
    int m_next = 0;
};

}
