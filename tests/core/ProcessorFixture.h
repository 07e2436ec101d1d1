/*
 * Gives derived tests a live KOLTProcessor and short ways to move its parameters and carry its
 * state around. State leaves through save, can be opened with xmlOf, edited, packed again with
 * wrap, and goes back in through restore. The static helpers take the processor as an argument, so
 * a test can save from one instance and restore into another.
 */
#pragma once

#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

// A processor with a running message manager, and the user's and the host's ways
// of touching it.
class ProcessorFixture : public ::testing::Test
{
public:
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.parameterState.getParameter (id); }
    // Reads the plain value in the parameter's own units, not the 0 to 1 form. The id must name an
    // existing parameter.
    float plain (const juce::String& id) { return processor.parameterState.getRawParameterValue (id)->load(); }

    // A control moved by the user: one gesture.
    void drag (const juce::String& id, float plainValue) { drag (processor, id, plainValue); }

    static void drag (KOLTProcessor& p, const juce::String& id, float plainValue)
    {
        auto& parameter = *p.parameterState.getParameter (id);
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
        parameter.endChangeGesture();
    }

    static juce::MemoryBlock save (KOLTProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        // Gives null when the block is not in JUCE's binary XML form.
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    static juce::MemoryBlock wrap (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    static void restore (KOLTProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Counts what the host is told: parameter changes and program changes.
    struct HostListener : juce::AudioProcessorListener
    {
        int parameterChanges = 0;
        int programChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            // The same callback also reports other changes, such as latency, which must not count
            // as program changes.
            if (d.programChanged)
                ++programChanges;
        }
    };

    // Declared before the processor so that it outlives it.
    juce::ScopedJuceInitialiser_GUI gui;
    KOLTProcessor processor;
};
