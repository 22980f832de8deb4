#include "server/access_rules.h"

#include "server/documents.h"

namespace pemmo::server {

namespace {

bool isWrite(Access access)
{
    switch (access) {
    case Access::get:
    case Access::list:
        return false;
    case Access::create:
    case Access::update:
    case Access::remove:
        return true;
    }
    return true;
}

bool inboxCreateAllowed(const AccessRequest& request)
{
    const auto& segments = request.path.segments;
    if (request.access != Access::create || segments.size() != 4 || segments[2] != "inbox")
        return false;
    if (stringField(request.newFields, "from") != request.caller)
        return false;
    return stringField(request.newFields, "kind") == "hello"
        || request.exists("users/" + segments[1] + "/friends/" + request.caller);
}

bool codeAllowed(const AccessRequest& request)
{
    switch (request.access) {
    case Access::get:
        return true;
    case Access::list:
    case Access::remove:
        return false;
    case Access::create:
        return stringField(request.newFields, "uid") == request.caller;
    case Access::update:
        return stringField(request.oldFields, "uid") == request.caller
            && stringField(request.newFields, "uid") == request.caller;
    }
    return false;
}

}

bool isAllowed(const AccessRequest& request)
{
    const auto& segments = request.path.segments;
    if (segments.empty() || request.caller.empty())
        return false;
    const std::string& top = segments[0];
    if (top == "users" && segments.size() >= 2)
        return segments[1] == request.caller || inboxCreateAllowed(request);
    if (top == "codes" && segments.size() == 2)
        return codeAllowed(request);
    if (top == "profiles" && segments.size() == 2) {
        if (request.access == Access::list)
            return false;
        return !isWrite(request.access) || segments[1] == request.caller;
    }
    return false;
}

}
