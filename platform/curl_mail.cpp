#include "platform/curl_mail.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace dravik::platform {

namespace {

// libcurl is opened the first time a mail is sent, not when the program
// starts: it brings two dozen libraries of its own (TLS, Kerberos, LDAP, …)
// whose loading would otherwise cost every start of the program, while
// most sittings never send a mail.
struct Curl {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  bool ok = false;
};

template <class F>
bool Find(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  return fn != nullptr;
}

// The library and its global set-up, once for the process (the handle is
// never closed: libcurl keeps threads and TLS state of its own).
const Curl& LoadCurl() {
  static const Curl curl = [] {
    Curl c;
    void* lib = nullptr;
    for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
      if ((lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) return c;
    c.ok = Find(lib, "curl_global_init", c.globalInit) && Find(lib, "curl_easy_init", c.easyInit) &&
           Find(lib, "curl_easy_setopt", c.easySetopt) && Find(lib, "curl_easy_perform", c.easyPerform) &&
           Find(lib, "curl_easy_strerror", c.easyStrerror) && Find(lib, "curl_easy_cleanup", c.easyCleanup) &&
           Find(lib, "curl_slist_append", c.slistAppend) && Find(lib, "curl_slist_free_all", c.slistFreeAll) &&
           c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return c;
  }();
  return curl;
}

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
  const Curl& api = LoadCurl();
  CURL* curl = api.ok ? api.easyInit() : nullptr;
  if (!curl) {
    result.error = api.ok ? "无法启动邮件传输" : "无法启动邮件传输：找不到邮件组件（libcurl）";
    return result;
  }
  Upload upload{ComposeMail(config, message)};
  const std::string url = "smtp://" + config.server + ":" + std::to_string(config.port);
  const std::string from = "<" + config.sender + ">";
  const std::string to = "<" + config.recipient + ">";
  const std::string user = config.UserName();
  curl_slist* rcpt = api.slistAppend(nullptr, to.c_str());
  char errbuf[CURL_ERROR_SIZE] = {};

  const auto set = api.easySetopt;
  set(curl, CURLOPT_URL, url.c_str());
  // STARTTLS required: a server that does not offer it never sees the
  // password, unless the user explicitly allowed a plain connection.
  set(curl, CURLOPT_USE_SSL, static_cast<long>(config.allowPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  if (!config.caFile.empty()) set(curl, CURLOPT_CAINFO, config.caFile.c_str());
  set(curl, CURLOPT_USERNAME, user.c_str());
  set(curl, CURLOPT_PASSWORD, config.password.c_str());
  set(curl, CURLOPT_MAIL_FROM, from.c_str());
  set(curl, CURLOPT_MAIL_RCPT, rcpt);
  set(curl, CURLOPT_READFUNCTION, ReadBody);
  set(curl, CURLOPT_READDATA, &upload);
  set(curl, CURLOPT_UPLOAD, 1L);
  // Short: the user waits for the answer (the windows stay live meanwhile).
  set(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  set(curl, CURLOPT_TIMEOUT, 20L);
  set(curl, CURLOPT_NOSIGNAL, 1L);
  set(curl, CURLOPT_ERRORBUFFER, errbuf);

  const CURLcode rc = api.easyPerform(curl);
  if (rc == CURLE_OK) {
    result.sent = true;
  } else if (rc == CURLE_USE_SSL_FAILED) {
    result.error = "邮件服务器不提供加密连接（STARTTLS），为保护密码没有发送。";
    result.unencrypted = true;
  } else {
    result.error = errbuf[0] ? errbuf : api.easyStrerror(rc);
  }
  api.slistFreeAll(rcpt);
  api.easyCleanup(curl);
  return result;
}

}  // namespace dravik::platform
