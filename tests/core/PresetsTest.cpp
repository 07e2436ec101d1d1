/*
 * Checks the factory preset table and what applying one of its presets does to live parameters.
 * The first two tests read the table alone: category text and menu order. The others build a
 * ParameterHost, move parameters to known values, call KOLTPresets::apply on its state, and then
 * read plain values back or look at what a HostRecorder was told. Names, values and table
 * positions are written out here by hand, so an edit to the table must be matched in this code.
 */
#include "core/Presets.h"
#include "core/Parameters.h"
#include "HostRecorder.h"
#include "ParameterHost.h"

#include <gtest/gtest.h>

namespace
{

TEST (Presets, CategoryIsTheTextBeforeTheFirstSeparator)
{
    struct Case
    {
        const char* name;
        const char* category;
    };
    // The separator is a slash with a space on both sides, so "Kick/Knock" has no category. With
    // two separators the first one cuts, giving "Drums", and a name that starts with the separator
    // has an empty category.
    const Case cases[] = {
        { "Kick / Knock Kick", "Kick" },
        { "Hit Harder", "" },
        { "Drums / Kick / Tight", "Drums" },
        { "Kick/Knock", "" },
        { " / Untitled", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KOLTPresets::categoryOf ({ c.name, {} }), c.category) << c.name;
}

TEST (Presets, MenuOrderGroupsByCategoryInOrderOfFirstAppearance)
{
    // Values are table indices. Index 0 has no category and comes first, then Snare (1, 5, 13)
    // because index 1 is the first Snare, then Kick from index 2 and Kit from index 3. Inside a
    // group the table order stays.
    const std::vector<int> expected { 0, 1, 5, 13, 2, 4, 6, 9, 12, 3, 7, 8, 10, 11 };
    EXPECT_EQ (KOLTPresets::menuOrder(), expected);
    ASSERT_EQ (KOLTPresets::all().size(), 14u);
    EXPECT_STREQ (KOLTPresets::all()[0].name, "Hit Harder");
    EXPECT_STREQ (KOLTPresets::all()[13].name, "Snare / Bright Snare Wires");
}

struct PresetApplyTest : ::testing::Test
{
    // Must stay above the processor: members are built in this order and destroyed in reverse, so
    // JUCE is up for the processor's whole life.
    juce::ScopedJuceInitialiser_GUI juceInit;
    ParameterHost processor;

    void setPlain (const char* id, float plain)
    {
        // Hosts speak in values from 0 to 1, so the plain value is converted through the
        // parameter's own range first.
        auto& p = processor.param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    const KOLTPresets::Preset& preset (const char* name)
    {
        // Compares as juce::String, since == on two char pointers would compare addresses. An
        // unknown name throws, which fails the test that asked for it.
        for (const auto& p : KOLTPresets::all())
            if (juce::String (p.name) == name)
                return p;
        throw std::runtime_error ("no such preset");
    }
};

TEST_F (PresetApplyTest, EveryFactoryPresetByNameAndValue)
{
    // What each program sounds like, written out independently of the table: a slip
    // in a name or a value changes what a saved session recalls.
    struct Expected
    {
        const char* name;
        float thump, snap, punch, tune, type;
    };
    // Rows follow the table's order, because row i is compared with preset i. Moving a preset
    // changes its program number, so it must fail here too.
    const Expected expected[] = {
        { "Hit Harder", 0.35f, 0.30f, 0.25f, 50.0f, 1.0f },
        { "Snare / Industrial Noise", 0.20f, 0.70f, 0.25f, 50.0f, 2.0f },
        { "Kick / Knock Kick", 0.55f, 0.30f, 0.40f, 50.0f, 1.0f },
        { "Kit / Live Kit Lift", 0.20f, 0.25f, 0.30f, 50.0f, 0.0f },
        { "Kick / Trap Sub Under", 0.70f, 0.30f, 0.25f, 49.0f, 1.0f },
        { "Snare / Snap Only", 0.00f, 0.50f, 0.25f, 50.0f, 1.0f },
        { "Kick / Sub Only", 0.60f, 0.00f, 0.00f, 50.0f, 1.0f },
        { "Kit / Punch Only", 0.00f, 0.00f, 0.60f, 50.0f, 1.0f },
        { "Kit / Boom Bap Weight", 0.45f, 0.35f, 0.30f, 55.0f, 1.0f },
        { "Kick / House Kick Sub", 0.45f, 0.15f, 0.25f, 55.0f, 2.0f },
        { "Kit / Rock Kit Punch", 0.25f, 0.20f, 0.50f, 50.0f, 0.0f },
        { "Kit / Loop Polish", 0.25f, 0.20f, 0.35f, 50.0f, 1.0f },
        { "Kick / Low 808 Under", 0.60f, 0.30f, 0.25f, 43.65f, 1.0f },
        { "Snare / Bright Snare Wires", 0.15f, 0.55f, 0.25f, 50.0f, 0.0f },
    };

    const auto& presets = KOLTPresets::all();
    // Stops the test on a size mismatch, as the loop indexes expected with the table's positions.
    ASSERT_EQ (presets.size(), std::size (expected));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);
        EXPECT_STREQ (presets[i].name, e.name);

        // From settings far from every preset, so each value is really written.
        for (const char* id : { "thump", "snap", "punch", "mix" })
            setPlain (id, 0.9f);
        setPlain ("tune", 75.0f);
        setPlain ("type", 2.0f);
        // Input and output have no column in the table above; they start away from 0 dB to show
        // that apply brings them back.
        setPlain ("input", 9.0f);
        setPlain ("output", -9.0f);

        KOLTPresets::apply (presets[i], processor.state);

        // Values pass through the 0 to 1 form and back, so they are compared with a small
        // tolerance, wider for tune because its numbers are larger.
        EXPECT_NEAR (processor.plain ("thump"), e.thump, 1.0e-5f);
        EXPECT_NEAR (processor.plain ("snap"), e.snap, 1.0e-5f);
        EXPECT_NEAR (processor.plain ("punch"), e.punch, 1.0e-5f);
        EXPECT_NEAR (processor.plain ("tune"), e.tune, 1.0e-4f);
        EXPECT_EQ (processor.plain ("type"), e.type);
        EXPECT_EQ (processor.plain ("mix"), 1.0f);
        EXPECT_EQ (processor.plain ("input"), 0.0f);
        EXPECT_EQ (processor.plain ("output"), 0.0f);
    }
}

TEST_F (PresetApplyTest, UnnamedParametersReturnToDefaultsAndTrackParametersStay)
{
    setPlain ("mix", 0.5f);
    setPlain ("output", -6.0f);
    setPlain ("tune", 70.0f);
    setPlain ("type", 2.0f);
    // These three belong to the track and not to the sound, so they are moved off their defaults
    // here and must still hold these values after apply.
    setPlain ("layers", 2.0f);
    setPlain ("layerSolo", 1.0f);
    setPlain ("bypass", 1.0f);

    KOLTPresets::apply (preset ("Kick / Sub Only"), processor.state);

    EXPECT_FLOAT_EQ (processor.plain ("thump"), 0.6f);
    EXPECT_FLOAT_EQ (processor.plain ("snap"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("punch"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("mix"), 1.0f);
    EXPECT_FLOAT_EQ (processor.plain ("output"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("tune"), 50.0f);
    EXPECT_FLOAT_EQ (processor.plain ("type"), 1.0f);
    EXPECT_FLOAT_EQ (processor.plain ("layers"), 2.0f);
    EXPECT_FLOAT_EQ (processor.plain ("layerSolo"), 1.0f);
    EXPECT_FLOAT_EQ (processor.plain ("bypass"), 1.0f);
}

TEST_F (PresetApplyTest, ValuesPassThroughTheParameterRanges)
{
    KOLTPresets::apply (preset ("Kick / Low 808 Under"), processor.state);
    // A range that snapped to whole hertz would return 44 here. 43.65 Hz must survive closely
    // enough to be named F1.
    EXPECT_NEAR (processor.plain ("tune"), 43.65f, 1.0e-4f);
    EXPECT_EQ (KOLTParams::noteName (processor.plain ("tune")), "F1");

    KOLTPresets::apply (preset ("Snare / Industrial Noise"), processor.state);
    // Type 2 is the top of its range, so its normalised value is exactly 1.
    EXPECT_FLOAT_EQ (processor.param ("type").getValue(), 1.0f);
    EXPECT_FLOAT_EQ (processor.plain ("tune"), 50.0f);
}

TEST_F (PresetApplyTest, GesturesOnlyForParametersThatChange)
{
    HostRecorder host (processor);

    // "Hit Harder" equals the parameter defaults, so applying it to a fresh processor must tell
    // the host nothing.
    KOLTPresets::apply (preset ("Hit Harder"), processor.state);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_TRUE (host.changed.empty());

    KOLTPresets::apply (preset ("Kick / Sub Only"), processor.state);
    // Only thump (0.35 to 0.6), snap (0.3 to 0) and punch (0.25 to 0) differ between the two
    // presets; tune and type stay at 50 and 1, so their indices are absent.
    EXPECT_EQ (host.gestures, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (host.changed, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (host.gestureEnds, 3);

    host.clear();
    KOLTPresets::apply (preset ("Kick / Sub Only"), processor.state);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_TRUE (host.changed.empty());
}

TEST_F (PresetApplyTest, NeverTouchesTrackParametersEvenWhenNamedAndLaterPairsWin)
{
    // Names three track parameters, which must be ignored, and thump twice, where the later 0.9
    // must win.
    const KOLTPresets::Preset odd { "Test / Odd", { { "layers", 2.0f }, { "bypass", 1.0f }, { "layerSolo", 1.0f }, { "thump", 0.1f }, { "thump", 0.9f } } };
    HostRecorder host (processor);
    KOLTPresets::apply (odd, processor.state);

    EXPECT_FLOAT_EQ (processor.plain ("layers"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("bypass"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("layerSolo"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("thump"), 0.9f);
    // One gesture for the repeated name: writing 0.1 and then 0.9 separately would give { 0, 0 }.
    EXPECT_EQ (host.gestures, (std::vector<int> { 0 }));
}

}  // namespace
