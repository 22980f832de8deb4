#include "host/login_item.h"

#include <QDir>
#include <QFile>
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
        EXPECT_EQ(LoginItem::entryPath(), config.filePath(QStringLiteral("autostart/pemmo.desktop")));
        EXPECT_EQ(execArguments(keyOf(LoginItem::entryPath(), QStringLiteral("Exec"))), QStringList { program });
    }
    // A program started by a relative path ("build/pemmo") is named by its absolute one.
    ASSERT_TRUE(LoginItem(QStringLiteral("build/pemmo")).setEnabled(true).isOk());
    EXPECT_EQ(execArguments(keyOf(LoginItem::entryPath(), QStringLiteral("Exec"))),
        QStringList { QDir::current().absoluteFilePath(QStringLiteral("build/pemmo")) });
}

TEST_F(LoginItemTest, OnWhileTheFileIsThereAndNotHidden)
{
    const LoginItem item(QStringLiteral("/usr/bin/pemmo"));
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(true).isOk());
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(keyOf(LoginItem::entryPath(), QStringLiteral("Hidden")), QStringLiteral("false"));
    ASSERT_TRUE(item.setEnabled(false).isOk());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(QFile::exists(LoginItem::entryPath()));
    EXPECT_EQ(keyOf(LoginItem::entryPath(), QStringLiteral("Hidden")), QStringLiteral("true"));

    // An entry of the user's own without the key counts as on.
    QFile own(LoginItem::entryPath());
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("[Desktop Entry]\nType=Application\nExec=pemmo\n[Desktop Action x]\nHidden=true\n");
    own.close();
    EXPECT_TRUE(item.isEnabled());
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
