/*
 * Holds the account side of the friends feature: what is kept on this computer, what goes when the
 * account changes, and the circle and rock-paper-scissors on top of it. init loads the stored
 * state and hands over to signedInOrOut, which runs again at each change of sign-in and starts or
 * stops the push stream and the check timer; both lead to check(). Cloud calls answer later, so
 * their callbacks hold a QPointer and, where a reply belongs to one account, compare m_generation
 * with the value they captured. A change to stored state goes to memory, then to the prefs store,
 * then out as a signal.
 */
#include "pet/cloud/social.h"

#include "pet/cloud/cloud.h"
#include "pet/cloud/push_stream.h"
#include "pet/host_link/native_bridge.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "toolkit/clock.h"
#include "toolkit/prefs_store.h"

#include <QPointer>

namespace pemmo {

using jsonread::Json;

namespace {

Social* installed = nullptr;

// The order carries the rules of the game: each move beats the one before it, and rock, at the
// front, beats scissors, at the end. rps() works on these positions, so reordering the list
// changes who wins.
constexpr std::array<std::string_view, 3> moves { "rock", "paper", "scissors" };

int moveIndex(std::string_view move)
{
    const auto found = std::find(moves.begin(), moves.end(), move);
    return found == moves.end() ? -1 : static_cast<int>(found - moves.begin());
}

}

Social::Social(Cloud& cloud, PrefsStore& prefs, const Clock& clock, QUrl backend, QObject* parent)
    : QObject(parent)
    , m_cloud(cloud)
    , m_prefs(prefs)
    , m_clock(clock)
    , m_backend(std::move(backend))
{
    m_stream = std::make_unique<PushStream>(m_backend, [this](PushStream::TokenDone done) {
        m_cloud.bearer([done](Result<std::string> token) {
            done(token ? std::optional<std::string>(*token) : std::nullopt);
        });
    });
    // Notes may have arrived while the stream was closed, so its opening checks the inbox too.
    connect(m_stream.get(), &PushStream::opened, this, [this] { check(); });
    connect(m_stream.get(), &PushStream::inboxNews, this, [this] { check(); });
    m_checkTimer.setInterval(static_cast<int>(checkEveryMs));
    connect(&m_checkTimer, &QTimer::timeout, this, [this] { check(); });
}

Social::~Social()
{
    // Another Social may have been installed since, and that pointer must survive the end of this
    // one.
    if (installed == this)
        installed = nullptr;
}

Social* Social::instance()
{
    return installed;
}

void Social::setInstance(Social* social)
{
    installed = social;
}

std::int64_t Social::nowMs() const
{
    return m_clock.nowMs();
}

std::string Social::ownUid() const
{
    return m_cloud.uid().value_or("");
}

void Social::log(const std::string& area, const std::string& error) const
{
    qInfo("%s: %s", area.c_str(), withoutQueries(error).c_str());
}

bool Social::isListening() const
{
    return m_stream->isRunning();
}

bool Social::isStreamOpen() const
{
    return m_stream->isOpen();
}

void Social::init()
{
    // The stored state has to be in place before signedInOrOut runs, because its first run keeps
    // it for the account it finds.
    loadStored();
    connect(&m_cloud, &Cloud::emailChanged, this, &Social::signedInOrOut);
    signedInOrOut();
}

void Social::loadStored()
{
    loadPending();
    rpsLoad();
    loadTallies();
    loadCircle();
    loadRecent();
}

void Social::signedInOrOut()
{
    m_checkTimer.stop();
    m_stream->stop();
    const auto& email = m_cloud.email();
    const std::optional<std::string> account = email ? std::optional<std::string>(ownUid()) : std::nullopt;
    // The first run after start keeps what it loaded for the account it finds signed in.
    if (m_signedInAs != account && (m_generation > 0 || !account))
        forget();
    // From here on, callbacks that compare generations drop replies to older requests. The number
    // rises even when the account is unchanged, so refresh below has to ask again.
    ++m_generation;
    m_checking = false;
    m_signedInAs = account;
    // A check asked for under the account before is one of this account's now.
    checkAgainIfAsked();
    if (!account)
        return;
    m_stream->start();
    refresh();
    myCode([](const Result<std::string>&) { });
    m_checkTimer.start();
}

// Everything an account's friends left on this computer goes, kept and in memory, so a
// new account starts from nothing. The tallies of games stay, as sign-out keeps them.
void Social::forget()
{
    m_list.clear();
    emit listChanged();
    m_asking.clear();
    emit askingChanged();
    m_pending.clear();
    m_prefs.remove("friends.pending");
    emit pendingChanged();
    m_recent.clear();
    m_prefs.remove("friends.recent");
    emit recentChanged();
    m_circle = Circle();
    m_prefs.remove("friends.circle");
    emit circleChanged();
    m_rpsWaiting.clear();
    m_prefs.remove("rps.waiting");
    emit rpsWaitingChanged();
    m_sentAt.clear();
    m_handled.clear();
}

// Pending.

void Social::setPending(const std::string& uid, bool isPending)
{
    // Works on a copy, so that adding a uid already there, or removing one that is not, costs
    // neither a write nor a signal.
    std::set<std::string> next = m_pending;
    if (isPending)
        next.insert(uid);
    else
        next.erase(uid);
    if (next == m_pending)
        return;
    m_pending = std::move(next);
    m_prefs.put("friends.pending", std::vector<std::string>(m_pending.begin(), m_pending.end()));
    emit pendingChanged();
}

void Social::loadPending()
{
    const auto stored = m_prefs.getTextList("friends.pending").value_or(std::vector<std::string> {});
    m_pending.clear();
    for (const auto& uid : stored) {
        if (notes::isUid(uid))
            m_pending.insert(uid);
    }
    emit pendingChanged();
}

// The circle.

void Social::loadCircle()
{
    m_circle = Circle::decode(m_prefs.getText("friends.circle"));
    emit circleChanged();
}

// Keeps the circle as given, without a new stamp. pullCircle relies on this: a fresh stamp would
// make the copy just read from the cloud look like a newer local edit.
void Social::storeCircle(const Circle& circle)
{
    m_circle = circle;
    m_prefs.put("friends.circle", circle.encode());
    emit circleChanged();
}

// The entry for changes made on this computer. The local copy is kept first, so the change holds
// here when signed out or when the upload fails, which is only logged.
void Social::setCircle(const Circle& circle)
{
    const Circle stamped = circle.stamped(nowMs());
    storeCircle(stamped);
    const std::string uid = ownUid();
    if (uid.empty())
        return;
    const Json body { { "fields", { { "json", cloudfields::text(stamped.encode()) } } } };
    QPointer<Social> self(this);
    m_cloud.store("PATCH", "users/" + uid + "/social/circle", body, [self](Result<Json> reply) {
        if (self && !reply)
            self->log("friends circle", failureText(reply.failure()));
    });
}

void Social::pullCircle(std::function<void()> done)
{
    const std::string uid = ownUid();
    const std::uint64_t generation = m_generation;
    QPointer<Social> self(this);
    m_cloud.store("GET", "users/" + uid + "/social/circle", std::nullopt, [self, generation, done](Result<Json> reply) {
        // After a change of account done is not called, so the refresh waiting for it ends here
        // too.
        if (!self || self->m_generation != generation)
            return;
        if (!reply) {
            // A 404 means no circle has been stored for this account yet, which is normal and not
            // worth a log line.
            const auto error = StoreError::of(reply.failure());
            if (!error || error->status != 404)
                self->log("friends circle", failureText(reply.failure()));
        } else {
            const Circle cloudCircle = Circle::decode(cloudfields::field(*reply, "json"));
            // The later stamp wins. With 500 here and 800 in the cloud the cloud's copy is taken;
            // with equal stamps the local one stays.
            if (self->m_circle.at < cloudCircle.at)
                self->storeCircle(cloudCircle);
        }
        if (done)
            done();
    });
}

std::string Social::levelOf(const std::string& uid) const
{
    const auto found = m_circle.levels.find(uid);
    return found != m_circle.levels.end() ? found->second : m_circle.level;
}

std::string Social::shown(const std::string& uid, const std::string& name) const
{
    const auto found = m_circle.names.find(uid);
    return found != m_circle.names.end() ? found->second : name;
}

// Sends to one member after another, each send starting when the one before has answered. The
// recipients are copied from the friend list at the start, so members who are not friends are left
// out and a list reload midway changes nothing.
void Social::sendGroup(const Group& group, const std::string& kind, std::optional<std::string> move, TextDone done)
{
    std::vector<Friend> recipients;
    for (const Friend& friendOf : m_list) {
        if (std::find(group.members.begin(), group.members.end(), friendOf.to) != group.members.end())
            recipients.push_back(friendOf);
    }
    if (recipients.empty()) {
        done("Nobody in " + group.name + " yet.");
        return;
    }
    NativeBridge::stat("group_note_sent", { { "kind", Value(kind) }, { "size", Value(std::int64_t(recipients.size())) } });
    struct Run {
        std::vector<Friend> recipients;
        std::size_t next = 0;
        int sent = 0;
        std::optional<std::string> firstFailure;
    };
    auto run = std::make_shared<Run>(Run { std::move(recipients) });
    auto step = std::make_shared<std::function<void()>>();
    QPointer<Social> self(this);
    *step = [self, run, step, kind, move, done] {
        if (!self)
            return;
        if (run->next >= run->recipients.size()) {
            const auto total = run->recipients.size();
            // For three friends with one refusal, sent is 2 and the text is "Sent to 2 of 3. "
            // plus the first failure. When nobody was reached, the failure stands alone.
            if (run->sent == static_cast<int>(total))
                done(std::nullopt);
            else if (run->sent > 0)
                done("Sent to " + std::to_string(run->sent) + " of " + std::to_string(total) + ". " + *run->firstFailure);
            else
                done(run->firstFailure);
            *step = nullptr;
            // The function held by step captured step itself; clearing it breaks that ring, so the
            // run can be freed.
            return;
        }
        const Friend& to = run->recipients[run->next++];
        self->send(to, kind, move, [run, step](const std::optional<std::string>& text) {
            if (text && !run->firstFailure)
                run->firstFailure = text;
            else if (!text)
                ++run->sent;
            if (*step)
                (*step)();
        });
    };
    (*step)();
}

// Rock-paper-scissors.

int Social::rps(const std::string& mine, const std::string& theirs)
{
    const int a = moveIndex(mine);
    const int b = moveIndex(theirs);
    if (a < 0 || b < 0 || a == b)
        return 0;
    // One place ahead wins, counted round the end. Paper against rock gives 1 - 0 = 1, a win; rock
    // against scissors gives 0 - 2 = -2, which becomes 1, also a win; rock against paper gives -1,
    // which becomes 2, a loss. The + 3 is needed because % keeps a negative sign in C++.
    return ((a - b) % 3 + 3) % 3 == 1 ? 1 : -1;
}

// Each sender has one waiting challenge at most: a newer one takes the place of the older.
void Social::rpsKeep(const Note& challenge)
{
    if (!notes::isMove(challenge.move))
        return;
    std::erase_if(m_rpsWaiting, [&](const Note& waiting) { return waiting.from == challenge.from; });
    m_rpsWaiting.push_back(challenge);
    rpsSave();
}

void Social::rpsSave()
{
    const std::int64_t now = nowMs();
    // A challenge lasts 12 hours (43,200,000 ms) and is gone at exactly that age. Pruning happens
    // on saving, which is why rpsLoad ends with a save: it clears out what expired since the last
    // one.
    std::erase_if(m_rpsWaiting, [now](const Note& waiting) { return waiting.at <= now - rpsWaitMs; });
    Json list = Json::array();
    for (const Note& waiting : m_rpsWaiting) {
        list.push_back(
            { { "from", waiting.from }, { "name", waiting.name }, { "pet", waiting.pet }, { "move", waiting.move }, { "at", waiting.at } });
    }
    // With `replace`, invalid UTF-8 in a name is written as a substitute character, where the
    // default handler would throw.
    m_prefs.put("rps.waiting", list.dump(-1, ' ', false, Json::error_handler_t::replace));
    emit rpsWaitingChanged();
}

void Social::rpsLoad()
{
    m_rpsWaiting.clear();
    const auto list = jsonread::parse(m_prefs.getText("rps.waiting").value_or("[]"));
    if (list && list->is_array()) {
        for (const Json& entry : *list) {
            const Json* from = jsonread::member(entry, "from");
            const Json* move = jsonread::member(entry, "move");
            if (!from || !from->is_string() || !notes::isUid(from->get<std::string>()) || !move || !move->is_string())
                continue;
            Note note;
            note.kind = "rps";
            note.from = from->get<std::string>();
            const Json* name = jsonread::member(entry, "name");
            note.name = name && name->is_string() ? notes::cutUtf16(name->get<std::string>(), notes::maxNameUnits) : "A friend";
            const Json* pet = jsonread::member(entry, "pet");
            note.pet = pet && pet->is_string() ? notes::knownPet(pet->get<std::string>()) : "";
            note.move = move->get<std::string>();
            // A missing time counts as 0, and the save at the end then drops the challenge as
            // expired.
            note.at = jsonread::intOr(entry, "at", 0);
            if (notes::isMove(note.move))
                m_rpsWaiting.push_back(std::move(note));
        }
    }
    rpsSave();
}

void Social::loadTallies()
{
    m_tallies.clear();
    const auto map = jsonread::parse(m_prefs.getText("rps.tally").value_or("{}"));
    if (!map || !map->is_object())
        return;
    for (const auto& [uid, entry] : map->items()) {
        // An entry is won, lost and drawn, in that order: [4, 2, 1] is kept, while [4, -1, 1] or a
        // list of two is skipped.
        if (!entry.is_array() || entry.size() != 3)
            continue;
        std::array<std::int64_t, 3> counts {};
        bool readable = true;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto count = jsonread::intOf(entry[i]);
            readable = readable && count && *count >= 0;
            counts[i] = count.value_or(0);
        }
        // A damaged entry loses only itself.
        if (readable)
            m_tallies[uid] = counts;
    }
}

void Social::tally(const std::string& uid, int result)
{
    if (m_hooks.rpsPlayed)
        m_hooks.rpsPlayed(result);
    // Counting starts from the stored tallies, not from what memory held. The whole map is then
    // written back, so an entry that loadTallies skipped is gone from the store afterwards.
    loadTallies();
    auto& counts = m_tallies[uid];
    ++counts[result >= 1 ? 0 : result < 0 ? 1 : 2];
    Json map = Json::object();
    for (const auto& [friendUid, entry] : m_tallies)
        map[friendUid] = Json::array({ entry[0], entry[1], entry[2] });
    m_prefs.put("rps.tally", map.dump());
}

std::string Social::tallyLine(const std::string& uid) const
{
    const auto found = m_tallies.find(uid);
    if (found == m_tallies.end())
        return {};
    // Draws are counted but not shown, so counts of 4, 2 and 1 read as 4 to 2.
    return std::to_string(found->second[0]) + "\u2013" + std::to_string(found->second[1]);
}

void Social::answerRps(const Note& challenge, const std::string& mine,
    std::function<void(int result, std::optional<std::string> text)> done)
{
    notes::Outgoing answer;
    answer.kind = "rps";
    answer.move = mine;
    answer.vs = challenge.move;
    QPointer<Social> self(this);
    const std::uint64_t generation = m_generation;
    // The game counts only once the answer was sent; after a failure nothing is tallied and the
    // challenge keeps waiting.
    sendNote(challenge.from, answer, [self, generation, challenge, mine, done](std::optional<Failure> failure) {
        if (!self)
            return;
        if (failure) {
            const auto error = StoreError::of(*failure);
            done(0, error && error->status == 403 ? self->shown(challenge.from, challenge.name) + " has not added you back yet."
                                                  : cloudtext::told("rps", "Could not send. ", *failure));
            return;
        }
        // After a switch of account the waiting list is another account's and is left alone. The
        // game is still tallied below, as tallies outlast the account.
        if (self->m_generation == generation) {
            std::erase_if(self->m_rpsWaiting, [&](const Note& waiting) { return waiting.from == challenge.from; });
            self->rpsSave();
        }
        const int result = rps(mine, challenge.move);
        self->tally(challenge.from, result);
        NativeBridge::stat("rps_result", { { "result", Value(std::int64_t(result)) } });
        done(result, std::nullopt);
    });
}

}
