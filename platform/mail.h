// Sending a mail over SMTP, with authentication over STARTTLS.  A password
// is never sent over an unencrypted connection unless the settings say so
// explicitly ("MailAllowPlain" = "1"): a server that offers no STARTTLS is
// then refused.
//
// No address, server or password is kept in the program: they come from the
// settings store (keys "MailServer", "MailPort", "MailSender",
// "MailPassword", "MailRecipient", "MailCaFile") or, for a key that is empty
// there, from the environment (DRAVIK_MAIL_SERVER, DRAVIK_MAIL_PORT,
// DRAVIK_MAIL_SENDER, DRAVIK_MAIL_PASSWORD, DRAVIK_MAIL_RECIPIENT,
// DRAVIK_MAIL_CA_FILE).  The user name for the server is the part of the
// sender address before its "@".
//
// The password is kept in the desktop's keyring where one runs: a password
// found in the settings file is moved there (MovePasswordToKeyring) and the
// settings file keeps it only on a desktop without a keyring.
#pragma once

#include <string>
#include <vector>

namespace dravik::platform {

class SecretStore;
class SettingsStore;

// The key of the password, in the settings store and in the keyring.
inline constexpr const char* kMailPasswordKey = "MailPassword";

struct MailConfig {
  std::string server;
  int port = 25;
  std::string sender;
  std::string password;
  std::string recipient;
  std::string caFile;       // extra certificate authority for STARTTLS ("" for the system's)
  bool allowPlain = false;  // the password may go over a connection without STARTTLS

  // From the store, with the environment filling empty keys; the password
  // from the keyring first when one is given and holds it.
  static MailConfig Load(SettingsStore& store, SecretStore* keyring = nullptr);
  // The names of the settings still missing ("MailServer", …); empty when
  // the mail can be sent.
  std::vector<std::string> Missing() const;
  // What the user is told when settings are missing.
  std::string NotConfiguredText() const;
  // The server user name: the sender address before its first "@"; "" when
  // the address has no "@".
  std::string UserName() const;
};

struct MailMessage {
  std::string subject;
  std::string body;  // lines joined by "\r\n" or "\n"
};

struct SendResult {
  bool sent = false;
  std::string error;         // why not, for the curious; the commands show nothing
  bool unencrypted = false;  // refused: the server offers no encryption for the password
};

class MailTransport {
 public:
  virtual ~MailTransport() = default;
  virtual SendResult Send(const MailConfig& config, const MailMessage& message) = 0;
};

// Moves a password kept in the settings file into the keyring and empties
// it in the file; nothing when there is none or no keyring takes it.  True
// when it moved.
bool MovePasswordToKeyring(SettingsStore& store, SecretStore& keyring);

// Sends on a worker thread while the windows stay live, with a busy
// indicator where there are windows; returns when the transport has
// answered (its own timeouts bound the wait).
SendResult SendWhileBusy(MailTransport& transport, const MailConfig& config, const MailMessage& message);

// The message as it goes over the wire: headers (subject encoded for
// non-ASCII text), a blank line, the body in UTF-8, base64, CR LF lines.
std::string ComposeMail(const MailConfig& config, const MailMessage& message);

}  // namespace dravik::platform
