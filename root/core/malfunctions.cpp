/*
 * Holds the fixed library of malfunction definitions and runs the instances a user inserts during
 * a run. Typed text such as "RD01 rod=X rate=5 after 30" is parsed into an InsertedMalfunction and
 * appended to sim.malfunctions.entries in the armed phase. At the start of each tick,
 * MalfunctionsBeforeModels fires the entries whose triggers are met: Fire applies the one-shot
 * effect, and Drive then applies the ongoing effect each tick. It then rebuilds the shared
 * PlantFaults that the models read and cancels any emergency cooling that is set to fail. Clearing
 * marks entries cleared and rebuilds the faults. A reset empties the whole list.
 */
#include "core/malfunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/alarms.h"
#include "core/plant_parameters.h"
#include "core/readouts.h"
#include "core/sim.h"
#include "physics/recirc.h"
#include "physics/rods.h"
#include "physics/sensors.h"
#include "plant/protection.h"
#include "plant/turbine.h"

namespace oxa {

namespace {

using A = MalfunctionAction;
// The malfunction tunings (default rates and severities, coast-down pace, pressure offset caps)
// are read through this alias from the compile-time plant parameters.
constexpr const PlantParameters::Malfunctions& kSet = kPlant.malfunctions;

// clang-format off
constexpr MalfunctionDefinition kLibrary[] = {
    // Control rods.
    {"RD01", "Control rods", "Control rod drifts out", A::RodDriftOut, 0, kTakesRod | kTakesRate, true,
     "The rod's drive no longer holds it: the rod moves out one notch every rate seconds, with the worth of "
     "each notch, until it is fully withdrawn or the malfunction is cleared.",
     "The rod's position rises notch by notch when it is the selected rod; power and the APRM rise a little "
     "with each notch; in the source and intermediate range the period shortens.",
     "Select the rod and drive it back in; if it keeps drifting and power rises, reduce power with core "
     "flow or insert rods; scram if the period or power is beyond control."},
    {"RD02", "Control rods", "Control rod drifts in", A::RodDriftIn, 0, kTakesRod | kTakesRate, true,
     "The rod moves in one notch every rate seconds, with the worth of each notch, until it is fully inserted "
     "or the malfunction is cleared.",
     "Power and the APRM fall a little with each notch; the core's flux shape tilts around the rod.",
     "Confirm the rod is moving without a command; stop the drift, then withdraw the rod to its pattern "
     "position following the rod sequence."},
    {"RD03", "Control rods", "Control rod stuck", A::RodStuck, 0, kTakesRod, true,
     "The rod does not move on a command in or out; the other rods move as before.",
     "Commands to the rod give no change of its position indication and no change of power.",
     "Stop moving the rod; do not force it. Go on with the sequence only as the rod pattern allows, or hold "
     "power where it is until the rod is freed (cleared)."},
    {"RD04", "Control rods", "Control rod drop", A::RodDrop, 0, kTakesRod, false,
     "A rod uncoupled from its drive falls at once to its group's withdraw limit; the worth of every notch "
     "it passes is added in one tick.",
     "A step rise of power and APRM, a short period; at low power the IRM may trip on upscale, at power the "
     "APRM may scram the reactor.",
     "If the reactor did not scram, stop every rod movement and reduce power with core flow; scram if power "
     "or the period keep rising."},
    {"RD05", "Control rods", "Rods fail to insert on a scram (ATWS)", A::ScramFailsToInsert, 0,
     kTakesSeverity, true,
     "When the reactor scrams, only part of the rods' worth goes in (severity: the fraction that fails, 1 "
     "all rods). Clearing it is the alternate rod insertion: the rods then go in.",
     "A scram alarm with power still high on the APRM; the recirculation runs back and the feed pumps trip "
     "as on any scram; level falls and the emergency cooling starts on low level.",
     "Confirm the scram failed (APRM above the downscale); scram manually again and place the mode switch "
     "in SHUTDOWN; watch the level, which the emergency cooling keeps once the feed pumps have tripped (in "
     "OXA they trip on every scram); clear the malfunction to insert the rods by the alternate means. A "
     "real plant would also trip the recirculation pumps and inject boron, which OXA does not model."},
    {"RD06", "Control rods", "Automatic scram fails", A::AutomaticScramFails, 0, kNoParameters, true,
     "The automatic scram signals are annunciated, but the reactor protection's automatic channels do not "
     "open the scram valves; the manual scram still works.",
     "A scram alarm line with every rod still where it was and power unchanged.",
     "Scram manually at once with MANUAL SCRAM, then take the scram's immediate actions."},
    // Nuclear instruments.
    {"NI01", "Nuclear instruments", "SRM fails upscale", A::InstrumentHigh, kSRMInstrument, kNoParameters, true,
     "The source range monitor reads the top of its scale whatever the flux.",
     "The SRM count rate at 1E+06 cps; the SRM upscale rod block below IRM range 6.",
     "Compare with the IRM and the period: a real rise shows on both. The rod block stays until the "
     "instrument is repaired (cleared) or the IRM is on range 6 or above."},
    {"NI02", "Nuclear instruments", "SRM fails downscale", A::InstrumentLow, kSRMInstrument, kNoParameters, true,
     "The source range monitor reads the bottom of its scale.",
     "The SRM count rate at 1 cps; the SRM downscale rod block below IRM range 3.",
     "Compare with the IRM; do not withdraw rods on the SRM alone. Continue only once the instrument is "
     "restored (cleared)."},
    {"NI03", "Nuclear instruments", "SRM fails as is", A::InstrumentAsIs, kSRMInstrument, kNoParameters, true,
     "The source range monitor freezes at the count rate it showed.",
     "The SRM count rate does not move while rods are withdrawn; the period still changes.",
     "Notice a reading that does not answer rod movement; use the IRM and the period instead; stop the "
     "approach until the instrument is restored (cleared)."},
    {"NI04", "Nuclear instruments", "IRM fails upscale", A::InstrumentHigh, kIRMInstrument, kNoParameters, true,
     "The intermediate range monitor reads the top of its range's scale.",
     "IRM at full scale: the IRM upscale alarm and rod block, then the IRM upscale scram where it applies "
     "(STARTUP, or RUN below the APRM downscale).",
     "Expect the scram the failed reading causes; take the scram's immediate actions."},
    {"NI05", "Nuclear instruments", "IRM fails downscale", A::InstrumentLow, kIRMInstrument, kNoParameters, true,
     "The intermediate range monitor reads zero.",
     "IRM at 0: the IRM downscale rod block; the IRM no longer follows power.",
     "Stop rod withdrawal; follow power on the SRM or APRM; continue only once restored (cleared)."},
    {"NI06", "Nuclear instruments", "IRM fails as is", A::InstrumentAsIs, kIRMInstrument, kNoParameters, true,
     "The intermediate range monitor freezes at its reading.",
     "The IRM does not move while power changes; a range change does not change it; its upscale scram no "
     "longer protects the core.",
     "Follow power on the other instruments; stop the approach until the IRM is restored (cleared)."},
    {"NI07", "Nuclear instruments", "APRM fails upscale", A::InstrumentHigh, kAPRMInstrument, kNoParameters, true,
     "The average power range monitors read the top of their scale.",
     "APRM at 125 percent: the APRM upscale scram in STARTUP or RUN.",
     "Take the scram's immediate actions; confirm shutdown on the SRM and IRM."},
    {"NI08", "Nuclear instruments", "APRM fails downscale", A::InstrumentLow, kAPRMInstrument, kNoParameters, true,
     "The average power range monitors read zero.",
     "APRM at 0: the APRM downscale rod block in RUN; the flow-biased scram no longer protects the core.",
     "Hold power; do not withdraw rods or raise flow; use steam flow and generator load to judge power."},
    {"NI09", "Nuclear instruments", "APRM fails as is", A::InstrumentAsIs, kAPRMInstrument, kNoParameters, true,
     "The average power range monitors freeze at their reading.",
     "The APRM does not move while steam flow and load change; its scram no longer protects the core.",
     "Compare the APRM with steam flow and load; hold power until it is restored (cleared)."},
    // Vessel instruments.
    {"VI01", "Vessel instruments", "Level indication fails high", A::InstrumentHigh, kRPVLevelInstrument,
     kNoParameters, true,
     "The level transmitter reads the top of the wide range. The level controller acts on it and cuts feed "
     "flow; protection, the runback and the emergency cooling starts read the same failed level.",
     "RPV LEVEL at 220: the high and high-high level alarms; at power the high-high trip of the turbine and "
     "the feed pumps and the scram that follows. The true level then falls with no low-level alarm and no "
     "emergency cooling start.",
     "Compare steam and feed flow: feed below steam with a high level reading means the true level is "
     "falling. After the trip the level instrument must be repaired (cleared) before anything that reads "
     "level protects the core; then restart a feed pump to recover the level."},
    {"VI02", "Vessel instruments", "Level indication fails low", A::InstrumentLow, kRPVLevelInstrument,
     kNoParameters, true,
     "The level transmitter reads the bottom of the wide range. The level controller acts on it: feed flow "
     "rises and the true level rises.",
     "RPV LEVEL at 10: the low-level alarms and the low-level scram; emergency cooling initiates on the "
     "failed reading.",
     "Take the scram's immediate actions; compare feed and steam flow to judge the true level."},
    {"VI03", "Vessel instruments", "Pressure indication fails high", A::InstrumentHigh, kRPVPressureInstrument,
     kNoParameters, true,
     "The pressure transmitter reads the top of its scale. The pressure regulator acts on it and opens the "
     "bypass valves; protection sees a high pressure.",
     "RPV PRESS at full scale: the high-pressure alarm and scram; the bypass valves open.",
     "Take the scram's immediate actions; judge pressure from the saturation temperature."},
    {"VI04", "Vessel instruments", "Pressure indication fails low", A::InstrumentLow, kRPVPressureInstrument,
     kNoParameters, true,
     "The pressure transmitter reads zero. The regulator sees no pressure to relieve; in RUN protection sees "
     "a low steam-line pressure.",
     "RPV PRESS at 0: in RUN the low steam-line pressure isolation closes the MSIVs and scrams the reactor.",
     "Take the scram's and the isolation's immediate actions; judge pressure from the temperature."},
    // Feedwater.
    {"FW01", "Feedwater", "One feed pump trips", A::FeedPumpTrip, 0, kNoParameters, false,
     "One running feed pump stops. One pump carries about 60 percent of full-power feed flow.",
     "FEED PUMPS one less; above about 60 percent power feed flow falls below steam flow and level falls: the "
     "low-level alarm and the recirculation runback at 190 inches.",
     "Restart the pump with START, or reduce power with core flow below what one pump can feed before level "
     "reaches the scram."},
    {"FW02", "Feedwater", "Both feed pumps trip", A::BothFeedPumpsTrip, 0, kNoParameters, false,
     "Both feed pumps stop.",
     "FEED PUMPS 0, feed flow 0; level falls fast at power: low-level alarm, runback, low-level scram; at "
     "91 inches HPCI and RCIC start.",
     "Restart a feed pump at once; if level cannot be held, scram before the automatic scram and let the "
     "emergency cooling keep level."},
    {"FW03", "Feedwater", "Feedwater level controller fails high", A::FeedControllerHigh, 0, kNoParameters, true,
     "The level controller's output goes to its maximum: every running pump feeds at full capacity whatever "
     "the level.",
     "Feed flow above steam flow, level rising: the high-level alarm at 200 inches, then at 206 inches the "
     "high-high level trip of the turbine and the feed pumps, and the scram that follows at power.",
     "Stop one feed pump (STOP) before 206 inches. The low-level runback then takes power to about half, "
     "where one pump at full output still feeds more than the steam flow: watch the level and keep it "
     "below 206 inches with the pumps until the controller is repaired (cleared)."},
    {"FW04", "Feedwater", "Feedwater level controller fails low", A::FeedControllerLow, 0, kNoParameters, true,
     "The level controller's output goes to zero: no feed flow while the pumps run.",
     "Feed flow 0 with the pumps running; level falls: low-level alarm, recirculation runback, low-level "
     "scram.",
     "Reduce power with core flow at once; scram before the low-level scram if level cannot be recovered; "
     "the emergency cooling keeps level after the scram."},
    // Recirculation.
    {"RR01", "Recirculation", "Recirculation pump trip", A::RecircPumpTrip, 0, kNoParameters, false,
     "The recirculation pumps stop: core flow coasts down to natural circulation; load following ends.",
     "PUMP SPEED 0, CORE FLOW falling to about 30 percent, power falling with it; at high power the operating "
     "point moves toward the minimum-flow line.",
     "Reduce power with rods to stay above the minimum core-flow line; do not raise flow."},
    {"RR02", "Recirculation", "Recirculation flow controller fails up", A::RecircControllerUp, 0, kTakesRate,
     true,
     "The flow controller raises pump speed: core flow rises one percent every rate seconds up to the high "
     "speed limit.",
     "CORE FLOW and PUMP SPEED rising, power rising with flow; the recirculation high-speed alarm; near full "
     "power the APRM approaches its flow-biased scram.",
     "Reduce power by inserting rods if flow cannot be held; scram if the APRM approaches its scram line."},
    {"RR03", "Recirculation", "Recirculation flow controller fails down", A::RecircControllerDown, 0, kTakesRate,
     true,
     "The flow controller lowers pump speed: core flow falls one percent every rate seconds down to 40 "
     "percent.",
     "CORE FLOW and PUMP SPEED falling, power falling with flow; the operating point moves toward the "
     "minimum-flow line.",
     "Insert rods to keep the operating point above the minimum-flow line; reduce load to match."},
    // Steam and turbine.
    {"TC01", "Steam and turbine", "Pressure regulator fails high", A::RegulatorHigh, 0, kTakesRate, true,
     "The pressure regulator's output goes high: it opens the valves and draws the vessel down rate psi each "
     "second below its set point.",
     "RPV PRESS falling; in RUN at 865 psig the low steam-line pressure isolation closes the MSIVs and scrams "
     "the reactor.",
     "Reduce load and take manual control before 865 psig; if the isolation comes, take the scram's and the "
     "isolation's immediate actions."},
    {"TC02", "Steam and turbine", "Pressure regulator fails low", A::RegulatorLow, 0, kTakesRate, true,
     "The pressure regulator's output goes low: it throttles the steam and the pressure rises rate psi each "
     "second above its set point.",
     "RPV PRESS rising: the high-pressure alarm at 1020 psig, the high-pressure scram above 1070 psig, the "
     "relief valves lifting above 1090 (their alarm line above 1120).",
     "Reduce power with core flow at once; scram before the high-pressure scram if the pressure goes on "
     "rising."},
    {"TC03", "Steam and turbine", "Bypass valves fail closed", A::BypassFailsClosed, 0, kNoParameters, true,
     "The turbine bypass valves stay shut whatever the demand: steam the regulator sends to them has nowhere "
     "to go.",
     "BYPASS VALVES 0 and no BYPASS VALVE OPEN line while the regulator demands them; off line or after a "
     "load rejection the pressure rises toward the high-pressure scram.",
     "Off line, reduce power until the pressure holds; on line, avoid a load rejection; scram if the "
     "pressure reaches the high-pressure alarm."},
    {"TC04", "Steam and turbine", "Bypass valves stuck open", A::BypassStuckOpen, 0, kTakesSeverity, false,
     "The bypass valves stick open severity steps of 4 percent: steam bypasses the turbine and the pressure "
     "falls below the regulator's set point.",
     "BYPASS VALVES open at power; RPV PRESS lower than normal.",
     "Reduce power to what the turbine and the open bypass can take at a steady pressure; keep the pressure "
     "above 865 psig in RUN."},
    {"TC05", "Steam and turbine", "Turbine trip", A::TurbineTrip, 0, kNoParameters, false,
     "The turbine trips: stop valves closed, breaker open, the turbine coasts down.",
     "TURBINE GENERATOR TRIP; at power the pressure jumps: the high-pressure scram (or, at 30 percent power "
     "or more, the turbine control valve fast closure scram), the relief valves, the bypass opens.",
     "Take the scram's immediate actions; confirm the turbine coasts to its turning gear."},
    {"TC06", "Steam and turbine", "Generator breaker trip (load rejection)", A::GeneratorBreakerTrip, 0,
     kNoParameters, false,
     "The generator breaker opens: the grid's load is lost while the reactor still makes full steam.",
     "GEN BKR OPEN, generator load 0; pressure rises quickly: the high-pressure alarm and scram, the relief "
     "valves.",
     "Take the scram's immediate actions; watch pressure come down on the bypass and the relief valves."},
    {"TC07", "Steam and turbine", "Loss of condenser vacuum", A::LossOfVacuum, 0, kNoParameters, false,
     "The condenser loses vacuum: the turbine trips, the MSIVs close and the bypass valves cannot open.",
     "TURBINE GENERATOR TRIP, MSIV closure scram; pressure rises to the relief valves; level falls.",
     "Take the scram's and the isolation's immediate actions; control pressure on the relief valves and level "
     "with HPCI and RCIC."},
    {"TC08", "Steam and turbine", "Inadvertent MSIV closure", A::MSIVClosure, 0, kNoParameters, false,
     "The main steam isolation valves close without a signal.",
     "MSIV CLOSE lit; the MSIV closure scram in RUN; pressure rises to the relief valves.",
     "Take the scram's immediate actions; reopen the MSIVs only after the cause is known and the pressure "
     "allows."},
    {"TC09", "Steam and turbine", "Relief valve stuck open", A::ReliefValveStuckOpen, 0, kNoParameters, false,
     "A safety relief valve opens and stays open: the vessel blows down to the suppression pool.",
     "RPV PRESS and level falling: the low-level scram, then in RUN at 865 psig the low steam-line pressure "
     "isolation.",
     "Scram before the isolation; keep level with feed and the emergency cooling while the vessel "
     "depressurises."},
    {"TC10", "Steam and turbine", "Small steam line break", A::SmallSteamLineBreak, 0, kNoParameters, false,
     "A steam line breaks inside the drywell: drywell pressure rises; in OXA the feed pumps trip with it.",
     "DRYWELL HIGH PRESSURE SCRAM; HPCI, LPCI and core spray initiate; pressure falls slowly, level falls.",
     "Take the scram's immediate actions; confirm the emergency cooling injects; open the emergency cooling "
     "window to watch the flows."},
    {"TC11", "Steam and turbine", "Design-basis LOCA", A::DesignBasisLOCA, 0, kNoParameters, false,
     "The largest pipe breaks: the vessel blows down in a quarter of a minute (about 70 psi a second).",
     "DRYWELL HIGH PRESSURE SCRAM; pressure falls fast and level with it; LPCI and core spray inject once the "
     "pressure is below their permissives and refill the vessel.",
     "Take the scram's immediate actions; confirm LPCI and core spray inject and recover level."},
    // Emergency core cooling.
    {"EC01", "Emergency cooling", "HPCI fails to start", A::HPCIFails, 0, kNoParameters, true,
     "The high-pressure coolant injection system does not start or inject when it is called for.",
     "On low level or high drywell pressure HPCI shows no flow.",
     "Confirm RCIC injects and restore feed; if level keeps falling, LPCI and core spray inject once the "
     "vessel pressure is below their permissives."},
    {"EC02", "Emergency cooling", "RCIC fails to start", A::RCICFails, 0, kNoParameters, true,
     "The reactor core isolation cooling system does not start or inject.",
     "On low level RCIC shows no flow.",
     "Confirm HPCI injects; restore feed."},
    {"EC03", "Emergency cooling", "LPCI fails to start", A::LPCIFails, 0, kNoParameters, true,
     "Low-pressure coolant injection does not start or inject.",
     "On low-low level or high drywell pressure LPCI shows no flow; its valve stays shut.",
     "Confirm core spray injects below its permissive."},
    {"EC04", "Emergency cooling", "Core spray fails to start", A::CoreSprayFails, 0, kNoParameters, true,
     "Core spray does not start or inject.",
     "On low-low level or high drywell pressure core spray shows no flow; its valve stays shut.",
     "Confirm LPCI injects below its permissive."},
};
// clang-format on

const ControlId kRecircSpeed = ControlHandle("frmPanel.lblRecircSpeed");
// These panel controls are written directly by the one-shot effects, so a trip shows in the same
// tick it happens: the feed pump count, the MSIV and breaker buttons' colours, and the speed/load
// readout.
const ControlId kFeedPumps = ControlHandle("frmPanel.lblFeedPumps");
const ControlId kMSIVOpen = ControlHandle("frmPanel.cmdMSIVOpen");
const ControlId kMSIVClose = ControlHandle("frmPanel.cmdMSIVClose");
const ControlId kBreakerOpen = ControlHandle("frmPanel.cmdBreakerOpen");
const ControlId kBreakerClose = ControlHandle("frmPanel.cmdBreakerClose");
const ControlId kSpeedLoad = ControlHandle("frmPanel.lblSpeedLoad");

// Rod positions run from 0, fully inserted, to 48. With a notch of two positions, a full stroke is
// 24 notches, and every move below stays on even positions if it starts on one.
constexpr int kFullyWithdrawn = 48;
constexpr int kNotch = 2;  // positions per notch

// Gives the rate an instance takes when none is typed, and 0 for actions that take none. The unit
// depends on the action: seconds per notch for drifts, seconds per percent of flow for the flow
// controller, and pressure per tick for the regulator. RateMeaning shows the same value to the
// user.
double DefaultRate(A action) {
  switch (action) {
    case A::RodDriftOut:
    case A::RodDriftIn:
      return kSet.rodDriftSecondsPerNotch;
    case A::RecircControllerUp:
    case A::RecircControllerDown:
      return kSet.recircControllerSecondsPerPercent;
    case A::RegulatorHigh:
    case A::RegulatorLow:
      return kSet.regulatorDriftPerTick;
    default:
      return 0;
  }
}

// Gives the severity an instance takes when none is typed: a failed fraction for the scram
// failure, or a count of bypass steps. Every other action gets 0.
double DefaultSeverity(A action) {
  switch (action) {
    case A::ScramFailsToInsert:
      return kSet.scramFailedFraction;
    case A::BypassStuckOpen:
      return kSet.bypassStuckOpenSteps;
    default:
      return 0;
  }
}

// Accepts only text that is entirely one finite number. "12abc" fails because parsing stops before
// the end, "inf" and "nan" parse but fail the finiteness test, and a leading '+' or a blank is
// rejected by from_chars. `out` may already be overwritten when this returns false.
bool ParseNumber(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Splits on spaces and tabs only, so runs of blanks produce no empty words. For example, "RD01
// rod=A\tat 5" gives "RD01", "rod=A", "at", "5". The views point into `text`, so it must outlive
// them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Writes the shortest text that reads back as the same double, so 2.5 gives "2.5" and 30 gives
// "30". This is what lets MalfunctionWords round-trip through ParseMalfunction. A conversion error
// yields "0".
std::string FormatNumber(double value) {
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

// The group whose rod list ("71/131/159/...", rod numbers, blank-padded) holds `rod`, 0 if none.
int GroupOfRod(const PlantState& s, int rod) {
  // Group indexes start at 1; entry 0 of the list is never searched. Each maximal run of digits is
  // one rod number, and any other character ends it. For example, with "71/131/159" and rod 131,
  // 71 ends at '/' with no match, then 131 ends at '/' and its group is returned.
  for (int group = 1; group < static_cast<int>(s.GroupRodList.size()); ++group) {
    const std::string& list = s.GroupRodList[group];
    int value = 0;
    bool digits = false;
    for (char c : list) {
      if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        digits = true;
        // A digit run longer than any rod number is capped one above the last rod, so the sum
        // cannot overflow and the capped value can never match a rod.
        if (value > kRodCount) value = kRodCount + 1;  // no rod; keeps the number small
      } else {
        if (digits && value == rod) return group;
        value = 0;
        digits = false;
      }
    }
    // Checks the last number in the list, which has no separator after it to end it.
    if (digits && value == rod) return group;
  }
  return 0;
}

// The notch a dropped rod falls to: its group's withdraw limit, or fully withdrawn.
int WithdrawLimitOf(const PlantState& s, int rod) {
  // A rod in no group, or a group whose limit text is not a number, has no limit and falls fully
  // out.
  const int group = GroupOfRod(s, rod);
  if (group == 0) return kFullyWithdrawn;
  double limit = 0;
  if (!ParseNumber(s.GroupWithdrawLimit[group], limit)) return kFullyWithdrawn;
  // A fractional limit is truncated and the result is kept in range. For example, "12.9" gives 12,
  // and a negative limit gives 0.
  return std::clamp(static_cast<int>(limit), 0, kFullyWithdrawn);
}

// Moves `rod` from its notch to `target` at once, adding the worth of every notch it passes (as a
// withdrawal or an insertion of the core as it stands) to this tick's rod reactivity.
void MoveRod(Sim& sim, int rod, int target) {
  PlantState& s = sim.state;
  // When the target equals the current position the direction does not matter, because the loop
  // below never runs.
  const int step = target > s.RodPosition[rod] ? kNotch : -kNotch;
  // The divisor and temperature factor are computed once, before the loop, from the present state,
  // so every notch of one move uses the same core conditions.
  const double divisor = RodWorthDivisorFor(s.RPVTemperature, s.RPVPressure, s.ReactorPower);
  const double temperatureFactor = RodTemperatureFactor(s.RPVTemperature);
  while (s.RodPosition[rod] != target) {
    const int next = s.RodPosition[rod] + step;
    // Stops at the last even step that does not pass the target, or at the ends of the stroke. For
    // example, from 10 toward 13 the rod stops at 12, since 14 passes 13. Without this check the
    // loop would never end on an odd or out-of-range target.
    if (next < 0 || next > kFullyWithdrawn || (step > 0 ? next > target : next < target)) break;
    s.RodPosition[rod] = next;
    const double worth = NotchWorth(next, divisor) * temperatureFactor;
    // Withdrawal adds worth and insertion subtracts it. The sum goes into the tick's step, which
    // accumulates, so several moves in one tick add together.
    s.RodReactivityStep += step > 0 ? worth : -worth;
  }
  // Only the selected rod's position is shown on the panel, so only that rod's display is
  // refreshed.
  if (rod == s.SelectedRod) ShowSelectedRodPosition(sim);
}

// Sets the closed flag and shows the close button selected, the same panel state an operator's
// close produces.
void TripMSIVs(Sim& sim) {
  sim.state.MSIVClosed = 1;
  sim.view.SetBackColor(kMSIVClose, kSelectedColor);
  sim.view.SetBackColor(kMSIVOpen, kButtonFace);
}

// Only one accident can be in progress: while AccidentType is nonzero, a later call does nothing,
// including its drywell effects. A drywell break also raises drywell pressure and stops the feed
// pumps at once.
void StartAccident(Sim& sim, int type, bool drywell) {
  PlantState& s = sim.state;
  if (s.AccidentType != 0) return;
  s.AccidentType = type;
  if (drywell) {
    s.DrywellHighPressure = 1;
    s.FeedPumpsRunning = 0;
  }
}

// The instrument a definition fails.
Instrument InstrumentOf(const MalfunctionDefinition& d) {
  // The library stores the instrument as a plain number, and this converts it to the sensor
  // layer's type.
  return static_cast<Instrument>(d.instrument);
}

// What a malfunction does once, when it fires.
void Fire(Sim& sim, const MalfunctionDefinition& d, InsertedMalfunction& m) {
  // Runs once, when an entry turns active. Actions with no one-shot effect here act only through
  // Drive or through the faults rebuilt in RecomputeFaults.
  PlantState& s = sim.state;
  switch (d.action) {
    case A::RodDrop:
      // Out to its group's withdraw limit; a rod already there or beyond falls fully out.
      if (m.rod >= 1 && m.rod <= kRodCount) {
        // For example, with a rod at 10 and its group limit at 30, the rod moves to 30 and adds
        // the worth of ten notches in one tick. With the rod already at 30, it falls to 48. A rod
        // number out of range does nothing.
        const int limit = WithdrawLimitOf(s, m.rod);
        MoveRod(sim, m.rod, limit > s.RodPosition[m.rod] ? limit : kFullyWithdrawn);
      }
      break;
    case A::InstrumentHigh:
      // The sensed readings are refreshed before the fault is set, so the instrument is current at
      // the moment it fails.
      SenseInstruments(s);
      SetInstrumentFault(s, InstrumentOf(d), SensorFault::FailHigh);
      break;
    case A::InstrumentLow:
      SenseInstruments(s);
      SetInstrumentFault(s, InstrumentOf(d), SensorFault::FailLow);
      break;
    case A::InstrumentAsIs: {
      // The refresh matters here: the as-is reading held below is this moment's value rather than
      // the last tick's.
      SenseInstruments(s);
      // Held at what it reads now.
      double reading = 0;
      switch (InstrumentOf(d)) {
        case kSRMInstrument:
          reading = s.SensedSRMCountRate;
          break;
        case kIRMInstrument:
          reading = s.SensedIRMReading;
          break;
        case kAPRMInstrument:
          reading = s.SensedAPRMPower;
          break;
        default:
          break;
      }
      SetInstrumentFault(s, InstrumentOf(d), SensorFault::AsIs, reading);
      break;
    }
    case A::FeedPumpTrip:
      // The count never goes below zero, so tripping one pump with none running leaves 0.
      if (s.FeedPumpsRunning > 0) s.FeedPumpsRunning = s.FeedPumpsRunning - 1;
      sim.view.SetNumberCaption(kFeedPumps, NumberFormat::Int, s.FeedPumpsRunning);
      break;
    case A::BothFeedPumpsTrip:
      s.FeedPumpsRunning = 0;
      sim.view.SetCaption(kFeedPumps, "0");
      break;
    case A::RecircPumpTrip:
      // Only load following ends here. Zeroing the pump speed and coasting the flow down are done
      // by Drive on every tick the entry stays active.
      s.RecircLoadFollow = 0;
      break;
    case A::TurbineTrip:
      // The trip routine runs only for a turbine that is still running, so an existing trip is not
      // repeated.
      if (s.TurbineTripped == 0) TripTurbineGenerator(sim);
      break;
    case A::GeneratorBreakerTrip:
      // Applies only to a closed breaker. Opening it drops the load to 0, ends load following, and
      // switches the speed/load readout to show turbine speed.
      if (s.GeneratorBreakerClosed == 1) {
        s.GeneratorBreakerClosed = 0;
        s.GeneratorLoad = 0;
        s.RecircLoadFollow = 0;
        sim.view.SetBackColor(kBreakerOpen, kSelectedColor);
        sim.view.SetBackColor(kBreakerClose, kButtonFace);
        sim.view.SetNumberCaption(kSpeedLoad, NumberFormat::Int, s.TurbineSpeed);
      }
      break;
    case A::LossOfVacuum:
      // Beyond the turbine trip and the MSIV closure, loss of vacuum also keeps the bypass shut;
      // that part comes through bypassFailedClosed in RecomputeFaults.
      if (s.TurbineTripped == 0) TripTurbineGenerator(sim);
      TripMSIVs(sim);
      break;
    case A::MSIVClosure:
      TripMSIVs(sim);
      break;
    case A::ReliefValveStuckOpen:
      StartAccident(sim, 3, false);
      break;
    case A::SmallSteamLineBreak:
      StartAccident(sim, 1, true);
      break;
    case A::DesignBasisLOCA:
      StartAccident(sim, 2, true);
      break;
    default:
      break;
  }
}

// What an active malfunction does at the start of every tick's models.
void Drive(Sim& sim, const MalfunctionDefinition& d, InsertedMalfunction& m) {
  PlantState& s = sim.state;
  switch (d.action) {
    case A::RodDriftOut:
    case A::RodDriftIn: {
      if (m.rod < 1 || m.rod > kRodCount) break;
      m.progress += 1;
      // Counts ticks up to the rate. With rate 5, the first four ticks do nothing and the fifth
      // moves one notch and restarts the count. A fractional rate such as 2.5 moves on every third
      // tick.
      if (m.progress < m.rate) break;
      m.progress = 0;
      const int position = s.RodPosition[m.rod];
      // A drift moves one notch and stops at the end of the stroke. After that, each later period
      // still calls MoveRod, which changes nothing.
      const int target = d.action == A::RodDriftOut ? std::min(kFullyWithdrawn, position + kNotch)
                                                    : std::max(0, position - kNotch);
      MoveRod(sim, m.rod, target);
      break;
    }
    case A::RecircPumpTrip:
      m.progress += 1;
      // The coast-down pace comes from the tuning, not from the entry's rate: one percent of flow
      // per that many ticks, stopping at natural circulation flow.
      if (m.progress >= kSet.recircCoastDownSecondsPerPercent) {
        m.progress = 0;
        if (s.CoreFlow > kSet.naturalCirculationFlow) StepCoreFlow(sim, -1);
      }
      // The speed is forced to 0 and shown at the start of every tick while the entry is active,
      // so any speed set since the last tick does not last into the models.
      s.RecircPumpSpeed = 0;
      sim.view.SetCaption(kRecircSpeed, "0");
      break;
    case A::RecircControllerUp:
    case A::RecircControllerDown: {
      m.progress += 1;
      if (m.progress < m.rate) break;
      m.progress = 0;
      const bool up = d.action == A::RecircControllerUp;
      // Flow steps one percent per period and stops at the high-speed flow going up and at the
      // lower minimum flow going down.
      if (up && s.CoreFlow < kPlant.recirc.highSpeedFlow) StepCoreFlow(sim, +1);
      if (!up && s.CoreFlow > kPlant.recirc.lowerMinFlow) StepCoreFlow(sim, -1);
      break;
    }
    case A::RegulatorHigh:
      // The offset grows by the rate each tick, downward, until it reaches the cap. For example,
      // with rate 2 it reads -2, -4, -6 and so on. RecomputeFaults passes it to the regulator.
      m.progress = std::max(-kSet.regulatorMaxOffset, m.progress - m.rate);
      break;
    case A::RegulatorLow:
      // The mirror of the case above: the offset grows upward by the rate each tick until it
      // reaches the cap.
      m.progress = std::min(kSet.regulatorMaxOffset, m.progress + m.rate);
      break;
    case A::BypassStuckOpen:
      // Each tick lowers the offset by the per-step pressure times the number of stuck steps,
      // until it reaches the cap. For example, with severity 3 the offset falls three per-step
      // amounts per tick.
      m.progress = std::max(-kSet.bypassStuckOpenMaxOffset,
                            m.progress - kSet.bypassStuckOpenPressurePerStep * m.severity);
      break;
    default:
      break;
  }
}

// The faults of every active malfunction, built anew.
void RecomputeFaults(Sim& sim) {
  PlantFaults faults;
  for (const InsertedMalfunction& m : sim.malfunctions.entries) {
    if (m.phase != MalfunctionPhase::Active) continue;
    const MalfunctionDefinition* d = FindMalfunction(m.id);
    if (d == nullptr) continue;
    switch (d->action) {
      case A::RodStuck:
        // A stuck rod is recorded as a bit indexed by its rod number, and rods out of range are
        // ignored.
        if (m.rod >= 1 && m.rod <= kRodCount) faults.stuckRods.set(static_cast<std::size_t>(m.rod));
        break;
      case A::ScramFailsToInsert:
        // The severity is the fraction that fails, so severity 0.3 lets 0.7 of the worth insert.
        // When several such entries are active, the last one in the list sets the value.
        faults.scramInsertedFraction = std::clamp(1 - m.severity, 0.0, 1.0);
        break;
      case A::AutomaticScramFails:
        faults.automaticScramFails = true;
        break;
      case A::FeedControllerHigh:
        // The controller's output is fixed, and when the high and low failures are both active,
        // the later entry in the list wins.
        faults.feedControllerOutput = kSet.feedControllerHighFactor * kPlant.feedwater.feedPumpCapacity;
        break;
      case A::FeedControllerLow:
        faults.feedControllerOutput = 0;
        break;
      case A::RegulatorHigh:
      case A::RegulatorLow:
        // Regulator offsets from several entries, including a stuck-open bypass, add together.
        faults.regulatorPressureOffset += m.progress;
        break;
      case A::BypassFailsClosed:
      case A::LossOfVacuum:
        faults.bypassFailedClosed = true;
        break;
      case A::BypassStuckOpen:
        // When several stuck-open entries are active, the largest step count applies, but all of
        // their pressure offsets add.
        faults.bypassStuckOpenSteps = std::max(faults.bypassStuckOpenSteps, static_cast<int>(m.severity));
        faults.regulatorPressureOffset += m.progress;
        break;
      case A::HPCIFails:
        faults.hpciFails = true;
        break;
      case A::RCICFails:
        faults.rcicFails = true;
        break;
      case A::LPCIFails:
        faults.lpciFails = true;
        break;
      case A::CoreSprayFails:
        faults.coreSprayFails = true;
        break;
      default:
        break;
    }
  }
  sim.malfunctions.faults = faults;
}

// Emergency cooling that does not start: its start signal goes nowhere.
void HoldFailedCooling(Sim& sim) {
  const PlantFaults& f = sim.malfunctions.faults;
  PlantState& s = sim.state;
  if (f.hpciFails) s.HPCIRunning = 0;
  if (f.rcicFails) s.RCICRunning = 0;
  if (f.lpciFails) s.LPCIInitiated = 0;
  if (f.coreSprayFails) s.CoreSprayInitiated = 0;
}

bool TriggerFires(const Sim& sim, const InsertedMalfunction& m, double now) {
  // AtTime and AfterDelay both compare absolute simulated time, because InsertMalfunction has
  // already turned a delay into a time.
  switch (m.trigger) {
    case MalfunctionTrigger::Now:
      return true;
    case MalfunctionTrigger::AtTime:
    case MalfunctionTrigger::AfterDelay:
      return now >= m.time;
    case MalfunctionTrigger::WhenAbove:
    case MalfunctionTrigger::WhenBelow: {
      const FieldInfo* field = FindField(m.field);
      // The field is looked up by name on every check. A field that is not one plain number never
      // fires, although ParseMalfunction already refuses one.
      if (field == nullptr || !field->IsNumeric() || field->elements != 0) return false;
      const double value = field->read(sim.state, 0);
      // The comparison is strict, so a value exactly at the threshold does not fire.
      return m.trigger == MalfunctionTrigger::WhenAbove ? value > m.threshold : value < m.threshold;
    }
  }
  return false;
}

// An entry whose id no longer matches a definition stays armed and does nothing.
void Activate(Sim& sim, InsertedMalfunction& m, double now) {
  const MalfunctionDefinition* d = FindMalfunction(m.id);
  if (d == nullptr) return;
  // The phase is set before Fire runs, and the faults are rebuilt at once, so the new entry's
  // fault takes effect in the same tick.
  m.phase = MalfunctionPhase::Active;
  m.activatedAt = now;
  Fire(sim, *d, m);
  RecomputeFaults(sim);
}

// One-shot malfunctions have nothing more to do once fired; they stay active in the list (the plant
// carries their effect) until the run ends.

}  // namespace

// Returns a view of a static array, which stays valid for the whole program.
std::span<const MalfunctionDefinition> MalfunctionLibrary() {
  return kLibrary;
}

// Does an exact, case-sensitive match on the id, and returns null for an unknown id.
const MalfunctionDefinition* FindMalfunction(std::string_view id) {
  for (const MalfunctionDefinition& d : kLibrary) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

// Returns empty for a definition that takes no rate. The last branch covers the regulator drifts,
// the only other library entries that take a rate.
std::string RateMeaning(const MalfunctionDefinition& d) {
  if ((d.parameters & kTakesRate) == 0) return {};
  const std::string value = FormatNumber(DefaultRate(d.action));
  switch (d.action) {
    case A::RodDriftOut:
    case A::RodDriftIn:
      return "seconds per notch (default " + value + ")";
    case A::RecircControllerUp:
    case A::RecircControllerDown:
      return "seconds per percent of core flow (default " + value + ")";
    default:
      return "psi per second (default " + value + ")";
  }
}

// Returns empty for a definition that takes no severity. The two texts give the stuck-open
// bypass's step count and, for the scram failure, its fraction.
std::string SeverityMeaning(const MalfunctionDefinition& d) {
  if ((d.parameters & kTakesSeverity) == 0) return {};
  const std::string value = FormatNumber(DefaultSeverity(d.action));
  if (d.action == A::BypassStuckOpen) return "steps of 4 percent open, 1 to 25 (default " + value + ")";
  return "fraction of the rod worth that fails, 0 to 1 (default " + value + ")";
}

// Reads "<id> [key=value ...] [at <s> | after <s> | when <value> > or < <number>]". It returns an
// error text, or empty on success, and writes `out` only on success.
std::string ParseMalfunction(std::string_view text, InsertedMalfunction& out) {
  const std::vector<std::string_view> words = Words(text);
  if (words.empty()) return "no malfunction named";
  const MalfunctionDefinition* d = FindMalfunction(words[0]);
  if (d == nullptr) return "no malfunction " + std::string(words[0]);
  InsertedMalfunction m;
  m.id = std::string(d->id);
  m.rate = DefaultRate(d->action);
  m.severity = DefaultSeverity(d->action);
  std::size_t i = 1;
  for (; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const std::size_t eq = word.find('=');
    // The first word without '=' ends the parameters and must start the trigger.
    if (eq == std::string_view::npos) break;
    const std::string_view key = word.substr(0, eq);
    const std::string_view value = word.substr(eq + 1);
    // A key is accepted only when the definition takes it; any other key gives "takes no". If a
    // key is repeated, the later value overrides the earlier one.
    if (key == "rod" && (d->parameters & kTakesRod) != 0) {
      m.rod = RodOfIdentifier(value);
      // RodOfIdentifier returning 0 means the identifier names no rod. The typed text is kept in
      // rodId so the rod can be written back in the same form.
      if (m.rod == 0) return "no rod " + std::string(value);
      m.rodId = std::string(value);
    } else if (key == "rate" && (d->parameters & kTakesRate) != 0) {
      if (!ParseNumber(value, m.rate) || m.rate <= 0 || m.rate > 3600)
        return "rate " + std::string(value) + " is not a number from 0 to 3600";
    } else if (key == "severity" && (d->parameters & kTakesSeverity) != 0) {
      // A bypass stuck-open takes from 0 to 25 steps; the scram failure takes a fraction from 0 to
      // 1.
      const double most = d->action == A::BypassStuckOpen ? 25 : 1;
      if (!ParseNumber(value, m.severity) || m.severity < 0 || m.severity > most)
        return "severity " + std::string(value) + " is not a number from 0 to " + FormatNumber(most);
    } else {
      return std::string(d->id) + " takes no " + std::string(key);
    }
  }
  // A rod action cannot be armed without its rod, even when no other parameter is given.
  if ((d->parameters & kTakesRod) != 0 && m.rod == 0) return std::string(d->id) + " needs rod=<rod id>";
  if (i < words.size()) {
    const std::string_view kind = words[i];
    const std::size_t left = words.size() - i;
    // The trigger must use up the rest of the words exactly. "at 30" is two words and "when F > 5"
    // is four, so any extra word is an error.
    if ((kind == "at" || kind == "after") && left == 2) {
      // For "after", this holds the delay. InsertMalfunction adds the insertion time to it.
      if (!ParseNumber(words[i + 1], m.time) || m.time < 0 || m.time > 1e9)
        return std::string(kind) + " needs a time in seconds";
      m.trigger = kind == "at" ? MalfunctionTrigger::AtTime : MalfunctionTrigger::AfterDelay;
    } else if (kind == "when" && left == 4) {
      const FieldInfo* field = FindField(words[i + 1]);
      // The same scalar-number test that TriggerFires applies, checked here so a bad field is
      // refused when it is typed.
      if (field == nullptr || !field->IsNumeric() || field->elements != 0)
        return "no plant value " + std::string(words[i + 1]);
      if (words[i + 2] != ">" && words[i + 2] != "<") return "when needs > or <";
      if (!ParseNumber(words[i + 3], m.threshold)) return "when needs a number to compare with";
      // Stores the field's own name rather than the typed word, and this is the name TriggerFires
      // looks up.
      m.field = std::string(field->name);
      m.trigger = words[i + 2] == ">" ? MalfunctionTrigger::WhenAbove : MalfunctionTrigger::WhenBelow;
    } else {
      return "a trigger is 'at <s>', 'after <s>' or 'when <value> > <number>'";
    }
  }
  out = m;
  return {};
}

// Does the inverse of ParseMalfunction: the text it writes parses back to the same instance. An
// unknown id gives just the id.
std::string MalfunctionWords(const InsertedMalfunction& m) {
  std::string words = m.id;
  const MalfunctionDefinition* d = FindMalfunction(m.id);
  if (d == nullptr) return words;
  if ((d->parameters & kTakesRod) != 0) words += " rod=" + m.rodId;
  if ((d->parameters & kTakesRate) != 0) words += " rate=" + FormatNumber(m.rate);
  if ((d->parameters & kTakesSeverity) != 0) words += " severity=" + FormatNumber(m.severity);
  switch (m.trigger) {
    case MalfunctionTrigger::Now:
      break;
    case MalfunctionTrigger::AtTime:
      words += " at " + FormatNumber(m.time);
      break;
    case MalfunctionTrigger::AfterDelay:
      // As inserted: the delay from the insertion.
      words += " after " + FormatNumber(m.time - m.insertedAt);
      break;
    case MalfunctionTrigger::WhenAbove:
    case MalfunctionTrigger::WhenBelow:
      words += " when " + m.field + (m.trigger == MalfunctionTrigger::WhenAbove ? " > " : " < ") +
               FormatNumber(m.threshold);
      break;
  }
  return words;
}

std::string InsertMalfunction(Sim& sim, std::string_view words) {
  // Refuses to insert with no run going or during an examination objective; either way, nothing is
  // added.
  if (sim.activeRuns == 0) return "no run is going: start an initial condition first";
  if (sim.state.ObjectiveNumber != 0) return "no malfunction during an examination objective";
  InsertedMalfunction m;
  if (std::string error = ParseMalfunction(words, m); !error.empty()) return error;
  const double now = sim.scheduler.Now();
  m.insertedAt = now;
  // Turns a delay into an absolute time. For example, inserting "after 30" at time 100 gives 130.
  if (m.trigger == MalfunctionTrigger::AfterDelay) m.time = now + m.time;
  // Armed: even one without a trigger acts from the start of the next tick's models, where every
  // malfunction acts, so that its effect is part of a tick (a dropped rod's worth, a trip's alarms).
  sim.malfunctions.entries.push_back(m);
  return {};
}

// Clears every non-cleared entry with this id, not only the first. Cleared entries stay in the
// list, marked cleared.
std::string ClearMalfunction(Sim& sim, std::string_view id) {
  const MalfunctionDefinition* d = FindMalfunction(id);
  if (d == nullptr) return "no malfunction " + std::string(id);
  bool cleared = false;
  bool armedOnly = true;
  for (InsertedMalfunction& m : sim.malfunctions.entries) {
    if (m.id != id || m.phase == MalfunctionPhase::Cleared) continue;
    // An armed one can always be taken back; an active one where its effect can end.
    if (m.phase == MalfunctionPhase::Active && !d->clearable) {
      // An active entry that cannot be cleared is skipped. If nothing else was cleared, this makes
      // the answer "cannot be cleared" rather than "is not inserted".
      armedOnly = false;
      continue;
    }
    if (m.phase == MalfunctionPhase::Active) {
      switch (d->action) {
        case A::InstrumentHigh:
        case A::InstrumentLow:
        case A::InstrumentAsIs:
          // An instrument's fault lives in the plant state, so it is removed there and the
          // readings are refreshed. Only active entries had set one.
          SetInstrumentFault(sim.state, InstrumentOf(*d), SensorFault::None);
          SenseInstruments(sim.state);
          break;
        default:
          break;
      }
    }
    m.phase = MalfunctionPhase::Cleared;
    cleared = true;
  }
  if (!cleared) {
    return armedOnly ? std::string(id) + " is not inserted" : std::string(id) + " cannot be cleared";
  }
  // Rebuilding the faults drops what the cleared entries contributed.
  RecomputeFaults(sim);
  return {};
}

void ResetMalfunctions(Sim& sim) {
  // Instrument faults are removed from the plant state before the list is emptied, because they
  // are stored there and not in the rebuilt faults. Entries in every phase are visited.
  if (sim.malfunctions.empty()) return;
  for (const InsertedMalfunction& m : sim.malfunctions.entries) {
    const MalfunctionDefinition* d = FindMalfunction(m.id);
    if (d != nullptr && d->instrument != 0)
      SetInstrumentFault(sim.state, InstrumentOf(*d), SensorFault::None);
  }
  sim.malfunctions = {};
}

void MalfunctionsBeforeModels(Sim& sim) {
  const double now = sim.scheduler.Now();
  bool changed = false;
  // An entry armed until now can fire and then be driven in the same pass. For example, a drift
  // with rate 1 moves its first notch in the tick it fires.
  for (std::size_t i = 0; i < sim.malfunctions.entries.size(); ++i) {
    InsertedMalfunction& m = sim.malfunctions.entries[i];
    if (m.phase == MalfunctionPhase::Armed && TriggerFires(sim, m, now)) {
      Activate(sim, m, now);
      changed = true;
    }
    if (m.phase != MalfunctionPhase::Active) continue;
    const MalfunctionDefinition* d = FindMalfunction(m.id);
    if (d == nullptr) continue;
    Drive(sim, *d, m);
    changed = true;
  }
  // Every active entry sets `changed`, so the faults are rebuilt each tick while any entry is
  // active, which picks up the growing regulator offsets.
  if (changed) RecomputeFaults(sim);
  // This runs every tick, even with no change, so cooling that some earlier step started is
  // stopped before the models run.
  HoldFailedCooling(sim);
}

// Called after each model with that model's procedure; only the protection model is acted on.
void MalfunctionsAfterModel(Sim& sim, void (*model)(Sim&)) {
  // The protection logic starts the emergency cooling: a system that fails to start does not.
  if (model == UpdateProtectionAndAlarms) HoldFailedCooling(sim);
}

}  // namespace oxa
