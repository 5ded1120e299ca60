// The instructor window: a view of the instructor station (script/instructor.h) beside the trainee's
// panel, on a second screen where there is one. Run control, the backtrack timeline, the malfunction
// library with parameters and triggers, the inserted malfunctions, the session and the event log.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

namespace oxa::ui {

class Controller;

class InstructorWindow : public QWidget {
  Q_OBJECT

 public:
  explicit InstructorWindow(Controller& controller);

  // Reads the station and the simulator again (after every tick and every action).
  void Refresh();

 private:
  void BuildLibrary();
  void FilterLibrary(const QString& text);
  void ShowSelected();
  void InsertSelected();
  void ClearSelected();
  void GoBack();
  void SaveSession();
  void StartChosen();
  QString SelectedId() const;

  Controller& controller_;
  QLabel* plantTime_;
  QCheckBox* freeze_;
  QComboBox* speed_;
  QComboBox* start_;
  QSlider* timeline_;
  QLabel* timelineText_;
  QLineEdit* search_;
  QTreeWidget* library_;
  QLabel* description_;
  QLineEdit* rod_;
  QLineEdit* rate_;
  QLineEdit* severity_;
  QComboBox* trigger_;
  QComboBox* field_;
  QLineEdit* triggerValue_;
  QPushButton* insert_;
  QLabel* status_;
  QTreeWidget* inserted_;
  QListWidget* events_;
  std::size_t eventsShown_ = 0;
  bool refreshing_ = false;
  bool refreshPending_ = false;
  bool timelineSet_ = false;  // its range has been set once
};

}  // namespace oxa::ui
