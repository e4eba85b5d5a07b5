#include "views/NexVindrelView.h"

#include <QResizeEvent>

#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"

namespace {

class TDeviceInstrument : public TVindrelInstrument {
public:
  explicit TDeviceInstrument(TNexCustomDevice& d) : D(d) {}
  std::string Caption() override { return D.Caption(); }
  std::string GetDevType() override { return D.GetDevType(); }
  std::string ScaleStr() override { return D.ScaleStr(); }
  bool Initialized() override { return D.Initialized(); }
  std::string GetDevAddrStr() override { return D.GetDevAddrStr(); }
  std::string GetSerialText() override { return D.GetSerialText(); }
  int DynamicValueCount() override { return D.DynamicValueCount(); }
  int GroupIndexMap(int i) override {
    return i >= 0 && i < static_cast<int>(D.GroupIndexMap.size()) ? D.GroupIndexMap[static_cast<size_t>(i)] : -1;
  }

private:
  TNexCustomDevice& D;
};

}  // namespace

std::unique_ptr<TVindrelInstrument> TDeviceVindrelSources::Instrument(TNexComponent* root) {
  auto* d = dynamic_cast<TNexCustomDevice*>(root);
  return d ? std::make_unique<TDeviceInstrument>(*d) : nullptr;
}

std::optional<std::vector<std::string>> TDeviceVindrelSources::Groups(TNexComponent* listRoot) {
  auto* bus = dynamic_cast<TNexComSocket*>(listRoot);
  if (!bus)
    return std::nullopt;
  std::vector<std::string> captions;
  for (int i = 0; i < bus->DynGroupCount(); ++i)
    captions.push_back(bus->GetDynGroup(i).Caption);
  return captions;
}

TVindrelViewParts::TVindrelViewParts(TViewHost* host)
    : FTimer(TCustomVindrelView::UpdateDelayMs, [this] { FLogic.ProcessUpdates(); }),
      FLogic(FTimer, &FSources, &FMetrics, host) {}

TNexVindrelView::TNexVindrelView(TViewHost* host, QWidget* parent)
    : TVindrelViewParts(host), TQtListGrid(FLogic, parent) {
  setObjectName("VindrelView");
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FLogic.OnChanged = [this] { Changed(); };
}

TNexVindrelView::~TNexVindrelView() { FLogic.OnChanged = nullptr; }

void TNexVindrelView::resizeEvent(QResizeEvent* e) {
  FLogic.SetClientWidth(viewport()->width());
  TQtListGrid::resizeEvent(e);
}
