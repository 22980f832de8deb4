#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace pemmo::test {

// A headless Chromium of its own, with a fresh profile and its debugging port on
// 127.0.0.1 (the port it picked, read from its DevToolsActivePort file). It reaches
// nothing outside this computer unless a page asks.
class ChromiumProcess {
public:
    // What a test adds to a plain start.
    struct Setup {
        QStringList switches;
        // Variables added to the test's own environment.
        QProcessEnvironment environment;
        // Runs on the fresh profile folder before the start.
        std::function<void(const QString& profile)> prepare;
    };

    explicit ChromiumProcess(const Setup& setup = {});
    ~ChromiumProcess();
    ChromiumProcess(const ChromiumProcess&) = delete;
    ChromiumProcess& operator=(const ChromiumProcess&) = delete;

    // False when Chromium could not start; `why` says what.
    bool isRunning() const { return m_port > 0; }
    const QString& why() const { return m_why; }
    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    const QTemporaryDir& profile() const { return m_profile; }

    // Opens the page in a new tab, which becomes the most recently active one; false when it did not.
    bool openPage(const QString& url);
    // The URLs of its tabs, most recently active first.
    QStringList pageUrls();
    // One request to the debugging port: the body, or nothing.
    std::optional<QByteArray> request(const QByteArray& verb, const QString& path);

private:
    QTemporaryDir m_profile;
    QProcess m_process;
    int m_port = 0;
    QString m_why;
};

}
