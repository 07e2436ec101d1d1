#pragma once

// A minimal LV2 host for measuring installed plug-ins: each plug-in is found by
// its URI through lilv, gets the URID map, the unmap and the block-length
// options, and runs with every control at its default. Plug-ins of a chain are
// wired output to input once, so a block is one run call per plug-in.

#include <lilv/lilv.h>

#include <memory>
#include <string>
#include <vector>

namespace corvellebench
{

class Lv2World;

class Lv2Plugin
{
public:
    ~Lv2Plugin();

    Lv2Plugin (const Lv2Plugin&) = delete;
    Lv2Plugin& operator= (const Lv2Plugin&) = delete;

    // Connects the first two audio inputs and outputs; a mono side is wired to
    // both of our channels' first.
    void connectAudio (const float* inL, const float* inR, float* outL, float* outR);

    // Runs one block of at most the prepared maximum.
    void run (int numSamples);

    const std::string& name() const { return label; }
    float* outLeft() { return outs[0].data(); }
    float* outRight() { return outs[1].data(); }

private:
    friend class Lv2World;
    Lv2Plugin() = default;

    struct AtomPort
    {
        unsigned index;
        bool input;
        std::vector<unsigned char> buffer;
    };

    std::string label;
    LilvInstance* instance = nullptr;
    std::vector<unsigned> audioIns, audioOuts;
    std::vector<float> controls;  // one value per port (unused for non-control ports)
    std::vector<AtomPort> atoms;
    std::vector<float> spare;  // audio ports beyond the first two
    std::vector<float> outs[2];
    std::shared_ptr<void> options;  // block-length options the instance was given
    unsigned sequenceType = 0, chunkType = 0;
};

class Lv2World
{
public:
    Lv2World();
    ~Lv2World();

    Lv2World (const Lv2World&) = delete;
    Lv2World& operator= (const Lv2World&) = delete;

    // The plug-in with that URI, activated, or null with the reason in `error`.
    std::unique_ptr<Lv2Plugin> load (const std::string& uri, double rate, int maxBlock, std::string& error);

    unsigned map (const char* uri);
    const char* unmap (unsigned id) const;

private:
    struct Features;
    LilvWorld* world = nullptr;
    std::vector<std::string> uris;
    std::unique_ptr<Features> features;
};

}  // namespace corvellebench
