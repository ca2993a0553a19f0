/*
 * Reads and replaces the texts of one window that the interface file's keys name. resolve turns a
 * key into a Target by its form: "Caption" for the title, "Name.Part[n]" for a column, combo item,
 * switch state or status-bar panel, a plain object name for a caption, or a name with "_hint" for
 * a tooltip. interface_text and set_interface_text then act on the Target's kind. translate_window
 * applies a whole section and collects the keys that resolve to nothing or cannot be set.
 */
#include "gui/app/interface_translation.h"

#include "gui/app/StatusPanel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// A control of the window, not of a window it owns (the main window owns
// every dialog, and several of them have a "BBok").
QWidget *find_control(QWidget *window, const QString &name)
{
    // Breadth-first: a child that is itself a window is skipped together with all it holds, and
    // the shallowest match wins.
    QList<QObject *> queue = window->children();
    while (!queue.isEmpty()) {
        QObject *o = queue.takeFirst();
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        if (w->objectName() == name)
            return w;
        queue.append(w->children());
    }
    return nullptr;
}

// The tab widget that shows `page` as one of its tabs, and the tab's index.
// A page may sit in a scroll area that is the tab itself.
QTabWidget *tab_of(QWidget *page, int *index)
{
    // A scroll area keeps its widget inside a viewport, so the area is two parents up; when it
    // holds this page, the area is what the tab widget shows.
    QWidget *viewport = page->parentWidget();
    if (auto *area = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
        area && area->widget() == page)
        page = area;
    // A QTabWidget keeps its pages in an inner stack, so the tab widget is the page's grandparent.
    QWidget *stack = page->parentWidget();
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    *index = tabs ? tabs->indexOf(page) : -1;
    // indexOf gives -1 when the widget is not one of the tabs, and then there is no tab widget.
    return *index >= 0 ? tabs : nullptr;
}

// One key resolved to what it names.
struct Target
{
    enum Kind
    {
        None,
        Title,
        Caption,
        Hint,
        Column,
        Item,
        State,
    };
    Kind kind = None;
    QWidget *widget = nullptr;
    int index = -1;
};

Target resolve(QWidget *window, const QString &key)
{
    // "Name.Columns[2]" gives the name "Name", the part "Columns" and the index 2; the pattern
    // allows only digits, so the index is never negative.
    static const QRegularExpression indexed(QStringLiteral(R"(^(\w+)\.(\w+)\[(\d+)\]$)"));
    if (key == QLatin1String("Caption"))
        return {Target::Title, window, -1};
    if (const QRegularExpressionMatch m = indexed.match(key); m.hasMatch()) {
        const QString name = m.captured(1);
        const QString part = m.captured(2);
        const int index = m.captured(3).toInt();
        if (part == QLatin1String("Panels")) {
            // The main window's panels are labels of its status bar.
            QWidget *bar = find_control(window, name);
            // For "Bar.Panels[0]" the label named "Bar_Panel0" is looked up inside the control
            // named "Bar".
            QWidget *panel =
                bar ? find_control(bar, QStringLiteral("%1_Panel%2").arg(name).arg(index))
                    : nullptr;
            return panel ? Target{Target::Caption, panel, -1} : Target{};
        }
        QWidget *w = find_control(window, name);
        if (part == QLatin1String("Columns")) {
            auto *view = qobject_cast<QAbstractItemView *>(w);
            // Only the upper bound needs checking; a missing control or model fails the cast or
            // the test.
            if (view && view->model() && index < view->model()->columnCount())
                return {Target::Column, view, index};
        } else if (part == QLatin1String("Items")) {
            auto *box = qobject_cast<QComboBox *>(w);
            if (box && index < box->count())
                return {Target::Item, box, index};
        } else if (part == QLatin1String("States")) {
            auto *button = qobject_cast<QAbstractButton *>(w);
            // The state captions live in the button's property; a button without it has an empty
            // list, so every index fails.
            if (button && index < button->property(kStateTextsProperty).toStringList().size())
                return {Target::State, button, index};
        }
        // An unknown part, a control of the wrong type or an index past the end resolves to
        // nothing.
        return {};
    }
    // A plain key is tried as an object name first, so a control really named "X_hint" takes
    // precedence over the hint of "X".
    if (QWidget *w = find_control(window, key))
        return {Target::Caption, w, -1};
    if (key.endsWith(QLatin1String("_hint"))) {
        // chopped(5) drops "_hint": "BBok_hint" names the tooltip of "BBok".
        if (QWidget *w = find_control(window, key.chopped(5)))
            return {Target::Hint, w, -1};
    }
    return {};
}

std::optional<QString> caption(QWidget *w)
{
    int tab = -1;
    // Tried first, because a page shown as a tab is captioned by its tab text, whatever widget it
    // is.
    if (QTabWidget *tabs = tab_of(w, &tab))
        return tabs->tabText(tab);
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *box = qobject_cast<QGroupBox *>(w))
        return box->title();
    return std::nullopt;
}

bool set_caption(QWidget *w, const QString &text)
{
    int tab = -1;
    if (QTabWidget *tabs = tab_of(w, &tab)) {
        tabs->setTabText(tab, text);
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->setText(text);
        return true;
    }
    // A status panel takes its text through its own show_text.
    if (auto *panel = qobject_cast<StatusPanel *>(w)) {
        panel->show_text(text);
        return true;
    }
    if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setText(text);
        return true;
    }
    if (auto *box = qobject_cast<QGroupBox *>(w)) {
        box->setTitle(text);
        return true;
    }
    // Any other widget has no caption, so the key counts as not found.
    return false;
}

// Controls that share the text of another's key.
QStringList also_named(const QString &key)
{
    // The material editor's two currency labels have one key.
    if (key == QLatin1String("Lcurrency"))
        return {QStringLiteral("Lcurrency2")};
    // Every other key names only its own control.
    return {};
}

} // namespace

std::optional<QString> interface_text(QWidget *window, const QString &key)
{
    const Target t = resolve(window, key);
    switch (t.kind) {
    case Target::None:
        return std::nullopt;
    case Target::Title:
        return t.widget->windowTitle();
    case Target::Caption:
        return caption(t.widget);
    case Target::Hint:
        return t.widget->toolTip();
    case Target::Column: {
        auto *view = static_cast<QAbstractItemView *>(t.widget);
        return view->model()->headerData(t.index, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    case Target::Item:
        return static_cast<QComboBox *>(t.widget)->itemText(t.index);
    case Target::State:
        // The index was checked against this same list in resolve.
        return t.widget->property(kStateTextsProperty).toStringList().at(t.index);
    }
    // Reached only for a value outside the enumeration.
    return std::nullopt;
}

bool set_interface_text(QWidget *window, const QString &key, const QString &text)
{
    const Target t = resolve(window, key);
    switch (t.kind) {
    case Target::None:
        return false;
    case Target::Title:
        t.widget->setWindowTitle(text);
        return true;
    case Target::Caption:
        if (!set_caption(t.widget, text))
            return false;
        // The controls sharing the key follow the first; one missing or without a caption is
        // passed over.
        for (const QString &other : also_named(key)) {
            if (QWidget *w = find_control(window, other))
                set_caption(w, text);
        }
        return true;
    case Target::Hint:
        t.widget->setToolTip(text);
        return true;
    case Target::Column: {
        auto *view = static_cast<QAbstractItemView *>(t.widget);
        // The model's own answer decides; a model that keeps no header captions refuses.
        return view->model()->setHeaderData(t.index, Qt::Horizontal, text, Qt::DisplayRole);
    }
    case Target::Item:
        static_cast<QComboBox *>(t.widget)->setItemText(t.index, text);
        return true;
    case Target::State: {
        auto *button = static_cast<QAbstractButton *>(t.widget);
        QStringList texts = button->property(kStateTextsProperty).toStringList();
        // Within bounds, as resolve checked the index against this list.
        texts[t.index] = text;
        button->setProperty(kStateTextsProperty, texts);
        // An unchecked switch shows States[0] and a checked one States[1], so the caption changes
        // at once only for the state in force.
        if (int(button->isChecked()) == t.index)
            button->setText(text);
        return true;
    }
    }
    return false;
}

QStringList translate_window(QWidget *window, const QString &section, const InterfaceTexts &texts)
{
    QStringList not_found;
    for (const InterfaceText &t : texts.of_section(section)) {
        // A key that fails is collected, and the remaining texts are still applied.
        if (!set_interface_text(window, t.key, t.text))
            not_found << t.key;
    }
    return not_found;
}
