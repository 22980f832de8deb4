/*
 * Judges each new note against the inbox as it stands, keeping no tally of its own. roomFor reads
 * the owner's notes and friends through the caller's connection and counts in memory, testing the
 * cheapest limits first. A friend of the owner meets only the overall limit, while anyone else
 * must also pass the strangers' limits. refusalOf turns the result into words for the sender.
 */
#include "server/inbox_room.h"

#include "server/database.h"
#include "server/documents.h"
#include "server/rate_limits.h"

#include <set>

namespace pemmo::server::inbox {

namespace {

// The most friends read to tell strangers' notes from friends'.
constexpr int maxFriendsRead = 1000;

// An unknown account is no newcomer, and a missing time reads as 0, which makes the account old.
// One made an hour ago (3,600,000 ms) is under newcomerMs; one made exactly a day ago is not.
bool isNewcomer(SqlConnection& sql, const std::string& uid, std::int64_t nowMs)
{
    const auto rows = sql.query("SELECT created_ms FROM accounts WHERE uid = $1", { uid });
    return !rows.empty() && nowMs - std::stoll(rows.front().at(0).value_or("0")) < newcomerMs;
}

}

bool isFriendOf(SqlConnection& sql, const std::string& owner, const std::string& other)
{
    return tables::document(sql, "users/" + owner + "/friends/" + other).has_value();
}

Room roomFor(SqlConnection& sql, RateLimits& limits, const std::string& owner, const std::string& sender,
    std::int64_t nowMs)
{
    const auto notes = tables::children(sql, "users/" + owner + "/inbox", maxNotes);
    if (static_cast<int>(notes.size()) >= maxNotes)
        return Room::full;
    // Friends leave here, so a crowd of strangers' notes cannot hold theirs back.
    if (isFriendOf(sql, owner, sender))
        return Room::taken;
    std::set<std::string> friends;
    for (const auto& document : tables::children(sql, "users/" + owner + "/friends", maxFriendsRead))
        friends.insert(document.path.substr(document.path.rfind('/') + 1));
    int fromStrangers = 0;
    int fromSender = 0;
    for (const auto& note : notes) {
        const std::string from = stringField(nlohmann::ordered_json::parse(note.fields), "from");
        // Each comparison adds 0 or 1.
        fromStrangers += !friends.contains(from);
        fromSender += from == sender;
    }
    if (fromStrangers >= strangersShare)
        return Room::strangersFull;
    if (fromSender >= maxFromStranger)
        return Room::strangerWaiting;
    // Stays last because take spends the allowance: a note refused above costs nothing, and
    // accounts past their first day never reach it.
    if (isNewcomer(sql, sender, nowMs) && !limits.take(owner, Limited::newcomerNote, nowMs))
        return Room::newcomersWaiting;
    return Room::taken;
}

const char* refusalOf(Room room)
{
    switch (room) {
    case Room::taken:
        return "";
    case Room::full:
        return "that inbox is full";
    case Room::strangersFull:
        return "that inbox takes no more notes from people its owner has not added; try again later";
    case Room::strangerWaiting:
        return "your notes are still waiting in that inbox";
    case Room::newcomersWaiting:
        return "that inbox has had many notes from new accounts this hour; try again later";
    }
    return "";
}

}
