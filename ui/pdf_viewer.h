// The program's own PDF viewer, for a desktop with no PDF reader: one window that shows a document with
// zoom (in, out, fit to width) and prints it, goes back and forward between the places jumped from and to,
// home to the first page, and closes (also Esc and Ctrl+W). The controller opens it when the desktop
// cannot open a document that exists.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QAction;
class QPdfBookmarkModel;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QTreeWidget;

namespace oxa::ui {

class PdfViewer final : public QWidget {
 public:
  explicit PdfViewer(QWidget* parent = nullptr);

  // Loads `path` and shows the window wholly inside `screen` (global pixels, frame included; empty: the
  // primary screen's available area); false when the file cannot be read as a PDF.
  bool Open(const QString& path, const QRect& screen = QRect());
  QString path() const { return path_; }
  QPdfDocument* document() const { return document_; }
  QPdfView* view() const { return view_; }
  // The document's bookmarks beside the pages, each a jump to its page; hidden for a document without.
  QTreeWidget* outline() const { return outline_; }

  // Zoom steps and fit to width; the print dialog, which prints when accepted.
  void ZoomIn();
  void ZoomOut();
  void FitWidth();
  // Back to the place the last jump left, forward again, and to the top of the first page (a jump).
  void Back();
  void Forward();
  void Home();
  void Print();
  // Renders every page on `printer`, each scaled to its printable area.
  void PrintTo(QPrinter& printer) const;

 private:
  // Fills the outline from the bookmarks of the document loaded.
  void FillOutline();

 private:
  QPdfDocument* document_;
  QPdfView* view_;
  QPdfBookmarkModel* bookmarks_;
  QTreeWidget* outline_;
  QString path_;
  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;
};

}  // namespace oxa::ui
