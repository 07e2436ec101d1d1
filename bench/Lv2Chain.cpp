/*
 * Loads installed LV2 plug-ins through lilv and runs them block by block on buffers kept in
 * memory. The world numbers URIs and offers that mapping to plug-ins as features; load turns a URI
 * into an activated instance with an address behind each port. The caller then wires the main
 * audio ports with connectAudio and calls run once per block, which first resets the event
 * buffers. Plug-ins are handed pointers into the world and into their own object, so the world
 * must outlive them.
 */
#include "Lv2Chain.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>

namespace corvellebench
{

namespace
{
LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<Lv2World*> (handle)->map (uri);
}

const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID id)
{
    return static_cast<const Lv2World*> (handle)->unmap (id);
}

// Bytes in each event buffer, the atom header included.
constexpr size_t atomCapacity = 8192;
}  // namespace

// The LV2_Feature entries point at the map and unmap structs beside them, and plug-ins receive
// those addresses, so the whole set stays at one heap address for the world's lifetime.
struct Lv2World::Features
{
    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};
    LV2_Feature mapFeature {}, unmapFeature {}, boundedFeature {};
};

// Options handed to one instance; kept for the instance's lifetime.
struct InstanceOptions
{
    int32_t minBlock = 1, maxBlock = 1;
    LV2_Options_Option options[4] {};
    LV2_Feature feature {};
};

Lv2World::Lv2World() : features (std::make_unique<Features>())
{
    world = lilv_world_new();
    lilv_world_load_all (world);
    features->map = { this, mapUri };
    features->unmap = { this, unmapUri };
    features->mapFeature = { LV2_URID__map, &features->map };
    features->unmapFeature = { LV2_URID__unmap, &features->unmap };
    features->boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
}

Lv2World::~Lv2World()
{
    lilv_world_free (world);
}

// An id is the list position plus one, because LV2 reserves 0 for "no URID": the first URI gets 1,
// the second 2, and asking for the first again returns 1. The list only grows, so an id keeps its
// meaning.
unsigned Lv2World::map (const char* uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<unsigned> (i + 1);
    uris.emplace_back (uri);
    return static_cast<unsigned> (uris.size());
}

const char* Lv2World::unmap (unsigned id) const
{
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

std::unique_ptr<Lv2Plugin> Lv2World::load (const std::string& uri, double rate, int maxBlock, std::string& error)
{
    LilvNode* uriNode = lilv_new_uri (world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    // Only the search key is freed; the plug-in description belongs to the world.
    lilv_node_free (uriNode);
    if (plugin == nullptr)
    {
        error = "not installed: " + uri;
        return nullptr;
    }

    // The constructor is private and open to this class as a friend, but not to std::make_unique.
    // From here an early return destroys the half-built plug-in, whose destructor accepts a null
    // instance.
    std::unique_ptr<Lv2Plugin> p (new Lv2Plugin());
    LilvNode* nameNode = lilv_plugin_get_name (plugin);
    p->label = lilv_node_as_string (nameNode);
    lilv_node_free (nameNode);
    p->sequenceType = map (LV2_ATOM__Sequence);
    p->chunkType = map (LV2_ATOM__Chunk);

    // Stored as shared_ptr<void>, which still remembers the right deleter, so the header need not
    // know the type. The option entries below point into this object.
    auto optionsHolder = std::make_shared<InstanceOptions>();
    auto& opts = *optionsHolder;
    p->options = optionsHolder;
    opts.maxBlock = maxBlock;
    const LV2_URID intType = map (LV2_ATOM__Int);
    opts.options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &opts.minBlock };
    opts.options[1] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &opts.maxBlock };
    opts.options[2] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &opts.maxBlock };
    // The array carries no count; a zeroed entry ends it.
    opts.options[3] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
    opts.feature = { LV2_OPTIONS__options, opts.options };
    const LV2_Feature* featureList[] = { &features->mapFeature, &features->unmapFeature, &features->boundedFeature, &opts.feature, nullptr };

    p->instance = lilv_plugin_instantiate (plugin, rate, featureList);
    if (p->instance == nullptr)
    {
        error = "cannot instantiate: " + uri;
        return nullptr;
    }

    const uint32_t ports = lilv_plugin_get_num_ports (plugin);
    std::vector<float> mins (ports), maxs (ports), defaults (ports);
    lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxs.data(), defaults.data());
    p->controls.assign (ports, 0.0f);
    // One block per port, with port i starting at maxBlock * i: for blocks of 512, port 3 starts
    // at 1536. The plug-in keeps raw addresses into these vectors, so they must not be resized
    // once connected.
    p->spare.assign (static_cast<size_t> (maxBlock) * ports, 0.0f);
    p->outs[0].assign (static_cast<size_t> (maxBlock), 0.0f);
    p->outs[1].assign (static_cast<size_t> (maxBlock), 0.0f);

    LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    for (uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool input = lilv_port_is_a (plugin, port, inputClass);
        if (lilv_port_is_a (plugin, port, audioClass))
        {
            (input ? p->audioIns : p->audioOuts).push_back (i);
            lilv_instance_connect_port (p->instance, i, p->spare.data() + static_cast<size_t> (maxBlock) * i);
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            const float d = defaults[i];
            // lilv reports a missing range value as NaN. A port without a default but with a
            // minimum of 20 starts at 20, and one with neither starts at 0.
            p->controls[i] = std::isnan (d) ? (std::isnan (mins[i]) ? 0.0f : mins[i]) : d;
            lilv_instance_connect_port (p->instance, i, &p->controls[i]);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            p->atoms.push_back ({ i, input, std::vector<unsigned char> (atomCapacity, 0) });
        }
        else
        {
            lilv_instance_connect_port (p->instance, i, p->spare.data() + static_cast<size_t> (maxBlock) * i);
        }
    }
    lilv_node_free (audioClass);
    lilv_node_free (controlClass);
    lilv_node_free (atomClass);
    lilv_node_free (inputClass);

    for (auto& a : p->atoms)
        lilv_instance_connect_port (p->instance, a.index, a.buffer.data());

    // Activation waits until the ports have addresses; connectAudio can still redirect the audio
    // ports before the first run.
    lilv_instance_activate (p->instance);
    return p;
}

Lv2Plugin::~Lv2Plugin()
{
    if (instance != nullptr)
    {
        // Undoes the activation in load. The instance goes before the member buffers its ports
        // point at.
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Lv2Plugin::connectAudio (const float* inL, const float* inR, float* outL, float* outR)
{
    // lilv takes one non-const pointer type for both directions, hence the cast. Only the
    // addresses are stored, so the caller's buffers must stay in place for later runs.
    for (size_t k = 0; k < audioIns.size() && k < 2; ++k)
        lilv_instance_connect_port (instance, audioIns[k], const_cast<float*> (k == 0 ? inL : inR));
    for (size_t k = 0; k < audioOuts.size() && k < 2; ++k)
        lilv_instance_connect_port (instance, audioOuts[k], k == 0 ? outL : outR);
}

void Lv2Plugin::run (int numSamples)
{
    // Empty event input; output sequences get their capacity back, as the
    // atom extension asks of a host before every run.
    for (auto& a : atoms)
    {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (a.buffer.data());
        if (a.input)
        {
            seq->atom.type = sequenceType;
            // A size covering just the sequence body means no events follow.
            seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
        else
        {
            seq->atom.type = chunkType;
            // The plug-in overwrites this header with what it wrote, so the room is restated for
            // each block: 8192 bytes less the 8-byte atom header leaves 8184.
            seq->atom.size = static_cast<uint32_t> (a.buffer.size() - sizeof (LV2_Atom));
        }
    }
    lilv_instance_run (instance, static_cast<uint32_t> (numSamples));
}

}  // namespace corvellebench
