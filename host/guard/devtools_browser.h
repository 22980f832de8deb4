#pragma once

#include "host/guard/browser_scripting.h"
#include "host/guard/devtools_replies.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pemmo {

// Chromium-family browsers started with a debugging port on 127.0.0.1: the front tab is
// the most recently active page target, and closing it is Target.closeTarget. Only this
// computer is ever asked. A port that nobody listens on is unreachable; so is every
// browser of another family.
class DevToolsBrowser final : public QObject, public BrowserScripting {
    Q_OBJECT
public:
    // The port is read afresh for every request; 0 means none.
    explicit DevToolsBrowser(std::function<int()> port, QObject* parent = nullptr);

    void readTab(const FrontBrowser& browser, std::function<void(const TabRead&)> done) override;
    void closeTab(const FrontBrowser& browser, const std::string& url, std::function<void(const TabClosing&)> done) override;

    // How long one request to the browser may take, and how much its answer may hold.
    static constexpr int timeoutMs = 3000;
    static constexpr std::int64_t largestReplyBytes = 2 * 1024 * 1024;

private:
    using Listed = std::function<void(ScriptReach reach, const std::vector<PageTarget>& pages)>;

    // Asks the browser at the port for its pages.
    void listPages(int port, Listed listed);
    void getJson(int port, const QString& path, std::function<void(ScriptReach reach, const QByteArray& body)> done);
    void closeTarget(int port, const PageTarget& page, std::function<void(const TabClosing&)> done);

    std::function<int()> m_port;
};

}
