#pragma once

#include <functional>
#include <optional>

#include "views/TrackSourceChoice.h"

class QAction;
class TNexCustomDevice;
class TTracks;
class TViewForm;

// The instrument behind a set, or nullptr.
TNexCustomDevice* SourceDevice(const TTracks* set);

// The value limits of the instrument value that track `track` of the set
// records (none without an instrument or usable limits).
std::optional<TValueLimits> InstrumentValueLimits(const TTracks& set, int track);

// The "Sensor Setup" item of a view's context menu: after the access check
// for instrument setup it opens the setup dialog of the instrument behind
// the set boundSet gives; enabled only where there is a dialog to open.
QAction* AddSensorSetupItem(TViewForm& view, std::function<const TTracks*()> boundSet);
