#pragma once

// The one thing the window remembers between openings, for every instance and
// project: the scale the user last chose (window width / 960), in a per-user
// settings file.

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace windowsize
{
constexpr float minScale = 0.75f;
constexpr float maxScale = 2.0f;

// The scales the Settings menu offers, in menu order.
constexpr std::array<float, 5> scales { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };

juce::PropertiesFile::Options options (const juce::String& applicationName);

// Where the settings file lives: on Linux under $XDG_CONFIG_HOME (~/.config
// when unset), elsewhere where the framework puts it for these options.
juce::File settingsFile (const juce::String& applicationName);

// The stored scale within minScale..maxScale; 1.0 when there is no file, no
// entry, or text that is not a plain finite number.
float load (const juce::String& applicationName);

// Stores the scale, limited to minScale..maxScale, with four decimals.
void save (const juce::String& applicationName, float scale);
}  // namespace windowsize
