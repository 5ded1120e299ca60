// What the trend windows and the debrief offer of the recorded values: the names the panel gives them,
// the scale a pen draws them on, and the preset groups of pens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/plant_state.h"

namespace oxa {

class Sim;

// How a trend shows one value of the record.
struct TrendValueInfo {
  std::string_view field;      // the field's name in the record
  std::string_view panelName;  // as the panel or an operator names it, in capitals
  ValueRange scale;            // the pen's scale, in the field's unit
};

// The values the catalog names, in the order the pen list offers them.
const std::vector<TrendValueInfo>& TrendCatalog();
// The catalog's entry of a field, or nullptr (the pen list then offers the field's own name).
const TrendValueInfo* FindTrendValue(std::string_view field);

// The panel name of a channel ("APRM POWER"; "ROD POSITION 12" for an element), or its trace name when the
// catalog does not name it.
std::string PanelNameOf(std::string_view field, std::size_t element);

struct TrendPreset {
  std::string_view name;               // "Reactor"
  std::vector<std::string_view> pens;  // field names
};

// Reactor, Vessel, Feed and steam, Turbine, Recirculation.
const std::vector<TrendPreset>& TrendPresets();

// The key values of a debrief, in the order its trends show them.
const std::vector<std::string_view>& DebriefPens();

// The trend and map windows are closed and cannot be opened during an examination (an objective set):
// the examination is the panel's alone.
bool AnalysisWindowsAllowed(const Sim& sim);
// The debrief can be made at any time but while an objective's run goes on: after it ends, it shows the
// objective's score.
bool DebriefAllowed(const Sim& sim);

}  // namespace oxa
