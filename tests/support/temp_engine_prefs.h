#pragma once

#include "pet/host_link/config_store.h"
#include "pet/host_link/widget_bridge.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/prefs_store.h"

#include <QTemporaryDir>

namespace pemmo::test {

// A fresh preferences store in a temporary folder, installed as the engine's store
// for the life of the guard, with the settings store starting over on top of it.
class TempEnginePrefs {
public:
    TempEnginePrefs()
    {
        if (m_dir.isValid()) {
            Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(m_dir.filePath("prefs.sqlite"));
            if (store)
                EnginePrefs::install(std::move(store).value());
        }
        ConfigStore::reset();
        WidgetBridge::reset();
    }
    ~TempEnginePrefs()
    {
        ConfigStore::reset();
        WidgetBridge::reset();
        EnginePrefs::reset();
    }
    TempEnginePrefs(const TempEnginePrefs&) = delete;
    TempEnginePrefs& operator=(const TempEnginePrefs&) = delete;

    bool isReady() const { return EnginePrefs::store() != nullptr; }
    PrefsStore& store() const { return *EnginePrefs::store(); }
    const QTemporaryDir& dir() const { return m_dir; }

private:
    QTemporaryDir m_dir;
};

}
