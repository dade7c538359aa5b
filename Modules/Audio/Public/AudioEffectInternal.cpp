/*
 * Wraps an effect definition as kit DSP units and passes the kit's callbacks on to the
 * definition's own. The constructor copies the definition into a counted record and fills in a kit
 * description that points at the forwarders below; CreateDSP then makes one zeroed state per unit
 * and hands it to the kit as user data. Each forwarder gets that state back through StateOf and
 * reaches the plug-in's function through the state's record. Wrappers and units each hold one
 * count on the record, so a unit keeps working after its wrapper is gone. Release ends a unit: it
 * detaches the state, calls the plug-in, then frees.
 */
#include "Modules/Audio/Public/AudioEffectInternal.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace AudioEffectInternalCpp
{
using AudioKit::DSPState;
using AudioKit::Result;

// Answers null when the unit has no instance, its user data cannot be read, or Release has already
// cleared it; the forwarders turn that into kResultInvalidHandle.
AudioPluginEffectState* StateOf(DSPState* kitState)
{
    void* userData = nullptr;
    if (kitState == nullptr || kitState->instance == nullptr || kitState->instance->getUserData(&userData) != AudioKit::kResultOk)
        return nullptr;
    return static_cast<AudioPluginEffectState*>(userData);
}

// Plug-in results have no kit meaning beyond 0 for success, so 1 and 7 alike reach the kit as
// kResultUnsupported.
Result Forwarded(int32_t pluginResult)
{
    return pluginResult == 0 ? AudioKit::kResultOk : AudioKit::kResultUnsupported;
}

// Runs before the plug-in's create and before each processed block, so the plug-in finds the tick,
// rate and buffer length of the moment in its own state.
void CopyHostFields(AudioPluginEffectState& state)
{
    const EffectHostState& host = *state.hostState;
    // The main thread sets the muted bit of the same word: both sides change it atomically.
    std::atomic_ref<uint32_t> flags(state.flags);
    const uint32_t hostBits = host.flags.load(std::memory_order_relaxed) & AudioPluginEffectState::kFlagHostMask;
    uint32_t old = flags.load(std::memory_order_relaxed);
    // A failed exchange reloads old, so the merge is redone on the newest word and a muted bit set
    // in between survives. Were the mask the low two bits, an old word of binary 101 and host bits
    // 010 would give 110.
    while (!flags.compare_exchange_weak(old, (old & ~AudioPluginEffectState::kFlagHostMask) | hostBits,
                                        std::memory_order_relaxed))
    {
    }
    state.currentDSPTick = host.dspTick.load(std::memory_order_relaxed);
    state.sampleRate = host.sampleRate.load(std::memory_order_relaxed);
    state.dspBufferLength = host.dspBufferLength.load(std::memory_order_relaxed);
}

// Also decides who owns spatializerData: a spatializer's is allocated by Create and deleted with
// the unit, while another effect's may point at the manager's own data.
bool IsSpatializer(const AudioPluginEffectState& state)
{
    return (state.definition->definition.flags & AudioPluginEffectDefinition::kFlagSpatializer) != 0;
}

// Null is allowed because a wrapper of a kit DSP type has no record. With one wrapper and two
// units the count is 3; deleting the wrapper leaves 2, and the last unit's release deletes the
// record.
void ReleaseRecord(AudioEffectDefinitionRecord* record)
{
    if (record != nullptr && --record->referenceCount == 0)
        QUARN_DELETE(record, kMemAudio);
}

// Leaves spatializerData alone, so callers deal with it first, while the definition's flags can
// still be read: the record may go here.
void FreeState(AudioPluginEffectState* state)
{
    ReleaseRecord(state->definition);
    QUARN_FREE(kMemAudio, state);
}

// Host fields and spatializer data are in place before the plug-in's create runs, so it can size
// its buffers by the sample rate. A failure frees nothing here; CreateDSP does that when the kit
// reports it.
Result Create(DSPState* kitState)
{
    AudioPluginEffectState* state = StateOf(kitState);
    if (state == nullptr)
        return AudioKit::kResultInvalidHandle;
    CopyHostFields(*state);
    if (IsSpatializer(*state))
        state->spatializerData = QUARN_NEW(SpatializerListenerData, kMemAudio);
    const AudioPluginEffectDefinition& definition = state->definition->definition;
    const Result result = definition.create != nullptr ? Forwarded(definition.create(state)) : AudioKit::kResultOk;
    kitState->plugindata = state;
    return result;
}

// The user data is cleared first, so a callback arriving later finds no state instead of a freed
// one. The plug-in's release still sees a complete state, and FreeState comes last because the
// definition used here lives in the record it may delete.
Result Release(DSPState* kitState)
{
    AudioPluginEffectState* state = StateOf(kitState);
    if (state == nullptr)
        return AudioKit::kResultInvalidHandle;
    kitState->instance->setUserData(nullptr);
    const AudioPluginEffectDefinition& definition = state->definition->definition;
    const Result result = definition.release != nullptr ? Forwarded(definition.release(state)) : AudioKit::kResultOk;
    if (IsSpatializer(*state))
        QUARN_DELETE(state->spatializerData, kMemAudio);
    FreeState(state);
    return result;
}

// A callback the definition leaves null counts as success, here and in the other forwarders.
Result Reset(DSPState* kitState)
{
    AudioPluginEffectState* state = StateOf(kitState);
    if (state == nullptr)
        return AudioKit::kResultInvalidHandle;
    const AudioPluginEffectDefinition& definition = state->definition->definition;
    return definition.reset != nullptr ? Forwarded(definition.reset(state)) : AudioKit::kResultOk;
}

Result Process(DSPState* kitState, float* in, float* out, uint32_t length, int32_t inChannels, int32_t outChannels)
{
    AudioPluginEffectState* state = StateOf(kitState);
    if (state == nullptr)
        return AudioKit::kResultInvalidHandle;
    CopyHostFields(*state);
    // The side chain is filled by its senders during the block; a gap of more than one block means
    // what it holds is stale.
    const bool clears = state->sideChainBuffer != nullptr && (state->flags & AudioPluginEffectState::kFlagSideChainTarget) != 0;
    // Samples count every channel: 1024 frames of stereo are 2048 floats.
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    // With blocks of 1024 frames, a step from tick 1000 to 2024 is a gap of 1024 and keeps the
    // buffer; a step to 3072 is 2072 and clears it.
    if (clears && state->currentDSPTick - state->previousDSPTick > length)
        std::memset(state->sideChainBuffer, 0, samples * sizeof(float));
    const AudioPluginEffectDefinition& definition = state->definition->definition;
    Result result = AudioKit::kResultOk;
    if (definition.process != nullptr)
        result = Forwarded(definition.process(state, in, out, length, inChannels, outChannels));
    else
        std::memcpy(out, in, samples * sizeof(float));
    // Cleared once used, so the senders of the next block start from silence instead of adding to
    // this one.
    if (clears)
        std::memset(state->sideChainBuffer, 0, samples * sizeof(float));
    // Stamped even when the plug-in fails, so that the next gap is measured from this block.
    state->previousDSPTick = state->currentDSPTick;
    return result;
}

Result SetPosition(DSPState* kitState, uint32_t position)
{
    AudioPluginEffectState* state = StateOf(kitState);
    if (state == nullptr)
        return AudioKit::kResultInvalidHandle;
    const AudioPluginEffectDefinition& definition = state->definition->definition;
    return definition.setPosition != nullptr ? Forwarded(definition.setPosition(state, position)) : AudioKit::kResultOk;
}

Result SetParameter(DSPState* kitState, int32_t index, float value)
{
    AudioPluginEffectState* state = StateOf(kitState);
    if (state == nullptr)
        return AudioKit::kResultInvalidHandle;
    const AudioPluginEffectDefinition& definition = state->definition->definition;
    return definition.setFloatParameter != nullptr ? Forwarded(definition.setFloatParameter(state, index, value))
                                                   : AudioKit::kResultOk;
}

// Without a getter, value and valueText stay as the caller left them.
Result GetParameter(DSPState* kitState, int32_t index, float* value, char* valueText)
{
    AudioPluginEffectState* state = StateOf(kitState);
    if (state == nullptr)
        return AudioKit::kResultInvalidHandle;
    const AudioPluginEffectDefinition& definition = state->definition->definition;
    return definition.getFloatParameter != nullptr ? Forwarded(definition.getFloatParameter(state, index, value, valueText))
                                                   : AudioKit::kResultOk;
}
} // namespace AudioEffectInternalCpp

AudioEffectInternal::AudioEffectInternal(const AudioPluginEffectDefinition& definition) : m_Source(&definition)
{
    using namespace AudioEffectInternalCpp;
    m_Record = QUARN_NEW(AudioEffectDefinitionRecord, kMemAudio);
    AudioEffectDefinitionRecord& record = *m_Record;
    // The forwarders read this copy; m_Source is kept for its address, by which the registry
    // recognises the definition.
    std::memcpy(&record.definition, &definition, sizeof(AudioPluginEffectDefinition));
    // The precision of 31 stops the read even when the name fills its array with no terminator.
    std::snprintf(record.name, sizeof(record.name), "%.*s", 31, definition.name);
    AudioKit::DSPDescription& description = record.description;
    std::snprintf(description.name, sizeof(description.name), "%s", record.name);
    description.create = &Create;
    description.release = &Release;
    description.reset = &Reset;
    description.read = &Process;
    description.setposition = &SetPosition;
    description.setparameter = &SetParameter;
    description.getparameter = &GetParameter;
    // A null parameter array counts as no parameters, whatever parameterCount says.
    const uint32_t count = definition.parameterDefinitions != nullptr ? definition.parameterCount : 0;
    record.parameters.assign(definition.parameterDefinitions, definition.parameterDefinitions + count);
    record.kitParameters.resize(count);
    record.kitParameterTexts.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const AudioPluginParameterDefinition& parameter = record.parameters[i];
        AudioKit::DSPParameterDesc& kit = record.kitParameters[i];
        kit.min = parameter.minimum;
        kit.max = parameter.maximum;
        kit.defaultval = parameter.defaultValue;
        std::snprintf(kit.name, sizeof(kit.name), "%.*s", 15, parameter.name);
        std::snprintf(kit.label, sizeof(kit.label), "%.*s", 15, parameter.unit);
        record.kitParameterTexts[i] = parameter.description != nullptr ? parameter.description : "";
    }
    // The text pointers are taken after both arrays have their final size and contents; a later
    // resize or a changed text would leave them dangling.
    for (uint32_t i = 0; i < count; ++i)
        record.kitParameters[i].description = record.kitParameterTexts[i].c_str();
    description.numparameters = static_cast<int32_t>(count);
    description.paramdesc = record.kitParameters.data();
    // A definition the engine cannot read as laid out is not wrapped.
    m_Invalid = definition.structSize < AudioPluginEffectDefinition::kStructSize || record.name[0] == '\0' ||
                (count > 0 && definition.parameterStructSize < sizeof(AudioPluginParameterDefinition));
}

AudioEffectInternal::AudioEffectInternal(int32_t kitDSPType) : m_KitDSPType(kitDSPType)
{
}

// Copies share the record, and the extra count balances the drop in each copy's destructor.
AudioEffectInternal::AudioEffectInternal(const AudioEffectInternal& other)
    : m_Seen(other.m_Seen), m_Record(other.m_Record), m_Source(other.m_Source), m_Invalid(other.m_Invalid),
      m_KitDSPType(other.m_KitDSPType)
{
    if (m_Record != nullptr)
        ++m_Record->referenceCount;
}

AudioEffectInternal::~AudioEffectInternal()
{
    AudioEffectInternalCpp::ReleaseRecord(m_Record);
}

AudioPluginEffectState* AudioEffectInternal::GetState(AudioKit::DSP* dsp)
{
    void* userData = nullptr;
    if (dsp == nullptr || dsp->getUserData(&userData) != AudioKit::kResultOk || userData == nullptr)
        return nullptr;
    // Another kind of unit may carry user data of its own, so the read callback is what proves
    // that the pointer is one of these states.
    if (dsp->m_Description.read != &AudioEffectInternalCpp::Process)
        return nullptr;
    return static_cast<AudioPluginEffectState*>(userData);
}

AudioKit::DSP* AudioEffectInternal::CreateDSP(AudioKit::System& system, void* effectData, float* sideChainBuffer,
                                              void* ownerData, SpatializerListenerData** spatializerData,
                                              AudioKit::Result* result) const
{
    AudioKit::DSP* dsp = nullptr;
    // The kit's own unit gets no state, so the effect data, side chain and owner arguments go
    // unused and GetState answers null for it.
    if (m_KitDSPType != 0)
    {
        const AudioKit::Result r = system.createDSPByType(m_KitDSPType, &dsp);
        if (result != nullptr)
            *result = r;
        return r == AudioKit::kResultOk ? dsp : nullptr;
    }
    if (m_Record == nullptr || m_Invalid)
    {
        if (result != nullptr)
            *result = AudioKit::kResultInvalidParam;
        return nullptr;
    }
    auto* state = static_cast<AudioPluginEffectState*>(QUARN_MALLOC(kMemAudio, sizeof(AudioPluginEffectState)));
    // Zeroing gives the plug-in null pointers, empty flags and a previous tick of 0 to start from.
    std::memset(state, 0, sizeof(AudioPluginEffectState));
    state->structSize = AudioPluginEffectState::kStructSize;
    state->hostAPIVersion = AudioPluginEffectState::kHostAPIVersion;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->ownerData = ownerData;
    state->hostState = &GetEffectHostState();
    state->definition = m_Record;
    // The unit's own count, given back by FreeState on either the failure path or Release.
    ++m_Record->referenceCount;
    if (IsSideChainTarget())
        state->flags |= AudioPluginEffectState::kFlagSideChainTarget;
    // All units of the record share one description, so the state is placed in it just for this
    // call and taken out again; a second creation must not overlap it.
    m_Record->description.userdata = state;
    const AudioKit::Result r = system.createDSP(&m_Record->description, &dsp);
    m_Record->description.userdata = nullptr;
    if (result != nullptr)
        *result = r;
    if (r != AudioKit::kResultOk || dsp == nullptr)
    {
        if (AudioEffectInternalCpp::IsSpatializer(*state))
            QUARN_DELETE(state->spatializerData, kMemAudio);
        AudioEffectInternalCpp::FreeState(state);
        return nullptr;
    }
    state->dsp = dsp;
    // Handed out before the listener data is filled in below, so the caller receives a
    // spatializer's own data or null.
    if (spatializerData != nullptr)
        *spatializerData = state->spatializerData;
    // This pointer is borrowed from the manager, which is why Release deletes the data of
    // spatializers alone. It is set after creation, so the plug-in's create does not see it yet.
    if (!AudioEffectInternalCpp::IsSpatializer(*state) && (GetFlags() & AudioPluginEffectDefinition::kFlagListenerData) != 0)
        if (const SpatializerListenerData* listenerData = GetManagerSpatializerListenerData())
            // Effects only read the listener data; the record's field is the plug-in interface's.
            state->spatializerData = const_cast<SpatializerListenerData*>(listenerData);
    return dsp;
}
