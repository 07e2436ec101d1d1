#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>

// The 11 host-automatable parameters: their one declaration and the short
// texts the host and the editor show for their values.
namespace KOLTParams
{

// Parameter IDs: the vocabulary of the parameter tree, the host state, preset
// files, MIDI mappings and the editor's bindings.
namespace ID
{
inline constexpr const char* thump = "thump";
inline constexpr const char* snap = "snap";
inline constexpr const char* punch = "punch";
inline constexpr const char* tune = "tune";
inline constexpr const char* type = "type";
inline constexpr const char* layers = "layers";
inline constexpr const char* layerSolo = "layerSolo";
inline constexpr const char* mix = "mix";
inline constexpr const char* input = "input";
inline constexpr const char* output = "output";
inline constexpr const char* bypass = "bypass";
}  // namespace ID

inline constexpr int numParameters = 11;

// Positions in layout order: the order of the processor's parameters and of the
// values in every snapshot.
namespace Index
{
enum : size_t
{
    thump,
    snap,
    punch,
    tune,
    type,
    layers,
    layerSolo,
    mix,
    input,
    output,
    bypass
};
}  // namespace Index

// The IDs in layout order.
inline constexpr std::array<const char*, numParameters> allIDs {
    ID::thump,
    ID::snap,
    ID::punch,
    ID::tune,
    ID::type,
    ID::layers,
    ID::layerSolo,
    ID::mix,
    ID::input,
    ID::output,
    ID::bypass
};

// The two lists above are kept in step by the compiler.
namespace detail
{
constexpr bool sameText (const char* a, const char* b)
{
    for (; *a != 0 || *b != 0; ++a, ++b)
        if (*a != *b)
            return false;

    return true;
}

constexpr bool indicesMatchIDs()
{
    return Index::bypass + 1 == allIDs.size()
           && sameText (allIDs[Index::thump], ID::thump)
           && sameText (allIDs[Index::snap], ID::snap)
           && sameText (allIDs[Index::punch], ID::punch)
           && sameText (allIDs[Index::tune], ID::tune)
           && sameText (allIDs[Index::type], ID::type)
           && sameText (allIDs[Index::layers], ID::layers)
           && sameText (allIDs[Index::layerSolo], ID::layerSolo)
           && sameText (allIDs[Index::mix], ID::mix)
           && sameText (allIDs[Index::input], ID::input)
           && sameText (allIDs[Index::output], ID::output)
           && sameText (allIDs[Index::bypass], ID::bypass);
}
}  // namespace detail

static_assert (detail::indicesMatchIDs(), "KOLTParams::Index and KOLTParams::allIDs disagree");

// Puts the middle of the TUNE control at the geometric middle of 40 and 80 Hz.
inline constexpr float tuneSkew = 0.78651816f;

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Text helpers; stateless, callable from any thread.
juce::String percentText (float value);  // 0.35 -> "35 %"
juce::String hzText (float value);  // 50 -> "50 HZ"
juce::String noteName (float frequency);  // 55 -> "A1"
juce::String oneDecimalDb (float value, const juce::String& suffix);  // 3.46 -> "+3.5<suffix>"
juce::String dbText (float value);  // 3.46 -> "+3.5 DB"
juce::String thumpMeaning (float value);  // "OFF", "LIGHT", "FULL", "HEAVY", "HUGE"
juce::String snapMeaning (float value);  // "OFF" or the burst length, "64 MS"

}  // namespace KOLTParams
