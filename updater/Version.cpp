/*
 * Turns dotted text into lists of numbers that compare part by part, and uses the same parser on
 * the operating system's name to find its version.
 */
#include "updater/Version.h"

namespace brennmark::update
{
std::optional<Version> Version::parse (const juce::String& text)
{
    auto t = text.trim();

    if (t.startsWithChar ('v') || t.startsWithChar ('V'))
        t = t.substring (1);

    // With these forms refused, each piece split off below is a non-empty run of digits.
    if (t.isEmpty() || ! t.containsOnly ("0123456789.") || t.startsWithChar ('.')
        || t.endsWithChar ('.') || t.contains (".."))
        return std::nullopt;

    juce::StringArray pieces;
    pieces.addTokens (t, ".", "");

    Version v;

    for (const auto& piece : pieces)
    {
        // Keeps getIntValue well within int; leading zeros count too, so 0000001 is refused.
        if (piece.length() > 6)
            return std::nullopt;

        v.parts.push_back (piece.getIntValue());
    }

    if (v.parts.empty() || v.parts.size() > 4)
        return std::nullopt;

    return v;
}

int Version::compare (const Version& other) const
{
    const auto count = std::max (parts.size(), other.parts.size());

    for (size_t i = 0; i < count; ++i)
    {
        // Parts compare as numbers, not text, so 1.10 is above 1.9: 10 against 9 at index 1.
        const int mine = i < parts.size() ? parts[i] : 0;
        const int theirs = i < other.parts.size() ? other.parts[i] : 0;

        if (mine != theirs)
            return mine > theirs ? 1 : -1;
    }

    return 0;
}

juce::String Version::toString() const
{
    juce::StringArray texts;

    for (int part : parts)
        texts.add (juce::String (part));

    return texts.joinIntoString (".");
}

std::optional<Version> core_detail::osVersionFromName (const juce::String& osName)
{
    juce::StringArray words;
    words.addTokens (osName, " ", "");

    // Scans from the end, and the first hit decides even if parse refuses it: "Windows 10 64bit"
    // gives nullopt, not 10.
    for (int i = words.size(); --i >= 0;)
        if (juce::CharacterFunctions::isDigit (words[i][0]))
            return Version::parse (words[i]);

    return std::nullopt;
}

std::optional<Version> thisOsVersion()
{
    return core_detail::osVersionFromName (juce::SystemStats::getOperatingSystemName());
}
}  // namespace brennmark::update
