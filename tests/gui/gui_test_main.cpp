// The GUI tests' program: one QApplication, offscreen unless a platform is given, every test class in
// turn; the exit status is non-zero when any class failed.
#include <QApplication>

int RunPanelGuiTests(int argc, char** argv);
int RunCertificationGuiTests(int argc, char** argv);
int RunWindowsGuiTests(int argc, char** argv);
int RunViewersGuiTests(int argc, char** argv);
int RunDesktopProbeGuiTests(int argc, char** argv);
int RunListWidgetGuiTests(int argc, char** argv);
int RunSessionGuiTests(int argc, char** argv);
int RunInstructorGuiTests(int argc, char** argv);
int RunAnalysisGuiTests(int argc, char** argv);

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int failed = 0;
  failed += RunPanelGuiTests(argc, argv) != 0 ? 1 : 0;
  failed += RunCertificationGuiTests(argc, argv) != 0 ? 1 : 0;
  failed += RunWindowsGuiTests(argc, argv) != 0 ? 1 : 0;
  failed += RunViewersGuiTests(argc, argv) != 0 ? 1 : 0;
  failed += RunDesktopProbeGuiTests(argc, argv) != 0 ? 1 : 0;
  failed += RunListWidgetGuiTests(argc, argv) != 0 ? 1 : 0;
  failed += RunSessionGuiTests(argc, argv) != 0 ? 1 : 0;
  failed += RunInstructorGuiTests(argc, argv) != 0 ? 1 : 0;
  failed += RunAnalysisGuiTests(argc, argv) != 0 ? 1 : 0;
  return failed;
}
