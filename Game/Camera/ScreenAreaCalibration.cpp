/*
 * Turns stick and axis input into a new screen area, shown by moving and scaling a frame object.
 * The input callbacks only record the latest values; Update hands them to Adjust once a frame,
 * which changes area and redraws the frame. Measure has to run first, because UpdateFrame relies
 * on the world sizes and the frame centre it takes. Edits stay in area until Finish writes them to
 * the settings, which use the same keys as ScreenArea.
 */
#include "Game/Camera/ScreenAreaCalibration.h"

#include "Game/Camera/ScreenArea.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Mathf;
using QuarnEngine::Vector3;

namespace ScreenAreaCalibrationDetail
{
bool Is(const Ref<System::String>& name, const char* text)
{
    return name && name->ToUtf8() == text;
}
} // namespace ScreenAreaCalibrationDetail

using namespace ScreenAreaCalibrationDetail;

void ScreenAreaCalibration::Ctor()
{
    xSetting = ScreenArea::NewSetting(System::String::FromUtf8(ScreenArea::kXKey), 0.0f);
    ySetting = ScreenArea::NewSetting(System::String::FromUtf8(ScreenArea::kYKey), 0.0f);
    widthSetting = ScreenArea::NewSetting(System::String::FromUtf8(ScreenArea::kWidthKey), 1.0f);
    heightSetting = ScreenArea::NewSetting(System::String::FromUtf8(ScreenArea::kHeightKey), 1.0f);
    area.Ctor(0.0f, 0.0f, 1.0f, 1.0f);
    InputReceiver::Ctor();
}

Ref<System::Object> ScreenAreaCalibration::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> ScreenAreaCalibration::Initialize()
{
    // The receiver joins the input layer's stack when the behaviour activates, right after this.
    co_yield Ostrevan::Routine::get_Completed();
    Measure();
}

void ScreenAreaCalibration::Measure()
{
    // Limits that do not fit are only reported; the calibration still runs with them.
    if (maxWidth < maxX - minX)
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "ScreenAreaCalibration: maxWidth is smaller than the range from minX to maxX"));
    if (maxHeight < maxY - minY)
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "ScreenAreaCalibration: maxHeight is smaller than the range from minY to maxY"));
    // Taken before UpdateFrame first moves the frame, since later positions are offsets from this
    // resting place. Measuring again after a move would take the moved position as the centre.
    frameCenter = frame->get_transform()->get_position();
    const float near = viewCamera->get_nearClipPlane();
    const Vector3 origin = viewCamera->ViewportToWorldPoint(Vector3{0.0f, 0.0f, near});
    // The two magnitudes add up to the width when the edges lie on either side of world zero: a
    // left edge at -8 and a right edge at 8 give 16.
    viewWorldWidth = std::fabs(viewCamera->ViewportToWorldPoint(Vector3{1.0f, 0.0f, near}).x) + std::fabs(origin.x);
    viewWorldHeight = std::fabs(viewCamera->ViewportToWorldPoint(Vector3{0.0f, 1.0f, near}).y) + std::fabs(origin.y);
    // With no ScreenArea instance there is no stored area to show, so the full one is assumed and
    // the frame stays untouched until the first Adjust.
    if (!ScreenArea::DoesInstanceExist())
    {
        area.Ctor(0.0f, 0.0f, 1.0f, 1.0f);
        return;
    }
    area = ScreenArea::get_ExistingInstance()->Load();
    UpdateFrame();
}

void ScreenAreaCalibration::Update()
{
    // Input values persist until the next callback replaces them, so a held stick keeps adjusting
    // every frame. With all four at zero, the next resize starts again from the beginning of its
    // curve.
    if (moveInput.x != 0.0f || moveInput.y != 0.0f || resizeInput.x != 0.0f || resizeInput.y != 0.0f)
        Adjust(moveInput.x, moveInput.y, resizeInput.x, resizeInput.y);
    else
    {
        widthHoldTime = 0.0f;
        heightHoldTime = 0.0f;
    }
}

void ScreenAreaCalibration::SetAxis(Ref<System::String> name, float value)
{
    if (Is(name, kMoveXAxis))
        moveInput.x = value;
    else if (Is(name, kMoveYAxis))
        moveInput.y = value;
    else if (Is(name, kResizeXAxis))
        resizeInput.x = value;
    else if (Is(name, kResizeYAxis))
        resizeInput.y = value;
}

void ScreenAreaCalibration::OnButton(Ref<System::String> name, InputPhase phase)
{
    // Reacting to the press alone keeps the other phases of the same button from finishing a
    // second time.
    if (phase != InputPhase::Pressed)
        return;
    if (Is(name, kConfirmButton))
        Finish(true);
    else if (Is(name, kCancelButton))
        Finish(false);
}

void ScreenAreaCalibration::OnPadButton(int32_t button, int32_t index, InputPhase phase)
{
    if (button == kConfirmPadButton)
        OnConfirmPadButton(index, phase);
    else if (button == kCancelPadButton)
        OnCancelPadButton(index, phase);
    else
        InputReceiver::OnPadButton(button, index, phase);
}

void ScreenAreaCalibration::OnConfirmPadButton(int32_t index, InputPhase phase)
{
    if (phase == InputPhase::Pressed)
        Finish(true);
}

void ScreenAreaCalibration::OnCancelPadButton(int32_t index, InputPhase phase)
{
    if (phase == InputPhase::Pressed)
        Finish(false);
}

void ScreenAreaCalibration::Finish(bool save)
{
    // Without saving, the settings are left as they were, so the return scene gets the earlier
    // area. The writes come before LoadScene because the scene load reads them back.
    if (save)
    {
        xSetting->set_Value(area.get_x());
        ySetting->set_Value(area.get_y());
        widthSetting->set_Value(area.get_width());
        heightSetting->set_Value(area.get_height());
    }
    QuarnEngine::SceneManagement::SceneManager::LoadScene(System::String::FromUtf8(kReturnScene));
}

float ScreenAreaCalibration::Step(float speed, float input, const Ref<QuarnEngine::AnimationCurve>& curve, float holdTime)
{
    // The sign comes from the input: speed 0.12, input -0.5 and a curve value of 0.1 give -0.006.
    // The curve must not be zero at time 0, because Adjust resets the hold time on a zero step and
    // the resize would never start.
    return speed * input * curve->Evaluate(holdTime);
}

void ScreenAreaCalibration::Adjust(float moveX, float moveY, float resizeX, float resizeY)
{
    float x = area.get_x();
    float y = area.get_y();
    float width = area.get_width();
    float height = area.get_height();
    if (moveSpeed * moveX != 0.0f)
        x += moveSpeed * moveX;
    if (moveSpeed * moveY != 0.0f)
        y += moveSpeed * moveY;

    const float widthStep = Step(resizeSpeedX, resizeX, widthCurve, widthHoldTime);
    // Pushing against a limit already reached counts as no resize. Otherwise x would keep shifting
    // by half a step while the clamp held the width, and the area would slide sideways.
    if (widthStep == 0.0f || (widthStep > 0.0f && Mathf::Approximately(width, maxWidth)) ||
        (widthStep < 0.0f && Mathf::Approximately(width, minWidth)))
        widthHoldTime = 0.0f;
    else
    {
        // Half the step goes to each side: x 0.05 and width 0.9 with a step of 0.02 become 0.04
        // and 0.92, so the centre stays at 0.5.
        width += widthStep;
        x -= widthStep * 0.5f; // about the centre
        width = Mathf::Clamp(width, minWidth, maxWidth);
        widthHoldTime += QuarnEngine::Time::get_deltaTime();
    }
    const float heightStep = Step(resizeSpeedY, resizeY, heightCurve, heightHoldTime);
    if (heightStep == 0.0f || (heightStep > 0.0f && Mathf::Approximately(height, maxHeight)) ||
        (heightStep < 0.0f && Mathf::Approximately(height, minHeight)))
        heightHoldTime = 0.0f;
    else
    {
        height += heightStep;
        y -= heightStep * 0.5f;
        height = Mathf::Clamp(height, minHeight, maxHeight);
        heightHoldTime += QuarnEngine::Time::get_deltaTime();
    }

    // The right (top) edge first, so an area wider than the range ends pinned at the left (bottom).
    if (x + width > maxX)
        x = maxX - width;
    // With the default range, x 0.15 and width 0.9 would end at 1.05, so the check above has
    // already pulled x back to 0.1; this one handles the opposite edge.
    if (x < minX)
        x = minX;
    if (y + height > maxY)
        y = maxY - height;
    if (y < minY)
        y = minY;
    area.Ctor(x, y, width, height);
    UpdateFrame();
}

void ScreenAreaCalibration::UpdateFrame()
{
    Ref<QuarnEngine::Transform> transform = frame->get_transform();
    transform->set_localScale(Vector3{area.get_width(), area.get_height(), 1.0f});
    // The frame is placed by the centre of the area, as a fraction of the allowed range. With the
    // default range, x 0.2 and width 0.8 have their centre at 0.6, so a view 16 units wide moves
    // the frame 1.6 units right of frameCenter.
    const float u = Mathf::InverseLerp(minX, maxX, area.get_x() + area.get_width() * 0.5f);
    const float v = Mathf::InverseLerp(minY, maxY, area.get_y() + area.get_height() * 0.5f);
    // The depth is read back and kept, so only x and y change.
    const float z = transform->get_position().z;
    transform->set_position(Vector3{(u - 0.5f) * viewWorldWidth + frameCenter.x, (v - 0.5f) * viewWorldHeight + frameCenter.y, z});
}
} // namespace Brenvik
