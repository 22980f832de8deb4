#pragma once

#include "toolkit/regular_file.h"

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace pemmo {

class DesktopOpener;

// A browser tab the doomscrolling guard closed.
struct ClosedTab {
    // When it was closed, in whole seconds.
    QDateTime at;
    std::string url;
    // As the browser gave it; may be empty.
    std::string title;
    // The browser's display name.
    std::string browser;

    bool operator==(const ClosedTab&) const = default;
};

// The closed tabs, newest first, in one JSON file that is always replaced whole. A
// damaged entry costs only itself; a file that is no list at all, or no file the list
// could be (a pipe, a device, a file of more than `largestFileBytes`), is moved aside
// before a new list replaces it. Reading, adding and clearing may come from any
// thread: each change reads and writes the file under one lock.
class ClosedTabs {
public:
    explicit ClosedTabs(QString path);

    // "closed-tabs.json" in the program's data folder.
    static QString defaultPath();
    static constexpr std::size_t maxTabs = 200;
    // Far more than the list of `maxTabs` addresses and titles takes.
    static constexpr qint64 largestFileBytes = 8 * 1024 * 1024;
    // Where a file that is no list goes.
    static QString damagedPath(const QString& path);

    [[nodiscard]] std::vector<ClosedTab> load() const;
    // Puts the tab first and keeps the newest `maxTabs`.
    void add(const ClosedTab& tab);
    void clear();

    // The short text of a time: the locale's short time on the day of `now`, else
    // the month, the day and the time; both in local time.
    [[nodiscard]] static QString when(const QDateTime& at, const QDateTime& now);
    // Opens an http or https URL with the desktop's opener; anything else is refused
    // (false), so a stored entry can never start another kind of program.
    static bool reopen(const std::string& url, DesktopOpener& opener);

private:
    enum class Read : std::uint8_t { list, missing, notAList };

    Read readLocked(std::vector<ClosedTab>& tabs) const;
    void saveLocked(const std::vector<ClosedTab>& tabs) const;

    QString m_path;
    OutsideFileReader m_reader;
    mutable std::mutex m_mutex;
};

}
