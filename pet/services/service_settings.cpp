#include "pet/services/service_settings.h"

#include "toolkit/app_folders.h"
#include "toolkit/private_files.h"
#include "toolkit/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace pemmo {

namespace {

constexpr const char* fileName = "services.conf";

struct Line {
    QString name;
    QString value;
};

// "name = value"; nothing for blank lines, comments and section headers.
std::optional<Line> entryOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';'))
        || trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    QString value = trimmed.mid(equals + 1);
    // A comment may follow the value after a blank.
    static const QRegularExpression comment(QStringLiteral("\\s#.*$"));
    value.remove(comment);
    return Line { trimmed.left(equals).trimmed(), value.trimmed() };
}

// A settings file holds a few addresses and names: far less than this.
constexpr qint64 largestFileBytes = 64 * 1024;

// The file's lines; none when it is there but cannot be read (a pipe, a device, a huge file).
std::optional<QStringList> linesOf(const QString& path)
{
    // The file is read by each service as it starts: what is wrong with it is said once.
    static const OutsideFileReader reader("ServiceAddresses", largestFileBytes);
    const Result<QByteArray> bytes = reader.read(path);
    if (!bytes)
        return bytes.failure().code == "missing" ? std::optional(QStringList {}) : std::nullopt;
    QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    // The file's last newline makes no line of its own.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString lineFor(const ServiceKey& key, const QString& value)
{
    return QLatin1String(key.name) + QStringLiteral(" = ") + value;
}

}

ServiceSettings ServiceSettings::read(const QString& path)
{
    ServiceSettings settings;
    for (const QString& line : linesOf(path).value_or(QStringList {})) {
        if (const std::optional<Line> entry = entryOf(line))
            settings.m_file[entry->name] = entry->value;
    }
    return settings;
}

QString ServiceSettings::standardPath()
{
    return QDir(appConfigFolder()).filePath(QLatin1String(fileName));
}

QString ServiceSettings::text(const ServiceKey& key) const
{
    const QString given = qEnvironmentVariable(key.variable).trimmed();
    if (!given.isEmpty())
        return given;
    const auto found = m_file.find(QLatin1String(key.name));
    return found == m_file.end() ? QString() : found->second;
}

QUrl ServiceSettings::address(const ServiceKey& key, const QUrl& fallback) const
{
    const QString given = text(key);
    if (given.isEmpty())
        return fallback;
    const QUrl url(given);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty())
        return url;
    const bool fromEnvironment = !qEnvironmentVariable(key.variable).trimmed().isEmpty();
    qWarning("ServiceAddresses: %s=\"%s\" (in %s) is not an http(s) address with a host; using %s",
        fromEnvironment ? key.variable : key.name, qUtf8Printable(given), fromEnvironment ? "the environment" : fileName,
        fallback.isEmpty() ? "none" : qUtf8Printable(fallback.toString()));
    return fallback;
}

bool ServiceSettings::write(const QString& path, const std::vector<std::pair<ServiceKey, QString>>& entries)
{
    // What cannot be read is not written over either.
    const std::optional<QStringList> before = linesOf(path);
    if (!before)
        return false;
    QStringList lines = *before;
    for (const auto& [key, value] : entries) {
        if (value.isEmpty())
            continue;
        bool found = false;
        for (QString& line : lines) {
            const std::optional<Line> entry = entryOf(line);
            if (!entry || entry->name != QLatin1String(key.name))
                continue;
            if (entry->value != value)
                line = lineFor(key, value);
            found = true;
        }
        if (!found)
            lines << lineFor(key, value);
    }
    if (lines == *before)
        return true;
    // An API key may be among the entries: the file is the user's alone.
    return writePrivately(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

}
