#!/usr/bin/python3
"""Prints a workbook's sheets as JSON for the tests: every non-empty cell
with its value, boldness and number format, and the merged ranges. Rows and
columns count from 1. .xlsx is read with openpyxl (formulas as their text),
.xls with xlrd (values only)."""
import json
import sys


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        cells = []
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                value = c.value
                if not isinstance(value, (int, float, str)):
                    value = str(value)
                cells.append([c.row, c.column, value, bool(c.font and c.font.b),
                              c.number_format or ""])
        merged = [[m.min_row, m.min_col, m.max_row, m.max_col] for m in ws.merged_cells.ranges]
        sheets.append({"name": ws.title, "cells": cells, "merged": merged})
    return sheets


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for ws in book.sheets():
        cells = []
        for r in range(ws.nrows):
            for c in range(ws.ncols):
                cell = ws.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                xf = book.xf_list[cell.xf_index]
                bold = bool(book.font_list[xf.font_index].bold)
                fmt = book.format_map.get(xf.format_key)
                value = cell.value
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    value = float(value)
                elif not isinstance(value, str):
                    value = str(value)
                cells.append([r + 1, c + 1, value, bold, fmt.format_str if fmt else ""])
        merged = [[r1 + 1, c1 + 1, r2, c2] for (r1, r2, c1, c2) in ws.merged_cells]
        sheets.append({"name": ws.name, "cells": cells, "merged": merged})
    return sheets


def main():
    path = sys.argv[1]
    try:
        sheets = read_xls(path) if path.lower().endswith(".xls") else read_xlsx(path)
    except Exception as e:  # the test shows why the workbook could not be read
        print(json.dumps({"error": "%s: %s" % (type(e).__name__, e)}))
        return 1
    print(json.dumps({"sheets": sheets}, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
