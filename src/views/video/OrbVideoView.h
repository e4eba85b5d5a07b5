#pragma once

#include <QImage>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include "views/QtIntervalTimer.h"
#include "views/QtRefreshTimer.h"
#include "views/controls/QtTextMetrics.h"
#include "views/video/CustomVideoView.h"
#include "views/video/VideoSource.h"

class TViewHost;

// Draws the on-screen text into a frame, where the logic puts it.
void PaintOsd(QImage& frame, const TCustomVideoView& view);
// The frame's pixels as 8-bit RGB without row padding.
std::vector<std::uint8_t> RgbBytes(const QImage& image);

// The video view control: the title above the camera's picture, fitted and
// centred, with the on-screen text painted into each frame before it is
// shown or grabbed.
class TOrbVideoView : public QWidget {
  Q_OBJECT
public:
  using TGrab = std::function<void(const QImage& frame)>;

  explicit TOrbVideoView(TViewHost* host, QWidget* parent = nullptr);
  ~TOrbVideoView() override;

  TCustomVideoView& Logic() { return FLogic; }
  const TCustomVideoView& Logic() const { return FLogic; }

  // The camera (nullptr: none). The view owns it.
  void SetSource(std::unique_ptr<TVideoSource> source);
  TVideoSource* Source() const { return FSource.get(); }
  // Applies the view's choices to the source (clamped to its lists; the
  // logic keeps what the source took) and starts it. False with the
  // reason, which the view also shows.
  bool StartPreview(QString* error = nullptr);
  void StopPreview();
  bool Previewing() const { return FSource && FSource->Running(); }

  // The next frame, OSD included, goes to grab; grabs queued together are
  // served by consecutive frames, in order.
  void Grab(TGrab grab);
  int PendingGrabs() const { return static_cast<int>(FGrabs.size()); }
  // The newest frame shown (OSD included).
  const QImage& Shown() const { return FShown; }
  // What the picture area says when there is no picture (a lost camera).
  const QString& StatusText() const { return FStatus; }

  // A frame from the source, on the user-interface thread.
  void FrameArrived();

  QSize sizeHint() const override { return {326, 220}; }

  std::function<void(const QString& title)> OnTitleChanged;
  std::function<void(const std::string& line)> OnLog;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  void CameraLost(const QString& reason);
  void Log(const std::string& line) const;

  TViewHost* FHost;
  TQtTextMetrics FMetrics;
  TQtRefreshTimer FRefresh;
  TQtIntervalTimer FClock;
  TCustomVideoView FLogic;
  std::unique_ptr<TVideoSource> FSource;
  TVideoFrame FFrame;
  QImage FShown;
  std::deque<TGrab> FGrabs;
  std::atomic<bool> FPosted{false};
  QString FStatus;
};
