#include "kit/Fonts.h"

namespace
{
juce::Font fontFrom (juce::Typeface::Ptr face, bool isBold, float height, float extraKerning)
{
    auto font = face != nullptr ? juce::Font (face).withHeight (height)
                                : juce::Font (height, isBold ? juce::Font::bold : juce::Font::plain);

    // A NaN counts as a kerning to apply: only an exact 0 leaves the font alone.
    if (! (extraKerning == 0.0f))
        return font.withExtraKerningFactor (extraKerning);
    return font;
}
}  // namespace

juce::Font glimra::Fonts::get (bool isBold, float height, float extraKerning) const
{
    return fontFrom (isBold ? bold : regular, isBold, height, extraKerning);
}

juce::Font glimrakit::KitFonts::get (bool isBold, float height, float extraKerning) const
{
    return fontFrom (isBold ? bold : regular, isBold, height, extraKerning);
}
