#pragma once

#include <boost/asio/ip/address.hpp>

#include <string>
#include <vector>

namespace pemmo::server {

// Who a request comes from, for every limit and log: the peer, or the client that a
// reverse proxy the operator trusts names in X-Forwarded-For. A client is its IPv4
// address, or its IPv6 address's /64, which one home or computer usually holds whole.
class TrustedProxies {
public:
    explicit TrustedProxies(std::vector<boost::asio::ip::address> proxies = {});

    [[nodiscard]] bool isProxy(const boost::asio::ip::address& peer) const;
    // The client the peer's request is charged to.
    [[nodiscard]] std::string clientOf(const boost::asio::ip::address& peer, const std::string& forwardedFor) const;

private:
    std::vector<boost::asio::ip::address> m_proxies;
};

// "2001:db8:1:2::/64" for an IPv6 address, the address itself for IPv4.
[[nodiscard]] std::string clientKey(const boost::asio::ip::address& address);
// The wider networks an IPv6 client's /64 lies in, which one home or site may be routed
// whole: its /56 and its /48 ("2001:db8:1::/56", "2001:db8::/48"); none for other clients.
[[nodiscard]] std::vector<std::string> widerNetworksOf(const std::string& client);

}
