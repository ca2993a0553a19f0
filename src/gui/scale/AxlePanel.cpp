/*
 * Builds the Pa_wheels panel in code and mirrors the live scale's AxleSession: state_changed,
 * rows_changed, current_changed and limit_changed each refresh one part of it. The buttons and the
 * prompts only ask the operator and forward to the session or LiveScale; the panel never edits
 * rows itself. set_axle_state also emits weighing_allowed, and is run again whenever the indicator
 * changes, so the main window learns whether the weighing buttons may be used. The current-reading
 * widget is built without a parent so the main window can place it elsewhere.
 */
#include "gui/scale/AxlePanel.h"

#include "core/scale/live_scale.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/icons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The banner colour and the message key shown for one session state.
struct StateLook
{
    QColor colour;
    const char *key;
};

StateLook look_of(AxleSession::State state)
{
    // Ready, and any value not named in the cases, leaves the switch and gets the green ready
    // look.
    switch (state) {
    case AxleSession::State::InProgress:
        return {QColor(187, 0, 0), "M_FMAIN_WHEELS_IN_PROGRESS"};
    case AxleSession::State::Finished:
        return {QColor(17, 17, 153), "M_FMAIN_WHEELS_FINNISHED"};
    case AxleSession::State::Ready:
        break;
    }
    return {QColor(0, 128, 0), "M_FMAIN_WHEELS_READY"};
}

} // namespace

AxlePanel::AxlePanel(Station &station, LiveScale &live, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), station_(station), live_(live), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("Pa_wheels"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("Pa_wheels_top"));
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setAutoFillBackground(true);
    banner_->setMinimumHeight(24);
    layout->addWidget(banner_);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("LVwheels"));
    list_->setColumnCount(3);
    // The first, unnamed column holds only the overload icon.
    list_->setHeaderLabels({QString(), QStringLiteral("Oś"), QStringLiteral("Masa")});
    list_->setRootIsDecorated(false);
    list_->setToolTip(QStringLiteral("Kliknij dwukrotnie aby edytować protokół"));
    list_->setStyleSheet(QStringLiteral("QTreeWidget { background: silver; }"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    list_->setFont(font);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->setMinimumWidth(190);
    // A double click on any row emits the same signal; which row was clicked is not passed on.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { emit edit_requested(); });
    layout->addWidget(list_, 1);

    auto *limit_row = new QHBoxLayout;
    auto *limit_label = new QLabel(QStringLiteral("Maks.masa/oś:"), this);
    limit_label->setObjectName(QStringLiteral("Lmax_wheel_weight0"));
    limit_ = new QPushButton(this);
    limit_->setObjectName(QStringLiteral("Bmax_wheel_weight"));
    limit_row->addWidget(limit_label);
    limit_row->addWidget(limit_, 1);
    layout->addLayout(limit_row);

    auto *buttons = new QHBoxLayout;
    stop_ = new QPushButton(QStringLiteral(" Zakończ"), this);
    stop_->setObjectName(QStringLiteral("BBwheels_stop"));
    stop_->setToolTip(QStringLiteral("Zakończ ważenie"));
    delete_ = new QPushButton(this);
    delete_->setObjectName(QStringLiteral("BBwheels_delete"));
    delete_->setToolTip(QStringLiteral("Usuń ważenie"));
    icons::style_icon_when_shown(delete_, QStyle::SP_TrashIcon);
    buttons->addWidget(stop_, 1);
    buttons->addWidget(delete_);
    layout->addLayout(buttons);

    // Created without a parent, so it is not shown inside this panel or deleted with it; the main
    // window takes it through current_reading().
    current_ = new QWidget;
    auto *current_row = new QHBoxLayout(current_);
    current_row->setContentsMargins(0, 0, 0, 0);
    auto *current_label = new QLabel(QStringLiteral("Masa bieżąca:"), current_);
    current_label->setObjectName(QStringLiteral("Ldisplay_wheels_curr_weight0"));
    reading_ = new QLabel(current_);
    reading_->setObjectName(QStringLiteral("Ldisplay_wheels_curr_weight"));
    reading_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    current_row->addWidget(current_label);
    current_row->addWidget(reading_, 1);

    connect(stop_, &QPushButton::clicked, this, &AxlePanel::finish);
    connect(delete_, &QPushButton::clicked, this, &AxlePanel::discard);
    connect(limit_, &QPushButton::clicked, this, &AxlePanel::change_limit);

    AxleSession &axles = live_.axles();
    connect(&axles, &AxleSession::state_changed, this, &AxlePanel::set_axle_state);
    connect(&axles, &AxleSession::rows_changed, this, &AxlePanel::show_rows);
    // Readings arrive as text and go to the label unchanged.
    connect(&axles, &AxleSession::current_changed, reading_, &QLabel::setText);
    connect(&axles, &AxleSession::limit_changed, this, &AxlePanel::show_limit);
    // Switching between the axle scale and a platform changes what the
    // weighing buttons may do.
    connect(&live_, &LiveScale::indicator_selected, this,
            [this] { set_axle_state(live_.axles().state()); });
    // The signals cover only later changes, so the limit, the rows, the reading and the state are
    // shown once here. show_rows(-1) fills the rows without selecting one.
    show_limit(station_.settings.Maks_masa_osi);
    show_rows(-1);
    reading_->setText(axles.current_text());
    set_axle_state(axles.state());
}

void AxlePanel::set_axle_state(AxleSession::State state)
{
    const StateLook look = look_of(state);
    banner_->setText(station_.messages.text(look.key));
    banner_->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; font-weight: bold; }")
            .arg(look.colour.name()));
    // Stop works only during a weighing and delete only after it; Ready disables both.
    stop_->setEnabled(state == AxleSession::State::InProgress);
    delete_->setEnabled(state == AxleSession::State::Finished);
    // Example: with a platform indicator selected, axle_mode is false and weighing is allowed in
    // any state; with the axle scale selected, it is allowed only when ready_to_weigh is true.
    const bool allowed = !live_.axle_mode() || live_.axles().ready_to_weigh();
    emit weighing_allowed(allowed);
}

void AxlePanel::finish()
{
    // A false result from finish is reported only as an information message.
    if (!live_.axles().finish())
        dialogs_.information(this, station_.messages.text("M_FMAIN_NO_CURRENT_WHEELS_WEIGHT"));
}

void AxlePanel::discard()
{
    if (!dialogs_.confirm(this, station_.messages.text("M_FMAIN_CONFIRM_DELETE_WHEEL_WEIGHT")))
        return;
    // Discarding goes through LiveScale rather than the session directly.
    live_.discard_axles();
}

void AxlePanel::change_limit()
{
    Dialogs::Prompt prompt;
    prompt.caption = station_.messages.text("M_FMAIN_CHANGE_MAX_AXIS_WEIGHT");
    prompt.description = station_.messages.text("M_FMAIN_ENTER_MAX_AXIS_WEIGHT");
    // The prompt is prefilled from the settings value.
    prompt.text = QString::number(station_.settings.Maks_masa_osi);
    if (!dialogs_.input(this, prompt))
        return;
    // The session parses and validates the text; a rejected text brings the wrong-weight error.
    if (!live_.axles().set_limit_text(prompt.text))
        dialogs_.error(this, station_.messages.text("M_FWEIGHT_WRONG_WEIGHT"));
}

void AxlePanel::show_rows(int touched)
{
    const QList<AxleSession::Row> &rows = live_.axles().rows();
    // Items are reused. Surplus items are deleted from the end, missing ones are created, and
    // existing ones are rewritten. Example: 4 items and 2 rows removes items 3 and 4, then
    // rewrites items 1 and 2.
    while (list_->topLevelItemCount() > rows.size())
        delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem *item = list_->topLevelItem(int(i));
        if (!item) {
            // Alignment is set only on new items; reused items keep what they already have.
            item = new QTreeWidgetItem(list_);
            item->setTextAlignment(1, Qt::AlignCenter);
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        }
        const AxleSession::Row &row = rows[i];
        item->setIcon(0, row.icon == AxleSession::kIconOverloaded ? icons::axle_overloaded()
                                                                  : icons::axle_within_limit());
        item->setData(0, Qt::UserRole, row.icon);
        // Axles are numbered from 1 by their position in the list.
        item->setText(1, QString::number(i + 1));
        item->setText(2, axle_mass_text(row.load, station_));
    }
    // A touched index out of range, such as -1, leaves the selection and focus as they are.
    if (touched >= 0 && touched < list_->topLevelItemCount()) {
        list_->setCurrentItem(list_->topLevelItem(touched));
        list_->setFocus();
    }
}

void AxlePanel::show_limit(int limit)
{
    limit_->setText(QString::number(limit) + QStringLiteral(" kg"));
}
