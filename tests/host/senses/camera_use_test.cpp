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
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

TEST(CameraUseTest, AProcessHoldingAVideoDeviceRunsTheCamera)
{
    FakeProcessTable table;
    table.addProcess(QStringLiteral("101"), { QStringLiteral("/dev/null"), QStringLiteral("/dev/snd/pcmC0D0c") });
    table.addProcess(QStringLiteral("self"), { QStringLiteral("/dev/video0") }); // not a process
    ProcCameraUse camera(table.path());
    EXPECT_FALSE(camera.cameraRunning());

    table.addProcess(QStringLiteral("202"), { QStringLiteral("socket:[1234]"), QStringLiteral("/dev/video2") });
    EXPECT_TRUE(camera.cameraRunning());

    EXPECT_FALSE(ProcCameraUse(table.path() + QStringLiteral("/missing")).cameraRunning());
}

}
}
