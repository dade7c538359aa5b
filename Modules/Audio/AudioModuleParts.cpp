// The module's assembly: the parts the audio manager serves, each told at the stages of the kit
// system's life in the order these lists give. The manager knows only the stages; this file knows
// the parts.
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPlayables.h"
#include "Modules/Audio/Public/AudioReverbZone.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/ScriptSampleBuffers.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace AudioModulePartsCpp
{
constexpr const char* kSourceFile = AudioManager::kSourceFile;

// Visits every member of a table as its own type (a table holds members of one type only).
template <class T, class Visit> void ForEachMember(AudioManager& manager, AudioMemberKind kind, Visit visit)
{
    List<AudioMember>& members = manager.GetMembers(kind);
    for (ListNode<AudioMember>* node = members.Front(); node != nullptr;)
    {
        ListNode<AudioMember>* next = members.Next(*node);
        visit(*static_cast<T*>(node->GetData()));
        node = next;
    }
}

template <class T, class Visit> void ForEachObject(Visit visit)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(T::GetTypeStatic(), objects);
    for (Object* object : objects)
        visit(*static_cast<T*>(object));
}

// Script filters: the bypass flag saved and the unit released at the shutdown (the kit's close takes
// every unit with it); made again with the saved flag after a restart, the script arrays sized anew.
void SaveAndReleaseFilters(AudioManager& manager)
{
    ForEachMember<AudioCustomFilter>(manager, AudioMemberKind::Filter, [](AudioCustomFilter& filter) {
        if (AudioKit::DSP* dsp = filter.GetDSP())
            QUARN_AUDIO_KIT_CHECK(dsp->getBypass(&filter.m_SavedBypassState), kSourceFile, 1537);
        filter.Cleanup();
    });
}

void RestoreFilters(AudioManager& manager)
{
    if (ScriptSampleBuffers* buffers = manager.GetScriptSampleBuffersIfExists())
        buffers->Allocate();
    ForEachMember<AudioCustomFilter>(manager, AudioMemberKind::Filter, [](AudioCustomFilter& filter) {
        if (AudioKit::DSP* dsp = filter.GetOrCreateDSP())
            QUARN_AUDIO_KIT_CHECK(dsp->setBypass(filter.m_SavedBypassState), kSourceFile, 962);
    });
    ForEachMember<AudioListener>(manager, AudioMemberKind::Listener, [](AudioListener& listener) { listener.ApplyFilters(); });
}

void OnScriptingInitialized()
{
    if (AudioManager* manager = GetAudioManager())
        manager->GetScriptSampleBuffers().Allocate();
}

void ReleaseMixerRuntimes(AudioManager& manager)
{
    ForEachMember<AudioMixer>(manager, AudioMemberKind::Mixer, [](AudioMixer& mixer) { mixer.ReleaseRuntime(); });
}
} // namespace AudioModulePartsCpp

void InstallAudioModuleParts(AudioManager& manager)
{
    using namespace AudioModulePartsCpp;
    GetGlobalCallbacks().didInitializeScripting.Register(&OnScriptingInitialized);

    manager.AddKitCallback(AudioKitStage::Started, [](AudioManager& m) {
        m.SetSoundManager(NewWithLabel<SoundManager>(kMemAudio, kSourceFile, 850));
    });

    manager.AddKitCallback(AudioKitStage::Shutdown, &SaveAndReleaseFilters);
    // Mixers release their runtimes (made again on demand), every source its channels and groups,
    // playable outputs their playables' groups, sample-provider channels their kit units.
    manager.AddKitCallback(AudioKitStage::Shutdown, &ReleaseMixerRuntimes);
    manager.AddKitCallback(AudioKitStage::Shutdown, [](AudioManager&) {
        ForEachObject<AudioSource>([](AudioSource& source) { source.ReleaseResources(); });
    });
    manager.AddKitCallback(AudioKitStage::Shutdown, [](AudioManager& m) {
        ForEachMember<AudioPlayableOutput>(m, AudioMemberKind::PlayableOutput,
                                           [](AudioPlayableOutput& output) { output.ReleaseKitResources(); });
    });
    manager.AddKitCallback(AudioKitStage::Shutdown, [](AudioManager&) { AudioSampleProviderChannel::StopAll(); });
    manager.AddKitCallback(AudioKitStage::Shutdown, [](AudioManager& m) {
        ForEachMember<AudioReverbZone>(m, AudioMemberKind::ReverbZone, [](AudioReverbZone& zone) { zone.ReleaseReverb(); });
    });

    manager.AddKitCallback(AudioKitStage::Released, [](AudioManager&) {
        ForEachObject<AudioClip>([](AudioClip& clip) { clip.UnloadSound(); });
    });
    manager.AddKitCallback(AudioKitStage::Released, [](AudioManager& m) {
        if (SoundManager* sounds = m.GetSoundManager())
            QUARN_DELETE(sounds, kMemAudio);
        m.SetSoundManager(nullptr);
    });

    manager.AddKitCallback(AudioKitStage::Restarted, [](AudioManager&) {
        ForEachObject<AudioClip>([](AudioClip& clip) { clip.AwakeFromLoad(AwakeFromLoadMode::Default); });
    });
    manager.AddKitCallback(AudioKitStage::Restarted, &ReleaseMixerRuntimes);
    manager.AddKitCallback(AudioKitStage::Restarted, [](AudioManager&) {
        ForEachObject<AudioSource>([](AudioSource& source) { source.AwakeFromLoad(AwakeFromLoadMode::Default); });
    });
    manager.AddKitCallback(AudioKitStage::Restarted, [](AudioManager& m) {
        ForEachMember<AudioListener>(m, AudioMemberKind::Listener, [](AudioListener& listener) { listener.UpdateAttributes(); });
    });
    manager.AddKitCallback(AudioKitStage::Restarted, &RestoreFilters);
    manager.AddKitCallback(AudioKitStage::Restarted, [](AudioManager& m) {
        ForEachMember<AudioReverbZone>(m, AudioMemberKind::ReverbZone, [](AudioReverbZone& zone) { zone.SetupReverb(); });
    });

    manager.AddKitCallback(AudioKitStage::Destroying, [](AudioManager& m) {
        QUARN_DELETE(m.GetScriptSampleBuffersIfExists(), kMemAudio);
        m.SetScriptSampleBuffers(nullptr);
        GetGlobalCallbacks().didInitializeScripting.Unregister(&OnScriptingInitialized);
    });
}
