// The help window and the program's own PDF viewer, offscreen: their tool bars and keys (Close, Esc,
// Ctrl+W, Back, Forward, Home), the help index's filter, where they open on screens of the supported
// sizes (wholly on screen with room for the window manager's frame, clear of a rectangle they must not
// cover), and the help pages' tables laid out at the help window's widths without a word split in two.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpIndexWidget>
#include <QImage>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QTreeWidget>

#include <memory>

#include "core/actions.h"
#include "ui/controller.h"
#include "ui/help_viewer.h"
#include "ui/pdf_viewer.h"
#include "ui/viewer_placement.h"

using oxa::ui::HelpViewer;
using oxa::ui::PdfViewer;

namespace {

const QString kHelpFile = QStringLiteral(OXA_GUI_DATA_DIR "/OXA HTML.qch");
const QString kHelpPages = QStringLiteral(OXA_GUI_HELP_PAGES_DIR);
// The manual's help pages as the document build wrote them, with pages.txt listing them.
const QString kManualHelpPages = QStringLiteral(OXA_GUI_MANUAL_HELP_DIR);

const QRect kScreen1024(0, 0, 1024, 768);
const QRect kScreen1920(0, 0, 1920, 1080);
// A 1024x768 screen whose desktop keeps a 28-pixel panel at the top: the available area starts lower.
const QRect kScreenWithPanel(0, 28, 1024, 740);

const QStringList kWindowTypes = {QStringLiteral("Main"), QStringLiteral("MainNoShow"),
                                  QStringLiteral("LowerLeft"), QStringLiteral("UpperLeft"), QString()};

// The help viewer with its collection in a scratch folder.
struct HelpFixture {
  QTemporaryDir cache;
  std::unique_ptr<HelpViewer> viewer;
  HelpFixture() {
    viewer = std::make_unique<HelpViewer>(kHelpFile.toStdString(),
                                          (cache.path() + QStringLiteral("/help")).toStdString());
  }
};

// A PDF of `pages` letter pages, each with its number in large print.
QString WritePdf(const QTemporaryDir& dir, int pages) {
  const QString path = dir.filePath(QStringLiteral("pages.pdf"));
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::Letter));
  writer.setResolution(72);
  QPainter painter(&writer);
  QFont font = painter.font();
  font.setPointSize(48);
  painter.setFont(font);
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer.newPage();
    painter.drawText(72, 144, QStringLiteral("Page %1").arg(page + 1));
  }
  return path;
}

// The action `name` of `window`'s tool bar.
QAction* Tool(QWidget* window, const char* name) {
  return window->findChild<QAction*>(QLatin1String(name));
}

// The words of table cells that the layout split across two lines, as "INTERM|EDIATE"; `cells` counts
// the lines of table text looked at.
QStringList SplitWordsInTables(QTextDocument* document, int* lines) {
  QStringList split;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (QTextCursor(block).currentTable() == nullptr) continue;
    document->documentLayout()->blockBoundingRect(block);  // lays the document out down to this block
    const QTextLayout* layout = block.layout();
    const QString text = block.text();
    *lines += layout->lineCount();
    for (int i = 1; i < layout->lineCount(); ++i) {
      const int start = layout->lineAt(i).textStart();
      if (start <= 0 || start >= text.size()) continue;
      if (!text[start - 1].isLetterOrNumber() || !text[start].isLetterOrNumber()) continue;
      int from = start - 1;
      while (from > 0 && text[from - 1].isLetterOrNumber()) --from;
      int to = start;
      while (to < text.size() && text[to].isLetterOrNumber()) ++to;
      split << text.mid(from, start - from) + u'|' + text.mid(start, to - start);
    }
  }
  return split;
}

// The frame that a window manager is expected to put around `window`.
QRect FrameOf(const QWidget& window) {
  return oxa::ui::PredictedFrame(window.geometry());
}

}  // namespace

class ViewersGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Esc and Ctrl+W, pressed in the window, close it; so does its Close button.
  void keysAndCloseButtonCloseTheWindow_data() {
    QTest::addColumn<bool>("help");
    QTest::addColumn<int>("key");  // 0: the Close button
    QTest::addColumn<int>("modifiers");
    QTest::newRow("help Esc") << true << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("help Ctrl+W") << true << int(Qt::Key_W) << int(Qt::ControlModifier);
    QTest::newRow("help Close button") << true << 0 << 0;
    QTest::newRow("pdf Esc") << false << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("pdf Ctrl+W") << false << int(Qt::Key_W) << int(Qt::ControlModifier);
    QTest::newRow("pdf Close button") << false << 0 << 0;
  }
  void keysAndCloseButtonCloseTheWindow() {
    QFETCH(bool, help);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    HelpFixture fixture;
    QTemporaryDir dir;
    PdfViewer pdf;
    QWidget* window = nullptr;
    QWidget* focus = nullptr;  // where the trainee's keys go
    if (help) {
      QVERIFY(fixture.viewer->ready());
      fixture.viewer->ShowTopic(QStringLiteral("Label SRM.htm"), QStringLiteral("MainNoShow"), kScreen1024);
      window = fixture.viewer.get();
      focus = fixture.viewer->browser();
    } else {
      QVERIFY(pdf.Open(WritePdf(dir, 2), kScreen1024));
      window = &pdf;
      focus = pdf.view();
    }
    QVERIFY(window->isVisible());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));  // shortcuts go to the active window
    focus->setFocus();
    if (key == 0) {
      QWidget* button = window->findChild<QWidget*>(help ? QStringLiteral("oxaHelpCloseButton")
                                                         : QStringLiteral("oxaPdfCloseButton"));
      QVERIFY(button != nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      QTest::keyClick(focus, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    }
    QVERIFY(!window->isVisible());
  }

  // Back and Forward follow the pages shown; Home shows the default topic and can be gone back from.
  void helpBackForwardAndHome() {
    HelpFixture fixture;
    HelpViewer& help = *fixture.viewer;
    QVERIFY(help.ready());
    const auto showing = [&help](const char* page) {
      return help.currentPage().toString().endsWith(u'/' + QLatin1String(page));
    };
    help.ShowTopic(QStringLiteral("Label SRM.htm"), QStringLiteral("MainNoShow"), kScreen1024);
    QAction* back = Tool(&help, "oxaHelpBack");
    QAction* forward = Tool(&help, "oxaHelpForward");
    QAction* home = Tool(&help, "oxaHelpHome");
    QVERIFY(back != nullptr && forward != nullptr && home != nullptr);
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());
    help.ShowTopic(QStringLiteral("Label APRM.htm"), QStringLiteral("MainNoShow"), kScreen1024);
    QVERIFY(showing("Label APRM.htm"));
    QVERIFY(back->isEnabled());

    // The tool bar's buttons, clicked.
    QTest::mouseClick(help.findChild<QWidget*>(QStringLiteral("oxaHelpBackButton")), Qt::LeftButton);
    QVERIFY2(showing("Label SRM.htm"), qPrintable(help.currentPage().toString()));
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(help.findChild<QWidget*>(QStringLiteral("oxaHelpForwardButton")), Qt::LeftButton);
    QVERIFY(showing("Label APRM.htm"));
    QVERIFY(!forward->isEnabled());
    QTest::mouseClick(help.findChild<QWidget*>(QStringLiteral("oxaHelpHomeButton")), Qt::LeftButton);
    QVERIFY2(showing(HelpViewer::kHomeTopic), qPrintable(help.currentPage().toString()));
    help.Back();
    QVERIFY(showing("Label APRM.htm"));
    QVERIFY(help.isVisible());
  }

  // The manual's bookmarks stand beside its pages: a click on a chapter goes to its page, and Back returns.
  // A document without bookmarks shows the pages alone.
  void pdfOutlineJumpsToTheBookmarkedPage() {
    PdfViewer pdf;
    QVERIFY(pdf.Open(QStringLiteral(OXA_GUI_DOCUMENTS_DIR "/OXA Simulator Manual.pdf"), kScreen1024));
    QTreeWidget* outline = pdf.outline();
    QVERIFY(!outline->isHidden());
    QTreeWidgetItem* chapter = nullptr;
    for (int i = 0; i < outline->topLevelItemCount(); ++i) {
      if (outline->topLevelItem(i)->text(0).startsWith(QStringLiteral("Chapter 4")))
        chapter = outline->topLevelItem(i);
    }
    QVERIFY2(chapter != nullptr, "no bookmark for chapter 4");
    QVERIFY(chapter->childCount() > 0);  // its sections below it
    const int page = chapter->data(0, Qt::UserRole).toInt();
    QVERIFY(page > 2);
    QPdfPageNavigator* navigator = pdf.view()->pageNavigator();
    QCOMPARE(navigator->currentPage(), 0);
    outline->scrollToItem(chapter);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(chapter).center());
    QCOMPARE(navigator->currentPage(), page);
    pdf.Back();
    QCOMPARE(navigator->currentPage(), 0);

    QTemporaryDir dir;
    QVERIFY(pdf.Open(WritePdf(dir, 2), kScreen1024));
    QVERIFY(outline->isHidden());
    QCOMPARE(outline->topLevelItemCount(), 0);
  }

  // Home goes to the first page; Back returns to the place it jumped from, Forward to the first page again.
  void pdfBackForwardAndHome() {
    QTemporaryDir dir;
    PdfViewer pdf;
    QVERIFY(pdf.Open(WritePdf(dir, 4), kScreen1024));
    QCOMPARE(pdf.document()->pageCount(), 4);
    QPdfPageNavigator* navigator = pdf.view()->pageNavigator();
    QAction* back = Tool(&pdf, "oxaPdfBack");
    QAction* forward = Tool(&pdf, "oxaPdfForward");
    QVERIFY(back != nullptr && forward != nullptr && Tool(&pdf, "oxaPdfHome") != nullptr);
    QCOMPARE(navigator->currentPage(), 0);
    QVERIFY(!back->isEnabled());

    // The reader scrolls to the last page: the view's scroll bar moves and the navigator follows.
    QScrollBar* scroll = pdf.view()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum());
    QCOMPARE(navigator->currentPage(), 3);
    const int readingAt = scroll->value();

    QTest::mouseClick(pdf.findChild<QWidget*>(QStringLiteral("oxaPdfHomeButton")), Qt::LeftButton);
    QCOMPARE(navigator->currentPage(), 0);
    QVERIFY2(scroll->value() < readingAt / 4, "Home did not scroll to the first page");
    QVERIFY(back->isEnabled());
    QTest::mouseClick(pdf.findChild<QWidget*>(QStringLiteral("oxaPdfBackButton")), Qt::LeftButton);
    QCOMPARE(navigator->currentPage(), 3);
    QVERIFY2(scroll->value() > readingAt / 2, "Back did not scroll to where the reader was");
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(pdf.findChild<QWidget*>(QStringLiteral("oxaPdfForwardButton")), Qt::LeftButton);
    QCOMPARE(navigator->currentPage(), 0);
    QVERIFY2(scroll->value() < readingAt / 4, "Forward did not scroll to the first page");

    // Another document starts afresh at its first page, with nothing to go back to.
    scroll->setValue(scroll->maximum());
    QVERIFY(pdf.Open(WritePdf(dir, 3), kScreen1024));
    QCOMPARE(navigator->currentPage(), 0);
    QVERIFY(scroll->value() < readingAt / 4);
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());
  }

  // Typing in the index's filter box narrows the index to the keywords that hold the text.
  void helpIndexFilterNarrowsTheList() {
    HelpFixture fixture;
    HelpViewer& help = *fixture.viewer;
    QVERIFY(help.ready());
    help.ShowTopic(QStringLiteral("Default.htm"), QStringLiteral("Main"), kScreen1024);
    auto* list = help.findChild<QHelpIndexWidget*>(QStringLiteral("oxaHelpIndex"));
    auto* filter = help.findChild<QLineEdit*>(QStringLiteral("oxaHelpIndexFilter"));
    QVERIFY(list != nullptr && filter != nullptr);
    QAbstractItemModel* model = list->model();
    // The help engine builds the index on a worker thread; wait for the keywords to arrive.
    QTRY_VERIFY(model->rowCount() > 0);
    const int all = model->rowCount();
    QTest::keyClicks(filter, QStringLiteral("irm"));
    const int narrowed = model->rowCount();
    QVERIFY2(narrowed > 0 && narrowed < all, qPrintable(QStringLiteral("%1 of %2").arg(narrowed).arg(all)));
    for (int row = 0; row < narrowed; ++row) {
      const QString keyword = model->index(row, 0).data().toString();
      QVERIFY2(keyword.contains(QStringLiteral("irm"), Qt::CaseInsensitive), qPrintable(keyword));
    }
    // Emptying the box brings every keyword back.
    filter->clear();
    QCOMPARE(model->rowCount(), all);
  }

  // Every window type opens wholly inside the screen's available area, with room for the frame.
  void helpWindowLiesOnScreen_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QString>("windowType");
    const std::pair<const char*, QRect> screens[] = {
        {"1024x768", kScreen1024}, {"1920x1080", kScreen1920}, {"1024x768 with top panel", kScreenWithPanel}};
    for (const auto& [name, screen] : screens) {
      for (const QString& type : kWindowTypes) {
        const QString row = QLatin1String(name) + u' ' + (type.isEmpty() ? QStringLiteral("(blank)") : type);
        QTest::newRow(qPrintable(row)) << screen << type;
      }
    }
  }
  void helpWindowLiesOnScreen() {
    QFETCH(QRect, screen);
    QFETCH(QString, windowType);
    HelpFixture fixture;
    fixture.viewer->ShowTopic(QStringLiteral("IC.htm"), windowType, screen);
    const QRect frame = FrameOf(*fixture.viewer);
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())));
    QVERIFY(fixture.viewer->width() >= oxa::ui::kMinViewerSize.width());
    QVERIFY(fixture.viewer->height() >= oxa::ui::kMinViewerSize.height());
  }

  // The PDF viewer opens at a size that fits the screen, wholly inside it.
  void pdfWindowLiesOnScreen_data() {
    QTest::addColumn<QRect>("screen");
    QTest::newRow("1024x768") << kScreen1024;
    QTest::newRow("1920x1080") << kScreen1920;
    QTest::newRow("1024x768 with top panel") << kScreenWithPanel;
    QTest::newRow("1280x1024 right of another") << QRect(1920, 0, 1280, 1024);
  }
  void pdfWindowLiesOnScreen() {
    QFETCH(QRect, screen);
    QTemporaryDir dir;
    PdfViewer pdf;
    QVERIFY(pdf.Open(WritePdf(dir, 1), screen));
    QVERIFY(screen.contains(FrameOf(pdf)));
    QVERIFY(pdf.height() >= screen.height() / 2);  // a page is tall: use the screen's height
  }

  // The map, a landscape page fitted to the width of a window too short for the whole page, is drawn,
  // not left blank. The view renders pages on a worker thread: wait for the picture.
  void pdfMapIsDrawn() {
    PdfViewer pdf;
    QVERIFY(pdf.Open(QStringLiteral(OXA_GUI_DOCUMENTS_DIR "/Map.pdf"), kScreen1024));
    const auto inkedPixels = [&pdf] {
      const QImage picture = pdf.view()->viewport()->grab().toImage();
      int inked = 0;
      for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) inked += qGray(picture.pixel(x, y)) < 64 ? 1 : 0;
      }
      return inked;
    };
    QTRY_VERIFY_WITH_TIMEOUT(inkedPixels() > 200, 5000);
  }

  // The controller opens its PDF viewer on its screen when the desktop has no PDF reader.
  void controllerOpensThePdfViewerOnItsScreen() {
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(OXA_GUI_DOCUMENTS_DIR "/Map.pdf"),
                        folder.filePath(QStringLiteral("Map.pdf"))));
    oxa::ui::Controller::Options options;
    options.dataDir = OXA_GUI_DATA_DIR;
    options.virtualClock = true;
    options.screen = kScreen1024;
    options.sound = false;
    options.programDir = folder.path().toStdString();
    options.desktopOpener = [](const QUrl&) { return false; };
    oxa::ui::Controller c(options);
    c.sim().scheduler.Post([&] { oxa::Actions().Find("frmWelcomeOXA.cmdP2FlowMap")->click(c.sim()); });
    c.Pump();
    QVERIFY(c.pdfViewer() != nullptr);
    QVERIFY(c.pdfViewer()->isVisible());
    QVERIFY(kScreen1024.contains(FrameOf(*c.pdfViewer())));
  }

  // A rectangle to keep clear (the lesson pop-up) is never covered by the help window's frame, which
  // stays on screen and no smaller than the smallest size.
  void helpWindowKeepsClearOfTheRectangle_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QString>("windowType");
    QTest::addColumn<QRect>("keepClear");
    QTest::newRow("1024 LowerLeft, pop-up lower left")
        << kScreen1024 << QStringLiteral("LowerLeft") << QRect(0, 420, 470, 340);
    QTest::newRow("1024 UpperLeft, pop-up upper left")
        << kScreen1024 << QStringLiteral("UpperLeft") << QRect(10, 30, 500, 300);
    QTest::newRow("1024 LowerLeft, pop-up across the bottom")
        << kScreen1024 << QStringLiteral("LowerLeft") << QRect(0, 560, 1024, 208);
    QTest::newRow("1024 Main, pop-up in the middle")
        << kScreen1024 << QStringLiteral("Main") << QRect(350, 300, 380, 200);
    QTest::newRow("1024 MainNoShow, pop-up on the right")
        << kScreen1024 << QStringLiteral("MainNoShow") << QRect(600, 100, 424, 400);
    QTest::newRow("1024 LowerLeft, wide pop-up leaves a strip on the right")
        << kScreen1024 << QStringLiteral("LowerLeft") << QRect(0, 0, 650, 768);
    QTest::newRow("1920 LowerLeft, pop-up lower left")
        << kScreen1920 << QStringLiteral("LowerLeft") << QRect(0, 600, 700, 480);
    QTest::newRow("1920 UpperLeft, pop-up at the top")
        << kScreen1920 << QStringLiteral("UpperLeft") << QRect(200, 0, 900, 350);
    QTest::newRow("1920 Main, pop-up in the middle")
        << kScreen1920 << QStringLiteral("Main") << QRect(700, 400, 500, 300);
    QTest::newRow("1024 with top panel, LowerLeft, pop-up lower left")
        << kScreenWithPanel << QStringLiteral("LowerLeft") << QRect(0, 430, 480, 338);
  }
  void helpWindowKeepsClearOfTheRectangle() {
    QFETCH(QRect, screen);
    QFETCH(QString, windowType);
    QFETCH(QRect, keepClear);
    HelpFixture fixture;
    // Each case's pop-up lies where the window type would put the help window.
    QVERIFY(
        oxa::ui::PredictedFrame(HelpViewer::PlaceWindow(windowType, screen, QRect())).intersects(keepClear));
    fixture.viewer->ShowTopic(QStringLiteral("Startup Criticality.htm"), windowType, screen, keepClear);
    const QRect frame = FrameOf(*fixture.viewer);
    QVERIFY2(!frame.intersects(keepClear), qPrintable(QStringLiteral("frame %1,%2 %3x%4 covers the rectangle")
                                                          .arg(frame.x())
                                                          .arg(frame.y())
                                                          .arg(frame.width())
                                                          .arg(frame.height())));
    QVERIFY(screen.contains(frame));
    QVERIFY(fixture.viewer->width() >= oxa::ui::kMinViewerSize.width());
    QVERIFY(fixture.viewer->height() >= oxa::ui::kMinViewerSize.height());
  }

  // A rectangle that the window does not cover leaves the window where its type puts it.
  void helpWindowStaysPutWhenClearOfTheRectangle() {
    for (const QString& type : kWindowTypes) {
      const QRect alone = HelpViewer::PlaceWindow(type, kScreen1920, QRect());
      const QRect apart = alone.adjusted(-60, -60, 60, 60);  // beside the frame, not under it
      const QRect elsewhere(apart.right() < 1800 ? apart.right() + 1 : 0, alone.top(), 50, 50);
      QVERIFY(!oxa::ui::PredictedFrame(alone).intersects(elsewhere));
      QCOMPARE(HelpViewer::PlaceWindow(type, kScreen1920, elsewhere), alone);
    }
  }

  // With no side of the rectangle roomy enough, the window still lies on screen, no smaller than the
  // smallest size.
  void placeClearOfWithNoRoomStaysOnScreen() {
    const QRect keepClear(100, 100, 824, 600);  // nearly the whole screen
    const QRect placed = oxa::ui::PlaceClearOf(QRect(300, 300, 500, 400), kScreen1024, keepClear);
    QVERIFY(kScreen1024.contains(oxa::ui::PredictedFrame(placed)));
    QVERIFY(placed.width() >= oxa::ui::kMinViewerSize.width());
    QVERIFY(placed.height() >= oxa::ui::kMinViewerSize.height());
  }

  // A window off the screen moves the least distance back onto it; one too large shrinks to fit.
  void fitOnScreenMovesTheLeastDistance_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("expected");
    // Client area of 1024x768: x 8..1015, y 40..759.
    QTest::newRow("inside stays") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
    QTest::newRow("past the right edge") << QRect(900, 100, 400, 300) << QRect(616, 100, 400, 300);
    QTest::newRow("past the bottom") << QRect(100, 700, 400, 300) << QRect(100, 460, 400, 300);
    QTest::newRow("at the top-left corner") << QRect(0, 0, 400, 300) << QRect(8, 40, 400, 300);
    QTest::newRow("taller than the screen") << QRect(0, 0, 900, 1000) << QRect(8, 40, 900, 720);
  }
  void fitOnScreenMovesTheLeastDistance() {
    QFETCH(QRect, window);
    QFETCH(QRect, expected);
    QCOMPARE(oxa::ui::FitOnScreen(window, kScreen1024), expected);
  }

  // The help pages' tables, laid out at each help window's width on a 1024x768 screen, keep every word
  // of their cells on one line.
  void helpTablesKeepWordsWhole_data() {
    QTest::addColumn<QString>("windowType");
    for (const QString& type : kWindowTypes) {
      if (!type.isEmpty()) QTest::newRow(qPrintable(type)) << type;
    }
  }
  void helpTablesKeepWordsWhole() {
    QFETCH(QString, windowType);
    HelpFixture fixture;
    HelpViewer& help = *fixture.viewer;
    QVERIFY(help.ready());
    const QStringList pages = QDir(kHelpPages).entryList({QStringLiteral("*.htm")}, QDir::Files);
    QVERIFY(pages.contains(QStringLiteral("IC.htm")));
    int lines = 0;
    int tables = 0;
    QStringList split;
    for (const QString& page : pages) {
      help.ShowTopic(page, windowType, kScreen1024);
      QVERIFY(help.currentPage().toString().endsWith(u'/' + page));
      QTextDocument* document = help.browser()->document();
      // The page is laid out at the width the window gives it.
      QCOMPARE(qRound(document->textWidth()), help.browser()->viewport()->width());
      const int before = lines;
      for (const QString& word : SplitWordsInTables(document, &lines))
        split << page + QStringLiteral(": ") + word;
      if (lines > before) ++tables;
    }
    QVERIFY2(tables >= 10, "too few pages with tables to look at");
    QVERIFY2(split.isEmpty(), qPrintable(split.join(QStringLiteral(", "))));
  }

  // The manual is in the help: each of its pages opens, every link on it leads to a page of the help
  // and every picture on it is in the help file and can be drawn (the diagrams are SVG).
  void helpHoldsTheManualWithItsLinksAndPictures() {
    QFile listing(kManualHelpPages + QStringLiteral("/pages.txt"));
    QVERIFY2(listing.open(QIODevice::ReadOnly), qPrintable(listing.fileName()));
    QStringList pages;
    for (const QByteArray& line : listing.readAll().split('\n')) {
      if (!line.isEmpty()) pages << QString::fromUtf8(line.left(line.indexOf('\t')));
    }
    QVERIFY(pages.size() >= 10);
    HelpFixture fixture;
    HelpViewer& help = *fixture.viewer;
    QVERIFY(help.ready());
    int links = 0;
    int topicLinks = 0;
    int pictures = 0;
    for (const QString& page : pages) {
      help.ShowTopic(page, QStringLiteral("Main"), kScreen1024);
      const QUrl url = help.currentPage();
      QVERIFY2(url.toString().endsWith(u'/' + page), qPrintable(page));
      QTextDocument* document = help.browser()->document();
      QVERIFY2(document->toPlainText().size() > 500, qPrintable(page + QStringLiteral(" is nearly empty")));
      for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
          const QTextCharFormat format = fragment.fragment().charFormat();
          if (format.isAnchor() && !format.anchorHref().startsWith(u'#')) {
            const QUrl target = url.resolved(QUrl(format.anchorHref()));
            const QByteArray data =
                help.browser()->loadResource(QTextDocument::HtmlResource, target).toByteArray();
            QVERIFY2(!data.isEmpty(), qPrintable(page + QStringLiteral(" links to ") + format.anchorHref()));
            ++links;
            if (!format.anchorHref().startsWith(QStringLiteral("Manual "))) ++topicLinks;
          }
          if (format.isImageFormat()) {
            const QString name = format.toImageFormat().name();
            const QByteArray data = help.browser()
                                        ->loadResource(QTextDocument::ImageResource, url.resolved(QUrl(name)))
                                        .toByteArray();
            QVERIFY2(!QImage::fromData(data).isNull(),
                     qPrintable(page + QStringLiteral(" cannot draw ") + name));
            ++pictures;
          }
        }
      }
    }
    // The control panel's chapter alone names some forty help topics; chapter 2 has four diagrams and
    // chapter 3 the panel's picture.
    QVERIFY2(topicLinks >= 30, qPrintable(QString::number(topicLinks)));
    QVERIFY(links > topicLinks);
    QVERIFY2(pictures >= 5, qPrintable(QString::number(pictures)));
  }
};

int RunViewersGuiTests(int argc, char** argv) {
  ViewersGuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "viewers_gui_test.moc"
