/*
 * Lets browser relays connect over a local socket, keeps one record per connection, and passes tab
 * requests to the relay that serves the front browser. A relay first has to say hello with its
 * process and family; until then it takes up a place but cannot be matched. Regular pings draw
 * some word from each relay, so the messenger's silence limit closes the connections that have
 * gone dead, and a disconnect removes the record. Each request is settled by the relay's reply or
 * by a timer, whichever comes first.
 */
#include "host/guard/extension_browsers.h"

#include "host/guard/browser_relay_protocol.h"
#include "host/guard/relay_replies.h"
#include "host/local_peer.h"
#include "toolkit/app_folders.h"
#include "toolkit/method_channel.h"
#include "toolkit/post_later.h"
#include "toolkit/socket_messenger.h"
#include "toolkit/stream_socket.h"

#include <QTimer>
#include <algorithm>
#include <utility>

namespace pemmo {

namespace {

// The answer is given once: by the relay, or by the timer when the relay keeps silent.
template<typename Answer>
std::function<void(const Answer&)> answerOnce(QObject* context, std::function<void(const Answer&)> done, Answer silent)
{
    // The timer and the relay's callback hold separate copies of the answer function, so the
    // pending callback sits behind a shared pointer that both see emptied.
    auto pending = std::make_shared<std::function<void(const Answer&)>>(std::move(done));
    auto answer = [pending](const Answer& value) {
        // Emptied before it is called, so a second answer arriving during the call finds nothing
        // to run.
        if (*pending)
            std::exchange(*pending, {})(value);
    };
    QTimer::singleShot(ExtensionBrowsers::answerTimeoutMs, context, [answer, silent] { answer(silent); });
    return answer;
}

}

struct ExtensionBrowsers::Relay {
    // A child object of ExtensionBrowsers, not owned by this record; the channel below is built on
    // it.
    SocketMessenger* messenger = nullptr;
    std::unique_ptr<MethodChannel> channel;
    // Empty until hello, and afterwards too when the relay gave no positive number.
    std::optional<std::int64_t> pid;
    std::optional<BrowserFamily> family;
};

// With silentMs at 9000 the ping interval is 3000. The timer is only prepared here; the first
// accepted relay starts it.
ExtensionBrowsers::ExtensionBrowsers(int silentMs, QObject* parent)
    : QObject(parent)
    , m_silentMs(silentMs)
{
    // A relay answers a ping at once: three chances before its time is up.
    m_pings.setInterval(silentMs / 3);
    connect(&m_pings, &QTimer::timeout, this, &ExtensionBrowsers::pingRelays);
}

ExtensionBrowsers::~ExtensionBrowsers()
{
    // The handlers capture `this` and a raw pointer to their record, so they are taken off before
    // either goes.
    for (const std::unique_ptr<Relay>& relay : m_relays)
        relay->channel->setMethodCallHandler({});
}

QString ExtensionBrowsers::socketPath(const QString& dataFolder)
{
    return runtimeSocketPath(dataFolder, QString::fromLatin1(browserRelay::socketRole));
}

bool ExtensionBrowsers::listen(const QString& path)
{
    // Only one pet per data folder runs, so a socket left at the path is a dead pet's.
    m_server = new StreamListener(this);
    connect(m_server, &StreamListener::newConnection, this, &ExtensionBrowsers::acceptConnections);
    if (!m_server->listenAt(path)) {
        qWarning("shoo: browsers with the extension cannot reach the pet: %s", qUtf8Printable(m_server->errorString()));
        return false;
    }
    return true;
}

std::size_t ExtensionBrowsers::relayCount() const
{
    return static_cast<std::size_t>(std::count_if(m_relays.begin(), m_relays.end(), [](const auto& relay) { return relay->family.has_value(); }));
}

void ExtensionBrowsers::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (StreamSocket* socket = m_server->nextPendingConnection()) {
        // Checked before a messenger is attached, so nothing another user's process sends is
        // handled.
        if (!peerIsThisUser(*socket)) {
            qWarning("shoo: a browser relay of another user is turned away");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Relays that have not said hello count here, unlike in relayCount(). The warning comes
        // once per full spell; any disconnect rearms it.
        if (m_relays.size() >= browserRelay::maxRelays) {
            if (!std::exchange(m_saidFull, true))
                qWarning("shoo: %zu browser relays are connected; more are turned away", m_relays.size());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto relay = std::make_unique<Relay>();
        // Moving the unique_ptr into the list leaves the Relay at its address, so this pointer
        // identifies the record until it is erased.
        Relay* const added = relay.get();
        relay->messenger = new SocketMessenger(this);
        // Both limits are set before the socket is attached, so they hold from the first frame.
        relay->messenger->limitFrames(browserRelay::maxFrameBytes);
        relay->messenger->closeWhenSilentFor(m_silentMs);
        relay->messenger->attach(socket);
        relay->channel = std::make_unique<MethodChannel>(browserRelay::channel, *relay->messenger);
        relay->channel->setMethodCallHandler([this, added](const MethodCall& call, const MethodResponder& responder) {
            if (call.method != browserRelay::hello) {
                responder.notImplemented();
                return;
            }
            const std::optional<std::int64_t> pid = call.arguments["pid"].asInt();
            added->pid = pid && *pid > 0 ? pid : std::nullopt;
            added->family = browserFamilyNamed(call.arguments["family"].textOr({}));
            responder.success();
            emit relaysChanged();
        });
        connect(relay->messenger, &SocketMessenger::disconnected, this, [this, added] {
            std::erase_if(m_relays, [added](const std::unique_ptr<Relay>& relay) {
                if (relay.get() != added)
                    return false;
                relay->channel->setMethodCallHandler({});
                // The messenger is still emitting `disconnected` at this point, so it is deleted
                // later rather than here.
                relay->messenger->deleteLater();
                return true;
            });
            m_saidFull = false;
            emit relaysChanged();
        });
        m_relays.push_back(std::move(relay));
        // pingRelays() stops the timer once no relay is left, so a newcomer starts it again. A
        // running timer is left alone, or steady arrivals would keep putting off the ping.
        if (!m_pings.isActive())
            m_pings.start();
    }
}

void ExtensionBrowsers::pingRelays()
{
    if (m_relays.empty()) {
        m_pings.stop();
        return;
    }
    // The answer itself does not matter: any word from the relay keeps its connection.
    for (const std::unique_ptr<Relay>& relay : m_relays)
        relay->channel->invokeMethod(browserRelay::ping, {}, [](const MethodReply&) {});
}

ExtensionBrowsers::Relay* ExtensionBrowsers::relayFor(const FrontBrowser& browser)
{
    // The relay of that very process: another browser's relay would read, and close, its tabs.
    if (browser.pid) {
        // Family and process must both match, with no falling back to the family: if process 4100
        // is in front and only 5200 has a relay, the browser is unreachable.
        const auto same = std::find_if(m_relays.begin(), m_relays.end(),
            [&](const auto& relay) { return relay->family == browser.browser.family && relay->pid == browser.pid; });
        return same != m_relays.end() ? same->get() : nullptr;
    }
    // A window that names no process: its family's one relay, when there is just one.
    Relay* ofFamily = nullptr;
    for (const std::unique_ptr<Relay>& relay : m_relays) {
        if (relay->family != browser.browser.family)
            continue;
        // Two relays of one family leave no way to tell which is in front, so neither is used.
        if (ofFamily)
            return nullptr;
        ofFamily = relay.get();
    }
    return ofFamily;
}

void ExtensionBrowsers::readTab(const FrontBrowser& browser, std::function<void(const TabRead&)> done)
{
    Relay* relay = relayFor(browser);
    if (!relay) {
        // Put off so that `done` does not run inside this call, just as with a real answer.
        postLater([done = std::move(done)] { done(TabRead { ScriptReach::unreachable }); });
        return;
    }
    // Silence counts as `failed`, not `unreachable`: a relay exists, so the guard does not deny
    // the browser for it.
    auto answer = answerOnce<TabRead>(this, std::move(done), TabRead { ScriptReach::failed });
    relay->channel->invokeMethod(browserRelay::activeTab, {}, [answer](const MethodReply& reply) { answer(tabReadFrom(reply)); });
}

void ExtensionBrowsers::closeTab(const FrontBrowser& browser, const std::string& url, std::function<void(const TabClosing&)> done)
{
    Relay* relay = relayFor(browser);
    if (!relay) {
        postLater([done = std::move(done)] { done(TabClosing { ScriptReach::unreachable }); });
        return;
    }
    // A reply after the timeout is dropped, so `failed` does not prove that the tab is still open.
    auto answer = answerOnce<TabClosing>(this, std::move(done), TabClosing { ScriptReach::failed });
    relay->channel->invokeMethod(
        browserRelay::closeTab, ValueMap { { "url", url } }, [answer](const MethodReply& reply) { answer(tabClosingFrom(reply)); });
}

}
