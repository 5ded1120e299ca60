// The program's own PDF viewer, for a desktop with no PDF reader: one window that shows a document with
// zoom (in, out, fit to width) and prints it. The controller opens it when the desktop cannot open a
// document that exists.
#pragma once

#include <QString>
#include <QWidget>

class QPdfDocument;
class QPdfView;
class QPrinter;

namespace oxa::ui {

class PdfViewer final : public QWidget {
 public:
  explicit PdfViewer(QWidget* parent = nullptr);

  // Loads `path` and shows the window; false when the file cannot be read as a PDF.
  bool Open(const QString& path);
  QString path() const { return path_; }
  QPdfDocument* document() const { return document_; }
  QPdfView* view() const { return view_; }

  // Zoom steps and fit to width; the print dialog, which prints when accepted.
  void ZoomIn();
  void ZoomOut();
  void FitWidth();
  void Print();
  // Renders every page on `printer`, each scaled to its printable area.
  void PrintTo(QPrinter& printer) const;

 private:
  QPdfDocument* document_;
  QPdfView* view_;
  QString path_;
};

}  // namespace oxa::ui
