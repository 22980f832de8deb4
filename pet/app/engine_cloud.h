#pragma once

#include <functional>
#include <memory>

namespace pemmo {

class BinaryMessenger;
class Clock;
class Cloud;
class SecretVault;

// The cloud account of a panel or share engine: the sign-in read from the preferences,
// with no schedule and no sync, and the identity token the desk's cloud lends it. It is
// the engine's cloud while it lives.
class EngineCloud {
public:
    // On the computer's vault of the data folder (SecretVault::open), or on `vault`.
    explicit EngineCloud(const Clock& clock);
    EngineCloud(const Clock& clock, std::unique_ptr<SecretVault> vault);
    ~EngineCloud();
    EngineCloud(const EngineCloud&) = delete;
    EngineCloud& operator=(const EngineCloud&) = delete;

    // Null without a preferences store.
    [[nodiscard]] Cloud* cloud() const { return m_cloud.get(); }
    [[nodiscard]] bool signedIn() const;

    // The host's side: answers what an engine asks on "pet/cloud" over `engine` from the
    // desk's cloud (looked up at each ask, as it may start after the engine).
    static void lendTo(BinaryMessenger& engine, std::function<Cloud*()> desk);
    // The same from the desk's cloud of this process (Cloud::instance()).
    static void lendTo(BinaryMessenger& engine);

private:
    std::unique_ptr<SecretVault> m_vault;
    std::unique_ptr<Cloud> m_cloud;
};

}
