#pragma once
// The application's folders, as the device would report them: the bundle (program and its Data
// folder), the user's Library folder and its Caches folder, and the user's Documents folder (where the
// application keeps what it saves). On this host they come from a settable record (the defaults of
// a folder left unset: at ApplicationFolderPaths). The device guarantees that Library, Caches and
// Documents exist, so the first ask creates them (0700, with missing parents). The returned texts
// stay valid for the process's life. Threads: the getters are callable from any thread.
// SetApplicationFolders is start-up work on the main thread, before anything asks (a getter's text
// changes in place when it is called later).

// A folder left unset defaults to:
//   bundle    - the folder holding the executable (/proc/self/exe);
//   library   - $XDG_DATA_HOME/quarn3d, else $HOME/.local/share/quarn3d, else <bundle>/Library;
//   caches    - $XDG_CACHE_HOME/quarn3d, else $HOME/.cache/quarn3d, else <library>/Caches;
//   documents - <library>/Documents.
struct ApplicationFolderPaths
{
    const char* bundlePath = nullptr; // null or empty: keep the default
    const char* libraryPath = nullptr;
    const char* cachesPath = nullptr;
    const char* documentsPath = nullptr;
};

// Replaces the folders given; paths longer than the platform's PATH_MAX are ignored.
void SetApplicationFolders(const ApplicationFolderPaths& paths);
// Back to the defaults (tests).
void ResetApplicationFolders();

const char* ApplicationBundlePath();
const char* LibraryFolderPath();
const char* CachesFolderPath();
const char* DocumentsFolderPath();
