#pragma once
// The sample's font in "resources.assets": the text mesh package's distance-field and sprite shaders
// (checked by glslangValidator first), the font asset of DejaVu Sans (Latin-1 at 48 points, spread 8, made by the
// font asset builder), its atlas texture and its material drawing with that shader, and the package's
// settings asset naming it as the default font, the font and settings listed in the resource manager
// under the package's resource paths. Main thread, with the object model and the script runtime started.
#include <string>
#include <utility>
#include <vector>

class MadeObjects;
class Object;
class ResourceManager;
class Shader;

namespace SampleFont
{
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kPointSize = 48.0f;
constexpr int kSpread = 8;
constexpr const char* kAssetName = "DejaVu Sans SDF";

struct Assets
{
    // In the order they are written: the shader, the texture, the material, the font asset, the settings.
    std::vector<Object*> assets;
    // Written from its source (DistanceFieldShaderSource), as the built-in shaders are.
    Shader* shader = nullptr;
    // The package's sprite shader (SpriteShaderSource), made last and not among the assets above: the
    // data lists it last of its file and registers it by name, since sprite assets find it so.
    Shader* spriteShader = nullptr;
};

// False with the error when the font file is missing or unreadable, or the shader does not compile.
bool MakeAssets(MadeObjects& objects, ResourceManager& resources, Assets& made, std::string& error);
} // namespace SampleFont
