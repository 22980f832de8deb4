#pragma once

#include "toolkit/result.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QDialog;

namespace pemmo {

class DesktopOpener;
class StreamSocket;

// Web sign-in in the user's browser with a loopback redirect (RFC 8252). The
// authorization URL names its redirect as "http://127.0.0.1/<path>" (in its
// "redirect_uri" parameter); the host listens once on 127.0.0.1 at a port of the
// system's choosing, writes that port into the redirect, and opens the URL in the
// browser. The browser's visit to the redirect's path with the URL's own "state"
// ends the sign-in with the visited URL (code and state in its query); visits to
// other paths or with another state are turned away and the wait goes on. The
// user can cancel from a small waiting window; a time limit ends a forgotten wait.
class WebAuth : public QObject {
    Q_OBJECT
public:
    // The callback URL; nothing when the user cancelled or the time ran out. A
    // failure has the code "auth".
    using Done = std::function<void(const Result<std::optional<QString>>& outcome)>;

    enum class Prompt : std::uint8_t { window, none };

    static constexpr int defaultTimeLimitMs = 10 * 60 * 1000;

    explicit WebAuth(DesktopOpener& opener, Prompt prompt = Prompt::window, int timeLimitMs = defaultTimeLimitMs,
        QObject* parent = nullptr);
    ~WebAuth() override;

    // Starts a sign-in; one still running is cancelled first. An empty scheme or a URL
    // that does not parse answers nothing at once. The redirect's scheme must be the
    // given one ("http").
    void start(const QString& url, const QString& scheme, Done done);
    // Ends the running sign-in as cancelled.
    void cancel();

    bool isRunning() const { return m_session != nullptr; }
    // The loopback port of the running sign-in, 0 when none runs.
    quint16 port() const;

private:
    struct Session;

    void accept();
    void read(StreamSocket* socket);
    void finish(const Result<std::optional<QString>>& outcome);

    DesktopOpener& m_opener;
    Prompt m_prompt;
    int m_timeLimitMs;
    std::unique_ptr<Session> m_session;
};

}
