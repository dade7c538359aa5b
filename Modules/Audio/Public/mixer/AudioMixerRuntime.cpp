/*
 * Builds a mixer's tree of kit groups and effect units from its constant, then keeps it in step
 * with snapshots, exposed values, mute and suspension. Creation lays out groups, side-chain
 * buffers, units and dry paths in that order and ends with a first update. Updates blend the
 * parameter values, compare them with those last applied and send on the ones that changed.
 * Constant and runtime are matched by index, so calls must pass the constant the runtime was
 * created from. Units are given pointers into arrays the runtime owns, so that memory must outlive
 * them.
 */
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cmath>
#include <limits>
#include <new>

namespace AudioMixerRuntimeCpp
{
using AudioKit::Result;
// Negative infinity compares equal to itself, as a NaN would not. As a last applied value it
// differs from finite parameters, so the first update sends those on.
constexpr float kNotSet = -std::numeric_limits<float>::infinity();

// Logs a failure and hands the result back, so a caller may go on or test it. The line printed is
// the number the caller passes, not a position in this file.
Result Check(Result result, int line)
{
    if (result != AudioKit::kResultOk)
        PrintConsoleMessage("FMOD error in %s line %d: code=%s (%d)\n", AudioMixerRuntime::kSourceFile, line,
                            (AudioKit::ErrorString)(result), result);
    return result;
}

// The fader and effect records hold atomics, which cannot be copied or moved, and units are given
// pointers to them, so the block has a fixed size. A count of 0 still allocates room for one item.
// DeleteArray needs the same count, as it is not stored.
template <class T> T* NewArray(size_t count)
{
    T* items = static_cast<T*>(QUARN_MALLOC(kMemAudio, sizeof(T) * std::max<size_t>(count, 1)));
    for (size_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

template <class T> void DeleteArray(T* items, size_t count)
{
    if (items == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
        items[i].~T();
    QUARN_FREE(kMemAudio, items);
}

// The four definitions are made together on the first call, whatever the type, and stay for the
// life of the program. A type outside the three named cases gets the embedded fader.
const AudioEffectInternal& BuiltIn(int32_t type)
{
    static const AudioEffectInternal s_Duck(GetDuckVolumeDefinition());
    static const AudioEffectInternal s_Receive(GetReceiveDefinition());
    static const AudioEffectInternal s_Send(GetSendDefinition());
    static const AudioEffectInternal s_Fader(GetEmbeddedFaderDefinition());
    switch (type)
    {
    case kAudioMixerEffectDuckVolume: return s_Duck;
    case kAudioMixerEffectReceive: return s_Receive;
    case kAudioMixerEffectSend: return s_Send;
    default: return s_Fader;
    }
}

const AudioEffectInternal& VUFader()
{
    static const AudioEffectInternal s_VUFader(GetVUFaderDefinition());
    return s_VUFader;
}

// The registered plug-in definition of that name (null when none).
const AudioEffectInternal* FindPluginEffect(const core::string& name)
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
        return nullptr;
    return manager->FindEffectDefinition(name.c_str());
}

bool IsPlugin(const AudioMixerEffectConstant& effect)
{
    return effect.type >= kAudioMixerEffectPluginBase;
}

// Searches depth first and stops at the first playing channel. A child that cannot be fetched is
// passed over.
bool AnyChannelPlays(AudioKit::ChannelGroup* group)
{
    int32_t channels = 0;
    if (group->getNumChannels(&channels) == AudioKit::kResultOk && channels > 0)
        return true;
    int32_t children = 0;
    group->getNumGroups(&children);
    for (int32_t i = 0; i < children; ++i)
    {
        AudioKit::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == AudioKit::kResultOk && child != nullptr && AnyChannelPlays(child))
            return true;
    }
    return false;
}

// Types from 0 up are bypassed at level 0, or when the group or the effect asks for it. A type
// below 0 keeps running whatever those flags say, except for a send whose level is 0.
void ApplyBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, size_t i)
{
    const AudioMixerEffectConstant& effect = constant.effects[i];
    AudioMixerEffectRecord& record = runtime.effects[i];
    if (record.dsp == nullptr)
        return;
    const float level = record.level.load(std::memory_order_relaxed);
    const bool mayBypass = effect.type >= 0 || (effect.type == kAudioMixerEffectSend && level == 0.0f);
    const bool bypass = mayBypass && (level == 0.0f || constant.groups[static_cast<size_t>(effect.groupIndex)].bypassEffects ||
                                      effect.bypass);
    bool current = false;
    Check(record.dsp->getBypass(&current), 745);
    if (current != bypass)
        Check(record.dsp->setBypass(bypass), 747);
}

// One effect's unit made and added to its group, bypassed until the whole tree is built; rate is the
// kit's output rate and plugins the plug-in definitions found for the effects.
void CreateEffectUnit(const AudioMixerConstant& constant, AudioMixerRuntime& r, AudioKit::System& system, int32_t rate,
                      const dynamic_array<const AudioEffectInternal*>& plugins, size_t i)
{
    const AudioMixerEffectConstant& effect = constant.effects[i];
    AudioMixerEffectRecord& record = r.effects[i];
    const size_t g = static_cast<size_t>(effect.groupIndex);
    AudioKit::ChannelGroup* group = r.groups[g];
    Result result = AudioKit::kResultOk;
    // Number reported when adding the unit to its group fails; the bypass call reports one less,
    // so a duck volume has 344 and 343.
    int addLine = 393;
    switch (effect.type)
    {
    case kAudioMixerEffectDuckVolume:
    case kAudioMixerEffectReceive:
    {
        const bool duck = effect.type == kAudioMixerEffectDuckVolume;
        record.dsp = BuiltIn(effect.type).CreateDSP(system, &record, record.sideChainBuffer, nullptr, nullptr, &result);
        Check(result, duck ? 342 : 301);
        addLine = duck ? 344 : 303;
        break;
    }
    case kAudioMixerEffectSend:
    {
        // Units are made in index order and the target's unit must already exist, so a send needs
        // a target with a lower index. Otherwise dsp stays null and the check after the switch
        // reports it.
        const int32_t target = effect.sendTargetIndex;
        if (target >= 0 && r.effects[static_cast<size_t>(target)].dsp != nullptr &&
            r.effects[static_cast<size_t>(target)].sideChainBuffer != nullptr)
        {
            record.sideChainBuffer = r.effects[static_cast<size_t>(target)].sideChainBuffer;
            record.dsp = BuiltIn(effect.type).CreateDSP(system, &record, record.sideChainBuffer, nullptr, nullptr, &result);
            Check(result, 278);
        }
        addLine = 280;
        break;
    }
    case kAudioMixerEffectEmbeddedFader:
    {
        // Gain moves from the group's VU fader to the embedded one. If both applied it, a gain of
        // 0.5 would come out as 0.25. The VU step of creation reads these flags, so it must follow
        // this one.
        AudioMixerFaderState& fader = r.embeddedFaders[g];
        fader.SetMeterConstants(static_cast<float>(rate));
        fader.flags.fetch_or(AudioMixerFaderState::kFlagApplyGain);
        r.vuFaders[g].flags.fetch_and(~AudioMixerFaderState::kFlagApplyGain);
        record.dsp = BuiltIn(effect.type).CreateDSP(system, &fader, nullptr, nullptr, nullptr, &result);
        Check(result, 367);
        addLine = 369;
        break;
    }
    default:
        if (!IsPlugin(effect))
        {
            const AudioEffectInternal kit(effect.type == kAudioMixerEffectKitMixer ? AudioKit::kDSPTypeMixer : effect.type);
            record.dsp = kit.CreateDSP(system, &record, nullptr, nullptr);
            if (record.dsp == nullptr)
                ErrorString("Could not initialise internal audio effect");
        }
        else
        {
            addLine = 383;
            const AudioEffectInternal* definition = plugins[i];
            if (definition != nullptr)
                record.dsp = definition->CreateDSP(system, &record, record.sideChainBuffer, nullptr);
            if (record.dsp == nullptr)
                ErrorString(Format("Audio effect %s could not be found. Check that the project contains the correct "
                                   "native audio plugin libraries and that the importer settings are set up correctly.",
                                   definition != nullptr ? definition->GetName()
                                                         : constant.pluginEffectNames[static_cast<size_t>(
                                                               effect.type - kAudioMixerEffectPluginBase)].c_str())
                                .c_str());
        }
        break;
    }
    QUARN_FAIL_RETURN_VOID_IF(record.dsp == nullptr,
                              Format("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform "
                                     "does not seem to support it.\n",
                                     effect.type)
                                  .c_str());
    // An effect without a wet-level parameter keeps this 1; left at 0, ApplyBypass would treat it
    // as silent.
    record.level.store(1.0f, std::memory_order_relaxed);
    if (effect.type < kAudioMixerEffectKitMixer)
        Check(record.dsp->setBypass(true), addLine - 1);
    if (group != nullptr)
        Check(group->addDSP(record.dsp, nullptr), addLine);
}
} // namespace AudioMixerRuntimeCpp

// From -80 to 0 with t at 0.25, type 0 gives -60, type 1 -67.5, type 2 -75 and type 3 -40. Type 4
// jumps to the target once t passes 1e-9, and type 5 holds the start until t reaches 1. Types 0 to
// 5 end on the target at t = 1; another type yields 0 whatever the ends are.
float AudioMixerTransitionValue(int32_t type, float start, float target, float t)
{
    const float delta = target - start;
    switch (type)
    {
    case 0: return start + t * delta;
    case 1:
    {
        const float u = std::max(t, 0.0f);
        return start + (3.0f * u * u - 2.0f * u * u * u) * delta;
    }
    case 2: return start + t * t * delta;
    case 3: return start + std::sqrt(std::max(t, 0.0f)) * delta;
    case 4: return t > 1e-9f ? target : start;
    case 5: return t >= 1.0f ? target : start;
    default: return 0.0f;
    }
}

// Returns null for a constant that fails validation. Kit failures are logged and leave null groups
// or units, while the rest is still built. The caller owns the result and ends it with
// DestroyAudioMixerRuntime, or with FreeAudioMixerRuntime when no kit calls are wanted.
AudioMixerRuntime* CreateAudioMixerRuntime(const AudioMixerConstant& constant, AudioKit::System& system,
                                           int32_t startSnapshot, bool suspendEnabled)
{
    using namespace AudioMixerRuntimeCpp;
    if (!ValidateAudioMixerConstant(constant, nullptr))
        return nullptr;
    const size_t groupCount = constant.groups.size();
    const size_t effectCount = constant.effects.size();
    const size_t parameterCount = static_cast<size_t>(constant.parameterCount);

    // 1. Arrays and the mute group.
    AudioMixerRuntime* runtime = QUARN_NEW(AudioMixerRuntime, kMemAudio);
    AudioMixerRuntime& r = *runtime;
    r.groups.resize(groupCount, nullptr);
    r.embeddedFaders = NewArray<AudioMixerFaderState>(groupCount);
    r.vuFaders = NewArray<AudioMixerFaderState>(groupCount);
    r.vuFaderUnits.resize(groupCount, nullptr);
    r.effects = NewArray<AudioMixerEffectRecord>(effectCount);
    r.groupMuted.resize(groupCount, 0);
    // Sources of muted groups are routed into this muted kit group, and the master hangs below it
    // until AttachAudioMixerMaster moves it, so a new mixer is silent before it is routed.
    Check(system.createChannelGroup("MuteGroup", &r.muteGroup), 186);
    if (r.muteGroup != nullptr)
        Check(r.muteGroup->setMute(true), 187);

    // 2. The kit's format.
    int32_t rate = 48000, channels = 8;
    Check(system.getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr), 191);
    uint32_t bufferLength = 1024;
    Check(system.getDSPBufferSize(&bufferLength, nullptr), 194);
    r.outputSampleRate = rate;

    // 3. Groups.
    for (size_t g = 0; g < groupCount; ++g)
    {
        if (g == 0)
        {
            r.vuFaders[g].SetMeterConstants(static_cast<float>(rate));
            r.vuFaders[g].flags.fetch_or(AudioMixerFaderState::kFlagMeter);
        }
        r.vuFaders[g].flags.fetch_or(AudioMixerFaderState::kFlagApplyGain);
        Check(system.createChannelGroup(constant.groupNames[g].c_str(), &r.groups[g]), 213);
    }
    // 4. The tree.
    for (size_t g = 0; g < groupCount; ++g)
    {
        // The groups were created in the loop before, so a parent is found even when its index is
        // higher than the child's.
        if (r.groups[g] == nullptr)
            continue;
        if (g == 0)
        {
            if (r.muteGroup != nullptr)
                Check(r.muteGroup->addGroup(r.groups[0]), 219);
        }
        else if (AudioKit::ChannelGroup* parent = r.groups[static_cast<size_t>(constant.groups[g].parentIndex)])
            Check(parent->addGroup(r.groups[g]), 225);
    }

    // 5. Side-chain buffers, and the plug-in definitions the walk needs.
    const size_t bufferFloats = static_cast<size_t>(bufferLength) * static_cast<size_t>(channels);
    // The pool gets its full size before slices are handed out, because growing it later could
    // move the memory under them. With 1024 frames and 8 channels a slice is 8192 floats, so the
    // third starts at 16384.
    r.sideChainPool.resize(static_cast<size_t>(constant.sideChainBufferCount) * bufferFloats, 0.0f);
    dynamic_array<const AudioEffectInternal*> plugins(effectCount, nullptr, kMemAudio);
    size_t nextBuffer = 0;
    for (size_t i = 0; i < effectCount; ++i)
    {
        const AudioMixerEffectConstant& effect = constant.effects[i];
        if (IsPlugin(effect))
            plugins[i] = FindPluginEffect(constant.pluginEffectNames[static_cast<size_t>(effect.type - kAudioMixerEffectPluginBase)]);
        // A plug-in counts if its definition was found and is a side-chain target. Slices go out
        // in effect order; once they run out, the remaining takers keep a null buffer.
        const bool takes = effect.type == kAudioMixerEffectDuckVolume || effect.type == kAudioMixerEffectReceive ||
                           (plugins[i] != nullptr && plugins[i]->IsSideChainTarget());
        if (takes && nextBuffer < static_cast<size_t>(constant.sideChainBufferCount))
            r.effects[i].sideChainBuffer = r.sideChainPool.data() + bufferFloats * nextBuffer++;
    }

    // 6. Effect units.
    for (size_t i = 0; i < effectCount; ++i)
        CreateEffectUnit(constant, r, system, rate, plugins, i);

    // 7. VU faders.
    for (size_t g = 0; g < groupCount; ++g)
    {
        // A group whose embedded fader took over the gain has neither flag left and gets no VU
        // unit. The master keeps its meter flag, so it qualifies either way.
        const uint32_t flags = r.vuFaders[g].flags.load(std::memory_order_relaxed);
        if ((flags & (AudioMixerFaderState::kFlagApplyGain | AudioMixerFaderState::kFlagMeter)) == 0 || r.groups[g] == nullptr)
            continue;
        r.vuFaderUnits[g] = VUFader().CreateDSP(system, &r.vuFaders[g], nullptr, nullptr);
        if (r.vuFaderUnits[g] == nullptr)
            continue;
        Check(r.vuFaderUnits[g]->setBypass(true), 426);
        Check(r.groups[g]->addDSP(r.vuFaderUnits[g], nullptr), 428);
    }

    // 8. Dry paths around effects with a wet level.
    for (size_t i = 0; i < effectCount; ++i)
    {
        const AudioMixerEffectConstant& effect = constant.effects[i];
        AudioMixerEffectRecord& record = r.effects[i];
        // The dry path joins the unit's input straight to its output, beside the wet one. It is
        // made after the units are in place, as one added later could change the neighbours.
        // Without a reference effect, a wet level of 0.25 sets the dry mix to 0.75.
        if (record.dsp == nullptr || effect.wetLevelIndex < 0 || effect.type == kAudioMixerEffectDuckVolume ||
            effect.type == kAudioMixerEffectReceive || effect.type == kAudioMixerEffectSend)
            continue;
        AudioKit::DSP* input = nullptr;
        AudioKit::DSP* output = nullptr;
        Check(record.dsp->getInput(0, &input, nullptr), 450);
        Check(record.dsp->getOutput(0, &output, &record.wet), 451);
        if (input != nullptr && output != nullptr)
            Check(output->addInput(input, &record.dry), 452);
    }

    // 9. Parameters.
    const AudioMixerSnapshotConstant& first = constant.snapshots[0];
    // The update skips a parameter whose start equals its target, so currentValues must already
    // hold that value; both are seeded from snapshot 0.
    r.startValues.assign(first.values.begin(), first.values.end());
    r.currentValues.assign(first.values.begin(), first.values.end());
    r.lastAppliedValues.resize(parameterCount, kNotSet);
    r.changed.resize(parameterCount, 0);
    r.blendTargets.assign(first.values.begin(), first.values.end());
    r.exposedOverrides.resize(constant.exposedParameterIndices.size(), kNotSet);
    r.transitionProgress = 1.0f;
    r.transitionDuration = 0.0f;
    r.blendMode = false;
    // With three snapshots, 7 becomes 2 and -1 becomes 0. The duration is 0, so the first update
    // lands on this snapshot at once.
    r.targetSnapshot = std::clamp(startSnapshot, 0, static_cast<int32_t>(constant.snapshots.size()) - 1);

    // 10. Everything runs from here.
    for (size_t i = 0; i < effectCount; ++i)
        if (r.effects[i].dsp != nullptr)
            Check(r.effects[i].dsp->setBypass(false), 482);
    for (AudioKit::DSP* unit : r.vuFaderUnits)
        if (unit != nullptr)
            Check(unit->setBypass(false), 486);
    // The first update passes a threshold of 10000, far above the fresh tracked level of 0, and no
    // source plays yet. With this flag set, a new runtime therefore normally starts suspended and
    // has to be woken.
    if (suspendEnabled)
        r.vuFaders[0].flags.fetch_or(AudioMixerFaderState::kFlagTrackLevel);

    // 11. The first update.
    UpdateAudioMixerRuntime(constant, r, system, 0.0f, 10000.0f);
    return runtime;
}

// Releases units before the groups that hold them, then lets the kit update once before the memory
// goes, because the units were given pointers to the fader states, effect records and side-chain
// slices.
void DestroyAudioMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, AudioKit::System& system)
{
    using namespace AudioMixerRuntimeCpp;
    if (runtime == nullptr)
        return;
    for (size_t i = 0; i < constant.effects.size(); ++i)
        if (runtime->effects[i].dsp != nullptr)
            Check(runtime->effects[i].dsp->release(), 503);
    for (size_t g = 0; g < runtime->groups.size(); ++g)
    {
        if (runtime->vuFaderUnits[g] != nullptr)
            Check(runtime->vuFaderUnits[g]->release(), 508);
        if (runtime->groups[g] != nullptr)
            Check(runtime->groups[g]->release(), 509);
    }
    if (runtime->muteGroup != nullptr)
        Check(runtime->muteGroup->release(), 512);
    Check(system.update(), 514);
    FreeAudioMixerRuntime(runtime, constant);
}

// Frees memory without a kit call, so the units must no longer be using it. The constant supplies
// the length of the effect array and must be the one used at creation.
void FreeAudioMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant)
{
    using namespace AudioMixerRuntimeCpp;
    if (runtime == nullptr)
        return;
    DeleteArray(runtime->embeddedFaders, runtime->groups.size());
    DeleteArray(runtime->vuFaders, runtime->groups.size());
    DeleteArray(runtime->effects, constant.effects.size());
    QUARN_DELETE(runtime, kMemAudio);
}

// Exposed overrides replace the blended values before the comparison with lastAppliedValues, so
// that they count as changes too. A deltaTime of 0 still applies changed values.
void UpdateAudioMixerRuntime(const AudioMixerConstant& constant, AudioMixerRuntime& r, AudioKit::System& system,
                             float deltaTime, float suspendThreshold)
{
    using namespace AudioMixerRuntimeCpp;
    const size_t parameterCount = static_cast<size_t>(constant.parameterCount);
    // 1. Progress.
    r.transitionProgress = r.transitionDuration > 0.0f ? r.transitionProgress + deltaTime / r.transitionDuration : 1.0f;
    // A 2-second transition updated in steps of 0.5 gains 0.25 each time and ends after four
    // updates; the cap stops a long frame from running past the target.
    r.transitionProgress = std::min(r.transitionProgress, 1.0f);
    const float t = r.transitionProgress;
    // 2. Current values.
    const AudioMixerSnapshotConstant& target = constant.snapshots[static_cast<size_t>(r.targetSnapshot)];
    for (size_t p = 0; p < parameterCount; ++p)
    {
        const float from = r.startValues[p];
        const float to = r.blendMode ? r.blendTargets[p] : target.values[p];
        if (from == to)
            continue;
        // A blend is linear and ignores the snapshot's transition type. Both paths start from
        // startValues rather than the last result, so rounding errors do not build up.
        r.currentValues[p] = r.blendMode ? from + t * (to - from) : AudioMixerTransitionValue(target.transitionType, from, to, t);
    }
    if (!r.blendMode)
        for (const AudioMixerTransitionOverride& o : target.overrides)
        {
            const size_t p = static_cast<size_t>(o.parameterIndex);
            if (r.startValues[p] != target.values[p])
                r.currentValues[p] = AudioMixerTransitionValue(o.transitionType, r.startValues[p], target.values[p], t);
        }
    // 3. Exposed overrides.
    for (size_t e = 0; e < r.exposedOverrides.size(); ++e)
        if (r.exposedOverrides[e] != kNotSet)
            r.currentValues[static_cast<size_t>(constant.exposedParameterIndices[e])] = r.exposedOverrides[e];
    // 4. Changes.
    for (size_t p = 0; p < parameterCount; ++p)
        r.changed[p] = r.currentValues[p] != r.lastAppliedValues[p];
    // 5. The output rate.
    int32_t rate = 48000;
    Check(system.getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr), 665);
    r.outputSampleRate = rate;
    // 6. Groups.
    for (size_t g = 0; g < constant.groups.size(); ++g)
    {
        const AudioMixerGroupConstant& group = constant.groups[g];
        AudioKit::ChannelGroup* channelGroup = r.groups[g];
        if (channelGroup == nullptr)
            continue;
        if (group.volumeIndex >= 0 && r.changed[static_cast<size_t>(group.volumeIndex)])
        {
            // 0 dB gives about 1, -20 dB about 0.1, and -80 dB gives 0. One of the two faders has
            // the apply flag, so the gain reaches a single stage.
            const float gain = DecibelToLinearGain(r.currentValues[static_cast<size_t>(group.volumeIndex)]);
            AudioMixerFaderState* faders[] = {&r.embeddedFaders[g], &r.vuFaders[g]};
            for (int k = 0; k < 2; ++k)
                if ((faders[k]->flags.load(std::memory_order_relaxed) & AudioMixerFaderState::kFlagApplyGain) != 0)
                {
                    faders[k]->targetGain.store(gain, std::memory_order_relaxed);
                    Check(channelGroup->setAudibilityFactor(gain), k == 0 ? 679 : 686);
                }
        }
        if (group.pitchIndex >= 0 && r.changed[static_cast<size_t>(group.pitchIndex)])
            Check(channelGroup->setPitch(r.currentValues[static_cast<size_t>(group.pitchIndex)]), 693);
    }
    // 7. Effects.
    for (size_t i = 0; i < constant.effects.size(); ++i)
    {
        const AudioMixerEffectConstant& effect = constant.effects[i];
        AudioMixerEffectRecord& record = r.effects[i];
        if (record.dsp == nullptr)
            continue;
        if (effect.wetLevelIndex >= 0 && r.changed[static_cast<size_t>(effect.wetLevelIndex)])
        {
            const float level = DecibelToLinearGain(r.currentValues[static_cast<size_t>(effect.wetLevelIndex)]);
            record.level.store(level, std::memory_order_relaxed);
            if (record.wet != nullptr)
                Check(record.wet->setMix(level), 721);
            if (record.dry != nullptr)
            {
                // The reference effect's stored level goes through the decibel conversion as it is.
                const float w = effect.referenceEffectIndex >= 0
                                    ? DecibelToLinearGain(r.effects[static_cast<size_t>(effect.referenceEffectIndex)].level.load(
                                          std::memory_order_relaxed))
                                    : 1.0f;
                Check(record.dry->setMix((1.0f - level) * w), 729);
            }
        }
        // Runs after the level is stored, so a wet level that falls to 0 can bypass the unit in
        // the same update.
        ApplyBypass(constant, r, i);
        for (size_t k = 0; k < effect.parameterIndices.size(); ++k)
        {
            // The position k is the unit's own parameter number: with a list of 12 and 5, unit
            // parameter 1 takes currentValues[5].
            const size_t p = static_cast<size_t>(effect.parameterIndices[k]);
            if (!r.changed[p])
                continue;
            const Result result = record.dsp->setParameter(static_cast<int32_t>(k), r.currentValues[p]);
            // A unit with fewer parameters than the constant lists answers kResultInvalidParam: not a failure.
            if (result != AudioKit::kResultInvalidParam)
                Check(result, 757);
        }
    }
    // 8.
    r.lastAppliedValues.assign(r.currentValues.begin(), r.currentValues.end());
    // 9. Suspension.
    if (r.groups[0] == nullptr)
        return;
    if (AnyChannelPlays(r.groups[0]))
        SetAudioMixerAwake(r, true);
    else
    {
        AudioMixerFaderState& master = r.vuFaders[0];
        if ((master.flags.load(std::memory_order_relaxed) & AudioMixerFaderState::kFlagTrackLevel) != 0 &&
            suspendThreshold > master.trackedLevel.load(std::memory_order_relaxed) &&
            master.suspendHold.load(std::memory_order_relaxed) == 0)
        {
            // The value -1 differs from 0, so this branch does not run again while the mark
            // stands.
            master.suspendHold.store(-1, std::memory_order_relaxed);
            SetAudioMixerAwake(r, false);
        }
    }
}

void SetAudioMixerAwake(AudioMixerRuntime& r, bool awake)
{
    using namespace AudioMixerRuntimeCpp;
    if (r.groups.empty() || r.groups[0] == nullptr)
        return;
    AudioKit::DSP* head = nullptr;
    if (Check(r.groups[0]->getDSPHead(&head), 1090) != AudioKit::kResultOk || head == nullptr)
        return;
    bool active = false;
    Check(head->getActive(&active), 1093);
    // active was read before any change, so the hold restarts for a head that was already running,
    // and a call that wakes a sleeping mixer leaves it alone. The hold equals the output rate, for
    // example 48000, which is one second in samples.
    if (awake && active)
        r.vuFaders[0].suspendHold.store(r.outputSampleRate, std::memory_order_relaxed);
    if (active != awake)
        Check(head->setActive(awake), 1097);
    r.suspended = !awake;
}

void ResolveAudioMixerMuteSolo(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    // One solo anywhere makes the mute flags irrelevant: a group then plays if it or an ancestor
    // is soloed. Say groups 1 and 3 are children of 0, and 2 is a child of 1; with 1 soloed, 1 and
    // 2 play while 0 and 3 count as muted. Sound from 1 still passes through 0, because muting
    // redirects the sources and not the kit groups.
    bool anySolo = false;
    for (const AudioMixerGroupConstant& group : constant.groups)
        anySolo = anySolo || group.solo;
    for (size_t g = 0; g < constant.groups.size(); ++g)
    {
        bool soloed = false, muted = false;
        for (int32_t at = static_cast<int32_t>(g); at >= 0; at = constant.groups[static_cast<size_t>(at)].parentIndex)
        {
            soloed = soloed || constant.groups[static_cast<size_t>(at)].solo;
            muted = muted || constant.groups[static_cast<size_t>(at)].mute;
        }
        SetAudioMixerGroupMuted(constant, runtime, static_cast<int32_t>(g), anySolo ? !soloed : muted);
    }
}

// Records the state for GetAudioMixerGroupOutput and flags the group's own plug-ins. Sources
// already routed to the group keep their output until they are routed again.
void SetAudioMixerGroupMuted(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, int32_t group, bool muted)
{
    runtime.groupMuted[static_cast<size_t>(group)] = muted;
    for (size_t i = 0; i < constant.effects.size(); ++i)
    {
        if (constant.effects[i].groupIndex != group || !AudioMixerRuntimeCpp::IsPlugin(constant.effects[i]))
            continue;
        if (AudioPluginEffectState* state = AudioEffectInternal::GetState(runtime.effects[i].dsp))
        {
            // The mixer thread copies the host bits into the same word.
            std::atomic_ref<uint32_t> flags(state->flags);
            if (muted)
                flags.fetch_or(AudioPluginEffectState::kFlagMuted, std::memory_order_relaxed);
            else
                flags.fetch_and(~AudioPluginEffectState::kFlagMuted, std::memory_order_relaxed);
        }
    }
}

int32_t FindAudioMixerGroup(const AudioMixerConstant& constant, const uint32_t identifier[4])
{
    // The four words must match together; the first such group wins, and -1 means none.
    for (size_t g = 0; g < constant.groups.size(); ++g)
        if (std::equal(identifier, identifier + 4, constant.groups[g].identifier))
            return static_cast<int32_t>(g);
    return -1;
}

AudioKit::ChannelGroup* GetAudioMixerGroupOutput(AudioMixerRuntime& runtime, int32_t group)
{
    if (group < 0 || static_cast<size_t>(group) >= runtime.groups.size())
        return nullptr;
    // The output depends on the mute state at the time of the call, so callers must ask again
    // after it changes.
    return runtime.groupMuted[static_cast<size_t>(group)] ? runtime.muteGroup : runtime.groups[static_cast<size_t>(group)];
}

void AttachAudioMixerMaster(AudioMixerRuntime& runtime, AudioKit::ChannelGroup& parent)
{
    // Adding the master to a parent takes it out of its former one, so the same call serves the
    // first routing away from the mute group and later changes.
    if (!runtime.groups.empty() && runtime.groups[0] != nullptr)
        AudioMixerRuntimeCpp::Check(parent.addGroup(runtime.groups[0]), 1024);
}

void ApplyAudioMixerBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    // Brings bypass states up to date without waiting for an update; units already in the right
    // state are left alone.
    for (size_t i = 0; i < constant.effects.size(); ++i)
        AudioMixerRuntimeCpp::ApplyBypass(constant, runtime, i);
}
