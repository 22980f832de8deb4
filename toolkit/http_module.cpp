#include "toolkit/http_exchange.h"
#include "toolkit/http_request.h"
#include "toolkit/tls_trust.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace pemmo {

namespace {

// What one request keeps between its calls.
struct Exchange {
    HttpDone done;
    QPointer<QObject> owner;
    QPointer<HttpExchange> wire;
    HttpReply reply;
    bool isOver = false;
    bool isHeadIn = false;
    bool isConnected = false; // the request is going out, or is out
};

void finish(const std::shared_ptr<Exchange>& exchange, Result<HttpReply> outcome)
{
    if (exchange->isOver)
        return;
    exchange->isOver = true;
    // The exchange may be saying something now; it takes being dropped inside its calls.
    delete exchange->wire;
    // The owner holds the timers, one of which may be running this.
    if (exchange->owner)
        exchange->owner->deleteLater();
    const HttpDone done = std::move(exchange->done);
    if (done)
        done(std::move(outcome));
}

void startTimer(QObject* owner, int ms, std::function<void()> onTimeout)
{
    if (ms <= 0)
        return;
    QTimer::singleShot(ms, owner, std::move(onTimeout));
}

// What secure connections trust beyond the system's store: the process has one
// environment, and the module stays loaded for the process's life.
TlsTrust& processTrust()
{
    static TlsTrust trust;
    return trust;
}

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && !url.isRelative()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}

// What the pet's HTTP needs of Qt's network library, which a pet that reaches no web
// service then never loads (toolkit/http_request.h).
void sendOverNetwork(HttpRequest request, QObject* context, HttpDone done)
{
    auto* owner = new QObject(context);
    auto exchange = std::make_shared<Exchange>();
    exchange->done = std::move(done);
    exchange->owner = owner;

    if (!isWebAddress(request.url)) {
        // Reported later like every other outcome, never inside the caller.
        QTimer::singleShot(0, owner, [exchange] {
            finish(exchange, Result<HttpReply>::failed("badUrl", "not an http(s) address"));
        });
        return;
    }

    const HttpLimits limits = request.limits;
    HttpExchangeCalls calls;
    calls.sent = [exchange] { exchange->isConnected = true; };
    calls.head = [exchange, owner, limits](int status, const QByteArray& contentType, std::optional<qint64> length) {
        exchange->isHeadIn = true;
        // A body declared past the limit is refused before any of it is read.
        if (limits.maxBodyBytes > 0 && length && *length > limits.maxBodyBytes) {
            finish(exchange, Result<HttpReply>::failed("tooLarge", "the reply's body is too large"));
            return;
        }
        exchange->reply.status = status;
        exchange->reply.contentType = contentType;
        startTimer(owner, limits.bodyMs, [exchange] {
            finish(exchange, Result<HttpReply>::failed("timeout", "the reply's body took too long"));
        });
    };
    calls.body = [exchange, limits](const QByteArray& piece) {
        if (limits.maxBodyBytes > 0 && exchange->reply.body.size() + piece.size() > limits.maxBodyBytes) {
            finish(exchange, Result<HttpReply>::failed("tooLarge", "the reply's body is too large"));
            return;
        }
        exchange->reply.body += piece;
    };
    calls.ended = [exchange](const std::optional<Failure>& failure) {
        if (failure)
            finish(exchange, *failure);
        else
            finish(exchange, std::move(exchange->reply));
    };
    exchange->wire = new HttpExchange(processTrust(), std::move(request), std::move(calls), owner);

    startTimer(owner, limits.connectMs, [exchange] {
        if (!exchange->isConnected && !exchange->isHeadIn)
            finish(exchange, Result<HttpReply>::failed("unreachable", "could not connect in time"));
    });
    startTimer(owner, limits.headMs, [exchange] {
        if (!exchange->isHeadIn)
            finish(exchange, Result<HttpReply>::failed("timeout", "the reply's head took too long"));
    });
}

// A reply read as it comes. Dropping it inside one of its own calls is allowed.
class NetworkStream final : public HttpStream {
public:
    NetworkStream(const HttpRequest& request, HttpStreamCalls calls)
    {
        HttpExchangeCalls wireCalls;
        wireCalls.head = [head = std::move(calls.head)](int status, const QByteArray&, std::optional<qint64>) {
            if (head)
                head(status);
        };
        wireCalls.body = std::move(calls.body);
        wireCalls.ended = [ended = std::move(calls.ended)](const std::optional<Failure>&) {
            if (ended)
                ended();
        };
        if (isWebAddress(request.url))
            m_wire = std::make_unique<HttpExchange>(processTrust(), request, std::move(wireCalls));
        else
            QTimer::singleShot(0, &m_context, [ended = std::move(wireCalls.ended)] { ended(std::nullopt); });
    }

    NetworkStream(const NetworkStream&) = delete;
    NetworkStream& operator=(const NetworkStream&) = delete;

private:
    QObject m_context;
    std::unique_ptr<HttpExchange> m_wire;
};

}

// The module's entry points (http_request.h).
extern "C" Q_DECL_EXPORT void pemmoSendHttp(pemmo::HttpRequest request, QObject* context, pemmo::HttpDone done)
{
    pemmo::sendOverNetwork(std::move(request), context, std::move(done));
}

extern "C" Q_DECL_EXPORT pemmo::HttpStream* pemmoOpenHttpStream(const pemmo::HttpRequest& request, pemmo::HttpStreamCalls calls)
{
    return new pemmo::NetworkStream(request, std::move(calls));
}
