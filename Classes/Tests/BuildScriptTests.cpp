// The build script's reader: the three commands with their arguments and defaults, grid points and
// joint names, comments and blank lines; every line that does not read refuses the whole script with
// the file, the line and the reason.
#include "Classes/BuildScript.h"
#include "Runtime/Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
