#include "shell/feedback_mail.h"

#include <QLocale>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/settings_store.h"

namespace dravik::shell {

namespace {

bool Contains(const std::string& text, const char* what) {
  return platform::basic::UCase(text).find(platform::basic::UCase(what)) != std::string::npos;
}

// The transport's reason in the user's words, with its own words after it.
std::string Reason(const std::string& error) {
  std::string why;
  if (Contains(error, "login") || Contains(error, "auth") || Contains(error, "password"))
    why = "邮件服务器拒绝了登录（发件邮箱或密码不对）。";
  else if (Contains(error, "connect") || Contains(error, "resolve") || Contains(error, "timeout") ||
           Contains(error, "timed out") || Contains(error, "network"))
    why = "无法连接邮件服务器，请检查网络连接。";
  else
    why = "邮件服务器没有接收这封留言。";
  return error.empty() ? why : why + "\r\n（" + error + "）";
}

}  // namespace

std::string FeedbackBody(const QDateTime& when, const std::string& text) {
  const std::string date = when.date().toString("yyyy-M-d").toStdString();
  const std::string time = when.time().toString("H:mm:ss").toStdString();
  return "用户于" + date + "->" + time + " 留言：" + platform::basic::Trim(text);
}

// Where the user finds the mail settings.
std::string SettingsFileName(platform::SettingsStore& store) {
  if (auto* ini = dynamic_cast<platform::IniSettingsStore*>(&store)) return ini->file().string();
  return platform::DefaultSettingsFile().string();
}

platform::SendResult SendMail(const std::string& subject, const std::string& body) {
  auto& ui = platform::Current();
  // A password written into the settings file by hand goes to the keyring
  // at its first use, where a keyring runs.
  if (ui.secrets) platform::MovePasswordToKeyring(*ui.settings, *ui.secrets);
  const platform::MailConfig config = platform::MailConfig::Load(*ui.settings, ui.secrets.get());
  platform::SendResult result;
  if (!config.Missing().empty()) {
    result.error = config.NotConfiguredText();
    return result;
  }
  if (config.UserName().empty()) {
    result.error = "发件邮箱地址没有“@”：" + config.sender;
    return result;
  }
  result = platform::SendWhileBusy(*ui.mail, config, {subject, body});
  if (result.unencrypted)
    result.error += "\r\n如确需以不加密的连接发送，请在设置文件的“参数设定”中写入 MailAllowPlain=1。";
  else if (!result.sent)
    result.error = Reason(result.error);
  if (!result.sent) result.error += "\r\n邮件设置保存在设置文件 " + SettingsFileName(*ui.settings) + " 中。";
  return result;
}

bool LeaveMessage(const std::string& text, const QDateTime& when) {
  using platform::Buttons;
  using platform::Icon;
  if (platform::basic::Trim(text).empty()) {
    platform::MsgBox("没有留言信息！", Icon::Critical, Buttons::Ok, "提示");
    return false;
  }
  if (platform::MsgBox("你将要通过作者邮箱向作者留言，请确保你的电脑已连接网络。\r\n"
                       "当收到其它软件的拦截时请点击允许。\r\n"
                       "是否确定？",
                       Icon::Exclamation, Buttons::YesNo, "提示") != platform::Answer::Yes)
    return false;
  const platform::SendResult r = SendMail(kFeedbackSubject, FeedbackBody(when, text));
  if (!r.sent) {
    // The text stays in the box, so the user can send it again later.
    platform::MsgBox("留言没有发出。\r\n" + r.error + "\r\n你的留言仍保留在文本框中。", Icon::Critical, Buttons::Ok,
                     "提示");
    return false;
  }
  return true;
}

}  // namespace dravik::shell
