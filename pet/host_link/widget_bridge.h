#pragma once

#include "toolkit/result.h"
#include "toolkit/value.h"

#include <functional>
#include <string>

namespace pemmo {

// The desktop widget's shared data store and its reload request. This system has
// no widget data service, so unless something else is installed every call fails
// with the code `missingCode`. Outcomes always arrive later on the event loop.
class WidgetBridge {
public:
    using Done = std::function<void(const Result<Value>& outcome)>;

    static constexpr const char* missingCode = "missing";
    // The widget provider asked to reload.
    static constexpr const char* provider = "EyesWidgetProvider";

    virtual ~WidgetBridge() = default;

    // Saves one value under a key; the outcome's value is null.
    virtual void saveValue(const std::string& key, const Value& data, Done done) = 0;
    // Reads one value; a missing key answers the default.
    virtual void readValue(const std::string& key, const Value& defaultValue, Done done) = 0;
    virtual void reloadWidgets(const std::string& providerName, Done done) = 0;

    // The bridge in use: the installed one, else the missing one.
    static WidgetBridge& instance();
    // Borrowed; it must outlive its use. Null goes back to the missing bridge.
    static void install(WidgetBridge* bridge);
    static void reset() { install(nullptr); }
};

}
