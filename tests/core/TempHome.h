#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

// Points HOME at a fresh temporary folder for the lifetime of the object, so the
// user's documents and settings folders the code resolves are throwaway ones and
// real ones are never touched.
class TempHome
{
public:
    TempHome()
    {
        if (const char* previous = std::getenv ("HOME"))
        {
            hadHome = true;
            savedHome = previous;
        }

        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);

        // The settings folder follows this when set: it must not lead out of the
        // throwaway home either.
        if (const char* config = std::getenv ("XDG_CONFIG_HOME"))
        {
            hadConfigHome = true;
            savedConfigHome = config;
        }
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~TempHome()
    {
        if (hadHome)
            ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
        if (hadConfigHome)
            ::setenv ("XDG_CONFIG_HOME", savedConfigHome.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");

        folder.deleteRecursively();
    }

    juce::File path() const { return folder; }

    // Makes the desktop's folder settings name another documents folder, as a
    // non-English desktop does.
    juce::File useDocumentsFolder (const juce::String& name) const
    {
        auto documents = path().getChildFile (name);
        documents.createDirectory();
        auto settings = path().getChildFile (".config/user-dirs.dirs");
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText ("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                  "XDG_DOCUMENTS_DIR=\"$HOME/"
                                  + name + "\"\n");
        return documents;
    }

    TempHome (const TempHome&) = delete;
    TempHome& operator= (const TempHome&) = delete;

private:
    // Made by mkdtemp: test programs run in parallel, and a name that is only free
    // when it is looked at can be taken by two of them, the first to finish then
    // deleting the other's home.
    static juce::File makeFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvelle-home-XXXXXX").getFullPathName().toStdString();
        // Without a home of its own a test would write into the real one.
        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort();
        return juce::File (pattern);
    }

    juce::File folder = makeFolder();
    bool hadHome = false;
    juce::String savedHome;
    bool hadConfigHome = false;
    juce::String savedConfigHome;
};
