#include "host/web_auth.h"

#include "host/desktop_opener.h"
#include "toolkit/stream_socket.h"

#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace pemmo {

namespace {

constexpr const char* errorCode = "auth";
constexpr const char* redirectKey = "redirect_uri";
constexpr const char* stateKey = "state";
// A request head longer than this is no browser's visit to the redirect.
constexpr qsizetype maxRequestBytes = 16 * 1024;
// The waiting window's address field, and its gap from the screen's corner, pixels.
constexpr int addressWidth = 360;
constexpr int cornerMargin = 24;

using Outcome = Result<std::optional<QString>>;

Outcome couldNotStart(const char* why)
{
    qWarning("Host: web sign-in could not start: %s", why);
    return Outcome::failed(errorCode, "could not start");
}

// Only the literal address passes, not "localhost", because the listener answers on 127.0.0.1.
bool isLoopback(const QUrl& url)
{
    return url.host() == QLatin1String("127.0.0.1");
}

// A browser asks for "/" when the redirect has no path, so an empty path and "/" must compare
// equal.
QString pathOf(const QUrl& url)
{
    return url.path().isEmpty() ? QStringLiteral("/") : url.path();
}

// The URL with its redirect parameter pointing at the port; every other parameter stays as it was.
QUrl withRedirect(const QUrl& url, const QUrl& redirect)
{
    const QString prefix = QLatin1String(redirectKey) + QLatin1Char('=');
    QStringList parts = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (QString& part : parts) {
        if (part.startsWith(prefix))
            part = prefix + QString::fromLatin1(QUrl::toPercentEncoding(redirect.toString(QUrl::FullyEncoded)));
    }
    QUrl moved = url;
    moved.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return moved;
}

QByteArray response(const char* status, const QString& text)
{
    // Encoded before the head is built, since Content-Length counts UTF-8 bytes, not characters.
    const QByteArray body = QStringLiteral("<!doctype html><meta charset=\"utf-8\"><title>Pemmo</title><p>%1</p>")
                                .arg(text.toHtmlEscaped())
                                .toUtf8();
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The waiting window stays out of the browser's way: neither kept on top nor given the
// focus, so the sign-in page the browser raises comes in front of it, and in the corner
// of the screen, away from the middle where browsers put their forms. Its address is there
// to copy for when no browser opened it.
QDialog* makePrompt(WebAuth& auth, const QUrl& address)
{
    auto* prompt = new QDialog(nullptr, Qt::Dialog);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->setAttribute(Qt::WA_ShowWithoutActivating);
    prompt->setWindowTitle(QStringLiteral("Pemmo"));
    auto* layout = new QVBoxLayout(prompt);
    // Not resizable, as the alerts are: no resize handle under it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QStringLiteral("Finish signing in with your browser."), prompt));
    layout->addWidget(new QLabel(QStringLiteral("If no browser page opened, open this address in one:"), prompt));
    const QString text = address.toString(QUrl::FullyEncoded);
    auto* addressRow = new QHBoxLayout;
    auto* field = new QLineEdit(text, prompt);
    field->setReadOnly(true);
    // Shows the start of a long address rather than its end.
    field->setCursorPosition(0);
    field->setMinimumWidth(addressWidth);
    addressRow->addWidget(field);
    auto* copy = new QPushButton(QStringLiteral("Copy"), prompt);
    addressRow->addWidget(copy);
    layout->addLayout(addressRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), prompt);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(copy, &QPushButton::clicked, prompt, [copy, text] {
        QGuiApplication::clipboard()->setText(text);
        copy->setText(QStringLiteral("Copied"));
    });
    // The button does not close the window itself: cancel() reaches finish(), which does. Closing
    // the window by other means emits rejected and takes the same path.
    QObject::connect(cancel, &QPushButton::clicked, &auth, &WebAuth::cancel);
    QObject::connect(prompt, &QDialog::rejected, &auth, &WebAuth::cancel);
    // Gives the window its final size before it is shown; the corner position below is worked out
    // from it.
    prompt->adjustSize();
    // The screen the user works on, where the browser opens.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // On an area of 1920 by 1080 at the origin, right() is 1919 and bottom() 1079, so a 400 by
        // 150 window goes to 1495, 905.
        prompt->move(area.right() - prompt->width() - cornerMargin, area.bottom() - prompt->height() - cornerMargin);
    }
    prompt->show();
    return prompt;
}

}

// What lives from start() to finish(). The server is a child of the WebAuth, not owned here, and
// the prompt deletes itself on closing, which the QPointer notices.
struct WebAuth::Session {
    Done done;
    StreamListener* server = nullptr;
    QString path;
    std::optional<QString> state;
    QTimer timeLimit;
    QPointer<QDialog> prompt;
};

WebAuth::WebAuth(DesktopOpener& opener, Prompt prompt, int timeLimitMs, QObject* parent)
    : QObject(parent)
    , m_opener(opener)
    , m_prompt(prompt)
    , m_timeLimitMs(timeLimitMs)
{
}

// The prompt has no parent widget, so it must be deleted here. A sign-in still running is dropped
// without a call to its done.
WebAuth::~WebAuth()
{
    if (m_session && m_session->prompt)
        m_session->prompt->deleteLater();
}

quint16 WebAuth::port() const
{
    return m_session ? m_session->server->port() : 0;
}

void WebAuth::start(const QString& url, const QString& scheme, Done done)
{
    // The earlier caller's done runs inside this call, before the new URL is looked at.
    if (m_session)
        cancel();
    const QUrl authUrl(url, QUrl::StrictMode);
    if (!authUrl.isValid() || authUrl.scheme().isEmpty() || scheme.isEmpty()) {
        if (done)
            done(std::optional<QString>());
        return;
    }
    const QUrlQuery query(authUrl);
    // A missing parameter gives an empty URL, which is not valid and so fails the check below.
    const QUrl redirect(query.queryItemValue(QLatin1String(redirectKey), QUrl::FullyDecoded), QUrl::StrictMode);
    if (!redirect.isValid() || !isLoopback(redirect) || redirect.scheme() != scheme) {
        if (done)
            done(couldNotStart("the URL names no loopback redirect of that scheme"));
        return;
    }

    auto session = std::make_unique<Session>();
    session->done = std::move(done);
    session->server = new StreamListener(this);
    if (!session->server->listenOnLoopback()) {
        delete session->server;
        if (session->done)
            session->done(couldNotStart("cannot listen on 127.0.0.1"));
        return;
    }
    session->path = pathOf(redirect);
    // An absent state stays unset and is not checked later; an empty one is kept and must come
    // back empty.
    if (query.hasQueryItem(QLatin1String(stateKey)))
        session->state = query.queryItemValue(QLatin1String(stateKey), QUrl::FullyDecoded);
    QUrl listening = redirect;
    // Replaces whatever port the redirect named. The listener has to be up first, as the system
    // picks the port then.
    listening.setPort(session->server->port());
    connect(session->server, &StreamListener::newConnection, this, &WebAuth::accept);
    session->timeLimit.setSingleShot(true);
    connect(&session->timeLimit, &QTimer::timeout, this, &WebAuth::cancel);
    session->timeLimit.start(m_timeLimitMs);
    // Stored before the browser opens, so that finish() has a session to end if the opening fails.
    m_session = std::move(session);

    const QUrl opened = withRedirect(authUrl, listening);
    if (!m_opener.openUrl(opened)) {
        finish(couldNotStart("no browser opened the URL"));
        return;
    }
    if (m_prompt == Prompt::window)
        m_session->prompt = makePrompt(*this, opened);
}

void WebAuth::cancel()
{
    if (m_session)
        finish(std::optional<QString>());
}

void WebAuth::accept()
{
    if (!m_session)
        return;
    while (StreamSocket* socket = m_session->server->nextPendingConnection()) {
        connect(socket, &StreamSocket::readyRead, this, [this, socket] { read(socket); });
        // read() takes the answered socket from its parent, and from then on this connection is
        // what frees it.
        connect(socket, &StreamSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void WebAuth::read(StreamSocket* socket)
{
    if (!m_session)
        return;
    // Peeking leaves the bytes in place, so a request line that arrives in pieces is read from its
    // start each time. The extra byte tells a full buffer from an overlong one: 16384 bytes
    // without a line end still wait, 16385 are cut off.
    const QByteArray head = socket->peek(maxRequestBytes + 1);
    const qsizetype lineEnd = head.indexOf("\r\n");
    if (lineEnd < 0) {
        if (head.size() > maxRequestBytes)
            socket->abort();
        return;
    }
    // "GET /cb?code=1 HTTP/1.1" splits into three parts; the middle one is the target.
    const QList<QByteArray> request = head.left(lineEnd).split(' ');
    const auto answer = [socket](const char* status, const QString& text) {
        socket->write(response(status, text));
        socket->disconnectFromPeer();
    };
    if (request.size() != 3 || request[0] != "GET") {
        answer("405 Method Not Allowed", QStringLiteral("Pemmo only waits for your sign-in here."));
        return;
    }
    // The result is rebuilt on the listener's own host and port, taking only path and query from
    // the request, so a target that names another host cannot change where the URL points.
    QUrl visited(QStringLiteral("http://127.0.0.1"));
    visited.setPort(m_session->server->port());
    const QUrl target(QString::fromLatin1(request[1]), QUrl::StrictMode);
    visited.setPath(target.path(QUrl::FullyEncoded), QUrl::StrictMode);
    visited.setQuery(target.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!target.isValid() || pathOf(visited) != m_session->path) {
        answer("404 Not Found", QStringLiteral("Pemmo only waits for your sign-in here."));
        return;
    }
    const QUrlQuery query(visited);
    // Both sides are compared decoded, so a browser that escapes the state differently still
    // matches.
    if (m_session->state && query.queryItemValue(QLatin1String(stateKey), QUrl::FullyDecoded) != *m_session->state) {
        answer("400 Bad Request", QStringLiteral("This is not the sign-in Pemmo started."));
        return;
    }
    // The reply must outlive the server, which goes with the session.
    socket->setParent(nullptr);
    answer("200 OK", QStringLiteral("You are signed in. You can close this page and go back to your pet."));
    finish(std::optional<QString>(visited.toString(QUrl::FullyEncoded)));
}

// Needs a running session; callers check for one or have just stored it.
void WebAuth::finish(const Result<std::optional<QString>>& outcome)
{
    // Moved out first, so done may start another sign-in at once without this one being cancelled
    // or overwritten.
    std::unique_ptr<Session> session = std::move(m_session);
    session->timeLimit.stop();
    session->server->close();
    // Deleted later, because this can run inside a signal from one of the server's sockets.
    session->server->deleteLater();
    if (session->prompt) {
        // Closing the prompt must not cancel the next sign-in.
        session->prompt->disconnect(this);
        session->prompt->close();
    }
    if (session->done)
        session->done(outcome);
}

}
