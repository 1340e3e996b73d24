// The mail transport against a real mail server on loopback (Python's
// aiosmtpd), which records the envelope, the login and the decoded message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/curl_mail.h"
#include "platform/secrets.h"
#include "platform/settings_store.h"
#include "platform/text_file.h"
#include "testsupport/files.h"
#include "testsupport/qt_app.h"

namespace dravik::platform {
namespace {

using testsupport::Child;
using testsupport::RunProgram;
using testsupport::TempDir;

class MailServer {
 public:
  MailServer(const TempDir& dir, std::vector<std::string> extra = {}) : log_(dir / "received.json") {
    std::vector<std::string> argv = {DRAVIK_ORACLE_PYTHON, std::string(DRAVIK_TEST_DATA_DIR) + "/smtp_server.py",
                                     log_.string(), "--password", "pw-12345678"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    child_ = std::make_unique<Child>(argv);
    port_ = std::atoi(child_->ReadLine().c_str());
  }
  int port() const { return port_; }
  // The messages received so far.
  std::vector<QJsonObject> Received() const {
    std::vector<QJsonObject> out;
    if (auto lines = ReadTextLines(log_))
      for (const auto& l : *lines) out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(l)).object());
    return out;
  }

 private:
  std::filesystem::path log_;
  std::unique_ptr<Child> child_;
  int port_ = 0;
};

MailConfig LoopbackConfig(int port) {
  MailConfig c;
  c.server = "127.0.0.1";
  c.port = port;
  c.sender = "dravik.user@example.invalid";
  c.password = "pw-12345678";
  c.recipient = "author@example.invalid";
  c.allowPlain = true;  // the loopback server offers no STARTTLS unless told to
  return c;
}

const MailMessage kMessage{"用户留言-Dravik", "用户于2013-12-6->15:04:05 留言：你好，界址点 😀"};

// A transport that answers only when the test releases it, as a slow server
// answers when it is done.  Its wait is bounded only so that windows that
// never come back to life fail the test instead of hanging it.
class LatchedTransport : public MailTransport {
 public:
  SendResult Send(const MailConfig&, const MailMessage& message) override {
    std::unique_lock lock(mutex_);
    const bool released = released_.wait_for(lock, std::chrono::minutes(2), [&] { return open_; });
    SendResult r;
    r.sent = released && message.subject == kMessage.subject;
    if (!released) r.error = "never released: the windows did not run while the mail was on its way";
    return r;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

// While the mail is on its way the windows go on: timers tick, and a busy
// window says what is going on; it is gone afterwards.  The transport is
// released from a timer tick once the busy window has shown and the timer
// has ticked a few times, so it can only answer if the windows stayed live.
TEST(SendWhileBusy, TheWindowsStayLiveWithABusyWindowUntilTheTransportAnswers) {
  testsupport::EnsureQtApp();
  LatchedTransport transport;
  int ticks = 0;
  bool busyShown = false;
  auto busyWindows = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) ++n;
    return n;
  };
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    if (busyWindows() > 0) busyShown = true;
    if (busyShown && ticks >= 5) transport.Release();
  });
  timer.start(20);
  const SendResult r = SendWhileBusy(transport, LoopbackConfig(25), kMessage);
  timer.stop();
  EXPECT_TRUE(r.sent) << r.error;
  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(busyShown);
  EXPECT_EQ(busyWindows(), 0);
}

TEST(CurlMail, SendsWithAuthenticationAndTheChineseTextArrivesWhole) {
  TempDir dir;
  MailServer server(dir);
  ASSERT_GT(server.port(), 0);
  const SendResult r = CurlMailTransport().Send(LoopbackConfig(server.port()), kMessage);
  ASSERT_TRUE(r.sent) << r.error;
  const auto got = server.Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["mail_from"].toString(), "dravik.user@example.invalid");
  EXPECT_EQ(got[0]["rcpt_tos"].toArray().at(0).toString(), "author@example.invalid");
  EXPECT_EQ(got[0]["login"].toString(), "dravik.user");  // the address before its "@"
  EXPECT_FALSE(got[0]["tls"].toBool());
  EXPECT_EQ(got[0]["subject"].toString().toStdString(), kMessage.subject);
  EXPECT_EQ(got[0]["body"].toString().trimmed().toStdString(), kMessage.body);
}

TEST(CurlMail, UsesStartTlsWhenTheServerOffersIt) {
  TempDir dir;
  const auto cert = dir / "cert.pem", key = dir / "key.pem";
  ASSERT_EQ(
      RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key.string(), "-out",
                  cert.string(), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}),
      0);
  MailServer server(dir, {"--tls", cert.string(), key.string()});
  MailConfig config = LoopbackConfig(server.port());
  config.caFile = cert.string();
  const SendResult r = CurlMailTransport().Send(config, kMessage);
  ASSERT_TRUE(r.sent) << r.error;
  const auto got = server.Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0]["tls"].toBool());
  EXPECT_EQ(got[0]["login"].toString(), "dravik.user");
}

TEST(CurlMail, ARefusedLoginOrAMissingServerIsNotSent) {
  TempDir dir;
  MailServer server(dir);
  MailConfig config = LoopbackConfig(server.port());
  config.password = "wrong";
  EXPECT_FALSE(CurlMailTransport().Send(config, kMessage).sent);
  EXPECT_TRUE(server.Received().empty());

  config = LoopbackConfig(1);  // nothing listens on port 1
  EXPECT_FALSE(CurlMailTransport().Send(config, kMessage).sent);

  config = LoopbackConfig(server.port());
  config.sender = "no-at-sign";
  const SendResult r = CurlMailTransport().Send(config, kMessage);
  EXPECT_FALSE(r.sent);
  EXPECT_NE(r.error.find("@"), std::string::npos);
}

TEST(CurlMail, APasswordNeverGoesOverAPlainConnectionUnlessAllowed) {
  TempDir dir;
  MailServer server(dir);
  MailConfig config = LoopbackConfig(server.port());
  config.allowPlain = false;
  const SendResult r = CurlMailTransport().Send(config, kMessage);
  EXPECT_FALSE(r.sent);
  EXPECT_TRUE(r.unencrypted) << r.error;
  EXPECT_TRUE(server.Received().empty());
}

// The password is read from the keyring first, then the settings file, then
// the environment: each case puts a different one in every place it fills.
TEST(MailConfig, ThePasswordComesFromTheKeyringFirst) {
  struct Case {
    const char* what;
    bool keyringAvailable;
    std::optional<std::string> inKeyring;
    std::string inFile;
    const char* inEnvironment;
    std::string read;
  };
  const Case cases[] = {
      {"in all three", true, "in-keyring", "in-file", "in-env", "in-keyring"},
      {"in the keyring and the environment", true, "in-keyring", "", "in-env", "in-keyring"},
      {"blanks in the keyring", true, " ", "in-file", "in-env", " "},
      {"an empty entry in the keyring", true, "", "in-file", "in-env", "in-file"},
      {"none in the keyring", true, std::nullopt, "in-file", "in-env", "in-file"},
      {"the keyring unreachable", false, "in-keyring", "in-file", "in-env", "in-file"},
      {"in the environment alone", true, std::nullopt, "", "in-env", "in-env"},
  };
  for (const Case& c : cases) {
    MemorySettingsStore store;
    MemorySecretStore keyring;
    if (c.inKeyring) keyring.values[std::string(kMailPasswordKey)] = *c.inKeyring;
    keyring.available = c.keyringAvailable;
    store.Write("MailPassword", c.inFile);
    ::setenv("DRAVIK_MAIL_PASSWORD", c.inEnvironment, 1);
    EXPECT_EQ(MailConfig::Load(store, &keyring).password, c.read) << c.what;
    // Without a keyring the settings file comes first.
    EXPECT_EQ(MailConfig::Load(store).password, c.inFile.empty() ? c.inEnvironment : c.inFile) << c.what;
  }
  ::unsetenv("DRAVIK_MAIL_PASSWORD");

  // The move takes the file's password into the keyring over the one it held,
  // and the file keeps none.
  MemorySettingsStore store;
  MemorySecretStore keyring;
  keyring.values[std::string(kMailPasswordKey)] = "old-in-keyring";
  store.Write("MailPassword", "in-file");
  EXPECT_TRUE(MovePasswordToKeyring(store, keyring));
  EXPECT_EQ(store.Read("MailPassword"), "");
  EXPECT_EQ(MailConfig::Load(store, &keyring).password, "in-file");
  EXPECT_FALSE(MovePasswordToKeyring(store, keyring));  // nothing left to move
  EXPECT_EQ(MailConfig::Load(store, &keyring).password, "in-file");
  // A keyring that cannot take it leaves it in the file.
  keyring.available = false;
  store.Write("MailPassword", "kept");
  EXPECT_FALSE(MovePasswordToKeyring(store, keyring));
  EXPECT_EQ(store.Read("MailPassword"), "kept");
}

TEST(MailConfig, ComesFromTheStoreOrTheEnvironmentAndSaysWhatIsMissing) {
  MemorySettingsStore store;
  ::unsetenv("DRAVIK_MAIL_SERVER");
  ::unsetenv("DRAVIK_MAIL_SENDER");
  ::unsetenv("DRAVIK_MAIL_PASSWORD");
  ::unsetenv("DRAVIK_MAIL_RECIPIENT");
  ::unsetenv("DRAVIK_MAIL_PORT");
  MailConfig empty = MailConfig::Load(store);
  EXPECT_EQ(empty.Missing(), (std::vector<std::string>{"MailServer", "MailSender", "MailPassword", "MailRecipient"}));
  EXPECT_NE(empty.NotConfiguredText().find("MailServer、MailSender、MailPassword、MailRecipient"), std::string::npos);

  store.Write("mailserver", "smtp.example.invalid");
  store.Write("MailPort", "587");
  store.Write("MailSender", "a@example.invalid");
  ::setenv("DRAVIK_MAIL_PASSWORD", "from-env", 1);
  ::setenv("DRAVIK_MAIL_RECIPIENT", "b@example.invalid", 1);
  ::setenv("DRAVIK_MAIL_SERVER", "ignored.example.invalid", 1);  // the store comes first
  const MailConfig c = MailConfig::Load(store);
  EXPECT_TRUE(c.Missing().empty());
  EXPECT_EQ(c.server, "smtp.example.invalid");
  EXPECT_EQ(c.port, 587);
  EXPECT_EQ(c.password, "from-env");
  EXPECT_EQ(c.recipient, "b@example.invalid");
  EXPECT_EQ(c.UserName(), "a");
  ::unsetenv("DRAVIK_MAIL_PASSWORD");
  ::unsetenv("DRAVIK_MAIL_RECIPIENT");
  ::unsetenv("DRAVIK_MAIL_SERVER");
}

}  // namespace
}  // namespace dravik::platform
