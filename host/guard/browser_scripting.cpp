/*
 * Tries several ways of scripting a browser one after another. Each step asks one way and passes a
 * callback that either hands on the answer or starts the next step, so the ways are never asked at
 * the same time.
 */
#include "host/guard/browser_scripting.h"

#include "toolkit/post_later.h"

namespace pemmo {

BrowserScriptingChain::BrowserScriptingChain(std::vector<BrowserScripting*> ways)
    : m_ways(std::move(ways))
{
}

void BrowserScriptingChain::readTab(const FrontBrowser& browser, std::function<void(const TabRead&)> done)
{
    readFrom(0, browser, std::move(done));
}

void BrowserScriptingChain::closeTab(const FrontBrowser& browser, const std::string& url, std::function<void(const TabClosing&)> done)
{
    closeFrom(0, browser, url, std::move(done));
}

// The ways live as long as the chain, which lives as long as the host.
void BrowserScriptingChain::readFrom(std::size_t index, const FrontBrowser& browser, std::function<void(const TabRead&)> done)
{
    if (index >= m_ways.size()) {
        // Posted rather than called, so that even an empty chain answers after the caller has
        // returned.
        postLater([done = std::move(done)] { done(TabRead { ScriptReach::unreachable }); });
        return;
    }
    // The answer comes after this call has ended, so the browser is copied into the callback. It
    // is mutable because the caller's callback is moved on to the next step.
    m_ways[index]->readTab(browser, [this, index, browser, done = std::move(done)](const TabRead& read) mutable {
        if (read.reach == ScriptReach::unreachable)
            readFrom(index + 1, browser, std::move(done));
        else
            done(read);
    });
}

void BrowserScriptingChain::closeFrom(std::size_t index, const FrontBrowser& browser, const std::string& url,
    std::function<void(const TabClosing&)> done)
{
    if (index >= m_ways.size()) {
        postLater([done = std::move(done)] { done(TabClosing { ScriptReach::unreachable }); });
        return;
    }
    m_ways[index]->closeTab(browser, url, [this, index, browser, url, done = std::move(done)](const TabClosing& closing) mutable {
        // Only unreachable moves on. If the first way is unreachable and the second failed, the
        // caller gets that failure and a third way is not asked to close anything.
        if (closing.reach == ScriptReach::unreachable)
            closeFrom(index + 1, browser, url, std::move(done));
        else
            done(closing);
    });
}

}
