#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// MIDI controller to parameter mappings and the learn state machine. Controller
// messages are read on the audio thread; the parameter values they carry are handed
// to the message thread without locks and set there by a 60 Hz timer. The mappings
// live as a "MIDI_MAPPINGS" child of the parameter state's tree, so they travel with
// the host state.
class MidiLearnManager : public juce::Timer
{
public:
    struct Mapping
    {
        int cc = -1;  // controller number, 0..127
        int channel = -1;  // MIDI channel, 1..16
        juce::String paramID;
    };

    enum State
    {
        Idle = 0,
        Learning = 1,  // waiting for a controller message
        Captured = 2,  // a controller was caught; the editor completes or cancels
        Done = 3  // a mapping was made
    };

    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;
    static constexpr int queueSize = 512;

    explicit MidiLearnManager (juce::AudioProcessorValueTreeState& parameterState);

    // Removes every stored mapping list from a copy of the parameter state's tree
    // (a restored project may hold more than one), as for a preset document.
    static void removeStoredMappings (juce::ValueTree& tree);
    ~MidiLearnManager() override;

    // Audio thread.
    void processMidi (const juce::MidiBuffer& midi);
    void pushValue (juce::RangedAudioParameter* parameter, float value);

    // Message thread.
    void startLearn();
    void completeLearn (const juce::String& paramID);
    void cancel();
    void removeMapping (const juce::String& paramID);
    void clearAllMappings();
    bool getMappingFor (const juce::String& paramID, int& cc, int& channel) const;
    void setState (State newState);
    void restoreFromState();
    void timerCallback() override;

    // The mappings in the order they were made or restored.
    const std::vector<Mapping>& getMappings() const noexcept { return mappings; }
    // The controller the last learn caught, -1 before one was caught.
    int getLearnedCC() const noexcept { return learnedCC; }
    int getLearnedChannel() const noexcept { return learnedChannel; }

    // The parameter that a controller drives as the audio thread sees it, or null;
    // any thread.
    juce::RangedAudioParameter* parameterFor (int channel, int controller) const noexcept;

    std::function<void()> onLearnStateChange;

    // The learn state, for the editor to read; it changes only through the
    // operations above.
    const State& state = messageState;

private:
    struct Pending
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float value = 0.0f;
        std::uint32_t sequence = 0;
    };

    void saveToState();
    void rebuildAtomicTable();
    void applyPendingValues();

    juce::AudioProcessorValueTreeState& parameterState;
    std::vector<Mapping> mappings;

    // The audio thread's read-only view of `mappings`: [channel - 1][controller].
    std::array<std::array<std::atomic<juce::RangedAudioParameter*>, numControllers>, numChannels> table;

    juce::AbstractFifo fifo { queueSize };
    std::array<Pending, queueSize> pending;

    std::atomic<bool> captured { false };
    int capturedCC = -1;
    int capturedChannel = -1;

    std::atomic<State> audioState { Idle };
    State messageState = Idle;

    int learnedCC = -1;
    int learnedChannel = -1;

    // Newest queued value of each processor parameter (by parameter index), packed
    // as sequence << 32 | float bits, so a value that found the queue full still
    // lands on the next tick and an older queued one never overwrites it.
    std::vector<juce::RangedAudioParameter*> indexed;
    std::unique_ptr<std::atomic<std::uint64_t>[]> newest;
    std::vector<std::uint32_t> producerSequence;  // audio thread only
    std::vector<std::uint32_t> appliedSequence;  // message thread only

    JUCE_DECLARE_NON_COPYABLE (MidiLearnManager)
};
