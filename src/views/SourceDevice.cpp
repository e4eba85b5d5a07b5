#include "views/SourceDevice.h"

#include <QAction>
#include <QMenu>

#include "app/AccessLock.h"
#include "bus/NexCustomDevice.h"
#include "recording/NexTracks.h"
#include "views/ViewForm.h"
#include "views/ViewHost.h"

TNexCustomDevice* SourceDevice(const TTracks* set) {
  return dynamic_cast<TNexCustomDevice*>(set ? set->RootSource() : nullptr);
}

std::optional<TValueLimits> InstrumentValueLimits(const TTracks& set, int track) {
  const TNexCustomDevice* device = SourceDevice(&set);
  if (!device || track < 0 || track >= set.TrackCount())
    return std::nullopt;
  const std::vector<int>& mask = set.IndexMask();
  const int value = static_cast<size_t>(track) < mask.size() ? mask[static_cast<size_t>(track)] : track;
  if (value < 0 || static_cast<size_t>(value) >= device->RangeMin.size() ||
      static_cast<size_t>(value) >= device->RangeMax.size())
    return std::nullopt;
  return UsableLimits(device->RangeMin[static_cast<size_t>(value)], device->RangeMax[static_cast<size_t>(value)]);
}

QAction* AddSensorSetupItem(TViewForm& view, std::function<const TTracks*()> boundSet) {
  QAction* item = view.PopupMenu1()->addAction("Sensor Setup");
  item->setObjectName("pmSensorSetup");
  QObject::connect(item, &QAction::triggered, &view, [&view, boundSet] {
    TViewHost* host = view.Host();
    if (!host || !host->CheckAccess(arSensorSetup))
      return;
    if (TNexCustomDevice* device = SourceDevice(boundSet()))
      device->ShowSetupDialog(view.CfgFile(), host->LanguageFile());
  });
  QObject::connect(view.PopupMenu1(), &QMenu::aboutToShow, item, [item, boundSet] {
    const TNexCustomDevice* device = SourceDevice(boundSet());
    item->setEnabled(device && TDeviceDialogs::Has(device->DevFamily, TDeviceDialogKind::Setup));
  });
  return item;
}
