#pragma once

#include "host/guard/browser_table.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {

// A browser program in front: which one, and its process.
struct FrontBrowser {
    KnownBrowser browser;
    // The process that owns its window; none when the window does not say.
    std::optional<std::int64_t> pid;

    bool operator==(const FrontBrowser&) const = default;
};

// How a browser's scripting went: it answered, it failed, or nothing that can script
// that browser is there (no extension, no debugging port) -- which the guard takes as
// the user not allowing it.
enum class ScriptReach : std::uint8_t { answered, failed, unreachable };

// The front tab of a browser's front window.
struct TabRead {
    ScriptReach reach = ScriptReach::failed;
    // None when the browser has no window or failed.
    std::optional<std::string> url;
    std::string title;

    bool operator==(const TabRead&) const = default;
};

struct TabClosing {
    ScriptReach reach = ScriptReach::failed;
    bool closed = false;
    // The closed tab's title; may be empty.
    std::string title;

    bool operator==(const TabClosing&) const = default;
};

// Reads and closes the front tab of a browser. Answers always come later on the
// event loop, exactly once.
class BrowserScripting {
public:
    virtual ~BrowserScripting() = default;

    virtual void readTab(const FrontBrowser& browser, std::function<void(const TabRead&)> done) = 0;
    // Closes the front tab only while it still shows exactly `url`.
    virtual void closeTab(const FrontBrowser& browser, const std::string& url, std::function<void(const TabClosing&)> done) = 0;
};

// Several ways to script browsers, asked in order: the first that can reach the
// browser answers; when none can, the answer is unreachable.
class BrowserScriptingChain final : public BrowserScripting {
public:
    explicit BrowserScriptingChain(std::vector<BrowserScripting*> ways);

    void readTab(const FrontBrowser& browser, std::function<void(const TabRead&)> done) override;
    void closeTab(const FrontBrowser& browser, const std::string& url, std::function<void(const TabClosing&)> done) override;

private:
    void readFrom(std::size_t index, const FrontBrowser& browser, std::function<void(const TabRead&)> done);
    void closeFrom(std::size_t index, const FrontBrowser& browser, const std::string& url,
        std::function<void(const TabClosing&)> done);

    std::vector<BrowserScripting*> m_ways;
};

}
