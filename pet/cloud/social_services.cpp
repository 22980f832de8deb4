/*
 * Builds the social service and the games around it, then connects them through the social hooks,
 * so that sent notes and played rounds reach the league and potatoes reach their game.
 */
#include "pet/cloud/social_services.h"

#include "pet/cloud/cloud.h"
#include "pet/cloud/hunt.h"
#include "pet/cloud/league.h"
#include "pet/cloud/potatoes.h"
#include "pet/cloud/social.h"

namespace pemmo {

// Social is built first because Potatoes and Hunt take a reference to it.
SocialServices::SocialServices(Cloud& cloud, PrefsStore& prefs, const Clock& clock, QUrl backend,
    std::function<std::string()> petStyle)
    : m_social(std::make_unique<Social>(cloud, prefs, clock, backend))
    , m_league(std::make_unique<League>(cloud, backend))
    , m_potatoes(std::make_unique<Potatoes>(*m_social, prefs, clock, [&cloud] { return cloud.uid(); }))
    , m_hunt(std::make_unique<Hunt>(cloud, *m_social, prefs, clock, backend))
{
    SocialHooks& hooks = m_social->hooks();
    hooks.petStyle = std::move(petStyle);
    hooks.noteSent = [this](const std::string& kind) { m_league->noteSent(kind); };
    hooks.rpsPlayed = [this](int result) { m_league->rps(result); };
    hooks.potato = [this](const Note& note) { m_potatoes->take(note); };
}

SocialServices::~SocialServices() = default;

void SocialServices::start()
{
    // Stored potatoes are loaded before init, ahead of any incoming one.
    m_potatoes->load();
    m_social->init();
}

}
