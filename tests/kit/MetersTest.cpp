// The LED meters and the gain strips: what they light, how they fall, what
// they read, what they repaint and what they paint.

#include "kit/GainMeters.h"
#include "kit/LedMeter.h"
#include "kit/Palette.h"
#include "tests/kit/GuiFixture.h"
#include "tests/kit/RepaintRecorder.h"

#include <cmath>

namespace
{
using juce::Colour;

// Feeds levels to the meters with an explicit elapsed time, then checks the stored level, the lit
// LEDs, the readout, the repainted areas and the painted pixels. Time is an argument of push, so
// no test has to wait: zero seconds sets a level without any fall, and larger values let it drop.
// The LED meter takes linear peaks for two channels, while a gain strip takes one value in dB and
// an index. Some tests write the shown level directly, to check readouts or painting apart from
// push.
class KitMeters : public testkit::GuiFixture
{
protected:
    const glimra::Palette& p = glimra::palette();

    // Turns dB into the linear peak that the LED meter expects: 0 gives 1, -20 gives 0.1 and -6
    // about 0.501.
    static float peakOf (float db) { return std::pow (10.0f, db / 20.0f); }
};

TEST_F (KitMeters, LitCountRoundsHalvesToEven)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fractions are written in sixteenths because a row has 16 LEDs. Halves such as 2.5 / 16
    // are exact in binary, so they are true ties: 1.5 and 2.5 both give 2, while 8.5 gives 8 and
    // 9.5 gives 10. Values outside 0 to 1 are limited to the ends, and NaN lights nothing.
    const struct
    {
        float fraction;
        int lit;
    } cases[] = {
        { -0.01f, 0 },
        { 0.0f, 0 },
        { 0.5f / 16.0f, 0 },
        { 1.5f / 16.0f, 2 },
        { 2.5f / 16.0f, 2 },
        { 8.5f / 16.0f, 8 },
        { 9.5f / 16.0f, 10 },
        { 0.6f / 16.0f, 1 },
        { 1.0f, 16 },
        { 1.5f, 16 },
        { nan, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (glimra::LedMeter::litCount (c.fraction), c.lit) << c.fraction * 16.0f;
}

TEST_F (KitMeters, LedRowsLightFromTheirLevelWithTheAccentOnTop)
{
    // The row covers 48 dB with 16 LEDs, 3 dB each: -24 is 24 above the bottom and lights 8, and
    // -3 lights 15. Levels above 0 light no more than 16. The value -100 stands for silence and is
    // fed as a peak of 0.
    const struct
    {
        float db;
        int lit;
    } cases[] = {
        { -100.0f, 0 },
        { -48.0f, 0 },
        { -24.0f, 8 },
        { -22.5f, 8 },
        { -19.5f, 10 },
        { -3.0f, 15 },
        { 0.0f, 16 },
        { 3.0f, 16 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        glimra::LedMeter meter (fonts, "IN");
        meter.setSize (120, 56);
        // Only the left channel: the rows are independent.
        meter.push (c.db <= -100.0f ? 0.0f : peakOf (c.db), 0.0f, 0.0);
        EXPECT_EQ (meter.litLeft(), c.lit);
        EXPECT_EQ (meter.litRight(), 0);

        // Painting at two scales checks that the LED centres, given in component units, still hit
        // the LEDs when multiplied by the scale.
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = render (meter, scale);
            for (int i = 0; i < 16; ++i)
            {
                const auto at = (glimra::LedMeter::ledCentre (i, meter.leftRowY()) * scale).roundToInt();
                // An unlit LED is the text colour at 0.22 laid over black, so it stays visible.
                // Among the lit ones only the last, index 15, takes the accent.
                const auto unlit = p.black.overlaidWith (p.text.withAlpha (0.22f));
                const auto expected = i < c.lit ? (i == 15 ? p.accent : p.text) : unlit;
                EXPECT_TRUE (near (image.getPixelAt (at.x, at.y), expected, 10))
                    << "LED " << i << " at scale " << scale << ": " << image.getPixelAt (at.x, at.y).toDisplayString (true);
                const auto right = (glimra::LedMeter::ledCentre (i, meter.rightRowY()) * scale).roundToInt();
                EXPECT_TRUE (near (image.getPixelAt (right.x, right.y), unlit, 10));
            }
        }
    }
}

TEST_F (KitMeters, MetersFallAtTheirRateWhateverTheTickLength)
{
    // Each round covers one second in total, cut into 1 to 250 steps. The end level must be the
    // same, so the fall has to follow the elapsed time and not the number of calls.
    for (int ticks : { 1, 4, 30, 250 })
    {
        SCOPED_TRACE (ticks);
        glimra::LedMeter meter (fonts, "OUT");
        meter.setSize (120, 56);
        meter.push (1.0f, 1.0f, 0.0);
        GainMeters gains (fonts);
        // The strips start at their floor so that the pushes below, made with no elapsed time, are
        // rises and are taken at once.
        for (auto& s : gains.strips)
        {
            s.setSize (120, 56);
            s.shownDb = s.floorDb();
        }
        gains.push (0, 0.0f, 0.0);
        gains.push (2, 6.0f, 0.0);

        for (int i = 0; i < ticks; ++i)
        {
            meter.push (0.0f, 0.0f, 1.0 / ticks);
            gains.push (0, -100.0f, 1.0 / ticks);
            gains.push (2, 0.0f, 1.0 / ticks);
        }
        // The LED meter falls 26 dB per second from 0, and its readout falls with it.
        EXPECT_NEAR (meter.levelL, -26.0f, 1e-3f);
        EXPECT_NEAR (meter.levelR, -26.0f, 1e-3f);
        EXPECT_NEAR (meter.readoutDb, -26.0f, 1e-3f);
        // Strips fall 30 dB per second. Strip 0 goes from 0 to -30, still above its floor of -40;
        // strip 2 would go from 6 to -24 but stops at 0.
        EXPECT_NEAR (gains.strips[0].shownDb, -30.0f, 1e-3f);
        EXPECT_FLOAT_EQ (gains.strips[2].shownDb, 0.0f) << "falls to its floor, not below";

        // A higher level is taken at once.
        meter.push (peakOf (-6.0f), 0.0f, 0.5);
        // The channels move separately within one push: the left rises to -6 whatever the elapsed
        // time, while the right falls for half a second, from -26 by 13 to -39.
        EXPECT_NEAR (meter.levelL, -6.0f, 1e-4f);
        EXPECT_NEAR (meter.levelR, -39.0f, 1e-3f);
    }
}

TEST_F (KitMeters, ReadoutsSayInfinityZeroOrTheLevel)
{
    glimra::LedMeter meter (fonts, "IN");
    // The number gives way to -INF at -48.5, half a dB below the level where the LEDs begin.
    const struct
    {
        float db;
        const char* text;
    } led[] = { { -100.0f, "-INF DB" }, { -48.5f, "-INF DB" }, { -48.4f, "-48.4 DB" }, { -12.5f, "-12.5 DB" }, { 0.0f, "0.0 DB" }, { 3.0f, "3.0 DB" } };
    for (const auto& c : led)
    {
        meter.readoutDb = c.db;
        EXPECT_EQ (meter.readout(), c.text) << c.db;
    }

    // A silent input: both rows fall until the readout gives up at -48.5.
    meter.push (1.0f, 0.0f, 0.0);
    // At 26 dB per second, 48 / 26 seconds takes the left level from 0 to -48. The right peak of
    // -1 must count as silence; taken by its size it would be 0 dB and hold the readout there.
    // Another 0.5 dB then reaches the limit.
    meter.push (0.0f, -1.0f, 48.0 / 26.0);
    EXPECT_EQ (meter.readout(), "-48.0 DB");
    meter.push (0.0f, 0.0f, 0.5 / 26.0);
    EXPECT_EQ (meter.readout(), "-INF DB");

    GainMeters gains (fonts);
    // Strips 0 and 1 run from -40 to 0 and strip 2 from 0 to 6. So -12.5 lights 27.5 / 40 x 16 =
    // 11, and 2.5 on strip 2 lights 6.67, rounded to 7. Input beyond the range is limited, and NaN
    // falls back to the floor. A plus sign appears only when the rounded number is above zero:
    // 0.04 reads 0.0.
    const struct
    {
        int index;
        float fed;
        float shown;
        const char* text;
        int lit;
    } strips[] = {
        { 0, -60.0f, -40.0f, "-INF DB", 0 },
        { 0, 5.0f, 0.0f, "0.0 DB", 16 },
        { 0, -12.5f, -12.5f, "-12.5 DB", 11 },
        { 1, -39.9f, -39.9f, "-39.9 DB", 0 },
        { 1, -20.0f, -20.0f, "-20.0 DB", 8 },
        { 2, 0.04f, 0.04f, "0.0 DB", 0 },
        { 2, 2.5f, 2.5f, "+2.5 DB", 7 },
        { 2, 9.0f, 6.0f, "+6.0 DB", 16 },
        { 2, -3.0f, 0.0f, "0.0 DB", 0 },
        { 0, std::numeric_limits<float>::quiet_NaN(), -40.0f, "-INF DB", 0 },
    };
    for (const auto& c : strips)
    {
        SCOPED_TRACE (juce::String (c.index) + " fed " + juce::String (c.fed));
        auto& s = gains.strips[(size_t) c.index];
        // Back to the floor for each row, because with no elapsed time a lower value than the last
        // row's would not be shown.
        s.shownDb = s.floorDb();
        gains.push (c.index, c.fed, 0.0);
        EXPECT_FLOAT_EQ (s.shownDb, c.shown);
        EXPECT_EQ (s.readout(), c.text);
        EXPECT_EQ (s.lit(), c.lit);
    }

    // Indices the editor never passes change nothing.
    gains.push (3, 0.0f, 0.0);
    gains.push (-1, 0.0f, 0.0);
    EXPECT_EQ (gains.strips[0].name, "THUMP");
    EXPECT_EQ (gains.strips[1].name, "SNAP");
    EXPECT_EQ (gains.strips[2].name, "PUNCH");
}

TEST_F (KitMeters, PushRepaintsOnlyTheChangedLedsAndReadout)
{
    glimra::LedMeter meter (fonts, "IN");
    meter.setSize (120, 56);
    auto& seen = testkit::RepaintRecorder::attach (meter);
    // Only repaints caused by the pushes below should count, so anything recorded so far is
    // dropped.
    seen.areas.clear();

    // 0 -> 8 LEDs on the left row, and a new readout.
    meter.push (peakOf (-24.0f), 0.0f, 0.0);
    ASSERT_EQ (seen.areas.size(), 2u);
    // Eight LEDs, 5 wide and 6.6 apart from x 11.5, end at 62.7. With half a pixel added at each
    // side and rounded outward to whole pixels, that is 11 to 64, a width of 53.
    EXPECT_EQ (seen.areas[0], juce::Rectangle<int> (11, 20, 53, 6));
    EXPECT_EQ (seen.areas[1], juce::Rectangle<int> (0, 41, 120, 13));

    // The right row alone, 0 -> 2, the readout unchanged.
    seen.areas.clear();
    // -42 is 6 dB above the bottom, so two LEDs light. The readout follows the louder channel,
    // still the left at -24, and so needs no repaint.
    meter.push (peakOf (-24.0f), peakOf (-42.0f), 0.0);
    ASSERT_EQ (seen.areas.size(), 1u);
    EXPECT_EQ (seen.areas[0], juce::Rectangle<int> (11, 29, 13, 6));

    // Nothing changed: nothing repainted.
    seen.areas.clear();
    meter.push (peakOf (-24.0f), peakOf (-42.0f), 0.0);
    EXPECT_TRUE (seen.areas.empty());

    GainMeters gains (fonts);
    auto& punch = gains.strips[2];
    punch.setSize (120, 56);
    auto& strip = testkit::RepaintRecorder::attach (punch);
    strip.areas.clear();
    gains.push (2, 2.5f, 0.0);
    ASSERT_EQ (strip.areas.size(), 2u);
    EXPECT_EQ (strip.areas[0], juce::Rectangle<int> (7, 25, 47, 6));
    EXPECT_EQ (strip.areas[1], juce::Rectangle<int> (0, 41, 120, 13));
    strip.areas.clear();
    gains.push (2, 2.5f, 0.0);
    EXPECT_TRUE (strip.areas.empty());
    // Falling by less than a LED and a tenth of a dB changes neither.
    gains.push (2, 0.0f, 0.001);
    // One millisecond lowers 2.5 by 0.03 to 2.47, which still lights 7 LEDs and still reads +2.5.
    EXPECT_TRUE (strip.areas.empty());
    testkit::RepaintRecorder::detach (punch);
    testkit::RepaintRecorder::detach (meter);
}

TEST_F (KitMeters, LayoutsPlaceTitleReadoutAndTheBoxAroundTheLeds)
{
    glimra::LedMeter meter (fonts, "OUT");
    meter.setSize (120, 56);
    const auto led = meter.layout();
    ASSERT_EQ (led.texts.size(), 4u);
    // Rows are in the order in which the layout lists its texts: title, readout, then the two
    // channel letters. Nothing has been pushed, so the readout is that of silence.
    const struct
    {
        const char* text;
        juce::Rectangle<float> box;
        float height;
        bool bold;
        Colour colour;
        bool flag;
    } texts[] = {
        { "OUT", { 0, 2, 120, 14 }, 11.0f, true, p.text, true },
        { "-INF DB", { 0, 41, 120, 13 }, 10.0f, false, p.textDim, true },
        { "L", { 0, 18, 8, 10 }, 7.5f, true, p.textDim, false },
        { "R", { 0, 27, 8, 10 }, 7.5f, true, p.textDim, false },
    };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (texts[i].text);
        EXPECT_EQ (led.texts[i].text, texts[i].text);
        EXPECT_EQ (led.texts[i].box, texts[i].box);
        EXPECT_FLOAT_EQ (led.texts[i].font.getHeight(), texts[i].height);
        EXPECT_EQ (led.texts[i].font.getTypefacePtr(), texts[i].bold ? fonts.bold : fonts.regular);
        EXPECT_EQ (led.texts[i].colour, texts[i].colour);
        EXPECT_EQ (led.texts[i].flag, texts[i].flag);
    }
    ASSERT_EQ (led.shapes.size(), 1u);
    // The box encloses both rows: 15 steps of 6.6 plus one LED of 5 make 104 across, and two rows
    // 9 apart plus 5 make 14 down. A strip has a single row, so its box is only 5 high.
    EXPECT_EQ (led.shapes[0].box, juce::Rectangle<float> (11.5f, 20.5f, 104, 14));

    GainMeters gains (fonts);
    for (auto& s : gains.strips)
    {
        SCOPED_TRACE (s.name);
        s.setSize (120, 56);
        const auto layout = s.layout();
        ASSERT_EQ (layout.texts.size(), 2u);
        EXPECT_EQ (layout.texts[0].text, s.name);
        EXPECT_EQ (layout.texts[0].box, juce::Rectangle<float> (0, 2, 120, 14));
        EXPECT_EQ (layout.texts[1].text, s.readout());
        EXPECT_EQ (layout.texts[1].box, juce::Rectangle<float> (0, 41, 120, 13));
        EXPECT_TRUE (layout.texts[0].flag && layout.texts[1].flag);
        ASSERT_EQ (layout.shapes.size(), 1u);
        // The row is centred in the strip: (120 - 104) / 2 = 8.
        EXPECT_EQ (layout.shapes[0].box, juce::Rectangle<float> (8, 25.5f, 104, 5));
        EXPECT_EQ (layout.shapes[0].kind, 0);
    }
}

TEST_F (KitMeters, StripPaintsItsLitLedsInTheAccentFromImagesMadeOncePerScale)
{
    GainMeters gains (fonts);
    auto& snap = gains.strips[1];
    snap.setSize (120, 56);
    snap.shownDb = -20.0f;  // 8 lit

    // The scale goes up and then down again, so the images must be remade whenever it differs, not
    // only when it grows.
    for (float scale : { 1.0f, 2.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const auto image = render (snap, scale);
        EXPECT_FLOAT_EQ (snap.cachedScale, scale);
        EXPECT_EQ (snap.unlitImage.getWidth(), juce::roundToInt (120 * scale));
        EXPECT_EQ (snap.litImage.getHeight(), juce::roundToInt (56 * scale));
        const auto unlit = p.black.overlaidWith (p.text.withAlpha (0.22f));
        for (int i = 0; i < 16; ++i)
        {
            // LED centres are 6.6 apart, and 28 is half of the 56 pixel height. Unlike the LED
            // meter, a strip shows every lit LED in the accent, as the check below expects.
            const auto at = juce::Point<float> (snap.firstLedX() + 6.6f * (float) i, 28.0f) * scale;
            const auto pixel = image.getPixelAt ((int) at.x, (int) at.y);
            EXPECT_TRUE (near (pixel, i < 8 ? p.accent : unlit, 12)) << "LED " << i << " " << pixel.toDisplayString (true);
        }
        expectTextsPainted (image, snap.layout(), scale);

        // The same scale again reuses the images.
        const auto* pixels = snap.unlitImage.getPixelData();
        render (snap, scale);
        // The pixel data must be the same object as before the second painting, which shows that
        // the image was not built again.
        EXPECT_EQ (snap.unlitImage.getPixelData(), pixels);
    }
}

TEST_F (KitMeters, StripResizedAtTheSameScaleShowsItsNewSize)
{
    GainMeters gains (fonts);
    auto& thump = gains.strips[0];
    thump.setSize (120, 56);
    thump.shownDb = -6.0f;
    // This first painting fills the strip's images at the old size. The scale stays at 2
    // afterwards, so only the change of size can tell the strip that they are out of date.
    render (thump, 2.0f);

    // 127 wide puts the LEDs between the old ones.
    thump.setSize (127, 60);
    // At 127 wide the row starts at 11.5 instead of 8, about half an LED step further on, so old
    // images would show clearly.
    const auto resized = render (thump, 2.0f);
    EXPECT_EQ (thump.unlitImage.getWidth(), 254);

    // A second strip that has only known the new size gives the reference picture, with the same
    // level as the resized one.
    GainMeters fresh (fonts);
    auto& same = fresh.strips[0];
    same.setSize (127, 60);
    same.shownDb = -6.0f;
    const auto expected = render (same, 2.0f);

    // Differences are counted and checked once, so a stale image gives a single failure with the
    // number of wrong pixels and not thousands of messages.
    int differing = 0;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            differing += expected.getPixelAt (x, y) == resized.getPixelAt (x, y) ? 0 : 1;
    EXPECT_EQ (differing, 0);
}
}  // namespace
