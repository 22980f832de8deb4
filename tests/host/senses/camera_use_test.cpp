#include "host/senses/camera_use.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// A process table of the test's own user: each process a folder with links in fd/.
class FakeProcessTable {
public:
    void addProcess(const QString& pid, const QStringList& openFiles)
    {
        QDir root(m_dir.path());
        root.mkpath(pid + QStringLiteral("/fd"));
        int fd = 0;
        for (const QString& target : openFiles)
            QFile::link(target, root.filePath(pid + QStringLiteral("/fd/") + QString::number(fd++)));
    }
    void endProcess(const QString& pid) { QDir(m_dir.filePath(pid)).removeRecursively(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A devices folder whose video devices are plain files: opening one is what a camera
// program does to a real one.
class FakeDevices {
public:
    QString add(const QString& name)
    {
        QFile device(path(name));
        (void)device.open(QIODevice::WriteOnly);
        return device.fileName();
    }
    void use(const QString& name)
    {
        QFile device(path(name));
        (void)device.open(QIODevice::ReadOnly);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

TEST(CameraUseTest, AProcessHoldingAVideoDeviceRunsTheCamera)
{
    FakeDevices devices;
    const QString video0 = devices.add(QStringLiteral("video0"));
    FakeProcessTable table;
    table.addProcess(QStringLiteral("101"), { QStringLiteral("/dev/null"), QStringLiteral("/dev/snd/pcmC0D0c") });
    table.addProcess(QStringLiteral("self"), { video0 }); // not a process
    table.addProcess(QStringLiteral("202"), { QStringLiteral("socket:[1234]"), video0 });
    EXPECT_TRUE(ProcCameraUse(table.path(), devices.root()).cameraRunning());
    table.endProcess(QStringLiteral("202"));
    EXPECT_FALSE(ProcCameraUse(table.path(), devices.root()).cameraRunning());
    EXPECT_FALSE(ProcCameraUse(table.path() + QStringLiteral("/missing"), devices.root()).cameraRunning());
}

TEST(CameraUseTest, TheTableIsReadAgainOnlyWhenAVideoDeviceWasOpenedClosedOrAdded)
{
    FakeDevices devices;
    const QString video0 = devices.add(QStringLiteral("video0"));
    FakeProcessTable table;
    ProcCameraUse camera(table.path(), devices.root());
    EXPECT_FALSE(camera.cameraRunning());

    // A process listed without any device being opened is not looked for.
    table.addProcess(QStringLiteral("300"), { video0 });
    EXPECT_FALSE(camera.cameraRunning());
    devices.use(QStringLiteral("video0"));
    EXPECT_TRUE(camera.cameraRunning());
    EXPECT_TRUE(camera.cameraRunning());

    // The program ends: its device closes.
    table.endProcess(QStringLiteral("300"));
    EXPECT_TRUE(camera.cameraRunning());
    devices.use(QStringLiteral("video0"));
    EXPECT_FALSE(camera.cameraRunning());

    // A camera plugged in later is watched as well.
    const QString video2 = devices.add(QStringLiteral("video2"));
    EXPECT_FALSE(camera.cameraRunning());
    EXPECT_FALSE(camera.cameraRunning());
    table.addProcess(QStringLiteral("301"), { video2 });
    devices.use(QStringLiteral("video2"));
    EXPECT_TRUE(camera.cameraRunning());
}

TEST(CameraUseTest, WithoutADevicesFolderEveryQuestionReadsTheTable)
{
    FakeProcessTable table;
    ProcCameraUse camera(table.path(), table.path() + QStringLiteral("/no-devices"));
    EXPECT_FALSE(camera.cameraRunning());
    table.addProcess(QStringLiteral("400"), { table.path() + QStringLiteral("/no-devices/video0") });
    EXPECT_TRUE(camera.cameraRunning());
}

}
}
