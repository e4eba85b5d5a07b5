#include "app/ConfigFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>

#include "ConfigTestSupport.h"
#include "app/ComSocketConfig.h"
#include "app/AccessLock.h"
#include "app/Folders.h"
#include "app/ProgramSettings.h"
#include "bus/DeviceSetupFile.h"
#include "recording/TrackFile.h"
#include "serial/NexCommSimulation.h"

using namespace cfgtest;

namespace {

const std::string DegC = "\xC2\xB0" "C";

// A configuration as an older installation on another machine left it:
// the device setup folder is a Windows path, the diagnostic window was
// stored too, and device 1 names a family the generic HART device turns into.
const std::string ReferenceCfg =
    "[Main]\n"
    "IniID=Vindrel Cfg File\n"
    "Left=11\nTop=12\nWidth=900\nHeight=700\n"
    "AlarmColor0=1\nAlarmColor1=2\nAlarmColor2=3\nAlarmColor3=4\nAlarmColor4=5\n"
    "Simulation=1\n"
    "[Creation]\n"
    "TL0=TrackList1\nCS0=ComSocket1\nVW1=vfDigitView\nVW2=vfBarGraph_1\nVW3=vfDiagnostic\nVW4=vfGraph\n"
    "[TrackList1]\n"
    "Caption=Loop 1\nListCount=2\n"
    "Tracks1Caption=Furnace\nTracks1TrackCount=2\nTracks1TrackName0=Tobj\nTracks1TrackName1=Tint\n"
    "Tracks2Caption=Kiln\nTracks2TrackCount=2\n"
    "[StatButtons]\n"
    "BtnStatRec0Text=Rec 1\nBtnStatRec0Hint=Record loop 1\nBtnStatRec0Idx=0\n"
    "[ComSocket1]\n"
    "Caption=Loop 1\nComNumber=3\nBaudRate=1200\nBaudRateFixed=1\nProtocol=HART\nDeviceCount=2\n"
    "MaxRetries=4\nMaxScanIdx=12\nTrackList=TrackList1\n"
    "DevSetupPath=C:\\Vindrel\\Configurations\\reference_devices\\\n"
    "GroupCount=2\nDynGroupCaption0=Tobj\nDynGroupID0=0\nDynGroupCaption1=Tint\nDynGroupID1=1\n"
    "Device1DevFamily=TX\nDevice1Caption=Furnace\nDevice1DevAddrNo=1\nDevice1ScaleStr=" + DegC + "\n"
    "Device1BaudRate=1200\nDevice1DynGroupListIndexMask=0 1\nDevice1Tracks=Tracks1\n"
    "Device2DevFamily=TH\nDevice2Caption=Kiln\nDevice2DevAddrNo=2\nDevice2BaudRate=1200\nDevice2Tracks=Tracks2\n"
    "[vfDigitView]\nLeft=1\nTop=2\nWidth=300\nHeight=100\nCaption=Digits\n"
    "[vfBarGraph_1]\nLeft=10\nTop=20\nWidth=310\nHeight=110\nCaption=Bars\n"
    "[vfDiagnostic]\nLeft=0\n"
    "[vfGraph]\nLeft=5\nTop=6\nWidth=700\nHeight=400\nCaption=Trend\n";

const char* KindText(TViewKind k) { return ViewKindFormName(k); }

// Everything a configuration restores, except the device setup folder that a
// save moves on purpose.
std::string Describe(const TTestHost& h) {
  std::ostringstream s;
  const TWindowBounds& b = h.WindowBounds;
  s << "window " << b.Left << "," << b.Top << "," << b.Width << "," << b.Height << " colours";
  for (uint32_t c : h.Colors) s << " " << c;
  s << " simulation " << CommSimulationSelected() << "\n";
  for (const auto& l : h.Lists) {
    s << "list " << l->ComponentName() << " '" << l->Caption() << "'";
    for (int i = 0; i < l->ListCount(); ++i)
      s << " [" << l->Sets(i)->ComponentName() << " '" << l->Sets(i)->Caption() << "' "
        << l->Sets(i)->TrackCount() << "]";
    s << "\n";
  }
  for (const auto& bt : h.Buttons) s << "button " << bt.Name << " '" << bt.Text << "' '" << bt.Hint << "' " << bt.ListIdx << "\n";
  for (const auto& l : h.Lines) {
    s << "line " << l->ComponentName() << " '" << l->Caption << "' com " << l->ComNumber() << " baud "
      << l->BaudRateBps() << " fixed " << l->BaudRateFixed << " " << l->ProtocolName() << " retries "
      << l->MaxRetries << " scan " << l->MaxScanIdx << " list "
      << (l->TrackList() ? l->TrackList()->ComponentName() : "-") << " groups";
    for (int i = 0; i < l->DynGroupCount(); ++i) s << " " << l->GetDynGroup(i).Caption << "=" << l->GetDynGroup(i).ID;
    s << "\n";
    for (int i = 0; i < l->DeviceCount(); ++i) {
      auto* d = static_cast<TCfgDevice*>(l->Devices(i));
      s << "  device " << d->ComponentName() << " " << d->DevFamily << " '" << d->Caption() << "' addr "
        << d->DevAddrNo() << " '" << d->ScaleStr() << "' baud " << d->DevBaudRate() << " tracks "
        << (d->Tracks() ? d->Tracks()->ComponentName() : "-") << " setup " << d->SetupValue << "\n";
    }
  }
  for (const auto& v : h.ViewWindows)
    s << "view " << KindText(v->Kind) << " " << v->Name << " " << v->Left << "," << v->Top << "," << v->Width
      << "," << v->Height << " '" << v->Caption << "'\n";
  return s.str();
}

void WriteSetupValue(const fs::path& file, const std::string& family, uint32_t value) {
  fs::create_directories(file.parent_path());
  TSetupFileHeader header;
  header.Ident = SetupFileIdent(family);
  const std::array<uint8_t, 4> block{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  ASSERT_TRUE(WriteSetupContainer(file.string(), header, {std::span<const uint8_t>(block)}));
}

std::vector<std::string> FolderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct TConfigFixture : ::testing::Test {
  TTempDir temp;
  fs::path data = temp.path / "Vindrel";
  fs::path configs = data / "Configurations";
  TTestHost host;
  TConfigFile config{host, data};

  void SetUp() override {
    fs::create_directories(configs);
    SelectCommSimulation(true);
  }
  void TearDown() override { TTrackList::SetRecorderFactory(nullptr); }

  fs::path Cfg(const std::string& name, const std::string& text) {
    const fs::path p = configs / name;
    WriteFile(p, text);
    return p;
  }
  bool Load(const fs::path& p) {
    config.SetFileName(p.string());
    return config.LoadFromCfgFile();
  }
  // A configuration of one line (and one list) around the given line keys.
  bool LoadLine(const std::string& lineKeys, const std::string& main = "Simulation=1\n") {
    return Load(Cfg("line.cfg", "[Main]\nIniID=Vindrel Cfg File\n" + main +
                                    "[Creation]\nTL0=TrackList1\nCS0=ComSocket1\n[TrackList1]\nListCount=1\n"
                                    "[ComSocket1]\n" + lineKeys));
  }
  TNexComSocket& Line() { return *host.Lines.at(0); }
};

}  // namespace

TEST_F(TConfigFixture, ReferenceConfigurationSavedUnderANewNameAndLoadedBack) {
  const fs::path reference = Cfg("reference.cfg", ReferenceCfg);
  WriteSetupValue(configs / "reference_devices" / "Loop 1_Furnace.dstx", "TX", 42);

  ASSERT_TRUE(Load(reference));
  EXPECT_TRUE(config.ConfigValid());
  EXPECT_EQ(host.BusyDepth, 0);
  const std::string loaded = Describe(host);
  EXPECT_EQ(loaded,
            "window 11,12,900,700 colours 1 2 3 4 5 simulation 1\n"
            "list TrackList1 'Loop 1' [Tracks1 'Furnace' 2] [Tracks2 'Kiln' 2]\n"
            "button BtnStatRec0 'Rec 1' 'Record loop 1' 0\n"
            "line ComSocket1 'Loop 1' com 3 baud 1200 fixed 1 HART retries 4 scan 12 list TrackList1 groups Tobj=0 Tint=1\n"
            "  device Device1 TX 'Furnace' addr 1 '" + DegC + "' baud 3 tracks Tracks1 setup 42\n"
            "  device Device2 TH 'Kiln' addr 2 '' baud 3 tracks Tracks2 setup 0\n"
            "view vfDigitView vfDigitView 1,2,300,100 'Digits'\n"
            "view vfBarGraph vfBarGraph_1 10,20,310,110 'Bars'\n"
            "view vfGraph vfGraph 5,6,700,400 'Trend'\n");
  // A stored Windows folder is looked for beside the configuration.
  EXPECT_EQ(Line().DevSetupPath, (configs / "reference_devices/").string());
  EXPECT_FALSE(config.ConfigChanged());

  const fs::path saved = configs / "Saved Setup.cfg";
  config.SetFileName(saved.string());
  config.SaveToCfgFile();
  EXPECT_EQ(host.BusyDepth, 0);

  TIniFile ini(saved.string());
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "Creation", "TrackList1", "StatButtons",
                                                         "ComSocket1", "vfDigitView", "vfBarGraph_1", "vfGraph"}));
  EXPECT_EQ(ini.ReadSection("Main"),
            (std::vector<std::string>{"IniID", "Left", "Top", "Width", "Height", "AlarmColor0", "AlarmColor1",
                                      "AlarmColor2", "AlarmColor3", "AlarmColor4", "Simulation"}));
  EXPECT_EQ(ini.ReadSection("Creation"), (std::vector<std::string>{"TL0", "CS0", "VW1", "VW2", "VW3"}));
  EXPECT_EQ(ini.ReadString("Creation", "VW2"), "vfBarGraph_1");
  const std::vector<std::string> lineKeys = ini.ReadSection("ComSocket1");
  EXPECT_EQ(std::vector<std::string>(lineKeys.begin(), lineKeys.begin() + 15),
            (std::vector<std::string>{"Caption", "ComNumber", "BaudRate", "BaudRateFixed", "Protocol", "DeviceCount",
                                      "MaxRetries", "MaxScanIdx", "TrackList", "DevSetupPath", "GroupCount",
                                      "DynGroupCaption0", "DynGroupID0", "DynGroupCaption1", "DynGroupID1"}));
  EXPECT_EQ(lineKeys.at(15), "Device1DevFamily");

  // The chosen name keeps its case; the setup files went along.
  const fs::path newFolder = configs / "Saved Setup_devices";
  EXPECT_EQ(Line().DevSetupPath, newFolder.string() + "/");
  EXPECT_EQ(ini.ReadString("ComSocket1", "DevSetupPath"), newFolder.string() + "/");
  EXPECT_TRUE(fs::exists(newFolder / "Loop 1_Furnace.dstx"));
  EXPECT_EQ(FolderEntries(configs), (std::vector<std::string>{"Saved Setup.cfg", "Saved Setup_devices",
                                                              "reference.cfg", "reference_devices"}));
  EXPECT_EQ(ReadFile(reference), ReferenceCfg);

  // Loading back gives the same objects; saving again the same file.
  const std::string savedText = ReadFile(saved);
  ASSERT_TRUE(Load(saved));
  EXPECT_EQ(Describe(host), loaded);
  config.SaveToCfgFile();
  EXPECT_EQ(ReadFile(saved), savedText);
  EXPECT_EQ(FolderEntries(configs), (std::vector<std::string>{"Saved Setup.cfg", "Saved Setup_devices",
                                                              "reference.cfg", "reference_devices"}));
}

TEST_F(TConfigFixture, MissingKeysGiveTheirDefaults) {
  struct TCase {
    const char* name;
    std::string main;
    std::string line;
    std::function<void(TConfigFixture&)> check;
  };
  const std::vector<TCase> cases = {
      {"no Simulation: the simulated line", "", "DeviceCount=0\n",
       [](TConfigFixture&) { EXPECT_TRUE(CommSimulationSelected()); }},
      {"no AlarmColor: all five are 0", "", "",
       [](TConfigFixture& f) { EXPECT_EQ(f.host.Colors, (std::array<uint32_t, 5>{0, 0, 0, 0, 0})); }},
      {"no window bounds: the current ones stay", "", "",
       [](TConfigFixture& f) { EXPECT_EQ(f.host.WindowBounds, (TWindowBounds{5, 6, 1024, 768})); }},
      {"a baud rate outside the table: 256000", "", "BaudRate=31250\n",
       [](TConfigFixture& f) { EXPECT_EQ(f.Line().BaudRate(), br256000); }},
      {"a baud rate of the table", "", "BaudRate=19200\n",
       [](TConfigFixture& f) { EXPECT_EQ(f.Line().BaudRate(), br19200); }},
      {"no Protocol: HART", "", "DeviceCount=1\n",
       [](TConfigFixture& f) {
         EXPECT_EQ(f.Line().ProtocolName(), "HART");
         EXPECT_EQ(f.Line().Devices(0)->DevFamily, "TH");
       }},
      {"line keys missing", "", "",
       [](TConfigFixture& f) {
         TNexComSocket& l = f.Line();
         EXPECT_EQ(l.Caption, "");
         EXPECT_EQ(l.ComNumber(), 1);
         EXPECT_EQ(l.DeviceCount(), 0);
         EXPECT_EQ(l.MaxRetries, 3);
         EXPECT_EQ(l.MaxScanIdx, 15);
         EXPECT_EQ(l.TrackList(), nullptr);
         EXPECT_EQ(l.DynGroupCount(), 0);
         EXPECT_EQ(l.DevSetupPath, (f.configs / " Devices/").string());
       }},
      {"a track list name that names no list: none", "", "TrackList=TrackList7\n",
       [](TConfigFixture& f) { EXPECT_EQ(f.Line().TrackList(), nullptr); }},
      {"device keys missing: the family's code and defaults", "", "Protocol=ASCII\nDeviceCount=2\n",
       [](TConfigFixture& f) {
         TNexCustomDevice* d = f.Line().Devices(1);
         EXPECT_EQ(d->DevFamily, "TA");
         EXPECT_EQ(d->ComponentName(), "Device2");
         EXPECT_EQ(d->DevBaudRate(), br9600);
         EXPECT_EQ(d->DevAddrNo(), -1);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    SelectCommSimulation(false);
    host.Colors = {9, 9, 9, 9, 9};
    host.WindowBounds = {5, 6, 1024, 768};
    ASSERT_TRUE(LoadLine(c.line, c.main));
    c.check(*this);
  }
}

TEST_F(TConfigFixture, BusGapLoadsWithTheDefaultOfItsLineAndIsSavedLast) {
  struct TCase {
    const char* name;
    std::string main, line;
    uint32_t gap;
  } cases[] = {
      {"no key, simulated line", "Simulation=1\n", "", 1},
      {"no key, real line", "Simulation=0\n", "", 20},
      {"stored", "Simulation=0\n", "BusGap=100\n", 100},
      {"stored as none", "Simulation=1\n", "BusGap=0\n", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadLine("DeviceCount=0\n" + c.line, c.main));
    EXPECT_EQ(Line().EffectiveBusGap(), c.gap);
    const fs::path saved = configs / "gap.cfg";
    config.SetFileName(saved.string());
    config.SaveToCfgFile();
    TIniFile ini(saved.string());
    EXPECT_EQ(ini.ReadSection("ComSocket1").back(), "BusGap");
    EXPECT_EQ(ini.ReadInteger("ComSocket1", "BusGap", -5), static_cast<int>(c.gap));
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Line().EffectiveBusGap(), c.gap);
  }
}

TEST_F(TConfigFixture, NamesIgnoreCaseValuesThatAreNoNumbersReadAsDefaults) {
  // Only the identification's value must match exactly.
  ASSERT_TRUE(Load(Cfg("case.cfg", "[MAIN]\niniid=Vindrel Cfg File\nsimulation=0\nLEFT=12x\nTop=-4\n"
                                   "[creation]\ntl0=TrackList1\ncs0=ComSocket1\n[tracklist1]\nlistcount=1\n"
                                   "[COMSOCKET1]\ncaption=Loop 9\ncomnumber=3.5\nbaudrate=fast\n"
                                   "BaudRateFixed=7\ntracklist=TRACKLIST1\n")));
  EXPECT_FALSE(CommSimulationSelected());
  EXPECT_EQ(host.WindowBounds, (TWindowBounds{5, -4, 1024, 768}));
  EXPECT_EQ(Line().Caption, "Loop 9");
  EXPECT_EQ(Line().ComNumber(), 1);
  EXPECT_EQ(Line().BaudRate(), br19200);  // the line's rate before
  EXPECT_TRUE(Line().BaudRateFixed);      // non-zero is true
  EXPECT_EQ(Line().TrackList(), host.Lists.at(0).get());
  SelectCommSimulation(true);
}

TEST(ConfigViewKinds, KindFollowsTheFirstTextFoundInTheName) {
  const std::pair<const char*, std::optional<TViewKind>> cases[] = {
      {"vfBarGraph", TViewKind::BarGraph},          {"vfBarGraph_1", TViewKind::BarGraph},
      {"vfGraph", TViewKind::Graph},                {"VFGRAPH_2", TViewKind::Graph},
      {"vfScrollingImage", TViewKind::ThermoProfile}, {"vfDigitView_3", TViewKind::Digital},
      {"vfListView", TViewKind::RecordList},        {"vfVindrelView", TViewKind::BusList},
      {"vfInstrumentView", TViewKind::Instrument},  {"vfSetValueView", TViewKind::SetValue},
      {"vfVideoView", TViewKind::Video},            {"vfDiagnostic", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(ViewKindFromName(name), kind) << name;
  // Every kind is found again from the name its first window gets.
  for (TViewKind k : {TViewKind::BarGraph, TViewKind::ThermoProfile, TViewKind::Digital, TViewKind::Graph,
                      TViewKind::RecordList, TViewKind::BusList, TViewKind::Instrument, TViewKind::SetValue,
                      TViewKind::Video})
    EXPECT_EQ(ViewKindFromName(ViewKindFormName(k)), k);
}

TEST_F(TConfigFixture, RecordButtonsStopAtTheFirstGapAndNeedTheirList) {
  ASSERT_TRUE(Load(Cfg("buttons.cfg",
                       "[Main]\nIniID=Vindrel Cfg File\n[Creation]\nTL0=TrackList1\n[TrackList1]\nListCount=1\n"
                       "[StatButtons]\nBtnStatRec0Text=A\nBtnStatRec0Idx=0\nBtnStatRec1Text=B\nBtnStatRec1Idx=5\n"
                       "BtnStatRec2Text=C\nBtnStatRec2Idx=0\nBtnStatRec4Text=E\nBtnStatRec4Idx=0\n")));
  ASSERT_EQ(host.Buttons.size(), 2u);  // B names no list; 3 is missing
  EXPECT_EQ(host.Buttons[0].Text, "A");
  EXPECT_EQ(host.Buttons[1].Text, "C");

  ASSERT_TRUE(Load(Cfg("gap.cfg", "[Main]\nIniID=Vindrel Cfg File\n[Creation]\nTL0=TrackList1\n"
                                  "[StatButtons]\nBtnStatRec0Text=A\nBtnStatRec0Idx=0\n"
                                  "BtnStatRec2Text=C\nBtnStatRec2Idx=0\n")));
  ASSERT_EQ(host.Buttons.size(), 1u);
  EXPECT_EQ(host.Buttons[0].Text, "A");
}

TEST_F(TConfigFixture, AFileOfAnotherKindLeavesTheRunningConfigurationAsItWas) {
  ASSERT_TRUE(Load(Cfg("reference.cfg", ReferenceCfg)));
  const std::string before = Describe(host);
  const int clears = host.Clears;

  const std::pair<const char*, std::string> others[] = {
      {"settings.cfg", "[Main]\nIniID=Vindrel Ini File\n[Creation]\nCS0=ComSocket1\n"},
      {"case.cfg", "[Main]\nIniID=vindrel cfg file\n[Creation]\nCS0=ComSocket1\n"},
      {"empty.cfg", ""},
  };
  for (const auto& [name, text] : others) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Load(Cfg(name, text)));
    EXPECT_FALSE(config.ConfigValid());
    EXPECT_EQ(host.Clears, clears);
    EXPECT_EQ(Describe(host), before);
  }
  EXPECT_FALSE(Load(configs / "missing.cfg"));
  EXPECT_EQ(Describe(host), before);
}

TEST_F(TConfigFixture, AnErrorInTheFileEndsTheReadingThere) {
  struct TCase {
    const char* name;
    std::string line;
    std::string error;
  };
  const std::vector<TCase> cases = {
      {"a device baud rate outside the table", "DeviceCount=1\nDevice1BaudRate=31250\n", "Wrong Baudrate"},
      {"a protocol that is not registered", "Protocol=Morse\n", "ProtocolName Morse not registered!"},
      {"a device count no bus holds", "DeviceCount=100000000\n", "ComSocket1: DeviceCount 100000000 is out of range (0 .. 1000)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = Cfg("bad.cfg", "[Main]\nIniID=Vindrel Cfg File\n[Creation]\nTL0=TrackList1\nCS0=ComSocket1\n"
                                      "VW1=vfDigitView\n[TrackList1]\nCaption=Read\n[ComSocket1]\n" + c.line);
    config.SetFileName(p.string());
    try {
      config.LoadFromCfgFile();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_TRUE(config.ConfigValid());
    EXPECT_EQ(host.BusyDepth, 0);
    ASSERT_EQ(host.Lists.size(), 1u);  // what was read stays
    EXPECT_EQ(host.Lists[0]->Caption(), "Read");
    EXPECT_EQ(host.Lines.size(), 1u);
    EXPECT_TRUE(host.ViewWindows.empty());
  }
}

// Counts at the bound load, larger ones are refused at once: neither builds
// objects for minutes.
TEST_F(TConfigFixture, CountsOfTheFileAreBounded) {
  std::string mask1000, mask1001;
  for (int i = 0; i < 1000; ++i) mask1000 += "0 ";
  mask1001 = mask1000 + "0";
  struct TCase {
    std::string keys;
    std::string error;  // empty: loads
  };
  const std::vector<TCase> cases = {
      {"ListCount=1000\n", ""},
      {"ListCount=1001\n", "TrackList1: ListCount 1001 is out of range (0 .. 1000)"},
      {"ListCount=1000000\n", "TrackList1: ListCount 1000000 is out of range (0 .. 1000)"},
      {"ListCount=-1\n", "TrackList1: ListCount -1 is out of range (0 .. 1000)"},
      {"ListCount=1\nTracks1TrackCount=1000\n", ""},
      {"ListCount=1\nTracks1TrackCount=30000000\n", "TrackList1: Tracks1TrackCount 30000000 is out of range (0 .. 1000)"},
      {"ListCount=1\nTracks1IndexMask=" + mask1000 + "\n", ""},
      {"ListCount=1\nTracks1IndexMask=" + mask1001 + "\n", "more than 1000 values (Tracks1IndexMask)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.keys.substr(0, 40));
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    try {
      Load(Cfg("counts.cfg", "[Main]\nIniID=Vindrel Cfg File\n[Creation]\nTL0=TrackList1\n[TrackList1]\n" + c.keys));
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(host.Lists.at(0)->ListCount(), std::stoi(c.keys.substr(10)));
    }
    host.ClearConfig();
    // Generous for sanitizer builds; the bound itself is what keeps it short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

TEST_F(TConfigFixture, ObjectNamesFromTheFileMustBeComponentNames) {
  // A line's name names its communication log in the data folder.
  for (const char* name : {"../../outside", "Com Socket", "1ComSocket", ""}) {
    SCOPED_TRACE(name);
    config.SetFileName(Cfg("names.cfg", std::string("[Main]\nIniID=Vindrel Cfg File\n[Creation]\nCS0=") + name +
                                            "\n").string());
    EXPECT_THROW(config.LoadFromCfgFile(), EConfigError);
    EXPECT_TRUE(host.Lines.empty());
  }
  for (const char* name : {"ComSocket1", "_x", "vfGraph_12"}) EXPECT_TRUE(IsValidComponentName(name)) << name;

  // Two objects would read and write one section.
  config.SetFileName(Cfg("twice.cfg", "[Main]\nIniID=Vindrel Cfg File\n[Creation]\nTL0=Shared\nTL1=shared\n").string());
  try {
    config.LoadFromCfgFile();
    ADD_FAILURE() << "loaded";
  } catch (const EConfigError& e) {
    EXPECT_EQ(std::string(e.what()), "Creation: TL1 \"shared\" names another object already");
  }
  EXPECT_EQ(host.Lists.size(), 1u);
}

TEST_F(TConfigFixture, DeviceSetupFoldersStayInsideTheDataAndConfigurationFolders) {
  const TLineConfigContext context{{}, data, configs};
  const std::string c = configs.string(), d = data.string();
  const std::pair<std::string, std::string> cases[] = {
      {"", c + "/Loop A Devices/"},
      {d + "/Setups/My Devices", d + "/Setups/My Devices/"},  // joined as a folder, case kept
      {c + "/x_devices/", c + "/x_devices/"},
      {"x_devices", c + "/x_devices/"},
      {"C:\\Vindrel\\Configurations\\zentavo_devices\\", c + "/zentavo_devices/"},
      {"\\\\server\\share\\Setups", c + "/Setups/"},
      {"/etc/cron.d", c + "/cron.d/"},
      {"../../../etc", c + "/etc/"},
      {c + "/../../../home", c + "/home/"},
      {"/", c + "/Loop A Devices/"},
  };
  for (const auto& [stored, expected] : cases)
    EXPECT_EQ(ConfinedSetupFolder(stored, "Loop A", context), expected) << stored;
  // A caption cannot reach out either.
  EXPECT_EQ(ConfinedSetupFolder("", "../x", context), c + "/__x Devices/");
}

TEST_F(TConfigFixture, AFailedSaveLeavesThePreviousFile) {
  ASSERT_TRUE(Load(Cfg("reference.cfg", ReferenceCfg)));
  const std::string setupPath = Line().DevSetupPath;
  const std::string previous = "[Main]\nIniID=Vindrel Cfg File\n; the operator's other set-up\n";
  const fs::path other = Cfg("other.cfg", previous);
  config.SetFileName(other.string());

  // A view that cannot write: its error leaves, the file stays.
  host.View(1).FailWrite = true;
  EXPECT_THROW(config.SaveToCfgFile(), std::runtime_error);
  EXPECT_EQ(ReadFile(other), previous);
  EXPECT_EQ(Line().DevSetupPath, setupPath);
  host.View(1).FailWrite = false;

  // The file system refuses the new contents.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 64;
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  std::string error;
  try {
    config.SaveToCfgFile();
  } catch (const EConfigError& e) {
    error = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(error, "Write Error CfgFile");
  EXPECT_EQ(ReadFile(other), previous);
  EXPECT_EQ(Line().DevSetupPath, setupPath);
  EXPECT_EQ(host.BusyDepth, 0);
  EXPECT_EQ(config.Ini().ReadSections(), (std::vector<std::string>{"Main"}));  // the file as it is
  for (const std::string& name : FolderEntries(configs)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

  // Afterwards the save goes through.
  config.SaveToCfgFile();
  EXPECT_EQ(config.Ini().ReadString("Creation", "VW3"), "vfGraph");
  EXPECT_EQ(TIniFile(other.string()).ReadString("Creation", "VW3"), "vfGraph");
  EXPECT_EQ(Line().DevSetupPath, (configs / "other_devices/").string());
}

TEST_F(TConfigFixture, ChangedFlagsOfSetupViewsAndLines) {
  ASSERT_TRUE(Load(Cfg("reference.cfg", ReferenceCfg)));
  EXPECT_FALSE(config.ConfigChanged());  // placing the views on loading is no change

  host.View(0).Changed = true;
  EXPECT_TRUE(config.ConfigChanged());
  config.SetConfigChanged(false);
  EXPECT_FALSE(host.View(0).Changed);

  Line().Devices(1)->SetupChanged = true;
  EXPECT_TRUE(config.ConfigChanged());
  config.SetConfigChanged(false);
  EXPECT_FALSE(Line().SetupChanged());

  config.SetConfigChanged(true);  // the system setup
  EXPECT_TRUE(config.ConfigChanged());
  config.SaveToCfgFile();
  EXPECT_FALSE(config.ConfigChanged());
}

TEST_F(TConfigFixture, ViewsThisProgramCannotShowAreSkipped) {
  host.Unavailable = {TViewKind::BarGraph};
  ASSERT_TRUE(Load(Cfg("reference.cfg", ReferenceCfg)));
  ASSERT_EQ(host.ViewWindows.size(), 2u);
  EXPECT_EQ(host.View(0).Name, "vfDigitView");
  EXPECT_EQ(host.View(1).Name, "vfGraph");
}

TEST_F(TConfigFixture, RecordingRestartedFromAConfigurationStaysInTheRecordingsFolder) {
  const fs::path recordings = data / "Recordings";
  const fs::path outside = temp.path / "elsewhere" / "victim.trk";
  fs::create_directories(recordings);
  fs::create_directories(outside.parent_path());
  InstallConfinedTrackFileRecorder(recordings.string());

  const std::pair<std::string, bool> cases[] = {
      {outside.string(), false},
      {"..\\..\\victim.trk", false},
      {(recordings / "kept.trk").string(), true},
  };
  for (const auto& [fileName, kept] : cases) {
    SCOPED_TRACE(fileName);
    ASSERT_TRUE(Load(Cfg("rec.cfg", "[Main]\nIniID=Vindrel Cfg File\n[Creation]\nTL0=TrackList1\n[TrackList1]\n"
                                    "Caption=Loop 1\nListCount=1\nTracks1TrackCount=1\nFileName=" + fileName +
                                    "\nSave=1\n")));
    TTrackList& list = *host.Lists.at(0);
    ASSERT_TRUE(list.SavePending());
    list.StartPendingSave();
    ASSERT_TRUE(list.Save());
    EXPECT_TRUE(IsInsideFolder(list.FileName, recordings)) << list.FileName;
    EXPECT_EQ(list.FileName == fileName, kept);
    EXPECT_TRUE(fs::exists(list.FileName));
    EXPECT_FALSE(fs::exists(outside));
    host.ClearConfig();
  }
}

TEST_F(TConfigFixture, OldSettingsFileIsConvertedOnceIntoTheConfigurationsFolder) {
  const fs::path iniFile = data / "zentavovindrel.ini";
  std::string old = ReferenceCfg;
  old.replace(old.find("Vindrel Cfg File"), 16, "Zentavo-Vindrel-IniFile");
  old.replace(old.find("[Creation]"), 0, "HoldTime=5000\n[ConfigFiles]\n");
  WriteFile(iniFile, old);

  TAccessLock lock([] { return int64_t(0); }, 1000);
  TProgramSettings settings(lock);
  auto settingsIni = OpenSettingsFile(iniFile.string());
  ASSERT_EQ(settings.LoadFromIniFile(*settingsIni, host), TSettingsFormat::Old);
  ASSERT_TRUE(settings.OldFormat);

  config.SetFileName((configs / "zentavo.cfg").string());
  const std::string written = config.ConvertOldFormat(*settingsIni, settings, configs);
  EXPECT_EQ(written, (configs / "zentavovindrel.cfg").string());
  EXPECT_EQ(config.CfgFile(), (configs / "zentavo.cfg").string());
  EXPECT_FALSE(settings.OldFormat);
  EXPECT_EQ(TIniFile(iniFile.string()).ReadString("Main", "IniID"), SettingsIniID);
  EXPECT_EQ(TIniFile(written).ReadString("Main", "IniID"), CfgIniID);
  EXPECT_EQ(Line().DevSetupPath, (configs / "zentavovindrel_devices/").string());

  const std::string converted = Describe(host);
  ASSERT_TRUE(Load(written));
  EXPECT_EQ(Describe(host), converted);
  // Once converted, a file of another kind is no configuration any more.
  EXPECT_FALSE(Load(iniFile));
}
