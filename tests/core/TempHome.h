#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

// Points HOME at a fresh temporary folder for the lifetime of the object, so the
// user's documents folder the code resolves is a throwaway one and a real
// Documents folder is never touched.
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
    }

    ~TempHome()
    {
        if (hadHome)
            ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");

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
    // mkdtemp makes the folder and picks its name in one step: a name that is only
    // checked to be free (then made) lets two test processes started together share
    // one home, and the first to finish deletes it under the other.
    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("corvelle-home-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot make a temporary home folder");
        return juce::File (pattern);
    }

    juce::File folder = makeUniqueFolder();
    bool hadHome = false;
    juce::String savedHome;
};
