#include "host/login_item.h"

#include "tests/build_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Reads an Exec value back as a launcher does: string escapes first, then the
// quoting of arguments, then field codes.
QStringList execArguments(const QString& value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t') : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size())
                current += unescaped[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = started = true;
        } else if (c == QLatin1Char(' ')) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments << current;
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

QString keyOf(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(key + QLatin1Char('=')))
            return text.mid(key.size() + 1);
    }
    return {};
}

class LoginItemTest : public testing::Test {
protected:
    LoginItemTest() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    ~LoginItemTest() override { qunsetenv("XDG_CONFIG_HOME"); }

    QTemporaryDir config;
};

TEST_F(LoginItemTest, TheEntryStartsTheProgramWhateverItsPathHolds)
{
    const QString programs[] = {
        QStringLiteral("/usr/bin/pemmo"),
        QStringLiteral("/opt/My Pets/pemmo"),
        QStringLiteral("/home/a\"b/$HOME/`x`/back\\slash/pemmo"),
        QStringLiteral("/srv/100%/pemmo"),
        QStringLiteral("/tmp/it's (mine) & yours; *?#~<>|/pemmo"),
    };
    for (const QString& program : programs) {
        SCOPED_TRACE(program.toStdString());
        const Result<bool> written = LoginItem(program).setEnabled(true);
        ASSERT_TRUE(written.isOk()) << written.failure().message;
        EXPECT_EQ(LoginItem(program).entryPath(), config.filePath(QStringLiteral("autostart/pemmo.desktop")));
        EXPECT_EQ(execArguments(keyOf(LoginItem(program).entryPath(), QStringLiteral("Exec"))), QStringList { program });
    }
    // A program started by a relative path ("build/pemmo") is named by its absolute one.
    const LoginItem relative(QStringLiteral("build/pemmo"));
    ASSERT_TRUE(relative.setEnabled(true).isOk());
    EXPECT_EQ(execArguments(keyOf(relative.entryPath(), QStringLiteral("Exec"))),
        QStringList { QDir::current().absoluteFilePath(QStringLiteral("build/pemmo")) });
}

TEST_F(LoginItemTest, OnWhileTheFileIsThereAndNotHidden)
{
    const LoginItem item(QStringLiteral("/usr/bin/pemmo"));
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(true).isOk());
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(keyOf(item.entryPath(), QStringLiteral("Hidden")), QStringLiteral("false"));
    ASSERT_TRUE(item.setEnabled(false).isOk());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(QFile::exists(item.entryPath()));
    EXPECT_EQ(keyOf(item.entryPath(), QStringLiteral("Hidden")), QStringLiteral("true"));

    // An entry of the user's own without the key counts as on.
    QFile own(item.entryPath());
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("[Desktop Entry]\nType=Application\nExec=pemmo\n[Desktop Action x]\nHidden=true\n");
    own.close();
    EXPECT_TRUE(item.isEnabled());
}

// A pet kept in a folder of its own ($PEMMO_HOME) starts at login with that folder: its
// entry, in the folder the session reads beside the default pet's, starts the program with
// PEMMO_HOME set to it, whatever the folder's path holds, and each pet is switched alone.
TEST_F(LoginItemTest, APetInItsOwnFolderStartsWithThatFolder)
{
    // The program the entry starts, here one that tells which folder it was started with.
    const QString program = config.filePath(QStringLiteral("my pets/pemmo"));
    const QString told = config.filePath(QStringLiteral("told"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program).path()));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf %s \"$PEMMO_HOME\" > '%1'\n").arg(told).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    const LoginItem plain(QStringLiteral("/usr/bin/pemmo"));
    ASSERT_TRUE(plain.setEnabled(true).isOk());
    const QString homes[] = {
        QStringLiteral("/home/u/pets/two"),
        QStringLiteral("/home/u/My Pets/it's \"mine\" $HOME `x` 100%"),
        QStringLiteral("/tmp/a\\b;c&d|e*?\ttab"),
    };
    for (const QString& home : homes) {
        SCOPED_TRACE(home.toStdString());
        const LoginItem own(program, home);
        EXPECT_EQ(QFileInfo(own.entryPath()).path(), config.filePath(QStringLiteral("autostart")));
        EXPECT_NE(own.entryPath(), plain.entryPath());
        EXPECT_FALSE(own.isEnabled());
        ASSERT_TRUE(own.setEnabled(true).isOk());
        EXPECT_TRUE(own.isEnabled());
        const QStringList exec = execArguments(keyOf(own.entryPath(), QStringLiteral("Exec")));
        ASSERT_EQ(exec, (QStringList { QStringLiteral("env"), QStringLiteral("PEMMO_HOME=") + home, program }));
        QFile::remove(told);
        ASSERT_EQ(QProcess::execute(exec.front(), exec.mid(1)), 0);
        QFile heard(told);
        ASSERT_TRUE(heard.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(heard.readAll()), home) << "the entry starts the pet of that folder";

        ASSERT_TRUE(own.setEnabled(false).isOk());
        EXPECT_FALSE(own.isEnabled());
        EXPECT_TRUE(plain.isEnabled()) << "the default pet's entry is its own";
    }
    EXPECT_EQ(keyOf(LoginItem(program, homes[0]).entryPath(), QStringLiteral("Name")),
        QStringLiteral("Pemmo (/home/u/pets/two)"))
        << "the folder tells the pets apart in the session's list";
    // A folder named by a relative path is named by its absolute one.
    const LoginItem relative(program, QStringLiteral("pets/two"));
    ASSERT_TRUE(relative.setEnabled(true).isOk());
    EXPECT_EQ(execArguments(keyOf(relative.entryPath(), QStringLiteral("Exec")))[1],
        QStringLiteral("PEMMO_HOME=") + QDir::current().absoluteFilePath(QStringLiteral("pets/two")));
}

// `make uninstall` takes the pets' Open at Login entries with the program they start, as
// the pet wrote them into the autostart folder, whatever the install folder's name holds:
// left, the session would start a program that is gone. Entries of another program stay,
// and so does every entry when the uninstall is of a staged tree (DESTDIR).
TEST_F(LoginItemTest, UninstallTakesTheEntriesOfTheProgramItRemoves)
{
    const QString prefix = config.filePath(QStringLiteral("my $pets (100%)"));
    const QString program = prefix + QStringLiteral("/bin/pemmo");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    const auto install = [](const QString& file) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("#!/bin/sh\n");
        made.close();
        made.setPermissions(made.permissions() | QFileDevice::ExeOwner);
    };
    install(program);
    const QString manifest = config.filePath(QStringLiteral("install_manifest.txt"));
    const auto writeManifest = [&manifest](const QString& listed) {
        QFile file(manifest);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(listed.toUtf8() + "\n");
    };
    writeManifest(program);
    const LoginItem plain(program);
    const LoginItem own(program, QStringLiteral("/home/u/pets/two"));
    const LoginItem other(QStringLiteral("/usr/bin/pemmo"), QStringLiteral("/home/u/pets/three"));
    for (const LoginItem* item : { &plain, &own, &other })
        ASSERT_TRUE(item->setEnabled(true).isOk());
    const auto uninstall = [&manifest](const QByteArray& destdir) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("SUDO_USER"));
        if (!destdir.isEmpty())
            environment.insert(QStringLiteral("DESTDIR"), QString::fromUtf8(destdir));
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral("bash"), { QStringLiteral(PEMMO_SOURCE_DIR "/tools/uninstall"), manifest });
        EXPECT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        return QString::fromUtf8(run.readAllStandardOutput());
    };

    // A staged tree's uninstall takes its copy of the program and no entry.
    const QString stage = config.filePath(QStringLiteral("stage"));
    ASSERT_TRUE(QDir().mkpath(stage + prefix + QStringLiteral("/bin")));
    install(stage + program);
    uninstall(stage.toUtf8());
    EXPECT_FALSE(QFileInfo::exists(stage + program));
    EXPECT_TRUE(QFileInfo::exists(plain.entryPath()));
    EXPECT_TRUE(QFileInfo::exists(own.entryPath()));

    const QString said = uninstall({});
    EXPECT_FALSE(QFileInfo::exists(program));
    EXPECT_FALSE(QFileInfo::exists(plain.entryPath()));
    EXPECT_FALSE(QFileInfo::exists(own.entryPath()));
    EXPECT_TRUE(other.isEnabled()) << "an entry of another program stays";
    EXPECT_TRUE(said.contains(QStringLiteral("removed ") + plain.entryPath() + QStringLiteral(" (it started the pet at login)")))
        << said.toStdString();
}

TEST_F(LoginItemTest, AnUnwritableFolderIsAFailureWithAReason)
{
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Result<bool> written = LoginItem(QStringLiteral("/usr/bin/pemmo")).setEnabled(true);
    EXPECT_FALSE(written.isOk());
    EXPECT_FALSE(LoginItem(QStringLiteral("/usr/bin/pemmo")).isEnabled());
}

}
}
