#pragma once

#include "pet/cloud/cloud_pets.h"
#include "pet/host_link/host_messages.h"
#include "pet/services/cloud/cloud_endpoints.h"
#include "pet/services/cloud/cloud_requests.h"
#include "toolkit/exit_hold.h"
#include "toolkit/result.h"
#include "toolkit/value.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {

class Clock;
class FolderLock;
class PrefsStore;
class SecretVault;

// One device's backup in the list the restore offers.
struct Backup {
    std::string device;
    std::string platform;
    std::optional<QDateTime> updatedAt; // local time
    bool isThisDevice = false;
    // The host name of the computer that backed up; "" when its backups do not say (other
    // platforms, and computers before they said it).
    std::string hostName;

    bool operator==(const Backup&) const = default;
};

// What the cloud needs of the rest of the program, passed in so tests can stand in.
struct CloudHooks {
    using WebAuthDone = std::function<void(const Result<std::optional<std::string>>& callbackUrl)>;
    // The host's web sign-in with a loopback redirect: the callback URL, or nothing when
    // the user closed the page.
    std::function<void(const WebAuthRequest& request, WebAuthDone done)> webAuth;
    // The settings map of the loaded settings, for the backup's "config".
    std::function<void(std::function<void(const ValueMap& settings)> done)> settings;
    // The style id of the settings now stored.
    std::function<void(std::function<void(const std::string& styleId)> done)> styleId;
    // Shows that style when it is a visible style other than the custom one; true when it did.
    std::function<bool(const std::string& styleId)> adoptStyle;
    // A pet's stored record was replaced (restore, sync).
    std::function<void(const std::string& petId)> petStored;
    // The user signed in with these services: the settings may keep them for later starts.
    std::function<void(const CloudEndpoints& used)> signedInWith;
    // Set in the program's engines other than the desk's: the identity token the desk's
    // cloud holds for the run. Such an engine never renews the sign-in itself, since the
    // desk may hold a refresh token its vault could not keep, and the one the vault still
    // holds, retired, would be taken for a theft when presented again.
    std::function<void(std::function<void(Result<LentToken> lent)> done)> runToken;
};

// How the latest backup of this run ended; `wentThrough` too before any.
enum class BackUpTry : std::uint8_t { wentThrough, failed };

// The user's cloud account, the backup of this computer's pets and their merge with the
// user's other devices. Results are texts for the user: nothing means success.
class Cloud : public QObject {
    Q_OBJECT
public:
    using TextDone = std::function<void(const std::optional<std::string>& text)>;
    template<typename T>
    using Done = std::function<void(Result<T> result)>;

    static constexpr std::int64_t syncEveryMs = 900'000;
    static constexpr std::int64_t resumeSyncAfterMs = 120'000;
    static constexpr std::int64_t pauseBackUpAfterMs = 600'000;
    static constexpr const char* refreshSecret = "cloud.refresh";
    static constexpr const char* defaultName = "A friend";

    // `configured` are the services a sign-in goes to; a signed-in account keeps using
    // the ones it was signed in with.
    Cloud(PrefsStore& prefs, SecretVault& vault, const Clock& clock, CloudEndpoints configured, CloudHooks hooks,
        HttpLimits limits = cloudhttp::defaultLimits(), QObject* parent = nullptr);
    ~Cloud() override;

    // The desk engine's cloud, or null before one is installed.
    static Cloud* instance();
    static void setInstance(Cloud* cloud);

    // Null when signed out; "" is signed in without an e-mail address.
    const std::optional<std::string>& email() const { return m_email; }
    std::optional<std::int64_t> backedUpAtMs() const { return m_backedUpAtMs; }
    // Once a backup failed, the last one that went through is no longer this computer's state.
    BackUpTry latestBackUp() const { return m_latestBackUp; }
    int synced() const { return m_synced; }

    // Start-up of the desk engine: the account from the preferences, then the schedule:
    // a first sync, a sync and backup every 900 s.
    void init();
    // Only the account, for engines that start no schedule.
    void loadSignIn();
    // Life-cycle turns: a sync when the last is at least 120 s old, a backup when the
    // last is at least 600 s old.
    void resumed();
    void paused();

    void signIn(bool backUpAfter, TextDone done);
    void signOut();
    // A valid identity token, refreshed when needed; fails with "refresh <status> <error>".
    // The desk's cloud refreshes with the refresh token the run holds; another process on
    // the same data folder (a pet ending as the next starts) takes its turn with the one
    // the first left, and an ending one waits a moment for its refresh under way (see
    // ExitHold). An engine with `runToken` asks the desk instead. Once the program ends,
    // it fails with "ending" and nothing goes out.
    void bearer(Done<std::string> done);
    // The same with how much longer the token serves, for the run's other engines.
    void lendToken(Done<LentToken> done);
    // The service refused the stored refresh token for good (revoked, expired, reused):
    // the account is still here, but nothing reaches the cloud until the user signs in again.
    bool isRefused() const { return m_refused.has_value(); }
    std::optional<std::string> uid() const;
    void name(std::function<void(const std::string& name)> done);
    // The refusal text when the name is refused; otherwise stores it tidied.
    std::optional<std::string> setName(const std::string& name);

    // The document store: `path` below the documents root, with a query when needed.
    void store(const QByteArray& method, const std::string& path, const std::optional<jsonread::Json>& body,
        JsonDone done);

    void backUp(std::optional<std::int64_t> ifOlderThanMs, TextDone done);
    void backups(Done<std::vector<Backup>> done);
    // `completion` runs after the copy and gets the step that finishes the restore.
    void restore(const Backup& backup, std::function<void(std::function<void()> finished)> completion, TextDone done);
    void chose(const std::string& petId);

    void sync(std::optional<std::int64_t> ifOlderThanMs, TextDone done);

    std::string deviceId();
    // Where the account's refresh token is kept, as the vault tells it.
    std::string tokenPlace() const;
    const CloudEndpoints& endpoints() const { return m_endpoints; }

signals:
    void emailChanged();
    void backedUpAtChanged();
    void syncedChanged();

private:
    class SyncRun;
    struct SignInFlow;

    // A refresh refused for good, and the token it was refused for.
    struct Refusal {
        std::string token;
        Failure failure;
    };

    void borrowToken();
    void refreshInTurn(QDeadlineTimer turnDeadline);
    void sendRefresh(const std::string& refresh, const std::string& inVault);
    void finishRefresh(const Result<std::string>& token);
    void forgetAccount();
    void keep(const std::string& token, const jsonread::Json& lifetime);
    void exchangeCode(std::shared_ptr<SignInFlow> flow, const std::string& callbackUrl);
    void signInWithToken(std::shared_ptr<SignInFlow> flow, const std::string& idToken);
    void finishSignIn(std::shared_ptr<SignInFlow> flow, const jsonread::Json& reply);
    void commitBackup(const std::string& token, const ValueMap& settings, TextDone done);
    void setLatestBackUp(BackUpTry latest);
    void restoreFrom(const std::string& token, const Backup& backup,
        std::function<void(std::function<void()>)> completion, TextDone done);
    std::int64_t nowMs() const;

    PrefsStore& m_prefs;
    SecretVault& m_vault;
    const Clock& m_clock;
    CloudEndpoints m_configured;
    CloudEndpoints m_endpoints;
    CloudHooks m_hooks;
    HttpLimits m_limits;
    CloudPets m_pets;

    std::optional<std::string> m_email;
    std::optional<std::int64_t> m_backedUpAtMs;
    BackUpTry m_latestBackUp = BackUpTry::wentThrough;
    int m_synced = 0;
    std::optional<std::string> m_token;
    // Those waiting for the refresh under way; empty when none runs.
    std::vector<Done<std::string>> m_waitingForToken;
    // Taken by the refresh under way; made at the first refresh.
    std::unique_ptr<FolderLock> m_refreshTurn;
    // The newest refresh token, when the vault could not keep it and still holds the one
    // it retired.
    struct UnkeptToken {
        std::string inVault;
        std::string token;
    };
    std::optional<UnkeptToken> m_unkept;
    // While the refresh's request is out, an ending engine waits a moment for its answer.
    std::optional<ExitHold> m_refreshOut;
    std::optional<Refusal> m_refused;
    std::int64_t m_expiresMs = std::numeric_limits<std::int64_t>::min();
    std::optional<std::int64_t> m_pulledAtMs;
    bool m_syncing = false;
    bool m_adopting = false;
    QTimer m_schedule;
};

}
