// The host's settings file as it lies on the disk, damaged in any way: opened (and
// salvaged when damaged), then every setting read.
#include "host/host_settings.h"
#include "tests/fuzz/fuzz_check.h"
#include "toolkit/prefs_store.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const std::optional<QString> path = fuzz::inputAsFile("host.sqlite", data, size);
    if (!path)
        return 0;

    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(*path);
    if (!store)
        return 0;
    HostSettings settings(std::move(store).value());
    (void)settings.hidden();
    const double until = settings.hiddenUntil();
    fuzz::require(std::isfinite(until) && until >= 0, "the hiding time is a time");
    (void)settings.hideInCalls();
    (void)settings.quiet();
    (void)settings.focusQuiet();
    (void)settings.meetings();
    (void)settings.calendarFiles();
    (void)settings.crashReports();
    // What was read can be written back and read again.
    settings.setQuiet(!settings.quiet());
    settings.flush();
    fuzz::require(settings.store().reload(), "the store reads back after a write");
    return 0;
}
