#include "ui/help_viewer.h"

#include <QAction>
#include <QDir>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/viewer_placement.h"

namespace oxa::ui {

namespace {

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

HelpBrowser::HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {
  setOpenExternalLinks(false);
  setOpenLinks(true);
  // Lines break between words only: a word wider than its table column widens the table, and the page
  // scrolls sideways, rather than the word being split across two lines.
  setWordWrapMode(QTextOption::WordWrap);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  if (name.scheme() == QLatin1String("qthelp")) return engine_->fileData(name);
  return QTextBrowser::loadResource(type, name);
}

HelpViewer::HelpViewer(const std::filesystem::path& helpFile, const std::filesystem::path& cacheDir)
    : QWidget(nullptr, kOwnedWindowFlags) {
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

  // The tool bar: back and forward through the pages shown, home, close.
  auto* tools = new QToolBar(this);
  tools->setObjectName(QStringLiteral("oxaHelpTools"));
  QAction* back = AddTool(tools, QStringLiteral("Back"), "oxaHelpBack");
  back->setShortcut(QKeySequence::Back);
  back->setEnabled(false);
  connect(back, &QAction::triggered, this, &HelpViewer::Back);
  QAction* forward = AddTool(tools, QStringLiteral("Forward"), "oxaHelpForward");
  forward->setShortcut(QKeySequence::Forward);
  forward->setEnabled(false);
  connect(forward, &QAction::triggered, this, &HelpViewer::Forward);
  QAction* home = AddTool(tools, QStringLiteral("Home"), "oxaHelpHome");
  home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
  connect(home, &QAction::triggered, this, &HelpViewer::Home);
  tools->addSeparator();
  QAction* close = AddTool(tools, QStringLiteral("Close"), "oxaHelpClose");
  close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
  connect(close, &QAction::triggered, this, &HelpViewer::CloseAll);

  browser_ = new HelpBrowser(engine_.get(), this);
  browser_->setObjectName(QStringLiteral("oxaHelpPage"));
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

  // The side bar of the "Main" type: contents, the index under its filter box, full-text search.
  side_ = new QTabWidget(this);
  side_->addTab(engine_->contentWidget(), QStringLiteral("Contents"));
  auto* index = new QWidget(side_);
  auto* indexLayout = new QVBoxLayout(index);
  indexFilter_ = new QLineEdit(index);
  indexFilter_->setObjectName(QStringLiteral("oxaHelpIndexFilter"));
  indexFilter_->setPlaceholderText(QStringLiteral("Type a word to find"));
  indexFilter_->setClearButtonEnabled(true);
  QHelpIndexWidget* indexList = engine_->indexWidget();
  indexList->setObjectName(QStringLiteral("oxaHelpIndex"));
  indexLayout->addWidget(indexFilter_);
  indexLayout->addWidget(indexList, 1);
  side_->addTab(index, QStringLiteral("Index"));
  // Opening the index puts the cursor in its filter box, ready for a word.
  connect(side_, &QTabWidget::currentChanged, this, [this, index](int tab) {
    if (side_->widget(tab) == index) indexFilter_->setFocus();
  });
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
  layout->setSpacing(0);
  layout->addWidget(tools);
  layout->addWidget(splitter_, 1);

  connect(engine_->contentWidget(), &QHelpContentWidget::linkActivated, this, &HelpViewer::Open);
  connect(indexList, &QHelpIndexWidget::documentActivated, this,
          [this](const QHelpLink& link, const QString&) { Open(link.url); });
  // The index narrows to the keywords that hold the filter's text as it is typed; the index is built in
  // the background, so a filter typed before it is ready is applied when it is.
  connect(indexFilter_, &QLineEdit::textChanged, indexList,
          [indexList](const QString& text) { indexList->filterIndices(text); });
  connect(indexFilter_, &QLineEdit::returnPressed, indexList, &QHelpIndexWidget::activateCurrentItem);
  connect(engine_->indexModel(), &QHelpIndexModel::indexCreated, indexList, [this, indexList] {
    if (!indexFilter_->text().isEmpty()) indexList->filterIndices(indexFilter_->text());
  });
  connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this,
          [searchEngine] { searchEngine->search(searchEngine->queryWidget()->searchInput()); });
  connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, &HelpViewer::Open);
  if (ready_) searchEngine->reindexDocumentation();
}

HelpViewer::~HelpViewer() = default;

QAction* HelpViewer::AddTool(QToolBar* tools, const QString& text, const char* name) {
  QAction* action = tools->addAction(text);
  action->setObjectName(QLatin1String(name));
  // The button carries the action's name too, so that a test on a real desktop finds where to click.
  if (QWidget* button = tools->widgetForAction(action))
    button->setObjectName(QLatin1String(name) + QLatin1String("Button"));
  return action;
}

void HelpViewer::Open(const QUrl& url) {
  browser_->setSource(url);
}

void HelpViewer::OpenTopic(const QString& topic) {
  // Every page lies in the folder "html" of the help file's virtual folder "html".
  const QUrl url(QStringLiteral("qthelp://%1/html/html/%2").arg(namespace_, topic));
  if (ready_ && !engine_->fileData(url).isEmpty()) {
    Open(url);
  } else {
    browser_->setHtml(
        QStringLiteral("<h2>Help topic not found</h2><p>The help file has no page named \"%1\".</p>")
            .arg(topic.toHtmlEscaped()));
  }
}

QUrl HelpViewer::currentPage() const {
  return browser_->source();
}

QRect HelpViewer::PlaceWindow(const QString& windowType, const QRect& screen, const QRect& keepClear) {
  // Where each window type stands in the part of the screen a client area may take: the tutorials' help
  // in a lower or upper left corner beside the lesson pop-up, the control topics on the right, clear of
  // the panel's centre, the help system in the middle.
  const QRect area = ClientArea(screen);
  const int w = area.width();
  const int h = area.height();
  QRect target;
  if (windowType == QLatin1String("Main")) {
    target = QRect(0, 0, w * 8 / 10, h * 85 / 100);
    target.moveCenter(area.center());
  } else if (windowType == QLatin1String("LowerLeft")) {
    target = QRect(area.left(), area.top() + h - h / 2, w * 45 / 100, h / 2);
  } else if (windowType == QLatin1String("UpperLeft")) {
    target = QRect(area.left(), area.top(), w * 45 / 100, h / 2);
  } else {
    target = QRect(area.left() + w * 55 / 100, area.top() + h / 10, w * 45 / 100, h * 6 / 10);
  }
  return PlaceClearOf(target, screen, keepClear);
}

void HelpViewer::ShowTopic(const QString& topic, const QString& windowType, const QRect& screen,
                           const QRect& keepClear) {
  windowType_ = windowType;
  OpenTopic(topic);
  const bool main = windowType == QLatin1String("Main");
  side_->setVisible(main);
  setGeometry(PlaceWindow(windowType, screen.isEmpty() ? PrimaryScreenArea() : screen, keepClear));
  if (main && !sideSized_) {
    // The side bar a quarter of the window at first, the page the rest; the trainee may move the split.
    splitter_->setSizes({width() / 4, width() - width() / 4});
    sideSized_ = true;
  }
  setWindowTitle(main ? QStringLiteral("OXA Help System") : QStringLiteral("OXA Help"));
  show();
  raise();
}

void HelpViewer::Back() {
  browser_->backward();
}

void HelpViewer::Forward() {
  browser_->forward();
}

void HelpViewer::Home() {
  OpenTopic(QLatin1String(kHomeTopic));
}

void HelpViewer::CloseAll() {
  hide();
}

}  // namespace oxa::ui
