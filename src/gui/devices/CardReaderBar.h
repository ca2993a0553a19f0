#pragma once

#include <QObject>
#include <QString>

#include <array>

class QFrame;
class StatusPanel;

// The upper status bar StatusBar2 of the card reader, panels 0 to 8:
// "Czytnik:" and the port's state, "Ost. zdarzenie:" and the time of the
// last code, "Ost. karta:" and the last card number, "Ost. ważenie:" and the
// number of the last document the terminal made, then the text of the last
// event, which takes the rest of the bar.
class CardReaderBar : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPanels = 9;

    // Fills `bar` (its layout) with the panels.
    explicit CardReaderBar(QFrame *bar, QObject *parent = nullptr);

    StatusPanel *panel(int index) const { return panels_[size_t(index)]; }

    void show_port(const QString &text);
    void show_code_time(const QString &time);
    void show_card(const QString &number);
    void show_document(const QString &number);
    void show_event(const QString &text);

private:
    std::array<StatusPanel *, kPanels> panels_{};
};
