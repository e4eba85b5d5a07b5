// zentavovindrel: the operator's program for infrared temperature sensors on
// serial lines.

#include <QApplication>

#include <string>
#include <vector>

#include "app/gui/Program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  TProgram program(TFolders::FromExecutable(), args);
  program.Show();
  return app.exec();
}
