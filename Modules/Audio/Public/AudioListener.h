#pragma once
// AudioListener (class ID 81): the ear of the game world. Every enabled listener joins the audio
// manager's listener list at its head; the first entry is the active listener, against which sources
// measure, and whose presence lets play-on-awake start at once. Each update hands the listener's
// position, velocity (from position differences) and orientation to the kit's listener. Its pause is
// the manager's listener pause. No stored fields of its own.
//
// Threads: main thread.
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioBehaviour.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class AudioListener final : public AudioBehaviour, public AudioMember
{
    QUARN_DECLARE_OBJECT(AudioListener, AudioBehaviour)
public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);
    // The handler of "OnDidAddComponent": the listener's filters are attached again.
    static void InitializeClass();

    // The dynamic-mode update.
    void Update() override;
    // The fixed-mode update.
    void FixedUpdate() override;
    // Becomes the active listener and hands its attributes to the kit once.
    void AddToManager() override;
    // The next listener, if any, becomes the active one.
    void RemoveFromManager() override;

    // The script filters of the game object, in component order, on the manager's "FX_IgnoreVol"
    // group, which every source that takes listener effects passes through. A filter a source plays
    // as its sound stays with the source (a warning under the listener's instance ID).
    void ApplyFilters();
    // Releases the units of the game object's script filters (the kit system shuts down).
    void ReleaseFilters();

    // Velocity and orientation from the transform, handed to the manager's kit listener.
    void UpdateAttributes();

    const Vector3f& GetStoredPosition() const { return m_Position; }
    const Vector3f& GetStoredVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetStoredMatrix() const { return m_Matrix; }
    int32_t GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    AudioMember::Handle& GetListenerNode() { return m_ListenerNode; }
    void OnAudioUpdate() override { Update(); }
    void OnAudioFixedUpdate() override { FixedUpdate(); }
    bool GetEarPlace(Vector3f& position, Vector3f& velocity) const override
    {
        position = m_Position;
        velocity = m_Velocity;
        return true;
    }

    // The manager's listener pause.
    static bool GetPause();
    static void SetPause(bool pause);

private:
    ~AudioListener() override = default;
    int32_t ResolveVelocityUpdateMode();

    Vector3f m_Position = Vector3f(0, 0, 0);
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    int32_t m_VelocityUpdateMode = 0;
    Matrix4x4f m_Matrix;
    AudioMember::Handle m_ListenerNode{this};
};

// The active listener: the first of the manager's listeners; null when there is none.
AudioListener* GetActiveListener(const AudioManager& manager);
