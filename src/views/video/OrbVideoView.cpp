#include "views/video/OrbVideoView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

#include "views/ViewHost.h"

void PaintOsd(QImage& frame, const TCustomVideoView& view) {
  if (!view.OsdEnabled() || view.OsdText().empty())
    return;
  const TOsdSettings& osd = view.Osd();
  QPainter p(&frame);
  const QFont font = ToQFont(osd.Font);
  p.setFont(font);
  const QFontMetrics fm(font);
  const QString text = ToQString(view.OsdText());
  const QRect r(osd.Left, osd.Top, fm.horizontalAdvance(text), fm.height());
  if (!osd.Transparent)
    p.fillRect(r, ToQColor(osd.BkColor));
  p.setPen(ToQColor(osd.Font.Color));
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

std::vector<std::uint8_t> RgbBytes(const QImage& image) {
  const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
  const int w = rgb.width(), h = rgb.height();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y) * w * 3, rgb.constScanLine(y), static_cast<std::size_t>(w) * 3);
  return out;
}

TOrbVideoView::TOrbVideoView(TViewHost* host, QWidget* parent)
    : QWidget(parent),
      FHost(host),
      FRefresh(TTrackBinding::RefreshDelayMs, [this] { FLogic.Refresh(); }),
      FClock([this] { FLogic.Tick(); }),
      FLogic(FRefresh, FClock, &FMetrics, host) {
  setObjectName("OrbVideoView");
  resize(326, 220);
  setMouseTracking(false);
  FLogic.OnTextChanged = [this] { update(); };
  FLogic.OnLayoutChanged = [this] { update(); };
  FLogic.OnTitleChanged = [this] {
    update();
    if (OnTitleChanged)
      OnTitleChanged(ToQString(FLogic.Title()));
  };
  FLogic.OnStorePicture = [this](const std::string& code) {
    Grab([this, code](const QImage& frame) {
      const std::vector<std::uint8_t> rgb = RgbBytes(frame);
      FLogic.SavePicture(code, rgb, frame.width(), frame.height());
    });
  };
}

TOrbVideoView::~TOrbVideoView() {
  // The capture thread calls into this widget: it ends first.
  if (FSource)
    FSource->Stop();
}

void TOrbVideoView::Log(const std::string& line) const {
  if (OnLog)
    OnLog(line);
  else if (FHost)
    FHost->WriteLog(line);
}

void TOrbVideoView::SetSource(std::unique_ptr<TVideoSource> source) {
  if (FSource)
    FSource->Stop();
  FSource = std::move(source);
  if (!FSource)
    return;
  FSource->SetOnFrameReady([this] {
    // One queued call at a time: the mailbox holds the newest frame anyway.
    if (!FPosted.exchange(true))
      QMetaObject::invokeMethod(this, [this] { FrameArrived(); }, Qt::QueuedConnection);
  });
  FSource->SetOnLost([this](const std::string& reason) {
    QMetaObject::invokeMethod(this, [this, r = ToQString(reason)] { CameraLost(r); }, Qt::QueuedConnection);
  });
}

bool TOrbVideoView::StartPreview(QString* error) {
  if (!FSource)
    return false;
  FSource->Stop();
  TVideoChoice c = FLogic.Choice();
  std::string e;
  bool ok = FSource->SetDevice(c.Device, e) && FSource->SetInput(c.Input, e) && FSource->SetSize(c.Size, e) &&
            FSource->SetStandard(c.Standard, e) && FSource->SetFrameRate(c.FrameRate, e) && FSource->Start(e);
  c.Device = FSource->Device();
  c.Input = FSource->Input();
  c.Size = FSource->Size();
  c.Standard = FSource->Standard();
  FLogic.SetChoice(c);
  FStatus = ok ? QString() : ToQString(e);
  if (!ok)
    Log("Video View: " + e);
  if (error)
    *error = FStatus;
  update();
  return ok;
}

void TOrbVideoView::StopPreview() {
  if (FSource)
    FSource->Stop();
}

void TOrbVideoView::Grab(TGrab grab) { FGrabs.push_back(std::move(grab)); }

void TOrbVideoView::FrameArrived() {
  FPosted = false;
  if (!FSource || !FSource->TakeFrame(FFrame))
    return;
  QImage image(FFrame.Rgb.data(), FFrame.Width, FFrame.Height, FFrame.Width * 3, QImage::Format_RGB888);
  // The frame's buffer goes back to the source: the picture keeps a copy.
  FShown = image.copy();
  FLogic.SetFrameSize(FFrame.Width, FFrame.Height);
  PaintOsd(FShown, FLogic);
  if (!FGrabs.empty()) {
    TGrab grab = std::move(FGrabs.front());
    FGrabs.pop_front();
    grab(FShown);
  }
  const TVideoPictureRect& r = FLogic.Picture();
  update(r.Left, r.Top, r.Width, r.Height);
}

void TOrbVideoView::CameraLost(const QString& reason) {
  FStatus = reason;
  Log("Video View: " + reason.toStdString());
  update();
}

void TOrbVideoView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TVideoPictureRect& r = FLogic.Picture();
  const int title = FLogic.TitleHeight();
  const QRect picture(r.Left, r.Top, r.Width, r.Height);
  // The background around the picture only: the picture covers the rest.
  QRegion around(rect());
  if (!FShown.isNull())
    around -= picture;
  for (const QRect& part : around)
    p.fillRect(part, palette().window());
  if (title > 0) {
    p.setFont(ToQFont(FLogic.TitleFont()));
    p.setPen(ToQColor(FLogic.TitleFont().Color));
    p.drawText(QRect(0, 0, width(), title), Qt::AlignCenter, ToQString(FLogic.Title()));
  }
  if (!FShown.isNull())
    p.drawImage(picture, FShown);
  if (!FStatus.isEmpty()) {
    p.setPen(palette().windowText().color());
    p.drawText(rect().adjusted(4, title, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, FStatus);
  }
}

void TOrbVideoView::resizeEvent(QResizeEvent*) { FLogic.SetPanelSize(width(), height()); }

void TOrbVideoView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton)
    FLogic.MouseDown(e->position().toPoint().x(), e->position().toPoint().y());
  QWidget::mousePressEvent(e);
}

void TOrbVideoView::mouseMoveEvent(QMouseEvent* e) {
  FLogic.MouseMove(e->position().toPoint().x(), e->position().toPoint().y());
  QWidget::mouseMoveEvent(e);
}

void TOrbVideoView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton)
    FLogic.MouseUp();
  QWidget::mouseReleaseEvent(e);
}
