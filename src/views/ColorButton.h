#pragma once

#include <functional>

#include "views/controls/Colors.h"

class QPushButton;
class QWidget;

// A button that shows a colour; a click opens the colour chooser on it and
// passes a chosen colour on.
void ShowColorButton(QPushButton* b, TColor c);
void ConnectColorButton(QPushButton* b, QWidget* dialog, std::function<TColor()> current,
                        std::function<void(TColor)> chosen);
