#pragma once
// TableData: the scene's three record tables read from CSV text assets (CsvTable) while it initialises, and the
// screen's cutout test. Every table's first row names its columns. The first table's "Kind" column chooses the
// record ("Flagged", "Alternate" or "Plain"; any other kind is logged and skipped). A row that fails (broken
// quoting, no "Active" column, an unknown kind name) is logged and ends its table; earlier rows stay, and the
// other tables are still read. Main thread.
#include "Game/BuildingInput/Tables/DetailRecord.h"
#include "Game/BuildingInput/Tables/PairRecord.h"
#include "Game/BuildingInput/Tables/TableRecord.h"
#include "Game/BuildingInput/Tables/TableRow.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;

class TableData final : public Ostrevan::Singleton<TableData>
{
    SCRIPT_CLASS(TableData, Ostrevan::Singleton<TableData>)

public:
    using RowCallback = std::function<void(const TableRow&)>;
    SCRIPT_HIDDEN static constexpr const char* kKindColumn = "Kind";
    SCRIPT_HIDDEN static constexpr const char* kActiveColumn = "Active";
    SCRIPT_HIDDEN static constexpr const char* kFlaggedKind = "Flagged";
    SCRIPT_HIDDEN static constexpr const char* kAlternateKind = "Alternate";
    SCRIPT_HIDDEN static constexpr const char* kPlainKind = "Plain";
    SCRIPT_HIDDEN static constexpr char kTagSeparator = ';';
    SCRIPT_HIDDEN static constexpr char kKindSeparator = ',';

    void Ctor();
    // Not one of a kind that the behaviour base checks for duplicates.
    bool IsSingletonObject() override { return false; }
    // Logs the start-up line, then reads the three tables.
    Ref<System::Object> OnInitialize() override;

    bool HasScreenCutout() { return ScreenHasCutout(); }
    static bool ScreenHasCutout();
    // The test itself: a known notched size (width first), or a safe area that is not the whole screen.
    SCRIPT_HIDDEN static bool HasCutout(int32_t width, int32_t height, QuarnEngine::Rect safeArea);

    // Calls back once per data row in file order; failures are logged (a missing asset raises).
    SCRIPT_HIDDEN static void ParseAsset(const Ref<QuarnEngine::TextAsset>& asset, const RowCallback& callback);
    SCRIPT_HIDDEN static void ReadCsv(const uint8_t* bytes, size_t size, const RowCallback& callback);
    // The first table's record of a row: a FlaggedRecord, a PlainRecord or null (skipped or inactive).
    SCRIPT_HIDDEN static Ref<TableRecord> ParseRecord(const TableRow& row);
    SCRIPT_HIDDEN static Ref<PairRecord> ParsePair(const TableRow& row);
    SCRIPT_HIDDEN static Ref<DetailRecord> ParseDetail(const TableRow& row);

    Ref<System::String> label;
    Ref<QuarnEngine::TextAsset> recordsAsset;
    Ref<QuarnEngine::TextAsset> pairsAsset;
    Ref<QuarnEngine::TextAsset> detailsAsset;
    Ref<System::Collections::Generic::List<TableRecord>> records;
    Ref<System::Collections::Generic::List<PairRecord>> pairs;
    Ref<System::Collections::Generic::List<DetailRecord>> details;
    bool flag = true;

private:
    SCRIPT_HIDDEN void ReadTables();
};
} // namespace Brenvik
