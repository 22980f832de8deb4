#pragma once

#include <memory>

namespace pemmo {

class Clock;
class Cloud;
class SecretVault;

// The cloud account of a panel or share engine: the sign-in read from the preferences,
// with no schedule and no sync. It is the engine's cloud while it lives.
class EngineCloud {
public:
    explicit EngineCloud(const Clock& clock);
    ~EngineCloud();
    EngineCloud(const EngineCloud&) = delete;
    EngineCloud& operator=(const EngineCloud&) = delete;

    // Null without a preferences store.
    [[nodiscard]] Cloud* cloud() const { return m_cloud.get(); }
    [[nodiscard]] bool signedIn() const;

private:
    std::unique_ptr<SecretVault> m_vault;
    std::unique_ptr<Cloud> m_cloud;
};

}
