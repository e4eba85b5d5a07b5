#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <stdexcept>
#include <string>

class QAction;
class QMdiArea;
class QMenu;
class TIniFile;
class TViewHost;

// A setup dialog opened for a view of another kind.
class EViewDialogError : public std::runtime_error {
public:
  EViewDialogError() : std::runtime_error("Help, Dialog lost it's Owner") {}
};

// The base of every view window: a child window of the main window's
// document area holding one view control in its panel. It can be "fixed":
// the panel then leaves the window frame and lies on the main window where
// the window was, so that a screen of views looks like one panel.
class TViewForm : public QMdiSubWindow {
  Q_OBJECT
public:
  // The component name is also the window's object name, its caption and
  // first descriptor, and its configuration section.
  TViewForm(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);
  ~TViewForm() override;

  QString ComponentName() const { return objectName(); }
  TViewHost* Host() const { return FHost; }
  QWidget* ViewPanel() const { return FPanel; }
  QMenu* PopupMenu1() const { return FPopup; }
  QAction* ViewPropertiesItem() const { return FViewProperties; }
  QAction* WindowFrameItem() const { return FWindowFrameItem; }
  // The kind's display name ("Digital View"), from the language file.
  const QString& Descriptor() const { return FDescriptor; }

  // Moved, resized, frame switched or setup confirmed with changes: the main
  // window offers to save the configuration.
  bool SetupChanged() const { return FSetupChanged; }
  void SetSetupChanged(bool b) { FSetupChanged = b; }

  bool WindowFrame() const { return FWindowFrame; }
  // Unfixing also unfixes every fixed view whose window overlaps this one.
  void SetWindowFrame(bool frame);
  // Height of the main window's tool bar area, for placing a fixed panel.
  int YCtrlOffset() const { return FYCtrlOffset; }
  void SetYCtrlOffset(int n) { FYCtrlOffset = n; }
  // The window's bounds in the document area (kept while fixed).
  QRect WindowBounds() const { return geometry(); }

  // The configuration file of the last ReadFromIni or WriteToIni.
  TIniFile* CfgFile() const { return FCfgFile; }
  TIniFile* SettingsFile() const { return FSettingsFile; }
  void SetSettingsFile(TIniFile* ini) { FSettingsFile = ini; }

  // After the frame was switched (a fixed view has no window caption).
  std::function<void()> OnChangeFrame;

  // Window keys, then (in the kinds) their own keys.
  virtual void ReadFromIni(TIniFile& ini, const std::string& section);
  virtual void WriteToIni(TIniFile& ini, const std::string& section);
  // Every kind opens its setup dialog, after the access check for views.
  virtual void ShowSetup() = 0;
  // Captions of the context menu from section "PopupMenus"; kinds add theirs.
  virtual void LoadLanguage();
  virtual void SaveLanguage(TIniFile* lng);
  virtual void BeforeFrameChange() {}
  virtual void AfterFrameChange() {}

  // Its saved or default size, so that the area's arrangements (cascade)
  // keep the view readable.
  QSize sizeHint() const override;
  // The smallest client area in which a view still shows something.
  static constexpr int MinimumClientWidth = 80;
  static constexpr int MinimumClientHeight = 48;

  // The view windows of an area, in its order.
  static QList<TViewForm*> Views(QMdiArea* area);
  // kindName, or kindName + "_n" with the first free n.
  static QString FreeName(QMdiArea* area, const QString& kindName);

protected:
  void SetDescriptor(const QString& d) { FDescriptor = d; }
  // The access check for view changes; false without a host.
  bool MayChangeViews() const;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void ApplyFrame(bool frame);
  void GeometryChanged();

  TViewHost* FHost;
  QWidget* FClient;
  QPointer<QWidget> FPanel;
  QMenu* FPopup;
  QAction* FViewProperties;
  QAction* FWindowFrameItem;
  QString FDescriptor;
  bool FSetupChanged = false;
  bool FWindowFrame = true;
  int FYCtrlOffset = 0;
  bool FReading = false;
  QRect FNormalBounds;
  TIniFile* FCfgFile = nullptr;
  TIniFile* FSettingsFile = nullptr;
};
