#include "updater/Manifest.h"

#include <sodium.h>

namespace brennmark::update
{
bool core_detail::verifyEd25519 (const unsigned char* signature, const void* message, size_t length, const std::array<unsigned char, 32>& publicKey)
{
    // A function-local static runs the library's set-up once, even when two
    // threads get here together.
    static const bool ready = sodium_init() >= 0;

    if (! ready)
        return false;

    return crypto_sign_verify_detached (signature, static_cast<const unsigned char*> (message), static_cast<unsigned long long> (length), publicKey.data())
           == 0;
}
}  // namespace brennmark::update
