#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Listens to a processor the way a plug-in wrapper does and records what the
// host would be told.
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        if (details.programChanged)
            programSeen.push_back (p->getCurrentProgram());
    }

    void clear()
    {
        changed.clear();
        gestures.clear();
        gestureEnds = 0;
        programSeen.clear();
    }

    juce::AudioProcessor& processor;
    std::vector<int> changed;  // parameter indices, one per value notification
    std::vector<int> gestures;  // parameter indices, one per gesture start
    int gestureEnds = 0;
    std::vector<int> programSeen;  // current program at each program-change notice
};
