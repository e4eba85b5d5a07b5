#include "views/controls/OrbDrawPage.h"

#include <cmath>

void TOrbDrawPage::Clear() {
  if (FModified && OnNotSaved)
    OnNotSaved();
  FObjects.clear();
  FModified = false;
  if (OnChange)
    OnChange();
}

template <typename T>
T& TOrbDrawPage::Add(std::unique_ptr<T> obj) {
  T& ref = *obj;
  FObjects.push_back(std::move(obj));
  FModified = true;
  if (OnChange)
    OnChange();
  return ref;
}

TMyText& TOrbDrawPage::AddText(const TRectMM& rect, const TMyFont& font, TMyTextAlignment alignment,
                               const std::string& text) {
  auto t = std::make_unique<TMyText>();
  t->Rect = rect;
  t->Font = font;
  t->Alignment = alignment;
  t->Text = text;
  return Add(std::move(t));
}

TMyImage& TOrbDrawPage::AddImage(const TRectMM& rect, const TRectMM& sourceRect, int layer,
                                 const TBitmapData& bitmap) {
  auto i = std::make_unique<TMyImage>();
  i->Rect = rect;
  i->SourceRect = sourceRect;
  i->Layer = layer;
  i->Bitmap = bitmap;
  return Add(std::move(i));
}

TMyGraphObj& TOrbDrawPage::AddLine(const TRectMM& rect) {
  auto l = std::make_unique<TMyLine>();
  l->Rect = rect;
  return Add(std::move(l));
}

TMyGraphObj& TOrbDrawPage::AddRect(const TRectMM& rect, bool filled) {
  auto r = std::make_unique<TMyRect>();
  r->Rect = rect;
  r->Filled = filled;
  return Add(std::move(r));
}

TMyGraphObj& TOrbDrawPage::AddElli(const TRectMM& rect, bool filled) {
  auto e = std::make_unique<TMyElli>();
  e->Rect = rect;
  e->Filled = filled;
  return Add(std::move(e));
}

TOrbDrawPage::TDeviceRect TOrbDrawPage::ToDevice(const TRectMM& r, double dpiX, double dpiY) {
  const long left = std::lround(MMToPixels(r.Left, dpiX));
  const long top = std::lround(MMToPixels(r.Top, dpiY));
  const long right = std::lround(MMToPixels(r.Right, dpiX));
  const long bottom = std::lround(MMToPixels(r.Bottom, dpiY));
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}
