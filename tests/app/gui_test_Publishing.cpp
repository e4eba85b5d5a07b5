// The "Publishing..." dialog and publishing in the desktop program: the
// state in the status bar, the password kept out of the dialog and the
// settings file, a sink for each track list.
#include "GuiTestSupport.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>

#include <thread>

#include "app/gui/MqttPublishing.h"
#include "app/gui/PublishingDlg.h"
#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "support/Mosquitto.h"

using namespace std::chrono_literals;

namespace {

class Publishing : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/vindrel-publishing-XXXXXX";
    ASSERT_TRUE(::mkdtemp(templ));
    folder_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the event loop until pred holds (generously).
  static bool Until(const std::function<bool()>& pred) {
    for (int i = 0; i < 1000 && !pred(); ++i) {
      QApplication::processEvents();
      std::this_thread::sleep_for(10ms);
    }
    return pred();
  }

  std::filesystem::path folder_;
  std::vector<std::string> log_;
};

}  // namespace

TEST_F(Publishing, TheDialogKeepsThePasswordOutAndRefusesAnUnusableUrl) {
  TMqttSettings s;
  s.Enabled = true;
  s.ClientId = "desk";
  s.BaseTopic = "plant";
  TPublishingDlg dialog(s, true, "MQTT: online", nullptr);
  EXPECT_EQ(dialog.PasswordEdit()->text(), "");
  EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(dialog.ForgetPassword()->isEnabled());
  EXPECT_EQ(dialog.NewPassword(), std::nullopt);  // empty keeps the stored one
  dialog.show();
  SaveArtefact(&dialog, "PublishingDlg");

  dialog.UrlEdit()->setText("broker:1883");
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.StateLabel()->text().toStdString().find("must begin with mqtt://"), std::string::npos);

  dialog.UrlEdit()->setText("mqtts://broker:8883");
  dialog.PasswordEdit()->setText("secret");
  EXPECT_EQ(dialog.NewPassword(), "secret");
  const TMqttSettings back = dialog.Settings();
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.PasswordEdit()->text(), "");
  EXPECT_EQ(back.Url, "mqtts://broker:8883");
  EXPECT_EQ(back.BaseTopic, "plant");
}

TEST_F(Publishing, TheStatusBarShowsTheStateAndEachListGetsASink) {
  SKIP_WITHOUT_MOSQUITTO();
  TMosquitto broker;
  TSubscriber sub(broker.Url(), "desk/#");
  QMainWindow window;
  TTrackList list;
  list.SetCaption("Loop 1");
  list.SetListCount(1);
  list.Sets(0)->SetTrackCount(1);
  TMqttSettings s;
  s.Enabled = true;
  s.Url = broker.Url();
  s.ClientId = "desk-test";
  s.BaseTopic = "desk";
  TMqttPublishing publishing(window.statusBar(), folder_, s, [&] { return std::vector<TTrackList*>{&list}; },
                             [this](const std::string& line) { log_.push_back(line); });
  window.show();
  ASSERT_TRUE(Until([&] { return publishing.StatusLabel()->text() == "MQTT: online"; }))
      << publishing.StatusLabel()->text().toStdString();
  SaveArtefact(&window, "PublishingStatusBar");
  const float v = 812.5f;
  list.Sets(0)->AddEntry({&v, 1}, DateTimeNow());
  ASSERT_TRUE(sub.WaitFor([](const auto& r) {
    return std::ranges::any_of(r, [](const TReceived& m) { return m.Topic == "desk/Loop 1/Tracks1/Track0"; });
  }));

  // A password goes to its own private file, never into the log.
  publishing.Apply(s, std::string("secret"));
  struct stat st {};
  ASSERT_EQ(::stat(MqttPasswordPath(folder_, s).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(publishing.PasswordStored());
  for (const std::string& line : log_) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

  s.Enabled = false;
  publishing.Apply(s, std::nullopt);
  EXPECT_EQ(publishing.StateText(), "MQTT: off");
  EXPECT_FALSE(publishing.StatusLabel()->isVisible());
}
