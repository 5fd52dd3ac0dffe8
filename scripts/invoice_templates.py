#!/usr/bin/env python3
"""Writes the invoice and sales-list templates into templates/ and draws the blank forms
that the pre-printed layouts show as their non-printing background.

    python3 scripts/invoice_templates.py [--admin build/velmora-admin]

The backgrounds are our own drawing of the forms' lines and printed captions, rendered by
velmora-admin from a template of lines and captions only. Run it again after changing the
geometry below; the shop's edited copies in its application folder are not touched.
"""

import argparse
import os
import subprocess
import tempfile
from xml.sax.saxutils import escape, quoteattr

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEMPLATES = os.path.join(ROOT, "templates")

FORM_COLOUR = "#7a3b1e"  # the brown of the printed invoice form
LIST_COLOUR = "#1e4f7a"


def num(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return s if s else "0"


class Objects:
    """Objects of one band, positions in mm from the band's top-left."""

    def __init__(self):
        self.items = []
        self.count = 0

    def _name(self, name):
        if name:
            return name
        self.count += 1
        return None

    def text(self, x, y, w, h, content, name=None, size=9, align="left", valign="center", bold=False,
             frame=None, wrap=False, colour=None, fmt=None, font=None, spacing=None, stretch=None, pitch=None,
             padding=None):
        attrs = []
        if name:
            attrs.append(("name", name))
        attrs += [("x", num(x)), ("y", num(y)), ("w", num(w)), ("h", num(h)), ("size", num(size))]
        if font:
            attrs.append(("font", font))
        if bold:
            attrs.append(("bold", "true"))
        if colour:
            attrs.append(("color", colour))
        attrs += [("align", align), ("valign", valign)]
        if wrap:
            attrs.append(("wrap", "true"))
        if spacing:
            attrs.append(("spacing", num(spacing)))
        if pitch:
            attrs.append(("pitch", num(pitch)))
        if padding is not None:
            attrs.append(("padding", num(padding)))
        if frame:
            attrs.append(("frame", frame))
        if stretch:
            attrs.append(("stretch", stretch))
        if fmt:
            attrs += fmt
        self.items.append(("text", attrs, content))

    def line(self, x, y, x2, y2, width=0.3, colour="#000000"):
        self.items.append(("line", [("x", num(x)), ("y", num(y)), ("x2", num(x2)), ("y2", num(y2)),
                                    ("lineWidth", num(width)), ("lineColor", colour)], None))

    def rect(self, x, y, w, h, width=0.4, colour="#000000"):
        self.items.append(("rect", [("x", num(x)), ("y", num(y)), ("w", num(w)), ("h", num(h)),
                                    ("lineWidth", num(width)), ("lineColor", colour)], None))

    def xml(self, indent):
        out = []
        for kind, attrs, content in self.items:
            a = " ".join("%s=%s" % (k, quoteattr(v)) for k, v in attrs)
            if content is None:
                out.append("%s<%s %s/>" % (indent, kind, a))
            else:
                out.append("%s<%s %s>%s</%s>" % (indent, kind, a, escape(content), kind))
        return "\n".join(out)


DATE = [("format", "date"), ("pattern", "yyyy年MM月dd日")]
MONEY = [("format", "number"), ("decimals", "2"), ("hideZeros", "true")]
MONEY_TOTAL = [("format", "number"), ("decimals", "2")]
# A value with a unit after it ("17%"): without the value the unit goes too.
BLANK_WHEN_EMPTY = [("blankWhenEmpty", "true")]
# The invoice's cipher rows: every character the same width, as the tax office prints them.
CIPHER_FONT = "WenQuanYi Zen Hei Mono"


def band(kind, height, objects, name, dataset=None, extra=""):
    ds = ' dataset="%s"' % dataset if dataset else ""
    return ('    <band kind="%s" name="%s" height="%s"%s%s>\n%s\n    </band>'
            % (kind, name, num(height), ds, extra, objects.xml("      ")))


def report(title, page_attrs, bands, background=None, datasets=("hdbst", "ddbst", "sumdbst"), variables=()):
    ds = "\n".join('    <dataset name="%s"/>' % d for d in datasets)
    vs = "\n".join('    <variable name="%s" value=""/>' % v for v in variables)
    bg = '    <background file="%s"/>\n' % background if background else ""
    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<report version="1" title=%s>' % quoteattr(title),
             "  <datasets>\n%s\n  </datasets>" % ds]
    if variables:
        parts.append("  <variables>\n%s\n  </variables>" % vs)
    parts.append("  <page %s>\n%s%s\n  </page>" % (page_attrs, bg, "\n".join(bands)))
    parts.append("</report>\n")
    return "\n".join(parts)


def write(name, text):
    with open(os.path.join(TEMPLATES, name), "w", encoding="utf-8") as f:
        f.write(text)


# ---------------------------------------------------------------------------------------------
# The VAT invoice form, 240 × 140 mm, positions from its top-left corner.

L, R = 8.0, 232.0             # frame
TOP, BUYER_END = 24.0, 44.0   # buyer block: four rows of 5 mm
HEAD_END = 50.0               # goods column captions
ROW = 4.5                     # goods lines
GOODS_END = HEAD_END + 8 * ROW  # 86
TOTAL_END = 92.0              # 合计
DUE_END = 99.0                # 价税合计
BOTTOM = 119.0                # seller block: four rows of 5 mm
MID = 140.0                   # buyer / cipher and seller / remark split
CAPTION_END = 40.0            # captions of the four particulars
# goods columns: left edge, width, caption, alignment
COLUMNS = [
    (L, 54, "货物或应税劳务名称", "left"),
    (62, 22, "规格型号", "left"),
    (84, 12, "单位", "center"),
    (96, 20, "数量", "right"),
    (116, 24, "单价", "right"),
    (140, 32, "金额", "right"),
    (172, 12, "税率", "center"),
    (184, 48, "税额", "right"),
]
PARTICULARS = ["名　　称：", "纳税人识别号：", "地 址、电 话：", "开户行及账号："]


def invoice_form(o, ox, oy, colour, title=True):
    """The printed lines and captions of the blank form."""
    def t(x, y, w, h, s, **kw):
        kw.setdefault("colour", colour)
        o.text(ox + x, oy + y, w, h, s, **kw)

    def ln(x, y, x2, y2, width=0.25):
        o.line(ox + x, oy + y, ox + x2, oy + y2, width, colour)

    if title:
        t(60, 4, 120, 10, "增值税专用发票", size=20, bold=True, align="center")
        ln(92, 15.5, 148, 15.5, 0.4)
        ln(92, 16.5, 148, 16.5, 0.4)
        t(98, 17, 44, 5, "发　票　联", size=9, align="center")
        t(172, 6, 12, 6, "No", size=12, bold=True)
        t(166, 18, 22, 5, "开票日期：", size=9)
    o.rect(ox + L, oy + TOP, R - L, BOTTOM - TOP, 0.5, colour)
    # buyer and cipher area
    ln(L + 6, TOP, L + 6, BUYER_END)
    t(L, TOP, 6, BUYER_END - TOP, "购\n货\n单\n位", size=9, align="center", wrap=True)
    for i, caption in enumerate(PARTICULARS):
        t(L + 6.5, TOP + 5 * i, CAPTION_END - L - 6.5, 5, caption, size=8)
    ln(MID, TOP, MID, BUYER_END)
    ln(MID + 6, TOP, MID + 6, BUYER_END)
    t(MID, TOP, 6, BUYER_END - TOP, "密\n码\n区", size=9, align="center", wrap=True)
    ln(L, BUYER_END, R, BUYER_END)
    # goods
    for i, (x, w, caption, _) in enumerate(COLUMNS):
        t(x, BUYER_END, w, HEAD_END - BUYER_END, caption, size=9, align="center")
        if i:
            ln(x, BUYER_END, x, TOTAL_END)
    ln(L, HEAD_END, R, HEAD_END, 0.15)
    t(L, GOODS_END, COLUMNS[0][1], TOTAL_END - GOODS_END, "合　　计", size=9, align="center")
    ln(L, TOTAL_END, R, TOTAL_END)
    t(L, TOTAL_END, COLUMNS[0][1], DUE_END - TOTAL_END, "价税合计（大写）", size=9, align="center")
    ln(62, TOTAL_END, 62, DUE_END)
    t(172, TOTAL_END, 14, DUE_END - TOTAL_END, "（小写）", size=8)
    ln(L, DUE_END, R, DUE_END)
    # seller and remark
    ln(L + 6, DUE_END, L + 6, BOTTOM)
    t(L, DUE_END, 6, BOTTOM - DUE_END, "销\n货\n单\n位", size=9, align="center", wrap=True)
    for i, caption in enumerate(PARTICULARS):
        t(L + 6.5, DUE_END + 5 * i, CAPTION_END - L - 6.5, 5, caption, size=8)
    ln(MID, DUE_END, MID, BOTTOM)
    ln(MID + 6, DUE_END, MID + 6, BOTTOM)
    t(MID, DUE_END, 6, BOTTOM - DUE_END, "备\n\n注", size=9, align="center", wrap=True)
    # signatures
    for x, caption in [(10, "收款人："), (72, "复核："), (124, "开票人："), (180, "销货单位：（章）")]:
        t(x, 121, 30, 5, caption, size=9)


def invoice_texts(o, ox, oy, number=False):
    """The variable texts of an invoice, the same on the pre-printed and the A4 layout."""
    def t(name, x, y, w, h, s, **kw):
        o.text(ox + x, oy + y, w, h, s, name=name, **kw)

    if number:
        t("fphm", 182, 6, 48, 6, '[hdbst."发票号码"]', size=12, bold=True)
    t("kprq", 188, 18, 44, 5, '[hdbst."开票日期"]', fmt=DATE)
    buyer = ["购货单位名称", "购货纳税人识别号", "购货单位地址", "购货单位银行"]
    seller = ["销货单位名称", "销货纳税人识别号", "销货单位地址", "销货单位银行"]
    # Long names and addresses take a second line in their row, then a smaller size.
    for i, (bn, sn, field_b, field_s) in enumerate(zip(["gmc", "gsh", "gdz", "gyh"], ["xmc", "xsh", "xdz", "xyh"],
                                                        buyer, seller)):
        t(bn, CAPTION_END + 0.5, TOP + 5 * i, MID - CAPTION_END - 1, 5, '[hdbst."%s"]' % field_b, wrap=(i != 1))
        t(sn, CAPTION_END + 0.5, DUE_END + 5 * i, MID - CAPTION_END - 1, 5, '[hdbst."%s"]' % field_s, wrap=(i != 1))
        t("mm%d" % (i + 1), MID + 6.5, TOP + 5 * i, R - MID - 7, 5, '[hdbst."密码%d"]' % (i + 1),
          font=CIPHER_FONT, size=9)
    for k in range(8):
        for c, (x, w, _, align) in enumerate(COLUMNS):
            i = 8 * k + c + 1
            # goods names and models wrap within their line, then shrink
            t("T%d" % i, x + 0.5, HEAD_END + ROW * k, w - 1, ROW, "[T%d]" % i, align=align, wrap=(c < 2))
    for i, c in [(65, 3), (66, 5), (67, 7)]:
        x, w, _, _ = COLUMNS[c]
        t("T%d" % i, x + 0.5, GOODS_END, w - 1, TOTAL_END - GOODS_END, "[T%d]" % i, align="right")
    t("dxje", 64, TOTAL_END, 106, DUE_END - TOTAL_END, "[DXJE]", size=10)
    t("jshj", 186, TOTAL_END, 45, DUE_END - TOTAL_END, "[JSHJ]", size=10)
    t("bz", MID + 6.5, DUE_END + 0.5, R - MID - 7, BOTTOM - DUE_END - 1, '[hdbst."备注"]', wrap=True,
      valign="top")
    t("skr", 24, 121, 44, 5, '[hdbst."收款人"]')


TEXT_VARS = ["T%d" % i for i in range(1, 68)] + ["JSHJ", "DXJE"]


def vat_invoice():
    page = 'paper="custom" width="240" height="140" feed="form" margins="0 0 0 0"'
    o = Objects()
    invoice_texts(o, 0, 0)
    write("zzsfp.fr3", report("增值税专用发票（套打）", page, [band("reportTitle", 140, o, "ReportTitle1")],
                              background="zzsfp-bg.png", variables=TEXT_VARS))
    blank = Objects()
    invoice_form(blank, 0, 0, FORM_COLOUR)
    return report("增值税专用发票空白联", page, [band("reportTitle", 140, blank, "ReportTitle1")], datasets=())


def a4_invoice():
    page = 'paper="A4" orientation="landscape" margins="0 0 0 0"'
    o = Objects()
    ox, oy = 28.5, 30.0
    invoice_form(o, ox, oy, "#000000")
    invoice_texts(o, ox, oy, number=True)
    write("zzsfpa4.fr3", report("增值税专用发票（A4）", page, [band("reportTitle", 200, o, "ReportTitle1")],
                                variables=TEXT_VARS))


# ---------------------------------------------------------------------------------------------
# Sales lists

LIST_COLUMNS = [
    ("序号", 9, "[LINE#]", "center", None),
    ("货物（劳务）名称", None, '[ddbst."货物应税名称"]', "left", None),
    ("规格型号", 22, '[ddbst."规格型号"]', "left", None),
    ("单位", 11, '[ddbst."单位"]', "center", None),
    ("数量", 17, '[ddbst."数量"]', "right", None),
    ("单价", 20, '[ddbst."单价"]', "right", None),
    ("金额", 24, '[ddbst."金额"]', "right", MONEY),
    ("税率", 11, '[ddbst."税率"]%', "center", BLANK_WHEN_EMPTY),
    ("税额", 22, '[ddbst."税额"]', "right", MONEY),
]


def list_columns(width):
    fixed = sum(c[1] for c in LIST_COLUMNS if c[1])
    out, x = [], 0.0
    for caption, w, expr, align, fmt in LIST_COLUMNS:
        w = w or width - fixed
        out.append((x, w, caption, expr, align, fmt))
        x += w
    return out


def sales_list(file, title, paper, width, margins, subtitle_rows, colour=None):
    """A sales list drawn whole on plain paper: header, a line per goods line, and on every
    page the page's subtotal and the invoice's totals."""
    cols = list_columns(width)
    header = Objects()
    header.text(0, 0, width, 9, title, name="title", size=15, bold=True, align="center")
    y = 11
    for left, right in subtitle_rows:
        header.text(0, y, width * 0.62, 5.5, left[1], name=left[0], size=9)
        if right:
            header.text(width * 0.62, y, width * 0.38, 5.5, right[1], name=right[0], size=9, align="right",
                        fmt=DATE if right[0] == "kprq" else None)
        y += 5.5
    y += 1
    for x, w, caption, _, _, _ in cols:
        header.text(x, y, w, 7, caption, size=9, bold=True, align="center", frame="all")
    header_h = y + 7
    data = Objects()
    for i, (x, w, caption, expr, align, fmt) in enumerate(cols):
        data.text(x, 0, w, 6, expr, name="d%d" % i, size=9, align=align, frame="all", fmt=fmt,
                  wrap=(i in (1, 2)), stretch="fit" if i in (1, 2) else "band")
    footer = Objects()
    amount = cols[6]
    tax = cols[8]
    qty = cols[4]
    footer.text(0, 0, amount[0], 6, "小　计", size=9, align="center", frame="all")
    footer.text(amount[0], 0, amount[1], 6, '[SUM(ddbst."金额")]', name="xjje", size=9, align="right",
                frame="all", fmt=MONEY_TOTAL)
    footer.text(cols[7][0], 0, cols[7][1], 6, "", size=9, frame="all")
    footer.text(tax[0], 0, tax[1], 6, '[SUM(ddbst."税额")]', name="xjse", size=9, align="right",
                frame="all", fmt=MONEY_TOTAL)
    footer.text(0, 6, qty[0], 6, "总　计", size=9, align="center", frame="all")
    footer.text(qty[0], 6, qty[1], 6, '[sumdbst."zsl"]', name="zsl", size=9, align="right", frame="all")
    footer.text(cols[5][0], 6, cols[5][1], 6, "", size=9, frame="all")
    footer.text(amount[0], 6, amount[1], 6, '[sumdbst."zje"]', name="zje", size=9, align="right",
                frame="all", fmt=MONEY_TOTAL)
    footer.text(cols[7][0], 6, cols[7][1], 6, "", size=9, frame="all")
    footer.text(tax[0], 6, tax[1], 6, '[sumdbst."zse"]', name="zse", size=9, align="right", frame="all",
                fmt=MONEY_TOTAL)
    footer.text(0, 12, width, 6, '备注：[hdbst."备注"]', name="bz", size=9, frame="all")
    footer.text(0, 20, width / 2, 6, "销售方（章）：", size=9)
    footer.text(width / 2, 20, width / 2, 6, '填开日期：[hdbst."开票日期"]', name="tkrq", size=9, align="right",
                fmt=DATE)
    bands = [band("pageHeader", header_h + 1, header, "PageHeader1"),
             band("masterData", 6, data, "MasterData1", dataset="ddbst", extra=' stretch="true"'),
             band("pageFooter", 27, footer, "PageFooter1")]
    write(file, report(title, '%s margins="%s"' % (paper, margins), bands))


def plain_lists():
    list_rows = [
        (("gmc", '购买方名称：[hdbst."购货单位名称"]'), ("ys", "共 [TOTALPAGES#] 页　第 [PAGE#] 页")),
        (("xmc", '销售方名称：[hdbst."销货单位名称"]'), None),
        (("fphm", '所属增值税专用发票代码：　　　　　　号码：[hdbst."发票号码"]'), None),
    ]
    sales_list("fpqd01.fr3", "销售货物或者提供应税劳务清单", 'paper="custom" width="240" height="280" feed="form"', 200,
               "28 12 12 10", list_rows)
    sales_list("fpqdA4.fr3", "销售货物或者提供应税劳务清单", 'paper="A4"', 186, "14 12 10 10", list_rows)
    rows02 = [
        (("gmc", '购货单位：[hdbst."购货单位名称"]'), ("ys", "第 [PAGE#] 页　共 [TOTALPAGES#] 页")),
        (("gsh", '纳税人识别号：[hdbst."购货纳税人识别号"]'), ("fphm", '发票号码：[hdbst."发票号码"]')),
        (("xmc", '销货单位：[hdbst."销货单位名称"]'), ("kprq", '开票日期：[hdbst."开票日期"]')),
    ]
    sales_list("fpqd02.fr3", "增值税应税货物或劳务销货清单", 'paper="A4"', 186, "14 12 10 10", rows02)


# The pre-printed sales list, 240 × 280 mm: 30 lines of 6 mm between a 50 mm head and foot.
PL_LEFT, PL_WIDTH = 20.0, 210.0
PL_HEAD, PL_ROWS, PL_ROW, PL_FOOT = 50.0, 30, 6.0, 50.0


def preprinted_list():
    cols = list_columns(PL_WIDTH)
    page = 'paper="custom" width="240" height="280" feed="form" margins="0 0 0 0"'
    header = Objects()
    header.text(PL_LEFT + 32, 33, 120, 5.5, '[hdbst."购货单位名称"]', name="gmc", size=9, wrap=True)
    header.text(PL_LEFT + 32, 38.5, 88, 5.5, '[hdbst."销货单位名称"]', name="xmc", size=9, wrap=True)
    header.text(PL_LEFT + 150, 38.5, 60, 5.5, '[hdbst."发票号码"]', name="fphm", size=9)
    header.text(PL_LEFT + 161, 27.5, 13, 5.5, "[TOTALPAGES#]", name="zys", size=9, align="center")
    header.text(PL_LEFT + 187, 27.5, 13, 5.5, "[PAGE#]", name="dys", size=9, align="center")
    data = Objects()
    for i, (x, w, caption, expr, align, fmt) in enumerate(cols):
        # The form's rows are fixed: a long name or model takes two lines, then a smaller size.
        data.text(PL_LEFT + x + 0.5, 0, w - 1, PL_ROW, expr, name="d%d" % i, size=9, align=align, fmt=fmt,
                  wrap=(i in (1, 2)))
    footer = Objects()
    amount, tax = cols[6], cols[8]
    footer.text(PL_LEFT + amount[0] + 0.5, 0, amount[1] - 1, 6, '[SUM(ddbst."金额")]', name="xjje", size=9,
                align="right", fmt=MONEY_TOTAL)
    footer.text(PL_LEFT + tax[0] + 0.5, 0, tax[1] - 1, 6, '[SUM(ddbst."税额")]', name="xjse", size=9,
                align="right", fmt=MONEY_TOTAL)
    footer.text(PL_LEFT + amount[0] + 0.5, 6, amount[1] - 1, 6, '[sumdbst."zje"]', name="zje", size=9,
                align="right", fmt=MONEY_TOTAL)
    footer.text(PL_LEFT + tax[0] + 0.5, 6, tax[1] - 1, 6, '[sumdbst."zse"]', name="zse", size=9, align="right",
                fmt=MONEY_TOTAL)
    footer.text(PL_LEFT + 14, 12, PL_WIDTH - 15, 6, '[hdbst."备注"]', name="bz", size=9)
    footer.text(PL_LEFT + 150, 24, 60, 6, '[hdbst."开票日期"]', name="tkrq", size=9, fmt=DATE)
    bands = [band("pageHeader", PL_HEAD, header, "PageHeader1"),
             band("masterData", PL_ROW, data, "MasterData1", dataset="ddbst"),
             band("pageFooter", PL_FOOT, footer, "PageFooter1")]
    write("zyfpqd.fr3", report("增值税专用发票销货清单（套打）", page, bands, background="zyfpqd-bg.png"))

    blank = Objects()
    c = LIST_COLOUR
    blank.text(PL_LEFT, 14, PL_WIDTH, 9, "销售货物或者提供应税劳务清单", size=15, bold=True, align="center",
               colour=c)
    for x, caption in [(155, "共"), (174, "页"), (181, "第"), (200, "页")]:
        blank.text(PL_LEFT + x, 27.5, 6, 5.5, caption, size=9, colour=c, align="center")
    blank.text(PL_LEFT, 33, 32, 5.5, "购买方名称：", size=9, colour=c)
    blank.text(PL_LEFT, 38.5, 32, 5.5, "销售方名称：", size=9, colour=c)
    blank.text(PL_LEFT + 120, 38.5, 30, 5.5, "发票号码：", size=9, colour=c, align="right")
    top = PL_HEAD - 6
    bottom = PL_HEAD + PL_ROWS * PL_ROW + 12
    blank.rect(PL_LEFT, top, PL_WIDTH, bottom - top, 0.5, c)
    sub = PL_HEAD + PL_ROWS * PL_ROW
    for x, w, caption, _, _, _ in cols:
        blank.text(PL_LEFT + x, top, w, 6, caption, size=9, bold=True, align="center", colour=c)
        if x:
            # The captions of the subtotal and total rows span the columns left of the quantity.
            blank.line(PL_LEFT + x, top, PL_LEFT + x, bottom if x >= cols[4][0] else sub, 0.2, c)
    for r in range(PL_ROWS + 2):
        y = PL_HEAD + r * PL_ROW
        blank.line(PL_LEFT, y, PL_LEFT + PL_WIDTH, y, 0.15 if r and r < PL_ROWS else 0.3, c)
    blank.text(PL_LEFT, sub, cols[4][0], 6, "小　计", size=9, align="center", colour=c)
    blank.text(PL_LEFT, sub + 6, cols[4][0], 6, "总　计", size=9, align="center", colour=c)
    blank.rect(PL_LEFT, sub + 12, PL_WIDTH, 6, 0.3, c)
    blank.text(PL_LEFT, sub + 12, 14, 6, "备注", size=9, align="center", colour=c)
    blank.text(PL_LEFT, sub + 24, 80, 6, "销售方（章）：", size=9, colour=c)
    blank.text(PL_LEFT + 120, sub + 24, 30, 6, "填开日期：", size=9, colour=c, align="right")
    blank.text(PL_LEFT, sub + 34, PL_WIDTH, 5, "注：本清单一式两联：第一联，销售方留存；第二联，销售方送交购买方。",
               size=8, colour=c)
    return report("销货清单空白联", page, [band("reportTitle", 280, blank, "ReportTitle1")], datasets=())


# ---------------------------------------------------------------------------------------------
# Plain invoice preview

def plain_invoice():
    width = 190.0
    head = Objects()
    head.text(0, 0, width, 10, "发　票", name="title", size=16, bold=True, align="center")
    head.text(0, 12, 95, 6, '发票号码：[hdbst."发票号码"]', name="fphm", size=9)
    head.text(95, 12, 95, 6, '开票日期：[hdbst."开票日期"]', name="kprq", size=9, align="right", fmt=DATE)
    fields = [("购货单位", "购货单位名称", "购货纳税人识别号", "购货单位地址", "购货单位银行"),
              ("销货单位", "销货单位名称", "销货纳税人识别号", "销货单位地址", "销货单位银行")]
    y = 19
    for side, name, tax, addr, bank in fields:
        head.text(0, y, 20, 24, side, size=9, bold=True, align="center", frame="all")
        for i, (caption, field) in enumerate([("名称", name), ("纳税人识别号", tax), ("地址、电话", addr),
                                              ("开户行及账号", bank)]):
            head.text(20, y + 6 * i, 30, 6, caption, size=9, frame="all")
            head.text(50, y + 6 * i, width - 50, 6, '[hdbst."%s"]' % field, size=9, frame="all")
        y += 26
    cols = list_columns(width)
    for x, w, caption, _, _, _ in cols:
        head.text(x, y, w, 7, caption, size=9, bold=True, align="center", frame="all")
    data = Objects()
    for i, (x, w, caption, expr, align, fmt) in enumerate(cols):
        data.text(x, 0, w, 6, expr, name="d%d" % i, size=9, align=align, frame="all", fmt=fmt,
                  wrap=(i in (1, 2)), stretch="fit" if i in (1, 2) else "band")
    summ = Objects()
    summ.text(0, 0, cols[4][0], 6, "合　计", size=9, align="center", frame="all")
    summ.text(cols[4][0], 0, cols[4][1], 6, '[sumdbst."zsl"]', name="zsl", size=9, align="right", frame="all")
    summ.text(cols[5][0], 0, cols[5][1], 6, "", size=9, frame="all")
    summ.text(cols[6][0], 0, cols[6][1], 6, '[sumdbst."zje"]', name="zje", size=9, align="right", frame="all",
              fmt=MONEY_TOTAL)
    summ.text(cols[7][0], 0, cols[7][1], 6, "", size=9, frame="all")
    summ.text(cols[8][0], 0, cols[8][1], 6, '[sumdbst."zse"]', name="zse", size=9, align="right", frame="all",
              fmt=MONEY_TOTAL)
    summ.text(0, 6, 50, 7, "价税合计（大写）", size=9, align="center", frame="all")
    summ.text(50, 6, 95, 7, "[DXJE]", name="dxje", size=10, frame="all")
    summ.text(145, 6, width - 145, 7, "（小写）[JSHJ]", name="jshj", size=10, frame="all")
    summ.text(0, 13, width, 7, '备注：[hdbst."备注"]', name="bz", size=9, frame="all")
    summ.text(0, 22, 95, 6, '收款人：[hdbst."收款人"]', name="skr", size=9)
    bands = [band("reportTitle", y + 7, head, "ReportTitle1"),
             band("masterData", 6, data, "MasterData1", dataset="ddbst", extra=' stretch="true"'),
             band("reportSummary", 30, summ, "ReportSummary1", extra=' keepWithData="true"'),
             ]
    foot = Objects()
    foot.text(0, 0, width, 6, "第 [PAGE#] 页　共 [TOTALPAGES#] 页", name="ys", size=8, align="center")
    bands.append(band("pageFooter", 6, foot, "PageFooter1"))
    write("fp.fr3", report("发票预览", 'paper="A4" margins="10 12 10 10"', bands, variables=("JSHJ", "DXJE")))


def render_background(admin, xml, png):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "form.fr3")
        with open(path, "w", encoding="utf-8") as f:
            f.write(xml)
        subprocess.run([admin, "render", path, "--png", tmp, "--dpi", "150"], check=True,
                       stdout=subprocess.DEVNULL)
        os.replace(os.path.join(tmp, "page-1.png"), os.path.join(TEMPLATES, png))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--admin", default=os.path.join(ROOT, "build", "velmora-admin"),
                        help="velmora-admin that draws the backgrounds")
    parser.add_argument("--no-backgrounds", action="store_true")
    args = parser.parse_args()
    invoice_blank = vat_invoice()
    a4_invoice()
    plain_lists()
    list_blank = preprinted_list()
    plain_invoice()
    if not args.no_backgrounds:
        render_background(args.admin, invoice_blank, "zzsfp-bg.png")
        render_background(args.admin, list_blank, "zyfpqd-bg.png")


if __name__ == "__main__":
    main()
