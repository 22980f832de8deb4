#include "tests/support/openid_provider_process.h"
#include "tests/build_paths.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QStandardPaths>
#include <QUrl>
#include <filesystem>
#include <map>
#include <regex>

namespace pemmo::test {

namespace {

const std::string providerFolder = std::string(PEMMO_SOURCE_DIR) + "/tests/support/oidc_provider";

// "http://host:port/path?query" into the origin and the rest.
std::pair<std::string, std::string> split(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url));
    const std::string origin = parsed.scheme().toStdString() + "://" + parsed.host().toStdString() + ":"
        + std::to_string(parsed.port(80));
    return { origin, parsed.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded).toStdString() };
}

// A browser's cookies, per origin; enough for the two servers of a sign-in.
class CookieJar {
public:
    void take(const std::string& origin, const httplib::Response& response)
    {
        for (auto [at, end] = response.headers.equal_range("Set-Cookie"); at != end; ++at) {
            const std::string& cookie = at->second;
            const auto equals = cookie.find('=');
            const auto semicolon = cookie.find(';');
            if (equals != std::string::npos && equals < semicolon)
                m_cookies[origin][cookie.substr(0, equals)] = cookie.substr(equals + 1, semicolon - equals - 1);
        }
    }
    httplib::Headers headersFor(const std::string& origin) const
    {
        std::string header;
        if (const auto found = m_cookies.find(origin); found != m_cookies.end()) {
            for (const auto& [name, value] : found->second)
                header += (header.empty() ? "" : "; ") + name + "=" + value;
        }
        return header.empty() ? httplib::Headers {} : httplib::Headers { { "Cookie", header } };
    }

private:
    std::map<std::string, std::map<std::string, std::string>> m_cookies;
};

// The provider's interaction page's form: where it posts, and what it asks ("login" or "consent").
std::optional<std::pair<std::string, std::string>> formOf(const std::string& page)
{
    static const std::regex action(R"re(<form[^>]*action="([^"]+)")re");
    static const std::regex prompt(R"re(name="prompt" value="([a-z]+)")re");
    std::smatch actionMatch;
    std::smatch promptMatch;
    if (!std::regex_search(page, actionMatch, action) || !std::regex_search(page, promptMatch, prompt))
        return std::nullopt;
    return std::pair(actionMatch[1].str(), promptMatch[1].str());
}

}

OpenIdProviderProcess::OpenIdProviderProcess()
{
    const QString node = QStandardPaths::findExecutable("node");
    if (node.isEmpty() || !std::filesystem::exists(providerFolder + "/node_modules/oidc-provider")) {
        m_why = "node or the oidc-provider package is missing: run tools/install-deps test";
        return;
    }
    m_process.setWorkingDirectory(QString::fromStdString(providerFolder));
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(node, { "provider.mjs" });
    const auto line = m_process.waitForStarted(10'000) ? readLine(30'000) : std::nullopt;
    const std::string prefix = "listening on ";
    if (!line || line->rfind(prefix, 0) != 0) {
        m_why = "the provider did not start: " + m_process.readAllStandardError().toStdString();
        return;
    }
    m_issuer = line->substr(prefix.size());
}

OpenIdProviderProcess::~OpenIdProviderProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5'000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
}

std::optional<std::string> OpenIdProviderProcess::readLine(int timeoutMs)
{
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running || !m_process.waitForReadyRead(timeoutMs))
            return std::nullopt;
    }
    return m_process.readLine().trimmed().toStdString();
}

bool OpenIdProviderProcess::serve(const std::string& clientId, const std::string& secret,
    const std::string& redirectUri, const std::string& signing)
{
    const nlohmann::json client { { "clientId", clientId }, { "clientSecret", secret }, { "redirectUri", redirectUri },
        { "signing", signing } };
    m_process.write(QByteArray::fromStdString(client.dump() + "\n"));
    const auto line = readLine(30'000);
    if (line != "ready") {
        m_why = "the provider refused the client: " + m_process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

namespace {

// One browser's walk through pages and redirects, from the server's page to the provider
// and back; it ends where a redirect leaves both servers or on a page with no provider
// form. A form is posted with its page's origin, as browsers do.
class BrowserWalk {
public:
    BrowserWalk(const std::string& server, const std::string& issuer, std::string login, int proxyPort)
        : m_login(std::move(login))
        , m_server(split(server).first)
        , m_provider(split(issuer).first)
        , m_proxyPort(proxyPort)
    {
    }

    WalkEnd from(std::string url, std::optional<std::string> postBody)
    {
        std::optional<std::string> post = std::move(postBody);
        // Each step is one page or redirect; a sign-in takes about ten.
        for (int step = 0; step < 30; ++step) {
            const auto [origin, target] = split(url);
            const auto reply = fetch(origin, target, post);
            post.reset();
            if (!reply)
                return {};
            if (reply->status >= 300 && reply->status < 400) {
                const std::string location = reply->get_header_value("Location");
                const std::string next = location.rfind("http", 0) == 0 ? location : origin + location;
                // The server's last redirect leaves both servers: to the program.
                if (split(next).first != m_server && split(next).first != m_provider)
                    return { next, reply->status, {} };
                url = next;
                continue;
            }
            const auto form = reply->status == 200 ? formOf(reply->body) : std::nullopt;
            if (!form)
                return { {}, reply->status, reply->body };
            url = form->first.rfind("http", 0) == 0 ? form->first : origin + form->first;
            post = form->second == "login"
                ? "prompt=login&login=" + QUrl::toPercentEncoding(QString::fromStdString(m_login)).toStdString() + "&password=any"
                : "prompt=" + form->second;
        }
        return {};
    }

    // One request with the browser's cookies; the cookies it sets are kept.
    httplib::Result fetch(const std::string& origin, const std::string& target, const std::optional<std::string>& post)
    {
        httplib::Client client(origin);
        client.set_connection_timeout(5);
        client.set_read_timeout(20);
        if (m_proxyPort > 0 && !QUrl(QString::fromStdString(origin)).host().startsWith("127."))
            client.set_proxy("127.0.0.1", m_proxyPort);
        httplib::Headers headers = m_jar.headersFor(origin);
        if (post)
            headers.emplace("Origin", origin);
        auto reply = post ? client.Post(target, headers, *post, "application/x-www-form-urlencoded") : client.Get(target, headers);
        if (reply)
            m_jar.take(origin, *reply);
        return reply;
    }

private:
    CookieJar m_jar;
    std::string m_login;
    std::string m_server;
    std::string m_provider;
    int m_proxyPort = 0;
};

}

std::optional<std::string> signInThroughProvider(const std::string& startUrl, const std::string& login,
    const std::string& issuer, int proxyPort)
{
    BrowserWalk walk(startUrl, issuer, login, proxyPort);
    const auto end = walk.from(startUrl, std::nullopt);
    return end.leftFor.empty() ? std::nullopt : std::optional(end.leftFor);
}

WalkEnd helloThroughProvider(const std::string& inviteUrl, const std::string& login, const std::string& issuer,
    int proxyPort)
{
    static const std::regex action(R"re(<form method=post action="([^"]+)")re");
    static const std::regex field(R"re(<input type=hidden name=([a-z_]+) value="([^"]*)")re");
    BrowserWalk walk(inviteUrl, issuer, login, proxyPort);
    const auto [origin, target] = split(inviteUrl);
    const auto shown = walk.fetch(origin, target, std::nullopt);
    if (!shown)
        return {};
    std::smatch posted;
    if (shown->status != 200 || !std::regex_search(shown->body, posted, action))
        return { {}, shown->status, shown->body };
    std::string form;
    for (auto at = std::sregex_iterator(shown->body.begin(), shown->body.end(), field); at != std::sregex_iterator(); ++at)
        form += (form.empty() ? "" : "&") + (*at)[1].str() + "=" + (*at)[2].str();
    return walk.from(origin + posted[1].str(), form);
}

}
