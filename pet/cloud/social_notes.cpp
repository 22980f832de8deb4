/*
 * Sends notes to friends through the cloud store, and reads the user's own inbox, acts on what is
 * there and deletes the notes it is done with. On the way out, send and give pass through spaced,
 * which enforces a waiting time, and then through sendNote, which stores the note and nudges the
 * receiver. On the way in, check fetches the inbox, handleInbox walks it oldest first, handleNote
 * decides what one note does, and record merges the outcome into the stored log. Replies may
 * arrive after the object is gone or the account has changed, so callbacks test a QPointer, and
 * those that change account state also compare m_generation.
 */
#include "pet/cloud/cloud.h"
#include "pet/cloud/social.h"
#include "pet/host_link/native_bridge.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "pet/services/cloud/reply_bounds.h"
#include "pet/services/service_addresses.h"
#include "toolkit/prefs_store.h"

#include <QPointer>
#include <QRandomGenerator>

namespace pemmo {

using jsonread::Json;

namespace {

constexpr const char* sendFailed = "Could not send. ";

// A 403 from the store is read as the receiver not having added the sender, so the user sees "Ann
// has not added you back yet."; any other failure gets the general text.
std::string sendError(const Failure& failure, const std::string& name)
{
    const auto error = StoreError::of(failure);
    if (error && error->status == 403)
        return name + " has not added you back yet.";
    return cloudtext::told("notes", sendFailed, failure);
}

// The part of a document's name below the documents root.
std::optional<std::string> pathOf(const std::string& name)
{
    // For "x/documents/users/u1/inbox/n1" this gives "users/u1/inbox/n1", the form m_cloud.store
    // takes; a name without the marker gives nothing.
    constexpr std::string_view marker = "/documents/";
    const auto at = name.find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    return name.substr(at + marker.size());
}

}

// The note is built inside the me callback because the sender's name, pet and uid come from there,
// so its time is taken then and not at the call. done gets the store's failure, or nothing on
// success, and is not called once the object is gone. There is no spacing or generation check
// here; callers that need them add them.
void Social::sendNote(const std::string& uid, const notes::Outgoing& note, std::function<void(std::optional<Failure>)> done)
{
    QPointer<Social> self(this);
    me([self, uid, note, done](const Me& me) {
        if (!self)
            return;
        const Json fields = notes::noteFields(me.name, me.pet, me.uid, note, self->nowMs());
        self->m_cloud.store("POST", "users/" + uid + "/inbox", Json { { "fields", fields } },
            [self, uid, kind = note.kind, done](Result<Json> reply) {
                if (!self)
                    return;
                if (!reply) {
                    done(reply.failure());
                    return;
                }
                // Only a stored note is followed by a nudge, and done does not wait for how the
                // nudge ends.
                self->nudge(uid);
                if (self->m_hooks.noteSent)
                    self->m_hooks.noteSent(kind);
                done(std::nullopt);
            });
    });
}

// Best effort: a missing token or a failed post is only logged, because the note itself is already
// stored by then.
void Social::nudge(const std::string& uid)
{
    QPointer<Social> self(this);
    m_cloud.bearer([self, uid](Result<std::string> token) {
        if (!self)
            return;
        if (!token) {
            self->log("nudge", token.failure().message);
            return;
        }
        cloudhttp::postJson(cloudhttp::bounded(cloudhttp::defaultLimits(), cloudhttp::replyBytes::backend),
            serviceUrl(self->m_backend, QStringLiteral("/v1/push/nudge")),
            Json { { "to", uid } }, *token, self, [self](Result<Json> reply) {
                if (self && !reply)
                    self->log("nudge", failureText(reply.failure()));
            });
    });
}

// Refuses with spacingText when the last successful send under the same key is less than spacingMs
// ago, in which case done runs before this returns. The key decides what shares a wait: "u1/poke"
// and "u1/tickle" run separately.
void Social::spaced(const Friend& to, const std::string& key, std::int64_t spacingMs, const std::string& spacingText,
    const notes::Outgoing& note, bool countsAsNote, TextDone done)
{
    const auto last = m_sentAt.find(key);
    if (last != m_sentAt.end() && nowMs() - last->second < spacingMs) {
        done(spacingText);
        return;
    }
    QPointer<Social> self(this);
    const std::uint64_t generation = m_generation;
    sendNote(to.to, note, [self, generation, to, key, countsAsNote, kind = note.kind, done](std::optional<Failure> failure) {
        if (!self)
            return;
        if (failure) {
            done(sendError(*failure, to.name));
            return;
        }
        // The send times and pending marks belong to the account that sent the note, so a reply
        // that arrives under another generation must not write them. The time is recorded only
        // here, after success, so a failed send can be tried again at once.
        if (self->m_generation == generation) {
            self->m_sentAt[key] = self->nowMs();
            if (countsAsNote)
                self->setPending(to.to, false);
        }
        if (countsAsNote)
            NativeBridge::stat("note_sent", { { "kind", Value(kind) } });
        done(std::nullopt);
    });
}

void Social::send(const Friend& to, const std::string& kind, std::optional<std::string> move, TextDone done)
{
    notes::Outgoing note;
    note.kind = kind;
    if (kind == "rps") {
        static constexpr const char* moves[] = { "rock", "paper", "scissors" };
        // bounded(3) yields 0, 1 or 2, so a missing move becomes one of the three at random.
        note.move = move ? *move : std::string(moves[QRandomGenerator::global()->bounded(3)]);
    }
    spaced(to, to.to + "/" + kind, sendSpacingMs, "Sent \u2014 give it a minute.", note, true, std::move(done));
}

// The key leaves out the find, so a different gift to the same friend still has to wait. As
// countsAsNote is false, a gift neither clears the pending mark nor reports the note_sent stat.
void Social::give(const Friend& to, const std::string& find, TextDone done)
{
    notes::Outgoing note;
    note.kind = "gift";
    note.find = find;
    spaced(to, to.to + "/gift", giftSpacingMs, "One gift an hour to the same friend.", note, false, std::move(done));
}

// Goes straight to sendNote, so no waiting time applies and no send time is recorded. The seen
// text travels only with a "potato"; other kinds carry just the chain.
void Social::sendPotato(const Friend& to, const std::string& kind, std::int64_t chain, const std::string& seen, TextDone done)
{
    notes::Outgoing note;
    note.kind = kind;
    note.chain = chain;
    if (kind == "potato")
        note.seen = seen;
    QPointer<Social> self(this);
    const std::uint64_t generation = m_generation;
    sendNote(to.to, note, [self, generation, to, done](std::optional<Failure> failure) {
        if (!self)
            return;
        if (failure) {
            done(sendError(*failure, to.name));
            return;
        }
        if (self->m_generation == generation)
            self->setPending(to.to, false);
        done(std::nullopt);
    });
}

void Social::checkAgainIfAsked()
{
    if (!m_checkAgain)
        return;
    // The flag and the waiting list are emptied before check is called, because check may finish
    // at once and its callbacks may ask for another check, which must register afresh.
    m_checkAgain = false;
    check([waiting = std::exchange(m_afterCheck, {})] {
        for (const std::function<void()>& done : waiting)
            done();
    });
}

// done runs however the delete ends, and also when the document name has no usable path. A note
// whose delete failed turns up again in the next check, where m_handled keeps it from being acted
// on twice.
void Social::drop(const Note& note, std::function<void()> done)
{
    const auto path = pathOf(note.document);
    if (!path) {
        if (done)
            done();
        return;
    }
    m_cloud.store("DELETE", *path, std::nullopt, [done = std::move(done)](Result<Json>) {
        if (done)
            done();
    });
}

bool Social::allow(const std::string& sender, const std::string& kind, const std::string& level)
{
    return m_gate.allow(sender, kind, level, nowMs());
}

void Social::check(std::function<void()> done)
{
    // Holds its own copy of done, which leaves the parameter free to be moved into m_afterCheck
    // below.
    const auto finish = [done] {
        if (done)
            done();
    };
    if (!m_cloud.email()) {
        finish();
        return;
    }
    // A check asked for while one runs may come after a change the running one cannot
    // have seen (a note deleted): it runs once more when that one ends.
    if (m_checking) {
        // Any number of calls during a run fold into one more check: three calls set the flag once
        // and queue three callbacks, which run together when that second check ends.
        m_checkAgain = true;
        if (done)
            m_afterCheck.push_back(std::move(done));
        return;
    }
    m_checking = true;
    const std::uint64_t generation = m_generation;
    QPointer<Social> self(this);
    m_cloud.store("GET", "users/" + ownUid() + "/inbox?pageSize=" + std::to_string(inboxPage), std::nullopt,
        [self, generation, finish](Result<Json> reply) {
            if (!self)
                return;
            // A check of an account signed out meanwhile has nothing left to do.
            if (self->m_generation != generation) {
                finish();
                return;
            }
            // A failed fetch is logged and then ends like a good one, so done says that the check
            // is over, not that it succeeded.
            if (!reply) {
                self->log("friends inbox", failureText(reply.failure()));
            } else {
                std::vector<Note> inbox;
                for (const Json& document : cloudfields::documents(*reply)) {
                    if (auto note = Note::decode(document)) {
                        inbox.push_back(std::move(*note));
                        continue;
                    }
                    // A note that cannot be trusted is never acted on, and would only take room.
                    const Json* name = jsonread::member(document, "name");
                    // drop reads nothing but the document name, so a Note with only that field
                    // filled is enough to delete by.
                    if (name && name->is_string())
                        self->drop(Note { name->get<std::string>() });
                }
                self->handleInbox(std::move(inbox));
            }
            // The order matters: while m_checking is set, check only queues. Clearing it first
            // lets both a callback in finish and checkAgainIfAsked start a real check.
            self->m_checking = false;
            finish();
            self->checkAgainIfAsked();
        });
}

void Social::handleInbox(std::vector<Note> inbox)
{
    // Oldest first, so that the newest name a friend sent is the one that stays and a stranger's
    // earliest hello is the one kept. Notes with equal times keep the order of the page.
    std::stable_sort(inbox.begin(), inbox.end(), [](const Note& a, const Note& b) { return a.at < b.at; });
    std::set<std::string> friends;
    std::map<std::string, std::string> friendNames;
    // A snapshot for the whole pass: a hello accepted in the loop below does not turn its sender
    // into a friend for the notes that follow.
    for (const Friend& friendOf : m_list) {
        friends.insert(friendOf.to);
        friendNames[friendOf.to] = friendOf.name;
    }
    std::vector<Note> asking;
    std::map<std::string, int> strangerHellos;
    std::vector<Received> received;
    for (const Note& note : inbox) {
        // Already acted on but still in the inbox, so only the delete is tried again; the note is
        // not logged a second time.
        if (m_handled.contains(note.document)) {
            drop(note);
            continue;
        }
        handleNote(note, friends, asking, strangerHellos);
        if (note.kind == "hello")
            continue;
        // Every first-seen note other than a hello is logged, including one that handleNote kept
        // from the note hook.
        received.push_back({ note.kind, shown(note.from, note.name), note.pet, note.find, note.at });
        const auto stored = friendNames.find(note.from);
        // "A friend" is what decode puts in for a blank name, so it must not replace a name
        // already known.
        if (stored != friendNames.end() && stored->second != note.name && note.name != "A friend") {
            for (const Friend& friendOf : m_list) {
                if (friendOf.to == note.from)
                    renameFriend(friendOf, note.name, friendOf.pet);
            }
            // Keeps the map in step, so further notes with the same new name do not rename again.
            stored->second = note.name;
        }
    }
    // The list is rebuilt on each pass from hellos left in the inbox, so one that has since been
    // deleted there disappears from it.
    m_asking = std::move(asking);
    emit askingChanged();
    record(received);
}

void Social::handleNote(const Note& note, const std::set<std::string>& friends, std::vector<Note>& asking,
    std::map<std::string, int>& strangerHellos)
{
    const bool fromFriend = friends.contains(note.from);
    if (note.kind != "hello" || fromFriend)
        setPending(note.from, false);
    if (note.kind == "hello" && !fromFriend) {
        if (invited(note.invite)) {
            accept(note, [](const std::optional<std::string>&) { });
            return;
        }
        // A stranger's further hellos are dropped, so no one can fill the inbox page.
        const bool waiting = std::any_of(asking.begin(), asking.end(), [&](const Note& a) { return a.from == note.from; });
        if (!waiting && strangerHellos[note.from]++ < hellosPerStranger) {
            asking.push_back(note);
        } else {
            m_handled.insert(note.document);
            drop(note);
        }
        return;
    }
    // Marked before anything is done, so that a note whose delete fails is not replayed by the
    // next check.
    m_handled.insert(note.document);
    if (note.kind == "hello") {
        drop(note);
        return;
    }
    // A filled vs marks an answered round. It is scored and reported through rpsResult, without
    // passing the gate or the note hook; tally comes before tallyLine so that the line is asked
    // for after this round was added.
    if (note.kind == "rps" && !note.vs.empty()) {
        const int result = rps(note.vs, note.move);
        tally(note.from, result);
        if (m_hooks.rpsResult)
            m_hooks.rpsResult(shown(note.from, note.name), note.vs, note.move, result, tallyLine(note.from));
        drop(note);
        return;
    }
    // An opening move is kept and then carries on like any other note, through the gate to the
    // note hook.
    if (note.kind == "rps")
        rpsKeep(note);
    const bool isPotato = note.kind == "potato" || note.kind == "popped";
    if (isPotato && m_hooks.potato)
        m_hooks.potato(note);
    // Gifts of a known find and potatoes never reach the gate. A "gift" whose find was unknown,
    // and so reads as "", does.
    if (!notes::isGift(note.kind, note.find) && !isPotato && !allow(note.from, note.kind, levelOf(note.from))) {
        drop(note);
        return;
    }
    if (m_hooks.note)
        m_hooks.note(note.kind, shown(note.from, note.name), note.pet, note.find);
    drop(note);
}

namespace {

// Missing, unparsable or non-array text gives an empty list, and entries that are not objects are
// skipped, so damaged prefs cost entries but do not fail the load.
std::vector<Received> readRecent(const std::optional<std::string>& text)
{
    std::vector<Received> out;
    const auto list = jsonread::parse(text.value_or("[]"));
    if (!list || !list->is_array())
        return out;
    const auto textOf = [](const Json& entry, const char* key, const char* missing) {
        const Json* value = jsonread::member(entry, key);
        return value && value->is_string() ? value->get<std::string>() : std::string(missing);
    };
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        out.push_back({ textOf(entry, "kind", "null"), textOf(entry, "name", "null"), textOf(entry, "pet", ""),
            textOf(entry, "find", ""), jsonread::intOr(entry, "at", 0) });
    }
    return out;
}

}

void Social::loadRecent()
{
    m_recent = readRecent(m_prefs.getText("friends.recent"));
    if (m_recent.size() > maxRecent)
        m_recent.resize(maxRecent);
    emit recentChanged();
}

void Social::record(const std::vector<Received>& entries)
{
    // Read afresh so that the merge starts from what is stored now, not from an older copy in
    // memory.
    m_prefs.reload();
    std::vector<Received> all = entries;
    const auto stored = readRecent(m_prefs.getText("friends.recent"));
    all.insert(all.end(), stored.begin(), stored.end());
    // Newest first, the reverse of the inbox order, so the resize below cuts the oldest. At equal
    // times the new entries stay ahead of the stored ones, as they were put in first.
    std::stable_sort(all.begin(), all.end(), [](const Received& a, const Received& b) { return a.at > b.at; });
    if (all.size() > maxRecent)
        all.resize(maxRecent);
    // With nothing new the prefs are not written, but m_recent is still refreshed from them.
    if (!entries.empty()) {
        Json list = Json::array();
        for (const Received& entry : all)
            list.push_back({ { "kind", entry.kind }, { "name", entry.name }, { "pet", entry.pet }, { "at", entry.at }, { "find", entry.find } });
        // By default dump throws on text that is not valid UTF-8; replace writes a substitute
        // character instead.
        m_prefs.put("friends.recent", list.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    m_recent = std::move(all);
    emit recentChanged();
}

}
