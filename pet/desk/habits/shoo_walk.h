#pragma once

#include "pet/desk/habits/shoo.h"
#include "pet/host_link/host_messages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {

class BehaviourDesk;
class DeskChannel;

// The desk's side of the doomscroll guard: it counts the feed time the host's tab reports
// add up, nudges the user once, and at the close time walks to the browser's tab strip,
// says it has had enough, hops and asks the host to close the tab, after reading the
// front tab again: only the same browser still showing the same feed site is closed.
class ShooWalk {
public:
    ShooWalk(BehaviourDesk& desk, DeskChannel& host);
    ~ShooWalk();
    ShooWalk(const ShooWalk&) = delete;
    ShooWalk& operator=(const ShooWalk&) = delete;

    // One "tab" report; whether its page counts as a feed.
    bool tab(const TabReport& report);
    // Nothing keeps the pet from shooing: no call, no Do Not Disturb, not paused, held,
    // flung or away on an errand.
    [[nodiscard]] bool mayShoo() const;

    [[nodiscard]] const ScrollClock& clock() const { return m_clock; }
    [[nodiscard]] const std::vector<std::string>& feedSites() const { return m_feedSites; }

private:
    void shoo(const std::string& browser, const DeskRect& window, const std::string& site);
    void closeTab(const std::string& browser, const std::string& site);
    void closed(bool isClosed);

    BehaviourDesk& m_desk;
    DeskChannel& m_host;
    ScrollClock m_clock;
    std::optional<std::int64_t> m_tabSeenMs;
    std::vector<std::string> m_feedSites;
    // Cleared when this goes, so late host answers find nothing to act on.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}
