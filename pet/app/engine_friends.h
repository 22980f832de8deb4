#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pemmo {

class Clock;
class EngineCloud;
class Hunt;
class Social;
class SocialServices;

// The friends of a panel or share engine: the social client and its games on the
// engine's cloud, with what the desk stored (pending friends, the circle), and none of
// the desk's duties: no push stream, no inbox, no timers. Absent without a cloud.
class EngineFriends {
public:
    // `petStyle` gives the style id of the user's pet now, for what friends see.
    EngineFriends(EngineCloud& cloud, const Clock& clock, std::function<std::string()> petStyle);
    ~EngineFriends();
    EngineFriends(const EngineFriends&) = delete;
    EngineFriends& operator=(const EngineFriends&) = delete;

    // Null without a cloud.
    [[nodiscard]] Social* social() const;
    [[nodiscard]] Hunt* hunt() const;

private:
    std::unique_ptr<SocialServices> m_services;
};

}
