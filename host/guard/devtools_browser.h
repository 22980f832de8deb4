#pragma once

#include "host/guard/browser_scripting.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

namespace pemmo {

// A tab as the debugging protocol lists it.
struct PageTarget {
    std::string id;
    std::string url;
    std::string title;

    bool operator==(const PageTarget&) const = default;
};

// The page targets of a "/json/list" reply, most recently active first (the browser
// lists them so); nothing when the reply is not such a list.
[[nodiscard]] std::optional<std::vector<PageTarget>> pageTargetsFrom(const QByteArray& reply);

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

    // How long one request to the browser may take.
    static constexpr int timeoutMs = 3000;

private:
    using Listed = std::function<void(ScriptReach reach, const std::vector<PageTarget>& pages)>;

    // Asks the browser at the port for its pages.
    void listPages(int port, Listed listed);
    void getJson(int port, const QString& path, std::function<void(ScriptReach reach, const QByteArray& body)> done);
    void closeTarget(int port, const PageTarget& page, std::function<void(const TabClosing&)> done);

    std::function<int()> m_port;
    QNetworkAccessManager m_network;
};

}
