#pragma once

// Real drum recordings for tests: finding them in the installed drum kits,
// reading them at a wanted rate and laying them out as patterns.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace corvelletest
{

inline juce::File drumKitsDir()
{
    return juce::File (CORVELLE_DRUMKITS_DIR);
}

// Files of one kit folder matching a wildcard (e.g. "*Kick*.flac"), sorted by name.
inline std::vector<juce::File> drumFiles (const juce::String& kit, const juce::String& wildcard)
{
    auto found = drumKitsDir().getChildFile (kit).findChildFiles (juce::File::findFiles, false, wildcard);
    found.sort();
    return { found.begin(), found.end() };
}

// Resamples one channel with a windowed sinc; a no-op at equal rates.
inline std::vector<float> resample (const std::vector<float>& in, double fromRate, double toRate)
{
    if (in.empty() || std::abs (fromRate - toRate) < 1.0e-6)
        return in;

    const double ratio = fromRate / toRate;
    const auto outLength = static_cast<int> (std::floor (static_cast<double> (in.size()) / ratio));
    std::vector<float> padded (in);
    padded.resize (in.size() + 512, 0.0f);  // the interpolator reads ahead
    std::vector<float> out (static_cast<size_t> (std::max (0, outLength)));
    juce::WindowedSincInterpolator interpolator;
    interpolator.process (ratio, padded.data(), out.data(), static_cast<int> (out.size()), static_cast<int> (padded.size()), 0);
    return out;
}

// A recording, one vector per channel (1 or 2), at the wanted rate. Empty when
// the file cannot be read.
inline std::vector<std::vector<float>> readDrum (const juce::File& file, double rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return {};

    const int channels = static_cast<int> (std::min<unsigned int> (2, reader->numChannels));
    const auto length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (channels, length);
    reader->read (&buffer, 0, length, 0, true, channels > 1);

    std::vector<std::vector<float>> result;
    for (int c = 0; c < channels; ++c)
    {
        std::vector<float> channel (buffer.getReadPointer (c), buffer.getReadPointer (c) + length);
        result.push_back (resample (channel, reader->sampleRate, rate));
    }
    return result;
}

// A recording mixed down to one channel.
inline std::vector<float> readDrumMono (const juce::File& file, double rate)
{
    auto channels = readDrum (file, rate);
    if (channels.empty())
        return {};
    std::vector<float> mono (channels[0]);
    if (channels.size() > 1)
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (channels[0][i] + channels[1][i]);
    return mono;
}

// Index of the first sample whose magnitude reaches a fraction of the peak:
// where a hit's front begins.
inline int onsetIndex (const std::vector<float>& hit, float fractionOfPeak = 0.05f)
{
    float peak = 0.0f;
    for (float x : hit)
        peak = std::max (peak, std::abs (x));
    for (size_t i = 0; i < hit.size(); ++i)
        if (std::abs (hit[i]) >= fractionOfPeak * peak)
            return static_cast<int> (i);
    return 0;
}

// Adds a hit into a signal so that its front starts at the given sample.
// Returns that sample.
inline int placeHit (std::vector<float>& signal, const std::vector<float>& hit, int at, float gain = 1.0f)
{
    const int front = onsetIndex (hit);
    for (size_t i = static_cast<size_t> (front); i < hit.size(); ++i)
    {
        const auto t = static_cast<size_t> (at) + i - static_cast<size_t> (front);
        if (t >= signal.size())
            break;
        signal[t] += gain * hit[i];
    }
    return at;
}

}  // namespace corvelletest
