#pragma once
// The GI data files of a system or probe set, named by its hash under the scene's GI data folder:
// "<first two digits>/<32 digits>.<kind>[.<platform suffix>]". Opening (with one fallback folder,
// "Lightmaps", for data inside mounted asset bundles) and one reader per kind. A reader returns true
// with its result set, or false with the result null and nothing left allocated; failures log an
// error unless quiet. Any thread; readers share only the file system.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GI/RadiosityData.h"
#include "Runtime/Utilities/Hash128.h"
#include "StandIns/LightingKit/LightingKit.h"

#include <cstdint>

class FileAccessor;

// The platform number the runtime reads with (suffix "neo").
constexpr int32_t kGIPlatformDefault = -1;

const char* GetGIPlatformSuffix(int32_t platform);
core::string GetGIFileRelativePath(const Hash128& hash, const char* extension);
core::string ResolveGIFilePath(const core::string& folder, const core::string& relativePath);
bool OpenGIFile(FileAccessor& file, const core::string& folder, const core::string& relativePath, bool quiet);

bool ReadInputWorkspaceFile(Enlighten::InputWorkspace*& result, const core::string& folder, const Hash128& hash,
                            int32_t platform, bool quiet);
bool ReadVisibilityDataFile(void*& result, const core::string& folder, const Hash128& hash, int32_t platform,
                            bool quiet);
bool ReadRadSystemCoreFile(Enlighten::RadSystemCore*& result, const core::string& folder, const Hash128& hash,
                           int32_t platform, bool quiet);
bool ReadRGBXTextureFile(Geo::GeoRGBXTexture*& result, const core::string& folder, const Hash128& hash,
                         int32_t platform, bool quiet);
bool ReadChartMaskFile(ChartMask*& result, const core::string& folder, const Hash128& hash, int32_t platform,
                       bool quiet);
bool ReadClusterAlbedoFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& result, const core::string& folder,
                           const Hash128& hash, int32_t platform, bool quiet);
bool ReadRadProbeSetCoreFile(Enlighten::RadProbeSetCore*& result, const core::string& folder, const Hash128& hash,
                             int32_t platform, bool quiet);
bool ReadProbeSetPositionsFile(ProbeSetPositions*& result, const core::string& folder, const Hash128& hash,
                               int32_t platform, bool quiet);
