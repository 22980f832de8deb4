/*
 * Takes WebAuth through whole sign-ins on the loopback address, with an opener that records the
 * address instead of starting a browser and real HTTP requests in place of the browser's visit. A
 * run begins with start(), which opens the sign-in URL with a port put into its redirect, and ends
 * with a visit to that redirect, a cancel, a newer start, a closed window or a limit running out.
 * SignIn stores what the callback was given, so a test can tell no answer yet from an empty
 * answer, a URL or a failure.
 */
#include "host/web_auth.h"

#include "tests/host/host_rig.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace pemmo {
namespace {

using Outcome = Result<std::optional<QString>>;

// The redirect names no port, so a test can see the port being added. The state s1%2Bz decodes to
// s1+z: a plus sign is easily lost when a query is decoded and encoded again, so it shows whether
// the encoding survives.
const QString signInUrl = QStringLiteral("https://id.example.test/o/auth?client_id=pet&redirect_uri=http%3A%2F%2F127.0.0.1%2Fcallback"
                                         "&response_type=code&state=s1%2Bz&scope=openid%20email");

// A browser that visits pages of the loopback redirect the way the sign-in page sends it there.
class FakeBrowser {
public:
    // Visits the redirect's path (or another) with a query; answers the HTTP status.
    int visit(const QUrl& opened, const QString& pathAndQuery)
    {
        const QUrl redirect(QUrlQuery(opened).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        const QUrl target = redirect.resolved(QUrl(pathAndQuery));
        QNetworkReply* reply = m_network.get(QNetworkRequest(target));
        EXPECT_TRUE(test::waitUntil([reply] { return reply->isFinished(); }));
        // Read before deleteLater() gives the reply up. A request that got no HTTP response has no
        // such attribute, and toInt() then makes it 0, which matches no expected status.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

private:
    QNetworkAccessManager m_network;
};

// The outer optional stays empty until the callback runs.
struct SignIn {
    std::optional<Outcome> outcome;

    WebAuth::Done done()
    {
        // The callback writes through this, so the SignIn must stay where it is and outlive the
        // run it was passed to.
        return [this](const Outcome& result) { outcome = result; };
    }
};

// The waiting window on show; null when none shows.
QDialog* shownPrompt()
{
    QDialog* prompt = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Hidden dialogs are passed over. If several are visible, the last one in the list wins.
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            prompt = dialog;
    }
    return prompt;
}

TEST(WebAuth, TheBrowsersVisitToTheRedirectEndsTheSignIn)
{
    test::FakeOpener opener;
    WebAuth auth(opener, WebAuth::Prompt::none);
    FakeBrowser browser;
    SignIn run;
    auth.start(signInUrl, QStringLiteral("http"), run.done());
    ASSERT_TRUE(auth.isRunning());
    ASSERT_EQ(opener.opened.size(), 1u);
    const QUrl opened = opener.opened.front();
    const QString port = QString::number(auth.port());
    // Only the redirect changed: it now names the port.
    EXPECT_EQ(opened.toString(QUrl::FullyEncoded),
        QStringLiteral("https://id.example.test/o/auth?client_id=pet&redirect_uri=http%3A%2F%2F127.0.0.1%3A") + port
            + QStringLiteral("%2Fcallback&response_type=code&state=s1%2Bz&scope=openid%20email"));

    EXPECT_EQ(browser.visit(opened, QStringLiteral("/favicon.ico")), 404);
    // The right path with a state other than s1+z is refused, and the run goes on: the check below
    // finds no outcome after both refused visits.
    EXPECT_EQ(browser.visit(opened, QStringLiteral("/callback?code=abc&state=other")), 400);
    EXPECT_FALSE(run.outcome.has_value());

    EXPECT_EQ(browser.visit(opened, QStringLiteral("/callback?code=abc&state=s1%2Bz")), 200);
    // The browser having its 200 does not prove that the callback has run, so the outcome is
    // waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return run.outcome.has_value(); }));
    ASSERT_TRUE(run.outcome->isOk());
    // The first star opens the optional in SignIn and the second the Result. The answer is the
    // full address visited, with port and with %2B still encoded.
    EXPECT_EQ(**run.outcome, QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/callback?code=abc&state=s1%2Bz"));
    EXPECT_FALSE(auth.isRunning());
}

TEST(WebAuth, CancelledClosedOrForgottenSignInsAnswerNothing)
{
    test::FakeOpener opener;
    {
        WebAuth auth(opener, WebAuth::Prompt::none);
        SignIn first;
        SignIn second;
        auth.start(signInUrl, QStringLiteral("http"), first.done());
        // Starting again while the first run is open ends that one with an empty answer before
        // start() returns, so the next line can check without waiting.
        auth.start(signInUrl, QStringLiteral("http"), second.done());
        ASSERT_TRUE(first.outcome.has_value());
        EXPECT_EQ(*first.outcome, Outcome(std::optional<QString>()));
        auth.cancel();
        EXPECT_EQ(*second.outcome, Outcome(std::optional<QString>()));
    }
    {
        // Nothing visits, cancels or closes this run. It has to end by itself within the limit
        // given as the last argument, and that counts as an empty answer, not a failure.
        WebAuth auth(opener, WebAuth::Prompt::none, 50);
        SignIn run;
        auth.start(signInUrl, QStringLiteral("http"), run.done());
        ASSERT_TRUE(test::waitUntil([&] { return run.outcome.has_value(); }));
        EXPECT_EQ(*run.outcome, Outcome(std::optional<QString>()));
    }
    {
        WebAuth auth(opener, WebAuth::Prompt::window);
        SignIn run;
        auth.start(signInUrl, QStringLiteral("http"), run.done());
        QDialog* prompt = shownPrompt();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->minimumSize(), prompt->maximumSize()) << "a window manager would offer to resize it";
        // Dismissing the dialog must end the run like cancel() does, and within this call, since
        // the outcome is checked without a wait.
        prompt->reject();
        ASSERT_TRUE(run.outcome.has_value());
        EXPECT_EQ(*run.outcome, Outcome(std::optional<QString>()));
    }
}

// The waiting window keeps out of the way of the sign-in page the browser shows: it is not
// kept on top, takes no focus and stands in a corner of the screen, not in its middle. It
// shows the address it opened, to copy when no browser page came up.
TEST(WebAuth, TheWaitingWindowStandsAsideAndOffersTheAddress)
{
    test::FakeOpener opener;
    WebAuth auth(opener, WebAuth::Prompt::window);
    SignIn run;
    auth.start(signInUrl, QStringLiteral("http"), run.done());
    QDialog* prompt = shownPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(prompt->testAttribute(Qt::WA_ShowWithoutActivating));
    // The available geometry leaves out space reserved by panels and the like, so the window may
    // not lie under one.
    const QRect screen = prompt->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(prompt->geometry())) << "on the screen";
    EXPECT_FALSE(prompt->geometry().contains(screen.center())) << "aside from the middle";

    QStringList words;
    for (const QLabel* label : prompt->findChildren<QLabel*>())
        words << label->text();
    EXPECT_TRUE(words.contains(QStringLiteral("Finish signing in with your browser."))) << words.join(u'|').toStdString();
    const QString address = opener.opened.front().toString(QUrl::FullyEncoded);
    const QList<QLineEdit*> fields = prompt->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields.front()->text(), address);
    EXPECT_TRUE(fields.front()->isReadOnly());
    // The button has to be found before the click, because its text, the only thing it is searched
    // by, changes to Copied.
    QPushButton* copy = nullptr;
    for (QPushButton* button : prompt->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Copy"))
            copy = button;
    }
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    // Ends the run while its SignIn still exists: run is declared after auth and so is destroyed
    // before it.
    auth.cancel();
}

TEST(WebAuth, WhatCannotStartSaysSo)
{
    struct Case {
        const char* name;
        QString url;
        QString scheme;
        bool opens;
        std::optional<Outcome> outcome;
    };
    // Two kinds of refusal are kept apart: a missing scheme or an unusable URL gives an empty
    // answer, while a redirect that cannot be served, or a browser that does not open, is a
    // failure.
    const Outcome nothing(std::optional<QString> {});
    const Outcome couldNotStart = Outcome::failed("auth", "could not start");
    const Case cases[] = {
        { "no scheme", signInUrl, QString(), true, nothing },
        { "no URL", QStringLiteral("not a url"), QStringLiteral("http"), true, nothing },
        { "no redirect", QStringLiteral("https://id.example.test/o/auth?state=1"), QStringLiteral("http"), true, couldNotStart },
        { "a redirect elsewhere", QStringLiteral("https://id.example.test/?redirect_uri=http%3A%2F%2Fevil.test%2Fcb"),
            QStringLiteral("http"), true, couldNotStart },
        { "another scheme", signInUrl, QStringLiteral("com.example.pet"), true, couldNotStart },
        { "no browser", signInUrl, QStringLiteral("http"), false, couldNotStart },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeOpener opener;
        opener.opens = c.opens;
        WebAuth auth(opener, WebAuth::Prompt::none);
        SignIn run;
        auth.start(c.url, c.scheme, run.done());
        // The comparison includes the outer optional, so a callback that never ran fails here too.
        // There is no wait: a refusal is reported before start() returns.
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_FALSE(auth.isRunning());
    }
}

}
}
