/*
 * Maps effect names to factories and builds effects from them, each seeded by a hash of the
 * caller's key and the effect's name. Both create and available register the built-in effects
 * first, then read the map under the one mutex that registerEffect also takes. Registration
 * therefore has to finish before a caller locks, because the mutex cannot be locked twice by one
 * thread.
 */
#include "engine/layerfx/Hosted.h"
#include "engine/layerfx/LayerFx.h"
#include "engine/layerfx/Point.h"
#include "engine/layerfx/VuvaZoroz.h"
#include "engine/layerfx/ZivizOrid.h"

#include <map>
#include <mutex>
#include <utility>

namespace brennmark::layerfx
{
namespace
{

std::map<std::string, detail::Factory>& registry()
{
    // Built on first use, so the map exists even if a registration runs during static
    // initialisation.
    static std::map<std::string, detail::Factory> all;
    return all;
}

std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

void ensureRegistered()
{
    static std::once_flag once;
    std::call_once (once, []
                    { detail::registerAll(); });
}

}  // namespace

std::unique_ptr<Effect> create (const std::string& name, const SeedKey& key)
{
    ensureRegistered();

    detail::Factory factory;
    {
        const std::lock_guard<std::mutex> guard (registryLock());
        const auto entry = registry().find (name);
        // An unknown name gives a null pointer, not an exception.
        if (entry == registry().end())
            return {};
        factory = entry->second;
    }

    // Built outside the lock: a factory may take its time or create effects itself.
    return factory (seedFor (name, key));
}

std::vector<std::string> available()
{
    ensureRegistered();

    const std::lock_guard<std::mutex> guard (registryLock());
    std::vector<std::string> names;
    names.reserve (registry().size());
    for (const auto& entry : registry())
        names.push_back (entry.first);
    return names;
}

// 64-bit FNV-1a over product, role and name. The separators keep "ab" + "c" from hashing like "a"
// + "bc".
std::uint64_t seedFor (std::string_view name, const SeedKey& key)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash] (std::string_view bytes)
    {
        for (const char c : bytes)
        {
            hash ^= static_cast<unsigned char> (c);
            hash *= 0x100000001b3ull;
        }
    };
    const auto separate = [&hash]
    { hash *= 0x100000001b3ull; };  // XOR with a zero byte is a no-op

    mix (key.product);
    separate();
    mix (key.role);
    separate();
    mix (name);
    return hash;
}

namespace detail
{

bool registerEffect (const char* name, Factory factory)
{
    const std::lock_guard<std::mutex> guard (registryLock());
    // A name registered twice keeps the later factory.
    registry()[name] = std::move (factory);
    return true;
}

void registerAll()
{
    registerUnit<fx_ZivizOrid::ZivizOrid>();
    registerUnit<fx_VuvaZoroz::VuvaZoroz>();
    registerUnit<fx_Point::Point>();
}

}  // namespace detail
}  // namespace brennmark::layerfx
