#pragma once
// QuarnEngine.AssetBundleRecompressOperation: the operation of rewriting a bundle file under another
// compression, and QuarnEngine.BuildCompression, the compression a bundle is written with (its method,
// level and block size as the bundle writer takes them). The engine finds both by name; this build
// makes no recompression, so no native ever creates the operation. Main thread, except the finaliser.
#include "ScriptAPI/Core/AsyncOperation.h"

#include <cstdint>

namespace QuarnEngine
{
class AssetBundleRecompressOperation final : public AsyncOperation
{
    SCRIPT_CLASS(AssetBundleRecompressOperation, AsyncOperation)
};

struct BuildCompression
{
    SCRIPT_STRUCT(BuildCompression)
    // The archive writer's compression numbers: 0 none, 1 LZMA, 2 LZ4, 3 LZ4 high.
    int32_t m_Compression;
    // The writer's effort levels: 0 maximum, 1 high, 2 normal, 3 low, 4 fast, 5 fastest.
    int32_t m_CompressionLevel;
    uint32_t m_BlockSize;

    int32_t get_compression() const { return m_Compression; }
    int32_t get_level() const { return m_CompressionLevel; }
    uint32_t get_blockSize() const { return m_BlockSize; }
};
} // namespace QuarnEngine
