/*
 * Connects the desk pet to the user's cloud account, friends and visits. makeVisits builds the
 * visits and sets up the minute timer without starting it; setFriends, which can run again with
 * other services, rebuilds both menus, takes over the social hooks and starts that timer. Friends'
 * notes, game results and timer ticks go to the visits, and then the pace is worked out again. The
 * remaining methods pass menu requests on to whichever menu exists, so they depend on what
 * setFriends was last given.
 */
#include "pet/desk/desk_pet_friends.h"

#include "pet/cloud/cloud.h"
#include "pet/cloud/social.h"
#include "pet/cloud/social_services.h"
#include "pet/custom/custom_store.h"
#include "pet/desk/menus/account_menu.h"
#include "pet/desk/menus/friends_menu.h"
#include "pet/face/eyes_model.h"
#include "toolkit/clock.h"
#include "toolkit/prefs_store.h"


namespace pemmo {

namespace {

// The hot potato's clock is looked at once a minute.
constexpr int potatoTickMs = 60'000;

}

void DeskPet::makeVisits(std::optional<std::uint64_t> seed)
{
    // The side comes first because the visits are handed a reference to it.
    m_visitSide = std::make_unique<VisitSide>(*this);
    m_visits = std::make_unique<DeskVisits>(*m_model, m_roam, m_habits, m_random, m_clock, *m_visitSide, seed);
    m_potatoTimer.setInterval(potatoTickMs);
    connect(&m_potatoTimer, &QTimer::timeout, this, &DeskPet::potatoTick);
}

void DeskPet::setFriends(Cloud* cloud, SocialServices* social)
{
    // Without this, passing the same cloud twice would leave two emailChanged connections, and
    // each change would be handled twice.
    if (m_cloud)
        disconnect(m_cloud, nullptr, this, nullptr);
    m_cloud = cloud;
    m_social = social;
    // Both menus were built on references to the previous services, so neither may outlast the
    // switch.
    m_friendsMenu.reset();
    m_accountMenu.reset();
    // The timer runs only while cloud and social are both present: it stops here and restarts on
    // the last line, past the early return.
    m_potatoTimer.stop();
    if (m_cloud) {
        const AccountDesk desk { .remember = [this] { remember(); }, .restored = [this] { reloadHabits(); } };
        m_accountMenu = std::make_unique<AccountMenu>(m_channel, *m_cloud, desk, [this] { return m_clock.nowMs(); });
    }
    if (!m_cloud || !m_social)
        return;
    if (!m_friendsSide)
        m_friendsSide = std::make_unique<FriendsSide>(*this);
    // Reads the preferences at each call, so the handler below gets the code stored at that
    // moment, or none without a store.
    const auto storedCode = [this]() -> std::optional<std::string> {
        return m_prefs ? m_prefs->getText("friends.code") : std::nullopt;
    };
    m_friendsMenu = std::make_unique<FriendsMenu>(m_channel, *m_cloud, *m_social, *m_friendsSide, m_timers,
        [this] { return m_clock.nowMs(); }, storedCode());
    // Another account (or none) must not show the one before's code and name.
    connect(m_cloud, &Cloud::emailChanged, this, [this, storedCode] {
        if (m_friendsMenu)
            m_friendsMenu->accountChanged(storedCode());
    });

    // Each new desk pet takes the hooks over; a pet that went hears nothing more.
    SocialHooks& hooks = m_social->social().hooks();
    // The hooks belong to the social service and can outlive this pet, so they check a weak
    // pointer before touching any member.
    const std::weak_ptr<bool> alive = m_alive;
    hooks.note = [this, alive](const std::string& kind, const std::string& name, const std::string& pet,
                     const std::string& find) {
        if (!alive.lock())
            return;
        m_visits->onNote(SentNote { kind, name, pet, find });
        repace();
    };
    hooks.rpsResult = [this, alive](const std::string& name, const std::string& mine, const std::string& theirs,
                          int result, const std::string& tally) {
        if (!alive.lock())
            return;
        m_visits->rpsShow(name, mine, theirs, result, tally);
        repace();
    };
    m_potatoTimer.start();
}

void DeskPet::potatoTick()
{
    if (!m_social)
        return;
    m_visits->potatoTick(m_social->potatoes());
    repace();
}

bool DeskPet::signedIn() const
{
    return m_cloud && m_cloud->email().has_value();
}

void DeskPet::prepareFriends(std::function<void()> ready)
{
    // With no friends menu there is nothing to prepare, but the callback still runs, at once, so
    // the caller can go on.
    if (m_friendsMenu)
        m_friendsMenu->prepare(std::move(ready));
    else
        ready();
}

std::vector<MenuItem> DeskPet::friendItems()
{
    if (!m_friendsMenu)
        return {};
    // There may be no custom document; the view then gets an empty name.
    const ShapeDoc* shape = CustomStore::instance().doc();
    return friends_menu::items(m_friendsMenu->view(m_habits.finds.tally(), shape ? shape->name : std::string()));
}

std::vector<MenuItem> DeskPet::accountItems()
{
    return m_accountMenu ? m_accountMenu->items() : std::vector<MenuItem> {};
}

void DeskPet::friendPicked(const std::string& id)
{
    if (m_friendsMenu)
        m_friendsMenu->perform(id);
}

void DeskPet::account(const std::string& id)
{
    if (m_accountMenu)
        m_accountMenu->perform(id);
}

}
