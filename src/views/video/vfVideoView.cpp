#include "views/video/vfVideoView.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

#include "app/AccessLock.h"
#include "app/Language.h"
#include "app/gui/LngTexts.h"
#include "bus/NexCustomDevice.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "serial/NexCommSimulation.h"
#include "views/SourceDevice.h"
#include "views/ViewHost.h"
#include "views/controls/JpegFile.h"
#include "views/video/OrbVideoView.h"
#include "views/video/VideoBackend.h"
#include "views/video/VideoSource.h"
#include "views/video/VideoSwitch.h"
#include "views/video/VideoViewSetupDlg.h"

namespace {

const char* const kSection = "VideoView";
const char* const kCaption = "Video View";

}  // namespace

TvfVideoView::TvfVideoView(const QString& componentName, TViewHost* host, QWidget* parent)
    : TViewForm(componentName, host, parent), FVideo(new TOrbVideoView(host, ViewPanel())) {
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FVideo);
  SetDescriptor(kCaption);
  setWindowTitle(kCaption);
  resize(326 + 8, 220 + 30);
  FSensorSetup = AddSensorSetupItem(*this, [this] { return FVideo->Logic().BoundSet(); });
  PopupMenu1()->addSeparator();
  FFit = PopupMenu1()->addAction("Fit Video");
  FFit->setObjectName("pmFitVideo");
  FFit->setCheckable(true);
  connect(FFit, &QAction::triggered, this, [this] {
    if (!MayChangeViews()) {
      FFit->setChecked(FVideo->Logic().FitVideo());
      return;
    }
    FVideo->Logic().SetFitVideo(FFit->isChecked());
    SetSetupChanged(true);
  });
  connect(PopupMenu1(), &QMenu::aboutToShow, this, [this] { FFit->setChecked(FVideo->Logic().FitVideo()); });
  FCopy = PopupMenu1()->addAction("copy to clipboard");
  FCopy->setObjectName("pmCopyVideoToClipBrd");
  connect(FCopy, &QAction::triggered, this, [this] { CopyToClipboard(); });
  FSave = PopupMenu1()->addAction("Save Image");
  FSave->setObjectName("pmSaveBitmap");
  connect(FSave, &QAction::triggered, this, [this] { SaveImage(); });

  FVideo->OnTitleChanged = [this](const QString& title) { setWindowTitle(title); };
  FVideo->Logic().OnSetupChanged = [this] { SetSetupChanged(true); };
  FVideo->Logic().OnCameraWanted = [this](TNexComponent* source) { CameraWanted(source); };
  FVideo->Logic().SetAutoSavePath(host ? host->ImagesFolder() : std::string());
  FVideo->Logic().SetTitleVisible(!WindowFrame());
  OnChangeFrame = [this] { FVideo->Logic().SetTitleVisible(!WindowFrame()); };

  const TIniFile* settings = host ? host->SettingsFile() : nullptr;
  FVideo->SetSource(MakeVideoSource(ChooseVideoBackend(settings, CommSimulationSelected())));
}

TvfVideoView::~TvfVideoView() { FVideo->StopPreview(); }

void TvfVideoView::Log(const std::string& line) const {
  if (Host())
    Host()->WriteLog(line);
}

void TvfVideoView::CameraWanted(TNexComponent* source) {
  SwitchCameraOn(dynamic_cast<TNexCustomDevice*>(source), [this](const std::string& l) { Log(l); });
}

void TvfVideoView::RefreshDevice() {
  if (const TTracks* set = FVideo->Logic().BoundSet())
    CameraWanted(set->RootSource());
  if (isVisible())
    FVideo->StartPreview();
}

void TvfVideoView::SourceChanged() {
  const TTracks* set = FVideo->Logic().BoundSet();
  auto* device = dynamic_cast<TNexCustomDevice*>(set ? set->RootSource() : nullptr);
  if (!device || !Host())
    return;
  SwitchCameraTo(Host()->Lines(), device, [this](const std::string& l) { Log(l); });
}

void TvfVideoView::showEvent(QShowEvent* e) {
  TViewForm::showEvent(e);
  if (FShown)
    return;
  FShown = true;
  if (!FVideo->Source() || !FVideo->Source()->Available()) {
    ShowLngMessage(Host() ? Host()->LanguageFile() : nullptr, "NoDirectX8",
                   "DirectX 8 or higher required.\\nVideo View will close.", mbOK, "Warning");
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  FVideo->StartPreview();
}

void TvfVideoView::BeforeFrameChange() { FVideo->StopPreview(); }

void TvfVideoView::AfterFrameChange() {
  if (FShown && FVideo->Source())
    FVideo->StartPreview();
}

// ---- pictures on request ------------------------------------------------------

void TvfVideoView::CopyToClipboard() {
  FVideo->Grab([](const QImage& frame) { QApplication::clipboard()->setImage(frame); });
}

std::string TvfVideoView::InitialDir() const {
  const std::string data = Host() ? Host()->DataFolder() : std::string();
  const std::string documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  if (data.empty())
    return documents;
  const TIniFile ini((std::filesystem::path(data) / DialogSettingsFile).string());
  return ini.ReadString("Main", "InitialDir", documents);
}

void TvfVideoView::SetInitialDir(const std::string& folder) {
  const std::string data = Host() ? Host()->DataFolder() : std::string();
  if (data.empty())
    return;
  TIniFile ini((std::filesystem::path(data) / DialogSettingsFile).string());
  ini.WriteString("Main", "InitialDir", folder);
  ini.UpdateFile();
}

bool TvfVideoView::SavePicture(const QImage& frame, const std::string& chosen, int filter, std::string& savedAs,
                               std::string& error) {
  const TPictureTarget target = PictureSaveTarget(chosen, filter);
  savedAs = target.FileName;
  if (target.Jpeg) {
    const std::vector<std::uint8_t> rgb = RgbBytes(frame);
    return WriteJpegFile(target.FileName, rgb, frame.width(), frame.height(), TCustomVideoView::PictureQuality,
                         TJpegWriteMode::Overwrite, error);
  }
  if (frame.save(QString::fromStdString(target.FileName), "BMP"))
    return true;
  error = "the bitmap could not be written";
  return false;
}

void TvfVideoView::SaveImage() {
  FVideo->Grab([this](const QImage& frame) {
    const QStringList filters = {"JPEG or Bitmap (*.jpg *.bmp)", "JPEG (*.jpg)", "Bitmap (*.bmp)"};
    QFileDialog dlg(this, "Save Image", QString::fromStdString(InitialDir()), filters.join(";;"));
    dlg.setObjectName("SaveVideoImageDialog");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
      return;
    const int filter = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    std::string savedAs, error;
    if (!SavePicture(frame, dlg.selectedFiles().front().toStdString(), filter < 1 ? 1 : filter, savedAs, error)) {
      ShowLngMessage(Host() ? Host()->LanguageFile() : nullptr, "ImageNotSaved", "The image could not be saved: #",
                     mbOK, "Error", QString::fromStdString(error));
      return;
    }
    SetInitialDir(std::filesystem::path(savedAs).parent_path().string());
  });
}

// ---- configuration and language ------------------------------------------------

void TvfVideoView::ReadFromIni(TIniFile& ini, const std::string& section) {
  TViewForm::ReadFromIni(ini, section);
  FVideo->Logic().ReadFromIni(ini, section);
  if (FShown)
    FVideo->StartPreview();
}

void TvfVideoView::WriteToIni(TIniFile& ini, const std::string& section) {
  TViewForm::WriteToIni(ini, section);
  FVideo->Logic().WriteToIni(ini, section);
}

void TvfVideoView::ShowSetup() {
  if (!MayChangeViews())
    return;
  TVideoViewSetupDlg dlg(this);
  dlg.exec();
  if (dlg.ViewChanged())
    SetSetupChanged(true);
}

void TvfVideoView::LoadLanguage() {
  TViewForm::LoadLanguage();
  const QString old = Descriptor();
  SetDescriptor(QString::fromStdString(ReadText(Host() ? Host()->LanguageFile() : nullptr, kSection, "Caption", kCaption)));
  if (windowTitle() == old)
    setWindowTitle(Descriptor());
}

void TvfVideoView::SaveLanguage(TIniFile* lng) { WriteText(lng, kSection, "Caption", kCaption); }

TvfVideoView* TvfVideoView::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset, int listIdx) {
  auto* view = new TvfVideoView(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  view->LoadLanguage();
  TCustomVideoView& logic = view->VideoView()->Logic();
  const std::vector<TTrackList*> lists = host ? host->TrackLists() : std::vector<TTrackList*>();
  logic.SetListIdx(listIdx);
  logic.SetEntryIdx(0);
  logic.SetTrackList(lists.empty() ? nullptr : lists.front());
  view->show();
  return view;
}
