#pragma once

#include "pet/host_link/host_messages.h"

#include <string>
#include <utility>
#include <vector>

namespace pemmo::menu_rows {

// A label alone: a heading or an information line, which the host shows disabled.
inline MenuItem heading(std::string label)
{
    return MenuItem { .label = std::move(label) };
}

inline MenuItem separator()
{
    return heading(MenuItem::separatorLabel);
}

inline MenuItem item(std::string label, std::string id, bool on = false)
{
    return MenuItem { .label = std::move(label), .id = std::move(id), .on = on };
}

inline MenuItem submenu(std::string label, std::vector<MenuItem> items)
{
    return MenuItem { .label = std::move(label), .items = std::move(items) };
}

// An alert telling an outcome: a text that opens with the title's own sentence
// ("Could not sign in. The cloud server …" under "Could not sign in") keeps the rest.
inline AlertRequest outcomeAlert(const std::string& title, const std::string& text)
{
    const std::string opening = title + ". ";
    return AlertRequest { .title = title, .text = text.starts_with(opening) ? text.substr(opening.size()) : text };
}

}
