#include "pet/app/engine_cloud.h"

#include "pet/cloud/cloud.h"
#include "pet/services/service_settings.h"
#include "toolkit/app_folders.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/secret_vault.h"

namespace pemmo {

EngineCloud::EngineCloud(const Clock& clock)
{
    PrefsStore* prefs = EnginePrefs::store();
    if (!prefs)
        return;
    m_vault = SecretVault::open(appDataFolder());
    m_cloud = std::make_unique<Cloud>(*prefs, *m_vault, clock, CloudEndpoints::configured(ServiceSettings::standard()), CloudHooks {});
    m_cloud->loadSignIn();
    Cloud::setInstance(m_cloud.get());
}

EngineCloud::~EngineCloud()
{
    if (Cloud::instance() == m_cloud.get())
        Cloud::setInstance(nullptr);
}

bool EngineCloud::signedIn() const
{
    return m_cloud && m_cloud->email().has_value();
}

}
