#include "app/gui/LngTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

std::string S(const QString& s) { return s.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Lines of a text edit, as shown.
QStringList EditLines(QWidget* w) {
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText().split('\n');
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText().split('\n');
  return {};
}

void SetEditLines(QWidget* w, const QStringList& lines) {
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(lines.join('\n'));
  if (auto* e = qobject_cast<QTextEdit*>(w)) e->setPlainText(lines.join('\n'));
}

// The text an object was made with, kept when the first language is applied:
// every language is applied over it, so a key a file lacks shows the
// built-in text, never the previous language's.
QString BuiltIn(QObject* o, const QString& slot, const QString& current) {
  const QByteArray name = ("lngBuiltIn" + slot).toUtf8();
  const QVariant kept = o->property(name.constData());
  if (kept.isValid()) return kept.toString();
  o->setProperty(name.constData(), current);
  return current;
}

// An action's hint: its status tip, else a tool tip of its own (without one
// Qt shows the caption as tool tip).
QString Hint(const QAction* a) {
  if (!a->statusTip().isEmpty()) return a->statusTip();
  const QAction plain(a->text());
  return a->toolTip() == plain.toolTip() ? QString() : a->toolTip();
}

bool IsEdit(QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w); }

// Widgets with a caption: get and set it. Tab pages have their caption on
// the tab widget.
QTabWidget* TabOf(QWidget* page, int& index) {
  QWidget* stack = page->parentWidget();
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  index = tabs ? tabs->indexOf(page) : -1;
  return index >= 0 ? tabs : nullptr;
}

bool Caption(QWidget* w, QString& text) {
  int tab = -1;
  if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
  else if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
  else if (QTabWidget* t = TabOf(w, tab)) text = t->tabText(tab);
  else if (w->isWindow()) text = w->windowTitle();
  else return false;
  return true;
}

void SetCaption(QWidget* w, const QString& text) {
  int tab = -1;
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
  else if (QTabWidget* t = TabOf(w, tab)) t->setTabText(tab, text);
  else if (w->isWindow()) w->setWindowTitle(text);
}

// Qt names its own inner widgets "qt_..."; they are no controls of ours.
bool HasKey(const QString& name) { return !name.isEmpty() && !name.startsWith("qt_"); }

template <class F>
void ForEachWidget(QWidget* w, F&& f) {
  f(w);
  // A tab bar's buttons are Qt's own; its captions are the pages'.
  if (qobject_cast<QTabBar*>(w)) return;
  for (QObject* child : w->children())
    if (auto* cw = qobject_cast<QWidget*>(child))
      if (!cw->isWindow()) ForEachWidget(cw, f);  // other windows apply their own texts
}

}  // namespace

void ApplyTexts(QWidget* root, const TIniFile* lng, const QString& section) {
  if (!root) return;
  const std::string sec = S(section);
  ForEachWidget(root, [&](QWidget* w) {
    const QString name = w->objectName();
    if (!HasKey(name)) return;
    auto lookup = [&](const QString& key, const QString& current) {
      return Q(LookupText(lng, sec, S(key), S(BuiltIn(w, key, current))));
    };
    QString caption;
    if (Caption(w, caption)) SetCaption(w, lookup(name, caption));
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      const int selected = c->currentIndex();
      QStringList items;
      for (int i = 0; i < c->count(); ++i) items << lookup(name + "Item" + QString::number(i), c->itemText(i));
      const bool blocked = c->blockSignals(true);
      for (int i = 0; i < items.size(); ++i) c->setItemText(i, items[i]);
      c->setCurrentIndex(selected);
      c->blockSignals(blocked);
    }
    if (IsEdit(w)) {
      QStringList lines = EditLines(w);
      for (int i = 0; i < lines.size(); ++i) lines[i] = lookup(name + "Line" + QString::number(i), lines[i]);
      SetEditLines(w, lines);
    }
    w->setToolTip(lookup(name + "Hint", w->toolTip()));
  });
}

void WriteTexts(QWidget* root, TIniFile* lng, const QString& section) {
  if (!root || !lng) return;
  const std::string sec = S(section);
  lng->BeginUpdate();
  ForEachWidget(root, [&](QWidget* w) {
    const QString name = w->objectName();
    if (!HasKey(name)) return;
    QString caption;
    if (Caption(w, caption)) WriteText(lng, sec, S(name), S(caption));
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i)
        WriteText(lng, sec, S(name + "Item" + QString::number(i)), S(c->itemText(i)));
    if (IsEdit(w)) {
      const QStringList lines = EditLines(w);
      for (int i = 0; i < lines.size(); ++i) WriteText(lng, sec, S(name + "Line" + QString::number(i)), S(lines[i]));
    }
    if (!w->toolTip().isEmpty()) WriteText(lng, sec, S(name + "Hint"), S(w->toolTip()));
  });
  lng->EndUpdate();
}

void ApplyActionTexts(const QList<QAction*>& actions, const TIniFile* lng, const QString& section) {
  const std::string sec = S(section);
  for (QAction* a : actions) {
    const QString name = a->objectName();
    if (name.isEmpty()) continue;
    a->setText(Q(ReadText(lng, sec, S(name), S(BuiltIn(a, "Text", a->text())))));
    // The hint is tool tip and status tip alike.
    const QString hint = Q(ReadText(lng, sec, S(name + "Hint"), S(BuiltIn(a, "Hint", Hint(a)))));
    a->setToolTip(hint);
    a->setStatusTip(hint);
  }
}

void ApplyMenuTexts(QMenu* menu, const TIniFile* lng, const QString& section) {
  if (!menu) return;
  const std::string sec = S(section);
  for (QAction* a : menu->actions()) {
    if (!a->objectName().isEmpty())
      a->setText(Q(ReadText(lng, sec, S(a->objectName()), S(BuiltIn(a, "Text", a->text())))));
    if (QMenu* sub = QMenu::menuInAction(a)) ApplyMenuTexts(sub, lng, section);
  }
}

void InstallQtMessageBox() {
  SetMessageBoxHandler([](const std::string& text, const std::string& title, int buttons) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(Q(title));
    QString shown = Q(text);
    shown.replace("\r\n", "\n");
    box.setText(shown);
    switch (buttons) {
      case mbYesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
      case mbYesNoCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
      case QMessageBox::Yes: return int(idYes);
      case QMessageBox::No: return int(idNo);
      case QMessageBox::Cancel: return int(idCancel);
      default: return buttons == mbOK ? int(idOK) : buttons == mbYesNo ? int(idNo) : int(idCancel);
    }
  });
}

QString BuiltInLngText(QObject* o, const TIniFile* lng, const QString& section, const QString& key,
                       const QString& current) {
  return LngText(lng, section, key, BuiltIn(o, "Text", current));
}

QString LngText(const TIniFile* lng, const QString& section, const QString& key, const QString& def) {
  return Q(ReadText(lng, S(section), S(key), S(def)));
}

int ShowLngMessage(const TIniFile* lng, const QString& key, const QString& text, int buttons,
                   const QString& titleKey, const QString& param) {
  return ShowMessage(lng, S(key), S(text), buttons, S(titleKey), S(param));
}
