#!/usr/bin/python3
# Writes the two waste-card forms of the data folder,
#   data/dane/WZOR_karty_ewidencji_odpadu.xls   (record card)
#   data/dane/WZOR_karty_przekazania_odpadu.xls (transfer card),
# with LibreOffice through the office helper's own connection. The program
# fills them by cell coordinates (row, column, both from 1), so every field
# below sits exactly where the card writers put their values; move a field
# here and they must move too.
#
#   /usr/bin/python3 scripts/make-waste-forms.py [output folder]

import importlib.machinery
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

_loader = importlib.machinery.SourceFileLoader("waga_office", os.path.join(ROOT, "src", "office", "waga-office"))
_spec = importlib.util.spec_from_loader("waga_office", _loader)
office = importlib.util.module_from_spec(_spec)
_loader.exec_module(office)

import uno  # noqa: E402  (importable once the helper is: same interpreter)
from com.sun.star.lang import Locale  # noqa: E402
from com.sun.star.table import BorderLine2, CellRangeAddress, TableBorder2  # noqa: E402

PL = Locale("pl", "PL", "")
COLUMNS = 21
COLUMN_WIDTH = 1270  # 1/100 mm: 21 columns fill a landscape A4 page
BOLD = 150.0
MASS_FORMAT = "0,000"  # Polish locale: three decimals after a comma

CENTER = uno.Enum("com.sun.star.table.CellHoriJustify", "CENTER")
RIGHT = uno.Enum("com.sun.star.table.CellHoriJustify", "RIGHT")
LEFT = uno.Enum("com.sun.star.table.CellHoriJustify", "LEFT")
MIDDLE = uno.Enum("com.sun.star.table.CellVertJustify", "CENTER")


def line(width):
    b = BorderLine2()
    b.Color = 0
    b.OuterLineWidth = width
    b.LineWidth = width
    return b


class Form:
    def __init__(self, desktop, title):
        self.doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                (office.prop("Hidden", True),))
        self.doc.CharLocale = PL
        sheets = self.doc.Sheets
        while sheets.getCount() > 1:
            sheets.removeByName(sheets.getByIndex(sheets.getCount() - 1).Name)
        self.sheet = sheets.getByIndex(0)
        self.sheet.Name = "Karta"
        formats = self.doc.NumberFormats
        key = formats.queryKey(MASS_FORMAT, PL, False)
        self.mass_format = key if key != -1 else formats.addNew(MASS_FORMAT, PL)
        key = formats.queryKey("0", PL, False)
        self.whole_format = key if key != -1 else formats.addNew("0", PL)
        for c in range(COLUMNS):
            self.sheet.Columns.getByIndex(c).Width = COLUMN_WIDTH
        whole = self.range(1, 1, 60, COLUMNS)
        whole.CharLocale = PL
        whole.CharFontName = "Liberation Sans"
        whole.CharHeight = 10.0
        whole.VertJustify = MIDDLE
        top = self.block(1, 1, 1, COLUMNS, title, bold=True, align=CENTER)
        top.CharHeight = 14.0
        self.sheet.Rows.getByIndex(0).Height = 900

    def range(self, row, column, last_row, last_column):
        return self.sheet.getCellRangeByPosition(column - 1, row - 1, last_column - 1, last_row - 1)

    def block(self, row, column, last_row, last_column, text=None, bold=False, align=LEFT,
              box=False, wrap=False, small=False):
        """One merged area, its text in the first cell."""
        area = self.range(row, column, last_row, last_column)
        if (row, column) != (last_row, last_column):
            area.merge(True)
        if text is not None:
            self.sheet.getCellByPosition(column - 1, row - 1).setString(text)
        area.HoriJustify = align
        if bold:
            area.CharWeight = BOLD
        if wrap:
            area.IsTextWrapped = True
        if small:
            area.CharHeight = 8.0
        if box:
            self.border(area)
        return area

    def label(self, row, column, last_column, text, align=RIGHT):
        return self.block(row, column, row, last_column, text, align=align)

    def field(self, row, column, last_column, mass=False, bold=False):
        area = self.block(row, column, row, last_column, bold=bold, box=True)
        if mass:
            area.NumberFormat = self.mass_format
            area.HoriJustify = RIGHT
        return area

    @staticmethod
    def border(area, inner=False, width=26):
        tb = TableBorder2()
        for side in ("Top", "Bottom", "Left", "Right"):
            setattr(tb, side + "Line", line(width))
            setattr(tb, "Is" + side + "LineValid", True)
        if inner:
            tb.HorizontalLine = line(width)
            tb.IsHorizontalLineValid = True
            tb.VerticalLine = line(width)
            tb.IsVerticalLineValid = True
        area.TableBorder2 = tb

    def height(self, row, height):
        self.sheet.Rows.getByIndex(row - 1).Height = height

    def number_and_year(self):
        self.label(3, 14, 15, "Nr karty:").CharWeight = BOLD
        self.field(3, 16, 19, bold=True)
        self.label(3, 20, 20, "Rok:").CharWeight = BOLD
        year = self.field(3, 21, 21, bold=True)
        year.NumberFormat = self.whole_format
        year.HoriJustify = CENTER

    def finish(self, last_row, path):
        address = CellRangeAddress()
        address.Sheet = 0
        address.StartColumn = 0
        address.StartRow = 0
        address.EndColumn = COLUMNS - 1
        address.EndRow = last_row - 1
        self.sheet.setPrintAreas((address,))
        styles = self.doc.StyleFamilies.getByName("PageStyles")
        page = styles.getByName(self.sheet.PageStyle)
        page.IsLandscape = True
        page.Width, page.Height = 29700, 21000
        for margin in ("LeftMargin", "RightMargin", "TopMargin", "BottomMargin"):
            setattr(page, margin, 1000)
        page.ScaleToPagesX = 1
        page.ScaleToPagesY = 0
        page.HeaderIsOn = False
        page.FooterIsOn = False
        props = self.doc.DocumentProperties
        props.Title = self.sheet.getCellByPosition(0, 0).getString().capitalize()
        props.Author = "Waga"
        props.ModifiedBy = "Waga"
        office.Suite.store(self.doc, path)
        office.close(self.doc)


MONTHS = ["styczeń", "luty", "marzec", "kwiecień", "maj", "czerwiec", "lipiec", "sierpień",
          "wrzesień", "październik", "listopad", "grudzień"]


def record_card(desktop, path):
    f = Form(desktop, "KARTA EWIDENCJI ODPADU")
    f.number_and_year()

    f.block(5, 1, 5, COLUMNS, "Odpad i jego posiadacz", bold=True)
    f.label(6, 1, 8, "Kod odpadu:")
    f.field(6, 9, COLUMNS, bold=True)
    f.label(7, 1, 8, "Rodzaj odpadu:")
    f.field(7, 9, COLUMNS)
    f.label(9, 1, 6, "Posiadacz odpadu:")
    f.field(9, 7, COLUMNS)
    f.block(11, 1, 11, COLUMNS, "Masy odpadów podano w megagramach [Mg].", small=True)

    # The month table: rows 22..33 are the months January..December.
    f.block(19, 1, 19, COLUMNS, "Ewidencja w poszczególnych miesiącach", bold=True)
    f.block(20, 1, 21, 7, "Miesiąc", bold=True, align=CENTER, wrap=True)
    f.block(20, 8, 20, 15, "Odpady przyjęte", bold=True, align=CENTER)
    f.block(20, 16, 20, 19, "Odpady przekazane", bold=True, align=CENTER)
    f.block(20, 20, 21, 21, "Sporządził", bold=True, align=CENTER, wrap=True)
    f.block(21, 8, 21, 9, "Masa [Mg]", bold=True, align=CENTER)
    f.block(21, 10, 21, 15, "Dokument", bold=True, align=CENTER)
    f.block(21, 16, 21, 17, "Masa [Mg]", bold=True, align=CENTER)
    f.block(21, 18, 21, 19, "Dokument", bold=True, align=CENTER)
    f.range(20, 1, 21, COLUMNS).CellBackColor = 0xE6E6E6
    for m, name in enumerate(MONTHS, start=1):
        r = 21 + m
        f.block(r, 1, r, 7, "%d. %s" % (m, name))
        f.block(r, 8, r, 9).NumberFormat = f.mass_format
        f.block(r, 10, r, 15)
        f.block(r, 16, r, 17).NumberFormat = f.mass_format
        f.block(r, 18, r, 19)
        f.block(r, 20, r, 21)
        f.range(r, 8, r, 9).HoriJustify = RIGHT
        f.range(r, 16, r, 17).HoriJustify = RIGHT
    f.block(34, 1, 34, 7, "Razem w roku:", bold=True, align=RIGHT)
    total = f.block(34, 8, 34, 9, bold=True, align=RIGHT)
    total.NumberFormat = f.mass_format
    f.sheet.getCellByPosition(7, 33).setFormula("=SUM(H22:H33)")
    f.block(34, 10, 34, 15)
    total = f.block(34, 16, 34, 17, bold=True, align=RIGHT)
    total.NumberFormat = f.mass_format
    f.sheet.getCellByPosition(15, 33).setFormula("=SUM(P22:P33)")
    f.block(34, 18, 34, 21)
    f.border(f.range(20, 1, 34, COLUMNS), inner=True)
    f.border(f.range(20, 1, 34, COLUMNS), width=53)
    for r in range(20, 35):
        f.height(r, 550)

    f.label(37, 12, 16, "Data i podpis prowadzącego ewidencję:")
    f.field(37, 17, COLUMNS)
    f.height(37, 900)
    f.finish(37, path)


def transfer_card(desktop, path):
    f = Form(desktop, "KARTA PRZEKAZANIA ODPADU")
    f.number_and_year()

    # The three parties side by side: sender, carrier, receiver.
    parties = [(1, 8, "Przekazujący odpad", 6), (9, 15, "Transportujący odpad", 13),
               (16, 21, "Przejmujący odpad", 20)]
    for first, last, title, regon in parties:
        head = f.block(5, first, 5, last, title, bold=True, align=CENTER, box=True)
        head.CellBackColor = 0xE6E6E6
        f.block(6, first, 6, last, "Nazwa:", small=True)
        f.field(7, first, last).IsTextWrapped = True
        f.block(8, first, 8, last, "Adres:", small=True)
        f.field(9, first, last).IsTextWrapped = True
        f.label(11, first, regon - 1, "Nr REGON:")
        f.field(11, regon, last)
        f.height(7, 800)
        f.height(9, 800)

    f.block(14, 1, 14, COLUMNS, "Odpad", bold=True)
    f.label(16, 1, 3, "Kod odpadu:")
    f.field(16, 4, 8, bold=True)
    f.label(16, 9, 11, "Rodzaj odpadu:")
    f.field(16, 12, COLUMNS)

    # One row per vehicle: row 18 is copied below itself for each further
    # vehicle, so its merged cells and formats must be complete on their own.
    head = [(1, 3, "Lp."), (4, 11, "Data / miesiąc przekazania"),
            (12, 16, "Masa przekazanych odpadów [Mg]"), (17, 21, "Nr rejestracyjny pojazdu")]
    for first, last, text in head:
        f.block(17, first, 17, last, text, bold=True, align=CENTER, wrap=True)
    f.range(17, 1, 17, COLUMNS).CellBackColor = 0xE6E6E6
    f.block(18, 1, 18, 3, align=CENTER)
    f.sheet.getCellByPosition(0, 17).setFormula("=ROW()-17")
    f.block(18, 4, 18, 11, align=CENTER)
    f.field(18, 12, 16, mass=True)
    f.block(18, 17, 18, 21, align=CENTER)
    f.block(19, 1, 19, 11, "Razem:", bold=True, align=RIGHT)
    total = f.field(19, 12, 16, mass=True, bold=True)
    total.NumberFormat = f.mass_format
    f.sheet.getCellByPosition(11, 18).setFormula("=SUM(L18:L18)")
    f.block(19, 17, 19, 21)
    f.border(f.range(17, 1, 19, COLUMNS), inner=True)
    f.border(f.range(17, 1, 19, COLUMNS), width=53)
    f.height(17, 800)
    f.height(18, 550)
    f.height(19, 550)

    signatures = [(1, 7, "Przekazujący (data, podpis)"), (8, 14, "Transportujący (data, podpis)"),
                  (15, 21, "Przejmujący (data, podpis)")]
    for first, last, text in signatures:
        f.block(22, first, 22, last, text, small=True, align=CENTER)
        f.block(23, first, 25, last, box=True)
    f.finish(25, path)


def main():
    out = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "data", "dane")
    os.environ.setdefault("WAGA_OFFICE_PROFILE", os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                                              "waga-forms-profile-%d" % os.getuid()))
    suite = office.Suite()
    suite.connect()
    try:
        record_card(suite.desktop, os.path.join(out, "WZOR_karty_ewidencji_odpadu.xls"))
        transfer_card(suite.desktop, os.path.join(out, "WZOR_karty_przekazania_odpadu.xls"))
    finally:
        suite.quit()


if __name__ == "__main__":
    main()
