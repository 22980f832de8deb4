#pragma once

#include "pet/cloud/hunt.h"
#include "pet/cloud/league.h"
#include "pet/cloud/potatoes.h"
#include "pet/cloud/social.h"
#include "pet/cloud/social_services.h"
#include "tests/pet/cloud/cloud_device.h"

namespace pemmo::test {

// One computer with the program and its friends: a cloud device with the social service
// started on it, its backend at `backend` (the server itself unless given), and what
// reached its hooks.
class SocialDevice : public CloudDevice {
public:
    struct Shown {
        std::string kind;
        std::string name;
        std::string pet;
        std::string find;
    };

    SocialDevice(const PemmoServer& server, std::string email, std::optional<QUrl> store = std::nullopt,
        std::optional<QUrl> backend = std::nullopt, DeviceHome home = DeviceHome::own)
        : CloudDevice(server, std::move(email), SystemClock::instance(), cloudhttp::defaultLimits(), store, home)
        , m_services(cloud(), prefs(), SystemClock::instance(), backend.value_or(server.publicUrl()), [this] { return styleId(); })
        , m_social(m_services.social())
    {
        m_social.hooks().note = [this](const std::string& kind, const std::string& name, const std::string& pet,
                                    const std::string& find) { shown.push_back({ kind, name, pet, find }); };
        m_social.hooks().rpsResult = [this](const std::string& name, const std::string& mine, const std::string& theirs,
                                         int result, const std::string& tally) {
            games.push_back({ name, mine, theirs, result, tally });
        };
        m_services.start();
    }

    struct Game {
        std::string name;
        std::string mine;
        std::string theirs;
        int result = 0;
        std::string tally;
    };
    std::vector<Game> games;

    Social& social() { return m_social; }
    SocialServices& services() { return m_services; }
    std::vector<Shown> shown;

    // Runs an operation with a text result; the text, or "timed out".
    std::optional<std::string> run(const std::function<void(Social::TextDone)>& operation, int timeoutMs = 10'000)
    {
        return wait([&](Cloud::TextDone done) { operation(done); }, timeoutMs);
    }
    std::string myCode()
    {
        std::optional<Result<std::string>> code;
        m_social.myCode([&](Result<std::string> result) { code = std::move(result); });
        if (!waitUntil([&] { return code.has_value(); }, 10'000) || !*code)
            return {};
        return **code;
    }
    void check()
    {
        bool done = false;
        m_social.check([&] { done = true; });
        waitUntil([&] { return done; }, 10'000);
    }
    std::optional<Friend> friendNamed(const std::string& uid) const
    {
        for (const Friend& f : m_social.list()) {
            if (f.to == uid)
                return f;
        }
        return std::nullopt;
    }
    std::string uid() { return prefs().getText("cloud.uid").value_or(""); }

    // Signs in and waits for the push stream.
    bool signInAndListen()
    {
        return signIn() == std::nullopt && waitUntil([&] { return m_social.isStreamOpen(); }, 10'000);
    }

private:
    SocialServices m_services;
    Social& m_social;
};

}

namespace pemmo::test {

// Makes two signed-in people friends both ways, as they would: one adds the other's
// code, the other accepts the request.
inline bool befriend(SocialDevice& adder, SocialDevice& owner)
{
    const std::string code = owner.myCode();
    if (code.empty() || adder.run([&](auto done) { adder.social().add(code, done); }) != std::nullopt)
        return false;
    if (!waitUntil([&] { return !owner.social().asking().empty(); }, 10'000))
        return false;
    const Note request = owner.social().asking().front();
    return owner.run([&](auto done) { owner.social().accept(request, done); }) == std::nullopt
        && waitUntil([&] { return adder.social().pending().empty() && adder.friendNamed(owner.uid()); }, 10'000);
}

}
