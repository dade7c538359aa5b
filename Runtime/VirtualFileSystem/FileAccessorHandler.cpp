#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"

// Out of line so the class's virtual table has one home.
FileAccessorHandler::~FileAccessorHandler() = default;
