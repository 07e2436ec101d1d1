#pragma once

#include "core/Product.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

class KOLTProcessor;

// User preset files: small XML documents holding the parameter values, kept by
// default in Documents/Brennmark/Corvelle/Presets. Message thread only.
namespace KOLTPresetFile
{
// The outcome of save, check and load. message is the sentence to show the
// user when ok is false.
struct Result
{
    bool ok = false;
    juce::String message;
    juce::File file;
};

inline constexpr const char* extension = ".corvellepreset";
inline constexpr const char* productName = kolt::productName;
inline constexpr const char* productId = kolt::productId;
inline constexpr juce::int64 maxFileBytes = 1024 * 1024;

juce::File defaultFolder();
// defaultFolder(), after trying to create it; a failure shows later, on save.
juce::File ensureDefaultFolder();

bool hasPresetExtension (const juce::File& file);
// The file with ".corvellepreset" appended to its whole name, unless the name
// already ends in it. A dot inside a preset name ("Take 1.2", "Verse.xml")
// is part of the name, so saving never lands on another preset's file.
juce::File withExtension (const juce::File& file);
// A file name for the save dialog: the part of a factory name after its
// category ("Kit / Loop Polish" gives "Loop Polish"), made legal.
juce::String suggestedFileName (const juce::String& presetName);

// The number an entry's "value" text holds, or nothing when the text is not
// a plain finite decimal number ("nan", "inf", "1e999", "abc", "" hold none).
std::optional<double> settingValue (const juce::String& text);

Result save (KOLTProcessor& processor, const juce::File& file);
// Validates a file; when it is valid and xmlOut is not null, hands over the
// parsed document.
Result check (const juce::File& file, std::unique_ptr<juce::XmlElement>* xmlOut);
Result load (KOLTProcessor& processor, const juce::File& file);
}
