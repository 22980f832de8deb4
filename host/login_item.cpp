#include "host/login_item.h"

#include "toolkit/app_folders.h"
#include "toolkit/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace pemmo {

namespace {

constexpr const char* entryGroup = "[Desktop Entry]";
constexpr const char* hiddenKey = "Hidden";

// Characters that make an Exec argument need quotes.
constexpr QLatin1String reserved(" \t\n\"'\\><~|&;$*?#()`");
// Characters escaped with a backslash inside the quotes.
constexpr QLatin1String escapedInQuotes("\"`$\\");

// A string value of the file: backslashes doubled and control characters spelled out.
QString escapeValue(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

}

LoginItem::LoginItem(const QString& program, std::optional<QString> home)
    // A session starts autostart entries from a folder of its own choosing.
    : m_program(QFileInfo(program).absoluteFilePath())
    , m_home(std::move(home))
{
    if (m_home)
        m_home = QFileInfo(*m_home).absoluteFilePath();
}

QString LoginItem::entryPath() const
{
    const QString name = m_home ? QStringLiteral("pemmo-") + folderKey(*m_home) : QStringLiteral("pemmo");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + name + QStringLiteral(".desktop");
}

QString LoginItem::execArgument(const QString& argument)
{
    // A literal percent sign would read as a field code.
    QString unquoted = argument;
    unquoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool needsQuotes
        = unquoted.isEmpty() || std::any_of(unquoted.begin(), unquoted.end(), [](QChar c) { return reserved.contains(c); });
    if (!needsQuotes)
        return escapeValue(unquoted);
    QString quoted = QStringLiteral("\"");
    for (const QChar c : unquoted) {
        if (escapedInQuotes.contains(c))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeValue(quoted);
}

bool LoginItem::isEnabled() const
{
    const Result<QByteArray> entry = m_reader.read(entryPath());
    if (!entry)
        return false;
    bool inEntry = false;
    for (const QByteArray& raw : entry->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String(entryGroup);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || equals < 0)
            continue;
        if (line.left(equals).trimmed() == QLatin1String(hiddenKey) && line.mid(equals + 1).trimmed() == QLatin1String("true"))
            return false;
    }
    return true;
}

Result<bool> LoginItem::setEnabled(bool on) const
{
    const QString path = entryPath();
    const QString enabled = on ? QStringLiteral("true") : QStringLiteral("false");
    const QString hidden = on ? QStringLiteral("false") : QStringLiteral("true");
    QString text = QLatin1String(entryGroup) + QStringLiteral("\n");
    text += QStringLiteral("Type=Application\n");
    // The folder tells two pets' entries apart in the session's list of what starts.
    const QString folder = m_home ? QStringLiteral(" (") + escapeValue(*m_home) + QLatin1Char(')') : QString();
    text += QStringLiteral("Name=Pemmo") + folder + QStringLiteral("\nComment=Your desktop pet\n");
    // A pet in its own folder starts with it, through env, as the session passes the
    // entry no environment of its own.
    const QString exec
        = m_home ? QStringLiteral("env ") + execArgument(QStringLiteral("PEMMO_HOME=") + *m_home) + QLatin1Char(' ') : QString();
    text += QStringLiteral("Exec=") + exec + execArgument(m_program) + QStringLiteral("\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=") + enabled + QStringLiteral("\n");
    text += QLatin1String(hiddenKey) + QStringLiteral("=") + hidden + QStringLiteral("\n");
    if (QString error; !writePrivately(path, text.toUtf8(), &error))
        return Result<bool>::failed("loginItem", "cannot write " + path.toStdString() + ": " + error.toStdString());
    return on;
}

}
