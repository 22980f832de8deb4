#pragma once

#include <QLocalServer>
#include <QString>
#include <QTemporaryDir>

namespace pemmo::test {

// A bus that takes connections and never says a word, as a stopped or broken daemon does:
// the kernel takes the connections on its behalf and nobody ever reads them.
class SilentBus {
public:
    SilentBus() { m_isListening = m_server.listen(m_folder.filePath(QStringLiteral("silent"))); }

    [[nodiscard]] bool isListening() const { return m_isListening; }
    // Its D-Bus address, "unix:path=...".
    [[nodiscard]] QString address() const { return QStringLiteral("unix:path=") + m_server.fullServerName(); }

private:
    QTemporaryDir m_folder;
    QLocalServer m_server;
    bool m_isListening = false;
};

}
