/*
 * Builds the instructor station window: run controls, a backtrack timeline, a searchable
 * malfunction library with its insert parameters, the inserted malfunctions, and the session's
 * event log. Every command goes to the Controller, and each command handler calls Refresh
 * afterwards to read the state back from the controller and its station. Refresh sets refreshing_
 * while it writes the freeze box and the speed list, so that their change signals, which call into
 * the controller, ignore its own writes. The controller's tickCompleted signal schedules at most
 * one Refresh per turn of the event loop, and hides the window instead when there is no station or
 * it is locked.
 */
#include "ui/instructor_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/malfunctions.h"
#include "core/plant_state.h"
#include "script/instructor.h"
#include "ui/controller.h"

namespace oxa::ui {

namespace {

// The initial conditions the main menu offers, by their buttons.
struct StartChoice {
  const char* text;
  // The object name of the main menu button that StartChosen asks the controller to press.
  const char* button;
};
constexpr StartChoice kStarts[] = {
    {"1  Source range", "frmInit.cmdIC_SR"},
    {"2  Intermediate range", "frmInit.cmdIC_IR"},
    {"3  Turbine startup", "frmInit.cmdIC_TS"},
    {"4  20 percent power", "frmInit.cmdIC_20"},
    {"5  40 percent power", "frmInit.cmdIC_40"},
    {"6  100 percent power", "frmInit.cmdIC_100"},
    {"Custom IC (choose the slot)", "frmInit.cmdCustomIC"},
};

// The order is relied on by index: 0 at once, 1 at a plant time, 2 after a delay, 3 above a value,
// 4 below a value, in both ShowSelected and InsertSelected.
constexpr const char* kTriggers[] = {"At once", "At plant time (s)", "After a delay (s)",
                                     "When value rises above", "When value falls below"};

QString PlantClock(double seconds) {
  // For 3725.9 s, the floor is 3725, which reads "01:02:05". Hours do not wrap, so 90000 s reads
  // "25:00:00".
  const long whole = static_cast<long>(std::floor(seconds));
  return QStringLiteral("%1:%2:%3")
      .arg(whole / 3600, 2, 10, QLatin1Char('0'))
      .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString FromView(std::string_view text) {
  // The view need not end in a null, so its length is passed explicitly.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char* PhaseText(MalfunctionPhase phase) {
  switch (phase) {
    case MalfunctionPhase::Armed:
      return "armed";
    case MalfunctionPhase::Active:
      return "active";
    case MalfunctionPhase::Cleared:
      return "cleared";
  }
  return "";
}

QLineEdit* NamedEdit(const char* name, const char* placeholder) {
  // The edit is made without a parent; the layout it is added to reparents it.
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setPlaceholderText(QString::fromLatin1(placeholder));
  return edit;
}

}  // namespace

InstructorWindow::InstructorWindow(Controller& controller) : controller_(controller) {
  setObjectName(QStringLiteral("oxaInstructor"));
  setWindowTitle(QStringLiteral("OXA INSTRUCTOR STATION"));

  // Run control.
  auto* run = new QGroupBox(QStringLiteral("Run"));
  plantTime_ = new QLabel;
  plantTime_->setObjectName(QStringLiteral("oxaPlantTime"));
  freeze_ = new QCheckBox(QStringLiteral("Freeze"));
  freeze_->setObjectName(QStringLiteral("oxaInstructorFreeze"));
  speed_ = new QComboBox;
  speed_->setObjectName(QStringLiteral("oxaInstructorSpeed"));
  // Each factor is kept as item data, which lets Refresh find the controller's speed with
  // findData.
  for (double factor : Controller::Speeds()) speed_->addItem(QStringLiteral("%1x").arg(factor), factor);
  start_ = new QComboBox;
  start_->setObjectName(QStringLiteral("oxaStartChoice"));
  for (const StartChoice& c : kStarts)
    start_->addItem(QString::fromLatin1(c.text), QString::fromLatin1(c.button));
  auto* startButton = new QPushButton(QStringLiteral("Start"));
  startButton->setObjectName(QStringLiteral("oxaStartIC"));
  auto* runRow = new QHBoxLayout(run);
  runRow->addWidget(new QLabel(QStringLiteral("Plant time")));
  runRow->addWidget(plantTime_);
  runRow->addSpacing(12);
  runRow->addWidget(freeze_);
  runRow->addWidget(new QLabel(QStringLiteral("Speed")));
  runRow->addWidget(speed_);
  runRow->addStretch();
  runRow->addWidget(start_);
  runRow->addWidget(startButton);
  connect(freeze_, &QCheckBox::toggled, this, [this](bool on) {
    // Ignored while Refresh itself sets the box, so a redraw never sends the controller's own
    // state back to it.
    if (!refreshing_) controller_.SetFrozen(on);
  });
  connect(speed_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1, given when the list has no current item, is ignored.
    if (!refreshing_ && index >= 0) controller_.SetSpeed(speed_->itemData(index).toDouble());
  });
  connect(startButton, &QPushButton::clicked, this, [this] { StartChosen(); });

  // Backtrack.
  auto* back = new QGroupBox(QStringLiteral("Backtrack"));
  timeline_ = new QSlider(Qt::Horizontal);
  timeline_->setObjectName(QStringLiteral("oxaBacktrackTimeline"));
  timelineText_ = new QLabel;
  timelineText_->setObjectName(QStringLiteral("oxaBacktrackTime"));
  auto* goBack = new QPushButton(QStringLiteral("Go back to this moment"));
  goBack->setObjectName(QStringLiteral("oxaGoBack"));
  auto* backRow = new QHBoxLayout(back);
  backRow->addWidget(timeline_, 1);
  backRow->addWidget(timelineText_);
  backRow->addWidget(goBack);
  connect(timeline_, &QSlider::valueChanged, this,
          [this](int value) { timelineText_->setText(PlantClock(value)); });
  connect(goBack, &QPushButton::clicked, this, [this] { GoBack(); });

  // The library.
  auto* library = new QGroupBox(QStringLiteral("Malfunction library"));
  search_ = NamedEdit("oxaMalfunctionSearch", "Search");
  library_ = new QTreeWidget;
  library_->setObjectName(QStringLiteral("oxaMalfunctionLibrary"));
  library_->setHeaderLabels({QStringLiteral("Malfunction"), QStringLiteral("Id")});
  library_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  description_ = new QLabel;
  description_->setObjectName(QStringLiteral("oxaMalfunctionDescription"));
  description_->setWordWrap(true);
  description_->setTextFormat(Qt::RichText);
  description_->setMinimumHeight(90);
  description_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  description_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  rod_ = NamedEdit("oxaMalfunctionRod", "rod, e.g. 18-51");
  rate_ = NamedEdit("oxaMalfunctionRate", "default");
  severity_ = NamedEdit("oxaMalfunctionSeverity", "default");
  trigger_ = new QComboBox;
  trigger_->setObjectName(QStringLiteral("oxaMalfunctionTrigger"));
  for (const char* t : kTriggers) trigger_->addItem(QString::fromLatin1(t));
  field_ = new QComboBox;
  field_->setObjectName(QStringLiteral("oxaTriggerField"));
  field_->setEditable(true);
  // Only numeric scalar fields (no elements) can be triggers. The visible text is "name (unit)",
  // and the item data is the bare name that InsertSelected uses.
  for (const FieldInfo& f : PlantFields()) {
    if (f.IsNumeric() && f.elements == 0)
      field_->addItem(FromView(f.name) + QStringLiteral(" (") + FromView(f.unit) + QStringLiteral(")"),
                      FromView(f.name));
  }
  // Starts on ReactorPower, or on the first item when that field is absent (findData returns -1).
  field_->setCurrentIndex(std::max(0, field_->findData(QStringLiteral("ReactorPower"))));
  triggerValue_ = NamedEdit("oxaTriggerValue", "seconds or value");
  insert_ = new QPushButton(QStringLiteral("Insert"));
  insert_->setObjectName(QStringLiteral("oxaInsertMalfunction"));
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("oxaInstructorStatus"));
  status_->setWordWrap(true);
  status_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* parameters = new QFormLayout;
  parameters->addRow(QStringLiteral("Rod"), rod_);
  parameters->addRow(QStringLiteral("Rate"), rate_);
  parameters->addRow(QStringLiteral("Severity"), severity_);
  parameters->addRow(QStringLiteral("Trigger"), trigger_);
  parameters->addRow(QStringLiteral("Plant value"), field_);
  parameters->addRow(QStringLiteral("Time or value"), triggerValue_);
  auto* libraryLayout = new QVBoxLayout(library);
  libraryLayout->addWidget(search_);
  libraryLayout->addWidget(library_, 3);
  libraryLayout->addWidget(description_);
  libraryLayout->addLayout(parameters);
  libraryLayout->addWidget(insert_);
  libraryLayout->addWidget(status_);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { FilterLibrary(text); });
  connect(library_, &QTreeWidget::currentItemChanged, this, [this] { ShowSelected(); });
  // The trigger decides which of the field and value boxes are enabled, so the selection is shown
  // again.
  connect(trigger_, &QComboBox::currentIndexChanged, this, [this] { ShowSelected(); });
  connect(insert_, &QPushButton::clicked, this, [this] { InsertSelected(); });

  // Inserted malfunctions, the session and the event log.
  auto* inserted = new QGroupBox(QStringLiteral("Inserted malfunctions"));
  inserted_ = new QTreeWidget;
  inserted_->setObjectName(QStringLiteral("oxaInsertedMalfunctions"));
  inserted_->setHeaderLabels({QStringLiteral("Id"), QStringLiteral("Malfunction"), QStringLiteral("Trigger"),
                              QStringLiteral("State")});
  inserted_->setRootIsDecorated(false);
  auto* clear = new QPushButton(QStringLiteral("Clear"));
  clear->setObjectName(QStringLiteral("oxaClearMalfunction"));
  auto* insertedLayout = new QVBoxLayout(inserted);
  insertedLayout->addWidget(inserted_);
  insertedLayout->addWidget(clear);
  connect(clear, &QPushButton::clicked, this, [this] { ClearSelected(); });

  auto* log = new QGroupBox(QStringLiteral("Session"));
  events_ = new QListWidget;
  events_->setObjectName(QStringLiteral("oxaEventLog"));
  auto* save = new QPushButton(QStringLiteral("Save session..."));
  save->setObjectName(QStringLiteral("oxaSaveSession"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("oxaInstructorHelp"));
  auto* logLayout = new QVBoxLayout(log);
  logLayout->addWidget(events_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save, 1);
  buttons->addWidget(help);
  logLayout->addLayout(buttons);
  connect(help, &QPushButton::clicked, this,
          [this] { controller_.ShowHelpTopic("Instructor Station.htm", "Main"); });
  connect(save, &QPushButton::clicked, this, [this] { SaveSession(); });

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(inserted, 2);
  rightLayout->addWidget(log, 3);
  auto* split = new QSplitter;
  split->addWidget(library);
  split->addWidget(right);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(run);
  layout->addWidget(back);
  layout->addWidget(split, 1);
  resize(1000, 700);
  setMinimumSize(600, 420);
  // Ctrl+W closes it, as it closes the program's viewers.
  auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);

  // The library is built before ShowSelected runs; with no current item yet, ShowSelected disables
  // Insert and asks for a choice.
  BuildLibrary();
  ShowSelected();
  Refresh();
  // After the ticks of a turn of the event loop, once (a rewind replays many ticks at once). During an
  // examination objective the window closes: the examination is the panel's alone.
  connect(&controller_, &Controller::tickCompleted, this, [this] {
    // A hidden window is not refreshed. While a refresh is already queued, further ticks add none.
    if (!isVisible() || refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
      refreshPending_ = false;
      const InstructorStation* station = controller_.station();
      // Closes the window when there is no station or the station gives a reason for being locked.
      if (station == nullptr || !station->WhyLocked().empty()) {
        hide();
        return;
      }
      Refresh();
    });
  });
}

void InstructorWindow::BuildLibrary() {
  QTreeWidgetItem* category = nullptr;
  for (const MalfunctionDefinition& d : MalfunctionLibrary()) {
    // A new category item starts whenever the category differs from the previous definition's. A
    // category that returns after others therefore gets a second top-level item.
    if (category == nullptr || category->text(0) != FromView(d.category)) {
      category = new QTreeWidgetItem(library_, {FromView(d.category)});
      // Category rows are enabled but not selectable; they carry no id, so SelectedId yields an
      // empty string for them.
      category->setFlags(Qt::ItemIsEnabled);
      category->setExpanded(true);
    }
    auto* item = new QTreeWidgetItem(category, {FromView(d.name), FromView(d.id)});
    // The id kept in the user role is what SelectedId returns.
    item->setData(0, Qt::UserRole, FromView(d.id));
  }
}

void InstructorWindow::FilterLibrary(const QString& text) {
  // Every word typed, anywhere in the identifier, the name, the category or the description.
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (int c = 0; c < library_->topLevelItemCount(); ++c) {
    QTreeWidgetItem* category = library_->topLevelItem(c);
    bool any = false;
    for (int i = 0; i < category->childCount(); ++i) {
      QTreeWidgetItem* item = category->child(i);
      const MalfunctionDefinition* d = FindMalfunction(item->text(1).toStdString());
      const QString haystack = item->text(0) + QLatin1Char(' ') + item->text(1) + QLatin1Char(' ') +
                               category->text(0) + QLatin1Char(' ') +
                               (d != nullptr ? FromView(d->effect) : QString());
      bool match = true;
      // Every word must occur, in any case. For "feed pump", an item matches only if it contains
      // both "feed" and "pump".
      for (const QString& word : words) match = match && haystack.contains(word, Qt::CaseInsensitive);
      item->setHidden(!match);
      any = any || match;
    }
    // A category is hidden when none of its malfunctions match.
    category->setHidden(!any);
  }
}

QString InstructorWindow::SelectedId() const {
  const QTreeWidgetItem* item = library_->currentItem();
  return item != nullptr ? item->data(0, Qt::UserRole).toString() : QString();
}

void InstructorWindow::ShowSelected() {
  const MalfunctionDefinition* d = FindMalfunction(SelectedId().toStdString());
  // Each parameter box is enabled only when the definition's parameter bits include it; with
  // nothing selected, all of them are disabled.
  rod_->setEnabled(d != nullptr && (d->parameters & kTakesRod) != 0);
  rate_->setEnabled(d != nullptr && (d->parameters & kTakesRate) != 0);
  severity_->setEnabled(d != nullptr && (d->parameters & kTakesSeverity) != 0);
  const int trigger = trigger_->currentIndex();
  // The plant value applies only to the two value triggers; a time or value applies to every
  // trigger except "At once".
  field_->setEnabled(trigger >= 3);
  triggerValue_->setEnabled(trigger >= 1);
  insert_->setEnabled(d != nullptr);
  if (d == nullptr) {
    description_->setText(QStringLiteral("Choose a malfunction."));
    return;
  }
  // The placeholders say what a blank rate or severity stands for for this malfunction.
  rate_->setPlaceholderText(FromView(RateMeaning(*d)));
  severity_->setPlaceholderText(FromView(SeverityMeaning(*d)));
  // The name and the three texts are HTML-escaped because the label shows rich text.
  description_->setText(
      QStringLiteral("<b>%1 %2</b>%3<p>%4</p><p><i>Expect:</i> %5</p><p><i>Response:</i> %6</p>")
          .arg(FromView(d->id), FromView(d->name).toHtmlEscaped(),
               d->clearable ? QString() : QStringLiteral(" (cannot be cleared)"),
               FromView(d->effect).toHtmlEscaped(), FromView(d->indications).toHtmlEscaped(),
               FromView(d->response).toHtmlEscaped()));
}

void InstructorWindow::InsertSelected() {
  const MalfunctionDefinition* d = FindMalfunction(SelectedId().toStdString());
  if (d == nullptr) return;
  // Builds the command from words: the id, then any parameters, then the trigger, for example the
  // id followed by " rod=18-51 after 30".
  QString words = FromView(d->id);
  // The rod is added whenever its box is enabled; a blank rate or severity is left out, so the
  // definition's default applies.
  if (rod_->isEnabled()) words += QStringLiteral(" rod=") + rod_->text().trimmed();
  if (rate_->isEnabled() && !rate_->text().trimmed().isEmpty())
    words += QStringLiteral(" rate=") + rate_->text().trimmed();
  if (severity_->isEnabled() && !severity_->text().trimmed().isEmpty())
    words += QStringLiteral(" severity=") + severity_->text().trimmed();
  const QString value = triggerValue_->text().trimmed();
  switch (trigger_->currentIndex()) {
    case 1:
      words += QStringLiteral(" at ") + value;
      break;
    case 2:
      words += QStringLiteral(" after ") + value;
      break;
    case 3:
    case 4: {
      QString field = field_->currentData().toString();
      // The combo box is editable: when its text no longer matches the current item, the first
      // word of the typed text is used as the field name. For example, "CoreFlow (percent)" gives
      // "CoreFlow".
      if (field.isEmpty() || field_->currentText() != field_->itemText(field_->currentIndex()))
        field = field_->currentText().section(QLatin1Char(' '), 0, 0);
      words += QStringLiteral(" when ") + field +
               (trigger_->currentIndex() == 3 ? QStringLiteral(" > ") : QStringLiteral(" < ")) + value;
      break;
    }
    default:
      break;
  }
  // An empty error string means the insertion succeeded; otherwise the error is shown as it is.
  const std::string error = controller_.InsertMalfunction(words.toStdString());
  status_->setText(error.empty() ? QStringLiteral("Inserted: ") + words : FromView(error));
  Refresh();
}

void InstructorWindow::ClearSelected() {
  const QTreeWidgetItem* item = inserted_->currentItem();
  if (item == nullptr) {
    status_->setText(QStringLiteral("Choose an inserted malfunction to clear."));
    return;
  }
  // Column 0 of the inserted list holds the malfunction's id.
  const std::string error = controller_.ClearMalfunction(item->text(0).toStdString());
  status_->setText(error.empty() ? QStringLiteral("Cleared: ") + item->text(0) : FromView(error));
  Refresh();
}

void InstructorWindow::GoBack() {
  // Rewinds to the slider's whole second; the message tells the instructor that the plant is
  // frozen there.
  const std::string error = controller_.RewindTo(timeline_->value());
  status_->setText(error.empty() ? QStringLiteral("Back at ") + PlantClock(timeline_->value()) +
                                       QStringLiteral(", frozen: run it when the trainee is ready.")
                                 : FromView(error));
  Refresh();
}

void InstructorWindow::SaveSession() {
  // Not a nested event loop: the dialog answers through its signal.
  auto* dialog = new QFileDialog(this, QStringLiteral("Save session"), QString(),
                                 QStringLiteral("OXA sessions (*.oxs);;All files (*)"));
  dialog->setObjectName(QStringLiteral("oxaSaveSessionDialog"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setDefaultSuffix(QStringLiteral("oxs"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    const std::string error = controller_.SaveSession(path.toStdString());
    status_->setText(error.empty() ? QStringLiteral("Session saved: ") + path : FromView(error));
  });
  dialog->open();
}

void InstructorWindow::StartChosen() {
  // The item data is the button name from kStarts.
  const std::string error = controller_.PressMenuButton(start_->currentData().toString().toStdString());
  status_->setText(error.empty() ? QString() : FromView(error));
}

void InstructorWindow::Refresh() {
  InstructorStation* station = controller_.station();
  refreshing_ = true;
  const double now = controller_.PlantTime();
  plantTime_->setText(PlantClock(now));
  freeze_->setChecked(controller_.frozen());
  const int speedIndex = speed_->findData(controller_.speed());
  // A speed that is not in the list leaves the combo box as it was.
  if (speedIndex >= 0) speed_->setCurrentIndex(speedIndex);
  if (station != nullptr) {
    const std::optional<double> earliest = station->backtrack().Earliest();
    timeline_->setEnabled(earliest.has_value());
    if (earliest) {
      // At the present moment unless the instructor has moved it back.
      const bool atEnd = !timelineSet_ || timeline_->value() >= timeline_->maximum();
      timelineSet_ = true;
      // With earliest 12.3 s and now 600.8 s, the range runs from 13 to 600, both of them recorded
      // moments.
      timeline_->setRange(static_cast<int>(std::ceil(*earliest)), static_cast<int>(std::floor(now)));
      if (atEnd) timeline_->setValue(timeline_->maximum());
    }
    timelineText_->setText(PlantClock(timeline_->value()));
  }
  refreshing_ = false;

  // Inserted malfunctions.
  const Sim& sim = controller_.sim();
  // The list is rebuilt on every refresh, so the selection is remembered by id and restored
  // afterwards. If several entries share that id, the last one ends up selected.
  const QString current = inserted_->currentItem() != nullptr ? inserted_->currentItem()->text(0) : QString();
  inserted_->clear();
  for (const InsertedMalfunction& m : sim.malfunctions.entries) {
    const MalfunctionDefinition* d = FindMalfunction(m.id);
    // The words begin with the id; what follows it is the parameters and the trigger. An immediate
    // trigger has no words of its own, so " at once" is added.
    std::string trigger = MalfunctionWords(m).substr(m.id.size());
    if (m.trigger == MalfunctionTrigger::Now) trigger += " at once";
    auto* item = new QTreeWidgetItem(
        inserted_, {FromView(m.id), d != nullptr ? FromView(d->name) : QString(), FromView(trigger).trimmed(),
                    QString::fromLatin1(PhaseText(m.phase))});
    if (item->text(0) == current) inserted_->setCurrentItem(item);
  }

  // The event log, appended.
  if (station != nullptr) {
    const auto& events = station->Events();
    // Lines are appended as events arrive. When the station holds fewer events than were shown, or
    // the list's count disagrees with eventsShown_, the log is rebuilt from the start.
    if (events.size() < eventsShown_ || static_cast<std::size_t>(events_->count()) != eventsShown_) {
      events_->clear();
      eventsShown_ = 0;
    }
    for (; eventsShown_ < events.size(); ++eventsShown_) {
      const InstructorStation::Event& e = events[eventsShown_];
      const char* kind = e.kind == InstructorStation::Event::Kind::Alarm         ? "alarm"
                         : e.kind == InstructorStation::Event::Kind::Malfunction ? "malfunction"
                                                                                 : "action";
      events_->addItem(PlantClock(e.time) + QStringLiteral("  ") + QString::fromLatin1(kind) +
                       QStringLiteral("  ") + FromView(e.text).trimmed());
    }
    // Keeps the newest event in view.
    if (events_->count() > 0) events_->scrollToBottom();
  }
}

}  // namespace oxa::ui
