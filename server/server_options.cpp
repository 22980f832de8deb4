/*
 * Builds the server's options from the command line and one value of the environment. A single
 * pass over the arguments checks each value as it is met and stops at the first bad one with a
 * "usage" failure that says what was expected. Limits go through a table that pairs a name with
 * its range and its setter. Rules that span several options wait until the pass is over, so the
 * order of arguments doesn't matter to them.
 */
#include "server/server_options.h"

#include "server/openid_provider.h"
#include "server/public_origin.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <charconv>

namespace pemmo::server {

namespace {

// Takes the text only when all of it is a number in the range, bounds included: "80x", "+5", an
// empty text and a number too large for an int are refused. `out` keeps its value on failure.
bool readNumber(const std::string& text, int low, int high, int& out)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// What `--limit NAME=N` sets, each in the unit its name says, within a sane range.
struct LimitSetting {
    std::string_view name;
    std::uint64_t low;
    std::uint64_t high;
    // A plain function pointer is enough, since the setters capture nothing, and it lets the table
    // be constexpr.
    void (*set)(ServerOptions& options, std::uint64_t value);
};

// Ranges are in the unit of the name and are checked before the shift to bytes:
// "user-storage-mib=100" stores 100 << 20 = 104857600. The upper bounds also keep the shifts from
// overflowing; the largest, 2^30 MiB, becomes 2^50 bytes.
constexpr LimitSetting limitSettings[] = {
    { "user-storage-mib", 1, 1 << 24, [](ServerOptions& o, std::uint64_t n) { o.usage.storageBytesPerUser = n << 20; } },
    { "user-writes", 1, 1 << 24, [](ServerOptions& o, std::uint64_t n) { o.usage.writesPerMinute = n; } },
    { "user-write-mib", 1, 1 << 20, [](ServerOptions& o, std::uint64_t n) { o.usage.writeBytesPerMinute = n << 20; } },
    { "address-writes", 1, 1 << 24, [](ServerOptions& o, std::uint64_t n) { o.usage.addressWritesPerMinute = n; } },
    { "disk-reserve-mib", 0, std::uint64_t { 1 } << 30, [](ServerOptions& o, std::uint64_t n) { o.usage.diskReserveBytes = n << 20; } },
    { "list-reply-kib", 1, 1 << 20, [](ServerOptions& o, std::uint64_t n) { o.usage.listReplyBytes = n << 10; } },
    { "head-seconds", 1, 3600, [](ServerOptions& o, std::uint64_t n) { o.connection.readTimeout = std::chrono::seconds(n); } },
    { "body-rate-kib", 1, 1 << 20, [](ServerOptions& o, std::uint64_t n) { o.connection.minBodyBytesPerSecond = n << 10; } },
    { "bodies-in-flight-mib", 1, 1 << 20, [](ServerOptions& o, std::uint64_t n) { o.connection.maxBodyBytesInFlight = n << 20; } },
    { "body-pause-seconds", 1, 3600, [](ServerOptions& o, std::uint64_t n) { o.connection.bodyPause = std::chrono::seconds(n); } },
};

// "NAME=N" onto the options; false when the name or the number is not one of them.
bool setLimit(const std::string& text, ServerOptions& options)
{
    const auto equals = text.find('=');
    // Without a "=" this is the whole text, which may well match a name, so the check below looks
    // at `equals` too before anything is read after it.
    const std::string_view name = std::string_view(text).substr(0, equals);
    const auto setting = std::find_if(std::begin(limitSettings), std::end(limitSettings),
        [name](const LimitSetting& s) { return s.name == name; });
    if (equals == std::string::npos || setting == std::end(limitSettings))
        return false;
    std::uint64_t value = 0;
    const char* first = text.data() + equals + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The number must reach the end of the text, so "head-seconds=30s" fails, as does
    // "head-seconds=" with nothing to read. The target is unsigned, for which from_chars takes no
    // minus sign.
    if (error != std::errc() || end != last || first == last || value < setting->low || value > setting->high)
        return false;
    setting->set(options, value);
    return true;
}

}

// `arguments` must not include the program's own name, as the first entry is already read as an
// option. An option given twice keeps its later value, except that proxies add up and limits of
// different names stand side by side.
Result<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments,
    const std::string& databaseFromEnvironment)
{
    ServerOptions options;
    options.database = databaseFromEnvironment;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // The one option without a value, handled before the next argument would be taken as one.
        if (name == "--dev-sign-in") {
            options.devSignIn = true;
            continue;
        }
        static const std::string_view known[] = { "--listen", "--data", "--threads", "--workers", "--public-url", "--trusted-proxy",
            "--openid-issuer", "--openid-client-id", "--openid-client-secret-file", "--tls-cert", "--tls-key",
            "--refresh-grace-ms", "--limit" };
        // Checked before the value is looked for, so a misspelt option at the end is reported as
        // unknown, not as lacking a value. A new option needs both an entry in this list and a
        // branch below.
        if (std::find(std::begin(known), std::end(known), name) == std::end(known))
            return Result<ServerOptions>::failed("usage", "unknown option " + name);
        if (i + 1 >= arguments.size())
            return Result<ServerOptions>::failed("usage", name + " needs a value");
        // Moves the index on, so the loop doesn't read the value as an option.
        const std::string& value = arguments[++i];
        if (name == "--listen") {
            // "[::1]:8080" or "127.0.0.1:8080"
            const auto colon = value.rfind(':');
            // The last colon splits the text, since an IPv6 host has colons of its own:
            // "[::1]:8080" gives "[::1]" and 8080. Port 0 is accepted.
            int port = 0;
            if (colon == std::string::npos || !readNumber(value.substr(colon + 1), 0, 65535, port))
                return Result<ServerOptions>::failed("usage", "--listen takes HOST:PORT");
            options.host = value.substr(0, colon);
            // The brackets only set the host apart from the port; "[::1]" is kept as "::1".
            if (options.host.size() > 2 && options.host.front() == '[' && options.host.back() == ']')
                options.host = options.host.substr(1, options.host.size() - 2);
            options.port = static_cast<unsigned short>(port);
        } else if (name == "--data") {
            options.dataDir = value;
        } else if (name == "--threads") {
            if (!readNumber(value, 1, 64, options.threads))
                return Result<ServerOptions>::failed("usage", "--threads takes a number from 1 to 64");
        } else if (name == "--public-url") {
            // Parsed only to check it; the options keep the text as given.
            if (!parsePublicUrl(value))
                return Result<ServerOptions>::failed("usage", "--public-url takes an http(s) address such as https://pets.example");
            options.publicUrl = value;
        } else if (name == "--trusted-proxy") {
            boost::system::error_code ec;
            // With an error code passed in, a malformed address is reported here instead of
            // thrown. Host names are refused, as nothing is looked up.
            const auto address = boost::asio::ip::make_address(value, ec);
            if (ec)
                return Result<ServerOptions>::failed("usage", "--trusted-proxy takes an IP address");
            options.trustedProxies.push_back(address);
        } else if (name == "--openid-issuer") {
            if (!isAcceptedProviderUrl(value))
                return Result<ServerOptions>::failed("usage", "--openid-issuer takes an https address (http only on loopback)");
            options.openIdIssuer = value;
        } else if (name == "--openid-client-id") {
            options.openIdClientId = value;
        } else if (name == "--openid-client-secret-file") {
            // Only the path is kept; the file is not opened here.
            options.openIdSecretFile = value;
        } else if (name == "--tls-cert") {
            options.tlsCert = value;
        } else if (name == "--tls-key") {
            options.tlsKey = value;
        } else if (name == "--limit") {
            if (!setLimit(value, options))
                return Result<ServerOptions>::failed("usage", "--limit takes NAME=N, a limit of --help's list and a number in its range");
        } else if (name == "--workers") {
            if (!readNumber(value, 1, 256, options.workers))
                return Result<ServerOptions>::failed("usage", "--workers takes a number from 1 to 256");
        } else if (name == "--refresh-grace-ms") {
            if (!readNumber(value, 0, 3'600'000, options.refreshGraceMs))
                return Result<ServerOptions>::failed("usage", "--refresh-grace-ms takes a number from 0 to 3600000");
        } else {
            // Reached only by a name that is in the list above but has no branch.
            return Result<ServerOptions>::failed("usage", "unknown option " + name);
        }
    }
    if (options.dataDir.empty())
        return Result<ServerOptions>::failed("usage", "--data DIR is needed");
    // True when exactly one of the two is empty. An option given with an empty value therefore
    // counts as not given.
    if (options.openIdIssuer.empty() != options.openIdClientId.empty())
        return Result<ServerOptions>::failed("usage", "--openid-issuer and --openid-client-id go together");
    if (options.tlsCert.empty() != options.tlsKey.empty())
        return Result<ServerOptions>::failed("usage", "--tls-cert and --tls-key go together");
    return options;
}

}
