// The feedback mail: the message as written, the questions around it, and
// the mail itself against a mail server on loopback (Python's aiosmtpd).
#include "shell/feedback_mail.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/curl_mail.h"
#include "platform/scripted.h"
#include "shell/menu_host_testutil.h"
#include "shell/toolbar.h"

namespace dravik::shell {
namespace {

const QDateTime kWhen(QDate(2013, 12, 6), QTime(15, 4, 5));

// The mail server of the platform's own tests: prints its port, records
// every message as a JSON line, serves until its input closes.
class LoopbackServer {
 public:
  explicit LoopbackServer(const QString& password) {
    log_ = dir_.filePath("received.json");
    process_.start(DRAVIK_ORACLE_PYTHON,
                   {QString(DRAVIK_SOURCE_DIR) + "/platform/testdata/smtp_server.py", log_, "--password", password});
    if (process_.waitForStarted(10000) && process_.waitForReadyRead(15000))
      port_ = process_.readLine().trimmed().toInt();
  }
  ~LoopbackServer() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  int port() const { return port_; }
  std::vector<QJsonObject> Received() const {
    std::vector<QJsonObject> out;
    QFile f(log_);
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) out.push_back(QJsonDocument::fromJson(line).object());
    return out;
  }

 private:
  QTemporaryDir dir_;
  QString log_;
  QProcess process_;
  int port_ = 0;
};

class FeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"DRAVIK_MAIL_SERVER", "DRAVIK_MAIL_PORT", "DRAVIK_MAIL_SENDER", "DRAVIK_MAIL_PASSWORD",
                          "DRAVIK_MAIL_RECIPIENT", "DRAVIK_MAIL_CA_FILE"})
      unsetenv(v);
  }
  // A server on loopback offers no STARTTLS: the settings allow the plain
  // connection explicitly unless `plain` is false.
  void Configure(int port, const std::string& password, bool plain = true) {
    ui.settings.Write("MailAllowPlain", plain ? "1" : "");
    ui.settings.Write("MailServer", "127.0.0.1");
    ui.settings.Write("MailPort", std::to_string(port));
    ui.settings.Write("MailSender", "dravik.user@example.invalid");
    ui.settings.Write("MailPassword", password);
    ui.settings.Write("MailRecipient", "author@example.invalid");
  }
  // The toolbar's feedback row with the given text, the clock set.
  std::unique_ptr<MaiFrm> Toolbar(const QString& text) {
    auto frm = std::make_unique<MaiFrm>();
    frm->now = [] { return kWhen; };
    frm->Text1()->setText(text);
    return frm;
  }
  testing::ScopedRegistrations reg;
  platform::ScriptedPlatform ui;
};

TEST(FeedbackBody, DateTimeAndTheTextWithoutItsOuterBlanks) {
  EXPECT_EQ(FeedbackBody(kWhen, "你好"), "用户于2013-12-6->15:04:05 留言：你好");
  EXPECT_EQ(FeedbackBody(QDateTime(QDate(2014, 1, 9), QTime(8, 0, 7)), "  界址点 问题  "),
            "用户于2014-1-9->8:00:07 留言：界址点 问题");
}

TEST_F(FeedbackTest, AMessageOfBlanksIsRefusedAndTheFocusGoesBackToTheBox) {
  auto frm = Toolbar("    ");
  frm->show();
  frm->Command1_Click();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Critical);
  EXPECT_EQ(ui.boxes.shown[0].text, "没有留言信息！");
  EXPECT_TRUE(ui.mail.sent.empty());
  EXPECT_EQ(frm->focusWidget(), frm->Text1());
}

TEST_F(FeedbackTest, AnsweringNoKeepsTheText) {
  auto frm = Toolbar("你好");
  ui.boxes.Queue(platform::Answer::No);
  frm->Command1_Click();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(
      ui.boxes.shown[0].text,
      "你将要通过作者邮箱向作者留言，请确保你的电脑已连接网络。\r\n当收到其它软件的拦截时请点击允许。\r\n是否确定？");
  EXPECT_TRUE(ui.mail.sent.empty());
  EXPECT_EQ(frm->Text1()->text(), "你好");
}

TEST_F(FeedbackTest, WithoutMailSettingsTheUserIsToldAndTheTextStays) {
  auto frm = Toolbar("你好");
  ui.boxes.Queue(platform::Answer::Yes);
  frm->Command1_Click();
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_EQ(ui.boxes.shown[1].icon, platform::Icon::Critical);
  EXPECT_NE(ui.boxes.shown[1].text.find("留言邮箱尚未设置"), std::string::npos) << ui.boxes.shown[1].text;
  EXPECT_TRUE(ui.mail.sent.empty());
  EXPECT_EQ(frm->Text1()->text(), "你好");
}

TEST_F(FeedbackTest, TheMailReachesTheServerWithItsLoginAndTheBoxIsEmptied) {
  LoopbackServer server("12345678");
  ASSERT_GT(server.port(), 0);
  Configure(server.port(), "12345678");
  platform::Services real = ui.services();
  real.mail = std::make_shared<platform::CurlMailTransport>();
  platform::ScopedServices scope(real);

  auto frm = Toolbar("  你好  ");
  ui.boxes.Queue(platform::Answer::Yes);
  frm->Command1_Click();
  EXPECT_EQ(ui.boxes.shown.size(), 1u);  // the question only
  EXPECT_EQ(frm->Text1()->text(), "");
  const auto got = server.Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["login"].toString(), "dravik.user");
  EXPECT_EQ(got[0]["mail_from"].toString(), "dravik.user@example.invalid");
  EXPECT_EQ(got[0]["subject"].toString(), "用户留言-Dravik");
  EXPECT_EQ(got[0]["body"].toString().trimmed(), "用户于2013-12-6->15:04:05 留言：你好");
}

// Unless the settings allow it, the password never goes over a connection
// the server does not encrypt: nothing reaches the server, and the box
// says why and names the settings file.
TEST_F(FeedbackTest, APasswordIsNotSentWithoutEncryptionUnlessAllowed) {
  LoopbackServer server("12345678");
  ASSERT_GT(server.port(), 0);
  Configure(server.port(), "12345678", false);
  platform::Services real = ui.services();
  real.mail = std::make_shared<platform::CurlMailTransport>();
  platform::ScopedServices scope(real);
  auto frm = Toolbar("你好");
  ui.boxes.Queue(platform::Answer::Yes);
  frm->Command1_Click();
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  const std::string& text = ui.boxes.shown[1].text;
  EXPECT_NE(text.find("STARTTLS"), std::string::npos) << text;
  EXPECT_NE(text.find("MailAllowPlain=1"), std::string::npos) << text;
  EXPECT_NE(text.find("设置文件"), std::string::npos) << text;
  EXPECT_TRUE(server.Received().empty());
  EXPECT_EQ(frm->Text1()->text(), "你好");
}

// Where a keyring runs, a password typed into the settings file moves
// there at its first use and is still the one the server sees.
TEST_F(FeedbackTest, ThePasswordMovesFromTheSettingsFileToTheKeyring) {
  LoopbackServer server("12345678");
  ASSERT_GT(server.port(), 0);
  Configure(server.port(), "12345678");
  auto keyring = std::make_shared<platform::MemorySecretStore>();
  platform::Services real = ui.services();
  real.mail = std::make_shared<platform::CurlMailTransport>();
  real.secrets = keyring;
  platform::ScopedServices scope(real);
  auto frm = Toolbar("你好");
  ui.boxes.Queue(platform::Answer::Yes);
  frm->Command1_Click();
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(ui.settings.Read("MailPassword"), "");
  EXPECT_EQ(keyring->values["MailPassword"], "12345678");
  // A desktop without a keyring keeps it in the settings file.
  keyring->available = false;
  ui.settings.Write("MailPassword", "12345678");
  frm->Text1()->setText("再见");
  ui.boxes.Queue(platform::Answer::Yes);
  frm->Command1_Click();
  EXPECT_EQ(server.Received().size(), 2u);
  EXPECT_EQ(ui.settings.Read("MailPassword"), "12345678");
}

TEST_F(FeedbackTest, ARefusedLoginOrNoServerIsReportedAndTheTextStays) {
  LoopbackServer server("12345678");
  ASSERT_GT(server.port(), 0);
  platform::Services real = ui.services();
  real.mail = std::make_shared<platform::CurlMailTransport>();
  platform::ScopedServices scope(real);

  Configure(server.port(), "87654321");
  auto frm = Toolbar("你好");
  ui.boxes.Queue(platform::Answer::Yes);
  frm->Command1_Click();
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_NE(ui.boxes.shown[1].text.find("拒绝了登录"), std::string::npos) << ui.boxes.shown[1].text;
  EXPECT_EQ(frm->Text1()->text(), "你好");
  EXPECT_TRUE(server.Received().empty());

  Configure(1, "12345678");  // nothing listens on port 1
  ui.boxes.shown.clear();
  ui.boxes.Queue(platform::Answer::Yes);
  frm->Command1_Click();
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_NE(ui.boxes.shown[1].text.find("无法连接邮件服务器"), std::string::npos) << ui.boxes.shown[1].text;
  EXPECT_EQ(frm->Text1()->text(), "你好");
}

}  // namespace
}  // namespace dravik::shell
