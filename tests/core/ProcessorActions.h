#pragma once

// What a user does to a processor, for the tests and the fuzz seeds alike.

#include "core/PluginProcessor.h"

namespace processoractions
{
// Sets a parameter to a value in its own units, as a host does.
inline void setPlain (KOLTProcessor& p, const char* id, float plain)
{
    auto* param = p.parameterState.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// A controller learned for a parameter as the user learns one.
inline void learn (KOLTProcessor& p, int channel, int number, const char* id)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, 1), 0);
    p.midiLearn.startLearn();
    p.midiLearn.processMidi (midi);
    p.midiLearn.timerCallback();
    p.midiLearn.completeLearn (id);
}
}  // namespace processoractions
