#pragma once

#include <QProcess>

#include <memory>
#include <optional>
#include <string>

namespace pemmo::test {

// A real OpenID Connect provider (the npm package oidc-provider, which
// tools/install-deps installs into tests/support/oidc_provider) under node, on
// 127.0.0.1 at a free port, serving one client; stopped when the object goes. Any
// login name signs in with any password: "jo" as jo@example.test.
class OpenIdProviderProcess {
public:
    OpenIdProviderProcess();
    ~OpenIdProviderProcess();
    OpenIdProviderProcess(const OpenIdProviderProcess&) = delete;
    OpenIdProviderProcess& operator=(const OpenIdProviderProcess&) = delete;

    // Empty when it runs; otherwise why it could not start (a test then skips).
    const std::string& why() const { return m_why; }
    // "http://127.0.0.1:<port>"
    const std::string& issuer() const { return m_issuer; }

    // Registers the one client and starts answering; `signing` is "RS256" or "ES256".
    bool serve(const std::string& clientId, const std::string& secret, const std::string& redirectUri,
        const std::string& signing = "RS256");

private:
    std::optional<std::string> readLine(int timeoutMs);

    QProcess m_process;
    std::string m_issuer;
    std::string m_why;
};

// What a person does in a browser from the program's sign-in address: the server's page
// hands over to the provider, where they sign in as `login` and consent, and come back
// through the server; cookies are kept per host and port. The address the server finally
// sends the browser to (the program's loopback redirect with its code), or nothing.
// `issuer` is the provider's address; any other than the server's and the provider's ends
// the walk. With `proxyPort`, hosts not on 127.x are reached through the HTTP proxy there
// (see FrontProxy), as a browser set to use it would.
[[nodiscard]] std::optional<std::string> signInThroughProvider(const std::string& startUrl, const std::string& login,
    const std::string& issuer, int proxyPort = 0);

// A form a browser posts: where to (empty: the page's own address), and its body.
struct PostedForm {
    std::string action;
    std::string body;
};
// The first form of one of pemmo-server's pages, with its hidden fields as they stand.
[[nodiscard]] std::optional<PostedForm> serverFormOf(const std::string& page);

// A sign-in begun in a browser from the program's sign-in address, through the server's
// page that names the program, up to the redirect to the provider: the status of the last
// answer, the provider's address it sends the browser to, and the cookie it sets there
// ("Set-Cookie" whole, and its "name=value").
struct SignInStart {
    int status = 0;
    std::string providerUrl;
    std::string setCookie;
    std::string cookie;
};
[[nodiscard]] SignInStart startSignInAtProvider(const std::string& baseText);

// Where a browser's walk ended: the address outside the two servers a redirect sent it
// to, or the status and text of the last page (status 0 when a server could not be reached).
struct WalkEnd {
    std::string leftFor;
    int status = 0;
    std::string body;
};

class BrowserWalk;

// One browser that signs in as `login` as a person would, keeping its cookies per host
// and port from one walk to the next.
class ProviderBrowser {
public:
    // `server` and `issuer`: "http://127.0.0.1:<port>".
    ProviderBrowser(const std::string& server, const std::string& issuer, std::string login);
    ~ProviderBrowser();
    ProviderBrowser(const ProviderBrowser&) = delete;
    ProviderBrowser& operator=(const ProviderBrowser&) = delete;

    // Pages and redirects from `url` on, as signInThroughProvider walks them.
    WalkEnd from(const std::string& url);
    // The Cookie header it sends to `origin`; "" for none.
    std::string cookiesFor(const std::string& origin) const;
    // Holds "name=value" as if `origin` had set it.
    void keep(const std::string& origin, const std::string& cookie);

private:
    std::unique_ptr<BrowserWalk> m_walk;
};

// What a person does in a browser with an invite link: opens the page, sends its form
// to sign in and say hello, signs in at the provider as `login`, and ends on the page
// saying how the hello went.
[[nodiscard]] WalkEnd helloThroughProvider(const std::string& inviteUrl, const std::string& login,
    const std::string& issuer, int proxyPort = 0);

}
