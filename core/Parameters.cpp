#include "core/Parameters.h"

#include "engine/Voicing.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

namespace KOLTParams
{

namespace
{

// The parameter holds 0 to 1 while its text shows 0 to 100, so both directions scale: 0.5 shows as
// "50 %", and that text reads back as 0.5.
juce::AudioParameterFloatAttributes percent()
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("%")
        .withStringFromValueFunction ([] (float value, int)
                                      { return juce::String (juce::roundToInt (value * 100.0f)) + " %"; })
        .withValueFromStringFunction ([] (const juce::String& text)
                                      { return text.getFloatValue() / 100.0f; });
}

// The hertz are rounded but the note comes from the exact value: 54.6 shows as "55 Hz (A1)".
// Reading stops after the leading number, so the unit and note do no harm, and this text gives 55.
juce::AudioParameterFloatAttributes tuneAttr()
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("Hz")
        .withStringFromValueFunction ([] (float value, int)
                                      { return juce::String (juce::roundToInt (value)) + " Hz (" + noteName (value) + ")"; })
        .withValueFromStringFunction ([] (const juce::String& text)
                                      { return text.getFloatValue(); });
}

juce::AudioParameterFloatAttributes decibels()
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("dB")
        .withStringFromValueFunction ([] (float value, int)
                                      { return oneDecimalDb (value, " dB"); })
        .withValueFromStringFunction ([] (const juce::String& text)
                                      { return text.getFloatValue(); });
}

// The framework's parameters store whatever normalised value they are given, NaN
// included (a choice turns it into its first or last entry), and a host, an
// automation lane or a script does send NaN now and then. Such a value keeps the
// parameter where it was; any other value outside 0..1 is brought into range. The
// check sits in the one hook every way of setting a value passes (host,
// automation, MIDI learn, state, preset files, undo, compare), and it only touches
// atomics, as a host may set values from its audio thread.
template <typename Base, typename ValueType>
class Checked : public Base
{
public:
    template <typename... Args>
    explicit Checked (Args&&... args) : Base (std::forward<Args> (args)...)
    {
        lastGood.store (normalised());
    }

protected:
    virtual bool isNumber (ValueType) const { return ! std::isnan (normalised()); }

    void valueChanged (ValueType newValue) override
    {
        const float v = normalised();

        if (! isNumber (newValue))
        {
            // Set again through the framework's own setter, which calls this hook
            // once more with the value put back.
            asParameter().setValue (lastGood.load());
            return;
        }

        if (! (v >= 0.0f && v <= 1.0f))
        {
            asParameter().setValue (juce::jlimit (0.0f, 1.0f, v));
            return;
        }

        lastGood.store (v);
        Base::valueChanged (newValue);
    }

private:
    // The framework keeps its setter and getter private to the parameter classes;
    // they are public on the base class.
    juce::AudioProcessorParameter& asParameter() { return *this; }
    float normalised() const { return static_cast<const juce::AudioProcessorParameter&> (*this).getValue(); }

    std::atomic<float> lastGood { 0.0f };
};

// The framework's choice rounds a NaN to an index before anything can see it. Its
// range here is the framework's own, except that NaN becomes index -1, which no
// choice has and the check above refuses.
class CheckedChoice final : public Checked<juce::AudioParameterChoice, int>
{
public:
    CheckedChoice (const char* id, const char* name, const juce::StringArray& names, int defaultIndex)
        : Checked (juce::ParameterID { id, 1 }, name, names, defaultIndex)
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    bool isNumber (int index) const override { return index >= 0 && index < choices.size(); }

    const juce::NormalisableRange<float> range = [this]
    {
        juce::NormalisableRange<float> r { 0.0f, (float) choices.size() - 1.0f, [] (float, float end, float v)
                                           { return juce::jlimit (0.0f, end, v * end); },
                                           [] (float, float end, float v)
                                           { return juce::jlimit (0.0f, 1.0f, v / end); },
                                           [] (float start, float end, float v)
                                           { return std::isnan (v) ? -1.0f : (float) juce::roundToInt (juce::jlimit (start, end, v)); } };
        r.interval = 1.0f;
        return r;
    }();
};

std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name, float start, float end, float skew, float defaultValue, const juce::AudioParameterFloatAttributes& attributes)
{
    return std::make_unique<Checked<juce::AudioParameterFloat, float>> (juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (start, end, 0.0f, skew, false), defaultValue, attributes);
}

}  // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    namespace voicing = kolt::voicing;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter (ID::thump, "Thump", 0.0f, 1.0f, 1.0f, voicing::defaultThump, percent()),
                floatParameter (ID::snap, "Snap", 0.0f, 1.0f, 1.0f, voicing::defaultSnap, percent()),
                floatParameter (ID::punch, "Punch", 0.0f, 1.0f, 1.0f, voicing::defaultPunch, percent()),
                floatParameter (ID::tune, "Tune", 40.0f, 80.0f, tuneSkew, voicing::defaultTuneHz, tuneAttr()),
                std::make_unique<CheckedChoice> (ID::type, "Type", juce::StringArray { "Acoustic", "Hip-Hop", "Electronic" }, 1),
                std::make_unique<CheckedChoice> (ID::layers, "Layers", juce::StringArray { "Auto", "Kick Only", "Snare Only" }, 0),
                std::make_unique<Checked<juce::AudioParameterBool, bool>> (juce::ParameterID { ID::layerSolo, 1 }, "Layer Solo", false),
                floatParameter (ID::mix, "Mix", 0.0f, 1.0f, 1.0f, voicing::defaultMix, percent()),
                floatParameter (ID::input, "Input", -24.0f, 24.0f, 1.0f, 0.0f, decibels()),
                floatParameter (ID::output, "Output", -24.0f, 24.0f, 1.0f, 0.0f, decibels()),
                std::make_unique<Checked<juce::AudioParameterBool, bool>> (juce::ParameterID { ID::bypass, 1 }, "Bypass", false));
    return layout;
}

juce::String percentText (float value)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + " %";
}

juce::String hzText (float value)
{
    return juce::String (juce::roundToInt (value)) + " HZ";
}

juce::String noteName (float frequency)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Below 1 Hz the logarithm runs away; such values only come from bad input.
    const double f = frequency < 1.0f ? 1.0 : (double) frequency;
    // MIDI numbering: 440 Hz is note 69 and each semitone adds 1. For 55 Hz, three octaves lower,
    // this gives 69 - 36 = 33.
    const int note = juce::roundToInt (12.0 * std::log2 (f / 440.0) + 69.0);

    // The remainder keeps the sign of the note in C++, so a negative one is lifted into 0 to 11
    // before it indexes the names.
    int index = note % 12;
    if (index < 0)
        index += 12;

    // Note 33 has index 9 and 33 / 12 - 1 = 1, which reads "A1".
    return juce::String (names[index]) + juce::String (note / 12 - 1);
}

juce::String oneDecimalDb (float value, const juce::String& suffix)
{
    float r = std::round (value * 10.0f) / 10.0f;

    // Values that round to zero from below must not read "-0.0".
    if (r == 0.0f)
        r = 0.0f;

    // The sign follows the rounded value, so 0.04 reads "0.0" without a plus, while 2.96 reads
    // "+3.0". A minus comes from the number itself.
    return (r > 0.0f ? "+" : "") + juce::String (r, 1) + suffix;
}

juce::String dbText (float value)
{
    return oneDecimalDb (value, " DB");
}

juce::String thumpMeaning (float value)
{
    // Below this point percentText rounds to "0 %", so the two labels agree. Each limit belongs to
    // the band above it: 0.25 is already FULL and 0.8 HUGE.
    if (value < 0.005f)
        return "OFF";
    if (value < 0.25f)
        return "LIGHT";
    if (value < 0.55f)
        return "FULL";
    if (value < 0.8f)
        return "HEAVY";
    return "HUGE";
}

juce::String snapMeaning (float value)
{
    if (value < 0.005f)
        return "OFF";

    // Maps 0 to 1 onto 40 to 120 ms, so 0.5 reads "80 MS". The clamp holds larger values at 120,
    // and the text jumps from OFF straight to "40 MS".
    return juce::String (juce::roundToInt (juce::jlimit (0.0f, 1.0f, value) * 80.0f + 40.0f)) + " MS";
}

}  // namespace KOLTParams
