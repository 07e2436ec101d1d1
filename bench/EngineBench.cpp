// The engine's cost against the plug-in chain a user would otherwise build for
// the same job (a transient designer, a bass enhancer and a trigger, hosted as
// LV2), in one process on the same real drum loop at 48 kHz. Prints nanoseconds
// per stereo frame for host blocks of 32, 512 and 2048 samples and the ratio
// engine / chain; absolute times vary between machines, the ratio is the figure.
//
// Each round plays the whole loop through the engine, then through the chain;
// the figures are the medians over the rounds, so a burst of load elsewhere on
// the machine touches one round of both rather than one side.

#include "Lv2Chain.h"
#include "engine/EngineTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double rate = 48000.0;
constexpr double loopSeconds = 8.0;

const char* const peerUris[] = {
    "http://calf.sourceforge.net/plugins/TransientDesigner",
    "http://calf.sourceforge.net/plugins/BassEnhancer",
    "http://lsp-plug.in/plugins/lv2/trigger_stereo",
};
constexpr int peerCount = 3;

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

double nsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::nano> (Clock::now() - start).count();
}

struct Figures
{
    double engine = 0.0, chain = 0.0, peers[peerCount] = {};
    double worstBlockUs = 0.0;
    std::string names[peerCount];
};

bool measure (int block, int rounds, const corvelletest::Stereo& loop, corvellebench::Lv2World& world, Figures& out)
{
    // As a host runs them: denormals off, prepared for the block size.
    const juce::ScopedNoDenormals noDenormals;

    CorvelleEngine engine;
    engine.prepare (rate, block, 2);
    const CorvelleSettings settings;
    juce::AudioBuffer<float> buffer (2, block);

    std::unique_ptr<corvellebench::Lv2Plugin> peers[peerCount];
    std::vector<float> srcL (static_cast<size_t> (block)), srcR (static_cast<size_t> (block));
    for (int p = 0; p < peerCount; ++p)
    {
        std::string error;
        peers[p] = world.load (peerUris[p], rate, block, error);
        if (peers[p] == nullptr)
        {
            std::fprintf (stderr, "engine_bench: %s (scripts/setup.sh installs the peers)\n", error.c_str());
            return false;
        }
        const float* inL = p == 0 ? srcL.data() : peers[p - 1]->outLeft();
        const float* inR = p == 0 ? srcR.data() : peers[p - 1]->outRight();
        peers[p]->connectAudio (inL, inR, peers[p]->outLeft(), peers[p]->outRight());
    }

    const size_t frames = loop.size() - loop.size() % static_cast<size_t> (block);
    std::vector<double> engineNs, chainNs, peerNs[peerCount];
    double worst = 0.0;

    // Round 0 warms caches and lets the engine's followers settle; it is not counted.
    for (int round = 0; round <= rounds; ++round)
    {
        double engineTotal = 0.0, peerTotal[peerCount] = {};
        for (size_t pos = 0; pos < frames; pos += static_cast<size_t> (block))
        {
            std::copy_n (loop.left.data() + pos, block, buffer.getWritePointer (0));
            std::copy_n (loop.right.data() + pos, block, buffer.getWritePointer (1));
            const auto start = Clock::now();
            engine.process (buffer, settings);
            const double ns = nsSince (start);
            engineTotal += ns;
            if (round > 0)
                worst = std::max (worst, ns);
        }

        for (size_t pos = 0; pos < frames; pos += static_cast<size_t> (block))
        {
            std::copy_n (loop.left.data() + pos, block, srcL.data());
            std::copy_n (loop.right.data() + pos, block, srcR.data());
            for (int p = 0; p < peerCount; ++p)
            {
                const auto start = Clock::now();
                peers[p]->run (block);
                peerTotal[p] += nsSince (start);
            }
        }

        if (round == 0)
            continue;
        const auto perFrame = static_cast<double> (frames);
        engineNs.push_back (engineTotal / perFrame);
        double chain = 0.0;
        for (int p = 0; p < peerCount; ++p)
        {
            peerNs[p].push_back (peerTotal[p] / perFrame);
            chain += peerTotal[p];
        }
        chainNs.push_back (chain / perFrame);
    }

    out.engine = median (engineNs);
    out.chain = median (chainNs);
    for (int p = 0; p < peerCount; ++p)
        out.peers[p] = median (peerNs[p]);
    out.worstBlockUs = worst * 1.0e-3;

    for (int p = 0; p < peerCount; ++p)
        out.names[p] = peers[p]->name();
    return true;
}
}  // namespace

int main (int argc, char** argv)
{
    int rounds = 7;
    std::vector<int> blocks { 32, 512, 2048 };
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--block") == 0 && i + 1 < argc)
            blocks = { std::clamp (std::atoi (argv[++i]), 1, 1 << 16) };
        else
        {
            std::fprintf (stderr, "usage: engine_bench [--rounds N] [--block N]\n");
            return 2;
        }
    }

    const auto loop = corvelletest::drumLoop (rate, loopSeconds, -6.0f);
    if (loop.size() == 0)
    {
        std::fprintf (stderr, "engine_bench: drum recordings missing under %s\n", CORVELLE_DRUMKITS_DIR);
        return 1;
    }

    corvellebench::Lv2World world;
    std::printf ("drum loop %.0f s at %.0f Hz, default settings, %d rounds, medians in ns per stereo frame\n",
                 loopSeconds,
                 rate,
                 rounds);
    std::printf ("%6s %9s %9s %9s %9s %9s %13s %16s\n", "block", "engine", "transient", "bass", "trigger", "chain", "engine/chain", "worst block us");

    Figures f;
    for (const int block : blocks)
    {
        if (! measure (block, rounds, loop, world, f))
            return 1;
        std::printf ("%6d %9.1f %9.1f %9.1f %9.1f %9.1f %13.2f %9.1f (%.0f)\n",
                     block,
                     f.engine,
                     f.peers[0],
                     f.peers[1],
                     f.peers[2],
                     f.chain,
                     f.engine / f.chain,
                     f.worstBlockUs,
                     1.0e6 * block / rate);
        std::fflush (stdout);
    }
    std::printf ("peers: %s, %s, %s\n", f.names[0].c_str(), f.names[1].c_str(), f.names[2].c_str());
    return 0;
}
