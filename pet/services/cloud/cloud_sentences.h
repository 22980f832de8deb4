#pragma once

#include "toolkit/result.h"

#include <string>
#include <string_view>

namespace pemmo {

// What the user reads when something of the cloud fails: a sentence about what happened
// and what to do about it. The failure's own text (a status, a host name, a library's
// message) is for the log only.
namespace cloudtext {

// No cloud server is set: how to set one.
[[nodiscard]] std::string noCloud();
// The sentence for a failed request or token renewal.
[[nodiscard]] std::string sentence(const Failure& failure);
// `fixed` ("Could not send. ") followed by the failure's sentence; the failure's own text
// goes to the log as `area`, a colon and the text.
[[nodiscard]] std::string told(std::string_view area, std::string_view fixed, const Failure& failure);
// The same with a sentence of the caller's, for failures that are no request's.
[[nodiscard]] std::string told(std::string_view area, std::string_view fixed, std::string_view sentence,
    std::string_view detail);

// The services' settings file as the user finds it ("~/.config/pemmo/services.conf").
[[nodiscard]] std::string settingsFile();
// A path with the home folder written "~".
[[nodiscard]] std::string shownPath(const std::string& path);

}

}
