#pragma once

#include "pet/desk/motion/moves.h"
#include "pet/host_link/host_messages.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {

class DeskChannel;
struct GeoPlace;

// What the pet's menu does to the desk; the desk pet answers it.
class MenuDesk {
public:
    virtual ~MenuDesk() = default;
    // Stores the pet's position before the program ends.
    virtual void remember() = 0;
    // The pet's lived age in whole days.
    [[nodiscard]] virtual std::int64_t ageDays() const = 0;
    [[nodiscard]] virtual bool leashOn() const = 0;
    virtual void setLeash(bool on) = 0;
    virtual void setLeashAnchor(const std::string& peg) = 0;
    virtual void setLeashLength(double factor) = 0;
    // A move by its key; the pet chooses for an empty key.
    virtual void moveNow(const std::string& key) = 0;
    virtual void leashShow(const std::string& name) = 0;
    virtual void resize(double size) = 0;
    // Re-reads the host's Do Not Disturb.
    virtual void pollQuiet() = 0;
    [[nodiscard]] virtual EyeConfig config() const = 0;
    virtual void updateConfig(const EyeConfig& config) = 0;
    virtual void applyStyle(EyeStyle style) = 0;
    [[nodiscard]] virtual bool doze() const = 0;
    virtual void setDoze(bool on) = 0;
    // Asks the host for the next meeting again.
    virtual void refreshNextMeeting() = 0;
    // The menu is about to be built while signed in: what it shows of the user and the
    // friends is freshened, then `ready` runs.
    virtual void prepareFriends(std::function<void()> ready) = 0;
    // The "Friends" and "Backup" submenus while signed in.
    [[nodiscard]] virtual std::vector<MenuItem> friendItems() = 0;
    [[nodiscard]] virtual std::vector<MenuItem> accountItems() = 0;
    // A pick of the friends submenu (its ids start with "friend").
    virtual void friendPicked(const std::string& id) = 0;
    // A pick of the account: "signin", "backup", "restore" or "signout".
    virtual void account(const std::string& id) = 0;
    // While the menu is open (from the click that opens it until it closes) the pet holds
    // still where it stands and sets off nowhere. Openings may overlap: each `true` is
    // matched by one `false`.
    virtual void holdStill(bool on) = 0;
};

// What the menu shows of the desk when it opens.
struct MenuView {
    std::string petName;
    EyeConfig config;
    // The open custom shape's name, for the custom style's label.
    std::string customShapeName;
    // Whether the user has a shape of their own: only then is it offered as a style.
    bool hasCustomShape = false;
    double size = 75;
    bool leashOn = false;
    // The moves that have no room to start where the pet stands.
    std::vector<Move> movesBlocked;
    std::string leashAnchor;
    double leashLength = .55;
    bool doze = true;
    bool signedIn = false;
    // How the user knows the cloud's sign-in ("Back Up with …"); "" when none is named.
    std::string signInProvider;
    std::vector<MenuItem> treasures;
    std::vector<MenuItem> diary;
    // Signed in only.
    std::vector<MenuItem> friends;
    std::vector<MenuItem> backup;
};

namespace desk_menu {

// A number in a menu id: the shortest text that reads back as the same double, with at
// least one decimal place ("50.0", "112.5", "0.35").
[[nodiscard]] std::string idNumber(double value);
// 06:00 local time on that day while it is earlier, else 06:00 of the next calendar day.
[[nodiscard]] QDateTime nextMorning(const QDateTime& at);

// The 23-row top level of the pet's menu, as the host's flags and the desk say; without
// a tray it also carries the host's doomscrolling and crash-report rows.
[[nodiscard]] std::vector<MenuItem> topLevel(const MenuView& view, const DeskState& flags, bool openAtLogin);

}

// The pet's context menu: asks the host's switches and whether the program starts at
// login, builds every row afresh, shows it through the host and carries out the pick on
// the desk and the host.
class DeskMenu {
public:
    DeskMenu(DeskChannel& host, MenuDesk& desk, std::function<std::int64_t()> nowMs);
    ~DeskMenu();
    DeskMenu(const DeskMenu&) = delete;
    DeskMenu& operator=(const DeskMenu&) = delete;

    // Opens the menu; each opening runs to its end on its own.
    void open(MenuView view);
    // Carries out a picked id with the host's flags as they were when the menu opened.
    void perform(const std::string& id, const DeskState& flags);
    // Asks for a weather place by name and lets the user pick one of the places found.
    void pickPlace();

    [[nodiscard]] bool openAtLogin() const { return m_openAtLogin; }

    // How long a hide lasts, in ms.
    static constexpr std::int64_t quarterHourMs = 900'000;
    static constexpr std::int64_t hourMs = 3'600'000;

private:
    class StillHold;
    using Hold = std::shared_ptr<StillHold>;

    // Signed in, the friends and the backup are made ready before the menu shows.
    void showWithFriends(MenuView view, const DeskState& flags, Hold hold);
    void show(const MenuView& view, const DeskState& flags, Hold hold);
    // A menu of the places found, or an alert that none was, or that the search was out of reach.
    void showPlaces(const std::string& typed, const std::optional<std::vector<GeoPlace>>& found);

    DeskChannel& m_host;
    MenuDesk& m_desk;
    std::function<std::int64_t()> m_nowMs;
    bool m_openAtLogin = false;
    // Cleared when the menu goes, so late answers find nothing to act on.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}
