// Construction, placement, painting, resizing and destruction of the window,
// and its inspection surface.

#include "editor/GlimraEditor.h"

#include "core/Product.h"
#include "editor/WindowSize.h"
#include "kit/Palette.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
const char* const resourceNames[] = { "pulse@1x.jpg", "pulse@2x.jpg", "scene@1x.jpg", "scene@2x.jpg", "sheen@1x.jpg", "sheen@2x.jpg", "glimras@1x.jpg", "glimras@2x.jpg", "DMSans-Regular.ttf", "DMSans-Bold.ttf", "brennmark-wordmark-white.png" };

// Null when the name is not found.
juce::Typeface::Ptr typefaceFrom (const char* name)
{
    int size = 0;
    if (const auto* data = GlimraEditor::resource (name, size))
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    return {};
}

// Cast to int where the constructor passes it to the tooltip window.
constexpr float tooltipDelayMs = 700.0f;
}  // namespace

// These boxes are in canvas units, before resized() scales the canvas. Each is centred under or
// between knobs: 36 + 264 / 2 = 168 is the Thump knob's x, 707 + 170 / 2 = 792 is Snap's, and 330
// + 300 / 2 = 480 is the canvas's middle, halfway between Punch and Tune.
const juce::Rectangle<int> GlimraEditor::typeBox { 36, 470, 264, 36 };
const juce::Rectangle<int> GlimraEditor::layersBox { 330, 386, 300, 32 };
const juce::Rectangle<int> GlimraEditor::soloBox { 707, 470, 170, 36 };

// Returns a pointer into the program's embedded data, which the caller must not free. The file
// name is matched in resourceNames, and its index then gives the identifier that BinaryData is
// asked for.
const char* GlimraEditor::resource (const juce::String& name, int& size)
{
    // Cleared first, so that both null returns below leave a size of 0.
    size = 0;
    for (int i = 0; i < (int) std::size (resourceNames); ++i)
    {
        if (name != resourceNames[i])
            continue;
        // The names table could be longer than the embedded list; without this check the next line
        // would index past that list's end.
        if (i >= BinaryData::namedResourceListSize)
            return nullptr;
        return BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
    }
    return nullptr;
}

//==============================================================================
GlimraEditor::Content::Content (GlimraEditor& owner) : logo (owner.art, owner.fonts, "CORVELLE EFFECT"),
                                                       editor (owner) {}

GlimraEditor::Content::~Content() = default;

// Works out the header's texts and the wordmark's box without drawing. paint() draws these same
// texts and textLayout() reports them, so the two cannot drift apart.
glimra::Layout GlimraEditor::Content::layout() const
{
    const auto& f = editor.fonts;
    auto widthOf = [] (const juce::Font& font, const juce::String& text)
    { return font.getStringWidthFloat (text); };

    // Tries heights from 9.5 down in steps of 0.25 until the title fits. Quarters are exact in a
    // float, so the comparison below meets 7.5 exactly.
    float height = 9.5f;
    for (;; height -= 0.25f)
    {
        // The smallest height is taken without measuring, so the loop ends even when no size fits;
        // 7.75 is the last one measured.
        if (height <= 7.5f)
        {
            height = 7.5f;
            break;
        }
        const auto bold = f.get (true, height, 0.1f);
        const auto regular = f.get (false, height, 0.1f);
        // The line starts at x = 24 and may reach 234, which leaves 6 units before the menu key at
        // 240.
        if (24.0f + widthOf (bold, "GROVANE ") + widthOf (regular, "CORVELLE EFFECT") <= 234.0f)
            break;
    }

    // The fonts measured in the loop went out of scope with it, so they are made again at the
    // chosen height.
    const auto bold = f.get (true, height, 0.1f);
    const auto regular = f.get (false, height, 0.1f);
    const auto& p = glimra::palette();

    glimra::Layout out;
    // Rounded up with one unit to spare, so that a fractional width does not cut the last letter:
    // 41.3 becomes 43.
    const float firstWidth = std::ceil (widthOf (bold, "GROVANE")) + 1.0f;
    out.texts.push_back ({ "GROVANE", bold, { 24.0f, 21.0f, firstWidth, 14.0f }, juce::Justification::centredLeft, p.text, false });
    // The second text starts one regular space after the first box, and its own box takes whatever
    // is left up to 234.
    const float x = 24.0f + firstWidth + widthOf (regular, " ");
    out.texts.push_back ({ "CORVELLE EFFECT", regular, { x, 21.0f, 234.0f - x, 14.0f }, juce::Justification::centredLeft, p.textDim, false });

    // Ten units high, with the width following the image's proportions: a 400 by 40 image gives
    // 100. The validity check also keeps a height of 0 out of the division. paint() repeats this
    // formula, so change both together.
    if (editor.wordmark.isValid())
        out.shapes.push_back ({ { 24.0f, 8.0f, 10.0f * (float) editor.wordmark.getWidth() / (float) editor.wordmark.getHeight(), 10.0f }, 0 });
    return out;
}

// The order is back to front: the scene, then the two bars over it, then the separators, the
// wordmark and the texts. Child components paint on top of this afterwards.
void GlimraEditor::Content::paint (juce::Graphics& g)
{
    const auto& p = glimra::palette();
    editor.art.draw (g, { 0.0f, 0.0f });
    motion::LogoView::darkenSlot (g, { 0.0f, 0.0f });

    g.setColour (p.black);
    // The header covers y 0 to 40 and the footer 544 to 600. The separators in the footer stand in
    // the gaps between the output meter (ends at 332), the gain strips (368 to 752) and the engage
    // key (from 800).
    g.fillRect (0, 0, 960, 40);
    g.fillRect (0, 544, 960, 56);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.fillRect (346, 554, 1, 36);
    g.fillRect (786, 554, 1, 36);

    if (editor.wordmark.isValid())
    {
        // Images are drawn with the context's current opacity, which the separators' colour left
        // at 0.16; without this the wordmark would be almost invisible.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto w = 10.0f * (float) editor.wordmark.getWidth() / (float) editor.wordmark.getHeight();
        g.drawImage (editor.wordmark, { 24.0f, 8.0f, w, 10.0f }, juce::RectanglePlacement::stretchToFit);
    }

    for (const auto& t : layout().texts)
    {
        g.setColour (t.colour);
        g.setFont (t.font);
        g.drawText (t.text, t.box, t.justification, false);
    }
}

//==============================================================================
GlimraEditor::GlimraEditor (KOLTProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      content (*this),
      gainMeters (fonts),
      menuKey (fonts, "Menu", glimra::Icon::Menu, {}),
      saveKey (fonts, "Save", glimra::Icon::Save, {}),
      previousKey (fonts, "Previous preset", glimra::Icon::Previous, {}),
      nextKey (fonts, "Next preset", glimra::Icon::Next, {}),
      aKey (fonts, "A", glimra::Icon::None, "A"),
      bKey (fonts, "B", glimra::Icon::None, "B"),
      copyKey (fonts, "A>B", glimra::Icon::None, "A>B"),
      undoKey (fonts, "Undo", glimra::Icon::Undo, {}),
      redoKey (fonts, "Redo", glimra::Icon::Redo, {}),
      settingsKey (fonts, "Settings", glimra::Icon::Settings, {}),
      helpKey (fonts, "Help", glimra::Icon::Help, {}),
      presetField (fonts),
      inMeter (fonts, "IN"),
      outMeter (fonts, "OUT"),
      engageKey (fonts),
      tooltips (this, (int) tooltipDelayMs),
      updater (kolt::productId, "1.0.0", *this, nullptr)
{
    // Starting readings: the two layer strips begin at -40, while the PUNCH strip shows a lift,
    // for which 0 means none.
    gainMeters.strips[0].shownDb = -40.0f;
    gainMeters.strips[1].shownDb = -40.0f;
    gainMeters.strips[2].shownDb = 0.0f;
    // The meters only display, so clicks pass through to whatever lies behind them.
    inMeter.setInterceptsMouseClicks (false, false);
    outMeter.setInterceptsMouseClicks (false, false);
    // An opaque component promises to fill its whole bounds, which spares repainting the canvas
    // beneath it whenever a meter moves.
    inMeter.setOpaque (true);
    outMeter.setOpaque (true);
    notices.setWantsKeyboardFocus (true);
    notices.setInterceptsMouseClicks (true, true);

    // Typefaces, wordmark, look-and-feel.
    fonts.regular = typefaceFrom ("DMSans-Regular.ttf");
    fonts.bold = typefaceFrom ("DMSans-Bold.ttf");
    // Both font sets share the same typefaces. They must be filled before the look-and-feel, knobs
    // and keys below are built from them.
    kitFonts.regular = fonts.regular;
    kitFonts.bold = fonts.bold;
    {
        int size = 0;
        if (const auto* data = resource ("brennmark-wordmark-white.png", size))
            wordmark = juce::ImageFileFormat::loadFrom (data, (size_t) size);  // not cached: see SceneArt::image
    }
    lookAndFeel = std::make_unique<glimra::LookAndFeel> (fonts);
    // Components keep only a plain pointer to the look-and-feel, so the destructor has to detach
    // it from both places before it is freed.
    setLookAndFeel (lookAndFeel.get());
    tooltips.setLookAndFeel (lookAndFeel.get());

    // The canvas.
    addAndMakeVisible (content);
    // The canvas keeps its design size for good; resized() scales it with a transform, which is
    // why the children's bounds below are fixed numbers.
    content.setBounds (0, 0, canvasWidth, canvasHeight);
    content.setOpaque (true);

    const auto& pal = glimra::palette();

    // The light layers, each over its bitmap's area of the scene, and the logo.
    glimrasLeaf = std::make_unique<motion::LightLeaf> (art, art.glimras, art.glimras.area, 13, 0.0f, 1.25f, "glimras");
    sheenLeaf = std::make_unique<motion::LightLeaf> (art, art.sheen, art.sheen.area, 9, 0.5f, 1.5f, "kit sheen");
    pulseLeaf = std::make_unique<motion::LightLeaf> (art, art.pulse, art.pulse.area, 13, 0.0f, 1.25f, "pulse");
    // Children paint in the order they are added: the logo lies lowest, the light leaves above it,
    // and the controls added later above those.
    content.addAndMakeVisible (content.logo);
    content.addAndMakeVisible (*sheenLeaf);
    content.addAndMakeVisible (*pulseLeaf);
    content.addAndMakeVisible (*glimrasLeaf);
    content.logo.setBounds (284, 44, 392, 110);

    // Knobs.
    using KS = glimrakit::KnobSize;
    // makeKnob() creates each knob, so these calls must come before the lines that set its formats
    // and texts. Centres are in canvas units and mirror each other about x = 480: 168 and 792, 420
    // and 540.
    makeKnob (thumpKnob, KOLTParams::ID::thump, KS::Big, "Thump", 150.0f, { 168, 318 }, "THUMP\nAdds a tuned sub under every kick: weight you feel, without replacing the kick. Level-matched. 0 to 100 %.");
    makeKnob (snapKnob, KOLTParams::ID::snap, KS::Big, "Snap", 150.0f, { 792, 318 }, "SNAP\nAdds a short burst of noise on every snare: a crisper crack. Longer and louder as you turn it up (40 to 120 ms). 0 to 100 %.");
    makeKnob (punchKnob, KOLTParams::ID::punch, KS::Medium, "Punch", 56.0f, { 420, 486 }, "PUNCH\nSharper fronts on every hit, above 100 Hz. 0 to 100 %.");
    makeKnob (tuneKnob, KOLTParams::ID::tune, KS::Medium, "Tune", 56.0f, { 540, 486 }, "TUNE\nThe sub's note under the kicks: set it to your song's key. 40 to 80 Hz.");
    makeKnob (mixKnob, KOLTParams::ID::mix, KS::Small, "Mix", 22.0f, { 178, 572 }, "MIX\nThe whole effect against your dry drums. 0 to 100 %.");

    // The slider hands over doubles, while the parameter texts take floats.
    auto percent = [] (double v)
    { return KOLTParams::percentText ((float) v); };
    thumpKnob->formatValue = percent;
    thumpKnob->formatMeaning = [] (double v)
    { return KOLTParams::thumpMeaning ((float) v); };
    thumpKnob->texts.lowEnd = "OFF";
    thumpKnob->texts.highEnd = "HUGE";
    snapKnob->formatValue = percent;
    snapKnob->formatMeaning = [] (double v)
    { return KOLTParams::snapMeaning ((float) v); };
    snapKnob->texts.lowEnd = "OFF";
    snapKnob->texts.highEnd = "CRACK";
    // Tune reads as a note name where the other four knobs read as a percentage.
    tuneKnob->formatValue = [] (double v)
    { return KOLTParams::noteName ((float) v); };
    punchKnob->formatValue = percent;
    mixKnob->formatValue = percent;

    // Selectors.
    typeKeys = makeChoiceKeys ("Type", { "ACOUSTIC", "HIP-HOP", "ELECTRONIC" }, { "ACOUSTIC\nFor live drums: a short, subtle sub and a bright snap.", "HIP-HOP\nFor beats and breaks: a longer sub and a darker snap.", "ELECTRONIC\nFor programmed kits: a tight sub and a white-noise snap." }, "TYPE\nThe sub's length and the snap's colour.", typeBox, KOLTParams::ID::type);
    // Set here and not in makeChoiceKeys(), because each selector has its own handler; the right
    // click is already wired there.
    typeKeys->onChoose = [this] (int index)
    { chooseType (index); };
    layersKeys = makeChoiceKeys ("Layers", { "AUTO", "KICK ONLY", "SNARE ONLY" }, { "AUTO\nFor a kit or a loop: tells the kicks from the snares and gives each its layer.", "KICK ONLY\nFor a kick track: every kick gets the sub, nothing gets the snap.", "SNARE ONLY\nFor a snare or clap track: every hit gets the snap, nothing gets the sub." }, "LAYERS\nWhat is on the track: a whole kit, a kick alone or a snare alone.", layersBox, KOLTParams::ID::layers);
    layersKeys->onChoose = [this] (int index)
    { chooseLayers (index); };

    // LAYER SOLO, lit only by its parameter.
    soloKey = std::make_unique<koltkit::FootKey> (kitFonts, finish, "Layer Solo", "LAYER SOLO", pal.accent, true, glimrakit::Icon::None);
    soloKey->setTooltip ("LAYER SOLO\nListen to only what is added: the sub under the kicks and the snap on the snares.");
    soloKey->setBounds (soloBox);
    // A click must not flip the key by itself. It asks toggleSolo() instead, so the light cannot
    // disagree with the parameter when the host changes it.
    soloKey->setClickingTogglesState (false);
    soloKey->onClick = [this]
    { toggleSolo(); };
    content.addAndMakeVisible (*soloKey);

    // The gain strips.
    const juce::Rectangle<int> stripBounds[] = { { 368, 544, 120, 56 }, { 500, 544, 120, 56 }, { 632, 544, 120, 56 } };
    // Tips, bounds and gainMeters.strips share one index: 0 is thump, 1 snap, 2 punch. The strips
    // are 120 wide and start 132 apart, which leaves gaps of 12.
    const char* stripTips[] = { "THUMP\nThe sub added under the kicks (its peak).",
                                "SNAP\nThe snap added on the snares (its peak).",
                                "PUNCH\nHow far PUNCH lifts the fronts of the hits, up to 6 dB." };
    for (int i = 0; i < 3; ++i)
    {
        auto& strip = gainMeters.strips[(size_t) i];
        strip.setBounds (stripBounds[i]);
        content.addAndMakeVisible (strip);
        strip.setTooltip (stripTips[i]);
    }

    // Header keys and the preset field.
    for (auto* key : headerKeys())
    {
        content.addAndMakeVisible (*key);
        // One handler serves the whole row and tells the keys apart by name, so a key's name is
        // its identity and not just a label. The captured pointer is to a member of this editor
        // and lives as long as the handler.
        key->onClick = [this, key]
        { headerKeyClicked (key->getName()); };
    }
    // Bounds and tips follow the order of headerKeys(), eleven of each. The loops below run to the
    // number of keys, so a new key needs an entry in both arrays at the same position, or the
    // indexes run past their ends.
    const juce::Rectangle<int> keyBounds[] = { { 240, 6, 28, 28 }, { 272, 6, 28, 28 }, { 524, 6, 28, 28 }, { 556, 6, 28, 28 }, { 684, 6, 28, 28 }, { 716, 6, 28, 28 }, { 748, 6, 44, 28 }, { 804, 6, 28, 28 }, { 836, 6, 28, 28 }, { 876, 6, 28, 28 }, { 908, 6, 28, 28 } };
    const char* keyTips[] = { "MENU\nPresets, reset to default, save and load preset files, check for updates.",
                              "SAVE\nSave these settings as a preset file.",
                              "PREVIOUS PRESET",
                              "NEXT PRESET",
                              "A\nEdit settings A.",
                              "B\nEdit settings B.",
                              "A>B\nOn A: copy A to B. On B: copy A over these settings.",
                              "UNDO\nCtrl+Z",
                              "REDO\nCtrl+Shift+Z or Ctrl+Y",
                              "SETTINGS\nWindow size, MIDI, notices, about.",
                              "HELP\nOpens the manual." };
    {
        const auto keys = headerKeys();
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i]->setBounds (keyBounds[i]);
        // Fills the space between Save, which ends at 300, and Previous, which starts at 524, with
        // 4 units free on each side.
        presetField.setBounds (304, 6, 216, 28);
        content.addAndMakeVisible (presetField);
        presetField.onClick = [this]
        { showPresetMenu (false, presetField); };
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i]->setTooltip (keyTips[i]);
        presetField.setTooltip ("PRESET\nThe preset these settings came from. Click for the list.");
    }

    // Meters and the engage key.
    content.addAndMakeVisible (inMeter);
    content.addAndMakeVisible (outMeter);
    inMeter.setBounds (24, 544, 120, 56);
    outMeter.setBounds (212, 544, 120, 56);
    content.addAndMakeVisible (engageKey);
    engageKey.setBounds (800, 552, 136, 40);
    engageKey.onClick = [this]
    { toggleEngage(); };
    // The engage key shows the opposite of the bypass parameter, but it is bypass that a
    // controller is mapped to.
    engageKey.onRightClick = [this]
    { showLearnMenu (KOLTParams::ID::bypass); };
    engageKey.setTooltip ("ENGAGE\nThe effect on or off (the host's bypass).");
    soloKey->onRightClick = [this]
    { showLearnMenu (KOLTParams::ID::layerSolo); };

    // Bypass, listeners, keyboard, learn callback.
    bypass = processor.parameterState.getParameter (KOLTParams::ID::bypass);
    // Listening starts before the state is first read by refreshKeys() below, so a change made in
    // between is not missed. The destructor removes the same listeners. Such callbacks may arrive
    // on a thread other than the message thread.
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
    setWantsKeyboardFocus (true);
    // This is a single slot on the processor, which outlives the window; the destructor must clear
    // it.
    processor.midiLearn.onLearnStateChange = [this]
    { learnStateChanged(); };

    // Size rules.
    setOpaque (true);
    // The host or window frame may resize the editor, but no corner handle is added.
    setResizable (true, false);
    // These are 0.75 and 2 times the 960-unit canvas width, and each pair has the ratio 1.6 that
    // is fixed below.
    setResizeLimits (720, 450, 1920, 1200);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (1.6);

    // The notices, in the palette's colours.
    notices.panelColour = pal.popup;
    notices.textColour = pal.text;
    notices.buttonColour = pal.text;
    notices.fieldColour = pal.surface;
    notices.repaint();
    // Added hidden, and after the canvas, so it covers the canvas when shown.
    addChildComponent (notices);

    // The scene under four of the knobs, for their frosted windows.
    for (auto* knob : { thumpKnob.get(), snapKnob.get(), punchKnob.get(), tuneKnob.get() })
    {
        // Position plus offset is the dial's centre in canvas units; half the diameter back from
        // it is the corner of the dial's square. With a centre of (168, 318) and a diameter of 150
        // that is (93, 243).
        const auto topLeft = knob->getPosition().toFloat() + knob->offset - juce::Point<float> (knob->diameter, knob->diameter) * 0.5f;
        const auto box = juce::Rectangle<float> (topLeft.x, topLeft.y, knob->diameter, knob->diameter);
        // Rounded outwards to whole units, so the crop covers the entire dial: edges at 93.5 and
        // 243.5 give 93 to 244.
        const auto left = (int) std::floor (box.getX()), top = (int) std::floor (box.getY());
        const auto right = (int) std::ceil (box.getRight()), bottom = (int) std::ceil (box.getBottom());
        knob->painter.backdrop = art.crop ({ left, top, right - left, bottom - top }, (float) knobBackdropScale);
        knob->painter.cachedScale = 0.0f;
    }

    // In step with the processor, then at the stored size: only after that does a
    // resize schedule a save.
    refreshKeys();
    updateMotion (engaged());
    const auto scale = windowsize::load (kolt::productId);
    // Remembered as the width the window opened at, which resized() compares with to tell a user's
    // choice from the host's layout.
    openedWidth = juce::roundToInt ((float) canvasWidth * scale);
    // Calls resized() at once, while sizeRestored is still false, so restoring the size does not
    // store it again.
    setSize (openedWidth, juce::roundToInt ((float) canvasHeight * scale));
    // The size is stored as a scale of the canvas width, not in pixels: 1200 wide is 1.25.
    saveSize.onSave = [this]
    { windowsize::save (kolt::productId, (float) getWidth() / (float) canvasWidth); };
    sizeRestored = true;
    updateTimer();
}

// The order matters. The size is stored while the editor is still whole, then the timer and the
// processor's ways back into this object are cut, then windows using the look-and-feel close, and
// only then is it detached.
GlimraEditor::~GlimraEditor()
{
    // A resize less than half a second ago has not been stored yet: store it now,
    // or the next window opens at the old size.
    saveSize.flush();
    // Nothing scheduled may fire once the editor is gone.
    saveSize.cancel();
    stopTimer();

    // The parameters belong to the processor and would go on calling a destroyed listener.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);

    // Cleared before cancelling, so that the cancel cannot call back into an editor being
    // destroyed. A learn still waiting ends with the window.
    processor.midiLearn.onLearnStateChange = nullptr;
    if (processor.midiLearn.state != MidiLearnManager::Idle)
        processor.midiLearn.cancel();

    // Must run while lookAndFeel still exists, since open menus are recognised by comparing
    // against its address.
    closeWindowsUsingLookAndFeel();
    tooltips.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void GlimraEditor::closeWindowsUsingLookAndFeel()
{
    // Menus and alert windows sit on the desktop, outside this component, and
    // would otherwise outlive the look-and-feel they draw with.
    bool menuOpen = false;
    auto& desktop = juce::Desktop::getInstance();
    // Only looks and sets a flag. The menus are dismissed after the loop, because closing them
    // changes the desktop's list. Alert windows are left out here and deleted from their own list
    // below.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i))
            if (&c->getLookAndFeel() == lookAndFeel.get() && dynamic_cast<juce::AlertWindow*> (c) == nullptr)
                menuOpen = true;
    // The call dismisses all open JUCE menus, including those of another instance, so it is made
    // only when one of them draws with this look-and-feel.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    // These are safe pointers: a message the user has already closed has deleted itself and reads
    // as null here.
    for (auto& alert : alerts)
        if (auto* window = alert.getComponent())
            delete window;
    alerts.clear();
}

// Creates the knob in the caller's slot, ties it to its parameter and places it on the canvas.
// Each slot is filled once: the attachment holds a reference to the knob, so replacing the knob
// while its attachment lives would leave that reference dangling.
void GlimraEditor::makeKnob (std::unique_ptr<koltkit::RoomKnob>& slot, const char* parameterID, glimrakit::KnobSize size, const juce::String& label, float diameter, juce::Point<int> centre, const juce::String& tooltip)
{
    slot = std::make_unique<koltkit::RoomKnob> (kitFonts, finish, size, label, glimra::palette().accent, centre.toFloat(), diameter);
    auto& knob = *slot;
    knob.setTooltip (tooltip);
    // The history belongs to the processor, so undo steps survive closing the window.
    knob.undoHistory = &processor.undoHistory;

    // Null for an unknown ID, which the assertion reports in debug builds only; the ID must name
    // an existing parameter, as it is dereferenced next.
    auto* parameter = processor.parameterState.getParameter (parameterID);
    jassert (parameter != nullptr);
    // Keeps knob and parameter in step both ways. No JUCE undo manager is passed, as the knob has
    // the processor's history.
    attachments.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, knob, nullptr));
    // The parameter stores its default as 0 to 1 while the knob works in real units: on a linear
    // 40 to 80 range, 0.5 becomes 60. Alt with a single click resets as well.
    knob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::ModifierKeys::altModifier);

    // The handler keeps its own copy of the ID and does not depend on the caller's pointer.
    const juce::String id (parameterID);
    knob.onRightClick = [this, id]
    { showLearnMenu (id); };
    content.addAndMakeVisible (knob);
}

// The caller owns the result; the canvas only refers to it. No attachment is made: parameterID
// serves only the learn menu, and choices reach the editor through onChoose, which the caller
// sets.
std::unique_ptr<koltkit::ChoiceKeys> GlimraEditor::makeChoiceKeys (const juce::String& title, const juce::StringArray& options, const juce::StringArray& tips, const juce::String& tooltip, juce::Rectangle<int> bounds, const char* parameterID)
{
    auto keys = std::make_unique<koltkit::ChoiceKeys> (kitFonts, finish, title, options, glimra::palette().accent);
    keys->optionTooltips = tips;
    keys->setTooltip (tooltip);
    keys->setBounds (bounds);
    const juce::String id (parameterID);
    keys->onRightClick = [this, id]
    { showLearnMenu (id); };
    content.addAndMakeVisible (*keys);
    return keys;
}

//==============================================================================
std::vector<koltkit::RoomKnob*> GlimraEditor::knobs() const
{
    return { thumpKnob.get(), snapKnob.get(), punchKnob.get(), tuneKnob.get(), mixKnob.get() };
}

// The order here is a contract with the constructor's bounds and tips, which are matched by index.
std::vector<glimra::DarkKey*> GlimraEditor::headerKeys() const
{
    // The keys are plain members and so const inside this method; the knobs sit behind unique_ptr
    // and need no such cast.
    auto* self = const_cast<GlimraEditor*> (this);
    return { &self->menuKey, &self->saveKey, &self->previousKey, &self->nextKey, &self->aKey, &self->bKey, &self->copyKey, &self->undoKey, &self->redoKey, &self->settingsKey, &self->helpKey };
}

// The parameter is the bypass, so below 0.5 means the effect is on. Without the parameter the
// effect counts as on.
bool GlimraEditor::engaged() const { return bypass == nullptr || bypass->getValue() < 0.5f; }

void GlimraEditor::paint (juce::Graphics& g)
{
    // The canvas covers the window only at the design's aspect ratio; a host that
    // sizes the window otherwise must not show undefined pixels beside it.
    g.fillAll (juce::Colours::black);
}

void GlimraEditor::resized()
{
    // The scale comes from the width alone; 1440 gives 1.5. The height follows as long as the
    // ratio of 1.6 holds.
    const float s = (float) getWidth() / (float) canvasWidth;
    content.setTransform (juce::AffineTransform::scale (s));
    // The notices are a sibling of the canvas, not a child, so they take the window's real size
    // and are not scaled.
    notices.setBounds (getLocalBounds());
    // A resize may arrive before the look-and-feel exists. Its scale stops at 1.5 even though the
    // window can reach 2.
    if (lookAndFeel != nullptr)
        lookAndFeel->scale = juce::jlimit (0.75f, 1.5f, s);

    if (sizeRestored)
    {
        // Until the window has had another width, a resize to the one it opened
        // at is the host laying it out again, no choice of the user's. After that
        // every resize is the latest choice, one back to the opening size too,
        // and must win over what another instance stored meanwhile.
        resizedByUser = resizedByUser || getWidth() != openedWidth;
        if (resizedByUser)
            saveSize.schedule();
    }
    updateTimer();
}

// Whether the editor is on screen depends on its own visibility and on its parents', so both
// callbacks decide again about the timer.
void GlimraEditor::visibilityChanged() { updateTimer(); }

void GlimraEditor::parentHierarchyChanged() { updateTimer(); }

// Clamps the scale and then only sets the size; resized() does the scaling and schedules the save,
// just as for a dragged window.
void GlimraEditor::setScale (float scale)
{
    scale = juce::jlimit (windowsize::minScale, windowsize::maxScale, scale);
    setSize (juce::roundToInt ((float) canvasWidth * scale), juce::roundToInt ((float) canvasHeight * scale));
}

// Tells whether the screen's usable area can hold the window at this scale, with 32 spare in
// height: 1.5 needs 1440 by 932.
bool GlimraEditor::sizeFits (float scale) const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    // An editor not yet on screen has no useful position, so the display at the desktop's origin
    // is asked, then the primary one.
    if (isShowing())
        display = displays.getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        display = displays.getDisplayForRect ({ 0, 0, 1, 1 });
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    // With no display known there is nothing to measure against, so no size is ruled out.
    if (display == nullptr)
        return true;
    const auto area = display->userArea;
    return (float) area.getWidth() >= (float) canvasWidth * scale && (float) area.getHeight() >= (float) canvasHeight * scale + 32.0f;
}

//==============================================================================
bool GlimraEditor::keyboardIsHere (const juce::Component* closing) const
{
    // True when the component or a child has the focus, or when its native window does although no
    // component in it holds it. Null is accepted, as a caller may have no closing window to name.
    const auto has = [] (const juce::Component* c)
    {
        if (c == nullptr)
            return false;
        const auto* peer = c->getPeer();
        return c->hasKeyboardFocus (true) || (peer != nullptr && peer->isFocused());
    };
    if (has (this) || has (closing))
        return true;

    // Another program's window took it (the host's, where the host is one).
    if (! juce::Process::isForegroundProcess())
        return false;

#if JUCE_LINUX || JUCE_BSD
    // No window of the plug-in has it, yet none lost it to another program: it
    // was in one that has just gone (a menu takes the keyboard when clicked, and
    // its submenus close before the menu reports), and the X server gave it to no
    // window.
    return true;
#else
    // Menus take no keyboard here: with no window of the plug-in holding it,
    // another window of the same process (the host's) has it.
    return false;
#endif
}

void GlimraEditor::returnKeyboard (const juce::Component* closing)
{
    // Takes the keyboard only if the plug-in had it, so closing a message does not pull it away
    // from the host or another program.
    if (isShowing() && keyboardIsHere (closing))
        takeKeyboard();
}

void GlimraEditor::takeKeyboard()
{
    // The window at the system's level, then the editor inside it, where the
    // shortcuts are.
    if (auto* peer = getPeer())
        peer->grabFocus();
    grabKeyboardFocus();
}

// Shows a message without blocking. Ownership passes from the caller to JUCE's modal handling,
// which deletes the window on dismissal, while the alerts list keeps a safe pointer so that the
// destructor can delete one still open.
void GlimraEditor::openAlert (std::unique_ptr<juce::AlertWindow> alert)
{
    alert->setLookAndFeel (lookAndFeel.get());
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    // Drops entries for messages already closed, so the list does not grow over the editor's life.
    alerts.removeIf ([] (const auto& a)
                     { return a == nullptr; });
    alerts.add (alert.get());
    auto* window = alert.release();
    // Called while the message still exists, just before it deletes itself.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<GlimraEditor> (this), closing = juce::Component::SafePointer<juce::AlertWindow> (window)] (int)
                                                                        {
                                                                            // The message may outlast the editor, hence the
                                                                            // check. The closing window is passed on because the
                                                                            // keyboard may still be in it.
                                                                            if (safe != nullptr)
                                                                                safe->returnKeyboard (closing.getComponent()); }),
                             true);
}

namespace
{
// A message with an address or a path under it, in a field wide enough to show
// it whole, selected, so the user can copy it at once.
class MessageWithCopyable : public juce::AlertWindow
{
public:
    MessageWithCopyable (const juce::String& title, const juce::String& message, const juce::String& copyable, const juce::Font& font, juce::Component* associated)
        : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associated)
    {
        // Set before the text, because a TextEditor applies its font only to text added
        // afterwards.
        field.setFont (font);
        field.setText (copyable, false);
        field.setReadOnly (true);
        field.setSelectAllWhenFocused (true);
        // Return and Escape still close the message.
        field.setEscapeAndReturnKeysConsumed (false);
        // As wide as the text plus 24, up to 900: a text of 300 gives 324, and a longer one than
        // fits scrolls.
        field.setSize (juce::jmin (900, font.getStringWidth (copyable) + 24), 26);
        // Ahead of the button, which the window orders first, and above it: the
        // field takes the keyboard when the message opens.
        field.setExplicitFocusOrder (1);
        field.selectAll();
        // The window does not take ownership of the field, which stays a member of this class.
        addCustomComponent (&field);
    }

    juce::TextEditor field;  // unnamed: the window would label it with its name
};
}  // namespace

void GlimraEditor::showMessage (const juce::String& title, const juce::String& message, const juce::String& copyable)
{
    // Recorded before the check below, so the text can be read even when no window is opened.
    lastMessage = copyable.isEmpty() ? message : message + "\n" + copyable;
    if (! interactive)
        return;
    if (copyable.isEmpty())
        openAlert (std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, this));
    else
        openAlert (std::make_unique<MessageWithCopyable> (title, message, copyable, lookAndFeel->getAlertWindowFont(), this));
}

void GlimraEditor::showAbout()
{
    openAlert (std::make_unique<juce::AlertWindow> (kolt::productName, "Version 1.0.0", juce::MessageBoxIconType::NoIcon, this));
}

//==============================================================================
void GlimraEditor::textLayout (std::vector<PlacedText>& texts, std::vector<PlacedShape>& shapes) const
{
    // Shifts a component's layout from its own coordinates to the canvas's: a box at (4, 2) in the
    // preset field at (304, 6) is reported at (308, 8). Empty texts are left out.
    auto add = [&] (const glimra::Layout& layout, const juce::String& owner, juce::Point<int> offset, juce::Rectangle<float> ownerBounds)
    {
        const auto o = offset.toFloat();
        for (const auto& t : layout.texts)
        {
            if (t.text.isEmpty())
                continue;
            // The copy is moved first, because ink() is called on it afterwards and has to work
            // from the box on the canvas.
            auto moved = t;
            moved.box = t.box + o;
            texts.push_back ({ t.text, t.font, moved.box, t.justification.getFlags(), t.colour, t.flag, moved.ink(), owner, ownerBounds });
        }
        for (const auto& s : layout.shapes)
            shapes.push_back ({ s.box + o, s.kind, owner });
    };
    auto boundsOf = [] (const juce::Component& c)
    { return c.getBounds().toFloat(); };

    // The header's layout is already in canvas units, so its offset is zero. Empty owner bounds
    // are passed wherever no enclosing area is given.
    add (content.layout(), "header", {}, {});
    add (content.logo.layout(), "logo", content.logo.getPosition(), { 300.0f, 52.0f, 360.0f, 72.0f });
    for (auto* knob : knobs())
    {
        // The same calculation as for the backdrops in the constructor: the owner's area is the
        // dial's square, not the whole component.
        const auto topLeft = knob->getPosition().toFloat() + knob->offset - juce::Point<float> (knob->diameter, knob->diameter) * 0.5f;
        add (knob->checkLayout(), knob->label, knob->getPosition(), { topLeft.x, topLeft.y, knob->diameter, knob->diameter });
    }
    add (typeKeys->checkLayout(), typeKeys->getName(), typeKeys->getPosition(), boundsOf (*typeKeys));
    add (soloKey->checkLayout(), soloKey->getName(), soloKey->getPosition(), boundsOf (*soloKey));
    add (layersKeys->checkLayout(), layersKeys->getName(), layersKeys->getPosition(), boundsOf (*layersKeys));
    for (auto* key : headerKeys())
        add (key->layout(), key->getName(), key->getPosition(), boundsOf (*key));
    add (presetField.layout(), "preset", presetField.getPosition(), boundsOf (presetField));
    add (inMeter.layout(), "IN", inMeter.getPosition(), {});
    add (outMeter.layout(), "OUT", outMeter.getPosition(), {});
    add (engageKey.layout(), "engage", engageKey.getPosition(), {});
    for (const auto& strip : gainMeters.strips)
        add (strip.layout(), strip.name, strip.getPosition(), {});
}

// Lists what the user can operate; the meters and gain strips only display and are left out.
std::vector<juce::Component*> GlimraEditor::controls() const
{
    auto* self = const_cast<GlimraEditor*> (this);
    std::vector<juce::Component*> out;
    for (auto* knob : knobs())
        out.push_back (knob);
    out.push_back (typeKeys.get());
    out.push_back (layersKeys.get());
    out.push_back (soloKey.get());
    for (auto* key : headerKeys())
        out.push_back (key);
    out.push_back (&self->presetField);
    out.push_back (&self->engageKey);
    return out;
}

// Compares the ID's text, not its address. Parameters without a knob, such as type or bypass, give
// null.
koltkit::RoomKnob* GlimraEditor::knobFor (const juce::String& parameterID) const
{
    if (parameterID == KOLTParams::ID::thump)
        return thumpKnob.get();
    if (parameterID == KOLTParams::ID::snap)
        return snapKnob.get();
    if (parameterID == KOLTParams::ID::punch)
        return punchKnob.get();
    if (parameterID == KOLTParams::ID::tune)
        return tuneKnob.get();
    if (parameterID == KOLTParams::ID::mix)
        return mixKnob.get();
    return nullptr;
}

// Matches the exact name given in the constructor, such as "A>B" or "Previous preset", and returns
// null for any other, so callers must check.
glimra::DarkKey* GlimraEditor::keyNamed (const juce::String& name) const
{
    for (auto* key : headerKeys())
        if (key->getName() == name)
            return key;
    return nullptr;
}
