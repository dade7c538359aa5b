#pragma once
// The platform's advertising-identifier provider. A listener asks; when the identifier read last is
// older than two minutes (or none was read) the provider reads it again, with the tracking switch,
// from the platform's advertising framework, then answers every waiting listener once and forgets
// them. This host has no advertising framework: its reader answers an empty identifier, so nothing
// is advertised unless a test installs a reader of its own. Main thread.
#include "Runtime/Core/Containers/String.h"

// The answer of an advertising-identifier request.
class IAdsIdListener
{
public:
    virtual void OnAdsIdReceived(const core::string& adsId, bool trackingEnabled, const core::string& error) = 0;

protected:
    virtual ~IAdsIdListener() = default;
};

// Where the provider reads the identifier and tells the time (seconds, any monotonic origin).
struct AdvertisingIdentifierSource
{
    void (*read)(void* context, core::string& adsId, bool& trackingEnabled, core::string& error) = nullptr;
    double (*now)(void* context) = nullptr;
    void* context = nullptr;
};

constexpr double kAdvertisingIdentifierLifetimeSeconds = 120.0;

// The listener hears OnAdsIdReceived once, before this returns (the read is synchronous here).
void RequestAdvertisingIdentifier(IAdsIdListener* listener);
// Installs a source (null: the host's own) and forgets the cached answer; returns the previous one.
const AdvertisingIdentifierSource* SetAdvertisingIdentifierSource(const AdvertisingIdentifierSource* source);
