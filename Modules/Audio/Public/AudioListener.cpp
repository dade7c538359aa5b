#include "Modules/Audio/Public/AudioListener.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

QUARN_IMPLEMENT_OBJECT(AudioListener, 81, "", TypeFlags::None)

namespace AudioListenerCpp
{
constexpr float kMinDirectionLength = 0.00001f;

Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > kMinDirectionLength ? v / length : Vector3f(0, 0, 0);
}
} // namespace AudioListenerCpp

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}

int32_t AudioListener::ResolveVelocityUpdateMode()
{
    if (m_VelocityUpdateMode == 0)
    {
        AudioManager* manager = GetAudioManager();
        m_VelocityUpdateMode = manager != nullptr && GetGameObjectPtr() != nullptr
                                   ? manager->GetAutomaticVelocityUpdateMode(GetGameObject())
                                   : AudioManager::kDynamicVelocityUpdate;
    }
    return m_VelocityUpdateMode;
}

void AudioListener::Update()
{
    if (ResolveVelocityUpdateMode() == AudioManager::kDynamicVelocityUpdate)
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    if (ResolveVelocityUpdateMode() == AudioManager::kFixedVelocityUpdate)
        UpdateAttributes();
}

void AudioListener::AddToManager()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
        return;
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr)
        m_Position = transform->GetPosition();
    manager->GetListeners().PushFront(m_ListenerNode);
    UpdateAttributes();
}

void AudioListener::RemoveFromManager()
{
    m_ListenerNode.RemoveFromList();
}

void AudioListener::UpdateAttributes()
{
    using AudioListenerCpp::UnitOrZero;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    AudioManager* manager = GetAudioManager();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_Matrix = transform->GetWorldToLocalMatrix();
    const TimeManager* time = GetTimeManagerIfExists();
    m_Velocity = (position - m_Position) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    const Vector3f up = UnitOrZero(transform->TransformDirection(Vector3f(0, 1, 0)));
    const Vector3f forward = UnitOrZero(transform->TransformDirection(Vector3f(0, 0, 1)));
    manager->SetListenerAttributes(position, m_Velocity, up, forward);
    m_Position = position;
}

bool AudioListener::GetPause()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr && manager->GetListenerPause();
}

void AudioListener::SetPause(bool pause)
{
    if (AudioManager* manager = GetAudioManager())
        manager->SetListenerPause(pause);
}
