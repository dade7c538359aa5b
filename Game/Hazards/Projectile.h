#pragma once
// Projectile: a launched object that flies at a constant speed along its direction, in simulation steps.
// A new direction (a bounce's) waits for the next step; once the simulated seconds since its first enable
// pass lifetime, every step asks its entity to be destroyed (reason 7, which the entity takes once).
// Finish tells the finished handlers and silences the flight sound. ResetFlight makes a pooled projectile
// fly as a new one. Main thread only.
#include "Game/Vehicles/Vehicle.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class Projectile final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Projectile, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kExpiredReason = 7;
    SCRIPT_HIDDEN static constexpr const char* kFlightSound = "projectile_flight";
    SCRIPT_HIDDEN static constexpr const char* kExpirySound = "projectile_expired";

    void Ctor();

    void AddFinishedHandler(Ref<System::Action<>> handler);
    void RemoveFinishedHandler(Ref<System::Action<>> handler);
    Vector2 Velocity();
    // The velocity becomes the normalised (x, y) times speed.
    void SetDirection(float x, float y);
    void SetPendingDirection(Vector2 direction);
    // Back to a new flight: no time flown, no direction waiting.
    void ResetFlight();
    void Awake();
    void OnEnable();
    void OnDisable();
    void Step();
    void Finish();

    float speed = 0.0f;
    float lifetime = 10.0f;
    Ref<System::Action<>> finished;
    float elapsed = 0.0f;
    Vector2 pendingDirection{};
    bool hasPendingDirection = false;
    Ref<Vehicle> body;

private:
    Ref<System::Action<>> m_Step;
};
} // namespace Brenvik
