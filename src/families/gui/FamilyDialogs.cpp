#include "families/gui/FamilyDialogs.h"

#include "families/jv/JVSetupDlg.h"
#include "families/jv/JVfixCurrentDlg.h"
#include "families/qj/QJMaintenanceDlg.h"
#include "families/qj/QJSetupDlg.h"
#include "families/yvyw/YVYWSetupDlg.h"
#include "families/yvyw/YVYWmaintenanceDlg.h"
#include "families/zq/ZQMaintenanceDlg.h"
#include "families/zq/ZQSetupDlg.h"

void RegisterFamilyDialogs() {
  TDeviceDialogs::Register("QJ", TDeviceDialogKind::Setup, &ShowDeviceDialog<TQJSetupDlg>);
  TDeviceDialogs::Register("QJ", TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TQJMaintenanceDlg>);
  TDeviceDialogs::Register("JV", TDeviceDialogKind::Setup, &ShowDeviceDialog<TJVSetupDlg>);
  TDeviceDialogs::Register("JV", TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TJVfixCurrentDlg>);
  TDeviceDialogs::Register("ZQ", TDeviceDialogKind::Setup, &ShowDeviceDialog<TZQSetupDlg>);
  TDeviceDialogs::Register("ZQ", TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TZQMaintenanceDlg>);
  for (const char* code : {"YW", "XW", "YV", "XV"}) {
    TDeviceDialogs::Register(code, TDeviceDialogKind::Setup, &ShowDeviceDialog<TYVYWSetupDlg>);
    TDeviceDialogs::Register(code, TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TYVYWmaintenanceDlg>);
  }
}
