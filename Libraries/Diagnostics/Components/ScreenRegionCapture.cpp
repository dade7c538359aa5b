/*
 * Copies a margin-bounded part of the screen into a texture through a coroutine. Both public entry
 * points set the share flag and start the same routine, which shows the capture-only object, waits
 * for the frame to finish and then calls TakeRegion. The flag is read only at that moment, so of
 * two calls in one frame the later decides for both. The GUI pass works out its outline from the
 * same margins, but on its own and measured from the top.
 */
#include "Libraries/Diagnostics/Components/ScreenRegionCapture.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "ScriptAPI/IMGUI/GUI.h"

namespace OstrevanDiagnostics
{
using QuarnEngine::Mathf;
using QuarnEngine::RectInt;
using ScriptRuntime::Ref;

void ScreenRegionCapture::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    shareUrl = System::String::Empty();
    shareSubject = System::String::FromUtf8(kShareSubject);
    shareMessage = System::String::FromUtf8(kShareMessage);
}

void ScreenRegionCapture::Start()
{
    if (captureOnly)
        captureOnly->SetActive(false);
}

void ScreenRegionCapture::Capture()
{
    share = false;
    StartCoroutine(CaptureRoutine());
}

void ScreenRegionCapture::CaptureAndShare()
{
    share = true;
    StartCoroutine(CaptureRoutine());
}

// Margins of 0.1 on a 1000 by 500 screen give x 100, y 50, width 800 and height 400. Margins that
// add up to 1 or more along an axis leave a size of zero or less, which TakeRegion rejects.
RectInt ScreenRegionCapture::Region(int32_t width, int32_t height, float left, float right, float top, float bottom)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    return RectInt{Mathf::RoundToInt(left * w), Mathf::RoundToInt(bottom * h),
                   Mathf::RoundToInt(w - left * w - right * w), Mathf::RoundToInt(h - top * h - bottom * h)};
}

void ScreenRegionCapture::TakeRegion()
{
    const RectInt region = Region(QuarnEngine::Screen::get_width(), QuarnEngine::Screen::get_height(), marginLeft,
                                  marginRight, marginTop, marginBottom);
    // Leaving here keeps the earlier texture and sprite and does not switch showAfter on; the
    // coroutine still hides captureOnly afterwards.
    if (region.m_Width <= 0 || region.m_Height <= 0)
    {
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(kEmptyRegionError).Get()));
        return;
    }
    // 32 bits in the order the device reads them back: the engine refuses ARGB32 for ReadPixels.
    texture = ScriptRuntime::New<QuarnEngine::Texture2D>(region.m_Width, region.m_Height,
                                                         QuarnEngine::TextureFormat::RGBA32, false);
    const auto width = static_cast<float>(region.m_Width);
    const auto height = static_cast<float>(region.m_Height);
    texture->ReadPixels(
        QuarnEngine::Rect{static_cast<float>(region.m_XMin), static_cast<float>(region.m_YMin), width, height}, 0, 0,
        false);
    // ReadPixels fills only the texture's memory on the CPU side; without Apply the sprite would
    // not show the pixels just read.
    texture->Apply();
    // Switched on only after the pixels are read, so it cannot appear in its own capture.
    if (showAfter)
        showAfter->SetActive(true);
    if (share)
        Share();
    // The sprite covers the whole texture with its pivot in the centre; at 100 pixels per unit,
    // 800 pixels make 8 units.
    if (targetImage)
        targetImage->set_sprite(QuarnEngine::Sprite::Create(texture, QuarnEngine::Rect{0.0f, 0.0f, width, height},
                                                            QuarnEngine::Vector2{0.5f, 0.5f}, kPixelsPerUnit, 0,
                                                            QuarnEngine::SpriteMeshType::FullRect));
}

Ref<System::Collections::IEnumerator> ScreenRegionCapture::CaptureRoutine()
{
    if (captureOnly)
        captureOnly->SetActive(true);
    // The object switched on above has to be rendered first, and the screen can be read only once
    // the frame is complete.
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForEndOfFrame>());
    TakeRegion();
    if (captureOnly)
        captureOnly->SetActive(false);
    co_yield Ref<System::Object>();
}

void ScreenRegionCapture::OnGUI()
{
    if (!drawFrame)
        return;
    const float w = static_cast<float>(QuarnEngine::Screen::get_width());
    const float h = static_cast<float>(QuarnEngine::Screen::get_height());
    // GUI coordinates start at the top left, so the y position comes from marginTop, where Region
    // uses marginBottom.
    const QuarnEngine::Rect frame{static_cast<float>(Mathf::RoundToInt(w * marginLeft)),
                                  static_cast<float>(Mathf::RoundToInt(h * marginTop)),
                                  static_cast<float>(Mathf::RoundToInt(w - w * marginLeft - w * marginRight)),
                                  static_cast<float>(Mathf::RoundToInt(h - h * marginTop - h * marginBottom))};
    QuarnEngine::GUI::DrawBox(frame, System::String::Empty());
}
} // namespace OstrevanDiagnostics
