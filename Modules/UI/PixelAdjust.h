#pragma once
// Snapping of a point and of a rectangle to whole canvas pixels on pixel-perfect screen-space canvases:
// the point goes into the space of the outermost pixel-perfect canvas of the chain, is rounded to the
// nearest canvas pixel (scale factor pixels per unit) relative to that canvas's rectangle, and comes back.
// World canvases, a zero scale factor or pixel perfect off leave the input unchanged. Main thread.
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"

class Canvas;
class RectTransform;
class Transform;

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
