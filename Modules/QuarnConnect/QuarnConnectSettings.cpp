/*
 * Implements the settings manager, the rules of its records and the accessors that reach both
 * through the manager table. The constructor lists the five records and makes itself their owner;
 * after that, construction, Reset and destruction walk the list, while Transfer names each record
 * because each has its own type. The record accessors go through GetQuarnConnectSettingsIfExists,
 * so they can be called before the settings are loaded.
 */
#include "Modules/QuarnConnect/QuarnConnectSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(QuarnConnectSettings, 310, "", TypeFlags::None)

void CrashReportingSettings::Reset()
{
    m_Enabled = false;
    m_LogBufferSize = kDefaultLogBufferSize;
}

void QuarnPurchasingSettings::Reset()
{
    m_Enabled = false;
    m_TestMode = false;
}

void QuarnPurchasingSettings::SetEnabled(bool enabled)
{
    SetEnabledNoRules(enabled);
    // The flag is stored before analytics is asked. Analytics' own rule acts only when it ends up
    // off, so this call does not come back here. Without an owner just the flag changes.
    if (enabled && m_Owner != nullptr && !m_Owner->m_QuarnAnalyticsSettings.IsEnabled())
        m_Owner->m_QuarnAnalyticsSettings.SetEnabled(true);
}

void QuarnAnalyticsSettings::Reset()
{
    m_Enabled = false;
    m_TestMode = false;
    m_InitializeOnStartup = true;
}

void QuarnAnalyticsSettings::SetEnabled(bool enabled)
{
    SetEnabledNoRules(enabled);
    // The mirror of the purchasing rule: purchasing switched off has no rule to apply, so the
    // chain ends after one step.
    if (!m_Enabled && m_Owner != nullptr && m_Owner->m_QuarnPurchasingSettings.IsEnabled())
        m_Owner->m_QuarnPurchasingSettings.SetEnabled(false);
}

void QuarnAdsSettings::Reset()
{
    m_Enabled = false;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_GameId.clear();
}

void PerformanceReportingSettings::Reset()
{
    m_Enabled = false;
}

QuarnConnectSettings::QuarnConnectSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_Records{&m_CrashReportingSettings, &m_QuarnPurchasingSettings, &m_QuarnAnalyticsSettings, &m_QuarnAdsSettings,
                &m_PerformanceReportingSettings}
{
    // The list is declared after the records, so they are already constructed when their owner is
    // set.
    for (BaseConnectSettings* record : m_Records)
        record->SetOwner(this);
}

QuarnConnectSettings::~QuarnConnectSettings()
{
    // The records are members and outlive this body, so each can still be called here.
    for (BaseConnectSettings* record : m_Records)
        record->OnOwnerDestroyed();
}

void QuarnConnectSettings::Reset()
{
    Super::Reset();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    // Each record writes its own flag directly, so the dependency rule does not run and the order
    // does not matter.
    for (BaseConnectSettings* record : m_Records)
        record->Reset();
}

template <class TransferFunction> void QuarnConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_EventOldUrl, "m_EventOldUrl");
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Transfer(m_ConfigUrl, "m_ConfigUrl");
    transfer.Transfer(m_TestInitMode, "m_TestInitMode");
    transfer.Align();
    // The records are stored under their type names, without the member prefix; data is matched by
    // these names, so changing one makes stored values go unread.
    transfer.Transfer(m_CrashReportingSettings, "CrashReportingSettings");
    transfer.Transfer(m_QuarnPurchasingSettings, "QuarnPurchasingSettings");
    transfer.Transfer(m_QuarnAnalyticsSettings, "QuarnAnalyticsSettings");
    transfer.Transfer(m_QuarnAdsSettings, "QuarnAdsSettings");
    transfer.Transfer(m_PerformanceReportingSettings, "PerformanceReportingSettings");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(QuarnConnectSettings)

QuarnConnectSettings& GetQuarnConnectSettings()
{
    // Dereferences the slot without a check; use the pointer form where the settings may be
    // absent.
    return *static_cast<QuarnConnectSettings*>(GetManagerFromContext(kQuarnConnectSettingsSlot));
}

QuarnConnectSettings* GetQuarnConnectSettingsIfExists()
{
    return static_cast<QuarnConnectSettings*>(GetManagerPtrFromContext(kQuarnConnectSettingsSlot));
}

bool IsConnectEnabled()
{
    const QuarnConnectSettings* settings = GetQuarnConnectSettingsIfExists();
    return settings != nullptr && settings->m_Enabled;
}

PerformanceReportingSettings* GetPerformanceReportingSettings()
{
    QuarnConnectSettings* settings = GetQuarnConnectSettingsIfExists();
    // Points into the manager itself, so it must not be kept beyond the manager's lifetime.
    return settings != nullptr ? &settings->m_PerformanceReportingSettings : nullptr;
}

QuarnAdsSettings* GetQuarnAdsSettings()
{
    QuarnConnectSettings* settings = GetQuarnConnectSettingsIfExists();
    return settings != nullptr ? &settings->m_QuarnAdsSettings : nullptr;
}

QuarnAnalyticsSettings* GetQuarnAnalyticsSettings()
{
    QuarnConnectSettings* settings = GetQuarnConnectSettingsIfExists();
    return settings != nullptr ? &settings->m_QuarnAnalyticsSettings : nullptr;
}

QuarnPurchasingSettings* GetQuarnPurchasingSettings()
{
    QuarnConnectSettings* settings = GetQuarnConnectSettingsIfExists();
    return settings != nullptr ? &settings->m_QuarnPurchasingSettings : nullptr;
}
