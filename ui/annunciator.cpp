#include "ui/annunciator.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <cstdint>

namespace oxa::ui {

namespace {

void PutLe(QByteArray& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

QByteArray AnnunciatorWav() {
  constexpr int kRate = 22050;
  constexpr double kSeconds = 0.3;
  const int samples = static_cast<int>(kRate * kSeconds);
  QByteArray pcm;
  pcm.reserve(samples * 2);
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Two tones a fifth apart, the second half a step higher: an alerting chime. A quick attack and a
    // decay keep it from clicking.
    const double base = t < kSeconds / 2 ? 880.0 : 1046.5;
    const double envelope = std::min(1.0, t / 0.005) * std::exp(-4.0 * t);
    const double value =
        envelope * (0.6 * std::sin(2 * M_PI * base * t) + 0.3 * std::sin(2 * M_PI * 1.5 * base * t));
    PutLe(pcm, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 26000))), 2);
  }
  QByteArray wav;
  wav.append("RIFF");
  PutLe(wav, static_cast<std::uint32_t>(36 + pcm.size()), 4);
  wav.append("WAVEfmt ");
  PutLe(wav, 16, 4);         // fmt chunk size
  PutLe(wav, 1, 2);          // PCM
  PutLe(wav, 1, 2);          // mono
  PutLe(wav, kRate, 4);      // sample rate
  PutLe(wav, kRate * 2, 4);  // byte rate
  PutLe(wav, 2, 2);          // block align
  PutLe(wav, 16, 2);         // bits per sample
  wav.append("data");
  PutLe(wav, static_cast<std::uint32_t>(pcm.size()), 4);
  wav.append(pcm);
  return wav;
}

Annunciator::Annunciator() = default;
Annunciator::~Annunciator() = default;

void Annunciator::Play() {
  ++played_;
  if (muted_ || silent_) return;
  if (!effect_) {
    // The tone is written once into the user's cache folder.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(dir);
    file_ = dir + QStringLiteral("/annunciator.wav");
    if (!QFile::exists(file_)) {
      QSaveFile out(file_);
      if (!out.open(QIODevice::WriteOnly) || out.write(AnnunciatorWav()) < 0 || !out.commit()) return;
    }
    effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(file_));
    effect_->setVolume(0.8);
  }
  effect_->play();
}

}  // namespace oxa::ui
