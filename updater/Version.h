#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brennmark::update
{
// A dotted version number, most significant part first: 1.2 is {1, 2}. One made by
// parse has 1 to 4 parts of 0..999999; a default one has none.
struct Version
{
    std::vector<int> parts;

    static std::optional<Version> parse (const juce::String& text);

    // -1, 0 or +1; missing parts count as 0, so 1.0 equals 1.
    int compare (const Version& other) const;

    juce::String toString() const;
};

// The version of the running operating system, read from the last word of its
// name that begins with a digit; empty when there is none or it is no version.
std::optional<Version> thisOsVersion();

namespace core_detail
{
std::optional<Version> osVersionFromName (const juce::String& osName);
}
}  // namespace brennmark::update
