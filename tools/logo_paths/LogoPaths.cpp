#include "tools/logo_paths/LogoPaths.h"

#include <cmath>
#include <cstdio>

namespace logopaths
{
namespace
{
juce::String number (float value, int decimals)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.*f", decimals, (double) value);
    juce::String s (text);
    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return s == "-0" ? juce::String ("0") : s;
}

juce::String point (juce::Point<float> p, int decimals) { return number (p.x, decimals) + " " + number (p.y, decimals); }

// The face's glyph outline of one character at `height`, baseline at y 0.
juce::Path glyph (const juce::Font& font, juce::juce_wchar c)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, juce::String::charToString (c), 0.0f, 0.0f);
    juce::Path p;
    if (glyphs.getNumGlyphs() > 0)
        glyphs.getGlyph (0).createPath (p);
    return p;
}

// One SVG literal per line, cut after whole commands.
juce::String literal (const juce::String& svg)
{
    juce::StringArray lines;
    juce::String line;
    for (const auto& token : juce::StringArray::fromTokens (svg, " ", ""))
    {
        const bool command = token.length() == 1 && juce::CharacterFunctions::isLetter (token[0]);
        if (command && line.length() > 90)
        {
            lines.add (line);
            line.clear();
        }
        line << (line.isEmpty() ? "" : " ") << token;
    }
    if (line.isNotEmpty())
        lines.add (line);

    juce::String out;
    for (int i = 0; i < lines.size(); ++i)
        out << "    \"" << lines[i] << (i + 1 < lines.size() ? " \"\n" : "\";\n");
    return out;
}
}  // namespace

juce::Path lettering (const juce::Typeface::Ptr& bold)
{
    if (bold == nullptr)
        return {};

    // Size the face so that a flat-topped capital stands capHeight tall.
    const juce::Font unit = juce::Font (bold).withHeight (100.0f);
    const float flatCap = -glyph (unit, 'E').getBounds().getY();
    if (! (flatCap > 0.0f))
        return {};
    const auto font = unit.withHeight (100.0f * capHeight / flatCap);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, word, 0.0f, 0.0f);
    const int n = glyphs.getNumGlyphs();
    if (n < 2)
        return {};

    std::vector<juce::Path> outlines ((size_t) n);
    for (int i = 0; i < n; ++i)
        glyphs.getGlyph (i).createPath (outlines[(size_t) i]);

    // The face's own spacing, opened evenly so the ink spans left..right.
    const float inkLeft = outlines.front().getBounds().getX();
    const float inkRight = outlines.back().getBounds().getRight();
    const float track = ((right - left) - (inkRight - inkLeft)) / (float) (n - 1);

    juce::Path result;
    for (int i = 0; i < n; ++i)
        result.addPath (outlines[(size_t) i], juce::AffineTransform::translation (left - inkLeft + track * (float) i, baseline));
    return result;
}

juce::String toSvg (const juce::Path& path, int decimals)
{
    juce::StringArray parts;
    juce::Point<float> last;
    for (juce::Path::Iterator it (path); it.next();)
    {
        const juce::Point<float> p1 (it.x1, it.y1), p2 (it.x2, it.y2), p3 (it.x3, it.y3);
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                parts.add ("M " + point (p1, decimals));
                last = p1;
                break;
            case juce::Path::Iterator::lineTo:
                parts.add ("L " + point (p1, decimals));
                last = p1;
                break;
            case juce::Path::Iterator::quadraticTo:
            {
                // The same curve as a cubic: control points two thirds of the
                // way from each end to the quadratic's one.
                const auto c1 = last + (p1 - last) * (2.0f / 3.0f);
                const auto c2 = p2 + (p1 - p2) * (2.0f / 3.0f);
                parts.add ("C " + point (c1, decimals) + " " + point (c2, decimals) + " " + point (p2, decimals));
                last = p2;
                break;
            }
            case juce::Path::Iterator::cubicTo:
                parts.add ("C " + point (p1, decimals) + " " + point (p2, decimals) + " " + point (p3, decimals));
                last = p3;
                break;
            case juce::Path::Iterator::closePath:
                parts.add ("Z");
                break;
            default:
                break;
        }
    }
    return parts.joinIntoString (" ");
}

juce::String header (const juce::Typeface::Ptr& bold)
{
    // The ring: two ellipses of 72 straight segments, filled even-odd.
    juce::Path ring;
    const float cx = 180.875f, cy = 56.1f;
    for (const auto& [rx, ry] : { std::pair<float, float> { 96.725f, 3.6f }, { 95.325f, 2.2f } })
    {
        for (int k = 0; k < 72; ++k)
        {
            const float a = juce::MathConstants<float>::twoPi * (float) k / 72.0f;
            const juce::Point<float> p (cx + rx * std::cos (a), cy + ry * std::sin (a));
            if (k == 0)
                ring.startNewSubPath (p);
            else
                ring.lineTo (p);
        }
        ring.closeSubPath();
    }

    juce::Path slit;
    slit.startNewSubPath (54.87f, 20.08f);
    slit.lineTo (306.88f, 20.08f);
    slit.lineTo (306.88f, 20.88f);
    slit.lineTo (54.87f, 20.88f);
    slit.closeSubPath();

    juce::String out;
    out << "#pragma once\n"
           "\n"
           "// Made by tools/logo_paths from DM Sans Bold: do not edit. After changing the\n"
           "// generator, build the corvelle_update_logo_paths target and commit this file.\n"
           "\n"
           "namespace motion::logopaths\n"
           "{\n"
           "// \""
        << word
        << "\" in logo units: ink from x 56.87 to 304.88, baseline 50, capitals 36\n"
           "// high; non-zero winding.\n"
           "inline constexpr const char* letters =\n"
        << literal (toSvg (lettering (bold), 2))
        << "\n"
           "// The ring under the lettering: an outer and an inner ellipse around\n"
           "// (180.875, 56.1), filled even-odd so only the band between them shows.\n"
           "inline constexpr const char* ring =\n"
        << literal (toSvg (ring, 3))
        << "\n"
           "// The slit through the letters, kept unpainted.\n"
           "inline constexpr const char* slit =\n"
        << literal (toSvg (slit, 2))
        << "}  // namespace motion::logopaths\n";
    return out;
}
}  // namespace logopaths
