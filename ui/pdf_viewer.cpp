#include "ui/pdf_viewer.h"

#include <QAction>
#include <QPainter>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "ui/viewer_placement.h"

namespace oxa::ui {

namespace {
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5.0;
// A letter page at a readable size with the tool bar (px); smaller where the screen is smaller.
constexpr QSize kPreferredSize(900, 1000);
// The outline's width beside the pages (px).
constexpr int kOutlineWidth = 220;
}  // namespace

PdfViewer::PdfViewer(QWidget* parent)
    : QWidget(parent, kOwnedWindowFlags),
      document_(new QPdfDocument(this)),
      view_(new QPdfView(this)),
      bookmarks_(new QPdfBookmarkModel(this)),
      outline_(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("oxaPdfViewer"));
  view_->setObjectName(QStringLiteral("oxaPdfView"));
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  // A scroll bar that comes and goes changes the width that fit-to-width zooms to, and the zoom that
  // follows can leave the pages unrendered: keep it.
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* tools = new QToolBar(this);
  tools->setObjectName(QStringLiteral("oxaPdfTools"));
  auto add = [&](const QString& text, const char* name, const QList<QKeySequence>& keys, auto slot) {
    QAction* action = tools->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, slot);
    // The button carries the action's name too, so that a test on a real desktop finds where to click.
    if (QWidget* button = tools->widgetForAction(action))
      button->setObjectName(QLatin1String(name) + QLatin1String("Button"));
    return action;
  };
  // The places the reader jumped from and to; scrolling moves the current place without adding one.
  QPdfPageNavigator* navigator = view_->pageNavigator();
  back_ = add(QStringLiteral("Back"), "oxaPdfBack", QKeySequence::keyBindings(QKeySequence::Back),
              &PdfViewer::Back);
  forward_ = add(QStringLiteral("Forward"), "oxaPdfForward", QKeySequence::keyBindings(QKeySequence::Forward),
                 &PdfViewer::Forward);
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(navigator, &QPdfPageNavigator::backAvailableChanged, back_, &QAction::setEnabled);
  connect(navigator, &QPdfPageNavigator::forwardAvailableChanged, forward_, &QAction::setEnabled);
  add(QStringLiteral("Home"), "oxaPdfHome", {QKeySequence(Qt::ALT | Qt::Key_Home)}, &PdfViewer::Home);
  tools->addSeparator();
  add(QStringLiteral("Print..."), "oxaPdfPrint", QKeySequence::keyBindings(QKeySequence::Print),
      &PdfViewer::Print);
  tools->addSeparator();
  add(QStringLiteral("Zoom in"), "oxaPdfZoomIn", QKeySequence::keyBindings(QKeySequence::ZoomIn),
      &PdfViewer::ZoomIn);
  add(QStringLiteral("Zoom out"), "oxaPdfZoomOut", QKeySequence::keyBindings(QKeySequence::ZoomOut),
      &PdfViewer::ZoomOut);
  add(QStringLiteral("Fit width"), "oxaPdfFitWidth", {}, &PdfViewer::FitWidth);
  tools->addSeparator();
  add(QStringLiteral("Close"), "oxaPdfClose",
      {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}, &PdfViewer::close);
  // The outline: a click (or Enter) on a bookmark jumps to its page, which Back returns from.
  bookmarks_->setDocument(document_);
  outline_->setObjectName(QStringLiteral("oxaPdfOutline"));
  outline_->setHeaderHidden(true);
  outline_->setColumnCount(1);
  const auto jump = [this](QTreeWidgetItem* item) {
    if (item == nullptr) return;
    view_->pageNavigator()->jump(item->data(0, Qt::UserRole).toInt(), QPointF(),
                                 view_->pageNavigator()->currentZoom());
  };
  connect(outline_, &QTreeWidget::itemClicked, this, jump);
  connect(outline_, &QTreeWidget::itemActivated, this, jump);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("oxaPdfSplit"));
  split->addWidget(outline_);
  split->addWidget(view_);
  split->setStretchFactor(1, 1);
  split->setSizes({kOutlineWidth, kPreferredSize.width() - kOutlineWidth});
  outline_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tools);
  layout->addWidget(split);
  resize(kPreferredSize);
}

void PdfViewer::FillOutline() {
  outline_->clear();
  const std::function<void(const QModelIndex&, QTreeWidgetItem*)> add = [&](const QModelIndex& parent,
                                                                            QTreeWidgetItem* into) {
    for (int row = 0; row < bookmarks_->rowCount(parent); ++row) {
      const QModelIndex index = bookmarks_->index(row, 0, parent);
      auto* item = into != nullptr ? new QTreeWidgetItem(into) : new QTreeWidgetItem(outline_);
      item->setText(0, index.data(int(QPdfBookmarkModel::Role::Title)).toString());
      item->setData(0, Qt::UserRole, index.data(int(QPdfBookmarkModel::Role::Page)));
      add(index, item);
    }
  };
  add(QModelIndex(), nullptr);
  outline_->setVisible(outline_->topLevelItemCount() > 0);
}

bool PdfViewer::Open(const QString& path, const QRect& screen) {
  if (document_->load(path) != QPdfDocument::Error::None) return false;
  path_ = path;
  FillOutline();
  const QString title = document_->metaData(QPdfDocument::MetaDataField::Title).toString();
  setWindowTitle(title.isEmpty() ? path : title);
  FitWidth();
  // A new document starts at its first page with no places to go back to.
  view_->pageNavigator()->clear();
  back_->setEnabled(view_->pageNavigator()->backAvailable());  // clear() does not always signal
  forward_->setEnabled(view_->pageNavigator()->forwardAvailable());
  // As large as a page (and the outline beside it) wants, as the screen allows, in the middle of the screen.
  const QRect area = ClientArea(screen.isEmpty() ? PrimaryScreenArea() : screen);
  const QSize wanted = kPreferredSize + QSize(outline_->isHidden() ? 0 : kOutlineWidth, 0);
  QRect target(QPoint(0, 0), wanted.boundedTo(area.size()));
  target.moveCenter(area.center());
  setGeometry(FitOnScreen(target, screen.isEmpty() ? PrimaryScreenArea() : screen));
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

void PdfViewer::Back() {
  view_->pageNavigator()->back();
}

void PdfViewer::Forward() {
  view_->pageNavigator()->forward();
}

void PdfViewer::Home() {
  view_->pageNavigator()->jump(0, QPointF(), view_->pageNavigator()->currentZoom());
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
