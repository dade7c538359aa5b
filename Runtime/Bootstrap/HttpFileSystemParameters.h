#pragma once
// The boot settings of an HTTP file system. Declared so that a boot.config naming them reads as
// expected; no file system of this player reads them.
#include "Runtime/Bootstrap/BootParameter.h"

struct HttpFileSystemParameters
{
    explicit HttpFileSystemParameters(const BootConfig& config);

    BootParameter<bool> m_Enable;
    BootParameter<const char*> m_Prefix;
    BootParameter<const char*> m_ApiKey;
    BootParameter<const char*> m_PubKey;
};

// The four over the global boot configuration.
const HttpFileSystemParameters& GetHttpFileSystemParameters();
