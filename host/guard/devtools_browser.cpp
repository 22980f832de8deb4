#include "host/guard/devtools_browser.h"

#include "toolkit/json_read.h"
#include "toolkit/post_later.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>

namespace pemmo {

namespace {

using jsonread::Json;

constexpr const char* loopback = "127.0.0.1";
constexpr const char* browserSocketPrefix = "/devtools/browser/";
constexpr int closeCallId = 1;

std::string textOf(const Json& object, const char* key)
{
    const Json* member = jsonread::member(object, key);
    return member && member->is_string() ? member->get<std::string>() : std::string();
}

// The list escapes titles for HTML; these five are all it escapes.
std::string htmlUnescaped(const std::string& text)
{
    static constexpr std::pair<std::string_view, char> entities[] = {
        { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&#39;", '\'' }, { "&amp;", '&' },
    };
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto entity = std::find_if(std::begin(entities), std::end(entities),
            [&](const auto& pair) { return std::string_view(text).substr(i, pair.first.size()) == pair.first; });
        if (entity != std::end(entities)) {
            plain += entity->second;
            i += entity->first.size();
        } else {
            plain += text[i++];
        }
    }
    return plain;
}

bool isUnreachable(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError;
}

}

std::optional<std::vector<PageTarget>> pageTargetsFrom(const QByteArray& reply)
{
    const Result<Json> json = jsonread::parse(std::string_view(reply.constData(), static_cast<std::size_t>(reply.size())));
    if (!json || !json->is_array())
        return std::nullopt;
    std::vector<PageTarget> pages;
    for (const Json& target : *json) {
        if (textOf(target, "type") != "page")
            continue;
        PageTarget page { textOf(target, "id"), textOf(target, "url"), htmlUnescaped(textOf(target, "title")) };
        if (!page.id.empty())
            pages.push_back(std::move(page));
    }
    return pages;
}

DevToolsBrowser::DevToolsBrowser(std::function<int()> port, QObject* parent)
    : QObject(parent)
    , m_port(std::move(port))
{
    m_network.setTransferTimeout(timeoutMs);
}

void DevToolsBrowser::getJson(int port, const QString& path, std::function<void(ScriptReach reach, const QByteArray& body)> done)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QString::fromLatin1(loopback));
    url.setPort(port);
    url.setPath(path);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            done(isUnreachable(reply->error()) ? ScriptReach::unreachable : ScriptReach::failed, {});
            return;
        }
        done(ScriptReach::answered, reply->readAll());
    });
}

void DevToolsBrowser::listPages(int port, Listed listed)
{
    getJson(port, QStringLiteral("/json/list"), [listed = std::move(listed)](ScriptReach reach, const QByteArray& body) {
        if (reach != ScriptReach::answered) {
            listed(reach, {});
            return;
        }
        const std::optional<std::vector<PageTarget>> pages = pageTargetsFrom(body);
        if (!pages)
            qWarning("shoo: the browser's debugging port gave no list of pages");
        listed(pages ? ScriptReach::answered : ScriptReach::failed, pages.value_or(std::vector<PageTarget> {}));
    });
}

void DevToolsBrowser::readTab(const FrontBrowser& browser, std::function<void(const TabRead&)> done)
{
    const int port = m_port ? m_port() : 0;
    if (browser.browser.family != BrowserFamily::chromium || port <= 0) {
        postLater([done = std::move(done)] { done(TabRead { ScriptReach::unreachable }); });
        return;
    }
    listPages(port, [done = std::move(done)](ScriptReach reach, const std::vector<PageTarget>& pages) {
        TabRead read { reach };
        if (reach == ScriptReach::answered && !pages.empty()) {
            read.url = pages.front().url;
            read.title = pages.front().title;
        }
        done(read);
    });
}

void DevToolsBrowser::closeTab(const FrontBrowser& browser, const std::string& url, std::function<void(const TabClosing&)> done)
{
    const int port = m_port ? m_port() : 0;
    if (browser.browser.family != BrowserFamily::chromium || port <= 0) {
        postLater([done = std::move(done)] { done(TabClosing { ScriptReach::unreachable }); });
        return;
    }
    const QPointer<DevToolsBrowser> self(this);
    listPages(port, [self, port, url, done = std::move(done)](ScriptReach reach, const std::vector<PageTarget>& pages) {
        // The front tab must still show exactly that page.
        if (!self || reach != ScriptReach::answered || pages.empty() || pages.front().url != url) {
            done(TabClosing { reach });
            return;
        }
        self->closeTarget(port, pages.front(), done);
    });
}

void DevToolsBrowser::closeTarget(int port, const PageTarget& page, std::function<void(const TabClosing&)> done)
{
    getJson(port, QStringLiteral("/json/version"), [this, port, page, done = std::move(done)](ScriptReach reach, const QByteArray& body) {
        const Result<Json> version = reach == ScriptReach::answered
            ? jsonread::parse(std::string_view(body.constData(), static_cast<std::size_t>(body.size())))
            : Result<Json>::failed(std::string(jsonread::unreadable), "no version");
        // Only the path is taken from the reply: the socket is always the browser's own, here.
        const QString path = version ? QUrl(QString::fromStdString(textOf(*version, "webSocketDebuggerUrl"))).path() : QString();
        if (!path.startsWith(QLatin1String(browserSocketPrefix))) {
            done(TabClosing { reach == ScriptReach::unreachable ? reach : ScriptReach::failed });
            return;
        }
        QUrl socketUrl;
        socketUrl.setScheme(QStringLiteral("ws"));
        socketUrl.setHost(QString::fromLatin1(loopback));
        socketUrl.setPort(port);
        socketUrl.setPath(path);

        auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        // Answers once: the first of the reply, a closed socket or the timeout.
        auto finish = std::make_shared<std::function<void(bool)>>(
            [socket, title = page.title, done](bool closed) {
                done(TabClosing { ScriptReach::answered, closed, closed ? title : std::string() });
                socket->abort();
                socket->deleteLater();
            });
        auto once = [finish](bool closed) {
            if (*finish)
                std::exchange(*finish, {})(closed);
        };
        connect(timeout, &QTimer::timeout, socket, [once] { once(false); });
        connect(socket, &QWebSocket::disconnected, socket, [once] { once(false); });
        connect(socket, &QWebSocket::connected, socket, [socket, id = page.id] {
            const Json call { { "id", closeCallId }, { "method", "Target.closeTarget" }, { "params", { { "targetId", id } } } };
            socket->sendTextMessage(QString::fromStdString(call.dump()));
        });
        connect(socket, &QWebSocket::textMessageReceived, socket, [once](const QString& message) {
            const Result<Json> answer = jsonread::parse(message.toStdString());
            if (!answer || jsonread::intOr(*answer, "id", 0) != closeCallId)
                return;
            const Json* result = jsonread::member(*answer, "result");
            const Json* success = result ? jsonread::member(*result, "success") : nullptr;
            once(success && success->is_boolean() && success->get<bool>());
        });
        timeout->start(timeoutMs);
        socket->open(socketUrl);
    });
}

}
