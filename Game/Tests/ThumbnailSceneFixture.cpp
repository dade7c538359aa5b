/*
 * Swaps a null graphics device in for the length of a test and builds mesh objects whose only
 * purpose is their bounds. SetUp and TearDown mirror each other around the base fixture, sharing
 * the two device pointers. ReadBytes loads a file whole for the decoder.
 */
#include "Game/Tests/ThumbnailSceneFixture.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"

#include <fstream>
#include <iterator>

namespace GameTests
{
using QuarnEngine::Vector3;

void ThumbnailSceneFixture::SetUp()
{
    SimulationSceneFixture::SetUp();
    m_Previous = GetUncheckedGfxDevice();
    m_Device = CreateNullGfxDevice(kGfxRendererNull);
    SetGfxDevice(m_Device);
    FillNullDeviceCaps(GetGraphicsCaps(), false);
    // Set after the fill, which could otherwise overwrite this limit.
    GetGraphicsCaps().m_RenderTextures.maxSize = 4096;
}

void ThumbnailSceneFixture::TearDown()
{
    // The base fixture goes first, while the null device is still the current one.
    SimulationSceneFixture::TearDown();
    GetGraphicsCaps().Reset();
    // Restored before the delete, so the current device never points at freed memory.
    SetGfxDevice(m_Previous);
    QUARN_DELETE(m_Device, kMemGfxDevice);
}

Ref<QuarnEngine::MeshRenderer> ThumbnailSceneFixture::MakeBox(const char* name, Ref<QuarnEngine::GameObject> parent,
                                                             float minX, float minY, float maxX, float maxY)
{
    Ref<QuarnEngine::GameObject> drawn = Make(name, parent);
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    // Two opposite corners are enough for bounds: (0, 0) and (4, 2) give a 4 by 2 box centred on
    // (2, 1).
    auto corners = System::Array<Vector3>::New(2);
    (*corners)[0] = Vector3{minX, minY, 0.0f};
    (*corners)[1] = Vector3{maxX, maxY, 0.0f};
    mesh->set_vertices(corners);
    mesh->RecalculateBounds();
    drawn->AddComponent<QuarnEngine::MeshFilter>()->set_sharedMesh(mesh);
    return drawn->AddComponent<QuarnEngine::MeshRenderer>();
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace GameTests
