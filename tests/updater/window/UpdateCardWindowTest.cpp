// The update card in a real window (under Xvfb): where the keyboard focus
// goes, and that Escape reaches the card from the focused button.

#include "kit/GuiFixture.h"
#include "kit/LookAndFeel.h"
#include "updater/CheckerAccess.h"
#include "window/X11Setup.h"

using namespace brennmark::update;
using updatertest::pumpUntil;
using State = UpdateChecker::State;

namespace
{
// Gives each test a desktop window and an update checker built on it, then sets the card's state
// through UpdateCheckerTestAccess and checks where focus and key presses end up. SetUp waits for
// the window to show before it builds the checker, since only a component on screen can take the
// keyboard focus. TearDown destroys the checker first, while the host it refers to still has its
// window.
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
