// The text side of GUIStyle: font and size choice, layout requests to the text module, text drawing
// with the text-clip material, and the measuring operations of automatic layout and text editing.
#include "Modules/IMGUI/GUIStyle.h"

#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/BaseClasses/ITextRendering.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/GUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

namespace GUIStyleTextCpp
{
struct TextObserver
{
    GUIStyleTextObserver observer = nullptr;
    void* userData = nullptr;
};

TextObserver& GetTextObserver()
{
    static TextObserver observer;
    return observer;
}

// The text module's fixed request settings: pixel-correct placement, tab size, line spacing, and how
// many frames an unused layout stays cached.
constexpr bool kPixelCorrect = true;
constexpr float kTabSize = 16.0f;
constexpr float kLineSpacing = 1.0f;
constexpr int32_t kLayoutLifetime = 5;
// The horizontal alignment the text module takes from the anchor's column.
constexpr int32_t kAlignmentFromAnchor = 3;
// The text module's largest cursor index.
constexpr int32_t kMaxCursorIndex = 16382;
// Every size a font is asked for is capped here.
constexpr int32_t kMaxFontSize = 500;
// The size text is measured at without a font.
constexpr int32_t kFallbackFontSize = 16;
// A word-wrapped style never asks for less width than this.
constexpr float kWordWrapMinWidth = 32.0f;
// Measuring layouts get this much height when only the width is given.
constexpr float kMeasureHeight = 1000.0f;

int32_t s_DefaultFont = 0;
int32_t s_BuiltinFont = 0;

Vector2f ImageSize(const NativeGUIContent& content)
{
    const Texture* image = GetGUIContentImage(content);
    return image != nullptr
               ? Vector2f(static_cast<float>(image->GetDataWidth()), static_cast<float>(image->GetDataHeight()))
               : Vector2f(0.0f, 0.0f);
}

Vector2f TextSize(TextRendering::TextMeshGenerator* layout)
{
    return layout != nullptr ? GetTextRenderingModule()->GetTextSize(*layout) : Vector2f(0.0f, 0.0f);
}

float PixelScale(const GUIState& state)
{
    return state.m_PixelsPerPoint * state.m_CanvasGUIState.m_GUIClipState.GetScale();
}

ColorRGBA32 ToBytes(const ColorRGBAf& color)
{
    return ToColorRGBA32(color);
}

struct Names
{
    int32_t color = FastPropertyName::ToID("_Color");
    int32_t mainTex = FastPropertyName::ToID("_MainTex");
};

const Names& GetNames()
{
    static const Names names;
    return names;
}
} // namespace GUIStyleTextCpp

void SetGUIDefaultFont(int32_t fontInstanceID)
{
    GUIStyleTextCpp::s_DefaultFont = fontInstanceID;
}

int32_t GetGUIDefaultFont()
{
    return GUIStyleTextCpp::s_DefaultFont;
}

float GetGUICursorFlashOffset()
{
    const GUIManager* manager = GetGUIManager();
    if (manager == nullptr)
        return 0.0f;
    const int32_t display = GetCurrentGUIDisplayIndex();
    return display >= 0 && display < kGUIDisplayCount ? static_cast<float>(manager->GetLastInputTime(display)) : 0.0f;
}

TextRendering::Font* GUIStyle::GetFont() const
{
    using namespace GUIStyleTextCpp;
    TextRendering::ITextRendering* module = GetTextRenderingModule();
    if (module == nullptr)
        return nullptr;
    if (TextRendering::Font* own = module->FindFont(m_Font.instanceID))
        return own;
    if (TextRendering::Font* guiDefault = module->FindFont(s_DefaultFont))
        return guiDefault;
    TextRendering::Font* builtin = module->FindFont(s_BuiltinFont);
    if (builtin == nullptr)
    {
        s_BuiltinFont = module->GetDefaultFontID();
        builtin = module->FindFont(s_BuiltinFont);
    }
    QUARN_LOG_RETURN_IF(builtin == nullptr, nullptr, kLogMessage, "Couldn't load default font or font material!",
                        __FILE__, __LINE__);
    return builtin;
}

int32_t GUIStyle::GetFontSizeForText() const
{
    if (m_FontSize >= 1)
        return m_FontSize;
    TextRendering::Font* font = GetFont();
    return font != nullptr ? GetTextRenderingModule()->GetFontSize(*font) : GUIStyleTextCpp::kFallbackFontSize;
}

float GUIStyle::GetLineHeight() const
{
    TextRendering::Font* font = GetFont();
    if (font == nullptr)
        return 0.0f;
    TextRendering::ITextRendering& module = *GetTextRenderingModule();
    const float lineSpacing = module.GetFontLineSpacing(*font);
    const int32_t ownSize = module.GetFontSize(*font);
    if (ownSize == 0)
        return lineSpacing;
    const int32_t size = m_FontSize <= 0 ? ownSize : m_FontSize;
    return lineSpacing * static_cast<float>(std::min(size, GUIStyleTextCpp::kMaxFontSize)) /
           static_cast<float>(ownSize);
}

TextRendering::TextMeshGenerator* GetGUITextLayout(const Rectf& rect, const NativeGUIContent& content,
                                                   TextRendering::Font* font, int32_t alignment, bool wordWrap,
                                                   bool richText, const ColorRGBAf& color, int32_t fontSize,
                                                   float scale, GUIImagePosition imagePosition, int32_t fontStyle)
{
    using namespace GUIStyleTextCpp;
    TextRendering::ITextRendering* module = GetTextRenderingModule();
    if (module == nullptr)
        return nullptr;
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        if (imagePosition == GUIImagePosition::ImageAlone)
            return nullptr;
        wrapWidth = rect.width;
        const Vector2f image = ImageSize(content);
        if (imagePosition == GUIImagePosition::ImageLeftOfText && image.x > 0.0f && image.y > 0.0f)
        {
            const float k = std::clamp(std::min(rect.height / image.y, rect.width / image.x), 0.0f, 1.0f);
            wrapWidth -= std::floor(k * image.x + 0.5f);
        }
    }
    return module->GetTextMeshGenerator(content.text.GetText(), content.text.GetLength(), font, alignment,
                                        kAlignmentFromAnchor, richText, kPixelCorrect, ToBytes(color), fontSize,
                                        wrapWidth, kTabSize, kLineSpacing, scale, fontStyle, kLayoutLifetime);
}

namespace GUIStyleTextCpp
{
// The layout rect of a padded rect snapped to pixels: its width rounded up to a multiple of 1/128 so
// that widths a hair apart share one cached layout.
Rectf LayoutRectOfContent(Rectf contentRect)
{
    contentRect.width = std::ceil(contentRect.width * 128.0f) / 128.0f;
    return contentRect;
}

// The layout rect: padded, snapped, and its width rounded as above.
Rectf LayoutRect(const Rectf& rect, const RectOffset& padding)
{
    return LayoutRectOfContent(SnapRectToPixels(PadRect(rect, padding)));
}

// The size the text module is asked for: the style's own size, or 0 for the font's (asking a font
// that is not dynamic for its own size would warn for nothing).
int32_t RequestedFontSize(const GUIStyle& style)
{
    return style.m_FontSize >= 1 ? std::min(style.m_FontSize, kMaxFontSize) : 0;
}
} // namespace GUIStyleTextCpp

TextRendering::TextMeshGenerator* GUIStyle::LayoutForMeasuring(const GUIState& state, const Rectf& rect,
                                                               const NativeGUIContent& content) const
{
    using namespace GUIStyleTextCpp;
    ColorRGBAf color = MultiplyGUIColors(MultiplyGUIColors(state.m_Color, state.m_ContentColor), m_Normal.m_TextColor);
    if (state.m_Enabled == 0)
        color.a *= 0.5f;
    return LayoutForDrawing(state, rect, content, color);
}

TextRendering::TextMeshGenerator* GUIStyle::LayoutForDrawing(const GUIState& state, const Rectf& rect,
                                                             const NativeGUIContent& content,
                                                             const ColorRGBAf& color) const
{
    return LayoutInContentRect(state, SnapRectToPixels(PadRect(rect, m_Padding)), content, color);
}

TextRendering::TextMeshGenerator* GUIStyle::LayoutInContentRect(const GUIState& state, const Rectf& contentRect,
                                                                const NativeGUIContent& content,
                                                                const ColorRGBAf& color) const
{
    using namespace GUIStyleTextCpp;
    return GetGUITextLayout(LayoutRectOfContent(contentRect), content, GetFont(), m_Alignment, m_WordWrap, m_RichText,
                            color, RequestedFontSize(*this), PixelScale(state), GetImagePosition(), m_FontStyle);
}

void SetGUIStyleTextObserver(GUIStyleTextObserver observer, void* userData)
{
    GUIStyleTextCpp::GetTextObserver() = {observer, userData};
}

void DrawGUITextLayout(const Rectf& textRect, TextRendering::TextMeshGenerator& layout)
{
    using namespace GUIStyleTextCpp;
    TextRendering::ITextRendering* module = GetTextRenderingModule();
    Material* material = GUITextClipMaterial();
    if (module == nullptr || material == nullptr || !IsGfxDevice())
        return;
    material->SetColor(GetNames().color, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Texture* fontTexture = nullptr;
    if (TextRendering::Font* font = module->FindFont(module->GetTextFont(layout)))
        fontTexture = module->GetFontTexture(*font);
    if (fontTexture != nullptr)
        material->SetTexture(GetNames().mainTex, fontTexture->GetInstanceID());
    const Vector2f origin = SnapPointToPixels(module->GetTextAnchorPoint(layout, textRect));
    if (const TextObserver& observer = GetTextObserver(); observer.observer != nullptr)
        observer.observer(GUIStyleText{&layout, origin, fontTexture, material}, observer.userData);

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    Matrix4x4f world = Matrix4x4f::Identity;
    world.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
    device.SetWorldMatrix(world);
    ShaderPassContext& context = GetShaderPassContextOrFallback();
    const int32_t passCount = material->GetPassCount();
    for (int32_t pass = 0; pass < passCount; ++pass)
        if (material->ApplyPass(device, 0, pass, context))
            module->RenderText(layout, device);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

Vector2f GUIStyle::CalcSize(const GUIState& state, const NativeGUIContent& content) const
{
    return CalcSizeWithConstraints(state, content, Vector2f(0.0f, 0.0f));
}

Vector2f GUIStyle::CalcSizeWithConstraints(const GUIState& state, const NativeGUIContent& content,
                                           Vector2f constraints) const
{
    using namespace GUIStyleTextCpp;
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const GUIImagePosition position = GetImagePosition();
    const bool hasText = content.text.GetLength() != 0;
    const Vector2f text = hasText && position != GUIImagePosition::ImageAlone
                              ? TextSize(LayoutForMeasuring(state, Rectf(0.0f, 0.0f, 0.0f, 0.0f), content))
                              : Vector2f(0.0f, 0.0f);
    Vector2f image = position != GUIImagePosition::TextAlone ? ImageSize(content) : Vector2f(0.0f, 0.0f);
    const float maxW = constraints.x, maxH = constraints.y;
    // Scales the image to the width (or height) keeping its aspect.
    const auto toWidth = [&image](float width)
    {
        image.y *= width / image.x;
        image.x = width;
    };
    const auto toHeight = [&image](float height)
    {
        image.x *= height / image.y;
        image.y = height;
    };
    Vector2f size;
    switch (position)
    {
    case GUIImagePosition::ImageLeftOfText:
        if (image.x > 0.0f)
        {
            if (maxH > 0.0f && maxH < image.y)
            {
                if (maxW > 0.0f && text.x + image.x > maxW && maxH / image.y >= maxW / image.x)
                    toWidth(maxW - text.x);
                else
                    toHeight(maxH);
            }
            else if (maxW > 0.0f && text.x + image.x > maxW)
                toWidth(maxW - text.x);
        }
        size = Vector2f(text.x + image.x, std::max(text.y, image.y));
        break;
    case GUIImagePosition::ImageAboveText:
        if (image.y > 0.0f)
        {
            if (maxH > 0.0f && text.y + image.y > maxH)
            {
                if (maxW > 0.0f && image.x > maxW && maxH / image.y >= maxW / image.x)
                    toWidth(maxW);
                else
                    toHeight(maxH - text.y);
            }
            else if (maxW > 0.0f && text.x > maxW)
                toWidth(maxW);
        }
        size = Vector2f(std::max(text.x, image.x), text.y + image.y);
        break;
    case GUIImagePosition::ImageAlone:
        size = image;
        break;
    default:
        size = text;
        break;
    }
    if (position != GUIImagePosition::ImageAlone && content.image == 0 && !hasText)
        size = Vector2f(0.0f, GetLineHeight());
    return Vector2f(
        m_FixedWidth != 0.0f ? m_FixedWidth : size.x + static_cast<float>(m_Padding.m_Left + m_Padding.m_Right),
        m_FixedHeight != 0.0f ? m_FixedHeight : size.y + static_cast<float>(m_Padding.m_Top + m_Padding.m_Bottom));
}

float GUIStyle::CalcHeight(const GUIState& state, const NativeGUIContent& content, float width) const
{
    using namespace GUIStyleTextCpp;
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    const float imageHeight = ImageSize(content).y;
    const float textHeight = TextSize(LayoutForMeasuring(state, Rectf(0.0f, 0.0f, width, kMeasureHeight), content)).y;
    float height = textHeight;
    switch (GetImagePosition())
    {
    case GUIImagePosition::ImageLeftOfText:
        height = std::max(textHeight, imageHeight);
        break;
    case GUIImagePosition::ImageAboveText:
        height = textHeight + imageHeight;
        break;
    case GUIImagePosition::ImageAlone:
        height = imageHeight;
        break;
    default:
        break;
    }
    return height + static_cast<float>(m_Padding.m_Top + m_Padding.m_Bottom);
}

void GUIStyle::CalcMinMaxWidth(const GUIState& state, const NativeGUIContent& content, float& minWidth,
                               float& maxWidth) const
{
    using namespace GUIStyleTextCpp;
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    minWidth = maxWidth = 0.0f;
    if (GetTextRenderingModule() == nullptr)
        return;
    const float g = TextSize(GetGUITextLayout(Rectf(), content, GetFont(), m_Alignment, false, m_RichText,
                                              ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), RequestedFontSize(*this),
                                              state.m_PixelsPerPoint, GUIImagePosition::TextAlone, m_FontStyle))
                        .x;
    maxWidth = g;
    minWidth = m_WordWrap && g >= kWordWrapMinWidth ? kWordWrapMinWidth : g;
    const float imageWidth = ImageSize(content).x;
    if (imageWidth > 0.0f)
        switch (GetImagePosition())
        {
        case GUIImagePosition::ImageAlone:
            minWidth = maxWidth = imageWidth;
            break;
        case GUIImagePosition::ImageAboveText:
            minWidth = std::max(minWidth, imageWidth);
            maxWidth = std::max(maxWidth, imageWidth);
            break;
        case GUIImagePosition::ImageLeftOfText:
            minWidth += imageWidth;
            maxWidth += imageWidth;
            break;
        default:
            break;
        }
    const float padding = static_cast<float>(m_Padding.m_Left + m_Padding.m_Right);
    minWidth += padding;
    maxWidth += padding;
}

Vector2f GUIStyle::GetCursorPixelPosition(const GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                                          int32_t index) const
{
    TextRendering::TextMeshGenerator* layout = LayoutForMeasuring(state, rect, content);
    if (layout == nullptr)
        return Vector2f(0.0f, 0.0f);
    const int32_t capped = std::clamp(index, 0, std::min(content.text.GetLength(), GUIStyleTextCpp::kMaxCursorIndex));
    const Vector2f p =
        GetTextRenderingModule()->GetCursorPosition(*layout, GUIStyleTextCpp::LayoutRect(rect, m_Padding), capped);
    return p + m_ContentOffset + m_ClipOffset;
}

int32_t GUIStyle::GetCursorStringIndex(const GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                                       const Vector2f& position) const
{
    TextRendering::TextMeshGenerator* layout = LayoutForMeasuring(state, rect, content);
    if (layout == nullptr)
        return 0;
    const Vector2f local = position - (m_ContentOffset + m_ClipOffset);
    return std::max(
        0, GetTextRenderingModule()->GetCursorIndex(*layout, GUIStyleTextCpp::LayoutRect(rect, m_Padding), local));
}

core::string GUIStyle::GetSelectedRenderedText(const GUIState& state, const Rectf& rect,
                                               const NativeGUIContent& content, int32_t first, int32_t last) const
{
    TextRendering::TextMeshGenerator* layout = LayoutForMeasuring(state, rect, content);
    if (layout == nullptr)
        return core::string();
    return GetTextRenderingModule()->GetSelectedText(*layout, std::min(first, last), std::max(first, last));
}
