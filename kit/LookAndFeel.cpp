/*
 * Gives stock JUCE widgets the kit's fonts and palette: the constructor fills in colour ids for
 * what the framework draws itself, and the overrides paint buttons, alerts, text editors, menus
 * and tooltips. Measuring and drawing come in pairs that must stay in step: the menu size function
 * reserves the room that the item and header painters use up, and tooltip bounds and painting both
 * go through tooltipLayout(). Menu metrics are multiplied by the member scale, apart from a few
 * one-pixel lines and insets and the scroll arrows; buttons, alerts and tooltips use fixed sizes.
 */
#include "kit/LookAndFeel.h"

#include "kit/Palette.h"

namespace glimra
{
namespace
{
using juce::jmax;
}  // namespace

// These colours are read from the palette once, here, while the draw methods call palette() on
// each paint. Where p.text serves as a fill, as in highlighted menu rows and switched-on buttons,
// p.textOnLight is the matching text colour.
LookAndFeel::LookAndFeel (Fonts f) : fonts (std::move (f))
{
    const auto& p = palette();
    setColour (juce::PopupMenu::backgroundColourId, p.popup);
    setColour (juce::PopupMenu::textColourId, p.text);
    setColour (juce::PopupMenu::headerTextColourId, p.textDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.text);
    setColour (juce::PopupMenu::highlightedTextColourId, p.textOnLight);
    setColour (juce::AlertWindow::backgroundColourId, p.popup);
    setColour (juce::AlertWindow::textColourId, p.text);
    setColour (juce::AlertWindow::outlineColourId, p.popupEdge);
    setColour (juce::TextButton::buttonColourId, p.surface);
    setColour (juce::TextButton::buttonOnColourId, p.text);
    setColour (juce::TextButton::textColourOffId, p.text);
    setColour (juce::TextButton::textColourOnId, p.textOnLight);
    setColour (juce::TextEditor::backgroundColourId, p.surface);
    setColour (juce::TextEditor::textColourId, p.text);
    setColour (juce::TextEditor::outlineColourId, p.popupEdge);
    setColour (juce::TextEditor::focusedOutlineColourId, p.accent);
    setColour (juce::TextEditor::highlightColourId, p.accent.withAlpha (0.3f));
    setColour (juce::CaretComponent::caretColourId, p.accent);
    setColour (juce::ScrollBar::thumbColourId, p.textDim.withAlpha (0.5f));
    setColour (juce::ResizableWindow::backgroundColourId, p.popup);
    setColour (juce::Label::textColourId, p.text);
    setColour (juce::TooltipWindow::backgroundColourId, p.popup);
    setColour (juce::TooltipWindow::textColourId, p.text);
    setColour (juce::TooltipWindow::outlineColourId, p.popupEdge);
}

LookAndFeel::~LookAndFeel() = default;

// Background and text painting both ask this, so a light fill gets dark text. The captions are
// compared exactly, case included; a button with another caption becomes primary through its
// toggle state or the component ID "primary".
bool LookAndFeel::isPrimary (juce::Button& button)
{
    return button.getToggleState() || button.getComponentID() == "primary" || button.getButtonText() == "Save"
           || button.getButtonText() == "OK";
}

//==============================================================================
juce::MouseCursor LookAndFeel::getMouseCursorFor (juce::Component& component)
{
    // Returning here means that a cursor set on the button, combo box or slider itself is not
    // consulted.
    if (dynamic_cast<juce::Button*> (&component) != nullptr || dynamic_cast<juce::ComboBox*> (&component) != nullptr
        || dynamic_cast<juce::Slider*> (&component) != nullptr)
        return juce::MouseCursor::PointingHandCursor;

    return LookAndFeel_V4::getMouseCursorFor (component);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    // The colour passed in by the framework is ignored, so a button's own buttonColourId has no
    // effect on this fill.
    const auto& p = palette();
    const bool primary = isPrimary (button);
    const auto base = primary ? p.text : p.surface;

    auto fill = base;
    // Pressed is tested first because a pressed button is normally highlighted as well.
    if (down)
        fill = base.darker (0.15f);
    else if (highlighted)
        fill = primary ? base.darker (0.08f) : p.surfaceHover;

    // Inset by 1 so that the outline, centred on this edge, stays inside the component. The clamp
    // keeps a button narrower than 2 from giving a negative size.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) jmax (0, button.getWidth() - 2), (float) jmax (0, button.getHeight() - 2));
    g.setColour (fill);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (primary ? p.text : p.edge);
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A button 20 high gets 11 point-high text; from about 27.3 upwards the cap of 15 applies.
    return fonts.get (true, juce::jmin (0.55f * (float) buttonHeight, 15.0f), 0.0f);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& p = palette();
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (isPrimary (button) ? p.textOnLight : p.text);
    g.drawFittedText (button.getButtonText(),
                      { 6, 2, jmax (0, button.getWidth() - 12), jmax (0, button.getHeight() - 4) },
                      juce::Justification::centred,
                      1);
}

//==============================================================================
void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto& p = palette();
    const auto w = (float) alert.getWidth(), h = (float) alert.getHeight();

    g.setColour (p.popup);
    g.fillRoundedRectangle (0.0f, 0.0f, w - 1.0f, h - 1.0f, 10.0f);
    g.setColour (p.popupEdge);
    // Starting at 0.5 puts the one-pixel stroke on whole pixels, from 0 to 1 and from w - 1 to w.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 10.0f, 1.0f);

    g.setColour (p.accent);
    // The accent bar ends 4 above the text area, so it depends on the framework leaving at least 6
    // free there.
    g.fillRect (20, textArea.getY() - 6, 28, 2);

    g.setColour (p.text);
    textLayout.draw (g, textArea.toFloat());
}

int LookAndFeel::getAlertBoxWindowFlags()
{
    // Replaces the framework's default flags, so no native drop shadow is requested.
    return juce::ComponentPeer::windowAppearsOnTaskbar;
}

juce::Font LookAndFeel::getAlertWindowTitleFont() { return fonts.get (true, 17.0f, 0.0f); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return fonts.get (false, 15.0f, 0.0f); }
juce::Font LookAndFeel::getAlertWindowFont() { return fonts.get (false, 14.0f, 0.0f); }

//==============================================================================
void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (palette().surface);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto& p = palette();
    // Passing true counts focus held by a child component too. The colour comes straight from the
    // palette, so outline colour ids set on the editor are not used here.
    g.setColour (editor.hasKeyboardFocus (true) ? p.accent : p.popupEdge);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f, 1.2f);
}

//==============================================================================
int LookAndFeel::getPopupMenuBorderSize()
{
    return juce::roundToInt (6.0f * scale);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return fonts.get (false, 15.0f * scale, 0.0f);
}

juce::Font LookAndFeel::sectionHeaderFont() const
{
    return fonts.get (true, 11.5f * scale, 0.12f);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = palette();
    g.fillAll (p.popup);
    g.setColour (p.popupEdge);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    const float s = scale;

    // The three cases are told apart by the separator flag first and then by a negative standard
    // height, which is how the framework asks about a section header. For ordinary items that
    // height is otherwise ignored.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = juce::roundToInt (9.0f * s);
    }
    else if (standardMenuItemHeight < 0)
    {
        // A section header; the framework then adds half the height and a
        // quarter of the width.
        idealHeight = juce::roundToInt (24.0f * s * 2.0f / 3.0f);
        // At scale 1 the height is 16, and the framework's extra half makes it 24. Likewise 0.8
        // undoes the added quarter: text 100 wide gives 130 x 0.8 = 104, then 104 + 26 = 130. The
        // text is measured in capitals because the header is drawn that way.
        idealWidth = juce::roundToInt ((30.0f * s + sectionHeaderFont().getStringWidthFloat (text.toUpperCase())) * 0.8f);
    }
    else
    {
        // Measured in bold for every item, so ticking one never widens the menu.
        idealHeight = juce::roundToInt (28.0f * s);
        // At scale 1 the painter uses 56 of these 70 when there is a submenu: 6 for the row inset,
        // 22 for the tick, 24 for the arrow and 4 around the text.
        idealWidth = juce::roundToInt (fonts.get (true, 15.0f * s, 0.0f).getStringWidthFloat (text) + 70.0f * s);
    }
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable*, const juce::Colour*)
{
    const auto& p = palette();
    const float s = scale;
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    if (isSeparator)
    {
        g.setColour (p.separator);
        // The integer division puts the line on a whole pixel row: an area 9 high gives row 4,
        // with 4 rows on each side.
        g.fillRect (juce::Rectangle<float> (x + 10.0f * s, (float) (area.getY() + (area.getHeight() - 1) / 2), jmax (0.0f, w - 20.0f * s), 1.0f));
        return;
    }

    const juce::Rectangle<float> r (x + 3.0f * s, y + 1.0f, jmax (0.0f, w - 6.0f * s), jmax (0.0f, h - 2.0f));
    // A disabled item gets no highlight bar, so its text must keep the dim colour chosen below
    // even under the mouse.
    const bool lit = isActive && isHighlighted;

    if (lit)
    {
        g.setColour (p.text);
        g.fillRoundedRectangle (r, 4.0f * s);
    }

    const auto c = isActive ? (isHighlighted ? p.textOnLight : p.text) : p.textDim.withAlpha (0.55f);

    // t is what remains for the text as columns are cut from it. The tick column goes first and is
    // cut for unticked items too, which keeps the names of all rows aligned.
    auto t = r;
    const auto tick = t.removeFromLeft (juce::jmin (r.getWidth(), 22.0f * s));
    if (isTicked)
    {
        const float d = 7.0f * s;
        g.setColour (lit ? p.textOnLight : p.accent);
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre ({ tick.getCentreX(), r.getCentreY() }));
    }

    if (hasSubMenu)
    {
        // Cut before any text is placed, so neither the name nor the shortcut can run under the
        // arrow.
        const auto column = t.removeFromRight (juce::jmin (t.getWidth(), 24.0f * s));
        const float cx = column.getX() + jmax (0.0f, (column.getWidth() - 6.0f * s) / 2.0f);
        const float cy = r.getCentreY();
        juce::Path chevron;
        chevron.startNewSubPath (cx - 2.5f * s, cy - 4.5f * s);
        chevron.lineTo (cx + 2.5f * s, cy);
        chevron.lineTo (cx - 2.5f * s, cy + 4.5f * s);
        g.setColour (c);
        g.strokePath (chevron, juce::PathStrokeType (1.6f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (c);
    // Ticked names are drawn in bold, the weight used for measuring. The 0.9 below lets a name
    // that is still too long be squeezed to 90 % of its width before it is shortened.
    g.setFont (fonts.get (isTicked, 15.0f * s, 0.0f));
    const juce::Rectangle<float> textBox (t.getX() + 2.0f * s, t.getY(), jmax (0.0f, t.getWidth() - 4.0f * s), t.getHeight());
    g.drawFittedText (text, textBox.toNearestInt(), juce::Justification::centredLeft, 1, 0.9f);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (fonts.get (false, 13.0f * s, 0.0f));
        g.setColour (c.withAlpha (0.7f));
        // The shortcut shares the name's area but is aligned to its right end, which is the
        // submenu column's left edge if there is one.
        g.drawText (shortcutKeyText,
                    juce::Rectangle<float> (t.getX() + 6.0f * s, r.getY(), jmax (0.0f, t.getWidth() - 12.0f * s), r.getHeight()),
                    juce::Justification::centredRight,
                    true);
    }
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    const float s = scale;
    // With the usual height of 24 at scale 1 the text gets 16, with 6 above and 2 below, so a
    // header sits closer to the items it introduces than to those before it.
    const float left = (float) area.getX() + 21.0f * s, top = (float) area.getY() + 6.0f * s;
    const juce::Rectangle<float> box (left, top, jmax (0.0f, (float) area.getRight() - left), jmax (0.0f, (float) area.getBottom() - 2.0f * s - top));
    g.setColour (palette().textDim);
    g.setFont (sectionHeaderFont());
    g.drawFittedText (sectionName.toUpperCase(), box.toNearestInt(), juce::Justification::centredLeft, 1);
}

void LookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const auto& p = palette();
    g.fillAll (p.popup);

    const float cx = (float) width / 2.0f, cy = (float) height / 2.0f;
    // Base and tip trade places around the centre, so both arrows are the same triangle, 10 wide
    // and 5 high.
    const float base = isScrollUpArrow ? cy + 2.5f : cy - 2.5f;
    const float tip = isScrollUpArrow ? cy - 2.5f : cy + 2.5f;
    juce::Path triangle;
    triangle.addTriangle (cx - 5.0f, base, cx + 5.0f, base, cx, tip);
    g.setColour (p.textDim);
    g.fillPath (triangle);
}

//==============================================================================
juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    const auto own = label.getFont();
    // Only labels still on the default sans-serif name are switched to the kit's font, keeping
    // their height and boldness. A label given another typeface keeps its font untouched.
    if (own.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return fonts.get (own.isBold(), own.getHeight(), 0.0f);
    return own;
}

juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text) const
{
    const auto& p = palette();
    // Only the first line break separates title from body; later ones stay in the body. A text
    // without a break is all title, and one ending in its only break has an empty body and so adds
    // no blank line.
    const int lineBreak = text.indexOfChar ('\n');
    const auto title = lineBreak < 0 ? text : text.substring (0, lineBreak);
    const auto rest = lineBreak < 0 ? juce::String() : text.substring (lineBreak + 1);

    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    // The break stays with the title so that the body starts on a line of its own.
    s.append (rest.isEmpty() ? title : title + "\n", fonts.get (true, 14.0f, 0.0f), p.text);
    if (rest.isNotEmpty())
        s.append (rest, fonts.get (false, 13.5f, 0.0f), p.textDim);

    juce::TextLayout layout;
    // Lines wrap at 320, and getTooltipBounds() takes its size from the result, so short tips stay
    // narrow.
    layout.createLayout (s, 320.0f);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse, juce::Rectangle<int> parent)
{
    const auto layout = tooltipLayout (tipText);
    const int lw = (int) std::ceil (layout.getWidth());
    const int lh = (int) std::ceil (layout.getHeight());

    // The added 24 and 16 are the padding that drawTooltip() takes off again as 12 and 8 on each
    // side; change them together.
    int w = lw + 24, h = lh + 16;
    // Past the middle of the parent the tip flips to the other side of the mouse. With the mouse
    // at 700 in a parent 800 wide and text 100 wide, x is 564 and the right edge 688, 12 short of
    // the mouse.
    int x = mouse.x > parent.getX() + parent.getWidth() / 2 ? mouse.x - lw - 36 : mouse.x + 24;
    int y = mouse.y > parent.getY() + parent.getHeight() / 2 ? mouse.y - lh - 22 : mouse.y + 6;

    // The size is limited before the position, so that a tip as large as its parent lands on the
    // parent's origin. The jmax keeps the upper limit from dropping below the lower one, which
    // jlimit requires.
    w = juce::jmin (w, parent.getWidth());
    h = juce::jmin (h, parent.getHeight());
    x = juce::jlimit (parent.getX(), parent.getX() + jmax (0, parent.getWidth() - w), x);
    y = juce::jlimit (parent.getY(), parent.getY() + jmax (0, parent.getHeight() - h), y);
    return { x, y, w, h };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& p = palette();
    g.setColour (p.popup);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);
    g.setColour (p.popupEdge);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 6.0f, 1.0f);

    // Laid out afresh from the text; because the same function measured it, the lines break where
    // the bounds assumed.
    tooltipLayout (text).draw (g, { 12.0f, 8.0f, jmax (0.0f, (float) width - 24.0f), jmax (0.0f, (float) height - 16.0f) });
}
}  // namespace glimra
