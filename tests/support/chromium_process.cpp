/*
 * Starts a headless Chromium on a temporary profile and talks to it over HTTP on its debugging
 * port. The constructor does the whole start and sets the port as its last step, so a port of 0
 * means that some step failed and the reason is in `m_why`. The page methods all go through
 * `request`, which waits for the answer before it returns, so callers see plain blocking calls.
 */
#include "tests/support/chromium_process.h"

#include "tests/support/event_loop.h"
#include "toolkit/json_read.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QUrl>

namespace pemmo::test {

namespace {

// A loaded machine can take a while to start a browser.
constexpr int startTimeoutMs = 30000;
constexpr int requestTimeoutMs = 10000;

QStringList switches(const QString& profile, const QStringList& extra)
{
    // Port 0 lets Chromium pick a free port, so several can run at once; the constructor reads the
    // choice from the profile.
    QStringList arguments { QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
        QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--remote-debugging-port=0"),
        // On a session bus with a keyring, Chromium would wait for it (and a prompt nobody
        // answers) before it loads a page.
        QStringLiteral("--password-store=basic") };
    arguments << extra << QStringLiteral("about:blank");
    return arguments;
}

}

ChromiumProcess::ChromiumProcess(const Setup& setup)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (program.isEmpty()) {
        m_why = QStringLiteral("chromium is not installed (tools/install-deps installs it)");
        return;
    }
    // Must come before the start, as Chromium reads its profile while starting.
    if (setup.prepare)
        setup.prepare(m_profile.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(setup.environment);
    m_process.setProcessEnvironment(environment);
    // Chromium logs to standard error; merged, that text reaches the failure message below.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, switches(m_profile.path(), setup.switches));
    if (!m_process.waitForStarted(5000)) {
        m_why = QStringLiteral("chromium did not start: ") + m_process.errorString();
        return;
    }
    const QString portFile = m_profile.filePath(QStringLiteral("DevToolsActivePort"));
    QByteArray firstLine;
    // True also when the process has died, so that a crash ends the wait early; the state is
    // therefore checked again afterwards.
    const bool ready = waitUntil([&] {
        if (m_process.state() != QProcess::Running)
            return true;
        QFile file(portFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        firstLine = file.readLine().trimmed();
        // The file can exist before its text is written, so an empty first line means to look
        // again.
        return !firstLine.isEmpty();
    }, startTimeoutMs);
    const int port = firstLine.toInt();
    if (!ready || m_process.state() != QProcess::Running || port <= 0) {
        m_why = QStringLiteral("chromium gave no debugging port: ") + QString::fromLocal8Bit(m_process.readAll().right(2000));
        return;
    }
    m_port = port;
}

// Waits for the process to end before the members go, since the profile folder is deleted with
// them. Asks politely for up to five seconds, then kills.
ChromiumProcess::~ChromiumProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

std::optional<QByteArray> ChromiumProcess::request(const QByteArray& verb, const QString& path)
{
    QNetworkAccessManager network;
    QUrl url(QStringLiteral("http://127.0.0.1/"));
    url.setPort(m_port);
    url.setPath(path.section(QLatin1Char('?'), 0, 0));
    // Splits at the first question mark only, so a page's own query survives: "/json/new?page?a=1"
    // gives the path "/json/new" and the query "page?a=1". DecodedMode takes the text literally,
    // so a percent sign is sent as %25.
    if (path.contains(QLatin1Char('?')))
        url.setQuery(path.section(QLatin1Char('?'), 1), QUrl::DecodedMode);
    QNetworkReply* reply = network.sendCustomRequest(QNetworkRequest(url), verb);
    const bool done = waitUntil([&] { return reply->isFinished(); }, requestTimeoutMs);
    std::optional<QByteArray> body;
    // A timeout or an HTTP error gives nothing, which differs from an answer with an empty body.
    if (done && reply->error() == QNetworkReply::NoError)
        body = reply->readAll();
    reply->abort();
    reply->deleteLater();
    return body;
}

bool ChromiumProcess::openPage(const QString& url)
{
    // Recent Chromium refuses GET here. Success means the tab was made, not that its page has
    // loaded.
    return request("PUT", QStringLiteral("/json/new?") + url).has_value();
}

QStringList ChromiumProcess::pageUrls()
{
    QStringList urls;
    const std::optional<QByteArray> list = request("GET", QStringLiteral("/json/list"));
    const Result<jsonread::Json> targets = jsonread::parse(list.value_or(QByteArray()).toStdString());
    if (!targets || !targets->is_array())
        return urls;
    for (const jsonread::Json& target : *targets) {
        // The list also names targets that are not tabs, such as service workers.
        if (target.value("type", std::string()) == "page")
            urls << QString::fromStdString(target.value("url", std::string()));
    }
    return urls;
}

}
