#pragma once

#include "pet/cloud/circle.h"
#include "pet/cloud/league.h"
#include "pet/cloud/potatoes.h"
#include "pet/cloud/social_records.h"
#include "pet/host_link/host_messages.h"
#include "pet/mind/finds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class Cloud;
class DeskChannel;
class OneShotTimers;
class SocialServices;

// Everything the "Friends" submenu shows, as it stands when the menu opens.
struct FriendsView {
    std::optional<std::string> code;
    std::optional<std::string> ownName;
    std::vector<Friend> friends;
    std::vector<Note> asking;
    std::vector<Note> challenges;
    std::vector<Received> recent;
    Circle circle;
    PotatoState potato;
    std::optional<LeagueTable> league;
    // What the pet has found, which it may give away.
    std::vector<FindTally> finds;
    std::string customShapeName;
    std::int64_t nowMs = 0;
};

namespace friends_menu {

// The submenu: the week's league, the user's code and name, adding friends, requests,
// the potato in hand, challenges, the notes received, visit levels, groups and friends.
// Requests are answered by the sender's uid ("friendYes:" + uid), so a request that
// went meanwhile cannot make the pick answer another.
[[nodiscard]] std::vector<MenuItem> items(const FriendsView& view);
// What can be sent to a friend or a group: notes, a game and teases, with ids `prefix`
// + ":" + what.
[[nodiscard]] std::vector<MenuItem> sendItems(const std::string& prefix);
// The potato's minutes left as the menu shows them: 1 to 60.
[[nodiscard]] std::int64_t potatoMinutes(std::int64_t untilMs, std::int64_t nowMs);

}

// What the friends submenu does to the desk; the desk pet answers it.
class FriendsDesk {
public:
    virtual ~FriendsDesk() = default;
    // A game of rock-paper-scissors ended.
    virtual void rpsShow(const std::string& name, const std::string& mine, const std::string& theirs, int result,
        const std::string& tally) = 0;
    // The potato went on to the friend so named.
    virtual void passedPotato(const std::string& shownName) = 0;
};

// The friends submenu's side of the desk: what the menu needs before it is built (the
// user's name friends see, the week's standings) and what each pick does, through the
// friends' services and the host's alerts.
class FriendsMenu {
public:
    // What the menu waits for (the user's code, the week's standings) holds it back this
    // long at most.
    static constexpr std::int64_t leagueWaitMs = 1200;

    FriendsMenu(DeskChannel& host, Cloud& cloud, SocialServices& social, FriendsDesk& desk, OneShotTimers& timers,
        std::function<std::int64_t()> nowMs, std::optional<std::string> code);
    ~FriendsMenu();
    FriendsMenu(const FriendsMenu&) = delete;
    FriendsMenu& operator=(const FriendsMenu&) = delete;

    // The menu opens while signed in: the name is asked afresh for the next opening, the
    // user's code while it is not known, and with two friends or more the standings are
    // loaded; `ready` runs once the code and the standings came, or after 1200 ms.
    void prepare(std::function<void()> ready);
    [[nodiscard]] FriendsView view(std::vector<FindTally> finds, std::string customShapeName) const;
    // Carries out a picked id that starts with "friend"; the friends and requests are
    // looked up now, not as the menu showed them.
    void perform(const std::string& id);

    // The user signed in, out or as someone else: the code is the one stored now, the
    // name unknown until asked again.
    void accountChanged(std::optional<std::string> code);

    [[nodiscard]] const std::optional<std::string>& code() const { return m_code; }
    [[nodiscard]] const std::optional<std::string>& ownName() const { return m_ownName; }

private:
    void showCode();
    void rename();
    void addFriend();
    void answerRequest(const std::string& uid, bool accept);
    void answerChallenge(const std::string& uid, const std::string& move);
    void send(const std::vector<std::string>& parts, bool toGroup);
    void passPotato(const std::string& uid);
    void setLevel(const std::string& who, const std::string& level);
    void give(const std::string& uid, const std::string& find);
    void tell(const std::string& title, const std::string& text = {});
    [[nodiscard]] const Friend* friendWith(const std::string& uid) const;

    DeskChannel& m_host;
    Cloud& m_cloud;
    SocialServices& m_social;
    FriendsDesk& m_desk;
    OneShotTimers& m_timers;
    std::function<std::int64_t()> m_nowMs;
    std::optional<std::string> m_code;
    std::optional<std::string> m_ownName;
    // Moves at each opening and each rename: a name asked for before either is not kept.
    std::int64_t m_menuCount = 0;
    // Cleared when the menu goes, so late answers find nothing to act on.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}
