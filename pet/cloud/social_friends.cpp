/*
 * Finds friends by code and keeps the friend list in step with the cloud. A user is published
 * under a short code and in a profile; add looks up another user's code, befriend writes the
 * friendship and sends a hello, and refresh then reloads the list, pulls the circle and checks the
 * inbox. Invite links carry the user's code with a random key, which stays in the prefs store for
 * a week so that invited can recognise it. The steps are chained through callbacks: each starts
 * from the reply to the one before, and a QPointer tells whether the object is still there.
 */
#include "pet/cloud/cloud.h"
#include "pet/cloud/social.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "pet/services/service_addresses.h"
#include "toolkit/prefs_store.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QString>

namespace pemmo {

using jsonread::Json;

namespace {

constexpr const char* addFailed = "Could not add them. ";

// bounded() leaves out its upper end, so the index stays inside the alphabet. Neither alphabet has
// 0, 1 or the letters L and O, which are easily confused. Six characters out of 31 give about 888
// million codes.
std::string drawn(const char* alphabet, int length)
{
    const std::string_view letters(alphabet);
    std::string out;
    for (int i = 0; i < length; ++i)
        out.push_back(letters[static_cast<std::size_t>(QRandomGenerator::system()->bounded(static_cast<int>(letters.size())))]);
    return out;
}

}

// A code's document needs the uid, since that is what add looks up there. A profile has the uid in
// its path already.
Json Social::Me::fields(bool withUid) const
{
    Json out = Json::object();
    if (withUid)
        out["uid"] = cloudfields::text(uid);
    out["name"] = cloudfields::text(name);
    out["pet"] = cloudfields::text(pet);
    return out;
}

// The uid and pet are read at once, the name when the cloud answers. The callback does not check
// that this object still exists, so callers guard themselves with a QPointer.
void Social::me(std::function<void(const Me& me)> done)
{
    const std::string uid = ownUid();
    const std::string pet = m_hooks.petStyle ? m_hooks.petStyle() : std::string();
    m_cloud.name([uid, pet, done](const std::string& name) { done({ uid, name, pet }); });
}

// The replies are ignored: the profile is written even if the code's document was not, and done
// runs after either outcome. It tells the caller that the attempt is over, not that it worked.
void Social::publishCode(const std::string& code, std::function<void()> done)
{
    QPointer<Social> self(this);
    me([self, code, done](const Me& me) {
        if (!self)
            return;
        self->m_cloud.store("PATCH", "codes/" + code, Json { { "fields", me.fields(true) } }, [self, me, done](Result<Json>) {
            if (!self)
                return;
            self->m_cloud.store("PATCH", "profiles/" + me.uid, Json { { "fields", me.fields(false) } }, [done](Result<Json>) {
                if (done)
                    done();
            });
        });
    });
}

void Social::myCode(Done<std::string> done)
{
    // A stored code is answered at once while publishing runs by itself, bringing the present name
    // and pet to the cloud. Without one, done has to wait until tryCode has claimed a code.
    if (const auto code = m_prefs.getText("friends.code"); code && !code->empty()) {
        publishCode(*code);
        done(*code);
        return;
    }
    tryCode(codeTries, std::move(done));
}

void Social::tryCode(int triesLeft, Done<std::string> done)
{
    if (triesLeft <= 0) {
        done(Failure { "code", "no free code" });
        return;
    }
    const std::string code = drawn(codeAlphabet, 6);
    const std::uint64_t generation = m_generation;
    QPointer<Social> self(this);
    me([self, code, triesLeft, generation, done](const Me& me) {
        if (!self)
            return;
        // POST asks for a new document, so a code already in use comes back as 409 and another is
        // drawn, up to codeTries (8) in all. The PATCH of publishCode would not tell a taken code
        // from a free one. Other failures end the search, since a different code would not help.
        self->m_cloud.store("POST", "codes?documentId=" + code, Json { { "fields", me.fields(true) } },
            [self, code, triesLeft, generation, done](Result<Json> reply) {
                if (!self)
                    return;
                if (!reply) {
                    const auto error = StoreError::of(reply.failure());
                    if (error && error->status == 409) {
                        self->tryCode(triesLeft - 1, done);
                        return;
                    }
                    done(reply.failure());
                    return;
                }
                // A code made for an account that has since gone is not this one's.
                if (self->m_generation == generation) {
                    self->m_prefs.put("friends.code", code);
                    // The document under codes/ exists by now; this call is needed for the
                    // profile, which friends read in freshen.
                    self->publishCode(code);
                }
                done(code);
            });
    });
}

void Social::add(const std::string& typed, TextDone done)
{
    // Typing habits are evened out first: " abk 2m9 " becomes "ABK2M9".
    std::string code;
    for (const QChar c : QString::fromStdString(typed).trimmed().toUpper()) {
        if (!c.isSpace())
            code += QString(c).toStdString();
    }
    if (QString::fromStdString(code).size() != 6) {
        done("A friend code is six characters long.");
        return;
    }
    // Only the code's own letters can name a document; anything else names no one.
    if (code.find_first_not_of(codeAlphabet) != std::string::npos) {
        done("No one has that code.");
        return;
    }
    QPointer<Social> self(this);
    m_cloud.store("GET", "codes/" + code, std::nullopt, [self, done](Result<Json> reply) {
        if (!self)
            return;
        if (!reply) {
            const auto error = StoreError::of(reply.failure());
            done(error && error->status == 404 ? std::string("No one has that code.")
                                               : cloudtext::told("friends", addFailed, reply.failure()));
            return;
        }
        const std::string uid = cloudfields::field(*reply, "uid").value_or("");
        // The uid goes into document paths and the pending list, so it must have the form of one
        // before it is used.
        if (uid.empty() || !notes::isUid(uid)) {
            done("No one has that code.");
            return;
        }
        if (uid == self->ownUid()) {
            done("That is your own code.");
            return;
        }
        // Marked as pending before the requests go out, and taken back below if one of them fails.
        self->setPending(uid, true);
        const std::string name = notes::cutUtf16(cloudfields::field(*reply, "name").value_or("A friend"), notes::maxNameUnits);
        self->befriend(uid, name.empty() ? "A friend" : name, notes::knownPet(cloudfields::field(*reply, "pet").value_or("")),
            [self, uid, done](const std::optional<std::string>& text) {
                // A friend that could not be added is not waited for.
                if (text && self)
                    self->setPending(uid, false);
                done(text);
            });
    });
}

// Writes the friend's document first, then sends the hello, and refreshes only when both worked.
// If the hello fails, the document stays; another try writes the same one again, because it is
// named by the friend's uid.
void Social::befriend(const std::string& uid, const std::string& name, const std::string& pet, TextDone done)
{
    const Json fields { { "name", cloudfields::text(name) }, { "pet", cloudfields::text(pet) },
        { "since", cloudfields::integer(nowMs()) } };
    QPointer<Social> self(this);
    m_cloud.store("PATCH", "users/" + ownUid() + "/friends/" + uid, Json { { "fields", fields } },
        [self, uid, done](Result<Json> reply) {
            if (!self)
                return;
            if (!reply) {
                done(cloudtext::told("friends", addFailed, reply.failure()));
                return;
            }
            notes::Outgoing hello;
            hello.kind = "hello";
            self->sendNote(uid, hello, [self, done](std::optional<Failure> failure) {
                if (!self)
                    return;
                if (failure) {
                    done(cloudtext::told("friends", addFailed, *failure));
                    return;
                }
                // done waits for the whole refresh, so the caller finds the reloaded list. If the
                // account changes meanwhile, the refresh ends early and done is not called.
                self->refresh([done] { done(std::nullopt); });
            });
        });
}

void Social::accept(const Note& request, TextDone done)
{
    QPointer<Social> self(this);
    befriend(request.from, request.name, request.pet, [self, request, done](const std::optional<std::string>& text) {
        if (!self)
            return;
        // Only success uses up the request; after a failure it stays in m_asking and can be
        // accepted again. Removal goes by sender, so other requests from the same person leave the
        // list too.
        if (!text) {
            self->drop(request);
            std::erase_if(self->m_asking, [&](const Note& asking) { return asking.from == request.from; });
            emit self->askingChanged();
        }
        done(text);
    });
}

void Social::refresh(std::function<void()> done)
{
    const std::uint64_t generation = m_generation;
    QPointer<Social> self(this);
    loadFriends([self, generation, done](bool loaded) {
        if (!self || self->m_generation != generation)
            return;
        if (loaded)
            self->freshen();
        // Runs even when the list could not be read. The circle comes before the inbox, so that
        // its newest levels are in place when notes are looked at. The profile requests of freshen
        // are not waited for.
        self->pullCircle([self, done] { self->check(done); });
    });
}

void Social::loadFriends(std::function<void(bool loaded)> done)
{
    const std::string uid = ownUid();
    if (uid.empty()) {
        done(false);
        return;
    }
    const std::uint64_t generation = m_generation;
    QPointer<Social> self(this);
    m_cloud.store("GET", "users/" + uid + "/friends?pageSize=" + std::to_string(friendsPage), std::nullopt,
        [self, generation, done](Result<Json> reply) {
            if (!self || self->m_generation != generation)
                return;
            if (!reply) {
                self->log("friends", failureText(reply.failure()));
                done(false);
                return;
            }
            // Built aside and moved in as a whole, so a failed read leaves the old list as it was.
            std::vector<Friend> list;
            for (const Json& document : cloudfields::documents(*reply)) {
                const std::string uid = cloudfields::documentId(document);
                if (!notes::isUid(uid))
                    continue;
                const std::string name = notes::cutUtf16(cloudfields::field(document, "name").value_or("A friend"), notes::maxNameUnits);
                list.push_back({ uid, name.empty() ? "A friend" : name, notes::knownPet(cloudfields::field(document, "pet").value_or("")) });
            }
            // Lower case on both sides puts "anna" before "Ben", where plain comparison would put
            // capitals first. Names that are equal this way keep the order the cloud gave them.
            std::stable_sort(list.begin(), list.end(), [](const Friend& a, const Friend& b) {
                return QString::fromStdString(a.name).toLower() < QString::fromStdString(b.name).toLower();
            });
            self->m_list = std::move(list);
            emit self->listChanged();
            done(true);
        });
}

void Social::freshen()
{
    QPointer<Social> self(this);
    const std::uint64_t generation = m_generation;
    for (const Friend& friendOf : m_list) {
        // The friend is captured by value, because m_list may have been replaced by the time the
        // reply comes.
        m_cloud.store("GET", "profiles/" + friendOf.to, std::nullopt, [self, generation, friendOf](Result<Json> reply) {
            if (!self || self->m_generation != generation || !reply)
                return;
            const std::string name = notes::cutUtf16(cloudfields::field(*reply, "name").value_or(""), notes::maxNameUnits);
            const std::string pet = notes::knownPet(cloudfields::field(*reply, "pet").value_or(""));
            // A profile without a real name must not replace a name already known, so the
            // placeholder counts as none.
            if (name.empty() || name == "A friend")
                return;
            // An empty pet means unknown, not changed. For Mia with pet P, a profile of Mia
            // without a pet writes nothing, while Mimi without a pet is stored as Mimi with P.
            if (name == friendOf.name && (pet.empty() || pet == friendOf.pet))
                return;
            self->renameFriend(friendOf, name, pet.empty() ? friendOf.pet : pet);
        });
    }
}

void Social::renameFriend(const Friend& friendOf, const std::string& name, const std::string& pet)
{
    const Json fields { { "name", cloudfields::text(name) }, { "pet", cloudfields::text(pet) } };
    QPointer<Social> self(this);
    const std::uint64_t generation = m_generation;
    // The update mask limits the write to name and pet, so the "since" time that befriend stored
    // stays.
    m_cloud.store("PATCH", "users/" + ownUid() + "/friends/" + friendOf.to + "?updateMask.fieldPaths=name&updateMask.fieldPaths=pet",
        Json { { "fields", fields } }, [self, generation, friendOf, name, pet](Result<Json> reply) {
            if (!self || self->m_generation != generation || !reply)
                return;
            // Memory follows only once the cloud took the change, and the entry is found by uid
            // because the list may have been reloaded meanwhile. It keeps its place; the next
            // loadFriends sorts it by the new name.
            for (Friend& entry : self->m_list) {
                if (entry.to == friendOf.to)
                    entry = { friendOf.to, name, pet };
            }
            emit self->listChanged();
        });
}

void Social::rename(const std::string& name, TextDone done)
{
    if (auto refusal = m_cloud.setName(name)) {
        done(refusal);
        return;
    }
    const auto code = m_prefs.getText("friends.code");
    if (!code || code->empty()) {
        done(std::nullopt);
        return;
    }
    // The name is already set at this point, so done reports success even if publishing failed.
    // The next myCode publishes again.
    publishCode(*code, [done] { done(std::nullopt); });
}

std::vector<std::pair<std::string, std::int64_t>> Social::invites()
{
    std::vector<std::pair<std::string, std::int64_t>> out;
    const auto list = jsonread::parse(m_prefs.getText("friends.invites").value_or("[]"));
    if (!list || !list->is_array())
        return out;
    const std::int64_t now = nowMs();
    for (const Json& entry : *list) {
        const Json* key = jsonread::member(entry, "k");
        const std::int64_t until = jsonread::intOr(entry, "until", 0);
        // A missing time counts as 0 and so as expired. Expired keys are only skipped here;
        // inviteLink drops them from the store when it next writes the list.
        if (key && key->is_string() && until > now)
            out.emplace_back(key->get<std::string>(), until);
    }
    return out;
}

// Leaves the key in place, so being recognised once does not use up a link.
bool Social::invited(const std::string& key)
{
    if (key.empty())
        return false;
    // The share window, a process of its own, may have made the key a moment ago.
    m_prefs.reload();
    for (const auto& [stored, until] : invites()) {
        if (stored == key)
            return true;
    }
    return false;
}

void Social::inviteLink(Done<std::string> done)
{
    QPointer<Social> self(this);
    myCode([self, done](Result<std::string> code) {
        if (!self)
            return;
        if (!code) {
            done(code.failure());
            return;
        }
        // The list is written back whole, so it is read afresh first; a key another process stored
        // since the last load would otherwise be lost.
        self->m_prefs.reload();
        const std::string key = drawn(inviteAlphabet, 12);
        auto kept = self->invites();
        kept.emplace_back(key, self->nowMs() + inviteLifetimeMs);
        // New keys join at the end, so the cut takes the oldest: with 20 kept, the new one makes
        // 21 and the first is erased. That link is then no longer recognised, even if its seven
        // days (604,800,000 ms) are not over.
        if (kept.size() > maxInvites)
            kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(maxInvites));
        Json list = Json::array();
        for (const auto& [k, until] : kept)
            list.push_back({ { "k", k }, { "until", until } });
        self->m_prefs.put("friends.invites", list.dump());
        QUrl link = serviceUrl(self->m_backend, QStringLiteral("/f/") + QString::fromStdString(*code));
        // The key travels in the query and the code in the path.
        link.setQuery(QStringLiteral("k=") + QString::fromStdString(key));
        done(link.toString(QUrl::FullyEncoded).toStdString());
    });
}

void Social::inviteMessage(Done<std::string> done)
{
    inviteLink([done](Result<std::string> link) {
        if (!link) {
            done(link.failure());
            return;
        }
        done("Be friends with my pet on Pemmo! Tap to add me: " + *link);
    });
}

}
