// Compute shaders and buffers driven from script code on the OpenGL ES device over Mesa's llvmpipe at
// ES 3.2: a kernel found by name adds a vector set by name to a buffer filled from a script array,
// the sums read back through the engine buffer; an unknown kernel and a released buffer raise; a
// material holds the device handle of a buffer set from script.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/ComputeBuffer.h"
#include "ScriptAPI/Core/ComputeShader.h"
#include "StandIns/ScriptRuntime/Array.h"

#include <cstring>
#include <string>
#include <vector>

namespace ComputeShaderScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using QuarnEngine::Vector4;

// Builds compute shaders from GLSL text, drives them through the script classes on a running
// device and checks buffer contents or the handles a material stores. The fixture starts the
// device and sets the name resolver before a test body runs, and MakeShader turns kernel text into
// a native shader with a script wrapper. This kernel adds one vec4 to the element at its global
// invocation index. Both blocks may use binding 0 because uniform and storage buffers have
// separate binding points.
constexpr const char* kAddKernel = "#version 310 es\n"
                                   "layout(local_size_x = 64) in;\n"
                                   "layout(std140, binding = 0) uniform Params { vec4 _Add; };\n"
                                   "layout(std430, binding = 0) buffer Sums { vec4 sums[]; };\n"
                                   "void main() { sums[gl_GlobalInvocationID.x] += _Add; }\n";

// Owns the device and a process-wide name resolver, so both have to be undone after each test in
// the reverse spirit of how they were set up.
class ComputeShaderScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        QUARN_REQUIRE_GLES_CONTEXT();
        // Past the shell's codes: the context's highest level, with compute.
        ASSERT_TRUE(m_PlayerDevice.Start(6));
        m_Device = m_PlayerDevice.Get();
        // The capabilities are read after the device has started, and the tests stop here if
        // compute is not supported.
        ASSERT_TRUE(GetGraphicsCaps().m_HasComputeShaders);
        // The player's resolver, which registers the names only the programs declare.
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    }
    // The base fixture is torn down while the device is still running, so anything it destroys can
    // still reach the device. The device stops after that, and its borrowed pointer is then
    // cleared.
    void TearDown() override
    {
        SetGfxPropertyNameResolver(nullptr);
        ScriptAPIFixture::TearDown();
        m_PlayerDevice.Stop();
        m_Device = nullptr;
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    // A compute shader with one GLSL ES kernel, its bindings resolved by the device.
    Ref<QuarnEngine::ComputeShader> MakeShader(const char* kernelName, const char* code)
    {
        ::ComputeShader* shader = Object::Produce<::ComputeShader>();
        shader->SetName("Script");
        Keep(shader);
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererOpenGLES3;
        variant.targetLevel = 3;
        ComputeShaderKernel kernel;
        // The kernel is identified by the index of its property name and not by text, which is
        // what a lookup by name has to match.
        kernel.name = FastPropertyName(kernelName).index;
        // Copies the characters without the terminating zero, because the range ends at strlen.
        kernel.code.assign(code, code + std::strlen(code));
        variant.kernels.push_back(std::move(kernel));
        // The variant must be in the list before AwakeFromLoad runs, as that call works from what
        // the shader holds. Both moved-from locals are left unused afterwards.
        shader->GetVariants().push_back(std::move(variant));
        shader->AwakeFromLoad(AwakeFromLoadMode::Default);
        return WrapperOf<QuarnEngine::ComputeShader>(shader);
    }
    template <class T> static Ref<ScriptRuntime::ArrayObject> AsArray(const Ref<System::Array<T>>& array)
    {
        // The typed array is passed on as an untyped one for SetData. It is the same script
        // object, so its elements are not copied.
        return Ref<ScriptRuntime::ArrayObject>::FromObject(reinterpret_cast<System::Object*>(array.Get()));
    }
    // Returns a borrowed pointer, or null once the script buffer has been released.
    static ::ComputeBuffer* NativeOf(const Ref<QuarnEngine::ComputeBuffer>& buffer)
    {
        return ScriptingObjectWithIntPtrField<::ComputeBuffer>(buffer.Get()).GetPtr();
    }

    PlayerGLESDevice m_PlayerDevice;
    // Borrowed from m_PlayerDevice and valid between a successful SetUp and TearDown.
    GfxDeviceGLES* m_Device = nullptr;
};

TEST_F(ComputeShaderScriptTest, AKernelFoundByNameAddsAVectorToEveryElementOfABufferFilledFromScript)
{
    Ref<QuarnEngine::ComputeShader> shader = MakeShader("Add", kAddKernel);
    const int32_t kernel = shader->FindKernel(Text("Add"));
    ASSERT_EQ(kernel, 0);
    // 1024 elements of 16 bytes: the stride equals the four floats of a Vector4 and the vec4 of
    // the kernel's std430 array, so the elements line up on both sides.
    Ref<QuarnEngine::ComputeBuffer> sums = ScriptRuntime::New<QuarnEngine::ComputeBuffer>(1024, 16);
    Ref<System::Array<Vector4>> start = System::Array<Vector4>::New(1024);
    for (int32_t i = 0; i < 1024; ++i)
        (*start)[i] = Vector4{static_cast<float>(i), 0.0f, -1.0f, 0.5f};
    sums->SetData(AsArray(start));
    shader->SetBuffer(kernel, Text("Sums"), sums);
    // Element i starts as (i, 0, -1, 0.5), so adding this vector must give (i + 1, 2, 2, 4.5).
    shader->SetVector(Text("_Add"), Vector4{1.0f, 2.0f, 3.0f, 4.0f});
    // 16 groups of 64 invocations make 1024, one for each element of the buffer.
    shader->Dispatch(kernel, 16, 1, 1);

    ::ComputeBuffer* native = NativeOf(sums);
    ASSERT_NE(native, nullptr);
    // 1024 elements times 4 floats. The fill value -100 is not an expected result, so a read that
    // wrote nothing would fail.
    std::vector<float> read(4096, -100.0f);
    // Reads the bytes from the device buffer itself, since the script array still holds the
    // starting values.
    m_Device->GetComputeBufferData(native->GetBufferHandle(), read.data(), read.size() * sizeof(float), 0);
    for (int32_t i = 0; i < 1024; ++i)
    {
        ASSERT_FLOAT_EQ(read[i * 4], static_cast<float>(i) + 1.0f) << i;
        ASSERT_FLOAT_EQ(read[i * 4 + 1], 2.0f);
        ASSERT_FLOAT_EQ(read[i * 4 + 2], 2.0f);
        ASSERT_FLOAT_EQ(read[i * 4 + 3], 4.5f);
    }

    // Clears earlier entries so the message found below must come from the oversized dispatch.
    m_Log.Clear();
    // Too many groups on one axis is logged and does not raise, unlike the bad arguments in the
    // next test.
    shader->Dispatch(kernel, 65536, 1, 1);
    EXPECT_TRUE(m_Log.HasEntryContaining("Thread group count is above the maximum allowed limit."));
    sums->Release();
    // A second Release must be harmless, although the script object no longer holds a native
    // buffer.
    sums->Release();
    EXPECT_EQ(NativeOf(sums), nullptr);
}

TEST_F(ComputeShaderScriptTest, AnUnknownKernelAReleasedBufferAndBadUploadsRaise)
{
    Ref<QuarnEngine::ComputeShader> shader = MakeShader("Add", kAddKernel);
    const ScriptAPIFixtures::Raised unknown = RaisedBy([&] { shader->FindKernel(Text("Missing")); });
    EXPECT_EQ(unknown.className, "ArgumentException");
    EXPECT_EQ(unknown.message, "Kernel 'Missing' not found.");

    EXPECT_EQ(RaisedBy([] { ScriptRuntime::New<QuarnEngine::ComputeBuffer>(0, 4); }).paramName, "count");
    // Both arguments are bad here and count is the one named, so count is checked before stride.
    EXPECT_EQ(RaisedBy([] { ScriptRuntime::New<QuarnEngine::ComputeBuffer>(-1, 0); }).paramName, "count");
    EXPECT_EQ(RaisedBy([] { ScriptRuntime::New<QuarnEngine::ComputeBuffer>(4, 0); }).paramName, "stride");

    Ref<QuarnEngine::ComputeBuffer> buffer = ScriptRuntime::New<QuarnEngine::ComputeBuffer>(4, 16);
    // Five floats are 20 bytes. They would fit in the buffer's 4 * 16 = 64 bytes, but 20 leaves a
    // remainder of 4 against the stride, and that is what is refused.
    Ref<System::Array<float>> floats = System::Array<float>::New(5);
    const ScriptAPIFixtures::Raised tooMany =
        RaisedBy([&] { buffer->SetData(AsArray(floats)); });
    EXPECT_EQ(tooMany.className, "ArgumentException");
    EXPECT_EQ(tooMany.message,
              "ComputeBuffer.SetData() : Data size (20 bytes) is not integer multiple of Compute Buffer stride (16 bytes).");

    // The same bad array is sent again after the release. Now self is reported, so the check for a
    // native buffer comes before the size check.
    buffer->Release();
    const ScriptAPIFixtures::Raised released =
        RaisedBy([&] { buffer->SetData(AsArray(floats)); });
    EXPECT_EQ(released.className, "ArgumentNullException");
    EXPECT_EQ(released.paramName, "_quarn_self");
    // Here the shader is self and is still live; the released buffer is an argument, so it is
    // named as one.
    const ScriptAPIFixtures::Raised bound = RaisedBy([&] { shader->SetBuffer(0, Text("Sums"), buffer); });
    EXPECT_EQ(bound.className, "ArgumentNullException");
    EXPECT_EQ(bound.paramName, "buffer");
}

// The buffer handle the material's sheet holds under the name; -1 without a buffer entry.
int64_t SheetBuffer(::Material& material, int32_t nameID)
{
    const ShaderPropertySheet& sheet = material.GetProperties();
    // A negative offset means the sheet has no buffer entry of this name, which differs from an
    // entry whose handle is 0.
    const int32_t offset = sheet.FindPropertyOffset(nameID, ShaderPropertyKind::Buffer);
    if (offset < 0)
        return -1;
    uint32_t handle = 0;
    std::memcpy(&handle, sheet.GetValues() + offset, sizeof(handle));
    // The 32-bit handle is widened to 64 bits, so -1 cannot be mistaken for a handle.
    return handle;
}

TEST_F(ComputeShaderScriptTest, AMaterialHoldsTheDeviceHandleOfABufferSetByNameOrIDAndNoneForANullOrReleasedOne)
{
    ::Material* native = ::Material::CreateMaterial("Buffers");
    Keep(native);
    Ref<QuarnEngine::Material> material = WrapperOf<QuarnEngine::Material>(native);
    Ref<QuarnEngine::ComputeBuffer> first = ScriptRuntime::New<QuarnEngine::ComputeBuffer>(8, 4);
    Ref<QuarnEngine::ComputeBuffer> second = ScriptRuntime::New<QuarnEngine::ComputeBuffer>(8, 16);
    const int32_t points = FastPropertyName("_Points").index;
    const int32_t extra = FastPropertyName("_Extra").index;
    const uint32_t firstHandle = GetComputeBufferIDValue(NativeOf(first)->GetBufferHandle());
    const uint32_t secondHandle = GetComputeBufferIDValue(NativeOf(second)->GetBufferHandle());
    // Later checks read 0 as "no buffer" and tell the two buffers apart by handle, so both
    // conditions must hold first.
    ASSERT_NE(firstHandle, 0u);
    ASSERT_NE(firstHandle, secondHandle);

    // One buffer is set by text and the other by ID, and both are read back by ID, so the two
    // routes must reach the same entries.
    material->SetBuffer(Text("_Points"), first);
    material->SetBuffer(extra, second);
    EXPECT_EQ(SheetBuffer(*native, points), firstHandle);
    EXPECT_EQ(SheetBuffer(*native, extra), secondHandle);
    material->SetBuffer(points, second);
    EXPECT_EQ(SheetBuffer(*native, points), secondHandle) << "a second buffer replaces the first";

    material->SetBuffer(Text("_Extra"), Ref<QuarnEngine::ComputeBuffer>());
    // A null buffer leaves the entry in place with handle 0; a removed entry would give -1.
    EXPECT_EQ(SheetBuffer(*native, extra), 0);
    second->Release();
    // The second buffer was already bound under this name. Setting it again after its release must
    // overwrite the old handle with 0, and it does so without raising.
    material->SetBuffer(points, second);
    EXPECT_EQ(SheetBuffer(*native, points), 0) << "a released buffer has no device buffer to read";
    first->Release();
}
} // namespace ComputeShaderScriptTests
