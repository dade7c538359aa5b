#pragma once
// LevelThumbnail: the preview picture of a level, and the level's extent it is taken over. The extent is
// the union of the world bounds of the renderers on and below the root (active objects only), leaving
// out particle systems and anything on or below an object of one of ExcludedNames (editing helpers,
// the user interface, backdrops). The picture is one orthographic render of that area with a margin of
// one unit, at five pixels per unit (at most 4096 on a side), read back and written as a PNG file,
// replacing an earlier one atomically. The camera object, render texture and texture are released
// before the call returns. Editing time only: the render and the read-back are synchronous. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/Out.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelThumbnail final : public System::Object
{
    SCRIPT_CLASS(LevelThumbnail, System::Object)

public:
    SCRIPT_HIDDEN static constexpr float kMargin = 1.0f;
    SCRIPT_HIDDEN static constexpr int32_t kLargestSide = 4096;
    SCRIPT_HIDDEN static constexpr float kCameraZ = -100.0f;
    SCRIPT_HIDDEN static constexpr float kNearPlane = 10.0f;
    SCRIPT_HIDDEN static constexpr float kFarPlane = 690.0f;
    SCRIPT_HIDDEN static constexpr const char* kCameraName = "Thumbnail Camera";
    SCRIPT_HIDDEN static constexpr const char* kPathPrefix = "LevelThumbnails/";
    SCRIPT_HIDDEN static constexpr const char* kPathSuffix = ".png";
    SCRIPT_HIDDEN static constexpr const char* kNoExtent = "Level thumbnail: nothing below the level root has an extent to show.";
    // Names whose objects, and everything below them, do not count for the level's extent.
    SCRIPT_HIDDEN static constexpr std::array<std::string_view, 35> ExcludedNames = {
        "Level Editor",        "Editor Grid",          "Editor Cursor",        "Editor Selection",
        "Editor Handles",      "Placement Preview",    "Brush Preview",        "Snap Guides",
        "Terrain Grid",        "Path Grid",            "Path Markers",         "Stroke Display",
        "Validation Overlay",  "Connection Display",   "Handle Overlay",       "Rotation Handles",
        "Build Overlay",       "Build Cursor",         "Controller Cursor",    "Virtual Pointer",
        "Selection Highlight", "Joint Highlight",      "Link Preview",         "Camera Targets",
        "Camera View Points",  "Boundary Markers",     "Canvas",               "Event System",
        "User Interface",      "Menus",                "Screen Fader",         "Background",
        "Sky",                 "Water Surface",        "Thumbnail Camera",
    };
    // False when no counted renderer exists or the union is flat (width or height not above zero).
    static bool TryGetLevelBounds(Ref<QuarnEngine::GameObject> root, ScriptRuntime::Out<float> minX,
                                  ScriptRuntime::Out<float> maxX, ScriptRuntime::Out<float> minY,
                                  ScriptRuntime::Out<float> maxY);
    // The picture's pixel size for an area of that many units (margins included).
    static void PixelSize(float width, float height, ScriptRuntime::Out<int32_t> pixelWidth,
                          ScriptRuntime::Out<int32_t> pixelHeight);
    // Without an extent: a warning, no file. A folder that cannot be made or a file that cannot be
    // written: one error naming the path and the reason; an earlier file stays whole.
    static void RenderThumbnail(Ref<System::String> path, Ref<QuarnEngine::GameObject> root);
    // The path is the absolute form of kPathPrefix, the level name and kPathSuffix.
    static void RenderThumbnailForLevel(Ref<System::String> levelName, Ref<QuarnEngine::GameObject> root);
};
} // namespace Brenvik
