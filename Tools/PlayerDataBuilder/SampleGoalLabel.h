#pragma once
// The "Goal" label a test's copy of the sample shows above the arrival zone: a 3D text of the text mesh
// package in DejaVu Sans, white, centred on one line in a rectangle of its own, drawn by its mesh
// renderer with a copy of the font's material that draws with the package's scene shader
// (DistanceField3DShaderSource, checked by glslangValidator first). The label is a child of the level
// scene's root at the zone's height plus kRise and the depth the level objects are placed at. Main
// thread, with the object model and the script runtime started.
#include <string>
#include <vector>

class GameObject;
class MadeObjects;
class Object;
class Shader;
struct SampleLevel;
namespace SampleFont
{
struct Assets;
}

namespace SampleGoalLabel
{
constexpr const char* kObjectName = "Goal Label";
constexpr const char* kText = "Goal";
constexpr float kFontSize = 20.0f;
// Above the zone's centre, in world units.
constexpr float kRise = 6.0f;
constexpr float kWidth = 12.0f;
constexpr float kHeight = 4.0f;

struct Assets
{
    Shader* shader = nullptr;
    // The shader first: the material takes its shader's form when it wakes.
    std::vector<Object*> assets;
};

// The scene shader and its material over the font's atlas; false with the error when the shader does
// not compile or the level places no arrival zone.
bool AddTo(const SampleLevel& level, const SampleFont::Assets& font, MadeObjects& objects, Assets& made, std::string& error);
} // namespace SampleGoalLabel
