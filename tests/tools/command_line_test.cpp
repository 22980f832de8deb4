#include "tests/build_paths.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

struct Program {
    const char* name;
    const char* path;
};

constexpr Program programs[] {
    { "pemmo", PEMMO_BINARY_DIR "/pemmo" },
    { "pemmo-widget", PEMMO_BINARY_DIR "/pemmo-widget" },
    { "pemmo-server", PEMMO_SERVER_PROGRAM },
    { "pemmo-browser-host", PEMMO_BINARY_DIR "/pemmo-browser-host" },
    { "pemmo-snapshot", PEMMO_SNAPSHOT },
};

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program without a display: what it says about itself needs none, and a program
// that tried to start anyway fails or hangs instead of passing.
Outcome run(const Program& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(program.path), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
}

// Every program answers --version and --help on standard output, and refuses an option it
// does not know with its usage on standard error and exit code 2.
TEST(CommandLine, EveryProgramAnswersVersionAndHelpAndRefusesUnknownOptions)
{
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        const QString name = QString::fromUtf8(program.name);
        const QString usage = QStringLiteral("usage: ") + name;

        const Outcome version = run(program, { QStringLiteral("--version") });
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, name + QStringLiteral(" " PEMMO_VERSION "\n"));

        const Outcome help = run(program, { QStringLiteral("--help") });
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(usage)) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("--version"))) << help.out.toStdString();

        const Outcome unknown = run(program, { QStringLiteral("--no-such-option") });
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_TRUE(unknown.out.isEmpty()) << unknown.out.toStdString();
        EXPECT_TRUE(unknown.err.startsWith(name + QStringLiteral(": unknown "))) << unknown.err.toStdString();
        EXPECT_TRUE(unknown.err.contains(usage)) << unknown.err.toStdString();
    }
}

}
}
