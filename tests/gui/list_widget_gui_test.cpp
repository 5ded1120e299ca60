// The list box widget against the view state it mirrors: the alarm list's rows after many lines added a
// few at a time, after the list is emptied by a run start, and after it is refilled to the same length
// before the window has shown it; the rows already shown are kept, not made again; a row is found where
// it is drawn.
#include <QListWidget>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <string>

#include "core/alarms.h"
#include "gui_options.h"
#include "ui/controller.h"
#include "ui/mirror_window.h"

using oxa::ControlHandle;
using oxa::ui::Controller;

namespace {

using oxa::testing::VirtualOptions;

QListWidget* AlarmList(Controller& c) {
  oxa::ui::MirrorWindow* panel = c.window("frmPanel");
  return panel == nullptr ? nullptr : panel->findChild<QListWidget*>(QStringLiteral("lstAlarmDisplay"));
}

const oxa::Control& AlarmControl(Controller& c) {
  return c.sim().view.Get(ControlHandle("frmPanel.lstAlarmDisplay"));
}

// The widget shows exactly the view's lines in the view's order, with the view's line selected.
QString Mismatch(Controller& c) {
  const QListWidget* list = AlarmList(c);
  if (list == nullptr) return QStringLiteral("no alarm list widget");
  const oxa::Control& control = AlarmControl(c);
  if (static_cast<std::size_t>(list->count()) != control.items.size()) {
    return QStringLiteral("%1 rows for %2 lines").arg(list->count()).arg(control.items.size());
  }
  for (int row = 0; row < list->count(); ++row) {
    const QString expected = QString::fromStdString(control.items[static_cast<std::size_t>(row)]);
    if (list->item(row)->text() != expected) {
      return QStringLiteral("row %1 shows \"%2\", not \"%3\"")
          .arg(row)
          .arg(list->item(row)->text(), expected);
    }
  }
  if (list->currentRow() != control.listIndex) {
    return QStringLiteral("row %1 is current, not %2").arg(list->currentRow()).arg(control.listIndex);
  }
  return {};
}

void Post(Controller& c, int count, int& serial) {
  for (int i = 0; i < count; ++i)
    oxa::PostAlarmLine(c.sim(), "TEST LINE " + std::to_string(serial++) + "    ");
}

}  // namespace

class ListWidgetGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Lines added one, two, three ... at a time between two turns of the event loop, and over ticks.
  void showsTheViewsLinesAfterManyAdditions() {
    Controller c(VirtualOptions());
    c.StartRun(1);
    c.RunVirtual(1);
    QVERIFY(AlarmList(c) != nullptr);
    int serial = 0;
    for (int batch = 1; batch <= 12; ++batch) {
      Post(c, batch % 4, serial);  // including turns that add none
      c.Pump();
      const QString mismatch = Mismatch(c);
      QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("after batch %1: %2").arg(batch).arg(mismatch)));
    }
    for (int tick = 0; tick < 30; ++tick) {
      Post(c, 1 + tick % 3, serial);
      c.RunVirtual(static_cast<long>(c.sim().ticksCompleted) + 1);
    }
    const QString mismatch = Mismatch(c);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(AlarmList(c)->count() >= 60);
  }

  // Rows already shown stay the same rows: a new line is inserted above them, not the list remade.
  void keepsTheRowsItShowsAndInsertsNewOnesAbove() {
    Controller c(VirtualOptions());
    c.StartRun(1);
    c.RunVirtual(1);
    int serial = 0;
    Post(c, 5, serial);
    c.Pump();
    QListWidget* list = AlarmList(c);
    QVERIFY(list != nullptr);
    QListWidgetItem* oldTop = list->item(0);
    QListWidgetItem* oldBottom = list->item(list->count() - 1);
    const int rows = list->count();
    Post(c, 2, serial);
    c.Pump();
    QCOMPARE(list->count(), rows + 2);
    QCOMPARE(list->item(2), oldTop);
    QCOMPARE(list->item(list->count() - 1), oldBottom);
    QVERIFY(Mismatch(c).isEmpty());
  }

  // A run start empties the list; a list emptied and refilled to the same length between two turns
  // shows the new lines, not the old ones.
  void followsTheListWhenARunStartEmptiesIt() {
    Controller c(VirtualOptions());
    c.StartRun(1);
    c.RunVirtual(1);
    int serial = 0;
    Post(c, 40, serial);
    c.Pump();
    QCOMPARE(AlarmList(c)->count(), static_cast<int>(AlarmControl(c).items.size()));

    c.StartRun(2);
    QVERIFY2(Mismatch(c).isEmpty(), qPrintable(Mismatch(c)));
    QCOMPARE(static_cast<int>(AlarmControl(c).items.size()), AlarmList(c)->count());
    QVERIFY(AlarmList(c)->count() < 40);

    const int shown = AlarmList(c)->count();
    Post(c, 3, serial);
    c.Pump();
    oxa::Control& control = c.sim().view["frmPanel.lstAlarmDisplay"];
    const std::size_t length = control.items.size();
    control.items.clear();
    control.listIndex = -1;
    for (std::size_t i = 0; i < length; ++i)
      oxa::PostAlarmLine(c.sim(), "REFILLED " + std::to_string(i) + "    ");
    c.Pump();
    QCOMPARE(AlarmList(c)->count(), shown + 3);
    QVERIFY2(Mismatch(c).isEmpty(), qPrintable(Mismatch(c)));
  }

  // Scrolled or not, a click on a drawn row is that row, and the newest line is in view after it is
  // added even when the list was scrolled down.
  void rowsAreFoundWhereTheyAreDrawn() {
    Controller c(VirtualOptions());
    c.StartRun(1);
    c.RunVirtual(1);
    int serial = 0;
    Post(c, 200, serial);
    c.Pump();
    QListWidget* list = AlarmList(c);
    QVERIFY(list != nullptr && list->isVisible());
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    for (int row : {0, 1, 57, 150, 199}) {
      list->scrollToItem(list->item(row));
      const QRect rect = list->visualItemRect(list->item(row));
      QVERIFY2(list->viewport()->rect().contains(rect.center()), qPrintable(QString::number(row)));
      QCOMPARE(list->indexAt(rect.center()).row(), row);
      QCOMPARE(list->itemAt(rect.topLeft()), list->item(row));
    }
    QVERIFY(list->verticalScrollBar()->value() > 0);
    Post(c, 1, serial);
    c.Pump();
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(list->item(0)->isSelected());
    QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(0)).center()));
  }
};

int RunListWidgetGuiTests(int argc, char** argv) {
  ListWidgetGuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "list_widget_gui_test.moc"
