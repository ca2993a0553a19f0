/*
 * Fills and runs a one-line prompt: prepare puts the caption, description and initial text in
 * place, ask shows it modally and copies the edit's text back only on OK, and offer hangs a
 * suggestion list under the edit.
 */
#include "gui/app/PromptDialog.h"

#include "ui_PromptDialog.h"

#include "gui/app/SuggestionList.h"

#include <QProxyStyle>

namespace {

// A hidden text shows one "*" per character, whatever the desktop style's
// own password character is.
class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        // Only the password character is replaced; every other hint goes on to the desktop style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

PromptDialog::PromptDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::PromptDialog>())
{
    ui->setupUi(this);
    auto *stars = new StarPasswordStyle;
    // Parented to the dialog so the style is deleted with it, since setStyle does not take
    // ownership.
    stars->setParent(this);
    ui->Etext->setStyle(stars);
}

PromptDialog::~PromptDialog() = default;

void PromptDialog::prepare(const QString &caption, const QString &description, const QString &text,
                           bool masked)
{
    setWindowTitle(caption);
    ui->Ldesc->setText(description);
    ui->Etext->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    ui->Etext->setText(text);
    ui->Etext->selectAll();
    ui->Etext->setFocus();
}

void PromptDialog::offer(std::function<QStringList(const QString &)> lines, bool at_once)
{
    // The list is a child of the edit, so it lives as long as the field and no pointer is kept
    // here.
    auto *list = new SuggestionList(ui->Etext, std::move(lines));
    if (at_once)
        list->offer_on_entering();
}

QString PromptDialog::text() const
{
    return ui->Etext->text();
}

bool PromptDialog::ask(const QString &caption, const QString &description, QString *text,
                       bool masked)
{
    prepare(caption, description, *text, masked);
    if (exec() != QDialog::Accepted)
        return false;
    *text = ui->Etext->text();
    return true;
}
