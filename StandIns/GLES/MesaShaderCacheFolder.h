#pragma once
// The folder Mesa keeps its shader disk cache in, and whether it can hold the cache. Mesa grows its
// index file ("mesa_shader_cache/index", 1.25 MiB) without writing it and maps it: on a disk with no
// room left the first write into the mapping raises SIGBUS on the thread that compiles a shader, and
// the process dies with no message. The folder is not the player's, so before the first EGL display
// it is checked, and one that cannot hold the cache (it cannot be created or written, or its disk
// lacks the room) turns Mesa's disk cache off for the process, with one warning naming the folder.
// Drawing is the same with the cache or without it; only shader compiles of a later run take longer.
// Main thread, before any thread opens a display (it sets a process environment variable).
#include <cstdint>
#include <string>

// What Mesa 22 reads to place its cache (null: the variable is not set).
struct MesaShaderCacheEnvironment
{
    const char* disable = nullptr;       // MESA_SHADER_CACHE_DISABLE (MESA_GLSL_CACHE_DISABLE when unset)
    const char* folder = nullptr;        // MESA_SHADER_CACHE_DIR (MESA_GLSL_CACHE_DIR when unset)
    const char* xdgCacheHome = nullptr;  // XDG_CACHE_HOME
    const char* home = nullptr;          // the user's home folder, for "~/.cache"
};

enum class MesaShaderCacheFolderState
{
    Off,         // the environment turned the cache off already
    Usable,      // the folder exists or can be made, is writable and its disk has the room
    NotWritable, // the folder cannot be made, or it (or the folder it would be made in) is not writable
    NoRoom,      // the folder's disk has less free space than the cache needs
};

struct MesaShaderCacheFolderCheck
{
    MesaShaderCacheFolderState state = MesaShaderCacheFolderState::Off;
    std::string folder;     // the cache's folder, "<base>/mesa_shader_cache"; empty when Off
    uint64_t freeBytes = 0; // free space on the folder's disk, for NoRoom
};

// The room a run's cache needs: Mesa's index (8 + 65536 keys of 20 bytes) and the cached programs,
// about 0.2 MiB for the sample's run, with room to spare for the programs of larger data.
constexpr uint64_t kMesaShaderCacheRoomBytes = 8ull << 20;

// The folder Mesa would use under the environment, and whether it can hold the cache.
MesaShaderCacheFolderCheck CheckMesaShaderCacheFolder(const MesaShaderCacheEnvironment& environment);

// The process's environment as Mesa reads it (the home folder from the user database, else HOME).
MesaShaderCacheEnvironment ReadMesaShaderCacheEnvironment();

// Checks the process's cache folder and, when it cannot hold the cache, sets
// MESA_SHADER_CACHE_DISABLE and logs one warning naming the folder and why. The check as made.
MesaShaderCacheFolderCheck KeepMesaShaderCacheInAFolderThatHoldsIt();
