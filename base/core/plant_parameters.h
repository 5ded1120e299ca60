// The plant parameters: the set points, limits, rates and gains of the models, by name and unit, in one
// constant structure that the models read (kPlant). Tables of several values (the flow worth map, the
// special-rod damping, the IRM range multipliers) stay beside the model that looks them up; unit
// conversions stay where they are used.
//
// Units follow the plant state record: power in percent of rated, pressure in psig, temperature in deg F,
// level in inches, inventory in lb, flows in lb/s (emergency cooling in gpm), core flow in percent, speed in
// rpm, time in ticks (one simulated second) or seconds, every rate per tick. A member is an int where the
// model computes with it as a whole number (a count, a step, a value stored whole), else a double.
#pragma once

namespace oxa {

struct PlantParameters {
  // Reactor protection: the alarm set points and the scram actions.
  struct Protection {
    double startupAPRMRodBlockPower = 12;   // percent, STARTUP rod block (alarm 1), above
    double startupAPRMScramPower = 15;      // percent, STARTUP scram (alarm 15), at or above
    double aprmFixedScramPower = 118;       // percent, RUN scram whatever the flow (alarm 16)
    double flowBiasSlope = 0.66;            // percent power per percent core flow (alarms 2 and 16)
    double flowBiasedRodBlockOffset = 42;   // percent power at zero flow, rod block (alarm 2)
    double flowBiasedScramOffset = 54;      // percent power at zero flow, scram (alarm 16)
    double aprmDownscalePower = 5;          // percent, RUN downscale (alarms 3, 4, 12, 23), below
    double irmAlarmLevelOddRange = 35;      // scale units of 40, upscale alarm (alarm 4), above
    double irmAlarmLevelEvenRange = 108;    // scale units of 125
    double irmTripLevelOddRange = 38;       // scale units of 40, upscale scram (alarms 12, 23), at or above
    double irmTripLevelEvenRange = 120;     // scale units of 125
    double irmDownscaleReading = 5;         // scale units, downscale (alarm 6), below
    double srmUpscaleCountRate = 100000;    // counts per second, upscale (alarm 7), above
    int srmUpscaleBelowIRMRange = 6;        // the SRM upscale block acts below this IRM range
    double srmDownscaleCountRate = 4;       // counts per second, downscale (alarm 8), below
    int srmBlocksBelowIRMRange = 3;         // the SRM downscale and not-full-in blocks act below this range
    double srmNotFullInCountRate = 100;     // counts per second, detector not full in (alarm 9), below
    double lowSteamLinePressure = 865;      // psig, MSIV isolation and scram in RUN (alarm 13), at or below
    double lowLevelScram = 171;             // in, scram (alarm 17), below
    double highPressureScram = 1070;        // psig, scram (alarm 19), above
    double turbineValveClosurePower = 30;   // percent, scram off line (alarm 20), at or above
    double reliefValveOpenPressure = 1120;  // psig, safety relief valve (alarm 24), above
    double lowWaterLevel = 190;             // in, alarm 26, at or below
    double highWaterLevel = 200;            // in, alarm 32, above
    double highHighWaterLevel = 206;        // in, turbine and feed pump trip (alarm 33), at or above
    double lowLowWaterLevel = 14;           // in, LPCI, core spray and MSIV isolation (alarm 35), below
    double lowLevelHighPressureInjection =
        91;  // in, HPCI, RCIC and recirculation pump trip (alarm 36), below
    double highPressureInjectionMinPressure = 100;  // psig, HPCI and RCIC initiate above it (alarm 36)
    double highPressureInjectionIsolation = 100;    // psig, HPCI and RCIC isolate below it (alarm 38)
    double turningGearSpeed = 5;                    // rpm, turbine on turning gear (alarm 39), at or below
    double highPressureAlarm = 1020;                // psig, alarm 40, above
    // Scram actions, on every evaluation while scrammed.
    double scramReactivityPerIC = 0.04128;         // delta-k/k per initial condition number, each evaluation
    double voidCollapseMassPerPercent = 500;       // lb of inventory per percent power
    double valveClosureExtraMassPerPercent = 300;  // lb per percent more on an MSIV or valve closure scram
    int scramRecircPumpSpeed = 35;                 // percent
    int scramCoreFlow = 40;                        // percent
    double scramPowerCap = 0.01;                   // percent
  };

  // Vessel pressure and temperature.
  struct Vessel {
    double minTemperature = 84;             // deg F, floor of the coolant temperature
    double regulatedPressure = 920;         // psig, pressure set point at zero power
    double heatupPerPercent = 0.036;        // deg F per tick per percent power, isolated or below 920 psig
    double heatupMinPower = 1;              // percent, power that heats the vessel, at or above
    double cooldownMaxPower = 1;            // percent, a hot vessel cools below it
    double cooldownMinTemperature = 180;    // deg F, it cools above it
    double cooldownPerDegree = -2e-5;       // deg F per tick per deg F
    double regulationMinPower = 0.5;        // percent, the pressure regulates at or above it
    double pressurePerPercent = 0.85;       // psi above the set point per percent power
    double saturationMinTemperature = 213;  // deg F, the vessel is pressurised above it
    double mismatchMinPower = 25;           // percent, steam with nowhere to go above it raises pressure
    double breakerOpenPressurePerPercent = 2.2;   // psi per tick per percent, breaker open
    double isolatedPressurePerPercent = 1;        // psi per tick per percent, steam lines isolated
    double largeBreakMinPressure = 82;            // psig
    double largeBreakDepressurisation = 70;       // psi per tick
    double smallBreakMinPressure = 305;           // psig
    double smallBreakDepressurisation = 3;        // psi per tick
    double decayHeatMinPressure = 100;            // psig, scrammed vessel
    double decayHeatDepressurisation = 0.5;       // psi per tick
    double scramSteamLineMinPressure = 915;       // psig, scrammed vessel with the steam lines open
    double scramSteamLineDepressurisation = 2;    // psi per tick
    int bypassCapacitySteps = 25;                 // steps of 4 percent, the bypass takes all steam up to it
    double bypassOverloadMaxPressure = 1130;      // psig
    double bypassOverloadPressurePerStep = 1.25;  // psi per tick per step beyond the capacity
    double reliefValveStuckHighPressure = 500;    // psig, stuck-open relief valve: fast band above it
    double reliefValveStuckMaxPressure = 1090;    // psig, below it
    double reliefValveStuckFastRate = 7;          // psi per tick
    double reliefValveStuckLowPressure = 105;     // psig, the slow band above it
    double reliefValveStuckSlowRate = 3;          // psi per tick
    double breakFinalRate = 1.5;                  // psi per tick, at or below the slow band
    double scramBypassReliefPerStep = 0.01;       // psi per tick per bypass step, scrammed
    double reliefValveLiftPressure = 1090;        // psig, the safety relief valves lift above it
    double reliefValveRate = 8;                   // psi per tick
    double indicationMinTemperature = 212;        // deg F, a colder vessel reads 0 psig
  };

  // Steam demand, feedwater level control, emergency injection and the level.
  struct Feedwater {
    double steamDemandPerPsi = 1.176;      // percent steam demand per psi above the regulated pressure
    double generatorMWePerPercent = 11.5;  // MWe per percent steam demand
    double loadFollowBypassRelief = 4;     // steps off the bypass while load following above the load set
    int objectiveBypassLoadLimit = 150;    // MWe, above it a loaded bypass costs a point in an objective
    double feedPumpCapacity = 2330;        // lb/s per feed pump
    double levelMassPerInch = 2589;        // lb per inch, set point of the level controller
    double levelErrorGain = 200;           // lb of inventory error per lb/s of feed change
    double flowMismatchGain = 20;          // lb/s of steam-feed mismatch per lb/s of feed change
    int hpciStartDelay = 10;               // ticks after the initiation
    int rcicStartDelay = 5;                // ticks after the initiation
    double hpciInjection = 26000;          // lb/s within the pump limit
    double rcicInjection = 5500;           // lb/s
    double lpciInjection = 55000;          // lb/s
    double coreSprayInjection = 180;       // lb/s
    double lowPressureInjectionPressure = 465;       // psig, LPCI and core spray inject below it
    double hpciExtraInjection = 11000;               // lb/s beyond the pump limit
    double rcicExtraInjection = 3700;                // lb/s
    double lpciExtraInjection = 50000;               // lb/s
    double coreSprayExtraInjection = 180;            // lb/s
    double lowPressureExtraInjectionPressure = 450;  // psig
    double steamFlowPerPercent = 39;                 // lb/s per percent power
    double postScramMakeupFactor = 1.15;     // feed per steam with no feed pump after a scram above 920 psig
    double lossOfFeedMinPower = 3;           // percent, no feed pump above it stops the feed
    double smallBreakFlow = 4900;            // lb per tick
    double largeBreakFlow = 40000;           // lb per tick
    double reliefValveFlow = 3000;           // lb per tick, stuck-open relief valve
    double reliefValveFlowMinPressure = 50;  // psig
    double levelPerMass = 195;         // in per levelMassDivisor lb: level = levelPerMass x mass / divisor
    double levelMassDivisor = 504000;  // lb
    double minLevel = 10;              // in, bottom of the wide range
    double maxLevel = 220;             // in, top of the wide range
    double offLineSteamFlowIndicationCap = 3.8;  // Mlb/hr, off line with the bypass beyond its capacity
    double feedFlowIndicationOffset = 0.3;       // Mlb/hr
    double levelSetpointRaiseLimit = 220;        // in, RAISE refused above it: the set point tops out at 221
    double levelSetpointLowerLimit = 160;   // in, LOWER refused below it: the set point bottoms out at 159
    double feedPumpStartMinPressure = 300;  // psig, START refused below it
  };

  // Recirculation and core flow.
  struct Recirc {
    double flowWorthScale = 0.103;       // delta-k/k per 1e6 units of the flow worth map
    double runbackWorthFactor = 1.2;     // a flow step down during a runback is worth more
    double blockedWorthFactor = 0.6;     // and under a withdrawal block less
    int minPumpSpeed = 35;               // percent, below minPumpSpeedFlow
    double minPumpSpeedFlow = 40;        // percent core flow
    double pumpSpeedPerFlow = 0.88;      // percent speed per percent core flow
    double loadFollowDeadband = 1;       // percent, power this close to the load set is left alone
    double loadFollowMinFlow = 50;       // percent core flow, the mode ends below it
    double loadFollowMinPower = 20;      // percent power, the mode ends below it
    double lowLevel = 190;               // in, load following and the runback act at or below it
    double runbackEndFlow = 51;          // percent core flow, the runback stops below it
    double minFlowLineIntercept = 26;    // percent core flow at zero power
    double minFlowLineSlope = 1.55;      // percent flow per percent power
    double minFlowLineCurvature = 0.04;  // percent flow per percent power squared
    double minFlowLineEndPower = 20;     // percent power, the line ends here
    double raiseMinPower = 20;           // percent power, RAISE is interlocked below it
    double highSpeedFlow = 102;          // percent core flow, RAISE refused and alarm 41 from here
    double lowerMinFlow = 40;            // percent core flow, LOWER refused at or below it
  };

  // Nuclear instruments.
  struct Instruments {
    double srmCountsPerPercent = 9e8;      // counts per second per percent power, detector full in
    double srmWithdrawalAttenuation = 15;  // the count rate divides by 15 x position + 1
    double srmTopOfScale = 1e6;            // counts per second
    double srmScientificAbove = 1000;      // counts per second shown in scientific notation above it
    double irmOddRangeFullScale = 40;      // scale units
    double irmEvenRangeFullScale = 125;    // scale units
    double aprmMinReading = 1;             // percent, the APRM reads 0 below it
    double aprmFullScale = 125;            // percent
    double periodReadableLimit = 1000;     // s, shorter periods are shown
    double periodMinPower = 2e-7;          // percent, the period is shown above it
  };

  // Reactivity, period and power.
  struct Reactivity {
    double lowPowerFeedbackLimit = 3.165e-6;   // percent, the low-power feedback acts below it
    double lowPowerFeedback = 1200;            // delta-k/k per percent of power change
    double voidFeedback = 4e-5;                // delta-k/k per percent of power change, with steam demand
    double moderatorOffset = 5.38;             // of the moderator term -(c x T + offset) x scale x HeatupRate
    double moderatorCoefficient = 0.019;       // per deg F, first pass
    double moderatorScale = 5e-6;              // delta-k/k per deg F of heat-up, first pass
    double boostModeratorCoefficient = 0.008;  // per deg F, second pass of the free-play boost
    double boostModeratorScale = 5e-7;         // delta-k/k per deg F
    double pressureFeedbackMinPower = 35;      // percent
    double pressureFeedback = 1.5e-8;          // delta-k/k per psi per percent power
    double boostMinTemperature = 102;          // deg F, the free-play heat-up boost acts above it
    double boostMaxTemperature = 520;          // deg F, and below it
    double boostFeedPumpPressure = 250;        // psig, a feed pump starts above it
    double boostRodFactor = 1.4;
    double boostGroup6Factor = 1.4;
    double boostGroup5And8Factor = 1.9;
    double zeroReactivityGuard = 1e-18;   // delta-k/k in place of an exact 0
    double neutronGenerationTime = 1e-4;  // s: period = generation time / reactivity
    double shortReactivityLimit = 0.006;  // delta-k/k, the delayed-neutron term acts below it
    double delayedNeutronFactor = 0.8;
    double negativePeriodLimit = 80;  // s, the shortest negative period
    double scramHoldCountRate = 330;  // counts per second, the power holds below it after a scram
    double maxPower = 124.0;          // percent
    double minPower = 2.12e-8;        // percent
  };

  // Turbine generator.
  struct Turbine {
    double ratedSpeed = 1800;            // rpm, synchronous speed
    double synchSpeed = 1801;            // rpm, the speed the synchronisation aims at
    double overspeedTrip = 1805;         // rpm
    double speedTrim = 0.2;              // rpm per RAISE or LOWER request
    double lowestTrimSpeed = 1789;       // rpm, LOWER acts only above it
    double synchroscopeMinSpeed = 1700;  // rpm, the synchroscope turns above it
    double runupStep = 5;                // rpm per paced step
    double runupSecondsPerRate = 0.05;   // s per step per unit of RunupRate
    int fastRate = 4;                    // RunupRate of FAST
    int slowRate = 8;                    // RunupRate of SLOW
    int minBypassToRoll = 8;             // steps (32 percent opening): fewer refuse the run-up
    int minBypassFor900 = 3;             // steps (12 percent): fewer do nothing at 900 RPM
    double turningGearSpeed = 3;         // rpm, the coast-down ends here
    double coastDownRate = 37;           // rpm per tick after a trip
    double restartMaxSpeed = 5;          // rpm, a tripped turbine takes a rate only at or below it
    double voltsShownAbove = 1420;       // rpm, volts and frequency shown during the run-up above it
    double maxLoadSet = 106;             // percent
    int breakerClosedLoadSet = 7;        // percent, load set when the breaker closes
  };

  // Emergency core cooling.
  struct ECCS {
    struct Injection {
      int startDelay;     // ticks after the initiation
      int baseStep;       // gpm per tick, plus a random 1..6
      int limit;          // gpm, the flow rises while below it
      double permissive;  // psig, the flow rises only below it; 0 = no permissive
    };
    Injection hpci{10, 328, 4980, 0};
    Injection rcic{5, 116, 590, 0};
    Injection lpci{2, 4100, 40000, 465};
    Injection coreSpray{3, 1220, 12000, 450};
    double lpciValvePermissive = 465;       // psig, LPCI injection valve opens below it
    int lpciValveStroke = 10;               // ticks
    double coreSprayValvePermissive = 460;  // psig
    int coreSprayValveStroke = 11;          // ticks
  };

  // Instrument scales: what a failed instrument reads (the others are those of the indications).
  struct Sensors {
    double pressureTopOfScale = 1500;       // psig
    double srmBottomOfScale = 1;            // counts per second, bottom of the logarithmic scale
    double steamFlowTopOfScale = 5000;      // lb/s (18 Mlb/hr)
    double feedwaterFlowTopOfScale = 5000;  // lb/s
    double coreFlowTopOfScale = 125;        // percent
  };

  // The instructor's malfunctions: the defaults of their parameters and the rates of the faults they
  // grow, each a plain plant fault acting through the models above.
  struct Malfunctions {
    double rodDriftSecondsPerNotch = 10;  // s between notches of a drifting rod
    double scramFailedFraction = 1;       // fraction of the rod worth a failed scram leaves out
    double regulatorDriftPerTick = 2;     // psi per tick a failed pressure regulator moves the pressure
    double regulatorMaxOffset = 400;      // psi, the furthest it drives it
    int bypassStuckOpenSteps = 10;        // steps of 4 percent, a stuck-open bypass
    double bypassStuckOpenPressurePerStep = 0.25;  // psi per tick per step it draws off while regulating
    double bypassStuckOpenMaxOffset = 60;          // psi, the lowest it pulls the regulated pressure
    double feedControllerHighFactor = 2;           // x one pump's capacity: a controller failed high
    double recircControllerSecondsPerPercent = 2;  // s per percent of core flow, a failed flow controller
    double recircCoastDownSecondsPerPercent = 1;   // s per percent of core flow, a tripped pump
    double naturalCirculationFlow = 30;            // percent core flow with no recirculation pump
  };

  Protection protection;
  Vessel vessel;
  Feedwater feedwater;
  Recirc recirc;
  Instruments instruments;
  Reactivity reactivity;
  Turbine turbine;
  ECCS eccs;
  Sensors sensors;
  Malfunctions malfunctions;
};

inline constexpr PlantParameters kPlant{};

}  // namespace oxa
