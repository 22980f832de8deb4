#include "host/senses/camera_use.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace pemmo {

ProcCameraUse::ProcCameraUse(QString procRoot)
    : m_procRoot(std::move(procRoot))
{
}

bool ProcCameraUse::cameraRunning()
{
    const QDir root(m_procRoot);
    const uint self = ::getuid();
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isProcess = false;
        entry.toUInt(&isProcess);
        if (!isProcess)
            continue;
        const QString folder = root.filePath(entry);
        if (QFileInfo(folder).ownerId() != self)
            continue;
        if (holdsVideoDevice(folder))
            return true;
    }
    return false;
}

bool ProcCameraUse::holdsVideoDevice(const QString& processFolder) const
{
    // A process that ends meanwhile, or whose files cannot be read, holds nothing.
    const QDir files(processFolder + QStringLiteral("/fd"));
    const QStringList entries = files.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString target = QFile::symLinkTarget(files.filePath(entry));
        if (target.startsWith(QStringLiteral("/dev/video")))
            return true;
    }
    return false;
}

}
