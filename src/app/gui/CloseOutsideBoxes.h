#pragma once
// Closing the main window on request from outside (the desktop session ends).

class QWidget;

// Closes the window as the operator would, but never from inside the event
// loop of an open box: a worker may be waiting for that box, and closing
// stops the workers, which would then wait for each other. Open boxes are
// rejected first; the window is closed once control is back in the main
// event loop.
void CloseOutsideBoxes(QWidget* window);
