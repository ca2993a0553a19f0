// A person's walk through the program: log in on the real main window and
// press only what a person can press (visible to its window and enabled),
// opening every window on the way. A window the walk cannot reach so is
// named in the failure. The same walk by an operator without rights finds
// the controls each right guards unusable, and the edit of a finished
// weighing refused on every road to it. On the way every window is looked
// at as on the weighbridge's 1366x768 screen: it fits, it opens centred on
// its parent, and its name and registration fields show a long one whole.
#include "core/app/main_lists.h"
#include "core/scale/scale.h"
#include "core/settings/operator_file.h"
#include "gui/app/MainListsView.h"
#include "gui/app/MainWindow.h"
#include "gui/app/MainWindowActions.h"
#include "gui/app/Startup.h"
#include "gui/app/StatusPanel.h"
#include "gui/app/function_keys.h"
#include "gui/print/PrintPreviewDialog.h"
#include "gui/reports/ReportWindow.h"
#include "gui/settings/LoginDialog.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/gui/main_window_fixture.h"
#include "support/gui/master_fixture.h"
#include "support/gui/model_testers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

namespace {

// The walk is made on the screen of a weighbridge PC: the offscreen
// platform's own screen is 800x800, where a big window could not be centred.
const bool screen_set = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" WAGA_TEST_SOURCE_DIR
                                   "/tests/support/gui/screen-1366x768.json");
    return true;
}();

const OperatorList kOperators = {
    {kAdministrator, "351"}, {"Kasia", "Tajne"}, {"Małgorzata Wiśniewska", "Hasło1"}};

// What the walk must open, named as the failure names it.
const QStringList kWindows = {
    "TFclient",
    "TFmaterial",
    "TFcars",
    "TFreport",
    "TFreport: Raport podstawowy",
    "TFreport: Raport wg. szablonu",
    "TFreport: Karty przekazania odpadu",
    "TFreport: Karty ewidencji odpadu",
    "TFparams",
    "TFparams: Połączenie z wagą",
    "TFparams: Uprawnienia",
    "TFparams: Wygląd",
    "TFparams: Drukarka A4",
    "TFparams: Drukarka term.",
    "TFparams: Inne",
    "TFparams: Waga osiowa",
    "TFparams: Czytnik kart",
    "TFparams: Wyświetlacz",
    "TFparams: Kamery",
    "TFlogin: operatorzy",
    "TFwazenie: ważenie początkowe",
    "TFwazenie: ważenie końcowe",
    "TFwazenie: ważenie pojedyncze",
    "TFwazenie: ważenie pośrednie",
    "TFwazenie: edycja ważenia początkowego",
    "TFwazenie: edycja ważenia zakończonego",
    "TFautoadd_weights",
    "TFclient_edit",
    "TFmaterial_edit",
    "TFcars_edit",
    "TFcalendar",
    "TFreport2_layout",
    "TFmaterial_multi",
    "TFprint_preview",
};

// The controls the six rights guard, as "window.control".
const QStringList kGuarded = {
    "TForm1.BBparams",
    "TForm1.SBdel_site",
    "TForm1.SBdel_last",
    "TForm1.SBedit_last",
    "TFreport.SBedit_last",
    "TFclient.BBedit",
    "TFclient.BBdelete",
    "TFmaterial.BBedit",
    "TFmaterial.BBdelete",
    "TFwazenie.BBchange_weight",
    "TFwazenie.BBchange_weight_in",
    "TFwazenie.BBchange_weight_out",
};

QString document_name(WeighingMode m)
{
    switch (m) {
    case WeighingMode::Initial:
        return "TFwazenie: ważenie początkowe";
    case WeighingMode::Final:
        return "TFwazenie: ważenie końcowe";
    case WeighingMode::Single:
        return "TFwazenie: ważenie pojedyncze";
    case WeighingMode::Intermediate:
        return "TFwazenie: ważenie pośrednie";
    case WeighingMode::EditOpen:
        return "TFwazenie: edycja ważenia początkowego";
    case WeighingMode::EditFinished:
        return "TFwazenie: edycja ważenia zakończonego";
    }
    return "TFwazenie";
}

bool usable(QWidget *window, QWidget *control)
{
    return control && control->isVisibleTo(window) && control->isEnabled();
}

// Closes a window the walk opened, as its cancel would.
void close_window(QWidget *w)
{
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    else
        w->close();
}

// A 1366x768 screen less a 40-pixel panel and a 30-pixel title bar.
const QSize kScreenRoom(1366, 768 - 40 - 30);

// The size a window takes at the least and as it opens.
QString too_big(QWidget *w, const QString &as)
{
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    const QSize opened = w->size();
    if (least.width() <= kScreenRoom.width() && least.height() <= kScreenRoom.height() &&
        opened.width() <= kScreenRoom.width() && opened.height() <= kScreenRoom.height())
        return {};
    return QStringLiteral("%1: at least %2x%3, opens %4x%5")
        .arg(as)
        .arg(least.width())
        .arg(least.height())
        .arg(opened.width())
        .arg(opened.height());
}

// Long but real names and registrations, and the fields that must show
// them whole at the window's default size.
struct LongText
{
    const char *window;
    const char *field; // a line edit, or an editable combo box
    const char *text;
};
const LongText kLongTexts[] = {
    {"TFwazenie", "CBregistry", "WPI 12345 XYZ9"},
    {"TFwazenie", "CBregistry2", "WPI 12345 XYZ9"},
    {"TFwazenie", "CBkierowca", "Grzegorz Brzęczyszczykiewicz"},
    {"TFwazenie", "Eclient_shortname", "BRZĘCZYSZCZYKIEWICZ"},
    {"TFwazenie", "Eclient_name", "PHU Grzegorz Brzęczyszczykiewicz Sp. z o.o."},
    {"TFwazenie", "Etransport_name", "PHU Grzegorz Brzęczyszczykiewicz Sp. z o.o."},
    {"TFcars_edit", "Eclient_name", "PHU Grzegorz Brzęczyszczykiewicz Sp. z o.o."},
    {"TFcars_edit", "Eregistry", "WPI 12345X"}, // the editor takes 10 characters
    {"TFcars_edit", "Edriver", "Grzegorz Brzęczyszczykiewicz"},
    {"TFreport", "Enr_rej", "WPI 12345 XYZ9"},
    {"TFreport", "Ekierowca", "Grzegorz Brzęczyszczykiewicz"},
};

// The pixels a line edit has for its text: its contents less the frame,
// the text margins and the two pixels QLineEdit keeps on each side.
int text_room(QLineEdit *e)
{
    QStyleOptionFrame o;
    o.initFrom(e);
    o.rect = e->contentsRect();
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    o.midLineWidth = 0;
    o.state |= QStyle::State_Sunken;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
    return r.marginsRemoved(e->textMargins()).width() - 2 * 2;
}

// Where a dialog belongs: centred on its parent window, pushed back onto
// the screen where it would stand over an edge.
QString misplaced(QWidget *w, const QString &as)
{
    QWidget *parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (!parent)
        return as + ": no parent to be centred on";
    QRect want = w->frameGeometry();
    want.moveCenter(parent->frameGeometry().center());
    const QRect screen = w->screen()->availableGeometry();
    if (want.right() > screen.right())
        want.moveRight(screen.right());
    if (want.bottom() > screen.bottom())
        want.moveBottom(screen.bottom());
    if (want.left() < screen.left())
        want.moveLeft(screen.left());
    if (want.top() < screen.top())
        want.moveTop(screen.top());
    const QPoint off = w->frameGeometry().topLeft() - want.topLeft();
    if (std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2 && screen.contains(w->frameGeometry()))
        return {};
    return QStringLiteral("%1: at %2,%3 %4x%5, centred on %6 at %7,%8")
        .arg(as)
        .arg(w->frameGeometry().x())
        .arg(w->frameGeometry().y())
        .arg(w->width())
        .arg(w->height())
        .arg(parent->objectName())
        .arg(want.x())
        .arg(want.y());
}

// The long texts of kLongTexts that `window` cuts, with what they need.
QStringList cut_texts(QWidget *window)
{
    QStringList cut;
    for (const LongText &t : kLongTexts) {
        if (window->objectName() != QLatin1String(t.window))
            continue;
        QWidget *field = window->findChild<QWidget *>(QLatin1String(t.field));
        auto *combo = qobject_cast<QComboBox *>(field);
        QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(field);
        if (!edit) {
            cut << QStringLiteral("%1.%2: no such field").arg(t.window, t.field);
            continue;
        }
        const QString text = QString::fromUtf8(t.text);
        const int need = edit->fontMetrics().horizontalAdvance(text) + 1; // and the caret
        if (need > text_room(edit))
            cut << QStringLiteral("%1.%2: \"%3\" needs %4 pixels, has %5")
                       .arg(t.window, t.field, text)
                       .arg(need)
                       .arg(text_room(edit));
    }
    return cut;
}

// The parts of `window` squeezed below what their layout needs: their
// controls would overlap.
QStringList squeezed(QWidget *window, const QString &as)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->layout() || !w->isVisibleTo(window))
            continue;
        const QSize need = w->layout()->minimumSize();
        if (w->width() + 1 < need.width() || w->height() + 1 < need.height())
            out << QStringLiteral("%1: %2 is %3x%4, its controls need %5x%6")
                       .arg(as, w->objectName())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need.width())
                       .arg(need.height());
    }
    return out;
}

struct Walk
{
    QStringList reached;
    QStringList too_big;        // windows that do not fit the screen, with their sizes
    QStringList misplaced;      // dialogs not centred on their parents
    QStringList cut;            // long names and registrations shown cut
    QStringList squeezed_parts; // parts of windows narrower than their controls
    QStringList usable_guarded; // of kGuarded, those a person could press

    // Notes which of the guarded controls of `window` a person could press.
    void note(QWidget *window, const QString &as)
    {
        for (const QString &g : kGuarded) {
            if (!g.startsWith(as + '.'))
                continue;
            auto *c = window->findChild<QWidget *>(g.section('.', 1));
            if (usable(window, c) && !usable_guarded.contains(g))
                usable_guarded << g;
        }
    }

    // Presses `button` of `window` when a person could; `before` runs just
    // before (to queue the answers to the questions on the way), `inside` in
    // the modal window that opens, which is then closed. Returns whether a
    // window opened.
    bool open(QWidget *window, const char *button, std::function<QString(QWidget *)> name_of,
              std::function<void(QWidget *)> inside = {}, std::function<void()> before = {})
    {
        auto *b = window->findChild<QAbstractButton *>(QString::fromLatin1(button));
        if (!usable(window, b))
            return false;
        if (before)
            before();
        bool opened = false;
        QTimer act;
        act.setSingleShot(true);
        QObject::connect(&act, &QTimer::timeout, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || m == window)
                return;
            opened = true;
            QApplication::setActiveWindow(m);
            test_models_of(m);
            reached << name_of(m);
            if (const QString big = ::too_big(m, reached.last()); !big.isEmpty())
                too_big << big;
            if (const QString at = ::misplaced(m, reached.last()); !at.isEmpty())
                misplaced << at;
            cut << cut_texts(m);
            squeezed_parts << squeezed(m, reached.last());
            if (inside)
                inside(m);
            close_window(m);
        });
        act.start(0);
        b->click();
        // A press that opened nothing must not act on a later window.
        act.stop();
        return opened;
    }

    // Clicks the tab titled `text` when a person could.
    static void to_page(QTabWidget *tabs, const QString &text)
    {
        QTabBar *bar = tabs->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == text && tabs->isTabVisible(i) && tabs->isTabEnabled(i))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        }
    }

    // Clicks every tab of `tabs` a person can see and use, naming each page.
    void pages(QTabWidget *tabs, const QString &prefix)
    {
        QTabBar *bar = tabs->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i) || !bar->isVisible())
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            if (tabs->currentIndex() == i && tabs->widget(i)->isVisible())
                reached << prefix + ": " + tabs->tabText(i);
        }
    }
};

QString named(QWidget *w)
{
    return w->objectName();
}

// Acts in the modal window named `name` once it is shown, as its operator
// would; a window that never shows leaves `act` undone.
void when_modal(const QString &name, std::function<void(QWidget *)> act)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, name, act] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || m->objectName() != name)
            return;
        poll->stop();
        poll->deleteLater();
        QApplication::setActiveWindow(m);
        act(m);
    });
    poll->start();
}

} // namespace

class TestWalk : public QObject
{
    Q_OBJECT
private slots:
    void administrator_reaches_every_window();
    void operator_name_shown_whole_data();
    void operator_name_shown_whole();
    void operator_without_rights_data();
    void operator_without_rights();
    void whole_weighing_by_keys();
    void dialogs_open_in_one_place();

private:
    MainWindow *start(const QString &name, const QString &password, const QByteArray &konfig);
    void walk(MainWindow *w, Walk &walk);
    void select_first_row(QWidget *window, const char *view);

    MainWindowFixture f_;
};

MainWindow *TestWalk::start(const QString &name, const QString &password, const QByteArray &konfig)
{
    ScratchStation &st = f_.new_station();
    st.put("operator.txt", operator_file_bytes(kOperators));
    st.put("konfig.ini", "Masa_w_Mg=0\r\n" + konfig);
    st.put("vat.txt", "23\r\n");
    st.put("material.txt", crlf({"Piasek\t0\t0\tT\t10.00\t23\t12.30\t1\t0"}));
    st.put("klient.txt", crlf({"K1\tKowal\tJan Kowal\tul. Polna 1\t\t"}));
    st.put("plac.txt", crlf({"A 1\tdw-1/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1000\t0\t1000"}));
    st.put("202612.txt", crlf({"B 2\tdw-2/2026\t\t\t\t\t\t2026-12-12, 06:00:00\t2026-12-12, "
                               "06:30:00\t1000\t5000\t4000"}));
    st.put("pojazdy.txt", crlf({"A 1\tJan\tKowal\tul. Polna 1\tK1\t\t\t\t"}));
    st.put("szablon.txt", QByteArray());
    st.put("auto_waga.txt", "2026-12-12, 05:41:07\t15000\r\n");
    MainWindow *w = f_.create({name, password});
    if (!w)
        return nullptr;
    w->show();
    (void)QTest::qWaitForWindowExposed(w);
    if (!w->activate() || f_.startup().station().operator_name != name)
        return nullptr;
    QApplication::setActiveWindow(w);
    return w;
}

void TestWalk::select_first_row(QWidget *window, const char *view)
{
    auto *v = child<QTableView>(window, view);
    if (!usable(window, v) || v->model()->rowCount() == 0)
        return;
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(0, 0)).center());
}

void TestWalk::walk(MainWindow *w, Walk &walk)
{
    walk.note(w, "TForm1");
    // Every table the walk fills is checked as a model on the way.
    test_models_of(w);
    f_.set_weight(30000);

    auto document = [&walk](QWidget *d) {
        walk.note(d, "TFwazenie");
        const WeighingMode mode = qobject_cast<WeighingDocumentDialog *>(d)->mode();
        if (mode == WeighingMode::Final)
            walk.open(d, "BBmaterial_multi", named);
        return document_name(mode);
    };
    auto yes = [this] { f_.dialogs.answer(Dialogs::Answer::Yes); };

    // The master windows and their editors.
    for (const char *b : {"BBclient", "BBmaterial", "BBcars"}) {
        walk.open(w, b, [&walk](QWidget *m) {
            walk.note(m, m->objectName());
            walk.open(m, "BBadd", named);
            return m->objectName();
        });
    }

    // The weighing document in every mode the main window offers.
    walk.open(w, "BBweight1", document);
    walk.open(w, "BBweight_single", document);
    select_first_row(w, "LVsite");
    walk.open(w, "BBweight2", document);
    select_first_row(w, "LVsite");
    walk.open(w, "BBweight_middle", document);
    select_first_row(w, "LVsite");
    walk.open(w, "BBedit_site", document);
    select_first_row(w, "LVlast");
    walk.open(w, "SBedit_last", document, {}, yes);

    // The captured weighings.
    walk.open(w, "SBautoadd_weights", named);

    // The report, its pages, and its edit of the selected weighing.
    walk.open(w, "BBreport", [&](QWidget *report) {
        auto *tabs = child<QTabWidget>(report, "PCreport");
        walk.pages(tabs, "TFreport");
        Walk::to_page(tabs, "Raport wg. szablonu");
        walk.open(report, "BBadd_layout", named);
        Walk::to_page(tabs, "Raport podstawowy");
        walk.open(report, "SBcalendar_from", named);
        walk.open(report, "BBclient", named);
        walk.open(report, "BBreport_refresh", named);
        select_first_row(report, "LVreport");
        // The reprint's preview; closing it is " Powrót", so no ticket is asked.
        walk.open(report, "BBprint_weight_doc", named, {}, yes);
        walk.note(report, "TFreport");
        walk.open(report, "SBedit_last", document, {}, yes);
        return report->objectName();
    });

    // The settings, each of their tabs, and the operators' management.
    walk.open(w, "BBparams", [&](QWidget *params) {
        auto *tabs = child<QTabWidget>(params, "PageControl1");
        walk.pages(tabs, "TFparams");
        Walk::to_page(tabs, "Uprawnienia");
        walk.open(params, "BBlogin", [](QWidget *login) {
            auto *l = qobject_cast<LoginDialog *>(login);
            return l && l->mode() == LoginDialog::Mode::Manage
                       ? QStringLiteral("TFlogin: operatorzy")
                       : login->objectName();
        });
        return params->objectName();
    });
}

void TestWalk::administrator_reaches_every_window()
{
    MainWindow *w = start(kAdministrator, "351", {});
    QVERIFY(w);
    Walk walk;
    this->walk(w, walk);
    for (const QString &name : kWindows)
        QVERIFY2(walk.reached.contains(name), qPrintable("not reached: " + name));
    // Every window fits a 1366x768 screen. The main window takes the screen
    // it opens on, title bar and all, and could give way to a panel.
    const QRect room = w->screen()->availableGeometry();
    QVERIFY2(room.contains(w->frameGeometry()) && w->frameGeometry().width() == room.width() &&
                 w->frameGeometry().height() > room.height() - 40,
             qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                            .arg(w->frameGeometry().x())
                            .arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())
                            .arg(room.x())
                            .arg(room.y())
                            .arg(room.width())
                            .arg(room.height())));
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    QVERIFY2(least.width() <= kScreenRoom.width() && least.height() <= kScreenRoom.height(),
             qPrintable(QStringLiteral("at least %1x%2").arg(least.width()).arg(least.height())));
    QVERIFY2(walk.too_big.isEmpty(), qPrintable(walk.too_big.join("; ")));
    QVERIFY2(walk.misplaced.isEmpty(), qPrintable(walk.misplaced.join("; ")));
    QVERIFY2(walk.cut.isEmpty(), qPrintable(walk.cut.join("; ")));
    QVERIFY2(walk.squeezed_parts.isEmpty(), qPrintable(walk.squeezed_parts.join("; ")));
    // Nothing on the way was refused.
    QCOMPARE(f_.dialogs.errors(), QStringList());
    QVERIFY(f_.dialogs.all_answers_used());
    for (const QString &g : kGuarded)
        QVERIFY2(walk.usable_guarded.contains(g), qPrintable("not usable: " + g));
}

// The status bar shows the logged operator's name whole at the window's
// default size; the panels of the ports and printers give way to it.
void TestWalk::operator_name_shown_whole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("administrator") << kAdministrator << "351";
    QTest::newRow("long name") << QString::fromUtf8("Małgorzata Wiśniewska") << "Hasło1";
}

void TestWalk::operator_name_shown_whole()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    MainWindow *w = start(name, password, {});
    QVERIFY(w);
    // On the narrowest screen in use, 1024x768.
    w->resize(1024, 686);
    StatusPanel *panel = w->status_panel(9);
    QCOMPARE(panel->text(), name);
    // What the operator sees of the panel: its text room, and none of it
    // pushed past the window's edge.
    auto room = [w, panel] {
        const int right = std::min(panel->geometry().right(), w->width() - 1);
        const QRect seen = panel->contentsRect().intersected(
            QRect(0, 0, right - panel->geometry().left() + 1, panel->height()));
        return seen.width() - 2 * (panel->margin() + 2);
    };
    const int need = panel->fontMetrics().horizontalAdvance(name);
    QTRY_VERIFY2(
        need <= room(),
        qPrintable(
            QStringLiteral("\"%1\" needs %2 pixels, has %3").arg(name).arg(need).arg(room())));
}

void TestWalk::operator_without_rights_data()
{
    QTest::addColumn<QByteArray>("konfig");
    QTest::addColumn<QStringList>("usable");
    // Every right withheld (each is on by default).
    QTest::newRow("all six") << QByteArray() << QStringList();
    // The edit of finished weighings allowed, but not its masses.
    QTest::newRow("masses only") << QByteArray("Tylko_admin_edytuje_wazenia_zakonczone=0\r\n")
                                 << QStringList{"TForm1.SBedit_last", "TFreport.SBedit_last"};
    QTest::newRow("none") << QByteArray("Tylko_admin_usuwa_wazenia_poczatkowe=0\r\n"
                                        "Tylko_admin_usuwa_wazenia_zakonczone=0\r\n"
                                        "Tylko_admin_edytuje_wazenia_zakonczone=0\r\n"
                                        "Tylko_admin_edytuje_klientow=0\r\n"
                                        "Tylko_admin_edytuje_materialy=0\r\n"
                                        "Tylko_admin_edytuje_mase=0\r\n")
                          << QStringList(kGuarded.mid(1));
}

void TestWalk::operator_without_rights()
{
    QFETCH(QByteArray, konfig);
    QFETCH(QStringList, usable);
    MainWindow *w = start("Kasia", "Tajne", konfig);
    QVERIFY(w);
    Walk walk;
    this->walk(w, walk);
    // The settings button is there for everybody, and usable by the
    // administrator only.
    QVERIFY(child<QWidget>(w, "BBparams")->isVisibleTo(w));
    QVERIFY(!walk.reached.contains("TFparams"));
    QVERIFY(!walk.reached.contains("TFlogin: operatorzy"));
    std::sort(usable.begin(), usable.end());
    std::sort(walk.usable_guarded.begin(), walk.usable_guarded.end());
    QCOMPARE(walk.usable_guarded, usable);
    const bool edit = usable.contains("TForm1.SBedit_last");
    QCOMPARE(walk.reached.contains("TFwazenie: edycja ważenia zakończonego"), edit);
    QCOMPARE(f_.dialogs.errors(), QStringList());
    QVERIFY(f_.dialogs.all_answers_used());

    // Other roads into the edit (a shortcut, a hidden button pressed by
    // code) are refused all the same, with the same message.
    if (edit)
        return;
    w->lists().select_finished_row(0);
    w->actions().edit_finished();
    ReportWindow *report = &w->report();
    QTimer::singleShot(0, [&] {
        auto *r = qobject_cast<ReportWindow *>(QApplication::activeModalWidget());
        QVERIFY(r);
        child<QAbstractButton>(r, "BBreport_refresh")->click();
        r->findChild<QTableView *>("LVreport")->selectRow(0);
        child<QAbstractButton>(r, "SBedit_last")->click();
        r->reject();
    });
    report->exec();
    QCOMPARE(f_.dialogs.errors(), QStringList(2, f_.startup().station().messages.text(
                                                     "M_FMAIN_EDIT_FINISHED_ADMIN_ONLY")));
}

// A weighing in and out and its document printed, by the keys alone from
// the logged-in main window: after each step the keyboard is where the next
// step wants it, and no list keeps the Tab key to itself.
void TestWalk::whole_weighing_by_keys()
{
    MainWindow *w = start(kAdministrator, "351", {});
    QVERIFY(w);
    f_.set_weight(30000);
    QTemporaryDir dir;
    const QString printed = dir.filePath("dokument.pdf");
    w->print_preview().set_print_file(printed);
    auto *site = child<QTableView>(w, "LVsite");
    QWidget *keys = nullptr; // a keyboard's keys go to the focused control
    // The control that has the keyboard while the main window is active.
    auto focused = [w] {
        QWidget *f = w->focusWidget();
        return f ? f->objectName() : QString();
    };
    // Each key is named where the operator looks for it.
    for (const FunctionKey &k : main_window_function_keys()) {
        auto *b = child<QAbstractButton>(w, k.button);
        const QString key = QKeySequence(k.key).toString(QKeySequence::NativeText);
        QVERIFY2(b->text().contains(key) && b->toolTip().contains(key),
                 qPrintable(QStringLiteral("%1: %2 / %3").arg(k.button, b->text(), b->toolTip())));
    }

    // Logged in: the keyboard is in the yard's list, and Tab leaves it.
    QTRY_COMPARE(focused(), QStringLiteral("LVsite"));
    QStringList passed;
    for (int i = 0; i < 40 && !passed.contains("BBweight1"); ++i) {
        QTest::keyClick(keys, Qt::Key_Tab);
        passed << focused();
    }
    QVERIFY2(passed.contains("BBweight1"), qPrintable(passed.join(' ')));
    QCOMPARE(passed.count("LVsite"), 0);

    // In: F2, the registration typed, Ctrl+Enter stores it.
    QStringList steps;
    when_modal("TFwazenie", [&](QWidget *d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTRY_VERIFY(child<QComboBox>(d, "CBregistry")->lineEdit()->hasFocus());
        // The offscreen platform's activation arrives late; its focus-in
        // selects the field's text, which the next key would replace.
        QTest::qWait(50);
        QTest::keyClicks(keys, "pka12345", Qt::NoModifier, 40); // an operator's pace
        QTest::keyClick(keys, Qt::Key_Return, Qt::ControlModifier);
        steps << "in";
        if (d->isVisible()) // not stored: the failure is named below
            qobject_cast<QDialog *>(d)->reject();
    });
    QTest::keyClick(keys, Qt::Key_F2);
    QCOMPARE(steps, QStringList{"in"});
    QCOMPARE(f_.dialogs.errors(), QStringList());
    // The vehicle just weighed in is chosen for its weigh-out.
    const int chosen = w->lists().selected_open_row();
    QVERIFY(chosen >= 0);
    QCOMPARE(w->lists().open_row(chosen).key.registry, QStringLiteral("PKA12345"));
    QTRY_COMPARE(focused(), QStringLiteral("LVsite"));

    // Out: F3 on the chosen vehicle, Ctrl+Enter, and Enter in the preview
    // prints the document.
    f_.clock.set(make_datetime(2026, 12, 12, 8, 40, 0));
    f_.set_weight(12000);
    // As the window system does when the document closes.
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    when_modal("TFwazenie", [&](QWidget *d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTRY_VERIFY(d->isAncestorOf(QApplication::focusWidget()));
        when_modal("TFprint_preview", [&](QWidget *preview) {
            QVERIFY(QTest::qWaitForWindowActive(preview));
            // On a loaded machine the keyboard reaches the new window a
            // little after it is active: the key must go where it would.
            QTRY_VERIFY(preview->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(keys, Qt::Key_Return);
            steps << "print";
            if (preview->isVisible())
                qobject_cast<QDialog *>(preview)->reject();
        });
        QTest::keyClick(keys, Qt::Key_Return, Qt::ControlModifier);
        steps << "out";
        if (d->isVisible())
            qobject_cast<QDialog *>(d)->reject();
    });
    QTest::keyClick(keys, Qt::Key_F3);
    QCOMPARE(steps, (QStringList{"in", "print", "out"}));
    QCOMPARE(f_.dialogs.errors(), QStringList());
    QVERIFY(QFileInfo(printed).size() > 0);
    QCOMPARE(site->model()->rowCount(), 1); // the weighing set up before the walk
    const int finished = w->lists().selected_finished_row();
    QVERIFY(finished >= 0);
    QCOMPARE(f_.rows("LVlast")[finished][int(FinishedColumn::Registry)],
             QStringLiteral("PKA12345"));
    QTRY_COMPARE(focused(), QStringLiteral("LVsite"));
    QVERIFY(f_.dialogs.all_answers_used());
}

// A window dragged aside opens centred again the next time.
void TestWalk::dialogs_open_in_one_place()
{
    MainWindow *w = start(kAdministrator, "351", {});
    QVERIFY(w);
    Walk walk;
    for (int i = 0; i < 2; ++i)
        walk.open(w, "BBcars", named, [](QWidget *m) { m->move(m->pos() + QPoint(150, 90)); });
    QCOMPARE(walk.reached, (QStringList{"TFcars", "TFcars"}));
    QVERIFY2(walk.misplaced.isEmpty(), qPrintable(walk.misplaced.join("; ")));
}

QTEST_MAIN(TestWalk)
#include "tst_walk.moc"
