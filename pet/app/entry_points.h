#pragma once

#include "toolkit/engine.h"

namespace pemmo {

// The UI program's entry points: the desk (main), the panel window (panelMain)
// and the GIF share sheet (gifMain).
EntryPoints appEntryPoints();

}
