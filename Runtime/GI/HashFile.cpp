#include "Runtime/GI/HashFile.h"

#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/GI/KitDataReaders.h"
#include "Runtime/GI/QuarnGeoStream.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstring>

namespace
{
const char* const kPlatformSuffixes[] = {"ref", "sse", "nil", "nil", "nil", "neo"};
constexpr int32_t kPlatformCount = 6;
const char* const kFallbackFolder = "Lightmaps";

// Opens the kind's file, runs read on a stream over it, logs a failed read unless quiet, closes it.
template <class Reader>
bool ReadKind(const core::string& folder, const Hash128& hash, const char* kind, bool platformSpecific,
              int32_t platform, bool quiet, Reader&& read)
{
    core::string extension(kind);
    if (platformSpecific)
    {
        extension += ".";
        extension += GetGIPlatformSuffix(platform);
    }
    const core::string relativePath = GetGIFileRelativePath(hash, extension.c_str());
    FileAccessor file;
    if (!OpenGIFile(file, folder, relativePath, quiet))
        return false;
    QuarnGeoStream stream(file);
    const bool ok = read(stream);
    if (!ok && !quiet)
        LogWithMode(kModeError, Format("Failed reading from: '%s'.\n", relativePath.c_str()).c_str(), __FILE__,
                    __LINE__);
    file.Close();
    return ok;
}

template <class T, class Read> bool ReadPointer(T*& result, Read&& read)
{
    result = read();
    return result != nullptr;
}

// An object made empty, then filled from the stream; freed again when the fill fails.
template <class T, class Create, class Fill, class Free>
bool ReadCreated(T*& result, Create&& create, Fill&& fill, Free&& free)
{
    T* object = create();
    if (object == nullptr)
        return false;
    if (!fill(*object))
    {
        free(object);
        return false;
    }
    result = object;
    return true;
}
} // namespace

const char* GetGIPlatformSuffix(int32_t platform)
{
    if (platform == kGIPlatformDefault)
        platform = kPlatformCount - 1;
    if (platform < 0 || platform >= kPlatformCount)
        return "nil";
    return kPlatformSuffixes[platform];
}

core::string GetGIFileRelativePath(const Hash128& hash, const char* extension)
{
    const core::string digits = Hash128ToString(hash);
    core::string path(digits.c_str(), 2);
    path += "/";
    path += digits;
    path += ".";
    path += extension;
    return path;
}

core::string ResolveGIFilePath(const core::string& folder, const core::string& relativePath)
{
    const core::string joined = AppendPathName(folder, relativePath);
    return IsAbsoluteFilePath(folder) ? joined : ToAbsolutePath(joined);
}

bool OpenGIFile(FileAccessor& file, const core::string& folder, const core::string& relativePath, bool quiet)
{
    core::string path = ResolveGIFilePath(folder, relativePath);
    if (file.Open(path, FileOpenMode::Read))
        return true;
    const IAssetBundle* bundles = GetIAssetBundle();
    if (bundles != nullptr)
    {
        const char* prefix = bundles->GetArchivePrefix();
        if (prefix != nullptr && std::strncmp(folder.c_str(), prefix, std::strlen(prefix)) == 0)
        {
            const core::string fallback =
                AppendPathName(DeleteLastPathNameComponent(DeleteLastPathNameComponent(folder)), kFallbackFolder);
            path = ResolveGIFilePath(fallback, relativePath);
            if (file.Open(path, FileOpenMode::Read))
                return true;
        }
    }
    QUARN_FAIL_RETURN_IF(!quiet, false,
                         Format("Failed opening GI file at relative path: '%s'. Absolute path: '%s'.\n",
                                relativePath.c_str(), path.c_str())
                             .c_str());
    return false;
}

bool ReadInputWorkspaceFile(Enlighten::InputWorkspace*& result, const core::string& folder, const Hash128& hash,
                            int32_t platform, bool quiet)
{
    result = nullptr;
    return ReadKind(folder, hash, "iws", true, platform, quiet,
                    [&](QuarnGeoStream& stream) {
                        return ReadPointer(result, [&] { return ReadInputWorkspace(stream, Enlighten::kAllSections); });
                    });
}

bool ReadVisibilityDataFile(void*& result, const core::string& folder, const Hash128& hash, int32_t, bool quiet)
{
    result = nullptr;
    return ReadKind(folder, hash, "vis", false, 0, quiet,
                    [&](QuarnGeoStream& stream)
                    { return ReadPointer(result, [&] { return ReadVisibilityData(stream); }); });
}

bool ReadRadSystemCoreFile(Enlighten::RadSystemCore*& result, const core::string& folder, const Hash128& hash,
                           int32_t platform, bool quiet)
{
    result = nullptr;
    return ReadKind(folder, hash, "rsc", true, platform, quiet,
                    [&](QuarnGeoStream& stream)
                    { return ReadPointer(result, [&] { return ReadRadSystemCore(stream, Enlighten::kSection4); }); });
}

bool ReadRGBXTextureFile(Geo::GeoRGBXTexture*& result, const core::string& folder, const Hash128& hash, int32_t,
                         bool quiet)
{
    result = nullptr;
    return ReadKind(folder, hash, "rgb", false, 0, quiet,
                    [&](QuarnGeoStream& stream)
                    {
                        return ReadCreated(
                            result, Geo::CreateGeoRGBXTexture,
                            [&](Geo::GeoRGBXTexture& texture) { return texture.Load(stream, -1); },
                            Geo::ReleaseGeoRGBXTexture);
                    });
}

bool ReadChartMaskFile(ChartMask*& result, const core::string& folder, const Hash128& hash, int32_t, bool quiet)
{
    result = nullptr;
    return ReadKind(folder, hash, "ecm", false, 0, quiet,
                    [&](QuarnGeoStream& stream)
                    {
                        return ReadCreated(
                            result, [] { return CreateChartMask(0, 0); },
                            [&](ChartMask& mask) { return ReadChartMask(mask, stream); }, FreeChartMask);
                    });
}

bool ReadClusterAlbedoFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& result, const core::string& folder,
                           const Hash128& hash, int32_t, bool quiet)
{
    result = nullptr;
    return ReadKind(folder, hash, "caw", false, 0, quiet,
                    [&](QuarnGeoStream& stream)
                    { return ReadPointer(result, [&] { return ReadClusterAlbedoWorkspaceMaterialData(stream); }); });
}

bool ReadRadProbeSetCoreFile(Enlighten::RadProbeSetCore*& result, const core::string& folder, const Hash128& hash,
                             int32_t platform, bool quiet)
{
    result = nullptr;
    return ReadKind(
        folder, hash, "rpc", true, platform, quiet,
        [&](QuarnGeoStream& stream)
        { return ReadPointer(result, [&] { return ReadRadProbeSetCore(stream, Enlighten::kAllSections); }); });
}

bool ReadProbeSetPositionsFile(ProbeSetPositions*& result, const core::string& folder, const Hash128& hash, int32_t,
                               bool quiet)
{
    result = nullptr;
    return ReadKind(folder, hash, "pos", false, 0, quiet,
                    [&](QuarnGeoStream& stream)
                    {
                        return ReadCreated(
                            result, CreateProbeSetPositions,
                            [&](ProbeSetPositions& positions) { return ReadProbeSetPositions(positions, stream); },
                            FreeProbeSetPositions);
                    });
}
