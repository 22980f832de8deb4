#pragma once

#include <string>
#include <vector>

namespace pemmo {

// One program's audio as the sound server has it now; `name` as audio_programs.h says.
struct AudioStream {
    std::string name;
    bool capturing = false; // records from a microphone, not paused
    bool sounding = false;  // plays, not paused

    bool operator==(const AudioStream&) const = default;
};

// Where the senses read which programs capture and sound; tests pass a fake.
class AudioActivity {
public:
    virtual ~AudioActivity() = default;

    // The streams in the server's order; empty when the server cannot be asked.
    virtual std::vector<AudioStream> streams() = 0;
};

}
