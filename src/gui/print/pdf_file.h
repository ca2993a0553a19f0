#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>

class Dialogs;
class QPrinter;
class QWidget;

// Printouts saved as PDF files by Qt's own PDF engine, through the same
// drawing as on paper. The engine embeds the fonts with a map back to the
// characters, so the file's text can be searched and copied; a file of the
// CUPS PDF queue is what the printer gets, re-rendered, and its text cannot.

// The file the operator chooses in the save dialog titled `caption`, which
// proposes `name`.pdf in `folder` (made when missing); empty when cancelled.
// A name chosen without ".pdf" gets it, and as the dialog asked only about
// the name as typed, replacing a file of the completed name is asked here.
QString choose_pdf_file(Dialogs &dialogs, QWidget *parent, const QString &caption,
                        const QString &folder, const QString &name);

// A file name made of `text`: the characters no file name may hold (the
// folder separators, and those other systems refuse) become "_".
QString file_name_of(const QString &text);

// Hands `print` a printer that writes a PDF file with the given orientation
// and job title; the file appears at `path` only when the whole of it was
// written, replacing the one there, so a failure leaves the old file or
// none. False with the operator's reason otherwise.
bool save_pdf(const QString &path, QPageLayout::Orientation orientation, const QString &title,
              const std::function<bool(QPrinter &printer, QString *error)> &print,
              QString *error = nullptr);
