// The render harness runs the engine exactly as the in-process renders of the
// engine tests do, and refuses bad flags without writing anything.

#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace corvelletest;

namespace
{
const juce::File harness (CORVELLE_RENDER_HARNESS);

struct HarnessRun
{
    // Stays -1 when the process cannot be started, which matches neither the 0 nor the 2 the test
    // expects.
    int exitCode = -1;
    juce::String output;
};

HarnessRun runHarness (const juce::StringArray& args)
{
    juce::StringArray command (harness.getFullPathName());
    command.addArray (args);
    juce::ChildProcess process;
    HarnessRun run;
    if (! process.start (command))
        return run;
    // Reads until the harness closes its output, and only then waits for it to end. Waiting first
    // could hang on a child blocked by a full pipe.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

void writeWav (const juce::File& file, const Stereo& s, double rate)
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (s.size()));
    std::copy (s.left.begin(), s.left.end(), buffer.getWritePointer (0));
    std::copy (s.right.begin(), s.right.end(), buffer.getWritePointer (1));
    // An output stream on an existing file appends to it, so the old content has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    // At 32 bits JUCE writes float samples, so the file carries the signal without rounding; the
    // bit comparisons below depend on that.
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream from here on. Releasing it before the null check would leak it
    // when no writer was made, and not releasing it would delete it twice.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

// A file that cannot be read gives an empty Stereo rather than a failure here; the caller's
// comparisons have to catch it.
Stereo readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    const auto n = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (2, n);
    reader->read (&buffer, 0, n, 0, true, true);
    Stereo s (static_cast<size_t> (n));
    std::copy_n (buffer.getReadPointer (0), n, s.left.begin());
    std::copy_n (buffer.getReadPointer (1), n, s.right.begin());
    return s;
}
}  // namespace

TEST (RenderHarness, RendersAsTheEngineDoesAndRefusesBadFlags)
{
    ASSERT_TRUE (harness.existsAsFile()) << harness.getFullPathName();
    const juce::TemporaryFile inFile (".wav"), outFile (".wav");
    const Stereo loop = drumLoop (44100.0, 2.0, -3.0f);
    ASSERT_GT (loop.size(), 0u);
    writeWav (inFile.getFile(), loop, 44100.0);
    const auto in = inFile.getFile().getFullPathName(), out = outFile.getFile().getFullPathName();

    // Flags reach the engine: the harness output equals an in-process render.
    CorvelleSettings s;
    // Each value here must match its flag in the command below. --layerSolo and --bypass are
    // passed as 0 without a line here, so they rely on the defaults of CorvelleSettings.
    s.thump = 0.8f;
    s.snap = 0.6f;
    s.punch = 0.9f;
    s.tuneHz = 62.0f;
    s.type = 2;
    s.layers = 1;
    s.mix = 0.7f;
    s.inputDb = 3.0f;
    s.outputDb = -2.0f;
    const HarnessRun rendered = runHarness ({ "--thump", "0.8", "--snap", "0.6", "--punch", "0.9", "--tune", "62", "--type", "2", "--layers", "1", "--layerSolo", "0", "--mix", "0.7", "--input", "3", "--output", "-2", "--bypass", "0", "--block", "300", in, out });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    CorvelleEngine engine;
    // The block size of 300 appears in --block, in prepare and in fixedBlocks; change all three
    // together.
    engine.prepare (44100.0, 300, 2);
    const Stereo expected = render (engine, loop, constantSettings (s), fixedBlocks (300));
    const Stereo got = readWav (outFile.getFile());
    EXPECT_TRUE (sameBits (got.left, expected.left));
    EXPECT_TRUE (sameBits (got.right, expected.right));

    // Bypassed from the start: the input delayed by the latency (441 samples).
    ASSERT_EQ (runHarness ({ "--bypass", "1", in, out }).exitCode, 0);
    const Stereo bypassed = readWav (outFile.getFile());
    // Fatal, because the iterators below step 441 samples in. Equal length also means the render
    // is not extended by the latency: the last 441 input samples (10 ms) do not appear in the
    // output.
    ASSERT_EQ (bypassed.size(), loop.size());
    EXPECT_EQ (peakOf (bypassed.left, 0, 441), 0.0f);
    EXPECT_TRUE (std::equal (bypassed.left.begin() + 441, bypassed.left.end(), loop.left.begin()));

    struct Bad
    {
        juce::StringArray args;
        const char* says;
    };
    // Each entry pairs a command line with text its error output must contain, so a refusal for
    // some other reason does not pass unnoticed.
    const Bad bad[] = {
        { { "--thump", "1.5", in, out }, "--thump" },
        { { "--type", "1.5", in, out }, "--type" },
        { { "--tune", "abc", in, out }, "--tune" },
        { { "--block", "0", in, out }, "--block" },
        { { "--loudness", "1", in, out }, "unknown option" },
        { { "--mix", in, out }, "--mix" },
        { { in, out, out + ".second" }, "one input and one output" },
        { { "--snap" }, "missing value" },
        { { in + ".missing", out }, "cannot read" },
    };
    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.args.joinIntoString (" "));
        // The bypassed render, or an earlier case, may have left a file here; without deleting it
        // the check that nothing was written would mean nothing.
        outFile.getFile().deleteFile();
        const HarnessRun run = runHarness (b.args);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.contains (b.says)) << run.output;
        EXPECT_FALSE (outFile.getFile().exists());
    }
}
