// oxa-sim: the headless runner. Drives the same model and panel logic as the simulator at full speed on
// a virtual clock, from a script, and writes the final state and a per-tick trace.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/headless.h"
#include "core/paths.h"
#include "core/snapshot.h"
#include "core/user_data.h"
#include "training/students.h"

namespace {

constexpr int kUsageError = 2;
// Warnings about script lines beyond this many are summed up in one line.
constexpr std::size_t kMaxWarningLines = 5;

int Fail(const std::string& message) {
  std::cerr << "oxa-sim: " << message << "\n";
  return kUsageError;
}

// The most bytes of the standard input's first line that --reset-password reads: far above 64
// characters of four bytes each, and small enough that an endless stream costs nothing.
constexpr std::size_t kMaxPasswordLineBytes = 4096;

// The first line of the standard input without its line end (LF, or CR LF), read a byte at a time and
// never past kMaxPasswordLineBytes. Empty with the reason in `error` when there is none or it is longer.
bool ReadPasswordLine(std::string& line, std::string& error) {
  std::streambuf* input = std::cin.rdbuf();
  bool any = false;
  for (;;) {
    const int next = input->sbumpc();
    if (next == std::char_traits<char>::eof()) break;
    any = true;
    if (next == '\n') break;
    if (line.size() == kMaxPasswordLineBytes) {
      std::fill(line.begin(), line.end(), '\0');
      line.clear();
      error = "the new password's line is longer than " + std::to_string(kMaxPasswordLineBytes) + " bytes";
      return false;
    }
    line += static_cast<char>(next);
  }
  if (!any) {
    error = "no new password on the standard input";
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// `name` with its control characters (and the backslash) written as escapes, so that a name read from a
// file cannot move the cursor, clear the screen or forge a line of the terminal it is printed to.
std::string Escaped(const std::string& name) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      out += std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080..U+009F in UTF-8
      out += std::string("\\u00") + kDigits[next >> 4] + kDigits[next & 0xF];
      ++i;
    } else if (byte == '\\') {
      out += "\\\\";
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

// --reset-password RECORD: a new password for the student of record RECORD of the student file, read
// from the first line of the standard input (a line end and a CR before it are not part of it; at most
// kMaxPasswordLineBytes are read). Only text that can be typed at the sign-in is taken: UTF-8 without
// NUL, byte-order mark or control characters. For an instructor whose student has forgotten theirs:
// whoever can write the data folder could change the file anyway. The password itself is never printed.
int ResetPassword(const std::filesystem::path& folder, int record) {
  const std::filesystem::path path = folder / "Students.dat";
  oxa::StudentFile file;
  if (const oxa::Status read = oxa::ReadStudentFile(path, file); !read.ok) return Fail(read.message);
  if (record > file.RecordCount()) {
    return Fail("the student file " + path.string() + " has no record " + std::to_string(record) +
                " (it holds " + std::to_string(file.RecordCount()) + ", students from record 2)");
  }
  std::string password;
  std::string reason;
  if (!ReadPasswordLine(password, reason)) return Fail(reason);
  if (!oxa::AcceptablePassword(password, reason)) {
    std::fill(password.begin(), password.end(), '\0');
    return Fail(reason);
  }
  const oxa::StudentRecord before = file.records[static_cast<std::size_t>(record - 1)];
  oxa::PasswordHash hash;
  const bool hashed = oxa::HashPassword(password, hash, reason);
  std::fill(password.begin(), password.end(), '\0');
  if (!hashed) return Fail(reason);
  // Only the password changes: whatever else the record holds by now (a score saved meanwhile) stays.
  oxa::StudentRecord written;
  if (const oxa::Status changed = oxa::ChangeStudentRecord(
          path, record, before, [&](oxa::StudentRecord& r) { r.password = hash; }, written);
      !changed.ok) {
    return Fail(changed.message);
  }
  std::cout << "the password of record " << record << " (" << Escaped(oxa::TrimmedName(written.StudentName))
            << ") is reset\n";
  return 0;
}

// True when `path` names the regular file or pipe that descriptor `fd` has open (/dev/stdout,
// /proc/self/fd/1, or the very file the standard output is redirected to). A terminal or /dev/null may
// simply be opened again.
bool SameFileAs(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino && (S_ISREG(open.st_mode) || S_ISFIFO(open.st_mode));
}

// An output file of the run, opened before the run starts so that a path that cannot be written is
// found at once. "-" and the standard output's own file are written through std::cout itself: opening
// such a path again would truncate what the standard output has written, and the two would overwrite
// each other.
struct Output {
  std::ofstream file;
  std::ostream* stream = nullptr;
  bool toStdout = false;

  // An error message, or empty.
  std::string Open(const std::string& path) {
    if (path == "-" || SameFileAs(path, STDOUT_FILENO)) {
      stream = &std::cout;
      toStdout = true;
    } else if (SameFileAs(path, STDERR_FILENO)) {
      stream = &std::cerr;
    } else {
      file.open(path, std::ios::binary | std::ios::trunc);
      if (!file) return "cannot write " + path + ": " + std::strerror(errno);
      stream = &file;
    }
    return {};
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  CLI::App app{"oxa-sim: run the OXA plant model headless on a virtual clock"};
  int ic = 6;
  int slot = 0;
  int lesson = -1;
  int step = -1;
  int objective = -1;
  long ticks = 0;
  std::string script;
  std::string statePath;
  std::string tracePath;
  std::string fields = "ReactorPower,ReactorPeriod,RPVPressure,RPVTemperature,RPVLevel";
  std::string dataDir;
  std::string clock = "12:00:00";
  int saveSlot = 0;
  std::string description = "HEADLESS SNAPSHOT";

  bool start = false;
  std::string screen = "1024x768";
  app.add_flag("--start", start,
               "begin at program start (screen-size check, title screen) instead of a run; the script "
               "drives every window");
  app.add_option("--screen", screen, "screen size WxH for --start (default 1024x768)");
  app.add_option("--ic", ic, "initial condition 1..7 (7 = custom, with --slot)")->check(CLI::Range(1, 7));
  app.add_option("--slot", slot, "custom IC slot 1..10 for --ic 7")->check(CLI::Range(1, 10));
  app.add_option("--lesson", lesson, "lesson family 1..5, 7 or 9 (LessonNumber); starts a tutorial run")
      ->check(CLI::IsMember(std::vector<int>{1, 2, 3, 4, 5, 7, 9}));
  app.add_option("--step", step, "first tutorial step 0..999 (TutorialStep)")->check(CLI::Range(0, 999));
  app.add_option("--objective", objective, "objective 1..5 (ObjectiveNumber)")->check(CLI::Range(1, 5));
  app.add_option("--ticks", ticks, "ticks to run; 0 stops before the first tick (needed for a run)")
      ->check(CLI::Range(0L, 100000000L));
  int resetRecord = 0;
  app.add_option("--reset-password", resetRecord,
                 "set a new password, read from the standard input, for the student of this record of "
                 "Students.dat (2..32767), then exit")
      ->check(CLI::Range(2, oxa::kMaxStudentRecords));
  app.add_option("--script", script, "script of user actions");
  app.add_option("--state", statePath, "write the final state as JSON ('-': standard output)");
  app.add_option("--trace", tracePath, "write a CSV row per tick ('-': standard output)");
  app.add_option("--fields", fields,
                 "comma-separated state values for --trace (RodPosition, RodPosition(73))");
  app.add_option("--data", dataDir,
                 "one folder for every file, read and written (default: the shipped files from Data beside "
                 "the program, else ../share/oxa; slots, First.dat and Students.dat from the user's folder)");
  app.add_option("--clock", clock, "time of day at the start, HH:MM:SS (seeds the random numbers)");
  std::string date;
  app.add_option("--date", date, "today's date as the program writes it, M/D/YYYY (default: the computer's)");
  app.add_option("--save-slot", saveSlot, "at the end, save a snapshot into this slot")
      ->check(CLI::Range(1, 10));
  app.add_option("--description", description,
                 "description of the saved snapshot (Windows-1252 characters, at most 126)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsageError;
  }

  // 1. Options that only make sense together, and the description a slot can hold.
  if (resetRecord > 0) {
    for (const char* other : {"--start", "--ic", "--slot", "--lesson", "--step", "--objective", "--ticks",
                              "--script", "--state", "--trace", "--save-slot"}) {
      if (app.count(other) > 0) return Fail(std::string(other) + " cannot go with --reset-password");
    }
    std::filesystem::path folder = dataDir;
    if (folder.empty()) {
      folder = oxa::DefaultUserDataDir();
      const oxa::Status prepared =
          oxa::PrepareUserDataDir(folder, oxa::DefaultDataDir(oxa::ExecutablePath(argv[0])));
      if (!prepared.ok) return Fail("the user's data folder: " + prepared.message);
    }
    return ResetPassword(folder, resetRecord);
  }
  // A recorded session says how it was started: what the command line leaves out comes from its header.
  bool ticksGiven = app.count("--ticks") > 0;
  std::optional<double> sessionClock;
  if (!script.empty()) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (oxa::ReadWholeFile(script, oxa::kMaxScriptBytes, bytes, reason)) {
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (const std::optional<oxa::SessionHeader> header = oxa::ReadSessionHeader(text)) {
        if (!ticksGiven && header->ticks >= 0) {
          ticks = header->ticks;
          ticksGiven = true;
        }
        if (app.count("--clock") == 0) sessionClock = header->clockSeconds;
        if (app.count("--date") == 0) date = header->date;
        bool runGiven = false;
        for (const char* option : {"--start", "--ic", "--slot", "--lesson", "--step", "--objective"})
          runGiven = runGiven || app.count(option) > 0;
        if (!runGiven && header->start) {
          start = true;
          if (app.count("--screen") == 0)
            screen = std::to_string(header->screenWidth) + "x" + std::to_string(header->screenHeight);
        } else if (!runGiven && header->ic != 0) {
          ic = header->ic;
          slot = header->slot;
        }
      }
    }
  }
  if (!ticksGiven) return Fail("--ticks is required");
  oxa::RunOptions options;
  if (start) {
    for (const char* runOption : {"--ic", "--slot", "--lesson", "--step", "--objective", "--save-slot"}) {
      if (app.count(runOption) > 0)
        return Fail(std::string(runOption) + " starts a run; it cannot go with --start");
    }
    options.start = true;
    char x = 0;
    std::string rest;
    std::istringstream size(screen);
    if (!(size >> options.screenWidth >> x >> options.screenHeight) || x != 'x' || (size >> rest) ||
        options.screenWidth < 320 || options.screenHeight < 200 || options.screenWidth > 16384 ||
        options.screenHeight > 16384) {
      return Fail("--screen must be WxH, e.g. 1280x1024");
    }
  } else if (app.count("--screen") > 0) {
    return Fail("--screen goes with --start");
  }
  options.ic = ic;
  if (slot > 0) options.slot = slot;
  if (ic == 7 && slot == 0) return Fail("--ic 7 needs --slot");
  if (lesson >= 0) options.lesson = lesson;
  if (step >= 0) options.step = step;
  if (objective >= 0) options.objective = objective;
  options.ticks = ticks;
  if (dataDir.empty()) {
    // The shipped files where the program is; the files it writes in the user's own folder, which the
    // desktop program uses too.
    options.dataDir = oxa::DefaultDataDir(oxa::ExecutablePath(argv[0]));
    options.userDir = oxa::DefaultUserDataDir();
    const oxa::Status prepared = oxa::PrepareUserDataDir(options.userDir, options.dataDir);
    if (!prepared.ok) return Fail("the user's data folder: " + prepared.message);
  } else {
    options.dataDir = dataDir;
  }
  const auto clockSeconds = oxa::ParseClock(clock);
  if (!clockSeconds) return Fail("--clock must be HH:MM:SS");
  options.clockSeconds = sessionClock ? *sessionClock : *clockSeconds;
  if (!date.empty()) {
    int month = 0, day = 0, year = 0;
    char slash1 = 0, slash2 = 0;
    std::string rest;
    std::istringstream in(date);
    if (!(in >> month >> slash1 >> day >> slash2 >> year) || slash1 != '/' || slash2 != '/' || (in >> rest) ||
        month < 1 || month > 12 || day < 1 || day > 31 || year < 1000 || year > 9999) {
      return Fail("--date must be M/D/YYYY, e.g. 2/14/2026");
    }
    options.today = std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
  }
  const auto descriptionBytes = oxa::Utf8ToCp1252Exactly(description);
  if (!descriptionBytes) {
    return Fail(
        "--description holds a character that a slot file cannot store (only Windows-1252 "
        "characters, in UTF-8)");
  }
  if (descriptionBytes->size() > oxa::kMaxTextBytes) {
    return Fail("--description is " + std::to_string(descriptionBytes->size()) +
                " characters long; a slot holds " + std::to_string(oxa::kMaxTextBytes));
  }

  // 2. The script, with a warning for each action the run leaves no room for.
  if (!script.empty()) {
    const oxa::Status status = oxa::ParseScriptFile(script, options.script);
    if (!status.ok) return Fail(status.message);
    // (Program flow runs actions at once while no tick can come, so ticks do not bound it the same way.)
    const std::vector<std::string> warnings =
        start ? std::vector<std::string>{} : oxa::ScriptBoundWarnings(options.script, ticks);
    for (std::size_t i = 0; i < warnings.size() && i < kMaxWarningLines; ++i) {
      std::cerr << "oxa-sim: warning: " << warnings[i] << "\n";
    }
    if (warnings.size() > kMaxWarningLines) {
      std::cerr << "oxa-sim: warning: " << warnings.size() - kMaxWarningLines
                << " more script actions will or may not run\n";
    }
  }

  // 3. Every output is checked before the run: a run of hours must not end in a path that cannot be
  // written, and a slot must not change when the state cannot be written.
  Output trace;
  Output state;
  if (!tracePath.empty()) {
    if (const std::string error = trace.Open(tracePath); !error.empty()) return Fail(error);
    std::stringstream list(fields);
    for (std::string field; std::getline(list, field, ',');) {
      if (!field.empty()) options.traceFields.push_back(field);
    }
    options.trace = trace.stream;
  }
  if (!statePath.empty()) {
    if (const std::string error = state.Open(statePath); !error.empty()) return Fail(error);
    if (state.toStdout && trace.toStdout)
      return Fail("--state and --trace cannot both go to the standard output");
  }
  if (saveSlot > 0) {
    const oxa::Status savable = oxa::RecordFile::CheckSavable(oxa::SlotFilePath(options.UserDir(), saveSlot));
    if (!savable.ok) return Fail(savable.message);
  }

  // 4. The run, then the slot and the state.
  oxa::HeadlessRunner runner(std::move(options));
  const oxa::Status status = runner.Run();
  if (!status.ok) return Fail(status.message);
  if (saveSlot > 0) {
    const oxa::Status saved = runner.SaveSlot(saveSlot, description);
    if (!saved.ok) return Fail(saved.message);
  }
  if (state.stream != nullptr) {
    *state.stream << runner.StateJson();
    state.stream->flush();
    if (state.file.is_open()) state.file.close();
    if (!*state.stream || state.file.fail()) return Fail("cannot write " + statePath);
  }

  // 5. The summary goes to the standard error when the standard output carries the trace or the state.
  std::ostream& summary = trace.toStdout || state.toStdout ? std::cerr : std::cout;
  summary << "ran " << runner.sim().ticksCompleted << " ticks; " << runner.sim().endReason << "\n";
  std::cout.flush();
  if (!std::cout) return Fail("cannot write the standard output");
  return 0;
}
