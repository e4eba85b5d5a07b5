#include "app/gui/PublishingDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TPublishingDlg::TPublishingDlg(const TMqttSettings& settings, bool passwordStored, const std::string& state,
                               QWidget* parent)
    : QDialog(parent), base_(settings) {
  setObjectName("PublishingDlg");
  setWindowTitle("Publishing");
  setMinimumWidth(440);
  auto* form = new QFormLayout;
  enabled_ = new QCheckBox("Publish the measurements", this);
  enabled_->setObjectName("Enabled");
  enabled_->setChecked(settings.Enabled);
  form->addRow(enabled_);
  const auto edit = [this, form](const char* name, const char* label, const std::string& text) {
    auto* e = new QLineEdit(Q(text), this);
    e->setObjectName(name);
    form->addRow(label, e);
    return e;
  };
  url_ = edit("Url", "Broker URL:", settings.Url);
  url_->setPlaceholderText("mqtt://host:1883 or mqtts://host:8883");
  clientId_ = edit("ClientId", "Client identifier:", settings.ClientId);
  baseTopic_ = edit("BaseTopic", "Base topic:", settings.BaseTopic);
  qos_ = new QComboBox(this);
  qos_->setObjectName("Qos");
  qos_->addItems({"0 - at most once", "1 - at least once"});
  qos_->setCurrentIndex(settings.Qos);
  form->addRow("Quality of service:", qos_);
  perSet_ = new QCheckBox("One message per instrument (else one per value)", this);
  perSet_->setObjectName("PerSet");
  perSet_->setChecked(settings.PerSet);
  form->addRow(perSet_);
  maxBuffered_ = new QSpinBox(this);
  maxBuffered_->setObjectName("MaxBuffered");
  maxBuffered_->setRange(1, INT_MAX);
  maxBuffered_->setValue(static_cast<int>(settings.MaxBuffered));
  form->addRow("Messages kept while offline:", maxBuffered_);
  username_ = edit("Username", "User name:", settings.Username);
  password_ = edit("Password", "Password:", "");
  password_->setEchoMode(QLineEdit::Password);
  password_->setPlaceholderText(passwordStored ? "(stored; empty keeps it)" : "(none)");
  forget_ = new QCheckBox("Forget the stored password", this);
  forget_->setObjectName("ForgetPassword");
  forget_->setEnabled(passwordStored);
  form->addRow(forget_);
  caFile_ = edit("CaFile", "Trusted authorities (mqtts):", settings.CaFile);
  caFile_->setPlaceholderText("the system's");
  state_ = new QLabel(Q(state), this);
  state_->setObjectName("State");
  state_->setWordWrap(true);
  form->addRow("State:", state_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPublishingDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

TMqttSettings TPublishingDlg::Settings() const {
  TMqttSettings s = base_;
  s.Enabled = enabled_->isChecked();
  s.Url = url_->text().trimmed().toStdString();
  s.ClientId = clientId_->text().trimmed().toStdString();
  s.BaseTopic = baseTopic_->text().trimmed().toStdString();
  s.Qos = qos_->currentIndex();
  s.PerSet = perSet_->isChecked();
  s.MaxBuffered = static_cast<std::size_t>(maxBuffered_->value());
  s.Username = username_->text().toStdString();
  s.CaFile = caFile_->text().trimmed().toStdString();
  return s;
}

std::optional<std::string> TPublishingDlg::NewPassword() const {
  if (forget_->isChecked()) return std::string();
  if (password_->text().isEmpty()) return std::nullopt;
  return password_->text().toStdString();
}

void TPublishingDlg::accept() {
  const TMqttSettings s = Settings();
  if (s.Enabled) {
    try {
      ParseMqttUrl(s.Url);
      if (s.ClientId.empty()) throw EMqttError("the client identifier is empty");
    } catch (const EMqttError& e) {
      state_->setText(Q(e.what()));
      url_->setFocus();
      return;
    }
  }
  QDialog::accept();
  password_->clear();
}
