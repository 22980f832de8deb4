/*
 * Keeps one process-wide store in a function-level static, created on first use; installing
 * another store destroys the one before.
 */
#include "toolkit/engine_prefs.h"

#include "toolkit/prefs_store.h"

namespace pemmo {

namespace {

std::unique_ptr<PrefsStore>& installedStore()
{
    static std::unique_ptr<PrefsStore> store;
    return store;
}

}

void EnginePrefs::install(std::unique_ptr<PrefsStore> store)
{
    installedStore() = std::move(store);
}

PrefsStore* EnginePrefs::store()
{
    return installedStore().get();
}

void EnginePrefs::reset()
{
    installedStore().reset();
}

}
