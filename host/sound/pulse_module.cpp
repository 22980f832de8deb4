// The module that speaks to the sound server: the pet's sound output and the senses'
// question of who sounds and who records. The server's library brings some fifteen others
// (the sound file codecs among them), which a pet loads only once it sounds or asks.

#include "host/senses/pulse_audio_activity.h"
#include "host/sound/pulse_output.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT pemmo::AudioOutput* pemmoMakeAudioOutput(int rate, int bufferMs, pemmo::AudioOutput::Render render,
    pemmo::AudioOutput::Listener listener)
{
    return new pemmo::PulseOutput(rate, bufferMs, std::move(render), std::move(listener));
}

extern "C" Q_DECL_EXPORT pemmo::AudioActivity* pemmoMakeAudioActivity(const pemmo::Clock& clock)
{
    return new pemmo::PulseAudioActivity(clock);
}
