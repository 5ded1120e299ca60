// The plant state record: every simulation value of one simulator, by the names that the models,
// the panel, the snapshot files and the headless runner use.
//
// Units: power and APRM in percent of rated; reactivity in delta-k/k; period in s; pressure in psig;
// temperature in deg F; level in inches; flows in lb/s (indications in Mlb/hr); core flow and pump speed
// in percent; SRM in counts per second; rod positions in notches 0 (full in) .. 48 (full out).
// Every rate is per tick (one simulated second).
//
// Types: Int16 (16-bit, rounds half to even and saturates), double, Number (remembers whether it holds a
// whole number), std::string (texts, UTF-8 in memory; snapshot files hold Windows-1252).
// Arrays indexed from 1 keep an unused element 0 so that RodPosition[n] is rod n.
//
// Lifecycle: a fresh record has every value 0 and every text empty. StartInitialCondition sets the values
// of its initial condition, RunSimulation clears the transient values at the start of a run, and the
// models change them tick by tick.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"

namespace oxa {

inline constexpr int kRodCount = 185;
inline constexpr int kGroupCount = 40;
inline constexpr int kAlarmCount = 150;

using RodInt16Array = std::array<Int16, kRodCount + 1>;           // index 1..185
using RodTextArray = std::array<std::string, kRodCount + 1>;      // index 1..185
using GroupTextArray = std::array<std::string, kGroupCount + 1>;  // index 1..40
using AlarmLatchArray = std::array<Int16, kAlarmCount + 1>;       // index 1..150
inline constexpr int kExamQuestionCount = 20;
using QuestionInt16Array = std::array<Int16, kExamQuestionCount + 1>;  // index 1..20
using TextList = std::vector<std::string>;                             // SavedAlarmLines(i) is element i - 1

// One line per value: type, name, then unit and range. The same list drives the structure, the JSON
// state dump of the headless runner and the trace columns.
// clang-format off
#define OXA_PLANT_STATE_FIELDS(X)                                                                        \
  /* Mode of the run */                                                                                  \
  X(Int16, ICNumber)              /* 1..7: 1 source range .. 6 100 percent, 7 custom */                  \
  X(std::string, ICName)          /* caption of lblICName */                                             \
  X(Number, LessonNumber)         /* 0 free run, 1..5 lessons, 7 demonstrations, 9 introduction */       \
  X(Int16, TutorialActive)        /* flag */                                                             \
  X(Int16, TutorialStep)          /* lesson x 100 + page; 0 none */                                      \
  X(Int16, ObjectiveNumber)       /* 0 none, 1..5, 6 all done */                                         \
  X(Number, Score)                /* points, live objective score */                                    \
  X(Number, CarriedScore)         /* points handed to and from the score screen */                      \
  X(Number, ExamTotalPoints)      /* points over the objectives */                                       \
  X(Int16, TickCount)             /* ticks since the run started, saturates at 32767 */                  \
  X(std::string, PendingCommand)  /* command word for the next tick, or empty */                        \
  X(Number, ClockHours)           /* h, objective clock */                                               \
  X(Number, ClockMinutes)         /* min */                                                              \
  X(Number, ClockSeconds)         /* s */                                                                \
  X(std::string, ClockHoursText)                                                                         \
  X(std::string, ClockMinutesText)                                                                       \
  X(std::string, ClockSecondsText)                                                                       \
  X(Number, ElapsedSeconds)       /* s, fractional while the turbine loops advance the clock */          \
  X(std::string, ICDescription)   /* description of a custom IC slot, "EMPTY" = free */                  \
  X(Int16, CustomICSlot)          /* 1..10 */                                                            \
  X(Int16, FreeICSlot)            /* 0..10, lowest free slot, 0 = none */                                \
  X(std::string, ICFilePath)      /* slot file being read or written */                                  \
  X(std::string, HelpTopic)       /* help page to show next */                                           \
  X(std::string, HelpWindow)      /* "Main", "MainNoShow", "UpperLeft", "LowerLeft" */                   \
  X(std::string, DocumentKey)     /* document or web page to open next */                               \
  X(double, WaitUntil)            /* s, deadline of the WaitSeconds in progress */                       \
  /* Control rods */                                                                                     \
  X(RodInt16Array, RodPosition)   /* notch 0..48 per rod */                                              \
  X(RodTextArray, RodID)          /* "18-59" .. "42-03" */                                               \
  X(GroupTextArray, GroupRodList) /* 91-character rod lists, "/"-terminated numbers, blank padded */     \
  X(GroupTextArray, GroupInsertLimit)   /* two-digit notch texts */                                      \
  X(GroupTextArray, GroupWithdrawLimit) /* two-digit notch texts */                                      \
  X(Int16, SelectedRod)           /* 1..185 */                                                           \
  X(Int16, MovedRodPosition)      /* notch of the selected rod after this tick's move */                 \
  X(Int16, RodGroup)              /* 1..40 */                                                            \
  X(Int16, RodWithdrawLimit)      /* notch */                                                            \
  X(Int16, RodInsertLimit)        /* notch */                                                            \
  X(Int16, WithdrawPastLimit)     /* flag */                                                             \
  X(Int16, InsertPastLimit)       /* flag */                                                             \
  X(Int16, NextRodScanGroup)      /* 1..40 */                                                            \
  X(Int16, NextRodWithdrawUsed)   /* flag */                                                             \
  X(Int16, RodSelectOpened)       /* flag */                                                             \
  X(double, RodReactivityStep)    /* delta-k/k added by this tick's notch move */                        \
  X(double, RodWorthDivisor)      /* dimensionless, > 0 */                                               \
  X(Int16, RodWithdrawalBlock)    /* flag */                                                             \
  X(Int16, RWMBlockState)         /* 0, 1, 2; only cleared and restored */                              \
  X(Int16, SequenceCharPos)       /* scratch of the rod list scan */                                     \
  X(std::string, RodListChar)     /* scratch */                                                          \
  X(std::string, RodListToken)    /* scratch; last rod found by a next-rod button */                     \
  X(Int16, RodLoopIndex)          /* scratch 1..185 */                                                   \
  /* Reactor and nuclear instruments */                                                                  \
  X(Number, ReactorPower)         /* percent, 2.12e-8..124 after a power update */                       \
  X(double, Reactivity)           /* delta-k/k, never exactly 0 after UpdateReactivity */                \
  X(double, ReactorPeriod)        /* s, positive = rising power */                                       \
  X(Number, PeriodNoise)          /* s */                                                                \
  X(double, PreviousPower)        /* percent */                                                          \
  X(double, PowerChange)          /* percent */                                                          \
  X(Number, FlowReactivityStep)   /* delta-k/k added by this tick's core-flow step */                    \
  X(Number, APRMPower)            /* percent, 0 below 1 */                                               \
  X(Number, SRMCountRate)         /* counts per second, <= 1e6 when shown */                             \
  X(Int16, SRMDetectorPosition)   /* 0 (in) .. 100 (out), steps of 4 */                                  \
  X(Int16, IRMRange)              /* 1..10 */                                                            \
  X(Number, IRMReading)           /* scale units, 0..40 odd ranges, 0..125 even */                       \
  /* Vessel, feedwater and steam */                                                                      \
  X(double, RPVPressure)          /* psig, >= 0 */                                                       \
  X(double, PreviousPressure)     /* psig */                                                             \
  X(double, PressureChange)       /* psi */                                                              \
  X(double, RPVTemperature)       /* deg F, >= 84 */                                                     \
  X(double, HeatupRate)           /* deg F per tick */                                                   \
  X(Number, PressureError)        /* steam demand in percent */                                          \
  X(Int16, BypassDemand)          /* steps of 4 percent opening, >= 0 */                                 \
  X(Int16, GeneratorLoad)         /* MWe */                                                              \
  X(double, RPVLevel)             /* inches, whole, 10..220 */                                           \
  X(double, RPVWaterMass)         /* lb, 505000 at normal level */                                       \
  X(Number, LevelSetpoint)        /* inches, 159..221 */                                                 \
  X(double, LevelError)           /* lb */                                                               \
  X(Int16, FeedPumpsRunning)      /* 0..2 */                                                             \
  X(double, FeedwaterFlow)        /* lb/s */                                                             \
  X(double, FeedwaterFlowIndicated) /* Mlb/hr */                                                         \
  X(double, SteamFlow)            /* lb/s */                                                             \
  X(double, SteamFlowIndicated)   /* Mlb/hr */                                                           \
  X(Int16, MSIVClosed)            /* flag */                                                             \
  X(Int16, AccidentType)          /* 0 none, 1 small steam line break, 2 large break, 3 stuck-open SRV */ \
  /* Recirculation */                                                                                    \
  X(Number, CoreFlow)             /* percent of rated */                                                 \
  X(Number, RecircPumpSpeed)      /* percent */                                                          \
  X(Int16, RecircLoadFollow)      /* flag */                                                             \
  X(Int16, RecircRunback)         /* flag */                                                             \
  /* Turbine generator */                                                                                \
  X(double, TurbineSpeed)         /* rpm: 3 turning gear, 900, 1800 rated */                             \
  X(Int16, TurbineTargetSpeed)    /* rpm: 0, 900, 1800 */                                                \
  X(Int16, RunupRate)             /* 0 none, 4 FAST, 8 SLOW */                                           \
  X(Int16, RunupRateFast)         /* flag */                                                             \
  X(Int16, RunupRateSlow)         /* flag */                                                             \
  X(Int16, TurbineTripped)        /* flag */                                                             \
  X(Int16, GeneratorBreakerClosed) /* flag */                                                            \
  X(std::string, BreakerCommand)  /* "CloseBreaker" or empty */                                          \
  X(std::string, SpeedAdjustRequest) /* "RaiseSpeed", "LowerSpeed" or empty */                           \
  X(double, LoadSet)              /* percent, 0..106 */                                                  \
  X(Int16, SynchroscopeAngle)     /* degrees 10..360, steps of 10; 360 in phase */                       \
  X(double, SynchSpeedDeviation)  /* rpm */                                                              \
  X(Int16, OutOfPhaseSynch)       /* flag */                                                             \
  X(Int16, MSIVTurbineTrip)       /* -1 or 0 */                                                          \
  X(double, PaceTimerStart)       /* s of the scheduler clock at the start of a paced wait */            \
  X(Int16, ModeSwitch)            /* 1 SHUTDOWN, 2 STARTUP, 3 RUN */                                     \
  /* Protection, alarms and emergency core cooling */                                                    \
  X(Int16, ScramActive)           /* flag */                                                             \
  X(Int16, ManualScram)           /* flag */                                                             \
  X(AlarmLatchArray, AlarmLatch)  /* flags 1..150 */                                                     \
  X(Int16, AlarmLineCount)        /* alarm lines stored in a snapshot */                                 \
  X(TextList, SavedAlarmLines)    /* alarm lines of a snapshot, top line first */                       \
  X(Int16, ECCSInitiationTime)    /* TickCount when HPCI and RCIC initiated */                           \
  X(Int16, CoreSprayInitiated)    /* flag */                                                             \
  X(Number, CoreSprayFlow)        /* gpm */                                                              \
  X(Int16, LPCIInitiated)         /* flag */                                                             \
  X(Number, LPCIFlow)             /* gpm */                                                              \
  X(Int16, HPCIRunning)           /* flag */                                                             \
  X(Number, HPCIFlow)             /* gpm */                                                              \
  X(Int16, RCICRunning)           /* flag */                                                             \
  X(Number, RCICFlow)             /* gpm */                                                              \
  X(Int16, HPCIRCICLockout)       /* flag */                                                             \
  X(Int16, DrywellHighPressure)   /* flag */                                                             \
  X(Int16, ECCSPanelOpened)       /* flag */                                                             \
  /* Operator-action flags read by the tutorial highlighting */                                          \
  X(Int16, RecircRaisePressed)                                                                           \
  X(Int16, LevelSetLowerPressed)                                                                         \
  X(Int16, LoadSetLowerPressed)                                                                          \
  X(Int16, MSIVClosePressed)                                                                             \
  X(Int16, MSIVOpenPressed)                                                                              \
  /* Certification: the score screen, the student and the examinations (never in snapshots) */          \
  X(Number, ObjectiveMet)         /* 0/1, this run met its goal */                                       \
  X(Number, FailedOnce)           /* 0/1, a run of this objective did not meet its goal */               \
  X(Number, CertificationTerminated) /* 0/1, the examination is over as failed */                        \
  X(std::string, FailureText)     /* reasons the goal was not met, CR LF after each */                   \
  X(Int16, TimeBonus)             /* -1 true, 0 false: the run ended within its bonus time */            \
  X(Number, BestPossibleTotal)    /* points still reachable */                                           \
  X(Number, HeatupRateResult)     /* deg F per hour, objective 2 */                                      \
  X(Number, DurationHours)        /* h of the run */                                                     \
  X(Number, DurationMinutes)      /* min */                                                              \
  X(Number, DurationSeconds)      /* s */                                                                \
  X(std::string, SRMText)         /* the SRM count rate as the exit parameters show it */                \
  X(std::string, PeriodText)      /* the period as the exit parameters show it */                       \
  X(Int16, PassNotPossible)       /* -1 true, 0 false: 400 points can no longer be reached */            \
  X(Int16, SimScore)              /* percent, simulator examination result, 0 none */                    \
  X(Int16, WrittenScore)          /* percent, written examination result, 0 none */                      \
  X(Int16, StudentRecordNo)       /* record of the signed-in student in Students.dat, 2.. */             \
  X(Int16, StudentRecordCount)    /* records in Students.dat when last counted */                        \
  X(Int16, StudentNumber)         /* record number - 1 */                                                \
  X(std::string, StudentName)     /* the 30-character name field, padding blanks kept */                 \
  X(std::string, WrittenExamDate) /* date of the saved written score, empty none */                      \
  X(std::string, SimExamDate)     /* date of the saved simulator score, empty none */                    \
  X(Int16, StudentFlag)           /* 1 keeps CLEAR ALL EXAM DATA and HELP shown */                       \
  X(Int16, SimExamAttempted)      /* -1 true, 0 false: a simulator examination started since sign-in */  \
  X(Int16, WrittenExamFailed)     /* -1 true, 0 false: the last written examination failed */            \
  X(Number, OverallScore)         /* percent, mean of the two counted scores */                          \
  X(std::string, CertificationStatus) /* "STUDENT", "CERTIFIED REACTOR OPERATOR", ... */                 \
  X(QuestionInt16Array, QuestionAnswered) /* -1 answered, 0 not, questions 1..20 */                      \
  /* Values only stored in snapshots */                                                                  \
  X(Int16, SpareInt7)                                                                                    \
  X(Int16, SpareInt16)                                                                                   \
  X(double, SpareDouble36)                                                                               \
  X(Int16, SpareInt69)                                                                                   \
  X(std::string, SpareString74)                                                                          \
  X(Int16, ICReferenceValue)
// clang-format on

struct PlantState {
#define OXA_DECLARE_FIELD(type, name) type name{};
  OXA_PLANT_STATE_FIELDS(OXA_DECLARE_FIELD)
#undef OXA_DECLARE_FIELD

  // Calls visit(name, value) for every value in declaration order.
  template <class Visitor>
  void ForEachField(Visitor&& visit) {
#define OXA_VISIT_FIELD(type, name) visit(#name, name);
    OXA_PLANT_STATE_FIELDS(OXA_VISIT_FIELD)
#undef OXA_VISIT_FIELD
  }
  template <class Visitor>
  void ForEachField(Visitor&& visit) const {
#define OXA_VISIT_FIELD(type, name) visit(#name, name);
    OXA_PLANT_STATE_FIELDS(OXA_VISIT_FIELD)
#undef OXA_VISIT_FIELD
  }
};

// ---- Physical ranges ----
//
// The range that each numeric value stored in a snapshot can physically hold, in the unit of its field.
// A value read from a file outside its range, or a number that is not finite, makes the file unreadable.
// The ranges are wide on purpose: every state the models can reach lies well inside them (the built-in
// initial conditions and long random soaks are tested against them); they only refuse values that no
// plant state can hold, such as 1e308 psig, or that would index past a table (a rod position of 49).
// For an array the range holds for every element.
struct ValueRange {
  double min;
  double max;
  // False for NaN.
  constexpr bool Contains(double value) const { return value >= min && value <= max; }
};

struct NamedValueRange {
  std::string_view name;
  ValueRange range;
};

namespace ranges {
inline constexpr double kAnyFinite = std::numeric_limits<double>::max();
inline constexpr ValueRange kFlag{-1, 1};              // 1 (or -1) set, 0 clear
inline constexpr ValueRange kAnyInt16{-32768, 32767};  // values only stored, or scratch
inline constexpr ValueRange kAnyNumber{-kAnyFinite, kAnyFinite};
inline constexpr ValueRange kPowerPercent{0, 200};        // the models limit power to 124 percent
inline constexpr ValueRange kPressurePsig{-14.7, 10000};  // a perfect vacuum .. far above any vessel
inline constexpr ValueRange kPressureStepPsi{-10000, 10000};
inline constexpr ValueRange kTemperatureF{-459.67, 10000};  // absolute zero .. far above boiling
inline constexpr ValueRange kLevelInches{-1000, 1000};      // the models keep 10..220
inline constexpr ValueRange kMassFlowLbPerS{-1e7, 1e7};
inline constexpr ValueRange kIndicatedFlowMlbPerHr{-1e5, 1e5};
inline constexpr ValueRange kEccsFlowGpm{0, 1e6};
inline constexpr ValueRange kRodNotch{0, 48};
inline constexpr ValueRange kTickCount{0, 32767};
inline constexpr ValueRange kReactivityStep{-1, 1};  // delta-k/k of one tick's move
}  // namespace ranges

// clang-format off
inline constexpr NamedValueRange kPhysicalRanges[] = {
    // Power and neutron instruments
    {"ReactorPower",           ranges::kPowerPercent},
    {"APRMPower",              ranges::kPowerPercent},
    {"PreviousPower",          ranges::kPowerPercent},
    {"PowerChange",            {-1000, 1000}},          // percent per tick
    {"Reactivity",             {-1e6, 1e6}},            // delta-k/k; feedback accumulates after a scram
    {"ReactorPeriod",          ranges::kAnyNumber},     // s; near-zero reactivity gives any finite period
    {"RodReactivityStep",      ranges::kReactivityStep},
    {"FlowReactivityStep",     ranges::kReactivityStep},
    {"RodWorthDivisor",        {0, 1e6}},               // dimensionless
    {"SRMCountRate",           {0, 1e12}},              // counts per second
    {"SRMDetectorPosition",    {0, 100}},               // 0 in .. 100 out
    {"IRMRange",               {0, 10}},
    {"IRMReading",             {0, 1000}},              // scale units, 0..125
    // Vessel, feedwater and steam
    {"RPVPressure",            ranges::kPressurePsig},
    {"PreviousPressure",       ranges::kPressurePsig},
    {"PressureChange",         ranges::kPressureStepPsi},
    {"RPVTemperature",         ranges::kTemperatureF},
    {"HeatupRate",             {-10000, 10000}},        // deg F per tick
    {"PressureError",          {-20000, 20000}},        // percent steam demand, 1.176 per psi off 920
    {"BypassDemand",           {0, 32767}},             // steps of 4 percent opening
    {"GeneratorLoad",          ranges::kAnyInt16},      // MWe, 11.5 per percent of demand
    {"RPVLevel",               ranges::kLevelInches},
    {"LevelSetpoint",          ranges::kLevelInches},
    {"RPVWaterMass",           {0, 1e10}},              // lb
    {"LevelError",             {-1e10, 1e10}},          // lb
    {"FeedPumpsRunning",       {0, 2}},
    {"FeedwaterFlow",          ranges::kMassFlowLbPerS},
    {"FeedwaterFlowIndicated", ranges::kIndicatedFlowMlbPerHr},
    {"SteamFlow",              ranges::kMassFlowLbPerS},
    {"SteamFlowIndicated",     ranges::kIndicatedFlowMlbPerHr},
    {"MSIVClosed",             ranges::kFlag},
    {"AccidentType",           {0, 3}},
    // Recirculation
    {"CoreFlow",               {0, 200}},               // percent of rated
    {"RecircPumpSpeed",        {0, 200}},               // percent
    {"RecircLoadFollow",       ranges::kFlag},
    {"RecircRunback",          ranges::kFlag},
    // Control rods
    {"RodPosition",            ranges::kRodNotch},
    {"SelectedRod",            {0, 185}},               // 0 none
    {"MovedRodPosition",       ranges::kRodNotch},
    {"RodGroup",               {0, 40}},
    {"NextRodScanGroup",       {0, 40}},
    {"RodWithdrawLimit",       ranges::kRodNotch},
    {"RodInsertLimit",         ranges::kRodNotch},
    {"WithdrawPastLimit",      ranges::kFlag},
    {"InsertPastLimit",        ranges::kFlag},
    {"RodWithdrawalBlock",     ranges::kFlag},
    {"RWMBlockState",          {0, 2}},
    {"SequenceCharPos",        ranges::kAnyInt16},
    // Turbine generator
    {"TurbineSpeed",           {0, 10000}},             // rpm
    {"TurbineTargetSpeed",     {0, 1800}},              // rpm
    {"RunupRate",              {0, 8}},
    {"RunupRateFast",          ranges::kFlag},
    {"RunupRateSlow",          ranges::kFlag},
    {"TurbineTripped",         ranges::kFlag},
    {"GeneratorBreakerClosed", ranges::kFlag},
    {"LoadSet",                {0, 200}},               // percent
    {"SynchroscopeAngle",      {0, 370}},               // degrees
    {"SynchSpeedDeviation",    {-10000, 10000}},        // rpm
    {"OutOfPhaseSynch",        ranges::kFlag},
    {"PaceTimerStart",         {0, 1e12}},              // s of the scheduler clock
    {"ModeSwitch",             {0, 3}},                 // 1 SHUTDOWN, 2 STARTUP, 3 RUN
    // Protection, alarms and emergency core cooling
    {"ScramActive",            ranges::kFlag},
    {"ManualScram",            ranges::kFlag},
    {"AlarmLineCount",         {0, 32767}},
    {"ECCSInitiationTime",     ranges::kTickCount},
    {"CoreSprayInitiated",     ranges::kFlag},
    {"CoreSprayFlow",          ranges::kEccsFlowGpm},
    {"LPCIInitiated",          ranges::kFlag},
    {"LPCIFlow",               ranges::kEccsFlowGpm},
    {"HPCIRunning",            ranges::kFlag},
    {"HPCIFlow",               ranges::kEccsFlowGpm},
    {"RCICRunning",            ranges::kFlag},
    {"RCICFlow",               ranges::kEccsFlowGpm},
    {"HPCIRCICLockout",        ranges::kFlag},
    {"DrywellHighPressure",    ranges::kFlag},
    {"ECCSPanelOpened",        ranges::kFlag},
    // Operator-action flags
    {"RecircRaisePressed",     ranges::kFlag},
    {"LevelSetLowerPressed",   ranges::kFlag},
    {"LoadSetLowerPressed",    ranges::kFlag},
    {"MSIVClosePressed",       ranges::kFlag},
    {"MSIVOpenPressed",        ranges::kFlag},
    // Run counters and the objective clock (from TickCount)
    {"TickCount",              ranges::kTickCount},
    {"ClockHours",             {0, 100}},
    {"ClockMinutes",           {0, 60}},
    {"ClockSeconds",           {0, 60}},
    // Values only stored
    {"SpareInt7",              ranges::kAnyInt16},
    {"SpareInt16",             ranges::kAnyInt16},
    {"SpareDouble36",          ranges::kAnyNumber},
    {"SpareInt69",             ranges::kAnyInt16},
    {"ICReferenceValue",       ranges::kAnyInt16},
};
// clang-format on

// The physical range of the named value, or nullptr when it has none (texts, values never stored).
constexpr const ValueRange* PhysicalRange(std::string_view name) {
  for (const NamedValueRange& entry : kPhysicalRanges) {
    if (entry.name == name) return &entry.range;
  }
  return nullptr;
}

}  // namespace oxa
