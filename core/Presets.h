#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

// The factory presets: the host's programs and the editor's preset menu.
namespace KOLTPresets
{

struct Preset
{
    // "Category / Title" puts the preset in a category; a plain name has none.
    const char* name;
    // Parameter ID and plain value; every applicable parameter not named here
    // goes to its default when the preset is applied.
    std::vector<std::pair<const char*, float>> values;
};

// The table; index = host program number. Built once, read-only afterwards.
const std::vector<Preset>& all();

// "layers", "layerSolo" and "bypass" belong to the track and the session: no
// preset, factory or user, ever changes them.
bool isTrackSetting (const juce::String& parameterID);

// True when index names a preset of the table (a negative index never does).
bool isFactoryProgram (int index);

// The text before the first " / ", or empty.
juce::String categoryOf (const Preset& preset);

// Preset indices in menu order: uncategorised first, then by category in the
// order the categories first appear, each in table order.
const std::vector<int>& menuOrder();

// Sets the state's parameters to the preset, track settings aside; a parameter
// that already holds its target value gets no gesture and no host notification.
void apply (const Preset& preset, juce::AudioProcessorValueTreeState& state);

}  // namespace KOLTPresets
