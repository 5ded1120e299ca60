// The alarm tone: a short two-tone chime that the program writes once as a WAV file and plays for every
// beep of the models. It is an audible annunciator, not the desktop bell that many Linux desktops mute.
// Without an audio device it stays silent.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSoundEffect;

namespace oxa::ui {

// The tone as a complete WAV file: 16-bit mono PCM at 22050 Hz, 0.3 s.
QByteArray AnnunciatorWav();

class Annunciator final {
 public:
  Annunciator();
  ~Annunciator();
  void Play();
  void SetMuted(bool muted) { muted_ = muted; }
  // Counts the beeps but never starts the audio system (tests).
  void SetSilent(bool silent) { silent_ = silent; }
  bool muted() const { return muted_; }
  int played() const { return played_; }

 private:
  std::unique_ptr<QSoundEffect> effect_;
  QString file_;
  bool muted_ = false;
  bool silent_ = false;
  int played_ = 0;
};

}  // namespace oxa::ui
