/*
 * Gives tests the plug-in's real parameters without its sound engine. The constructor fills the
 * state from KOLTParams::createLayout, and tests then reach parameters through two short
 * accessors; audio, program changes and saved state are empty overrides that satisfy the base
 * class.
 */
#pragma once

#include "core/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A bare processor carrying the plug-in's parameter layout, for tests of the
// layout and the presets without the engine behind them.
class LayoutProcessor : public juce::AudioProcessor
{
public:
    // The value tree state registers the parameters with this processor as it is built; nullptr
    // means it has no undo manager.
    LayoutProcessor() : state (*this, nullptr, "Corvelle", KOLTParams::createLayout()) {}

    const juce::String getName() const override { return "Layout"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Both accessors need an ID that is in the layout, as they dereference the result of the
    // lookup.
    juce::RangedAudioParameter& parameter (const char* id) { return *state.getParameter (id); }
    float plain (const char* id) { return state.getRawParameterValue (id)->load(); }

    juce::AudioProcessorValueTreeState state;
};
