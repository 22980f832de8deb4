#include "tests/build_paths.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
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

// The environment variables the program's own sources name, but those it sets for its
// own children.
QSet<QString> variablesReadBySources()
{
    static const QRegularExpression named(QStringLiteral("\"((?:PEMMO|QORVANELLE)_[A-Z_]+)\""));
    const QSet<QString> internal { QStringLiteral("PEMMO_TAKE_OVER"), QStringLiteral("PEMMO_ENGINE_SERVER") };
    QSet<QString> found;
    for (const char* tree : { "pet", "host", "toolkit", "widget" }) {
        QDirIterator files(QStringLiteral(PEMMO_SOURCE_DIR "/") + QLatin1String(tree), { "*.cpp", "*.h" }, QDir::Files,
            QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (auto match = named.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
                found.insert(match.next().captured(1));
        }
    }
    return found - internal;
}

// The program's variables a text names (the server's own, PEMMO_SERVER_..., aside).
QSet<QString> variablesNamedIn(const QString& text)
{
    static const QRegularExpression named(QStringLiteral("\\b((?:PEMMO|QORVANELLE)_(?!SERVER_)[A-Z_]+)\\b"));
    QSet<QString> found;
    for (auto match = named.globalMatch(text); match.hasNext();)
        found.insert(match.next().captured(1));
    return found;
}

// pemmo --help and the README name the same files and the same environment, and that
// is every variable the program reads.
TEST(CommandLine, PemmoHelpAndTheReadmeSayTheSame)
{
    const Outcome help = run(programs[0], { QStringLiteral("--help") });
    ASSERT_EQ(help.exitCode, 0);
    QFile readmeFile(QStringLiteral(PEMMO_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readmeFile.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(readmeFile.readAll());

    const QSet<QString> read = variablesReadBySources();
    EXPECT_TRUE(read.contains(QStringLiteral("PEMMO_WEB_URL"))) << "the sources were read";
    const auto listed = [](const QSet<QString>& names) {
        QStringList sorted(names.begin(), names.end());
        sorted.sort();
        return sorted.join(' ').toStdString();
    };
    EXPECT_EQ(listed(variablesNamedIn(help.out)), listed(read)) << "--help against what the program reads";
    EXPECT_EQ(listed(variablesNamedIn(readme)), listed(read)) << "the README against what the program reads";
    for (const char* file : { "~/.local/share/pemmo", "~/.config/pemmo", "prefs.sqlite", "host.sqlite", "services.conf",
             "crash log", "readable by you alone" }) {
        EXPECT_TRUE(help.out.contains(QLatin1String(file))) << file << " in --help";
        EXPECT_TRUE(readme.contains(QLatin1String(file))) << file << " in the README";
    }
}

}
}
