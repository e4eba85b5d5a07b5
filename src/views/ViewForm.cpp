#include "views/ViewForm.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

#include "app/AccessLock.h"
#include "app/gui/LngTexts.h"
#include "views/ViewFormRules.h"
#include "views/ViewHost.h"
#include "views/ViewNames.h"

namespace {

TViewRect ToViewRect(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

}  // namespace

TViewForm::TViewForm(const QString& componentName, TViewHost* host, QWidget* parent)
    : QMdiSubWindow(parent), FHost(host), FClient(new QWidget), FPanel(new QWidget(FClient)),
      FPopup(new QMenu(this)), FDescriptor(componentName) {
  setObjectName(componentName);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(componentName);
  setWindowIcon(QApplication::windowIcon());
  FPanel->setObjectName("ViewPanel");
  auto* layout = new QVBoxLayout(FClient);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPanel);
  FClient->setMinimumSize(MinimumClientWidth, MinimumClientHeight);
  setWidget(FClient);
  resize(200, 150);
  FNormalBounds = geometry();

  FPopup->setObjectName("PopupMenu1");
  FViewProperties = FPopup->addAction("View Properties");
  FViewProperties->setObjectName("pmViewProperties");
  FWindowFrameItem = FPopup->addAction("Fix View");
  FWindowFrameItem->setObjectName("pmWindowFrame");
  FWindowFrameItem->setCheckable(true);
  connect(FViewProperties, &QAction::triggered, this, [this] { ShowSetup(); });
  connect(FWindowFrameItem, &QAction::triggered, this, [this] {
    if (MayChangeViews())
      SetWindowFrame(!FWindowFrame);
    FWindowFrameItem->setChecked(!FWindowFrame);
  });
  FPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FPanel, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { FPopup->popup(FPanel->mapToGlobal(pos)); });
}

TViewForm::~TViewForm() {
  // A fixed panel lies on the main window, outside this window's children.
  if (!FWindowFrame && FPanel)
    delete FPanel;
}

bool TViewForm::MayChangeViews() const { return FHost && FHost->CheckAccess(arViews); }

QList<TViewForm*> TViewForm::Views(QMdiArea* area) {
  QList<TViewForm*> views;
  if (!area)
    return views;
  for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
    if (auto* v = qobject_cast<TViewForm*>(w))
      views.append(v);
  return views;
}

QString TViewForm::FreeName(QMdiArea* area, const QString& kindName) {
  const QList<TViewForm*> views = Views(area);
  auto inUse = [&](const std::string& name) {
    for (const TViewForm* v : views)
      if (v->ComponentName().compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
        return true;
    return false;
  };
  return QString::fromStdString(FirstFreeViewName(kindName.toStdString(), inUse));
}

// ---- fixing ---------------------------------------------------------------

void TViewForm::SetWindowFrame(bool frame) {
  if (frame == FWindowFrame || !mdiArea())
    return;
  if (!frame) {
    ApplyFrame(false);
    return;
  }
  const QList<TViewForm*> views = Views(mdiArea());
  std::vector<TViewRect> bounds;
  std::vector<bool> fixed;
  for (const TViewForm* v : views) {
    bounds.push_back(ToViewRect(v->WindowBounds()));
    fixed.push_back(!v->WindowFrame());
  }
  for (int i : UnfixOrder(bounds, fixed, static_cast<int>(views.indexOf(this))))
    views[i]->ApplyFrame(true);
}

void TViewForm::ApplyFrame(bool frame) {
  QWidget* surface = mdiArea() ? mdiArea()->window() : nullptr;
  if (frame == FWindowFrame || !surface || !FPanel)
    return;
  BeforeFrameChange();
  FSetupChanged = true;
  if (frame) {
    FPanel->setParent(FClient);
    FClient->layout()->addWidget(FPanel);
    FPanel->show();
    show();
  } else {
    const TViewRect r = FixedPanelBounds(ToViewRect(WindowBounds()), FYCtrlOffset);
    FClient->layout()->removeWidget(FPanel);
    FPanel->setParent(surface);
    FPanel->setGeometry(r.Left, r.Top, r.Width, r.Height);
    FPanel->show();
    FPanel->raise();
    hide();
  }
  FWindowFrame = frame;
  FWindowFrameItem->setChecked(!frame);
  if (OnChangeFrame)
    OnChangeFrame();
  AfterFrameChange();
}

// ---- geometry -------------------------------------------------------------

void TViewForm::GeometryChanged() {
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
    return;
  const QRect now = geometry();
  if (now == FNormalBounds)
    return;
  FNormalBounds = now;
  if (!FReading && isVisible())
    FSetupChanged = true;
}

QSize TViewForm::sizeHint() const {
  return FNormalBounds.isValid() ? FNormalBounds.size().expandedTo(minimumSizeHint()) : QSize(200, 150);
}

void TViewForm::moveEvent(QMoveEvent* e) {
  QMdiSubWindow::moveEvent(e);
  GeometryChanged();
}

void TViewForm::resizeEvent(QResizeEvent* e) {
  QMdiSubWindow::resizeEvent(e);
  GeometryChanged();
}

void TViewForm::showEvent(QShowEvent* e) {
  QMdiSubWindow::showEvent(e);
  LoadLanguage();
}

// ---- configuration --------------------------------------------------------

void TViewForm::ReadFromIni(TIniFile& ini, const std::string& section) {
  FCfgFile = &ini;
  const TViewWindowKeys k = TViewWindowKeys::Read(ini, section);
  FReading = true;
  setGeometry(k.Bounds.Left, k.Bounds.Top, k.Bounds.Width, k.Bounds.Height);
  FNormalBounds = geometry();
  setWindowTitle(QString::fromStdString(k.Caption));
  SetWindowFrame(k.WindowFrame);
  if (k.WindowState == TViewWindowKeys::wsMinimized)
    setWindowState(Qt::WindowMinimized);
  else if (k.WindowState == TViewWindowKeys::wsMaximized)
    setWindowState(Qt::WindowMaximized);
  FReading = false;
}

void TViewForm::WriteToIni(TIniFile& ini, const std::string& section) {
  FCfgFile = &ini;
  TViewWindowKeys k;
  k.Bounds = ToViewRect(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized) ? FNormalBounds : geometry());
  k.Caption = windowTitle().toStdString();
  k.WindowFrame = FWindowFrame;
  k.WindowState = windowState() & Qt::WindowMinimized   ? TViewWindowKeys::wsMinimized
                  : windowState() & Qt::WindowMaximized ? TViewWindowKeys::wsMaximized
                                                        : TViewWindowKeys::wsNormal;
  k.Write(ini, section);
}

// ---- language -------------------------------------------------------------

void TViewForm::LoadLanguage() {
  const TIniFile* lng = FHost ? FHost->LanguageFile() : nullptr;
  for (QAction* a : FPopup->actions())
    if (!a->objectName().isEmpty())
      a->setText(BuiltInLngText(a, lng, "PopupMenus", a->objectName(), a->text()));
}

void TViewForm::SaveLanguage(TIniFile*) {}
