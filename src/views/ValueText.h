#pragma once
// Draws a view's value text, centred, readable in any alarm colour.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Fills rect with background and draws text in colour, with an outline
// where the two are too alike (TextOutline).
void PaintValueText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
                    const QColor& background);
