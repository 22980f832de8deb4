#pragma once

#include "toolkit/folder_lock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pemmo {

class StreamListener;


// One pet per data folder. The first `pemmo` on a folder holds a lock file there and
// listens on a local socket that only this user can reach; a later one hands that
// pet its command line and ends. A folder that cannot be written keeps its lock in
// the user's runtime folder instead. Two paths to one folder (a link) lead
// to one pet: the socket is named after the folder's canonical path.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim : std::uint8_t {
        // This process is the pet of the folder.
        first,
        // The pet of the folder took the command line; this process ends.
        handedOver,
        // A live pet holds the folder but did not answer, or no lock can be made.
        failed,
    };

    explicit SingleInstance(QString dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder, or hands the arguments (without the program name) to the pet that
    // has it; when that pet is ending, takes the folder once it has ended.
    [[nodiscard]] Claim claim(const QStringList& arguments);
    // For the pet started in place of the one before (a relaunch): waits for that one
    // to end, then takes the folder; failed when it does not end in time.
    [[nodiscard]] Claim takeOver(int waitMs = takeOverWaitMs);
    // The pet is ending: later starts are no longer answered, but the folder stays
    // taken until this process ends (or release()).
    void stopListening();
    // The pet is ending: a later start is not handed to it but told to wait for its end,
    // and takes the folder then.
    void tellLaterStartsToWait() { m_isEnding = true; }
    [[nodiscard]] bool resumeListening();
    // Lets go of the folder.
    void release();

    // The local socket's path: in the user's runtime folder, named after the data folder.
    QString serverPath() const;

    // How long a later instance waits for the first to answer.
    static constexpr int answerTimeoutMs = 5000;
    // How long a relaunched pet waits for the one before to write its records and end.
    static constexpr int takeOverWaitMs = 30000;
    // Set in the environment of a pet started in place of this one.
    static constexpr const char* takeOverVariable = "PEMMO_TAKE_OVER";
    // A later instance sends its command line and hangs up; so a frame longer than this,
    // more connections than this at once and one silent for this long are no instance's,
    // and nobody can make the pet hold their partial frames.
    static constexpr std::uint32_t maxFrameBytes = 64 * 1024;
    static constexpr std::size_t maxConnections = 4;
    static constexpr int silentMs = 10'000;
    // A later instance writes its command line as soon as it is connected: a connection
    // whose frame takes longer is no instance's, and is not let hold a place.
    static constexpr int frameDeadlineMs = 1000;

    // For tests: a shorter frame deadline. Before claim().
    void setFrameDeadline(int ms) { m_frameDeadlineMs = ms; }

signals:
    // A later instance's arguments.
    void commandLineReceived(const QStringList& arguments);

private:
    // Takes the lock, waiting up to `waitMs` for a live holder to let go.
    [[nodiscard]] FolderLock::Outcome lockFolder(int waitMs);
    [[nodiscard]] bool listen();
    enum class Answer : std::uint8_t { taken, ending, turnedAway, none };
    [[nodiscard]] Answer handOver(const QStringList& arguments);
    [[nodiscard]] Answer offer(const QString& path, const QStringList& arguments);
    void acceptConnections();

    QString m_folder;
    std::unique_ptr<FolderLock> m_lock;
    StreamListener* m_server = nullptr;
    std::size_t m_connections = 0;
    int m_frameDeadlineMs = frameDeadlineMs;
    // Turning connections away was said, and is not said again until one goes.
    bool m_saidFull = false;
    bool m_isEnding = false;
};

}
