/*
 * Gives the abstract handler's destructor its one out-of-line definition.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

LocalFileSystemHandler::~LocalFileSystemHandler() = default;
