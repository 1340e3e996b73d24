// SMTP through libcurl: the mail transport of a person's machine.
#pragma once

#include "platform/mail.h"

namespace dravik::platform {

class CurlMailTransport : public MailTransport {
 public:
  SendResult Send(const MailConfig& config, const MailMessage& message) override;
};

}  // namespace dravik::platform
