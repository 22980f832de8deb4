/*
 * Makes and checks signed tokens, with the encoding, hashing and random helpers they rest on. A
 * token is three base64url parts joined by dots: a fixed header, the claims as JSON, and a
 * signature over the first two as encoded. Verifying checks that signature before it parses the
 * claims. The key is loaded or made in the constructor and only read afterwards, also as the
 * secret that other keys are derived from.
 */
#include "server/token_signer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace pemmo::server {

namespace {

// A character's position is its 6-bit value, for encoding and decoding alike.
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
// A unique_ptr does not call its deleter on null, so a failed open never reaches fclose.
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

// verify compares this text whole, so changing it refuses the tokens already issued; it also means
// a token cannot choose its own algorithm.
std::string headerText()
{
    return base64Url(R"({"alg":"EdDSA","typ":"JWT"})");
}

}

std::string base64Url(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const unsigned char c : bytes) {
        // Bits already written stay above the waiting ones until they shift out; the mask below
        // ignores them.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(alphabet[(buffer >> bits) & 0x3f]);
        }
    }
    // The last bits are filled up with zeros on the right: the byte 0x4D gives 010011 and 01,
    // which becomes 010000, so "TQ".
    if (bits > 0)
        out.push_back(alphabet[(buffer << (6 - bits)) & 0x3f]);
    return out;
}

std::optional<std::string> fromBase64Url(std::string_view text)
{
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const auto index = alphabet.find(c);
        // Padding with "=" is refused too, as it is not in the alphabet.
        if (index == std::string_view::npos)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(index);
        bits += 6;
        // "TQ" holds 12 bits: the upper 8 give back 0x4D and the 4 left over are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

// Gives the 32 raw bytes of the digest, not text; sha256Hex makes the printable form.
std::string sha256(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("sha256 failed");
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string hmacSha256(std::string_view key, std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    std::size_t length = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data(), digest.size(), &length))
        throw std::runtime_error("hmac failed");
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string sha256Hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    // Taken as unsigned, or a byte from 0x80 up could be negative and index outside the digits.
    for (const unsigned char c : sha256(bytes)) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// The argument counts random bytes, not characters: 32 give a text of 43. A failing source throws,
// so no weaker token is ever returned.
std::string randomToken(int bytes)
{
    std::string raw(static_cast<std::size_t>(bytes), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1)
        throw std::runtime_error("no secure random bytes");
    return base64Url(raw);
}

struct TokenSigner::Key {
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey;
};

TokenSigner::TokenSigner(const std::filesystem::path& keyFile)
    : m_key(std::make_unique<Key>())
{
    if (std::unique_ptr<FILE, FileClose> in { std::fopen(keyFile.c_str(), "r") }) {
        m_key->pkey.reset(PEM_read_PrivateKey(in.get(), nullptr, nullptr, nullptr));
        // Other key types are refused because verify expects signatures of 64 bytes and derivedKey
        // a raw key of 32.
        if (!m_key->pkey || EVP_PKEY_get_id(m_key->pkey.get()) != EVP_PKEY_ED25519)
            throw std::runtime_error("the signing key in " + keyFile.string() + " is unreadable");
        return;
    }
    // Reached whenever the file could not be opened, even if it exists but may not be read. O_EXCL
    // then makes the open below fail, so an existing key is never overwritten.
    m_key->pkey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!m_key->pkey)
        throw std::runtime_error("cannot make a signing key");
    // Made with mode 0600 from the start, so the key is never readable by others.
    const int fd = ::open(keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write the signing key to " + keyFile.string());
    // The stream takes over the descriptor and closes it.
    const std::unique_ptr<FILE, FileClose> out { ::fdopen(fd, "w") };
    if (!out || PEM_write_PrivateKey(out.get(), m_key->pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("cannot write the signing key to " + keyFile.string());
}

// Defined here, where Key is complete, as deleting it through the unique_ptr requires.
TokenSigner::~TokenSigner() = default;

// Adds no claims of its own: the caller has to supply the "iss", "aud", "exp" and "sub" that
// verify demands.
std::string TokenSigner::sign(const nlohmann::ordered_json& claims) const
{
    const std::string input = headerText() + "." + base64Url(claims.dump());
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx { EVP_MD_CTX_new() };
    std::array<unsigned char, 64> signature {};
    std::size_t length = signature.size();
    // No digest is named because Ed25519 does its own hashing, and it signs the whole input in one
    // call.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key->pkey.get()) != 1
        || EVP_DigestSign(ctx.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(input.data()),
               input.size())
            != 1)
        throw std::runtime_error("cannot sign a token");
    return input + "." + base64Url(std::string_view(reinterpret_cast<const char*>(signature.data()), length));
}

// The raw private key is the HMAC key and the purpose its message, so one purpose gives the same
// bytes each time. Replacing the key file changes these keys along with the signatures.
std::string TokenSigner::derivedKey(std::string_view purpose) const
{
    std::array<unsigned char, 32> raw {};
    std::size_t length = raw.size();
    if (EVP_PKEY_get_raw_private_key(m_key->pkey.get(), raw.data(), &length) != 1)
        throw std::runtime_error("cannot read the signing key");
    return hmacSha256(std::string_view(reinterpret_cast<const char*>(raw.data()), length), purpose);
}

std::optional<nlohmann::json> TokenSigner::verify(std::string_view token, std::string_view audience,
    std::int64_t nowS) const
{
    const auto firstDot = token.find('.');
    // Without a first dot this stays npos, and the test below refuses the token. A third dot would
    // fall into the signature part, where decoding rejects it.
    const auto secondDot = firstDot == std::string_view::npos ? firstDot : token.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos || token.substr(0, firstDot) != headerText())
        return std::nullopt;
    const auto signature = fromBase64Url(token.substr(secondDot + 1));
    if (!signature || signature->size() != 64)
        return std::nullopt;
    // The signature is checked over the text as received, not over claims written out again, which
    // could differ in spacing or order.
    const std::string_view input = token.substr(0, secondDot);
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx { EVP_MD_CTX_new() };
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, m_key->pkey.get()) != 1
        || EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
               reinterpret_cast<const unsigned char*>(input.data()), input.size())
            != 1)
        return std::nullopt;
    const auto payload = fromBase64Url(token.substr(firstDot + 1, secondDot - firstDot - 1));
    if (!payload)
        return std::nullopt;
    const auto claims = nlohmann::json::parse(*payload, nullptr, false);
    // The order matters: a failed parse is not an object, and reading a missing key of a const
    // object is undefined, so contains comes first. A token expires at "exp" itself: 1000 is
    // refused when nowS is 1000. An "aud" given as an array never equals the audience and is
    // refused.
    if (!claims.is_object() || !claims.contains("iss") || claims["iss"] != issuer || !claims.contains("aud")
        || claims["aud"] != audience || !claims.contains("exp")
        || !claims["exp"].is_number_integer() || claims["exp"].get<std::int64_t>() <= nowS || !claims.contains("sub")
        || !claims["sub"].is_string())
        return std::nullopt;
    return claims;
}

}
