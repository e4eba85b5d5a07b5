#include "app/gui/MqttPublishing.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

#include "publish/MqttPublisher.h"
#include "publish/MqttTrackSink.h"

TMqttPublishing::TMqttPublishing(QStatusBar* bar, std::filesystem::path dataFolder, TMqttSettings settings,
                                 TLists lists, TLog log, QObject* parent)
    : QObject(parent), dataFolder_(std::move(dataFolder)), settings_(std::move(settings)), lists_(std::move(lists)),
      log_(std::move(log)) {
  label_ = new QLabel(bar);
  label_->setObjectName("MqttState");
  bar->addPermanentWidget(label_);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &TMqttPublishing::Refresh);
  timer_->start(1000);
  Start();
}

TMqttPublishing::~TMqttPublishing() { Stop(); }

bool TMqttPublishing::PasswordStored() const {
  std::error_code ec;
  return std::filesystem::exists(MqttPasswordPath(dataFolder_, settings_), ec);
}

void TMqttPublishing::Apply(const TMqttSettings& settings, const std::optional<std::string>& password) {
  Stop();
  settings_ = settings;
  if (password) WriteMqttPassword(dataFolder_, settings_, *password);
  Start();
}

void TMqttPublishing::Start() {
  startError_.clear();
  if (settings_.Enabled) {
    try {
      publisher_ = std::make_unique<TMqttPublisher>(
          MqttOptionsOf(settings_, ReadMqttPassword(dataFolder_, settings_)));
      log_("MQTT: publishing to " + publisher_->Address().Text() + " under \"" + settings_.BaseTopic + "\"");
    } catch (const EMqttError& e) {
      startError_ = e.what();
      log_(std::string("MQTT: not started: ") + e.what());
    }
  }
  Refresh();
}

void TMqttPublishing::Stop() {
  sinks_.clear();
  if (!publisher_) return;
  publisher_->Stop();
  for (const std::string& r : publisher_->TakeReports()) log_(r);
  if (const long long dropped = publisher_->Dropped())
    log_("MQTT: " + std::to_string(dropped) + " messages dropped since the start");
  publisher_.reset();
}

std::string TMqttPublishing::StateText() const {
  if (!startError_.empty()) return "MQTT: " + startError_;
  return publisher_ ? publisher_->StateText() : "MQTT: off";
}

void TMqttPublishing::Refresh() {
  if (publisher_) {
    for (const std::string& r : publisher_->TakeReports()) log_(r);
    // Sinks follow the configuration: lists that are gone drop theirs.
    const std::vector<TTrackList*> lists = lists_();
    std::erase_if(sinks_, [&](const auto& s) { return !s->List() || std::ranges::find(lists, s->List()) == lists.end(); });
    for (TTrackList* list : lists)
      if (std::ranges::none_of(sinks_, [list](const auto& s) { return s->List() == list; }))
        sinks_.push_back(std::make_unique<TMqttTrackSink>(*list, *publisher_, settings_.PerSet));
  }
  label_->setVisible(settings_.Enabled);
  label_->setText(QString::fromStdString(StateText()));
}
