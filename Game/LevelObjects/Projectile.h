#pragma once
// Projectile: a launched object's end (nothing launches or moves it): Finish tells the finished handlers.
// Main thread only.
#include "ScriptAPI/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class Projectile final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Projectile, QuarnEngine::MonoBehaviour)

public:
    void AddFinishedHandler(Ref<System::Action<>> handler);
    void RemoveFinishedHandler(Ref<System::Action<>> handler);
    void Finish();

    Ref<System::Action<>> finished;
};
} // namespace Brenvik
