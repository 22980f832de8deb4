#pragma once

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
class ProcCameraUse final : public CameraUse {
public:
    // `procRoot` is the process table's folder, "/proc" on a running system.
    explicit ProcCameraUse(QString procRoot = QStringLiteral("/proc"));

    bool cameraRunning() override;

private:
    QString m_procRoot;
};

}
