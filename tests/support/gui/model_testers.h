#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QByteArray>
#include <QWidget>

// Puts Qt's model tester over the program's own model of every list and
// table of `window` (once per model; Qt's item widgets bring their own): from then on each reset,
// insert or change the window makes is checked for what views rely on (row counts that match the
// data, signals in pairs, valid indexes), and a breach fails the running test.
inline void test_models_of(QWidget *window)
{
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = view->model();
        if (!model || model->property("waga_model_tested").toBool() ||
            QByteArray(model->metaObject()->className()).startsWith('Q'))
            continue;
        model->setProperty("waga_model_tested", true);
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     model);
    }
}
