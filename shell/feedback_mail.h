// The feedback mail: the text typed into the toolbar's lower panel goes to
// the author's mailbox over SMTP, through the platform's mail transport.
// Addresses, server and password are the user's settings (platform/mail.h),
// never kept in the program.
#pragma once

#include <QDateTime>
#include <string>

#include "platform/mail.h"

namespace dravik::shell {

inline constexpr const char* kFeedbackSubject = "用户留言-Dravik";

// "用户于" date "->" time " 留言：" and the text without its outer blanks;
// date and time as the Chinese regional format writes them (2013-12-6,
// 15:04:05).
std::string FeedbackBody(const QDateTime& when, const std::string& text);

// Hands the message to the mail server configured in the settings.
// sent is false, with the reason in error (in the user's words), when the
// mail is not configured, the network or the server cannot be reached, or
// the server refuses the login or the message.
platform::SendResult SendMail(const std::string& subject, const std::string& body);

// What the feedback button does with the typed text (the handler of the
// button, less the focus): refuses an empty text, asks before sending,
// sends, and tells the user when the mail did not go out.  Returns true
// when the text box is to be emptied (the mail went out).
bool LeaveMessage(const std::string& text, const QDateTime& when);

}  // namespace dravik::shell
