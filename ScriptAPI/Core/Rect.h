#pragma once
// QuarnEngine.Rect (four floats x, y, width, height: 16 bytes, the engine's Rectf) and QuarnEngine.RectInt
// (four ints): screen, texture and layout rectangles. Rect keeps (x, y) as the minimum corner only while
// width and height are not negative, and contains points half-open (minimum edges inside); RectInt's
// min and max accessors order the corners themselves. Plain values, any thread.
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct Rect
{
    SCRIPT_STRUCT(Rect)
    float m_XMin;
    float m_YMin;
    float m_Width;
    float m_Height;

    void Ctor(float x, float y, float width, float height);
    void Ctor(Vector2 position, Vector2 size);
    void Ctor(Rect source);

    float get_x() const { return m_XMin; }
    void set_x(float value) { m_XMin = value; }
    float get_y() const { return m_YMin; }
    void set_y(float value) { m_YMin = value; }
    float get_width() const { return m_Width; }
    void set_width(float value) { m_Width = value; }
    float get_height() const { return m_Height; }
    void set_height(float value) { m_Height = value; }
    float get_xMin() const { return m_XMin; }
    float get_yMin() const { return m_YMin; }
    float get_xMax() const { return m_Width + m_XMin; }
    float get_yMax() const { return m_Height + m_YMin; }
    void set_xMin(float value);
    void set_yMin(float value);
    void set_xMax(float value) { m_Width = value - m_XMin; }
    void set_yMax(float value) { m_Height = value - m_YMin; }
    Vector2 get_position() const { return Vector2{m_XMin, m_YMin}; }
    Vector2 get_min() const { return Vector2{m_XMin, m_YMin}; }
    Vector2 get_max() const { return Vector2{get_xMax(), get_yMax()}; }
    Vector2 get_size() const { return Vector2{m_Width, m_Height}; }
    void set_size(Vector2 value);
    Vector2 get_center() const;
    void set_center(Vector2 value);

    bool Contains(Vector2 point) const;
    bool Contains(Vector3 point) const;
    bool Overlaps(Rect other) const;
    bool Overlaps(Rect other, bool allowInverse) const;
    bool Equals(Rect other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static Rect get_zero() { return Rect{0, 0, 0, 0}; }
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax);
    static bool op_Equality(Rect lhs, Rect rhs);
    static bool op_Inequality(Rect lhs, Rect rhs);

    friend bool operator==(Rect a, Rect b) { return op_Equality(a, b); }
    friend bool operator!=(Rect a, Rect b) { return op_Inequality(a, b); }

private:
    // Flips a negative width or height so (x, y) is the minimum corner; the covered area is unchanged.
    static Rect OrderMinMax(Rect rect);
};

struct RectInt
{
    SCRIPT_STRUCT(RectInt)
    int32_t m_XMin;
    int32_t m_YMin;
    int32_t m_Width;
    int32_t m_Height;

    void Ctor(int32_t xMin, int32_t yMin, int32_t width, int32_t height);
    void Ctor(Vector2Int position, Vector2Int size);

    int32_t get_x() const { return m_XMin; }
    int32_t get_y() const { return m_YMin; }
    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    int32_t get_xMin() const;
    int32_t get_yMin() const;
    int32_t get_xMax() const;
    int32_t get_yMax() const;
    Vector2Int get_min() const { return Vector2Int{get_xMin(), get_yMin()}; }
    Vector2Int get_max() const { return Vector2Int{get_xMax(), get_yMax()}; }
    bool Contains(Vector2Int position) const;
    bool Equals(RectInt other) const;
    ScriptRuntime::Ref<System::String> ToString() const;
};
} // namespace QuarnEngine
