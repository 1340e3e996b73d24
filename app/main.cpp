// The dravik program: the toolbar for a person, or the headless runner.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Dravik"));
  label.setWindowTitle(QStringLiteral("Dravik"));
  label.show();
  return app.exec();
}
