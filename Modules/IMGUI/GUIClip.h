#pragma once
// The immediate-mode GUI's clip stack: the levels that groups, scroll areas and windows push during one
// OnGUI pass, the GUI matrix script code sets, and what follows from them for the current event: the
// visible rect in local coordinates, the mouse position and delta in local coordinates and whether the
// mouse is inside the current clip area. A point at local (lx, ly) of a level lies at absolute
// (rect.x + scroll.x + lx, rect.y + scroll.y + ly).
//
// Threads: main thread.
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// One clip level; every value in absolute GUI space unless said otherwise.
struct GUIClipEntry
{
    Rectf rect;                     // clipped by the parent
    Rectf pushedRect;               // as pushed, relative to the parent
    Vector2f scrollOffset;          // adjusted by the clipping
    Vector2f absoluteScrollOffset;  // plus the parent's
    Vector2f renderOffset;          // plus the parent's
};

// The area an empty stack covers.
constexpr Rectf kGUITopmostRect(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
// The level device set-up uses with an empty stack: the topmost rect, scrolled so that local and
// absolute coordinates agree.
constexpr GUIClipEntry kGUIDefaultClipEntry{kGUITopmostRect, kGUITopmostRect, Vector2f(10000.0f, 10000.0f),
                                             Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)};
// The mouse-inside flag's values.
constexpr int32_t kGUIMouseOutside = 0;
constexpr int32_t kGUIMouseInside = -1;

class GUIClipState
{
public:
    GUIClipState();

    // Around one OnGUI call: the begin takes the event's mouse as the absolute one and starts an empty
    // stack under identity matrices; the end reports and drops levels left pushed (unless the event is
    // Ignore or Used) and gives the event its absolute mouse position and delta back. During a repaint
    // every change of the stack or the matrix sets up the device for the current level, with the
    // pass's target pixels per GUI point.
    void BeginClipPass(InputEvent& event, float pixelsPerPoint = 1.0f);
    void EndClipPass(InputEvent& event);
    // Empties the stack without a message (a pass ended by a script exception).
    void ClearStack() { m_Stack.clear_dealloc(); }

    void Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    // Logs "Invalid GUIClip stack popping" on an empty stack and changes nothing.
    void Pop(InputEvent& event);

    // Refuses a matrix without an inverse (a zero z scale) with its message and keeps the old one.
    void SetUserMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetUserMatrix() const { return m_UserMatrix; }
    const Matrix4x4f& GetEffectiveMatrix() const { return m_EffectiveMatrix; }

    // The absolute point in the current level's local coordinates.
    Vector2f UnclipPoint(const Vector2f& absolute) const;

    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    // The average length of the effective matrix's first two columns; 1 outside passes.
    float GetScale() const { return m_Scale; }
    int32_t GetMouseInside() const { return m_MouseInside; }
    bool IsMouseInside() const { return m_MouseInside != kGUIMouseOutside; }
    size_t GetDepth() const { return m_Stack.size(); }
    const GUIClipEntry& GetTopEntry() const { return m_Stack.back(); }

    // The matrix that maps the rect (snapped to device pixels) onto texture coordinates 1/16 to 15/16,
    // the inner texels of the GUI clip texture; an empty side maps every point onto the border.
    static Matrix4x4f ClipTextureMatrix(const Rectf& rect);

private:
    // Everything derived from the stack and the matrix, for the event.
    void Apply(InputEvent& event);
    // The device's viewport, matrices and clip-texture matrix for the current level.
    void SetUpDevice(const InputEvent& event);
    void DropUnbalancedLevels(InputEventType type);

    dynamic_array<GUIClipEntry> m_Stack;
    Matrix4x4f m_UserMatrix;
    Matrix4x4f m_UserInverse;
    Matrix4x4f m_EffectiveMatrix;
    Matrix4x4f m_EffectiveInverse;
    Vector2f m_AbsoluteMouse;
    Vector2f m_AbsolutePreviousMouse;
    Rectf m_VisibleRect;
    float m_Scale = 1.0f;
    float m_PixelsPerPoint = 1.0f;
    int32_t m_MouseInside = kGUIMouseInside;
};
