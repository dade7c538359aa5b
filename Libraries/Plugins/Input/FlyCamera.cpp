/*
 * Moves and turns the object each frame in two steps, mouse and keys first, then the pad, both
 * writing to one cached Transform. Update measures the frame time on the realtime clock and hands
 * it to both, so Awake has to cache the Transform and Start has to take the first time stamp
 * beforehand. The steps also share the cursor lock: mouse movement frees it and pad input locks
 * it, and since the pad step runs later, it wins when both happen in one frame.
 */
#include "Libraries/Plugins/Input/FlyCamera.h"

#include "Libraries/Plugins/Input/InputKeys.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include <initializer_list>

namespace OstrevanPlugins
{
using QuarnEngine::KeyCode;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
using Keys = Ref<System::Array<KeyCode>>;

Keys KeyList(std::initializer_list<int32_t> codes)
{
    Keys keys = System::Array<KeyCode>::New(static_cast<int32_t>(codes.size()));
    int32_t index = 0;
    for (const int32_t code : codes)
        (*keys)[index++] = static_cast<KeyCode>(code);
    return keys;
}

// Built once and shared: the keyboard's axes, boost, and the pad's up and down buttons (buttons 3 and 5
// up, 2 and 4 down, on any pad and on the first).
struct KeyTable
{
    Keys forward = KeyList({119, 273});
    Keys back = KeyList({115, 274});
    Keys left = KeyList({97, 276});
    Keys right = KeyList({100, 275});
    Keys up = KeyList({101, 32});
    Keys down = KeyList({113, 99});
    Keys boost = KeyList({304});
    Keys padUp = KeyList({333, 335, 353, 355});
    Keys padDown = KeyList({332, 334, 352, 354});
};

const KeyTable& Table()
{
    static const KeyTable* s_Table = new KeyTable(); // lives as long as the script runtime's statics
    return *s_Table;
}

constexpr auto kRightMouseButton = 1;
constexpr auto kPadBoostButton = static_cast<KeyCode>(338);
constexpr float kDegreesPerView = 360.0f;

// The range is half open: 0 is inside and 1 is outside. On a screen 1920 wide without a camera,
// pixel 1919 gives about 0.9995 and counts, while 1920 gives 1 and does not.
bool InsideView(const Vector3& point)
{
    return point.x >= 0.0f && point.x < 1.0f && point.y >= 0.0f && point.y < 1.0f;
}

float Axis(const char* name)
{
    return InputKeys::GetAxisRawSafe(System::String::FromUtf8(name));
}

float Boost(bool boost)
{
    return boost ? 2.0f : 1.0f;
}
} // namespace

void FlyCamera::Awake()
{
    m_Transform = get_transform();
}

void FlyCamera::Start()
{
    // Without this stamp the first frame time would count from 0: ten seconds after startup, a
    // held key at speed 4 would jump 40 units.
    m_LastRealTime = QuarnEngine::Time::get_realtimeSinceStartup();
}

void FlyCamera::Update()
{
    const float now = QuarnEngine::Time::get_realtimeSinceStartup();
    const float dt = now - m_LastRealTime;
    m_LastRealTime = now;
    MouseStep(dt);
    const KeyTable& keys = Table();
    ControllerStep(QuarnEngine::Vector2{Axis(kLeftStickX), Axis(kLeftStickY)},
                   QuarnEngine::Vector2{Axis(kRightStickX), Axis(kRightStickY)}, InputKeys::KeyAxis(keys.padUp, keys.padDown),
                   QuarnEngine::Input::GetKey(kPadBoostButton), dt);
}

Vector3 FlyCamera::MouseViewportPoint()
{
    const Vector3 mouse = QuarnEngine::Input::get_mousePosition();
    if (const Ref<QuarnEngine::Camera> camera = GetComponent<QuarnEngine::Camera>())
        return camera->ScreenToViewportPoint(mouse);
    return Vector3{mouse.x / static_cast<float>(QuarnEngine::Screen::get_width()),
                   mouse.y / static_cast<float>(QuarnEngine::Screen::get_height()), 0.0f};
}

void FlyCamera::MouseStep(float dt)
{
    const Vector3 point = MouseViewportPoint();
    if (Axis(kMouseAxisX) != 0.0f || Axis(kMouseAxisY) != 0.0f)
        QuarnEngine::Cursor::set_lockState(QuarnEngine::CursorLockMode::None);
    const bool down = QuarnEngine::Input::GetMouseButtonDown(kRightMouseButton);
    const bool held = QuarnEngine::Input::GetMouseButton(kRightMouseButton);
    // Only a press inside the view starts a look. It then lasts while the button is held, even if
    // the pointer leaves the view; a press outside stays rejected until release, even if the
    // pointer moves in.
    m_Looking = (m_Looking && held) || (down && InsideView(point));
    if (!m_Looking && (!InsideView(point) || held))
        return;
    const KeyTable& keys = Table();
    // With one axis at 1, moveSpeed 4, boost and a dt of 0.02, the step is 4 * 2 * 0.02 = 0.16
    // units.
    const Vector3 move = Vector3{static_cast<float>(InputKeys::KeyAxis(keys.right, keys.left)),
                                 static_cast<float>(InputKeys::KeyAxis(keys.up, keys.down)),
                                 static_cast<float>(InputKeys::KeyAxis(keys.forward, keys.back))} *
                         (moveSpeed * Boost(InputKeys::AnyKeyHeld(keys.boost)) * dt);
    m_Transform->set_position(m_Transform->get_position() + m_Transform->TransformDirection(move));
    if (!m_Looking)
        return;
    // Later frames measure from this point and these angles instead of adding up small turns, so
    // dragging back to the start restores the first view.
    if (down)
    {
        m_DragStart = point;
        m_AnglesAtDragStart = m_Transform->get_localEulerAngles();
    }
    // Dragging from x 0.5 to 0.75 gives 0.25 * 360 = 90 degrees of yaw; dragging up lowers the x
    // angle.
    if (held)
        m_Transform->set_localEulerAngles(
            m_AnglesAtDragStart +
            Vector3{(m_DragStart.y - point.y) * kDegreesPerView, (point.x - m_DragStart.x) * kDegreesPerView, 0.0f});
}

void FlyCamera::ControllerStep(QuarnEngine::Vector2 leftStick, QuarnEngine::Vector2 rightStick, int32_t upDown, bool boost,
                               float dt)
{
    const auto curve = [&](float value, float outMin, float outMax)
    { return InputKeys::ApplyDeadZone(value, stickDeadZone, stickSaturation, outMin, outMax); };
    // The left stick's y is negated, so negative y flies forward; the right stick's y is used as
    // it is.
    const Vector3 move{curve(leftStick.x, strafeSpeedMin, strafeSpeedMax), verticalSpeed * static_cast<float>(upDown),
                       curve(-leftStick.y, forwardSpeedMin, forwardSpeedMax)};
    const Vector3 turn{curve(rightStick.y, lookSpeedMin, lookSpeedMax), curve(rightStick.x, lookSpeedMin, lookSpeedMax), 0.0f};
    const Vector3 zero{};
    // The upDown test is separate because a verticalSpeed of 0 would leave move at zero while a
    // button is held.
    if (!(move == zero) || !(turn == zero) || upDown != 0 || boost)
        QuarnEngine::Cursor::set_lockState(QuarnEngine::CursorLockMode::Locked);
    // The move uses the orientation from before this step's turn. Boost scales the move but not
    // the turn.
    m_Transform->set_position(m_Transform->get_position() + m_Transform->TransformDirection(move * (Boost(boost) * dt)));
    m_Transform->set_localEulerAngles(m_Transform->get_localEulerAngles() + turn * dt);
}
} // namespace OstrevanPlugins
