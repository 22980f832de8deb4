/*
 * Builds the social services on an engine's cloud; without a store or cloud the accessors return
 * null.
 */
#include "pet/app/engine_friends.h"

#include "pet/app/engine_cloud.h"
#include "pet/cloud/cloud.h"
#include "pet/cloud/social.h"
#include "pet/cloud/social_services.h"
#include "toolkit/engine_prefs.h"

namespace pemmo {

EngineFriends::EngineFriends(EngineCloud& cloud, const Clock& clock, std::function<std::string()> petStyle)
{
    PrefsStore* prefs = EnginePrefs::store();
    if (!prefs || !cloud.cloud())
        return;
    m_services = std::make_unique<SocialServices>(*cloud.cloud(), *prefs, clock, cloud.cloud()->endpoints().backend,
        std::move(petStyle));
    // Unlike the desk, which calls start() on its services, this reads only what is stored.
    m_services->social().loadStored();
}

// Defined here because unique_ptr needs the complete SocialServices to delete it.
EngineFriends::~EngineFriends() = default;

Social* EngineFriends::social() const
{
    return m_services ? &m_services->social() : nullptr;
}

Hunt* EngineFriends::hunt() const
{
    return m_services ? &m_services->hunt() : nullptr;
}

}
