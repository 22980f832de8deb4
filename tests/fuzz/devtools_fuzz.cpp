// Whatever a program listening on a browser's debugging port answers.
#include "host/guard/devtools_replies.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>

// The same bytes go to all three readers, whichever reply they resemble. A reader that finds
// nothing passes; the close answer's result is dropped, so that one is run only to see that it
// doesn't crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const std::optional<std::vector<PageTarget>> pages = pageTargetsFrom(reply)) {
        for (const PageTarget& page : *pages)
            fuzz::require(!page.id.empty(), "every page has an id");
    }
    if (const std::optional<QString> path = browserSocketPathFrom(reply))
        fuzz::require(path->startsWith(QLatin1String("/devtools/browser/")), "only the browser's own socket");
    (void)closeAnswerFrom(reply, 1);
    return 0;
}
