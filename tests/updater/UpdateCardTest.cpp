// The update card over a host component: texts of every state and of every
// failure, layout, keys, the page that would not open, the progress bar's
// drawing, and pictures of every state.

#include "kit/GuiFixture.h"
#include "kit/LookAndFeel.h"
#include "updater/CheckerAccess.h"
#include "updater/ListCases.h"
#include "updater/TextRules.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace brennmark::update;
using updatertest::pumpUntil;
using State = UpdateChecker::State;

namespace
{
const juce::String kEllipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

// The editor's stand-in: the scene picture of the design canvas under the card.
class SceneHost : public juce::Component
{
public:
    // The picture is searched for by its original file name, and the same index then gives the
    // resource's name in the parallel list. With no such resource, or one that can't be decoded,
    // scene stays invalid and paint() draws just the plain ground.
    SceneHost()
    {
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            if (juce::String (BinaryData::originalFilenames[i]) == "scene@1x.jpg")
            {
                int size = 0;
                if (const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size))
                    scene = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            }
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff101418));
        // At a height of 600 the area runs from 40 to 544 and leaves 56 below it. fillDestination
        // keeps the picture's proportions, so the picture may run over the area's edges.
        if (scene.isValid())
            g.drawImage (scene, juce::Rectangle<float> (0.0f, 40.0f, (float) getWidth(), (float) getHeight() - 96.0f), juce::RectanglePlacement::fillDestination);
    }

    juce::Image scene;
};

// Members are destroyed from the last to the first, so their order lets the checker go before the
// host it sits on, and the host before its look-and-feel.
class UpdateCard : public testkit::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        host.setLookAndFeel (&lookAndFeel);
        host.setSize (960, 600);
        checker = std::make_unique<UpdateChecker> ("Corvelle", "1.0.0", host, nullptr);
        // Stands in for the browser: it notes the address and reports success or failure as
        // pageOpens says. The flag is read at the moment of the call, so a test can change it
        // between two presses.
        access().seams().openPage = [this] (const juce::String& address)
        {
            opened.add (address);
            return pageOpens;
        };
        access().seams().launch = [] (const juce::File&)
        { return juce::String ("not in this test"); };

        auto& r = access().release();
        r.key = "Corvelle";
        r.name = "Grovane Corvelle Effect";
        r.notes = "Tighter kicks.\nNew presets.";
        r.page = "https://brennmark.test/corvelle/1.2.0";
        r.version = *Version::parse ("1.2.0");
        access().installer().size = 45700000;
        // show() is given just a state, so whatever the failed card is to say must be stored
        // beforehand.
        access().failTitle() = "The download didn't finish";
        access().failBody() = downloadFailedText ("the download stopped part way (40000 of 100000 bytes)");
    }

    void TearDown() override
    {
        // The checker goes first and takes its card off the host while the host still has its
        // look-and-feel.
        checker.reset();
        host.setLookAndFeel (nullptr);
    }

    // Made anew at each call, so it follows a checker that a test has replaced. Calling it with no
    // checker would dereference null.
    UpdateCheckerTestAccess access() { return { *checker }; }
    UpdateChecker::Overlay& card() { return *access().card(); }

    // A busy state needs a running job: one that runs until it is stopped.
    void showBusy (int state)
    {
        // The job comes before show(), so the busy state has one from the moment it appears. Its
        // loop asks every 2 ms whether to end, which keeps stopping it quick.
        access().startJob ([] (UpdateChecker::Job& j)
                           {
            while (! j.threadShouldExit())
                juce::Thread::sleep (2); });
        access().show (state);
    }

    glimra::LookAndFeel lookAndFeel { fonts };
    SceneHost host;
    std::unique_ptr<UpdateChecker> checker;
    juce::StringArray opened;
    bool pageOpens = true;
};

// What one state must show. An empty button text means that the button must be hidden.
struct StateTexts
{
    int state;
    juce::String title, message, primary, secondary;
    bool notes, progress;
};

// The texts rest on SetUp's data: 1.0.0 installed, 1.2.0 offered, the release's name and a stored
// failure. In the last entry downloadFailedText() has turned the bare reason into a sentence with
// a capital and a full stop, and added the advice. Idle is left out because it shows nothing.
std::vector<StateTexts> everyStateText()
{
    const juce::String n = "Grovane Corvelle Effect";
    return {
        { State::checking, "Checking for updates" + kEllipsis, "Asking the Brennmark update server for the latest version.", "", "Cancel", false, false },
        { State::upToDate, "You're up to date (1.0.0)", "There is no newer version of " + n + ".", "OK", "", false, false },
        { State::updateAvailable, "Version 1.2.0 is available", "You have 1.0.0. What's new:", "Download and install", "Later", true, false },
        { State::downloading, "Downloading " + n + " 1.2.0" + kEllipsis, "You can keep working while it downloads.", "", "Cancel", false, true },
        { State::verifying, "Checking the download" + kEllipsis, "Making sure it is exactly the signed release.", "", "", false, true },
        { State::readyToInstall, "Close your DAW to finish", "The installer opens next. Save your session and quit your DAW (and any other app using " + n + ") before you click Install -- a plug-in that is in use cannot be replaced.", "Open the installer", "Later", false, false },
        { State::installerOpen, "The installer is open", "Save your work, close your DAW, then follow the installer's steps. " + n + " 1.2.0 is ready the next time you open your DAW.", "OK", "", false, false },
        { State::failed, "The download didn't finish", "The download stopped part way (40000 of 100000 bytes). Nothing was installed. Try again, or get the installer from the download page.", "Open download page", "Close", false, false },
    };
}

bool isBusy (int state)
{
    return state == State::checking || state == State::downloading || state == State::verifying;
}
}  // namespace

TEST_F (UpdateCard, NothingIsMadeBeforeTheFirstShow)
{
    EXPECT_EQ (access().card(), nullptr);
    EXPECT_EQ (access().job(), nullptr);
    EXPECT_EQ (access().state(), State::idle);
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

// All states go through one card, so each show() must also undo what the state before it left: the
// notes of updateAvailable have to be gone in downloading. No job is started, because just texts
// and visibility are read.
TEST_F (UpdateCard, EveryStateShowsItsTextsAndParts)
{
    for (const auto& t : everyStateText())
    {
        SCOPED_TRACE (t.state);
        access().show (t.state);
        auto& c = card();

        EXPECT_TRUE (c.isVisible());
        EXPECT_EQ (c.titleLabel.getText(), t.title);
        EXPECT_EQ (c.messageLabel.getText(), t.message);
        EXPECT_EQ (c.primaryButton.getButtonText(), t.primary);
        EXPECT_EQ (c.secondaryButton.getButtonText(), t.secondary);
        EXPECT_EQ (c.primaryButton.isVisible(), t.primary.isNotEmpty());
        EXPECT_EQ (c.secondaryButton.isVisible(), t.secondary.isNotEmpty());
        EXPECT_EQ (c.notesView.isVisible(), t.notes);
        EXPECT_EQ (c.bar.isVisible(), t.progress);
        EXPECT_EQ (c.progressLabel.isVisible(), t.progress);
    }

    access().show (State::idle);
    EXPECT_FALSE (card().isVisible());
    // Idle hides the card but leaves it on the host, unlike the end of the checker, which takes it
    // off.
    EXPECT_EQ (card().getParentComponent(), &host);
}

TEST_F (UpdateCard, NamesThisPlugInAndShowsPlaceholderNotesWhenTheListGivesNone)
{
    access().release().name = "";
    access().release().notes = "";
    access().show (State::upToDate);
    EXPECT_EQ (card().messageLabel.getText(), "There is no newer version of this plug-in.");

    access().show (State::updateAvailable);
    EXPECT_EQ (card().notesView.getText(), "(No release notes.)");
}

TEST_F (UpdateCard, ProgressInMegabytesAndABusyBarWhileVerifying)
{
    access().bytesDone() = 1234567;
    access().progress() = 1234567.0 / 45700000.0;
    access().show (State::downloading);
    // Megabytes are decimal here: 1234567 bytes give 1.2 either way, but 45700000 would read 43.6
    // if divided by 1048576.
    EXPECT_EQ (card().progressLabel.getText(), "1.2 of 45.7 MB");
    EXPECT_DOUBLE_EQ (card().bar.progress, access().progress());

    access().show (State::verifying);
    EXPECT_EQ (card().progressLabel.getText(), "Checking size and checksum" + kEllipsis);
    // A value below zero is how juce::ProgressBar is told that the share is unknown; it then shows
    // activity instead of a length.
    EXPECT_LT (card().bar.progress, 0.0);
}

// The panel is the host's width less 32, at most 460, and the text is 44 narrower, for 22 on each
// side. A host of 491 gives 459 and 415; one of 492 reaches the limit with 460 and 416, and 960
// stays there.
TEST_F (UpdateCard, PanelAndTextWidthFollowTheHostUpTo492)
{
    struct Case
    {
        int hostWidth, panel, text;
    };

    for (const auto& c : { Case { 400, 368, 324 }, Case { 491, 459, 415 }, Case { 492, 460, 416 }, Case { 960, 460, 416 } })
    {
        SCOPED_TRACE (c.hostWidth);
        host.setSize (c.hostWidth, 600);
        access().show (State::readyToInstall);
        const auto& k = card();

        EXPECT_EQ (k.getBounds(), host.getLocalBounds());
        EXPECT_EQ (k.cardArea.getWidth(), c.panel);
        EXPECT_EQ (k.cardArea.getCentreX(), c.hostWidth / 2);
        EXPECT_EQ (k.cardArea.getCentreY(), 300);
        EXPECT_EQ (k.titleLabel.getWidth(), c.text);
        EXPECT_EQ (k.messageLabel.getWidth(), c.text);
        EXPECT_EQ (k.messageLabel.getX(), k.cardArea.getX() + 22);

        // The long message wraps to several lines at that width, and its
        // label is tall enough for all of them.
        juce::AttributedString s;
        // The text is laid out a second time, apart from the label, to learn the height it needs.
        // The cast is there because getLabelFont() takes a non-const label.
        s.append (k.messageLabel.getText(), lookAndFeel.getLabelFont (const_cast<juce::Label&> (k.messageLabel)));
        juce::TextLayout layout;
        layout.createLayout (s, (float) c.text);
        EXPECT_GT (layout.getNumLines(), 2);
        EXPECT_GE ((float) k.messageLabel.getHeight(), layout.getHeight());
        // A single word wider than the column would stick out without adding a line, which the
        // height check can't see.
        for (int i = 0; i < layout.getNumLines(); ++i)
            EXPECT_LE (layout.getLine (i).getLineBoundsX().getEnd(), (float) c.text);
    }
}

TEST_F (UpdateCard, ButtonsStandRightAlignedTenApart)
{
    access().show (State::updateAvailable);
    auto& k = card();
    const int right = k.cardArea.getRight() - 22, bottom = k.cardArea.getBottom() - 22;
    EXPECT_EQ (k.primaryButton.getRight(), right);
    EXPECT_EQ (k.primaryButton.getBottom(), bottom);
    EXPECT_EQ (k.primaryButton.getHeight(), 34);
    EXPECT_EQ (k.secondaryButton.getRight(), k.primaryButton.getX() - 10);
    EXPECT_GE (k.secondaryButton.getWidth(), 96);  // at least 72 + 24
    EXPECT_GE (k.primaryButton.getWidth(), k.primaryButton.getBestWidthForHeight (34) + 24);

    showBusy (State::checking);
    EXPECT_FALSE (k.primaryButton.isVisible());
    // The ten of the gap stay even with no primary button, so the secondary one ends ten short of
    // the padding.
    EXPECT_EQ (k.secondaryButton.getRight(), right - 10);
}

TEST_F (UpdateCard, TheNotesAreaAndThePanelAreClamped)
{
    access().release().notes = juce::String::repeatedString ("A line of release notes that goes on.\n", 40);

    // A tall host: the notes area stops at 140 and scrolls.
    access().show (State::updateAvailable);
    EXPECT_EQ (card().notesView.getHeight(), 140);
    EXPECT_GT (card().notesView.getTextHeight(), 140);
    EXPECT_LT (card().cardArea.getHeight(), 600 - 32);

    // A low host: the area keeps 48 and the panel is cut to the host's height minus 32.
    host.setSize (960, 200);
    // There is no show() in between: the resize alone must lay the card out again. 200 less 32
    // gives a panel of 168, centred with 16 above and below.
    EXPECT_EQ (card().getBounds(), host.getLocalBounds());
    EXPECT_EQ (card().notesView.getHeight(), 48);
    EXPECT_EQ (card().cardArea.getHeight(), 200 - 32);
    EXPECT_EQ (card().cardArea.getY(), 16);

    // Nothing is placed below the panel, even when it is cut.
    for (auto* child : card().getChildren())
    {
        // Hidden children may keep bounds from an earlier layout, so they don't count.
        if (child->isVisible())
        {
            EXPECT_LE (child->getBottom(), card().cardArea.getBottom());
        }
    }
}

TEST_F (UpdateCard, TheNotesAreInTheLookAndFeelsRegularFaceAtFourteen)
{
    access().show (State::updateAvailable);
    const auto font = card().notesView.getFont();
    EXPECT_EQ (font.getTypefaceName(), fonts.regular->getName());
    EXPECT_EQ (font.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);

    // Without the kit's look-and-feel the notes keep the framework's font.
    checker.reset();
    host.setLookAndFeel (nullptr);
    checker = std::make_unique<UpdateChecker> ("Corvelle", "1.0.0", host, nullptr);
    access().show (State::updateAvailable);
    EXPECT_EQ (card().notesView.getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (card().notesView.getFont().getHeight(), 14.0f);
}

TEST_F (UpdateCard, EscapeInEveryState)
{
    struct Case
    {
        int state;
        bool dismisses;
    };

    for (const auto& c : { Case { State::checking, true }, Case { State::upToDate, true }, Case { State::updateAvailable, true }, Case { State::downloading, true }, Case { State::verifying, false }, Case { State::readyToInstall, true }, Case { State::installerOpen, true }, Case { State::failed, true } })
    {
        SCOPED_TRACE (c.state);
        if (isBusy (c.state))
            showBusy (c.state);
        else
            access().show (c.state);

        auto* job = access().job();
        // True even in verifying, where Escape changes nothing: the card uses the key up, so it
        // doesn't go on to the components behind it.
        EXPECT_TRUE (card().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

        EXPECT_EQ (access().state(), c.dismisses ? State::idle : c.state);
        EXPECT_EQ (card().isVisible(), ! c.dismisses);
        if (isBusy (c.state) && c.dismisses)
        {
            EXPECT_EQ (access().job(), nullptr) << "the job goes on";
        }
        if (! c.dismisses)
        {
            EXPECT_EQ (access().job(), job);
        }

        // Other keys stop at the card and change nothing.
        const auto before = access().state();
        EXPECT_TRUE (card().keyPressed (juce::KeyPress ('a')));
        EXPECT_EQ (access().state(), before);
        // Ends the verifying job, which Escape left running, before the next state is shown.
        access().stopJob();
    }
    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (UpdateCard, EveryFailureTextSaysWhatHappenedOnceWithoutNestedParentheses)
{
    // The offline check, as users met it: the rule catches what they saw.
    EXPECT_FALSE (updatertest::readsCleanly ("No answer from the update server (no answer from the update server (are you online?)). Check your internet connection and try again, or get the latest version from the download page."));
    EXPECT_EQ (checkFailedText ("no answer from the update server"),
               "No answer from the update server. Check your internet connection and try again, or get the latest version from the download page.");

    // Every reason the connection gives, the list refusals and the folder refusals.
    const juce::String checkReasons[] = { "no answer from the update server", "the update server answered 404", "the reply was too large", "the update address is not https" };
    const juce::String downloadReasons[] = { "no answer from the update server", "the update server answered 500", "could not write to /home/someone/.cache/Brennmark Updates/Corvelle-1f2e3d", "the download is larger than the update list says", "could not write the download (is the disk full?)", "the download stopped part way (40000 of 100000 bytes)" };

    // Real folders are made so that refusalOfFolder() gives its own wording, which a copied text
    // could drift away from.
    const auto scratch = juce::File::createTempFile ("").getSiblingFile ("corvelle-card-texts");
    ASSERT_TRUE (scratch.getChildFile ("open").createDirectory());
    ASSERT_EQ (chmod (scratch.getChildFile ("open").getFullPathName().toRawUTF8(), 0777), 0);
    ASSERT_EQ (symlink ("/tmp", scratch.getChildFile ("link").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (scratch.getChildFile ("file").create().wasOk());
    juce::StringArray folderReasons;
    for (const auto* name : { "open", "link", "file" })
        folderReasons.add (refusalOfFolder (scratch.getChildFile (name)));
    // Handing a folder to another user takes root, so this one text is written out by hand.
    folderReasons.add ("the folder /tmp/x belongs to another user");
    // False keeps the delete from following links; with true it would go through the link into
    // /tmp itself.
    scratch.deleteRecursively (false);
    EXPECT_EQ (folderReasons.size(), 4);

    juce::StringArray texts;
    for (const auto& r : checkReasons)
        texts.add (checkFailedText (r));
    for (const auto& bad : updatertest::badLists())
        texts.add (listRefusedText (bad.reason));
    for (const auto& r : downloadReasons)
        texts.add (downloadFailedText (r));
    for (const auto& r : folderReasons)
    {
        ASSERT_TRUE (r.isNotEmpty());
        texts.add (downloadFailedText (r));  // a folder swapped during the request
        texts.add (folderRefusedText (r));
    }

    // And what the card shows for the verdicts and for a page that did not open.
    Verdict verdict;
    verdict.release.version = *Version::parse ("1.2.0");
    verdict.installer.minOs = "12.0";
    for (int kind : { (int) Verdict::noInstaller, (int) Verdict::needsNewerOs })
    {
        verdict.kind = kind;
        // Hands the checker the end of a check, as if it ran on a Mac with system version 11.6,
        // which is below the installer's minimum of 12.0. This fills in the failure title and body
        // that are read next.
        access().checked (verdict, "mac-universal", Version::parse ("11.6"));
        // Title and body are judged as one text, so a clause said in both counts as said twice.
        texts.add (access().failTitle() + ". " + access().failBody());
    }
    pageOpens = false;
    access().show (State::failed);
    card().primaryButton.onClick();
    texts.add (access().failTitle() + ". " + access().failBody());

    for (const auto& t : texts)
    {
        EXPECT_TRUE (updatertest::readsCleanly (t));
        // A slash may come first because a reason can begin with the folder's path, as the one for
        // a plain file does, and a path has no letter to raise.
        EXPECT_TRUE (juce::CharacterFunctions::isUpperCase (t[0]) || t[0] == '/') << t;
        // The colon is for the text that leads to the address shown below it, when no browser
        // opened.
        EXPECT_TRUE (t.endsWithChar ('.') || t.endsWithChar (':')) << t;
        // Two full stops together would mean that a reason brought its own.
        EXPECT_FALSE (t.contains ("..")) << t;
    }
}

TEST_F (UpdateCard, WhenNoBrowserOpensTheCardShowsTheAddressToCopy)
{
    const juce::String page = "https://brennmark.test/corvelle/1.2.0";
    pageOpens = false;

    // Once with the page the list gives and once with none, where the maker's own site takes its
    // place.
    for (const auto& listPage : { page, juce::String() })
    {
        SCOPED_TRACE (listPage);
        const auto shown = listPage.isNotEmpty() ? listPage : juce::String (kMakerSiteUrl);
        access().release().page = listPage;
        opened.clear();
        access().show (State::failed);
        card().primaryButton.onClick();

        auto& k = card();
        EXPECT_EQ (opened, juce::StringArray (shown));
        // There is no separate state for this: the card stays in failed and swaps its texts and
        // parts. The next show() therefore has to set them back, as checked at the end of the
        // round.
        EXPECT_EQ (access().state(), State::failed);
        EXPECT_TRUE (k.isVisible());
        EXPECT_EQ (k.titleLabel.getText(), "The download page didn't open");
        EXPECT_EQ (k.messageLabel.getText(), "No web browser could be started. Copy this address into a browser to get the latest version:");

        // The address as text to select and copy, between the message and the
        // buttons; trying the browser again is not offered.
        EXPECT_TRUE (k.addressView.isVisible());
        EXPECT_TRUE (k.addressView.isReadOnly());
        EXPECT_EQ (k.addressView.getText(), shown);
        k.addressView.selectAll();
        EXPECT_EQ (k.addressView.getHighlightedText(), shown);
        EXPECT_FALSE (k.primaryButton.isVisible());
        EXPECT_EQ (k.secondaryButton.getButtonText(), "Close");
        EXPECT_GE (k.addressView.getY(), k.messageLabel.getBottom());
        EXPECT_LE (k.addressView.getBottom(), k.secondaryButton.getY());
        EXPECT_EQ (k.addressView.getWidth(), k.messageLabel.getWidth());
        EXPECT_GE (k.addressView.getHeight(), 20);

        // Escape closes it, and the next failure offers the page again.
        EXPECT_TRUE (k.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (access().state(), State::idle);
        access().show (State::failed);
        EXPECT_FALSE (k.addressView.isVisible());
        EXPECT_EQ (k.primaryButton.getButtonText(), "Open download page");
    }

    // When the browser starts the card goes, as before.
    pageOpens = true;
    // Presses the button of the card that the last round left open. That round emptied the
    // release's page, so the maker's site is the address handed over.
    card().primaryButton.onClick();
    EXPECT_EQ (access().state(), State::idle);
    EXPECT_FALSE (card().isVisible());
}

TEST_F (UpdateCard, TheBarHandsTheLookAndFeelItsShareOrTheBusyMark)
{
    // Notes each share and text the bar asks to have drawn, then draws as usual.
    struct BarLook : glimra::LookAndFeel
    {
        using glimra::LookAndFeel::LookAndFeel;
        std::vector<std::pair<double, juce::String>> drawn;
        void drawProgressBar (juce::Graphics& g, juce::ProgressBar& b, int w, int h, double p, const juce::String& t) override
        {
            drawn.emplace_back (p, t);
            glimra::LookAndFeel::drawProgressBar (g, b, w, h, p, t);
        }
    } look { fonts };
    host.setLookAndFeel (&look);

    access().bytesDone() = 18300000;
    access().progress() = 0.4;
    showBusy (State::downloading);
    render (host);
    ASSERT_FALSE (look.drawn.empty());
    EXPECT_DOUBLE_EQ (look.drawn.back().first, 0.4);
    EXPECT_EQ (look.drawn.back().second, "40%");

    access().show (State::verifying);
    render (host);
    EXPECT_LT (look.drawn.back().first, 0.0);
    EXPECT_EQ (look.drawn.back().second, "");
    access().stopJob();
    // look ends with this test, so the host must be back on the fixture's look-and-feel by then.
    host.setLookAndFeel (&lookAndFeel);
}

TEST_F (UpdateCard, PrimaryButtonByState)
{
    struct Case
    {
        int state;
        juce::String page;  // the release's page; empty for none
        juce::String opens;  // what the browser gets; empty for nothing
    };

    // The first three differ just in the page: an https address is opened as it is, while an empty
    // one and a plain http one give way to the maker's site. The last two have a page that must go
    // unused, since their button merely closes the card.
    for (const auto& c : { Case { State::failed, "https://brennmark.test/corvelle/1.2.0", "https://brennmark.test/corvelle/1.2.0" }, Case { State::failed, "", kMakerSiteUrl }, Case { State::failed, "http://brennmark.test/plain", kMakerSiteUrl }, Case { State::upToDate, "https://x.test/", "" }, Case { State::installerOpen, "https://x.test/", "" } })
    {
        SCOPED_TRACE (c.state);
        opened.clear();
        access().release().page = c.page;
        access().show (c.state);
        card().primaryButton.onClick();

        EXPECT_EQ (opened.joinIntoString ("|"), c.opens);
        EXPECT_EQ (access().state(), State::idle);
        EXPECT_FALSE (card().isVisible());
    }
}

TEST_F (UpdateCard, HostResizeKeepsTheCardCoveringIt)
{
    access().show (State::upToDate);
    // No show() follows, so the card has to learn of the host's new size by itself.
    host.setSize (700, 420);
    EXPECT_EQ (card().getBounds(), host.getLocalBounds());

    access().show (State::idle);
    host.setSize (500, 400);  // a hidden card follows too
    EXPECT_EQ (card().getBounds(), host.getLocalBounds());
}

TEST_F (UpdateCard, DestroyingTheCheckerTakesTheCardOffTheHost)
{
    access().show (State::upToDate);
    EXPECT_EQ (host.getNumChildComponents(), 1);
    checker.reset();
    EXPECT_EQ (host.getNumChildComponents(), 0);
    host.setSize (300, 300);  // no listener left behind
}

TEST_F (UpdateCard, PicturesOfEveryState)
{
    const auto folder = juce::File (CORVELLE_BINARY_DIR).getChildFile ("pictures").getChildFile ("update-card");
    ASSERT_TRUE (folder.createDirectory());
    // Indexed by the state's value, so the order must match the State values. Idle fills the first
    // place although no picture of it is made.
    const char* names[] = { "idle", "checking", "up-to-date", "update-available", "downloading", "verifying", "ready-to-install", "installer-open", "failed" };

    access().bytesDone() = 18300000;
    access().progress() = 0.4;
    access().release().notes = "Tighter kicks: the sub follows the pitch of each hit.\nNew presets for rock, pop and metal kits.\nLower CPU use at high sample rates.\nThe MIX control keeps its loudness.\nFixed: a click when the snare effect was switched off.";

    for (int width : { 960, 400 })
        for (const auto& t : everyStateText())
        {
            host.setSize (width, 600);
            if (isBusy (t.state))
                showBusy (t.state);
            else
                access().show (t.state);

            for (int scale : { 1, 2 })
            {
                const auto image = render (host, (float) scale);
                const auto file = folder.getChildFile (juce::String (names[t.state]) + (width == 960 ? "" : "-narrow") + "@" + juce::String (scale) + "x.png");
                // juce::FileOutputStream goes on at the end of an existing file, so a picture from
                // an earlier run has to go first.
                file.deleteFile();
                juce::FileOutputStream out (file);
                ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

                // The panel is painted in the look-and-feel's background colour.
                const auto inside = card().cardArea.reduced (4).withHeight (3) * scale;
                // The strip is 3 high and lies 4 inside the panel's top edge. It is scaled along
                // with the picture: for a panel 460 wide, 452 by 3 at scale 1 becomes 904 by 6 at
                // scale 2.
                EXPECT_GT (countPixels (image, inside, lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), 2), 0);
            }
            access().stopJob();
        }

    // The page that did not open, with its address to copy.
    pageOpens = false;
    for (int width : { 960, 400 })
    {
        host.setSize (width, 600);
        access().show (State::failed);
        card().primaryButton.onClick();
        const auto image = render (host, 2.0f);
        const auto file = folder.getChildFile (juce::String ("failed-no-browser") + (width == 960 ? "" : "-narrow") + "@2x.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}
