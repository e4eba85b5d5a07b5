#pragma once
// What the family dialog tests share: the program's dialog lookup and the
// check that the text tables translate a whole dialog.

#include <QDialog>
#include <QString>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Both support headers have a temporary folder of their own.
#define TTempFolder TGuiTempFolder
#include "../app/GuiTestSupport.h"
#undef TTempFolder
#include "app/gui/LngTexts.h"
#include "app/gui/QtUiDispatcher.h"
#include "recording/FormatProfile.h"
#include "serial/NexCommSimulation.h"
#include "bus/NexCustomDevice.h"
#include "families/DialogTexts.h"
#include "recording/IniFile.h"

// What a dialog test on a simulated line starts with: the Qt dispatcher,
// the point as decimal separator, the simulated line selected, and every
// message box answered with OK and kept in messages ("title: text").
inline void StartDialogTest(std::vector<std::string>& messages) {
  installQtUiDispatcher();
  TFormatProfile point = TFormatProfile::Current();
  point.DecimalSeparator = ".";
  TFormatProfile::SetCurrent(point);
  if (!CommSimulationSelected()) SelectCommSimulation(true);
  SetMessageBoxHandler([&messages](const std::string& text, const std::string& title, int) {
    messages.push_back(title + ": " + text);
    return idOK;
  });
}

// The object names of the setup and the maintenance dialog the program
// opens for device, each closed as soon as it is shown.
inline std::vector<QString> OpenedDialogs(TNexCustomDevice& device) {
  std::vector<QString> opened;
  for (auto show : {&TNexCustomDevice::ShowSetupDialog, &TNexCustomDevice::ShowMaintenanceDialog}) {
    WhenModal([&](QWidget* w) {
      opened.push_back(w->objectName());
      static_cast<QDialog*>(w)->reject();
    });
    (device.*show)(nullptr, nullptr);
  }
  return opened;
}

// Expects the text of every control of each dialog in the dialog's table.
inline void ExpectEveryControlTextInItsTable(
    std::initializer_list<std::pair<QWidget*, const TDialogTexts*>> dialogs) {
  TGuiTempFolder dir;
  for (const auto& [dialog, table] : dialogs) {
    TIniFile fromWidgets((dir.path / (std::string(table->Section) + ".lng")).string());
    WriteTexts(dialog, &fromWidgets, table->Section);
    for (const std::string& key : fromWidgets.ReadSection(table->Section))
      EXPECT_EQ(fromWidgets.ReadString(table->Section, key), DialogBuiltInText(*table, key))
          << table->Section << " " << key;
  }
}
