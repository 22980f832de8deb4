#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

namespace pemmo {

class PrefsStore;

// The host's own settings, in a store of their own beside the pet's preferences.
// Every read is typed: a missing value, or one stored as another kind (a text
// "true" included), reads as that setting's default. A switch is read as set at once
// but written a moment later, with the switches set meanwhile: a burst of changes (a
// program on the session bus flipping one) costs one write to the disk, not one each.
class HostSettings {
public:
    // Keeps the settings in the store.
    explicit HostSettings(std::unique_ptr<PrefsStore> store);
    // Writes what is not written yet.
    ~HostSettings();
    HostSettings(const HostSettings&) = delete;
    HostSettings& operator=(const HostSettings&) = delete;

    // The settings of "host.sqlite" in the configuration folder; when that file cannot be used
    // (one log line), settings live in memory for this run.
    static std::unique_ptr<HostSettings> openDefault();
    // Settings that live in memory only, for tests and as the fallback.
    static std::unique_ptr<HostSettings> inMemory();
    static QString defaultPath();

    // The pet is hidden until shown again. Default false.
    bool hidden() const;
    void setHidden(bool on);
    // The pet is hidden until then, in seconds since 1970; 0 for none (also for a
    // negative or non-finite value). An integer reads as seconds too.
    double hiddenUntil() const;
    void setHiddenUntil(double seconds);
    // Hide the pet while a call is on. Default true.
    bool hideInCalls() const;
    void setHideInCalls(bool on);
    // The user's own Do Not Disturb. Default false.
    bool quiet() const;
    void setQuiet(bool on);
    // The desktop's do-not-disturb puts the pet to sleep. Default false.
    bool focusQuiet() const;
    void setFocusQuiet(bool on);
    // The next meeting is read from the calendar. Default false.
    bool meetings() const;
    void setMeetings(bool on);
    // The iCalendar files and folders the user named for meetings. Default: the folder
    // "calendars" in the program's data folder.
    QStringList calendarFiles() const;
    void setCalendarFiles(const QStringList& paths);
    // The user allows crash reports. Default true.
    bool crashReports() const;
    void setCrashReports(bool on);
    // Whether a switch holds a value of its own, not its default.
    [[nodiscard]] bool isSwitchSet(const char* key) const;

    // The keys, as stored.
    static constexpr const char* hiddenKey = "deskHidden";
    static constexpr const char* hiddenUntilKey = "deskHiddenUntil";
    static constexpr const char* hideInCallsKey = "deskHideInCalls";
    static constexpr const char* quietKey = "deskQuiet";
    static constexpr const char* focusQuietKey = "deskFocusQuiet";
    static constexpr const char* meetingsKey = "deskMeetings";
    static constexpr const char* crashReportsKey = "deskCrashReports";
    static constexpr const char* calendarFilesKey = "deskCalendarFiles";

    PrefsStore& store() { return *m_store; }

    // Writes the switches set but not yet written, in one transaction.
    void flush();
    // A switch is written once no other was set for `quietMs`, and at the latest `latestMs`
    // after the first unwritten one.
    static constexpr int quietMs = 300;
    static constexpr int latestMs = 2000;

private:
    bool readBool(const char* key, bool fallback) const;
    void writeBool(const char* key, bool on);

    std::unique_ptr<PrefsStore> m_store;
    std::map<std::string, bool, std::less<>> m_unwritten;
    QTimer m_quiet;
    QTimer m_latest;
};

}
