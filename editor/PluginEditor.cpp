// Compiled into the plug-in itself: its processors show the product's window.

#include "editor/GlimraEditor.h"

namespace
{
const bool editorInstalled = []
{
    KOLTProcessor::editorFactory = [] (KOLTProcessor& processor) -> juce::AudioProcessorEditor*
    { return new GlimraEditor (processor); };
    return true;
}();
}  // namespace
