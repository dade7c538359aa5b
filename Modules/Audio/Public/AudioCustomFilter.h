#pragma once
// AudioCustomFilter: the kit DSP unit of a script behaviour that defines OnAudioFilterRead. The kit
// calls the unit's read callback on its mixing thread for every block: the block is copied into the
// manager's shared script filter array, OnAudioFilterRead(data, channels) runs on the behaviour and
// the array is copied back. The source or listener on the behaviour's game object chains the unit.
//
// Threads: construction, Init, GetOrCreateDSP, Cleanup and destruction on the main thread; the read
// callback on the kit's mixing thread, which touches nothing of the engine but through the record.
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <cstdint>

class AudioListener;
class GameObject;
class Object;
class AudioSource;
class MonoBehaviour;
class Mutex;
class ScriptSampleBuffers;
class AudioCustomFilter;

// The unit's user data; it outlives both the filter and the unit. Cleanup clears the filter pointer
// under the mutex, so a callback in progress finishes with a valid filter and later ones do nothing;
// the kit's release of the unit hands the record to a background job that frees it, never inside the
// release itself.
struct CustomFilterUserData
{
    AudioCustomFilter* filter = nullptr;
    Mutex* mutex = nullptr;
};

class AudioCustomFilter : public AudioMember
{
public:
    explicit AudioCustomFilter(MonoBehaviour& owner);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit unless audio is disabled or it exists; a failed creation leaves it null.
    void Init();
    // The unit, made first when missing (null while audio is disabled or the kit refuses it).
    AudioKit::DSP* GetOrCreateDSP();
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    // Stops a source playing the filter, detaches the record and releases the unit.
    void Cleanup();

    // The mixing thread attaches to the script runtime for the call (its deferred releases drained
    // at the end of the callback); what the script does not process passes through.
    static AudioKit::Result ReadCallback(AudioKit::DSPState* state, float* in, float* out, uint32_t length,
                                         int32_t inChannels, int32_t outChannels);
    static AudioKit::Result ReleaseCallback(AudioKit::DSPState* state);

    MonoBehaviour& GetOwner() const { return *m_Owner; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioListener* GetListener() const { return m_Listener; }
    void SetListener(AudioListener* listener) { m_Listener = listener; }


    AudioKit::DSP* m_DSP = nullptr;
    bool m_SavedBypassState = false;

private:
    // Runs the script on one part of a block (at most the filter array's length).
    void Process(ScriptSampleBuffers& buffers, const float* in, float* out, int32_t samples, int32_t channels);

    ScriptingDomainPtr m_Domain = nullptr; // recorded with the unit, for the mixing thread's attach
    MonoBehaviour* m_Owner;
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_Listener = nullptr;
    // The manager's shared arrays, taken with the unit (the manager outlives every unit).
    ScriptSampleBuffers* m_SampleBuffers = nullptr;
    // In the manager's filters while one exists (it saves and restores their bypass flags).
    AudioMember::Handle m_LiveNode{this};
};

// The custom filters of the game object's script components, in component order, made on demand
// (a script with OnAudioFilterRead on an active game object), each with its unit when one can be made.
void CollectCustomFilters(GameObject& gameObject, dynamic_array<AudioCustomFilter*>& filters);
// The filter of a script component; null for other components and scripts without one.
AudioCustomFilter* GetCustomFilterOf(Object* component, bool create);
