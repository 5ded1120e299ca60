// The help viewer: pages of the compiled help file in the window types the program asks for. "Main" shows
// the contents, the index and a full-text search beside the page; "MainNoShow" the page alone;
// "LowerLeft" and "UpperLeft" the page alone at those corners of the screen, beside the lesson pop-up.
// There is one viewer: a second topic replaces the first in it, and closing all help hides it.
#pragma once

#include <QTextBrowser>
#include <QWidget>

#include <filesystem>
#include <memory>

class QHelpEngine;
class QSplitter;
class QTabWidget;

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
  // `helpFile` is the compiled help file; its collection is kept in `cacheDir`.
  HelpViewer(const std::filesystem::path& helpFile, const std::filesystem::path& cacheDir);
  ~HelpViewer() override;

  // Shows `topic` (a page name such as "Label SRM.htm") in window type `windowType`, on `screen`.
  void ShowTopic(const QString& topic, const QString& windowType, const QRect& screen);
  void CloseAll();

  // What is shown: the page's address and the window type, for tests.
  QUrl currentPage() const;
  QString windowType() const { return windowType_; }
  bool ready() const { return ready_; }

 private:
  void Open(const QUrl& url);

  std::unique_ptr<QHelpEngine> engine_;
  QSplitter* splitter_ = nullptr;
  QTabWidget* side_ = nullptr;
  HelpBrowser* browser_ = nullptr;
  QString windowType_;
  QString namespace_;
  bool ready_ = false;
};

}  // namespace oxa::ui
