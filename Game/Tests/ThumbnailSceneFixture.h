#pragma once
// Scenes for the level thumbnail's and the fit tools' tests: the simulation fixture's objects on the null
// graphics device (render textures and read-backs work, nothing is drawn: read pixels are opaque black),
// boxes of renderer bounds made in code, and PNG files decoded by libpng.
#include "Game/Tests/SimulationSceneFixture.h"
#include "Modules/ImageConversion/Tests/PNGTestDecoding.h"
#include "ScriptAPI/Core/MeshRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

class GfxDevice;

namespace GameTests
{
class ThumbnailSceneFixture : public SimulationSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // A mesh renderer on a new object under parent whose world bounds span (minX, minY) to (maxX, maxY).
    Ref<QuarnEngine::MeshRenderer> MakeBox(const char* name, Ref<QuarnEngine::GameObject> parent, float minX, float minY,
                                           float maxX, float maxY);
    // The count of engine objects of the script type that exist.
    template <class T> int32_t CountObjects() const
    {
        return QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<T>())->Length();
    }

private:
    GfxDevice* m_Previous = nullptr;
    GfxDevice* m_Device = nullptr;
};

// A PNG file's contents as libpng's reader gives them.
using DecodedPNG = PNGTestDecoding::Decoded;
inline DecodedPNG DecodePNG(const std::vector<uint8_t>& bytes)
{
    return PNGTestDecoding::Decode(bytes);
}
std::vector<uint8_t> ReadBytes(const std::string& path);
} // namespace GameTests
