/*
 * Turns a short text into one base64url string and back with AES-256-GCM through OpenSSL. Sealing
 * lays nonce, ciphertext and tag in a single buffer; opening cuts the buffer at the same offsets
 * and gives the text only once the tag matches. The two directions share just the key and the two
 * sizes below.
 */
#include "server/sealed_box.h"

#include "server/token_signer.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace pemmo::server {

namespace {

constexpr std::size_t nonceBytes = 12;
constexpr std::size_t tagBytes = 16;

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

unsigned char* bytesOf(std::string& text)
{
    return reinterpret_cast<unsigned char*>(text.data());
}

const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

}

SealedBox::SealedBox(std::string key)
    : m_key(std::move(key))
{
    // The cipher is given only a pointer to the key and reads 32 bytes from it, so a shorter key
    // would be read past its end.
    if (m_key.size() != 32)
        throw std::invalid_argument("a sealing key is 32 bytes");
}

std::string SealedBox::seal(std::string_view text) const
{
    std::string out = *fromBase64Url(randomToken(nonceBytes));
    // GCM ciphertext is as long as its text: 5 bytes of text make 12 + 5 + 16 = 33.
    out.resize(nonceBytes + text.size() + tagBytes);
    const Cipher ctx { EVP_CIPHER_CTX_new() };
    int length = 0;
    // The tag exists only after the final step, so it is fetched last.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(std::string_view(m_key)), bytesOf(out)) != 1
        || EVP_EncryptUpdate(ctx.get(), bytesOf(out) + nonceBytes, &length, bytesOf(text), static_cast<int>(text.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytesOf(out) + nonceBytes + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagBytes, bytesOf(out) + nonceBytes + text.size()) != 1)
        throw std::runtime_error("cannot seal");
    return base64Url(out);
}

std::optional<std::string> SealedBox::open(std::string_view sealed) const
{
    auto raw = fromBase64Url(sealed);
    // 28 bytes is the seal of an empty text; below that, the subtraction would wrap around.
    if (!raw || raw->size() < nonceBytes + tagBytes)
        return std::nullopt;
    const std::size_t textBytes = raw->size() - nonceBytes - tagBytes;
    std::string text(textBytes, '\0');
    const Cipher ctx { EVP_CIPHER_CTX_new() };
    int length = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(std::string_view(m_key)), bytesOf(*raw)) != 1
        || EVP_DecryptUpdate(ctx.get(), bytesOf(text), &length, bytesOf(*raw) + nonceBytes, static_cast<int>(textBytes)) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagBytes, bytesOf(*raw) + nonceBytes + textBytes) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytesOf(text) + length, &length) != 1)
        return std::nullopt;
    return text;
}

}
