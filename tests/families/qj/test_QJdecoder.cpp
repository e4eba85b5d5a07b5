// Decoding QJ frames into the record and the device's notifications, and
// the value texts of set frames.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../ascii/SimulatedLine.h"
#include "bus/NexComSocket.h"
#include "families/qj/QJcommands.h"
#include "families/qj/QJdevice.h"
#include "recording/IniFile.h"

namespace {

using R = TQJRecord;

class QJDecoderTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    line.AppDataPath = folder.Path();
    line.SetLogLevel(9);
    line.OnDeviceStatus = [this](TNexCustomDevice*, TDevStatusType type, const std::string& msg) {
      statuses.push_back(std::to_string(type) + " " + msg);
    };
    dev = TNexCustomDevice::Create<TQJdevice>(&line);
    dev->SetDevAddrNo(0);
    dev->OnDynamicData = [this](TNexCustomDevice* d) { delivered.push_back(d->DynValues); };
    Feed("!XR2.070000\r\n");
  }
  void TearDown() override { TDeviceDialogs::SetMessageBox(nullptr); }

  // Hands a frame to the device as a transfer does: the post-processing
  // runs unless the frame reported an error.
  struct TResult {
    bool ForDevice;
    int Result;
    uint32_t CommErrors;
    bool Final;
  };
  TResult Feed(const std::string& text, const std::string& cmd = "", int errorAt = -1) {
    auto f = std::make_unique<TFrameMsg>();
    f->Clear();
    f->Cmd = cmd;
    f->Count = static_cast<int>(text.size());
    std::copy(text.begin(), text.end(), f->Bytes());
    f->SetLengthByte();
    if (errorAt >= 0) {
      f->CommErrors = 0x08;
      f->ErrorBytes[errorAt] = 0x08;
    }
    const bool forDevice = dev->ProcessFrame(*f);
    if (forDevice && f->Result != 2 && f->PostProcess) f->PostProcess();
    return {forDevice, f->Result, f->CommErrors, f->Final};
  }
  double Field(const TAsciiField& f, int element = 0) const { return dev->Number(f, element); }
  std::string Log() const {
    std::ifstream in(line.LogFileName());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TTempFolder folder;
  TNexComSocket line;
  std::shared_ptr<TQJdevice> dev;
  std::vector<std::string> statuses;
  std::vector<std::vector<float>> delivered;
};

}  // namespace

TEST_F(QJDecoderTest, AnswersStoreTheirValues) {
  struct Case {
    const char* frame;
    TAsciiField field;
    double value;
  };
  const Case cases[] = {
      {"!E0.950\r\n", R::Emissivity, 0.95f},
      {"!XG0.500\r\n", R::Transmissivity, 0.5f},
      {"!H1000.\r\n", R::UpperRange, 1000},
      {"!L-05.0\r\n", R::LowerRange, -5},
      {"!DO-012\r\n", R::DeviceAdjOffset, -12},
      {"!JL\r\n", R::PanelLock, 1},
      {"!VB\r\n", R::BurstMode, 1},
      {"!K7\r\n", R::RelayControl, TQJdevice::rm_HdAmb},
      {"!XO9\r\n", R::OutputMode, TQJdevice::om_mV},
      {"!ESD\r\n", R::ExtEmissivityInp, TQJdevice::em_Dig},
      {"!AC2\r\n", R::AmbientControl, TQJdevice::ac_AnalogInp},
      {"!XNH\r\n", R::TriggerMode, TQJdevice::tm_Hold},
      {"!UF\r\n", R::TempUnit, 33},
      {"!O12.50\r\n", R::OutputCurrent, 12.5},
      {"!Q00042\r\n", R::Power, 42},
      {"!CC\r\n", R::CaliMode, 1},
      {"!EP3\r\n", R::EpsTablePointer, 3},
      {"!EV0.970\r\n", R::EpsTableData, 0.97f},
      {"!SV210.0\r\n", R::EpsTableData, 210},
      {"!XA007\r\n", R::VindrelAddress, 7},  // last: the device moves to the address
  };
  for (const auto& c : cases) {
    const TResult r = Feed(c.frame);
    EXPECT_TRUE(r.ForDevice) << c.frame;
    EXPECT_EQ(r.Result, 0) << c.frame;
    EXPECT_DOUBLE_EQ(Field(c.field), c.value) << c.frame;
  }
  EXPECT_EQ(dev->DevAddrNo(), 7) << "the bus address answer moves the device";
  EXPECT_EQ(dev->ScaleStr(), "\xC2\xB0" "F");
}

TEST_F(QJDecoderTest, ValuesThatAreNoNumbersLeaveTheFieldAlone) {
  Feed("!H0500.\r\n");
  Feed("!E0.950\r\n");
  for (const char* frame : {"!H1000\r\n", "!H12A4.\r\n", "!E0,900\r\n", "!K6\r\n", "!ESX\r\n"}) Feed(frame);
  EXPECT_DOUBLE_EQ(Field(R::UpperRange), 500);
  EXPECT_DOUBLE_EQ(Field(R::Emissivity), 0.95f);
  EXPECT_DOUBLE_EQ(Field(R::RelayControl), 0);
  EXPECT_DOUBLE_EQ(Field(R::ExtEmissivityInp), 0);
}

TEST_F(QJDecoderTest, TextsWordsAndDumps) {
  Feed("!XUQJPX5\r\n");
  EXPECT_EQ(dev->Text(R::Identifier), "QJPX5");
  EXPECT_TRUE(dev->Connected());
  Feed("!DSQVTxyz\r\n");
  EXPECT_EQ(dev->Text(R::SpecialStr), "QVT");
  Feed("!XV059912\r\n");
  EXPECT_EQ(dev->Text(R::SerialNumber), "059912");
  Feed("!XZA528 77FD 52FA F2AB\r\n");
  EXPECT_EQ(dev->HeadCali(), (TQJdevice::THeadCali{42280, 30717, 21242, 62123}));
  Feed("!%E 0010 01 02 FF\r\n");
  const TAsciiRecord r = dev->RecordCopy();
  EXPECT_EQ(r.MemDumpAddress(R::EERdWr), 0x10u);
  EXPECT_EQ(r.MemDumpData(R::EERdWr)[2], 0xFF);
  EXPECT_EQ(r.MemDumpData(R::EERdWr)[3], 0x00);
}

TEST_F(QJDecoderTest, TheBurstStringFormatKeepsToItsThirtyCharacters) {
  Feed("!AC1\r\n");
  const std::string longFormat(40, 'T');
  Feed("!$" + longFormat + "\r\n");
  EXPECT_EQ(dev->Text(R::BurstStringFormat), std::string(30, 'T'));
  EXPECT_DOUBLE_EQ(Field(R::AmbientControl), TQJdevice::ac_ext) << "the field behind it is untouched";
}

TEST_F(QJDecoderTest, BurstsDeliverTheFourDynamicValues) {
  EXPECT_EQ(Feed("T0123.4 I025.0 XJ030.1 XT1\r\n").Result, 0);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0], (std::vector<float>{123.4f, 25.0f, 30.1f, 1.0f}));
  Feed("!T0280.0 I030.0 XJ031.0 XT0\r\n", "X$");
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1], (std::vector<float>{280.0f, 30.0f, 31.0f, 0.0f}));
}

TEST_F(QJDecoderTest, SpecialTemperatureTexts) {
  Feed("T>>>>> I025.0 XJ030.1 XT0\r\n");
  EXPECT_DOUBLE_EQ(Field(R::TempTarget), 9999.0f);
  Feed("T<<<<< I025.0 XJ030.1 XT0\r\n");
  EXPECT_DOUBLE_EQ(Field(R::TempTarget), -999.0f);
  EXPECT_TRUE(statuses.empty());

  const size_t before = delivered.size();
  Feed("!T---\r\n");
  EXPECT_DOUBLE_EQ(Field(R::TempTarget), -999.9f);
  EXPECT_EQ(statuses, std::vector<std::string>{"1 Internal Device Malfunction detected"});
  EXPECT_EQ(delivered.size(), before + 1) << "the substitute values go to the tracks";
}

TEST_F(QJDecoderTest, TemperatureWidthFollowsTheFirmware) {
  EXPECT_EQ(Feed("!T0123.4\r\n").Result, 0);
  EXPECT_DOUBLE_EQ(Field(R::TempTarget), 123.4f);
  Feed("!XR2.050000\r\n");
  EXPECT_EQ(Feed("!T123.4\r\n").Result, 0);
  EXPECT_DOUBLE_EQ(Field(R::TempTarget), 123.4f);
  EXPECT_EQ(Feed("!T0123.4\r\n").Result, 3) << "five characters: the last digit is left over";
}

TEST_F(QJDecoderTest, NoValueBurstsReportTheMalfunctionOnceAndGoodValuesEndIt) {
  for (int i = 0; i < 3; ++i) Feed("T----- I025.0 XJ030.1 XT0\r\n");
  EXPECT_EQ(statuses, std::vector<std::string>{"1 Internal Device Malfunction detected"}) << "no flapping";
  Feed("T0200.0 I026.0 XJ031.0 XT1\r\n");
  EXPECT_EQ(statuses, (std::vector<std::string>{"1 Internal Device Malfunction detected",
                                                "1 Internal Device Malfunction vanished"}));
  ASSERT_EQ(delivered.size(), 4u);
  EXPECT_EQ(delivered.back(), (std::vector<float>{200.0f, 26.0f, 31.0f, 1.0f})) << "and its values are kept";
}

TEST_F(QJDecoderTest, ErrorBitsSetTheDeviceStatus) {
  struct Case {
    const char* frame;
    const char* status;
  };
  const Case cases[] = {
      {"!EC 0800\r\n", "1 EC0800: wrong spectral type of head"},
      {"!EC 0000\r\n", "1 Internal Device Malfunction vanished"},
      {"!EC 3000\r\n", "1 EC1000: Device defect, call service"},
      {"!EC 0000\r\n", "1 Internal Device Malfunction vanished"},
      {"!EC 8000\r\n", "1 EC8000: Device defect, call service"},
      {"!EC 0000\r\n", "1 Internal Device Malfunction vanished"},
      {"!EC 0001\r\n", "1 Internal Device Malfunction detected"},
  };
  for (const auto& c : cases) {
    statuses.clear();
    EXPECT_EQ(Feed(c.frame).Result, 0);
    EXPECT_EQ(statuses, std::vector<std::string>{c.status}) << c.frame;
  }
  EXPECT_DOUBLE_EQ(Field(R::ErrorCode), 1);
}

TEST_F(QJDecoderTest, RawWordBursts) {
  EXPECT_EQ(Feed("!~0A1F 0002 FFFF 0010\r\n").Result, 0);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(Field(R::AdcWords, i), (std::array{2591, 2, 65535, 16})[i]);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0], (std::vector<float>{2591, 2, 65535, 16}));

  EXPECT_EQ(Feed("&0001 0002 0003\r\n").Result, 0);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Field(R::FtcWords, i), i + 1);

  EXPECT_EQ(Feed("!~0B00 00G2 FFFF 0010\r\n").Result, 3);
  EXPECT_DOUBLE_EQ(Field(R::AdcWords, 0), 0x0B00);
  EXPECT_DOUBLE_EQ(Field(R::AdcWords, 1), 2) << "the bad group stores nothing";
  EXPECT_EQ(delivered.back()[1], 0.0f) << "and its value is 0";
}

TEST_F(QJDecoderTest, FramesForOtherDevicesAndUnknownCommands) {
  dev->SetDevAddrNo(4);
  const TResult other = Feed("005!E0.950\r\n");
  EXPECT_FALSE(other.ForDevice);
  EXPECT_EQ(other.Result, 1);
  EXPECT_NE(Log().find("QJ: Wrong Device 005<>004"), std::string::npos);
  EXPECT_TRUE(Feed("004!E0.900\r\n").ForDevice);
  EXPECT_DOUBLE_EQ(Field(R::Emissivity), 0.9f);
  EXPECT_FALSE(Feed("!E0.800\r\n").ForDevice) << "an answer without address is for address 0";

  dev->SetDevAddrNo(0);
  EXPECT_EQ(Feed("!ZZ1\r\n").Result, 3);
  EXPECT_NE(Log().find("QJ: Command ZZ1 not in List"), std::string::npos);
  EXPECT_EQ(Feed("1234567890123456789012345!E0.9\r\n").CommErrors, 65536u) << "an address that is no number";
}

TEST_F(QJDecoderTest, ShortAndDamagedFrames) {
  const TResult tooShort = Feed("!E");
  EXPECT_EQ(tooShort.Result, 2);
  EXPECT_EQ(tooShort.CommErrors, 1048576u);
  Feed("!E0.950\r\n");
  const TResult damaged = Feed("!E0.800\r\n", "", 3);
  EXPECT_EQ(damaged.Result, 2);
  EXPECT_EQ(damaged.CommErrors, 0x08u);
  EXPECT_DOUBLE_EQ(Field(R::Emissivity), 0.95f);
  EXPECT_NE(Log().find("QJ: CommError:8 at 4"), std::string::npos);
}

TEST_F(QJDecoderTest, ErrorReportsAreFinalAndShownWhenAllowed) {
  std::vector<std::string> shown;
  TDeviceDialogs::SetMessageBox([&](const TDeviceMessage& m) {
    std::string text = m.Text;
    text.replace(text.find('#'), 1, m.Param);
    shown.push_back(m.Caption + ": " + text);
  });
  const TResult r = Feed("*Command #7 unknown\r\n", "RT");
  EXPECT_EQ(r.Result, 2);
  EXPECT_TRUE(r.Final) << "sending it again would only repeat the refusal";
  EXPECT_EQ(dev->LastErrorMessage(), "Command #7 unknown");
  EXPECT_EQ(shown, std::vector<std::string>{"QJ-Errormessage: Command #7 unknown"});

  dev->AllowShowErrorMessages = false;
  Feed("*again\r\n");
  EXPECT_EQ(shown.size(), 1u);
}

// A refusal's text comes from the line: its control bytes must not reach a
// terminal or a box as they are, and one that comes with every poll is told
// once, until an answer or another text comes.
TEST_F(QJDecoderTest, ErrorReportsShowControlBytesAndAreToldOncePerRun) {
  std::vector<std::string> shown;
  TDeviceDialogs::SetMessageBox([&](const TDeviceMessage& m) { shown.push_back(m.Param); });
  const std::string hostile("*\x1b]0;owned\x07\x1b[2J\0end\x7f\r\n", 22);
  for (int poll = 0; poll < 5; ++poll) Feed(hostile, "?X$");
  const std::string visible = "[1B]]0;owned[07][1B][2J[00]end[7F]";
  EXPECT_EQ(shown, std::vector<std::string>{visible});
  EXPECT_EQ(dev->LastErrorMessage(), visible);
  Feed("!E0.950\r\n", "?E");
  Feed(hostile, "?X$");
  Feed("*other\r\n", "?X$");
  Feed("*other\r\n", "?X$");
  EXPECT_EQ(shown, (std::vector<std::string>{visible, visible, "other"}));
}

// ---------------------------------------------------------------- formatting

TEST(QJFormatTest, SetFramesCarryTheInstrumentsNumberTexts) {
  const TAsciiCommandTable& t = QJCommandTable();
  auto format = [&](const char* code, const TAsciiValue& v) {
    const TAsciiCommand& e = t[t.FindCode(code)];
    EXPECT_TRUE(e.Writable()) << code;
    return e.Conv->Format(e, v).value_or("<none>");
  };
  struct Case {
    const char* code;
    TAsciiValue value;
    const char* text;
  };
  const Case cases[] = {
      {"E", 0.9, "0.900"},          {"E", 0.95, "0.950"},       {"L", -5.0, "-05.0"},
      {"H", 25.0, "025.0"},         {"H", 1000.0, "1000.0"},    {"L", -0.04, "000.0"},
      {"DO", -5.0, "-005"},         {"DO", 12.0, "0012"},       {"XA", 5.0, "005"},
      {"O", 4.0, "04.00"},          {"DG", 1.0, "1.000"},       {"XR", 2.07, "2.070000"},
      {"J", 1.0, "L"},              {"J", 0.0, "U"},            {"V", 0.0, "P"},
      {"XI", 1.0, "1"},             {"U", 33.0, "F"},           {"U", 32.0, "C"},
      {"K", 6.0, "7"},              {"K", 0.0, "0"},            {"XO", 4.0, "9"},
      {"XN", 1.0, "H"},             {"ES", 2.0, "D"},           {"AC", 1.0, "1"},
      {"XE", 1.0, "E"},             {"XC", 2.0, "2"},           {"$", std::string("TIXJXT"), "TIXJXT"},
      {"$", std::string(40, 'T'), "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"},
      {"XZ", std::vector<double>{42280, 30717, 21242, 62123}, "A528 77FD 52FA F2AB"},
      {"K", 9.0, "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(format(c.code, c.value), c.text) << c.code;
}

TEST(QJFormatTest, ReadOnlyEntriesAreNeverWritten) {
  const TAsciiCommandTable& t = QJCommandTable();
  for (const char* code : {"T", "I", "XJ", "Q", "XB", "XH", "XT", "XU", "EC", "DS", "CC", "RT", "%E"})
    EXPECT_FALSE(t[t.FindCode(code)].Writable()) << code;
}

TEST(QJTableTest, TheSixtyThreeEntriesFitTheRecord) {
  const TAsciiCommandTable& t = QJCommandTable();
  EXPECT_EQ(t.Count(), 63);
  EXPECT_TRUE(t.Misfits(TQJRecord::Sizes).empty());
  EXPECT_EQ(t[TQJCommand::BurstStrContents].Code, "X$");
  EXPECT_EQ(t[TQJCommand::AmbientControlOld].Code, "XC");
  EXPECT_EQ(t[TQJCommand::EmissModeOld].Code, "XE");
  EXPECT_EQ(t[TQJCommand::RestoreDefaults].Code, "XF");
  // Fields named twice are found at their first entry.
  EXPECT_EQ(t[t.FindField(R::AmbientControl)].Code, "AC");
  EXPECT_EQ(t[t.FindField(R::ExtEmissivityInp)].Code, "ES");
  EXPECT_EQ(t[t.FindField(R::EpsTableData)].Code, "EV");
  EXPECT_EQ(t.FindField(R::MinSpan), 0);
  // Longer codes win over their prefixes.
  EXPECT_EQ(t[t.Match("EV0.950")].Code, "EV");
  EXPECT_EQ(t[t.Match("AA001.0")].Code, "AA");
  EXPECT_EQ(t[t.Match("%CB")].Code, "%CB");
  EXPECT_EQ(t[t.Match("%C 0010")].Code, "%C");
  EXPECT_EQ(t.Match(""), -1) << "the placeholder never matches";
  EXPECT_EQ(t.Match("ZZ"), -1);
}

TEST_F(QJDecoderTest, LanguageTextsReplaceTheNamesAndMessages) {
  TIniFile lng(folder.Path() + "German.lng");
  lng.WriteString("QJ", "DynPar0", "Objekttemperatur");
  lng.WriteString("QJ", "DynShort1", "TKopf");
  lng.WriteString("QJ", "CallService", "Service rufen");
  dev->ReadLanguage(lng, "QJ");
  EXPECT_EQ(dev->GetDynamicValueName(0), "Objekttemperatur");
  EXPECT_EQ(dev->GetDynamicValueShort(1), "TKopf");
  EXPECT_EQ(dev->GetDynamicValueShort(0), "Tobj");
  Feed("!EC 1000\r\n");
  EXPECT_EQ(statuses.back(), "1 EC1000: Service rufen");

  TIniFile written(folder.Path() + "written.lng");
  dev->WriteLanguage(written, "QJ");
  EXPECT_EQ(written.ReadString("QJ", "DynPar0"), "Object Temperature") << "the built-in names";
  EXPECT_EQ(written.ReadString("QJ", "CallService"), "Service rufen") << "the messages as they are";
  EXPECT_EQ(written.ReadString("QJSetupDlg", "QJSetupDlg"), "Sensor Setup") << "and the dialogs' texts";
  TIniFile empty(folder.Path() + "none.lng");
  dev->ReadLanguage(empty, "QJ");
  EXPECT_EQ(dev->GetDynamicValueName(0), "Object Temperature");
}
