// Host state text passes the same guard as preset files before the framework's
// XML reader sees it.

#include "core/PluginProcessor.h"
#include "core/PresetFile.h"
#include "core/XmlGuard.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock wrap (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.writeString (text);
    return block;
}
}  // namespace

TEST (XmlGuardTest, HostStateIsUnwrappedAsTheFrameworkDoes)
{
    const auto fine = wrap ("<Corvelle program=\"2\"><PARAM id=\"thump\" value=\"0.5\"/></Corvelle>");
    const auto xml = kolt::xmlFromHostState (fine.getData(), (int) fine.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->isEquivalentTo (
        juce::AudioProcessor::getXmlFromBinary (fine.getData(), (int) fine.getSize()).get(),
        false));

    const char junk[] = "<Corvelle/> without the wrapper";
    EXPECT_EQ (kolt::xmlFromHostState (junk, (int) sizeof (junk)), nullptr);
    EXPECT_EQ (kolt::xmlFromHostState (nullptr, 0), nullptr);
}

TEST (XmlGuardTest, HostStateThatIsNotUtf8IsRefused)
{
    // A state ending in the lead byte of a four-byte sequence.
    const std::string text = "<Corvelle><PARAM id=\"thump\" value=\"0.5\"/></Corvelle>\xf0";
    juce::MemoryBlock state;
    juce::MemoryOutputStream out (state, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.flush();

    EXPECT_EQ (kolt::xmlFromHostState (state.getData(), (int) state.getSize()), nullptr);
}

TEST (XmlGuardTest, HostStateTheReaderCannotTakeIsIgnored)
{
    juce::MessageManager::getInstance();
    KOLTProcessor processor;
    auto* thump = processor.parameterState.getParameter ("thump");
    thump->setValueNotifyingHost (0.8f);

    const int depth = 120000;
    const juce::String settings = "<PARAM id=\"thump\" value=\"0.1\"/>";
    const juce::String states[] = {
        // The reader loops forever on this one...
        "<Corvelle>" + settings + "<?\?>x</Corvelle>",
        // ...recurses without end on this one...
        "<!DOCTYPE Corvelle [<!ENTITY a \"x&a;\">]><Corvelle>" + settings + "&a;</Corvelle>",
        // ...and runs out of stack on this one.
        "<Corvelle>" + settings + juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth)
            + "</Corvelle>",
    };

    for (const auto& text : states)
    {
        const auto state = wrap (text);
        EXPECT_EQ (kolt::xmlFromHostState (state.getData(), (int) state.getSize()), nullptr);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_FLOAT_EQ (thump->getValue(), 0.8f);
    }
}

// Documents far larger than anything the plug-in writes, or with elements no
// reader should be handed, through both readers: the host state and the preset
// loader. Each is refused at once and changes nothing, and the save after it is
// as quick as any. Documents at the bounds are still read.
TEST (XmlGuardTest, OversizedDocumentsAreRefusedAtOnce)
{
    juce::MessageManager::getInstance();
    TempHome home;
    KOLTProcessor processor;
    processor.parameterState.getParameter ("thump")->setValueNotifyingHost (0.8f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto own = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())->toString();
    ASSERT_LT (own.getNumBytesAsUTF8(), 1024u);
    const juce::String root = "<Corvelle program=\"0\"";
    ASSERT_TRUE (own.contains (root));

    auto repeated = [] (const std::string& piece, size_t times)
    {
        std::string s;
        s.reserve (piece.size() * times);
        for (size_t i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    auto numberedAttributes = [] (int count)
    {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += " a" + std::to_string (i) + "=\"\"";
        return s;
    };
    auto withRoot = [&] (const std::string& extra)
    { return own.replace (root, root + juce::String::fromUTF8 (extra.data(), (int) extra.size())); };
    auto paddedTo = [&] (size_t bytes)
    {
        const auto padding = bytes - own.getNumBytesAsUTF8() - 7;
        return own.replace ("</Corvelle>", "<!--" + juce::String::repeatedString ("x", (int) padding) + "-->" + "</Corvelle>");
    };

    struct Case
    {
        const char* name;
        juce::String text;
        bool asState;  // read as host state
        bool asPreset;  // loaded as a preset file
    };
    const Case cases[] = {
        { "1,000,000 attributes on the root", withRoot (numberedAttributes (1000000)), false, false },
        { "an attribute value of 10 MB", withRoot (" a=\"" + std::string (10 * 1024 * 1024, 'x') + "\""), false, false },
        { "100,000 elements", own.replace ("</Corvelle>", juce::String (repeated ("<x/>", 100000)) + "</Corvelle>"), false, false },
        { "a host state just over its bound", paddedTo (kolt::maxHostStateBytes + 1), false, true },
        { "a host state at its bound", paddedTo (kolt::maxHostStateBytes), true, true },
        { "a preset file just over its bound", paddedTo ((size_t) KOLTPresetFile::maxFileBytes + 1), false, false },
        { "an element with one attribute too many", withRoot (numberedAttributes (kolt::maxXmlAttributes)), false, false },
        { "an element with as many attributes as allowed", withRoot (numberedAttributes (kolt::maxXmlAttributes - 1)), true, true },
        { "a value one character too long", withRoot (" a=\"" + std::string (kolt::maxXmlValueChars + 1, 'x') + "\""), false, false },
        { "a value as long as allowed", withRoot (" a=\"" + std::string (kolt::maxXmlValueChars, 'x') + "\""), true, true },
    };

    auto millisecondsOf = [] (auto&& action)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        action();
        return juce::Time::getMillisecondCounterHiRes() - start;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (kolt::isSafeToParse (c.text, kolt::maxHostStateBytes), c.asState);

        // Host state: a refused one changes nothing, so the save gives the same bytes.
        const auto state = wrap (c.text);
        EXPECT_LT (millisecondsOf ([&]
                                   { processor.setStateInformation (state.getData(), (int) state.getSize()); }),
                   100.0);
        juce::MemoryBlock after;
        EXPECT_LT (millisecondsOf ([&]
                                   { processor.getStateInformation (after); }),
                   10.0);
        if (! c.asState)
        {
            EXPECT_EQ (after, saved);
        }
        processor.setStateInformation (saved.getData(), (int) saved.getSize());

        // The same document as a preset file. Preset files have a size limit of
        // their own; nothing besides the values of one is kept.
        const auto file = home.path().getChildFile ("Hostile.corvellepreset");
        ASSERT_TRUE (file.replaceWithText (c.text, false, false, nullptr));
        KOLTPresetFile::Result result;
        EXPECT_LT (millisecondsOf ([&]
                                   { result = KOLTPresetFile::load (processor, file); }),
                   100.0);
        EXPECT_EQ (result.ok, c.asPreset) << result.message;
        EXPECT_LT (millisecondsOf ([&]
                                   { processor.getStateInformation (after); }),
                   10.0);
        EXPECT_EQ (after, saved);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    }
}
