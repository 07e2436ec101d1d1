/*
 * Saves the processor's settings as preset files and loads them back, with a message for each
 * refusal. Loading goes through check(), which moves from file tests to parsing to content and
 * hands over the parsed XML only when all of them pass; the processor then applies it. Saving
 * takes the document from the processor and adds attributes, among them the product ones check()
 * reads. settingValue() decides what counts as a number both here and where the processor applies
 * values, so both follow one rule.
 */
#include "core/PresetFile.h"
#include "core/PluginProcessor.h"
#include "core/XmlGuard.h"

#include <cmath>

namespace KOLTPresetFile
{
namespace
{
juce::String quotedName (const juce::File& file)
{
    return "\"" + file.getFileName() + "\"";
}

// Needs result.file set beforehand, since the message opens with its quoted name; afterName
// therefore brings its own leading space.
Result failed (Result result, const juce::String& afterName)
{
    result.ok = false;
    result.message = quotedName (result.file) + afterName;
    return result;
}

// The framework's number reader gathers the exponent in an int, which a long
// exponent overflows into a wrong, possibly finite value ("1e4294967306" read as
// 1e10). Any exponent of more than eight significant digits gives zero or
// infinity whatever the digits, so such exponents are cut to eight nines first.
juce::String withBoundedExponent (const juce::String& text)
{
    const int marker = text.indexOfAnyOf ("eE");
    if (marker < 0)
        return text;

    const int length = text.length();
    int start = marker + 1;
    if (start < length && (text[start] == '+' || text[start] == '-'))
        ++start;

    // Leading zeros do not count towards the limit: "1e0000000005" has one significant digit and
    // is returned unchanged.
    int firstSignificant = start;
    while (firstSignificant < length && text[firstSignificant] == '0')
        ++firstSignificant;

    int end = firstSignificant;
    while (end < length && juce::CharacterFunctions::isDigit (text[end]))
        ++end;

    if (end - firstSignificant <= 8)
        return text;

    // "1e4294967306" has ten digits and becomes "1e99999999", which reads as infinity. Whatever
    // follows the digits is kept, so trailing characters still make settingValue() refuse the
    // text.
    return text.substring (0, start) + "99999999" + text.substring (end);
}
}  // namespace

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

    // Appended, not swapped in, so a dot in the name survives: "Kick.v2" keeps its ".v2" ahead of
    // the preset extension.
    return file.getParentDirectory().getChildFile (file.getFileName() + extension);
}

juce::String suggestedFileName (const juce::String& presetName)
{
    // Only the part after the last " / " is kept: "Deep / Kick 808" suggests "Kick 808".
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

    // Kept in a named variable because p points into its text.
    const auto bounded = withBoundedExponent (trimmed);
    auto p = bounded.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (p);

    // The reader stops at the first character it cannot use, so a remainder means the text was not
    // one number, as with "1.2.3" or "5-3". Numbers too large for a double end here as infinity.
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
        return failed (result, " is not a " + product + " preset. " + product + " presets end in " + extension + ".");

    if (! file.existsAsFile())
        return failed (result, " could not be found.");

    // Tested before the text is loaded, so an oversized file is never read into memory.
    const auto size = file.getSize();

    if (size <= 0 || size > maxFileBytes)
        return failed (result, juce::String (" is ") + (size <= 0 ? "empty" : "too large to be a preset") + ", so it was not loaded.");

    const auto text = file.loadFileAsString();
    const juce::String damaged (" is damaged or incomplete, so it was not loaded.");

    // Text the XML reader cannot safely take is refused before it gets there.
    auto xml = kolt::parseXmlSafely (text, (size_t) maxFileBytes);

    if (xml == nullptr)
        return failed (result, damaged);

    const auto tail = text.trimEnd();

    // Nothing but white space may follow the root's closing tag. A root without child elements may
    // also close itself with "/>"; it passes here and is refused further down for having no
    // settings.
    if (! tail.endsWith ("</" + xml->getTagName() + ">")
        && ! (xml->getNumChildElements() == 0 && tail.endsWith ("/>")))
        return failed (result, damaged);

    const auto fileProduct = xml->getStringAttribute ("product");

    // Tags are compared exactly; the framework's tag test ignores case.
    if (xml->getTagName() != productId || ! (fileProduct.isEmpty() || fileProduct == productId))
    {
        const auto named = xml->hasAttribute ("productName") ? xml->getStringAttribute ("productName")
                                                             : fileProduct;
        return failed (result, " is " + (named.isEmpty() ? "not a " + product + " preset" : "a preset for " + named) + ", so it was not loaded.");
    }

    // One PARAM with an id and a readable number is enough. When the preset is applied, parameters
    // without a usable entry go to their defaults, apart from the track settings, which are left
    // alone.
    bool anySetting = false;

    for (auto* param : xml->getChildIterator())
    {
        if (param->getTagName() == "PARAM" && param->getStringAttribute ("id").isNotEmpty()
            && settingValue (param->getStringAttribute ("value")).has_value())
        {
            anySetting = true;
            break;
        }
    }

    if (! anySetting)
        return failed (result, " has no " + product + " settings in it, so it was not loaded.");

    result.ok = true;

    // Filled only on success; a caller that wants just the verdict passes null.
    if (xmlOut != nullptr)
        *xmlOut = std::move (xml);

    return result;
}

Result save (KOLTProcessor& processor, const juce::File& file)
{
    Result result;
    result.file = withExtension (file);

    if (result.file == juce::File())
    {
        result.message = "No file was chosen.";
        return result;
    }

    auto xml = processor.userPresetXml();

    if (xml == nullptr)
    {
        result.message = "The settings could not be read.";
        return result;
    }

    const auto name = result.file.getFileNameWithoutExtension();
    xml->setAttribute ("product", productId);
    xml->setAttribute ("productName", productName);
    xml->setAttribute ("presetFormat", 1);
    xml->setAttribute ("presetName", name);

    const auto folder = result.file.getParentDirectory();

    if (! folder.isDirectory() && folder.createDirectory().failed())
    {
        result.message = "The folder " + folder.getFullPathName() + " could not be created.";
        return result;
    }

    if (! xml->writeTo (result.file))
    {
        result.message = "The preset could not be written to " + result.file.getFullPathName()
                         + ". Check that the folder is not read-only.";
        return result;
    }

    // Set only once the file is written, so a failed save leaves the current preset name as it
    // was.
    processor.userPresetName = name;
    result.ok = true;
    return result;
}

Result load (KOLTProcessor& processor, const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> xml;
    auto result = check (file, &xml);

    if (! result.ok)
        return result;

    // The name comes from the file, not from its presetName attribute, so a renamed file loads
    // under its new name.
    if (! processor.loadUserPresetState (*xml, file.getFileNameWithoutExtension()))
        return failed (result, " is not a " + juce::String (productName) + " preset, so it was not loaded.");

    return result;
}
}  // namespace KOLTPresetFile
