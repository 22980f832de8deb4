#pragma once

#include "pet/host_link/host_messages.h"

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
struct Backup;
enum class BackUpTry : std::uint8_t;

namespace account_menu {

// The ids the account's items answer with.
[[nodiscard]] bool isAccountId(std::string_view id);
// "Backup" while signed in: the address, when this computer was last backed up (and,
// when the latest backup failed, that it did), and the backup, restore and sign-out items.
[[nodiscard]] std::vector<MenuItem> backupItems(const std::string& email, std::optional<std::int64_t> backedUpAtMs,
    BackUpTry latest, std::int64_t nowMs);
// "Backup" once the service refused the sign-in for good: the address, that it is signed
// out, and the sign-in and sign-out items.
[[nodiscard]] std::vector<MenuItem> refusedItems(const std::string& email);
// Where the sign-in's token went, as a sentence: the keyring, or its file when the keyring
// did not take it.
[[nodiscard]] std::string tokenPlace(const std::string& place);
// How a restore names a device: a Linux computer by its host name ("A Linux computer"
// when its backups do not say one), other platforms "A Mac" or "An Android phone".
[[nodiscard]] std::string deviceName(std::string_view platform, std::string_view hostName);
// The restore menu over the other devices' backups, newest first: a heading, then one
// item each with its position as id.
[[nodiscard]] std::vector<MenuItem> restoreItems(const std::vector<Backup>& others, std::int64_t nowMs);

}

// What the account items need of the desk.
struct AccountDesk {
    // Stores the pet's position, so the next start puts it back in place.
    std::function<void()> remember;
    // The pets' stored records were replaced by a restore.
    std::function<void()> restored;
};

// The account items of the pet's menu: signing in to the cloud, backing up now,
// restoring another device's pets here (then starting the program again), signing out.
// Every outcome is told in a host alert.
class AccountMenu {
public:
    AccountMenu(DeskChannel& host, Cloud& cloud, AccountDesk desk, std::function<std::int64_t()> nowMs);
    ~AccountMenu();
    AccountMenu(const AccountMenu&) = delete;
    AccountMenu& operator=(const AccountMenu&) = delete;

    [[nodiscard]] std::vector<MenuItem> items() const;
    // Carries out "signin", "backup", "restore" or "signout".
    void perform(const std::string& id);

private:
    void signIn();
    void signOut();
    void backUp();
    void restore();
    void offer(std::vector<Backup> others);
    void confirm(const Backup& backup);
    void tell(const std::string& title, const std::string& text = {});

    DeskChannel& m_host;
    Cloud& m_cloud;
    AccountDesk m_desk;
    std::function<std::int64_t()> m_nowMs;
    // Cleared when the menu goes, so late answers find nothing to act on.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}
