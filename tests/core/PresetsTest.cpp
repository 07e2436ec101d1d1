#include "core/Presets.h"
#include "core/Parameters.h"
#include "HostRecorder.h"
#include "ParameterHost.h"

#include <gtest/gtest.h>

namespace
{

TEST (Presets, CategoryIsTheTextBeforeTheFirstSeparator)
{
    struct Case { const char* name; const char* category; };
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
    const std::vector<int> expected { 0, 1, 5, 13, 2, 4, 6, 9, 12, 3, 7, 8, 10, 11 };
    EXPECT_EQ (KOLTPresets::menuOrder(), expected);
    ASSERT_EQ (KOLTPresets::all().size(), 14u);
    EXPECT_STREQ (KOLTPresets::all()[0].name, "Hit Harder");
    EXPECT_STREQ (KOLTPresets::all()[13].name, "Snare / Bright Snare Wires");
}

struct PresetApplyTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    ParameterHost processor;

    void setPlain (const char* id, float plain)
    {
        auto& p = processor.param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    const KOLTPresets::Preset& preset (const char* name)
    {
        for (const auto& p : KOLTPresets::all())
            if (juce::String (p.name) == name)
                return p;
        throw std::runtime_error ("no such preset");
    }
};

TEST_F (PresetApplyTest, UnnamedParametersReturnToDefaultsAndTrackParametersStay)
{
    setPlain ("mix", 0.5f);
    setPlain ("output", -6.0f);
    setPlain ("tune", 70.0f);
    setPlain ("type", 2.0f);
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
    EXPECT_NEAR (processor.plain ("tune"), 43.65f, 1.0e-4f);
    EXPECT_EQ (KOLTParams::noteName (processor.plain ("tune")), "F1");

    KOLTPresets::apply (preset ("Snare / Industrial Noise"), processor.state);
    EXPECT_FLOAT_EQ (processor.param ("type").getValue(), 1.0f);
    EXPECT_FLOAT_EQ (processor.plain ("tune"), 50.0f);
}

TEST_F (PresetApplyTest, GesturesOnlyForParametersThatChange)
{
    HostRecorder host (processor);

    KOLTPresets::apply (preset ("Hit Harder"), processor.state);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_TRUE (host.changed.empty());

    KOLTPresets::apply (preset ("Kick / Sub Only"), processor.state);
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
    const KOLTPresets::Preset odd { "Test / Odd", { { "layers", 2.0f }, { "bypass", 1.0f }, { "layerSolo", 1.0f },
                                                    { "thump", 0.1f }, { "thump", 0.9f } } };
    HostRecorder host (processor);
    KOLTPresets::apply (odd, processor.state);

    EXPECT_FLOAT_EQ (processor.plain ("layers"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("bypass"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("layerSolo"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("thump"), 0.9f);
    EXPECT_EQ (host.gestures, (std::vector<int> { 0 }));
}

} // namespace
