/*
 * Gives an engine its own Cloud and lets the desk's side answer engines that ask for a token. The
 * engine's Cloud gets its run token through NativeBridge::idToken; lendTo() answers an ask with
 * the result of the desk cloud's lendToken(), as a map or as an error code and message.
 */
#include "pet/app/engine_cloud.h"

#include "pet/cloud/cloud.h"
#include "pet/host_link/native_bridge.h"
#include "pet/services/service_settings.h"
#include "toolkit/app_folders.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/method_channel.h"
#include "toolkit/secret_vault.h"

namespace pemmo {

// Without a preferences store the vault is never opened, and the null passed on makes the other
// constructor leave m_cloud null.
EngineCloud::EngineCloud(const Clock& clock)
    : EngineCloud(clock, EnginePrefs::store() ? SecretVault::open(appDataFolder()) : nullptr)
{
}

EngineCloud::EngineCloud(const Clock& clock, std::unique_ptr<SecretVault> vault)
    : m_vault(std::move(vault))
{
    PrefsStore* prefs = EnginePrefs::store();
    if (!prefs || !m_vault)
        return;
    CloudHooks hooks;
    hooks.runToken = [](std::function<void(Result<LentToken>)> done) { NativeBridge::idToken(std::move(done)); };
    m_cloud = std::make_unique<Cloud>(*prefs, *m_vault, clock, CloudEndpoints::configured(ServiceSettings::standard()),
        std::move(hooks));
    m_cloud->loadSignIn();
    // Comes last, so code that looks up the instance finds it with loadSignIn() already called.
    Cloud::setInstance(m_cloud.get());
}

EngineCloud::~EngineCloud()
{
    // Another Cloud may have become the instance since; that one stays.
    if (Cloud::instance() == m_cloud.get())
        Cloud::setInstance(nullptr);
}

bool EngineCloud::signedIn() const
{
    return m_cloud && m_cloud->email().has_value();
}

void EngineCloud::lendTo(BinaryMessenger& engine, std::function<Cloud*()> desk)
{
    MethodChannel(hostChannel::cloud, engine)
        .setMethodCallHandler([desk = std::move(desk)](const MethodCall& call, const MethodResponder& responder) {
            if (call.method != cloudCall::idToken) {
                responder.notImplemented();
                return;
            }
            Cloud* cloud = desk();
            if (!cloud) {
                responder.error("noCloud", "the desk\u2019s cloud has not started");
                return;
            }
            // The callback holds its own copy of the responder, as the answer may come after this
            // handler returns.
            cloud->lendToken([responder](Result<LentToken> lent) {
                if (lent)
                    responder.success(lent->toMap());
                else
                    responder.error(lent.failure().code, lent.failure().message);
            });
        });
}

void EngineCloud::lendTo(BinaryMessenger& engine)
{
    lendTo(engine, &Cloud::instance);
}

}
