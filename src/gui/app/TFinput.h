#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFinput;
}

// The one-line prompt: a caption, a description, one edit, OK and "Anuluj".
class TFinput : public QDialog
{
    Q_OBJECT
public:
    explicit TFinput(QWidget *parent = nullptr);
    ~TFinput() override;

    // Shows the prompt modally with the whole initial text selected. True for
    // OK, and `text` then holds the input.
    bool ask(const QString &caption, const QString &description, QString *text, bool masked);

    // Prepares the controls without showing the dialog.
    void prepare(const QString &caption, const QString &description, const QString &text,
                 bool masked);
    QString text() const;

private:
    std::unique_ptr<Ui::TFinput> ui;
};
