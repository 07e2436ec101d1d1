// Whatever an instance went through before, once it is prepared again (or reset
// after the host's usual silent blocks) the same input must give the same bits
// as a freshly made engine: a bounce of the same session must null against the
// last one.

#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace corvelletest;

namespace
{

// Plays one drum loop through engines with different pasts and demands output equal bit for bit to
// that of an engine prepared once and never used. The first test walks a table of histories: each
// entry drives a new engine and leaves it prepared or reset, then the loop is rendered and
// compared. The second test makes and plays twelve engines at once, cutting the input differently
// for each, so its output may depend neither on other engines nor on block sizes. The engines
// share nothing here but the loop, which is only read.
constexpr int hostBlock = 512;

// Settings that move every layer and the detector far from where the default
// settings leave them.
CorvelleSettings everyLayerFull()
{
    // Fields not set here keep the defaults of CorvelleSettings.
    CorvelleSettings s;
    s.thump = 1.0f;
    s.snap = 1.0f;
    s.punch = 1.0f;
    s.type = 0;
    s.tuneHz = 72.0f;
    s.inputDb = 4.0f;
    return s;
}

// Stereo fills itself with zeros, so the length is all that is needed: 1.5 s at 48000 Hz gives
// 72000 samples.
Stereo silence (double rate, double seconds)
{
    return Stereo (static_cast<size_t> (rate * seconds));
}

// Where two renders first differ and by how much, for the failure message.
std::string firstDifference (const Stereo& expected, const Stereo& actual)
{
    // Has to come first, since the loop below indexes both signals by the length of the expected
    // one.
    if (expected.size() != actual.size())
        return "different lengths";
    double error = 0.0, signal = 0.0;
    // The length itself means "none found yet", as it can never be a valid index.
    size_t first = expected.size();
    // Both channels of a sample are visited before the next sample, so the index found is the
    // earliest in either channel.
    for (size_t i = 0; i < expected.size(); ++i)
        for (const auto& [e, a] : { std::pair { expected.left[i], actual.left[i] }, std::pair { expected.right[i], actual.right[i] } })
        {
            if (e != a && first == expected.size())
                first = i;
            // Energies are summed over both channels in double, so tiny differences are not lost
            // over a long signal.
            error += double (e - a) * double (e - a);
            signal += double (e) * double (e);
        }
    if (first == expected.size())
        return "identical";
    std::ostringstream text;
    // A ratio of energies, hence the factor 10: an error energy of 1e-12 of the signal's reads as
    // -120 dB. The lower limits keep a silent signal from causing a division by zero.
    text << "first differing sample " << first << ", difference " << 10.0 * std::log10 (std::max (error, 1.0e-300) / std::max (signal, 1.0e-300))
         << " dB relative to the output";
    return text.str();
}

struct History
{
    const char* name;
    std::function<void (CorvelleEngine&, double rate, const Stereo& loop)> before;
};

// Each history ends with the engine prepared for `rate` (and reset where the
// host would reset it); the loop is then played from there.
const std::vector<History>& histories()
{
    // Built on the first call and kept, so the reference stays valid. The entries capture nothing:
    // rate and loop come in as arguments, which lets one table serve every rate.
    static const std::vector<History> all {
        { "played a drum loop, then prepared again",
          [] (CorvelleEngine& e, double rate, const Stereo& loop)
          {
              e.prepare (rate, hostBlock, 2);
              // The output is thrown away; only the state left in the engine matters. Sizes run up
              // to 700, beyond the 512 the engine was prepared for.
              render (e, loop, constantSettings (everyLayerFull()), randomBlocks (700, 5));
              e.prepare (rate, hostBlock, 2);
          } },
        { "prepared three times with different block sizes",
          [] (CorvelleEngine& e, double rate, const Stereo&)
          {
              e.prepare (rate, 64, 2);
              e.prepare (rate, 2048, 2);
              e.prepare (rate, hostBlock, 2);
          } },
        { "prepared three times with silent blocks in between",
          [] (CorvelleEngine& e, double rate, const Stereo&)
          {
              for (const int block : { 256, 1024, hostBlock })
              {
                  e.prepare (rate, block, 2);
                  // At 48000 Hz this is 9600 samples: for blocks of 256, 37 full ones and a last
                  // one of 128.
                  render (e, silence (rate, 0.2), constantSettings(), fixedBlocks (block));
              }
              e.prepare (rate, hostBlock, 2);
          } },
        { "played a drum loop, then reset",
          [] (CorvelleEngine& e, double rate, const Stereo& loop)
          {
              e.prepare (rate, hostBlock, 2);
              render (e, loop, constantSettings (everyLayerFull()), randomBlocks (700, 6));
              // No prepare follows, so reset alone has to clear what the loop left behind.
              e.reset();
          } },
        { "played a drum loop and silence, then reset",
          [] (CorvelleEngine& e, double rate, const Stereo& loop)
          {
              e.prepare (rate, hostBlock, 2);
              render (e, loop, constantSettings(), fixedBlocks (hostBlock));
              render (e, silence (rate, 1.5), constantSettings(), fixedBlocks (333));
              e.reset();
          } },
        { "prepared, silent blocks, reset",
          [] (CorvelleEngine& e, double rate, const Stereo&)
          {
              e.prepare (rate, hostBlock, 2);
              // Blocks of 511, one less than the prepared size, so their borders drift against
              // multiples of 512.
              render (e, silence (rate, 0.7), constantSettings(), fixedBlocks (hostBlock - 1));
              e.reset();
          } },
        { "prepared on one thread, processed on another",
          [] (CorvelleEngine& e, double rate, const Stereo& loop)
          {
              std::thread preparing ([&]
                                     {
                                         e.prepare (rate, hostBlock, 2);
                                         render (e, loop, constantSettings (everyLayerFull()), fixedBlocks (hostBlock));
                                         e.prepare (rate, hostBlock, 2); });
              // The join must come before the return: the thread uses this call's arguments by
              // reference, and joining makes its writes to the engine visible to the thread that
              // renders next.
              preparing.join();
          } },
    };
    return all;
}

TEST (CorvelleEngineHistory, PreparedOrResetEngineSoundsLikeAFreshOne)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const Stereo loop = drumLoop (rate, 4.0, -6.0f);
        // drumLoop returns an empty signal when a recording cannot be read. Two empty renders
        // would compare as equal, so the test must stop here.
        ASSERT_GT (loop.size(), 0u);

        CorvelleEngine fresh;
        fresh.prepare (rate, hostBlock, 2);
        const Stereo expected = render (fresh, loop, constantSettings(), fixedBlocks (hostBlock));

        for (const auto& history : histories())
        {
            // A new engine for each history, so that none inherits the state of the one before.
            CorvelleEngine engine;
            history.before (engine, rate, loop);
            const Stereo actual = render (engine, loop, constantSettings(), fixedBlocks (hostBlock));
            EXPECT_TRUE (sameBits (expected.left, actual.left) && sameBits (expected.right, actual.right))
                << history.name << " at " << rate << " Hz: " << firstDifference (expected, actual);
        }
    }
}

// Engines that are made, prepared and played on twelve threads at once each
// give the output of one engine alone.
TEST (CorvelleEngineHistory, TwelveEnginesOnTwelveThreadsEachSoundLikeOne)
{
    const double rate = 48000.0;
    const Stereo loop = drumLoop (rate, 3.0, -6.0f);
    ASSERT_GT (loop.size(), 0u);

    CorvelleEngine alone;
    alone.prepare (rate, hostBlock, 2);
    const Stereo expected = render (alone, loop, constantSettings(), fixedBlocks (hostBlock));

    constexpr int count = 12;
    // Sized before the threads start and never resized: each thread writes only its own element,
    // so no lock is needed.
    std::vector<Stereo> outputs (count);
    std::atomic<int> waiting { count };
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back ([&, t]
                              {
                                  // Start together so the engines really overlap.
                                  --waiting;
                                  // Each thread counts down and then spins until the twelfth has
                                  // arrived. The engine is made only after this point, so
                                  // construction and prepare overlap as well as processing.
                                  while (waiting.load() > 0)
                                      std::this_thread::yield();
                                  CorvelleEngine engine;
                                  engine.prepare (rate, hostBlock, 2);
                                  // Random sizes in 1..512 with a seed per thread, while the
                                  // expected render used fixed blocks of 512.
                                  outputs[size_t (t)] = render (engine, loop, constantSettings(), randomBlocks (hostBlock, unsigned (t + 1))); });
    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < count; ++t)
        EXPECT_TRUE (sameBits (expected.left, outputs[size_t (t)].left) && sameBits (expected.right, outputs[size_t (t)].right))
            << "thread " << t << ": " << firstDifference (expected, outputs[size_t (t)]);
}

}  // namespace
