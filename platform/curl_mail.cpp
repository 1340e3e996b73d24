#include "platform/curl_mail.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace dravik::platform {

namespace {

struct Upload {
  std::string data;
  std::size_t sent = 0;
};

std::size_t ReadBody(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, up->data.size() - up->sent);
  std::memcpy(buffer, up->data.data() + up->sent, n);
  up->sent += n;
  return n;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

SendResult CurlMailTransport::Send(const MailConfig& config, const MailMessage& message) {
  SendResult result;
  if (!config.Missing().empty()) {
    result.error = config.NotConfiguredText();
    return result;
  }
  if (config.UserName().empty()) {
    result.error = "发件人地址没有“@”：" + config.sender;
    return result;
  }
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = "无法启动邮件传输";
    return result;
  }
  Upload upload{ComposeMail(config, message)};
  const std::string url = "smtp://" + config.server + ":" + std::to_string(config.port);
  const std::string from = "<" + config.sender + ">";
  const std::string to = "<" + config.recipient + ">";
  const std::string user = config.UserName();
  curl_slist* rcpt = curl_slist_append(nullptr, to.c_str());
  char errbuf[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // STARTTLS required: a server that does not offer it never sees the
  // password, unless the user explicitly allowed a plain connection.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(config.allowPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  if (!config.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, config.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, config.password.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  // Short: the user waits for the answer (the windows stay live meanwhile).
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);

  const CURLcode rc = curl_easy_perform(curl);
  if (rc == CURLE_OK) {
    result.sent = true;
  } else if (rc == CURLE_USE_SSL_FAILED) {
    result.error = "邮件服务器不提供加密连接（STARTTLS），为保护密码没有发送。";
    result.unencrypted = true;
  } else {
    result.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  }
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace dravik::platform
