// The update card in a real window (under Xvfb): where the keyboard focus
// goes, that Escape reaches the card from the focused button, that clicks on
// the dimmed area reach nothing under it, and that the busy bar animates.

#include "kit/GuiFixture.h"
#include "kit/LookAndFeel.h"
#include "updater/CheckerAccess.h"
#include "window/X11Setup.h"

using namespace brennmark::update;
using updatertest::pumpUntil;
using State = UpdateChecker::State;

namespace
{
class UpdateCardWindow : public testkit::GuiFixture
{
protected:
    static void SetUpTestSuite() { updatertest::prepareX11(); }

    void SetUp() override
    {
        GuiFixture::SetUp();
        host.setLookAndFeel (&lookAndFeel);
        host.setSize (960, 600);
        host.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        host.setVisible (true);
        ASSERT_TRUE (pumpUntil ([this]
                                { return host.isShowing(); },
                                3000))
            << "no window";
        // The keyboard in this window, as after the user chose to check.
        host.setWantsKeyboardFocus (true);
        host.grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([this]
                                { return host.getPeer()->isFocused(); },
                                3000))
            << "the window never got the keyboard";
        checker = std::make_unique<UpdateChecker> ("Corvelle", "1.0.0", host, nullptr);
    }

    void TearDown() override
    {
        checker.reset();
        host.removeFromDesktop();
        host.setLookAndFeel (nullptr);
    }

    UpdateCheckerTestAccess access() { return { *checker }; }
    UpdateChecker::Overlay& card() { return *access().card(); }

    glimra::LookAndFeel lookAndFeel { fonts };
    juce::Component host;
    std::unique_ptr<UpdateChecker> checker;
};
}  // namespace

TEST_F (UpdateCardWindow, ThePrimaryButtonOrElseTheCardTakesTheFocus)
{
    juce::TextEditor under;
    host.addAndMakeVisible (under);
    under.setBounds (10, 10, 200, 30);
    under.grabKeyboardFocus();
    ASSERT_TRUE (under.hasKeyboardFocus (false));

    access().show (State::upToDate);
    EXPECT_TRUE (card().primaryButton.hasKeyboardFocus (false));

    // Keeps a job running behind the checking state until stopJob ends it; the sleep stops the
    // loop from using a whole core.
    access().startJob ([] (UpdateChecker::Job& j)
                       {
        while (! j.threadShouldExit())
            juce::Thread::sleep (2); });
    access().show (State::checking);
    // The false leaves child components out, so the card itself must hold the focus here, not a
    // button inside it.
    EXPECT_TRUE (card().hasKeyboardFocus (false));
    EXPECT_FALSE (under.hasKeyboardFocus (false));
    access().stopJob();
}

TEST_F (UpdateCardWindow, EscapeFromTheFocusedButtonDismissesTheCard)
{
    access().show (State::upToDate);
    ASSERT_TRUE (card().primaryButton.hasKeyboardFocus (false));

    auto* peer = host.getPeer();
    ASSERT_NE (peer, nullptr);
    // Enters where the window system delivers keys, so Escape travels from the focused component
    // up through its parents; true means one of them used it.
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (access().state(), State::idle);
    EXPECT_FALSE (card().isVisible());

    // Other keys stop at the card: nothing under it sees them.
    access().show (State::readyToInstall);
    int seen = 0;
    struct Listener : juce::KeyListener
    {
        int& seen;
        explicit Listener (int& s) : seen (s) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override { return ++seen > 0; }
    } listener (seen);
    host.addKeyListener (&listener);
    peer->handleKeyPress (juce::KeyPress ('x'));
    // The host keeps a plain pointer, so the listener comes off before it leaves scope.
    host.removeKeyListener (&listener);
    EXPECT_EQ (seen, 0);
    EXPECT_EQ (access().state(), State::readyToInstall);
}

TEST_F (UpdateCardWindow, ACardThatChangesWhileAnotherWindowHasTheKeyboardLeavesItThere)
{
    access().show (State::checking);
    ASSERT_TRUE (card().hasKeyboardFocus (true));

    // Another window (the host's) takes the keyboard while the check runs.
    juce::Component other;
    other.setWantsKeyboardFocus (true);
    other.setSize (200, 100);
    other.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    other.setVisible (true);
    other.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&]
                            { return other.getPeer() != nullptr && other.getPeer()->isFocused(); },
                            3000));

    for (const auto next : { State::upToDate, State::failed, State::readyToInstall })
    {
        access().show (next);
        pumpUntil ([]
                   { return false; },
                   100);
        EXPECT_TRUE (other.getPeer()->isFocused()) << "state " << (int) next;
        EXPECT_FALSE (host.getPeer()->isFocused()) << "state " << (int) next;
    }
    other.removeFromDesktop();
}

TEST_F (UpdateCardWindow, AClickOnTheDimmedAreaReachesNothingUnderIt)
{
    juce::TextButton under ("under");
    int clicks = 0;
    under.onClick = [&]
    { ++clicks; };
    host.addAndMakeVisible (under);
    under.setBounds (host.getLocalBounds());
    auto* peer = host.getPeer();
    ASSERT_NE (peer, nullptr);

    // A press and release through the window, where the framework decides
    // which component gets them.
    juce::int64 time = juce::Time::currentTimeMillis();
    const auto click = [&] (juce::Point<float> at)
    {
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        peer->handleMouseEvent (mouse, at, {}, 0.0f, 0.0f, time += 10);
        peer->handleMouseEvent (mouse, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, time += 10);
        peer->handleMouseEvent (mouse, at, {}, 0.0f, 0.0f, time += 10);
        pumpUntil ([]
                   { return false; },
                   50);
    };

    access().show (State::upToDate);
    const juce::Point<int> outside (card().cardArea.getX() / 2, card().cardArea.getY() / 2);
    ASSERT_FALSE (card().cardArea.contains (outside));
    click (outside.toFloat());
    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (access().state(), State::upToDate);
    EXPECT_TRUE (card().isVisible());

    // The same click with the card gone does press the button: the events are real.
    access().show (State::idle);
    click (outside.toFloat());
    EXPECT_EQ (clicks, 1);
}

TEST_F (UpdateCardWindow, TheBusyBarKeepsMovingWhileVerifyingAndOnlyThen)
{
    struct CountingLook : glimra::LookAndFeel
    {
        using glimra::LookAndFeel::LookAndFeel;
        int draws = 0;
        void drawProgressBar (juce::Graphics& g, juce::ProgressBar& b, int w, int h, double p, const juce::String& t) override
        {
            ++draws;
            glimra::LookAndFeel::drawProgressBar (g, b, w, h, p, t);
        }
    } look { fonts };
    host.setLookAndFeel (&look);

    access().startJob ([] (UpdateChecker::Job& j)
                       {
        while (! j.threadShouldExit())
            juce::Thread::sleep (2); });

    // Drawn over and over while verifying (the framework's bar animates from
    // the time it is drawn at), about 30 times a second.
    access().show (State::verifying);
    ASSERT_TRUE (pumpUntil ([&]
                            { return look.draws > 0; },
                            2000));
    const int start = look.draws;
    pumpUntil ([]
               { return false; },
               500);
    EXPECT_GE (look.draws - start, 6) << "the busy bar stood still";

    // A known share is drawn when it changes, not on a timer.
    access().progress() = 0.4;
    access().show (State::downloading);
    pumpUntil ([]
               { return false; },
               200);
    const int settled = look.draws;
    pumpUntil ([]
               { return false; },
               500);
    EXPECT_LE (look.draws - settled, 1);

    access().stopJob();
    host.setLookAndFeel (&lookAndFeel);
}
