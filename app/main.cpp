// oxa: the OXA desktop simulator.
//
//   oxa [--ic N [--slot K]] [--data DIR] [--speed X] [--script FILE]
//   oxa --screenshot DIR [--ic N] [--ticks T] [--script FILE] [--size WxH]
//
// The second form runs on the virtual clock to tick T, saves a PNG of every shown window into DIR and
// exits: how the README's pictures and the visual checks are made.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "cli/headless.h"
#include "cli/script_player.h"
#include "core/paths.h"
#include "core/user_data.h"
#include "ui/controller.h"
#include "ui/help_viewer.h"
#include "ui/mirror_window.h"

namespace {

constexpr int kUsageError = 2;

int Fail(const QString& message) {
  std::fprintf(stderr, "oxa: %s\n", message.toLocal8Bit().constData());
  return kUsageError;
}

bool ParseSize(const QString& text, QSize& size) {
  const QStringList parts = text.split(QLatin1Char('x'));
  if (parts.size() != 2) return false;
  bool okW = false, okH = false;
  size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
  return okW && okH && size.width() >= 320 && size.height() >= 240 && size.width() <= 7680 &&
         size.height() <= 4320;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("OXA"));
  QCoreApplication::setApplicationName(QStringLiteral("oxa"));
  QCoreApplication::setApplicationVersion(QStringLiteral(OXA_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("OXA, a BWR nuclear plant training simulator"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption icOption(
      QStringLiteral("ic"), QStringLiteral("Start initial condition N (1..7) directly, without the menus."),
      QStringLiteral("N"), QStringLiteral("1"));
  const QCommandLineOption slotOption(
      QStringLiteral("slot"), QStringLiteral("Custom IC slot K (1..10) for --ic 7."), QStringLiteral("K"));
  const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("The data folder."),
                                      QStringLiteral("DIR"));
  const QCommandLineOption speedOption(QStringLiteral("speed"), QStringLiteral("Speed factor 0.25..50."),
                                       QStringLiteral("X"));
  const QCommandLineOption scriptOption(QStringLiteral("script"), QStringLiteral("Play an oxa-sim script."),
                                        QStringLiteral("FILE"));
  const QCommandLineOption shotOption(
      QStringLiteral("screenshot"),
      QStringLiteral("Run on the virtual clock, save every shown window, exit."), QStringLiteral("DIR"));
  const QCommandLineOption ticksOption(QStringLiteral("ticks"),
                                       QStringLiteral("Ticks to run before the screenshot."),
                                       QStringLiteral("T"), QStringLiteral("10"));
  const QCommandLineOption sizeOption(QStringLiteral("size"),
                                      QStringLiteral("Screen size for the screenshot."),
                                      QStringLiteral("WxH"), QStringLiteral("1024x768"));
  parser.addOptions(
      {icOption, slotOption, dataOption, speedOption, scriptOption, shotOption, ticksOption, sizeOption});
  parser.process(app);

  bool ok = false;
  const int ic = parser.value(icOption).toInt(&ok);
  if (!ok || ic < 1 || ic > 7) return Fail(QStringLiteral("--ic must be 1 to 7"));
  int slot = 0;
  if (parser.isSet(slotOption)) {
    slot = parser.value(slotOption).toInt(&ok);
    if (!ok || slot < 1 || slot > 10) return Fail(QStringLiteral("--slot must be 1 to 10"));
  }
  if (ic == 7 && slot == 0) return Fail(QStringLiteral("--ic 7 needs --slot"));

  oxa::ui::Controller::Options options;
  // The shipped files: a Data folder beside the program, else the installed share folder.
  const std::filesystem::path executable = oxa::ExecutablePath(argv[0]);
  options.programDir = oxa::DefaultDocumentsDir(executable);
  if (parser.isSet(dataOption)) {
    // One folder for everything: tests, demonstrations, a portable copy.
    options.dataDir = std::filesystem::path(parser.value(dataOption).toStdString());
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
  if (parser.isSet(scriptOption)) {
    const oxa::Status status = oxa::ParseScriptFile(parser.value(scriptOption).toStdString(), script);
    if (!status.ok) return Fail(QString::fromStdString(status.message));
  }

  const bool screenshot = parser.isSet(shotOption);
  long ticks = 0;
  QSize size;
  if (screenshot) {
    ticks = parser.value(ticksOption).toLong(&ok);
    if (!ok || ticks < 0 || ticks > 1000000) return Fail(QStringLiteral("--ticks must be 0 to 1000000"));
    if (!ParseSize(parser.value(sizeOption), size))
      return Fail(QStringLiteral("--size must be WxH, e.g. 1024x768"));
    options.virtualClock = true;
    options.screen = QRect(QPoint(0, 0), size);
  }

  oxa::ui::Controller controller(options);
  if (parser.isSet(speedOption)) {
    const double speed = parser.value(speedOption).toDouble(&ok);
    if (!ok || speed < 0.25 || speed > 50) return Fail(QStringLiteral("--speed must be 0.25 to 50"));
    controller.SetSpeed(speed);
  }
  if (!script.empty()) controller.PlayScript(std::move(script));
  if (parser.isSet(icOption)) {
    controller.StartRun(ic, [slot](oxa::PlantState& s) {
      if (slot != 0) s.CustomICSlot = slot;
    });
  } else {
    controller.StartProgram();
  }

  if (!screenshot) return app.exec();

  // Screenshot: run to the tick asked for, then picture every shown window.
  controller.RunVirtual(ticks);
  const QString dir = parser.value(shotOption);
  if (!QDir().mkpath(dir)) return Fail(QStringLiteral("cannot create ") + dir);
  int saved = 0;
  for (oxa::ui::MirrorWindow* window : controller.windows()) {
    if (!window->isVisible()) continue;
    const QString file = dir + QLatin1Char('/') + window->objectName() + QStringLiteral(".png");
    if (!window->grab().save(file)) return Fail(QStringLiteral("cannot write ") + file);
    ++saved;
  }
  if (controller.helpViewer() != nullptr && controller.helpViewer()->isVisible()) {
    controller.helpViewer()->grab().save(dir + QStringLiteral("/help.png"));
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
  if (!screenImage.save(dir + QStringLiteral("/screen.png")))
    return Fail(QStringLiteral("cannot write screen.png"));
  std::fprintf(stderr, "oxa: %d window(s) saved in %s after %lld ticks\n", saved,
               dir.toLocal8Bit().constData(), static_cast<long long>(controller.sim().ticksCompleted));
  return 0;
}
