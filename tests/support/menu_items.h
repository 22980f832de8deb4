#pragma once

#include "pet/host_link/host_messages.h"

#include <string>
#include <vector>

namespace pemmo::test {

// The first item with that label, or null.
inline const MenuItem* findItem(const std::vector<MenuItem>& items, const std::string& label)
{
    for (const MenuItem& item : items) {
        if (item.label == label)
            return &item;
    }
    return nullptr;
}

inline std::vector<std::string> labelsOf(const std::vector<MenuItem>& items)
{
    std::vector<std::string> labels;
    for (const MenuItem& item : items)
        labels.push_back(item.label);
    return labels;
}

// The labels of the items with a check mark.
inline std::vector<std::string> tickedOf(const std::vector<MenuItem>& items)
{
    std::vector<std::string> on;
    for (const MenuItem& item : items) {
        if (item.on)
            on.push_back(item.label);
    }
    return on;
}

}
