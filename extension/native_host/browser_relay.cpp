/*
 * Connects to the pet's socket, turns the calls that arrive there into numbered JSON questions for
 * the extension, and replies to each call when the answer with its number comes back. A failed
 * connection and a lost one both start the same retry timer, which leads back to connectToPet().
 * Calls waiting for an answer sit in m_pending; the extension's answer and the timeout both go
 * through answer(), and whichever comes first takes the entry out.
 */
#include "extension/native_host/browser_relay.h"

#include "extension/native_host/extension_answer.h"
#include "host/guard/browser_relay_protocol.h"
#include "toolkit/json_read.h"
#include "toolkit/socket_messenger.h"
#include "toolkit/stream_socket.h"


namespace pemmo {

using jsonread::Json;

BrowserRelay::BrowserRelay(QString petSocket, QString family, std::int64_t browserPid,
    std::function<void(const QByteArray& json)> toBrowser, QObject* parent)
    : QObject(parent)
    , m_petSocket(std::move(petSocket))
    , m_family(std::move(family))
    , m_browserPid(browserPid)
    , m_toBrowser(std::move(toBrowser))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryMs);
    connect(&m_retry, &QTimer::timeout, this, &BrowserRelay::connectToPet);
}

BrowserRelay::~BrowserRelay()
{
    if (m_channel)
        m_channel->setMethodCallHandler({});
}

void BrowserRelay::start()
{
    connectToPet();
}

void BrowserRelay::connectToPet()
{
    auto* socket = new StreamSocket(this);
    // A local connection is made or refused at once.
    if (!socket->connectTo(m_petSocket)) {
        delete socket;
        m_retry.start();
        return;
    }
    m_messenger = new SocketMessenger(this);
    m_messenger->attach(socket);
    connect(m_messenger, &SocketMessenger::disconnected, this, &BrowserRelay::lostPet);
    m_channel = std::make_unique<MethodChannel>(browserRelay::channel, *m_messenger);
    // The handler goes on before the greeting is sent, so a call the pet makes in response finds
    // someone to take it.
    m_channel->setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) { onCall(call, responder); });
    m_channel->invokeMethod(browserRelay::hello, ValueMap { { "pid", m_browserPid }, { "family", m_family.toStdString() } });
}

void BrowserRelay::lostPet()
{
    // This runs from a signal of the messenger, so the messenger is deleted later, not in the
    // middle of its own call. The channel refers to it and goes first.
    if (m_channel)
        m_channel->setMethodCallHandler({});
    m_channel.reset();
    if (m_messenger)
        m_messenger->deleteLater();
    m_messenger = nullptr;
    // Answers still owed go nowhere now.
    m_pending.clear();
    m_retry.start();
}

void BrowserRelay::onCall(const MethodCall& call, const MethodResponder& responder)
{
    if (call.method == browserRelay::ping) {
        responder.success();
        return;
    }
    // Ids start at 1, so the 0 that extensionAnswerFrom() gives an answer without an id matches no
    // question.
    Json message { { "id", ++m_lastId } };
    if (call.method == browserRelay::activeTab) {
        message["op"] = browserRelay::activeOp;
    } else if (call.method == browserRelay::closeTab) {
        const std::string* url = call.arguments["url"].asText();
        if (!url) {
            responder.success(ValueMap { { "closed", false }, { "title", "" } });
            return;
        }
        message["op"] = browserRelay::closeOp;
        message["url"] = *url;
    } else {
        responder.notImplemented();
        return;
    }
    const std::int64_t id = m_lastId;
    m_pending.emplace(id, Pending { call.method, responder });
    // The timer is not cancelled when an answer comes: it then finds no entry. Ids go on counting
    // across reconnections, so an old timer cannot hit a newer question.
    QTimer::singleShot(browserRelay::answerTimeoutMs, this,
        [this, id] { answer(id, MethodReply::error("timeout", "the extension did not answer")); });
    // By default dump() throws on invalid UTF-8, which a URL might hold; `replace` puts U+FFFD
    // there instead.
    m_toBrowser(QByteArray::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void BrowserRelay::fromBrowser(const QByteArray& json)
{
    const std::optional<ExtensionAnswer> message = extensionAnswerFrom(json);
    if (!message)
        return;
    const auto pending = m_pending.find(message->id);
    if (pending == m_pending.end())
        return;
    answer(message->id, MethodReply::success(relayReplyFor(pending->second.op, *message)));
}

void BrowserRelay::answer(std::int64_t id, const MethodReply& reply)
{
    const auto pending = m_pending.find(id);
    if (pending == m_pending.end())
        return;
    // Copied out because erasing destroys the entry, and erased before the reply so that the same
    // id cannot be answered twice.
    const MethodResponder responder = pending->second.responder;
    m_pending.erase(pending);
    responder.reply(reply);
}

}
