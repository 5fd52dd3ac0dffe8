#!/usr/bin/env python3
"""Writes the four cheque templates into templates/ and draws the blank cheque that they show
as their non-printing background.

    python3 scripts/cheque_templates.py [--admin build/velmora-admin]

gsxjhd.fr3   cheque with its stub, fed across (180 x 80 mm, the form as drawn)
gsxjzd.fr3   cheque with its stub, fed upright: the same 180 x 80 drawing sent to the printer as
             an 80 x 180 sheet turned to landscape, so the driver turns the cheque by 90 degrees
wcgzphd.fr3  the cheque alone, across
wcgzpzd.fr3  the cheque alone, upright

The positions are those the cheque window lays its edits on (src/invoice/ChequeFace.cpp); keep
the two in step. The shop's edited copies in its application folder are not touched.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from invoice_templates import Objects, band, num, render_background, write  # noqa: E402
from xml.sax.saxutils import quoteattr  # noqa: E402

INK = "#1e4f7a"
W, H = 180.0, 80.0
PERFORATION = 50.0
DIGITS_LEFT, CELL, CELLS = 123.0, 5.0, 11
AMOUNT_SIZE = 12          # points
PREFIX_CELLS = 3          # room for the longest currency prefix ("USD") before the digits

# name: (x, y, w, h) in mm, as the window places its edits
STUB = {
    "cgyx": (3, 10, 45, 6),
    "fjxx1": (3, 21, 45, 5), "fjxx2": (3, 26.5, 45, 5), "fjxx3": (3, 32, 45, 5),
    "yyx": (16, 39, 11, 5), "mmx": (30, 39, 7, 5), "ddx": (40, 39, 7, 5),
    "cskr": (15, 46, 33, 5), "cje": (15, 52, 33, 5), "cyt": (15, 58, 33, 5),
    "zg": (14, 70, 13, 5), "hj": (34, 70, 14, 5),
}
CHEQUE = {
    "yxmc": (58, 3, 80, 7),
    "yyd": (76, 12, 17, 5), "mmd": (96, 12, 11, 5), "ddd": (110, 12, 12, 5),
    "fkh": (148, 12, 30, 5), "skr": (67, 18, 63, 5), "cprzh": (148, 18, 30, 5),
    # the capitals end where the longest currency prefix of the amount begins
    "jedx": (67, 25, DIGITS_LEFT - PREFIX_CELLS * CELL - 67, 12), "yt": (65, 39, 55, 5), "mm": (131, 39, 47, 5),
}
STUB_CAPTIONS = [
    ((3, 3, 45, 6), "银行支票存根", 11, "center"),
    ((3, 17, 20, 4), "附加信息", 8, "left"),
    ((3, 39, 13, 5), "出票日期", 8, "left"),
    ((27, 39, 3, 5), "年", 8, "left"), ((37, 39, 3, 5), "月", 8, "left"), ((47, 39, 3, 5), "日", 8, "left"),
    ((3, 46, 12, 5), "收款人：", 8, "left"), ((3, 52, 12, 5), "金　额：", 8, "left"),
    ((3, 58, 12, 5), "用　途：", 8, "left"),
    ((3, 70, 11, 5), "单位主管", 7, "left"), ((27, 70, 7, 5), "会计", 7, "left"),
]
CHEQUE_CAPTIONS = [
    ((138, 3, 20, 7), "支　票", 14, "left"),
    ((54, 12, 22, 5), "出票日期(大写)", 8, "left"),
    ((93, 12, 3, 5), "年", 8, "left"), ((107, 12, 3, 5), "月", 8, "left"), ((122, 12, 3, 5), "日", 8, "left"),
    ((131, 12, 17, 5), "付款行名称：", 8, "left"), ((54, 18, 13, 5), "收款人：", 8, "left"),
    ((131, 18, 17, 5), "出票人账号：", 8, "left"),
    ((54, 25, 13, 6), "人民币", 8, "center"), ((54, 31, 13, 6), "(大写)", 8, "center"),
    ((54, 39, 11, 5), "用途：", 8, "left"), ((122, 39, 9, 5), "密码：", 8, "left"),
    ((54, 46, 60, 5), "上列款项请从", 8, "left"), ((54, 51, 60, 5), "我账户内支付", 8, "left"),
    ((54, 62, 40, 5), "出票人签章", 8, "left"), ((140, 62, 16, 5), "复核", 8, "left"),
    ((160, 62, 16, 5), "记账", 8, "left"),
]


def blank(stub):
    """The printed form: frame, perforation, captions, the amount's digit boxes."""
    o = Objects()
    left = 0.5 if stub else PERFORATION
    o.rect(left, 0.5, W - 0.5 - left, H - 1, width=0.3, colour=INK)
    if stub:
        for y in range(1, int(H) - 1, 3):
            o.line(PERFORATION, y, PERFORATION, y + 1.5, width=0.3, colour=INK)
        for (x, y, w, h), text, size, align in STUB_CAPTIONS:
            o.text(x, y, w, h, text, size=size, align=align, colour=INK)
        for name in ("cgyx", "fjxx1", "fjxx2", "fjxx3", "cskr", "cje", "cyt"):
            x, y, w, h = STUB[name]
            o.line(x, y + h, x + w, y + h, width=0.2, colour=INK)
    for (x, y, w, h), text, size, align in CHEQUE_CAPTIONS:
        o.text(x, y, w, h, text, size=size, align=align, colour=INK)
    for name in ("yxmc", "skr", "yt", "mm", "fkh", "cprzh"):
        x, y, w, h = CHEQUE[name]
        o.line(x, y + h, x + w, y + h, width=0.2, colour=INK)
    o.rect(53, 11, 125, 26, width=0.3, colour=INK)
    o.line(53, 17, 178, 17, width=0.2, colour=INK)
    o.line(53, 24, 178, 24, width=0.2, colour=INK)
    o.line(130, 11, 130, 24, width=0.2, colour=INK)
    o.line(67, 24, 67, 37, width=0.2, colour=INK)
    o.line(DIGITS_LEFT, 29.5, 178, 29.5, width=0.2, colour=INK)
    for i, unit in enumerate("亿仟佰拾万仟佰拾元角分"):
        x = DIGITS_LEFT + i * CELL
        o.line(x, 25, x, 37, width=0.2, colour=INK)
        o.text(x, 25, CELL, 4.5, unit, size=7, align="center", colour=INK, font="WenQuanYi Zen Hei")
    return o


def page(upright):
    if upright:
        return 'paper="custom" width="%s" height="%s" orientation="landscape" margins="0 0 0 0"' % (num(H), num(W))
    return 'paper="custom" width="%s" height="%s" feed="form" margins="0 0 0 0"' % (num(W), num(H))


def document(title, page_attrs, objects, background):
    bg = '    <background file="%s"/>\n' % background if background else ""
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<report version=\"1\" title=%s>" % quoteattr(title),
        "  <page %s>\n%s%s\n  </page>" % (page_attrs, bg, band("reportTitle", H, objects, "ReportTitle1")),
        "</report>\n"])


def fields(stub):
    o = Objects()
    if stub:
        for name, (x, y, w, h) in STUB.items():
            o.text(x, y, w, h, "", name=name, size=9, align="center" if name == "cgyx" else "left")
    for name, (x, y, w, h) in CHEQUE.items():
        # account numbers run to 19 digits and more: smaller, so they fit their line
        size = 13 if name == "yxmc" else 7 if name in ("cprzh", "fkh") else 10
        o.text(x, y, w, h, "", name=name, size=size, bold=(name == "yxmc"),
               align="center" if name == "yxmc" else "left", wrap=(name == "jedx"))
    # The amount: right-aligned, every character centred in a cell as wide as a digit box, the
    # last cell on the 分 box, so the digits fall into their boxes whatever the font; the
    # currency prefix stands in the cells before the first digit.
    right = DIGITS_LEFT + CELLS * CELL
    width = (CELLS + PREFIX_CELLS) * CELL
    o.text(right - width, 29.5, width, 7.5, "", name="jexx", size=AMOUNT_SIZE, align="right",
           pitch=CELL, padding=0, font="WenQuanYi Zen Hei")
    return o


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--admin", default=os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                                        "build", "velmora-admin"))
    parser.add_argument("--no-backgrounds", action="store_true")
    args = parser.parse_args()
    kinds = [("gsxjhd.fr3", "支票（横打）", True, False), ("gsxjzd.fr3", "支票（纵打）", True, True),
             ("wcgzphd.fr3", "无存根支票（横打）", False, False), ("wcgzpzd.fr3", "无存根支票（纵打）", False, True)]
    for file, title, stub, upright in kinds:
        write(file, document(title, page(upright), fields(stub), "zp-bg.png" if stub else "zpwcg-bg.png"))
    if not args.no_backgrounds:
        render_background(args.admin, document("支票", page(False), blank(True), None), "zp-bg.png")
        render_background(args.admin, document("支票", page(False), blank(False), None), "zpwcg-bg.png")


if __name__ == "__main__":
    main()
