/*
 * Paints the backgrounds of the built-in GUI skin in code and plans the skin, its textures and its
 * script into the default resource file. Two constant tables drive it, one row per texture and one
 * per style, joined by an enum that indexes the texture table. PlanDefaultSkin makes the skin, has
 * MakeTexture paint every texture, then has Dress write each style row into the skin's native
 * style. Objects join the file last, once they are filled in.
 */
#include "Tools/PlayerDataBuilder/DefaultSkin.h"

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

#include <vector>

namespace DefaultSkinCpp
{
using ScriptRuntime::Ref;

// Two borders of 2 take 4 of the 8 texels in each direction, which leaves 4 plain fill texels in
// the middle to stretch.
constexpr int32_t kTextureSize = 8;
// The edge is one texel wide; the border keeps one fill texel with it in every corner.
constexpr int32_t kSliceBorder = 2;

struct Rgba
{
    uint8_t r, g, b, a;
};

struct TextureLook
{
    int64_t pathID;
    const char* name;
    Rgba fill;
    Rgba edge;
};

// At their entries of the built-in resource table.
enum Tex : int32_t
{
    // Starts at 0, so each value is both a row of kTextures and an index into the pointer array
    // that PlanDefaultSkin fills.
    kBox,
    kButtonActive,
    kButtonHover,
    kButtonOnHover,
    kButtonOn,
    kButton,
    kHScrollThumb,
    kHScroll,
    kHSlider,
    kThumbActive,
    kThumb,
    kThumbHover,
    kToggleActive,
    kToggleHover,
    kToggleOnHover,
    kToggleOn,
    kToggleOnActive,
    kToggle,
    kVScrollThumb,
    kVScroll,
    kVSlider,
    kWindowOn,
    kWindow,
    kTextField,
    kTextFieldOn,
    kTextFieldHover,
    kTextureCount,
    kNone = -1,
};

// Rows must stand in the order of Tex: kButton is 5 and so picks the sixth row, path ID 11006. The
// path IDs must also rise from row to row, because the textures are added to the file in this
// order.
const TextureLook kTextures[kTextureCount] = {
    {11001, "GameSkin/box.png", {38, 40, 46, 235}, {92, 96, 108, 255}},
    {11002, "GameSkin/button active.png", {46, 50, 60, 255}, {120, 126, 140, 255}},
    {11003, "GameSkin/button hover.png", {86, 92, 108, 255}, {150, 156, 170, 255}},
    {11004, "GameSkin/button on hover.png", {78, 110, 160, 255}, {150, 176, 214, 255}},
    {11005, "GameSkin/button on.png", {60, 92, 142, 255}, {130, 160, 204, 255}},
    {11006, "GameSkin/button.png", {66, 70, 82, 255}, {124, 130, 144, 255}},
    {11007, "GameSkin/horizontal scrollbar thumb.png", {108, 112, 124, 255}, {150, 154, 166, 255}},
    {11008, "GameSkin/horizontal scrollbar.png", {28, 30, 34, 255}, {70, 74, 84, 255}},
    {11009, "GameSkin/horizontalslider.png", {28, 30, 34, 255}, {70, 74, 84, 255}},
    {11010, "GameSkin/slider thumb active.png", {120, 124, 136, 255}, {190, 194, 204, 255}},
    {11011, "GameSkin/slider thumb.png", {146, 150, 160, 255}, {200, 204, 212, 255}},
    {11012, "GameSkin/slidert humb hover.png", {172, 176, 186, 255}, {220, 224, 230, 255}},
    {11013, "GameSkin/toggle active.png", {46, 50, 60, 255}, {120, 126, 140, 255}},
    {11014, "GameSkin/toggle hover.png", {86, 92, 108, 255}, {150, 156, 170, 255}},
    {11015, "GameSkin/toggle on hover.png", {90, 160, 110, 255}, {160, 210, 174, 255}},
    {11016, "GameSkin/toggle on.png", {70, 140, 90, 255}, {140, 196, 154, 255}},
    {11017, "GameSkin/toggle on active.png", {54, 112, 72, 255}, {120, 176, 134, 255}},
    {11018, "GameSkin/toggle.png", {66, 70, 82, 255}, {124, 130, 144, 255}},
    {11019, "GameSkin/vertical scrollbar thumb.png", {108, 112, 124, 255}, {150, 154, 166, 255}},
    {11020, "GameSkin/vertical scrollbar.png", {28, 30, 34, 255}, {70, 74, 84, 255}},
    {11021, "GameSkin/verticalslider.png", {28, 30, 34, 255}, {70, 74, 84, 255}},
    {11022, "GameSkin/window on.png", {44, 46, 54, 245}, {120, 150, 200, 255}},
    {11023, "GameSkin/window.png", {40, 42, 50, 245}, {96, 100, 112, 255}},
    {11024, "GameSkin/textfield.png", {22, 24, 28, 255}, {96, 100, 112, 255}},
    {11025, "GameSkin/textfield on.png", {22, 24, 28, 255}, {110, 150, 214, 255}},
    {11026, "GameSkin/textfield hover.png", {26, 28, 32, 255}, {140, 144, 156, 255}},
};

// The backgrounds of one style: normal, hover, active, focused, on normal, on hover, on active.
struct StyleLook
{
    int32_t slot; // in the style table's order (GUISkin::BuiltinKey)
    // kNone leaves a state without a background. There is no field for the focused state of a
    // switched-on control: Dress reuses focused for it.
    Tex normal, hover, active, focused, onNormal, onHover, onActive;
    RectOffset padding;
    RectOffset margin;
    int32_t alignment; // TextAnchor
    bool wordWrap;
    int32_t clipping; // TextClipping
    float fixedHeight;
};

constexpr int32_t kUpperLeft = 0;
constexpr int32_t kUpperCenter = 1;
constexpr int32_t kMiddleLeft = 3;
constexpr int32_t kMiddleCenter = 4;
constexpr int32_t kOverflow = 0;
constexpr int32_t kClip = 1;

// Each row names its slot, so the rows could stand in another order; slots 0 to 19 each appear
// once. Dress assigns the same fields for every row, so a repeated slot would end with the later
// row's look.
const StyleLook kStyles[] = {
    // box
    {0, kBox, kNone, kNone, kNone, kNone, kNone, kNone, {4, 4, 4, 4}, {4, 4, 4, 4}, kUpperCenter, false, kOverflow, 0},
    // button
    {1, kButton, kButtonHover, kButtonActive, kButtonHover, kButtonOn, kButtonOnHover, kButtonActive, {6, 6, 3, 3},
     {4, 4, 4, 4}, kMiddleCenter, false, kClip, 0},
    // checkbox
    {2, kToggle, kToggleHover, kToggleActive, kToggleHover, kToggleOn, kToggleOnHover, kToggleOnActive, {6, 6, 3, 3},
     {4, 4, 4, 4}, kMiddleLeft, false, kClip, 0},
    // label
    {3, kNone, kNone, kNone, kNone, kNone, kNone, kNone, {2, 2, 2, 2}, {4, 4, 4, 4}, kUpperLeft, true, kOverflow, 0},
    // window
    {4, kWindow, kNone, kNone, kWindowOn, kWindowOn, kNone, kNone, {8, 8, 20, 8}, {0, 0, 0, 0}, kUpperCenter, false,
     kOverflow, 0},
    // text input and text area
    {5, kTextField, kTextFieldHover, kNone, kTextFieldOn, kTextFieldOn, kNone, kNone, {3, 3, 3, 3}, {4, 4, 2, 2},
     kMiddleLeft, false, kClip, 0},
    {6, kTextField, kTextFieldHover, kNone, kTextFieldOn, kTextFieldOn, kNone, kNone, {3, 3, 3, 3}, {4, 4, 2, 2},
     kUpperLeft, true, kClip, 0},
    // sliders
    {7, kHSlider, kNone, kNone, kNone, kNone, kNone, kNone, {0, 0, 0, 0}, {4, 4, 4, 4}, kUpperLeft, false, kOverflow, 10},
    {8, kThumb, kThumbHover, kThumbActive, kNone, kNone, kNone, kNone, {6, 6, 0, 0}, {0, 0, 0, 0}, kUpperLeft, false,
     kOverflow, 10},
    {9, kVSlider, kNone, kNone, kNone, kNone, kNone, kNone, {0, 0, 0, 0}, {4, 4, 4, 4}, kUpperLeft, false, kOverflow, 0},
    {10, kThumb, kThumbHover, kThumbActive, kNone, kNone, kNone, kNone, {0, 0, 6, 6}, {0, 0, 0, 0}, kUpperLeft, false,
     kOverflow, 0},
    // horizontal scroll bar, its thumb and buttons
    {11, kHScroll, kNone, kNone, kNone, kNone, kNone, kNone, {0, 0, 0, 0}, {1, 4, 1, 4}, kUpperLeft, false, kOverflow, 12},
    {12, kHScrollThumb, kNone, kNone, kNone, kNone, kNone, kNone, {6, 6, 0, 0}, {0, 0, 1, 1}, kUpperLeft, false,
     kOverflow, 10},
    {13, kNone, kNone, kNone, kNone, kNone, kNone, kNone, {0, 0, 0, 0}, {0, 0, 0, 0}, kUpperLeft, false, kOverflow, 12},
    {14, kNone, kNone, kNone, kNone, kNone, kNone, kNone, {0, 0, 0, 0}, {0, 0, 0, 0}, kUpperLeft, false, kOverflow, 12},
    // vertical scroll bar, its thumb and buttons
    {15, kVScroll, kNone, kNone, kNone, kNone, kNone, kNone, {0, 0, 0, 0}, {4, 1, 1, 1}, kUpperLeft, false, kOverflow, 0},
    {16, kVScrollThumb, kNone, kNone, kNone, kNone, kNone, kNone, {0, 0, 6, 6}, {1, 1, 0, 0}, kUpperLeft, false,
     kOverflow, 0},
    {17, kNone, kNone, kNone, kNone, kNone, kNone, kNone, {0, 0, 0, 0}, {0, 0, 0, 0}, kUpperLeft, false, kOverflow, 0},
    {18, kNone, kNone, kNone, kNone, kNone, kNone, kNone, {0, 0, 0, 0}, {0, 0, 0, 0}, kUpperLeft, false, kOverflow, 0},
    // scroll area
    {19, kNone, kNone, kNone, kNone, kNone, kNone, kNone, {1, 1, 1, 1}, {0, 0, 0, 0}, kUpperLeft, false, kOverflow, 0},
};

const ColorRGBAf kTextColor{0.92f, 0.93f, 0.95f, 1.0f};
const ColorRGBAf kOnTextColor{1.0f, 1.0f, 1.0f, 1.0f};

// Paints one table row into a new texture: of its 64 texels, 28 are edge and 36 are fill. The made
// objects own the texture, so its address stays usable while they live.
Texture2D& MakeTexture(MadeObjects& objects, const TextureLook& look)
{
    Texture2D& texture = objects.Make<Texture2D>();
    texture.SetName(look.name);
    texture.InitTexture(kTextureSize, kTextureSize, kTexFormatRGBA32, 0, 1, 1);
    // Nearest sampling keeps the one-texel edge crisp; filtering would blend it into the fill when
    // the background is stretched.
    texture.SetFilterMode(kTexFilterNearest);
    SharedTextureData* data = texture.GetTextureDataForWrite();
    for (int32_t y = 0; y < kTextureSize; ++y)
        for (int32_t x = 0; x < kTextureSize; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == kTextureSize - 1 || y == kTextureSize - 1;
            const Rgba& c = edge ? look.edge : look.fill;
            // Rows are packed at four bytes a texel: x 3, y 2 starts at byte (2 * 8 + 3) * 4 = 76.
            uint8_t* texel = data->GetData() + (static_cast<size_t>(y) * kTextureSize + x) * 4;
            texel[0] = c.r;
            texel[1] = c.g;
            texel[2] = c.b;
            texel[3] = c.a;
        }
    return texture;
}

void Dress(::GUIStyle& style, const StyleLook& look, Texture2D* const (&textures)[kTextureCount])
{
    // Must follow the state order of StateAt. The last entry is the on-and-focused state: a text
    // field thus shows kTextFieldOn for focused, on normal and on-focused alike.
    const Tex states[] = {look.normal, look.hover, look.active, look.focused, look.onNormal, look.onHover, look.onActive,
                          look.focused};
    for (int32_t i = 0; i < ::GUIStyle::kStateCount; ++i)
    {
        GUIStyleState& state = *style.StateAt(i);
        // kNone is -1, so it has to be caught before it is used as an index.
        state.m_Background = states[i] != kNone ? textures[states[i]] : nullptr;
        state.m_TextColor = i >= static_cast<int32_t>(GUIStyleStateIndex::OnNormal) ? kOnTextColor : kTextColor;
    }
    // The normal background alone decides the border. That suits the table, where a style without
    // a normal background has none in its other states either.
    const bool sliced = look.normal != kNone;
    const int32_t border = sliced ? kSliceBorder : 0;
    style.m_Border = RectOffset{border, border, border, border};
    style.m_Padding = look.padding;
    style.m_Margin = look.margin;
    style.m_Alignment = look.alignment;
    style.m_WordWrap = look.wordWrap;
    style.m_TextClipping = look.clipping;
    style.m_FixedHeight = look.fixedHeight;
}
} // namespace DefaultSkinCpp

// Expects the default font to be planned already. The one failure handled here, a missing skin or
// script, is found before the file, the catalog or the made objects are touched.
bool PlanDefaultSkin(PlannedFile& file, MadeObjects& objects, DataCatalog& catalog, Object& defaultFont,
                     std::string* error)
{
    using namespace DefaultSkinCpp;
    using QuarnEngine::GUISkin;
    Ref<QuarnEngine::ScriptableObject> made =
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<GUISkin>());
    Ref<GUISkin> skin = ScriptRuntime::As<GUISkin>(made);
    // Each step tolerates a null from the one before, so a skin that was not created and a skin
    // without a script both end in the one error below.
    auto* host = skin.IsNull() ? nullptr : static_cast<MonoBehaviour*>(skin->GetCachedPtr());
    MonoScript* script = host != nullptr ? host->GetScript() : nullptr;
    if (script == nullptr)
    {
        if (error != nullptr)
            *error = "the default GUI skin cannot be made: no GUISkin script class";
        return false;
    }
    objects.Adopt(*host);
    // The caller collected its script assets before this call, so the skin's script is adopted and
    // placed here on its own.
    objects.Adopt(*script);
    skin->set_name(System::String::FromUtf8("GameSkin"));

    Texture2D* textures[kTextureCount] = {};
    // All textures come first because a style row may name any of them, and some rows share one,
    // such as kThumb in slots 8 and 10.
    for (int32_t i = 0; i < kTextureCount; ++i)
        textures[i] = &MakeTexture(objects, kTextures[i]);
    for (const StyleLook& look : kStyles)
    {
        Ref<QuarnEngine::GUIStyle> style = skin->LookupStyle(System::String::FromUtf8(GUISkin::BuiltinKey(look.slot)));
        // The script style wraps a native one; writing through its pointer changes the style in
        // place, so nothing is set back on the skin.
        Dress(*ScriptingObjectWithIntPtrField<::GUIStyle>(style.Get()).GetPtr(), look, textures);
    }
    skin->set_font(ScriptRuntime::As<QuarnEngine::Font>(Ref<System::Object>(GetOrCreateScriptingWrapper(&defaultFont))));

    // The file lists its objects by ascending path ID: the skin at 11000, its textures at 11001 to
    // 11026, then the script at 12001.
    file.AddAt(*host, kDefaultSkinID, catalog);
    for (int32_t i = 0; i < kTextureCount; ++i)
        file.AddAt(*textures[i], kTextures[i].pathID, catalog);
    file.AddAt(*script, kDefaultSkinScriptID, catalog);
    return true;
}
