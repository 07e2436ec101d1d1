#pragma once

// What every text the update card shows must pass: no clause said twice and
// no parentheses inside parentheses.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <set>

namespace updatertest
{
inline ::testing::AssertionResult readsCleanly (const juce::String& text)
{
    int depth = 0;

    for (auto c : text)
    {
        if (c == '(' && ++depth > 1)
            return ::testing::AssertionFailure() << "parentheses inside parentheses: " << text;
        if (c == ')' && --depth < 0)
            return ::testing::AssertionFailure() << "a parenthesis closes nothing: " << text;
    }

    if (depth != 0)
        return ::testing::AssertionFailure() << "a parenthesis is left open: " << text;

    // Four words in a row that come again are a clause said twice.
    juce::StringArray words;
    words.addTokens (text.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789' "), " ", "");
    words.removeEmptyStrings();
    std::set<juce::String> seen;

    for (int i = 0; i + 4 <= words.size(); ++i)
    {
        const auto run = words[i] + " " + words[i + 1] + " " + words[i + 2] + " " + words[i + 3];

        if (! seen.insert (run).second)
            return ::testing::AssertionFailure() << "\"" << run << "\" comes twice: " << text;
    }

    return ::testing::AssertionSuccess();
}
}  // namespace updatertest
