#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

namespace pemmo::test {

// An X server of a test's own at the size of a user's screen, with a window manager
// (openbox) on it when asked, so windows get frames and take the focus as on a desktop.
// Programs the test starts reach it through environment().
class OwnDisplay {
public:
    enum class Manager : std::uint8_t { none, openbox };
    // Where the server keeps its first screen: in its own memory, or in a file a test
    // reads as a monitor shows it (see FrameFile).
    enum class Screen : std::uint8_t { inMemory, inFile };

    // `screens` screens of that size, side by side as X screens are (":5.0", ":5.1").
    OwnDisplay(QSize size, Manager manager, int screens = 1, Screen kept = Screen::inMemory);
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // The server and its window manager are up; why() says what failed when not. A window
    // manager that is installed but never takes the running server also fails the test.
    [[nodiscard]] bool isRunning() const { return m_why.isEmpty(); }
    [[nodiscard]] const QString& why() const { return m_why; }
    // ":5"
    [[nodiscard]] const QString& name() const { return m_name; }
    // The folder the server keeps its screens in, for a display that keeps them in a file.
    [[nodiscard]] QString screenFolder() const { return m_screens.path(); }
    // The test's environment with DISPLAY on this server.
    [[nodiscard]] QProcessEnvironment environment() const;

    // Runs an X tool (xdotool, xprop, xwininfo) on this display; its output, or none
    // when it failed.
    [[nodiscard]] std::optional<QString> run(const QString& program, const QStringList& arguments) const;
    // Starts a program that lives as long as the display (a compositor, a window).
    QProcess& start(const QString& program, const QStringList& arguments);


    // The visible windows of that exact name, by xdotool.
    [[nodiscard]] QStringList windowsNamed(const QString& name) const;
    // The window with the keyboard focus, by xdotool; none when none has it.
    [[nodiscard]] std::optional<QString> focusedWindow() const;

private:
    void stop(QProcess& process) const;

    QString m_why;
    QString m_name;
    QTemporaryDir m_screens;
    QProcess m_server;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

}
