#include "gui/app/field_width.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace {

// QLineEdit keeps two pixels on each side of its text, and the caret one.
int text_width(const QWidget *field, const QString &sample)
{
    return field->fontMetrics().horizontalAdvance(sample) + 1 + 2 * 2;
}

// A wide rectangle for asking the style what it keeps of it for the text.
constexpr int kProbeWidth = 1000;

} // namespace

void show_whole(QLineEdit *edit, const QString &sample)
{
    QStyleOptionFrame o;
    o.initFrom(edit);
    o.rect = QRect(0, 0, kProbeWidth, edit->sizeHint().height());
    o.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, edit) : 0;
    o.midLineWidth = 0;
    o.state |= QStyle::State_Sunken;
    const QRect text = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &o, edit)
                           .marginsRemoved(edit->textMargins());
    const QMargins frame = edit->contentsMargins();
    edit->setMinimumWidth(text_width(edit, sample) + (kProbeWidth - text.width()) + frame.left() +
                          frame.right());
}

void show_whole(QComboBox *box, const QString &sample)
{
    QStyleOptionComboBox o;
    o.initFrom(box);
    o.editable = true;
    o.rect = QRect(0, 0, kProbeWidth, box->sizeHint().height());
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, box);
    box->setMinimumWidth(text_width(box, sample) + (kProbeWidth - field.width()));
}
