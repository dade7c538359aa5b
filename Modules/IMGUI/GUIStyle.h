#pragma once
// The native GUI style: eight states (background and text colour each), border, margin, padding and
// overflow, font settings, alignment, wrapping, clipping, image position, offsets and fixed sizes; and
// what it does with them: draw a control in a rect or for a control id (hover, active and focus from
// the current GUI state, tooltips recorded), a cursor, a selection or a composition underline, and
// measure content. Quads go through DrawGUITexture with the GUI's clip material; text comes from the
// text module's cached layouts. Drawing is meant for Repaint only.
//
// Threads: main thread; every operation reads the current GUIState.
#include "Modules/IMGUI/NativeGUIContent.h"
#include "Runtime/MonoSerialization/GUIStyleLayout.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"

#include <cstddef>
#include <cstdint>

class GUIState;
class Material;
class Texture;
class Texture2D;

namespace TextRendering
{
class Font;
struct TextMeshGenerator;
} // namespace TextRendering

enum class GUIImagePosition : int32_t
{
    ImageLeftOfText = 0,
    ImageAboveText = 1,
    ImageAlone = 2,
    TextAlone = 3,
};

// Any value but Overflow clips content to the padded rect.
enum class GUITextClipping : int32_t
{
    Overflow = 0,
    Clip = 1,
};

// The alignment factors of a text anchor (0 TopLeft to 8 BottomRight); other values give (0, 0).
Vector2f GetGUIAlignmentFactors(int32_t anchor);

// A reference to a font kept by instance ID: the font class lives in the text module, above this one.
struct GUIFontReference
{
    int32_t instanceID = 0;
};

template <> struct TransferValueTraits<GUIFontReference> : DefaultTransferTraits<GUIFontReference>
{
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return "PPtr<Font>"; }
    template <class TransferFunction> static void Transfer(GUIFontReference& value, TransferFunction& transfer)
    {
        transfer.TransferReference(value.instanceID, false);
    }
};

struct GUIStyleState : GUIStyleStateFields<PPtr<Texture2D>>
{
    // The background texture when its reference resolves to one.
    Texture* GetBackground() const;
    bool HasBackground() const { return GetBackground() != nullptr; }
};

// The state order of GetStyleState (and of the script's GetStyleStatePtr).
enum class GUIStyleStateIndex : int32_t
{
    Normal = 0,
    Hover,
    Active,
    Focused,
    OnNormal,
    OnHover,
    OnActive,
    OnFocused,
};
constexpr int32_t kGUIStyleStateCount = 8;

// The offset order of GetRectOffset.
enum class GUIStyleOffsetIndex : int32_t
{
    Border = 0,
    Margin,
    Padding,
    Overflow,
};
constexpr int32_t kGUIStyleOffsetCount = 4;

// Channel by channel.
ColorRGBAf MultiplyGUIColors(const ColorRGBAf& a, const ColorRGBAf& b);
// The content's image when its instance ID resolves to a texture.
Texture* GetGUIContentImage(const NativeGUIContent& content);

// (x + left, y + top, w - left - right, h - top - bottom) and its inverse.
Rectf PadRect(const Rectf& rect, const RectOffset& offset);
Rectf ExpandRect(const Rectf& rect, const RectOffset& offset);

// Where LayoutContent puts the parts of a control; a rect of width 0 is not drawn.
struct GUIContentLayout
{
    Rectf imageRect{0.0f, 0.0f, 0.0f, 0.0f};
    Rectf textRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f contentSize;
};

// The fields and their stored form are the direct-memory transfer's style layout, so that a script
// style's native pointer is read and written there as this style.
struct GUIStyle : GUIStyleFields<GUIStyleState, GUIFontReference>
{
    GUIImagePosition GetImagePosition() const { return static_cast<GUIImagePosition>(m_ImagePosition); }
    bool ClipsContent() const { return m_TextClipping != static_cast<int32_t>(GUITextClipping::Overflow); }
    // Null out of range.
    GUIStyleState* GetStyleState(int32_t index);
    RectOffset* GetRectOffset(int32_t index);

    // Drawing (Repaint only).
    const GUIStyleState& SelectStyleState(const GUIState& state, bool isHover, bool isActive, bool on,
                                          bool hasKeyboardFocus) const;
    void Draw(GUIState& state, const Rectf& rect, const NativeGUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    void DrawForControl(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t controlID,
                        bool on) const;
    void DrawCursor(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t index,
                    const ColorRGBAf& cursorColor) const;
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const NativeGUIContent& content, bool isHover,
                               bool isActive, bool on, bool hasKeyboardFocus, bool asComposition, int32_t first,
                               int32_t last, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    // The image and text rects inside the content rect for the sizes.
    GUIContentLayout LayoutContent(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize) const;

    // Text and measurement.
    // m_Font, else the default GUI font, else the built-in default font; null when none resolves.
    TextRendering::Font* GetFont() const;
    int32_t GetFontSizeForText() const;
    float GetLineHeight() const;
    TextRendering::TextMeshGenerator* LayoutForMeasuring(const GUIState& state, const Rectf& rect,
                                                         const NativeGUIContent& content) const;
    TextRendering::TextMeshGenerator* LayoutForDrawing(const GUIState& state, const Rectf& rect,
                                                       const NativeGUIContent& content, const ColorRGBAf& color) const;
    // The same from the padded rect already snapped to pixels (a draw snaps it once for the text and the
    // content's placement).
    TextRendering::TextMeshGenerator* LayoutInContentRect(const GUIState& state, const Rectf& contentRect,
                                                          const NativeGUIContent& content,
                                                          const ColorRGBAf& color) const;
    Vector2f CalcSize(const GUIState& state, const NativeGUIContent& content) const;
    Vector2f CalcSizeWithConstraints(const GUIState& state, const NativeGUIContent& content,
                                     Vector2f constraints) const;
    float CalcHeight(const GUIState& state, const NativeGUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIState& state, const NativeGUIContent& content, float& minWidth,
                         float& maxWidth) const;
    Vector2f GetCursorPixelPosition(const GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                                    int32_t index) const;
    int32_t GetCursorStringIndex(const GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                                 const Vector2f& position) const;
    core::string GetSelectedRenderedText(const GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                                         int32_t first, int32_t last) const;

private:
    void DrawBackground(const GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const;
    void DrawContent(GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                     const GUIStyleState& styleState) const;
    void DrawSelection(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t a, int32_t b,
                       const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawCompositionUnderline(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t a,
                                  int32_t b, const GUIStyleState& styleState) const;
    // The rect the selection quads are clipped to and measured against; sets the clip-texture matrix.
    Rectf BeginSelectionClip(const GUIState& state, const Rectf& rect) const;
    Rectf FixedAndSnapped(const Rectf& rect) const;
};

// The text layout of the content for the settings, from the text module; null without the module or
// with word wrap for an image alone.
TextRendering::TextMeshGenerator* GetGUITextLayout(const Rectf& rect, const NativeGUIContent& content,
                                                   TextRendering::Font* font, int32_t alignment, bool wordWrap,
                                                   bool richText, const ColorRGBAf& color, int32_t fontSize,
                                                   float scale, GUIImagePosition imagePosition, int32_t fontStyle);
// Draws the layout with the text-clip material at the layout's anchor point in the text rect.
void DrawGUITextLayout(const Rectf& textRect, TextRendering::TextMeshGenerator& layout);

// The default GUI font (0 none) that styles without a font of their own use before the built-in one.
void SetGUIDefaultFont(int32_t fontInstanceID);
int32_t GetGUIDefaultFont();
// The last mouse press, mouse release or key press of the current display, in real seconds since
// start-up; 0 without a GUI manager.
float GetGUICursorFlashOffset();

// Every quad a style draws passes here on its way to DrawGUITexture; tests install an observer to
// see them (null removes it).
struct GUIStyleQuad
{
    Rectf rect;
    Texture* texture = nullptr;
    RectOffset border;
    ColorRGBAf color;
    Material* material = nullptr;
};
using GUIStyleQuadObserver = void (*)(const GUIStyleQuad& quad, void* userData);
void SetGUIStyleQuadObserver(GUIStyleQuadObserver observer, void* userData);

// Every text layout a style draws passes here on its way to the device: its vertices are drawn moved
// to the origin, sampling the font texture; tests install an observer to see them (null removes it).
struct GUIStyleText
{
    const TextRendering::TextMeshGenerator* layout = nullptr;
    Vector2f origin;
    Texture* fontTexture = nullptr;
    Material* material = nullptr;
};
using GUIStyleTextObserver = void (*)(const GUIStyleText& text, void* userData);
void SetGUIStyleTextObserver(GUIStyleTextObserver observer, void* userData);
