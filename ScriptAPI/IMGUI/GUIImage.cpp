// GUI.DrawImage: an image scaled into a rectangle of the GUI on a repaint, through the engine's
// immediate texture drawing with one of the GUI's materials.
#include "ScriptAPI/IMGUI/GUI.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/IMGUI/Event.h"

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace GUIImageCpp
{
// Below this squared length a border or radius vector counts as zero.
constexpr float kZeroVectorSquared = 9.9999994e-11f;

bool IsZero(Vector4 v)
{
    // Comparing the squared length avoids a square root; the limit corresponds to a length of
    // about 0.00001.
    return v.get_sqrMagnitude() < kZeroVectorSquared;
}
} // namespace GUIImageCpp

void GUI::DrawImage(Rect position, Ref<Texture> image)
{
    DrawImage(position, image, ImageScaleMode::Stretch);
}

void GUI::DrawImage(Rect position, Ref<Texture> image, ImageScaleMode scaleMode)
{
    DrawImage(position, image, scaleMode, true);
}

void GUI::DrawImage(Rect position, Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend)
{
    DrawImage(position, image, scaleMode, alphaBlend, 0.0f);
}

void GUI::DrawImage(Rect position, Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend, float imageAspect)
{
    // The zero border width and radius keep the shorter overloads on the plain materials. The tint
    // is the GUI colour current at the time of the call.
    DrawImage(position, image, scaleMode, alphaBlend, imageAspect, get_color(), 0.0f, 0.0f);
}

void GUI::DrawImage(Rect position, Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend, float imageAspect,
                    Color color, float borderWidth, float borderRadius)
{
    DrawImage(position, image, scaleMode, alphaBlend, imageAspect, color,
              Vector4{borderWidth, borderWidth, borderWidth, borderWidth}, borderRadius);
}

void GUI::DrawImage(Rect position, Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend, float imageAspect,
                    Color color, Vector4 borderWidths, float borderRadius)
{
    DrawImage(position, image, scaleMode, alphaBlend, imageAspect, color, borderWidths,
              Vector4{borderRadius, borderRadius, borderRadius, borderRadius});
}

// The other overloads end here. The OnGUI check comes first, so a call from outside a GUI pass is
// caught whatever the event; on events other than a repaint nothing is drawn and the image is not
// even tested.
void GUI::DrawImage(Rect position, Ref<Texture> image, ImageScaleMode scaleMode, bool alphaBlend, float imageAspect,
                    Color color, Vector4 borderWidths, Vector4 borderRadiuses)
{
    GUIUtility::RequireInsideOnGUI();
    if (Event::get_current()->get_type() != EventType::Repaint)
        return;
    if (!image) // the script null test: a destroyed image tests null too
    {
        Debug::LogWarning(System::String::FromUtf8("GUI.DrawImage: the image is missing or destroyed."));
        return;
    }
    // An aspect of 0 asks for the image's own: 200 by 100 pixels gives 2. The casts keep the
    // fraction that an integer division would drop.
    if (imageAspect == 0.0f)
        imageAspect = static_cast<float>(image->get_width()) / static_cast<float>(image->get_height());
    Ref<Material> material;
    // alphaBlend chooses only between the two plain materials; a border or a radius on any side
    // selects the rounded material, whatever alphaBlend says.
    if (GUIImageCpp::IsZero(borderWidths) && GUIImageCpp::IsZero(borderRadiuses))
        material = alphaBlend ? get_blendMaterial() : get_blitMaterial();
    else
        material = get_roundedRectMaterial();
    Internal_DrawTextureArguments args{};
    ComputeImageRects(scaleMode, position, ScriptRuntime::Out(args.screenRect), ScriptRuntime::Out(args.sourceRect),
                      imageAspect);
    args.color = color;
    args.borderWidths = borderWidths;
    args.cornerRadiuses = borderRadiuses;
    args.pass = 0;
    args.texture = image;
    args.mat = material;
    Graphics::Internal_DrawTexture(args);
}

// Compares the image's aspect with the rectangle's and either trims the source (Crop) or shrinks
// the target (Fit), centred in both cases. The source rectangle is in fractions of the image, 0 to
// 1.
bool GUI::ComputeImageRects(ImageScaleMode mode, Rect position, ScriptRuntime::Out<Rect> screenRect,
                            ScriptRuntime::Out<Rect> sourceRect, float imageAspect)
{
    const float rectAspect = position.get_width() / position.get_height();
    switch (mode)
    {
    case ImageScaleMode::Stretch:
        screenRect = position;
        sourceRect = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        return true;
    case ImageScaleMode::Crop:
        screenRect = position;
        if (imageAspect < rectAspect)
        {
            // The image is narrower in proportion, so its full width is used and a middle band of
            // its height: aspect 1 in a 200 by 100 rectangle gives e = 0.5 and the source (0,
            // 0.25, 1, 0.5).
            const float e = imageAspect / rectAspect;
            sourceRect = Rect{0.0f, (1.0f - e) * 0.5f, 1.0f, e};
        }
        else
        {
            // The opposite case trims the sides: aspect 2 in a square gives d = 0.5 and a source
            // starting at 0.25. Equal aspects also come here, with d = 1 and nothing trimmed.
            const float d = rectAspect / imageAspect;
            sourceRect = Rect{0.5f - d * 0.5f, 0.0f, d, 1.0f};
        }
        return true;
    case ImageScaleMode::Fit:
        sourceRect = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        if (imageAspect < rectAspect)
        {
            // Full height, with equal gaps left and right: aspect 1 in a 200 by 100 rectangle
            // gives a width of 100, moved right by 50.
            const float e = imageAspect / rectAspect;
            screenRect = Rect{position.get_x() + (1.0f - e) * position.get_width() * 0.5f, position.get_y(),
                              e * position.get_width(), position.get_height()};
        }
        else
        {
            // Full width, with equal gaps above and below: aspect 2 in a 100 by 100 rectangle
            // gives a height of 50, moved down by 25.
            const float d = rectAspect / imageAspect;
            screenRect = Rect{position.get_x(), position.get_y() + (1.0f - d) * position.get_height() * 0.5f,
                              position.get_width(), d * position.get_height()};
        }
        return true;
    }
    // A mode outside the three leaves both output rectangles unwritten.
    return false;
}
} // namespace QuarnEngine
