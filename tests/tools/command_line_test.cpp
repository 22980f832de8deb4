#include "tests/build_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QLocalServer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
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
// A variable given as a shell word (`$(printf ...)`) may hold bytes that are not text.
Outcome run(const Program& program, const QStringList& arguments, const QStringList& variables = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    if (variables.isEmpty()) {
        process.start(QString::fromUtf8(program.path), arguments);
    } else {
        const QString script = QStringLiteral("export ") + variables.join(QLatin1Char(' ')) + QStringLiteral("; exec \"$@\"");
        process.start(QStringLiteral("/bin/sh"), QStringList { QStringLiteral("-c"), script, QStringLiteral("sh"), QString::fromUtf8(program.path) } + arguments);
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
}

// The lines of a help that its manual page would show wrong. help2man takes an indented
// line's words up to two spaces for the option, so one space there puts the description
// into the option's name; and a description that goes on below an entry that is not an
// option ("--limit"'s names) must go on at the column it started at.
QStringList linesTheManualPageBreaks(const QString& help)
{
    static const QRegularExpression entry(QStringLiteral("^ {1,10}(\\S.*?)(?: {2,}(\\S.*))?$"));
    static const QRegularExpression continued(QStringLiteral("^ {20,}\\S"));
    const QStringList lines = help.split(QLatin1Char('\n'));
    QStringList found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto match = entry.match(lines[i]);
        if (!match.hasMatch())
            continue;
        // An option and its argument ("--limit NAME=N", "--help, -h") are two words at most.
        if (match.captured(1).split(QLatin1Char(' ')).size() > 2)
            found.push_back(lines[i]);
        const bool isOption = match.captured(1).startsWith(QLatin1Char('-'));
        if (!isOption && match.hasCaptured(2) && i + 1 < lines.size() && continued.match(lines[i + 1]).hasMatch()
            && lines[i + 1].indexOf(QRegularExpression(QStringLiteral("\\S"))) != match.capturedStart(2))
            found.push_back(lines[i + 1]);
    }
    return found;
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
        // Its manual page, made of the help, has no stray indented line under the usage.
        EXPECT_TRUE(help.out.section(QLatin1Char('\n'), 1, 1).isEmpty()) << "the usage is one line";
        EXPECT_TRUE(help.out.contains(QStringLiteral("--version"))) << help.out.toStdString();
        const QStringList broken = linesTheManualPageBreaks(help.out);
        EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char('\n')).toStdString();

        const Outcome unknown = run(program, { QStringLiteral("--no-such-option") });
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_TRUE(unknown.out.isEmpty()) << unknown.out.toStdString();
        EXPECT_TRUE(unknown.err.startsWith(name + QStringLiteral(": unknown "))) << unknown.err.toStdString();
        EXPECT_TRUE(unknown.err.contains(usage)) << unknown.err.toStdString();
    }
}

// What a program cannot serve well it refuses at once, in a clear word, doing nothing:
// a sheet of pictures too large to hold, a data folder named in bytes that are not
// UTF-8 (which would name another folder); and a toggle sent over a session bus that
// never answers ends instead of waiting on it.
TEST(CommandLine, ProgramsRefuseWhatTheyCannotServeAndWaitOnNoSilentBus)
{
    QTemporaryDir folder;
    const QString sheet = folder.filePath(QStringLiteral("sheet.png"));
    // The kernel takes the connections on the server's behalf; nobody ever reads them.
    QLocalServer silentBus;
    ASSERT_TRUE(silentBus.listen(folder.filePath(QStringLiteral("bus"))));
    const struct {
        const char* name;
        const Program& program;
        QStringList arguments;
        QStringList variables;
        int exitCode;
        const char* said;
    } cases[] = {
        { "a sheet too large", programs[4], { "--sheet", sheet, "--size", "4096" }, {}, 2, "more than the" },
        { "a data folder not in UTF-8", programs[0], {}, { "PEMMO_HOME=\"$(printf '" + folder.path() + "/caf\\351')\"" }, 1,
            "PEMMO_HOME is not valid UTF-8" },
        { "a toggle on a silent bus", programs[1], { "--toggle" },
            { "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder.filePath(QStringLiteral("bus")) }, 0, "does not answer" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.program, c.arguments, c.variables);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(QLatin1String(c.said))) << outcome.err.toStdString();
    }
    // Nothing was written: no sheet, no folder of another name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList { "bus" });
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
