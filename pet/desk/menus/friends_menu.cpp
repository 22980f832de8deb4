/*
 * Turns a snapshot of friends, notes and potato into menu rows, and carries out the pick of such a
 * row through Social and its sibling services. An opening runs prepare, then view, then items; a
 * later pick comes back to perform as a text id, which is split at its colons into an action, a
 * friend or group, and a choice. The id builders and perform must therefore agree on the number of
 * parts. Friends, groups, requests and challenges are looked up again at the pick, since they may
 * have gone while the menu stood open. Callbacks hold a weak pointer to m_alive and touch the menu
 * only while it has not expired.
 */
#include "pet/desk/menus/friends_menu.h"

#include "pet/cloud/cloud.h"
#include "pet/cloud/social.h"
#include "pet/cloud/social_services.h"
#include "pet/desk/menus/menu_reports.h"
#include "pet/desk/menus/menu_rows.h"
#include "pet/host_link/desk_channel.h"
#include "pet/mind/pet_names.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "pet/style/eye_style.h"
#include "pet/style/style_name.h"
#include "toolkit/one_shot_timers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace pemmo {

using menu_rows::heading;
using menu_rows::item;
using menu_rows::separator;
using menu_rows::submenu;

namespace {

// Both views point at string literals in the tables below, so they stay valid for the whole run.
struct Labelled {
    std::string_view value;
    std::string_view label;
};

// The order here is the order of the rows, and the last entry is what levelLabel falls back to.
constexpr std::array<Labelled, 4> levels { { { "off", "Off" }, { "rarely", "Rarely" }, { "sometimes", "Sometimes" },
    { "anytime", "Anytime" } } };
// Wider than the kinds a row can send, because "Recent" also shows kinds such as "hello" and
// "popped". A kind added to noteKinds or teaseKinds needs an entry here, or its row has no glyph.
constexpr std::array<Labelled, 15> kindGlyphs { {
    { "heart", "❤️" }, { "wave", "👋" }, { "laugh", "😂" }, { "yawn", "🥱" }, { "cheer", "🎉" }, { "hello", "🤝" },
    { "gift", "🎁" }, { "poke", "👉" }, { "raspberry", "😝" }, { "tickle", "🪶" }, { "snowball", "❄️" },
    { "boo", "👻" }, { "rps", "✊✋✌️" }, { "potato", "🥔" }, { "popped", "🥔💥" },
} };
// Used both to build the game rows and, through isMoveName, to check a picked move, so a new move
// is offered and accepted together.
constexpr std::array<Labelled, 3> moves { { { "rock", "✊" }, { "paper", "✋" }, { "scissors", "✌️" } } };
// This list and teaseKinds both make the rows of sendItems and limit what send lets through.
constexpr std::array<std::string_view, 5> noteKinds { "heart", "wave", "laugh", "yawn", "cheer" };
constexpr std::array<std::string_view, 5> teaseKinds { "poke", "raspberry", "tickle", "snowball", "boo" };
constexpr std::size_t recentShown = 15;
constexpr std::int64_t minuteMs = 60'000;
constexpr std::int64_t potatoMaxMinutes = 60;
constexpr std::string_view defaultSign = "🤝";

// What a menu about to open still waits for (one for its own asking), and what builds it,
// once: when nothing is left to wait for, or at the time-out.
struct Waiting {
    explicit Waiting(std::function<void()> build)
        : ready(std::move(build))
    {
    }

    // With a code and a league table both outstanding, left stands at 3: prepare's own call takes
    // it to 2 and the two answers take it to 0, which builds.
    void arrived()
    {
        if (--left == 0)
            build();
    }

    void build()
    {
        // The callback is taken out before it runs, so a second call finds it empty. That makes it
        // harmless when the last answer comes after the time-out, or the time-out after the last
        // answer.
        if (ready)
            std::exchange(ready, {})();
    }

    // Starts at one for prepare itself, so an answer that arrives at once cannot build the menu
    // while other requests are still being set up.
    int left = 1;
    std::function<void()> ready;
};

// An unknown kind gives an empty view; recentSign replaces that with the default sign.
std::string_view glyphOf(std::string_view kind)
{
    for (const Labelled& entry : kindGlyphs) {
        if (entry.value == kind)
            return entry.label;
    }
    return {};
}

// A level that is not in the table reads as "Anytime", the last entry.
std::string_view levelLabel(std::string_view level)
{
    for (const Labelled& entry : levels) {
        if (entry.value == level)
            return entry.label;
    }
    return levels.back().label;
}

bool isMoveName(std::string_view move)
{
    return std::any_of(moves.begin(), moves.end(), [&](const Labelled& m) { return m.value == move; });
}

// "heart" reads "Heart".
std::string capitalised(std::string_view word)
{
    std::string text(word);
    // Only the ASCII letters a to z are raised, and the empty check comes first because front()
    // needs at least one character.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

// Cuts at every colon and keeps empty parts: "friendLevel:u1:" gives "friendLevel", "u1" and "".
// The empty last part is how the Default visits row is told apart, so it must not be dropped. Text
// without a colon, even empty text, still gives one part, which is why perform may call front()
// unchecked.
std::vector<std::string> split(const std::string& id)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = id.find(':', start);
        parts.push_back(id.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

// Nothing comes back when the id matches no style in styleOrder; requestLabel then leaves the
// style out.
std::optional<EyeStyle> catalogueStyle(std::string_view id)
{
    for (const EyeStyle style : styleOrder()) {
        if (styleId(style) == id)
            return style;
    }
    return std::nullopt;
}

// The "(with …)" part appears only when the pet's id is a known style whose label is not empty;
// otherwise the row is just glyph, name and request.
std::string requestLabel(const Note& request, std::string_view customShapeName)
{
    std::string label = std::string(menu_reports::familyGlyph(request.pet)) + "  " + request.name;
    if (const std::optional<EyeStyle> style = catalogueStyle(request.pet)) {
        const std::string name = stylename::displayLabel(*style, customShapeName);
        if (!name.empty())
            label += " (with " + name + ")";
    }
    return label + " wants to be friends";
}

std::string recentSign(const Received& entry)
{
    // A gift shows the emoji of the find that was given instead of the general gift glyph.
    if (entry.kind == "gift")
        return "🎁 " + std::string(findById(entry.find).emoji);
    const std::string_view glyph = glyphOf(entry.kind);
    return std::string(glyph.empty() ? defaultSign : glyph);
}

// The prefix must end in a colon, as the level is appended directly. With noneChosen set no row is
// marked, whatever current holds.
std::vector<MenuItem> levelItems(const std::string& prefix, const std::string& current, bool noneChosen)
{
    std::vector<MenuItem> items;
    for (const Labelled& level : levels)
        items.push_back(item(std::string(level.label), prefix + std::string(level.value), !noneChosen && level.value == current));
    return items;
}

// The rows under one friend: notes and games to send, the potato, the visits level and, when there
// are finds, gifts.
std::vector<MenuItem> friendItems(const FriendsView& view, const Friend& friendOf)
{
    std::vector<MenuItem> items = friends_menu::sendItems("friendSend:" + friendOf.to);
    // A friend already in the potato's seen list gets a plain heading in place of a row to pick,
    // so the menu does not offer them the same potato again.
    const std::vector<std::string>& held = view.potato.seen;
    if (std::find(held.begin(), held.end(), friendOf.to) == held.end())
        items.push_back(item(view.potato.name ? "🥔  Pass the Hot Potato" : "🥔  Start a Hot Potato", "friendPotato:" + friendOf.to));
    else
        items.push_back(heading("🥔  Has Had This Potato"));

    const auto own = view.circle.levels.find(friendOf.to);
    const bool hasOwn = own != view.circle.levels.end();
    const std::string prefix = "friendLevel:" + friendOf.to + ":";
    // The Default row's id is the bare prefix, "friendLevel:u1:", which setLevel receives as an
    // empty level. Its label names the general level that then applies.
    std::vector<MenuItem> visits { item("Default (" + std::string(levelLabel(view.circle.level)) + ")", prefix, !hasOwn) };
    // Without a level of their own the friend has no marked level here, so Default is the one
    // marked row.
    for (MenuItem& level : levelItems(prefix, hasOwn ? own->second : std::string(), !hasOwn))
        visits.push_back(std::move(level));
    items.push_back(submenu("Visits", std::move(visits)));

    if (!view.finds.empty()) {
        std::vector<MenuItem> gifts;
        for (const FindTally& find : view.finds)
            gifts.push_back(item(std::string(findById(find.id).emoji) + "  " + findLabel(find.id), "friendGive:" + friendOf.to + ":" + find.id));
        items.push_back(separator());
        items.push_back(submenu("🎁  Give Something It Found", std::move(gifts)));
    }
    return items;
}

}

namespace friends_menu {

// Whole minutes left, counting the one under way: 90,000 ms gives 1 + 1 = 2, and 59,999 ms gives
// 1. A full hour would give 61 and is held to 60; a time already past is held to 1, so the heading
// does not show zero or less.
std::int64_t potatoMinutes(std::int64_t untilMs, std::int64_t nowMs)
{
    return std::clamp<std::int64_t>((untilMs - nowMs) / minuteMs + 1, 1, potatoMaxMinutes);
}

// Shared by single friends and groups. The prefix carries the action and the target without a
// final colon, so "friendSend:u1" becomes "friendSend:u1:heart", the three parts perform expects.
std::vector<MenuItem> sendItems(const std::string& prefix)
{
    std::vector<MenuItem> items;
    for (const std::string_view kind : noteKinds)
        items.push_back(item(std::string(glyphOf(kind)) + "  Send " + capitalised(kind), prefix + ":" + std::string(kind)));
    std::vector<MenuItem> game;
    // The move is joined with a dash, as in "rps-rock", because another colon would make a fourth
    // part and perform would pass the id by.
    for (const Labelled& move : moves)
        game.push_back(item(std::string(move.label) + "  Play " + capitalised(move.value), prefix + ":rps-" + std::string(move.value)));
    items.push_back(submenu("🆚  Rock, Paper, Scissors", std::move(game)));
    std::vector<MenuItem> teases;
    for (const std::string_view kind : teaseKinds)
        teases.push_back(item(std::string(glyphOf(kind)) + "  " + capitalised(kind), prefix + ":" + std::string(kind)));
    items.push_back(submenu("😜  Tease", std::move(teases)));
    return items;
}

// Builds from the view alone and asks no service, so what the rows say is fixed at the moment the
// view was taken.
std::vector<MenuItem> items(const FriendsView& view)
{
    std::vector<MenuItem> items;
    // The same threshold of two friends as in prepare, which loads no table for fewer. A table
    // that has not come in time simply leaves "This Week" out.
    if (view.friends.size() >= 2 && view.league) {
        menu_reports::LeagueStanding standing { .me = view.league->me, .points = view.league->points, .friends = {}, .nicknames = view.circle.names };
        for (const Friend& f : view.friends)
            standing.friends.emplace_back(f.to, f.name);
        items.push_back(submenu("This Week", menu_reports::leagueRows(standing)));
        items.push_back(separator());
    }
    // The ellipsis stands in while the code or the name is not yet known; the rows can be picked
    // all the same.
    items.push_back(item("Your Code: " + view.code.value_or("…"), "friendCode"));
    items.push_back(item("Friends See You as " + view.ownName.value_or("…") + "…", "friendName"));
    items.push_back(item("Add a Friend…", "friendAdd"));

    if (!view.asking.empty()) {
        items.push_back(separator());
        for (const Note& request : view.asking) {
            items.push_back(submenu(requestLabel(request, view.customShapeName),
                { item("Accept", "friendYes:" + request.from), item("Ignore", "friendNo:" + request.from) }));
        }
    }
    if (view.potato.name) {
        items.push_back(separator());
        items.push_back(heading("🥔  Hot Potato from " + *view.potato.name + " · "
            + std::to_string(potatoMinutes(view.potato.until, view.nowMs)) + " min · Pass It On Below"));
    }
    if (!view.challenges.empty()) {
        items.push_back(separator());
        // Each answer's id names the challenger and the move, for example "friendRps:u1:rock"; the
        // challenge itself is found again from the challenger when picked.
        for (const Note& challenge : view.challenges) {
            std::vector<MenuItem> answers;
            for (const Labelled& move : moves)
                answers.push_back(item(std::string(move.label) + "  " + capitalised(move.value), "friendRps:" + challenge.from + ":" + std::string(move.value)));
            items.push_back(submenu("✊✋✌️  " + challenge.name + " challenged you", std::move(answers)));
        }
    }
    if (!view.recent.empty()) {
        std::vector<MenuItem> lines;
        // Takes entries from the front of the list and stops at fifteen, or sooner when there are
        // fewer.
        for (std::size_t i = 0; i < view.recent.size() && i < recentShown; ++i) {
            const Received& entry = view.recent[i];
            lines.push_back(heading(recentSign(entry) + "  " + entry.line() + " · " + menu_reports::ago(entry.at, view.nowMs)));
        }
        items.push_back(separator());
        items.push_back(submenu("Recent", std::move(lines)));
    }
    items.push_back(separator());
    // The "*" stands where a friend's id would be and tells setLevel to change the general level.
    items.push_back(submenu("Visits From Friends", levelItems("friendLevel:*:", view.circle.level, false)));
    for (const Group& group : view.circle.groups)
        items.push_back(submenu("👥  " + group.name, sendItems("friendGroup:" + group.id)));
    if (view.friends.empty())
        items.push_back(heading("No friends yet"));

    const auto dialled = [&](const Friend& f) {
        return std::find(view.circle.dial.begin(), view.circle.dial.end(), f.to) != view.circle.dial.end();
    };
    // Two passes over the same list put dialled friends first and keep the list's order within
    // both halves: with A, B, C and only C dialled, the rows run C, A, B.
    for (const bool first : { true, false }) {
        for (const Friend& f : view.friends) {
            if (dialled(f) != first)
                continue;
            // The user's own nickname for a friend goes before the name the friend chose.
            const auto nickname = view.circle.names.find(f.to);
            const std::string& shown = nickname != view.circle.names.end() ? nickname->second : f.name;
            items.push_back(submenu(std::string(menu_reports::familyGlyph(f.pet)) + "  " + shown, friendItems(view, f)));
        }
    }
    return items;
}

}

FriendsMenu::FriendsMenu(DeskChannel& host, Cloud& cloud, SocialServices& social, FriendsDesk& desk,
    OneShotTimers& timers, std::function<std::int64_t()> nowMs, std::optional<std::string> code)
    : m_host(host)
    , m_cloud(cloud)
    , m_social(social)
    , m_desk(desk)
    , m_timers(timers)
    , m_nowMs(std::move(nowMs))
    , m_code(std::move(code))
{
}

// The callbacks test whether their weak pointer has expired, not the flag's value, so nothing that
// outlives the menu should hold m_alive strongly.
FriendsMenu::~FriendsMenu()
{
    *m_alive = false;
}

// Starts the requests the menu benefits from and runs ready once, when the code and league answers
// are in or the wait is over.
void FriendsMenu::prepare(std::function<void()> ready)
{
    const std::weak_ptr<bool> alive = m_alive;
    // Marks this opening. Answers that carry an older count are not stored, so a slow one cannot
    // overwrite what a later opening, a rename or a change of account has set.
    const std::int64_t count = ++m_menuCount;
    // The name is asked for but not waited for: if it comes late, this menu shows the previous
    // name or an ellipsis.
    m_cloud.name([this, alive, count](const std::string& name) {
        if (!alive.expired() && m_menuCount == count)
            m_ownName = name;
    });
    // Whichever comes first, all that is waited for or the time-out, builds the menu.
    auto waiting = std::make_shared<Waiting>(std::move(ready));
    // The code made at sign-in (or here, when that failed) shows as it opens.
    if (!m_code) {
        // Counted before the request goes out, so an answer given during the call is already
        // accounted for.
        ++waiting->left;
        m_social.social().myCode([this, alive, count, waiting](const Result<std::string>& code) {
            // A stale or failed answer leaves m_code alone but still counts as arrived below, or
            // the menu would sit until the time-out.
            if (!alive.expired() && m_menuCount == count && code)
                m_code = *code;
            waiting->arrived();
        });
    }
    const std::vector<Friend>& friends = m_social.social().list();
    if (friends.size() >= 2) {
        ++waiting->left;
        std::vector<std::string> uids;
        for (const Friend& f : friends)
            uids.push_back(f.to);
        // The table handed over is ignored, as view reads it from the league itself; the answer
        // matters only as a sign that the wait is over.
        m_social.league().load(uids, [waiting](const std::optional<LeagueTable>&) { waiting->arrived(); });
    }
    // More than one means an answer is still outstanding. With nothing to wait for, or when all
    // answers came during the calls, no timer is needed.
    if (waiting->left > 1)
        m_timers.after(leagueWaitMs, [waiting] { waiting->build(); });
    // Gives up prepare's own count, last of all, and builds at once when nothing else is pending.
    waiting->arrived();
}

// Raising the count keeps name and code answers asked for by an earlier prepare from landing in
// the new account.
void FriendsMenu::accountChanged(std::optional<std::string> code)
{
    m_code = std::move(code);
    m_ownName.reset();
    ++m_menuCount;
}

// Gathers the state of several services with a single reading of the clock, so the potato's
// minutes and the ages under "Recent" are measured from the same moment.
FriendsView FriendsMenu::view(std::vector<FindTally> finds, std::string customShapeName) const
{
    const Social& social = m_social.social();
    return FriendsView { .code = m_code,
        .ownName = m_ownName,
        .friends = social.list(),
        .asking = social.asking(),
        .challenges = social.rpsWaiting(),
        .recent = social.recent(),
        .circle = social.circle(),
        .potato = m_social.potatoes().state(),
        .league = m_social.league().table(),
        .finds = std::move(finds),
        .customShapeName = std::move(customShapeName),
        .nowMs = m_nowMs() };
}

// The three ids without a target are matched whole; the rest are told apart by first part and
// number of parts. An id that fits no pattern does nothing.
void FriendsMenu::perform(const std::string& id)
{
    if (id == "friendCode") {
        showCode();
        return;
    }
    if (id == "friendName") {
        rename();
        return;
    }
    if (id == "friendAdd") {
        addFriend();
        return;
    }
    const std::vector<std::string> parts = split(id);
    const std::string& what = parts.front();
    if ((what == "friendYes" || what == "friendNo") && parts.size() == 2)
        answerRequest(parts[1], what == "friendYes");
    else if (what == "friendRps" && parts.size() == 3)
        answerChallenge(parts[1], parts[2]);
    else if ((what == "friendSend" || what == "friendGroup") && parts.size() == 3)
        send(parts, what == "friendGroup");
    else if (what == "friendPotato" && parts.size() == 2)
        passPotato(parts[1]);
    else if (what == "friendLevel" && parts.size() == 3)
        setLevel(parts[1], parts[2]);
    else if (what == "friendGive" && parts.size() == 3)
        give(parts[1], parts[2]);
}

// Asks for the code even when one is already held, and keeps the answer for the next menu. A
// failure is told to the user and leaves the held code as it was.
void FriendsMenu::showCode()
{
    const std::weak_ptr<bool> alive = m_alive;
    m_social.social().myCode([this, alive](Result<std::string> code) {
        if (alive.expired())
            return;
        if (!code) {
            tell("Could not make your code", cloudtext::told("friends", "", code.failure()));
            return;
        }
        m_code = *code;
        // The clipboard pointer is checked before use; the alert then shows the code itself too,
        // so it can be read off.
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(QString::fromStdString(*code));
        tell("Your friend code is " + *code, "Copied. A friend adds it in Pemmo on their computer.");
    });
}

void FriendsMenu::rename()
{
    const std::weak_ptr<bool> alive = m_alive;
    AlertRequest ask { .title = "Your name for friends",
        .text = "Friends you add see this beside your pet. Keep it kind: rude, hateful or sexual names aren't allowed, "
                "including ones spelled around the rules, and Pemmo may change such a name back. Letters only, up to 20.",
        .buttons = { "Save", "Cancel" },
        .input = true,
        .placeholder = "First name" };
    m_host.askText(std::move(ask), [this, alive](const Result<std::optional<std::string>>& typed) {
        // A failed prompt, one closed without text and one with only blanks all end quietly. The
        // order matters: both layers of typed must be known to hold something before the text is
        // read.
        if (!typed || !*typed || alive.expired() || QString::fromStdString(**typed).trimmed().isEmpty())
            return;
        const std::string name = **typed;
        m_social.social().rename(name, [this, alive, name](const std::optional<std::string>& refusal) {
            if (alive.expired())
                return;
            if (refusal) {
                tell("Not that name", *refusal);
                return;
            }
            // The menu keeps the tidied name, while the text went to Social as it was typed.
            m_ownName = PetNames::tidy(name);
            // A name answer still on its way from an earlier prepare could carry the old name; the
            // new count makes it stale.
            ++m_menuCount;
        });
    });
}

void FriendsMenu::addFriend()
{
    const std::weak_ptr<bool> alive = m_alive;
    AlertRequest ask { .title = "Add a friend",
        .text = "Their six-character friend code.",
        .buttons = { "Add", "Cancel" },
        .input = true,
        .placeholder = "ABC234" };
    m_host.askText(std::move(ask), [this, alive](const Result<std::optional<std::string>>& typed) {
        if (!typed || !*typed || alive.expired() || QString::fromStdString(**typed).trimmed().isEmpty())
            return;
        // The blank test trims only for itself: the code is handed on exactly as typed, and
        // Social's answer decides between the two alerts.
        m_social.social().add(**typed, [this, alive](const std::optional<std::string>& error) {
            if (alive.expired())
                return;
            if (error)
                tell("Could not add them", *error);
            else
                tell("Added", "They will see you once they add you back.");
        });
    });
}

// Accepts or drops the request from this sender. A request that has gone since the menu was built
// is passed over in silence.
void FriendsMenu::answerRequest(const std::string& uid, bool accept)
{
    Social& social = m_social.social();
    const std::vector<Note>& asking = social.asking();
    const auto request = std::find_if(asking.begin(), asking.end(), [&](const Note& note) { return note.from == uid; });
    if (request == asking.end())
        return;
    // Copied because the iterator points into Social's own list, which dropping or accepting the
    // note may change.
    const Note note = *request;
    if (!accept) {
        // The inbox is read again once the note is gone, or it would come back at once.
        const std::weak_ptr<bool> alive = m_alive;
        social.drop(note, [this, alive] {
            if (!alive.expired())
                m_social.social().check();
        });
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    // Success is not announced here; only an error brings an alert.
    social.accept(note, [this, alive](const std::optional<std::string>& error) {
        if (error && !alive.expired())
            tell("Could not add them", *error);
    });
}

void FriendsMenu::answerChallenge(const std::string& uid, const std::string& move)
{
    Social& social = m_social.social();
    const std::vector<Note>& waiting = social.rpsWaiting();
    const auto challenge = std::find_if(waiting.begin(), waiting.end(), [&](const Note& note) { return note.from == uid; });
    // Both the challenge and the move are checked, so an id with an unknown move goes no further
    // than this.
    if (challenge == waiting.end() || !isMoveName(move))
        return;
    const Note note = *challenge;
    const std::weak_ptr<bool> alive = m_alive;
    social.answerRps(note, move, [this, alive, note, move](int result, std::optional<std::string> error) {
        if (alive.expired())
            return;
        if (error) {
            tell("Not sent", *error);
            return;
        }
        // Name and tally are read when the answer has come back, not captured at the pick, so they
        // reflect the state at that time.
        const Social& answered = m_social.social();
        m_desk.rpsShow(answered.shown(note.from, note.name), move, note.move, result, answered.tallyLine(note.from));
    });
}

// Parts are action, target and kind. The kind is checked against the same tables that built the
// rows, so "gift" or "potato" is refused here; those go through give and passPotato.
void FriendsMenu::send(const std::vector<std::string>& parts, bool toGroup)
{
    const std::string& what = parts[2];
    std::string kind = what;
    std::optional<std::string> move;
    // "rps-rock" becomes the kind "rps" with the move "rock", since the prefix is four characters
    // long. For other kinds the move stays unset.
    if (what.starts_with("rps-")) {
        kind = "rps";
        move = what.substr(4);
        if (!isMoveName(*move))
            return;
    } else if (std::find(noteKinds.begin(), noteKinds.end(), kind) == noteKinds.end()
        && std::find(teaseKinds.begin(), teaseKinds.end(), kind) == teaseKinds.end()) {
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    const auto done = [this, alive](const std::optional<std::string>& error) {
        if (error && !alive.expired())
            tell("Not sent", *error);
    };
    Social& social = m_social.social();
    // A friend or group that can no longer be found means nothing is sent and nothing is said.
    if (!toGroup) {
        if (const Friend* to = friendWith(parts[1]))
            social.send(*to, kind, move, done);
        return;
    }
    const std::vector<Group>& groups = social.circle().groups;
    const auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.id == parts[1]; });
    if (group != groups.end())
        social.sendGroup(*group, kind, move, done);
}

void FriendsMenu::passPotato(const std::string& uid)
{
    const Friend* to = friendWith(uid);
    if (!to)
        return;
    // A copy, because the answer comes later and the pointer into the friends list may no longer
    // be good by then.
    const Friend target = *to;
    const std::weak_ptr<bool> alive = m_alive;
    m_social.potatoes().pass(target, [this, alive, target](const std::optional<std::string>& error) {
        if (alive.expired())
            return;
        if (error)
            tell("Not passed", *error);
        else
            m_desk.passedPotato(m_social.social().shown(target.to, target.name));
    });
}

void FriendsMenu::setLevel(const std::string& who, const std::string& level)
{
    // An empty level is let through on purpose: it is the Default row. Other text must be a known
    // level.
    if (!level.empty() && !circles::isLevel(level))
        return;
    Social& social = m_social.social();
    // Works on a copy and hands the whole circle back at the end, so Social sees the change as one
    // step.
    Circle circle = social.circle();
    if (who == "*") {
        if (!level.empty())
            circle = circle.chooseLevel(level, m_nowMs());
    } else {
        // An empty level goes on as nullopt, so that the friend has no level of their own and the
        // general one counts.
        circle = circle.withLevel(who, level.empty() ? std::nullopt : std::optional<std::string>(level));
    }
    social.setCircle(circle);
}

void FriendsMenu::give(const std::string& uid, const std::string& find)
{
    const Friend* to = friendWith(uid);
    // Both the friend and the find's id must be known, or the pick does nothing.
    if (!to || !isFindId(find))
        return;
    const std::weak_ptr<bool> alive = m_alive;
    m_social.social().give(*to, find, [this, alive](const std::optional<std::string>& error) {
        if (error && !alive.expired())
            tell("Not given", *error);
    });
}

// Shows a plain outcome; the empty callback is there because nothing depends on how the alert is
// closed.
void FriendsMenu::tell(const std::string& title, const std::string& text)
{
    m_host.alert(menu_rows::outcomeAlert(title, text), [](const Result<std::int64_t>&) { });
}

// Null when no friend has this id, which callers must check. The pointer leads into Social's list
// and is good only until that list changes, so copy the friend before keeping it for a callback.
const Friend* FriendsMenu::friendWith(const std::string& uid) const
{
    const std::vector<Friend>& friends = m_social.social().list();
    const auto found = std::find_if(friends.begin(), friends.end(), [&](const Friend& f) { return f.to == uid; });
    return found != friends.end() ? &*found : nullptr;
}

}
