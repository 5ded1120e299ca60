// The help viewer: pages of the compiled help file in the window types the program asks for. "Main" shows
// the contents, the index (with a filter box) and a full-text search beside the page; "MainNoShow" the
// page alone; "LowerLeft" and "UpperLeft" the page alone at those corners of the screen, beside the lesson
// pop-up. There is one viewer: a second topic replaces the first in it, and closing all help hides it. A
// tool bar goes back and forward through the pages shown, home to the help's default topic, and closes
// the window (also Esc and Ctrl+W).
#pragma once

#include <QRect>
#include <QTextBrowser>
#include <QWidget>

#include <filesystem>
#include <memory>

class QAction;
class QHelpEngine;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace oxa::ui {

// A browser that reads its pages and their style sheet and pictures from the help file.
class HelpBrowser final : public QTextBrowser {
 public:
  HelpBrowser(QHelpEngine* engine, QWidget* parent);
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QHelpEngine* engine_;
};

class HelpViewer final : public QWidget {
 public:
  // The help's default topic, which Home shows.
  static constexpr const char* kHomeTopic = "Default.htm";

  // `helpFile` is the compiled help file; its collection is kept in `cacheDir`.
  HelpViewer(const std::filesystem::path& helpFile, const std::filesystem::path& cacheDir);
  ~HelpViewer() override;

  // Shows `topic` (a page name such as "Label SRM.htm") in window type `windowType`, wholly inside
  // `screen` (global pixels, frame included) and, when `keepClear` (global pixels) is not empty, not
  // covering it.
  void ShowTopic(const QString& topic, const QString& windowType, const QRect& screen,
                 const QRect& keepClear = QRect());
  void CloseAll();

  // The tool bar's commands.
  void Back();
  void Forward();
  void Home();

  // What is shown: the page's address and the window type, for tests.
  QUrl currentPage() const;
  QString windowType() const { return windowType_; }
  bool ready() const { return ready_; }
  HelpBrowser* browser() const { return browser_; }

  // The client rectangle that window type `windowType` takes on `screen`, clear of `keepClear`.
  static QRect PlaceWindow(const QString& windowType, const QRect& screen, const QRect& keepClear);

 private:
  void Open(const QUrl& url);
  void OpenTopic(const QString& topic);
  QAction* AddTool(QToolBar* tools, const QString& text, const char* name);

  std::unique_ptr<QHelpEngine> engine_;
  QSplitter* splitter_ = nullptr;
  QTabWidget* side_ = nullptr;
  HelpBrowser* browser_ = nullptr;
  QLineEdit* indexFilter_ = nullptr;
  QString windowType_;
  QString namespace_;
  bool ready_ = false;
  bool sideSized_ = false;  // the split between side bar and page has been set
};

}  // namespace oxa::ui
