#pragma once
// Publishing in the desktop program: the publisher of section [MQTT], one
// sink per track list of the configuration (kept in step as configurations
// come and go), its state in the status bar and its reports in the program
// log. User-interface thread.

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "publish/MqttSettings.h"

class QLabel;
class QStatusBar;
class QTimer;
class TMqttPublisher;
class TMqttTrackSink;
class TTrackList;

class TMqttPublishing : public QObject {
  Q_OBJECT
public:
  using TLists = std::function<std::vector<TTrackList*>()>;
  using TLog = std::function<void(const std::string& line)>;

  // Starts publishing when the settings say so; a start that fails is
  // logged and shown in the status bar.
  TMqttPublishing(QStatusBar* bar, std::filesystem::path dataFolder, TMqttSettings settings, TLists lists, TLog log,
                  QObject* parent = nullptr);
  // Stops publishing (bounded: what is queued has 2 s).
  ~TMqttPublishing() override;

  const TMqttSettings& Settings() const { return settings_; }
  bool PasswordStored() const;
  // Takes new settings (and a new password unless nullopt) and starts
  // again. Throws EMqttError when the password file cannot be written.
  void Apply(const TMqttSettings& settings, const std::optional<std::string>& password);
  // "MQTT: off", "MQTT: online", …
  std::string StateText() const;
  QLabel* StatusLabel() const { return label_; }
  // Reports to the log, the state to the status bar, sinks for new lists.
  void Refresh();

private:
  void Start();
  void Stop();

  const std::filesystem::path dataFolder_;
  TMqttSettings settings_;
  const TLists lists_;
  const TLog log_;
  std::string startError_;
  std::unique_ptr<TMqttPublisher> publisher_;
  std::vector<std::unique_ptr<TMqttTrackSink>> sinks_;
  QLabel* label_;
  QTimer* timer_;
};
