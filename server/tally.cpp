/*
 * Lists a client's ceilings: its own first, then those of its /56 and /48 networks, which only a
 * /64 key has.
 */
#include "server/tally.h"

#include "server/trusted_proxies.h"

namespace pemmo::server {

std::vector<Tally::Share> sharesOf(const std::string& client, std::size_t perClient, std::size_t per56, std::size_t per48)
{
    std::vector<Tally::Share> shares { { client, perClient } };
    const auto networks = widerNetworksOf(client);
    for (std::size_t i = 0; i < networks.size(); ++i)
        shares.push_back({ networks[i], i == 0 ? per56 : per48 });
    return shares;
}

}
