#pragma once
// QuarnEngine.Color (four floats r, g, b, a: 16 bytes, what colour natives take) and QuarnEngine.Color32
// (four bytes, r in the low byte: vertex and compact colour data). Components are not clamped (colours may
// be high dynamic range). == compares as Vector4 (tolerant), Equals exactly. Plain values, any thread.
#include "ScriptAPI/Core/Vector4.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct Color
{
    SCRIPT_STRUCT(Color)
    float r;
    float g;
    float b;
    float a;

    void Ctor(float newR, float newG, float newB, float newA);
    void Ctor(float newR, float newG, float newB);
    Color ScaledRGB(float f) const;
    Color get_linear() const;
    float get_maxColorComponent() const;
    bool Equals(Color other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static Color get_red() { return Color{1, 0, 0, 1}; }
    static Color get_green() { return Color{0, 1, 0, 1}; }
    static Color get_blue() { return Color{0, 0, 1, 1}; }
    static Color get_white() { return Color{1, 1, 1, 1}; }
    static Color get_black() { return Color{0, 0, 0, 1}; }
    static Color get_yellow() { return Color{1, 0.921568632f, 0.0156862754f, 1}; } // 235 / 255 and 4 / 255
    static Color get_cyan() { return Color{0, 1, 1, 1}; }
    static Color get_grey() { return Color{0.5f, 0.5f, 0.5f, 1}; }
    static Color get_gray() { return Color{0.5f, 0.5f, 0.5f, 1}; }
    static Color get_clear() { return Color{0, 0, 0, 0}; }

    static Color Lerp(Color a, Color b, float t);
    static Color op_Addition(Color a, Color b);
    static Color op_Subtraction(Color a, Color b);
    static Color op_Multiply(Color a, Color b);
    static Color op_Multiply(Color a, float f);
    static Color op_Division(Color a, float f);
    static bool op_Equality(Color lhs, Color rhs);
    static bool op_Inequality(Color lhs, Color rhs);
    static Vector4 op_Implicit(Color c);
    static Color op_Implicit(Vector4 v);

    friend Color operator+(Color a, Color b) { return op_Addition(a, b); }
    friend Color operator-(Color a, Color b) { return op_Subtraction(a, b); }
    friend Color operator*(Color a, Color b) { return op_Multiply(a, b); }
    friend Color operator*(Color a, float f) { return op_Multiply(a, f); }
    friend Color operator/(Color a, float f) { return op_Division(a, f); }
    friend bool operator==(Color a, Color b) { return op_Equality(a, b); }
    friend bool operator!=(Color a, Color b) { return op_Inequality(a, b); }
};

struct Color32
{
    SCRIPT_STRUCT(Color32)
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    void Ctor(uint8_t newR, uint8_t newG, uint8_t newB, uint8_t newA);
    ScriptRuntime::Ref<System::String> ToString() const;

    static Color32 Lerp(Color32 a, Color32 b, float t);
    // Each channel clamped to 0..1, times 255, truncated (0.5 gives 127).
    static Color32 op_Implicit(Color c);
    static Color op_Implicit(Color32 c);
};
} // namespace QuarnEngine
