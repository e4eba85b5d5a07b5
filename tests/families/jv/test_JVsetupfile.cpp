// The JV device setup file (".dsjv"), the device's configuration keys and
// its language texts.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "HartLine.h"
#include "families/jv/JVdevice.h"
#include "families/jv/JVdialogTexts.h"
#include "recording/IniFile.h"

namespace {

std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

uint32_t U32At(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<uint8_t>(b.at(at + i));
  return v;
}

// An instrument as it could come from a configuration.
TJVRecords Instrument() {
  TJVRecords r;
  r.Identity.DevRev = 5;
  r.Identity.SoftwareRev = 7;
  r.Identity.DeviceID = 920003;
  r.Identity.PVupperLimit = 1400;
  r.Identity.PVlowerLimit = 100;
  r.Identity.UnitTAG = "JVSIM4";
  r.Identity.UnitDescriptor = "JVIR-TX 1400";
  r.Identity.UnitDate = 36526;
  r.Identity.SpecialNumber = 0x1234;
  r.Setup.PollAddr = 6;
  r.Setup.DevTag = "CONTROL1";
  r.Setup.DevMessage = "THIS FIELD IS FOR YOUR MESSAGES!";
  r.Setup.DevDescriptor = "NEXT CALIBRATION";
  r.Setup.DevDate = 45000.0;
  r.Setup.UnitCode = 32;
  r.Setup.PVupperRange = 1200;
  r.Setup.PVlowerRange = 150;
  r.Setup.Emissivity = 0.87f;
  r.Setup.HoldHysterese = 12;
  r.Dynamic.TempTarget = 734.5f;
  r.Dynamic.Alarmstatus = 3;
  r.Control.BurstModeCommand = 143;
  r.Control.ErrorCode = 9;
  return r;
}

class JVSetupFile : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TJVdevice::Register();
    line.SetProtocolName(HartProtocolName);
    line.SetDeviceCount(1);
    line.Caption = "Furnace";
    line.DevSetupPath = folder.Path() + "Setups/";
    D().SetCaption("Zone 1");
  }
  TJVdevice& D() { return *dynamic_cast<TJVdevice*>(line.Devices(0)); }

  TTempFolder folder;
  TNexComSocket line;
};

TEST_F(JVSetupFile, AConfigurationSaveWritesTheFourRecords) {
  D().SetRecords(Instrument());
  TIniFile ini(folder.Path() + "config.cfg");
  D().SaveConfig(ini, "Devices");
  const std::string file = line.DevSetupPath + "Furnace_Zone 1.dsjv";
  EXPECT_EQ(D().SetupFileName(), file);
  const std::string b = ReadBytes(file);
  ASSERT_EQ(b.size(), 324u);
  EXPECT_EQ(static_cast<uint8_t>(b[0]), 26);
  EXPECT_EQ(b.substr(1, 26), std::string("JV-Device Structure File") + '\x1A' + '\0');
  EXPECT_EQ(b.substr(27, 1), std::string(1, '\0'));
  EXPECT_EQ(U32At(b, 28), 1u) << "version";
  EXPECT_EQ(U32At(b, 32), 96u);
  EXPECT_EQ(U32At(b, 36), 136u);
  EXPECT_EQ(U32At(b, 40), 28u);
  EXPECT_EQ(U32At(b, 44), 16u);
  // A few fields at their offsets: identity at 48, setup at 144, dynamic
  // at 280, control at 308.
  EXPECT_EQ(U32At(b, 48 + 8), 920003u);
  EXPECT_EQ(static_cast<uint8_t>(b[48 + 48]), 6) << "unit tag length";
  EXPECT_EQ(b.substr(48 + 49, 6), "JVSIM4");
  EXPECT_EQ(static_cast<uint8_t>(b[48 + 90]), 0x34);
  EXPECT_EQ(static_cast<uint8_t>(b[144]), 6) << "polling address";
  EXPECT_EQ(b.substr(144 + 1, 9), std::string("\x08") + "CONTROL1");
  EXPECT_EQ(static_cast<uint8_t>(b[144 + 72]), 32) << "unit code";
  EXPECT_EQ(U32At(b, 144 + 88), std::bit_cast<uint32_t>(0.87f)) << "emissivity, little-endian";
  EXPECT_EQ(static_cast<uint8_t>(b[280 + 16]), 3) << "alarm status";
  EXPECT_EQ(static_cast<uint8_t>(b[308 + 3]), 143) << "burst command";
  EXPECT_EQ(static_cast<uint8_t>(b[308 + 6]), 9) << "error code";
}

TEST_F(JVSetupFile, ASetupSaveHoldsTheSetupOnly) {
  const std::string file = folder.Path() + "setup.dsjv";
  ASSERT_TRUE(D().SaveSetupBlock(file, Instrument().Setup));
  const std::string b = ReadBytes(file);
  ASSERT_EQ(b.size(), 184u);
  EXPECT_EQ(U32At(b, 32), 0u);
  EXPECT_EQ(U32At(b, 36), 136u);
  EXPECT_EQ(U32At(b, 40), 0u);
  EXPECT_EQ(U32At(b, 44), 0u);
  TJVRecords r;
  r.Identity.UnitTAG = "KEPT";
  ASSERT_EQ(D().LoadSetupFile(file, r), TSetupFileResult::OK);
  EXPECT_EQ(r.Setup.DevTag, "CONTROL1");
  EXPECT_EQ(r.Identity.UnitTAG, "KEPT") << "a block the file does not hold stays";
}

TEST_F(JVSetupFile, ARoundTripIsByteExact) {
  D().SetRecords(Instrument());
  const std::string first = folder.Path() + "first.dsjv", second = folder.Path() + "second.dsjv";
  ASSERT_TRUE(D().SaveSetupFile(first));
  TJVRecords r;
  ASSERT_EQ(D().LoadSetupFile(first, r), TSetupFileResult::OK);
  EXPECT_EQ(r.Setup.DevMessage, "THIS FIELD IS FOR YOUR MESSAGES!");
  EXPECT_FLOAT_EQ(r.Dynamic.TempTarget, 734.5f);
  EXPECT_DOUBLE_EQ(r.Setup.DevDate, 45000.0);
  D().SetRecords(TJVRecords{});
  D().SetRecords(r);
  ASSERT_TRUE(D().SaveSetupFile(second));
  EXPECT_EQ(ReadBytes(second), ReadBytes(first));
}

TEST_F(JVSetupFile, RestoringFromTheFileReportsWhatIsWrong) {
  line.RemoteSimulation = true;  // a setup write lands in the records at once
  D().SetRecords(Instrument());
  const std::string file = D().SetupFileName();
  EXPECT_EQ(D().WriteSetupFromFile(), 1) << "no file";

  TIniFile ini(folder.Path() + "config.cfg");
  D().SaveConfig(ini, "Devices");
  const std::string good = ReadBytes(file);

  std::string other = good;
  other[1] = 'Q';
  other[2] = 'J';
  WriteBytes(file, other);
  EXPECT_EQ(D().WriteSetupFromFile(), 2) << "a file of another family";

  WriteBytes(file, good.substr(0, 200));
  EXPECT_EQ(D().WriteSetupFromFile(), 3) << "a file cut short";

  ASSERT_TRUE(D().SaveSetupBlock(file, Instrument().Setup));
  EXPECT_EQ(D().WriteSetupFromFile(), 3) << "no identity to compare";

  WriteBytes(file, good);
  TJVRecords renamed = Instrument();
  renamed.Identity.UnitTAG = "OTHER";
  D().SetRecords(renamed);
  EXPECT_EQ(D().WriteSetupFromFile(), 4) << "another unit tag";
  EXPECT_EQ(D().Setup().DevTag, "CONTROL1");

  TJVRecords changed = Instrument();
  changed.Setup.DevTag = "BEFORE";
  D().SetRecords(changed);
  EXPECT_EQ(D().WriteSetupFromFile(), 0);
  EXPECT_EQ(D().Setup().DevTag, "CONTROL1") << "the file's setup was written";
  EXPECT_EQ(D().Simulation().Records().Setup.DevTag, "CONTROL1");
}

// A date-time no calendar holds (NaN, outside the years 1 to 9999) is
// refused wherever it would enter: the file, the setters, the simulation.
TEST_F(JVSetupFile, DatesOutOfRangeAreRefusedWhereTheyEnter) {
  const std::string file = folder.Path() + "dates.dsjv";
  const double bad[] = {std::nan(""), 1e300, -1e300, 2958466.0, -693594.0};
  for (double date : bad) {
    SCOPED_TRACE(date);
    for (bool unitDate : {false, true}) {
      TJVRecords r = Instrument();
      (unitDate ? r.Identity.UnitDate : r.Setup.DevDate) = date;
      D().SetRecords(r);
      ASSERT_TRUE(D().SaveSetupFile(file));
      TJVRecords read = Instrument();
      read.Setup.DevTag = "KEPT";
      EXPECT_EQ(D().LoadSetupFile(file, read), TSetupFileResult::ReadError);
      EXPECT_EQ(read.Setup.DevTag, "KEPT") << "nothing of the file was taken";
      EXPECT_THROW(D().Simulation().SetRecords(r), EJVEncodeError);
    }
    TJVSetup s = Instrument().Setup;
    s.DevDate = date;
    EXPECT_THROW(D().Simulation().SetSetup(s), EJVEncodeError);
    EXPECT_THROW(D().WriteSetup(s), EJVEncodeError);
    EXPECT_THROW(D().SetDevDate(date), EJVEncodeError);
  }
  D().SetRecords(Instrument());
  D().Simulation().SetRecords(Instrument());
  EXPECT_EQ(D().Simulation().Records().Setup.DevTag, "CONTROL1") << "a refused record changed nothing";
}

TEST_F(JVSetupFile, LoadingAConfigurationTakesTheSetupFileAndThePollAddrKey) {
  D().SetRecords(Instrument());
  const std::string cfg = folder.Path() + "config.cfg";
  {
    TIniFile ini(cfg);
    D().SaveConfig(ini, "Devices");
    EXPECT_FALSE(ini.ValueExists("Devices", "Device1PollAddr")) << "never written";
  }
  line.SetDeviceCount(0);
  line.SetDeviceCount(1);
  D().SetCaption("Zone 1");
  {
    TIniFile ini(cfg);
    D().LoadConfig(ini, "Devices");
  }
  EXPECT_EQ(D().Setup().PollAddr, 6) << "the polling address of the setup file";
  EXPECT_EQ(D().DevAddrNo(), 6);
  EXPECT_FALSE(D().Connected());
  EXPECT_FALSE(D().LongAddress());
  EXPECT_EQ(D().Identity().DeviceID, 920003u);
  EXPECT_EQ(D().Simulation().Records().Identity.DeviceID, 920003u) << "the instrument the file describes";
  EXPECT_EQ(D().Simulation().PollAddr(), 6);

  {
    TIniFile ini(cfg);
    ini.WriteInteger("Devices", "Device1PollAddr", 9);
    D().LoadConfig(ini, "Devices");
  }
  EXPECT_EQ(D().Setup().PollAddr, 9);
  EXPECT_EQ(D().DevAddrNo(), 9);
}

TEST_F(JVSetupFile, NamesMadeFromCaptionsStayInTheSetupFolder) {
  line.Caption = "../Loop/1";
  D().SetCaption("..\\..//Zone:*?");
  D().SetRecords(Instrument());
  TIniFile ini(folder.Path() + "config.cfg");
  D().SaveConfig(ini, "Devices");
  const std::filesystem::path name = D().SetupFileName();
  EXPECT_EQ(name.parent_path().string() + "/", line.DevSetupPath);
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2) << "config and Setups only";
}

TEST_F(JVSetupFile, LanguageTextsWithoutWidgets) {
  const std::string lngName = folder.Path() + "English.lng";
  {
    TIniFile lng(lngName);
    D().WriteLanguage(lng, "JV");
  }
  TIniFile lng(lngName);
  EXPECT_EQ(lng.ReadString("JV", "DynPar0"), "Object Temperature");
  EXPECT_EQ(lng.ReadString("JV", "DynShort1"), "Tint");
  EXPECT_EQ(lng.ReadString("JVSetupDlg", "JVSetupDlg"), "Sensor Setup");
  EXPECT_EQ(lng.ReadString("JVSetupDlg", "ComboAlarmModeItem3"), "Int N.O.");
  EXPECT_EQ(lng.ReadString("JVSetupDlg", "ComboHoldModeItem6"), "Adv.Peak+Time");
  EXPECT_EQ(lng.ReadString("EmissTransmDlg", "Caption2"), "Auto Transmissivity Approximation");
  EXPECT_EQ(lng.ReadString("FixCurrentDlg", "FixCurrentDlg"), "Fix Current Output");
  EXPECT_EQ(lng.ReadString("Messages", "NoSetupFile"), "# is not a valid sensor setup file!");

  lng.WriteString("JV", "DynPar0", "Objekttemperatur");
  lng.WriteString("Common", "ButtonHelp", "Hilfe");
  D().ReadLanguage(lng, "JV");
  EXPECT_EQ(D().GetDynamicValueName(0), "Objekttemperatur");
  EXPECT_EQ(DialogText(&lng, FixCurrentDlgTexts, "ButtonApply"), "Apply");
  lng.EraseSection("FixCurrentDlg");
  EXPECT_EQ(DialogText(&lng, FixCurrentDlgTexts, "ButtonHelp"), "Hilfe") << "from Common";
  EXPECT_EQ(DialogText(nullptr, FixCurrentDlgTexts, "ButtonHelp"), "Help");
  TIniFile none(folder.Path() + "none.lng");
  D().ReadLanguage(none, "JV");
  EXPECT_EQ(D().GetDynamicValueName(0), "Object Temperature");

  EXPECT_EQ(JVAlarmModeCodes[JVItemOfCode(JVAlarmModeCodes, 6)], 6);
  EXPECT_EQ(JVItemOfCode(JVHoldModeCodes, 14), 3);
  EXPECT_EQ(JVItemOfCode(JVHoldModeCodes, 99), 0) << "an unknown code shows item 0";
  EXPECT_EQ(JVHoldStatusText(2, 6), "Hold Valley ");
  EXPECT_EQ(JVHoldStatusText(13, 7), "Hold(Track>)");
  EXPECT_EQ(JVAlarmStatusText(3), "UPPER ALARM");
}

}  // namespace
