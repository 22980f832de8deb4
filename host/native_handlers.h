#pragma once

#include "host/crash_log_file.h"
#include "toolkit/method_channel.h"

namespace pemmo {

class Clock;
class DeskSenses;
class DeskVisibility;
class HostSettings;

// The host's answers on "pet/native": what the computer around the pet is doing,
// and the user's switches the pet asks about. Unknown methods answer not implemented.
class NativeHandlers {
public:
    struct Parts {
        HostSettings& settings;
        DeskSenses& senses;
        const DeskVisibility& visibility;
        const Clock& clock;
    };

    NativeHandlers(BinaryMessenger& engine, Parts parts);
    ~NativeHandlers();
    NativeHandlers(const NativeHandlers&) = delete;
    NativeHandlers& operator=(const NativeHandlers&) = delete;

    // "x.y.z+build", from the build's configuration.
    static std::string appVersion();

private:
    void onCall(const MethodCall& call, const MethodResponder& responder);

    MethodChannel m_channel;
    Parts m_parts;
    // Kept in a file of the data folder, so the entries outlive the run.
    CrashLogFile m_crashLog { CrashLogFile::defaultPath() };
};

}
