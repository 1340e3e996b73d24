// Sending a mail over SMTP, with authentication, and STARTTLS whenever the
// server offers it.
//
// No address, server or password is kept in the program: they come from the
// settings store (keys "MailServer", "MailPort", "MailSender",
// "MailPassword", "MailRecipient", "MailCaFile") or, for a key that is empty
// there, from the environment (DRAVIK_MAIL_SERVER, DRAVIK_MAIL_PORT,
// DRAVIK_MAIL_SENDER, DRAVIK_MAIL_PASSWORD, DRAVIK_MAIL_RECIPIENT,
// DRAVIK_MAIL_CA_FILE).  The user name for the server is the part of the
// sender address before its "@".
#pragma once

#include <string>
#include <vector>

namespace dravik::platform {

class SettingsStore;

struct MailConfig {
  std::string server;
  int port = 25;
  std::string sender;
  std::string password;
  std::string recipient;
  std::string caFile;  // extra certificate authority for STARTTLS ("" for the system's)

  // From the store, with the environment filling empty keys.
  static MailConfig Load(SettingsStore& store);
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
  std::string error;  // why not, for the curious; the commands show nothing
};

class MailTransport {
 public:
  virtual ~MailTransport() = default;
  virtual SendResult Send(const MailConfig& config, const MailMessage& message) = 0;
};

// The message as it goes over the wire: headers (subject encoded for
// non-ASCII text), a blank line, the body in UTF-8, base64, CR LF lines.
std::string ComposeMail(const MailConfig& config, const MailMessage& message);

}  // namespace dravik::platform
