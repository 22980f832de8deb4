/*
 * Turns a relay's method replies into TabRead and TabClosing values.
 */
#include "host/guard/relay_replies.h"

namespace pemmo {

TabRead tabReadFrom(const MethodReply& reply)
{
    if (!reply.isSuccess())
        return TabRead { ScriptReach::failed };
    TabRead read { ScriptReach::answered };
    // An empty URL is treated like a missing one, so callers need only check whether `url` is set.
    if (const std::string* url = reply.value["url"].asText(); url && !url->empty())
        read.url = *url;
    read.title = reply.value["title"].textOr({});
    return read;
}

TabClosing tabClosingFrom(const MethodReply& reply)
{
    if (!reply.isSuccess())
        return TabClosing { ScriptReach::failed };
    const bool closed = reply.value["closed"].boolOr(false);
    // A title is passed on only for a tab that closed.
    return TabClosing { ScriptReach::answered, closed, closed ? reply.value["title"].textOr({}) : std::string() };
}

}
