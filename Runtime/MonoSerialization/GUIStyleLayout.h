#pragma once
// The serialized layout of an immediate-mode GUI style, shared by every backend of script fields: the
// name, eight states (background texture reference and text colour), four offsets, the font reference
// and the scalar settings, aligned after the name, m_RichText and m_StretchHeight (344 bytes after the
// name when streamed). The style's script object holds this value behind its native pointer (offset 16):
// the GUI module's native style derives from the same fields, and the style row appears only while a GUI
// interface is installed (SetIMGUIStyleProvider; the GUI module installs one).
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

#include <cstdint>

// An engine-object reference of a style: an instance ID stored as a file ID and a path ID.
template <const char* kTypeName> struct StyleObjectReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return kTypeName; }
    static constexpr bool kMayHoldReferences = true;
    template <class T> void Transfer(T& transfer) { transfer.TransferReference(instanceID, false); }
};

inline constexpr char kTexture2DReferenceType[] = "PPtr<Texture2D>";
inline constexpr char kFontReferenceType[] = "PPtr<Font>";

// The stored fields of a style state, over the reference type of its background.
template <class BackgroundReference> struct GUIStyleStateFields
{
    BackgroundReference m_Background;
    ColorRGBAf m_TextColor = ColorRGBAf(0, 0, 0, 1);

    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

// The fields of a style in the native style's memory order, with one transfer in the serialized order.
// The native style (Modules/IMGUI/GUIStyle.h) derives from it over its own state and font reference
// types, which hold one instance ID each, so that a script style's native pointer reads as GUIStyleData.
template <class State, class FontReference> struct GUIStyleFields
{
    core::string m_Name{kMemDefault};
    State m_Normal, m_Hover, m_Active, m_Focused;
    State m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    FontReference m_Font;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0, 0);
    Vector2f m_ClipOffset = Vector2f(0, 0); // not stored
    float m_FixedWidth = 0;
    float m_FixedHeight = 0;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    static constexpr int32_t kStateCount = 8;
    // The states in order, m_Normal to m_OnFocused; null out of range.
    State* StateAt(int32_t index)
    {
        State* const states[kStateCount] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                            &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
        return index >= 0 && index < kStateCount ? states[index] : nullptr;
    }

    static const char* GetTypeString() { return "GUIStyle"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Normal, "m_Normal");
        transfer.Transfer(m_Hover, "m_Hover");
        transfer.Transfer(m_Active, "m_Active");
        transfer.Transfer(m_Focused, "m_Focused");
        transfer.Transfer(m_OnNormal, "m_OnNormal");
        transfer.Transfer(m_OnHover, "m_OnHover");
        transfer.Transfer(m_OnActive, "m_OnActive");
        transfer.Transfer(m_OnFocused, "m_OnFocused");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

using GUIStyleStateData = GUIStyleStateFields<StyleObjectReference<kTexture2DReferenceType>>;

struct GUIStyleData : GUIStyleFields<GUIStyleStateData, StyleObjectReference<kFontReferenceType>>
{
    // The nine references in the order the remapping visits them: the eight backgrounds, the font.
    template <class Visit> void ForEachReference(Visit visit)
    {
        for (int32_t i = 0; i < kStateCount; ++i)
            visit(StateAt(i)->m_Background.instanceID);
        visit(m_Font.instanceID);
    }
};
