// The audio manager's part in script filters: the shared script arrays, and the filters' units
// across a shutdown and restart of the kit system.
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/ScriptSampleBuffers.h"
#include "Runtime/Allocator/AllocationFunctions.h"

// The holder is made at the first call, but its arrays are not allocated here:
// OnScriptingInitialized and RestoreCustomFilters do that through Allocate.
ScriptSampleBuffers& AudioManager::GetScriptSampleBuffers()
{
    if (m_ScriptSampleBuffers == nullptr)
        m_ScriptSampleBuffers = QUARN_NEW(ScriptSampleBuffers, kMemAudio);
    return *m_ScriptSampleBuffers;
}

void AudioManager::OnScriptingInitialized()
{
    if (AudioManager* manager = GetAudioManager())
        manager->GetScriptSampleBuffers().Allocate();
}

void AudioManager::SaveAndReleaseCustomFilters()
{
    List<AudioCustomFilter>& filters = AudioCustomFilter::GetLiveFilters();
    for (ListNode<AudioCustomFilter>* node = filters.Front(); node != nullptr; node = filters.Next(*node))
    {
        AudioCustomFilter* customFilter = node->GetData();
        // The bypass state is read before Cleanup, while the unit is still at hand; a filter
        // without a unit keeps the state saved earlier. The node is used again after Cleanup to
        // reach the next filter, so Cleanup must leave the live list as it is.
        if (AudioKit::DSP* dsp = customFilter->GetDSP())
            QUARN_AUDIO_KIT_CHECK(dsp->getBypass(&customFilter->m_SavedBypassState), kSourceFile, 1537);
        customFilter->Cleanup();
    }
}

void AudioManager::RestoreCustomFilters()
{
    // A holder that was never asked for is not made here.
    if (m_ScriptSampleBuffers != nullptr)
        m_ScriptSampleBuffers->Allocate();
    List<AudioCustomFilter>& filters = AudioCustomFilter::GetLiveFilters();
    for (ListNode<AudioCustomFilter>* node = filters.Front(); node != nullptr; node = filters.Next(*node))
    {
        AudioCustomFilter* customFilter = node->GetData();
        if (AudioKit::DSP* dsp = customFilter->GetOrCreateDSP())
            QUARN_AUDIO_KIT_CHECK(dsp->setBypass(customFilter->m_SavedBypassState), kSourceFile, 962);
    }
    // The listeners apply their filters last, once the custom filters have been given units and
    // their saved bypass state.
    for (ListNode<AudioListener>* node = m_Listeners.Front(); node != nullptr; node = m_Listeners.Next(*node))
        node->GetData()->ApplyFilters();
}
