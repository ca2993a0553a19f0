/*
 * A one-line prompt: prepare fills the caption, the description and the edit, with its text
 * selected and focused; ask runs it modally and writes the edit back to *text only on OK, leaving
 * it untouched on cancel.
 */
#include "gui/app/TFinput.h"

#include "ui_TFinput.h"

TFinput::TFinput(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFinput>())
{
    ui->setupUi(this);
}

TFinput::~TFinput() = default;

void TFinput::prepare(const QString &caption, const QString &description, const QString &text,
                      bool masked)
{
    setWindowTitle(caption);
    ui->Ldesc->setText(description);
    ui->Etext->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    ui->Etext->setText(text);
    ui->Etext->selectAll();
    ui->Etext->setFocus();
}

QString TFinput::text() const
{
    return ui->Etext->text();
}

bool TFinput::ask(const QString &caption, const QString &description, QString *text, bool masked)
{
    prepare(caption, description, *text, masked);
    if (exec() != QDialog::Accepted)
        return false;
    *text = ui->Etext->text();
    return true;
}
