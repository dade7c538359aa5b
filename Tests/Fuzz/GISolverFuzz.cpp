// The lighting kit's solver on any GI data: the input is an output-kind byte, a 16-bit length, an
// input workspace file of that length and a radiosity core file (the rest), each read through the GI
// data readers from memory; what reads is solved under a light and a flat environment into output
// textures of exactly the core's output size. Properties: nothing crashes or writes outside the
// output (texel counts, cluster counts and sizes of the files disagreeing with the headers), every
// texel written decodes to a finite value, and the kit's allocator gets every block back.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/GI/KitDataReaders.h"
#include "Runtime/GI/QuarnGeoStream.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "StandIns/LightingKit/Solver.h"
#include "StandIns/LightingKit/UpdateManager.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace GISolverFuzz
{
// Outputs larger than this are refused by the target, not the kit: they only cost time.
constexpr int64_t kMaxTexels = 4096;
constexpr size_t kHeaderBytes = 3;

// An output texture in plain memory that is its own updater, so what the solver writes lands
// directly in m_Bytes. The buffer holds exactly width * height * 4 bytes, so a write past the last
// texel leaves the heap block instead of landing in spare room.
class BufferTexture : public Enlighten::IGpuTexture, public Enlighten::IGpuTextureUpdater
{
public:
    // The bytes start as zero, so a texel the solver never touches still has a defined value when
    // Solve decodes it.
    BufferTexture(int32_t width, int32_t height) : m_Width(width), m_Bytes(static_cast<size_t>(width) * height * 4) {}
    void Release() override {}
    IGpuTextureUpdater* GetTextureUpdater() override { return this; }
    void* GetTextureData() override { return m_Bytes.data(); }
    int32_t GetRowPitch() const override { return m_Width * 4; }
    int32_t GetLockCount() const override { return 0; }
    bool IsReady() const override { return true; }
    void Lock() override {}
    void Unlock() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    bool IsTextureFormat(int32_t) const override { return true; }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    int32_t m_Width;
    std::vector<uint8_t> m_Bytes;
};

// Returns what the callback makes of the bytes, or null when it refuses them. The bytes are taken
// by value and die on return, as do the accessor and the stream, so the object must not point into
// them.
template <class T, class Read> T* ReadFromMemory(std::vector<uint8_t> bytes, Read&& read)
{
    // Gives even an empty file a storage block behind data(). It has to come before data() is
    // taken, since reserving can move the bytes; the size passed on stays the same.
    bytes.reserve(bytes.size() + 1);
    FileAccessor accessor;
    FUZZ_CHECK(accessor.Open(CreateEntryForMemoryBlock(kMemFile, FileOpenMode::Read, bytes.data(), bytes.size(), false),
                             FileOpenMode::Read));
    QuarnGeoStream stream(accessor);
    T* object = read(stream);
    accessor.Close();
    return object;
}

void SetEnvironment(Enlighten::BaseSystem& system, const Geo::GeoGuid& id)
{
    system.SetEnvironmentId(id);
}

void Solve(Enlighten::InputWorkspace* workspace, Enlighten::RadSystemCore* core, int32_t outputKind)
{
    int32_t width = 0;
    int32_t height = 0;
    // The sign tests are needed beside the product: -64 by -64 would give 4096 and pass. The
    // product is formed in 64 bits because 65536 by 65536 would wrap to 0 in 32. Returning here
    // needs no cleanup, as nothing has been allocated yet.
    if (!Enlighten::GetOutputSize(core, 0, width, height) || width <= 0 || height <= 0 ||
        static_cast<int64_t>(width) * height > kMaxTexels)
        return;
    // Declared before the manager, so the textures are destroyed after it and its pointers to them
    // stay valid throughout.
    BufferTexture irradiance(width, height);
    BufferTexture direction(width, height);
    Enlighten::CpuUpdateManager manager{Enlighten::UpdateManagerProperties()};
    Enlighten::CpuSystem* system = manager.AllocateSystem(workspace, nullptr, 1);
    FUZZ_CHECK(system != nullptr && manager.AddSystem(system));
    Enlighten::IGpuTexture* textures[2] = {&irradiance, &direction};
    Enlighten::CpuSystemSolutionSpace* space = manager.AllocateSystemSolutionSpace(core, textures, outputKind);
    FUZZ_CHECK(space != nullptr);
    system->SetSolutionSpaces(&space, 1);
    // The same id goes into the command and into SetEnvironmentLightValues, which is what ties the
    // system to the flat environment.
    const Geo::GeoGuid environment{0, 8};
    manager.EnqueueCommand(
        Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(system->GetId(), &SetEnvironment, environment));
    manager.EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(
        Geo::GeoGuid{1, 1}, Enlighten::DirectionalLight()));
    // Six faces of 2 by 2 texels, 24 in all, every float 0.5. The 2 passed as the resolution on
    // the next line must agree with this size.
    std::vector<float> flat(2 * 2 * 6 * Enlighten::kEnvironmentTexelFloats, 0.5f);
    manager.SetEnvironmentLightValues(environment, 2, flat.data());
    const float albedo[3] = {0.5f, 0.5f, 0.5f};
    system->SetAlbedoData(Enlighten::SystemAlbedoData{albedo, 1});
    // Everything is queued or set before this single update, and the texels are read straight
    // after it, so the solve must be complete when it returns.
    manager.Update();
    // Four bytes make one texel. The decoder has to match the kind the solution space was
    // allocated with, and memcpy avoids reading the bytes through a pointer of another type.
    for (size_t i = 0; i < irradiance.Bytes().size(); i += 4)
    {
        uint32_t packed;
        std::memcpy(&packed, &irradiance.Bytes()[i], 4);
        float rgb[3];
        if (outputKind == Enlighten::kIrradianceOutputRGB9E5)
            Enlighten::DecodeRGB9E5(packed, rgb);
        else
            Enlighten::DecodeRGBM(packed, rgb);
        FUZZ_CHECK(std::isfinite(rgb[0]) && std::isfinite(rgb[1]) && std::isfinite(rgb[2]));
    }
    // Both go back before the manager is destroyed; a block kept here would fail the caller's
    // count of live blocks.
    manager.ReleaseSystemSolutionSpaces(&space, 1);
    manager.RemoveSystem(system->GetId(), 0);
}
} // namespace GISolverFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GISolverFuzz;
    if (size < kHeaderBytes)
        return 0;
    const int32_t outputKind = (data[0] & 1) != 0 ? Enlighten::kIrradianceOutputRGBM : Enlighten::kIrradianceOutputRGB9E5;
    // The length is stored low byte first and cut to what is left. Bytes 0x10 and 0x01 ask for
    // 272; in an input of 103 bytes the workspace gets the remaining 100 and the core file is
    // empty.
    const size_t split = std::min(static_cast<size_t>(data[1] | (data[2] << 8)), size - kHeaderBytes);
    const std::vector<uint8_t> workspaceFile(data + kHeaderBytes, data + kHeaderBytes + split);
    const std::vector<uint8_t> coreFile(data + kHeaderBytes + split, data + size);
    // Compared with the count at the end instead of zero, so blocks that were alive before this
    // input don't matter.
    const int64_t blocksAtStart = Geo::MemGIAllocator::GetLiveBlockCount();
    {
        LogCapture log;
        Enlighten::InputWorkspace* workspace = ReadFromMemory<Enlighten::InputWorkspace>(
            workspaceFile, [](Geo::IGeoStream& stream) { return ReadInputWorkspace(stream, Enlighten::kAllSections); });
        Enlighten::RadSystemCore* core = ReadFromMemory<Enlighten::RadSystemCore>(
            coreFile, [](Geo::IGeoStream& stream) { return ReadRadSystemCore(stream, Enlighten::kAllSections); });
        if (workspace != nullptr && core != nullptr)
            Solve(workspace, core, outputKind);
        // Either pointer can be null here, when its file was refused; the other one still has to
        // be released.
        ReleaseInputWorkspace(workspace);
        ReleaseRadSystemCore(core);
    }
    FUZZ_CHECK(Geo::MemGIAllocator::GetLiveBlockCount() == blocksAtStart);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tools/GIDataWriter/GIDataWriter.h"

#include <fstream>
#include <string>

namespace GISolverFuzz
{
// Writes the layout the target takes apart. The length has two bytes, so the workspace must stay
// below 65536 bytes for the split to fall in the right place.
bool WriteSeed(const std::string& folder, const char* name, uint8_t kind, const GIDataWriter::Bytes& workspace,
               const GIDataWriter::Bytes& core)
{
    std::ofstream out(folder + "/seed-" + name, std::ios::binary);
    out.put(static_cast<char>(kind));
    out.put(static_cast<char>(workspace.size() & 0xFF));
    out.put(static_cast<char>((workspace.size() >> 8) & 0xFF));
    out.write(reinterpret_cast<const char*>(workspace.data()), static_cast<std::streamsize>(workspace.size()));
    out.write(reinterpret_cast<const char*>(core.data()), static_cast<std::streamsize>(core.size()));
    return static_cast<bool>(out);
}
} // namespace GISolverFuzz

// This program has its own main, so it calls the initialization hook that libFuzzer would
// otherwise run.
int main(int argc, char** argv)
{
    using namespace GISolverFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    const std::string folder = argc > 1 ? argv[1] : ".";
    GIDataWriter::SystemDescription system;
    system.hash = GIDataWriter::MakeHash(0x0123456789abcdefull, 0xfedcba9876543210ull);
    system.outputWidth = 4;
    system.outputHeight = 2;
    GIDataWriter::SystemDescription larger = system;
    larger.outputWidth = 6;
    larger.outputHeight = 6;
    bool ok = WriteSeed(folder, "plane-rgb9e5", 0, GIDataWriter::SystemInputWorkspace(system),
                        GIDataWriter::SystemRadiosityCore(system));
    // WriteSeed stands left of && so that this seed is written even if an earlier one failed; ok
    // still remembers the failure.
    ok = WriteSeed(folder, "plane-rgbm", 1, GIDataWriter::SystemInputWorkspace(system),
                   GIDataWriter::SystemRadiosityCore(system)) &&
         ok;
    // A core asking for more texels than the workspace holds.
    ok = WriteSeed(folder, "core-larger", 0, GIDataWriter::SystemInputWorkspace(system),
                   GIDataWriter::SystemRadiosityCore(larger)) &&
         ok;
    return ok ? 0 : 1;
}
#endif
