#pragma once

namespace pemmo {

// The version of the UI program, as "major.minor.patch".
const char* appVersion();

}
