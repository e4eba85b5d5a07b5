#include "families/gui/FamilyDialogs.h"

#include "families/jv/JVSetupDlg.h"
#include "families/jv/JVfixCurrentDlg.h"
#include "families/qj/QJMaintenanceDlg.h"
#include "families/qj/QJSetupDlg.h"
#include "families/wq/WQMaintenanceDlg.h"
#include "families/wq/WQSetupDlg.h"
#include "families/yd/YDMaintenanceDlg.h"
#include "families/yd/YDSetupDlg.h"
#include "families/yvyw/YVYWSetupDlg.h"
#include "families/yvyw/YVYWmaintenanceDlg.h"
#include "families/zkv/ZKVMaintenanceDlg.h"
#include "families/zkv/ZKVSetupDlg.h"
#include "families/zq/ZQMaintenanceDlg.h"
#include "families/zq/ZQSetupDlg.h"

void RegisterFamilyDialogs() {
  TDeviceDialogs::Register("QJ", TDeviceDialogKind::Setup, &ShowDeviceDialog<TQJSetupDlg>);
  TDeviceDialogs::Register("QJ", TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TQJMaintenanceDlg>);
  TDeviceDialogs::Register("JV", TDeviceDialogKind::Setup, &ShowDeviceDialog<TJVSetupDlg>);
  TDeviceDialogs::Register("JV", TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TJVfixCurrentDlg>);
  TDeviceDialogs::Register("ZQ", TDeviceDialogKind::Setup, &ShowDeviceDialog<TZQSetupDlg>);
  TDeviceDialogs::Register("ZQ", TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TZQMaintenanceDlg>);
  TDeviceDialogs::Register("WQ", TDeviceDialogKind::Setup, &ShowDeviceDialog<TWQSetupDlg>);
  TDeviceDialogs::Register("WQ", TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TWQMaintenanceDlg>);
  TDeviceDialogs::Register("YD", TDeviceDialogKind::Setup, &ShowDeviceDialog<TYDSetupDlg>);
  TDeviceDialogs::Register("YD", TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TYDMaintenanceDlg>);
  TDeviceDialogs::Register("ZKV", TDeviceDialogKind::Setup, &ShowDeviceDialog<TZKVSetupDlg>);
  TDeviceDialogs::Register("ZKV", TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TZKVMaintenanceDlg>);
  for (const char* code : {"YW", "XW", "YV", "XV"}) {
    TDeviceDialogs::Register(code, TDeviceDialogKind::Setup, &ShowDeviceDialog<TYVYWSetupDlg>);
    TDeviceDialogs::Register(code, TDeviceDialogKind::Maintenance, &ShowDeviceDialog<TYVYWmaintenanceDlg>);
  }
}
