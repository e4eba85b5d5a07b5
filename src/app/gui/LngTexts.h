#pragma once
// Language texts on Qt widgets. A widget's key is its object name; widgets
// without one keep their texts (their children are still visited).

#include "app/Language.h"

#include <QList>
#include <QString>

class QAction;
class QObject;
class QMenu;
class QWidget;

// Captions (labels, buttons, check and radio boxes, group boxes, tab pages
// and the window title), combo box items (name + "Item" + i), text edit lines
// (name + "Line" + i) and tool tips (name + "Hint") of w and everything
// inside it, from section, else "Common"; a text stays when neither holds it.
void ApplyTexts(QWidget* w, const TIniFile* lng, const QString& section);
// Writes the same keys into section (tool tips only when not empty).
void WriteTexts(QWidget* w, TIniFile* lng, const QString& section);

// Every language goes over the built-in texts (those an object had when the
// first language was applied): a key a file lacks shows the built-in text.

// Text := value under the action's name, tool tip and status tip := under
// name + "Hint".
void ApplyActionTexts(const QList<QAction*>& actions, const TIniFile* lng, const QString& section);
// Every item of menu and its submenus: text := value under the item's name.
void ApplyMenuTexts(QMenu* menu, const TIniFile* lng, const QString& section);

// The message box of ShowMessage on Qt: installed once at start.
void InstallQtMessageBox();

// The text under key, else the built-in text of o (current, the first time).
QString BuiltInLngText(QObject* o, const TIniFile* lng, const QString& section, const QString& key,
                       const QString& current);

// Shorthands for Qt callers.
QString LngText(const TIniFile* lng, const QString& section, const QString& key, const QString& def);
int ShowLngMessage(const TIniFile* lng, const QString& key, const QString& text, int buttons,
                   const QString& titleKey, const QString& param = {});
