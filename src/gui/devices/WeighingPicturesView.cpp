/*
 * Shows the pictures of one weighing side by side in a scrolling row, each scaled down to at most
 * kPictureHeight pixels high. weighing_picture_files supplies the file list for the record, and
 * show_weighing replaces the previous row on each call. Files that cannot be read appear as a text
 * label instead of a picture.
 */
#include "gui/devices/WeighingPicturesView.h"

#include "core/devices/weighing_pictures.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kPictureHeight = 240;

} // namespace

QString WeighingPicturesView::no_pictures_text()
{
    return QString::fromUtf8("Brak zdjęć tego ważenia.");
}

WeighingPicturesView::WeighingPicturesView(const DataFolder &data, QWidget *parent)
    : QDialog(parent, Qt::Tool), data_(data), caption_(new QLabel(this)), row_(new QWidget),
      pictures_(new QHBoxLayout(row_))
{
    setObjectName(QStringLiteral("TFweighing_pictures"));
    setWindowTitle(QString::fromUtf8("Zdjęcia ważenia"));
    caption_->setObjectName(QStringLiteral("Lpictures"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(row_);
    scroll->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(scroll, 1);
    resize(840, kPictureHeight + 90);
}

void WeighingPicturesView::show_weighing(const w_record &record)
{
    // Removes every item of the previous call, including the trailing stretch, whose widget() is
    // null.
    while (QLayoutItem *item = pictures_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    files_ = weighing_picture_files(data_, record);
    caption_->setText(files_.isEmpty() ? no_pictures_text()
                                       : QString::fromUtf8("Dokument %1").arg(record.weight_doc));
    for (const QString &file : files_) {
        QImageReader reader(file);
        // Scaled while read: a camera's full picture is several megapixels.
        const QSize size = reader.size();
        // Only pictures taller than 240 are scaled, keeping the aspect ratio. For example,
        // 4000×3000 is read as 320×240, while 320×200 is left as it is.
        if (size.isValid() && size.height() > kPictureHeight)
            reader.setScaledSize(size.scaled(size.width(), kPictureHeight, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        auto *picture = new QLabel(row_);
        picture->setToolTip(QFileInfo(file).fileName());
        if (image.isNull())
            picture->setText(QFileInfo(file).fileName() + QString::fromUtf8(": nie można "
                                                                            "odczytać zdjęcia"));
        else
            picture->setPixmap(QPixmap::fromImage(image));
        pictures_->addWidget(picture);
    }
    // The stretch keeps the pictures packed to the left when they are narrower than the window.
    pictures_->addStretch(1);
}
