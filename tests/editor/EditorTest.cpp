// The plug-in window driven without a host: placement, controls, size memory,
// timer and closing. Runs on a virtual display, so the window can be shown and
// its timer and menus behave as on screen.

#include "core/Presets.h"
#include "core/TempHome.h"
#include "editor/GlimraEditor.h"
#include "editor/Pump.h"
#include "editor/WindowSize.h"
#include "kit/GuiFixture.h"
#include "kit/MouseEvents.h"
#include "kit/Palette.h"

#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

// The window under test with everything it needs. Tests call open for a window that is not on
// screen, and show as well when the timer, menus, focus or alerts matter. Time is either real,
// through pump, or set by hand, through tickAt.
class EditorTest : public testkit::GuiFixture
{
protected:
    // Declared first so that the home folder is already the temporary one when the processor and
    // the editor are built, and is removed after both are gone.
    TempHome home;
    KOLTProcessor processor;
    std::unique_ptr<GlimraEditor> editor;

    // The base sets up first. The processor is then prepared as by a host at 48000 Hz, so tests
    // can run audio blocks or store meter values.
    void SetUp() override
    {
        GuiFixture::SetUp();
        processor.prepareToPlay (48000.0, 512);
    }

    // Closes the window before the processor's resources go, since the editor works on the
    // processor. A test that has closed it already loses nothing, as close can be called again.
    void TearDown() override
    {
        close();
        processor.releaseResources();
    }

    // Builds the editor without putting it on the desktop, so its timer does not run and ticks
    // come just from the test.
    GlimraEditor& open()
    {
        editor = std::make_unique<GlimraEditor> (processor);
        // Replaces the call that would start a browser. The address is recorded, and pagesOpen
        // decides whether the editor is told that the page opened.
        editor->openPage = [this] (const juce::URL& url)
        {
            openedPages.add (url.toString (false));
            return pagesOpen;
        };
        return *editor;
    }

    // Puts the window on the screen, as a host does.
    void show()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Lets the message loop run for a moment, so that what the desktop sends for a new window
        // has been handled.
        testkit::pump (50);
    }

    // The processor hears of the closing while the editor is still alive, and then the editor is
    // deleted. With no window open, nothing happens.
    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::RangedAudioParameter& param (const char* id) { return *processor.parameterState.getParameter (id); }
    // Converts the parameter's own 0 to 1 value, so a change is visible here at once, whether or
    // not the window has caught up with it.
    float plain (const char* id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    // A host automating a parameter: no gesture.
    void automate (const char* id, float plainValue) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (plainValue)); }

    juce::File settingsFile() const { return windowsize::settingsFile ("Corvelle"); }
    juce::String storedScale() const
    {
        juce::PropertiesFile file (settingsFile(), windowsize::options ("Corvelle"));
        return file.getValue ("windowScale", "<none>");
    }
    // Saves at once, so that a window opened on the next line finds the value in the file.
    void storeScale (const juce::String& text)
    {
        juce::PropertiesFile file (settingsFile(), windowsize::options ("Corvelle"));
        file.setValue ("windowScale", text);
        file.save();
    }

    // One tick at a fixed clock.
    void tickAt (double ms)
    {
        // The clock is set before the callback, which takes the length of the tick from the
        // difference to the clock of the tick before.
        editor->fixedClockMs = ms;
        editor->timerCallback();
    }

    // The alert windows on the screen.
    static std::vector<juce::AlertWindow*> alertsShown()
    {
        std::vector<juce::AlertWindow*> out;
        // Looks through the top-level windows of the desktop, since alert windows stand there on
        // their own and are not children of the editor.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                out.push_back (alert);
        return out;
    }

    static void savePicture (const juce::Image& image, const juce::String& name)
    {
        const auto file = juce::File (CORVELLE_BINARY_DIR).getChildFile ("pictures/" + name);
        file.getParentDirectory().createDirectory();
        // A FileOutputStream writes at the end of an existing file, so an old picture has to be
        // deleted or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    juce::StringArray openedPages;
    bool pagesOpen = true;  // what the page opener answers
};

// A click in the middle of a component, as the framework delivers it.
void clickOn (juce::Component& c)
{
    // Uses the middle in the component's own coordinates. This suits the square header keys, while
    // knobs are clicked at their offset, the middle of the dial.
    testkit::Pointer (c).click (c.getLocalBounds().getCentre().toFloat());
}

// A knob's dial box on the canvas.
juce::Rectangle<float> dialOf (const koltkit::RoomKnob& k)
{
    // The offset is the dial's centre inside the component. A centre at 168, 318 with a diameter
    // of 150 gives the box 93, 243, 150, 150.
    const auto c = k.getPosition().toFloat() + k.offset;
    return { c.x - k.diameter / 2, c.y - k.diameter / 2, k.diameter, k.diameter };
}

TEST_F (EditorTest, EveryChildSitsAtItsPlaceInItsStackingOrder)
{
    auto& e = open();
    EXPECT_EQ (e.getWidth(), 960);
    EXPECT_EQ (e.getHeight(), 600);
    EXPECT_EQ (e.content.getBounds(), Rect (0, 0, 960, 600));

    // Listed from back to front. The position in this table is the child index on the canvas, so a
    // control added or moved in the stacking order needs its row moved too.
    const struct
    {
        juce::Component* child;
        Rect bounds;
    } placed[] = {
        { &e.content.logo, { 284, 44, 392, 110 } },
        { e.sheenLeaf.get(), { 396, 252, 172, 74 } },
        { e.pulseLeaf.get(), { 286, 326, 388, 54 } },
        { e.glimrasLeaf.get(), { 396, 158, 244, 94 } },
        { e.thumpKnob.get(), {} },
        { e.snapKnob.get(), {} },
        { e.punchKnob.get(), {} },
        { e.tuneKnob.get(), {} },
        { e.mixKnob.get(), {} },
        { e.typeKeys.get(), { 36, 470, 264, 36 } },
        { e.layersKeys.get(), { 330, 386, 300, 32 } },
        { e.soloKey.get(), { 707, 470, 170, 36 } },
        { &e.gainMeters.strips[0], { 368, 544, 120, 56 } },
        { &e.gainMeters.strips[1], { 500, 544, 120, 56 } },
        { &e.gainMeters.strips[2], { 632, 544, 120, 56 } },
        { &e.menuKey, { 240, 6, 28, 28 } },
        { &e.saveKey, { 272, 6, 28, 28 } },
        { &e.previousKey, { 524, 6, 28, 28 } },
        { &e.nextKey, { 556, 6, 28, 28 } },
        { &e.aKey, { 684, 6, 28, 28 } },
        { &e.bKey, { 716, 6, 28, 28 } },
        { &e.copyKey, { 748, 6, 44, 28 } },
        { &e.undoKey, { 804, 6, 28, 28 } },
        { &e.redoKey, { 836, 6, 28, 28 } },
        { &e.settingsKey, { 876, 6, 28, 28 } },
        { &e.helpKey, { 908, 6, 28, 28 } },
        { &e.presetField, { 304, 6, 216, 28 } },
        { &e.inMeter, { 24, 544, 120, 56 } },
        { &e.outMeter, { 212, 544, 120, 56 } },
        { &e.engageKey, { 800, 552, 136, 40 } },
    };
    // The count is asserted first, so that the loop cannot index past the children and an extra
    // child does not go unnoticed.
    ASSERT_EQ (e.content.getNumChildComponents(), (int) std::size (placed));
    for (int i = 0; i < (int) std::size (placed); ++i)
    {
        EXPECT_EQ (e.content.getChildComponent (i), placed[i].child) << "child " << i;
        // An empty rectangle marks a knob: its component is larger than what matters, so its dial
        // is checked in the second table.
        if (! placed[i].bounds.isEmpty())
        {
            EXPECT_EQ (placed[i].child->getBounds(), placed[i].bounds) << placed[i].child->getName();
        }
    }

    const struct
    {
        koltkit::RoomKnob* knob;
        juce::Rectangle<float> dial;
        bool backdrop;
    } dials[] = {
        { e.thumpKnob.get(), { 93, 243, 150, 150 }, true },
        { e.snapKnob.get(), { 717, 243, 150, 150 }, true },
        { e.punchKnob.get(), { 392, 458, 56, 56 }, true },
        { e.tuneKnob.get(), { 512, 458, 56, 56 }, true },
        { e.mixKnob.get(), { 167, 561, 22, 22 }, false },
    };
    for (const auto& d : dials)
    {
        EXPECT_EQ (dialOf (*d.knob), d.dial) << d.knob->label;
        // The large knobs carry a piece of the scene to paint behind them; the mix knob has none.
        // The piece has two pixels per unit, so a dial of 150 needs one 300 wide.
        EXPECT_EQ (d.knob->painter.backdrop.isValid(), d.backdrop) << d.knob->label;
        if (d.backdrop)
        {
            EXPECT_EQ (d.knob->painter.backdrop.getWidth(), 2 * (int) d.dial.getWidth()) << "scene at scale 2";
        }
    }

    // The canvas is the lowest child of the editor and the notices are a sibling above it, so they
    // can cover the whole window while hidden until asked for.
    EXPECT_EQ (e.getIndexOfChildComponent (&e.content), 0);
    EXPECT_EQ (e.notices.getParentComponent(), &e);
    EXPECT_FALSE (e.notices.isVisible());
    EXPECT_EQ (e.notices.getBounds(), e.getLocalBounds());
}

TEST_F (EditorTest, TextsAndTooltipsAreTheWindowsOwn)
{
    auto& e = open();
    // Tooltips start with the control's name in capitals and a line break. Most rows check the
    // start alone, so the explaining text can be reworded without touching the test.
    const struct
    {
        juce::SettableTooltipClient* client;
        const char* title;
    } tips[] = {
        { e.thumpKnob.get(), "THUMP\nAdds a tuned sub" },
        { e.snapKnob.get(), "SNAP\nAdds a short burst" },
        { e.punchKnob.get(), "PUNCH\n" },
        { e.tuneKnob.get(), "TUNE\n" },
        { e.mixKnob.get(), "MIX\n" },
        { e.soloKey.get(), "LAYER SOLO\n" },
        { &e.undoKey, "UNDO\nCtrl+Z" },
        { &e.redoKey, "REDO\nCtrl+Shift+Z or Ctrl+Y" },
        { &e.previousKey, "PREVIOUS PRESET" },
        { &e.presetField, "PRESET\n" },
        { &e.engageKey, "ENGAGE\n" },
        { &e.gainMeters.strips[2], "PUNCH\nHow far" },
    };
    for (const auto& t : tips)
        EXPECT_TRUE (t.client->getTooltip().startsWith (t.title)) << t.client->getTooltip();

    // The selectors' own tooltip, shown away from their options.
    EXPECT_TRUE (e.typeKeys->SettableTooltipClient::getTooltip().startsWith ("TYPE\n"));
    // The qualified call skips the selector's own override, which can answer with the tooltip of
    // an option, and reads the text set on the control as a whole.
    EXPECT_TRUE (e.layersKeys->SettableTooltipClient::getTooltip().startsWith ("LAYERS\n"));
    EXPECT_TRUE (e.typeKeys->optionTooltips[1].startsWith ("HIP-HOP\n"));

    EXPECT_EQ (e.thumpKnob->texts.lowEnd, "OFF");
    EXPECT_EQ (e.thumpKnob->texts.highEnd, "HUGE");
    EXPECT_EQ (e.snapKnob->texts.highEnd, "CRACK");
    // The value texts come from the knobs' own formatters: 55 Hz is shown as the note A1 and 0.35
    // as 35 %.
    EXPECT_EQ (e.tuneKnob->formatValue (55.0), "A1");
    EXPECT_EQ (e.thumpKnob->formatValue (0.35), "35 %");
    EXPECT_FALSE ((bool) e.punchKnob->formatMeaning);
    EXPECT_EQ (e.typeKeys->optionTooltips.size(), 3);
    EXPECT_EQ (e.layersKeys->options[2], "SNARE ONLY");
    // The knob must share the processor's history. With one of its own, turning it would not show
    // in the header's undo key.
    EXPECT_EQ (e.thumpKnob->undoHistory, &processor.undoHistory);
}

TEST_F (EditorTest, TheCanvasScalesAsOnePictureAndHitsTheSameControls)
{
    auto& e = open();
    std::vector<GlimraEditor::PlacedText> texts1, texts2;
    std::vector<GlimraEditor::PlacedShape> shapes1, shapes2;
    // Taken at scale 1, to be compared with the same lists after the window has doubled.
    e.textLayout (texts1, shapes1);

    e.setScale (2.0f);
    // Component lookup by position finds nothing in an invisible component, so the editor must be
    // visible for the hit tests below.
    e.setVisible (true);
    ASSERT_EQ (e.getWidth(), 1920);
    EXPECT_EQ (e.content.getBounds(), Rect (0, 0, 960, 600)) << "the canvas keeps its units";
    // The size comes from a transform on the canvas alone. Children keep their coordinates, which
    // is why the two text layouts have to be equal.
    EXPECT_EQ (e.content.getTransform().mat00, 2.0f);
    e.textLayout (texts2, shapes2);
    ASSERT_EQ (texts1.size(), texts2.size());
    for (size_t i = 0; i < texts1.size(); ++i)
        EXPECT_EQ (texts1[i].box, texts2[i].box) << texts1[i].text;
    ASSERT_EQ (shapes1.size(), shapes2.size());

    for (auto* c : e.controls())
    {
        auto centre = c->getBounds().getCentre().toFloat();
        // A knob's clickable dial is not in the middle of its component, as the component also
        // holds the labels, so its own centre is used.
        if (auto* knob = dynamic_cast<koltkit::RoomKnob*> (c))
            centre = c->getPosition().toFloat() + knob->offset;
        if (c == &e.engageKey)
            centre = c->getPosition().toFloat() + e.engageKey.switchCircle().getCentre();  // only the switch takes clicks
        // Canvas units become window pixels by the scale of 2: the menu key's centre at 254, 20 is
        // looked up at 508, 40.
        auto* hit = e.getComponentAt ((centre * 2.0f).toInt());
        // The deepest component at the point may be a child of the control, so the search climbs
        // until it meets the control or runs out of parents.
        while (hit != nullptr && hit != c)
            hit = hit->getParentComponent();
        EXPECT_EQ (hit, c) << c->getName() << " at " << centre.toString();
    }
}

TEST_F (EditorTest, SizeLimitsAspectAndTheMenuScale)
{
    auto& e = open();
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are 0.75 and 2 times the canvas of 960 by 600, and the aspect of 1.6 is the ratio
    // of those two numbers.
    EXPECT_EQ (constrainer->getMinimumWidth(), 720);
    EXPECT_EQ (constrainer->getMinimumHeight(), 450);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.6);
    EXPECT_TRUE (e.isResizable());

    // The window scale is held between 0.75 and 2, and the menus follow it no further than 1.5. A
    // request for 3.0 gives a window at 2.0 with menus at 1.5.
    const struct
    {
        float scale;
        Rect window;
        float menus;
    } cases[] = {
        { 0.75f, { 0, 0, 720, 450 }, 0.75f },
        { 1.0f, { 0, 0, 960, 600 }, 1.0f },
        { 1.5f, { 0, 0, 1440, 900 }, 1.5f },
        { 2.0f, { 0, 0, 1920, 1200 }, 1.5f },
        { 3.0f, { 0, 0, 1920, 1200 }, 1.5f },
        { 0.1f, { 0, 0, 720, 450 }, 0.75f },
    };
    for (const auto& c : cases)
    {
        e.setScale (c.scale);
        EXPECT_EQ (e.getLocalBounds(), c.window) << c.scale;
        EXPECT_FLOAT_EQ (e.lookAndFeel->scale, c.menus) << c.scale;
        EXPECT_EQ (e.notices.getBounds(), c.window);
    }
}

TEST_F (EditorTest, AWindowOutOfTheAspectShowsBlackBesideTheCanvas)
{
    auto& e = open();
    // At 960 wide the canvas is 600 high, so the lowest 200 rows belong to no picture. All three
    // points below lie in them.
    e.setSize (960, 800);  // a host that ignores the aspect ratio
    const auto image = render (e);
    for (auto p : { juce::Point<int> (480, 700), juce::Point<int> (10, 790), juce::Point<int> (950, 620) })
    {
        const auto c = image.getPixelAt (p.x, p.y);
        // Full opacity is checked apart from the colour, because a transparent black would let
        // whatever is behind the window show through.
        EXPECT_EQ (c.getAlpha(), 255) << p.toString();
        EXPECT_TRUE (near (c, juce::Colours::black, 0)) << p.toString() << " " << c.toDisplayString (true);
    }
}

TEST_F (EditorTest, TheHeaderTitleAndWordmark)
{
    auto& e = open();
    auto header = e.content.layout();
    ASSERT_EQ (header.texts.size(), 2u);
    EXPECT_EQ (header.texts[0].text, "GROVANE");
    EXPECT_EQ (header.texts[1].text, "CORVELLE EFFECT");
    EXPECT_EQ (header.texts[0].box.getY(), 21.0f);
    // The title has to end 6 units before the menu key, which starts at 240.
    EXPECT_LE (header.texts[1].box.getRight(), 234.0f);
    EXPECT_GE (header.texts[1].box.getX(), header.texts[0].box.getRight());
    ASSERT_EQ (header.shapes.size(), 1u);
    EXPECT_EQ (header.shapes[0].box.getHeight(), 10.0f);
    // The wordmark keeps the proportions of its image: at a height of 10 it is about 97.7 wide.
    EXPECT_NEAR (header.shapes[0].box.getWidth(), 10.0f * 987.0f / 101.0f, 0.01f);

    // Without its fonts and wordmark the window still has its title, and no shape.
    e.wordmark = {};
    // Both are taken away together, so the title has to fall back to another typeface and the
    // layout has to leave out the missing image.
    e.fonts = {};
    header = e.content.layout();
    EXPECT_EQ (header.texts.size(), 2u);
    EXPECT_TRUE (header.shapes.empty());
    std::vector<GlimraEditor::PlacedText> texts;
    std::vector<GlimraEditor::PlacedShape> shapes;
    // The whole-window list has to agree with the canvas layout: two texts owned by the header and
    // no shape.
    e.textLayout (texts, shapes);
    EXPECT_EQ (std::count_if (texts.begin(), texts.end(), [] (auto& t)
                              { return t.owner == "header"; }),
               2);
    EXPECT_EQ (std::count_if (shapes.begin(), shapes.end(), [] (auto& s)
                              { return s.owner == "header"; }),
               0);
    EXPECT_TRUE (render (e).isValid());
}

TEST_F (EditorTest, EmbeddedFilesAreFoundByTheirNames)
{
    // Names are matched as the files were called. The identifier form "scene1x_jpg", an empty name
    // and a file that is not embedded find nothing.
    const struct
    {
        const char* name;
        int index;  // in the embedded table; -1: none
    } cases[] = {
        { "pulse@1x.jpg", 0 },
        { "scene@2x.jpg", 3 },
        { "glimras@2x.jpg", 7 },
        { "DMSans-Regular.ttf", 8 },
        { "DMSans-Bold.ttf", 9 },
        { "brennmark-wordmark-white.png", 10 },
        { "scene1x_jpg", -1 },
        { "", -1 },
        { "THIRD-PARTY-NOTICES.txt", -1 },
    };
    for (const auto& c : cases)
    {
        // Starts at a value that is neither 0 nor likely to be right, so a lookup that leaves the
        // size unwritten is noticed.
        int size = 7;
        const auto* data = GlimraEditor::resource (c.name, size);
        if (c.index < 0)
        {
            EXPECT_EQ (data, nullptr) << c.name;
            EXPECT_EQ (size, 0) << c.name;
            continue;
        }
        int expectedSize = 0;
        // The pointer itself is compared, so the lookup must hand out the embedded data and not a
        // copy. The indices follow the order in which the files are embedded.
        EXPECT_EQ (data, BinaryData::getNamedResource (BinaryData::namedResourceList[c.index], expectedSize)) << c.name;
        EXPECT_EQ (size, expectedSize) << c.name;
        EXPECT_STREQ (BinaryData::originalFilenames[c.index], c.name);
    }
}

TEST_F (EditorTest, LookupsByParameterAndKeyName)
{
    // Knobs are found by parameter id and keys by component name, both matched exactly. A
    // parameter without a knob gives null, and so does the preset field, which is not a key.
    auto& e = open();
    EXPECT_EQ (e.knobFor ("thump"), e.thumpKnob.get());
    EXPECT_EQ (e.knobFor ("mix"), e.mixKnob.get());
    EXPECT_EQ (e.knobFor ("bypass"), nullptr);
    EXPECT_EQ (e.knobFor ("Thump"), nullptr);
    EXPECT_EQ (e.keyNamed ("Menu"), &e.menuKey);
    EXPECT_EQ (e.keyNamed ("A>B"), &e.copyKey);
    EXPECT_EQ (e.keyNamed ("menu"), nullptr);
    EXPECT_EQ (e.keyNamed ("Preset"), nullptr);

    const auto controls = e.controls();
    // Five knobs, two selectors, the solo key, eleven header keys, the preset field and the engage
    // key make 21. The spot checks below pin where each group starts or ends.
    ASSERT_EQ (controls.size(), 21u);
    EXPECT_EQ (controls[0], e.thumpKnob.get());
    EXPECT_EQ (controls[5], e.typeKeys.get());
    EXPECT_EQ (controls[6], e.layersKeys.get());
    EXPECT_EQ (controls[7], e.soloKey.get());
    EXPECT_EQ (controls[8], &e.menuKey);
    EXPECT_EQ (controls[18], &e.helpKey);
    EXPECT_EQ (controls[19], &e.presetField);
    EXPECT_EQ (controls[20], &e.engageKey);

    std::vector<GlimraEditor::PlacedText> texts;
    std::vector<GlimraEditor::PlacedShape> shapes;
    e.textLayout (texts, shapes);
    // Collects each owner once, to prove that every part named below contributes text. Keys and
    // knobs appear under their component names.
    juce::StringArray owners;
    for (auto& t : texts)
        owners.addIfNotAlreadyThere (t.owner);
    for (const char* o : { "header", "logo", "Thump", "Mix", "Type", "Layer Solo", "Layers", "A>B", "preset", "IN", "OUT", "engage", "PUNCH" })
        EXPECT_TRUE (owners.contains (o)) << o;
    for (auto& t : texts)
        EXPECT_TRUE (t.text.isNotEmpty());
}

//==============================================================================
TEST_F (EditorTest, SelectorsClampTheirIndex)
{
    auto& e = open();
    // An index past either end goes to the nearest option: 5 becomes 2 and -1 becomes 0. The last
    // three rows show that valid ones are kept.
    const struct
    {
        int index;
        float expected;
    } cases[] = { { 5, 2.0f }, { -1, 0.0f }, { 1, 1.0f }, { 2, 2.0f }, { 0, 0.0f } };
    for (const auto& c : cases)
    {
        e.chooseType (c.index);
        EXPECT_EQ (plain ("type"), c.expected) << c.index;
        // The selector is expected to be right straight after the call, without a tick of the
        // timer.
        EXPECT_EQ (e.typeKeys->selected, (int) c.expected);
        e.chooseLayers (c.index);
        EXPECT_EQ (plain ("layers"), c.expected) << c.index;
        EXPECT_EQ (e.layersKeys->selected, (int) c.expected);
    }
}

// Counts the change gestures a parameter sees.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    int begun = 0;
    void parameterValueChanged (int, float) override {}
    // Counts the starts alone, so that a gesture with its start and end counts once.
    void parameterGestureChanged (int, bool starting) override { begun += starting ? 1 : 0; }
};

TEST_F (EditorTest, AnUnchangedValueMakesNoGestureAndNoUndoStep)
{
    auto& e = open();
    GestureCounter gestures;
    // The parameter keeps a bare pointer to this local listener, which is why it is removed again
    // at the end of the test.
    param ("type").addListener (&gestures);
    const auto current = (int) plain ("type");

    e.chooseType (current);  // the TYPE already selected
    EXPECT_EQ (gestures.begun, 0);
    // A negative answer means that no recorded step differs from the present settings, so there is
    // nothing for undo to do.
    EXPECT_LT (processor.undoHistory.firstDifferentFromNow(), 0) << "no undo step";
    EXPECT_FALSE (e.undoKey.isEnabled());

    // The next option round the three, which is a valid choice and a different one wherever the
    // test started.
    e.chooseType ((current + 1) % 3);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_GE (processor.undoHistory.firstDifferentFromNow(), 0);
    EXPECT_TRUE (e.undoKey.isEnabled());
    param ("type").removeListener (&gestures);
}

TEST_F (EditorTest, TheSoloKeyFollowsTheParameterWhoeverSetsIt)
{
    auto& e = open();
    // The starting state is read and not assumed, so the test holds for either default.
    const bool start = processor.readSettings().layerSolo;
    e.toggleSolo();
    EXPECT_NE (processor.readSettings().layerSolo, start);
    // A toggle made in the window shows on the key at once. A change made by the host, tested
    // next, shows after the next tick.
    EXPECT_EQ (e.soloKey->getToggleState(), ! start);
    e.toggleSolo();
    EXPECT_EQ (processor.readSettings().layerSolo, start);
    EXPECT_EQ (e.soloKey->getToggleState(), start);

    automate ("layerSolo", 1.0f);
    tickAt (1000.0);
    EXPECT_TRUE (e.soloKey->getToggleState());
    automate ("layerSolo", 0.0f);
    tickAt (1033.0);
    EXPECT_FALSE (e.soloKey->getToggleState());

    // Clicking does not toggle the key by itself: only the parameter does.
    e.soloKey->onClick = nullptr;
    e.soloKey->triggerClick();
    // triggerClick posts the click as a message, so the loop has to run before the key can be
    // judged.
    testkit::pump (20);
    EXPECT_FALSE (e.soloKey->getToggleState());
}

TEST_F (EditorTest, TheEngageKeyIsTheHostsBypass)
{
    auto& e = open();
    EXPECT_TRUE (e.engageKey.on);
    // The key shows the opposite of the parameter: bypass at 1 means the key is off. The window's
    // own toggle updates the key without a tick.
    e.toggleEngage();
    EXPECT_EQ (param ("bypass").getValue(), 1.0f);
    EXPECT_FALSE (e.engageKey.on);
    e.toggleEngage();
    EXPECT_EQ (param ("bypass").getValue(), 0.0f);
    EXPECT_TRUE (e.engageKey.on);

    automate ("bypass", 1.0f);
    // The host's change reaches the key through the same refresh that the window runs after its
    // own actions.
    e.refreshKeys();
    EXPECT_FALSE (e.engageKey.on);
}

TEST_F (EditorTest, ShortcutsUndoAndRedoAndEscapeOnlyCancelsALearn)
{
    auto& e = open();
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const float start = plain ("thump");
    // Picks a value well away from the start, whatever the default: a start of 0.7 gives 0.2, and
    // one of 0.3 gives 0.8.
    const float changed = start > 0.5f ? 0.2f : 0.8f;
    e.setParam ("thump", changed);

    // The steps build on one another, undo and redo in turn. The rows with capital letters cover
    // key codes that arrive in upper case, as with caps lock on.
    const struct
    {
        juce::KeyPress key;
        float thumpAfter;
    } steps[] = {
        { juce::KeyPress ('z', ctrl, 'z'), start },
        { juce::KeyPress ('z', ctrl | shift, 'Z'), changed },
        { juce::KeyPress ('Z', ctrl, 'Z'), start },
        { juce::KeyPress ('y', ctrl, 'y'), changed },
        { juce::KeyPress ('Z', ctrl, 'z'), start },
        { juce::KeyPress ('Y', ctrl, 'Y'), changed },
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (e.keyPressed (step.key)) << step.key.getTextDescription();
        EXPECT_FLOAT_EQ (plain ("thump"), step.thumpAfter) << step.key.getTextDescription();
    }

    // A false answer means the key was not used, so the host can act on it. With no learn pending,
    // Escape belongs to this group.
    for (const auto& key : { juce::KeyPress ('x', ctrl, 'x'), juce::KeyPress ('z', {}, 'z'), juce::KeyPress (juce::KeyPress::escapeKey) })
        EXPECT_FALSE (e.keyPressed (key)) << key.getTextDescription() << " goes on to the host";
    EXPECT_FLOAT_EQ (plain ("thump"), changed);

    // Escape is consumed only while a learn is pending, and cancels it.
    processor.midiLearn.startLearn();
    e.learnTarget = "mix";
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (e.learnTarget.isEmpty());
    EXPECT_EQ (processor.midiLearn.state, MidiLearnManager::Idle);
    // The second press finds no learn any more, so it is left for the host.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (EditorTest, RedoIsOfferedOnlyWhileItCanApply)
{
    auto& e = open();
    e.setParam ("thump", 0.9f);
    // setParam records the step, and the refresh then brings the header keys up to date.
    e.refreshKeys();
    EXPECT_TRUE (e.undoKey.isEnabled());
    EXPECT_FALSE (e.redoKey.isEnabled());

    // Going through the header key includes the refresh, so the redo key is ready without another
    // call.
    e.headerKeyClicked ("Undo");
    EXPECT_TRUE (e.redoKey.isEnabled()) << "right after an undo";

    // Layer solo is not recorded, so changing it must not cost the user the redo that is still
    // waiting.
    e.toggleSolo();  // LAYER SOLO stays out of the history
    EXPECT_TRUE (e.redoKey.isEnabled()) << "after a LAYER SOLO change";

    // A recorded change starts a new course from here, so the step that was undone can no longer
    // be applied.
    e.setParam ("snap", plain ("snap") > 0.5f ? 0.1f : 0.9f);
    e.refreshKeys();
    EXPECT_FALSE (e.redoKey.isEnabled()) << "after a recorded change";
}

TEST_F (EditorTest, HeaderKeysActOnTheProcessor)
{
    auto& e = open();
    // A new window starts on slot A. Exactly one of the two keys is lit, and it follows the
    // processor's active slot.
    EXPECT_TRUE (e.aKey.lit);
    EXPECT_FALSE (e.bKey.lit);
    e.headerKeyClicked ("B");
    EXPECT_EQ (processor.activeSlot, KOLTProcessor::Slot::B);
    EXPECT_TRUE (e.bKey.lit);
    EXPECT_FALSE (e.aKey.lit);
    e.headerKeyClicked ("A");
    EXPECT_TRUE (e.aKey.lit);
    EXPECT_FALSE (e.bKey.lit);

    e.headerKeyClicked ("Help");
    // The page opener from open recorded the address, so no browser was started. Its answer of
    // true is what keeps the message empty.
    ASSERT_EQ (openedPages.size(), 1);
    EXPECT_TRUE (openedPages[0].startsWith ("https://"));
    EXPECT_TRUE (openedPages[0].endsWith ("/grovane-corvelle-effect-manual"));
    EXPECT_TRUE (e.lastMessage.isEmpty()) << "an opened page needs no message";

    // A name no key has: nothing but a refresh, which here catches up with a
    // host's change the window had not seen.
    e.interactive = false;
    // Taken before the host's change and still equal after it, because layer solo is not part of a
    // snapshot.
    const auto before = processor.undoHistory.capture();
    automate ("layerSolo", 1.0f);
    ASSERT_FALSE (e.soloKey->getToggleState());
    e.headerKeyClicked ("Nonsense");
    EXPECT_TRUE (e.soloKey->getToggleState());
    EXPECT_TRUE (processor.undoHistory.capture() == before);
    // The counter and the message prove that the unknown name opened no file chooser and reported
    // nothing.
    EXPECT_EQ (e.chooserCount, 0);
    EXPECT_TRUE (e.lastMessage.isEmpty());
    EXPECT_EQ (openedPages.size(), 1);

    e.headerKeyClicked ("Save");
    // With the window not interactive, the chooser is still counted and described, which is what
    // lets a test check it without a dialog.
    EXPECT_EQ (e.chooserCount, 1);
    EXPECT_EQ (e.lastChooser.title, "Save preset");

    // A menu needs a window that is really on the screen, so the window is shown just for this
    // last part.
    show();
    e.headerKeyClicked ("Menu");
    // Asked at once: a menu on a display without a window manager may close
    // itself soon after.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the main menu is open";
    // Gives the dismissed menu time to end its modal state and go before the window is closed.
    testkit::pump (50);
}

TEST_F (EditorTest, TheKeysCompareAndCopyThroughTheWindow)
{
    auto& e = open();
    // Makes A differ from the defaults, so that finding 0.9 on B proves the copy.
    e.setParam ("thump", 0.9f);

    // On A, A>B copies A into B.
    clickOn (e.copyKey);
    clickOn (e.bKey);
    EXPECT_EQ (processor.activeSlot, KOLTProcessor::Slot::B);
    EXPECT_TRUE (e.bKey.lit);
    EXPECT_FALSE (e.aKey.lit);
    EXPECT_FLOAT_EQ (plain ("thump"), 0.9f) << "B holds the copy of A";

    // On B, A>B copies A over these settings.
    e.setParam ("thump", 0.2f);
    clickOn (e.copyKey);
    EXPECT_EQ (processor.activeSlot, KOLTProcessor::Slot::B) << "the copy stays on B";
    EXPECT_FLOAT_EQ (plain ("thump"), 0.9f);
    EXPECT_TRUE (e.undoKey.isEnabled()) << "the copy can be undone";
    clickOn (e.undoKey);
    EXPECT_FLOAT_EQ (plain ("thump"), 0.2f);

    // A still holds 0.9: neither the edit on B nor the undo there reached it.
    clickOn (e.aKey);
    EXPECT_EQ (processor.activeSlot, KOLTProcessor::Slot::A);
    EXPECT_TRUE (e.aKey.lit);
    EXPECT_FLOAT_EQ (plain ("thump"), 0.9f);
}

TEST_F (EditorTest, ADoubleClickOrAnAltClickOnAKnobReturnsItToItsDefault)
{
    auto& e = open();
    auto& knob = *e.knobFor ("thump");
    const auto defaultValue = param ("thump").convertFrom0to1 (param ("thump").getDefaultValue());
    // If the default were 0.9, returning to it could not be told from doing nothing.
    ASSERT_NE (defaultValue, 0.9f);

    // Both ways run through the same checks, each from 0.9 again. The undo at the end of a round
    // also leaves 0.9 behind.
    for (bool alt : { false, true })
    {
        SCOPED_TRACE (alt ? "alt-click" : "double-click");
        e.setParam ("thump", 0.9f);
        testkit::Pointer mouse (knob);
        if (alt)
            mouse.click (knob.offset, testkit::Pointer::altLeft());
        else
            mouse.doubleClick (knob.offset);
        EXPECT_FLOAT_EQ (plain ("thump"), defaultValue);
        // The knob has to show the default as well, not just the parameter.
        EXPECT_FLOAT_EQ ((float) knob.getValue(), defaultValue);

        // One step of undo brings the value back: the clicks before the
        // double-click left no empty steps.
        EXPECT_TRUE (e.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
        EXPECT_FLOAT_EQ (plain ("thump"), 0.9f);
    }
}

TEST_F (EditorTest, TheManualsAddressIsShownToCopyWhenNoBrowserOpens)
{
    auto& e = open();
    show();
    // Set before the key is clicked, so that the opener reports a failure and the editor has to
    // offer the address instead.
    pagesOpen = false;
    e.headerKeyClicked ("Help");
    ASSERT_EQ (openedPages.size(), 1);
    EXPECT_EQ (e.lastMessage, "No web browser could be started. The manual is at this address:\n" + openedPages[0]);
    // The alert opens and takes the focus through messages, so the loop runs before the desktop is
    // searched.
    testkit::pump (100);

    const auto alerts = alertsShown();
    ASSERT_EQ (alerts.size(), 1u);
    auto& alert = *alerts[0];
    EXPECT_EQ (alert.getName(), "The manual did not open");
    ASSERT_EQ (alert.getNumCustomComponents(), 1);
    auto* field = dynamic_cast<juce::TextEditor*> (alert.getCustomComponent (0));
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), openedPages[0]);
    EXPECT_TRUE (field->isReadOnly()) << "the address cannot be typed over";
    EXPECT_EQ (field->getHighlightedText(), openedPages[0]) << "selected, ready to copy";
    EXPECT_TRUE (field->isShowing());
    EXPECT_TRUE (alert.getLocalBounds().contains (field->getBoundsInParent()));
    EXPECT_GE (field->getWidth(), field->getTextWidth()) << "the whole address in view";
    EXPECT_TRUE (field->hasKeyboardFocus (false)) << "so Ctrl+C copies it at once";
    // Puts a known text on the clipboard first, so an address left there earlier cannot make the
    // check pass.
    juce::SystemClipboard::copyTextToClipboard ("before");
    EXPECT_TRUE (field->keyPressed (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 'c')));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), openedPages[0]);
    EXPECT_FALSE (field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "Return goes on to close the message";

    // Both scales are drawn, which leaves pictures of the message for looking at by eye; nothing
    // here compares their pixels.
    for (float scale : { 1.0f, 2.0f })
        savePicture (render (alert, scale), "editor-unopened@" + juce::String ((int) scale) + "x.png");
}

TEST_F (EditorTest, PresetStepsAndTheFieldFollowThePresetInMenuOrder)
{
    auto& e = open();
    // A list of program numbers in the order of the menu. Stepping follows this list and not the
    // numbers themselves, so it can jump between programs far apart.
    const auto& order = KOLTPresets::menuOrder();
    ASSERT_FALSE (order.empty());

    processor.setCurrentProgram (order.front());
    e.refreshKeys();
    EXPECT_EQ (e.presetField.name, processor.getProgramName (order.front()));
    EXPECT_EQ (e.presetField.badge, "FACTORY");

    // From the first entry one step back leads to the last, and one step on from there returns to
    // the first.
    e.headerKeyClicked ("Previous preset");
    EXPECT_EQ (processor.getCurrentProgram(), order.back()) << "wraps at the start";
    e.headerKeyClicked ("Next preset");
    EXPECT_EQ (processor.getCurrentProgram(), order.front()) << "wraps at the end";
    e.headerKeyClicked ("Next preset");
    EXPECT_EQ (processor.getCurrentProgram(), order[1]);
    EXPECT_EQ (e.presetField.name, processor.getProgramName (order[1]));

    // A user preset has no place in the menu order. Stepping back from it goes to the last factory
    // preset and stepping on goes to the first, and the user name is cleared.
    for (int delta : { -1, +1 })
    {
        processor.userPresetName = "My Kit";
        e.refreshKeys();
        EXPECT_EQ (e.presetField.name, "My Kit");
        EXPECT_EQ (e.presetField.badge, "USER");
        e.stepPreset (delta);
        EXPECT_EQ (processor.getCurrentProgram(), delta < 0 ? order.back() : order.front());
        EXPECT_TRUE (processor.userPresetName.isEmpty());
    }
}

//==============================================================================
TEST_F (EditorTest, TheStoredScaleSizesTheWindowAndOpeningWritesNothing)
{
    // Texts that are no usable number give the normal size, and numbers out of range go to the
    // nearest limit: 5 opens at 2.0 and 0.5 at 0.75. A stored 1.3333 rounds to 1280 by 800.
    const struct
    {
        const char* stored;  // null: no file
        Rect window;
    } cases[] = {
        { nullptr, { 0, 0, 960, 600 } },
        { "abc", { 0, 0, 960, 600 } },
        { "nan", { 0, 0, 960, 600 } },
        { "5", { 0, 0, 1920, 1200 } },
        { "0.5", { 0, 0, 720, 450 } },
        { "1.3333", { 0, 0, 1280, 800 } },
    };
    for (const auto& c : cases)
    {
        // Removes the file of the row before, so the first row really has none and the others hold
        // just what they store.
        settingsFile().deleteFile();
        if (c.stored != nullptr)
            storeScale (c.stored);
        open();
        EXPECT_EQ (editor->getLocalBounds(), c.window) << (c.stored ? c.stored : "no file");
        // Longer than the half second after which a resize would be saved, so a save wrongly
        // started by opening has time to happen.
        testkit::pump (700);
        close();
        if (c.stored == nullptr)
        {
            EXPECT_FALSE (settingsFile().exists()) << "opening and closing creates no file";
        }
        else
        {
            // The text stays as it was, even "5" or "abc". The window uses a corrected size
            // without writing the correction back.
            EXPECT_EQ (storedScale(), c.stored) << "opening and closing writes nothing";
        }
    }
}

TEST_F (EditorTest, AResizeIsStoredHalfASecondLaterOrWhenTheWindowCloses)
{
    open();
    // 1200 is 1.25 times 960, and the scale is stored as text with four decimals. After 200 ms
    // nothing may be on disk yet; after 700 ms it must be.
    editor->setSize (1200, 750);
    testkit::pump (200);
    EXPECT_EQ (storedScale(), "<none>");
    testkit::pump (500);
    EXPECT_EQ (storedScale(), "1.2500");

    editor->setScale (1.5f);
    testkit::pump (200);
    // The save is still waiting here, so closing has to write it, or the last size would be lost.
    close();  // 200 ms after the resize
    EXPECT_EQ (storedScale(), "1.5000");
    open();
    EXPECT_EQ (editor->getWidth(), 1440);

    // There and back again before the save is due: the file already holds it.
    const auto written = settingsFile().getLastModificationTime();
    // The second call cancels out the first. On closing, the scale equals the one in the file, so
    // the file is not written, as its unchanged time shows.
    editor->setScale (2.0f);
    editor->setScale (1.5f);
    close();
    EXPECT_EQ (storedScale(), "1.5000");
    EXPECT_EQ (settingsFile().getLastModificationTime(), written);
}

TEST_F (EditorTest, TheLastResizeWinsAcrossWindowsAndAnOpeningLayoutWritesNothing)
{
    // A second processor with its own window, as with two instances in one host. The two windows
    // share nothing here but the settings file.
    KOLTProcessor otherProcessor;
    auto openOther = [&]
    { return std::make_unique<GlimraEditor> (otherProcessor); };
    // Same order as close in the fixture: the processor is told first, then the window is deleted.
    auto closeOther = [&] (std::unique_ptr<GlimraEditor>& other)
    {
        otherProcessor.editorBeingDeleted (other.get());
        other.reset();
    };

    // Two windows open at the stored 1.0; the other one is resized and stored,
    // then this one goes to 1.5 and back to the size it opened at: the user's
    // last choice, so it is stored although this window opened at it.
    storeScale ("1.0000");
    open();
    auto other = openOther();
    other->setScale (2.0f);
    testkit::pump (700);
    ASSERT_EQ (storedScale(), "2.0000");
    // Two calls are needed, because setting 1.0 on a window already at 1.0 would be no resize. The
    // detour makes it a choice by the user.
    editor->setScale (1.5f);
    editor->setScale (1.0f);
    testkit::pump (700);
    EXPECT_EQ (storedScale(), "1.0000");

    // The same once this window has stored a size of its own: coming back to it
    // after the other window's save stores it again.
    editor->setScale (1.5f);
    testkit::pump (700);
    other->setScale (0.75f);
    testkit::pump (700);
    ASSERT_EQ (storedScale(), "0.7500");
    // The window already stands at 1.5, so it goes through 1.25 for the same reason.
    editor->setScale (1.25f);
    editor->setScale (1.5f);
    close();  // before the save is due: written on closing
    EXPECT_EQ (storedScale(), "1.5000");
    closeOther (other);

    // A host laying a window out again at the size it opened with is no choice:
    // the other window's later save stands.
    storeScale ("1.5000");
    open();
    ASSERT_EQ (editor->getWidth(), 1440);
    other = openOther();
    other->setScale (2.0f);
    testkit::pump (700);
    ASSERT_EQ (storedScale(), "2.0000");
    // Runs the layout again with nothing changed, and the next line moves the window at the same
    // size. Neither may count as a resize, or this window would overwrite the other's 2.0.
    editor->resized();
    editor->setBounds (10, 10, 1440, 900);  // moved, same size
    testkit::pump (700);
    close();
    EXPECT_EQ (storedScale(), "2.0000");
    closeOther (other);
}

TEST_F (EditorTest, SizesFitTheScreenWithRoomForATitleBar)
{
    // Replaces the display list with a single known screen, so the answers do not depend on the
    // machine the test runs on. The real list is kept and put back at the end.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    const auto saved = displays.displays;
    juce::Displays::Display screen;
    screen.isMain = true;
    screen.totalArea = { 0, 0, 1440, 900 };
    // 25 rows are taken by the desktop itself, which leaves 875 for windows.
    screen.userArea = { 0, 0, 1440, 875 };
    screen.scale = 1.0;
    screen.dpi = 96.0;
    displays.displays = { screen };

    auto& e = open();
    // The height includes 32 for a title bar. At 1.25 that is 750 plus 32, which fits into 875; at
    // 1.5 it is 900 plus 32, which does not, though the width of 1440 would.
    EXPECT_TRUE (e.sizeFits (1.0f));
    EXPECT_TRUE (e.sizeFits (1.25f));  // 1200 x 782
    EXPECT_FALSE (e.sizeFits (1.5f));  // 932 high
    EXPECT_FALSE (e.sizeFits (2.0f));

    // The checks above are of the kind that lets a test go on after a failure, so this restore is
    // reached either way.
    displays.displays = saved;
}

//==============================================================================
TEST_F (EditorTest, TheTimerRunsWhileShownAtARateForTheWindowSize)
{
    auto& e = open();
    EXPECT_FALSE (e.isTimerRunning()) << "not showing yet";
    show();
    ASSERT_TRUE (e.isShowing());
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (&e);
    // The intervals below hold for a screen that adds no scaling of its own, so this is required
    // before they are judged.
    ASSERT_FLOAT_EQ (scale, 1.0f);

    // Up to 1.5 the timer runs every 33 ms. At 2.0 it takes 66 ms, half as many repaints for a
    // picture with four times the pixels of the normal one. The last row shows that the rate comes
    // back.
    const struct
    {
        float windowScale;
        int interval;
    } cases[] = { { 1.0f, 33 }, { 1.5f, 33 }, { 2.0f, 66 }, { 1.25f, 33 } };
    for (const auto& c : cases)
    {
        e.setScale (c.windowScale);
        EXPECT_TRUE (e.isTimerRunning());
        EXPECT_EQ (e.getTimerInterval(), c.interval) << c.windowScale;
    }

    // A host that draws the window twice as large: a 1.0 window ticks at 15 Hz,
    // a 0.75 one at 30.
    e.setTransform (juce::AffineTransform::scale (2.0f));
    e.setScale (1.0f);
    EXPECT_EQ (e.getTimerInterval(), 66);
    e.setScale (0.75f);
    EXPECT_EQ (e.getTimerInterval(), 33);
    e.setTransform ({});

    // A hidden window has nothing to draw, so its timer stops; showing it again starts the timer
    // at the rate for its size.
    e.setVisible (false);
    EXPECT_FALSE (e.isTimerRunning()) << "hidden";
    e.setVisible (true);
    EXPECT_EQ (e.getTimerInterval(), 33);
}

TEST_F (EditorTest, QuietOutputDropsTheRateAndSoundBringsItBack)
{
    auto& e = open();
    show();
    auto& engine = processor.engine;
    double t = 1000.0;
    int ticks = 0;
    // Ticks by hand with no sound until the window calls itself idle. The limit of 100 ends the
    // loop if it never does, and the check after it then fails.
    while (! e.idle && ticks < 100)
    {
        tickAt (t += 33.0);
        ++ticks;
    }
    EXPECT_TRUE (e.idle);
    // At 33 ms a tick this needs at least 31 ticks, so a short pause in the music does not slow
    // the window down.
    EXPECT_GT (ticks * 0.033, 1.0) << "quiet for more than a second";
    EXPECT_EQ (e.getTimerInterval(), 250);

    // One tick with a level in the meter is enough to leave the idle state and return to 33 ms.
    engine.meterOutL.store (0.5f);
    tickAt (t += 250.0);
    EXPECT_FALSE (e.idle);
    EXPECT_EQ (e.getTimerInterval(), 33);
}

TEST_F (EditorTest, TickLengthsFollowTheClockWithinLimits)
{
    auto& e = open();
    // The THUMP fast follower falls 60 dB per second of tick.
    auto fallOf = [&] (double ms)
    {
        // Starting from 0 dB, the fall divided by 60 is the length the tick was given, in seconds:
        // a tick of 33 ms falls to -1.98 dB and gives 0.033.
        e.thumpFast = 0.0f;
        tickAt (ms);
        return -e.thumpFast / 60.0f;
    };
    // The order of these calls matters, as each is measured from the clock of the one before. A
    // first tick has none and counts as a thirtieth of a second.
    EXPECT_NEAR (fallOf (5000.0), 1.0 / 30.0, 1e-5) << "first tick";
    EXPECT_NEAR (fallOf (5000.0), 0.0, 1e-6) << "a fixed clock holds";
    EXPECT_NEAR (fallOf (5033.0), 0.033, 1e-5);
    // Ten seconds have passed on the clock, but a tick counts for a quarter of a second at most,
    // so a stalled window does not make its lights jump.
    EXPECT_NEAR (fallOf (15033.0), 0.25, 1e-5) << "after a stall";
    EXPECT_NEAR (fallOf (1000.0), 0.0, 1e-6) << "a clock going back counts as no time";
    EXPECT_NEAR (fallOf (0.0), 0.0, 1e-6);
    EXPECT_NEAR (fallOf (0.0), 1.0 / 30.0, 1e-5) << "a clock left at 0: every tick is a first tick";
    EXPECT_NEAR (fallOf (0.0), 1.0 / 30.0, 1e-5);
}

TEST_F (EditorTest, BypassDarkensTheLayerLightButNotTheSheen)
{
    auto& e = open();
    auto& engine = processor.engine;
    automate ("bypass", 1.0f);
    // Starts with the followers high and the light frames on, so the dark state checked below has
    // to be brought about by the ticks.
    e.thumpSlow = e.thumpFast = -10.0f;
    e.snapSlow = e.snapFast = -10.0f;
    e.pulseLeaf->frame = 5;
    e.glimrasLeaf->frame = 5;
    for (int i = 0; i < 4; ++i)
    {
        // Stored again before each tick, so that no tick depends on what the one before left in
        // the meters.
        engine.meterOutL.store (0.5f);
        engine.meterThumpDb.store (-6.0f);
        engine.meterSnapDb.store (-6.0f);
        engine.meterPunchDb.store (5.0f);
        tickAt (2000.0 + 33.0 * i);
    }
    // -1 means that no frame is drawn, which is different from frame 0, the first picture.
    EXPECT_EQ (e.pulseLeaf->frame, -1);
    EXPECT_EQ (e.glimrasLeaf->frame, -1);
    EXPECT_GT (e.sheenLeaf->frame, 0) << "the kit sheen follows the output";
    EXPECT_GT (e.content.logo.frame, 0) << "and so does the logo";
    // Under bypass the strips show rest, whatever the engine reports: -40 dB for the two added
    // layers and 0 dB for the punch, although its meter holds 5.
    EXPECT_EQ (e.gainMeters.strips[0].shownDb, -40.0f);
    EXPECT_EQ (e.gainMeters.strips[1].shownDb, -40.0f);
    EXPECT_EQ (e.gainMeters.strips[2].shownDb, 0.0f);

    // The same levels without the bypass light the layers again, which proves that the bypass and
    // not the levels kept them dark.
    automate ("bypass", 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        engine.meterOutL.store (0.5f);
        engine.meterThumpDb.store (-6.0f);
        engine.meterSnapDb.store (-6.0f);
        tickAt (3000.0 + 33.0 * i);
    }
    EXPECT_GT (e.pulseLeaf->frame, 0);
    EXPECT_GT (e.glimrasLeaf->frame, 0);
    EXPECT_GT (e.gainMeters.strips[0].shownDb, -40.0f);
}

TEST_F (EditorTest, PinnedMotionStaysWhileTheMetersMove)
{
    auto& e = open();
    // The values select frames for the sheen, the pulse, the glimras and the logo, in that order:
    // 1.0 gives the sheen frame 8, 0.5 gives the pulse frame 6 and 0.25 gives the logo frame 2.
    e.pinMotion (1.0f, 0.5f, 0.0f, 0.25f, true);
    EXPECT_EQ (e.sheenLeaf->frame, 8);
    EXPECT_EQ (e.pulseLeaf->frame, 6);
    EXPECT_EQ (e.glimrasLeaf->frame, 0);
    EXPECT_EQ (e.content.logo.frame, 2);
    // Loud levels at input and output would move these frames if they were not pinned.
    for (int i = 0; i < 4; ++i)
    {
        processor.engine.meterOutL.store (0.9f);
        processor.engine.meterInL.store (0.9f);
        tickAt (1000.0 + 33.0 * i);
    }
    EXPECT_EQ (e.sheenLeaf->frame, 8);
    EXPECT_EQ (e.content.logo.frame, 2);
    // Pinning holds the lights alone; the level meters go on following the audio.
    EXPECT_GT (e.inMeter.levelL, -100.0f);

    // With the last argument false, the pulse and the glimras are off even though their values are
    // at 1.
    e.pinMotion (0.0f, 1.0f, 1.0f, 0.0f, false);
    EXPECT_EQ (e.pulseLeaf->frame, -1);
    EXPECT_EQ (e.glimrasLeaf->frame, -1);
}

TEST_F (EditorTest, TheLearnMarkSitsOnlyOnTheTargetUntilDone)
{
    auto& e = open();
    processor.midiLearn.startLearn();
    // The target is set by hand beside the manager's state, as the mark needs both: a learn under
    // way and a knob with this id.
    e.learnTarget = "mix";
    tickAt (1000.0);
    for (auto* k : { e.thumpKnob.get(), e.snapKnob.get(), e.punchKnob.get(), e.tuneKnob.get() })
        EXPECT_FALSE (k->learning) << k->label;
    EXPECT_TRUE (e.mixKnob->learning);

    // The target is left set on purpose, to show that the state alone takes the mark away.
    processor.midiLearn.setState (MidiLearnManager::Done);
    tickAt (1033.0);
    EXPECT_FALSE (e.mixKnob->learning) << "off at Done though the target is still set";

    e.learnTarget = "layers";  // only knobs show the mark
    // A learn is pending again, but its target is a selector, so no knob may take up the mark.
    processor.midiLearn.setState (MidiLearnManager::Learning);
    tickAt (1066.0);
    for (auto* k : { e.thumpKnob.get(), e.mixKnob.get() })
        EXPECT_FALSE (k->learning);
}

TEST_F (EditorTest, MetersFollowRealAudio)
{
    auto& e = open();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Twenty blocks of 512 samples are about 0.2 s at 48000 Hz, well past the 480 samples of
    // latency, so sound has reached the output meter.
    for (int block = 0; block < 20; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin ((float) (block * 512 + i) * 0.05f));
        processor.processBlock (buffer, midi);
    }
    tickAt (1000.0);  // the timer is not running: every tick feeds the meters
    // The sine peaks at 0.5, about -6 dB, so the input must read above -12. The bound for the
    // output is looser, since the effect has changed the sound by then.
    EXPECT_GT (e.inMeter.levelL, -12.0f);
    EXPECT_GT (e.outMeter.levelL, -40.0f);
    EXPECT_GT (e.outPeakFollower, 0.01f);
}

TEST_F (EditorTest, AParameterChangeMarksTheKnobsForOneRepaint)
{
    auto& e = open();
    // The first tick clears a mark that opening the window may have left, so the next one comes
    // from the automation alone.
    tickAt (1000.0);
    EXPECT_FALSE (e.knobsDirty.load());
    automate ("tune", 70.0f);
    EXPECT_TRUE (e.knobsDirty.load());
    // The parameter change just sets the flag, and the tick takes it, so several changes between
    // two ticks cost one repaint.
    tickAt (1033.0);
    EXPECT_FALSE (e.knobsDirty.load());
}

//==============================================================================
TEST_F (EditorTest, ClosingWithAMenuAndAnAlertOpenClosesThemFirst)
{
    open();
    show();
    editor->headerKeyClicked ("Settings");
    editor->showAbout();
    testkit::pump (100);
    int alerts = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        alerts += dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
    // Makes sure that the about box was really open; otherwise its absence after closing would
    // prove nothing.
    ASSERT_EQ (alerts, 1);

    close();
    testkit::pump (100);  // a dismissed menu deletes itself once its modal state has ended
    // The call reports whether it found a menu to dismiss, so false means that none outlived the
    // window.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the settings menu went with the window";
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        EXPECT_EQ (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)), nullptr) << "the about box went with the window";
    // Runs the messages still waiting once more, now that the editor they may have been meant for
    // is gone.
    testkit::pump (100);
}

TEST_F (EditorTest, ClosingDuringALearnCancelsIt)
{
    open();
    processor.midiLearn.startLearn();
    editor->learnTarget = "thump";
    close();
    EXPECT_EQ (processor.midiLearn.state, MidiLearnManager::Idle);
    // The processor outlives the window, so a callback left in place could call into a deleted
    // editor at the next learn.
    EXPECT_FALSE ((bool) processor.midiLearn.onLearnStateChange);
}

TEST_F (EditorTest, MessagesAreRecordedAndShownOnlyWhenInteractive)
{
    auto& e = open();
    // Not interactive means that the text is kept for the test to read while no alert window is
    // made.
    e.interactive = false;
    e.showMessage ("Title", "Something happened");
    EXPECT_EQ (e.lastMessage, "Something happened");
    EXPECT_TRUE (e.alerts.isEmpty());
}

TEST_F (EditorTest, TheNoticesCoverTheWholeWindowInItsOwnPixels)
{
    auto& e = open();
    const auto& p = glimra::palette();
    // The notices are given the window's own colours, so the panel matches the popup menus and
    // text fields around it.
    EXPECT_EQ (e.notices.panelColour, p.popup);
    EXPECT_EQ (e.notices.textColour, p.text);
    EXPECT_EQ (e.notices.buttonColour, p.text);
    EXPECT_EQ (e.notices.fieldColour, p.surface);
    EXPECT_TRUE (e.notices.getWantsKeyboardFocus());

    e.notices.open();
    ASSERT_TRUE (e.notices.isVisible());
    // The panel keeps its 720 by 560 and is centred: 960 leaves 120 on either side. At 1.5 the
    // window is 1440 by 900, which leaves 360 and 170.
    EXPECT_EQ (e.notices.panelBounds(), Rect (120, 20, 720, 560));
    e.setScale (1.5f);
    EXPECT_EQ (e.notices.panelBounds(), Rect (360, 170, 720, 560)) << "the panel does not grow with the window";
    e.setScale (1.0f);

    const auto image = render (e);
    const auto file = juce::File (CORVELLE_BINARY_DIR).getChildFile ("pictures/editor-notices@1x.png");
    file.getParentDirectory().createDirectory();
    // An old picture has to go first, as the stream below would write after its end.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

TEST_F (EditorTest, PicturesOfTheWindow)
{
    auto& e = open();
    // Pins all the moving lights at fixed strengths, so the pictures show them lit and come out
    // alike from run to run.
    e.pinMotion (0.6f, 0.7f, 0.5f, 0.6f, true);
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = render (e, scale);
        const auto file = juce::File (CORVELLE_BINARY_DIR).getChildFile ("pictures/editor@" + juce::String ((int) scale) + "x.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        // The picture grows with the scale while the window keeps its size: 1920 pixels wide at
        // scale 2.
        EXPECT_EQ (image.getWidth(), (int) (960 * scale));
    }
}

TEST_F (EditorTest, PicturesOfTheAboutBoxAndAFailureMessage)
{
    auto& e = open();
    show();
    e.showAbout();
    // Opened on top of the about box, so both windows are on the desktop and can be drawn in one
    // pass.
    e.showMessage ("The preset was not loaded", "\"Nothing.corvellepreset\" could not be found.");
    testkit::pump (100);

    juce::StringArray written;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
        if (alert == nullptr)
            continue;
        // Tells the two apart by the about box's title; any other alert is taken for the failure
        // message.
        const juce::String name (alert->getName() == "Grovane Corvelle Effect" ? "about" : "message");
        for (float scale : { 1.0f, 2.0f })
        {
            const auto file = juce::File (CORVELLE_BINARY_DIR).getChildFile ("pictures/editor-" + name + "@" + juce::String ((int) scale) + "x.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (render (*alert, scale), out));
        }
        written.add (name);
    }
    // Sorted because the order of the windows on the desktop is not part of the test. The joined
    // text then shows that each was found exactly once.
    written.sort (false);
    EXPECT_EQ (written.joinIntoString (" "), "about message");
}
}  // namespace
