/*
 * Shows that the JUCE modules link and run.
 */
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

TEST(BuildSmoke, JuceLinks)
{
    juce::dsp::LinkwitzRileyFilter<float> f;
    f.prepare({ 48000.0, 512, 1 });
    EXPECT_EQ(juce::String(1.5f, 1), "1.5");
}
