/*
 * Checks an OpenID Connect ID token against a provider's key set and turns it into an IdClaims.
 * checkIdToken splits the token at its two dots, decodes the three parts, looks for a key that
 * holds the signature and then compares issuer, audience, times and nonce with the expectation.
 * The claims are decoded early but nothing in them counts before the signature holds, so new
 * checks on them belong after that step. The helpers give empty values for malformed input, and
 * nothing is kept between calls.
 */
#include "server/id_token.h"

#include "server/documents.h"
#include "server/token_signer.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

namespace pemmo::server {

namespace {

// Clocks of the provider and this server may differ by this much.
constexpr std::int64_t clockSkewS = 60;
constexpr std::size_t maxTokenBytes = 16 * 1024;

// One deleter with an overload for each OpenSSL type held here, so that an early return frees what
// was made so far.
struct Freer {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
    void operator()(OSSL_PARAM_BLD* build) const { OSSL_PARAM_BLD_free(build); }
    void operator()(OSSL_PARAM* params) const { OSSL_PARAM_free(params); }
    void operator()(BIGNUM* number) const { BN_free(number); }
    void operator()(ECDSA_SIG* signature) const { ECDSA_SIG_free(signature); }
};
template<typename T>
using Owned = std::unique_ptr<T, Freer>;

Result<IdClaims> refused(const std::string& why)
{
    return Result<IdClaims>::failed("id_token", why);
}

// A missing member and one that is not a string both come back as "", so callers can compare
// without a type error; where "" could match by chance they must test for it themselves.
std::string textOf(const Json& object, const char* name)
{
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Reads a big-endian unsigned number, as JWKs write n and e. Undecodable or empty input gives
// null, which publicKeyOf tests before using either number.
Owned<BIGNUM> numberOf(const std::string& base64)
{
    const auto bytes = fromBase64Url(base64);
    if (!bytes || bytes->empty())
        return nullptr;
    return Owned<BIGNUM>(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()), nullptr));
}

// An RSA or P-256 public key from its JWK form; nothing for any other.
Owned<EVP_PKEY> publicKeyOf(const Json& jwk)
{
    const Owned<OSSL_PARAM_BLD> build(OSSL_PARAM_BLD_new());
    const std::string type = textOf(jwk, "kty");
    // These three outlive the branches because the builder keeps pointers to what is pushed into
    // it until OSSL_PARAM_BLD_to_param copies it; declared inside a branch, they would dangle by
    // then.
    Owned<BIGNUM> n;
    Owned<BIGNUM> e;
    std::string point;
    const char* algorithm = nullptr;
    if (type == "RSA") {
        n = numberOf(textOf(jwk, "n"));
        e = numberOf(textOf(jwk, "e"));
        // Shorter RSA keys are no longer safe.
        if (!n || !e || BN_num_bits(n.get()) < 2048 || !build
            || OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1
            || OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
            return nullptr;
        algorithm = "RSA";
    } else if (type == "EC" && textOf(jwk, "crv") == "P-256") {
        const auto x = fromBase64Url(textOf(jwk, "x"));
        const auto y = fromBase64Url(textOf(jwk, "y"));
        // Each coordinate must be exactly 32 bytes, leading zeros kept, so that the point comes to
        // 1 + 32 + 32 = 65 bytes.
        if (!x || !y || x->size() != 32 || y->size() != 32 || !build)
            return nullptr;
        // The uncompressed point: 0x04, x, y.
        point = "\x04" + *x + *y;
        if (OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1
            || OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) != 1)
            return nullptr;
        algorithm = "EC";
    } else {
        return nullptr;
    }
    const Owned<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(build.get()));
    const Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, algorithm, nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1
        || EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    return Owned<EVP_PKEY>(key);
}

// ES256 signatures are r and s side by side (RFC 7518 3.4); OpenSSL takes them DER-encoded.
std::optional<std::string> derOfEs256(const std::string& raw)
{
    if (raw.size() != 64)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    Owned<ECDSA_SIG> signature(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(bytes, 32, nullptr);
    BIGNUM* s = BN_bin2bn(bytes + 32, 32, nullptr);
    // ECDSA_SIG_set0 takes over r and s when it succeeds, so they are freed by hand only on this
    // path; BN_free ignores null, which covers a pair of which one failed.
    if (!signature || !r || !s || ECDSA_SIG_set0(signature.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return std::nullopt;
    }
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(signature.get(), &der);
    if (length <= 0)
        return std::nullopt;
    std::string out(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return out;
}

// An RSA key verifies with OpenSSL's default PKCS #1 v1.5 padding, as RS256 asks; an EC key
// expects the DER form that derOfEs256 makes. A malformed signature gives a result other than 1
// and so counts as not held.
bool holds(EVP_PKEY* key, std::string_view input, const std::string& signature)
{
    const Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
               reinterpret_cast<const unsigned char*>(input.data()), input.size())
        == 1;
}

// Whether a key of the set, of the header's kid (any when it names none), signs `input`.
bool isSignedBy(const Json& keys, const std::string& algorithm, const std::string& keyId, std::string_view input,
    const std::string& signature)
{
    const auto list = keys.find("keys");
    if (list == keys.end() || !list->is_array())
        return false;
    // The caller lets through only RS256 and ES256, so anything else here is ES256. Tying the key
    // type to the algorithm keeps a key of one kind from being tried on a signature of the other.
    const std::string type = algorithm == "RS256" ? "RSA" : "EC";
    for (const auto& jwk : *list) {
        if (!jwk.is_object() || textOf(jwk, "kty") != type || (!keyId.empty() && textOf(jwk, "kid") != keyId))
            continue;
        const std::string use = textOf(jwk, "use");
        const std::string keyAlgorithm = textOf(jwk, "alg");
        if ((!use.empty() && use != "sig") || (!keyAlgorithm.empty() && keyAlgorithm != algorithm))
            continue;
        if (const auto key = publicKeyOf(jwk); key && holds(key.get(), input, signature))
            return true;
    }
    return false;
}

std::optional<Json> partOf(std::string_view text)
{
    const auto bytes = fromBase64Url(text);
    if (!bytes)
        return std::nullopt;
    auto value = readJsonBody(*bytes, maxTokenBytes);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

bool isAudience(const Json& claims, const std::string& clientId)
{
    const auto audience = claims.find("aud");
    if (audience == claims.end())
        return false;
    if (audience->is_string())
        return *audience == clientId;
    if (!audience->is_array())
        return false;
    // For the client "pet", an aud of ["pet"] is enough; ["pet", "other"] also needs azp to be
    // "pet", and ["other"] fails whatever azp says.
    bool named = false;
    for (const auto& one : *audience)
        named = named || (one.is_string() && one == clientId);
    // With other audiences beside it, the party it was issued to must be this client.
    return named && (audience->size() == 1 || textOf(claims, "azp") == clientId);
}

std::optional<std::int64_t> secondsOf(const Json& claims, const char* name)
{
    const auto found = claims.find(name);
    if (found == claims.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<std::int64_t>();
}

}

// Reads the header without checking any signature, so the result may serve only to pick keys. A
// token with no dot is read whole as a header.
std::string keyIdOf(std::string_view token)
{
    const auto header = partOf(token.substr(0, token.find('.')));
    return header ? textOf(*header, "kid") : std::string();
}

Result<IdClaims> checkIdToken(std::string_view token, const Json& keys, const IdTokenExpectation& expected)
{
    if (token.size() > maxTokenBytes)
        return refused("the ID token is too long");
    const auto firstDot = token.find('.');
    const auto secondDot = firstDot == std::string_view::npos ? firstDot : token.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos || token.find('.', secondDot + 1) != std::string_view::npos)
        return refused("the ID token is not a signed token");
    const auto header = partOf(token.substr(0, firstDot));
    const auto claims = partOf(token.substr(firstDot + 1, secondDot - firstDot - 1));
    auto signature = fromBase64Url(token.substr(secondDot + 1));
    if (!header || !claims || !signature)
        return refused("the ID token is unreadable");
    const std::string algorithm = textOf(*header, "alg");
    if (algorithm == "ES256")
        signature = derOfEs256(*signature);
    else if (algorithm != "RS256")
        return refused("the ID token's signature is neither RS256 nor ES256");
    // The signature covers header and claims as they were sent, with the dot between them, so the
    // original text is checked and not the decoded JSON. An ES256 signature that is not 64 bytes
    // long fails here too.
    if (!signature || !isSignedBy(keys, algorithm, textOf(*header, "kid"), token.substr(0, secondDot), *signature))
        return Result<IdClaims>::failed(signatureDoesNotHold, "the ID token's signature does not hold");
    if (textOf(*claims, "iss") != expected.issuer)
        return refused("the ID token is from another issuer");
    if (!isAudience(*claims, expected.clientId))
        return refused("the ID token is for another client");
    const auto expires = secondsOf(*claims, "exp");
    // At nowS 1000 an exp of 940 is refused, since 940 + 60 is not past 1000, and 941 still
    // passes. For nbf below, 1060 passes and 1061 is refused.
    if (!expires || *expires + clockSkewS <= expected.nowS)
        return refused("the ID token has expired");
    if (const auto notBefore = secondsOf(*claims, "nbf"); notBefore && *notBefore - clockSkewS > expected.nowS)
        return refused("the ID token is not valid yet");
    // An absent nonce reads as "", which an empty expected nonce would match, so an empty one is
    // refused outright.
    if (expected.nonce.empty() || textOf(*claims, "nonce") != expected.nonce)
        return refused("the ID token's nonce is not this sign-in's");
    IdClaims out { expected.issuer, textOf(*claims, "sub"), textOf(*claims, "email"), textOf(*claims, "name") };
    if (out.subject.empty() || out.subject.size() > 255 || !isValidUtf8(out.subject))
        return refused("the ID token names no subject");
    // The subject must be there, but e-mail and name may be blank, so an overlong or malformed one
    // is dropped and the sign-in goes on.
    if (out.email.size() > 254 || !isValidUtf8(out.email))
        out.email.clear();
    if (out.name.size() > 100 || !isValidUtf8(out.name))
        out.name.clear();
    return out;
}

}
