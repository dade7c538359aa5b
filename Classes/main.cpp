// The player executable: the process entry of the application shell. Finds the application folder
// (the one holding the program, whose "Data" ships beside it) and runs the player there
// (RunPlayerMain: the boot configuration and options, the application delegate's launch, first
// activation, frames and termination), then lets the display's last threads go.
#include "Classes/PlayerMain.h"
#include "StandIns/GLES/GLESContext.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace PlayerMain
{
// The folder holding the executable stands for the application bundle: its "Data" folder ships
// beside the program. /proc/self/exe does not depend on the current directory or on how the
// program was started; argv[0] is the fallback when /proc is not mounted.
void GetApplicationFolder(const char* argv0, char* folder, size_t size)
{
    ssize_t length = readlink("/proc/self/exe", folder, size - 1);
    if (length <= 0)
    {
        length = static_cast<ssize_t>(snprintf(folder, size, "%s", argv0 != nullptr ? argv0 : ""));
        if (length < 0 || static_cast<size_t>(length) >= size)
            length = 0;
    }
    folder[length] = '\0';
    char* lastSlash = strrchr(folder, '/');
    if (lastSlash == nullptr)
        snprintf(folder, size, ".");
    else if (lastSlash == folder)
        folder[1] = '\0'; // the program sits in "/"
    else
        *lastSlash = '\0';
}
} // namespace PlayerMain

int main(int argc, char** argv)
{
    using namespace PlayerMain;
    char folder[PATH_MAX];
    GetApplicationFolder(argc > 0 ? argv[0] : nullptr, folder, sizeof(folder));
    const int status = RunPlayerMain(argc, argv, folder);
    // The last threads the player started are Mesa's, owned by the display: they end here, joined
    // and gone, so the exit's own steps (a sanitizer's leak check, which stops and reads every thread
    // still listed) find the main thread alone.
    GLESContext::ReleasePlatform();
    return status;
}
