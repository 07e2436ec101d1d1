#pragma once

#include "core/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A bare processor over the plug-in's parameter layout, for exercising the classes
// that work on parameters alone (undo, MIDI learn) with real parameter objects.
class ParameterHost : public juce::AudioProcessor
{
public:
    ParameterHost()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo())
                                    .withOutput ("Output", juce::AudioChannelSet::stereo())),
          state (*this, nullptr, "Corvelle", KOLTParams::createLayout())
    {
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *state.getParameter (id); }
    float plain (const juce::String& id) { return state.getRawParameterValue (id)->load(); }

    // One user gesture that moves a parameter through the given plain values.
    void drag (const juce::String& id, std::initializer_list<float> plainValues)
    {
        auto& p = param (id);
        p.beginChangeGesture();
        for (auto v : plainValues)
            p.setValueNotifyingHost (p.convertTo0to1 (v));
        p.endChangeGesture();
    }

    // A press and release that does not move the control.
    void click (const juce::String& id)
    {
        auto& p = param (id);
        p.beginChangeGesture();
        p.endChangeGesture();
    }

    // A change without a gesture, as host automation makes it.
    void automate (const juce::String& id, float plainValue)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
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

    juce::AudioProcessorValueTreeState state;
};
