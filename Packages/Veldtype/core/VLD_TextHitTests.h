#pragma once
// The hit tests over a text's last layout: the character, word, line or link under a screen point, the
// nearest of each, and the caret index and side for a click. The point is mapped onto the text's plane
// and the records' local corners to world space with the text's transform; all tests are made in world
// space. A null text or one without records is a null-reference error; an index past the records an
// index error (nothing is clamped). Main thread; only results are allocated.
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace Veldtype
{
// Which side of the found character a caret goes.
enum class VLD_CaretSide : int32_t
{
    None = 0,
    Left = 1,
    Right = 2,
};

namespace VLD_TextUtilities
{
using CameraRef = ScriptRuntime::Ref<QuarnEngine::Camera>;
using TextRef = ScriptRuntime::Ref<VLD_Text>;

// The screen point's ray (through the camera, or from z -100 along +z without one) on the plane of the
// transform; false and (0, 0, 0) when the ray misses it.
bool ScreenPointToPlanePoint(ScriptRuntime::Ref<QuarnEngine::Transform> transform, QuarnEngine::Vector2 screenPoint,
                             CameraRef camera, QuarnEngine::Vector3& worldPoint);
// Inside the parallelogram spanned at a by a->b and b->c (d is not used).
bool IsPointInQuad(QuarnEngine::Vector3 m, QuarnEngine::Vector3 a, QuarnEngine::Vector3 b, QuarnEngine::Vector3 c,
                   QuarnEngine::Vector3 d);
float SquaredDistanceToSegment(QuarnEngine::Vector3 a, QuarnEngine::Vector3 b, QuarnEngine::Vector3 point);
// A segment lying in the plane hits it only when it starts on it, and leaves hit at zero.
bool IntersectSegmentWithPlane(QuarnEngine::Vector3 p1, QuarnEngine::Vector3 p2, QuarnEngine::Vector3 point,
                               QuarnEngine::Vector3 normal, QuarnEngine::Vector3& hit);
bool IsPointInRectTransform(ScriptRuntime::Ref<QuarnEngine::RectTransform> rectTransform, QuarnEngine::Vector3 position,
                            CameraRef camera);

// -1 when no character's quad holds the point.
int32_t FindCharacterAtPoint(TextRef text, QuarnEngine::Vector3 position, CameraRef camera, bool visibleOnly);
// 0 when no character was examined.
int32_t FindClosestCharacter(TextRef text, QuarnEngine::Vector3 position, CameraRef camera, bool visibleOnly);
// Among the line's characters but its last; the last when none was examined.
int32_t FindClosestCharacterOnLine(TextRef text, QuarnEngine::Vector3 position, int32_t line, CameraRef camera,
                                   bool visibleOnly);
int32_t FindLineAtPoint(TextRef text, QuarnEngine::Vector3 position, CameraRef camera);
// -1 without lines.
int32_t FindClosestLine(TextRef text, QuarnEngine::Vector3 position, CameraRef camera);
int32_t GetCaretIndexAtPoint(TextRef text, QuarnEngine::Vector3 position, CameraRef camera);
int32_t GetCaretIndexAndSideAtPoint(TextRef text, QuarnEngine::Vector3 position, CameraRef camera, VLD_CaretSide& side);
// A word broken over lines is tested line by line.
int32_t FindWordAtPoint(TextRef text, QuarnEngine::Vector3 position, CameraRef camera);
int32_t FindClosestWord(TextRef text, QuarnEngine::Vector3 position, CameraRef camera);
// In page mode only the links of the page shown are found.
int32_t FindLinkAtPoint(TextRef text, QuarnEngine::Vector3 position, CameraRef camera);
int32_t FindClosestLink(TextRef text, QuarnEngine::Vector3 position, CameraRef camera);
} // namespace VLD_TextUtilities
} // namespace Veldtype
