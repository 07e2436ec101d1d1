// Makes signed update lists for tests.
//   corvelle_sign_update_list keygen <secret-key-file>   writes a fresh secret key,
//                                                        prints the public key (hex)
//   corvelle_sign_update_list sign <secret-key-file> <payload.json>
//                                                        prints the signed list

#include "tools/updater/ListSigner.h"

#include <iostream>

using namespace brennmark::update;

namespace
{
// Returns 2, which sets a wrong call apart from the 1 of a failed file or key.
int usage()
{
    std::cerr << "usage: corvelle_sign_update_list keygen <secret-key-file>\n"
                 "       corvelle_sign_update_list sign <secret-key-file> <payload.json>\n";
    return 2;
}

// A missing file loads as empty text and fails the length check in fromHex, which wants 128 digits
// for the 64 bytes.
bool readKey (const juce::File& file, signing::KeyPair& key)
{
    // The secret key of libsodium holds the public key in its second half.
    if (! signing::fromHex (file.loadFileAsString(), key.secretKey.data(), key.secretKey.size()))
        return false;

    // Bytes 32 to 63 are the public key, so the file needs to hold only the secret one. Signing
    // itself does not use this copy.
    std::copy (key.secretKey.begin() + 32, key.secretKey.end(), key.publicKey.begin());
    return true;
}
}  // namespace

int main (int argc, char** argv)
{
    // Both commands need a key file, and argv[2] is read before the command is known.
    if (argc < 3)
        return usage();

    const juce::String command (argv[1]);
    const auto keyFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    // The argument count is part of the match, so a known command with too few or too many
    // arguments ends at the usage text.
    if (command == "keygen" && argc == 3)
    {
        const auto key = signing::KeyPair::generate();

        // This replaces an existing key file. The public key is printed only after the write
        // succeeds, so a printed key has its secret on disk.
        if (! keyFile.replaceWithText (signing::toHex (key.secretKey.data(), key.secretKey.size())))
        {
            std::cerr << "could not write " << keyFile.getFullPathName() << "\n";
            return 1;
        }

        std::cout << signing::toHex (key.publicKey.data(), key.publicKey.size()) << "\n";
        return 0;
    }

    if (command == "sign" && argc == 4)
    {
        signing::KeyPair key;

        if (! readKey (keyFile, key))
        {
            std::cerr << "no secret key in " << keyFile.getFullPathName() << "\n";
            return 1;
        }

        const auto payloadFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);

        // Without this check a missing file would load as empty text and be signed as an empty
        // payload.
        if (! payloadFile.existsAsFile())
        {
            std::cerr << "no payload file " << payloadFile.getFullPathName() << "\n";
            return 1;
        }

        std::cout << signing::envelope (payloadFile.loadFileAsString(), key) << "\n";
        return 0;
    }

    return usage();
}
