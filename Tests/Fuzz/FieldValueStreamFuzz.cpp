// Saved member values of level objects from outside: the first input byte picks the declared type (every
// row of the field value stream's type table, an enum, lists and arrays of rows), the rest is the value's
// bytes, read by FieldValueStream.ReadValue. Checks that nothing crashes, hangs or reads outside the
// data; that a refused read raises only the stream's own errors (ArgumentException for bytes that run
// out or a count they cannot hold, ArgumentOutOfRangeException for a negative count) and consumes
// nothing; that a read never consumes more than the data; and that a value read writes back to bytes
// that read again, and (the curves aside, whose keys of equal or undefined times may collapse) write
// again to the same bytes. A sequence of meshes may hold absent ones, which no writer takes (a null
// element raises NullReferenceException by design): such a value is not written back.
#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelScene/FieldValueGameRows.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemModuleScripts.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace FieldValueStreamFuzz
{
using Brenvik::FieldValueStream;
using ScriptRuntime::Ref;
using ScriptRuntime::TypeOf;
template <class T> using List = System::Collections::Generic::List<T>;

struct Declared
{
    Ref<System::Type> (*type)();
    // Whether a value read writes again to the very same bytes.
    bool stable;
};

const Declared kDeclared[] = {
    {&TypeOf<uint8_t>, true},
    {&TypeOf<int32_t>, true},
    {&TypeOf<uint32_t>, true},
    {&TypeOf<float>, true},
    {&TypeOf<System::String>, true},
    {&TypeOf<double>, true},
    {&TypeOf<bool>, true},
    {&TypeOf<QuarnEngine::Vector3>, true},
    {&TypeOf<QuarnEngine::Vector4>, true},
    {&TypeOf<QuarnEngine::Vector2>, true},
    {&TypeOf<System::Type>, true},
    {&TypeOf<QuarnEngine::Quaternion>, true},
    {&TypeOf<QuarnEngine::AnimationCurve>, false},
    {&TypeOf<QuarnEngine::ParticleSystem::MinMaxCurve>, false},
    {&TypeOf<QuarnEngine::Color>, true},
    {&TypeOf<QuarnEngine::Rect>, true},
    {&TypeOf<QuarnEngine::Mesh>, true},
    {&TypeOf<Brenvik::PointWithValue>, true},
    {&TypeOf<Brenvik::PairWithCount>, true},
    {&TypeOf<Brenvik::NamedBridgeEntry>, true},
    {&TypeOf<Brenvik::NamedPayloadEntry>, true},
    {&TypeOf<Brenvik::FourFieldValue>, true},
    {&TypeOf<System::Collections::BitArray>, true},
    {&TypeOf<Brenvik::OwnedFlaggedPoint>, true},
    {&TypeOf<Brenvik::OwnedPointWithValue>, true},
    {&TypeOf<QuarnEngine::WrapMode>, true},
    {&TypeOf<List<int32_t>>, true},
    {&TypeOf<System::Array<int32_t>>, true},
    {&TypeOf<List<System::String>>, true},
    {&TypeOf<System::Array<uint8_t>>, true},
    {&TypeOf<List<Brenvik::PointWithValue>>, true},
    {&TypeOf<System::Array<QuarnEngine::Mesh>>, true},
    {&TypeOf<List<QuarnEngine::AnimationCurve>>, false},
};
constexpr size_t kDeclaredCount = sizeof(kDeclared) / sizeof(kDeclared[0]);

// The game's start, the particle-system image (the min-max curve's) and a script manager over the
// images, so that meshes made by script get their wrappers.
void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    GameFuzzSupport::StartOnce();
    QuarnEngine::RegisterParticleSystemModuleScripts();
    GameFuzzSupport::ListScriptImages({"QuarnEngine.CoreModule.dll", "QuarnEngine.ParticleSystemModule.dll", "Brenvik.dll"});
}

std::vector<uint8_t> WrittenBytes(const Ref<System::Object>& value)
{
    Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteValue(value);
    return GameFuzzSupport::BytesOf(writing->get_Bytes());
}

bool HoldsNull(const Ref<System::Object>& value)
{
    if (!value->GetClass()->IsArray() || value->GetClass()->GetElementClass()->IsValueType())
        return false;
    auto* array = static_cast<ScriptRuntime::ArrayObject*>(value.Get());
    for (int64_t i = 0; i < array->GetLength(); ++i)
        if (array->GetObject(i) == nullptr)
            return true;
    return false;
}

bool IsTheStreamsOwnError(const ScriptRuntime::ManagedException& raised)
{
    const char* name = raised.Get()->GetClass()->GetName();
    return std::strcmp(name, "ArgumentException") == 0 || std::strcmp(name, "ArgumentOutOfRangeException") == 0;
}

// Null when the bytes do not read (checked to be refused as the stream refuses).
Ref<System::Object> Read(const Ref<System::Type>& type, const std::vector<uint8_t>& bytes)
{
    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(GameFuzzSupport::ToArray(bytes.data(), bytes.size()));
    try
    {
        Ref<System::Object> value = FieldValueStream::ReadValue(type, nullptr);
        FUZZ_CHECK(reading->get_Position() >= 0 && static_cast<size_t>(reading->get_Position()) <= bytes.size());
        return value;
    }
    catch (const ScriptRuntime::ManagedException& raised)
    {
        FUZZ_CHECK(IsTheStreamsOwnError(raised));
        FUZZ_CHECK(reading->get_Position() == 0);
    }
    return Ref<System::Object>();
}
} // namespace FieldValueStreamFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FieldValueStreamFuzz;
    StartOnce();
    if (size == 0)
        return 0;
    {
        LogCapture log;
        const Declared& declared = kDeclared[data[0] % kDeclaredCount];
        const Ref<System::Type> type = declared.type();
        const Ref<System::Object> value = Read(type, std::vector<uint8_t>(data + 1, data + size));
        // A type name that resolves to nothing reads as null, as an absent mesh does: nothing to write.
        if (value && !HoldsNull(value))
        {
            const std::vector<uint8_t> written = WrittenBytes(value);
            const Ref<System::Object> again = Read(type, written);
            FUZZ_CHECK(!again.IsNull());
            if (declared.stable)
                FUZZ_CHECK(WrittenBytes(again) == written);
        }
        FieldValueStream::set_Current(nullptr);
    }
    ScriptingReachSafePoint();
    return 0;
}
