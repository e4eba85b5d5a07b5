#include "views/vfScrollingImage.h"

#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

#include "app/Language.h"
#include "app/gui/LngTexts.h"
#include "bus/NexCustomDevice.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/OrbScrollingImage.h"
#include "views/ScrollingImageSetupDlg.h"
#include "views/ViewHost.h"

namespace {

const char* const kTitle = "ThermoProfile";
const char* const kSection = "ScrollingImage";

}  // namespace

TvfScrollingImage::TvfScrollingImage(const QString& componentName, TViewHost* host, QWidget* parent)
    : TViewForm(componentName, host, parent), FImage(new TOrbScrollingImage(host, ViewPanel())) {
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FImage);
  SetDescriptor(kTitle);
  setWindowTitle(kTitle);
  FSave = PopupMenu1()->addAction("Save Image");
  FSave->setObjectName("pmSaveBitmap");
  connect(FSave, &QAction::triggered, this, [this] { SaveImage(); });
  FCopy = PopupMenu1()->addAction("Copy to Clipboard");
  FCopy->setObjectName("pmCopyImage");
  connect(FCopy, &QAction::triggered, this, [this] { FImage->CopyImage(); });
}

std::string TvfScrollingImage::SaveFolder() const {
  const std::string images = Host() ? Host()->ImagesFolder() : std::string();
  const TIniFile* settings = Host() ? Host()->SettingsFile() : nullptr;
  return settings ? settings->ReadString(SettingsSection, FolderKey, images) : images;
}

void TvfScrollingImage::SaveImage() {
  QString error;
  const QString name = FImage->SaveImage(ToQString(SaveFolder()), error);
  if (!error.isEmpty()) {
    ShowLngMessage(Host() ? Host()->LanguageFile() : nullptr, "ImageNotSaved", "The image could not be saved: #",
                   mbOK, "Error", error);
    return;
  }
  if (name.isEmpty())
    return;
  if (TIniFile* settings = Host() ? Host()->SettingsFile() : nullptr)
    settings->WriteString(SettingsSection, FolderKey,
                          std::filesystem::path(name.toStdString()).parent_path().string());
}

void TvfScrollingImage::ReadFromIni(TIniFile& ini, const std::string& section) {
  TViewForm::ReadFromIni(ini, section);
  FImage->Logic().ReadFromIni(ini, section);
}

void TvfScrollingImage::WriteToIni(TIniFile& ini, const std::string& section) {
  TViewForm::WriteToIni(ini, section);
  FImage->Logic().WriteToIni(ini, section);
}

void TvfScrollingImage::ShowSetup() {
  if (!MayChangeViews())
    return;
  TScrollingImageSetupDlg dlg(this);
  dlg.exec();
  if (dlg.ViewChanged())
    SetSetupChanged(true);
}

void TvfScrollingImage::LoadLanguage() {
  TViewForm::LoadLanguage();
  const TIniFile* lng = Host() ? Host()->LanguageFile() : nullptr;
  const QString old = Descriptor();
  SetDescriptor(QString::fromStdString(ReadText(lng, kSection, "Title", kTitle)));
  if (windowTitle() == old)
    setWindowTitle(Descriptor());
}

void TvfScrollingImage::SaveLanguage(TIniFile* lng) { WriteText(lng, kSection, "Title", kTitle); }

TvfScrollingImage* TvfScrollingImage::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset) {
  auto* view = new TvfScrollingImage(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  view->LoadLanguage();
  const std::vector<TTrackList*> lists = host ? host->TrackLists() : std::vector<TTrackList*>();
  TTrackList* first = lists.empty() ? nullptr : lists.front();
  view->ScrollingImage()->Logic().SetupNew(first, [first](int i) {
    TCustomScrollingImage::TSourceRange r;
    const TTracks* set = first->Sets(i);
    if (const auto* d = dynamic_cast<const TNexCustomDevice*>(set ? set->RootSource() : nullptr)) {
      // An instrument without a range gives ±2147483648 or an inverted one.
      constexpr double none = 2147483647.0;
      if (!d->RangeMin.empty() && !d->RangeMax.empty() && std::abs(d->RangeMin[0]) < none &&
          std::abs(d->RangeMax[0]) < none && d->RangeMin[0] < d->RangeMax[0]) {
        r.Valid = true;
        r.Min = d->RangeMin[0];
        r.Max = d->RangeMax[0];
      }
      r.ScaleStr = d->ScaleStr();
    }
    return r;
  });
  view->show();
  return view;
}
