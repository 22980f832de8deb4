/*
 * Builds the account rows of the pet's menu and carries out what is picked from them. Most actions
 * ask the cloud or the host and go on in a callback, which may arrive after the menu is gone, so
 * those that use the menu first check a weak pointer to `m_alive`. Restoring is the longest path:
 * list the backups, offer those of other devices, ask for confirmation, write, then relaunch.
 * Results end in `tell`, which shows an alert.
 */
#include "pet/desk/menus/account_menu.h"

#include "pet/cloud/cloud.h"
#include "pet/desk/menus/menu_reports.h"
#include "pet/desk/menus/menu_rows.h"
#include "pet/host_link/desk_channel.h"
#include "pet/services/cloud/cloud_sentences.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>

namespace pemmo {

using menu_rows::heading;
using menu_rows::item;
using menu_rows::separator;

namespace {

// These have to match both the ids given to the items below and the branches in `perform`; an id
// missing here is not recognised as an account item.
constexpr std::array<std::string_view, 4> accountIds { "signin", "backup", "restore", "signout" };

// Reads a picked id back as an index below `count`. The whole text has to be digits: with a count
// of 3, "2" gives 2, while "3", "-1", "2x" and an empty text give nothing.
std::optional<std::size_t> positionIn(const std::string& text, std::size_t count)
{
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc() || end != text.data() + text.size() || index >= count)
        return std::nullopt;
    return index;
}

std::string backupState(std::optional<std::int64_t> backedUpAtMs, BackUpTry latest, std::int64_t nowMs)
{
    // The time and the outcome are separate inputs: a failed try still shows the time of the last
    // good backup if there is one. A value that is neither outcome falls through to an empty text.
    switch (latest) {
    case BackUpTry::wentThrough:
        return backedUpAtMs ? "Backed up " + menu_reports::ago(*backedUpAtMs, nowMs) : std::string("Not backed up yet");
    case BackUpTry::failed:
        // The last backup that went through is no longer this computer as it is.
        return backedUpAtMs ? "Backup did not go through (last backed up " + menu_reports::ago(*backedUpAtMs, nowMs) + ")"
                            : std::string("Backup did not go through");
    }
    return {};
}

}

namespace account_menu {

bool isAccountId(std::string_view id)
{
    return std::find(accountIds.begin(), accountIds.end(), id) != accountIds.end();
}

std::vector<MenuItem> backupItems(const std::string& email, std::optional<std::int64_t> backedUpAtMs, BackUpTry latest,
    std::int64_t nowMs)
{
    return { heading(email), heading(backupState(backedUpAtMs, latest, nowMs)), separator(), item("Back Up Now", "backup"),
        item("Restore…", "restore"), separator(), item("Sign Out", "signout") };
}

std::vector<MenuItem> refusedItems(const std::string& email)
{
    return { heading(email), heading("Signed out: sign in again"), separator(), item("Sign In Again…", "signin"), separator(),
        item("Sign Out", "signout") };
}

std::string tokenPlace(const std::string& place)
{
    // A file's path, or the keyring by name.
    if (place.starts_with('/'))
        return "Your sign-in is kept in " + cloudtext::shownPath(place) + ", which only you can read.";
    return "Your sign-in is kept in " + place + ".";
}

std::string deviceName(std::string_view platform, std::string_view hostName)
{
    // Longer than any host name: not one to show.
    constexpr std::size_t longestHostName = 64;
    if (platform == "macos")
        return "A Mac";
    // Only "macos" and "linux" are told apart by name; any other platform gets the phone label.
    if (platform != "linux")
        return "An Android phone";
    // Simplifying trims the ends and turns each run of whitespace, line breaks included, into one
    // space, so the name stays on one menu line. A name of blanks alone becomes empty and gets the
    // general label. The limit counts UTF-8 bytes, not characters: 64 still show, 65 do not.
    const std::string shown = QString::fromUtf8(hostName.data(), static_cast<qsizetype>(hostName.size())).simplified().toStdString();
    return shown.empty() || shown.size() > longestHostName ? "A Linux computer" : shown;
}

std::vector<MenuItem> restoreItems(const std::vector<Backup>& others, std::int64_t nowMs)
{
    std::vector<MenuItem> items { heading("Restore From") };
    for (std::size_t i = 0; i < others.size(); ++i) {
        const Backup& backup = others[i];
        std::string label = deviceName(backup.platform, backup.hostName);
        if (backup.updatedAt)
            label += ", backed up " + menu_reports::ago(backup.updatedAt->toMSecsSinceEpoch(), nowMs);
        // The id is the position in `others`, so the pick has to be looked up in the same list in
        // the same order.
        items.push_back(item(std::move(label), std::to_string(i)));
    }
    return items;
}

}

AccountMenu::AccountMenu(DeskChannel& host, Cloud& cloud, AccountDesk desk, std::function<std::int64_t()> nowMs)
    : m_host(host)
    , m_cloud(cloud)
    , m_desk(std::move(desk))
    , m_nowMs(std::move(nowMs))
{
}

AccountMenu::~AccountMenu()
{
    *m_alive = false;
}

std::vector<MenuItem> AccountMenu::items() const
{
    // With no address known the heading is an empty text; the rows are built all the same.
    const std::string email = m_cloud.email().value_or("");
    if (m_cloud.isRefused())
        return account_menu::refusedItems(email);
    return account_menu::backupItems(email, m_cloud.backedUpAtMs(), m_cloud.latestBackUp(), m_nowMs());
}

void AccountMenu::perform(const std::string& id)
{
    if (id == "signin")
        signIn();
    else if (id == "backup")
        backUp();
    else if (id == "restore")
        restore();
    else if (id == "signout")
        signOut();
}

void AccountMenu::signIn()
{
    // `m_alive` is the only strong owner, so this weak pointer expires with the menu. The callback
    // has to test it before touching `this`.
    const std::weak_ptr<bool> alive = m_alive;
    m_cloud.signIn(true, [this, alive](const std::optional<std::string>& error) {
        if (alive.expired())
            return;
        // With neither an error nor an address, nothing is told.
        if (error)
            tell("Could not sign in", *error);
        else if (m_cloud.email())
            tell("Signed in",
                "Pemmo backs this computer\u2019s pets up every few hours. To bring another computer\u2019s pets here, choose Backup \u203a Restore\u2026 in the pet\u2019s menu. "
                    + account_menu::tokenPlace(m_cloud.tokenPlace()));
    });
}

void AccountMenu::signOut()
{
    // Has no callback to wait for, so the alert follows at once.
    m_cloud.signOut();
    tell("Signed out", "The pets stay on this computer, no longer backed up.");
}

void AccountMenu::backUp()
{
    const std::weak_ptr<bool> alive = m_alive;
    m_cloud.backUp(std::nullopt, [this, alive](const std::optional<std::string>& error) {
        if (alive.expired())
            return;
        if (error)
            tell("Backup did not go through", *error);
        else
            tell("Backed up");
    });
}

void AccountMenu::restore()
{
    const std::weak_ptr<bool> alive = m_alive;
    m_cloud.backups([this, alive](Result<std::vector<Backup>> backups) {
        if (alive.expired())
            return;
        if (!backups) {
            tell("Could not read your backups", cloudtext::told("restore", "", backups.failure()));
            return;
        }
        std::vector<Backup> others;
        // This computer's own backup is left out; if it is the only one, the user is told there is
        // nothing to restore.
        std::copy_if(backups->begin(), backups->end(), std::back_inserter(others), [](const Backup& b) { return !b.isThisDevice; });
        if (others.empty()) {
            tell("Nothing to restore", "No other device has backed up to this account yet.");
            return;
        }
        offer(std::move(others));
    });
}

void AccountMenu::offer(std::vector<Backup> others)
{
    const std::weak_ptr<bool> alive = m_alive;
    // Built before `others` is moved into the callback below; afterwards the list would be empty.
    const std::vector<MenuItem> items = account_menu::restoreItems(others, m_nowMs());
    m_host.menu(items, [this, alive, others = std::move(others)](const Result<std::optional<std::string>>& picked) {
        if (!picked || !*picked || alive.expired())
            return;
        // The callback owns the list the menu was built from, so the position still fits however
        // late the pick comes.
        if (const std::optional<std::size_t> index = positionIn(**picked, others.size()))
            confirm(others[*index]);
    });
}

void AccountMenu::confirm(const Backup& backup)
{
    const std::weak_ptr<bool> alive = m_alive;
    AlertRequest ask { .title = "Restore these pets here?",
        .text = "Each pet in that backup replaces the same pet on this computer, with its history, finds and keepsakes. "
                "Your saved looks and custom pets come too. Pemmo starts again afterwards.",
        .buttons = { "Restore", "Cancel" } };
    m_host.alert(std::move(ask), [this, alive, backup](const Result<std::int64_t>& answer) {
        // Answer 0 is "Restore", the first button. Cancel, a failed alert or a menu that is gone
        // leaves everything as it was, so the button order matters.
        if (!answer || *answer != 0 || alive.expired())
            return;
        // Runs before the restore starts, since the program ends after it and the next start needs
        // the position.
        if (m_desk.remember)
            m_desk.remember();
        // Once everything is written the pet takes in what came and the host starts the
        // program again; this one ends only when the new one is running.
        const auto relaunch = [&host = m_host, restored = m_desk.restored, alive](std::function<void()> finished) {
            if (!alive.expired() && restored)
                restored();
            // `finished` is called whether or not the relaunch worked, so the restore is not left
            // waiting.
            host.relaunch([finished](const std::optional<Failure>&) { finished(); });
        };
        // Only a failure is told here; a restore that works ends in the relaunch.
        m_cloud.restore(backup, relaunch, [this, alive](const std::optional<std::string>& error) {
            if (error && !alive.expired())
                tell("Could not restore", *error);
        });
    });
}

void AccountMenu::tell(const std::string& title, const std::string& text)
{
    // The answer is ignored and nothing is captured, so the alert may outlive the menu.
    m_host.alert(menu_rows::outcomeAlert(title, text), [](const Result<std::int64_t>&) { });
}

}
