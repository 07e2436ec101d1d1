#include "core/PresetFile.h"

#include <cmath>

namespace KOLTPresetFile
{
namespace
{
    juce::String quotedName (const juce::File& file)
    {
        return "\"" + file.getFileName() + "\"";
    }

    Result failed (Result result, const juce::String& afterName)
    {
        result.ok = false;
        result.message = quotedName (result.file) + afterName;
        return result;
    }

    // A preset document is two levels deep. The XML reader descends recursively,
    // so a file of a megabyte of nested tags would exhaust the stack; such a file
    // is refused before it is parsed. The scan follows tags, comments, CDATA,
    // declarations and quoted attribute values; it only has to be exact for
    // well-formed documents, anything it miscounts is refused or parsed anyway.
    bool nestsDeeperThan (const juce::String& text, int limit)
    {
        auto p = text.getCharPointer();
        int depth = 0;

        auto skipPast = [&p] (const char* end)
        {
            const auto length = (int) std::strlen (end);

            while (! p.isEmpty())
            {
                if (p.compareUpTo (juce::CharPointer_ASCII (end), length) == 0)
                {
                    p += length;
                    return;
                }

                ++p;
            }
        };

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            ++p;

            if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
            {
                skipPast ("-->");
            }
            else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
            {
                skipPast ("]]>");
            }
            else if (*p == '?' || *p == '!')
            {
                skipPast (">");
            }
            else if (*p == '/')
            {
                --depth;
                skipPast (">");
            }
            else
            {
                // An opening tag: find its end outside quoted values, and whether
                // it closes itself.
                juce::juce_wchar quote = 0, previous = 0;

                while (! p.isEmpty())
                {
                    const auto c = *p;
                    ++p;

                    if (quote != 0)
                    {
                        if (c == quote)
                            quote = 0;
                    }
                    else if (c == '"' || c == '\'')
                    {
                        quote = c;
                    }
                    else if (c == '>')
                    {
                        if (previous != '/' && ++depth > limit)
                            return true;

                        break;
                    }

                    previous = c;
                }
            }
        }

        return false;
    }

    constexpr int maxNesting = 64;
}

juce::File defaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Brennmark")
        .getChildFile ("Corvelle")
        .getChildFile ("Presets");
}

juce::File ensureDefaultFolder()
{
    auto folder = defaultFolder();
    folder.createDirectory();
    return folder;
}

bool hasPresetExtension (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (extension);
}

juce::File withExtension (const juce::File& file)
{
    if (file == juce::File())
        return {};

    if (hasPresetExtension (file))
        return file;

    return file.getParentDirectory().getChildFile (file.getFileName() + extension);
}

juce::String suggestedFileName (const juce::String& presetName)
{
    auto name = presetName.contains (" / ") ? presetName.fromLastOccurrenceOf (" / ", false, false)
                                            : presetName;
    name = juce::File::createLegalFileName (name.trim());
    return name.isEmpty() ? juce::String ("My preset") : name;
}

std::optional<double> settingValue (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE")
        || ! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;

    auto p = trimmed.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (p);

    if (! p.isEmpty() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

Result check (const juce::File& file, std::unique_ptr<juce::XmlElement>* xmlOut)
{
    Result result;
    result.file = file;

    const juce::String product (productName);

    if (! hasPresetExtension (file))
        return failed (result, " is not a " + product + " preset. " + product + " presets end in "
                                   + extension + ".");

    if (! file.existsAsFile())
        return failed (result, " could not be found.");

    const auto size = file.getSize();

    if (size <= 0 || size > maxFileBytes)
        return failed (result, juce::String (" is ") + (size <= 0 ? "empty" : "too large to be a preset")
                                   + ", so it was not loaded.");

    const auto text = file.loadFileAsString();
    const juce::String damaged (" is damaged or incomplete, so it was not loaded.");

    if (nestsDeeperThan (text, maxNesting))
        return failed (result, damaged);

    auto xml = juce::XmlDocument::parse (text);

    if (xml == nullptr)
        return failed (result, damaged);

    const auto tail = text.trimEnd();

    if (! tail.endsWith ("</" + xml->getTagName() + ">")
        && ! (xml->getNumChildElements() == 0 && tail.endsWith ("/>")))
        return failed (result, damaged);

    const auto fileProduct = xml->getStringAttribute ("product");

    if (! xml->hasTagName (productId) || ! (fileProduct.isEmpty() || fileProduct == productId))
    {
        const auto named = xml->hasAttribute ("productName") ? xml->getStringAttribute ("productName")
                                                             : fileProduct;
        return failed (result, " is " + (named.isEmpty() ? "not a " + product + " preset" : "a preset for " + named)
                                   + ", so it was not loaded.");
    }

    bool anySetting = false;

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (param->getStringAttribute ("id").isNotEmpty()
            && settingValue (param->getStringAttribute ("value")).has_value())
        {
            anySetting = true;
            break;
        }
    }

    if (! anySetting)
        return failed (result, " has no " + product + " settings in it, so it was not loaded.");

    result.ok = true;

    if (xmlOut != nullptr)
        *xmlOut = std::move (xml);

    return result;
}
}
