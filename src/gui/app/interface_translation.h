#pragma once

#include "core/settings/translation.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The texts of a window that the keys of the interface file name (see
// InterfaceKey): its title, a control's caption or hint, a column title of a
// list, an item of a combo box, a panel of the status bar. Controls are
// found by object name inside the window, never inside another window it
// owns.

// A switch whose caption follows its state keeps its captions, off and on,
// in this property (a QStringList); the keys Name.States[0] and
// Name.States[1] name them.
inline constexpr char kStateTextsProperty[] = "waga_state_texts";

// The text a key stands for now; nothing when the window has no such text.
std::optional<QString> interface_text(QWidget *window, const QString &key);
// Replaces it; false when the window has no such text.
bool set_interface_text(QWidget *window, const QString &key, const QString &text);

// Replaces the texts that `texts` gives for the window's section. Returns the
// keys whose text the window does not have.
QStringList translate_window(QWidget *window, const QString &section, const InterfaceTexts &texts);
