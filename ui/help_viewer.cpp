#include "ui/help_viewer.h"

#include <QDir>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace oxa::ui {

namespace {

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

HelpBrowser::HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {
  setOpenExternalLinks(false);
  setOpenLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  if (name.scheme() == QLatin1String("qthelp")) return engine_->fileData(name);
  return QTextBrowser::loadResource(type, name);
}

HelpViewer::HelpViewer(const std::filesystem::path& helpFile, const std::filesystem::path& cacheDir)
    : QWidget(nullptr, Qt::Window) {
  setObjectName(QStringLiteral("oxaHelpViewer"));
  setWindowTitle(QStringLiteral("OXA Help"));
  // The collection lives in a folder of the user's, so an installed, read-only help file still works and
  // the search index has a place to go.
  QDir().mkpath(PathText(cacheDir));
  engine_ = std::make_unique<QHelpEngine>(PathText(cacheDir / "oxa-help.qhc"));
  engine_->setReadOnly(false);  // the collection is ours to write
  engine_->setUsesFilterEngine(true);
  if (engine_->setupData()) {
    const QString file = PathText(std::filesystem::absolute(helpFile));
    namespace_ = QHelpEngineCore::namespaceName(file);
    if (!namespace_.isEmpty()) {
      // A rebuilt help file replaces the registered one.
      if (engine_->registeredDocumentations().contains(namespace_) &&
          engine_->documentationFileName(namespace_) != file)
        engine_->unregisterDocumentation(namespace_);
      if (!engine_->registeredDocumentations().contains(namespace_)) engine_->registerDocumentation(file);
      ready_ = engine_->registeredDocumentations().contains(namespace_);
    }
  }

  browser_ = new HelpBrowser(engine_.get(), this);
  browser_->setObjectName(QStringLiteral("oxaHelpPage"));
  side_ = new QTabWidget(this);
  side_->addTab(engine_->contentWidget(), QStringLiteral("Contents"));
  side_->addTab(engine_->indexWidget(), QStringLiteral("Index"));
  auto* search = new QWidget(side_);
  auto* searchLayout = new QVBoxLayout(search);
  QHelpSearchEngine* searchEngine = engine_->searchEngine();
  searchLayout->addWidget(searchEngine->queryWidget());
  searchLayout->addWidget(searchEngine->resultWidget(), 1);
  side_->addTab(search, QStringLiteral("Search"));
  splitter_ = new QSplitter(this);
  splitter_->addWidget(side_);
  splitter_->addWidget(browser_);
  splitter_->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);

  connect(engine_->contentWidget(), &QHelpContentWidget::linkActivated, this, &HelpViewer::Open);
  connect(engine_->indexWidget(), &QHelpIndexWidget::documentActivated, this,
          [this](const QHelpLink& link, const QString&) { Open(link.url); });
  connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this,
          [searchEngine] { searchEngine->search(searchEngine->queryWidget()->searchInput()); });
  connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, &HelpViewer::Open);
  if (ready_) searchEngine->reindexDocumentation();
}

HelpViewer::~HelpViewer() = default;

void HelpViewer::Open(const QUrl& url) {
  browser_->setSource(url);
}

QUrl HelpViewer::currentPage() const {
  return browser_->source();
}

void HelpViewer::ShowTopic(const QString& topic, const QString& windowType, const QRect& screen) {
  windowType_ = windowType;
  // Every page lies in the folder "html" of the help file's virtual folder "html".
  const QUrl url(QStringLiteral("qthelp://%1/html/html/%2").arg(namespace_, topic));
  if (ready_ && !engine_->fileData(url).isEmpty()) {
    Open(url);
  } else {
    browser_->setHtml(
        QStringLiteral("<h2>Help topic not found</h2><p>The help file has no page named \"%1\".</p>")
            .arg(topic.toHtmlEscaped()));
  }
  const bool main = windowType == QLatin1String("Main");
  side_->setVisible(main);
  // Where each window type stands: the tutorials' help beside the lesson pop-up in a lower or upper left
  // corner, the control topics on the right, clear of the panel's centre.
  const int w = screen.width();
  const int h = screen.height();
  QRect target;
  if (main) {
    target = QRect(0, 0, w * 7 / 10, h * 8 / 10);
    target.moveCenter(screen.center());
  } else if (windowType == QLatin1String("LowerLeft")) {
    target = QRect(screen.left(), screen.top() + h / 2, w * 45 / 100, h / 2);
  } else if (windowType == QLatin1String("UpperLeft")) {
    target = QRect(screen.left(), screen.top(), w * 45 / 100, h / 2);
  } else {
    target = QRect(screen.left() + w * 55 / 100, screen.top() + h / 10, w * 43 / 100, h * 6 / 10);
  }
  setGeometry(target);
  setWindowTitle(main ? QStringLiteral("OXA Help System") : QStringLiteral("OXA Help"));
  show();
  raise();
}

void HelpViewer::CloseAll() {
  hide();
}

}  // namespace oxa::ui
