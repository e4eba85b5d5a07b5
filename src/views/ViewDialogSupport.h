#pragma once

#include <QObject>

#include "views/ViewForm.h"

// The window (or dialog) a setup dialog was opened for; a dialog opened for
// a window of another kind has lost its owner.
template <class T>
T* DialogOwner(QObject* owner) {
  auto* typed = qobject_cast<T*>(owner);
  if (!typed) throw EViewDialogError();
  return typed;
}

// A widget with its object name, which language files and tests address.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}
