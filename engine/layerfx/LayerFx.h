#pragma once

// The layer effects the engine plays its added layers through. The engine asks
// for an effect by name and seed key and only ever talks to the Effect
// interface; each effect owns a private random generator seeded from the key,
// so the same product, role and name always give the same output.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace brennmark::layerfx
{

struct SeedKey
{
    std::string product;
    std::string role;
};

class Effect
{
public:
    virtual ~Effect() = default;

    virtual const char* name() const = 0;
    virtual unsigned long long seed() const = 0;
    virtual void setSampleRate (double sampleRate) = 0;
    virtual int numParameters() const = 0;
    virtual void setParameter (int index, float value) = 0;
    virtual float getParameter (int index) = 0;
    virtual std::string parameterName (int index) = 0;
    virtual std::string parameterDisplay (int index) = 0;
    // Inputs and outputs are two channel pointers each (left, right); they may
    // be the same buffers.
    virtual void process (float** inputs, float** outputs, int frames) = 0;
    virtual void process (double** inputs, double** outputs, int frames) = 0;
    // Starts the effect again exactly as freshly created with the current
    // sample rate and parameter values.
    virtual void reset() = 0;
};

// An empty pointer when no effect of that exact (case-sensitive) name exists.
std::unique_ptr<Effect> create (const std::string& name, const SeedKey& key);

// Registered names in byte-wise order.
std::vector<std::string> available();

// FNV-1a (64 bit) over product, a zero byte, role, a zero byte and the name.
std::uint64_t seedFor (std::string_view name, const SeedKey& key);

namespace detail
{

// MT19937 seeded from a 64-bit seed folded to 32 bits; draws are 15 bits wide.
class Random
{
public:
    explicit Random (unsigned long long seed) : engine (fold (seed)) {}

    void reseed (unsigned long long seed) { engine.seed (fold (seed)); }

    int next() { return static_cast<int> (engine() & 0x7fffu); }

private:
    static std::uint32_t fold (unsigned long long seed)
    {
        return static_cast<std::uint32_t> (seed ^ (seed >> 32));
    }

    std::mt19937 engine;
};

// The generator that rand() draws from on this thread; null outside every scope.
inline thread_local Random* current = nullptr;

// Makes a generator current for its lifetime; scopes nest.
class RandomScope
{
public:
    explicit RandomScope (Random& random) : previous (current) { current = &random; }
    ~RandomScope() { current = previous; }

    RandomScope (const RandomScope&) = delete;
    RandomScope& operator= (const RandomScope&) = delete;

private:
    Random* previous;
};

// The next draw (0..32767) of the current generator, or of this thread's own
// generator of seed 0 when no scope is active.
inline int rand()
{
    if (Random* random = current)
        return random->next();

    thread_local Random outside (0);
    return outside.next();
}

using Factory = std::function<std::unique_ptr<Effect> (unsigned long long seed)>;

// Stores the factory under the name, replacing an earlier one; always true.
bool registerEffect (const char* name, Factory factory);

// Registers the built-in effects.
void registerAll();

}  // namespace detail
}  // namespace brennmark::layerfx
