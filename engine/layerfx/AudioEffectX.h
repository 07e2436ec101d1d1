#pragma once

// The small VST2-style class interface the effect units are written against.
// Only the parts the units use are declared; the host callback is accepted and
// ignored, since the units are only ever hosted in-process by the registry.

#include <cstdint>

namespace brennmark::layerfx
{

struct AEffect;

using HostCallback = std::intptr_t (*) (AEffect* effect, int opcode, int index, std::intptr_t value, void* ptr, float opt);

class AudioEffect
{
public:
    explicit AudioEffect (HostCallback) {}
    virtual ~AudioEffect() = default;

    virtual void processReplacing (float** inputs, float** outputs, int frames) = 0;
    virtual void processDoubleReplacing (double** inputs, double** outputs, int frames) = 0;
    virtual void setParameter (int index, float value) = 0;
    virtual float getParameter (int index) = 0;
    virtual void getParameterName (int, char*) {}
    virtual void getParameterDisplay (int, char*) {}
    virtual void getParameterLabel (int, char*) {}
    virtual bool getEffectName (char*) { return false; }
    virtual int getPlugCategory() { return 0; }
    virtual bool getProductString (char*) { return false; }
    virtual bool getVendorString (char*) { return false; }
    virtual int getVendorVersion() { return 0; }
    virtual void getProgramName (char*) {}
    virtual void setProgramName (char*) {}
    virtual int getChunk (void**, bool) { return 0; }
    virtual int setChunk (void*, int, bool) { return 0; }
    virtual int canDo (char*) { return 0; }

    float sampleRate = 44100.0f;
    int numParams = 0;
};

class AudioEffectX : public AudioEffect
{
public:
    explicit AudioEffectX (HostCallback hostCallback) : AudioEffect (hostCallback) {}
};

}  // namespace brennmark::layerfx
