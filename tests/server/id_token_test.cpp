/*
 * Checks identity tokens against real RSA and P-256 keys that OpenSSL generates for each run. A
 * TestKey plays the provider's part: it publishes its public half as a JWK and signs compact JWTs,
 * which then go through the server's own checks. The first test starts from claims that pass and
 * spoils one thing at a time; the second runs a whole OpenIdProvider whose fetches are answered by
 * a lambda, and steps the time by hand to see when keys are fetched again.
 */
#include "server/id_token.h"
#include "server/openid_provider.h"
#include "server/token_signer.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

namespace pemmo::test {
namespace {

using namespace pemmo::server;

// A provider's signing key as a test holds it: signs tokens and publishes its public half.
class TestKey {
public:
    // "RS256" makes a 2048-bit RSA key and any other name a P-256 one. The key length is passed as
    // std::size_t because the OpenSSL function takes variable arguments and reads exactly that
    // type; a plain int would not be converted.
    TestKey(const char* algorithm, std::string keyId)
        : m_algorithm(algorithm)
        , m_keyId(std::move(keyId))
        , m_key(m_algorithm == "RS256" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", std::size_t { 2048 })
                                       : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"))
    {
    }
    ~TestKey() { EVP_PKEY_free(m_key); }
    // The object owns a raw EVP_PKEY and frees it in its destructor, so a copy would free the same
    // key twice.
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    Json jwk() const
    {
        if (m_algorithm == "RS256")
            return { { "kty", "RSA" }, { "kid", m_keyId }, { "use", "sig" }, { "alg", "RS256" },
                { "n", bigNumber(OSSL_PKEY_PARAM_RSA_N) }, { "e", bigNumber(OSSL_PKEY_PARAM_RSA_E) } };
        // An uncompressed P-256 point is 65 bytes: one marker byte, then X and Y of 32 bytes each.
        // X therefore starts at offset 1 and Y at offset 33.
        std::string point(65, '\0');
        std::size_t length = 0;
        EVP_PKEY_get_octet_string_param(m_key, OSSL_PKEY_PARAM_PUB_KEY, reinterpret_cast<unsigned char*>(point.data()),
            point.size(), &length);
        return { { "kty", "EC" }, { "kid", m_keyId }, { "crv", "P-256" }, { "x", base64Url(point.substr(1, 32)) },
            { "y", base64Url(point.substr(33, 32)) } };
    }

    std::string sign(const Json& claims, const std::string& algorithm = {}) const
    {
        // The algorithm argument changes only what the header claims. The signature is still made
        // with this object's key and SHA-256, so sign(claims, "HS256") on an RSA key gives a sound
        // RSA signature under a false label.
        const Json header { { "alg", algorithm.empty() ? m_algorithm : algorithm }, { "kid", m_keyId }, { "typ", "JWT" } };
        const std::string input = base64Url(header.dump()) + "." + base64Url(claims.dump());
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The length goes in as the room available and comes back as the bytes written. 512 leaves
        // room for the 256 bytes of an RSA-2048 signature and for a DER-coded P-256 one, which is
        // shorter and varies in size; the resize then cuts off the unused tail.
        std::string signature(512, '\0');
        std::size_t length = signature.size();
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m_key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
            reinterpret_cast<const unsigned char*>(input.data()), input.size());
        EVP_MD_CTX_free(ctx);
        signature.resize(length);
        return input + "." + base64Url(m_algorithm == "ES256" ? rawOf(signature) : signature);
    }

private:
    std::string bigNumber(const char* name) const
    {
        // Starting from null makes OpenSSL allocate the number, which is then this function's to
        // free. BN_num_bytes gives the shortest length, so the encoded value has no leading zero
        // bytes.
        BIGNUM* number = nullptr;
        EVP_PKEY_get_bn_param(m_key, name, &number);
        std::string bytes(static_cast<std::size_t>(BN_num_bytes(number)), '\0');
        BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_free(number);
        return base64Url(bytes);
    }

    // A DER ECDSA signature as JWS writes it: r and s, 32 bytes each.
    static std::string rawOf(const std::string& der)
    {
        // The decoder moves the pointer it is given past what it read, so it gets a local copy.
        const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
        ECDSA_SIG* signature = d2i_ECDSA_SIG(nullptr, &bytes, static_cast<long>(der.size()));
        std::string raw(64, '\0');
        // Padding to 32 bytes matters: an r that happens to start with a zero byte would otherwise
        // be written short and leave the signature misaligned. Both numbers belong to the
        // ECDSA_SIG and go with it.
        BN_bn2binpad(ECDSA_SIG_get0_r(signature), reinterpret_cast<unsigned char*>(raw.data()), 32);
        BN_bn2binpad(ECDSA_SIG_get0_s(signature), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
        ECDSA_SIG_free(signature);
        return raw;
    }

    std::string m_algorithm;
    std::string m_keyId;
    // Must stay declared after m_algorithm, since its initialiser reads that member to choose the
    // kind of key.
    EVP_PKEY* m_key;
};

// In seconds, as the claims are; the provider further down takes a clock in milliseconds and is
// given this times 1000.
constexpr std::int64_t now = 1'800'000'000;
const IdTokenExpectation expected { "https://id.example", "pemmo-client", "n-0123", now };

Json goodClaims()
{
    // These claims match the expectation in every field, so a test that changes one of them knows
    // what caused the refusal.
    return { { "iss", "https://id.example" }, { "aud", "pemmo-client" }, { "sub", "248289761001" },
        { "email", "jo@example.test" }, { "name", "Jo" }, { "nonce", "n-0123" }, { "iat", now - 10 }, { "exp", now + 300 } };
}

TEST(IdToken, TakesOnlyTokensSignedByThePublishedKeysForThisSignIn)
{
    const TestKey rsa("RS256", "r1");
    const TestKey ec("ES256", "e1");
    // Carries the same key id as the published RSA key, so looking the key up by id succeeds and
    // only the signature can give the token away.
    const TestKey stranger("RS256", "r1");
    const Json keys { { "keys", Json::array({ rsa.jwk(), ec.jwk() }) } };

    for (const TestKey* key : { &rsa, &ec }) {
        const auto claims = checkIdToken(key->sign(goodClaims()), keys, expected);
        ASSERT_TRUE(claims) << claims.failure().message;
        EXPECT_EQ(*claims, (IdClaims { "https://id.example", "248289761001", "jo@example.test", "Jo" }));
    }

    const auto with = [](const char* name, Json value) {
        Json claims = goodClaims();
        claims[name] = std::move(value);
        return claims;
    };
    std::string tampered = rsa.sign(goodClaims());
    // Changes a character near the end but not the last one. The last character of 256 encoded
    // bytes carries padding bits, so a change there might not alter the signature; the fifth from
    // the end is all data. Choosing between A and B makes sure that it differs.
    tampered[tampered.size() - 5] = tampered[tampered.size() - 5] == 'A' ? 'B' : 'A';
    Json noNonce = goodClaims();
    noNonce.erase("nonce");
    const std::string unsignedToken = base64Url(R"({"alg":"none"})") + "." + base64Url(goodClaims().dump()) + ".";
    // The expiry case sits just outside the allowance for differing clocks: 61 seconds past is
    // refused here, while 30 seconds past is accepted further down.
    const struct {
        const char* what;
        std::string token;
    } refused[] = {
        { "a changed signature", tampered },
        { "another key with a published key's id", stranger.sign(goodClaims()) },
        { "no signature", unsignedToken },
        { "an algorithm the key is not for", rsa.sign(goodClaims(), "HS256") },
        { "another issuer", rsa.sign(with("iss", "https://evil.example")) },
        { "another client", rsa.sign(with("aud", "other-client")) },
        { "several audiences without this client as the party", rsa.sign(with("aud", Json::array({ "pemmo-client", "x" }))) },
        { "another sign-in's nonce", rsa.sign(with("nonce", "n-9999")) },
        { "no nonce", rsa.sign(noNonce) },
        { "expired", rsa.sign(with("exp", now - 61)) },
        { "an expiry that is not a number", rsa.sign(with("exp", "soon")) },
        { "not valid yet", rsa.sign(with("nbf", now + 600)) },
        { "no subject", rsa.sign(with("sub", "")) },
        { "not a token", "a.b" },
    };
    for (const auto& [what, token] : refused)
        EXPECT_FALSE(checkIdToken(token, keys, expected)) << what;

    // The same two audiences were refused above without "azp"; naming this client there is what
    // makes the token acceptable.
    Json both = with("aud", Json::array({ "pemmo-client", "x" }));
    both["azp"] = "pemmo-client";
    EXPECT_TRUE(checkIdToken(rsa.sign(both), keys, expected)) << "several audiences, issued to this client";
    EXPECT_TRUE(checkIdToken(rsa.sign(with("exp", now - 30)), keys, expected)) << "clocks may differ a little";
    EXPECT_EQ(keyIdOf(ec.sign(goodClaims())), "e1");
}


// A provider that signs with a new key under the old key's id: the server fetches the
// keys again when a signature does not hold, but not more than once a minute.
TEST(OpenIdProviderKeys, AKeyRotatedUnderItsIdIsFetchedAgain)
{
    const std::string issuer = "https://id.example";
    const TestKey before("ES256", "k1");
    const TestKey after("ES256", "k1");
    // The fetch lambda reads both pointers by reference, so published key and signing key can be
    // switched separately between steps without making a new provider.
    const TestKey* current = &before;
    const TestKey* signing = &before;
    int keyFetches = 0;
    OpenIdProvider provider({ issuer, "pemmo-client", "secret" },
        [&](const FetchAsk& ask) -> Result<FetchReply> {
            if (ask.url == issuer + "/.well-known/openid-configuration")
                return FetchReply { 200, Json { { "issuer", issuer }, { "authorization_endpoint", issuer + "/auth" },
                    { "token_endpoint", issuer + "/token" }, { "jwks_uri", issuer + "/keys" } }.dump() };
            if (ask.url == issuer + "/keys") {
                ++keyFetches;
                return FetchReply { 200, Json { { "keys", Json::array({ current->jwk() }) } }.dump() };
            }
            // Whatever is neither the configuration nor the keys is taken as the token endpoint.
            // Only fetches of the keys are counted.
            return FetchReply { 200, Json { { "id_token", signing->sign(goodClaims()) } }.dump() };
        },
        [] { return now * 1000; });
    const TestKey stranger("ES256", "k1");
    // laterS counts from the step before, so the steps fall at 0, 1, 61 and 62 seconds. The
    // rotated key is refused at 1, since the keys were fetched a second earlier, and taken at 61
    // after a second fetch. The bad signature at 62 must not cause a third, as only a second has
    // passed since.
    const struct {
        const char* what;
        std::int64_t laterS;
        const TestKey* published;
        const TestKey* signedBy;
        bool isTaken;
        int fetchesAfter;
    } steps[] = {
        { "a token of the key first fetched", 0, &before, &before, true, 1 },
        { "the key rotated within the minute", 1, &after, &after, false, 1 },
        { "a minute after the keys were fetched", 60, &after, &after, true, 2 },
        { "a signature no key holds, within the minute", 1, &after, &stranger, false, 2 },
    };
    std::int64_t nowS = now;
    for (const auto& step : steps) {
        nowS += step.laterS;
        current = step.published;
        signing = step.signedBy;
        // The provider's own clock stays fixed at now, so the minute between fetches must be
        // measured by the nowS passed here. The tokens expire at now + 300 and stay valid through
        // all the steps.
        const auto claims = provider.redeem("code", "verifier", "https://pets.example/cb", "n-0123", nowS);
        EXPECT_EQ(bool(claims), step.isTaken) << step.what << ": " << (claims ? "" : claims.failure().message);
        EXPECT_EQ(keyFetches, step.fetchesAfter) << step.what;
    }
}

}
}
