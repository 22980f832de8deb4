/*
 * Adds up the sample voices and the utterance voice, frame by frame, into one clamped stream.
 * play() and playUtterance() set a voice's clip, volume and step, and render() moves each playing
 * voice on by its step until the clip runs out. The class takes no lock, so a caller that renders
 * on another thread has to keep the calls apart.
 */
#include "host/sound/sound_mixer.h"

#include "toolkit/numbers.h"

#include <cmath>

namespace pemmo {

namespace {

float finiteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

}

void SoundMixer::Voice::start(std::shared_ptr<const SoundClip> sound, float gain, double stepPerFrame)
{
    clip = std::move(sound);
    position = 0;
    step = stepPerFrame;
    volume = gain;
}

// Needs a playing voice, as the clip is read unchecked. At position 2.25, between samples 0.4 and
// 0.8, it gives 0.5 before the volume. Past the last sample it leans towards silence.
float SoundMixer::Voice::next()
{
    const std::vector<float>& samples = clip->samples;
    const auto index = static_cast<std::size_t>(position);
    const float fraction = static_cast<float>(position - static_cast<double>(index));
    const float here = samples[index];
    const float after = index + 1 < samples.size() ? samples[index + 1] : 0.0f;
    position += step;
    return (here + (after - here) * fraction) * volume;
}

SoundMixer::SoundMixer(int outputRate)
    : m_outputRate(outputRate > 0 ? outputRate : utteranceRate)
{
}

int SoundMixer::play(std::shared_ptr<const SoundClip> clip, float volume, float rate)
{
    const int voice = m_next;
    m_next = (m_next + 1) % sampleVoices;
    // A rate that is not finite becomes 0 and so plays at minRate.
    const double speed = clampTo(finiteOrZero(rate), minRate, maxRate);
    // Clip samples per output frame: a 22050 Hz clip at rate 2 in a 44100 Hz mix steps by 1.
    const double step = clip && clip->sampleRate > 0 ? speed * clip->sampleRate / m_outputRate : 0;
    // A voice with step 0 would never reach its end, so it gets no clip. It still uses up its
    // turn.
    if (step <= 0)
        clip.reset();
    m_voices[static_cast<std::size_t>(voice)].start(std::move(clip), clampTo(finiteOrZero(volume), 0.0f, 1.0f), step);
    return voice;
}

void SoundMixer::playUtterance(std::vector<float> samples, float volume)
{
    for (float& sample : samples)
        sample = finiteOrZero(sample);
    auto clip = std::make_shared<SoundClip>(SoundClip { std::move(samples), utteranceRate });
    m_utterance.start(std::move(clip), clampTo(finiteOrZero(volume), 0.0f, 1.0f),
        static_cast<double>(utteranceRate) / m_outputRate);
}

void SoundMixer::render(std::span<float> out)
{
    for (float& frame : out) {
        float sum = 0;
        for (Voice& voice : m_voices) {
            if (voice.isPlaying())
                sum += voice.next();
        }
        if (m_utterance.isPlaying())
            sum += m_utterance.next();
        // Loud sounds together can pass the range: three at 0.5 make 1.5, written as 1.
        frame = clampTo(sum, -1.0f, 1.0f);
    }
    // A finished clip is let go, so the cache alone decides how long it lives.
    for (Voice& voice : m_voices) {
        if (voice.clip && !voice.isPlaying())
            voice.clip.reset();
    }
    if (m_utterance.clip && !m_utterance.isPlaying())
        m_utterance.clip.reset();
}

bool SoundMixer::isVoicePlaying(int voice) const
{
    return voice >= 0 && voice < sampleVoices && m_voices[static_cast<std::size_t>(voice)].isPlaying();
}

void SoundMixer::silence()
{
    for (Voice& voice : m_voices)
        voice.clip.reset();
    m_utterance.clip.reset();
}

bool SoundMixer::isIdle() const
{
    for (const Voice& voice : m_voices) {
        if (voice.isPlaying())
            return false;
    }
    return !m_utterance.isPlaying();
}

}
