// The closed-tabs file, whatever it holds: read, then a tab added in front of it.
#include "host/guard/closed_tabs.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const std::optional<QString> path = fuzz::inputAsFile("closed-tabs.json", data, size);
    if (!path)
        return 0;

    ClosedTabs tabs(*path);
    const std::vector<ClosedTab> before = tabs.load();
    // A tab takes at least a byte to write down, so more tabs than bytes would mean the reader
    // made some up.
    fuzz::require(before.size() <= size, "no more tabs than the file has bytes");
    // A fixed time, so an input that fails once fails the same way when run again.
    const ClosedTab added { QDateTime::fromSecsSinceEpoch(1'709'632'800, Qt::UTC), "https://feed.example/", "Feed", "Chromium" };
    tabs.add(added);
    const std::vector<ClosedTab> after = tabs.load();
    fuzz::require(!after.empty() && after.front() == added, "the added tab comes first");
    fuzz::require(after.size() <= ClosedTabs::maxTabs, "at most the most tabs are kept");
    // Adding moves the old tabs back by one: after[1] must be before[0]. Tabs may drop off the end
    // at the limit, but none may appear, so a file without tabs leaves just the added one.
    for (std::size_t i = 1; i < after.size(); ++i)
        fuzz::require(i - 1 < before.size() && after[i].url == before[i - 1].url, "the tabs before are kept behind it");
    return 0;
}
