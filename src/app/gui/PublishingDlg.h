#pragma once
// The "Publishing..." dialog: the broker, the topics and the buffer of
// section [MQTT], and the state of the connection. The password field is
// masked and starts empty: left empty it keeps the stored password.

#include <QDialog>

#include <optional>
#include <string>

#include "publish/MqttSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TPublishingDlg : public QDialog {
  Q_OBJECT
public:
  TPublishingDlg(const TMqttSettings& settings, bool passwordStored, const std::string& state,
                 QWidget* parent = nullptr);

  TMqttSettings Settings() const;
  // nullopt: the stored password stays; "" forgets it.
  std::optional<std::string> NewPassword() const;

  // OK is refused with the reason shown while the URL cannot be used.
  void accept() override;

  QLineEdit* UrlEdit() const { return url_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QCheckBox* ForgetPassword() const { return forget_; }
  QLabel* StateLabel() const { return state_; }

private:
  TMqttSettings base_;
  QCheckBox* enabled_;
  QLineEdit* url_;
  QLineEdit* clientId_;
  QLineEdit* baseTopic_;
  QComboBox* qos_;
  QCheckBox* perSet_;
  QSpinBox* maxBuffered_;
  QLineEdit* username_;
  QLineEdit* password_;
  QCheckBox* forget_;
  QLineEdit* caFile_;
  QLabel* state_;
};
