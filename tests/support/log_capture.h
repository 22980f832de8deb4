/*
 * Puts a Qt message handler in place for the life of an object and gathers what is logged,
 * whatever its type, in one list shared by the whole process.
 */
#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

namespace pemmo::test {

// Collects the warnings logged while it lives.
class LogCapture {
public:
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::record); }
    ~LogCapture()
    {
        // The old handler returns before the list is cleared, so a later message cannot leave a
        // line behind for the next capture.
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Static because Qt takes a plain function as handler, which has no object to reach.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }

    // The lines that hold the text anywhere.
    std::size_t countContaining(const std::string& text) const
    {
        std::size_t count = 0;
        for (const std::string& line : lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::size_t countStartingWith(const std::string& prefix) const
    {
        std::size_t count = 0;
        for (const std::string& line : lines())
            count += line.starts_with(prefix) ? 1 : 0;
        return count;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        lines().push_back(message.toStdString());
    }

    QtMessageHandler m_previous = nullptr;
};

}
