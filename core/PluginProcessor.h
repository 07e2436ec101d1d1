#pragma once

#include "core/MidiLearnManager.h"
#include "core/Parameters.h"
#include "core/UndoHistory.h"
#include "engine/CorvelleEngine.h"
#include "engine/CorvelleSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

// The object the host talks to: the parameter state, the engine, the factory
// programs, the undo history, MIDI learn and the A/B compare state. Per block it
// turns the 11 parameter values into one settings record for the engine.
// Implemented in PluginProcessor.cpp, PluginProcessorCompare.cpp,
// PluginProcessorHostState.cpp and PluginProcessorUserPreset.cpp.
class KOLTProcessor : public juce::AudioProcessor
{
public:
    enum class Slot
    {
        A = 0,
        B = 1
    };

    // The name of the user preset last saved or loaded. A host may change programs
    // from a thread of its own while the message thread reads or sets the name, so
    // every access goes through a lock (never taken on the audio thread).
    class PresetName
    {
    public:
        PresetName& operator= (const juce::String& newName)
        {
            const juce::SpinLock::ScopedLockType hold (lock);
            name = newName;
            return *this;
        }

        juce::String get() const
        {
            const juce::SpinLock::ScopedLockType hold (lock);
            return name;
        }

        operator juce::String() const { return get(); }
        bool isEmpty() const { return get().isEmpty(); }
        bool isNotEmpty() const { return ! isEmpty(); }
        void clear() { *this = juce::String(); }

    private:
        mutable juce::SpinLock lock;
        juce::String name;
    };

    KOLTProcessor();
    ~KOLTProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    // The listeners are also kept in a copy of our own, for the report the first
    // block after a restore makes (see restoreToReport).
    void addListener (juce::AudioProcessorListener* listener) override;
    void removeListener (juce::AudioProcessorListener* listener) override;
    juce::AudioProcessorEditor* createEditor() override;
    // The window the plug-in shows; the plug-in installs it, so the core builds
    // without the interface. Without one the framework's generic editor shows.
    static juce::AudioProcessorEditor* (*editorFactory) (KOLTProcessor&);
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    // The host's program change. A host reopening a project may apply the program
    // it remembers once more after restoring the state: while that state's program
    // is current and no parameter has changed since the restore, applying that
    // same program keeps the restored values.
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The 11 parameter values as the engine's settings; any thread.
    CorvelleSettings readSettings() const;

    // A program chosen inside the plug-in (the editor's preset menu and keys):
    // applied like setCurrentProgram applies one, also when it is the program a
    // just-restored host state names.
    void chooseProgram (int index);

    // Factory program 0 with every applied parameter at its default, as one undo step.
    void resetToDefaults();

    // "user:<name>" while a user preset is current, else "program:<index>".
    juce::String presetTag() const;
    void applyPresetTag (const juce::String& tag);

    // The parameter state as a user preset document: the values and the program,
    // without the MIDI mappings (they belong to the project).
    std::unique_ptr<juce::XmlElement> userPresetXml();
    // Applies a user preset document as one undo step; false, with nothing
    // changed, when it is not this plug-in's document.
    bool loadUserPresetState (const juce::XmlElement& xml, const juce::String& name);

    // A/B compare: the parameters hold the active slot; the other one is kept here.
    void selectCompareSlot (Slot slot);
    void copyAToB();
    kolt::Snapshot getOtherSlot() const;
    // The undo and redo lists of the slot not in use; message thread.
    const kolt::UndoHistory::Stacks& getOtherStacks() const noexcept { return otherStacks; }

    // The compare part of the host state.
    juce::ValueTree writeCompare() const;
    void readCompare (const juce::ValueTree& compare);

    PresetName userPresetName;
    juce::AudioProcessorValueTreeState parameterState;
    CorvelleEngine engine;

private:
    std::atomic<int> currentProgram { 0 };

public:
    kolt::UndoHistory undoHistory;
    MidiLearnManager midiLearn;

    // The slot whose settings the parameters hold, for the editor to read; it
    // changes only through the compare operations and the host state.
    const Slot& activeSlot = slotInUse;

private:
    void applyProgram (int index);
    // currentProgram = program when it names a factory program, else 0. A program
    // change ends the claim of a restored host state.
    void takeProgramNumber (int program);

    // Tells the host that the current program changed. Every program change the
    // plug-in makes itself calls this, so the host's program display (in VST3 a
    // parameter of its own) never goes stale.
    void notifyHostOfProgramChange();

    Slot slotInUse = Slot::A;
    kolt::Snapshot otherSnapshot;
    kolt::UndoHistory::Stacks otherStacks;
    // Guards slotInUse writes and every access to otherSnapshot and switchInProgress,
    // so a host saving its state from another thread sees a consistent pair.
    juce::CriticalSection compareLock;

    std::array<std::atomic<float>*, KOLTParams::numParameters> rawValues {};

    // The program the last restored host state names, until a parameter or the
    // program changes; -1 otherwise. Read and cleared on any thread.
    std::atomic<int> restoredProgram { -1 };

    // The framework's VST3 wrapper passes a value set off its message thread to the
    // host in the output of the next block, and passes on nothing a restore sets. So
    // a report still queued when the host restores a state (the values of a program
    // the host applied just before, as hosts do when they reopen a project) reaches
    // the host after the restore, and the host takes it for the current value and
    // sets it back. The first block after a restore therefore reports every value.
    void reportRestoredValues();
    std::atomic<bool> restoreToReport { false };

    // The processor's listeners, for that report: the framework reaches them under a
    // lock, which the audio thread must not take. Adding and removing happen on other
    // threads; removing waits for a report in progress, so a listener that is gone is
    // never called.
    class BlockListeners
    {
    public:
        void add (juce::AudioProcessorListener* listener);
        void remove (juce::AudioProcessorListener* listener);

        // Audio thread: no lock, no allocation.
        template <typename Callback>
        void forEach (Callback&& callback)
        {
            reporting.store (true);
            for (auto& slot : slots)
                if (auto* listener = slot.load())
                    callback (*listener);
            reporting.store (false);
        }

    private:
        // Listeners beyond these miss this one report; the framework still reaches
        // every listener with every other report.
        std::array<std::atomic<juce::AudioProcessorListener*>, 8> slots {};
        std::atomic<bool> reporting { false };
        juce::SpinLock changing;
    } blockListeners;

    struct ChangeWatch : juce::AudioProcessorParameter::Listener
    {
        explicit ChangeWatch (std::atomic<int>& p) : program (p) {}
        // A NaN changes nothing (the parameter refuses it).
        void parameterValueChanged (int, float value) override
        {
            if (! std::isnan (value))
                program.store (-1);
        }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<int>& program;
    } changeWatch { restoredProgram };

    // While a slot switch sets the parameters, a host saving its state from another
    // thread gets the settings, program and compare pair as they stood before the
    // switch. Guarded by compareLock.
    struct SwitchInProgress
    {
        bool active = false;
        Slot slot = Slot::A;
        kolt::Snapshot values;
        kolt::Snapshot other;
        int program = 0;
    } switchInProgress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KOLTProcessor)
};
