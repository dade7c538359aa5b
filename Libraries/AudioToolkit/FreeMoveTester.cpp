#include "Libraries/AudioToolkit/FreeMoveTester.h"

#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <cmath>

namespace OstrevanAudio
{
namespace
{
constexpr float kPi = 3.1415927f;
constexpr auto kTurnLeftKey = static_cast<QuarnEngine::KeyCode>(101); // E
constexpr auto kTurnRightKey = static_cast<QuarnEngine::KeyCode>(113); // Q
constexpr QuarnEngine::Rect kBoxRect{20.0f, 20.0f, 250.0f, 100.0f};
constexpr QuarnEngine::Rect kHintRect{30.0f, 30.0f, 230.0f, 80.0f};
} // namespace

void FreeMoveTester::Update()
{
    const ScriptRuntime::Ref<QuarnEngine::Transform> transform = get_transform();
    const QuarnEngine::Vector3 position = transform->get_position();
    const float sideways = QuarnEngine::Input::GetAxis(System::String::FromUtf8(kSidewaysAxis));
    const float forward = QuarnEngine::Input::GetAxis(System::String::FromUtf8(kForwardAxis));
    const float yaw = transform->get_eulerAngles().y * kPi / 180.0f;
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    transform->set_position(QuarnEngine::Vector3{position.x + moveSpeedX * (sideways * c + forward * s), position.y,
                                                 position.z + moveSpeedZ * (forward * c - sideways * s)});
    const bool left = QuarnEngine::Input::GetKey(kTurnLeftKey);
    const bool right = QuarnEngine::Input::GetKey(kTurnRightKey);
    if (left != right)
        transform->RotateAround(transform->get_position(), QuarnEngine::Vector3::get_up(), left ? turnAngle : -turnAngle);
}

void FreeMoveTester::OnGUI()
{
    QuarnEngine::GUI::DrawBox(kBoxRect, System::String::FromUtf8(kBoxText));
    QuarnEngine::GUI::Label(kHintRect, System::String::FromUtf8(kHintText));
}
} // namespace OstrevanAudio
