/*
 * Holds the factory presets and turns one into parameter changes. A preset lists only the values
 * it sets, so apply walks the processor's parameters rather than the preset's pairs and sends the
 * unlisted ones to their defaults. The table's order fixes the program numbers, while the menu
 * order is worked out separately from the category part of the names.
 */
#include "core/Presets.h"

#include "core/Parameters.h"

#include <cmath>

namespace KOLTPresets
{

const std::vector<Preset>& all()
{
    // Inserting or moving a row renumbers the presets after it; a row added at the end does not.
    // An empty list means all defaults.
    static const std::vector<Preset> presets {
        { "Hit Harder", {} },
        { "Snare / Industrial Noise", { { "type", 2.0f }, { "snap", 0.7f }, { "thump", 0.2f } } },
        { "Kick / Knock Kick", { { "type", 1.0f }, { "thump", 0.55f }, { "punch", 0.4f } } },
        { "Kit / Live Kit Lift", { { "type", 0.0f }, { "thump", 0.2f }, { "snap", 0.25f }, { "punch", 0.3f } } },
        { "Kick / Trap Sub Under", { { "type", 1.0f }, { "thump", 0.7f }, { "tune", 49.0f } } },
        { "Snare / Snap Only", { { "thump", 0.0f }, { "snap", 0.5f } } },
        { "Kick / Sub Only", { { "thump", 0.6f }, { "snap", 0.0f }, { "punch", 0.0f } } },
        { "Kit / Punch Only", { { "thump", 0.0f }, { "snap", 0.0f }, { "punch", 0.6f } } },
        { "Kit / Boom Bap Weight", { { "type", 1.0f }, { "thump", 0.45f }, { "snap", 0.35f }, { "punch", 0.3f }, { "tune", 55.0f } } },
        { "Kick / House Kick Sub", { { "type", 2.0f }, { "thump", 0.45f }, { "snap", 0.15f }, { "tune", 55.0f } } },
        { "Kit / Rock Kit Punch", { { "type", 0.0f }, { "thump", 0.25f }, { "snap", 0.2f }, { "punch", 0.5f } } },
        { "Kit / Loop Polish", { { "type", 1.0f }, { "thump", 0.25f }, { "snap", 0.2f }, { "punch", 0.35f } } },
        { "Kick / Low 808 Under", { { "type", 1.0f }, { "thump", 0.6f }, { "tune", 43.65f } } },
        { "Snare / Bright Snare Wires", { { "type", 0.0f }, { "snap", 0.55f }, { "thump", 0.15f } } },
    };
    return presets;
}

bool isTrackSetting (const juce::String& parameterID)
{
    return parameterID == KOLTParams::ID::bypass || parameterID == KOLTParams::ID::layerSolo
           || parameterID == KOLTParams::ID::layers;
}

bool isFactoryProgram (int index)
{
    // The cast turns -1 into 4294967295, so one comparison covers both ends of the range.
    return (unsigned) index < (unsigned) all().size();
}

juce::String categoryOf (const Preset& preset)
{
    const juce::String name (preset.name);
    const int split = name.indexOf (" / ");
    return split >= 0 ? name.substring (0, split) : juce::String();
}

const std::vector<int>& menuOrder()
{
    static const std::vector<int> order = []
    {
        const auto& presets = all();
        std::vector<int> result;
        juce::StringArray categories;

        for (int i = 0; i < (int) presets.size(); ++i)
        {
            const auto category = categoryOf (presets[(size_t) i]);
            // Categories are matched by exact case here, as in the comparison below, so each
            // preset lands in the result once. The present table gives 0, then Snare 1, 5, 13,
            // then Kick 2, 4, 6, 9, 12, then Kit 3, 7, 8, 10, 11.
            if (category.isEmpty())
                result.push_back (i);
            else
                categories.addIfNotAlreadyThere (category, false);
        }

        for (const auto& category : categories)
            for (int i = 0; i < (int) presets.size(); ++i)
                if (categoryOf (presets[(size_t) i]) == category)
                    result.push_back (i);

        return result;
    }();
    return order;
}

void apply (const Preset& preset, juce::AudioProcessorValueTreeState& state)
{
    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto& id = ranged->getParameterID();
        if (isTrackSetting (id))
            continue;

        // Starting from the default stops values of the previous preset from carrying over. A pair
        // whose ID matches no parameter has no effect.
        float target = ranged->getDefaultValue();
        for (const auto& [pairID, plain] : preset.values)
            if (id == pairID)
                target = ranged->convertTo0to1 (plain);

        if (std::abs (ranged->getValue() - target) > 0.0000001f)
        {
            // With an UndoHistory listening, each gesture on the message thread can take its own
            // checkpoint. For a single undo step, hold a ScopedSuppress around the call, as
            // loadUserPresetState does for its own writes.
            ranged->beginChangeGesture();
            ranged->setValueNotifyingHost (target);
            ranged->endChangeGesture();
        }
    }
}

}  // namespace KOLTPresets
