#include "pet/app/entry_points.h"

#include "pet/app/crash_log.h"
#include "pet/app/desk_app.h"
#include "pet/app/panel_app.h"
#include "pet/app/share_app.h"
#include "pet/custom/custom_store.h"
#include "pet/host_link/native_bridge.h"
#include "pet/mind/keepsake.h"
#include "pet/mind/pet_names.h"
#include "pet/mind/temper_file.h"
#include "pet/mind/temper_store.h"
#include "pet/settings/eye_config_controller.h"
#include "toolkit/clock.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/prefs_store.h"

#include <QDebug>

namespace pemmo {

namespace {

enum class CrashReports : std::uint8_t { no, yes };

// What every engine brings up before its root view: the crash log (not in panels),
// the shared preferences store, the bridge to the host and the pets' names.
void startServices(Engine& engine, CrashReports crashReports)
{
    if (crashReports == CrashReports::yes)
        CrashLog::install();
    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(PrefsStore::defaultPath());
    // Without its folder (said once as the pet started, with its cause) the engine keeps
    // its preferences in memory for the run, as the host keeps its settings.
    if (!store && store.failure().code == PrefsStore::folderFailure)
        store = PrefsStore::open(QString::fromLatin1(PrefsStore::memoryPath));
    if (store)
        EnginePrefs::install(std::move(store).value());
    else
        qWarning("App: no preferences store: %s", store.failure().message.c_str());
    NativeBridge::install(engine.messenger());
    PetNames::instance().load(EnginePrefs::store());
    TemperStore::setKeepsakeRule(keepsake::keepsakesEarned);
    CustomStore::serveTemperPetId();
}

// The desk engine alone owns the temper records in the preferences store; the
// other engines reach them through the host.
std::unique_ptr<TemperFile>& temperFile()
{
    static std::unique_ptr<TemperFile> file;
    return file;
}

std::unique_ptr<QWidget> deskMain(Engine& engine)
{
    startServices(engine, CrashReports::yes);
    if (PrefsStore* prefs = EnginePrefs::store()) {
        temperFile() = std::make_unique<TemperFile>(*prefs, SystemClock::instance());
        TemperStore::setFile(temperFile().get());
    }
    auto app = std::make_unique<DeskApp>(SystemClock::instance(), engine.messenger());
    app->start();
    return app;
}

std::unique_ptr<QWidget> panelMain(Engine& engine)
{
    startServices(engine, CrashReports::no);
    PanelArguments opened = panelArguments(engine.arguments());
    return std::make_unique<PanelApp>(std::move(opened.screen), opened.days, SystemClock::instance());
}

std::unique_ptr<QWidget> gifMain(Engine& engine)
{
    startServices(engine, CrashReports::yes);
    return std::make_unique<ShareApp>(SystemClock::instance());
}

}

PanelArguments panelArguments(const std::vector<std::string>& arguments)
{
    PanelArguments opened { .screen = arguments.empty() ? "room" : arguments.front() };
    if (arguments.size() >= 2) {
        bool ok = false;
        const int parsed = QString::fromStdString(arguments[1]).trimmed().toInt(&ok);
        opened.days = ok ? parsed : 0;
    }
    return opened;
}

EntryPoints appEntryPoints()
{
    EntryPoints entryPoints;
    entryPoints.set(EntryPoint::main, deskMain).set(EntryPoint::panelMain, panelMain).set(EntryPoint::gifMain, gifMain);
    return entryPoints;
}

}
