#include "tests/support/openid_provider_process.h"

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

std::optional<std::string> signInThroughProvider(const std::string& startUrl, const std::string& login,
    const std::string& issuer)
{
    CookieJar jar;
    const std::string server = split(startUrl).first;
    const std::string provider = split(issuer).first;
    std::string url = startUrl;
    std::optional<std::pair<std::string, std::string>> post;
    // Each step is one page or redirect; a sign-in takes about ten.
    for (int step = 0; step < 30; ++step) {
        const auto [origin, target] = split(url);
        httplib::Client client(origin);
        client.set_connection_timeout(5);
        client.set_read_timeout(20);
        const auto reply = post ? client.Post(target, jar.headersFor(origin), post->second, "application/x-www-form-urlencoded")
                                : client.Get(target, jar.headersFor(origin));
        post.reset();
        if (!reply)
            return std::nullopt;
        jar.take(origin, *reply);
        if (reply->status >= 300 && reply->status < 400) {
            const std::string location = reply->get_header_value("Location");
            const std::string next = location.rfind("http", 0) == 0 ? location : origin + location;
            // The server's last redirect leaves both servers: to the program.
            if (split(next).first != server && split(next).first != provider)
                return next;
            url = next;
            continue;
        }
        const auto form = reply->status == 200 ? formOf(reply->body) : std::nullopt;
        if (!form)
            return std::nullopt;
        url = form->first.rfind("http", 0) == 0 ? form->first : origin + form->first;
        post = std::pair(url, form->second == "login" ? "prompt=login&login=" + QUrl::toPercentEncoding(QString::fromStdString(login)).toStdString() + "&password=any"
                                                      : "prompt=" + form->second);
    }
    return std::nullopt;
}

}
