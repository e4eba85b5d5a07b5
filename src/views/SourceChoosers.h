#pragma once

#include <string>
#include <vector>

class QComboBox;

// Fills a data-source chooser with items and selects one (-1: none),
// without announcing the change.
void FillChooser(QComboBox* box, const std::vector<std::string>& items, int selected);
