"""Boxed values as nested HTML tables, built from the value itself: a table per plane of a box,
a cell per box, a boxed item as a table within the cell, any other item as its picture."""
from html import escape

from quarn import _library as L
from quarn.convert import box_handles

STYLE = ("<style>table.quarn-box{border-collapse:collapse;margin:0}"
         "table.quarn-box td{border:1px solid currentColor;padding:0 .3em;"
         "vertical-align:top;text-align:left}"
         "table.quarn-box pre{margin:0}</style>")


def boxed_html(quarn, handle):
    """The HTML of a non-empty boxed value, with the style its tables use."""
    return STYLE + _tables(quarn, handle)


def is_drawn_as_table(noun):
    """A non-empty boxed noun; an empty one shows no boxes."""
    return noun.type == L.BOX and noun.count > 0


def _cell(quarn, handle):
    noun, _ = quarn.describe(handle)
    if is_drawn_as_table(noun):
        return _tables(quarn, handle)
    return "<pre>" + escape("\n".join(quarn.picture(handle))) + "</pre>"


def _tables(quarn, handle):
    noun, shape = quarn.describe(handle)
    items = box_handles(noun)
    rows = shape[-2] if len(shape) >= 2 else 1
    columns = shape[-1] if shape else 1
    plane_size = rows * columns
    planes = []
    for start in range(0, noun.count, plane_size):
        body = "".join(
            "<tr>" + "".join("<td>" + _cell(quarn, items[start + r * columns + c]) + "</td>"
                             for c in range(columns)) + "</tr>"
            for r in range(rows))
        planes.append('<table class="quarn-box">' + body + "</table>")
    return "<br>".join(planes)
