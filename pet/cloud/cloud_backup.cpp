/*
 * Backs up this computer's pets, settings and preferences to the signed-in account's document
 * store, lists the account's device backups and copies one of them back. A backup gets a token,
 * then the settings, then writes a device document and one document per pet beneath it in a single
 * commit. A restore reads the same two levels, checks them, and then writes preferences, settings
 * and pets in that order. Both directions share the document paths, the field names and the list
 * of synced preferences, so a change to what is written must be matched where it is read.
 */
#include "pet/cloud/cloud.h"

#include "pet/host_link/config_store.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "pet/mind/pet_memory.h"
#include "pet/services/cloud/reply_bounds.h"
#include "pet/settings/eye_config.h"
#include "toolkit/clock.h"
#include "toolkit/json_value.h"
#include "toolkit/prefs_store.h"

#include <QDebug>
#include <QPointer>
#include <QStringList>
#include <QSysInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <array>

namespace pemmo {

using jsonread::Json;

namespace {

constexpr const char* backupFailed = "Backup did not go through. ";
constexpr const char* restoreFailed = "Could not restore. ";
// What this computer's backups say they are.
constexpr const char* platformName = "linux";

// Used in both directions, by syncedPrefsOf for the backup and by restoreFrom for the restore, so
// a key added here travels both ways. A key in a backup that is not in this list is ignored.
constexpr std::array<const char*, 6> syncedPrefs { "eye_presets", "eye_style_tuning", "recent_colors", "custom_docs",
    "custom_doc_open", "pet_names" };
// Settings of this computer that a restore leaves as they are.
constexpr std::array<std::string_view, 4> localSettings { "backgroundImage", "paused", "floatingEnabled", "focusUntilMs" };

// A slash separates path segments in a document's name, so an id holding one would address a
// deeper document: "a/b" becomes "a_b".
std::string petDocumentId(std::string id)
{
    std::replace(id.begin(), id.end(), '/', '_');
    return id;
}

// Keeps the type of each preference in its JSON form (string, integer, array of strings), because
// restoreFrom picks the type to store from it. An unset key is left out rather than written empty,
// so restoring leaves the value on the receiving computer alone.
Json syncedPrefsOf(const PrefsStore& prefs)
{
    Json out = Json::object();
    for (const char* key : syncedPrefs) {
        const auto value = prefs.get(key);
        if (!value)
            continue;
        if (const auto* text = std::get_if<std::string>(&*value))
            out[key] = *text;
        else if (const auto* number = std::get_if<std::int64_t>(&*value))
            out[key] = *number;
        else if (const auto* list = std::get_if<std::vector<std::string>>(&*value))
            out[key] = *list;
    }
    return out;
}

// A field holding JSON text, read as a map: {} when missing, nothing when it is no map.
std::optional<Json> mapField(const Json& document, const std::string& name)
{
    const auto text = cloudfields::field(document, name);
    if (!text)
        return Json::object();
    // Text that does not parse and JSON of another kind, such as "[]", both give nothing, which
    // makes the restore fail; a missing field above just contributes no entries.
    auto parsed = jsonread::parse(*text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return std::move(*parsed);
}

// Scans the whole log instead of trusting its order: times 100, 250, 180 give 250. A missing or
// undecodable memory and an empty log give 0.
std::int64_t largestOpTime(const Json& temper)
{
    const Json* text = jsonread::member(temper, "petMemory");
    const auto memory = text && text->is_string() ? PetMemory::decode(text->get<std::string>()) : std::nullopt;
    std::int64_t largest = 0;
    if (memory) {
        for (const MemoryOp& op : memory->log)
            largest = std::max(largest, op.atMs);
    }
    return largest;
}

}

// The id is 16 random hex digits, made on the first call and kept in the preferences. It names the
// document this computer's backups go to, so a changed id would make later backups appear as
// another device.
std::string Cloud::deviceId()
{
    std::string id = m_prefs.getText("cloud.device").value_or("");
    if (id.empty()) {
        static constexpr char digits[] = "0123456789abcdef";
        for (int i = 0; i < 16; ++i)
            id.push_back(digits[QRandomGenerator::system()->bounded(16)]);
    }
    m_prefs.put("cloud.device", id);
    return id;
}

// Notes the pet and the time for the next backup to carry as "chosen" and "chosenAt". When signed
// out, or while m_adopting is set, the earlier pet and its time both stay as they were.
void Cloud::chose(const std::string& petId)
{
    if (!m_email || m_adopting)
        return;
    m_prefs.put("cloud.chosen", petId);
    m_prefs.put("cloud.chosenAt", nowMs());
}

void Cloud::backUp(std::optional<std::int64_t> ifOlderThanMs, TextDone done)
{
    if (!m_email) {
        done("You are not signed in. Choose Back Up in the pet\u2019s menu to sign in first.");
        return;
    }
    // With a limit of 600000, a backup 599999 ms old is skipped and one 600000 ms old is repeated.
    // Without a limit, or before any backup, it goes on. A failed try does not move
    // m_backedUpAtMs, so it does not postpone the next one.
    if (ifOlderThanMs && m_backedUpAtMs && nowMs() - *m_backedUpAtMs < *ifOlderThanMs) {
        done(std::nullopt);
        return;
    }
    // The token and the settings may come after this object is gone; the pointer is null by then,
    // and the callbacks return without calling `done`.
    QPointer<Cloud> self(this);
    bearer([self, done](Result<std::string> token) {
        if (!self)
            return;
        if (!token) {
            // Set before `done`, so a caller that asks latestBackUp() from there already sees the
            // failure.
            self->setLatestBackUp(BackUpTry::failed);
            done(cloudtext::told("backup failed", backupFailed, token.failure()));
            return;
        }
        const auto withSettings = [self, token = *token, done](const ValueMap& settings) {
            if (self)
                self->commitBackup(token, settings, done);
        };
        // Without a settings hook the backup still goes out, with an empty settings map.
        if (self->m_hooks.settings)
            self->m_hooks.settings(withSettings);
        else
            withSettings({});
    });
}

// Puts the device document and all pet documents into one request, so a single reply decides
// whether the backup went through.
void Cloud::commitBackup(const std::string& token, const ValueMap& settings, TextDone done)
{
    // Read once, so the device and its pets carry the same "updatedAt".
    const std::int64_t at = nowMs();
    const std::string devicePath = m_endpoints.documentsRoot() + "/users/" + uid().value_or("") + "/devices/" + deviceId();
    Json writes = Json::array();
    // "config" and "prefs" are JSON dumped into text fields, which mapField parses again on
    // restore. "chosenAt" is a number sent as text, "0" when no choice was noted.
    writes.push_back(cloudfields::write(devicePath,
        {
            { "platform", cloudfields::text(platformName) },
            { "hostName", cloudfields::text(QSysInfo::machineHostName().toStdString()) },
            { "build", cloudfields::text(PEMMO_VERSION) },
            { "config", cloudfields::text(jsonFromValue(Value(settings)).dump()) },
            { "prefs", cloudfields::text(syncedPrefsOf(m_prefs).dump()) },
            { "chosen", cloudfields::text(m_prefs.getText("cloud.chosen").value_or("")) },
            { "chosenAt", cloudfields::text(std::to_string(m_prefs.getInt("cloud.chosenAt").value_or(0))) },
            { "updatedAt", cloudfields::timestamp(at) },
        }));
    // Pets lie below the device's own document, so two devices backing up the same pet do not
    // overwrite each other.
    for (const LocalPet& pet : m_pets.pets()) {
        Json habits = Json::object();
        for (const auto& [name, text] : pet.habits)
            habits[name] = text;
        writes.push_back(cloudfields::write(devicePath + "/pets/" + petDocumentId(pet.id),
            {
                { "temper", cloudfields::text(pet.temper.dump()) },
                { "habits", cloudfields::text(habits.dump()) },
                { "updatedAt", cloudfields::timestamp(at) },
            }));
    }
    cloudhttp::postJson(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::document),
        m_endpoints.storeUrl(m_endpoints.documentsRoot() + ":commit"),
        Json { { "writes", writes } }, token, this, [this, done](Result<Json> reply) {
            if (!reply) {
                setLatestBackUp(BackUpTry::failed);
                done(cloudtext::told("backup failed", backupFailed, reply.failure()));
                return;
            }
            // Taken again after the reply, so the age that backUp checks counts from the end of
            // the backup, not from the "updatedAt" sent with it.
            const std::int64_t now = nowMs();
            m_prefs.put("cloud.backedUpAt", now);
            m_backedUpAtMs = now;
            // Assigned directly because the signal below is due anyway for the new time; going
            // through setLatestBackUp after a failure would emit it twice.
            m_latestBackUp = BackUpTry::wentThrough;
            emit backedUpAtChanged();
            done(std::nullopt);
        });
}

// Shares its signal with the backup time and emits only on a change, so two failures in a row
// signal once.
void Cloud::setLatestBackUp(BackUpTry latest)
{
    if (latest == m_latestBackUp)
        return;
    m_latestBackUp = latest;
    emit backedUpAtChanged();
}

// Lists the account's device documents, this computer's own included, newest first. A failure
// keeps its code, with its text replaced by the one from failureText.
void Cloud::backups(Done<std::vector<Backup>> done)
{
    bearer([this, done](Result<std::string> token) {
        if (!token) {
            done(token.failure());
            return;
        }
        // Copied into the reply handler, which then needs nothing from this object to mark its own
        // backup.
        const std::string device = deviceId();
        cloudhttp::get(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::backup),
            m_endpoints.storeUrl(m_endpoints.documentsRoot() + "/users/" + uid().value_or("") + "/devices"),
            *token, this, [device, done](Result<Json> reply) {
                if (!reply) {
                    done(Failure { reply.failure().code, failureText(reply.failure()) });
                    return;
                }
                std::vector<Backup> list;
                for (const Json& document : cloudfields::documents(*reply)) {
                    Backup backup;
                    backup.device = cloudfields::documentId(document);
                    backup.platform = cloudfields::field(document, "platform").value_or("");
                    backup.hostName = cloudfields::field(document, "hostName").value_or("");
                    const auto stamp = cloudfields::field(document, "updatedAt", "timestampValue");
                    // A missing or unreadable stamp gives an invalid time; the backup is still
                    // listed, with `updatedAt` empty.
                    const QDateTime at = stamp ? QDateTime::fromString(QString::fromStdString(*stamp), Qt::ISODateWithMs)
                                               : QDateTime();
                    if (at.isValid())
                        backup.updatedAt = at.toLocalTime();
                    backup.isThisDevice = backup.device == device;
                    list.push_back(std::move(backup));
                }
                // Undated backups count as the oldest: times 300, none, 500 come out as 500, 300,
                // none. The stable sort keeps the service's order among equal times.
                const auto timeOf = [](const Backup& b) {
                    return b.updatedAt ? b.updatedAt->toMSecsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
                };
                std::stable_sort(list.begin(), list.end(), [&](const Backup& a, const Backup& b) { return timeOf(a) > timeOf(b); });
                done(std::move(list));
            });
    });
}

// Only fetches the token and hands over to restoreFrom. `completion` is not called when any step
// fails; `done` then gets the failure text directly.
void Cloud::restore(const Backup& backup, std::function<void(std::function<void()>)> completion, TextDone done)
{
    QPointer<Cloud> self(this);
    bearer([self, backup, completion, done](Result<std::string> token) {
        if (!self)
            return;
        if (!token) {
            done(cloudtext::told("restore failed", restoreFailed, token.failure()));
            return;
        }
        self->restoreFrom(*token, backup, completion, done);
    });
}

void Cloud::restoreFrom(const std::string& token, const Backup& backup,
    std::function<void(std::function<void()>)> completion, TextDone done)
{
    const std::string devicePath = m_endpoints.documentsRoot() + "/users/" + uid().value_or("") + "/devices/" + backup.device;
    const auto fail = [done](const Failure& failure) { done(cloudtext::told("restore failed", restoreFailed, failure)); };
    // The lambdas capture by copy because the replies arrive after this function has returned,
    // when its reference parameters may no longer be valid.
    cloudhttp::get(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::document), m_endpoints.storeUrl(devicePath), token, this,
        [=, this](Result<Json> device) {
        if (!device) {
            fail(device.failure());
            return;
        }
        cloudhttp::get(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::backup), m_endpoints.storeUrl(devicePath + "/pets?pageSize=300"),
            token, this,
            [=, this, device = *device](Result<Json> pets) {
                if (!pets) {
                    fail(pets.failure());
                    return;
                }
                // The whole backup is checked before anything of it is written: a damaged
                // part leaves this computer as it was.
                const auto prefs = mapField(device, "prefs");
                const auto config = mapField(device, "config");
                if (!prefs || !config) {
                    fail({ "parse", "a backup field is no JSON map" });
                    return;
                }
                std::vector<PetCopy> copies;
                for (const Json& document : cloudfields::documents(*pets)) {
                    const auto temper = mapField(document, "temper");
                    const auto habits = mapField(document, "habits");
                    if (!temper || !habits) {
                        fail({ "parse", "a pet's backup is no JSON map" });
                        return;
                    }
                    copies.push_back({ cloudfields::documentId(document), *temper, *habits });
                }
                // Walks the fixed list, not the backup's own keys, so a backup cannot write other
                // preferences here. A key it lacks keeps its local value.
                for (const char* key : syncedPrefs) {
                    const Json* value = jsonread::member(*prefs, key);
                    if (!value)
                        continue;
                    // The JSON type picks the stored type: "a" is kept as text, 3 as an integer,
                    // ["a"] as a list, and an empty array as an empty list. Anything else, such as
                    // 1.5 or an array holding a number, leaves the local value.
                    if (value->is_string())
                        m_prefs.put(key, value->get<std::string>());
                    else if (const auto number = value->is_number_integer() ? jsonread::intOf(*value) : std::nullopt)
                        m_prefs.put(key, *number);
                    else if (value->is_array() && std::all_of(value->begin(), value->end(), [](const Json& j) { return j.is_string(); }))
                        m_prefs.put(key, value->get<std::vector<std::string>>());
                }
                // Only the settings' own entries, each as it would be read: a backup cannot
                // write another key of this computer, nor a value that hides the pet.
                QStringList refused;
                for (const auto& [key, value] : config->items()) {
                    // Skipped before the check below, so these entries do not show up in the
                    // warning about refused ones.
                    if (std::find(localSettings.begin(), localSettings.end(), key) != localSettings.end())
                        continue;
                    const Value setting = valueFromJson(value);
                    // A refused entry is only collected for one warning at the end; the restore
                    // goes on with the rest.
                    if (EyeConfig::takes(key, setting))
                        ConfigStore::put(key, setting);
                    else
                        refused << QString::fromStdString(key);
                }
                if (!refused.isEmpty())
                    qWarning().noquote() << "Cloud: the restore left out entries of the backup's settings that do not read as settings:"
                                         << refused.join(QStringLiteral(", "));
                // Last of the three kinds of writes, so the callback made for each stored pet
                // finds the restored preferences and settings in place.
                if (!m_pets.copyIn(copies)) {
                    fail({ "store", "the pets could not be stored" });
                    return;
                }
                // Notes, per source device and pet, the newest operation the copied memory already
                // holds: a log reaching 250 stores 250. It waits for copyIn to succeed, so a
                // failed copy leaves the earlier mark.
                for (const PetCopy& copy : copies)
                    m_prefs.put("cloud.cur." + backup.device + "." + copy.id, largestOpTime(copy.temper));
                // Success is reported only once the caller runs the step it is handed here.
                completion([done] { done(std::nullopt); });
            });
    });
}

}
