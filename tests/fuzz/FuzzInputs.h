#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

// What the fuzz target and its seed maker agree on: how an input is routed and
// the audio block rendered after it.
namespace corvellefuzz
{
// The first byte of an input, modulo numRoutes.
enum class Route : uint8_t
{
    hostBytes = 0,  // setStateInformation of the payload as it is
    hostXml = 1,  // the payload is XML text, wrapped as host state
    presetFile = 2,  // the payload is a preset file's contents
};

inline constexpr int numRoutes = 3;
inline constexpr int blockSize = 256;

// The framework's host-state wrapping of XML text: a magic number, the text's
// length, the text and a terminating zero.
inline juce::MemoryBlock wrapAsHostState (const void* text, size_t size)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    return block;
}

// The same block every time: a decaying 55 Hz tone with a click on its front,
// which the hit detection reacts to.
inline void fillWithHit (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double t = i / 48000.0;
            const double click = i < 8 ? 0.9 - 0.1 * i : 0.0;
            samples[i] = (float) (0.8 * std::exp (-t * 30.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t)
                                  + click);
        }
    }
}
}  // namespace corvellefuzz
