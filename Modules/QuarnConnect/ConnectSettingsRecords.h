#pragma once
// The per-service records of the online-services settings: crash reporting, purchasing, analytics,
// ads and performance reporting, each with its enabled flag and its own switches. The settings
// manager holds them by value and registers itself as their owner, which the analytics and
// purchasing records use for their dependency rule: purchasing is only on together with analytics.
// Main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class QuarnConnectSettings;

class BaseConnectSettings
{
public:
    BaseConnectSettings() = default;
    BaseConnectSettings(const BaseConnectSettings&) = delete;
    BaseConnectSettings& operator=(const BaseConnectSettings&) = delete;
    virtual ~BaseConnectSettings() = default;

    virtual void SetOwner(QuarnConnectSettings* owner) { m_Owner = owner; }
    virtual void Reset() {}
    // Called on each record while its owner is being destroyed.
    virtual void OnOwnerDestroyed() {}
    // Stores the flag when it differs, then applies the record's dependency rule.
    virtual void SetEnabled(bool enabled) { SetEnabledNoRules(enabled); }
    virtual void SetEnabledNoRules(bool enabled)
    {
        if (m_Enabled != enabled)
            m_Enabled = enabled;
    }
    virtual void ForceEnabled(bool enabled) { m_Enabled = enabled; }

    bool IsEnabled() const { return m_Enabled; }
    QuarnConnectSettings* GetOwner() const { return m_Owner; }

    QuarnConnectSettings* m_Owner = nullptr;
    bool m_Enabled = false;
};

class CrashReportingSettings final : public BaseConnectSettings
{
public:
    static constexpr uint32_t kDefaultLogBufferSize = 10;
    static const char* GetTypeString() { return "CrashReportingSettings"; }
    static constexpr bool kMayHoldReferences = false;

    // The event URL is left as it is.
    void Reset() override;
    // Stored with the URL first, unlike the order in memory.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_EventUrl, "m_EventUrl");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_LogBufferSize, "m_LogBufferSize");
        transfer.Align();
    }

    core::string m_EventUrl;
    uint32_t m_LogBufferSize = kDefaultLogBufferSize;
};

class QuarnPurchasingSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "QuarnPurchasingSettings"; }
    static constexpr bool kMayHoldReferences = false;

    void Reset() override;
    // Turning purchasing on turns analytics on when it is off.
    void SetEnabled(bool enabled) override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Align();
    }

    bool m_TestMode = false;
};

class QuarnAnalyticsSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "QuarnAnalyticsSettings"; }
    static constexpr bool kMayHoldReferences = false;

    void Reset() override;
    // Turning analytics off turns purchasing off when it is on.
    void SetEnabled(bool enabled) override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
        transfer.Align();
    }

    bool m_TestMode = false;
    bool m_InitializeOnStartup = true;
};

class QuarnAdsSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "QuarnAdsSettings"; }
    static constexpr bool kMayHoldReferences = false;

    void Reset() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Align();
        transfer.Transfer(m_GameId, "m_GameId");
    }

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_GameId;
};

class PerformanceReportingSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "PerformanceReportingSettings"; }
    static constexpr bool kMayHoldReferences = false;

    void Reset() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }
};
