/*
 * Keeps the chosen graphics API code and the number of created devices in two plain variables
 * without locking. A code is stored as given, and a reset forgets the choice but keeps the device
 * count.
 */
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"

namespace SelectedGraphicsAPICpp
{
int32_t s_Selected = kSelectedGraphicsAPINotChosen;
uint32_t s_CreatedCount = 0;
} // namespace SelectedGraphicsAPICpp

int32_t GetSelectedGraphicsAPI()
{
    return SelectedGraphicsAPICpp::s_Selected;
}

void SetSelectedGraphicsAPI(int32_t api)
{
    SelectedGraphicsAPICpp::s_Selected = api;
}

void ResetSelectedGraphicsAPI()
{
    SelectedGraphicsAPICpp::s_Selected = kSelectedGraphicsAPINotChosen;
}

void NotifyGraphicsDeviceCreated()
{
    ++SelectedGraphicsAPICpp::s_CreatedCount;
}

uint32_t GetGraphicsDeviceCreatedCount()
{
    return SelectedGraphicsAPICpp::s_CreatedCount;
}
