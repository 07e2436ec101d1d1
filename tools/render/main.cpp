// corvelle_render: runs the engine over a WAV file, for tests, benchmarks and
// listening. The sample rate comes from the file, the settings from flags named
// by the parameter IDs; the output is a 32-bit float WAV of the same length,
// delayed by the engine's latency as a host would play it.

#include "engine/CorvelleEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace
{
// The ranges repeat the table in parse and the block default repeats Options, so change them
// together. The other defaults are the initial values of CorvelleSettings.
const char* const usage =
    "usage: corvelle_render [options] <input.wav> <output.wav>\n"
    "  --thump <0..1>      THUMP (default 0.35)\n"
    "  --snap <0..1>       SNAP (default 0.30)\n"
    "  --punch <0..1>      PUNCH (default 0.25)\n"
    "  --tune <40..80>     TUNE in Hz (default 50)\n"
    "  --type <0..2>       TYPE: 0 Acoustic, 1 Hip-Hop, 2 Electronic (default 1)\n"
    "  --layers <0..2>     LAYERS: 0 Auto, 1 Kick Only, 2 Snare Only (default 0)\n"
    "  --layerSolo <0|1>   LAYER SOLO (default 0)\n"
    "  --mix <0..1>        MIX (default 1)\n"
    "  --input <-24..24>   INPUT in dB (default 0)\n"
    "  --output <-24..24>  OUTPUT in dB (default 0)\n"
    "  --bypass <0|1>      BYPASS (default 0)\n"
    "  --block <1..65536>  host block size in samples (default 512)\n";

// Gives back the exit status, so that main can report and leave in one statement.
int fail (const juce::String& message)
{
    std::fprintf (stderr, "corvelle_render: %s\n", message.toRawUTF8());
    return 2;
}

// A number from a flag's value, or nothing when it is not a number in range.
std::optional<double> number (const juce::String& text, double low, double high)
{
    const auto trimmed = text.trim();
    // The character check comes first because strtod would also take "inf", "nan" and hexadecimal
    // such as "0x10".
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (trimmed.toRawUTF8(), &end);
    // Text made of allowed characters can still be wrong: "1-2" stops strtod at the minus, so end
    // is not at the terminator, and "1e400" overflows to infinity.
    if (end == nullptr || *end != '\0' || ! std::isfinite (value) || value < low || value > high)
        return std::nullopt;
    return value;
}

// A flag that is not given leaves its setting at the value it was built with.
struct Options
{
    CorvelleSettings settings;
    int block = 512;
    juce::File input, output;
};

// Fills the options from the arguments; an error text when they are bad.
juce::String parse (const juce::StringArray& args, Options& options)
{
    juce::StringArray files;
    auto& s = options.settings;
    // Flags and file names may come in any order; what does not start with two dashes is a file.
    // When a flag is repeated, the last value wins.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (! arg.startsWith ("--"))
        {
            files.add (arg);
            continue;
        }
        if (i + 1 >= args.size())
            return "missing value after " + arg;
        // Taking the value here moves the loop past it, so the "-6" of "--input -6" is not
        // mistaken for a file name. In "--mix --snap" the second flag is taken as the value and
        // then refused as no number.
        const auto value = args[++i];

        // The bounds are inclusive. Switches and choices are marked whole, so that the casts to
        // int and the tests against zero below lose nothing.
        struct Flag
        {
            const char* name;
            double low, high;
            bool whole;
        };
        static const Flag flags[] = {
            { "thump", 0, 1, false },
            { "snap", 0, 1, false },
            { "punch", 0, 1, false },
            { "tune", 40, 80, false },
            { "type", 0, 2, true },
            { "layers", 0, 2, true },
            { "layerSolo", 0, 1, true },
            { "mix", 0, 1, false },
            { "input", -24, 24, false },
            { "output", -24, 24, false },
            { "bypass", 0, 1, true },
            { "block", 1, 65536, true },
        };
        // The match is exact and case-sensitive: "--layerSolo" is found, "--layersolo" is an
        // unknown option.
        const Flag* flag = nullptr;
        for (const auto& f : flags)
            if (arg.substring (2) == f.name)
                flag = &f;
        if (flag == nullptr)
            return "unknown option " + arg;

        // The range is checked first, then wholeness: "1.5" for --type lies within 0 to 2 but
        // differs from its floor, so it is refused, while "2e0" passes as 2.
        const auto parsed = number (value, flag->low, flag->high);
        if (! parsed || (flag->whole && *parsed != std::floor (*parsed)))
            return "bad value \"" + value + "\" for " + arg + " (" + juce::String (flag->low) + " to "
                   + juce::String (flag->high) + (flag->whole ? ", whole numbers" : "") + ")";

        // A new flag needs both a row in the table and a branch here; with the row alone its value
        // would be checked and then dropped.
        const auto v = *parsed;
        const juce::String name (flag->name);
        if (name == "thump")
            s.thump = float (v);
        else if (name == "snap")
            s.snap = float (v);
        else if (name == "punch")
            s.punch = float (v);
        else if (name == "tune")
            s.tuneHz = float (v);
        else if (name == "type")
            s.type = int (v);
        else if (name == "layers")
            s.layers = int (v);
        else if (name == "layerSolo")
            s.layerSolo = v != 0;
        else if (name == "mix")
            s.mix = float (v);
        else if (name == "input")
            s.inputDb = float (v);
        else if (name == "output")
            s.outputDb = float (v);
        else if (name == "bypass")
            s.bypass = v != 0;
        else if (name == "block")
            options.block = int (v);
    }
    // Counted only after the whole loop, since files may stand before, between or after the flags.
    // The first one is the input.
    if (files.size() != 2)
        return "expected one input and one output file";
    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
    return {};
}
}  // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    // Asking for help is a success and prints to stdout; a call without arguments is an error and
    // prints the same text to stderr.
    if (args.isEmpty() || args.contains ("--help"))
    {
        std::fputs (usage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }

    Options options;
    // An empty text means success. After an error the options may be half filled, so nothing below
    // may use them.
    if (const auto error = parse (args, options); error.isNotEmpty())
    {
        std::fputs (usage, stderr);
        return fail (error);
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
        return fail ("cannot read " + options.input.getFullPathName());
    const auto channels = static_cast<int> (reader->numChannels);
    if (channels < 1 || channels > 2)
        return fail ("the input must have one or two channels, it has " + juce::String (channels));
    // The reader counts in 64 bits but buffers and block positions use int, so the length is
    // checked before the cast.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        return fail ("the input is too long");
    const auto length = static_cast<int> (reader->lengthInSamples);
    const double rate = reader->sampleRate;

    juce::AudioBuffer<float> audio (channels, length);
    // The last two arguments choose the left and right source channels; a mono file has just the
    // left one.
    if (! reader->read (&audio, 0, length, 0, true, channels > 1))
        return fail ("cannot read the samples of " + options.input.getFullPathName());
    // The samples are in memory now. Closing the file here, before the output is deleted, lets
    // input and output be the same path.
    reader.reset();

    // As the processor does: denormals off, the engine prepared for the rate,
    // block size and channels, every block processed in place.
    const juce::ScopedNoDenormals noDenormals;
    CorvelleEngine engine;
    engine.prepare (rate, options.block, channels);
    juce::AudioBuffer<float> block (channels, options.block);
    for (int start = 0; start < length; start += options.block)
    {
        const int n = std::min (options.block, length - start);
        // The last block may be shorter: 1000 samples in blocks of 512 give 512 and then 488. The
        // final true keeps the memory already allocated, so a smaller size costs no new
        // allocation.
        block.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, audio, ch, start, n);
        engine.process (block, options.settings);
        // The result goes back to the place it was read from, which keeps the length; later blocks
        // have not been read yet and stay untouched.
        for (int ch = 0; ch < channels; ++ch)
            audio.copyFrom (ch, start, block, ch, 0, n);
    }

    // A JUCE file stream starts at the end of an existing file, so without this the new WAV would
    // be appended to the old one.
    options.output.deleteFile();
    auto stream = options.output.createOutputStream();
    if (stream == nullptr)
        return fail ("cannot write " + options.output.getFullPathName());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), 32, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write a WAV file at " + juce::String (rate) + " Hz");
    // Only a writer that was really created takes the stream over. Releasing before the null check
    // would leak it on failure, and not releasing would delete it twice.
    stream.release();  // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer (audio, 0, length))
        return fail ("cannot write the samples to " + options.output.getFullPathName());
    // Destroying the writer completes the WAV header and closes the file.
    writer.reset();
    return 0;
}
