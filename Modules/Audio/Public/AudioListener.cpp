/*
 * Feeds a game object's position, movement and orientation to the manager's kit listener, and puts
 * the object's script filters on the listener channel group. AddToManager joins the listener list
 * at its head, hands the attributes over once and attaches the filters. From then on either Update
 * or FixedUpdate does the work, depending on the velocity mode settled at first use. Velocity
 * comes from the change in m_Position, so each pass through UpdateAttributes prepares the next.
 */
#include "Modules/Audio/Public/AudioListener.h"

#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

QUARN_IMPLEMENT_OBJECT(AudioListener, 81, "", TypeFlags::None)

namespace AudioListenerCpp
{
constexpr float kMinDirectionLength = 0.00001f;

// Vectors at or below the minimum length become zero, since dividing by a length near 0 would give
// huge or invalid directions. (0, 0, 2) becomes (0, 0, 1), while (0, 0, 0.000001) becomes (0, 0,
// 0).
Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > kMinDirectionLength ? v / length : Vector3f(0, 0, 0);
}

constexpr const char* kSourceFile = "./Modules/Audio/Public/AudioListener";
constexpr const char* kFilterConflict =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
    "instantiated separately, the custom script DSP filter components may only be used by either the AudioSource or "
    "AudioListener at a time. In this case it was attached to the AudioSource firstly, so it remains connected to that.";

// The manager as the listener group's call text names it; only called while it has a kit system.
AudioManager& GetAudioManager()
{
    return *::GetAudioManager();
}

// The unit is taken out of its present place first, as ApplyFilters may run again on a filter that
// is already attached.
void AttachToListenerGroup(AudioKit::DSP* dsp)
{
    QUARN_AUDIO_KIT_CHECK(dsp->remove(), kSourceFile, 190);
    QUARN_AUDIO_KIT_CHECK(GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0), kSourceFile, 191);
}

// Registered for the listener's own type, so the cast holds. Whatever component was added, the
// whole set of filters is applied again.
void OnDidAddComponent(Object* receiver, int32_t, MessageData*)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}
} // namespace AudioListenerCpp

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}

void AudioListener::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnDidAddComponent,
                                                &AudioListenerCpp::OnDidAddComponent, Component::GetTypeStatic());
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = ::GetAudioManager();
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr || GetGameObjectPtr() == nullptr)
        return;
    dynamic_array<AudioCustomFilter*> filters(kMemTempAlloc);
    CollectCustomFilters(GetGameObject(), filters);
    for (AudioCustomFilter* filter : filters)
    {
        AudioKit::DSP* dsp = filter->GetOrCreateDSP();
        if (dsp == nullptr)
            continue;
        // Tested before SetListener, so a filter that is a source's sound keeps its connection and
        // the loop goes on to the next filter.
        if (filter->GetPlayingSource() != nullptr)
        {
            WarningStringObject(AudioListenerCpp::kFilterConflict, GetInstanceID());
            continue;
        }
        filter->SetListener(this);
        AudioListenerCpp::AttachToListenerGroup(dsp);
    }
}

void AudioListener::ReleaseFilters()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    GameObject& gameObject = GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (AudioCustomFilter* filter = GetCustomFilterOf(gameObject.GetComponentPtrAtIndex(i), false))
            filter->Cleanup();
}

int32_t AudioListener::ResolveVelocityUpdateMode()
{
    // 0 means not decided yet. The first answer is kept, so the walk up the parents is not
    // repeated each frame; without a manager or game object the dynamic mode is chosen.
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
    // Seeds the old position so that the first velocity is zero. From the initial (0, 0, 0), a
    // listener placed at (100, 0, 0) would seem to have jumped there within one frame.
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr)
        m_Position = transform->GetPosition();
    // Comes before UpdateAttributes, which asks for the active listener and should find this one
    // at the head.
    manager->Register(AudioMemberKind::Listener, m_ListenerNode, true);
    UpdateAttributes();
    ApplyFilters();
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
    // Stored before the active listener is looked up below, so that when this is the active one
    // its new matrix goes out, not last frame's.
    m_Matrix = transform->GetWorldToLocalMatrix();
    const TimeManager* time = GetTimeManagerIfExists();
    // Moving 0.5 units in a step of 0.02 s gives 0.5 * 50 = 25 units per second; with no time
    // manager the velocity is zero.
    m_Velocity = (position - m_Position) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    const Vector3f up = UnitOrZero(transform->TransformDirection(Vector3f(0, 1, 0)));
    const Vector3f forward = UnitOrZero(transform->TransformDirection(Vector3f(0, 0, 1)));
    const AudioListener* active = GetActiveListener(*manager);
    manager->SetListenerAttributes(position, m_Velocity, up, forward,
                                   active != nullptr ? active->GetStoredMatrix().m_Data : nullptr);
    // Stored last, because the velocity above needs the previous position.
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

// The cast relies on AudioListener objects alone being registered under the Listener kind.
AudioListener* GetActiveListener(const AudioManager& manager)
{
    const ListNode<AudioMember>* first = manager.GetMembers(AudioMemberKind::Listener).Front();
    return first != nullptr ? static_cast<AudioListener*>(first->GetData()) : nullptr;
}
