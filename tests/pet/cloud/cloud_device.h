#pragma once

#include "pet/cloud/cloud.h"
#include "tests/support/event_loop.h"
#include "tests/support/pemmo_server.h"
#include "toolkit/app_folders.h"
#include "toolkit/clock.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/prefs_store.h"
#include "toolkit/secret_vault.h"

#include <httplib.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

namespace pemmo::test {

// The sign-in address as the host opens it: the host writes its own port into the redirect.
inline QUrl openedByHost(const WebAuthRequest& request)
{
    QUrl url(QString::fromStdString(request.url));
    QUrlQuery query(url);
    QUrl redirect(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    redirect.setPort(9);
    query.removeAllQueryItems("redirect_uri");
    query.addQueryItem("redirect_uri", QString::fromLatin1(QUrl::toPercentEncoding(redirect.toString())));
    url.setQuery(query);
    return url;
}

// Where the browser ends, handed to the program as the host would.
inline void deliverRedirect(const std::optional<std::string>& location, CloudHooks::WebAuthDone done)
{
    QTimer::singleShot(0, [done, location] {
        done(!location ? Result<std::optional<std::string>>::failed("auth", "the page refused")
                       : Result<std::optional<std::string>>(location));
    });
}

// What a person does in the browser on the server's sign-in page: picks the account by
// e-mail and follows the redirect to the host's loopback address.
inline void browse(const std::string& server, const std::string& email,
    const WebAuthRequest& request, CloudHooks::WebAuthDone done)
{
    const QUrl url = openedByHost(request);
    const QUrlQuery query(url);
    const FormPass pass = formPassOf(server, url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded).toStdString());
    httplib::Params form;
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        form.emplace(name.toStdString(), value.toStdString());
    form.emplace("email", email);
    form.emplace("form_token", pass.token);
    httplib::Client client(server);
    const auto reply = client.Post(url.path().toStdString(), httplib::Headers { { "Cookie", pass.cookie } }, form);
    deliverRedirect(reply && reply->status == 302 ? std::optional(reply->get_header_value("Location")) : std::nullopt,
        std::move(done));
}

// The same on the sign-in page of a server that serves TLS, in a browser that trusts the
// authority in the PEM file `authority` (the browser's cookies carry the page's pass).
inline void browseSecurely(const QString& authority, const std::string& email, const WebAuthRequest& request,
    CloudHooks::WebAuthDone done)
{
    QNetworkAccessManager browser;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(authority);
    const auto fetched = [](QNetworkReply* reply) {
        std::unique_ptr<QNetworkReply> owned(reply);
        waitUntil([&] { return owned->isFinished(); }, 10'000);
        return owned;
    };
    const QUrl url = openedByHost(request);
    QNetworkRequest page(url);
    page.setSslConfiguration(tls);
    const std::unique_ptr<QNetworkReply> shown = fetched(browser.get(page));
    static const QRegularExpression field(QStringLiteral(R"re(name=form_token value="([^"]+)")re"));
    const QString token = field.match(QString::fromUtf8(shown->readAll())).captured(1);

    QByteArray form;
    const auto add = [&form](const QString& name, const QString& value) {
        form += (form.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + "=" + QUrl::toPercentEncoding(value);
    };
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        add(name, value);
    add(QStringLiteral("email"), QString::fromStdString(email));
    add(QStringLiteral("form_token"), token);
    QNetworkRequest choose(url.adjusted(QUrl::RemoveQuery));
    choose.setSslConfiguration(tls);
    choose.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    choose.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const std::unique_ptr<QNetworkReply> chosen = fetched(browser.post(choose, form));
    const bool isRedirected = chosen->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 302;
    deliverRedirect(isRedirected ? std::optional(chosen->rawHeader("Location").toStdString()) : std::nullopt, std::move(done));
}

// Where a device keeps its preferences and secrets: a data folder of its own, or this
// test's engine (its installed preferences store and the secrets of its data folder),
// so that the program's panel and share windows opened in the test share them.
enum class DeviceHome { own, engine };

// One computer with the program: its own data folder, preferences, secret files and cloud.
class CloudDevice {
public:
    CloudDevice(const PemmoServer& server, std::string email, const Clock& clock = SystemClock::instance(),
        HttpLimits limits = cloudhttp::defaultLimits(), std::optional<QUrl> store = std::nullopt,
        DeviceHome home = DeviceHome::own)
        : m_email(std::move(email))
    {
        if (home == DeviceHome::engine) {
            m_prefs = EnginePrefs::store();
            m_vault = SecretVault::open(appDataFolder());
        } else {
            m_ownPrefs = std::move(PrefsStore::open(m_dir.filePath("prefs.sqlite"))).value();
            m_prefs = m_ownPrefs.get();
            m_vault = SecretVault::inFiles(m_dir.path());
        }
        CloudEndpoints endpoints = CloudEndpoints::builtIn();
        endpoints.identity = server.publicUrl();
        endpoints.store = store.value_or(server.publicUrl());
        endpoints.projectId = "pemmo-test";
        // The account keeps it beside itself, for the program's other windows.
        endpoints.backend = server.publicUrl();
        CloudHooks hooks;
        const std::string base = server.baseText();
        hooks.webAuth = [this, base](const WebAuthRequest& request, CloudHooks::WebAuthDone done) {
            if (webAuth)
                webAuth(request, std::move(done));
            else
                browse(base, m_email, request, std::move(done));
        };
        hooks.settings = [this](auto done) { done(settings); };
        hooks.styleId = [this](auto done) { done(m_styleId); };
        hooks.adoptStyle = [this](const std::string& id) {
            m_styleId = id;
            return true;
        };
        m_cloud = std::make_unique<Cloud>(*m_prefs, *m_vault, clock, endpoints, hooks, limits);
    }

    // Stands in for the browser when set.
    std::function<void(const WebAuthRequest&, CloudHooks::WebAuthDone)> webAuth;
    // The settings its backups carry.
    ValueMap settings;

    Cloud& cloud() { return *m_cloud; }
    PrefsStore& prefs() { return *m_prefs; }
    SecretVault& vault() { return *m_vault; }
    const QTemporaryDir& dir() const { return m_dir; }
    std::string& styleId() { return m_styleId; }

    // Runs an operation with a text result to its end; the text, or "timed out".
    std::optional<std::string> wait(const std::function<void(Cloud::TextDone)>& operation, int timeoutMs = 10'000)
    {
        bool finished = false;
        std::optional<std::string> text;
        operation([&](const std::optional<std::string>& result) {
            text = result;
            finished = true;
        });
        if (!waitUntil([&] { return finished; }, timeoutMs))
            return "timed out";
        return text;
    }

    std::optional<std::string> signIn() { return wait([this](auto done) { m_cloud->signIn(false, done); }); }
    std::optional<std::string> backUp() { return wait([this](auto done) { m_cloud->backUp(std::nullopt, done); }); }
    std::optional<std::string> sync() { return wait([this](auto done) { m_cloud->sync(std::nullopt, done); }); }

private:
    QTemporaryDir m_dir;
    std::string m_email;
    std::unique_ptr<PrefsStore> m_ownPrefs;
    PrefsStore* m_prefs = nullptr;
    std::unique_ptr<SecretVault> m_vault;
    std::unique_ptr<Cloud> m_cloud;
    std::string m_styleId = "cartoon";
};

}
