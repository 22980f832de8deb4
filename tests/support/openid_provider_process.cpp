/*
 * Starts an OpenID provider under Node as a child process and walks through sign-ins as a browser
 * would. The child talks in lines: its first names the issuer, and each client sent to it as a
 * line of JSON is answered with another. A walk fetches a page, keeps its cookies, follows
 * redirects and posts the forms it finds, until it leaves both servers or meets a page without a
 * form. The free functions near the end run a whole walk, or stop partway to hand back the status,
 * redirect and cookies.
 */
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
    // Stays percent-encoded, so an address carried inside a query parameter reaches the server as
    // one value.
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
            // An equals sign after the first semicolon belongs to an attribute, as in "flag;
            // Path=/", so that cookie has no value to take. Without a semicolon the position is
            // npos and the test still passes.
            if (equals == std::string::npos || equals > semicolon)
                continue;
            // In "sid=abc; Path=/" the signs stand at 3 and 7, so the name is "sid" and the value
            // is the 7 - 3 - 1 = 3 characters "abc". The other attributes are ignored.
            const std::string name = cookie.substr(0, equals);
            // A cookie set to end at once is one the origin takes back.
            if (cookie.find("; Max-Age=0", semicolon) != std::string::npos)
                m_cookies[origin].erase(name);
            else
                m_cookies[origin][name] = cookie.substr(equals + 1, semicolon - equals - 1);
        }
    }
    // Takes a bare "name=value" pair without attributes. Text with no equals sign becomes a name
    // with an empty value.
    void keep(const std::string& origin, const std::string& cookie)
    {
        const auto equals = cookie.find('=');
        m_cookies[origin][cookie.substr(0, equals)] = equals == std::string::npos ? std::string() : cookie.substr(equals + 1);
    }
    httplib::Headers headersFor(const std::string& origin) const
    {
        std::string header;
        if (const auto found = m_cookies.find(origin); found != m_cookies.end()) {
            for (const auto& [name, value] : found->second)
                header += (header.empty() ? "" : "; ") + name + "=" + value;
        }
        // An origin without cookies gets no Cookie header at all, not an empty one.
        return header.empty() ? httplib::Headers {} : httplib::Headers { { "Cookie", header } };
    }

private:
    // The outer key is the origin as split writes it, port included; another spelling of the same
    // origin finds nothing.
    std::map<std::string, std::map<std::string, std::string>> m_cookies;
};

// The provider's interaction page's form, which asks for a "login" or a "consent".
std::optional<PostedForm> providerFormOf(const std::string& page, const std::string& login)
{
    static const std::regex action(R"re(<form[^>]*action="([^"]+)")re");
    static const std::regex prompt(R"re(name="prompt" value="([a-z]+)")re");
    std::smatch actionMatch;
    std::smatch promptMatch;
    // Both parts must be there. A page with a form but no prompt field counts as having no
    // provider form, which ends the walk there.
    if (!std::regex_search(page, actionMatch, action) || !std::regex_search(page, promptMatch, prompt))
        return std::nullopt;
    const std::string asked = promptMatch[1].str();
    // The login is percent-encoded because form decoding reads a plain "+" as a space: "a+b" goes
    // out as "a%2Bb".
    return PostedForm { actionMatch[1].str(), asked == "login"
            ? "prompt=login&login=" + QUrl::toPercentEncoding(QString::fromStdString(login)).toStdString() + "&password=any"
            : "prompt=" + asked };
}

std::string htmlUnescaped(std::string text)
{
    // "&amp;" last, so what it leaves is not read again.
    static constexpr std::pair<std::string_view, std::string_view> entities[] = {
        { "&quot;", "\"" }, { "&#39;", "'" }, { "&lt;", "<" }, { "&gt;", ">" }, { "&amp;", "&" },
    };
    for (const auto& [escaped, plain] : entities) {
        // The search goes on after the inserted character, so "&amp;amp;" becomes "&amp;" and is
        // not shortened again to "&".
        for (auto at = text.find(escaped); at != std::string::npos; at = text.find(escaped, at + plain.size()))
            text.replace(at, escaped.size(), plain);
    }
    return text;
}

}

// Failure does not throw: the reason goes into m_why and the constructor returns before the issuer
// is set.
OpenIdProviderProcess::OpenIdProviderProcess()
{
    const QString node = QStandardPaths::findExecutable("node");
    if (node.isEmpty() || !std::filesystem::exists(providerFolder + "/node_modules/oidc-provider")) {
        m_why = "node or the oidc-provider package is missing: run tools/install-deps test";
        return;
    }
    m_process.setWorkingDirectory(QString::fromStdString(providerFolder));
    // Error output stays out of the lines read as answers and can be quoted when something fails.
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

// Closes the child's input and gives it five seconds to end by itself before killing it. The last
// wait lets the process finish before its QProcess is destroyed.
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

// Data may arrive with only part of a line, hence the loop. The timeout counts for each wait, not
// for the whole call. A full line already buffered is returned even if the process has ended.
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
    // The JSON dump escapes line breaks inside strings, so the client always fits on one line and
    // the added break marks its end.
    m_process.write(QByteArray::fromStdString(client.dump() + "\n"));
    const auto line = readLine(30'000);
    // A missing line never equals "ready", so a timeout or an ended process is reported as a
    // refusal too.
    if (line != "ready") {
        m_why = "the provider refused the client: " + m_process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// One browser's walk through pages and redirects, from the server's page to the provider
// and back; it ends where a redirect leaves both servers or on a page with no provider
// form. A form is posted with its page's origin, as browsers do.
class BrowserWalk {
public:
    // Both addresses are cut down to their origins, so any page on either server will do.
    BrowserWalk(const std::string& server, const std::string& issuer, std::string login, int proxyPort)
        : m_login(std::move(login))
        , m_server(split(server).first)
        , m_provider(split(issuer).first)
        , m_proxyPort(proxyPort)
    {
    }

    // Gives the address where a redirect left both servers, or else the status and body of the
    // page it stopped on. A failed request, or 30 steps without an end, gives an empty result.
    WalkEnd from(std::string url, std::optional<std::string> postBody)
    {
        std::optional<std::string> post = std::move(postBody);
        // Each step is one page or redirect; a sign-in takes about ten.
        for (int step = 0; step < 30; ++step) {
            const auto [origin, target] = split(url);
            const auto reply = fetch(origin, target, post);
            // A body is sent once: the redirect that answers a posted form is then followed with a
            // GET.
            post.reset();
            if (!reply)
                return {};
            if (reply->status >= 300 && reply->status < 400) {
                const std::string location = reply->get_header_value("Location");
                // A location such as "/login" is completed with the origin that sent it.
                const std::string next = location.rfind("http", 0) == 0 ? location : origin + location;
                // The server's last redirect leaves both servers: to the program.
                if (split(next).first != m_server && split(next).first != m_provider)
                    return { next, reply->status, {} };
                url = next;
                continue;
            }
            // The provider's pages, and the server's page that names the program and goes on.
            std::optional<PostedForm> form;
            // The two servers write their forms differently, so the page's origin decides which
            // parser reads it.
            if (reply->status == 200)
                form = origin == m_provider ? providerFormOf(reply->body, m_login) : serverFormOf(reply->body);
            if (!form)
                return { {}, reply->status, reply->body };
            // A form without an action posts back to its own page, a full address is used as it
            // is, and a path is joined to the page's origin.
            url = form->action.empty() ? url : form->action.rfind("http", 0) == 0 ? form->action : origin + form->action;
            post = form->body;
        }
        return {};
    }

    // One request with the browser's cookies; the cookies it sets are kept.
    httplib::Result fetch(const std::string& origin, const std::string& target, const std::optional<std::string>& post)
    {
        // Each request has a new client, so what lasts between them is the jar. The client does
        // not follow redirects by itself, which lets the walk see each one and keep the cookies
        // set on it.
        httplib::Client client(origin);
        client.set_connection_timeout(5);
        client.set_read_timeout(20);
        // Loopback addresses are reached directly even with a proxy set; only other host names
        // need it to be found.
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

    CookieJar& jar() { return m_jar; }

private:
    CookieJar m_jar;
    std::string m_login;
    std::string m_server;
    std::string m_provider;
    int m_proxyPort = 0;
};

// One walk serves every call on this object, so cookies from one call are sent in the next. Port 0
// means no proxy.
ProviderBrowser::ProviderBrowser(const std::string& server, const std::string& issuer, std::string login)
    : m_walk(std::make_unique<BrowserWalk>(server, issuer, std::move(login), 0))
{
}

// Defined here, where BrowserWalk is a complete type and can be deleted.
ProviderBrowser::~ProviderBrowser() = default;

WalkEnd ProviderBrowser::from(const std::string& url)
{
    return m_walk->from(url, std::nullopt);
}

std::string ProviderBrowser::cookiesFor(const std::string& origin) const
{
    const auto headers = m_walk->jar().headersFor(origin);
    return headers.empty() ? std::string() : headers.begin()->second;
}

void ProviderBrowser::keep(const std::string& origin, const std::string& cookie)
{
    m_walk->jar().keep(origin, cookie);
}

// The start address also names the server to walk. Ending on a page or failing gives nothing; only
// a redirect away from both servers gives an address.
std::optional<std::string> signInThroughProvider(const std::string& startUrl, const std::string& login,
    const std::string& issuer, int proxyPort)
{
    BrowserWalk walk(startUrl, issuer, login, proxyPort);
    const auto end = walk.from(startUrl, std::nullopt);
    return end.leftFor.empty() ? std::nullopt : std::optional(end.leftFor);
}

// Reads the first form that posts, written with unquoted attributes. A missing action leaves that
// text empty, which callers take as the page's own address.
std::optional<PostedForm> serverFormOf(const std::string& page)
{
    static const std::regex form(R"re(<form method=post(?: action="([^"]+)")?>)re");
    static const std::regex field(R"re(<input type=hidden name=([a-z_]+) value=(?:"([^"]*)"|([^\s">]*)))re");
    std::smatch found;
    if (!std::regex_search(page, found, form))
        return std::nullopt;
    PostedForm posted { found[1].str(), {} };
    const std::string rest = found.suffix().str();
    // Cut at the closing tag, so fields of a later form are not mixed in.
    const std::string inside = rest.substr(0, rest.find("</form>"));
    for (auto at = std::sregex_iterator(inside.begin(), inside.end(), field); at != std::sregex_iterator(); ++at) {
        // The second group is a quoted value and the third an unquoted one. Testing for a match,
        // not for text, keeps value="" as an empty value.
        const std::string value = (*at)[2].matched ? (*at)[2].str() : (*at)[3].str();
        // Values are unescaped from HTML before they are encoded for the form: "a&amp;b" in the
        // page is sent as "a%26b".
        posted.body += (posted.body.empty() ? "" : "&") + (*at)[1].str() + "="
            + QUrl::toPercentEncoding(QString::fromStdString(htmlUnescaped(value))).toStdString();
    }
    return posted;
}

// Goes only as far as the redirect to the provider, which is not followed. A failure gives the
// status reached, or 0 when no answer came.
SignInStart startSignInAtProvider(const std::string& baseText)
{
    httplib::Client client(baseText);
    client.set_read_timeout(20);
    // The challenge only needs the right shape: an S256 one is a 32-byte hash in unpadded
    // base64url, which takes 43 characters.
    const std::string ask = "/o/oauth2/v2/auth?client_id=pemmo-desktop&response_type=code&code_challenge_method=S256"
                            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Foauthredirect&code_challenge="
        + std::string(43, 'c');
    const auto page = client.Get(ask);
    const auto form = page && page->status == 200 ? serverFormOf(page->body) : std::nullopt;
    if (!form)
        return { page ? page->status : 0, {}, {}, {} };
    const std::string formCookie = page->get_header_value("Set-Cookie");
    // Sends back the cookie set with the form, cut at the first semicolon because a request
    // carries the pair without its attributes.
    const auto handed = client.Post(ask, httplib::Headers { { "Cookie", formCookie.substr(0, formCookie.find(';')) } },
        form->body, "application/x-www-form-urlencoded");
    if (!handed || handed->status != 302)
        return { handed ? handed->status : 0, {}, {}, {} };
    const std::string setCookie = handed->get_header_value("Set-Cookie");
    return { 302, handed->get_header_value("Location"), setCookie, setCookie.substr(0, setCookie.find(';')) };
}

WalkEnd helloThroughProvider(const std::string& inviteUrl, const std::string& login, const std::string& issuer,
    int proxyPort)
{
    // The page is fetched through the same walk that later posts its form, so the cookies it sets
    // go along with the post.
    BrowserWalk walk(inviteUrl, issuer, login, proxyPort);
    const auto [origin, target] = split(inviteUrl);
    const auto shown = walk.fetch(origin, target, std::nullopt);
    if (!shown)
        return {};
    const auto form = shown->status == 200 ? serverFormOf(shown->body) : std::nullopt;
    if (!form)
        return { {}, shown->status, shown->body };
    return walk.from(form->action.empty() ? inviteUrl : origin + form->action, form->body);
}

}
