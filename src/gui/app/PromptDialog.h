#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class PromptDialog;
}

// The one-line prompt: a caption, a description, one edit, OK and "Anuluj".
class PromptDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PromptDialog(QWidget *parent = nullptr);
    ~PromptDialog() override;

    // Shows the prompt modally with the whole initial text selected. True for
    // OK, and `text` then holds the input.
    bool ask(const QString &caption, const QString &description, QString *text, bool masked);

    // Prepares the controls without showing the dialog.
    void prepare(const QString &caption, const QString &description, const QString &text,
                 bool masked);
    QString text() const;
    // A registration is asked: capitals as typed, and `lines` for the text
    // typed so far offered under the edit (SuggestionList), `at_once` even
    // before anything is typed.
    void offer(std::function<QStringList(const QString &)> lines, bool at_once);

private:
    std::unique_ptr<Ui::PromptDialog> ui;
};
