#pragma once
// What the pointer input controller's subscribers and handler objects see: the delegate types of its
// events, and the handler object interface (the controller picks one by input device). Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class PointerInputController;

// The pointer buttons the events carry.
namespace PointerButtons
{
constexpr int32_t kPrimary = 0;
constexpr int32_t kSecondary = 1;
constexpr int32_t kMiddle = 2;
constexpr int32_t kSpecial = 4;
constexpr int32_t kDrop = 99; // a moved joint let go over a drop target
} // namespace PointerButtons

using PointerHandler = System::Action<int32_t, Vector2>;
using TapHandler = System::Action<int32_t, Vector2, Vector2>;
using DragHandler = System::Action<Vector2, Vector2, Vector2>;
using PanHandler = System::Action<Vector2, Vector2>;
using ZoomHandler = System::Action<float>;
using GestureHandler = System::Action<int32_t, System::String*, Vector2>;

class IPointerHandler
{
    SCRIPT_INTERFACE(IPointerHandler)

public:
    virtual void AddNotifyListener(Ref<System::Action<>> listener) = 0;
    virtual void RemoveNotifyListener(Ref<System::Action<>> listener) = 0;
    virtual void Attach(Ref<PointerInputController> controller) = 0;
    virtual void Detach(Ref<PointerInputController> controller) = 0;
    virtual bool IsEngaged() = 0;
    virtual Vector2 MapPosition(Vector2 position) = 0;
    virtual Ref<System::Object> GetDescription() = 0;
};
} // namespace Brenvik
