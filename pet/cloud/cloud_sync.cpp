/*
 * Pulls the pets of the account's other devices into the local store, then takes over the style
 * chosen last. Cloud::sync sets m_syncing, fetches a token and starts a SyncRun, which lists the
 * devices and walks them by chaining requests: the reply for one device starts the next. Along the
 * way takeIn writes pets and their marks straight to the preferences, while m_chosen collects the
 * newest style choice for adoptChosen at the end. A run ends in finish or fail, and both clear
 * m_syncing before they call the caller's done.
 */
#include "pet/cloud/cloud.h"

#include "pet/cloud/sync_bounds.h"
#include "pet/mind/pet_memory.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "pet/services/cloud/reply_bounds.h"
#include "toolkit/clock.h"
#include "toolkit/prefs_store.h"

#include <QPointer>
#include <map>

namespace pemmo {

using jsonread::Json;

namespace {

constexpr const char* syncFailed = "Sync did not go through. ";

// There is one mark per device and pet, since two devices can hold logs of the same pet that have
// been read up to different times.
std::string markKey(const std::string& device, const std::string& petId)
{
    return "cloud.cur." + device + "." + petId;
}

// A JSON text field read as a map: {} when missing; a failure when it is no map.
Result<Json> mapField(const Json& document, const std::string& name)
{
    const auto text = cloudfields::field(document, name);
    if (!text)
        return Json::object();
    auto parsed = jsonread::parse(*text);
    if (!parsed || !parsed->is_object())
        return Result<Json>::failed("parse", "the " + name + " of " + cloudfields::documentId(document) + " is no JSON map");
    return std::move(*parsed);
}

// Values that are not strings are kept as their JSON text, so a number 3 becomes "3" and a list
// becomes its dump.
HabitMap habitMapOf(const Json& habits)
{
    HabitMap out;
    for (const auto& [key, value] : habits.items())
        out[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return out;
}

}

// One run of the sync: the devices in the order received, one at a time, each
// device's pets taken in before the next device is asked for.
class Cloud::SyncRun : public std::enable_shared_from_this<SyncRun> {
public:
    // The constructor reads the device id, the stored choice and the local habits once, so the run
    // works from this picture. It cannot call shared_from_this yet; start does that, and so needs
    // the run to be owned by a shared_ptr.
    SyncRun(Cloud& cloud, std::string token, TextDone done)
        : m_cloud(&cloud)
        , m_token(std::move(token))
        , m_done(std::move(done))
    {
        m_device = cloud.deviceId();
        m_devicesPath = cloud.m_endpoints.documentsRoot() + "/users/" + cloud.uid().value_or("") + "/devices";
        m_chosen = { cloud.m_prefs.getText("cloud.chosen").value_or(""), cloud.m_prefs.getInt("cloud.chosenAt").value_or(0) };
        for (const LocalPet& pet : cloud.m_pets.pets())
            m_habits[pet.id] = pet.habits;
    }

    void start()
    {
        // The callback holds the run through self. Nothing else keeps it alive between requests,
        // because sync drops its own pointer once start returns.
        auto self = shared_from_this();
        cloudhttp::get(cloudhttp::bounded(m_cloud->m_limits, cloudhttp::replyBytes::backup), m_cloud->m_endpoints.storeUrl(m_devicesPath),
            m_token, m_cloud,
            [self](Result<Json> reply) {
                if (!reply) {
                    self->fail(reply.failure());
                    return;
                }
                self->takeDevices(cloudfields::documents(*reply));
                self->nextDevice();
            });
    }

private:
    // The other devices, as many as a person has: each costs a request, and its id goes
    // into the address of the next.
    void takeDevices(std::vector<Json> listed)
    {
        for (Json& device : listed) {
            const std::string id = cloudfields::documentId(device);
            // This device and ids that fail the check are passed over before the count is
            // compared, so they take no place under the limit.
            if (id == m_device)
                continue;
            if (!syncbounds::isDeviceId(id)) {
                qInfo("sync: left out a device whose id is no device id (%zu bytes)", id.size());
                continue;
            }
            if (m_devices.size() == syncbounds::mostDevices) {
                qInfo("sync: the account lists more than %zu other devices; the rest are not read", syncbounds::mostDevices);
                break;
            }
            m_devices.push_back(std::move(device));
        }
    }

    void nextDevice()
    {
        // Reached again after each device that was read without failure. The style is adopted only
        // once the last device is done, when the newest choice is known.
        if (m_next >= m_devices.size()) {
            adoptChosen();
            return;
        }
        // The reference stays valid because m_devices no longer changes after takeDevices. The
        // index moves on before the request, so the reply finds the next device ready.
        const Json& device = m_devices[m_next++];
        const std::string id = cloudfields::documentId(device);
        const auto chosen = cloudfields::field(device, "chosen").value_or("");
        const std::int64_t chosenAt = numberOf(cloudfields::field(device, "chosenAt").value_or("0"));
        // The comparison is strict, so on equal times the earlier choice stays. With 100 stored
        // here and two devices at 150, the first of the two wins; a device with an empty choice is
        // ignored whatever its time.
        if (chosenAt > m_chosen.second && !chosen.empty())
            m_chosen = { chosen, chosenAt };
        auto self = shared_from_this();
        cloudhttp::get(cloudhttp::bounded(m_cloud->m_limits, cloudhttp::replyBytes::backup),
            m_cloud->m_endpoints.storeUrl(m_devicesPath + "/" + id + "/pets?pageSize=300"),
            m_token, m_cloud, [self, id](Result<Json> reply) {
                if (!reply) {
                    self->fail(reply.failure());
                    return;
                }
                for (const Json& pet : cloudfields::documents(*reply)) {
                    // A refused or unreadable pet returns no failure and the loop goes on. A field
                    // that is no JSON map, or a refused write, ends the whole run.
                    if (auto failure = self->takeIn(id, pet)) {
                        self->fail(*failure);
                        return;
                    }
                }
                self->nextDevice();
            });
    }

    // Takes one pet of another device in; a failure ends the run, and what was
    // written before it stays written together with its marks.
    std::optional<Failure> takeIn(const std::string& device, const Json& document)
    {
        const std::string petId = cloudfields::documentId(document);
        if (!syncbounds::isPetId(petId)) {
            qInfo("sync: refused a pet of device %s: its id is no pet id (%zu bytes)", device.c_str(), petId.size());
            return std::nullopt;
        }
        const auto temper = mapField(document, "temper");
        if (!temper)
            return temper.failure();
        const auto habits = mapField(document, "habits");
        if (!habits)
            return habits.failure();
        const Json* memoryText = jsonread::member(*temper, "petMemory");
        const auto memory = memoryText && memoryText->is_string() ? PetMemory::decode(memoryText->get<std::string>())
                                                                  : std::nullopt;
        // Without a readable memory there is nothing to replay, so the pet is skipped and its mark
        // stays where it was.
        if (!memory)
            return std::nullopt;

        PrefsStore& prefs = m_cloud->m_prefs;
        const std::int64_t mark = prefs.getInt(markKey(device, petId)).value_or(0);
        OtherCopy other { {}, memory->livedMs, *temper };
        // With a mark of 50 and operations at 40, 50 and 70, only the one at 70 is new and the
        // next mark is 70. Starting from the old mark means it never moves back, even when the log
        // is empty.
        std::int64_t nextMark = mark;
        for (const MemoryOp& op : memory->log) {
            if (op.atMs > mark)
                other.newOps.push_back(op);
            nextMark = std::max(nextMark, op.atMs);
        }
        const auto local = m_habits.find(petId);
        const std::optional<PetMemory> ours = local == m_habits.end() ? std::nullopt : m_cloud->m_pets.memoryOf(petId);
        // The check comes before the first write, so a refused pet leaves the record and the mark
        // untouched and is looked at again in the next run. The last pointer but one is null when
        // the pet is new here or its own memory cannot be read.
        if (const auto refusal = syncbounds::refusalOf(*memory, jsonread::intOr(*temper, "temperBorn", 0), other.newOps,
                ours ? &*ours : nullptr, m_cloud->nowMs())) {
            qInfo("sync: refused pet %s of device %s: %s", petId.c_str(), device.c_str(), refusal->c_str());
            return std::nullopt;
        }
        const HabitMap theirs = habitMapOf(*habits);
        if (local == m_habits.end()) {
            if (!m_cloud->m_pets.copyIn({ { petId, *temper, *habits } }))
                return Failure { "store", "the pet " + petId + " could not be stored" };
            // Remembering the new pet makes a later device with the same id merge into it instead
            // of copying over it.
            m_habits[petId] = theirs;
        } else {
            const HabitMap merged = sync_merge::mergeHabits(local->second, theirs);
            const auto taken = m_cloud->m_pets.takeIn(petId, other, merged);
            // Nothing means that this pet's own memory is not readable, which skips it; false
            // means a refused write, which ends the run.
            if (!taken)
                return std::nullopt;
            if (!*taken)
                return Failure { "store", "the pet " + petId + " could not be stored" };
            // Updated only after the write went through, so the next device merges onto habits
            // that are really stored.
            local->second = merged;
        }
        // The mark goes with the record it describes; when it cannot be stored the next
        // run replays the same operations, which only repeats what is already in.
        prefs.put(markKey(device, petId), nextMark);
        m_changed = true;
        return std::nullopt;
    }

    void adoptChosen()
    {
        if (m_chosen.first.empty() || !m_cloud->m_hooks.styleId || !m_cloud->m_hooks.adoptStyle) {
            finish();
            return;
        }
        auto self = shared_from_this();
        m_cloud->m_hooks.styleId([self](const std::string& current) {
            Cloud* cloud = self->m_cloud;
            if (!cloud)
                return;
            const auto& [id, at] = self->m_chosen;
            // The stored time is read again here, as a newer choice may have been made on this
            // computer while the requests ran. That one then wins over what the run collected.
            if (id != current && cloud->m_prefs.getInt("cloud.chosenAt").value_or(0) < at) {
                cloud->m_adopting = true;
                const bool adopted = cloud->m_hooks.adoptStyle(id);
                cloud->m_adopting = false;
                // The choice and its time are stored only when the style was adopted. Otherwise
                // the old time stays, and a later sync can try again.
                if (adopted) {
                    cloud->m_prefs.put("cloud.chosen", id);
                    cloud->m_prefs.put("cloud.chosenAt", at);
                }
            }
            self->finish();
        });
    }

    void finish()
    {
        Cloud* cloud = m_cloud;
        if (!cloud)
            return;
        if (m_changed) {
            ++cloud->m_synced;
            emit cloud->syncedChanged();
        }
        // Only a completed run sets the pull time; after a failure the age check in sync does not
        // count the attempt as fresh.
        cloud->m_pulledAtMs = cloud->nowMs();
        cloud->m_syncing = false;
        m_done(std::nullopt);
    }

    void fail(const Failure& failure)
    {
        Cloud* cloud = m_cloud;
        if (!cloud)
            return;
        cloud->m_syncing = false;
        // Pets taken in before the failure stay stored, so listeners are told of them even though
        // the run failed.
        if (m_changed) {
            ++cloud->m_synced;
            emit cloud->syncedChanged();
        }
        m_done(cloudtext::told("sync failed", syncFailed, failure));
    }

    // The whole text must be a number: "12" gives 12, while "12ms", an empty text and a value too
    // large for the type give 0.
    static std::int64_t numberOf(const std::string& text)
    {
        try {
            std::size_t used = 0;
            const long long value = std::stoll(text, &used);
            return used == text.size() ? value : 0;
        } catch (const std::exception&) {
            return 0;
        }
    }

    // Becomes null when the Cloud is destroyed during a run; finish and fail then return without
    // calling done.
    QPointer<Cloud> m_cloud;
    std::string m_token;
    TextDone m_done;
    std::string m_device;
    std::string m_devicesPath;
    std::pair<std::string, std::int64_t> m_chosen;
    std::map<std::string, HabitMap> m_habits;
    std::vector<Json> m_devices;
    std::size_t m_next = 0;
    bool m_changed = false;
};

void Cloud::sync(std::optional<std::int64_t> ifOlderThanMs, TextDone done)
{
    // A skipped sync answers the same as a successful one, so done without a text does not prove
    // that anything was pulled.
    if (!m_email || m_syncing) {
        done(std::nullopt);
        return;
    }
    // With a limit of 60000 and a pull 20000 ms ago the call is skipped. Without a limit, or
    // before a first completed pull, it goes ahead.
    if (ifOlderThanMs && m_pulledAtMs && nowMs() - *m_pulledAtMs < *ifOlderThanMs) {
        done(std::nullopt);
        return;
    }
    // Set before the token is asked for, so a second call made while waiting returns at the check
    // above. Each way out of the run has to clear it again.
    m_syncing = true;
    QPointer<Cloud> self(this);
    bearer([self, done](Result<std::string> token) {
        if (!self)
            return;
        if (!token) {
            self->m_syncing = false;
            done(cloudtext::told("sync failed", syncFailed, token.failure()));
            return;
        }
        std::make_shared<SyncRun>(*self, *token, done)->start();
    });
}

}
