#include "pet/entry_points.h"

#include "pet/crash_log.h"
#include "pet/engine_prefs.h"
#include "pet/keepsake.h"
#include "pet/native_bridge.h"
#include "pet/pet_names.h"
#include "pet/temper_file.h"
#include "pet/temper_store.h"
#include "toolkit/clock.h"
#include "toolkit/prefs_store.h"

#include <QDebug>

namespace pemmo {

namespace {

// What every engine brings up before its root view: the crash log, the shared
// preferences store and the bridge to the host.
void startServices(Engine& engine)
{
    CrashLog::install();
    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(PrefsStore::defaultPath());
    if (store)
        EnginePrefs::install(std::move(store).value());
    else
        qWarning("App: no preferences store: %s", store.failure().message.c_str());
    NativeBridge::install(engine.messenger());
    PetNames::instance().load(EnginePrefs::store());
    TemperStore::setKeepsakeRule(keepsake::keepsakesEarned);
}

// Stands in for a root view that is not built yet: transparent, drawing nothing.
std::unique_ptr<QWidget> emptyView()
{
    auto view = std::make_unique<QWidget>();
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->setAttribute(Qt::WA_NoSystemBackground);
    return view;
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
    startServices(engine);
    if (PrefsStore* prefs = EnginePrefs::store()) {
        temperFile() = std::make_unique<TemperFile>(*prefs, SystemClock::instance());
        TemperStore::setFile(temperFile().get());
    }
    return emptyView();
}

std::unique_ptr<QWidget> panelMain(Engine& engine)
{
    startServices(engine);
    const std::vector<std::string>& arguments = engine.arguments();
    const std::string screen = arguments.empty() ? "room" : arguments.front();
    auto view = std::make_unique<QWidget>();
    view->setWindowTitle(screen == "hunt" ? QStringLiteral("Treasure Hunt") : QStringLiteral("Room"));
    view->resize(420, 820);
    return view;
}

std::unique_ptr<QWidget> gifMain(Engine& engine)
{
    startServices(engine);
    return std::make_unique<QWidget>();
}

}

EntryPoints appEntryPoints()
{
    EntryPoints entryPoints;
    entryPoints.set(EntryPoint::main, deskMain).set(EntryPoint::panelMain, panelMain).set(EntryPoint::gifMain, gifMain);
    return entryPoints;
}

}
