#pragma once
// QuarnConnectSettings (class ID 310): the project's settings for the engine's online services, a
// global game manager in slot 17 of the manager table, loaded with the other global managers and
// only read afterwards (nothing in the player writes it but its own Reset). Its switches and URLs
// for the analytics core, and one record each for crash reporting, purchasing, analytics, ads and
// performance reporting. Every service asks GetQuarnConnectSettingsIfExists first: no settings in
// the data means every service is off. Main thread.
#include "Modules/QuarnConnect/ConnectSettingsRecords.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Core/Containers/String.h"

#include <array>
#include <cstdint>

class QuarnConnectSettings final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(QuarnConnectSettings, GlobalGameManager)
    // In stored order: "m_Enabled", "m_TestMode", padding, "m_EventOldUrl", "m_EventUrl",
    // "m_ConfigUrl", "m_TestInitMode", padding, then the five records, each under its type's name.
    // A field missing from older data keeps its value.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int kRecordCount = 5;

    QuarnConnectSettings(MemLabelId label, ObjectCreationMode mode);

    // Clears the switches and the test start-up mode and resets each record; the URLs stay.
    void Reset() override;

    const std::array<BaseConnectSettings*, kRecordCount>& GetRecords() const { return m_Records; }

    // Held by value, in the order of the record list.
    CrashReportingSettings m_CrashReportingSettings;
    QuarnPurchasingSettings m_QuarnPurchasingSettings;
    QuarnAnalyticsSettings m_QuarnAnalyticsSettings;
    QuarnAdsSettings m_QuarnAdsSettings;
    PerformanceReportingSettings m_PerformanceReportingSettings;

    bool m_Enabled = false;
    bool m_TestMode = false;
    core::string m_EventOldUrl;
    core::string m_EventUrl;
    core::string m_ConfigUrl;
    int32_t m_TestInitMode = 0;

protected:
    ~QuarnConnectSettings() override;

private:
    std::array<BaseConnectSettings*, kRecordCount> m_Records;
};

// The settings in slot 17; the first form expects them to be loaded.
QuarnConnectSettings& GetQuarnConnectSettings();
QuarnConnectSettings* GetQuarnConnectSettingsIfExists();
// The settings' own switch; false without settings.
bool IsConnectEnabled();
// The records of the loaded settings; null without settings.
PerformanceReportingSettings* GetPerformanceReportingSettings();
QuarnAdsSettings* GetQuarnAdsSettings();
QuarnAnalyticsSettings* GetQuarnAnalyticsSettings();
QuarnPurchasingSettings* GetQuarnPurchasingSettings();
