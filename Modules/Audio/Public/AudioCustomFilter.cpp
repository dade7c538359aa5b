/*
 * Runs a behaviour's audio callback inside a kit DSP unit. Init makes the unit together with a
 * heap record that points back to the filter, and the kit passes that record to ReadCallback for
 * each block. ReadCallback locks the record, then the shared filter array, and feeds the block to
 * Process in parts. Cleanup cuts the record's pointer under the same lock before it releases the
 * unit, and ReleaseCallback then has the record freed. The record, not the filter, is therefore
 * what the mixing thread may rely on.
 */
#include "Modules/Audio/Public/AudioCustomFilter.h"

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/ScriptSampleBuffers.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <algorithm>
#include <cstring>

namespace AudioCustomFilterCpp
{
constexpr const char* kSourceFile = "./Modules/Audio/Public/AudioCustomFilter";

// The manager as the creation's call text names it; only called while it has a kit system.
AudioManager& GetAudioManager()
{
    return *::GetAudioManager();
}

AudioKit::Result CreateUnit(AudioKit::DSPDescription& dspdesc, AudioKit::DSP*& m_DSP)
{
    return QUARN_AUDIO_KIT_CHECK(GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP), kSourceFile, 110);
}

// The mutex goes first because its only pointer is in the record. Nobody may hold or wait for it
// by now.
void FreeRecord(CustomFilterUserData* record)
{
    QUARN_DELETE(record->mutex, kMemAudio);
    QUARN_DELETE(record, kMemAudio);
}

void FreeRecordJob(void* userData)
{
    FreeRecord(static_cast<CustomFilterUserData*>(userData));
}

// Equal pointers mean the samples are already in place, and memcpy must not be given overlapping
// ranges. Two different pointers must therefore name ranges that are fully apart.
void Copy(const float* from, float* to, size_t samples)
{
    if (from != to)
        std::memcpy(to, from, samples * sizeof(float));
}
} // namespace AudioCustomFilterCpp

// The owner must be set before Init runs, since Init asks it whether the new unit starts bypassed.
AudioCustomFilter::AudioCustomFilter(MonoBehaviour& owner) : m_Owner(&owner)
{
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
    m_LiveNode.RemoveFromList();
}

void AudioCustomFilter::Init()
{
    AudioManager* manager = ::GetAudioManager();
    // A filter made before the manager joins it on its next try for a unit.
    if (manager != nullptr && !m_LiveNode.IsInList())
        manager->Register(AudioMemberKind::Filter, m_LiveNode);
    // Registration comes before this test, so a filter made while audio is disabled is already on
    // the manager's list when a later call makes its unit.
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetFMODSystem() == nullptr)
        return;
    if (m_DSP == nullptr)
    {
        CustomFilterUserData* record = QUARN_NEW(CustomFilterUserData, kMemAudio);
        // The record is complete before the unit is created, because the unit carries it from its
        // first callback on.
        record->filter = this;
        record->mutex = QUARN_NEW(Mutex, kMemAudio);
        AudioKit::DSPDescription dspdesc;
        dspdesc.channels = 0;
        dspdesc.read = &AudioCustomFilter::ReadCallback;
        dspdesc.release = &AudioCustomFilter::ReleaseCallback;
        dspdesc.userdata = record;
        if (AudioCustomFilterCpp::CreateUnit(dspdesc, m_DSP) != AudioKit::kResultOk || m_DSP == nullptr)
        {
            m_DSP = nullptr;
            // No unit took the record over, so it is freed here. The null m_DSP lets the next
            // GetOrCreateDSP try again.
            AudioCustomFilterCpp::FreeRecord(record);
            return;
        }
        // A unit made for a behaviour outside its managers waits bypassed for its enable; one made
        // later for a running behaviour (a retry, a kit restart) runs at once.
        m_DSP->setBypass(!m_Owner->IsAddedToManager());
    }
    m_SampleBuffers = &manager->GetScriptSampleBuffers();
    m_Domain = ScriptingGetRootDomain();
}

// While there is no unit, each call runs Init again, so a failed creation is retried on demand and
// callers must accept null.
AudioKit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

// The order matters: stop the source, detach the record, release the unit, and only then clear the
// fields a running callback reads. Calling it again without a unit does no harm, so the destructor
// can run it after an earlier Cleanup.
void AudioCustomFilter::Cleanup()
{
    using AudioCustomFilterCpp::kSourceFile;
    if (m_DSP != nullptr)
    {
        if (m_PlayingSource != nullptr)
            m_PlayingSource->Stop(true);
        void* userData = nullptr;
        if (m_DSP->getUserData(&userData) == AudioKit::kResultOk && userData != nullptr)
        {
            auto* record = static_cast<CustomFilterUserData*>(userData);
            // ReadCallback holds this mutex for its whole block, so the lock waits for a script
            // call in progress. Callbacks that get the mutex afterwards find a null filter and
            // pass the sound through.
            record->mutex->Lock();
            record->filter = nullptr;
            record->mutex->Unlock();
        }
        QUARN_AUDIO_KIT_CHECK(m_DSP->release(), kSourceFile, 140);
        m_DSP = nullptr;
    }
    m_Domain = nullptr;
    m_SampleBuffers = nullptr;
}

AudioKit::Result AudioCustomFilter::ReadCallback(AudioKit::DSPState* state, float* in, float* out, uint32_t length,
                                                 int32_t inChannels, int32_t outChannels)
{
    using AudioCustomFilterCpp::Copy;
    const int32_t channels = std::min(inChannels, outChannels);
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(outChannels);
    void* userData = nullptr;
    if (AudioKit::Result result = state->instance->getUserData(&userData); result != AudioKit::kResultOk)
        return result;
    // Whatever the script does not process passes through: the kit hands an output block of silence.
    auto* record = static_cast<CustomFilterUserData*>(userData);
    if (record == nullptr)
    {
        Copy(in, out, samples);
        return AudioKit::kResultOk;
    }
    // Held until the block is done, which keeps the filter alive through the script call. The
    // record lock is taken before the filter array's lock.
    Mutex::AutoLock recordLock(*record->mutex);
    AudioCustomFilter* filter = record->filter;
    if (filter == nullptr || !filter->m_Owner->GetEnabled() || filter->m_SampleBuffers == nullptr ||
        channels != outChannels || channels <= 0)
    {
        Copy(in, out, samples);
        return AudioKit::kResultOk;
    }
    ScriptingThreadAttachScope attach(filter->m_Domain);
    ScriptSampleBuffers& buffers = *filter->m_SampleBuffers;
    // The array is shared by the manager's filters, so their script calls run one at a time.
    Mutex::AutoLock bufferLock(buffers.GetFilterMutex());
    // A block longer than the array goes to the script in array-sized parts, whole frames each.
    const uint32_t partFrames = static_cast<uint32_t>(buffers.GetFilterBufferLength() / channels);
    // The array cannot hold even one frame. Without this exit the loop below would advance by 0
    // and never end.
    if (partFrames == 0)
    {
        Copy(in, out, samples);
        return AudioKit::kResultOk;
    }
    for (uint32_t frame = 0; frame < length; frame += partFrames)
    {
        const uint32_t frames = std::min(partFrames, length - frame);
        const size_t offset = static_cast<size_t>(frame) * static_cast<size_t>(channels);
        filter->Process(buffers, in + offset, out + offset, static_cast<int32_t>(frames) * channels, channels);
    }
    return AudioKit::kResultOk;
}

// The script works in place on a copy of the input, so in stays intact as the fallback. Without an
// instance, a callback method or an array, the part passes through unchanged. The caller must hold
// the filter mutex.
void AudioCustomFilter::Process(ScriptSampleBuffers& buffers, const float* in, float* out, int32_t samples,
                                int32_t channels)
{
    using AudioCustomFilterCpp::Copy;
    const ScriptingObjectPtr instance = m_Owner->GetScriptInstance();
    const ScriptingMethodPtr method = m_Owner->GetModuleCallback(BehaviourModuleCallback::OnAudioFilterRead);
    ScriptingArrayPtr array = instance != nullptr && method != nullptr ? buffers.GetFilterBuffer(samples) : nullptr;
    if (array == nullptr)
    {
        Copy(in, out, static_cast<size_t>(samples));
        return;
    }
    auto* data = static_cast<float*>(ScriptingArrayGetElementAddress(array, sizeof(float), 0));
    std::memcpy(data, in, static_cast<size_t>(samples) * sizeof(float));
    ScriptingInvocation invocation(instance, method);
    invocation.AddArray(array);
    invocation.AddInt(channels);
    invocation.SetContextInstanceID(m_Owner->GetInstanceID());
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // After an exception the array may be half changed, so the untouched input is used instead.
    // The copy comes before RestoreFilterBuffer because it still reads the array.
    Copy(exception == nullptr ? data : in, out, static_cast<size_t>(samples));
    buffers.RestoreFilterBuffer();
}

AudioKit::Result AudioCustomFilter::ReleaseCallback(AudioKit::DSPState* state)
{
    void* userData = nullptr;
    if (AudioKit::Result result = state->instance->getUserData(&userData); result != AudioKit::kResultOk)
        return result;
    auto* record = static_cast<CustomFilterUserData*>(userData);
    // A unit without a record leaves nothing to free.
    if (record == nullptr)
        return AudioKit::kResultOk;
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(&AudioCustomFilterCpp::FreeRecordJob, record);
    else
        // Without the job system (a bare kit in a tool) nothing else frees it; the kit has stopped
        // calling the unit by the time it runs its release.
        AudioCustomFilterCpp::FreeRecord(record);
    return AudioKit::kResultOk;
}

AudioCustomFilter* GetCustomFilterOf(Object* component, bool create)
{
    auto* behaviour = DynamicObjectCast<MonoBehaviour>(component);
    return behaviour != nullptr ? static_cast<AudioCustomFilter*>(behaviour->GetAudioFilter(create)) : nullptr;
}

void CollectCustomFilters(GameObject& gameObject, dynamic_array<AudioCustomFilter*>& filters)
{
    // Asking with true can create filters and their units, so this is more than a lookup. Results
    // are appended, and entries already in the array stay.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (AudioCustomFilter* filter = GetCustomFilterOf(gameObject.GetComponentPtrAtIndex(i), true))
            filters.push_back(filter);
}
