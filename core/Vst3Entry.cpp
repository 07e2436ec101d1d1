// The plug-in's VST3 entry point: the framework's factory, with the component and
// the edit controller it makes handed out behind a thin layer. The framework's
// wrapper trusts the host in two ways that a misbehaving host breaks:
// - it copies every block into scratch buffers sized for the maximum announced in
//   setupProcessing, so a longer block writes past them and corrupts the host's
//   heap. Such a block is processed here in pieces of at most that maximum, with
//   the same sound as blocks of the right size.
// - it stores a parameter value that is not a number as it comes, in its own copy
//   of the value and in the parameter. Such a value is refused here, through the
//   edit controller and in a block's parameter changes, so the parameter keeps its
//   value. (The parameters refuse it themselves too, for every other way in.)
// Everything else passes straight to the framework's objects.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

// The framework's own entry point, renamed where its wrapper is compiled (see
// cmake/CorvellePlugin.cmake). Hidden here, so it does not leave the library.
#if defined(_WIN32)
    #define CORVELLE_HIDDEN
#else
    #define CORVELLE_HIDDEN __attribute__ ((visibility ("hidden")))
#endif
extern "C" CORVELLE_HIDDEN Steinberg::IPluginFactory* PLUGIN_API corvelleFrameworkPluginFactory();

namespace
{
using namespace Steinberg;
namespace Vst = Steinberg::Vst;

bool sameIid (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

template <typename Interface>
IPtr<Interface> query (FUnknown* object)
{
    void* found = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &found) != kResultOk || found == nullptr)
        return {};
    return owned (static_cast<Interface*> (found));
}

//==============================================================================
// A view that lives inside its owner for the length of one process call: it
// hands out no other interface and counts no references.
template <typename Interface>
class Borrowed : public Interface
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

//==============================================================================
// A block's parameter changes without the values that are not numbers: a queue
// ends at its last finite point, and a point inside it that is not finite is
// reported as missing. The framework reads each queue's last point, so such a
// value leaves the parameter where it was (or at the queue's last finite value).
// Only queues holding such values are replaced, by views from a fixed pool; a
// queue beyond the pool is left out of the block altogether.
class FiniteQueue final : public Borrowed<Vst::IParamValueQueue>
{
public:
    void view (Vst::IParamValueQueue* queue, int32 points)
    {
        inner = queue;
        count = points;
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return inner->getParameterId(); }
    int32 PLUGIN_API getPointCount() override { return count; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;

        int32 offset = 0;
        Vst::ParamValue v = 0.0;
        if (inner->getPoint (index, offset, v) != kResultTrue || ! std::isfinite (v))
            return kResultFalse;

        sampleOffset = offset;
        value = v;
        return kResultTrue;
    }

    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

private:
    Vst::IParamValueQueue* inner = nullptr;
    int32 count = 0;
};

class FiniteChanges final : public Borrowed<Vst::IParameterChanges>
{
public:
    // Null when every value in the changes is finite: they go through unchanged.
    Vst::IParameterChanges* of (Vst::IParameterChanges* changes)
    {
        inner = changes;
        used = 0;
        return changes != nullptr && hasNonFinite (*changes) ? this : changes;
    }

    int32 PLUGIN_API getParameterCount() override { return inner->getParameterCount(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        auto* queue = inner->getParameterData (index);
        if (queue == nullptr)
            return nullptr;

        const auto finite = finitePoints (*queue);
        if (finite == queue->getPointCount() && ! hasNonFiniteInside (*queue, finite))
            return queue;

        if (used == views.size())
            return nullptr;

        auto& v = views[used++];
        v.view (queue, finite);
        return &v;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32& index) override
    {
        index = 0;
        return nullptr;
    }

private:
    static bool finitePoint (Vst::IParamValueQueue& queue, int32 index)
    {
        int32 offset = 0;
        Vst::ParamValue v = 0.0;
        return queue.getPoint (index, offset, v) != kResultTrue || std::isfinite (v);
    }

    // The number of points up to and including the last finite one.
    static int32 finitePoints (Vst::IParamValueQueue& queue)
    {
        auto n = queue.getPointCount();
        while (n > 0 && ! finitePoint (queue, n - 1))
            --n;
        return n;
    }

    static bool hasNonFiniteInside (Vst::IParamValueQueue& queue, int32 points)
    {
        for (int32 i = 0; i < points; ++i)
            if (! finitePoint (queue, i))
                return true;
        return false;
    }

    static bool hasNonFinite (Vst::IParameterChanges& changes)
    {
        for (int32 i = 0, n = changes.getParameterCount(); i < n; ++i)
            if (auto* queue = changes.getParameterData (i))
                if (hasNonFiniteInside (*queue, queue->getPointCount()))
                    return true;
        return false;
    }

    Vst::IParameterChanges* inner = nullptr;
    std::array<FiniteQueue, 16> views;
    size_t used = 0;
};

//==============================================================================
// A block's events for its first piece: every event, its position brought inside
// the piece. This plug-in reads only controller values from its MIDI input, not
// their timing.
class EventsInPiece final : public Borrowed<Vst::IEventList>
{
public:
    Vst::IEventList* of (Vst::IEventList* events, int32 pieceLength)
    {
        inner = events;
        length = pieceLength;
        return events != nullptr ? this : nullptr;
    }

    int32 PLUGIN_API getEventCount() override { return inner->getEventCount(); }

    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        const auto result = inner->getEvent (index, e);
        if (result == kResultOk)
            e.sampleOffset = std::clamp (e.sampleOffset, 0, length - 1);
        return result;
    }

    tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultFalse; }

private:
    Vst::IEventList* inner = nullptr;
    int32 length = 1;
};

//==============================================================================
// A layer the host holds: counts the host's references and goes with the last.
template <typename... Interfaces>
class Counted : public Interfaces...
{
public:
    virtual ~Counted() = default;

    uint32 PLUGIN_API addRef() override { return ++references; }

    uint32 PLUGIN_API release() override
    {
        const auto left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32> references { 1 };
};

//==============================================================================
class GuardedComponent final : public Counted<Vst::IComponent, Vst::IAudioProcessor>
{
public:
    GuardedComponent (IPtr<Vst::IComponent> c, IPtr<Vst::IAudioProcessor> p)
        : component (std::move (c)),
          processor (std::move (p)) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, FUnknown::iid) || sameIid (iid, IPluginBase::iid) || sameIid (iid, Vst::IComponent::iid))
            *obj = static_cast<Vst::IComponent*> (this);
        else if (sameIid (iid, Vst::IAudioProcessor::iid))
            *obj = static_cast<Vst::IAudioProcessor*> (this);
        else
            return component->queryInterface (iid, obj);

        addRef();
        return kResultOk;
    }

    // IComponent
    tresult PLUGIN_API initialize (FUnknown* context) override { return component->initialize (context); }
    tresult PLUGIN_API terminate() override { return component->terminate(); }
    tresult PLUGIN_API getControllerClassId (TUID classId) override { return component->getControllerClassId (classId); }
    tresult PLUGIN_API setIoMode (Vst::IoMode mode) override { return component->setIoMode (mode); }
    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection dir) override { return component->getBusCount (type, dir); }
    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override
    {
        return component->getBusInfo (type, dir, index, bus);
    }
    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& in, Vst::RoutingInfo& out) override { return component->getRoutingInfo (in, out); }
    tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state) override
    {
        return component->activateBus (type, dir, index, state);
    }
    tresult PLUGIN_API setActive (TBool state) override { return component->setActive (state); }
    tresult PLUGIN_API setState (IBStream* state) override { return component->setState (state); }
    tresult PLUGIN_API getState (IBStream* state) override { return component->getState (state); }

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns, Vst::SpeakerArrangement* outputs, int32 numOuts) override
    {
        return processor->setBusArrangements (inputs, numIns, outputs, numOuts);
    }
    tresult PLUGIN_API getBusArrangement (Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arrangement) override
    {
        return processor->getBusArrangement (dir, index, arrangement);
    }
    tresult PLUGIN_API canProcessSampleSize (int32 size) override { return processor->canProcessSampleSize (size); }
    uint32 PLUGIN_API getLatencySamples() override { return processor->getLatencySamples(); }
    tresult PLUGIN_API setProcessing (TBool state) override { return processor->setProcessing (state); }
    uint32 PLUGIN_API getTailSamples() override { return processor->getTailSamples(); }

    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) override
    {
        const auto result = processor->setupProcessing (setup);

        // What the wrapper took (it keeps its setup only when it answers true).
        if (result == kResultTrue)
        {
            maxBlock.store (setup.maxSamplesPerBlock);
            sampleSize.store (setup.symbolicSampleSize);
        }

        return result;
    }

    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        if (data.numSamples < 0)
            return kInvalidArgument;

        const auto limit = maxBlock.load();
        auto* changes = finiteChanges.of (data.inputParameterChanges);

        if (data.numSamples <= limit)
        {
            if (changes == data.inputParameterChanges)
                return processor->process (data);

            auto filtered = data;
            filtered.inputParameterChanges = changes;
            return processor->process (filtered);
        }

        if (limit < 1 || ! fitsThePieces (data))
            return silence (data);

        return inPieces (data, changes, limit);
    }

private:
    static constexpr int32 maxBuses = 4;
    static constexpr int32 maxChannels = 8;

    bool fitsThePieces (const Vst::ProcessData& data) const
    {
        auto fits = [] (const Vst::AudioBusBuffers* buses, int32 count)
        {
            if (count < 0 || count > maxBuses || (count > 0 && buses == nullptr))
                return false;
            for (int32 b = 0; b < count; ++b)
                if (buses[b].numChannels < 0 || buses[b].numChannels > maxChannels)
                    return false;
            return true;
        };
        return fits (data.inputs, data.numInputs) && fits (data.outputs, data.numOutputs);
    }

    // The host gets silence and an error when the block cannot be cut up safely.
    tresult silence (Vst::ProcessData& data) const
    {
        if (data.numSamples > 0 && data.outputs != nullptr)
        {
            const bool doubles = sampleSize.load() == Vst::kSample64;

            for (int32 b = 0; b < data.numOutputs; ++b)
            {
                auto& bus = data.outputs[b];
                if (bus.channelBuffers32 == nullptr)
                    continue;

                for (int32 c = 0; c < bus.numChannels; ++c)
                {
                    if (doubles && bus.channelBuffers64[c] != nullptr)
                        std::fill (bus.channelBuffers64[c], bus.channelBuffers64[c] + data.numSamples, 0.0);
                    else if (! doubles && bus.channelBuffers32[c] != nullptr)
                        std::fill (bus.channelBuffers32[c], bus.channelBuffers32[c] + data.numSamples, 0.0f);
                }
            }
        }

        return kInvalidArgument;
    }

    // The bus buffers of one piece: the host's channels from `offset` on.
    struct PieceBuses
    {
        std::array<Vst::AudioBusBuffers, maxBuses> buses {};
        std::array<std::array<void*, maxChannels>, maxBuses> channels {};

        Vst::AudioBusBuffers* point (const Vst::AudioBusBuffers* host, int32 count, int32 offset, bool doubles)
        {
            if (host == nullptr)
                return nullptr;

            for (int32 b = 0; b < count; ++b)
            {
                auto& bus = buses[(size_t) b];
                bus = host[b];
                auto& pointers = channels[(size_t) b];

                for (int32 c = 0; c < host[b].numChannels; ++c)
                {
                    if (host[b].channelBuffers32 == nullptr)
                        pointers[(size_t) c] = nullptr;
                    else if (doubles)
                        pointers[(size_t) c] = host[b].channelBuffers64[c] != nullptr ? host[b].channelBuffers64[c] + offset : nullptr;
                    else
                        pointers[(size_t) c] = host[b].channelBuffers32[c] != nullptr ? host[b].channelBuffers32[c] + offset : nullptr;
                }

                if (host[b].channelBuffers32 == nullptr)
                    bus.channelBuffers32 = nullptr;
                else if (doubles)
                    bus.channelBuffers64 = reinterpret_cast<Vst::Sample64**> (pointers.data());
                else
                    bus.channelBuffers32 = reinterpret_cast<Vst::Sample32**> (pointers.data());
            }

            return buses.data();
        }
    };

    // The first piece takes the block's parameter changes, events and outgoing
    // changes; the later ones a transport moved on by the samples before them.
    tresult inPieces (Vst::ProcessData& data, Vst::IParameterChanges* changes, int32 limit)
    {
        const bool doubles = sampleSize.load() == Vst::kSample64;
        tresult result = kResultTrue;

        for (int32 offset = 0; offset < data.numSamples; offset += limit)
        {
            const auto length = std::min (limit, data.numSamples - offset);
            auto piece = data;
            piece.numSamples = length;
            piece.inputs = pieceInputs.point (data.inputs, data.numInputs, offset, doubles);
            piece.outputs = pieceOutputs.point (data.outputs, data.numOutputs, offset, doubles);

            if (offset == 0)
            {
                piece.inputParameterChanges = changes;
                piece.inputEvents = eventsInPiece.of (data.inputEvents, length);
            }
            else
            {
                piece.inputParameterChanges = nullptr;
                piece.outputParameterChanges = nullptr;
                piece.inputEvents = nullptr;
                piece.outputEvents = nullptr;

                if (data.processContext != nullptr)
                {
                    context = *data.processContext;
                    context.projectTimeSamples += offset;
                    context.continousTimeSamples += offset;
                    if ((context.state & Vst::ProcessContext::kTempoValid) != 0 && context.sampleRate > 0.0)
                        context.projectTimeMusic += offset / context.sampleRate * context.tempo / 60.0;
                    piece.processContext = &context;
                }
            }

            const auto pieceResult = processor->process (piece);
            if (pieceResult != kResultTrue && result == kResultTrue)
                result = pieceResult;
        }

        return result;
    }

    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> processor;

    // The wrapper sizes its buffers for 1024 samples until a setup says otherwise.
    std::atomic<int32> maxBlock { 1024 };
    std::atomic<int32> sampleSize { Vst::kSample32 };

    // Audio thread only.
    FiniteChanges finiteChanges;
    EventsInPiece eventsInPiece;
    PieceBuses pieceInputs, pieceOutputs;
    Vst::ProcessContext context {};
};

//==============================================================================
class GuardedController final : public Counted<Vst::IEditController>
{
public:
    explicit GuardedController (IPtr<Vst::IEditController> c) : controller (std::move (c)) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, FUnknown::iid) || sameIid (iid, IPluginBase::iid) || sameIid (iid, Vst::IEditController::iid))
        {
            *obj = static_cast<Vst::IEditController*> (this);
            addRef();
            return kResultOk;
        }

        return controller->queryInterface (iid, obj);
    }

    tresult PLUGIN_API setParamNormalized (Vst::ParamID id, Vst::ParamValue value) override
    {
        if (! std::isfinite (value))
            return kInvalidArgument;
        return controller->setParamNormalized (id, value);
    }

    tresult PLUGIN_API initialize (FUnknown* context) override { return controller->initialize (context); }
    tresult PLUGIN_API terminate() override { return controller->terminate(); }
    tresult PLUGIN_API setComponentState (IBStream* state) override { return controller->setComponentState (state); }
    tresult PLUGIN_API setState (IBStream* state) override { return controller->setState (state); }
    tresult PLUGIN_API getState (IBStream* state) override { return controller->getState (state); }
    int32 PLUGIN_API getParameterCount() override { return controller->getParameterCount(); }
    tresult PLUGIN_API getParameterInfo (int32 index, Vst::ParameterInfo& info) override { return controller->getParameterInfo (index, info); }
    tresult PLUGIN_API getParamStringByValue (Vst::ParamID id, Vst::ParamValue value, Vst::String128 text) override
    {
        return controller->getParamStringByValue (id, value, text);
    }
    tresult PLUGIN_API getParamValueByString (Vst::ParamID id, Vst::TChar* text, Vst::ParamValue& value) override
    {
        return controller->getParamValueByString (id, text, value);
    }
    Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue value) override
    {
        return controller->normalizedParamToPlain (id, value);
    }
    Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID id, Vst::ParamValue plain) override
    {
        return controller->plainParamToNormalized (id, plain);
    }
    Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID id) override { return controller->getParamNormalized (id); }
    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override { return controller->setComponentHandler (handler); }
    IPlugView* PLUGIN_API createView (FIDString name) override { return controller->createView (name); }

private:
    IPtr<Vst::IEditController> controller;
};

//==============================================================================
class GuardedFactory final : public IPluginFactory3
{
public:
    explicit GuardedFactory (IPluginFactory* framework)
        : factory (owned (framework)),
          factory2 (query<IPluginFactory2> (framework)),
          factory3 (query<IPluginFactory3> (framework)) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        const bool mine = sameIid (iid, FUnknown::iid) || sameIid (iid, IPluginFactory::iid)
                          || (factory2 != nullptr && sameIid (iid, IPluginFactory2::iid))
                          || (factory3 != nullptr && sameIid (iid, IPluginFactory3::iid));
        if (! mine)
        {
            *obj = nullptr;
            return kNoInterface;
        }

        *obj = static_cast<IPluginFactory3*> (this);
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return factory->getFactoryInfo (info); }
    int32 PLUGIN_API countClasses() override { return factory->countClasses(); }
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override { return factory->getClassInfo (index, info); }
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        return factory2 != nullptr ? factory2->getClassInfo2 (index, info) : kNotImplemented;
    }
    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        return factory3 != nullptr ? factory3->getClassInfoUnicode (index, info) : kNotImplemented;
    }
    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return factory3 != nullptr ? factory3->setHostContext (context) : kNotImplemented;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) override
    {
        *obj = nullptr;
        void* made = nullptr;
        const auto result = factory->createInstance (cid, iid, &made);
        if (result != kResultOk || made == nullptr)
            return result;

        // Every interface starts with FUnknown's functions.
        const auto object = owned (static_cast<FUnknown*> (made));
        FUnknown* guarded = nullptr;

        if (auto processor = query<Vst::IAudioProcessor> (object))
        {
            if (auto component = query<Vst::IComponent> (object))
                guarded = static_cast<Vst::IComponent*> (new GuardedComponent (component, processor));
        }
        else if (auto controller = query<Vst::IEditController> (object))
        {
            guarded = new GuardedController (controller);
        }

        if (guarded == nullptr)
        {
            *obj = made;
            object->addRef();  // the reference `object` gives back on leaving
            return kResultOk;
        }

        const auto answer = guarded->queryInterface (iid, obj);
        guarded->release();
        return answer;
    }

private:
    std::atomic<uint32> references { 1 };
    IPtr<IPluginFactory> factory;
    IPtr<IPluginFactory2> factory2;
    IPtr<IPluginFactory3> factory3;
};

// One factory while the host holds it, as the framework keeps its own.
GuardedFactory* theFactory = nullptr;

uint32 PLUGIN_API GuardedFactory::release()
{
    const auto left = --references;
    if (left == 0)
    {
        if (theFactory == this)
            theFactory = nullptr;
        delete this;
    }
    return left;
}
}  // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (theFactory != nullptr)
    {
        theFactory->addRef();
        return theFactory;
    }

    auto* framework = corvelleFrameworkPluginFactory();
    if (framework == nullptr)
        return nullptr;

    theFactory = new GuardedFactory (framework);
    return theFactory;
}
