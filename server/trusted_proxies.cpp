#include "server/trusted_proxies.h"

#include <algorithm>

namespace pemmo::server {

namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The address in "192.0.2.1", "192.0.2.1:5678", "2001:db8::1" or "[2001:db8::1]:5678":
// some proxies add the client's port, which must not make one client many.
std::string withoutPort(const std::string& named)
{
    if (!named.empty() && named.front() == '[')
        return named.substr(1, named.find(']') - 1);
    const auto colon = named.find(':');
    return colon != std::string::npos && named.find(':', colon + 1) == std::string::npos ? named.substr(0, colon) : named;
}

// "2001:db8::/48" for a prefix length that is a whole number of bytes.
std::string networkKey(boost::asio::ip::address_v6::bytes_type bytes, int prefixBits)
{
    std::fill(bytes.begin() + prefixBits / 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/" + std::to_string(prefixBits);
}

}

std::string clientKey(const boost::asio::ip::address& address)
{
    if (address.is_v4())
        return address.to_string();
    const auto v6 = address.to_v6();
    if (v6.is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    return networkKey(v6.to_bytes(), 64);
}

std::vector<std::string> widerNetworksOf(const std::string& client)
{
    constexpr std::string_view suffix = "/64";
    if (client.size() <= suffix.size() || client.compare(client.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address_v6(client.substr(0, client.size() - suffix.size()), ec);
    if (ec)
        return {};
    return { networkKey(address.to_bytes(), 56), networkKey(address.to_bytes(), 48) };
}

TrustedProxies::TrustedProxies(std::vector<boost::asio::ip::address> proxies)
    : m_proxies(std::move(proxies))
{
}

bool TrustedProxies::isProxy(const boost::asio::ip::address& peer) const
{
    return std::find(m_proxies.begin(), m_proxies.end(), peer) != m_proxies.end();
}

std::string TrustedProxies::clientOf(const boost::asio::ip::address& peer, const std::string& forwardedFor) const
{
    if (forwardedFor.empty() || !isProxy(peer))
        return clientKey(peer);
    // The proxy appends the address it saw last: the entries before it are the client's word.
    const auto comma = forwardedFor.rfind(',');
    const std::string named = trimmed(comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(withoutPort(named), ec);
    if (!ec)
        return clientKey(address);
    // A proxy that names no address at all (an obfuscated name): its word stands as written.
    return named.empty() ? clientKey(peer) : named;
}

}
