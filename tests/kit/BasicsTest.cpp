// Colours, typefaces, the embedded resource table and the placement records.

#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "kit/Records.h"
#include "tests/kit/GuiFixture.h"

#include <cmath>
#include <limits>

namespace
{
using testkit::GuiFixture;

// Pins down colour values, font lookup, the embedded files and the records that place texts and
// shapes. Expected values stand in tables that are walked row by row. The colour tables are
// compared by value and by memory position, the resource table first with BinaryData's own lists
// and then with the decoded pictures. The record tests begin with the ink bounds of single items
// and go on to painted pixels, recorded glyphs and the joining of two layouts. Tests that need
// typefaces or pictures run on GuiFixture; the colour and lookup tests run without it.
template <typename Record>
struct Entry
{
    const char* name;
    // A pointer to the field, so one row gives access to both its value and its place in the
    // record.
    const juce::Colour Record::*member;
    juce::uint32 argb;
};

// Checks a record against its table in two ways, by the colour of each field and by its distance
// from the start of the record. N is deduced from the array, so the row count is never passed by
// hand.
template <typename Record, size_t N>
void expectColourTable (const Record& record, const Entry<Record> (&table)[N])
{
    // A field added to the record stops the build here until it has a row. This counts on the
    // record holding nothing but colours; a member of another type would change the size too.
    static_assert (sizeof (Record) == N * sizeof (juce::Colour), "every entry is in the table");
    const auto* base = reinterpret_cast<const char*> (&record);
    for (size_t i = 0; i < N; ++i)
    {
        const auto& colour = record.*(table[i].member);
        EXPECT_EQ (colour.getARGB(), table[i].argb) << table[i].name;
        // Row 2, for example, must lie two colours from the start. The value check alone would
        // miss a swap of two fields with equal colours, such as black and textOnLight, which are
        // both 0xff000000.
        EXPECT_EQ (reinterpret_cast<const char*> (&colour) - base, (std::ptrdiff_t) (i * sizeof (juce::Colour)))
            << table[i].name << " is entry " << i;
    }
}

TEST (KitColours, PaletteHoldsTheTwelveEntriesInOrder)
{
    using P = glimra::Palette;
    const Entry<P> table[] = {
        { "black", &P::black, 0xff000000 },
        { "surface", &P::surface, 0xff1b1b1d },
        { "surfaceHover", &P::surfaceHover, 0xff2a2a2e },
        { "edge", &P::edge, 0xff2e2e33 },
        { "text", &P::text, 0xfff4f4f4 },
        { "textDim", &P::textDim, 0xffa9abb0 },
        { "textOnLight", &P::textOnLight, 0xff000000 },
        { "accent", &P::accent, 0xff3d7bff },
        { "amber", &P::amber, 0xffffb23d },
        { "popup", &P::popup, 0xff121214 },
        { "popupEdge", &P::popupEdge, 0xff34353a },
        { "separator", &P::separator, 0xff2a2b30 },
    };
    expectColourTable (glimra::palette(), table);
    // Both calls must return the same object, so a reference to the palette stays good and no copy
    // is made per call.
    EXPECT_EQ (&glimra::palette(), &glimra::palette());
}

TEST (KitColours, InksHoldTheEightEntriesInOrder)
{
    using I = glimrakit::Inks;
    // The haze entry is the one translucent colour: its alpha is 0x24, 36 of 255 or about 14
    // percent. The others are opaque.
    const Entry<I> table[] = {
        { "light", &I::light, 0xfff4f4f5 },
        { "dim", &I::dim, 0xffa7a9b0 },
        { "muted", &I::muted, 0xff6c6e76 },
        { "deep", &I::deep, 0xff0c0d0f },
        { "charcoal", &I::charcoal, 0xff1b1c20 },
        { "graphite", &I::graphite, 0xff2a2c31 },
        { "haze", &I::haze, 0x24ffffff },
        { "darkInk", &I::darkInk, 0xff0b0b0d },
    };
    expectColourTable (glimrakit::inks(), table);
    EXPECT_EQ (&glimrakit::inks(), &glimrakit::inks());
}

//==============================================================================
class KitTypefaces : public GuiFixture
{
};

TEST_F (KitTypefaces, EmbeddedFacesAreDmSansRegularAndBold)
{
    // The names are read from the typefaces themselves, so mixing up the two files shows here even
    // though both would load.
    EXPECT_EQ (fonts.regular->getName(), "DM Sans");
    EXPECT_EQ (fonts.regular->getStyle(), "Regular");
    EXPECT_EQ (fonts.bold->getName(), "DM Sans");
    EXPECT_EQ (fonts.bold->getStyle(), "Bold");
}

// The two records share their rules; both are checked with the same cases.
template <typename Record>
void checkGetRules (const Record& full, const Record& noBold, const juce::Typeface::Ptr& regular, const juce::Typeface::Ptr& bold)
{
    struct Case
    {
        const char* what;
        // Held by reference: the records built in the call to checkGetRules are temporaries, and
        // they live until that call returns.
        const Record& record;
        bool isBold;
        float height, kerning;
        // Not owned; it serves only to compare the identity of the face.
        juce::Typeface* expectedFace;  // null: the framework's default face
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "regular face with kerning", full, false, 11.5f, 0.12f, regular.get() },
        { "bold face, no kerning", full, true, 15.0f, 0.0f, bold.get() },
        { "missing bold falls back to the default face in bold", noBold, true, 14.0f, 0.0f, nullptr },
        { "regular still there when bold is missing", noBold, false, 13.0f, 0.0f, regular.get() },
        { "NaN kerning is applied like any other", full, false, 12.0f, nan, regular.get() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto font = c.record.get (c.isBold, c.height, c.kerning);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);

        if (c.expectedFace != nullptr)
        {
            // Compares pointers, so an equal face loaded a second time would not pass.
            EXPECT_EQ (font.getTypefacePtr().get(), c.expectedFace);
        }
        else
        {
            // There is no known face object to compare with in this case, so the name and the bold
            // style are checked instead. The style shows that the request for bold survives the
            // fallback.
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
            EXPECT_TRUE (font.isBold());
        }

        // NaN does not equal even itself, so the comparison below would fail although the value
        // was passed on correctly.
        if (std::isnan (c.kerning))
        {
            EXPECT_TRUE (std::isnan (font.getExtraKerningFactor()));
        }
        else
        {
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning);
        }
    }
}

TEST_F (KitTypefaces, GetTakesTheFaceHeightAndKerningAsAsked)
{
    // The second record lacks its bold face, which sets up the fallback cases.
    checkGetRules (fonts, glimra::Fonts { fonts.regular, nullptr }, fonts.regular, fonts.bold);
    // The expected faces still come from fonts, so this also requires kitFonts to share the same
    // typeface objects rather than load its own.
    checkGetRules (kitFonts, glimrakit::KitFonts { fonts.regular, nullptr }, fonts.regular, fonts.bold);
}

//==============================================================================
struct Resource
{
    const char* identifier;
    const char* fileName;
    int width, height;  // 0 for the fonts
};

// The order is part of the test. Row i is compared with entry i of BinaryData, and rows 0 to 7
// must stay in pairs, each 1x picture directly before its 2x partner, for the size check further
// down.
const Resource resources[] = {
    { "pulse1x_jpg", "pulse@1x.jpg", 388, 54 },
    { "pulse2x_jpg", "pulse@2x.jpg", 776, 108 },
    { "scene1x_jpg", "scene@1x.jpg", 960, 504 },
    { "scene2x_jpg", "scene@2x.jpg", 1920, 1008 },
    { "sheen1x_jpg", "sheen@1x.jpg", 172, 74 },
    { "sheen2x_jpg", "sheen@2x.jpg", 344, 148 },
    { "glimras1x_jpg", "glimras@1x.jpg", 244, 94 },
    { "glimras2x_jpg", "glimras@2x.jpg", 488, 188 },
    { "DMSansRegular_ttf", "DMSans-Regular.ttf", 0, 0 },
    { "DMSansBold_ttf", "DMSans-Bold.ttf", 0, 0 },
    { "brennmarkwordmarkwhite_png", "brennmark-wordmark-white.png", 987, 101 },
};

TEST (KitResources, TableListsTheElevenFilesInOrder)
{
    // Stops the test on a wrong count, because the loop would otherwise read past the end of a
    // shorter list.
    ASSERT_EQ (BinaryData::namedResourceListSize, 11);
    for (int i = 0; i < 11; ++i)
    {
        const auto& r = resources[i];
        SCOPED_TRACE (r.fileName);
        EXPECT_STREQ (BinaryData::namedResourceList[i], r.identifier);
        EXPECT_STREQ (BinaryData::originalFilenames[i], r.fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.identifier), r.fileName);

        // Starts at a value no lookup should leave, so the check for a size above 0 proves that it
        // was written.
        int size = -1;
        EXPECT_NE (BinaryData::getNamedResource (r.identifier, size), nullptr);
        EXPECT_GT (size, 0);

        // The reported size is the file's (the fonts live in the build folder).
        const auto art = juce::File (CORVELLE_SOURCE_DIR).getChildFile ("resources/art").getChildFile (r.fileName);
        // A file that is not in the art folder is passed over here; its identifier, name and
        // non-zero size have been checked above.
        if (art.existsAsFile())
        {
            // Compares lengths only, not contents.
            EXPECT_EQ ((juce::int64) size, art.getSize());
        }
    }
}

TEST (KitResources, LookupGoesByIdentifierOnly)
{
    // Near misses next to the plain ones: real file names, an identifier one letter short and one
    // in the wrong case. An exact, case sensitive match refuses them all.
    const char* misses[] = { nullptr, "", "scene@1x.jpg", "DMSans-Bold.ttf", "scene1x_jp", "SCENE1X_JPG" };
    for (const char* name : misses)
    {
        SCOPED_TRACE (name == nullptr ? "null" : name);
        // A non-zero start shows that a miss sets the size to 0 instead of leaving it untouched.
        int size = 1234;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        // Null is tried on the data lookup only.
        if (name != nullptr)
        {
            EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
        }
    }
}

class KitEmbeddedFiles : public GuiFixture
{
};

TEST_F (KitEmbeddedFiles, PicturesDecodeAtTheirExactSizes)
{
    for (const auto& r : resources)
    {
        if (r.width == 0)
            continue;
        SCOPED_TRACE (r.fileName);
        int size = 0;
        // Read as unsigned bytes: where plain char is signed, 0x89 and 0xff would come out
        // negative and fail the comparisons below.
        const auto* data = reinterpret_cast<const juce::uint8*> (BinaryData::getNamedResource (r.identifier, size));
        ASSERT_NE (data, nullptr);

        const bool png = juce::String (r.fileName).endsWith (".png");
        if (png)
        {
            // Signature, then IHDR: 8 bits per channel, colour type 6 (RGBA).
            ASSERT_GT (size, 26);
            EXPECT_EQ (data[0], 0x89);
            EXPECT_EQ (data[1], 'P');
            // The signature takes 8 bytes, the chunk's length and type 4 each, width and height 4
            // each: 8 + 8 + 8 = 24, where the bit depth stands, followed by the colour type.
            EXPECT_EQ (data[24], 8);
            EXPECT_EQ (data[25], 6);
        }
        else
        {
            // The two bytes 0xff 0xd8 open every JPEG stream.
            EXPECT_EQ (data[0], 0xff);
            EXPECT_EQ (data[1], 0xd8);
        }

        const auto image = juce::ImageCache::getFromMemory (data, size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), r.width);
        EXPECT_EQ (image.getHeight(), r.height);
    }

    // Each 2x picture is exactly twice its 1x partner.
    for (int i = 0; i < 8; i += 2)
    {
        // Compares table rows, not images. It holds for the pictures too, because the loop above
        // has matched their decoded sizes with these rows; pulse goes from 388 to 776 wide.
        EXPECT_EQ (resources[i + 1].width, resources[i].width * 2);
        EXPECT_EQ (resources[i + 1].height, resources[i].height * 2);
    }
}

TEST_F (KitEmbeddedFiles, WordmarkIsWhiteOnTransparent)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("brennmarkwordmarkwhite_png", size);
    const auto image = juce::ImageCache::getFromMemory (data, size);
    ASSERT_TRUE (image.hasAlphaChannel());

    int opaque = 0, clear = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Partly transparent pixels, as on smooth edges, go into neither count and their
            // colour is not checked.
            if (c.getAlpha() == 0)
                ++clear;
            else if (c.getAlpha() == 255)
            {
                ++opaque;
                EXPECT_EQ (c.getARGB(), 0xffffffffu) << x << "," << y;
            }
        }
    // At 987 by 101 pixels, more than 19937 must be opaque and more than 33229 clear. Together the
    // two limits rule out an empty picture and a filled box.
    EXPECT_GT (opaque, image.getWidth() * image.getHeight() / 5);
    EXPECT_GT (clear, image.getWidth() * image.getHeight() / 3);
}

//==============================================================================
class KitRecords : public GuiFixture
{
};

TEST_F (KitRecords, InkMeasuresTheGlyphsThatAreSet)
{
    const auto font = fonts.get (true, 14.0f, 0.0f);
    const juce::Rectangle<float> box (10.0f, 20.0f, 200.0f, 30.0f);
    // Varies only text, box and justification, so differences between the measured inks come from
    // those three.
    auto item = [&] (const char* text, juce::Rectangle<float> b, juce::Justification j)
    { return glimra::TextItem { text, font, b, j, juce::Colours::white, false }; };

    const auto left = item ("THUMP", box, juce::Justification::centredLeft).ink();
    const auto centre = item ("THUMP", box, juce::Justification::centred).ink();
    const auto right = item ("THUMP", box, juce::Justification::centredRight).ink();

    // Outline bounds, not the advance box: "T" starts at the box edge but its
    // ink is shorter than the font's full height.
    EXPECT_NEAR (left.getX(), box.getX(), 1.5f);
    EXPECT_LT (left.getHeight(), font.getHeight());
    EXPECT_NEAR (centre.getCentreX(), box.getCentreX(), 1.0f);
    // The vertical tolerance is wider because a line is centred by its ascent and descent, and
    // capitals leave the descent empty.
    EXPECT_NEAR (centre.getCentreY(), box.getCentreY(), 2.0f);
    EXPECT_NEAR (right.getRight(), box.getRight(), 1.5f);
    // Justification may move the glyphs but must not change their extent.
    EXPECT_FLOAT_EQ (left.getWidth(), right.getWidth());

    // Too wide for its box: only the glyphs that fit on the curtailed line.
    const auto whole = item ("CORVELLE EFFECT", box, juce::Justification::centredLeft).ink();
    const auto cut = item ("CORVELLE EFFECT", box.withWidth (60.0f), juce::Justification::centredLeft).ink();
    // Makes sure the text really is too wide for 60, without which the cut below would prove
    // nothing.
    EXPECT_GT (whole.getWidth(), 60.0f);
    EXPECT_LE (cut.getRight(), box.getX() + 60.0f);
    // The cut line must still hold glyphs; an empty result would pass the limit on its right edge.
    EXPECT_GT (cut.getWidth(), 30.0f);

    EXPECT_TRUE (item ("", box, juce::Justification::centred).ink().isEmpty());
}

// A widget in miniature: computes its record, paints from it.
struct Labelled : juce::Component
{
    explicit Labelled (const glimra::Fonts& f) : fonts (f) { setSize (160, 60); }

    // Builds the record anew on each call from fixed values and the component's size. Both paint
    // and the test read it, so what is drawn and what is inspected come from one source.
    glimra::Layout layout() const
    {
        glimra::Layout l;
        l.texts.push_back ({ "SNAP", fonts.get (true, 14.0f, 0.1f), { 8, 6, 144, 20 }, juce::Justification::centred, juce::Colours::white, true });
        // Pure blue has no red, and that is how the ink count in the test tells this text from the
        // white one.
        l.texts.push_back ({ "CRACK AND MORE", fonts.get (false, 11.0f, 0.0f), { 8, 32, 60, 16 }, juce::Justification::centredLeft, juce::Colour (0xff0000ff), false });
        l.shapes.push_back ({ getLocalBounds().toFloat(), 0 });
        return l;
    }

    void paint (juce::Graphics& g) override
    {
        // An opaque black ground leaves the texts as the only source of brighter pixels.
        g.fillAll (juce::Colours::black);
        for (const auto& t : layout().texts)
        {
            g.setFont (t.font);
            g.setColour (t.colour);
            // The last argument turns ellipsis dots off, so a text too long for its box is simply
            // cut.
            g.drawText (t.text, t.box, t.justification, false);
        }
    }

    // Not owned: the fonts must outlive the widget, as those of the fixture do.
    const glimra::Fonts& fonts;
};

TEST_F (KitRecords, InkBoundsHoldEverythingAWidgetDrawsAtBothScales)
{
    Labelled widget (fonts);
    // Taken once in unscaled coordinates; each pass of the loop multiplies by its scale.
    const auto layout = widget.layout();
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = render (widget, scale);
        ASSERT_EQ (image.getWidth(), juce::roundToInt (160 * scale));
        expectTextsPainted (image, layout, scale);

        // No ink of a text lies outside its ink bounds (one pixel of
        // antialiasing allowed), so inspection sees all that is drawn. The
        // white text shows as grey, the blue one as blue only.
        auto inkOf = [&] (const glimra::TextItem& t, juce::Rectangle<int> area)
        {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    // Antialiasing on black only darkens a colour, so blue edges keep red and
                    // green near 0 and white edges stay grey. Values of 24 and below are too faint
                    // to count.
                    const bool blue = c.getBlue() > 24 && c.getRed() < 8 && c.getGreen() < 8;
                    const bool grey = c.getBlue() > 24 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue();
                    n += (t.colour.getRed() == 0 ? blue : grey) ? 1 : 0;
                }
            return n;
        };
        for (const auto& t : layout.texts)
        {
            // The ink is scaled first and then rounded outwards to whole pixels, so the extra
            // pixel is one of the image at 1x and at 2x alike.
            const auto inside = (t.ink() * scale).getSmallestIntegerContainer().expanded (1);
            const int all = inkOf (t, image.getBounds());
            // Without a minimum, a text that was not painted at all would pass the next check as 0
            // equals 0.
            EXPECT_GT (all, 20);
            // Counts the same colour twice, in the whole image and inside the bounds. Equal counts
            // mean that none of this text's ink lies outside.
            EXPECT_EQ (inkOf (t, inside.getIntersection (image.getBounds())), all) << t.text << "\n"
                                                                                   << describe (layout);
        }
    }
}

TEST_F (KitRecords, KitTextDrawsHaloPassesThenTheText)
{
    glimrakit::TextItem t { "AB", kitFonts.get (false, 12.0f, 0.0f), { 4.0f, 4.0f, 60.0f, 20.0f }, juce::Justification::centred, juce::Colours::white, false, juce::Colours::black.withAlpha (0.42f) };

    const auto plain = glyphsOf (80, 40, [&] (juce::Graphics& g)
                                 { t.draw (g); });
    // Two letters give two glyphs. Their positions are the reference for the halo passes, so the
    // test stops here if the count is wrong.
    ASSERT_EQ (plain.size(), 2u);
    for (const auto& glyph : plain)
        EXPECT_EQ (glyph.colour, juce::Colours::white);

    // The same item is drawn again with one switch changed, so any difference comes from the halo.
    t.halo = true;
    const auto haloed = glyphsOf (80, 40, [&] (juce::Graphics& g)
                                  { t.draw (g); });
    // Five halo passes and the text itself, two glyphs each: 6 * 2 = 12.
    ASSERT_EQ (haloed.size(), 12u);

    // The offsets in drawing order, one step to each side and then a longer one downwards. The
    // order counts, since pass n is compared with row n.
    const juce::Point<float> offsets[] = { { 0.0f, 1.0f }, { 1.0f, 0.0f }, { -1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.6f } };
    for (size_t pass = 0; pass < 5; ++pass)
        for (size_t k = 0; k < 2; ++k)
        {
            // Glyphs arrive pass by pass: the second letter of pass 3 is at 3 * 2 + 1 = 7 and must
            // sit one unit above its plain position.
            const auto& glyph = haloed[pass * 2 + k];
            EXPECT_EQ (glyph.colour, t.haloColour) << "pass " << pass;
            EXPECT_NEAR (glyph.position.x - plain[k].position.x, offsets[pass].x, 1.0e-3f) << "pass " << pass;
            EXPECT_NEAR (glyph.position.y - plain[k].position.y, offsets[pass].y, 1.0e-3f) << "pass " << pass;
        }
    for (size_t k = 0; k < 2; ++k)
    {
        // Indices 10 and 11 are the last ones drawn, so the text lies on top of its halo.
        EXPECT_EQ (haloed[10 + k].colour, juce::Colours::white);
        EXPECT_EQ (haloed[10 + k].position, plain[k].position);
        EXPECT_FLOAT_EQ (haloed[10 + k].font.getHeight(), 12.0f);
    }
}

TEST_F (KitRecords, AppendAddsKitTextsThenDiscsAfterWhatIsThere)
{
    glimra::Layout design;
    design.texts.push_back ({ "PRESET", fonts.get (false, 12.0f, 0.0f), { 0, 0, 50, 10 }, juce::Justification::centredLeft, juce::Colours::grey, true });
    design.shapes.push_back ({ { 0, 0, 100, 30 }, 0 });

    // An empty kit layout must leave the target as it was.
    koltkit::append (design, {});
    EXPECT_EQ (design.texts.size(), 1u);
    EXPECT_EQ (design.shapes.size(), 1u);

    glimrakit::Layout kit;
    // This text has its halo on and the next one has it off, so the flag check below sees both
    // cases.
    kit.texts.push_back ({ "THUMP", kitFonts.get (true, 13.0f, 0.1f), { 10, 100, 80, 16 }, juce::Justification::centred, juce::Colours::white, true, juce::Colours::red });
    kit.texts.push_back ({ "42 %", kitFonts.get (false, 11.0f, 0.0f), { 10, 120, 80, 14 }, juce::Justification::centredRight, juce::Colours::grey, false, juce::Colours::black });
    kit.shapes.push_back ({ 20, 30, 150, 150 });

    koltkit::append (design, kit);
    // The sizes are settled before the entries are indexed.
    ASSERT_EQ (design.texts.size(), 3u);
    ASSERT_EQ (design.shapes.size(), 2u);

    EXPECT_EQ (design.texts[0].text, "PRESET");
    // The entry that was there first keeps its own flag; appending must not reset it.
    EXPECT_TRUE (design.texts[0].flag);
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& from = kit.texts[i];
        // Shifted by one, because PRESET keeps the first place.
        const auto& to = design.texts[i + 1];
        EXPECT_EQ (to.text, from.text);
        EXPECT_EQ (to.font, from.font);
        EXPECT_EQ (to.box, from.box);
        EXPECT_EQ (to.justification, from.justification);
        EXPECT_EQ (to.colour, from.colour);
        // The flag stays false even for THUMP, whose halo is on: the halo setting does not carry
        // over into it.
        EXPECT_FALSE (to.flag);
    }
    EXPECT_EQ (design.shapes[0].kind, 0);
    // Kind 1 marks the appended disc, while the shape from before keeps kind 0.
    EXPECT_EQ (design.shapes[1].kind, 1);
    EXPECT_EQ (design.shapes[1].box, kit.shapes[0]);
}
}  // namespace
