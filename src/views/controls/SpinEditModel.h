#pragma once

#include <functional>
#include <string>

// The logic of the spin field: a position within Min..Max changed by spin
// buttons, by typing, or by dragging the mouse vertically over the field.
class TSpinEditModel {
public:
  double Min() const { return FMin; }
  double Max() const { return FMax; }
  double Position() const { return FPosition; }
  double DefaultPos() const { return FDefaultPos; }
  double Step() const { return FStep; }
  int Dezimal() const { return FDezimal; }
  int Sensivity() const { return FSensivity; }
  bool HexMode() const { return FHexMode; }

  void SetMin(double x);
  void SetMax(double x);
  void SetDefaultPos(double x) { FDefaultPos = x; }
  // Clamped to Min..Max; OnChange fires when the position changed.
  void SetPosition(double x);
  void SetStep(double s);
  void SetDezimal(int d);
  void SetSensivity(int pixels);
  void SetHexMode(bool b);

  // A spin button: `count` steps up (negative: down).
  void Spin(int count);

  // Dragging: `dy` pixels of travel since the last call, upwards positive.
  // One step (ten with Shift) per Sensivity pixels (4 with Ctrl); the rest
  // of the travel is kept for the next call.
  void BeginDrag() { FDragRest = 0; }
  void DragBy(int dy, bool shift, bool ctrl);

  // Dezimal decimals, or four hexadecimal digits in HexMode.
  std::string Text() const;
  // Typed text; false (nothing changed) when it is no number.
  bool SetText(const std::string& text);

  std::function<void()> OnChange;

private:
  double FMin = 0.0;
  double FMax = 100.0;
  double FDefaultPos = 0.0;
  double FPosition = 0.0;
  double FStep = 1.0;
  int FDezimal = 0;
  int FSensivity = 1;
  bool FHexMode = false;
  int FDragRest = 0;
};
