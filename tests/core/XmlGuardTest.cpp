// Host state text passes the same guard as preset files before the framework's
// XML reader sees it.

#include "core/PluginProcessor.h"
#include "core/XmlGuard.h"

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
