#pragma once

#include "core/store/data_folder.h"
#include "core/store/record.h"

#include <QDialog>
#include <QStringList>

class QHBoxLayout;
class QLabel;

// The pictures the cameras took of one weighing, first weighing's before
// the second's, each under its file name. A window beside the report that
// follows the selected weighing while it is open.
class WeighingPicturesView : public QDialog
{
    Q_OBJECT
public:
    static QString no_pictures_text();

    explicit WeighingPicturesView(const DataFolder &data, QWidget *parent = nullptr);

    void show_weighing(const w_record &record);
    // The files shown now.
    const QStringList &files() const { return files_; }

private:
    DataFolder data_;
    QLabel *caption_;
    QWidget *row_;
    QHBoxLayout *pictures_;
    QStringList files_;
};
