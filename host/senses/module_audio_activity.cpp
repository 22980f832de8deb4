/*
 * Loads the sound module at the first question and passes that question and later ones to the
 * object it makes.
 */
#include "host/senses/module_audio_activity.h"

#include "host/sound/audio_output.h"
#include "toolkit/module_library.h"

#include <QString>

namespace pemmo {

ModuleAudioActivity::ModuleAudioActivity(const Clock& clock)
    : m_clock(clock)
{
}

ModuleAudioActivity::~ModuleAudioActivity() = default;

std::vector<AudioStream> ModuleAudioActivity::streams()
{
    // Threads asking at once wait here for one load; a failed load also uses up the flag, so it is
    // not tried again.
    std::call_once(m_loading, [this] {
        const auto make = reinterpret_cast<AudioActivityMaker>(
            moduleLibrary::entry(QString::fromLatin1(AudioOutput::module), makeEntry));
        if (make)
            m_made.reset(make(m_clock));
        else
            qInfo("Senses: without the sound module no program is seen to sound or record");
    });
    return m_made ? m_made->streams() : std::vector<AudioStream> {};
}

}
