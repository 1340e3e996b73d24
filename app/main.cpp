// The dravik program: the toolbar for a person, or the headless runner.
#include <QApplication>
#include <QLabel>
#include <cstring>
#include <iostream>

#include "app/runner.h"

namespace {

int Usage() {
  std::cerr << "用法: dravik [图形.dxf]\n"
               "      dravik --run 会话文件 --drawing 图形.dxf [--save 结果.dxf]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--run") == 0) {
    dravik::app::RunOptions options;
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      if (i + 1 >= argc) return Usage();
      if (a == "--run") options.session = argv[++i];
      else if (a == "--drawing") options.drawing = argv[++i];
      else if (a == "--save") options.save = argv[++i];
      else return Usage();
    }
    if (options.session.empty()) return Usage();
    return dravik::app::RunSession(options, std::cout, std::cerr);
  }
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Dravik"));
  label.setWindowTitle(QStringLiteral("Dravik"));
  label.show();
  return app.exec();
}
