// Sending without freezing the windows: the transport runs on a worker
// thread and the event loop goes on meanwhile.  The busy window is modal,
// so no other command starts while the mail is on its way.
#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <memory>
#include <thread>

#include "platform/mail.h"

namespace dravik::platform {

SendResult SendWhileBusy(MailTransport& transport, const MailConfig& config, const MailMessage& message) {
  if (!QCoreApplication::instance()) return transport.Send(config, message);
  SendResult result;
  QEventLoop loop;
  std::unique_ptr<QProgressDialog> busy;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    busy = std::make_unique<QProgressDialog>(QStringLiteral("正在发送留言，请稍候…"), QString(), 0, 0);
    busy->setWindowTitle(QStringLiteral("提示"));
    busy->setWindowModality(Qt::ApplicationModal);
    busy->setMinimumDuration(300);
    busy->setCancelButton(nullptr);
    busy->setValue(0);
  }
  std::thread worker([&] {
    result = transport.Send(config, message);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  return result;
}

}  // namespace dravik::platform
