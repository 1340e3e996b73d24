// Secrets the program keeps for the user (the feedback mail's password),
// held in the desktop's keyring (the Secret Service, through QtKeychain)
// rather than in the settings file that other programs can read.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace dravik::platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Whether a keyring answers on this desktop at all.
  virtual bool Available() = 0;
  // The secret under key; nullopt when there is none or no keyring answers.
  virtual std::optional<std::string> Read(const std::string& key) = 0;
  // Keeps the secret; false when no keyring took it.
  virtual bool Write(const std::string& key, const std::string& value) = 0;
};

// The desktop's keyring under the service name "Dravik".  Each call waits
// for the keyring's answer (a few milliseconds; at most a few seconds when
// the keyring first asks the user to unlock it).
class KeychainSecretStore : public SecretStore {
 public:
  bool Available() override;
  std::optional<std::string> Read(const std::string& key) override;
  bool Write(const std::string& key, const std::string& value) override;

 private:
  std::optional<bool> available_;
};

// A keyring held in memory (tests); `available` false plays a desktop
// without one.
class MemorySecretStore : public SecretStore {
 public:
  bool available = true;
  std::map<std::string, std::string> values;

  bool Available() override { return available; }
  std::optional<std::string> Read(const std::string& key) override;
  bool Write(const std::string& key, const std::string& value) override;
};

}  // namespace dravik::platform
