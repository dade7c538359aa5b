/*
 * Keeps one kit reverb in step with a zone component. Joining the manager creates the reverb, and
 * setters, loading and movement all end in ChangeProperties, which hands over position, distances
 * and properties together. Without a reverb that method does nothing, so values may be set at any
 * time and reach the kit at the next SetupReverb. Leaving the manager or destruction releases the
 * reverb.
 */
#include "Modules/Audio/Public/AudioReverbZone.h"

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(AudioReverbZone, 167, "", TypeFlags::None)

namespace AudioReverbZoneCpp
{
constexpr int kCreateLine = 108;
constexpr int kActiveLine = 112;
constexpr int kAttributesLine = 131;
constexpr int kPropertiesLine = 158;
constexpr int kReleaseLine = 171;

AudioKit::Vector KitVector(const Vector3f& v)
{
    return AudioKit::Vector{v.x, v.y, v.z};
}
} // namespace AudioReverbZoneCpp

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
}

template <class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    // The strings are the names the values are stored under, so renaming one loses the data saved
    // with it. Values are taken as they are; ChangeProperties limits the distances later.
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AudioReverbZone)

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    // This call comes last because it ends in ChangeProperties, which hands a live reverb the
    // distances and the preset set above.
    SetOwnValues(AudioKit::ReverbPreset(1));
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ChangeProperties();
}

void AudioReverbZone::AddToManager()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
        return;
    // The zone joins the list even when SetupReverb then makes nothing, so the manager can still
    // find it for a later setup.
    manager->Register(AudioMemberKind::ReverbZone, m_ZoneNode);
    SetupReverb();
}

void AudioReverbZone::RemoveFromManager()
{
    m_ZoneNode.RemoveFromList();
    ReleaseReverb();
}

void AudioReverbZone::SetupReverb()
{
    using namespace AudioReverbZoneCpp;
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetFMODSystem() == nullptr)
        return;
    AudioKit::System* system = manager->GetFMODSystem();
    // A repeated call keeps the reverb it has and just brings its state up to date.
    if (m_FMODReverb == nullptr)
    {
        const AudioKit::Result result = system->createReverb(&m_FMODReverb);
        if (result != AudioKit::kResultOk)
        {
            // The zone stays silent; the steps below do nothing without a reverb.
            m_FMODReverb = nullptr;
            LogWithMode(kModeError, (AudioKit::ErrorString)(result), kSourceFile, kCreateLine);
        }
    }
    // The active state is taken from IsPlaying at this moment; the frame update does not look at
    // it again.
    if (m_FMODReverb != nullptr)
        QUARN_AUDIO_KIT_CHECK(m_FMODReverb->setActive(IsPlaying()), kSourceFile, kActiveLine);
    // The rerouting comes after the creation, so it runs with this zone's reverb already in the
    // kit.
    manager->RerouteReverbUnits();
    ChangeProperties();
    system->update();
}

AudioKit::ReverbProperties AudioReverbZone::GetReverbProperties() const
{
    // The test has no lower limit, so a negative preset also goes to the kit's table. With
    // kLastPreset at 26, preset 26 is still a kit preset and 27 takes the own values.
    if (m_ReverbPreset <= kLastPreset)
        return AudioKit::ReverbPreset(m_ReverbPreset);
    // Fields that the zone does not store keep the values of preset 0.
    AudioKit::ReverbProperties properties = AudioKit::ReverbPreset(0);
    properties.room = m_Room;
    properties.roomHF = m_RoomHF;
    properties.roomLF = m_RoomLF;
    properties.decayTime = m_DecayTime;
    properties.decayHFRatio = m_DecayHFRatio;
    properties.reflections = m_Reflections;
    properties.reflectionsDelay = m_ReflectionsDelay;
    properties.reverb = m_Reverb;
    properties.reverbDelay = m_ReverbDelay;
    properties.hfReference = m_HFReference;
    properties.lfReference = m_LFReference;
    properties.diffusion = m_Diffusion;
    properties.density = m_Density;
    return properties;
}

void AudioReverbZone::ChangeProperties()
{
    using namespace AudioReverbZoneCpp;
    if (m_FMODReverb == nullptr)
        return;
    // The position is noted before the kit calls, so OnAudioUpdate does not repeat them each frame
    // for a zone that stands still, even if the kit refused one of them.
    m_AppliedPosition = CurrentPosition();
    const AudioKit::Vector position = KitVector(m_AppliedPosition);
    // The kit refuses a maximum below the minimum: a zone so stored is heard to its minimum.
    const float minDistance = std::max(0.0f, m_MinDistance);
    // A minimum of 20 with a maximum of 15 is handed over as 20 and 20, and a minimum of -5 as 0.
    // The members keep the stored values, so the getters still answer 20 and 15.
    QUARN_AUDIO_KIT_CHECK(m_FMODReverb->set3DAttributes(&position, minDistance, std::max(minDistance, m_MaxDistance)),
                          kSourceFile, kAttributesLine);
    const AudioKit::ReverbProperties properties = GetReverbProperties();
    QUARN_AUDIO_KIT_CHECK(m_FMODReverb->setProperties(&properties), kSourceFile, kPropertiesLine);
}

void AudioReverbZone::OnAudioUpdate()
{
    if (m_FMODReverb == nullptr)
        return;
    const Vector3f position = CurrentPosition();
    // Just the position is compared. Code that changes other values must call ChangeProperties
    // itself, as the setters do.
    if (position == m_AppliedPosition)
        return;
    ChangeProperties();
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_FMODReverb == nullptr)
        return;
    QUARN_AUDIO_KIT_CHECK(m_FMODReverb->release(), kSourceFile, AudioReverbZoneCpp::kReleaseLine);
    // The cleared pointer makes a second call do nothing, which the destructor relies on after
    // RemoveFromManager has already released the reverb.
    m_FMODReverb = nullptr;
}

Vector3f AudioReverbZone::CurrentPosition()
{
    // A zone without a game object or transform counts as standing at the origin.
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

void AudioReverbZone::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    ChangeProperties();
}

void AudioReverbZone::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    ChangeProperties();
}

void AudioReverbZone::SetReverbPreset(int32_t preset)
{
    // The own values are left alone, so going from 27 to 5 and back to 27 brings them back.
    m_ReverbPreset = preset;
    ChangeProperties();
}

void AudioReverbZone::SetOwnValues(const AudioKit::ReverbProperties& values)
{
    m_Room = values.room;
    m_RoomHF = values.roomHF;
    m_RoomLF = values.roomLF;
    m_DecayTime = values.decayTime;
    m_DecayHFRatio = values.decayHFRatio;
    m_Reflections = values.reflections;
    m_ReflectionsDelay = values.reflectionsDelay;
    m_Reverb = values.reverb;
    m_ReverbDelay = values.reverbDelay;
    m_HFReference = values.hfReference;
    m_LFReference = values.lfReference;
    m_Diffusion = values.diffusion;
    m_Density = values.density;
    // The new values are heard when the preset is above kLastPreset; otherwise this hands over the
    // same preset again.
    ChangeProperties();
}
