// zentavovindrel: the operator's program for infrared temperature sensors on
// serial lines.

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/Program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  std::optional<TFolders> folders;
  try {
    folders = TFolders::FromExecutable();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentavovindrel: %s\n", e.what());
    QMessageBox::critical(nullptr, "zentavovindrel", QString::fromStdString(e.what()));
    return 1;
  }
  TProgram program(*folders, args);
  program.Show();
  return app.exec();
}
