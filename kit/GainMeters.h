#pragma once

// The three layer-level strips THUMP, SNAP (-40..0 dB) and PUNCH (a lift of
// 0..+6 dB): one row of 16 LEDs each and a readout. A strip draws two images
// made once per size and pixel scale, so a repaint is two copies and a text.

#include "kit/Fonts.h"
#include "kit/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class GainMeters
{
public:
    class Strip : public juce::Component,
                  public juce::SettableTooltipClient
    {
    public:
        Strip (const glimra::Fonts& fonts, int index, const char* name);
        ~Strip() override;

        // The title, the readout, and the box around the LED row.
        glimra::Layout layout() const;
        juce::String readout() const;
        // Repaints the LEDs and the readout that differ from these.
        void repaintSince (int oldLit, const juce::String& oldReadout);
        // Draws the dark and the lit picture for the current size at `scale`.
        void build (float scale);

        void paint (juce::Graphics&) override;

        float floorDb() const;
        float ceilingDb() const;
        int lit() const;
        // Left LED's centre x: the row of 16 is centred in the strip.
        float firstLedX() const { return ((float) getWidth() - 99.0f) * 0.5f; }

        float shownDb = 0.0f;

    private:
        const glimra::Fonts* fonts;

    public:
        int index;
        juce::String name;
        juce::Image unlitImage, litImage;
        float cachedScale = -1.0f;
        // The size the images were drawn for: a resize at the same scale
        // must not keep showing the old picture.
        juce::Point<int> cachedSize;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Strip)
    };

    explicit GainMeters (const glimra::Fonts& fonts);

    // Layer `index` (0 THUMP, 1 SNAP, 2 PUNCH) at levelDb, elapsedSeconds after
    // the last push: rises at once, falls at 30 dB per second to its floor.
    void push (int index, float levelDb, double elapsedSeconds);

    static constexpr float fallDbPerSecond = 30.0f;

    std::array<Strip, 3> strips;
};
