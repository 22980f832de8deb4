/*
 * Keeps the list of closed tabs in a JSON file, newest first, and can open one of them again.
 * Nothing is cached: each load reads the file, and each add reads it, puts the new tab in front
 * and writes the whole list back. One mutex is held over each of these operations, so an add
 * cannot lose another made through the same object; the methods ending in Locked expect it to be
 * held already. Showing a time and reopening a page do not touch the file.
 */
#include "host/guard/closed_tabs.h"

#include "host/desktop_opener.h"
#include "toolkit/app_folders.h"
#include "toolkit/json_read.h"
#include "toolkit/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace pemmo {

namespace {

using jsonread::Json;

constexpr const char* atKey = "at";
constexpr const char* urlKey = "url";
constexpr const char* titleKey = "title";
constexpr const char* browserKey = "browser";
constexpr int jsonIndent = 2;

// The pointer leads into the given object and is good only while that lives; a member of another
// type counts as absent.
const std::string* textMember(const Json& object, const char* key)
{
    const Json* member = jsonread::member(object, key);
    return member && member->is_string() ? member->get_ptr<const std::string*>() : nullptr;
}

// An internet date-time with whole or fractional seconds and a zone (Z or an offset).
std::optional<QDateTime> timeFrom(const std::string& text)
{
    const QDateTime at = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    // A text with neither Z nor an offset is read as local time, which would mean another moment
    // once the computer's zone changed, so it is refused.
    if (!at.isValid() || at.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    // It is written back in UTC, where an internet date-time has years 1 to 9999 only.
    const QDateTime utc = at.toUTC();
    // Checked after the conversion, because an offset can move a time over the edge: the last
    // evening of year 9999 at -05:00 falls in year 10000 in UTC.
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}

std::optional<ClosedTab> tabFrom(const Json& entry)
{
    const std::string* at = textMember(entry, atKey);
    const std::string* url = textMember(entry, urlKey);
    const std::string* title = textMember(entry, titleKey);
    const std::string* browser = textMember(entry, browserKey);
    // The four members are all needed, but an empty title still passes: only its presence and type
    // count.
    if (!at || !url || !title || !browser)
        return std::nullopt;
    const std::optional<QDateTime> time = timeFrom(*at);
    if (!time)
        return std::nullopt;
    return ClosedTab { *time, *url, *title, *browser };
}

QString atText(const QDateTime& at)
{
    // Milliseconds are dropped, and being in UTC makes the text end in Z, so timeFrom accepts it
    // when it is read back.
    QDateTime whole = at.toUTC();
    whole.setTime(QTime(whole.time().hour(), whole.time().minute(), whole.time().second()));
    return whole.toString(Qt::ISODate);
}

// The month and day in the locale's order, abbreviated month first or after the day.
QString monthDayFormat(const QLocale& locale)
{
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype month = shortDate.indexOf(QLatin1Char('M'));
    const qsizetype day = shortDate.indexOf(QLatin1Char('d'));
    // Only the order of the letters matters: "M/d/yy" gives "MMM d", "dd.MM.yy" gives "d MMM". A
    // format lacking either letter falls to the month first.
    return month >= 0 && day >= 0 && day < month ? QStringLiteral("d MMM") : QStringLiteral("MMM d");
}

}

ClosedTabs::ClosedTabs(QString path)
    : m_path(std::move(path))
    , m_reader("shoo", largestFileBytes)
{
}

QString ClosedTabs::defaultPath()
{
    return appDataFolder() + QStringLiteral("/closed-tabs.json");
}

QString ClosedTabs::damagedPath(const QString& path)
{
    return path + QStringLiteral(".damaged");
}

std::vector<ClosedTab> ClosedTabs::load() const
{
    const std::lock_guard lock(m_mutex);
    // Stays empty when the file is missing or is not a list, so the caller sees no difference
    // between these and an empty list.
    std::vector<ClosedTab> tabs;
    (void)readLocked(tabs);
    return tabs;
}

void ClosedTabs::add(const ClosedTab& tab)
{
    const std::lock_guard lock(m_mutex);
    std::vector<ClosedTab> tabs { tab };
    std::vector<ClosedTab> stored;
    // Only a file that is there but gives no list is moved aside, since the save below would write
    // over it. A missing file has nothing to keep.
    if (readLocked(stored) == Read::notAList) {
        // QFile::rename does not replace an existing file, so an earlier damaged copy has to go
        // first; at most one is kept.
        QFile::remove(damagedPath(m_path));
        if (QFile::rename(m_path, damagedPath(m_path)))
            qWarning("shoo: the closed tabs could not be read; the file is kept as %s", qUtf8Printable(damagedPath(m_path)));
    }
    tabs.insert(tabs.end(), stored.begin(), stored.end());
    // The new tab stands first, so cutting the end drops the oldest entries.
    if (tabs.size() > maxTabs)
        tabs.resize(maxTabs);
    saveLocked(tabs);
}

void ClosedTabs::clear()
{
    const std::lock_guard lock(m_mutex);
    // Writes an empty list and leaves the file in place.
    saveLocked({});
}

ClosedTabs::Read ClosedTabs::readLocked(std::vector<ClosedTab>& tabs) const
{
    const Result<QByteArray> bytes = m_reader.read(m_path);
    // Any failure but a missing file, such as one to read it, counts as not a list, which makes
    // add set the file aside.
    if (!bytes)
        return bytes.failure().code == "missing" ? Read::missing : Read::notAList;
    const Result<Json> json = jsonread::parse(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    if (!json || !json->is_array())
        return Read::notAList;
    // One bad entry does not cost the others: of three entries with one lacking its url, two are
    // returned and the file still counts as a list. The next add writes back only those that were
    // read.
    std::size_t damaged = 0;
    for (const Json& entry : *json) {
        if (std::optional<ClosedTab> tab = tabFrom(entry))
            tabs.push_back(std::move(*tab));
        else
            ++damaged;
    }
    if (damaged > 0)
        qWarning("shoo: %zu damaged entries of the closed tabs are left out", damaged);
    return Read::list;
}

void ClosedTabs::saveLocked(const std::vector<ClosedTab>& tabs) const
{
    // Made an array explicitly, so that no tabs are written as [] and not as null, which
    // readLocked would take for a damaged file.
    Json list = Json::array();
    for (const ClosedTab& tab : tabs)
        list.push_back(Json { { atKey, atText(tab.at).toStdString() }, { urlKey, tab.url }, { titleKey, tab.title },
            { browserKey, tab.browser } });
    // Texts from a browser may hold invalid UTF-8: it is replaced, never an exception.
    const std::string text = list.dump(jsonIndent, ' ', false, Json::error_handler_t::replace);
    if (!writePrivately(m_path, QByteArray::fromStdString(text)))
        qWarning("shoo: could not write %s", qUtf8Printable(m_path));
}

QString ClosedTabs::when(const QDateTime& at, const QDateTime& now)
{
    const QLocale locale;
    const QDateTime local = at.toLocalTime();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    // Both times are turned to local before their days are compared: a tab closed at 23:50 and
    // looked at 20 minutes later shows its day too, though less than a day has passed.
    if (local.date() == now.toLocalTime().date())
        return time;
    return locale.toString(local.date(), monthDayFormat(locale)) + QLatin1Char(' ') + time;
}

bool ClosedTabs::reopen(const std::string& url, DesktopOpener& opener)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // The text is handed to the desktop's opener, which would also take other schemes, such as
    // file, and start whatever program handles them. A web scheme without a host is refused as
    // well.
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || parsed.host().isEmpty()) {
        qWarning("shoo: a closed tab is not reopened: only web pages are (http and https)");
        return false;
    }
    return opener.openUrl(parsed);
}

}
