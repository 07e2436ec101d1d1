/*
 * Two paths meet at the 60 Hz timer: controller messages from the audio thread become queued
 * parameter values that the timer sets, and during a learn the first controller caught is passed
 * over through an atomic flag. The message thread owns the mapping list; after each change to it
 * the atomic lookup table is rebuilt, so the audio thread does not touch the list itself. Edits
 * also write the list into the parameter state's tree, and a restore reads it back, checks it and
 * rewrites the tree if entries were dropped. A learn runs startLearn, capture on the audio thread,
 * the timer's move to Captured, then completeLearn or cancel.
 */
#include "core/MidiLearnManager.h"

#include <cmath>
#include <cstring>

namespace
{
const juce::Identifier mappingsTag ("MIDI_MAPPINGS");
const juce::Identifier mapTag ("MAP");
const juce::Identifier ccProperty ("cc");
const juce::Identifier channelProperty ("ch");
const juce::Identifier paramProperty ("param");

// Sequence and value share one 64-bit word so that a single atomic store or load keeps them
// together; a reader can't pair one value with another's sequence. Sequence 3 with value 1.0 (bits
// 0x3f800000) packs to 0x000000033f800000.
std::uint64_t pack (std::uint32_t sequence, float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return ((std::uint64_t) sequence << 32) | bits;
}

std::uint32_t sequenceOf (std::uint64_t packed) noexcept { return (std::uint32_t) (packed >> 32); }

float valueOf (std::uint64_t packed) noexcept
{
    const auto bits = (std::uint32_t) (packed & 0xffffffffu);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

// True when `a` was queued after `b` (sequences wrap around).
bool isNewer (std::uint32_t a, std::uint32_t b) noexcept { return (std::int32_t) (a - b) > 0; }

// A stored controller or channel number: an int property, or text that is a whole
// number and nothing else. Anything else cannot be trusted as a mapping.
bool readWholeNumber (const juce::var& v, int& out)
{
    if (v.isInt() || v.isInt64())
    {
        // The range is checked while the number is still 64 bits wide; narrowed first, 4294967303
        // would come out as controller 7.
        const auto n = (juce::int64) v;
        if (n < -1000000 || n > 1000000)
            return false;
        out = (int) n;
        return true;
    }

    if (! v.isString())
        return false;

    // Seven characters at most keep the number well inside an int, so the parse below cannot
    // overflow.
    const auto text = v.toString().trim();
    if (text.isEmpty() || text.length() > 7)
        return false;

    // The sign is taken off only for the digit check. "-5" still parses as -5 and is left for the
    // caller's range check to refuse.
    const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return false;

    out = text.getIntValue();
    return true;
}
}  // namespace

MidiLearnManager::MidiLearnManager (juce::AudioProcessorValueTreeState& state_)
    : parameterState (state_)
{
    for (auto& row : table)
        for (auto& entry : row)
            entry.store (nullptr);

    const auto& all = parameterState.processor.getParameters();
    // Slots are addressed by the processor's parameter index. A parameter that is not ranged
    // leaves a null here, and pushValue then never gives that slot a sequence.
    indexed.assign ((size_t) all.size(), nullptr);

    for (int i = 0; i < all.size(); ++i)
        indexed[(size_t) i] = dynamic_cast<juce::RangedAudioParameter*> (all[i]);

    newest.reset (new std::atomic<std::uint64_t>[indexed.size()]);
    for (size_t i = 0; i < indexed.size(); ++i)
        newest[i].store (0);

    // Both counters start at 0, the "never queued" mark, so the first value of a parameter,
    // sequence 1, counts as newer than what was applied.
    producerSequence.assign (indexed.size(), 0);
    appliedSequence.assign (indexed.size(), 0);

    startTimerHz (60);
}

MidiLearnManager::~MidiLearnManager()
{
    // The callback uses the queue and the arrays, so it has to stop before the members are
    // destroyed.
    stopTimer();
}

//==============================================================================
void MidiLearnManager::processMidi (const juce::MidiBuffer& midi)
{
    const auto current = audioState.load (std::memory_order_acquire);

    if (midi.isEmpty())
        return;

    // While learning, the whole buffer is used up here: turning a knob to teach it does not also
    // move the parameter it already drives.
    if (current == Learning)
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            if (! message.isController())
                continue;

            // The first controller wins; later ones are ignored until the message thread clears
            // the flag.
            if (! captured.load (std::memory_order_acquire))
            {
                // Both fields are written before the release store of the flag, so a timer tick
                // that sees the flag also sees this pair.
                capturedCC = message.getControllerNumber();
                capturedChannel = message.getChannel();
                captured.store (true, std::memory_order_release);
            }
        }

        return;
    }

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        if (! message.isController())
            continue;

        // The 7-bit value maps to 0..1: 0 gives 0.0, 64 about 0.504 and 127 exactly 1.0.
        // Controllers without a mapping give null and are skipped.
        if (auto* parameter = parameterFor (message.getChannel(), message.getControllerNumber()))
            pushValue (parameter, (float) message.getControllerValue() / 127.0f);
    }
}

void MidiLearnManager::pushValue (juce::RangedAudioParameter* parameter, float value)
{
    // Controller values are always numbers; anything else is dropped here rather
    // than handed to the host as the parameter's new value.
    if (! std::isfinite (value))
        return;

    std::uint32_t sequence = 0;
    const auto index = parameter != nullptr ? parameter->getParameterIndex() : -1;
    // The pointer comparison matters as well as the range: a parameter of another processor could
    // have the same index and would use the wrong slot.
    const bool tracked = index >= 0 && (size_t) index < indexed.size() && indexed[(size_t) index] == parameter;

    if (tracked)
    {
        sequence = ++producerSequence[(size_t) index];
        if (sequence == 0)  // 0 means "never queued"
            sequence = ++producerSequence[(size_t) index];
    }

    // The entry becomes readable only when this scope object is destroyed at the end of the
    // function. With a full queue both block sizes are 0 and nothing is queued.
    const auto scope = fifo.write (1);

    if (scope.blockSize1 > 0)
        pending[(size_t) scope.startIndex1] = { parameter, value, sequence };
    else if (scope.blockSize2 > 0)
        pending[(size_t) scope.startIndex2] = { parameter, value, sequence };

    // Stored even when the queue was full, and before the queued entry is released. A tick in
    // between may apply the value from this slot; the queued copy then has the same sequence and
    // is dropped as not newer.
    if (tracked)
        newest[(size_t) index].store (pack (sequence, value), std::memory_order_release);
}

//==============================================================================
void MidiLearnManager::applyPendingValues()
{
    // Entries of untracked parameters carry sequence 0 and are applied without the order check,
    // since they have no slot to be compared with.
    auto applyOne = [this] (const Pending& entry)
    {
        if (entry.parameter == nullptr)
            return;

        const auto index = entry.parameter->getParameterIndex();
        const bool tracked = index >= 0 && (size_t) index < indexed.size() && indexed[(size_t) index] == entry.parameter;

        if (tracked)
        {
            // Already overtaken by a newer value applied from the newest-value slot.
            if (! isNewer (entry.sequence, appliedSequence[(size_t) index]))
                return;

            appliedSequence[(size_t) index] = entry.sequence;
        }

        entry.parameter->setValueNotifyingHost (entry.value);
    };

    {
        // The ready entries may wrap round the end of the ring: four entries starting at 510 are
        // read as 510 and 511, then 0 and 1, which keeps them in the order they were queued.
        const auto scope = fifo.read (fifo.getNumReady());

        for (int i = 0; i < scope.blockSize1; ++i)
            applyOne (pending[(size_t) (scope.startIndex1 + i)]);

        for (int i = 0; i < scope.blockSize2; ++i)
            applyOne (pending[(size_t) (scope.startIndex2 + i)]);
    }

    // Values that found the queue full, or that arrived while it was being read.
    for (size_t i = 0; i < indexed.size(); ++i)
    {
        const auto packed = newest[i].load (std::memory_order_acquire);
        const auto sequence = sequenceOf (packed);

        // If sequences 1 to 5 came through the queue and 6 to 9 found it full, the slot holds 9
        // and the applied sequence is 5, so only the value of 9 is set. Null entries of `indexed`
        // keep sequence 0 and are passed over before the pointer is used.
        if (sequence == 0 || ! isNewer (sequence, appliedSequence[i]))
            continue;

        appliedSequence[i] = sequence;
        indexed[i]->setValueNotifyingHost (valueOf (packed));
    }
}

void MidiLearnManager::timerCallback()
{
    applyPendingValues();

    // The state is checked too, so a capture that lands just after a cancel is not taken up.
    if (messageState == Learning && captured.load (std::memory_order_acquire))
    {
        // The pair is copied before the flag is cleared, because clearing it lets the audio thread
        // write the pair again.
        learnedCC = capturedCC;
        learnedChannel = capturedChannel;
        captured.store (false, std::memory_order_release);
        setState (Captured);
    }
}

//==============================================================================
void MidiLearnManager::setState (State newState)
{
    // Both copies of the state are set before the callback runs, so a listener that reads `state`
    // finds the new one.
    messageState = newState;
    audioState.store (newState, std::memory_order_release);

    if (onLearnStateChange)
        onLearnStateChange();
}

void MidiLearnManager::startLearn()
{
    // A capture left from an earlier learn must go before the state turns to Learning, or the next
    // tick would report the old controller at once.
    captured.store (false, std::memory_order_release);
    learnedCC = -1;
    learnedChannel = -1;
    setState (Learning);
}

void MidiLearnManager::completeLearn (const juce::String& paramID)
{
    // Only a caught controller can be completed; in any other state the call changes nothing.
    if (messageState != Captured || learnedCC < 0 || paramID.isEmpty())
        return;

    const auto cc = learnedCC;
    const auto channel = learnedChannel;

    // Clears both sides of the new pair. With controller 7 driving A and controller 10 driving B
    // on one channel, learning 7 for B removes both and leaves the single mapping 7 to B.
    mappings.erase (std::remove_if (mappings.begin(), mappings.end(), [&] (const Mapping& m)
                                    { return (m.cc == cc && m.channel == channel) || m.paramID == paramID; }),
                    mappings.end());

    mappings.push_back ({ cc, channel, paramID });

    rebuildAtomicTable();
    saveToState();
    setState (Done);
}

void MidiLearnManager::cancel()
{
    captured.store (false, std::memory_order_release);
    setState (Idle);
}

void MidiLearnManager::removeMapping (const juce::String& paramID)
{
    const auto before = mappings.size();

    mappings.erase (std::remove_if (mappings.begin(), mappings.end(), [&] (const Mapping& m)
                                    { return m.paramID == paramID; }),
                    mappings.end());

    // An unmapped parameter leaves the table and the state tree untouched.
    if (mappings.size() == before)
        return;

    rebuildAtomicTable();
    saveToState();
}

void MidiLearnManager::clearAllMappings()
{
    mappings.clear();
    rebuildAtomicTable();
    saveToState();
}

// On false, `cc` and `channel` keep what the caller put in them.
bool MidiLearnManager::getMappingFor (const juce::String& paramID, int& cc, int& channel) const
{
    for (const auto& m : mappings)
    {
        if (m.paramID == paramID)
        {
            cc = m.cc;
            channel = m.channel;
            return true;
        }
    }

    return false;
}

juce::RangedAudioParameter* MidiLearnManager::parameterFor (int channel, int controller) const noexcept
{
    // Channels count from 1 while the table rows count from 0, so channel 0 has to be refused
    // before the subtraction.
    if (channel < 1 || channel > numChannels || controller < 0 || controller >= numControllers)
        return nullptr;

    return table[(size_t) (channel - 1)][(size_t) controller].load (std::memory_order_acquire);
}

//==============================================================================
void MidiLearnManager::rebuildAtomicTable()
{
    // Entries are cleared first so that removed mappings stop driving their parameters; each is
    // switched atomically, so the audio thread reads either null or a whole pointer.
    for (auto& row : table)
        for (auto& entry : row)
            entry.store (nullptr, std::memory_order_release);

    for (const auto& m : mappings)
    {
        if (m.channel < 1 || m.channel > numChannels || m.cc < 0 || m.cc >= numControllers || m.paramID.isEmpty())
            continue;

        if (auto* parameter = parameterState.getParameter (m.paramID))
            table[(size_t) (m.channel - 1)][(size_t) m.cc].store (parameter, std::memory_order_release);
    }
}

void MidiLearnManager::removeStoredMappings (juce::ValueTree& tree)
{
    // Looked up afresh after each removal until no list is left. The null undo manager keeps the
    // change out of the undo history.
    for (auto existing = tree.getChildWithName (mappingsTag); existing.isValid();
         existing = tree.getChildWithName (mappingsTag))
        tree.removeChild (existing, nullptr);
}

void MidiLearnManager::saveToState()
{
    auto& tree = parameterState.state;
    removeStoredMappings (tree);

    juce::ValueTree list (mappingsTag);

    for (const auto& m : mappings)
    {
        juce::ValueTree map (mapTag);
        map.setProperty (ccProperty, m.cc, nullptr);
        map.setProperty (channelProperty, m.channel, nullptr);
        map.setProperty (paramProperty, m.paramID, nullptr);
        list.appendChild (map, nullptr);
    }

    // Attached once filled, so listeners on the tree see one added child with all its entries. An
    // empty mapping list is stored as an empty child.
    tree.appendChild (list, nullptr);
}

void MidiLearnManager::restoreFromState()
{
    mappings.clear();
    bool dropped = false;

    // Without a stored list this is an invalid tree, the loop does not run and the old mappings
    // end up cleared.
    const auto list = parameterState.state.getChildWithName (mappingsTag);

    for (const auto& child : list)
    {
        Mapping m;
        m.paramID = child.getProperty (paramProperty).toString();

        // Stored mappings come from outside (a host project); keep only those that can
        // drive a parameter, and keep the one-to-one rule that learning guarantees:
        // a later entry replaces earlier ones for its controller or its parameter.
        const bool valid = readWholeNumber (child.getProperty (ccProperty), m.cc)
                           && readWholeNumber (child.getProperty (channelProperty), m.channel)
                           && m.cc >= 0 && m.cc < numControllers
                           && m.channel >= 1 && m.channel <= numChannels
                           && m.paramID.isNotEmpty()
                           && parameterState.getParameter (m.paramID) != nullptr;

        if (! valid)
        {
            dropped = true;
            continue;
        }

        const auto before = mappings.size();
        mappings.erase (std::remove_if (mappings.begin(), mappings.end(), [&] (const Mapping& e)
                                        { return (e.cc == m.cc && e.channel == m.channel) || e.paramID == m.paramID; }),
                        mappings.end());
        // A smaller list means this entry replaced an earlier one. Two entries for controller 7 on
        // channel 1, first A and then B, leave only B, and the tree is rewritten to match.
        dropped = dropped || mappings.size() != before;

        mappings.push_back (m);
    }

    rebuildAtomicTable();

    // The tree is what the next host save writes: it must hold the checked list.
    if (dropped)
        saveToState();
}
