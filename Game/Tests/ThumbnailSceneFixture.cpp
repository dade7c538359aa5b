#include "Game/Tests/ThumbnailSceneFixture.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "ScriptAPI/Mesh.h"
#include "ScriptAPI/MeshFilter.h"

#include <png.h>

#include <csetjmp>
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
    GetGraphicsCaps().m_RenderTextures.maxSize = 4096;
}

void ThumbnailSceneFixture::TearDown()
{
    SimulationSceneFixture::TearDown();
    GetGraphicsCaps().Reset();
    SetGfxDevice(m_Previous);
    QUARN_DELETE(m_Device, kMemGfxDevice);
}

Ref<QuarnEngine::MeshRenderer> ThumbnailSceneFixture::MakeBox(const char* name, Ref<QuarnEngine::GameObject> parent,
                                                             float minX, float minY, float maxX, float maxY)
{
    Ref<QuarnEngine::GameObject> drawn = Make(name, parent);
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    auto corners = System::Array<Vector3>::New(2);
    (*corners)[0] = Vector3{minX, minY, 0.0f};
    (*corners)[1] = Vector3{maxX, maxY, 0.0f};
    mesh->set_vertices(corners);
    mesh->RecalculateBounds();
    drawn->AddComponent<QuarnEngine::MeshFilter>()->set_sharedMesh(mesh);
    return drawn->AddComponent<QuarnEngine::MeshRenderer>();
}

namespace
{
struct PngCursor
{
    const std::vector<uint8_t>* bytes;
    size_t offset;
};

void ReadPngBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* cursor = static_cast<PngCursor*>(png_get_io_ptr(png));
    if (cursor->offset + size > cursor->bytes->size())
        png_error(png, "read past the end");
    std::copy_n(cursor->bytes->data() + cursor->offset, size, data);
    cursor->offset += size;
}

// Apart from the caller, so that nothing it keeps is read after libpng's longjmp.
bool ReadPng(const std::vector<uint8_t>& bytes, DecodedPNG& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngCursor cursor{&bytes, 0};
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &cursor, ReadPngBytes);
    png_read_info(png, info);
    out.width = static_cast<int32_t>(png_get_image_width(png, info));
    out.height = static_cast<int32_t>(png_get_image_height(png, info));
    out.colorType = png_get_color_type(png, info);
    const size_t row = png_get_rowbytes(png, info);
    out.pixels.resize(row * static_cast<size_t>(out.height));
    for (int32_t y = 0; y < out.height; ++y)
        png_read_row(png, out.pixels.data() + row * static_cast<size_t>(y), nullptr);
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
} // namespace

DecodedPNG DecodePNG(const std::vector<uint8_t>& bytes)
{
    DecodedPNG decoded;
    decoded.ok = ReadPng(bytes, decoded);
    return decoded;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace GameTests
