/*
 * Shapes a caught error in two ways: crashEntry() makes a short text block for the log,
 * crashReport() a JSON object for the backend. Both name the catcher through crashSourceTag() and
 * cut text with firstCharacters(), which also replaces malformed UTF-8. They keep different
 * amounts of the stack, and neither writes or sends anything itself.
 */
#include "pet/services/crash_entry.h"

#include <QString>
#include <QStringList>

namespace pemmo {

namespace {

constexpr std::size_t entryCharacters = 700;
constexpr int entryStackLines = 3;
constexpr std::size_t reportMessageCharacters = 1000;
constexpr qsizetype reportStackLines = 30;

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}

std::string_view crashSourceTag(CrashSource source)
{
    switch (source) {
    case CrashSource::view:
        return "view";
    case CrashSource::runtime:
        return "runtime";
    }
    return "runtime";
}

std::string firstCharacters(std::string_view text, std::size_t count)
{
    const QString whole = fromUtf8(text);
    qsizetype end = 0;
    // Steps through UTF-16 units but counts a surrogate pair as one character, so the cut cannot
    // split it: for "a", an emoji and "b" with a count of 2, `end` goes 0, 1, 3.
    for (std::size_t taken = 0; taken < count && end < whole.size(); ++taken)
        end += whole.at(end).isHighSurrogate() && end + 1 < whole.size() && whole.at(end + 1).isLowSurrogate() ? 2 : 1;
    return whole.left(end).toStdString();
}

std::string crashEntry(CrashSource where, std::string_view error, std::string_view stack, const QDateTime& localTime)
{
    std::string entry = "[";
    entry += crashSourceTag(CrashSource::runtime);
    entry += "] ";
    entry += localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    entry += " \u00b7 ";
    entry += crashSourceTag(where);
    entry += '\n';
    entry += error;

    QStringList kept;
    for (const QString& line : fromUtf8(stack).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        kept.append(QStringLiteral("  ") + trimmed);
        if (kept.size() == entryStackLines)
            break;
    }
    if (!kept.isEmpty()) {
        entry += '\n';
        entry += kept.join(QLatin1Char('\n')).toStdString();
    }
    // The limit covers head line, error and stack together, so a long error text leaves less room
    // for the stack lines, or none.
    return firstCharacters(entry, entryCharacters);
}

nlohmann::ordered_json crashReport(CrashSource where, std::string_view error, std::string_view stack, bool fatal,
    std::string_view build)
{
    const QStringList stackLines = stack.empty() ? QStringList() : fromUtf8(stack).split(QLatin1Char('\n'));
    nlohmann::ordered_json report;
    report["kind"] = "crash";
    report["platform"] = "linux";
    // The round trip through QString turns malformed bytes into U+FFFD; nlohmann's dump() throws
    // on invalid UTF-8 by default.
    report["build"] = fromUtf8(build).toStdString();
    report["where"] = std::string(crashSourceTag(where));
    report["fatal"] = fatal;
    report["message"] = firstCharacters(error, reportMessageCharacters);
    // Unlike in the log entry, blank lines and indentation are kept, and blank lines count towards
    // the 30.
    report["stack"] = stackLines.mid(0, reportStackLines).join(QLatin1Char('\n')).toStdString();
    return report;
}

}
