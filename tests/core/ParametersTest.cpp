/*
 * Checks the plug-in's parameter layout and the texts built around it, first through real
 * parameter objects and then through the free text functions. The fixture's tests go through a
 * ParameterHost, as a host would, so each conversion passes through the normalised 0 to 1 value.
 * The tests after them call the KOLTParams functions directly and need neither a processor nor
 * JUCE start-up. Expected results sit in tables, with the looping tests naming the failing entry
 * in their output.
 */
#include "core/Parameters.h"
#include "ParameterHost.h"

#include <gtest/gtest.h>

namespace
{

struct ParametersTest : ::testing::Test
{
    // Must stay ahead of the processor: members are built in order and destroyed in reverse, and
    // the processor's value tree state runs a timer that relies on JUCE's message manager.
    juce::ScopedJuceInitialiser_GUI juceInit;
    ParameterHost processor;

    // Takes a plain value because the tables are written in plain units; getText itself expects
    // the normalised one. The 64 is the maximum text length.
    juce::String hostText (const char* id, float plain)
    {
        auto& p = processor.param (id);
        return p.getText (p.convertTo0to1 (plain), 64);
    }

    // The reverse trip: getValueForText answers with a normalised value, so it is mapped back
    // through the range before comparing.
    float plainFromHostText (const char* id, const juce::String& text)
    {
        auto& p = processor.param (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};

TEST_F (ParametersTest, LayoutHasElevenParametersInOrderWithNamesDefaultsAndLabels)
{
    struct Expected
    {
        const char* id;
        const char* name;
        float defaultPlain;
        const char* label;
    };
    // Percent parameters hold fractions, so 35 % is 0.35, while a choice parameter's plain value
    // is its index. The row order is the expected layout order and is also compared with allIDs.
    const Expected expected[] = {
        { "thump", "Thump", 0.35f, "%" },
        { "snap", "Snap", 0.30f, "%" },
        { "punch", "Punch", 0.25f, "%" },
        { "tune", "Tune", 50.0f, "Hz" },
        { "type", "Type", 1.0f, "" },
        { "layers", "Layers", 0.0f, "" },
        { "layerSolo", "Layer Solo", 0.0f, "" },
        { "mix", "Mix", 1.0f, "%" },
        { "input", "Input", 0.0f, "dB" },
        { "output", "Output", 0.0f, "dB" },
        { "bypass", "Bypass", 0.0f, "" },
    };

    const auto& params = processor.getParameters();
    // Stops the test here on a wrong count, since the loop indexes the parameters, the table and
    // allIDs together.
    ASSERT_EQ (params.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected[i].id);
        EXPECT_EQ (juce::String (KOLTParams::allIDs[(size_t) i]), expected[i].id);
        EXPECT_EQ (p->getName (64), expected[i].name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getLabel(), expected[i].label);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), expected[i].defaultPlain);
        // The default is checked twice: as declared by the parameter, and as the live value of a
        // processor nobody has touched.
        EXPECT_FLOAT_EQ (processor.plain (expected[i].id), expected[i].defaultPlain);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
    }

    // The loop only proves that each is a RangedAudioParameter, so the concrete kinds are checked
    // by position.
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (params[4]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (params[5]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[6]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[10]), nullptr);
}

TEST_F (ParametersTest, TuneSkewPutsTheGeometricMiddleAtHalfTravel)
{
    auto& tune = processor.param ("tune");
    EXPECT_FLOAT_EQ (tune.convertFrom0to1 (0.0f), 40.0f);
    EXPECT_FLOAT_EQ (tune.convertFrom0to1 (1.0f), 80.0f);
    // Half travel gives 0.5^(1/0.78651816), about 0.4143, and 40 + 40 * 0.4143 is about 56.57,
    // close to sqrt(40 * 80). The tolerance would let a slightly different skew through, so the
    // next line pins it exactly.
    EXPECT_NEAR (tune.convertFrom0to1 (0.5f), 56.5685f, 0.01f);
    EXPECT_EQ (tune.getNormalisableRange().skew, 0.78651816f);
}

TEST_F (ParametersTest, HostValueTexts)
{
    struct Case
    {
        const char* id;
        float plain;
        const char* text;
    };
    const Case cases[] = {
        { "thump", 0.35f, "35 %" },
        { "snap", 0.125f, "12 %" },  // halves round to even
        { "punch", 0.375f, "38 %" },
        { "mix", 1.0f, "100 %" },
        { "input", 3.46f, "+3.5 dB" },
        { "input", 0.0f, "0.0 dB" },
        { "input", -0.04f, "0.0 dB" },  // never a negative zero
        { "output", -12.0f, "-12.0 dB" },
        { "output", 24.0f, "+24.0 dB" },
        { "tune", 55.0f, "55 Hz (A1)" },
        { "tune", 50.0f, "50 Hz (G1)" },
        { "tune", 40.0f, "40 Hz (D#1)" },
        { "type", 0.0f, "Acoustic" },
        { "type", 2.0f, "Electronic" },
        { "layers", 1.0f, "Kick Only" },
        { "layers", 2.0f, "Snare Only" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hostText (c.id, c.plain), c.text) << c.id << " at " << c.plain;

    // The bool parameters keep the framework's on/off texts.
    juce::AudioParameterBool plainBool ({ "x", 1 }, "x", false);
    // AudioParameterBool keeps its getText override private, so the call goes through the base
    // class. Comparing with a stock parameter avoids hard-coding the framework's wording.
    auto& reference = static_cast<juce::RangedAudioParameter&> (plainBool);
    for (const char* id : { "layerSolo", "bypass" })
        for (float v : { 0.0f, 1.0f })
            EXPECT_EQ (processor.param (id).getText (v, 64), reference.getText (v, 64)) << id;
}

TEST_F (ParametersTest, HostTextToValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        float plain;
    };
    const Case cases[] = {
        { "tune", "62 Hz", 62.0f },
        { "tune", "62", 62.0f },
        { "tune", "10 Hz", 40.0f },  // clamped into the range
        { "thump", "50", 0.5f },
        { "thump", "35 %", 0.35f },
        { "thump", "250 %", 1.0f },
        { "mix", "loud", 0.0f },  // no number reads as 0
        { "input", "+3.5 dB", 3.5f },
        { "output", "-6", -6.0f },
        { "output", "-90 dB", -24.0f },
    };

    // The tolerance absorbs float error from going to normalised and back, notably through TUNE's
    // skew.
    for (const auto& c : cases)
        EXPECT_NEAR (plainFromHostText (c.id, c.text), c.plain, 1.0e-5f) << c.id << " from " << c.text;
}

TEST (ParameterTexts, NoteNames)
{
    struct Case
    {
        float hz;
        const char* name;
    };
    // The names fit note = round(69 + 12 * log2(hz / 440)) with octave note / 12 - 1. For 50 Hz
    // that is 31.35, so note 31, G1. By the formula 0.5 Hz would be C-5; the expected C-4 shows
    // that anything below 1 Hz, zero and negatives included, is treated as 1 Hz.
    const Case cases[] = {
        { 40.0f, "D#1" },
        { 43.65f, "F1" },
        { 49.0f, "G1" },
        { 50.0f, "G1" },
        { 55.0f, "A1" },
        { 60.0f, "B1" },
        { 80.0f, "D#2" },
        { 440.0f, "A4" },
        { 261.63f, "C4" },
        { 1.0f, "C-4" },
        { 0.5f, "C-4" },
        { 0.0f, "C-4" },
        { -5.0f, "C-4" },
        { 2.0f, "C-3" },
        { 8.0f, "C-1" },
        { 9.0f, "D-1" },
        { 3.0f, "G-2" },  // negative note -17: name wraps into the table, octave truncates toward zero
    };

    for (const auto& c : cases)
        EXPECT_EQ (KOLTParams::noteName (c.hz), c.name) << c.hz;
}

TEST (ParameterTexts, UpperCaseDisplayTexts)
{
    EXPECT_EQ (KOLTParams::percentText (0.35f), "35 %");
    EXPECT_EQ (KOLTParams::percentText (0.125f), "12 %");
    // Both ties land on 50 because halves go to the even neighbour; rounding halves up would turn
    // 50.5 into 51.
    EXPECT_EQ (KOLTParams::hzText (49.5f), "50 HZ");
    EXPECT_EQ (KOLTParams::hzText (50.5f), "50 HZ");
    EXPECT_EQ (KOLTParams::dbText (3.46f), "+3.5 DB");
    EXPECT_EQ (KOLTParams::dbText (-0.04f), "0.0 DB");
    EXPECT_EQ (KOLTParams::dbText (-12.0f), "-12.0 DB");
    // 3.25 is exact in binary, so this is a true tie, and half-to-even would give 3.2.
    EXPECT_EQ (KOLTParams::oneDecimalDb (3.25f, ""), "+3.3");  // halves away from zero
    EXPECT_EQ (KOLTParams::oneDecimalDb (-3.25f, ""), "-3.3");
    EXPECT_EQ (KOLTParams::oneDecimalDb (-0.0f, " dB"), "0.0 dB");
}

TEST (ParameterTexts, MeaningBoundaries)
{
    struct Case
    {
        float value;
        const char* thump;
        const char* snap;
    };
    // Each thump word starts exactly at its threshold, hence the pairs just below and at 0.25,
    // 0.55 and 0.8. Snap times fit 40 + 80 * value, rounded: 0.3 gives 64 and 0.2499 gives 59.99,
    // shown as 60. Values above 1 read as 1, and those below 0.005 read OFF.
    const Case cases[] = {
        { -1.0f, "OFF", "OFF" },
        { 0.0f, "OFF", "OFF" },
        { 0.004f, "OFF", "OFF" },
        { 0.005f, "LIGHT", "40 MS" },
        { 0.2499f, "LIGHT", "60 MS" },
        { 0.25f, "FULL", "60 MS" },
        { 0.3f, "FULL", "64 MS" },
        { 0.5499f, "FULL", "84 MS" },
        { 0.55f, "HEAVY", "84 MS" },
        { 0.7999f, "HEAVY", "104 MS" },
        { 0.8f, "HUGE", "104 MS" },
        { 1.0f, "HUGE", "120 MS" },
        { 3.0f, "HUGE", "120 MS" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (KOLTParams::thumpMeaning (c.value), c.thump) << c.value;
        EXPECT_EQ (KOLTParams::snapMeaning (c.value), c.snap) << c.value;
    }
}

}  // namespace
