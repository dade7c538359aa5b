#pragma once
// AudioReverbZone (class ID 167): one of the kit's 3D reverbs at its game object's position, heard
// fully within the minimum distance and fading out at the maximum, with a kit preset (0 to 26, "off"
// first) or, above 26, the "off" preset with the zone's own values (GetReverbProperties). While
// enabled it is in the audio manager's zone list (m_ReverbZones), which moves its reverb with its
// transform each frame, releases it at the kit's shutdown and sets the zone up again after a reset.
// Nothing is made while audio is disabled. Stored in member order after the behaviour's fields.
// Threads: main thread.
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3f.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <cstdint>

class AudioReverbZone final : public Behaviour, public AudioMember
{
    QUARN_DECLARE_OBJECT(AudioReverbZone, Behaviour)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    // The preset above which the zone's own values apply.
    static constexpr int32_t kLastPreset = AudioKit::kReverbPresetCount - 1;
    static constexpr const char* kSourceFile = "./Modules/Audio/Public/AudioReverbZone";

    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);

    // Joins the manager's zones and sets the zone up.
    void AddToManager() override;
    // Leaves them and releases its reverb.
    void RemoveFromManager() override;
    // Loaded or changed values reach a live reverb.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // Creates the kit reverb when there is none (an error with the kit's text when it cannot), sets
    // it active while the world plays, has the manager reroute the kit's reverb units, applies the
    // properties and lets the kit update. Nothing while audio is disabled or there is no kit system.
    void SetupReverb();
    // Position, distances and properties handed to the reverb; nothing without one.
    void ChangeProperties();
    // The properties record the zone's preset or own values give.
    AudioKit::ReverbProperties GetReverbProperties() const;
    // Releases and forgets the reverb (the kit system shuts down, the zone leaves).
    void ReleaseReverb();
    // Each frame: the reverb follows the transform.
    void OnAudioUpdate() override;

    AudioKit::Reverb* GetKitReverb() const { return m_FMODReverb; }
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    int32_t GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int32_t preset);
    // The own values as a kit record's fields (the others of the record are not read).
    void SetOwnValues(const AudioKit::ReverbProperties& values);

private:
    ~AudioReverbZone() override;
    Vector3f CurrentPosition();

    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = -1000;
    int32_t m_RoomHF = -100;
    int32_t m_RoomLF = 0;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int32_t m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int32_t m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000.0f;
    float m_LFReference = 250.0f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    AudioKit::Reverb* m_FMODReverb = nullptr;
    Vector3f m_AppliedPosition = Vector3f(0, 0, 0);
    AudioMember::Handle m_ZoneNode{this};
};
