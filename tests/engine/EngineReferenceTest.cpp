// The engine's sound against renders kept from before its speed work: the same
// drum loop and settings must come out within -100 dBFS of those renders.
//
// The renders are FLAC files under tests/engine/data, quantised to a step of
// 2^-20 (an error of at most 4.8e-7). To write them anew from the present
// engine, run this program with --gtest_also_run_disabled_tests
// --gtest_filter='*WriteReferenceRenders'.

#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace corvelletest;

namespace
{
// Renders fixed groups of settings and compares each with a stored FLAC file, sample by sample.
// The normal test reads the stored file, renders the group afresh and checks the largest
// difference; the disabled one renders the same groups and overwrites the files. Both go through
// renderGroup and referenceFile, so changing a group's values, the loop or the block size there
// calls for new files.
constexpr int quantBits = 20;
constexpr float quantStep = 1.0f / float (1 << quantBits);
constexpr float allowed = 1.0e-5f;  // -100 dBFS

// The name also forms the file name, so it must be unique and stay the same as long as its file is
// kept.
struct Group
{
    const char* name;
    double rate;
    float loopPeakDb;
    CorvelleSettings settings;
};

std::vector<Group> groups()
{
    CorvelleSettings hot;
    hot.inputDb = 12.0f;
    CorvelleSettings full;
    full.thump = 1.0f;
    full.snap = 1.0f;
    full.punch = 1.0f;
    CorvelleSettings solo;
    solo.layerSolo = true;
    return {
        { "defaults-48k", 48000.0, -6.0f, {} },
        { "hot-input-48k", 48000.0, 0.0f, hot },
        { "layers-full-48k", 48000.0, -6.0f, full },
        { "layer-solo-48k", 48000.0, -6.0f, solo },
        { "defaults-44k", 44100.0, -6.0f, {} },
        { "defaults-96k", 96000.0, -6.0f, {} },
    };
}

Stereo renderGroup (const Group& g)
{
    const Stereo loop = drumLoop (g.rate, 4.0, g.loopPeakDb);
    // An empty loop is handed back unrendered, so the size checks in the tests report the absent
    // recordings.
    if (loop.size() == 0)
        return loop;
    CorvelleEngine engine;
    engine.prepare (g.rate, 512, 2);
    return render (engine, loop, constantSettings (g.settings), fixedBlocks (512));
}

juce::File referenceFile (const Group& g)
{
    return juce::File (CORVELLE_SOURCE_DIR).getChildFile ("tests/engine/data").getChildFile (juce::String ("engine-") + g.name + ".flac");
}

Stereo readReference (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    Stereo s;
    // An unreadable file and one that is not stereo both give an empty result, which the caller
    // checks for.
    if (reader == nullptr || reader->numChannels != 2)
        return s;
    const auto length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (2, length);
    reader->read (&buffer, 0, length, 0, true, true);
    s.left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    s.right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
    return s;
}
}  // namespace

TEST (EngineReference, OutputStaysWithinMinus100DbOfTheKeptRenders)
{
    for (const auto& g : groups())
    {
        SCOPED_TRACE (g.name);
        const Stereo reference = readReference (referenceFile (g));
        ASSERT_GT (reference.size(), 0u) << referenceFile (g).getFullPathName();
        const Stereo now = renderGroup (g);
        // The loop below indexes both signals by one length.
        ASSERT_EQ (now.size(), reference.size());

        float worst = 0.0f;
        for (size_t i = 0; i < now.size(); ++i)
            worst = std::max ({ worst, std::abs (now.left[i] - reference.left[i]), std::abs (now.right[i] - reference.right[i]) });
        // The stored renders are off by up to half a step themselves.
        EXPECT_LE (worst, allowed - 0.5f * quantStep);
        // The second argument is the floor, so a difference of zero prints as -400 and not as
        // minus infinity.
        std::cout << g.name << ": peak difference " << juce::Decibels::gainToDecibels (worst, -400.0f) << " dBFS\n";
    }
}

// The prefix makes GoogleTest skip this unless asked, which keeps an ordinary run from replacing
// the files it is measured against.
TEST (EngineReference, DISABLED_WriteReferenceRenders)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& g : groups())
    {
        const Stereo out = renderGroup (g);
        // Checked before the old file is deleted, so a failed render leaves it in place.
        ASSERT_GT (out.size(), 0u);
        const auto n = out.size();
        std::vector<int> left (n), right (n);
        const auto quantise = [] (float x)
        {
            // Left-justified 32-bit integers holding a 24-bit sample.
            const auto steps = static_cast<int> (std::lround (x / quantStep));
            // An input of 0.5 is 524288 steps, and times 2^11 gives 2^30, half of full scale. The
            // upper clamp is one step below 2^20, because 2^20 * 2^11 would overflow an int.
            return std::clamp (steps, -(1 << quantBits), (1 << quantBits) - 1) * (1 << (31 - quantBits));
        };
        for (size_t i = 0; i < n; ++i)
        {
            left[i] = quantise (out.left[i]);
            right[i] = quantise (out.right[i]);
        }

        const juce::File file = referenceFile (g);
        file.getParentDirectory().createDirectory();
        // Needed because JUCE opens an output stream at the end of an existing file, which would
        // append to it.
        file.deleteFile();
        auto* format = formats.findFormatForFileExtension ("flac");
        ASSERT_NE (format, nullptr);
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), g.rate, 2, 24, {}, 8));
        ASSERT_NE (writer, nullptr);
        // The writer owns the stream once it has been created, so letting go here avoids a double
        // delete. If creation fails, the stream is still freed by its own pointer.
        stream.release();
        // The writer expects the channel list to end with a null pointer.
        const int* channels[] = { left.data(), right.data(), nullptr };
        ASSERT_TRUE (writer->write (channels, static_cast<int> (n)));
    }
}
