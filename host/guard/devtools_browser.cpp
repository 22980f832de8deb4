/*
 * Reads and closes the front tab of a Chromium browser through its local debugging port. Both
 * public calls first fetch the page list over HTTP and take its first entry as the front tab.
 * Closing goes on to ask for the browser's WebSocket path and sends one close command there.
 * Everything is asynchronous: each step passes its outcome to the next callback, and a step that
 * fails ends the chain by reporting how far the browser was reached.
 */
#include "host/guard/devtools_browser.h"

#include "host/guard/web_socket_request.h"

#include "toolkit/http_request.h"
#include "toolkit/json_read.h"
#include "toolkit/post_later.h"

#include <QPointer>
#include <QUrl>

namespace pemmo {

namespace {

using jsonread::Json;

constexpr const char* loopback = "127.0.0.1";
// Each close sends a single call in a request of its own, so a fixed number is enough to recognise
// the answer.
constexpr int closeCallId = 1;

// A browser's list of a thousand tabs is some 500 KiB; a local program that answers
// on the port without end must not fill the memory, nor hold the guard for long.
constexpr HttpLimits replyLimits {
    .connectMs = DevToolsBrowser::timeoutMs,
    .headMs = DevToolsBrowser::timeoutMs,
    .bodyMs = DevToolsBrowser::timeoutMs,
    .maxBodyBytes = DevToolsBrowser::largestReplyBytes,
};

}

DevToolsBrowser::DevToolsBrowser(std::function<int()> port, QObject* parent)
    : QObject(parent)
    , m_port(std::move(port))
{
}

// The callback gets a body only together with `answered`. A port that cannot be reached is told
// apart from one that replies badly, and any status but 200, a redirect included, counts as
// failed.
void DevToolsBrowser::getJson(int port, const QString& path, std::function<void(ScriptReach reach, const QByteArray& body)> done)
{
    HttpRequest request;
    request.url.setScheme(QStringLiteral("http"));
    request.url.setHost(QString::fromLatin1(loopback));
    request.url.setPort(port);
    request.url.setPath(path);
    request.limits = replyLimits;
    // Only this computer is asked: a redirect elsewhere is a failure.
    request.redirects = Redirects::answer;
    sendHttp(std::move(request), this, [done = std::move(done)](Result<HttpReply> reply) {
        if (!reply) {
            done(reply.failure().code == "unreachable" ? ScriptReach::unreachable : ScriptReach::failed, {});
            return;
        }
        if (reply->status != 200) {
            done(ScriptReach::failed, {});
            return;
        }
        done(ScriptReach::answered, reply->body);
    });
}

// An empty list is still an answer; only a body that is no list turns an answered request into a
// failed one.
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
    // Without a port function the port is 0, which the next check treats as no debugging port.
    const int port = m_port ? m_port() : 0;
    if (browser.browser.family != BrowserFamily::chromium || port <= 0) {
        // Posted instead of called directly, so that the caller's callback does not run before
        // readTab() has returned.
        postLater([done = std::move(done)] { done(TabRead { ScriptReach::unreachable }); });
        return;
    }
    listPages(port, [done = std::move(done)](ScriptReach reach, const std::vector<PageTarget>& pages) {
        TabRead read { reach };
        // When the browser answers but has no page open, the reading stays `answered` with nothing
        // filled in from a page.
        if (reach == ScriptReach::answered && !pages.empty()) {
            read.url = pages.front().url;
            read.title = pages.front().title;
        }
        done(read);
    });
}

// The URL is the page the caller decided on. Time has passed since it was read, so the list is
// fetched again and compared before anything is closed.
void DevToolsBrowser::closeTab(const FrontBrowser& browser, const std::string& url, std::function<void(const TabClosing&)> done)
{
    const int port = m_port ? m_port() : 0;
    if (browser.browser.family != BrowserFamily::chromium || port <= 0) {
        postLater([done = std::move(done)] { done(TabClosing { ScriptReach::unreachable }); });
        return;
    }
    // The reply arrives later and needs this object for the next step; the QPointer turns null if
    // the object has been destroyed by then.
    const QPointer<DevToolsBrowser> self(this);
    listPages(port, [self, port, url, done = std::move(done)](ScriptReach reach, const std::vector<PageTarget>& pages) {
        // The front tab must still show exactly that page.
        if (!self || reach != ScriptReach::answered || pages.empty() || pages.front().url != url) {
            // If the user has moved from page A to page B, B is now first and nothing is closed.
            // The reach is still `answered`, because the browser did reply.
            done(TabClosing { reach });
            return;
        }
        self->closeTarget(port, pages.front(), done);
    });
}

// Two steps: the version reply names the browser's socket path, then the close command goes over
// that socket. The page is copied into the callbacks, since the list it came from is gone when
// they run.
void DevToolsBrowser::closeTarget(int port, const PageTarget& page, std::function<void(const TabClosing&)> done)
{
    getJson(port, QStringLiteral("/json/version"), [this, port, page, done = std::move(done)](ScriptReach reach, const QByteArray& body) {
        // Only the path is taken from the reply: the socket is always the browser's own, here.
        const std::optional<QString> path = reach == ScriptReach::answered ? browserSocketPathFrom(body) : std::nullopt;
        if (!path) {
            // Here `answered` also becomes `failed`: the browser replied, but without a usable
            // socket path there is no way to send the command.
            done(TabClosing { reach == ScriptReach::unreachable ? reach : ScriptReach::failed });
            return;
        }
        QUrl socketUrl;
        socketUrl.setScheme(QStringLiteral("ws"));
        socketUrl.setHost(QString::fromLatin1(loopback));
        socketUrl.setPort(port);
        socketUrl.setPath(*path);

        const Json call { { "id", closeCallId }, { "method", "Target.closeTarget" }, { "params", { { "targetId", page.id } } } };
        const WebSocketRequest request { .url = socketUrl, .text = QString::fromStdString(call.dump()),
            .largestMessageBytes = largestReplyBytes, .timeoutMs = timeoutMs };
        // closeAnswerFrom() gives none for a message that does not carry this call's number, so an
        // event from the browser is not mistaken for the result.
        sendOverWebSocket(
            request, this, [](const QString& message) { return closeAnswerFrom(message.toUtf8(), closeCallId); },
            [title = page.title, done](bool closed) {
                // The title is handed on only for a tab that was really closed.
                done(TabClosing { ScriptReach::answered, closed, closed ? title : std::string() });
            });
    });
}

}
