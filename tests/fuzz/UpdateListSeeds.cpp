// Writes the update list fuzz target's seed corpus: a real signed list and
// every list the reader must refuse, signed under the fuzz key, each as a
// whole list and as its payload alone.
//   corvelle_fuzz_list_seeds <folder>

#include "ListFuzzInputs.h"

#include "updater/ListCases.h"

#include <cstdio>

namespace
{
using corvellefuzz::list::Route;

void writeSeed (const juce::File& folder, const juce::String& name, Route route, const juce::String& text)
{
    juce::MemoryBlock seed;
    seed.append (&route, 1);
    seed.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (! folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize()))
    {
        std::fprintf (stderr, "could not write seed %s\n", name.toRawUTF8());
        std::exit (1);
    }
}

// The payload inside a list, when it has one that decodes.
juce::String payloadOf (const juce::String& list)
{
    const auto envelope = juce::JSON::parse (list);
    juce::MemoryOutputStream decoded;

    if (! envelope.isObject() || ! juce::Base64::convertFromBase64 (decoded, envelope["payload"].toString()))
        return {};

    return decoded.toString();
}

juce::String safeName (const juce::String& name)
{
    return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_ ").replaceCharacter (' ', '-');
}
}  // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: corvelle_fuzz_list_seeds <folder>\n");
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    const auto key = corvellefuzz::list::fuzzKey();
    const auto good = brennmark::update::signing::envelope (updatertest::validPayload(), key);
    writeSeed (folder, "valid-list", Route::envelope, good);
    writeSeed (folder, "valid-payload", Route::payload, updatertest::validPayload());

    int index = 0;
    for (const auto& bad : updatertest::badLists())
    {
        const auto name = juce::String (index++) + "-" + safeName (bad.name);
        const auto list = bad.body (key);
        writeSeed (folder, name + "-list", Route::envelope, list);

        const auto payload = payloadOf (list);
        if (payload.isNotEmpty())
            writeSeed (folder, name + "-payload", Route::payload, payload);
    }

    return 0;
}
