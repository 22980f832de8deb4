#pragma once

#include "host/senses/audio_activity.h"

#include <memory>
#include <mutex>

namespace pemmo {

class Clock;

// The sound server's streams, asked through the module that speaks to it, which is loaded
// at the first question rather than with the program. Without the module every answer
// is empty, and the log says so once.
class ModuleAudioActivity final : public AudioActivity {
public:
    explicit ModuleAudioActivity(const Clock& clock);
    ~ModuleAudioActivity() override;
    ModuleAudioActivity(const ModuleAudioActivity&) = delete;
    ModuleAudioActivity& operator=(const ModuleAudioActivity&) = delete;

    std::vector<AudioStream> streams() override;

    static constexpr const char* makeEntry = "pemmoMakeAudioActivity";

private:
    const Clock& m_clock;
    std::once_flag m_loading;
    std::unique_ptr<AudioActivity> m_made;
};

using AudioActivityMaker = AudioActivity* (*)(const Clock& clock);

}
