#pragma once
// Helpers of the widget tests: answering modal dialogs and language files
// in a temporary folder.

#include "recording/IniFile.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

// The application object of a widget test, made before the first test.
class TQtTestApp : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "vindrel-gui-test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

private:
  std::unique_ptr<QApplication> app_;
};
inline ::testing::Environment* const QtTestApp = ::testing::AddGlobalTestEnvironment(new TQtTestApp);

// Runs act on the next modal widget once it is shown (polls the event loop,
// so it works for dialogs that exec() after this call).
inline void WhenModal(std::function<void(QWidget*)> act, QWidget* notThis = nullptr) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act, notThis] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w == notThis || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
}

struct TTempFolder {
  std::filesystem::path path;
  TTempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "vindrel-gui-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TTempFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((path / name).parent_path());
    std::ofstream(path / name, std::ios::binary) << text;
    return path / name;
  }
};

// Saves a widget's picture for the reviewers when the artefact folder is set.
inline void SaveArtefact(const QImage& image, const std::string& name) {
  const char* dir = std::getenv("VINDREL_TEST_ARTEFACTS");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

inline void SaveArtefact(QWidget* w, const std::string& name) {
  if (std::getenv("VINDREL_TEST_ARTEFACTS")) SaveArtefact(w->grab().toImage(), name);
}
