// oxa: the OXA desktop simulator.
//
//   oxa [--ic N [--slot K]] [--data DIR] [--speed X] [--script FILE] [--instructor]
//   oxa --screenshot DIR [--ic N] [--ticks T] [--script FILE] [--size WxH]
//   oxa --report SCRIPT OUT.pdf [--start] [--ic N [--slot K]] [--lesson L [--step S]] [--objective O]
//   [--ticks T]
//       [--page a4|letter] [--data DIR]
//
// The second form runs on the virtual clock to tick T, saves a PNG of every shown window into DIR and
// exits: how the README's pictures and the visual checks are made. The third plays an oxa-sim script on
// the virtual clock with the recorder on and writes the run's debrief report, without a window.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/paths.h"
#include "core/user_data.h"
#include "script/script_player.h"
#include "ui/controller.h"
#include "ui/debrief_report.h"
#include "ui/help_viewer.h"
#include "ui/mirror_window.h"

namespace {

constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "Usage: oxa [--ic N [--slot K]] [--data DIR] [--speed X] [--script FILE] [--instructor]\n"
    "       oxa --screenshot DIR [--ic N] [--ticks T] [--script FILE] [--size WxH]\n"
    "       oxa --report SCRIPT OUT.pdf [--start] [--ic N [--slot K]] [--lesson L [--step S]]\n"
    "                                   [--objective O]\n"
    "                                   [--ticks T] [--page a4|letter] [--data DIR]\n"
    "OXA, a BWR nuclear plant training simulator.\n"
    "\n"
    "  --ic N             start initial condition N (1..7) directly, without the menus\n"
    "  --slot K           custom IC slot K (1..10) for --ic 7\n"
    "  --data DIR         one folder for every file, read and written\n"
    "  --speed X          speed factor 0.25..50\n"
    "  --script FILE      play an oxa-sim script, or replay a recorded session\n"
    "  --instructor       open the instructor station beside the panel\n"
    "  --screenshot DIR   run on the virtual clock, save every shown window into DIR, exit\n"
    "  --ticks T          ticks to run before the screenshot (default 10)\n"
    "  --size WxH         screen size for the screenshot (default 1024x768)\n"
    "  --report SCRIPT OUT.pdf\n"
    "                     play SCRIPT as oxa-sim does and write the run's debrief report to OUT.pdf\n"
    "  --start            with --report: the script starts at the title screen, as oxa-sim --start\n"
    "  --lesson L, --step S, --objective O\n"
    "                     the run of the report, as oxa-sim takes them\n"
    "  --ticks T          with --report: ticks to run (default: two minutes past the last action)\n"
    "  --page a4|letter   the report's paper (default a4)\n"
    "  -h, --help         show this help\n"
    "  -v, --version      show the version\n";

// `message` holds bytes as given (a path that is not UTF-8 is printed as it is).
int Fail(const std::string& message) {
  std::fprintf(stderr, "oxa: %s\n", message.c_str());
  return kUsageError;
}

bool ParseSize(const std::string& text, QSize& size) {
  const QStringList parts = QString::fromStdString(text).split(QLatin1Char('x'));
  if (parts.size() != 2) return false;
  bool okW = false, okH = false;
  size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
  return okW && okH && size.width() >= 320 && size.height() >= 240 && size.width() <= 7680 &&
         size.height() <= 4320;
}

// A whole number in [low, high], all of `text`.
std::optional<long> ParseWhole(const std::string& text, long low, long high) {
  bool ok = false;
  const long value = QString::fromStdString(text).toLong(&ok);
  if (!ok || value < low || value > high) return std::nullopt;
  return value;
}

// The options as given: values are the argument's bytes, unchanged, so that a path that is not UTF-8
// names the very file the user meant.
struct CommandLine {
  std::map<std::string, std::string> values;  // by option name, without the dashes; the last one wins
  bool Has(const char* name) const { return values.count(name) != 0; }
  const std::string& Value(const char* name) const { return values.at(name); }
};

enum class Parsed { Run, Exit, Error };

// Parses argv (what QApplication has left of it): "--name value" and "--name=value" for the options
// that take one, -h/--help and -v/--version. An unknown option, a missing value or an argument that is
// no option is an error, with a message.
Parsed ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error) {
  static const char* const kWithValue[] = {"ic",    "slot", "data",   "speed", "script",    "screenshot",
                                           "ticks", "size", "lesson", "step",  "objective", "page"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return Parsed::Exit;
    }
    if (arg == "-v" || arg == "--version") {
      std::printf("oxa %s\n", OXA_VERSION);
      return Parsed::Exit;
    }
    if (!arg.starts_with("--")) {
      error = "unexpected argument '" + arg + "' (options start with --; see --help)";
      return Parsed::Error;
    }
    if (arg == "--start") {
      line.values["start"] = "";
      continue;
    }
    if (arg == "--report") {
      // Two values: the script and the report.
      if (i + 2 >= argc) {
        error = "--report needs a script and an output file";
        return Parsed::Error;
      }
      line.values["report"] = argv[++i];
      line.values["report-out"] = argv[++i];
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    // Flags take no value.
    if (name == "instructor" && equals == std::string::npos) {
      line.values[name] = "";
      continue;
    }
    bool known = false;
    for (const char* option : kWithValue) known = known || name == option;
    if (!known) {
      error = "unknown option '" + arg.substr(0, equals) + "' (see --help)";
      return Parsed::Error;
    }
    if (equals != std::string::npos) {
      line.values[name] = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      line.values[name] = argv[++i];
    } else {
      error = "--" + name + " needs a value";
      return Parsed::Error;
    }
  }
  return Parsed::Run;
}

// Writes `image` as a PNG to `path`, whose bytes are used as they are.
bool SavePng(const QImage& image, const std::filesystem::path& path) {
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(png.constData(), png.size());
  out.close();
  return static_cast<bool>(out);
}

// oxa --report: the debrief of a script's run, headless.
int Report(const CommandLine& line, const char* argv0, int ic, int slot) {
  oxa::ui::ReportRequest request;
  request.script = std::filesystem::path(line.Value("report"));
  request.out = std::filesystem::path(line.Value("report-out"));
  request.ic = line.Has("ic") ? ic : 6;  // as oxa-sim: 100 percent power unless told
  request.start = line.Has("start");
  if (slot != 0) request.slot = slot;
  request.dataDir = line.Has("data") ? std::filesystem::path(line.Value("data"))
                                     : oxa::DefaultDataDir(oxa::ExecutablePath(argv0));
  const struct {
    const char* name;
    long low, high;
    std::optional<int>* into;
  } runOptions[] = {{"lesson", 1, 9, &request.lesson},
                    {"step", 0, 999, &request.step},
                    {"objective", 1, 5, &request.objective}};
  for (const auto& option : runOptions) {
    if (!line.Has(option.name)) continue;
    const auto value = ParseWhole(line.Value(option.name), option.low, option.high);
    if (!value) {
      return Fail(std::string("--") + option.name + " must be " + std::to_string(option.low) + " to " +
                  std::to_string(option.high));
    }
    *option.into = static_cast<int>(*value);
  }
  if (line.Has("ticks")) {
    const auto value = ParseWhole(line.Value("ticks"), 1, 8 * 3600);
    if (!value) return Fail("--ticks must be 1 to 28800");
    request.ticks = *value;
  }
  if (line.Has("page")) {
    const std::string page = line.Value("page");
    if (page != "a4" && page != "letter") return Fail("--page must be a4 or letter");
    request.page = page == "letter" ? QPageSize::Letter : QPageSize::A4;
  }
  for (const char* guiOnly : {"speed", "script", "screenshot", "size"}) {
    if (line.Has(guiOnly)) return Fail(std::string("--") + guiOnly + " does not go with --report");
  }
  const oxa::Status written = oxa::ui::MakeReportFromScript(request);
  if (!written.ok) {
    std::fprintf(stderr, "oxa: %s\n", written.message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The report is made without a window: no display is needed.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--report" && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("OXA"));
  QCoreApplication::setApplicationName(QStringLiteral("oxa"));
  QCoreApplication::setApplicationVersion(QStringLiteral(OXA_VERSION));

  CommandLine line;
  std::string error;
  switch (ParseCommandLine(argc, argv, line, error)) {
    case Parsed::Exit:
      return 0;
    case Parsed::Error:
      return Fail(error);
    case Parsed::Run:
      break;
  }

  int ic = 1;
  if (line.Has("ic")) {
    const auto value = ParseWhole(line.Value("ic"), 1, 7);
    if (!value) return Fail("--ic must be 1 to 7");
    ic = static_cast<int>(*value);
  }
  int slot = 0;
  if (line.Has("slot")) {
    const auto value = ParseWhole(line.Value("slot"), 1, 10);
    if (!value) return Fail("--slot must be 1 to 10");
    slot = static_cast<int>(*value);
  }
  if (ic == 7 && slot == 0) return Fail("--ic 7 needs --slot");
  std::optional<double> speed;
  if (line.Has("speed")) {
    bool ok = false;
    speed = QString::fromStdString(line.Value("speed")).toDouble(&ok);
    // Written so that NaN fails it.
    if (!ok || !(*speed >= 0.25 && *speed <= 50)) return Fail("--speed must be 0.25 to 50");
  }

  if (line.Has("report")) return Report(line, argv[0], ic, slot);
  for (const char* reportOnly : {"lesson", "step", "objective", "page", "start"}) {
    if (line.Has(reportOnly)) return Fail(std::string("--") + reportOnly + " goes with --report");
  }

  oxa::ui::Controller::Options options;
  // The shipped files: a Data folder beside the program, else the installed share folder.
  const std::filesystem::path executable = oxa::ExecutablePath(argv[0]);
  options.programDir = oxa::DefaultDocumentsDir(executable);
  if (line.Has("data")) {
    // One folder for everything: tests, demonstrations, a portable copy.
    options.dataDir = std::filesystem::path(line.Value("data"));
    options.settingsFile = options.dataDir / "oxa.ini";
  } else {
    // The shipped files where the program is; the files it writes in the user's own folder, created
    // and seeded on the first start. Without it the program still runs, and a save says why it fails.
    options.dataDir = oxa::DefaultDataDir(executable);
    options.userDir = std::filesystem::path(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    const oxa::Status prepared = oxa::PrepareUserDataDir(options.userDir, options.dataDir);
    if (!prepared.ok) std::fprintf(stderr, "oxa: the user's data folder: %s\n", prepared.message.c_str());
  }
  std::vector<oxa::ScriptAction> script;
  std::optional<oxa::SessionHeader> session;
  if (line.Has("script")) {
    const std::filesystem::path path(line.Value("script"));
    const oxa::Status status = oxa::ParseScriptFile(path, script);
    if (!status.ok) return Fail(status.message);
    // A recorded session starts as it was recorded: the same time of day, from the program's start or
    // the same initial condition.
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (oxa::ReadWholeFile(path, oxa::kMaxScriptBytes, bytes, reason)) {
      session =
          oxa::ReadSessionHeader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      if (session && session->clockSeconds) options.startTimeOfDay = session->clockSeconds;
    }
  }

  const bool screenshot = line.Has("screenshot");
  long ticks = 0;
  QSize size;
  if (screenshot) {
    const auto value = line.Has("ticks") ? ParseWhole(line.Value("ticks"), 0, 1000000) : 10L;
    if (!value) return Fail("--ticks must be 0 to 1000000");
    ticks = *value;
    if (!ParseSize(line.Has("size") ? line.Value("size") : "1024x768", size))
      return Fail("--size must be WxH, e.g. 1024x768");
    options.virtualClock = true;
    options.screen = QRect(QPoint(0, 0), size);
  } else {
    for (const char* shotOnly : {"ticks", "size"}) {
      if (line.Has(shotOnly)) return Fail(std::string("--") + shotOnly + " goes with --screenshot");
    }
  }

  oxa::ui::Controller controller(options);
  if (speed) controller.SetSpeed(*speed);
  if (!script.empty()) controller.PlayScript(std::move(script));
  if (!line.Has("ic") && session && !session->start && session->ic != 0) {
    ic = session->ic;
    slot = session->slot;
  }
  if (line.Has("ic") || (session && !session->start && session->ic != 0)) {
    controller.StartRun(ic, [slot](oxa::PlantState& s) {
      if (slot != 0) s.CustomICSlot = slot;
    });
  } else {
    controller.StartProgram();
  }
  if (line.Has("instructor")) controller.OpenInstructor();

  if (!screenshot) return app.exec();

  // Screenshot: run to the tick asked for, then picture every shown window.
  if (const oxa::Status ran = controller.RunVirtual(ticks); !ran.ok) return Fail(ran.message);
  const std::filesystem::path dir = line.Value("screenshot");
  std::error_code created;
  std::filesystem::create_directories(dir, created);
  if (created || !std::filesystem::is_directory(dir)) return Fail("cannot create " + dir.string());
  int saved = 0;
  for (oxa::ui::MirrorWindow* window : controller.windows()) {
    if (!window->isVisible()) continue;
    const std::filesystem::path file = dir / (window->objectName().toStdString() + ".png");
    if (!SavePng(window->grab().toImage(), file)) return Fail("cannot write " + file.string());
    ++saved;
  }
  if (controller.helpViewer() != nullptr && controller.helpViewer()->isVisible()) {
    SavePng(controller.helpViewer()->grab().toImage(), dir / "help.png");
    ++saved;
  }
  // The whole screen as the trainee sees it: backdrops, then full-screen windows, then the small
  // windows that float over them.
  QImage screenImage(size, QImage::Format_RGB32);
  screenImage.fill(Qt::black);
  {
    QPainter painter(&screenImage);
    const auto layer = [](const oxa::ui::MirrorWindow* w) {
      const oxa::Declaration& d = w->declaration();
      if (d.backdrop) return 0;
      return d.placement == oxa::WindowPlacement::Maximised ? 1 : 2;
    };
    for (int level = 0; level <= 2; ++level) {
      for (oxa::ui::MirrorWindow* window : controller.windows()) {
        if (window->isVisible() && layer(window) == level)
          painter.drawPixmap(window->geometry().topLeft(), window->grab());
      }
    }
  }
  if (!SavePng(screenImage, dir / "screen.png")) return Fail("cannot write screen.png");
  std::fprintf(stderr, "oxa: %d window(s) saved in %s after %lld ticks\n", saved, dir.c_str(),
               static_cast<long long>(controller.sim().ticksCompleted));
  return 0;
}
