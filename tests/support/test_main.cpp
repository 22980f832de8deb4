#include <QApplication>
#include <gtest/gtest.h>
#include <ctime>

// Every test program runs with a QApplication. Without a display (test discovery,
// a bare shell) it falls back to the offscreen platform instead of aborting.
int main(int argc, char** argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "xcb") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Local time is UTC unless a test picks a zone, so results never depend on the machine.
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "UTC");
        tzset();
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
