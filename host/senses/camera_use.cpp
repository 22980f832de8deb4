#include "host/senses/camera_use.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemmo {

namespace {

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};
using Folder = std::unique_ptr<DIR, CloseFolder>;

// The folder of `name` under an open folder; null when it cannot be opened.
Folder openBelow(DIR* parent, const char* name)
{
    const int descriptor = openat(dirfd(parent), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return Folder();
    DIR* folder = fdopendir(descriptor);
    if (!folder)
        close(descriptor);
    return Folder(folder);
}

bool isProcessId(const char* name)
{
    if (*name == '\0')
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

constexpr char videoName[] = "video";

bool isVideoDevice(const char* name)
{
    return std::strncmp(name, videoName, sizeof videoName - 1) == 0;
}

// Whether one of the process's open files is a video device (a link to a path starting
// with `prefix`). A process that ends meanwhile, or whose files cannot be read, holds nothing.
bool holdsVideoDevice(DIR* process, const QByteArray& prefix)
{
    const Folder files = openBelow(process, "fd");
    if (!files)
        return false;
    std::array<char, 256> target {};
    while (const dirent* entry = readdir(files.get())) {
        const ssize_t length = readlinkat(dirfd(files.get()), entry->d_name, target.data(), target.size() - 1);
        if (length <= 0)
            continue;
        target[static_cast<std::size_t>(length)] = '\0';
        if (std::strncmp(target.data(), prefix.constData(), static_cast<std::size_t>(prefix.size())) == 0)
            return true;
    }
    return false;
}

// What a device's watch reports: opens and closes. The folder's: devices coming and going.
constexpr std::uint32_t deviceEvents = IN_OPEN | IN_CLOSE;
constexpr std::uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
// A device opened just now may not yet be in its process's table: the answers after a
// change read the table twice.
constexpr int readsAfterChange = 2;

}

ProcCameraUse::ProcCameraUse(QString procRoot, QString deviceRoot)
    : m_procRoot(std::move(procRoot))
    , m_deviceRoot(std::move(deviceRoot))
    , m_devicePrefix(m_deviceRoot.toLocal8Bit() + '/' + videoName)
    , m_watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_watch >= 0 && !watchDevices())
        stopWatching();
}

ProcCameraUse::~ProcCameraUse()
{
    stopWatching();
}

void ProcCameraUse::stopWatching()
{
    if (m_watch >= 0)
        close(m_watch);
    m_watch = -1;
}

bool ProcCameraUse::watchDevices()
{
    const QByteArray folder = m_deviceRoot.toLocal8Bit();
    m_folderWatch = inotify_add_watch(m_watch, folder.constData(), folderEvents);
    if (m_folderWatch < 0)
        return false;
    const Folder devices(opendir(folder.constData()));
    if (!devices)
        return false;
    while (const dirent* entry = readdir(devices.get())) {
        if (isVideoDevice(entry->d_name) && !watchDevice(entry->d_name))
            return false;
    }
    return true;
}

bool ProcCameraUse::watchDevice(const char* name)
{
    const QByteArray path = m_deviceRoot.toLocal8Bit() + '/' + name;
    return inotify_add_watch(m_watch, path.constData(), deviceEvents) >= 0;
}

bool ProcCameraUse::devicesChanged()
{
    bool changed = false;
    alignas(inotify_event) std::array<char, 4096> buffer {};
    for (;;) {
        const ssize_t length = read(m_watch, buffer.data(), buffer.size());
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return changed;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->wd != m_folderWatch) {
                // An open, a close, or the watch ending with its device; a full queue lost some.
                changed = true;
                continue;
            }
            if (event->len == 0 || !isVideoDevice(event->name))
                continue;
            changed = true;
            // A device that came and cannot be watched leaves every question to the table.
            if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && !watchDevice(event->name)) {
                stopWatching();
                return true;
            }
        }
    }
}

bool ProcCameraUse::cameraRunning()
{
    if (m_watch < 0)
        return scan();
    if (devicesChanged())
        m_readsLeft = readsAfterChange;
    if (m_readsLeft > 0) {
        --m_readsLeft;
        m_running = scan();
    }
    return m_running;
}

bool ProcCameraUse::scan() const
{
    // Plain directory reads, no file information beyond the owner.
    const Folder root(opendir(m_procRoot.toLocal8Bit().constData()));
    if (!root)
        return false;
    const uid_t self = getuid();
    while (const dirent* entry = readdir(root.get())) {
        if (!isProcessId(entry->d_name))
            continue;
        struct stat owner {};
        if (fstatat(dirfd(root.get()), entry->d_name, &owner, 0) != 0 || owner.st_uid != self)
            continue;
        const Folder process = openBelow(root.get(), entry->d_name);
        if (process && holdsVideoDevice(process.get(), m_devicePrefix))
            return true;
    }
    return false;
}

}
