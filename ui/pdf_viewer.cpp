#include "ui/pdf_viewer.h"

#include <QAction>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace oxa::ui {

namespace {
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5.0;
}  // namespace

PdfViewer::PdfViewer(QWidget* parent)
    : QWidget(parent, Qt::Window), document_(new QPdfDocument(this)), view_(new QPdfView(this)) {
  setObjectName(QStringLiteral("oxaPdfViewer"));
  view_->setObjectName(QStringLiteral("oxaPdfView"));
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  auto* tools = new QToolBar(this);
  auto add = [&](const QString& text, const char* name, QKeySequence key, void (PdfViewer::*slot)()) {
    QAction* action = tools->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, slot);
  };
  add(QStringLiteral("Print..."), "oxaPdfPrint", QKeySequence::Print, &PdfViewer::Print);
  tools->addSeparator();
  add(QStringLiteral("Zoom in"), "oxaPdfZoomIn", QKeySequence::ZoomIn, &PdfViewer::ZoomIn);
  add(QStringLiteral("Zoom out"), "oxaPdfZoomOut", QKeySequence::ZoomOut, &PdfViewer::ZoomOut);
  add(QStringLiteral("Fit width"), "oxaPdfFitWidth", QKeySequence(), &PdfViewer::FitWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tools);
  layout->addWidget(view_);
  resize(900, 1000);
}

bool PdfViewer::Open(const QString& path) {
  if (document_->load(path) != QPdfDocument::Error::None) return false;
  path_ = path;
  const QString title = document_->metaData(QPdfDocument::MetaDataField::Title).toString();
  setWindowTitle(title.isEmpty() ? path : title);
  FitWidth();
  show();
  raise();
  activateWindow();
  return true;
}

void PdfViewer::ZoomIn() {
  view_->setZoomMode(QPdfView::ZoomMode::Custom);
  view_->setZoomFactor(std::min(kMaxZoom, view_->zoomFactor() * kZoomStep));
}

void PdfViewer::ZoomOut() {
  view_->setZoomMode(QPdfView::ZoomMode::Custom);
  view_->setZoomFactor(std::max(kMinZoom, view_->zoomFactor() / kZoomStep));
}

void PdfViewer::FitWidth() {
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

void PdfViewer::Print() {
  // A window-modal dialog answered through a signal: no nested event loop.
  auto* printer = new QPrinter(QPrinter::HighResolution);
  auto* dialog = new QPrintDialog(printer, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [this, printer](int result) {
    if (result == QDialog::Accepted) PrintTo(*printer);
    delete printer;
  });
  dialog->open();
}

void PdfViewer::PrintTo(QPrinter& printer) const {
  QPainter painter(&printer);
  const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
  for (int page = 0; page < document_->pageCount(); ++page) {
    if (page > 0) printer.newPage();
    // The page as large as fits the printable area, rendered at no more than 200 dpi (a letter page at
    // 1200 dpi would be half a gigabyte) and scaled to the printer by the painter.
    const QSizeF points = document_->pagePointSize(page);
    const double scale = std::min(area.width() / points.width(), area.height() / points.height());
    const QSizeF target(points.width() * scale, points.height() * scale);
    const double dpi = std::min(200.0, static_cast<double>(printer.resolution()));
    const QSize pixels(static_cast<int>(points.width() / 72 * dpi),
                       static_cast<int>(points.height() / 72 * dpi));
    painter.drawImage(QRectF(QPointF(0, 0), target), document_->render(page, pixels));
  }
}

}  // namespace oxa::ui
