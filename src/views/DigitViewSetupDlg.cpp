#include "views/DigitViewSetupDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "views/NexDigitView.h"
#include "views/SourceChoosers.h"
#include "views/ValueText.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewHost.h"
#include "views/controls/QtTextMetrics.h"
#include "views/vfDigitView.h"

namespace {

// The five alarm levels as the view will draw them with the chosen colours
// and mode, outline included.
class TAlarmPreview : public QWidget {
public:
  TAlarmPreview(const TDigitViewSetup& setup, const TCustomDigitView& view) : FSetup(setup), FView(view) {
    setObjectName("pnlAlarmPreview");
    setMinimumHeight(32);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const TDigitViewSetup::TSettings& v = FSetup.Settings();
    QFont font = ToQFont(FView.TextFont());
    font.setPixelSize(std::max(height() - 10, 8));
    const int w = width() / 5;
    for (int level = 0; level < 5; ++level) {
      const TColor alarm = level == asNoAlarm ? (v.Mode == acFontColor ? v.TextColor : v.TextBackGround)
                                              : FView.AlarmColors()[static_cast<size_t>(level)];
      const TColor text = v.Mode == acFontColor ? alarm : v.TextColor;
      const TColor back = v.Mode == acBackGround ? alarm : v.TextBackGround;
      PaintValueText(p, QRect(level * w + 1, 1, w - 2, height() - 2), "88.8", font, ToQColor(text), ToQColor(back));
    }
  }

private:
  const TDigitViewSetup& FSetup;
  const TCustomDigitView& FView;
};

}  // namespace

TDigitViewSetupDlg::TDigitViewSetupDlg(QWidget* owner)
    : TIniLngDialog("DigitViewSetupDlg", "Setup DigitView", owner), FView(DialogOwner<TvfDigitView>(owner)),
      FSetup(std::make_unique<TDigitViewSetup>(FView->Host() ? FView->Host()->TrackLists()
                                                             : std::vector<TTrackList*>())),
      FList(Named(new QComboBox, "cbSourceList")), FSet(Named(new QComboBox, "cbDevice")),
      FTrack(Named(new QComboBox, "cbParameter")), FTitle(Named(new QLineEdit, "edTitle")),
      FTitleVisible(Named(new QCheckBox("Title Visible"), "cbTitleVisible")),
      FUseCaption(Named(new QCheckBox("Use Device Name"), "cbUseDeviceName")),
      FUseName(Named(new QCheckBox("Use Parameter Name"), "cbUseParameterName")),
      FFont(Named(new QPushButton("Font"), "btnFont")), FDigitColor(Named(new QPushButton, "btnDigitColor")),
      FTitleBack(Named(new QPushButton, "btnTitleBackground")), FDigitBack(Named(new QPushButton, "btnDigitBackground")),
      FMode(Named(new QComboBox, "cbAlarmMode")), FOk(Named(new QPushButton("OK"), "btnOK")),
      FCancel(Named(new QPushButton("Cancel"), "btnCancel")), FHelp(Named(new QPushButton("&Help"), "btnHelp")),
      FApply(Named(new QPushButton("Apply"), "btnApply")) {
  auto* source = Named(new QGroupBox("Data Source Selection"), "gbDataSource");
  auto* sourceForm = new QFormLayout(source);
  sourceForm->addRow(Named(new QLabel("Source List:"), "lbSourceList"), FList);
  sourceForm->addRow(Named(new QLabel("Device:"), "lbDevice"), FSet);
  sourceForm->addRow(Named(new QLabel("Parameter:"), "lbParameter"), FTrack);

  auto* text = Named(new QGroupBox("Text Setup"), "gbTextSetup");
  auto* textForm = new QFormLayout(text);
  textForm->addRow(Named(new QLabel("Title:"), "lbTitle"), FTitle);
  textForm->addRow(FTitleVisible);
  textForm->addRow(FUseCaption);
  textForm->addRow(FUseName);
  textForm->addRow(FFont);
  textForm->addRow(Named(new QLabel("Digit Color:"), "lbDigitColor"), FDigitColor);
  textForm->addRow(Named(new QLabel("Title Background:"), "lbTitleBackground"), FTitleBack);
  textForm->addRow(Named(new QLabel("Digit Background:"), "lbDigitBackground"), FDigitBack);

  auto* alarm = Named(new QGroupBox("Alarm Setup"), "gbAlarmSetup");
  auto* alarmLayout = new QVBoxLayout(alarm);
  FMode->addItems({"Alarm Off", "Font Color Change", "Background Color"});
  alarmLayout->addWidget(FMode);
  FPreview = new TAlarmPreview(*FSetup, FView->DigitView()->Logic());
  alarmLayout->addWidget(FPreview);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {FOk, FCancel, FHelp, FApply}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source);
  layout->addWidget(text);
  layout->addWidget(alarm);
  layout->addLayout(buttons);

  TDigitViewSetup& s = *FSetup;
  connect(FList, &QComboBox::currentIndexChanged, this, [this](int i) {
    FSetup->ChooseList(i);
    Show();
  });
  connect(FSet, &QComboBox::currentIndexChanged, this, [this](int i) {
    FSetup->ChooseSet(i);
    Show();
  });
  connect(FTrack, &QComboBox::currentIndexChanged, this, [this](int i) {
    FSetup->ChooseTrack(i);
    Show();
  });
  connect(FTitle, &QLineEdit::textEdited, this, [this](const QString& t) {
    FSetup->EditTitle(ToStdString(t));
    Show();
  });
  connect(FTitleVisible, &QCheckBox::toggled, this, [this](bool b) {
    FSetup->SetTitleVisible(b);
    Show();
  });
  connect(FUseCaption, &QCheckBox::toggled, this, [this](bool b) {
    FSetup->SetUseTrackCaption(b);
    Show();
  });
  connect(FUseName, &QCheckBox::toggled, this, [this](bool b) {
    FSetup->SetUseTrackName(b);
    Show();
  });
  connect(FMode, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= acOff && i <= acBackGround)
      FSetup->SetMode(static_cast<TAlarmColorMode>(i));
    FPreview->update();
  });
  connect(FFont, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, ToQFont(FSetup->Settings().TitleFont), this);
    if (ok)
      FSetup->SetTitleFont(FromQFont(f, FSetup->Settings().TitleFont));
  });
  connect(FDigitColor, &QPushButton::clicked, this,
          [this] { ChooseColor(FDigitColor, FSetup->Settings().TextColor, &TDigitViewSetup::SetTextColor); });
  connect(FTitleBack, &QPushButton::clicked, this, [this] {
    ChooseColor(FTitleBack, FSetup->Settings().TitleBackGround, &TDigitViewSetup::SetTitleBackGround);
  });
  connect(FDigitBack, &QPushButton::clicked, this, [this] {
    ChooseColor(FDigitBack, FSetup->Settings().TextBackGround, &TDigitViewSetup::SetTextBackGround);
  });
  connect(FApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(FOk, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FHelp, &QPushButton::clicked, this, [this] {
    if (FView->Host())
      FView->Host()->ShowHelpTopic(HelpTopic);
  });

  // Working copies; filling the widgets is no edit.
  s.Load(FView->DigitView()->Logic(), FView->WindowFrame());
  Show();
  SetLngFile(FView->Host() ? FView->Host()->LanguageFile() : nullptr);
  s.State().Reset();
}

void TDigitViewSetupDlg::Show() {
  const TDigitViewSetup& s = *FSetup;
  const TDigitViewSetup::TSettings& v = s.Settings();
  FillChooser(FList, s.ListItems(), s.ListChoice());
  FillChooser(FSet, s.SetItems(), v.ListIdx);
  FillChooser(FTrack, s.TrackItems(), v.EntryIdx);
  const QSignalBlocker b1(FTitle), b2(FTitleVisible), b3(FUseCaption), b4(FUseName), b5(FMode);
  if (FTitle->text() != ToQString(v.Title))
    FTitle->setText(ToQString(v.Title));
  FTitleVisible->setChecked(v.TitleVisible);
  FTitleVisible->setEnabled(s.TitleVisibleEnabled());
  FTitle->setEnabled(s.TitleEditEnabled());
  FTitleBack->setEnabled(s.TitleEditEnabled());
  FFont->setEnabled(s.FontEnabled());
  FUseCaption->setChecked(v.UseTrackCaption);
  FUseName->setChecked(v.UseTrackName);
  FMode->setCurrentIndex(v.Mode);
  ShowColorButton(FDigitColor, v.TextColor);
  ShowColorButton(FTitleBack, v.TitleBackGround);
  ShowColorButton(FDigitBack, v.TextBackGround);
  FPreview->update();
}

void TDigitViewSetupDlg::ShowColorButton(QPushButton* b, TColor c) {
  QPalette pal = b->palette();
  pal.setColor(QPalette::Button, ToQColor(c));
  b->setPalette(pal);
  b->setAutoFillBackground(true);
}

void TDigitViewSetupDlg::ChooseColor(QPushButton* b, TColor current, void (TDigitViewSetup::*set)(TColor)) {
  const QColor c = QColorDialog::getColor(ToQColor(current), this);
  if (!c.isValid())
    return;
  (FSetup.get()->*set)(FromQColor(c));
  ShowColorButton(b, FromQColor(c));
  FPreview->update();
}

void TDigitViewSetupDlg::Apply() {
  FSetup->Apply(FView->DigitView()->Logic(), [this](const std::string& title) {
    FView->setWindowTitle(ToQString(title));
  });
}
