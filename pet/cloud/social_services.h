#pragma once

#include <QUrl>
#include <functional>
#include <memory>
#include <string>

namespace pemmo {

class Clock;
class Cloud;
class Hunt;
class League;
class Potatoes;
class PrefsStore;
class Social;

// The friends and their games as one piece: the social service with the league, the
// hot potatoes and the treasure hunt wired to it (notes and games reported to the
// league, incoming potatoes to the potato game).
class SocialServices {
public:
    SocialServices(Cloud& cloud, PrefsStore& prefs, const Clock& clock, QUrl backend,
        std::function<std::string()> petStyle);
    ~SocialServices();
    SocialServices(const SocialServices&) = delete;
    SocialServices& operator=(const SocialServices&) = delete;

    // Loads what is stored and follows the cloud's sign-in.
    void start();

    Social& social() { return *m_social; }
    League& league() { return *m_league; }
    Potatoes& potatoes() { return *m_potatoes; }
    Hunt& hunt() { return *m_hunt; }

private:
    std::unique_ptr<Social> m_social;
    std::unique_ptr<League> m_league;
    std::unique_ptr<Potatoes> m_potatoes;
    std::unique_ptr<Hunt> m_hunt;
};

}
