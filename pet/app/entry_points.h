#pragma once

#include "toolkit/engine.h"

#include <string>
#include <vector>

namespace pemmo {

// What a panel engine opens: the screen ("room" when the host names none) and the days
// the pet and its user have been together (0 unless the second argument is a whole number).
struct PanelArguments {
    std::string screen;
    int days = 0;

    bool operator==(const PanelArguments&) const = default;
};
[[nodiscard]] PanelArguments panelArguments(const std::vector<std::string>& arguments);

// The UI program's entry points: the desk (main), the panel window (panelMain)
// and the GIF share sheet (gifMain).
EntryPoints appEntryPoints();

}
