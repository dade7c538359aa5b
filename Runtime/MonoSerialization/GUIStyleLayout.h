#pragma once
// The serialized layout of an immediate-mode GUI style, shared by every backend of script fields: the
// name, eight states (background texture reference and text colour), four offsets, the font
// reference and the scalar settings, with aligns after the name, after m_RichText and after
// m_StretchHeight. After the name a style always takes 344 bytes in the streamed form.
//
// This is the value the GUI style's script object holds behind its native pointer (offset 16) as far
// as serialization sees it; the GUI module that owns the full style is not part of this build, so the
// style row appears only when a GUI interface is installed (SetIMGUIStyleProvider).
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

struct GUIStyleState
{
    StyleObjectReference<kTexture2DReferenceType> m_Background;
    ColorRGBAf m_TextColor = ColorRGBAf(0, 0, 0, 1);
    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

struct GUIStyleData
{
    core::string m_Name{kMemDefault};
    GUIStyleState m_States[8];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    StyleObjectReference<kFontReferenceType> m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0, 0);
    float m_FixedWidth = 0;
    float m_FixedHeight = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    template <class T> void Transfer(T& transfer)
    {
        static const char* const kStateNames[8] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                   "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(m_States[i], kStateNames[i]);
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

    // The nine references in the order the remapping visits them: the eight backgrounds, the font.
    template <class Visit> void ForEachReference(Visit visit)
    {
        for (GUIStyleState& state : m_States)
            visit(state.m_Background.instanceID);
        visit(m_Font.instanceID);
    }
};
