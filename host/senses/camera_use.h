#pragma once

#include <QByteArray>
#include <QString>

namespace pemmo {

// Whether some camera is in use; tests pass a fake.
class CameraUse {
public:
    virtual ~CameraUse() = default;

    virtual bool cameraRunning() = 0;
};

// A camera counts as in use while a process of this user holds a video device
// (/dev/video*) open: the open files of each process are read from the process table.
// Processes of other users cannot be seen and do not count.
//
// Reading the process table costs a walk over every process's open files, so it is read
// again only when a video device was opened, closed, added or removed since the last
// answer (the kernel tells of these through inotify); until then the last answer stands.
// Where the devices cannot be watched, every question reads the table.
class ProcCameraUse final : public CameraUse {
public:
    // `procRoot` is the process table's folder and `deviceRoot` the devices' folder,
    // "/proc" and "/dev" on a running system.
    explicit ProcCameraUse(QString procRoot = QStringLiteral("/proc"), QString deviceRoot = QStringLiteral("/dev"));
    ~ProcCameraUse() override;
    ProcCameraUse(const ProcCameraUse&) = delete;
    ProcCameraUse& operator=(const ProcCameraUse&) = delete;

    bool cameraRunning() override;

private:
    // Watches the device folder for new video devices and each one for opens and closes;
    // false when one of them cannot be watched.
    bool watchDevices();
    void stopWatching();
    bool watchDevice(const char* name);
    // Whether a video device was opened, closed, added or removed since the last call.
    bool devicesChanged();
    [[nodiscard]] bool scan() const;

    QString m_procRoot;
    QString m_deviceRoot;
    QByteArray m_devicePrefix;
    int m_watch = -1;
    int m_folderWatch = -1;
    // Answers still to be read from the table; the first one is.
    int m_readsLeft = 1;
    bool m_running = false;
};

}
