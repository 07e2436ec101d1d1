/*
 * Measures and draws single lines of text, and converts kit layouts into the editor's records.
 */
#include "kit/Records.h"

juce::Rectangle<float> glimra::TextItem::ink() const
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, box.getX(), box.getY(), box.getWidth(), false);
    // The line was set with its baseline at the box's top; this moves it to where the
    // justification puts it, before the outlines are taken.
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(), justification);

    juce::Path outlines;
    glyphs.createPath (outlines);
    return outlines.getBounds();
}

void glimrakit::TextItem::draw (juce::Graphics& g) const
{
    g.setFont (font);

    if (halo)
    {
        g.setColour (haloColour);
        // Five shifted copies go under the text; the two downward ones make the halo heaviest
        // below.
        static constexpr float offsets[][2] = { { 0.0f, 1.0f }, { 1.0f, 0.0f }, { -1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.6f } };
        for (const auto& o : offsets)
            g.drawText (text, box.translated (o[0], o[1]), justification, false);
    }

    g.setColour (colour);
    g.drawText (text, box, justification, false);
}

void koltkit::append (glimra::Layout& into, const glimrakit::Layout& from)
{
    into.texts.reserve (into.texts.size() + from.texts.size());
    for (const auto& t : from.texts)
        into.texts.push_back ({ t.text, t.font, t.box, t.justification, t.colour, false });

    into.shapes.reserve (into.shapes.size() + from.shapes.size());
    for (const auto& r : from.shapes)
        into.shapes.push_back ({ r, 1 });
}
