#pragma once

#include "host/guard/browser_relay_protocol.h"
#include "host/guard/browser_scripting.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <list>
#include <memory>


namespace pemmo {

class MethodChannel;
class SocketMessenger;
class StreamListener;

// Browsers that run our extension: each one's relay program connects to the pet's
// local socket and says which browser process it serves. A request goes to the relay
// of the front browser's process (to its family's one relay only when the window names
// no process); with none, the browser is unreachable. Only this user's processes are let
// in, and only while they answer: each connection is pinged now and then, and one that
// says nothing for `silentMs` is closed.
class ExtensionBrowsers final : public QObject, public BrowserScripting {
    Q_OBJECT
public:
    explicit ExtensionBrowsers(int silentMs = browserRelay::silentMs, QObject* parent = nullptr);
    ~ExtensionBrowsers() override;

    // Listens at the path (any socket left there is replaced); false with one log line when it cannot.
    [[nodiscard]] bool listen(const QString& path);
    // The path for the pet of a data folder.
    static QString socketPath(const QString& dataFolder);

    void readTab(const FrontBrowser& browser, std::function<void(const TabRead&)> done) override;
    void closeTab(const FrontBrowser& browser, const std::string& url, std::function<void(const TabClosing&)> done) override;

    // Relays that have said which browser they serve.
    std::size_t relayCount() const;

    // A relay that does not answer within this long has failed.
    static constexpr int answerTimeoutMs = 8000;

signals:
    void relaysChanged();

private:
    struct Relay;

    void acceptConnections();
    void pingRelays();
    [[nodiscard]] Relay* relayFor(const FrontBrowser& browser);

    int m_silentMs;
    StreamListener* m_server = nullptr;
    QTimer m_pings;
    std::list<std::unique_ptr<Relay>> m_relays;
    // Turning relays away was said, and is not said again until one goes.
    bool m_saidFull = false;
};

}
