/*
 * Binds the four settings to their keys and defaults; the shared set is built on the first call
 * and looks values up at each Get.
 */
#include "Runtime/Bootstrap/HttpFileSystemParameters.h"

HttpFileSystemParameters::HttpFileSystemParameters(const BootConfig& config)
    : m_Enable(config, "http-filesystem-enable", false),
      m_Prefix(config, "http-filesystem-prefix", ""),
      m_ApiKey(config, "http-filesystem-apikey", ""),
      m_PubKey(config, "http-filesystem-pubkey", "")
{
}

const HttpFileSystemParameters& GetHttpFileSystemParameters()
{
    static const HttpFileSystemParameters s_Parameters(GetBootConfig());
    return s_Parameters;
}
