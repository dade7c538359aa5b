#pragma once
// SpriteTilingProperty: how a sprite renderer draws its sprite sliced or tiled (the sprite's borders,
// pivot and own size, the drawn size, the draw mode and the adaptive tiling switch and threshold).
// Colliders that follow the drawing keep a copy; the tiled outline is generated from one. A plain
// record; its stored form is a transfer template instantiated by its users.
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"

#include <cmath>
#include <cstdint>

struct SpriteTilingProperty
{
    // Thresholds nearer than this count as equal.
    static constexpr float kThresholdTolerance = 0.000001f;

    Vector4f border{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f pivot{0.0f, 0.0f};
    Vector2f oldSize{0.0f, 0.0f};
    Vector2f newSize{0.0f, 0.0f};
    int32_t drawMode = 0; // 0 draws the sprite whole; other modes slice or tile it
    bool adaptiveTiling = false;
    float adaptiveTilingThreshold = 0.0f;

    static const char* GetTypeString() { return "SpriteTilingProperty"; }
    static constexpr bool kMayHoldReferences = false;

    // The threshold is stored before the draw mode although it is declared last.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(border, "border");
        transfer.Transfer(pivot, "pivot");
        transfer.Transfer(oldSize, "oldSize");
        transfer.Transfer(newSize, "newSize");
        transfer.Transfer(adaptiveTilingThreshold, "adaptiveTilingThreshold");
        transfer.Transfer(drawMode, "drawMode");
        transfer.Transfer(adaptiveTiling, "adaptiveTiling");
        transfer.Align();
    }

    // Any field but the threshold differs, or the thresholds differ by more than the tolerance.
    friend bool operator!=(const SpriteTilingProperty& a, const SpriteTilingProperty& b)
    {
        return !(a.border == b.border) || !(a.pivot == b.pivot) || !(a.oldSize == b.oldSize) ||
               !(a.newSize == b.newSize) || a.drawMode != b.drawMode || a.adaptiveTiling != b.adaptiveTiling ||
               std::fabs(a.adaptiveTilingThreshold - b.adaptiveTilingThreshold) > kThresholdTolerance;
    }
    friend bool operator==(const SpriteTilingProperty& a, const SpriteTilingProperty& b) { return !(a != b); }
};
