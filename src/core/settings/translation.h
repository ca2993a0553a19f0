#pragma once

#include "core/settings/messages.h"
#include "core/store/data_folder.h"
#include "core/store/ini_file.h"

#include <QList>
#include <QString>

#include <optional>

// The interface translation (tr_i_de.ini) and the message translation
// (tr_m_de.ini) of the data folder. Whoever puts the two files there changes
// the language; every text they lack stays Polish, and so does everything
// when they are missing or cannot be read.

// One key of the interface file: a section names a window, the key a text of
// it ("Caption", a control's name, name + "_hint", "LVlast.Columns[0]",
// "StatusBar.Panels[0]", "CBx.Items[0]").
struct InterfaceKey
{
    QString section;
    QString key;
};

// Every key the interface file is read for, window by window in a fixed
// order. No other key of the file is read.
const QList<InterfaceKey> &interface_keys();

// The text the interface file gives to one listed key.
struct InterfaceText
{
    QString section;
    QString key;
    QString text;
};

class InterfaceTexts
{
public:
    InterfaceTexts() = default;
    // The listed keys that the file holds, in list order.
    explicit InterfaceTexts(const IniFile &file);

    // Missing or unreadable files give no texts.
    static InterfaceTexts read(const DataFolder &data);

    const QList<InterfaceText> &all() const { return texts_; }
    QList<InterfaceText> of_section(const QString &section) const;
    std::optional<QString> value(const QString &section, const QString &key) const;
    // The file's text for the key, or `current` when it has none.
    QString text(const QString &section, const QString &key, const QString &current) const;

private:
    QList<InterfaceText> texts_;
};

// The section of the message file that holds a message key (the window whose
// message it is); empty for a key that belongs to no section.
QString message_section(const QString &key);

// Sets every message to its built-in Polish text, then to the text the file
// gives under the key's section.
void translate_messages(MessageTable &messages, const IniFile &file);
// The same from tr_m_de.ini of the data folder.
void translate_messages(MessageTable &messages, const DataFolder &data);
