#pragma once

#include "host/guard/browser_scripting.h"
#include "host/guard/desktop_windows.h"
#include "toolkit/post_later.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pemmo::test {

// A browser the test scripts: it answers with `read` and `closing`, or, when held,
// keeps every answer until the test releases it.
class FakeScripting final : public BrowserScripting {
public:
    void readTab(const FrontBrowser& browser, std::function<void(const TabRead&)> done) override
    {
        reads.push_back(browser);
        if (hold) {
            heldReads.push_back(std::move(done));
            return;
        }
        postLater([done = std::move(done), answer = read] { done(answer); });
    }
    void closeTab(const FrontBrowser& browser, const std::string& url, std::function<void(const TabClosing&)> done) override
    {
        closes.push_back({ browser, url });
        postLater([done = std::move(done), answer = closing] { done(answer); });
    }
    // Answers the held read at `index` (in asking order).
    void release(std::size_t index, const TabRead& answer)
    {
        auto done = std::exchange(heldReads.at(index), {});
        done(answer);
    }

    TabRead read { ScriptReach::answered, "https://feed.example/home", "Home" };
    TabClosing closing { ScriptReach::answered, true, "Home" };
    bool hold = false;
    std::vector<FrontBrowser> reads;
    std::vector<std::pair<FrontBrowser, std::string>> closes;
    std::deque<std::function<void(const TabRead&)>> heldReads;
};

// The window manager's view, as the test sets it.
class FakeDesktopWindows final : public DesktopWindows {
public:
    std::optional<FrontProgram> front() const override { return frontProgram; }
    std::vector<ClientWindow> frontToBack() const override { return windows; }

    std::optional<FrontProgram> frontProgram = FrontProgram { QStringLiteral("Chromium"), 4242 };
    std::vector<ClientWindow> windows { { 4242, QRectF(100, 80, 1200, 800), true, true } };
};

}
