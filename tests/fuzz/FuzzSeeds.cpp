// Writes the fuzz target's seed corpus: real host states and preset files as
// the processor produces them, each behind its route byte.
//   corvelle_fuzz_seeds <folder>

#include "FuzzInputs.h"

#include "core/PluginProcessor.h"
#include "core/PresetFile.h"
#include "core/XmlGuard.h"
#include "tests/core/ProcessorActions.h"

#include <cstdio>

namespace
{
// Puts the route byte in front of the payload, so a preset file of 100 bytes becomes a seed of 101
// starting with 2. The target takes that byte modulo numRoutes and hands on the rest, so 2 leads
// back to presetFile.
void writeSeed (const juce::File& folder, const juce::String& name, corvellefuzz::Route route, const void* data, size_t size)
{
    juce::MemoryBlock seed;
    // Route is declared over uint8_t, so one byte holds the whole value whatever the byte order.
    seed.append (&route, 1);
    seed.append (data, size);

    // Replacing rather than appending lets a second run into the same folder overwrite seeds of
    // the same name.
    if (! folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize()))
    {
        std::fprintf (stderr, "could not write seed %s\n", name.toRawUTF8());
        std::exit (1);
    }
}

// Gives one processor state to two routes, with suffixes that keep the files apart. The second
// seed is written only when the state unwraps to XML.
void writeStateSeeds (const juce::File& folder, const juce::String& name, KOLTProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeSeed (folder, name + "-host", corvellefuzz::Route::hostBytes, state.getData(), state.getSize());

    // The same state as plain XML, so that mutations go to the text rather
    // than to the wrapper.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
    {
        const auto text = xml->toString();
        // The text goes in without wrapper or terminating zero, because wrapAsHostState adds both
        // when the target runs the seed.
        writeSeed (folder, name + "-xml", corvellefuzz::Route::hostXml, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

void writePresetSeed (const juce::File& folder, const juce::String& name, const juce::File& preset)
{
    juce::MemoryBlock bytes;
    preset.loadFileAsData (bytes);
    writeSeed (folder, name, corvellefuzz::Route::presetFile, bytes.getData(), bytes.getSize());
}

using processoractions::learn;
using processoractions::setPlain;
}  // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }

    // Declared ahead of both processors so that it outlives them: locals are destroyed in reverse
    // order, and the framework must still be up when a processor goes.
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is taken from the working directory, while an absolute path is used as
    // it stands.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    {
        KOLTProcessor fresh;
        writeStateSeeds (folder, "fresh", fresh);
    }

    // This one processor serves the changed, compare and preset-saved seeds, so its edits add up
    // from one to the next.
    KOLTProcessor changed;
    changed.setCurrentProgram (6);
    setPlain (changed, "thump", 0.81f);
    // Values are in the parameter's own units, not normalised to 0..1, as 63 here and -7.5 below
    // show.
    setPlain (changed, "tune", 63.0f);
    setPlain (changed, "layers", 1.0f);
    setPlain (changed, "input", -7.5f);
    setPlain (changed, "bypass", 1.0f);
    learn (changed, 3, 21, "snap");
    writeStateSeeds (folder, "changed", changed);

    // Slot B in use, so the state also carries slot A's values.
    changed.selectCompareSlot (KOLTProcessor::Slot::B);
    // Set while B is selected, so that the two slots have something to differ in.
    setPlain (changed, "snap", 0.9f);
    writeStateSeeds (folder, "compare", changed);
    // Back to A before the save below, so the preset is written with that slot selected.
    changed.selectCompareSlot (KOLTProcessor::Slot::A);

    // Holds bare preset files, which have no route byte and so are not seeds themselves;
    // writePresetSeed copies their bytes out.
    const auto scratch = folder.getChildFile (".presets");
    const auto saved = KOLTPresetFile::save (changed, scratch.getChildFile ("Changed"));

    if (! saved.ok)
    {
        std::fprintf (stderr, "%s\n", saved.message.toRawUTF8());
        return 1;
    }

    writePresetSeed (folder, "preset-saved", saved.file);

    const auto partial = scratch.getChildFile ("Partial.corvellepreset");
    // Names only three parameters, so loading it exercises what happens to those a preset leaves
    // out.
    partial.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
                             "<Corvelle program=\"3\" product=\"Corvelle\" productName=\"Grovane Corvelle Effect\" "
                             "presetFormat=\"1\" presetName=\"Partial\">\n"
                             "  <PARAM id=\"thump\" value=\"0.7\"/>\n"
                             "  <PARAM id=\"type\" value=\"2\"/>\n"
                             "  <PARAM id=\"output\" value=\"-3.5\"/>\n"
                             "</Corvelle>\n");
    writePresetSeed (folder, "preset-partial", partial);

    // Values a reader must not let through, as starting points for mutation.
    const juce::String oddParams = "  <PARAM id=\"thump\" value=\"nan\"/>\n"
                                   "  <PARAM id=\"snap\" value=\"inf\"/>\n"
                                   "  <PARAM id=\"punch\" value=\"-inf\"/>\n"
                                   "  <PARAM id=\"tune\" value=\"1e999\"/>\n"
                                   "  <PARAM id=\"type\" value=\"2147483648\"/>\n"
                                   "  <PARAM id=\"mix\" value=\"1e-320\"/>\n"
                                   "  <PARAM id=\"input\" value=\"-1e300\"/>\n"
                                   "  <PARAM id=\"output\" value=\"loud\"/>\n"
                                   "  <PARAM id=\"layers\" value=\"0.5\"/>\n";
    const auto odd = scratch.getChildFile ("Odd.corvellepreset");
    // The program is the lowest signed 32-bit value. Among the shared parameters, 2147483648 is
    // one past the highest, 1e999 overflows a double, and 1e-320 is a subnormal double that
    // becomes zero as a float.
    odd.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
                         "<Corvelle program=\"-2147483648\" product=\"Corvelle\" presetName=\"Odd\">\n"
                         + oddParams + "</Corvelle>\n");
    writePresetSeed (folder, "preset-odd", odd);

    // The program is 2^32 + 1, which would pass for 1 if cut to 32 bits. The mapping's controller
    // 300 lies beyond MIDI's 0..127, and the compare section carries bad values of its own.
    const juce::String oddState = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
                                  "<Corvelle program=\"4294967297\">\n"
                                  + oddParams
                                  + "  <MIDI_MAPPINGS><MAP cc=\"300\" ch=\"-1\" param=\"thump\"/></MIDI_MAPPINGS>\n"
                                    "  <COMPARE active=\"B\"><OTHER preset=\"program:99\">"
                                    "<P id=\"thump\" v=\"nan\"/><P id=\"mix\" v=\"1e999\"/></OTHER></COMPARE>\n"
                                    "</Corvelle>\n";
    writeSeed (folder, "odd-xml", corvellefuzz::Route::hostXml, oddState.toRawUTF8(), oddState.getNumBytesAsUTF8());

    // Elements at and just past the attribute and value bounds of the XML guard, as
    // host state and as a preset file, so mutations work along those edges.
    auto attributes = [] (int count)
    {
        juce::String s;
        // Numbered names keep the attributes distinct, since a repeated name would make the XML
        // malformed. The leading space lets the result follow another attribute directly: a count
        // of 2 gives a0="0" a1="1".
        for (int i = 0; i < count; ++i)
            s << " a" << i << "=\"" << i << "\"";
        return s;
    };
    const juce::String thump = "  <PARAM id=\"thump\" value=\"0.6\"" + attributes (8) + "/>\n";
    for (const int count : { kolt::maxXmlAttributes - 1, kolt::maxXmlAttributes })
    {
        const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Corvelle program=\"1\"" + attributes (count)
                                  + " long=\"" + juce::String::repeatedString ("v", kolt::maxXmlValueChars - 1) + "\">\n"
                                  + thump + "</Corvelle>\n";
        // The count in the name keeps the second pass from overwriting the first.
        const juce::String name = "attributes-" + juce::String (count);
        writeSeed (folder, name + "-xml", corvellefuzz::Route::hostXml, text.toRawUTF8(), text.getNumBytesAsUTF8());
        writeSeed (folder, name + "-preset", corvellefuzz::Route::presetFile, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // Comes last because the preset seeds are read from files in here.
    scratch.deleteRecursively();
    return 0;
}
