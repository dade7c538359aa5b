/*
 * Draws one styled GUI element: it picks the style state, paints its background, lays out image
 * and text in the padded rect and draws both under the clip. Draw, DrawForControl and
 * DrawWithTextSelection lead into DrawBackground and DrawContent; DrawForControl first works out
 * hover, active and focus from the GUI state. Quads go through DrawQuad, which reports them to the
 * observer, while text goes through DrawGUITextLayout. The clip matrix is a device setting that
 * these steps share, so a step that narrows it puts the visible rect back before it ends.
 */
#include "Modules/IMGUI/GUIStyle.h"

#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/BaseClasses/ITextRendering.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/GUITexture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorRGBA32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace GUIStyleCpp
{
struct Observer
{
    GUIStyleQuadObserver observer = nullptr;
    void* userData = nullptr;
};

Observer& GetObserver()
{
    static Observer observer;
    return observer;
}

// Only alpha changes: a tint with alpha 0.8 is drawn at 0.4 while the GUI is disabled.
ColorRGBAf HalvedWhenDisabled(ColorRGBAf color, const GUIState& state)
{
    if (state.m_Enabled == 0)
        color.a *= 0.5f;
    return color;
}

void DrawQuad(const Rectf& rect, Texture* texture, const RectOffset& border, const ColorRGBAf& color)
{
    // Without a device (a headless run) nothing is drawn, and nothing is handed to the observer.
    if (!IsGfxDevice())
        return;
    GUIStyleQuad quad;
    quad.rect = rect;
    quad.texture = texture;
    quad.border = border;
    quad.color = color;
    quad.material = GUITextureClipMaterial();
    const Observer& observer = GetObserver();
    // The observer also hears of quads that the check below drops, such as one without a texture,
    // so a reported quad need not have been drawn.
    if (observer.observer != nullptr)
        observer.observer(quad, observer.userData);
    // Without the clip material (its shader missing) the GUI draws nothing rather than unclipped.
    if (texture == nullptr || quad.material == nullptr)
        return;
    DrawGUITexture(rect, texture, border.m_Left, border.m_Right, border.m_Top, border.m_Bottom, ToColorRGBA32(color),
                   quad.material, -1);
}

// A one-pixel-wide or filled quad of the white texture.
void DrawWhiteQuad(const Rectf& rect, const ColorRGBAf& color)
{
    DrawQuad(rect, GetWhiteTexture(), RectOffset(), color);
}

// Content outside the rect fades out through the clip texture.
void SetClipRect(const Rectf& rect)
{
    if (!IsGfxDevice())
        return;
    GetGfxDevice().SetBuiltinParamMatrix(kShaderMatGUIClipTexture, GUIClipState::ClipTextureMatrix(rect));
}

const GUIClipState& ClipOf(const GUIState& state)
{
    return state.m_CanvasGUIState.m_GUIClipState;
}

// The clip texture's matrix of a visible rect: every draw sets it twice (with its background and its
// content), each time snapping the rect's corners, while the rect and the snapping mostly stay.
struct KeptVisibleClip
{
    Rectf rect;
    uint32_t snapVersion = 0;
    bool made = false;
    Matrix4x4f matrix;
};

void ClipToVisibleRect(const GUIState& state)
{
    if (!IsGfxDevice())
        return;
    thread_local KeptVisibleClip kept;
    const Rectf& rect = ClipOf(state).GetVisibleRect();
    // The snapping version belongs to the key because the matrix is built from snapped corners:
    // the same rect gives another matrix once the snapping changes.
    const uint32_t snapVersion = GetGUIPixelSnapVersion();
    // The made flag covers the first call, when the zeroed fields could pass for a match.
    // Comparing bytes errs towards rebuilding: -0 and 0 differ here, which merely makes the matrix
    // again.
    if (!kept.made || kept.snapVersion != snapVersion || memcmp(&kept.rect, &rect, sizeof(rect)) != 0)
    {
        kept.matrix = GUIClipState::ClipTextureMatrix(rect);
        kept.rect = rect;
        kept.snapVersion = snapVersion;
        kept.made = true;
    }
    GetGfxDevice().SetBuiltinParamMatrix(kShaderMatGUIClipTexture, kept.matrix);
}

// Whether nothing drawn within bound can show: the clip texture fades content out only just beyond the
// visible rect's edges, so a bound clear of the rect by an eighth of its size leaves no pixel. An empty
// visible rect culls nothing.
bool FarOutsideVisibleRect(const GUIState& state, const Rectf& bound)
{
    const Rectf& visible = ClipOf(state).GetVisibleRect();
    // Written as a negated test so that a NaN size counts as empty too.
    if (!(visible.width > 0.0f && visible.height > 0.0f))
        return false;
    // For a visible rect of 800 by 600 at the origin the margins are 101 and 76: a bound starting
    // at y 677 is left out, one at 670 is still drawn. The added 1 keeps a margin around very
    // small rects.
    const float marginX = visible.width / 8.0f + 1.0f;
    const float marginY = visible.height / 8.0f + 1.0f;
    return bound.x + bound.width < visible.x - marginX || bound.x > visible.x + visible.width + marginX ||
           bound.y + bound.height < visible.y - marginY || bound.y > visible.y + visible.height + marginY;
}

// The rect grown by the given amounts on every side.
Rectf GrownRect(const Rectf& rect, float x, float y)
{
    return Rectf(rect.x - x, rect.y - y, rect.width + 2.0f * x, rect.height + 2.0f * y);
}

// The right and bottom edges are excluded, so a point on the border of two touching rects belongs
// to one of them only.
bool Inside(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

// ImageLeftOfText and ImageAboveText never grow the image and never flip it.
float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}
} // namespace GUIStyleCpp

ColorRGBAf MultiplyGUIColors(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

Texture* GetGUIContentImage(const NativeGUIContent& content)
{
    return content.image != 0 ? DynamicObjectCast<Texture>(InstanceIDToObject(content.image)) : nullptr;
}

// Anchors run row by row, three to a row. Anchor 5 gives 5 % 3 = 2 and 5 / 3 = 1, so the factors
// are 1.0 and 0.5: right edge, middle height. Values outside 0 to 8 fall back to the top left.
Vector2f GetGUIAlignmentFactors(int32_t anchor)
{
    if (anchor < 0 || anchor > 8)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(0.5f * static_cast<float>(anchor % 3), 0.5f * static_cast<float>(anchor / 3));
}

// A rect at 0, 0 of 100 by 20 with 4 left and right and 2 top and bottom becomes 4, 2 of 92 by 16.
// Nothing stops the size from going negative when the offsets exceed the rect.
Rectf PadRect(const Rectf& rect, const RectOffset& offset)
{
    return Rectf(rect.x + static_cast<float>(offset.m_Left), rect.y + static_cast<float>(offset.m_Top),
                 rect.width - static_cast<float>(offset.m_Left + offset.m_Right),
                 rect.height - static_cast<float>(offset.m_Top + offset.m_Bottom));
}

Rectf ExpandRect(const Rectf& rect, const RectOffset& offset)
{
    return Rectf(rect.x - static_cast<float>(offset.m_Left), rect.y - static_cast<float>(offset.m_Top),
                 rect.width + static_cast<float>(offset.m_Left + offset.m_Right),
                 rect.height + static_cast<float>(offset.m_Top + offset.m_Bottom));
}

// There is one slot, so a new observer replaces the former one and null turns reporting off. The
// user data is kept as a bare pointer and has to stay valid while the observer is set.
void SetGUIStyleQuadObserver(GUIStyleQuadObserver observer, void* userData)
{
    GUIStyleCpp::GetObserver() = {observer, userData};
}

Texture* GUIStyleState::GetBackground() const
{
    const int32_t id = m_Background.GetInstanceID();
    return id != 0 ? DynamicObjectCast<Texture>(InstanceIDToObject(id)) : nullptr;
}

GUIStyleState* GUIStyle::GetStyleState(int32_t index)
{
    return StateAt(index);
}

// The direct-memory transfer reads and writes a script style's native style as GUIStyleData.
static_assert(sizeof(GUIStyleState) == sizeof(GUIStyleStateData));
static_assert(sizeof(PPtr<Texture2D>) == sizeof(int32_t) && sizeof(GUIFontReference) == sizeof(int32_t));
// Compares sizes only and does not notice two fields of equal size swapped, so a change to the
// fields or their order has to be made in both types together.
static_assert(sizeof(GUIStyle) == sizeof(GUIStyleData));
static_assert(kGUIStyleStateCount == GUIStyle::kStateCount);

RectOffset* GUIStyle::GetRectOffset(int32_t index)
{
    // The order of this array is the meaning of the index: 0 border, 1 margin, 2 padding, 3
    // overflow.
    RectOffset* const offsets[kGUIStyleOffsetCount] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
    return index >= 0 && index < kGUIStyleOffsetCount ? offsets[index] : nullptr;
}

// A state takes part only if it has a background, and its text colour comes along with it: a hover
// state that sets just a text colour is passed over. Later choices override earlier ones, from
// hover through focus and active to disabled.
const GUIStyleState& GUIStyle::SelectStyleState(const GUIState& state, bool isHover, bool isActive, bool on,
                                                bool hasKeyboardFocus) const
{
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState* chosen = isHover && hover.HasBackground() ? &hover : nullptr;
    // Focus beats hover, but a style without a focused background shows its hover state instead,
    // even with the mouse elsewhere.
    if (hasKeyboardFocus)
    {
        if (focused.HasBackground())
            chosen = &focused;
        else if (hover.HasBackground())
            chosen = &hover;
    }
    // Active needs hover as well, so a pressed control stops looking pressed once the pointer
    // leaves it.
    if (isHover && isActive && active.HasBackground())
        chosen = &active;
    const bool enabled = state.m_Enabled != 0;
    if (!enabled)
        chosen = &m_Normal;
    // For a control that is on, a missing or disabled choice becomes m_OnNormal. If that has no
    // background either, the return below ends at m_Normal, so an on control without any on
    // backgrounds looks like one that is off.
    if (!on)
    {
        if (chosen == nullptr)
            chosen = &m_Normal;
    }
    else if (chosen == nullptr || !chosen->HasBackground() || !enabled)
        chosen = &m_OnNormal;
    return chosen->HasBackground() ? *chosen : m_Normal;
}

Rectf GUIStyle::FixedAndSnapped(const Rectf& rect) const
{
    Rectf sized = rect;
    // 0 means not fixed. Fixed sizes replace the caller's before snapping, so they end on pixel
    // edges too.
    if (m_FixedWidth != 0.0f)
        sized.width = m_FixedWidth;
    if (m_FixedHeight != 0.0f)
        sized.height = m_FixedHeight;
    return SnapRectToPixels(sized);
}

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const NativeGUIContent& content, bool isHover, bool isActive,
                    bool on, bool hasKeyboardFocus) const
{
    using namespace GUIStyleCpp;
    const Rectf drawRect = FixedAndSnapped(rect);
    // Content this style clips stays within its padded rect moved by the offsets (DrawContent draws none
    // outside the visible rect), so such a draw far outside it, background and all, is left out before
    // its text is laid out: the rows of a long scroll view below its visible part. Overflowing content
    // draws wherever it is, the clip texture hiding it.
    if (ClipsContent())
    {
        // Sums the absolute values of everything that can shift the content, so the bound holds
        // whatever the sign of the offsets. The extra 1 leaves room for snapping.
        const float reachX = std::fabs(m_ContentOffset.x) + std::fabs(m_ClipOffset.x) +
                             std::fabs(static_cast<float>(m_Padding.m_Left)) +
                             std::fabs(static_cast<float>(m_Padding.m_Right)) + 1.0f;
        const float reachY = std::fabs(m_ContentOffset.y) + std::fabs(m_ClipOffset.y) +
                             std::fabs(static_cast<float>(m_Padding.m_Top)) +
                             std::fabs(static_cast<float>(m_Padding.m_Bottom)) + 1.0f;
        if (FarOutsideVisibleRect(state, GrownRect(ExpandRect(drawRect, m_Overflow), reachX, reachY)))
            return;
    }
    // Switching hover off through m_HoverAllowed also suppresses the active look, as
    // SelectStyleState asks for both.
    const bool hover = isHover && state.m_SharedState != nullptr && state.m_SharedState->m_HoverAllowed;
    const GUIStyleState& styleState = SelectStyleState(state, hover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, drawRect, styleState);
    DrawContent(state, drawRect, content, styleState);
}

void GUIStyle::DrawBackground(const GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const
{
    using namespace GUIStyleCpp;
    // Set before the early return, so the clip is the visible rect even when the style has no
    // background.
    ClipToVisibleRect(state);
    Texture* background = styleState.GetBackground();
    if (background == nullptr)
        return;
    const ColorRGBAf tint = HalvedWhenDisabled(MultiplyGUIColors(state.m_Color, state.m_BackgroundColor), state);
    // The background reaches beyond the rect by the overflow, which is why Draw tests the expanded
    // rect before it skips anything.
    DrawQuad(ExpandRect(rect, m_Overflow), background, m_Border, tint);
}

GUIContentLayout GUIStyle::LayoutContent(const Rectf& r, Vector2f image, Vector2f text) const
{
    using namespace GUIStyleCpp;
    GUIContentLayout layout;
    const GUIImagePosition position = GetImagePosition();
    float width = 0.0f, height = 0.0f;
    // Works on the image parameter itself, so all later steps see the scaled size, rounded to
    // whole units.
    const auto scaleImage = [&image](float k)
    {
        image.x = std::floor(image.x * k + 0.5f);
        image.y = std::floor(image.y * k + 0.5f);
    };
    switch (position)
    {
    case GUIImagePosition::ImageLeftOfText:
        // The text keeps its size and the image gets what is left. In a rect of 100 by 20, a 32 by
        // 32 image beside text 80 wide is scaled by min(20 / 32, 20 / 32) = 0.625 to 20 by 20.
        // Text wider than the rect leaves a negative factor, clamped to 0, and the image vanishes.
        // The outer test keeps a missing image out of the divisions.
        if (image.x > 0.0f)
            scaleImage(Clamp01(std::min(r.height / image.y, (r.width - text.x) / image.x)));
        width = image.x + text.x;
        height = std::max(image.y, text.y);
        break;
    case GUIImagePosition::ImageAboveText:
        if (image.x > 0.0f)
            scaleImage(Clamp01(std::min(r.width / image.x, (r.height - text.y) / image.y)));
        width = std::max(image.x, text.x);
        height = image.y + text.y;
        break;
    case GUIImagePosition::ImageAlone:
        if (image.x > 0.0f)
            scaleImage(std::min(1.0f, std::min(r.height / image.y, r.width / image.x)));
        width = image.x;
        height = image.y;
        break;
    default:
        width = text.x;
        height = text.y;
        break;
    }
    layout.contentSize = Vector2f(width, height);
    const Vector2f factors = GetGUIAlignmentFactors(m_Alignment);
    // Shares out the free space by the factors: content 60 wide in a rect of 100 moves by 40 when
    // right-aligned. With content 120 wide, centring gives 0.5 * -20 = -10, so it sticks out
    // equally on both sides.
    const Vector2f pos(m_ContentOffset.x + r.x + factors.x * (r.width - width),
                       m_ContentOffset.y + r.y + factors.y * (r.height - height));
    switch (position)
    {
    case GUIImagePosition::ImageLeftOfText:
        if (image.x > 0.0f)
            layout.imageRect = Rectf(pos.x, pos.y + (height - image.y) * 0.5f, image.x, image.y);
        // The text starts one unit behind the image, a gap that contentSize does not count.
        // Without an image it starts at the content's left edge.
        if (text.x > 0.0f)
            layout.textRect = Rectf(image.x > 0.0f ? pos.x + image.x + 1.0f : pos.x, pos.y + (height - text.y) * 0.5f,
                                    text.x, text.y);
        break;
    case GUIImagePosition::ImageAboveText:
        // The centred image is rounded to a whole x; the text rect is left as computed and snapped
        // later by DrawContent.
        layout.imageRect = Rectf(std::floor(pos.x + (width - image.x) * 0.5f + 0.5f), pos.y, image.x, image.y);
        layout.textRect = Rectf(pos.x + (width - text.x) * 0.5f, pos.y + image.y, text.x, text.y);
        break;
    case GUIImagePosition::ImageAlone:
        layout.imageRect = Rectf(std::floor(pos.x + (width - image.x) * 0.5f + 0.5f), pos.y, image.x, image.y);
        break;
    default:
        layout.textRect = Rectf(pos.x, pos.y, text.x, text.y);
        break;
    }
    return layout;
}

void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                           const GUIStyleState& styleState) const
{
    using namespace GUIStyleCpp;
    // The style's text colour tints only the text; the image takes just the GUI's own colours.
    const ColorRGBAf imageTint = HalvedWhenDisabled(MultiplyGUIColors(state.m_Color, state.m_ContentColor), state);
    ColorRGBAf textColor =
        MultiplyGUIColors(MultiplyGUIColors(state.m_Color, state.m_ContentColor), styleState.m_TextColor);
    textColor = HalvedWhenDisabled(textColor, state);
    const GUIImagePosition position = GetImagePosition();

    // Snapped once: the text's layout rect and the content's placement start from the same rect.
    const Rectf contentRect = SnapRectToPixels(PadRect(rect, m_Padding));
    TextRendering::TextMeshGenerator* layout = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (position != GUIImagePosition::ImageAlone && content.text.GetLength() != 0)
    {
        // One layout serves both measuring and drawing. When it is null the text size stays zero
        // and only the image can be drawn.
        layout = LayoutInContentRect(state, contentRect, content, textColor);
        if (layout != nullptr)
            textSize = GetTextRenderingModule()->GetTextSize(*layout);
    }
    Texture* image = position != GUIImagePosition::TextAlone ? GetGUIContentImage(content) : nullptr;
    const Vector2f imageSize = image != nullptr ? Vector2f(static_cast<float>(image->GetDataWidth()),
                                                           static_cast<float>(image->GetDataHeight()))
                                                : Vector2f(0.0f, 0.0f);
    GUIContentLayout placed = LayoutContent(contentRect, imageSize, textSize);
    placed.textRect = SnapRectToPixels(placed.textRect);

    const GUIClipState& clip = ClipOf(state);
    bool clipped = false;
    // A narrower clip is set up only if the content is larger than its rect; content that fits
    // uses the visible rect.
    if (ClipsContent() && (placed.contentSize.x > contentRect.width || placed.contentSize.y > contentRect.height))
    {
        const float cx = contentRect.x + m_ContentOffset.x + m_ClipOffset.x;
        const float cy = contentRect.y + m_ContentOffset.y + m_ClipOffset.y;
        // Widens the clip by half of the scaled pixels per point before rounding outwards. For a
        // content rect at 10, 10 of 100 by 20 with no offsets and both factors 1, t is 0.5 and the
        // clip runs from 9 to 111 and from 9 to 31.
        const float t = state.m_PixelsPerPoint * clip.GetScale() * 0.5f;
        const float left = std::floor(cx - t);
        const float top = std::floor(cy - t);
        const float right = std::floor(cx + contentRect.width + t + 0.5f);
        const float bottom = std::floor(cy + contentRect.height + t + 0.5f);
        const Rectf clipRect = IntersectRects(Rectf(left, top, right - left, bottom - top), clip.GetVisibleRect());
        // Nothing of the content is visible, so the draw ends before the clip matrix is touched.
        if (clipRect.width == 0.0f || clipRect.height == 0.0f)
            return;
        SetClipRect(clipRect);
        clipped = true;
    }
    else
        ClipToVisibleRect(state);

    if (layout != nullptr && placed.textRect.width != 0.0f)
        DrawGUITextLayout(placed.textRect, *layout);
    if (image != nullptr && placed.imageRect.width != 0.0f)
        DrawQuad(placed.imageRect, image, RectOffset(), imageTint);
    // Without this, whatever is drawn next would still be cut to this content rect.
    if (clipped)
        ClipToVisibleRect(state);
}

void GUIStyle::DrawForControl(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t id,
                              bool on) const
{
    const int32_t hot = state.GetHotControl();
    // Tests the rect as passed in, before fixed sizes and snapping are applied by Draw.
    const bool over = GUIStyleCpp::Inside(rect, state.GetCurrentEvent().mousePosition);
    bool isHover = false;
    bool pointedAt = false;
    if (over && GUIStyleCpp::ClipOf(state).IsMouseInside())
    {
        state.m_CanvasGUIState.m_IsMouseUsed = 1;
        // While another control is hot this one shows no hover, yet pointedAt is still set, so its
        // tooltip appears all the same.
        isHover = id == hot || hot == 0;
        pointedAt = true;
    }
    const bool enabled = state.m_Enabled != 0;
    const bool isActive = id == hot && over && enabled;
    const bool hasKeyboardFocus = id == state.m_KeyboardControl && enabled && state.m_AllowKeyboardFocus != 0;
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
    const int32_t length = content.tooltip.GetLength();
    if (length == 0)
        return;
    const char16_t* tooltip = reinterpret_cast<const char16_t*>(content.tooltip.GetText());
    // Each call replaces the stored text, so where controls overlap the one drawn last provides
    // the tooltip. A hot control offers its own even when the mouse has left it.
    if (id == hot || pointedAt)
        state.SetMouseTooltip(tooltip, static_cast<size_t>(length));
    if (hasKeyboardFocus)
        state.SetKeyboardTooltip(tooltip, static_cast<size_t>(length));
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t index,
                          const ColorRGBAf& cursorColor) const
{
    if (state.m_Enabled == 0)
        return;
    // The clip offset is taken off to place the cursor in the coordinates the quad is drawn in.
    // This method sets no clip of its own.
    const Vector2f p = GetCursorPixelPosition(state, rect, content, index) - m_ClipOffset;
    GUIStyleCpp::DrawWhiteQuad(Rectf(p.x, p.y, 1.0f, GetLineHeight()), MultiplyGUIColors(cursorColor, state.m_Color));
}

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const NativeGUIContent& content, bool isHover,
                                     bool isActive, bool on, bool hasKeyboardFocus, bool asComposition, int32_t first,
                                     int32_t last, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor) const
{
    const Rectf drawRect = FixedAndSnapped(rect);
    const GUIStyleState& styleState = SelectStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, drawRect, styleState);
    // The selection goes between background and content, so the text is drawn over its highlight.
    // Only the control with keyboard focus shows a caret or a selection.
    if (hasKeyboardFocus)
    {
        if (asComposition)
        {
            DrawCompositionUnderline(state, drawRect, content, first, last, styleState);
            // Passing last twice makes an empty range, which DrawSelection draws as a caret at the
            // end of the composition.
            DrawSelection(state, drawRect, content, last, last, cursorColor, selectionColor);
        }
        else
            DrawSelection(state, drawRect, content, first, last, cursorColor, selectionColor);
    }
    DrawContent(state, drawRect, content, styleState);
}

// Sets the clip for carets, selections and underlines and returns the rect whose left and right
// edges bound full lines. A style that does not clip gets its padded rect back, without the
// content offset. Callers put the visible rect back themselves.
Rectf GUIStyle::BeginSelectionClip(const GUIState& state, const Rectf& rect) const
{
    const Rectf padded = PadRect(rect, m_Padding);
    if (!ClipsContent())
    {
        GUIStyleCpp::ClipToVisibleRect(state);
        return padded;
    }
    const Rectf moved(padded.x + m_ContentOffset.x + m_ClipOffset.x, padded.y + m_ContentOffset.y + m_ClipOffset.y,
                      padded.width, padded.height);
    const Rectf clipRect = IntersectRects(moved, GUIStyleCpp::ClipOf(state).GetVisibleRect());
    GUIStyleCpp::SetClipRect(clipRect);
    return clipRect;
}

void GUIStyle::DrawSelection(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t a, int32_t b,
                             const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    using namespace GUIStyleCpp;
    if (state.m_Enabled == 0)
        return;
    const Rectf c = BeginSelectionClip(state, rect);
    const float lineHeight = GetLineHeight();
    if (a == b)
    {
        Vector2f p = GetCursorPixelPosition(state, rect, content, a) - m_ClipOffset;
        // A caret behind the last character that falls on or past the right edge moves one unit
        // left, so a caret exactly on the edge remains inside the rect.
        if (a == content.text.GetLength() && p.x >= rect.x + rect.width)
            p.x -= 1.0f;
        DrawWhiteQuad(Rectf(p.x, p.y, 1.0f, lineHeight), MultiplyGUIColors(cursorColor, state.m_Color));
    }
    else
    {
        const ColorRGBAf color = MultiplyGUIColors(selectionColor, state.m_Color);
        // The ends may come in either order, as when text is selected backwards; p is the earlier
        // index.
        const Vector2f p = GetCursorPixelPosition(state, rect, content, std::min(a, b)) - m_ClipOffset;
        const Vector2f q = GetCursorPixelPosition(state, rect, content, std::max(a, b)) - m_ClipOffset;
        if (p.y == q.y)
            DrawWhiteQuad(Rectf(p.x, p.y, q.x - p.x + 1.0f, lineHeight), color);
        else
        {
            // Several lines take up to three quads. With line height 16, p at 50, 0, q at 30, 32
            // and c from x 10 to 110, the first covers x 50 to 110, the middle one starts at y 16
            // and is 16 high, and the last runs from x 10 with width 21. If q is on the very next
            // line, the middle height is 0.
            DrawWhiteQuad(Rectf(p.x, p.y, c.x + c.width - p.x, lineHeight), color);
            DrawWhiteQuad(Rectf(c.x, p.y + lineHeight, c.width, q.y - p.y - lineHeight), color);
            // When the selection ends at the very start of a line, nothing on that line is
            // selected and no sliver is drawn.
            if (q.x != c.x)
                DrawWhiteQuad(Rectf(c.x, q.y, q.x - c.x + 1.0f, lineHeight), color);
        }
    }
    if (ClipsContent())
        ClipToVisibleRect(state);
}

void GUIStyle::DrawCompositionUnderline(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t a,
                                        int32_t b, const GUIStyleState& styleState) const
{
    using namespace GUIStyleCpp;
    if (state.m_Enabled == 0)
        return;
    const Rectf c = BeginSelectionClip(state, rect);
    // No halving for a disabled GUI is needed, as that case has already returned.
    const ColorRGBAf color =
        MultiplyGUIColors(MultiplyGUIColors(styleState.m_TextColor, state.m_Color), state.m_ContentColor);
    const float d = GetLineHeight();
    // The line is 3 percent of the line height but at least 1 thick, with its lower edge at 95
    // percent of the height: for 20 it is 1 thick and starts at 18, for 40 it is 1.2 thick and
    // starts at 36.8.
    const float w = std::max(d * 0.03f, 1.0f);
    const float offset = d * 0.95f - w;
    Vector2f p = GetCursorPixelPosition(state, rect, content, std::min(a, b)) - m_ClipOffset;
    const Vector2f q = GetCursorPixelPosition(state, rect, content, std::max(a, b)) - m_ClipOffset;
    // Each line down takes a whole line step; a zero line height cannot reach q.
    while (q.y - 0.01f > p.y && d > 0.0f)
    {
        // Underlines to the right edge, after which the next line starts at the left edge of c.
        // The step is rounded up, so a height of 15.5 moves 16 down; the 0.01 in the condition
        // absorbs rounding in q.
        DrawWhiteQuad(Rectf(p.x, p.y + offset, c.x + c.width - p.x + 1.0f, w), color);
        p.x = c.x;
        p.y += std::ceil(d);
    }
    DrawWhiteQuad(Rectf(p.x, p.y + offset, q.x - p.x + 1.0f, w), color);
    if (ClipsContent())
        ClipToVisibleRect(state);
}
