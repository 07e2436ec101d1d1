// The plug-in's window as a host shows it: the built VST3 bundle loaded through
// the framework's VST3 hosting, its editor embedded in a real top-level window
// on an X display (run under Xvfb), driven with real input events through the
// X server's test extension, and photographed from the screen.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "XDriver.h"

#include <gtest/gtest.h>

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

    float parameter (const juce::String& id) const
    {
        for (auto* p : plugin->getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (withId->getParameterID() == id)
                    return p->getValue();
        return -1.0f;
    }
};

TEST_F (WindowTest, TheEditorOpensInARealWindowAndIsPhotographed)
{
    open();
    const auto image = x.grab (window->nativeWindow());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), window->getWidth());
    save (image, "window@1x.png");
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
