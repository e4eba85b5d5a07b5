#include "families/zq/ZQdialogTexts.h"

namespace {

constexpr TDialogText MaintenanceTexts[] = {
    {"ZQMaintenanceDlg", "Maintenance"},
    {"GroupCurrent", "Output Current"},
    {"RadioCurrentUnit", "controled by unit"},
    {"RadioUnderRange", "under range"},
    {"RadioOverRange", "over range"},
    {"RadioCustom", "custom current"},
    {"GroupRelay", "Relay Control"},
    {"RadioRelayOn", "Relay On"},
    {"RadioRelayOff", "Relay Off"},
    {"RadioRelayUnit", "controled by unit"},
    {"GroupTrigger", "Trigger Status"},
    {"ButtonClose", "Close"},
    {"ButtonHelp", "Help"},
};

constexpr TDialogText CommonTexts[] = {
    {"active", "active"},
    {"inactive", "inactive"},
    {"AvgTime", "Average Time"},
    {"HoldTime", "Hold Time"},
    {"AlarmOutput", "Alarm Output:"},
};

}  // namespace

const TDialogTexts ZQMaintenanceDlgTexts{"ZQMaintenanceDlg", MaintenanceTexts};
const TDialogTexts ZQCommonTexts{"Common", CommonTexts};

void WriteZQDialogTexts(TIniFile& lng) { WriteDialogTexts(lng, {&ZQMaintenanceDlgTexts, &ZQCommonTexts}); }
