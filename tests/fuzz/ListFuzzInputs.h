#pragma once

#include "tools/updater/ListSigner.h"

#include <sodium.h>

#include <cstdint>

// What the update list fuzz target and its seed maker agree on: the route
// byte and the key that the signed seeds are made with.
namespace corvellefuzz::list
{
// The first byte of an input, modulo numRoutes.
enum class Route : uint8_t
{
    envelope = 0,  // the payload is a whole update list, opened under fuzzKey()
    payload = 1,  // the payload is the JSON behind a valid signature
};

inline constexpr int numRoutes = 2;

// A fixed key pair, so that the signed seeds verify in the target and its
// mutations reach the payload reader through the signature check.
inline brennmark::update::signing::KeyPair fuzzKey()
{
    unsigned char seed[crypto_sign_SEEDBYTES];
    for (size_t i = 0; i < sizeof (seed); ++i)
        seed[i] = (unsigned char) (0x5a ^ i);

    brennmark::update::signing::KeyPair key;
    if (sodium_init() < 0 || crypto_sign_seed_keypair (key.publicKey.data(), key.secretKey.data(), seed) != 0)
        __builtin_trap();
    return key;
}
}  // namespace corvellefuzz::list
