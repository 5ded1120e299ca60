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
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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
// Instruments whose reading can fail (physics/sensors.h names them), indexed 1..kInstrumentCount.
inline constexpr int kInstrumentCount = 8;
using InstrumentInt16Array = std::array<Int16, kInstrumentCount + 1>;    // index 1..8
using InstrumentDoubleArray = std::array<double, kInstrumentCount + 1>;  // index 1..8

// The range that a numeric value can physically hold, in the unit of its field.
struct ValueRange {
  double min;
  double max;
  // False for NaN.
  constexpr bool Contains(double value) const { return value >= min && value <= max; }
};

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();
inline constexpr double kAnyFinite = std::numeric_limits<double>::max();

// The kind of a field: a set of these bits.
using FieldKinds = unsigned;
inline constexpr FieldKinds kState = 1;      // kept through the start of a run
inline constexpr FieldKinds kTransient = 2;  // cleared at the start of every run
inline constexpr FieldKinds kRecorded = 4;   // a plant value worth a trend or a recorder

// One line per value: type, name, unit, physical range (min, max) and kind; a comment gives the values
// it takes in practice. The same list declares the record, drives the JSON state dump of the headless
// runner and the trace columns (through ForEachField) and gives the table of field facts (PlantFields).
//
// Unit: the unit of the value ("flag" for 1/0 or -1/0 flags, "code" for an enumeration, "index" for a
// table index, "text" for texts, "1" for a plain number).
// Physical range: the values the field can physically hold in its unit; -kUnbounded .. kUnbounded (infinity)
// where it has none. The ranges are wide on purpose: every state the models can reach lies well inside them
// (the built-in initial conditions and long random soaks are tested against them); they only refuse values
// that no plant state can hold, such as 1e308 psig, or that would index past a table (a rod position of 49).
// For an array the range holds for every element; a text has no range.
// Kind: kState (kept through the start of a run) or kTransient (cleared at the start of every run),
// with kRecorded added for a plant value worth a trend or a recorder.
// clang-format off
#define OXA_PLANT_STATE_FIELDS(X)                                                                                                                        \
  /* Mode of the run */                                                                                                                                  \
  X(Int16, ICNumber, "code", 0, 7, kState)                                       /* 1..7: 1 source range .. 6 100 percent, 7 custom */                   \
  X(std::string, ICName, "text", -kUnbounded, kUnbounded, kState)                /* caption of lblICName */                                              \
  X(Number, LessonNumber, "code", 0, 9, kState)                                  /* 0 free run, 1..5 lessons, 7 demonstrations, 9 introduction */        \
  X(Int16, TutorialActive, "flag", -1, 1, kState)                                /* flag */                                                              \
  X(Int16, TutorialStep, "code", 0, 999, kState)                                 /* lesson x 100 + page; 0 none */                                       \
  X(Int16, ObjectiveNumber, "code", 0, 6, kState)                                /* 0 none, 1..5, 6 all done */                                          \
  X(Number, Score, "points", -kUnbounded, kUnbounded, kState | kRecorded)        /* points, live objective score */                                      \
  X(Number, CarriedScore, "points", -kUnbounded, kUnbounded, kState)             /* points handed to and from the score screen */                        \
  X(Number, ExamTotalPoints, "points", -kUnbounded, kUnbounded, kState)          /* points over the objectives */                                        \
  X(Int16, TickCount, "ticks", 0, 32767, kTransient)                             /* ticks since the run started, saturates at 32767 */                   \
  X(std::string, PendingCommand, "text", -kUnbounded, kUnbounded, kTransient)    /* command word for the next tick, or empty */                          \
  X(Number, ClockHours, "h", 0, 100, kState)                                     /* h, objective clock */                                                \
  X(Number, ClockMinutes, "min", 0, 60, kState)                                  /* min */                                                               \
  X(Number, ClockSeconds, "s", 0, 60, kState)                                    /* s */                                                                 \
  X(std::string, ClockHoursText, "text", -kUnbounded, kUnbounded, kState)                                                                                \
  X(std::string, ClockMinutesText, "text", -kUnbounded, kUnbounded, kState)                                                                              \
  X(std::string, ClockSecondsText, "text", -kUnbounded, kUnbounded, kState)                                                                              \
  X(Number, ElapsedSeconds, "s", -kUnbounded, kUnbounded, kState)                /* s, fractional while the turbine loops advance the clock */           \
  X(std::string, ICDescription, "text", -kUnbounded, kUnbounded, kState)         /* description of a custom IC slot, "EMPTY" = free */                   \
  X(Int16, CustomICSlot, "index", 0, 10, kState)                                 /* 1..10 */                                                             \
  X(Int16, FreeICSlot, "index", 0, 10, kState)                                   /* 0..10, lowest free slot, 0 = none */                                 \
  X(std::string, ICFilePath, "text", -kUnbounded, kUnbounded, kState)            /* slot file being read or written */                                   \
  X(std::string, HelpTopic, "text", -kUnbounded, kUnbounded, kState)             /* help page to show next */                                            \
  X(std::string, HelpWindow, "text", -kUnbounded, kUnbounded, kState)            /* "Main", "MainNoShow", "UpperLeft", "LowerLeft" */                    \
  X(std::string, DocumentKey, "text", -kUnbounded, kUnbounded, kState)           /* document or web page to open next */                                 \
  X(double, WaitUntil, "s", 0, kUnbounded, kState)                               /* s, deadline of the WaitSeconds in progress */                        \
  /* Control rods */                                                                                                                                     \
  X(RodInt16Array, RodPosition, "notch", 0, 48, kState | kRecorded)              /* notch 0..48 per rod */                                               \
  X(RodTextArray, RodID, "text", -kUnbounded, kUnbounded, kState)                /* "18-59" .. "42-03" */                                                \
  X(GroupTextArray, GroupRodList, "text", -kUnbounded, kUnbounded, kState)       /* 91-character rod lists, "/"-terminated numbers, blank padded */      \
  X(GroupTextArray, GroupInsertLimit, "text", -kUnbounded, kUnbounded, kState)   /* two-digit notch texts */                                             \
  X(GroupTextArray, GroupWithdrawLimit, "text", -kUnbounded, kUnbounded, kState) /* two-digit notch texts */                                             \
  X(Int16, SelectedRod, "index", 0, 185, kState)                                 /* 1..185 */                                                            \
  X(Int16, MovedRodPosition, "notch", 0, 48, kState)                             /* notch of the selected rod after this tick's move */                  \
  X(Int16, RodGroup, "index", 0, 40, kState)                                     /* 1..40 */                                                             \
  X(Int16, RodWithdrawLimit, "notch", 0, 48, kState)                             /* notch */                                                             \
  X(Int16, RodInsertLimit, "notch", 0, 48, kState)                               /* notch */                                                             \
  X(Int16, WithdrawPastLimit, "flag", -1, 1, kTransient)                         /* flag */                                                              \
  X(Int16, InsertPastLimit, "flag", -1, 1, kTransient)                           /* flag */                                                              \
  X(Int16, NextRodScanGroup, "index", 0, 40, kState)                             /* 1..40 */                                                             \
  X(Int16, NextRodWithdrawUsed, "flag", -1, 1, kState)                           /* flag */                                                              \
  X(Int16, RodSelectOpened, "flag", -1, 1, kState)                               /* flag */                                                              \
  X(double, RodReactivityStep, "delta-k/k", -1, 1, kTransient)                   /* delta-k/k added by this tick's notch move */                         \
  X(double, RodWorthDivisor, "1", 0, 1e6, kTransient)                            /* dimensionless, > 0 */                                                \
  X(Int16, RodWithdrawalBlock, "flag", -1, 1, kTransient | kRecorded)            /* flag */                                                              \
  X(Int16, RWMBlockState, "code", 0, 2, kTransient)                              /* 0, 1, 2; only cleared and restored */                                \
  X(Int16, SequenceCharPos, "index", -32768, 32767, kState)                      /* scratch of the rod list scan */                                      \
  X(std::string, RodListChar, "text", -kUnbounded, kUnbounded, kState)           /* scratch */                                                           \
  X(std::string, RodListToken, "text", -kUnbounded, kUnbounded, kState)          /* scratch; last rod found by a next-rod button */                      \
  X(Int16, RodLoopIndex, "index", -32768, 32767, kState)                         /* scratch 1..185 */                                                    \
  /* Reactor and nuclear instruments */                                                                                                                  \
  X(Number, ReactorPower, "percent", 0, 200, kState | kRecorded)                 /* percent, 2.12e-8..124 after a power update */                        \
  X(double, Reactivity, "delta-k/k", -1e6, 1e6, kState | kRecorded)              /* delta-k/k, never exactly 0 after UpdateReactivity */                 \
  X(double, ReactorPeriod, "s", -kAnyFinite, kAnyFinite, kState | kRecorded)     /* s, positive = rising power */                                        \
  X(Number, PeriodNoise, "s", -2, 1, kState)                                     /* s */                                                                 \
  X(double, PreviousPower, "percent", 0, 200, kTransient)                        /* percent */                                                           \
  X(double, PowerChange, "percent", -1000, 1000, kTransient)                     /* percent */                                                           \
  X(Number, FlowReactivityStep, "delta-k/k", -1, 1, kState)                      /* delta-k/k added by this tick's core-flow step */                     \
  X(Number, APRMPower, "percent", 0, 200, kTransient | kRecorded)                /* percent, 0 below 1 */                                                \
  X(Number, SRMCountRate, "cps", 0, 1e12, kTransient | kRecorded)                /* counts per second, <= 1e6 when shown */                              \
  X(Int16, SRMDetectorPosition, "percent withdrawn", 0, 100, kState | kRecorded) /* 0 (in) .. 100 (out), steps of 4 */                                   \
  X(Int16, IRMRange, "range", 0, 10, kState | kRecorded)                         /* 1..10 */                                                             \
  X(Number, IRMReading, "scale units", 0, 1000, kTransient | kRecorded)          /* scale units, 0..40 odd ranges, 0..125 even */                        \
  /* Vessel, feedwater and steam */                                                                                                                      \
  X(double, RPVPressure, "psig", -14.7, 10000, kState | kRecorded)               /* psig, >= 0 */                                                        \
  X(double, PreviousPressure, "psig", -14.7, 10000, kTransient)                  /* psig */                                                              \
  X(double, PressureChange, "psi", -10000, 10000, kTransient)                    /* psi */                                                               \
  X(double, RPVTemperature, "deg F", -459.67, 10000, kState | kRecorded)         /* deg F, >= 84 */                                                      \
  X(double, HeatupRate, "deg F/tick", -10000, 10000, kTransient | kRecorded)     /* deg F per tick */                                                    \
  X(Number, PressureError, "percent", -20000, 20000, kTransient)                 /* steam demand in percent */                                           \
  X(Int16, BypassDemand, "steps of 4 percent", 0, 32767, kTransient | kRecorded) /* steps of 4 percent opening, >= 0 */                                  \
  X(Int16, GeneratorLoad, "MWe", -32768, 32767, kTransient | kRecorded)          /* MWe */                                                               \
  X(double, RPVLevel, "in", -1000, 1000, kState | kRecorded)                     /* inches, whole, 10..220 */                                            \
  X(double, RPVWaterMass, "lb", 0, 1e10, kState | kRecorded)                     /* lb, 505000 at normal level */                                        \
  X(Number, LevelSetpoint, "in", -1000, 1000, kState | kRecorded)                /* inches, 159..221 */                                                  \
  X(double, LevelError, "lb", -1e10, 1e10, kTransient)                           /* lb */                                                                \
  X(Int16, FeedPumpsRunning, "pumps", 0, 2, kState | kRecorded)                  /* 0..2 */                                                              \
  X(double, FeedwaterFlow, "lb/s", -1e7, 1e7, kState | kRecorded)                /* lb/s */                                                              \
  X(double, FeedwaterFlowIndicated, "Mlb/hr", -1e5, 1e5, kState | kRecorded)     /* Mlb/hr */                                                            \
  X(double, SteamFlow, "lb/s", -1e7, 1e7, kTransient | kRecorded)                /* lb/s */                                                              \
  X(double, SteamFlowIndicated, "Mlb/hr", -1e5, 1e5, kTransient | kRecorded)     /* Mlb/hr */                                                            \
  X(Int16, MSIVClosed, "flag", -1, 1, kState | kRecorded)                        /* flag */                                                              \
  X(Int16, AccidentType, "code", 0, 3, kTransient)                               /* 0 none, 1 small steam line break, 2 large break, 3 stuck-open SRV */ \
  /* Recirculation */                                                                                                                                    \
  X(Number, CoreFlow, "percent", 0, 200, kState | kRecorded)                     /* percent of rated */                                                  \
  X(Number, RecircPumpSpeed, "percent", 0, 200, kState | kRecorded)              /* percent */                                                           \
  X(Int16, RecircLoadFollow, "flag", -1, 1, kState)                              /* flag */                                                              \
  X(Int16, RecircRunback, "flag", -1, 1, kTransient)                             /* flag */                                                              \
  /* Turbine generator */                                                                                                                                \
  X(double, TurbineSpeed, "rpm", 0, 10000, kTransient | kRecorded)               /* rpm: 3 turning gear, 900, 1800 rated */                              \
  X(Int16, TurbineTargetSpeed, "rpm", 0, 1800, kState)                           /* rpm: 0, 900, 1800 */                                                 \
  X(Int16, RunupRate, "code", 0, 8, kTransient)                                  /* 0 none, 4 FAST, 8 SLOW */                                            \
  X(Int16, RunupRateFast, "flag", -1, 1, kTransient)                             /* flag */                                                              \
  X(Int16, RunupRateSlow, "flag", -1, 1, kTransient)                             /* flag */                                                              \
  X(Int16, TurbineTripped, "flag", -1, 1, kTransient | kRecorded)                /* flag */                                                              \
  X(Int16, GeneratorBreakerClosed, "flag", -1, 1, kState | kRecorded)            /* flag */                                                              \
  X(std::string, BreakerCommand, "text", -kUnbounded, kUnbounded, kState)        /* "CloseBreaker" or empty */                                           \
  X(std::string, SpeedAdjustRequest, "text", -kUnbounded, kUnbounded, kState)    /* "RaiseSpeed", "LowerSpeed" or empty */                               \
  X(double, LoadSet, "percent", 0, 200, kState | kRecorded)                      /* percent, 0..106 */                                                   \
  X(Int16, SynchroscopeAngle, "degrees", 0, 370, kTransient)                     /* degrees 10..360, steps of 10; 360 in phase */                        \
  X(double, SynchSpeedDeviation, "rpm", -10000, 10000, kTransient)               /* rpm */                                                               \
  X(Int16, OutOfPhaseSynch, "flag", -1, 1, kState)                               /* flag */                                                              \
  X(Int16, MSIVTurbineTrip, "flag", -1, 1, kState)                               /* -1 or 0 */                                                           \
  X(double, PaceTimerStart, "s", 0, 1e12, kTransient)                            /* s of the scheduler clock at the start of a paced wait */             \
  X(Int16, ModeSwitch, "code", 0, 3, kState | kRecorded)                         /* 1 SHUTDOWN, 2 STARTUP, 3 RUN */                                      \
  /* Protection, alarms and emergency core cooling */                                                                                                    \
  X(Int16, ScramActive, "flag", -1, 1, kTransient | kRecorded)                   /* flag */                                                              \
  X(Int16, ManualScram, "flag", -1, 1, kTransient)                               /* flag */                                                              \
  X(AlarmLatchArray, AlarmLatch, "flag", -1, 1, kTransient)                      /* flags 1..150 */                                                      \
  X(Int16, AlarmLineCount, "lines", 0, 32767, kState)                            /* alarm lines stored in a snapshot */                                  \
  X(TextList, SavedAlarmLines, "text", -kUnbounded, kUnbounded, kState)          /* alarm lines of a snapshot, top line first */                         \
  X(Int16, ECCSInitiationTime, "ticks", 0, 32767, kTransient)                    /* TickCount when HPCI and RCIC initiated */                            \
  X(Int16, CoreSprayInitiated, "flag", -1, 1, kTransient)                        /* flag */                                                              \
  X(Number, CoreSprayFlow, "gpm", 0, 1e6, kState | kRecorded)                    /* gpm */                                                               \
  X(Int16, LPCIInitiated, "flag", -1, 1, kTransient)                             /* flag */                                                              \
  X(Number, LPCIFlow, "gpm", 0, 1e6, kState | kRecorded)                         /* gpm */                                                               \
  X(Int16, HPCIRunning, "flag", -1, 1, kTransient)                               /* flag */                                                              \
  X(Number, HPCIFlow, "gpm", 0, 1e6, kState | kRecorded)                         /* gpm */                                                               \
  X(Int16, RCICRunning, "flag", -1, 1, kTransient)                               /* flag */                                                              \
  X(Number, RCICFlow, "gpm", 0, 1e6, kState | kRecorded)                         /* gpm */                                                               \
  X(Int16, HPCIRCICLockout, "flag", -1, 1, kState)                               /* flag */                                                              \
  X(Int16, DrywellHighPressure, "flag", -1, 1, kTransient)                       /* flag */                                                              \
  X(Int16, ECCSPanelOpened, "flag", -1, 1, kTransient)                           /* flag */                                                              \
  /* Operator-action flags read by the tutorial highlighting */                                                                                          \
  X(Int16, RecircRaisePressed, "flag", -1, 1, kTransient)                                                                                                \
  X(Int16, LevelSetLowerPressed, "flag", -1, 1, kTransient)                                                                                              \
  X(Int16, LoadSetLowerPressed, "flag", -1, 1, kTransient)                                                                                               \
  X(Int16, MSIVClosePressed, "flag", -1, 1, kTransient)                                                                                                  \
  X(Int16, MSIVOpenPressed, "flag", -1, 1, kTransient)                                                                                                   \
  /* Instruments as protection, the controllers and the panel read them (physics/sensors.h) */                                                           \
  X(double, SensedRPVLevel, "in", -1000, 1000, kState | kRecorded)               /* the level transmitter: RPVLevel as read */                           \
  X(double, SensedRPVWaterMass, "lb", 0, 1e10, kState)                           /* the level controller's inventory signal */                           \
  X(double, SensedRPVPressure, "psig", -14.7, 10000, kState | kRecorded)         /* RPVPressure as read */                                               \
  X(double, SensedAPRMPower, "percent", 0, 200, kState | kRecorded)              /* ReactorPower as the APRM channels read it */                         \
  X(double, SensedIRMReading, "scale units", 0, 1000, kState | kRecorded)        /* IRMReading as read */                                                \
  X(double, SensedSRMCountRate, "cps", 0, 1e12, kState | kRecorded)              /* SRMCountRate as read */                                              \
  X(double, SensedSteamFlow, "lb/s", -1e7, 1e7, kState | kRecorded)              /* SteamFlow as read */                                                 \
  X(double, SensedFeedwaterFlow, "lb/s", -1e7, 1e7, kState | kRecorded)          /* FeedwaterFlow as read */                                             \
  X(double, SensedCoreFlow, "percent", 0, 200, kState | kRecorded)               /* CoreFlow as read */                                                  \
  X(InstrumentInt16Array, InstrumentFault, "code", 0, 3, kState)                 /* 0 none, 1 fails high, 2 fails low, 3 as is */                        \
  /* the reading held by fault 3, in the unit of the reading */                                                                                                          \
  X(InstrumentDoubleArray, InstrumentFaultValue, "reading", -kAnyFinite, kAnyFinite, kState)                                                             \
  /* Certification: the score screen, the student and the examinations (never in snapshots) */                                                           \
  X(Number, ObjectiveMet, "flag", -1, 1, kState)                                 /* 0/1, this run met its goal */                                        \
  X(Number, FailedOnce, "flag", -1, 1, kState)                                   /* 0/1, a run of this objective did not meet its goal */                \
  X(Number, CertificationTerminated, "flag", -1, 1, kState)                      /* 0/1, the examination is over as failed */                            \
  X(std::string, FailureText, "text", -kUnbounded, kUnbounded, kState)           /* reasons the goal was not met, CR LF after each */                    \
  X(Int16, TimeBonus, "flag", -1, 1, kState)                                     /* -1 true, 0 false: the run ended within its bonus time */             \
  X(Number, BestPossibleTotal, "points", -kUnbounded, kUnbounded, kState)        /* points still reachable */                                            \
  X(Number, HeatupRateResult, "deg F/h", -kUnbounded, kUnbounded, kState)        /* deg F per hour, objective 2 */                                       \
  X(Number, DurationHours, "h", 0, kUnbounded, kState)                           /* h of the run */                                                      \
  X(Number, DurationMinutes, "min", 0, 60, kState)                               /* min */                                                               \
  X(Number, DurationSeconds, "s", 0, 60, kState)                                 /* s */                                                                 \
  X(std::string, SRMText, "text", -kUnbounded, kUnbounded, kState)               /* the SRM count rate as the exit parameters show it */                 \
  X(std::string, PeriodText, "text", -kUnbounded, kUnbounded, kState)            /* the period as the exit parameters show it */                         \
  X(Int16, PassNotPossible, "flag", -1, 1, kState)                               /* -1 true, 0 false: 400 points can no longer be reached */             \
  X(Int16, SimScore, "percent", -32768, 32767, kState)                           /* percent, simulator examination result, 0 none */                     \
  X(Int16, WrittenScore, "percent", -32768, 32767, kState)                       /* percent, written examination result, 0 none */                       \
  X(Int16, StudentRecordNo, "index", -32768, 32767, kState)                      /* record of the signed-in student in Students.dat, 2.. */              \
  X(Int16, StudentRecordCount, "records", -32768, 32767, kState)                 /* records in Students.dat when last counted */                         \
  X(Int16, StudentNumber, "index", -32768, 32767, kState)                        /* record number - 1 */                                                 \
  X(std::string, StudentName, "text", -kUnbounded, kUnbounded, kState)           /* the 30-character name field, padding blanks kept */                  \
  X(std::string, WrittenExamDate, "text", -kUnbounded, kUnbounded, kState)       /* date of the saved written score, empty none */                       \
  X(std::string, SimExamDate, "text", -kUnbounded, kUnbounded, kState)           /* date of the saved simulator score, empty none */                     \
  X(Int16, StudentFlag, "code", -32768, 32767, kState)                           /* 1 keeps CLEAR ALL EXAM DATA and HELP shown */                        \
  X(Int16, SimExamAttempted, "flag", -1, 1, kState)                              /* -1 true, 0 false: a simulator examination started since sign-in */   \
  X(Int16, WrittenExamFailed, "flag", -1, 1, kState)                             /* -1 true, 0 false: the last written examination failed */             \
  X(Number, OverallScore, "percent", -kUnbounded, kUnbounded, kState)            /* percent, mean of the two counted scores */                           \
  X(std::string, CertificationStatus, "text", -kUnbounded, kUnbounded, kState)   /* "STUDENT", "CERTIFIED REACTOR OPERATOR", ... */                      \
  X(QuestionInt16Array, QuestionAnswered, "flag", -1, 1, kState)                 /* -1 answered, 0 not, questions 1..20 */                               \
  /* Values only stored in snapshots */                                                                                                                  \
  X(Int16, SpareInt7, "1", -32768, 32767, kState)                                                                                                        \
  X(Int16, SpareInt16, "1", -32768, 32767, kState)                                                                                                       \
  X(double, SpareDouble36, "1", -kAnyFinite, kAnyFinite, kState)                                                                                         \
  X(Int16, SpareInt69, "1", -32768, 32767, kState)                                                                                                       \
  X(std::string, SpareString74, "text", -kUnbounded, kUnbounded, kState)                                                                                 \
  X(Int16, ICReferenceValue, "1", -32768, 32767, kState)
// clang-format on

struct PlantState {
#define OXA_DECLARE_FIELD(type, name, unit, min, max, kind) type name{};
  OXA_PLANT_STATE_FIELDS(OXA_DECLARE_FIELD)
#undef OXA_DECLARE_FIELD

  // Calls visit(name, value) for every value in declaration order.
  template <class Visitor>
  void ForEachField(Visitor&& visit) {
#define OXA_VISIT_FIELD(type, name, unit, min, max, kind) visit(#name, name);
    OXA_PLANT_STATE_FIELDS(OXA_VISIT_FIELD)
#undef OXA_VISIT_FIELD
  }
  template <class Visitor>
  void ForEachField(Visitor&& visit) const {
#define OXA_VISIT_FIELD(type, name, unit, min, max, kind) visit(#name, name);
    OXA_PLANT_STATE_FIELDS(OXA_VISIT_FIELD)
#undef OXA_VISIT_FIELD
  }
};

// ---- Field facts ----

// Everything a recorder, a trend window or a range check needs to know about one field of the record.
struct FieldInfo {
  std::string_view name;
  std::string_view unit;
  ValueRange range;
  FieldKinds kind;
  // For an array: its last index (elements 1..elements); 0 for a single value.
  std::size_t elements;
  // The value as a double (for an array, element `index`, 1..elements); nullptr for texts.
  double (*read)(const PlantState& state, std::size_t index);

  constexpr bool IsNumeric() const { return read != nullptr; }
  constexpr bool Has(FieldKinds k) const { return (kind & k) != 0; }
};

namespace detail {
template <class T>
struct FieldShape {
  static constexpr bool numeric =
      std::is_same_v<T, Int16> || std::is_same_v<T, double> || std::is_same_v<T, Number>;
  static constexpr std::size_t elements = 0;
};
template <class E, std::size_t N>
struct FieldShape<std::array<E, N>> {
  static constexpr bool numeric = FieldShape<E>::numeric;
  static constexpr std::size_t elements = N - 1;  // index 0 is unused
};

template <class T, T PlantState::*member>
double ReadField(const PlantState& state, std::size_t index) {
  if constexpr (FieldShape<T>::elements > 0) {
    return static_cast<double>((state.*member)[index]);
  } else {
    return static_cast<double>(state.*member);
  }
}

template <class T, T PlantState::*member>
constexpr auto FieldReader() -> double (*)(const PlantState&, std::size_t) {
  if constexpr (FieldShape<T>::numeric) {
    return &ReadField<T, member>;
  } else {
    return nullptr;
  }
}
}  // namespace detail

// clang-format off
#define OXA_FIELD_INFO(type, name, unit, min, max, kind)                                             \
  FieldInfo{#name, unit, ValueRange{min, max}, kind, detail::FieldShape<type>::elements,             \
            detail::FieldReader<type, &PlantState::name>()},
inline constexpr FieldInfo kPlantFields[] = {OXA_PLANT_STATE_FIELDS(OXA_FIELD_INFO)};
#undef OXA_FIELD_INFO
// clang-format on

// Every field of the record in declaration order (the order of ForEachField).
constexpr std::span<const FieldInfo> PlantFields() {
  return kPlantFields;
}

// The facts of the named field, or nullptr when the record has no such field.
constexpr const FieldInfo* FindField(std::string_view name) {
  for (const FieldInfo& field : kPlantFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// The physical range of the named numeric value, or nullptr for a text or an unknown name. A value read
// from a file outside its range, or a number that is not finite, makes the file unreadable.
constexpr const ValueRange* PhysicalRange(std::string_view name) {
  const FieldInfo* field = FindField(name);
  return field != nullptr && field->IsNumeric() ? &field->range : nullptr;
}

}  // namespace oxa
