#pragma once

#include "toolkit/result.h"

#include <QObject>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pemmo {

class Cloud;

// The week's standings as the backend tells them.
struct LeagueTable {
    std::string me;
    std::int64_t ends = 0;
    std::map<std::string, std::int64_t> points;

    // Highest first; equal points by uid.
    [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> ranked() const;

    bool operator==(const LeagueTable&) const = default;
};

// The weekly league among friends: reports each scoring action to the backend and
// loads the standings of the user and the friends.
class League : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maxUids = 200;

    League(Cloud& cloud, QUrl backend, QObject* parent = nullptr);

    const std::optional<LeagueTable>& table() const { return m_table; }
    // Loads the table; answers the table held afterwards, whether or not this load went through.
    void load(const std::vector<std::string>& friendUids, std::function<void(const std::optional<LeagueTable>&)> done);
    // A sent note: gifts and potatoes score as themselves, "rps", "popped" and "hello"
    // not at all, every other kind as a note.
    void noteSent(const std::string& kind);
    // A finished game: a win or a draw scores, a loss not.
    void rps(int result);

    // The table in a reply; nothing when it is no map.
    [[nodiscard]] static std::optional<LeagueTable> decode(const std::string& body);

signals:
    void tableChanged();

private:
    void tell(const std::string& kind);

    Cloud& m_cloud;
    QUrl m_backend;
    std::optional<LeagueTable> m_table;
};

}
