#pragma once

#include "host/guard/browser_scripting.h"
#include "toolkit/method_channel.h"

namespace pemmo {

// The browser relay's answers, as the pet reads them: a failed reply is a failed
// reach, and a missing or mistyped entry takes its default.
[[nodiscard]] TabRead tabReadFrom(const MethodReply& reply);
[[nodiscard]] TabClosing tabClosingFrom(const MethodReply& reply);

}
