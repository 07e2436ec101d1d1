// The committed artwork: the generator still makes exactly these files, the
// pictures fit together, and a lit preview of the scene for people to look at.

#include "tests/kit/GuiFixture.h"
#include "tools/BoldFont.h"
#include "tools/artwork/Artwork.h"

namespace
{
class KitArtwork : public testkit::GuiFixture
{
protected:
    static juce::Image embedded (const juce::String& fileName)
    {
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            if (fileName == BinaryData::originalFilenames[i])
            {
                int size = 0;
                const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
                return juce::ImageCache::getFromMemory (data, size);
            }
        return {};
    }

    static int brightest (const juce::Image& image, juce::Rectangle<int> area)
    {
        int most = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                most = juce::jmax (most, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
            }
        return most;
    }
};

TEST_F (KitArtwork, GeneratorGivesTheCommittedBytes)
{
    const auto folder = juce::File (CORVELLE_SOURCE_DIR).getChildFile ("resources/art");
    const auto files = artwork::renderAll (fonts.bold);
    ASSERT_EQ (files.size(), 9u);

    for (const auto& file : files)
    {
        juce::MemoryBlock committed;
        ASSERT_TRUE (folder.getChildFile (file.name).loadFileAsData (committed)) << file.name;
        EXPECT_TRUE (committed == file.bytes)
            << file.name << " differs from what the generator draws (" << committed.getSize() << " vs "
            << file.bytes.getSize() << " bytes): build the corvelle_update_artwork target and commit the result";
    }

    // Drawing twice gives the same bytes.
    const auto again = artwork::renderAll (fonts.bold);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE (again[i].bytes == files[i].bytes) << files[i].name;
}

TEST_F (KitArtwork, TwoTimesPicturesShowTheSameSceneAsTheirOneTimesPartners)
{
    const auto& pictures = artwork::pictures();
    for (size_t i = 0; i + 1 < pictures.size(); i += 2)
    {
        SCOPED_TRACE (pictures[i].fileName);
        ASSERT_EQ (pictures[i].scale, 1);
        ASSERT_EQ (pictures[i + 1].scale, 2);
        const auto one = artwork::draw (pictures[i]);
        const auto two = artwork::draw (pictures[i + 1]);
        ASSERT_EQ (two.getWidth(), one.getWidth() * 2);
        ASSERT_EQ (two.getHeight(), one.getHeight() * 2);

        // Averaged down, the 2x picture lands on the 1x one; a shifted or
        // differently scaled drawing would not.
        double difference = 0.0;
        int sharper = 0;
        for (int y = 0; y < one.getHeight(); ++y)
            for (int x = 0; x < one.getWidth(); ++x)
            {
                int sum = 0, lo = 255, hi = 0;
                for (int k = 0; k < 4; ++k)
                {
                    const int g = two.getPixelAt (x * 2 + (k & 1), y * 2 + (k >> 1)).getGreen();
                    sum += g;
                    lo = juce::jmin (lo, g);
                    hi = juce::jmax (hi, g);
                }
                difference += std::abs (sum / 4.0 - one.getPixelAt (x, y).getGreen());
                sharper += (hi - lo > 24) ? 1 : 0;
            }
        EXPECT_LT (difference / (one.getWidth() * one.getHeight()), 2.5);
        // Drawn at 2x, not enlarged: edges inside one 1x pixel still differ.
        EXPECT_GT (sharper, 20);
    }
}

TEST_F (KitArtwork, LightsAreDarkAtTheirEdgesAndBrightInside)
{
    // A layer is added on the scene only inside its rectangle: anything bright
    // at its border would show the rectangle as a seam.
    for (const auto& picture : artwork::pictures())
    {
        if (picture.layer == artwork::Layer::scene)
            continue;
        SCOPED_TRACE (picture.fileName);
        const auto image = embedded (picture.fileName);
        ASSERT_TRUE (image.isValid());
        const int band = 3 * picture.scale;
        const auto all = image.getBounds();
        for (auto edge : { all.withWidth (band), all.withTrimmedLeft (all.getWidth() - band), all.withHeight (band), all.withTrimmedTop (all.getHeight() - band) })
            EXPECT_LE (brightest (image, edge), 14) << edge.toString();
        EXPECT_GE (brightest (image, all.reduced (band)), 200);
    }
}

// Each light added at full strength brightens its own area of the scene, at
// 1x and 2x; the lit scene is written to <build>/kit-preview to look at.
TEST_F (KitArtwork, EachLightBrightensItsAreaOfTheScene)
{
    const auto folder = juce::File (CORVELLE_BINARY_DIR).getChildFile ("kit-preview");
    ASSERT_TRUE (folder.createDirectory());

    for (int scale : { 1, 2 })
    {
        const juce::String suffix = "@" + juce::String (scale) + "x.jpg";
        auto lit = embedded ("scene" + suffix).convertedToFormat (juce::Image::RGB);
        ASSERT_TRUE (lit.isValid());
        const auto unlit = lit.createCopy();

        const struct
        {
            const char* name;
            juce::Rectangle<int> area;
        } lights[] = {
            { "pulse", { 286, 326, 388, 54 } },
            { "glimras", { 396, 158, 244, 94 } },
            { "sheen", { 396, 252, 172, 74 } },
        };
        for (const auto& l : lights)
        {
            const auto light = embedded (l.name + suffix);
            ASSERT_TRUE (light.isValid()) << l.name;
            const auto at = l.area.translated (0, -40) * scale;
            for (int y = 0; y < light.getHeight(); ++y)
                for (int x = 0; x < light.getWidth(); ++x)
                {
                    const auto add = light.getPixelAt (x, y);
                    const auto base = lit.getPixelAt (at.getX() + x, at.getY() + y);
                    lit.setPixelAt (at.getX() + x, at.getY() + y, juce::Colour ((juce::uint8) juce::jmin (255, base.getRed() + add.getRed()), (juce::uint8) juce::jmin (255, base.getGreen() + add.getGreen()), (juce::uint8) juce::jmin (255, base.getBlue() + add.getBlue())));
                }
            EXPECT_GT (brightest (lit, at), brightest (unlit, at) + 80) << l.name << " lights its area";
        }

        const auto file = folder.getChildFile ("scene-lit@" + juce::String (scale) + "x.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.writeImageToStream (lit, out));
    }
}
}  // namespace

// The generators' font argument: a file that is not a font is refused with a
// message (the framework's loader would crash on it), a real face is read.
TEST_F (KitArtwork, TheGeneratorsReadOnlyRealFontFiles)
{
    const juce::TemporaryFile notAFont (".ttf"), tooShort (".ttf"), font (".ttf");
    ASSERT_TRUE (notAFont.getFile().replaceWithText ("these words are not a typeface at all\n"));
    ASSERT_TRUE (tooShort.getFile().replaceWithText ("OTTO"));
    ASSERT_TRUE (font.getFile().replaceWithData (BinaryData::DMSansBold_ttf, (size_t) BinaryData::DMSansBold_ttfSize));

    EXPECT_EQ (tools::loadBoldFont (notAFont.getFile().getFullPathName().toRawUTF8()), nullptr);
    EXPECT_EQ (tools::loadBoldFont (tooShort.getFile().getFullPathName().toRawUTF8()), nullptr);
    EXPECT_EQ (tools::loadBoldFont (font.getFile().getSiblingFile ("missing.ttf").getFullPathName().toRawUTF8()), nullptr);
    EXPECT_NE (tools::loadBoldFont (font.getFile().getFullPathName().toRawUTF8()), nullptr);
    EXPECT_EQ (tools::loadBoldFont (font.getFile().getFullPathName().toRawUTF8(), [] (const auto&)
                                    { return false; }),
               nullptr);
}
