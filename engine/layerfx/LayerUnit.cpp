/*
 * The shared, non-template half of the effect units: text and program names, saving and restoring
 * parameters as a block of floats, and the starting dither state. Parameter access goes through
 * the virtual getParameter and setParameter, so each unit's own storage is used.
 */
#include "engine/layerfx/LayerUnit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace brennmark::layerfx::detail
{

LayerUnit::LayerUnit (HostCallback hostCallback)
    : AudioEffectX (hostCallback),
      capabilities { "plugAsChannelInsert", "plugAsSend", "x2in2out" }
{
    copyText (programName, "Default", 24);
}

bool LayerUnit::getVendorString (char* text)
{
    copyText (text, "Brennmark", 64);
    return true;
}

void LayerUnit::getProgramName (char* text)
{
    copyText (text, programName, 24);
}

void LayerUnit::setProgramName (char* text)
{
    copyText (programName, text, 24);
}

int LayerUnit::getChunk (void** data, bool)
{
    // Allocated with calloc because the caller releases it with free, so new would not do here.
    auto* block = static_cast<float*> (std::calloc (static_cast<std::size_t> (numParams), sizeof (float)));
    if (block == nullptr)
    {
        *data = nullptr;
        return 0;
    }

    for (int i = 0; i < numParams; ++i)
        block[i] = getParameter (i);

    *data = block;
    return numParams * static_cast<int> (sizeof (float));
}

int LayerUnit::setChunk (void* data, int byteSize, bool)
{
    if (data == nullptr || byteSize < numParams * static_cast<int> (sizeof (float)))
        return 0;

    const auto* block = static_cast<const float*> (data);
    for (int i = 0; i < numParams; ++i)
    {
        float value = block[i];
        if (value < 0.0f)
            value = 0.0f;
        if (value > 1.0f)
            value = 1.0f;
        setParameter (i, value);
    }
    return 0;
}

int LayerUnit::canDo (char* text)
{
    if (text == nullptr)
        return -1;
    return capabilities.count (text) != 0 ? 1 : -1;
}

// Writes limit + 1 bytes whatever the source length, so the destination needs that much room:
// programName has 25 for a limit of 24.
void copyText (char* text, const char* source, int limit)
{
    int i = 0;
    for (; i < limit && source[i] != '\0'; ++i)
        text[i] = source[i];
    for (; i <= limit; ++i)
        text[i] = '\0';
}

void writeParameterValue (char* text, double value)
{
    char formatted[64] = {};
    std::snprintf (formatted, sizeof (formatted), "%.2f", value);
    copyText (text, formatted, 8);
}

std::uint32_t drawDitherState()
{
    std::uint32_t state = 1;
    // Multiplying by 2^32 - 1 negates modulo 2^32, so a draw of 1 gives 4294967295 and 32767 gives
    // 4294934529. Only a draw of 0 repeats the loop; a zero state would stay zero through every
    // stepDither.
    do
        state = static_cast<std::uint32_t> (rand()) * 4294967295u;
    while (state < 16386);
    return state;
}

}  // namespace brennmark::layerfx::detail
