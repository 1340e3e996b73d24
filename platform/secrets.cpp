#include "platform/secrets.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace dravik::platform {

namespace {

const QString kService = QStringLiteral("Dravik");
// A keyring that has not answered by then is taken as absent, so a broken
// desktop session never freezes the program.
constexpr int kAnswerMs = 8000;

// Runs a keyring job to its end; false when it failed or never answered.
bool Finish(QKeychain::Job& job) {
  if (!QCoreApplication::instance()) return false;
  job.setAutoDelete(false);
  QEventLoop loop;
  bool done = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    done = true;
    loop.quit();
  });
  QTimer::singleShot(kAnswerMs, &loop, &QEventLoop::quit);
  job.start();
  if (!done) loop.exec();
  return done && job.error() == QKeychain::NoError;
}

}  // namespace

bool KeychainSecretStore::Available() {
  if (available_) return *available_;
  // Reading a key that was never written answers "not found" from a working
  // keyring, and another error where none runs.
  QKeychain::ReadPasswordJob job(kService);
  job.setKey(QStringLiteral("probe"));
  Finish(job);
  available_ = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
  return *available_;
}

std::optional<std::string> KeychainSecretStore::Read(const std::string& key) {
  if (!Available()) return std::nullopt;
  QKeychain::ReadPasswordJob job(kService);
  job.setKey(QString::fromStdString(key));
  if (!Finish(job)) return std::nullopt;
  return job.textData().toStdString();
}

bool KeychainSecretStore::Write(const std::string& key, const std::string& value) {
  if (!Available()) return false;
  QKeychain::WritePasswordJob job(kService);
  job.setKey(QString::fromStdString(key));
  job.setTextData(QString::fromStdString(value));
  return Finish(job);
}

std::optional<std::string> MemorySecretStore::Read(const std::string& key) {
  if (!available) return std::nullopt;
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool MemorySecretStore::Write(const std::string& key, const std::string& value) {
  if (!available) return false;
  values[key] = value;
  return true;
}

}  // namespace dravik::platform
