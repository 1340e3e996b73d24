#include "platform/mail.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/basic_text.h"
#include "platform/clock.h"
#include "platform/secrets.h"
#include "platform/settings_store.h"

namespace dravik::platform {

namespace {

std::string FromStoreOrEnv(SettingsStore& store, const char* key, const char* env) {
  std::string v = basic::Trim(store.Read(key));
  if (v.empty())
    if (const char* e = std::getenv(env)) v = basic::Trim(e);
  return v;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view in) {
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  if (i + 1 == in.size()) {
    const unsigned v = static_cast<unsigned char>(in[i]) << 16;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') return false;
  return true;
}

// A header value; non-ASCII text as RFC 2047 encoded words, each holding
// whole characters and staying within the line length.
std::string EncodeHeader(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  std::string out, chunk;
  auto flush = [&] {
    if (chunk.empty()) return;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(chunk) + "?=";
    chunk.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0xF0)
      n = 4;
    else if (b >= 0xE0)
      n = 3;
    else if (b >= 0xC0)
      n = 2;
    if (chunk.size() + n > 45) flush();
    chunk += text.substr(i, n);
    i += n;
  }
  flush();
  return out;
}

std::string RfcDate() {
  // The program's one clock, so that a reproducible run dates its mail too.
  const std::tm tm = SystemClock().Now();
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &tm);
  return buf;
}

}  // namespace

MailConfig MailConfig::Load(SettingsStore& store, SecretStore* keyring) {
  MailConfig c;
  c.server = FromStoreOrEnv(store, "MailServer", "DRAVIK_MAIL_SERVER");
  const std::string port = FromStoreOrEnv(store, "MailPort", "DRAVIK_MAIL_PORT");
  if (const auto p = basic::ParseNumber(port); p && *p >= 1 && *p <= 65535) c.port = static_cast<int>(*p);
  c.sender = FromStoreOrEnv(store, "MailSender", "DRAVIK_MAIL_SENDER");
  // A password keeps its blanks.
  if (keyring)
    if (auto kept = keyring->Read(kMailPasswordKey)) c.password = *kept;
  if (c.password.empty()) c.password = store.Read(kMailPasswordKey);
  if (c.password.empty())
    if (const char* e = std::getenv("DRAVIK_MAIL_PASSWORD")) c.password = e;
  c.recipient = FromStoreOrEnv(store, "MailRecipient", "DRAVIK_MAIL_RECIPIENT");
  c.caFile = FromStoreOrEnv(store, "MailCaFile", "DRAVIK_MAIL_CA_FILE");
  c.allowPlain = basic::Trim(store.Read("MailAllowPlain")) == "1";
  return c;
}

bool MovePasswordToKeyring(SettingsStore& store, SecretStore& keyring) {
  const std::string password = store.Read(kMailPasswordKey);
  if (password.empty() || !keyring.Available()) return false;
  if (!keyring.Write(kMailPasswordKey, password)) return false;
  // Only once the keyring holds it: a failed move keeps it where it was.
  store.Write(kMailPasswordKey, "");
  return true;
}

std::vector<std::string> MailConfig::Missing() const {
  std::vector<std::string> m;
  if (server.empty()) m.push_back("MailServer");
  if (sender.empty()) m.push_back("MailSender");
  if (password.empty()) m.push_back("MailPassword");
  if (recipient.empty()) m.push_back("MailRecipient");
  return m;
}

std::string MailConfig::NotConfiguredText() const {
  std::string names;
  for (const auto& n : Missing()) names += (names.empty() ? "" : "、") + n;
  return "留言邮箱尚未设置，无法发送。\r\n请在设置文件的“参数设定”中填写 " + names +
         "（或设置对应的环境变量 DRAVIK_MAIL_…）。";
}

std::string MailConfig::UserName() const {
  const std::size_t at = sender.find('@');
  return at == std::string::npos ? std::string() : sender.substr(0, at);
}

std::string ComposeMail(const MailConfig& config, const MailMessage& message) {
  std::mt19937_64 rng(static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const std::size_t at = config.sender.find('@');
  const std::string domain = at == std::string::npos ? "localhost" : config.sender.substr(at + 1);
  std::string m;
  m += "Date: " + RfcDate() + "\r\n";
  m += "From: <" + config.sender + ">\r\n";
  m += "To: <" + config.recipient + ">\r\n";
  m += "Subject: " + EncodeHeader(message.subject) + "\r\n";
  m += "Message-ID: <" + std::to_string(rng()) + "." + std::to_string(std::time(nullptr)) + "@" + domain + ">\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: text/plain; charset=UTF-8\r\n";
  m += "Content-Transfer-Encoding: base64\r\n";
  m += "\r\n";
  // Body lines with CR LF, then base64 in lines of 76.
  std::string body;
  for (std::size_t i = 0; i < message.body.size(); ++i) {
    const char c = message.body[i];
    if (c == '\r') {
      body += "\r\n";
      if (i + 1 < message.body.size() && message.body[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      body += "\r\n";
    } else {
      body += c;
    }
  }
  const std::string b64 = Base64(body);
  for (std::size_t i = 0; i < b64.size(); i += 76) m += b64.substr(i, 76) + "\r\n";
  return m;
}

}  // namespace dravik::platform
