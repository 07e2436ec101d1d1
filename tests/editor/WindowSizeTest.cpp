// The window scale in the per-user settings file, and the delayed save.

#include "core/TempHome.h"
#include "editor/SaveSize.h"
#include "editor/WindowSize.h"
#include "editor/Pump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
class WindowSizeTest : public ::testing::Test
{
protected:
    TempHome home;

    juce::File settingsFile() const { return windowsize::settingsFile ("Corvelle"); }
    // Where earlier versions kept the file on Linux.
    juce::File earlierFile() const { return home.path().getChildFile ("Brennmark/Corvelle.settings"); }

    // An ASSERT here leaves only this helper: the calling test records the failure but carries on.
    static void storeIn (const juce::File& where, const juce::String& text)
    {
        juce::PropertiesFile file (where, windowsize::options ("Corvelle"));
        file.setValue ("windowScale", text);
        ASSERT_TRUE (file.save());
    }
    void store (const juce::String& text) const { storeIn (settingsFile(), text); }

    static juce::String storedTextIn (const juce::File& where)
    {
        juce::PropertiesFile file (where, windowsize::options ("Corvelle"));
        return file.getValue ("windowScale", "<none>");
    }
    juce::String storedText() const { return storedTextIn (settingsFile()); }
};

// Sets XDG_CONFIG_HOME (null: unset) for the lifetime of the object.
class ConfigHome
{
public:
    explicit ConfigHome (const char* value)
    {
        if (value != nullptr)
            ::setenv ("XDG_CONFIG_HOME", value, 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }
    ~ConfigHome() { ::unsetenv ("XDG_CONFIG_HOME"); }  // as TempHome left it
};

TEST_F (WindowSizeTest, TheFileLiesInTheUsersConfigFolderUnderTheMakersFolder)
{
    // Held in a named variable because the last case keeps a raw pointer into its text, which must
    // stay valid for the whole loop.
    const auto config = home.path().getChildFile ("elsewhere").getFullPathName();
    const struct
    {
        const char* xdgConfigHome;  // null: unset
        juce::File file;
    } cases[] = {
        { nullptr, home.path().getChildFile (".config/Brennmark/Corvelle.settings") },
        { "", home.path().getChildFile (".config/Brennmark/Corvelle.settings") },
        { "relative/config", home.path().getChildFile (".config/Brennmark/Corvelle.settings") },  // ignored, as the rules say
        { config.toRawUTF8(), juce::File (config).getChildFile ("Brennmark/Corvelle.settings") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xdgConfigHome == nullptr ? "unset" : c.xdgConfigHome);
        // Set before the first path is asked for and kept to the end of the round, so that
        // settingsFile(), save and load all see the same environment.
        ConfigHome set (c.xdgConfigHome);
        EXPECT_EQ (settingsFile(), c.file);

        windowsize::save ("Corvelle", 1.5f);
        EXPECT_TRUE (c.file.existsAsFile());
        EXPECT_FLOAT_EQ (windowsize::load ("Corvelle"), 1.5f);
        EXPECT_FALSE (earlierFile().exists()) << "nothing in the home folder itself";
        // The first three cases share one path. A file left over from one round would let the next
        // pass its existence and load checks even if save had written nothing.
        c.file.deleteFile();
    }

    const auto o = windowsize::options ("Corvelle");
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
    // Zero makes a PropertiesFile write on each change instead of waiting for a timer.
    EXPECT_EQ (o.millisecondsBeforeSaving, 0);
    EXPECT_FALSE (o.commonToAllUsers);
    EXPECT_FALSE (o.ignoreCaseOfKeyNames);
}

TEST_F (WindowSizeTest, NoFileGivesOneAndCreatesNone)
{
    EXPECT_EQ (windowsize::load ("Corvelle"), 1.0f);
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (WindowSizeTest, StoredTextReadsAsAScaleWithinTheLimits)
{
    // Two rules meet here: text that isn't wholly a finite number counts as missing and gives 1,
    // while a real number is clamped to 0.75 to 2. So "inf" gives 1 and not 2, and "-1" gives 0.75
    // and not 1. Blanks around the number are accepted.
    const struct
    {
        const char* stored;
        float scale;
    } cases[] = {
        { "abc", 1.0f },  // not a number: as if missing, not the smallest window
        { "", 1.0f },
        { "1.25abc", 1.0f },
        { "nan", 1.0f },
        { "inf", 1.0f },
        { "5", 2.0f },
        { "0.5", 0.75f },
        { "-1", 0.75f },
        { "1.3333", 1.3333f },
        { " 1.5 ", 1.5f },
    };
    for (const auto& c : cases)
    {
        store (c.stored);
        EXPECT_FLOAT_EQ (windowsize::load ("Corvelle"), c.scale) << "stored \"" << c.stored << "\"";
    }
}

TEST_F (WindowSizeTest, TheEarlierPlaceIsReadUntilASaveMakesTheNewFile)
{
    storeIn (earlierFile(), "1.5");
    EXPECT_FLOAT_EQ (windowsize::load ("Corvelle"), 1.5f) << "what the user chose before is kept";
    EXPECT_FALSE (settingsFile().exists()) << "reading moves nothing";

    // 1.25 differs from the earlier 1.5, so the load below shows which of the two files was read.
    windowsize::save ("Corvelle", 1.25f);
    EXPECT_EQ (storedText(), "1.2500");
    EXPECT_EQ (storedTextIn (earlierFile()), "1.5") << "the earlier file is left as it was";
    EXPECT_FLOAT_EQ (windowsize::load ("Corvelle"), 1.25f) << "the new file wins once it exists";
}

TEST_F (WindowSizeTest, SaveWritesFourDecimalsWithinTheLimits)
{
    // The limits apply before the text is made: 3 is stored as "2.0000" and 0.1 as "0.7500".
    const struct
    {
        float scale;
        const char* text;
    } cases[] = {
        { 1.25f, "1.2500" },
        { 1200.0f / 960.0f, "1.2500" },
        { 1.0f, "1.0000" },
        { 3.0f, "2.0000" },
        { 0.1f, "0.7500" },
        { 4.0f / 3.0f, "1.3333" },
    };
    for (const auto& c : cases)
    {
        windowsize::save ("Corvelle", c.scale);
        EXPECT_EQ (storedText(), c.text) << c.scale;
    }
    // The file still holds the last case. 4/3 went in, but the four stored decimals come back, so
    // the result is 1.3333 and not 1.33333.
    EXPECT_FLOAT_EQ (windowsize::load ("Corvelle"), 1.3333f);
}

TEST_F (WindowSizeTest, SaveKeepsTheFilesOtherEntries)
{
    {
        // The block ends this object before save runs, so it can't write its own copy of the
        // entries later.
        juce::PropertiesFile file (settingsFile(), windowsize::options ("Corvelle"));
        file.setValue ("other", "kept");
        ASSERT_TRUE (file.save());
    }
    windowsize::save ("Corvelle", 1.5f);
    // Opened only after the save, since a PropertiesFile loads its entries when it is constructed.
    juce::PropertiesFile file (settingsFile(), windowsize::options ("Corvelle"));
    EXPECT_EQ (file.getValue ("other"), "kept");
    EXPECT_EQ (file.getValue ("windowScale"), "1.5000");
}

TEST_F (WindowSizeTest, AnUnwritableFolderFailsSilently)
{
    // Creates the config folder, then puts a plain file where the maker's folder belongs. That
    // folder can then not be created, so save has nowhere to write and load falls back to 1.
    settingsFile().getParentDirectory().getParentDirectory().createDirectory();
    settingsFile().getParentDirectory().replaceWithText ("a file where the folder should be");
    windowsize::save ("Corvelle", 1.5f);
    EXPECT_EQ (windowsize::load ("Corvelle"), 1.0f);
}

class SaveSizeTest : public ::testing::Test
{
protected:
    // Declared before saveSize, and so destroyed after it: the message manager exists for the
    // whole life of the delayed save.
    juce::ScopedJuceInitialiser_GUI gui;
    windowsize::SaveSize saveSize;
    int saves = 0;

    void SetUp() override
    {
        // Counts the calls instead of writing a file, so these tests see only the timing.
        saveSize.onSave = [this]
        { ++saves; };
    }

    // Runs the message loop for `ms`, calling `step` at the given offsets.
    void run (int ms, std::vector<std::pair<int, std::function<void()>>> steps = {})
    {
        // The delays start counting here, just before the loop runs, so the offsets are roughly
        // times since run() was called. The stop is queued the same way and ends the loop after
        // `ms`. A stopped loop can't be entered again, so a test calls run() at most once.
        auto* mm = juce::MessageManager::getInstance();
        for (auto& s : steps)
            juce::Timer::callAfterDelay (s.first, s.second);
        juce::Timer::callAfterDelay (ms, [mm]
                                     { mm->stopDispatchLoop(); });
        mm->runDispatchLoop();
    }
};

TEST_F (SaveSizeTest, SavesOnceHalfASecondAfterTheLastRestart)
{
    // Due at 500 ms at first, the save moves to 800 ms with the restart at 300. The check at 600
    // lies between the two, so a restart that was ignored would show there as a save. Stopping at
    // 1300 leaves 500 ms to spare and would also catch a second save.
    saveSize.schedule();
    run (1300, { { 300, [this]
                   { saveSize.schedule(); } },
                 { 600, [this]
                   { EXPECT_EQ (saves, 0) << "restarted at 300 ms: not yet due"; } } });
    EXPECT_EQ (saves, 1);
    EXPECT_FALSE (saveSize.isPending());
}

TEST_F (SaveSizeTest, FlushWritesAPendingSaveAtOnceAndOnlyThen)
{
    saveSize.flush();
    EXPECT_EQ (saves, 0);

    saveSize.schedule();
    saveSize.flush();
    EXPECT_EQ (saves, 1);
    EXPECT_FALSE (saveSize.isPending());

    saveSize.flush();
    EXPECT_EQ (saves, 1);
}

TEST_F (SaveSizeTest, CancelDropsThePendingSave)
{
    saveSize.schedule();
    saveSize.cancel();
    // Flushing straight after the cancel shows that nothing is left to write. The 700 ms run then
    // passes the half second at which the dropped save would have come.
    saveSize.flush();
    run (700);
    EXPECT_EQ (saves, 0);
}

TEST_F (SaveSizeTest, WithoutACallbackNothingHappens)
{
    // Calling an empty std::function throws, so the flush has to get past it and still clear the
    // pending state.
    saveSize.onSave = nullptr;
    saveSize.schedule();
    saveSize.flush();
    EXPECT_FALSE (saveSize.isPending());
}
}  // namespace
