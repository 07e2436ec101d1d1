// The plug-in's window as a host shows it: the built VST3 bundle loaded through
// the framework's VST3 hosting, its editor embedded in a real top-level window
// on an X display (run under Xvfb), driven with real input events through the
// X server's test extension, and photographed from the screen.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "XDriver.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
juce::File bundle()
{
    // CORVELLE_PLUGIN_BINARY_DIR is <bundle>/Contents/<arch>-linux.
    return juce::File (CORVELLE_PLUGIN_BINARY_DIR).getParentDirectory().getParentDirectory();
}

juce::File picturesFolder() { return juce::File (CORVELLE_BINARY_DIR).getChildFile ("pictures"); }

void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

bool pumpUntil (const std::function<bool()>& done, int milliseconds = 3000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        pump (10);
    }
    return true;
}

// The host's window: a top-level desktop window that holds the plug-in's view
// and follows its size both ways, as a host's plug-in window does.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (std::unique_ptr<juce::AudioProcessorEditor> e) : editor (std::move (e))
    {
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        setOpaque (true);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowIsResizable);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    ~HostWindow() override { editor.reset(); }

    unsigned long nativeWindow() const { return (unsigned long) (juce::pointer_sized_uint) getPeer()->getNativeHandle(); }

    // A point of the plug-in's view (in its own pixels) on the screen.
    juce::Point<int> onScreen (juce::Point<int> inView) const { return editor->localPointToGlobal (inView); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }

    void resized() override
    {
        if (! following)
            editor->setBounds (getLocalBounds());
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child != editor.get())
            return;
        const juce::ScopedValueSetter<bool> guard (following, true);
        setSize (child->getWidth(), child->getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    bool following = false;
};

class WindowTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TemporaryFile homeFolder;
    juce::String savedHome;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<HostWindow> window;
    testkit::XDriver x;

    void SetUp() override
    {
        ASSERT_TRUE (x.ok()) << "needs an X display with the XTEST extension (run under xvfb-run)";

        // The window size memory lives in the user's home: use a fresh one.
        savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        homeFolder.getFile().createDirectory();
        ::setenv ("HOME", homeFolder.getFile().getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");  // which would lead out of it

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());
        ASSERT_EQ (types.size(), 1) << bundle().getFullPathName();

        juce::String error;
        plugin = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->enableAllBuses();
        plugin->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        window.reset();
        pump (100);
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        homeFolder.getFile().deleteRecursively();
    }

    void open()
    {
        ASSERT_TRUE (plugin->hasEditor());
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<HostWindow> (std::move (editor));
        ASSERT_NE (window->getPeer(), nullptr);
        pump (600);
    }

    void save (const juce::Image& image, const juce::String& name)
    {
        picturesFolder().createDirectory();
        auto file = picturesFolder().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // A parameter's normalised value as the host sees it, by its name.
    float parameter (const juce::String& name) const
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (64) == name)
                return p->getValue();
        ADD_FAILURE() << "no parameter " << name;
        return -1.0f;
    }

    float scale() const { return (float) window->editor->getWidth() / 960.0f; }

    // A point of the design canvas on the screen, at the window's scale.
    juce::Point<int> screenAt (juce::Point<float> canvas) const { return window->onScreen ((canvas * scale()).roundToInt()); }

    void click (juce::Point<float> canvas, unsigned int button = 1)
    {
        x.moveTo (screenAt (canvas));
        pump (80);
        x.button (button, true);
        pump (80);
        x.button (button, false);
        pump (250);
    }

    void drag (juce::Point<float> canvas, juce::Point<int> by)
    {
        const auto from = screenAt (canvas);
        x.moveTo (from);
        pump (80);
        x.button (1, true);
        pump (80);
        for (int i = 1; i <= 10; ++i)
        {
            x.moveTo (from + by * i / 10);
            pump (30);
        }
        x.button (1, false);
        pump (250);
    }

    void resizeTo (int width, int height)
    {
        x.resize (window->nativeWindow(), width, height);
        pumpUntil ([&]
                   { return window->editor->getWidth() == width && window->editor->getHeight() == height; });
        pump (500);  // the plug-in repaints at its new size
    }

    static int countNear (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int i = 0; i < image.getWidth(); ++i)
            {
                const auto c = image.getPixelAt (i, y);
                n += std::abs (c.getRed() - colour.getRed()) < 8 && std::abs (c.getGreen() - colour.getGreen()) < 8
                             && std::abs (c.getBlue() - colour.getBlue()) < 8
                         ? 1
                         : 0;
            }
        return n;
    }

    size_t windowsOnScreen() { return x.topLevelWindows().size(); }
};

TEST_F (WindowTest, OpensResizesAndIsPhotographedAtBothScales)
{
    open();
    EXPECT_EQ (window->editor->getWidth(), 960);
    EXPECT_EQ (window->editor->getHeight(), 600);
    auto image = x.grab (window->nativeWindow());
    ASSERT_EQ (image.getWidth(), 960);
    save (image, "window@1x.png");
    EXPECT_EQ (countNear (image, juce::Colours::magenta), 0) << "the plug-in covers the whole window";

    // The user drags the window to 1.5 times its size.
    resizeTo (1440, 900);
    EXPECT_EQ (window->editor->getWidth(), 1440);
    image = x.grab (window->nativeWindow());
    ASSERT_EQ (image.getWidth(), 1440);
    ASSERT_EQ (image.getHeight(), 900);
    save (image, "window@1.5x.png");
    EXPECT_EQ (countNear (image, juce::Colours::magenta), 0);
    // The header bar is black across the top at the new scale, the footer too.
    EXPECT_TRUE (image.getPixelAt (700, 5).getBrightness() < 0.05f);
    EXPECT_TRUE (image.getPixelAt (1155, 840).getBrightness() < 0.05f);
}

TEST_F (WindowTest, AKnobDragsAndKeysClickWithRealInput)
{
    open();
    resizeTo (1200, 750);

    const float thump = parameter ("Thump");
    drag ({ 168.0f, 318.0f }, { 0, -90 });
    const float turned = parameter ("Thump");
    EXPECT_GT (turned, thump + 0.1f) << "dragging THUMP up turns it up";

    // The keyboard reaches the window's shortcuts.
    x.key ("z", { "Control_L" });
    pump (300);
    EXPECT_FLOAT_EQ (parameter ("Thump"), thump) << "Ctrl+Z undid the drag";
    x.key ("y", { "Control_L" });
    pump (300);
    EXPECT_FLOAT_EQ (parameter ("Thump"), turned) << "Ctrl+Y redid it";

    const float solo = parameter ("Layer Solo");
    click ({ 792.0f, 488.0f });
    EXPECT_NE (parameter ("Layer Solo"), solo) << "LAYER SOLO clicked";

    click ({ 256.0f, 488.0f });  // TYPE: ELECTRONIC
    EXPECT_FLOAT_EQ (parameter ("Type"), 1.0f);

    click ({ 918.0f, 572.0f });  // the engage switch
    EXPECT_FLOAT_EQ (parameter ("Bypass"), 1.0f);
}

TEST_F (WindowTest, ClosingWithAMenuOpen)
{
    open();
    const auto before = windowsOnScreen();
    click ({ 890.0f, 20.0f });  // Settings
    ASSERT_EQ (windowsOnScreen(), before + 1) << "the settings menu is open";

    window.reset();  // the host closes the plug-in's window
    pump (400);
    EXPECT_EQ (windowsOnScreen(), before - 1) << "the menu went with it";
}

TEST_F (WindowTest, ClosingWithTheAboutBoxOpen)
{
    open();
    const auto before = windowsOnScreen();
    click ({ 890.0f, 20.0f });  // Settings
    ASSERT_EQ (windowsOnScreen(), before + 1);
    // Up to the about item, the last one that can be chosen (the version line
    // cannot), and choose it.
    x.key ("Up");
    pump (100);
    x.key ("Return");
    pump (500);
    ASSERT_EQ (windowsOnScreen(), before + 1) << "the menu closed and the about box opened";

    window.reset();
    pump (400);
    EXPECT_EQ (windowsOnScreen(), before - 1) << "the about box went with the window";
}

//==============================================================================
// Menus in a real window: the menus are the plug-in's own top-level windows,
// found on the screen, clicked and photographed like the editor.
class MenuWindowTest : public WindowTest
{
protected:
    std::vector<testkit::ScreenWindow> before;

    // A hosted VST3 parameter's ID is a number: find it by its name.
    float parameterNamed (const juce::String& name) const
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (64) == name)
                return p->getValue();
        return -1.0f;
    }

    void click (juce::Point<int> screen, unsigned int which = 1)
    {
        x.moveTo (screen);
        pump (150);
        x.button (which, true);
        pump (60);
        x.button (which, false);
        pump (400);
    }

    void noteWindows() { before = testkit::shownTopLevelWindows(); }

    // The newest top-level window that was not there at noteWindows().
    testkit::ScreenWindow newWindow (int index = 0) const
    {
        std::vector<testkit::ScreenWindow> fresh;
        for (const auto& w : testkit::shownTopLevelWindows())
        {
            bool old = false;
            for (const auto& b : before)
                old = old || b.id == w.id;
            if (! old && w.id != window->nativeWindow())
                fresh.push_back (w);
        }
        if (index >= (int) fresh.size())
            return {};
        return fresh[(size_t) index];
    }

    // The menu windows' rows at scale 1, from the editor's look: a 6 pixel
    // border, 28 pixel items, 9 pixel separators, 24 pixel section headers.
    static int rowCentre (std::initializer_list<char> rows)
    {
        int y = 6;
        for (auto r : rows)
            y += r == 'i' ? 28 : r == 's' ? 9
                                          : 24;
        return y + 14;
    }

    static double meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0;
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int i = area.getX(); i < area.getRight(); ++i, ++n)
                sum += image.getPixelAt (i, y).getPerceivedBrightness();
        return n > 0 ? sum / n : 0.0;
    }
};

TEST_F (MenuWindowTest, AFactoryPresetChosenFromTheMenuKeyReachesTheProcessor)
{
    open();
    const auto thumpBefore = parameterNamed ("Thump");
    noteWindows();
    click (window->onScreen ({ 254, 20 }));  // the Menu key
    const auto menu = newWindow();
    ASSERT_FALSE (menu.bounds.isEmpty()) << "no menu opened";
    save (x.grab (menu.id), "menu-main@1x.png");

    // "Kick", the fourth row (after "Hit Harder", a separator and "Snare"),
    // opens its submenu; its second row is "Trap Sub Under".
    noteWindows();
    x.moveTo (menu.bounds.getTopLeft() + juce::Point<int> (40, rowCentre ({ 'i', 's', 'i' })));
    pump (300);
    x.moveTo (menu.bounds.getTopLeft() + juce::Point<int> (60, rowCentre ({ 'i', 's', 'i' })));
    pump (600);
    const auto kick = newWindow();
    ASSERT_FALSE (kick.bounds.isEmpty()) << "no submenu opened";
    save (x.grab (kick.id), "menu-kick@1x.png");
    // Across to the submenu along its row, so the pointer never crosses another item.
    x.moveTo ({ kick.bounds.getX() + 30, kick.bounds.getY() + rowCentre ({}) });
    pump (200);
    click ({ kick.bounds.getX() + 40, kick.bounds.getY() + rowCentre ({ 'i' }) });

    EXPECT_NEAR (parameterNamed ("Thump"), 0.7f, 1e-4f);
    EXPECT_EQ (plugin->getCurrentProgram(), 4);
    noteWindows();
    EXPECT_TRUE (newWindow().bounds.isEmpty());

    // The keyboard is back with the window once the menu has gone.
    x.key ("z", { "Control_L" });
    pump (300);
    EXPECT_NEAR (parameterNamed ("Thump"), thumpBefore, 1e-4f) << "Ctrl+Z did not undo the preset";
}

TEST_F (MenuWindowTest, TheNoticesItemOpensTheOverlay)
{
    open();
    const auto thump = parameterNamed ("Thump");
    drag ({ 168.0f, 318.0f }, { 0, -60 });  // something for Ctrl+Z to undo afterwards
    const juce::Rectangle<int> outsidePanel { 20, 300, 60, 100 };  // dimmed by the overlay
    const auto plainWindow = x.grab (window->nativeWindow());

    noteWindows();
    click (window->onScreen ({ 890, 20 }));  // the Settings key
    const auto menu = newWindow();
    ASSERT_FALSE (menu.bounds.isEmpty()) << "no menu opened";
    save (x.grab (menu.id), "menu-settings@1x.png");

    // Window size, separator, the MIDI header, two MIDI rows, separator, notices.
    click ({ menu.bounds.getX() + 60, menu.bounds.getY() + rowCentre ({ 'i', 's', 'h', 'i', 'i', 's' }) });
    pump (300);
    const auto withOverlay = x.grab (window->nativeWindow());
    save (withOverlay, "notices-from-menu@1x.png");
    EXPECT_LT (meanBrightness (withOverlay, outsidePanel), 0.6 * meanBrightness (plainWindow, outsidePanel));

    // Escape closes it again, and the window's shortcuts work right after.
    x.key ("Escape");
    pump (300);
    EXPECT_NEAR (meanBrightness (x.grab (window->nativeWindow()), outsidePanel), meanBrightness (plainWindow, outsidePanel), 0.05);
    x.key ("z", { "Control_L" });
    pump (300);
    EXPECT_NEAR (parameterNamed ("Thump"), thump, 1e-4f) << "Ctrl+Z did not undo the turn";
}

TEST_F (MenuWindowTest, MidiLearnFromAKnobsRightClickShowsTheLearnMark)
{
    open();
    // The left part of THUMP's ring, clear of the menu that opens at the pointer.
    const juce::Rectangle<int> ring { 88, 240, 70, 160 };
    auto changedIn = [&] (const juce::Image& a, const juce::Image& b)
    {
        int changed = 0;
        for (int y = ring.getY(); y < ring.getBottom(); ++y)
            for (int i = ring.getX(); i < ring.getRight(); ++i)
                if (std::abs (a.getPixelAt (i, y).getPerceivedBrightness() - b.getPixelAt (i, y).getPerceivedBrightness()) > 0.1f)
                    ++changed;
        return changed;
    };
    const auto plainWindow = x.grab (window->nativeWindow());
    pump (300);
    const int still = changedIn (plainWindow, x.grab (window->nativeWindow()));
    const auto thumpBefore = parameterNamed ("Thump");
    ASSERT_GE (thumpBefore, 0.0f);

    noteWindows();
    click (window->onScreen ({ 168, 318 }), 3);  // right button on THUMP
    const auto menu = newWindow();
    ASSERT_FALSE (menu.bounds.isEmpty()) << "no learn menu opened";
    save (x.grab (menu.id), "menu-learn@1x.png");
    click ({ menu.bounds.getX() + 50, menu.bounds.getY() + rowCentre ({ 'h' }) });  // "MIDI Learn"
    pump (800);

    const auto learning = x.grab (window->nativeWindow());
    save (learning, "learning@1x.png");
    EXPECT_GT (changedIn (plainWindow, learning), still + 200) << "THUMP looks the same while it learns";

    // The keyboard is back with the window once the menu has gone: Escape ends the learn.
    x.key ("Escape");
    pump (800);
    EXPECT_LE (changedIn (plainWindow, x.grab (window->nativeWindow())), still + 200) << "Escape left THUMP learning";

    // The right click only opened the menu: the knob did not turn.
    EXPECT_EQ (parameterNamed ("Thump"), thumpBefore);
}

TEST_F (MenuWindowTest, TheEngageKeyLearnsBypassFromRealControllerMessages)
{
    open();
    auto sendController = [this] (int value)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, value), 0);
        plugin->processBlock (buffer, midi);
        pump (200);  // the controller reaches the parameter on the message thread
    };
    ASSERT_EQ (parameterNamed ("Bypass"), 0.0f);

    noteWindows();
    click (window->onScreen ({ 916, 572 }), 3);  // right button on the ENGAGE switch
    const auto menu = newWindow();
    ASSERT_FALSE (menu.bounds.isEmpty()) << "no learn menu opened";
    click ({ menu.bounds.getX() + 50, menu.bounds.getY() + rowCentre ({ 'h' }) });  // "MIDI Learn"
    ASSERT_EQ (parameterNamed ("Bypass"), 0.0f) << "the right click toggled the key";

    sendController (64);  // caught: the learn ends with a mapping
    sendController (127);
    EXPECT_EQ (parameterNamed ("Bypass"), 1.0f);
    sendController (0);
    EXPECT_EQ (parameterNamed ("Bypass"), 0.0f);
}

//==============================================================================
// Where the keyboard goes as the window's menus, dialogs and messages close.

TEST_F (MenuWindowTest, CtrlZWorksRightAfterEachDialogAndMessageCloses)
{
    // A preset file that does not load, for the failure message.
    const auto presets = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Brennmark/Corvelle/Presets");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (presets.getChildFile ("Broken.corvellepreset").replaceWithText ("not a preset"));
    open();
    const auto thump = parameterNamed ("Thump");

    // Opens the main menu and clicks one of its rows; `submenuRow` goes on into its submenu.
    auto chooseFromMainMenu = [&] (std::initializer_list<char> rowsBefore, bool intoSubmenu)
    {
        noteWindows();
        click (window->onScreen ({ 254, 20 }));
        const auto menu = newWindow();
        ASSERT_FALSE (menu.bounds.isEmpty()) << "no menu opened";
        const auto row = menu.bounds.getTopLeft() + juce::Point<int> (40, rowCentre (rowsBefore));
        if (! intoSubmenu)
        {
            noteWindows();
            click (row);
            return;
        }
        noteWindows();
        x.moveTo (row);
        pump (300);
        x.moveTo (row + juce::Point<int> (20, 0));
        pump (600);
        const auto sub = newWindow();
        ASSERT_FALSE (sub.bounds.isEmpty()) << "no submenu opened";
        x.moveTo ({ sub.bounds.getX() + 30, sub.bounds.getY() + rowCentre ({}) });
        pump (200);
        noteWindows();
        click ({ sub.bounds.getX() + 40, sub.bounds.getY() + rowCentre ({}) });
    };

    struct Case
    {
        const char* what;
        std::function<void()> show;  // ends with noteWindows() before the step that opens it
        const char* closeKey;
    };
    const Case cases[] = {
        { "the Save dialog", [&]
          {
              noteWindows();
              click (window->onScreen ({ 286, 20 }));
          },
          "Escape" },
        // Hit Harder, separator, three categories, separator, User, separator,
        // Reset to default, Save preset... and then Load preset...
        { "the Load dialog", [&]
          { chooseFromMainMenu ({ 'i', 's', 'i', 'i', 'i', 's', 'i', 's', 'i', 'i' }, false); },
          "Escape" },
        { "the about box", [&]
          {
              click (window->onScreen ({ 890, 20 }));
              x.key ("Up");
              pump (100);
              noteWindows();
              x.key ("Return");
          },
          "Return" },
        { "a failure message", [&]
          { chooseFromMainMenu ({ 'i', 's', 'i', 'i', 'i', 's' }, true); },
          "Escape" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        drag ({ 168.0f, 318.0f }, { 0, -60 });
        ASSERT_GT (parameterNamed ("Thump"), thump + 0.05f);

        c.show();
        testkit::ScreenWindow shown;
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    shown = newWindow();
                                    return ! shown.bounds.isEmpty(); }))
            << "nothing opened";
        x.giveFocus (shown.id);  // as a window manager gives a new window the keyboard
        pump (300);
        x.key (c.closeKey);
        ASSERT_TRUE (pumpUntil ([&]
                                { return newWindow().bounds.isEmpty(); }))
            << "it did not close";
        pump (300);

        x.key ("z", { "Control_L" });
        pump (300);
        EXPECT_NEAR (parameterNamed ("Thump"), thump, 1e-4f) << "Ctrl+Z did not undo the turn";
    }
}

TEST_F (MenuWindowTest, AMenuLeftForAnotherWindowLeavesTheKeyboardThere)
{
    open();
    // Another program's window beside the plug-in's, as the host's timeline is.
    const auto other = x.openPlainWindow ({ 1100, 100, 400, 300 });
    drag ({ 168.0f, 318.0f }, { 0, -60 });
    const auto turned = parameterNamed ("Thump");

    struct Case
    {
        const char* what;
        juce::Point<int> at;
        unsigned int button;
    } cases[] = {
        { "the Menu key's menu", { 254, 20 }, 1 },
        { "the settings menu", { 890, 20 }, 1 },
        { "THUMP's learn menu", { 168, 318 }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        noteWindows();
        click (window->onScreen (c.at), c.button);
        ASSERT_FALSE (newWindow().bounds.isEmpty()) << "no menu opened";

        x.giveFocus (other);  // the user clicks into the other window
        EXPECT_TRUE (pumpUntil ([&]
                                { return newWindow().bounds.isEmpty(); }))
            << "the menu stayed open";
        pump (300);
        EXPECT_EQ (x.focus(), other) << "the plug-in took the keyboard back";

        x.key ("z", { "Control_L" });
        pump (300);
        EXPECT_NEAR (parameterNamed ("Thump"), turned, 1e-4f) << "a key meant for the other window reached the plug-in";
    }
}

TEST_F (MenuWindowTest, ARightPressThatMovesBeforeItsReleaseChangesNothing)
{
    open();
    const auto thump = parameterNamed ("Thump");
    // B holds these settings once it has been visited; back on A, a turn makes A
    // differ from B and gives Undo something to undo.
    click (window->onScreen ({ 730, 20 }));
    click (window->onScreen ({ 698, 20 }));
    drag ({ 168.0f, 318.0f }, { 0, -60 });
    const auto turned = parameterNamed ("Thump");
    ASSERT_GT (turned, thump + 0.05f);
    const auto solo = parameterNamed ("Layer Solo");

    struct Case
    {
        const char* what;
        juce::Point<int> at;
        bool hasMenu;
    } cases[] = {
        { "A>B", { 770, 20 }, false },
        { "Undo", { 818, 20 }, false },
        { "LAYER SOLO", { 792, 488 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        noteWindows();
        const auto at = window->onScreen (c.at);
        x.moveTo (at);
        pump (150);
        x.button (3, true);
        pump (80);
        x.moveTo (at + juce::Point<int> (1, 0));
        pump (80);
        x.button (3, false);
        pump (400);

        EXPECT_EQ (! newWindow().bounds.isEmpty(), c.hasMenu) << (c.hasMenu ? "its learn menu did not open" : "a window opened");
        if (c.hasMenu)
        {
            x.key ("Escape");
            EXPECT_TRUE (pumpUntil ([&]
                                    { return newWindow().bounds.isEmpty(); }));
        }
        EXPECT_NEAR (parameterNamed ("Thump"), turned, 1e-4f);
        EXPECT_EQ (parameterNamed ("Layer Solo"), solo);
    }

    // B still holds what it held: A>B copied nothing over it.
    click (window->onScreen ({ 730, 20 }));
    EXPECT_NEAR (parameterNamed ("Thump"), thump, 1e-4f) << "A>B copied A over B";
}

}  // namespace

// The framework installs these only inside an application object: without
// them a window opened from a test breaks on the first X error or thread.
int main (int argc, char** argv)
{
    testkit::XDriver::prepareProcess();
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
