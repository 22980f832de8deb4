#pragma once

#include <memory>

namespace pemmo {

class PrefsStore;

// The engine's preferences store: opened by the entry point and installed here
// once, read by the settings store and the bridge's habits.
class EnginePrefs {
public:
    static void install(std::unique_ptr<PrefsStore> store);
    // Nothing until a store is installed.
    static PrefsStore* store();
    // Closes the installed store; for tests.
    static void reset();
};

}
