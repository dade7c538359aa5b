/*
 * Turns an AnimationClip into its streamed bytes, either as it stands or with a described runtime
 * constant put over the default one, and compiles a clip's curves into such a constant. The
 * replacement works on bytes: the clip, an empty constant field and a filled one are each written
 * through the same in-memory helper, then the second is searched for in the first and exchanged
 * for the third. Compiling changes the clip itself, so a caller who wants the compiled constant in
 * the bytes runs CompileClip before WriteClip.
 */
#include "Tools/AnimationDataWriter/ClipDataWriter.h"

#include "Modules/Animation/KinetraClipBuilder.h"
#include "Modules/Animation/kinetra/ClipConstant.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <algorithm>

namespace AnimationDataWriter
{
namespace ClipDataWriterDetail
{
// The clip's two constant fields by themselves.
struct ConstantField
{
    // Null with size 0 stands for a clip without a constant. When set, it points into memory taken
    // from the allocator below, so it must not be used after this struct is gone.
    kinetra::ClipMuscleConstant* root = nullptr;
    uint32_t size = 0;
    kinetra::memory::ChainedAllocator allocator{kMemAnimation};

    static const char* GetTypeString() { return "ConstantField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The bytes given here have to equal what the clip's own transfer gives for the same pair
        // of fields, or WriteClipWithConstant finds no place to put the replacement.
        kinetra::TransferBlobField(transfer, root, size, allocator, "m_MuscleClip", "m_MuscleClipSize");
    }
};

// Callers spell out T, because a lambda does not convert to the function pointer type while T is
// still being deduced. The lambdas passed in must capture nothing for the same conversion to work.
template <class T> std::vector<uint8_t> Written(T& value, void (*write)(T&, StreamedBinaryWrite&))
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    StreamedBinaryWrite transfer;
    MemoryCacheWriter sink(bytes);
    transfer.GetCachedWriter().InitWrite(sink);
    write(value, transfer);
    // Has to come before the copy below: until the cached writer is completed, the last bytes may
    // not have reached the array yet.
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// What the binding cache makes of a float or reference curve's names, without custom bindings.
template <class Curve> GenericBinding BindingOf(const Curve& curve, bool reference)
{
    // Names are stored as hashes, so the path and attribute must be spelled exactly as at the
    // place they are matched against. A curve without a class gets type ID -1, and the script is
    // held by instance ID.
    GenericBinding binding;
    binding.path = kinetra::NameHash(curve.path.c_str());
    binding.attribute = kinetra::NameHash(curve.attribute.c_str());
    binding.typeID = curve.classID != nullptr ? curve.classID->classID : -1;
    binding.script = PPtr<Object>(curve.script.GetInstanceID());
    binding.isPPtrCurve = reference ? 1 : 0;
    return binding;
}
} // namespace ClipDataWriterDetail

// The clip must still write the default constant, since that is the byte run being looked for. The
// clip is only written, never given the described constant; the change exists in the returned
// bytes alone.
std::vector<uint8_t> WriteClipWithConstant(AnimationClip& clip, const ClipConstantDescription& description)
{
    using namespace ClipDataWriterDetail;
    const std::vector<uint8_t> stored =
        Written<AnimationClip>(clip, [](AnimationClip& c, StreamedBinaryWrite& t) { c.TransferWrite(t); });
    // Left untouched on purpose: its null root and zero size produce the pattern to search for.
    ConstantField empty;
    const std::vector<uint8_t> defaults =
        Written<ConstantField>(empty, [](ConstantField& f, StreamedBinaryWrite& t) { f.Transfer(t); });

    ConstantField filled;
    kinetra::memory::ChainedAllocator& allocator = filled.allocator;
    // The constant and its parts are placed in the field's own allocator, so nothing here deletes
    // them one by one, and filled has to outlive the write that makes the replacement.
    filled.root = new (allocator.Allocate(sizeof(kinetra::ClipMuscleConstant), 16)) kinetra::ClipMuscleConstant;
    kinetra::ClipMuscleConstant& constant = *filled.root;
    kinetra::Clip* parts = new (allocator.Allocate(sizeof(kinetra::Clip), 8)) kinetra::Clip;
    constant.m_Clip.Set(parts);
    // Sets up the streamed part with zero frames, so the described values come from the constant
    // part alone.
    kinetra::SetStreamedClipFrames(parts->m_StreamedClip, nullptr, 0, 0, allocator);
    const uint32_t count = static_cast<uint32_t>(description.constantValues.size());
    // One element more than needed keeps the request above zero bytes for an empty list: three
    // values ask for 16 bytes, none asks for 4. With none, the pointers set below are null and the
    // spare element is not referred to.
    float* values = static_cast<float*>(allocator.Allocate(sizeof(float) * (count + 1), 4));
    std::copy(description.constantValues.begin(), description.constantValues.end(), values);
    parts->m_ConstantClip.m_DataCount = count;
    parts->m_ConstantClip.data.Set(count != 0 ? values : nullptr);
    auto* deltas =
        static_cast<kinetra::ValueDelta*>(allocator.Allocate(sizeof(kinetra::ValueDelta) * (count + 1), 4));
    // A constant curve does not change over the clip, so both halves of its pair hold the same
    // number: 2.5 gives {2.5, 2.5}.
    for (uint32_t i = 0; i < count; ++i)
        deltas[i] = {values[i], values[i]};
    constant.m_ValueArrayDeltaCount = count;
    constant.m_ValueArrayDelta.Set(count != 0 ? deltas : nullptr);
    // The first number is used directly as a position in m_IndexArray, so descriptions must keep
    // it within that array. For a repeated index the later entry wins: {3, 0} then {3, 5} leaves
    // 5.
    for (const std::pair<int32_t, int32_t>& entry : description.humanoid)
        constant.m_IndexArray[entry.first] = entry.second;
    constant.m_StopTime = description.stopTime;
    constant.m_LoopTime = description.loopTime;
    // Measured last, once every count and pointer is in place, because the size is written along
    // with the constant.
    filled.size = kinetra::MeasureClipMuscleConstant(constant);
    const std::vector<uint8_t> replacement =
        Written<ConstantField>(filled, [](ConstantField& f, StreamedBinaryWrite& t) { f.Transfer(t); });

    std::vector<uint8_t> result(stored);
    // Takes the first match. Without one, the clip's bytes go back unchanged, and the caller gets
    // no other sign that the description was not used.
    const auto at = std::search(result.begin(), result.end(), defaults.begin(), defaults.end());
    if (at == result.end())
        return result;
    const size_t offset = static_cast<size_t>(at - result.begin());
    // The two runs may differ in length, hence erase and insert instead of overwriting. If 40
    // default bytes start at offset 100, bytes 100 to 139 go and the replacement starts at 100,
    // followed by what stood at 140.
    result.erase(result.begin() + offset, result.begin() + offset + defaults.size());
    result.insert(result.begin() + offset, replacement.begin(), replacement.end());
    return result;
}

bool CompileClip(AnimationClip& clip)
{
    using ClipDataWriterDetail::BindingOf;
    // Read before ClearConstant, so this is the range the clip reports while its old constant is
    // still there.
    const std::pair<float, float> range = clip.GetRange();
    // The old constant goes before the new one is built with the clip's constant allocator. This
    // is also why a false return leaves the clip without any constant.
    clip.ClearConstant();
    const bool highQuality = clip.UsesHighQualityCurve();
    KinetraClipBuilder builder;
    builder.m_StartTime = range.first;
    builder.m_StopTime = range.second;
    builder.m_SampleRate = clip.GetSampleRate();
    builder.m_HasEvents = !clip.GetEvents().empty();
    for (const Vector3Curve& curve : clip.GetPositionCurves())
        AddPositionCurve(curve.curve, curve.path.c_str(), builder, highQuality);
    for (const QuaternionCurve& curve : clip.GetRotationCurves())
        AddRotationCurve(curve.curve, curve.path.c_str(), builder, highQuality);
    for (const Vector3Curve& curve : clip.GetEulerCurves())
        AddEulerCurve(curve.curve, curve.path.c_str(), builder, highQuality);
    for (const Vector3Curve& curve : clip.GetScaleCurves())
        AddScaleCurve(curve.curve, curve.path.c_str(), builder, highQuality);
    for (const FloatCurve& curve : clip.GetFloatCurves())
        AddFloatCurve(curve.curve, BindingOf(curve, false), builder, highQuality);
    for (const PPtrCurve& curve : clip.GetPPtrCurves())
        AddPPtrCurve(curve, BindingOf(curve, true), builder);
    if (!PrepareBuild(builder))
        return false;
    AnimationClipBindingConstant bindings;
    // Built with the clip's own allocator, not a local one, since the clip keeps the pointer after
    // this function ends. The bindings are moved into the clip with it.
    kinetra::ClipMuscleConstant* constant = BuildClip(builder, bindings, clip.GetConstantAllocator());
    clip.SetRuntimeClip(constant, std::move(bindings));
    return true;
}

// Writes whatever constant the clip holds at the moment; these are the same bytes
// WriteClipWithConstant starts from.
std::vector<uint8_t> WriteClip(AnimationClip& clip)
{
    return ClipDataWriterDetail::Written<AnimationClip>(clip,
                                                         [](AnimationClip& c, StreamedBinaryWrite& t) { c.TransferWrite(t); });
}
} // namespace AnimationDataWriter
