#include "server/inbox_room.h"

#include "server/database.h"
#include "server/documents.h"

namespace pemmo::server::inbox {

bool isFriendOf(SqlConnection& sql, const std::string& owner, const std::string& other)
{
    return tables::document(sql, "users/" + owner + "/friends/" + other).has_value();
}

Room roomFor(SqlConnection& sql, const std::string& owner, const std::string& sender)
{
    const auto notes = tables::children(sql, "users/" + owner + "/inbox", maxNotes);
    if (static_cast<int>(notes.size()) >= maxNotes)
        return Room::full;
    if (isFriendOf(sql, owner, sender))
        return Room::taken;
    int fromSender = 0;
    for (const auto& note : notes)
        fromSender += stringField(nlohmann::ordered_json::parse(note.fields), "from") == sender;
    return fromSender >= maxFromStranger ? Room::strangerWaiting : Room::taken;
}

}
