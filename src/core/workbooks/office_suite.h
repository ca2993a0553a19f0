#pragma once

#include "core/store/result.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// Workbooks that only an office suite can write: the old binary format
// (.xls) and the filling of the waste-card forms, whose merged cells,
// borders and print areas a new workbook could not reproduce. The work is
// done by LibreOffice Calc without a window, driven by our helper program
// `waga-office` over its UNO interface. The helper is a separate program so
// that waga itself starts and runs without LibreOffice installed.
//
// The helper reads one request per line on its standard input and answers
// each with one line on its standard output, all JSON (UTF-8):
//   {"op":"convert","source":S,"target":T}  S (any workbook) saved as T;
//       the format follows T's extension (.xls: "MS Excel 97", .xlsx:
//       "Calc MS Excel 2007 XML"). An .xls keeps at most 65,536 rows a sheet.
//   {"op":"fill","template":W,"target":T,"template_row":R,"inserted_rows":N,
//    "cells":[{"row":r,"column":c,"text":"..."} or {"row":r,"column":c,"number":x},...]}
//       W is opened as a copy (never changed). On its first sheet N rows are
//       inserted right after row R, each a copy of row R with its merged cells
//       and formats; a sum below whose range ended at row R is widened over
//       the new rows. Then the cells are set (rows and columns count from 1,
//       as addressed after the insertion) and the copy is saved as T.
//   {"op":"quit"}  ends LibreOffice (terminate, then SIGTERM) and the helper.
// Every answer is {"ok":true} or {"ok":false,"error":"<the suite's words>"}.
// Once started and connected the helper first prints {"ok":true,"ready":true}.
//
// One LibreOffice process with a profile of its own serves every request of
// an OfficeSuite; the helper connects before it starts one, so an instance
// left over from an earlier run is reused.
struct OfficeCell
{
    int row = 0;    // from 1
    int column = 0; // from 1
    QVariant value; // a QString is written as text, a number as a number
};

struct OfficeFill
{
    QString template_path; // read only
    QString target_path;   // written whole or not at all
    int template_row = 0;  // the row copied over each inserted row; 0: none inserted
    int inserted_rows = 0;
    QList<OfficeCell> cells;
};

class OfficeSuite
{
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    // `program` empty: default_program().
    explicit OfficeSuite(QString program = {}, int timeout_ms = kDefaultTimeoutMs);
    ~OfficeSuite(); // stops the helper and its LibreOffice
    OfficeSuite(const OfficeSuite &) = delete;
    OfficeSuite &operator=(const OfficeSuite &) = delete;

    // Starts the helper and waits until LibreOffice answers. Failed, with
    // the key M_FREPORT_NOEXCEL_ERROR, when the helper or LibreOffice is
    // missing or does not answer within the timeout. The calls below start
    // it themselves when needed.
    Result start();
    bool running() const;

    // Both write the target under a scratch name in its folder and rename it
    // over the target when complete: a failure leaves the old file or none,
    // never half a workbook. An existing target is replaced.
    Result convert(const QString &source, const QString &target);
    Result fill(const OfficeFill &fill);

    // Ends LibreOffice and the helper; the next call starts them again.
    void stop();

    // The helper beside the running program (in libexec/waga of an installed
    // one), or the one that the environment variable WAGA_OFFICE_HELPER names.
    static QString default_program();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
