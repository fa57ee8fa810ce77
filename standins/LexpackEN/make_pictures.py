#!/usr/bin/python3
"""Draws the pictures of a resource library: the main window's frame, its
buttons and tabs, the pages' buttons, the job monitor's row icons, the splash
and About pictures and the program icon, with the texts of the library's own
string table (so each language gets its own labels).

    make_pictures.py <pictures.txt> <texts.rc> <language EN|ZH> <out dir>

Writes <out>/<id>.bmp (24-bit), .png (RGBA) or .ico and <out>/pictures.rc,
which the library includes. Shapes are drawn four times larger and scaled
down, so their edges are smooth; texts are drawn at their size. The output
depends only on the inputs, the fonts and Pillow.
"""
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
# Regular, bold, and the narrower faces tried before a smaller size.
FONTS = {
    "EN": (DEJAVU + "DejaVuSans.ttf", DEJAVU + "DejaVuSans-Bold.ttf", DEJAVU + "DejaVuSansCondensed.ttf",
           DEJAVU + "DejaVuSansCondensed-Bold.ttf"),
    # One face for every weight: the CJK font has no bold or narrow one.
    "ZH": (WQY, WQY, WQY, WQY),
}

# A calm palette: steel blue frame, light grey-blue ground, white pages.
HEADER = (47, 83, 115)
HEADER_LINE = (36, 66, 93)
GROUND = (230, 236, 241)
PANEL = (255, 255, 255)
FRAME = (150, 168, 186)
ACCENT = (58, 123, 191)
ACCENT_DARK = (44, 103, 163)
TEXT = (44, 62, 80)
MUTED = (96, 116, 135)

SS = 4  # supersampling of shapes


def rgb(c):
    return tuple(c[:3])


class Fonts:
    def __init__(self, language):
        self.paths = FONTS[language]
        self.cache = {}
        # Titles of a face without a bold weight get a thin outline instead.
        self.title_stroke = 1 if self.paths[0] == self.paths[1] else 0

    def get(self, size, bold=False, narrow=False):
        path = self.paths[(1 if bold else 0) + (2 if narrow else 0)]
        key = (path, size)
        if key not in self.cache:
            self.cache[key] = ImageFont.truetype(path, size)
        return self.cache[key]

    def fit(self, draw, text, width, size, bold=False, smallest=9):
        """The largest font up to `size` (the narrow face before a smaller
        size) in which text fits width."""
        for s in range(size, smallest - 1, -1):
            for narrow in (False, True):
                font = self.get(s, bold, narrow)
                if draw.textlength(text, font=font) <= width:
                    return font
        return font

    def common(self, draw, texts, width, size, smallest=9):
        """One regular font for texts shown side by side: the largest size
        up to `size` in which each of them fits width (the narrow face only
        when none does)."""
        for narrow in (False, True):
            for s in range(size, smallest - 1, -1):
                font = self.get(s, narrow=narrow)
                if all(draw.textlength(t, font=font) <= width for t in texts):
                    return font
        return font


def big(w, h, fill):
    mode = "RGBA" if len(fill) == 4 else "RGB"
    return Image.new(mode, (w * SS, h * SS), fill)


def small(im, w, h):
    return im.resize((w, h), Image.LANCZOS)


def box(d, x0, y0, x1, y1, r, fill=None, outline=None, width=1):
    """A rounded box in picture pixels on a supersampled canvas."""
    d.rounded_rectangle([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], radius=r * SS, fill=fill, outline=outline,
                        width=width * SS)


def centred_text(d, w, h, text, font, colour, dx=0, dy=0):
    left, top, right, bottom = d.textbbox((0, 0), text, font=font)
    x = (w - (right - left)) / 2 - left + dx
    y = (h - (bottom - top)) / 2 - top + dy
    d.text((round(x), round(y)), text, font=font, fill=colour)


# --- symbols, drawn on a supersampled canvas inside the square (x, y, s) ---

def line(d, points, colour, width):
    d.line([(px * SS, py * SS) for px, py in points], fill=colour, width=max(1, round(width * SS)), joint="curve")


def dot(d, cx, cy, r, colour):
    d.ellipse([(cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS], fill=colour)


def document(d, x, y, w, h, colour, width, fill=None):
    fold = w * 0.32
    pts = [(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)]
    if fill:
        d.polygon([(px * SS, py * SS) for px, py in pts], fill=fill)
    line(d, pts + [(x, y)], colour, width)
    line(d, [(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], colour, width)


def arrow_right(d, x0, x1, y, colour, width, head=4):
    line(d, [(x0, y), (x1, y)], colour, width)
    line(d, [(x1 - head, y - head), (x1, y), (x1 - head, y + head)], colour, width)


def symbol(d, art, x, y, s, colour, ground):
    """Symbols of the tabs, the window buttons and the arrows, in an s x s square."""
    k = s / 26.0
    wd = 1.8 * k
    if art == "convert":
        document(d, x + 2 * k, y + 2 * k, 13 * k, 18 * k, colour, wd)
        for i in range(3):
            line(d, [(x + 5 * k, y + (10 + 3.5 * i) * k), (x + 11 * k, y + (10 + 3.5 * i) * k)], colour, 1.2 * k)
        arrow_right(d, x + 13 * k, x + 24 * k, y + 19 * k, colour, wd, 4 * k)
    elif art == "batch":
        for i in (2, 1, 0):
            document(d, x + (3 + 4 * i) * k, y + (2 + 3 * i) * k, 12 * k, 16 * k, colour, wd, fill=ground)
    elif art == "merge":
        document(d, x + 1 * k, y + 1 * k, 8 * k, 10 * k, colour, wd)
        document(d, x + 1 * k, y + 15 * k, 8 * k, 10 * k, colour, wd)
        line(d, [(x + 10 * k, y + 6 * k), (x + 15 * k, y + 13 * k)], colour, wd)
        line(d, [(x + 10 * k, y + 20 * k), (x + 15 * k, y + 13 * k)], colour, wd)
        arrow_right(d, x + 15 * k, x + 25 * k, y + 13 * k, colour, wd, 4 * k)
    elif art == "split":
        document(d, x + 1 * k, y + 7 * k, 9 * k, 12 * k, colour, wd)
        line(d, [(x + 11 * k, y + 13 * k), (x + 15 * k, y + 13 * k)], colour, wd)
        for ty in (5, 21):
            line(d, [(x + 15 * k, y + 13 * k), (x + 19 * k, y + ty * k)], colour, wd)
            arrow_right(d, x + 19 * k, x + 25 * k, y + ty * k, colour, wd, 3.5 * k)
    elif art == "monitor":
        box(d, x + 2 * k, y + 3 * k, x + 24 * k, y + 23 * k, 2.5 * k, outline=colour, width=max(1, round(wd)))
        for i in range(3):
            cy = y + (8.5 + 5 * i) * k
            dot(d, x + 7 * k, cy, 1.6 * k, colour)
            line(d, [(x + 11 * k, cy), (x + 20 * k, cy)], colour, 1.6 * k)
    elif art == "minimize":
        line(d, [(x + 7 * k, y + 15 * k), (x + 19 * k, y + 15 * k)], colour, 2.2 * k)
    elif art == "close":
        line(d, [(x + 7 * k, y + 7 * k), (x + 19 * k, y + 19 * k)], colour, 2.2 * k)
        line(d, [(x + 19 * k, y + 7 * k), (x + 7 * k, y + 19 * k)], colour, 2.2 * k)
    elif art in ("up", "less"):
        line(d, [(x + 7 * k, y + 16 * k), (x + 13 * k, y + 10 * k), (x + 19 * k, y + 16 * k)], colour, 2.4 * k)
    elif art in ("down", "more"):
        line(d, [(x + 7 * k, y + 10 * k), (x + 13 * k, y + 16 * k), (x + 19 * k, y + 10 * k)], colour, 2.4 * k)
    elif art == "caret":
        d.polygon([((x + 6 * k) * SS, (y + 10 * k) * SS), ((x + 20 * k) * SS, (y + 10 * k) * SS),
                   ((x + 13 * k) * SS, (y + 18 * k) * SS)], fill=colour)
    else:
        raise ValueError("unknown symbol " + art)


# --- buttons ---

BUTTON = {  # state: fill, border, text
    "normal": ((244, 247, 250), (183, 197, 211), TEXT),
    "hover": ((232, 241, 250), ACCENT, (31, 95, 153)),
    "pressed": ((214, 230, 245), ACCENT_DARK, (31, 95, 153)),
    "disabled": ((246, 248, 250), (221, 227, 233), (167, 178, 189)),
}
PRIMARY = {
    "normal": (ACCENT, (51, 111, 173), (255, 255, 255)),
    "hover": ((74, 139, 207), (58, 123, 191), (255, 255, 255)),
    "pressed": (ACCENT_DARK, (36, 88, 140), (235, 243, 250)),
    "disabled": ((180, 198, 216), (170, 189, 208), (240, 244, 248)),
}


def button(w, h, state, text, art, fonts, primary=False):
    fill, border, colour = (PRIMARY if primary else BUTTON)[state]
    im = big(w, h, PANEL)
    d = ImageDraw.Draw(im)
    box(d, 0, 0, w, h, 4, fill=fill, outline=border)
    if art:
        s = min(w, h)
        symbol(d, art, (w - s) / 2, (h - s) / 2 + (0.5 if state == "pressed" else 0), s, colour, fill)
    im = small(im, w, h)
    if text:
        d = ImageDraw.Draw(im)
        size = 13 if h >= 30 else 12
        font = fonts.fit(d, text, w - 8, size, bold=primary)
        centred_text(d, w, h, text, font, colour, dy=1 if state == "pressed" else 0)
    return im


# The menus' caret and its gap to the text, and the least room left on each
# side of a menu's text and caret.
MENU_CARET, MENU_GAP, MENU_SIDE = 10, 3, 2


def menu_font(fonts, texts, w):
    """The one font of the menus' labels, so that they read as one row."""
    probe = ImageDraw.Draw(Image.new("RGB", (1, 1)))
    return fonts.common(probe, texts, w - 2 * MENU_SIDE - MENU_CARET - MENU_GAP, 12)


def header_button(w, h, state, text, art, fonts, window=False, font=None):
    """Buttons on the frame's top band: the menus (in the menus' font) and
    the window buttons."""
    fills = {"normal": None, "hover": (65, 106, 141), "pressed": (36, 66, 93)}
    if window and art == "close" and state != "normal":
        fills = {"hover": (169, 68, 66), "pressed": (140, 52, 50)}
    colour = (232, 240, 247) if state == "normal" else (255, 255, 255)
    im = big(w, h, HEADER)
    d = ImageDraw.Draw(im)
    if fills[state]:
        box(d, 0, 0, w, h, 4, fill=fills[state])
    s = 14 if window else MENU_CARET
    gap = 2 if window else MENU_GAP
    probe = ImageDraw.Draw(Image.new("RGB", (1, 1)))
    if font is None:
        font = fonts.fit(probe, text, w - 8 - s - gap, 12)
    tw = probe.textlength(text, font=font)
    total = tw + gap + s
    left = (w - total) / 2
    # Window buttons: the symbol before the text; menus: the caret after it.
    sx = left if window else left + tw + gap
    symbol(d, art, sx, (h - s) / 2, s, colour, HEADER)
    im = small(im, w, h)
    d = ImageDraw.Draw(im)
    tx = left + s + gap if window else left
    if window:
        top, bottom = d.textbbox((0, 0), text, font=font)[1::2]
        d.text((round(tx), round((h - (bottom - top)) / 2 - top)), text, font=font, fill=colour)
    else:
        # The menus' labels stand on one baseline, whatever their letters.
        d.text((round(tx), h // 2), text, font=font, fill=colour, anchor="lm")
    return im


def tab(w, h, state, text, art, fonts):
    im = big(w, h, GROUND)
    d = ImageDraw.Draw(im)
    if state == "hover":
        box(d, 2, 2, w - 2, h - 2, 6, fill=(215, 225, 234))
    elif state == "selected":
        # Open to the right, where the page's white panel begins.
        box(d, 0, 0, w + 8, h, 7, fill=PANEL)
        box(d, 0, 10, 4, h - 10, 2, fill=ACCENT)
    colour = ACCENT_DARK if state == "selected" else (79, 106, 130)
    s = 28
    ground = PANEL if state == "selected" else (215, 225, 234) if state == "hover" else GROUND
    symbol(d, art, (w - s) / 2, 9, s, colour, ground)
    im = small(im, w, h)
    d = ImageDraw.Draw(im)
    font = fonts.fit(d, text, w - 10, 13, bold=state == "selected")
    left, top, right, bottom = d.textbbox((0, 0), text, font=font)
    d.text((round((w - (right - left)) / 2 - left), 44 - top + max(0, (16 - (bottom - top)) // 2)), text,
           font=font, fill=ACCENT_DARK if state == "selected" else TEXT)
    return im


def row_icon(w, h, art):
    im = big(w, h, (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    c = w / 2
    colours = {"waiting": (135, 149, 161), "running": ACCENT, "done": (60, 154, 95), "failed": (192, 80, 77),
               "paused": (215, 155, 43)}
    white = (255, 255, 255, 255)
    dot(d, c, c, c - 0.5, colours[art] + (255,))
    k = w / 16.0
    if art == "waiting":
        dot(d, c, c, c - 2, white)
        line(d, [(c, 4 * k), (c, c), (11 * k, c)], colours[art], 1.5 * k)
    elif art == "running":
        d.polygon([(6 * k * SS, 4.5 * k * SS), (12 * k * SS, 8 * k * SS), (6 * k * SS, 11.5 * k * SS)], fill=white)
    elif art == "done":
        line(d, [(4.5 * k, 8.2 * k), (7 * k, 10.8 * k), (11.5 * k, 5.5 * k)], white, 1.8 * k)
    elif art == "failed":
        line(d, [(5.2 * k, 5.2 * k), (10.8 * k, 10.8 * k)], white, 1.8 * k)
        line(d, [(10.8 * k, 5.2 * k), (5.2 * k, 10.8 * k)], white, 1.8 * k)
    elif art == "paused":
        d.rectangle([5 * k * SS, 4.5 * k * SS, 7 * k * SS, 11.5 * k * SS], fill=white)
        d.rectangle([9 * k * SS, 4.5 * k * SS, 11 * k * SS, 11.5 * k * SS], fill=white)
    return small(im, w, h)


def question(w, h, fonts):
    im = big(w, h, (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    dot(d, w / 2, h / 2, w / 2 - 1, ACCENT + (255,))
    im = small(im, w, h)
    d = ImageDraw.Draw(im)
    font = ImageFont.truetype(FONTS["EN"][1], int(h * 0.62))
    centred_text(d, w, h, "?", font, (255, 255, 255, 255))
    return im


def book_mark(size, ground):
    """The program's mark: an open book on a blue rounded square."""
    im = big(size, size, ground)
    d = ImageDraw.Draw(im)
    k = size / 32.0
    box(d, 0, 0, size, size, 6 * k, fill=ACCENT + ((255,) if len(ground) == 4 else ()))
    white = (255, 255, 255) + ((255,) if len(ground) == 4 else ())
    page_l = [(4 * k, 9 * k), (15.2 * k, 11 * k), (15.2 * k, 26 * k), (4 * k, 24 * k)]
    page_r = [(16.8 * k, 11 * k), (28 * k, 9 * k), (28 * k, 24 * k), (16.8 * k, 26 * k)]
    for page in (page_l, page_r):
        d.polygon([(px * SS, py * SS) for px, py in page], fill=white)
    if size >= 32:
        for i in range(3):
            yy = (14.5 + 3.2 * i) * k
            line(d, [(6.5 * k, yy - 1.2 * k), (13 * k, yy)], ACCENT, 1.1 * k)
            line(d, [(19 * k, yy), (25.5 * k, yy - 1.2 * k)], ACCENT, 1.1 * k)
    return small(im, size, size)


def icon(path):
    frames = [book_mark(s, (0, 0, 0, 0)) for s in (48, 32, 16)]
    frames[0].save(path, format="ICO", sizes=[(16, 16), (32, 32), (48, 48)], append_images=frames[1:],
                   bitmap_format="bmp")


def background(w, h, texts, fonts):
    im = big(w, h, GROUND)
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, w * SS, 52 * SS - 1], fill=HEADER)
    d.rectangle([0, 52 * SS, w * SS, 53 * SS - 1], fill=HEADER_LINE)
    # The pages' panel: it covers the page area (128, 80)-(756, 458) and
    # meets the tabs' right edge (126).
    box(d, 127, 76, 761, 464, 8, fill=PANEL)
    im = small(im, w, h)
    im.paste(book_mark(28, HEADER), (18, 12))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, w - 1, h - 1], outline=FRAME)
    title = fonts.get(19, bold=True)
    name = texts["30000"]
    d.text((56, 26), name, font=title, fill=(255, 255, 255), anchor="lm", stroke_width=fonts.title_stroke,
           stroke_fill=(255, 255, 255))
    x = 56 + d.textlength(name, font=title) + 12 + fonts.title_stroke
    d.text((x, 27), texts["30001"], font=fonts.get(13), fill=(191, 208, 223), anchor="lm")
    return im


def splash(w, h, texts, fonts, about):
    if about:
        im = Image.new("RGB", (w, h), (245, 248, 251))
        d = ImageDraw.Draw(im)
        d.rectangle([0, 0, w - 1, 5], fill=ACCENT)
        d.line([(40, 250), (w - 40, 250)], fill=(216, 224, 232))
        d.rectangle([0, 0, w - 1, h - 1], outline=FRAME)
        name_colour, sub_colour = (35, 65, 92), MUTED
    else:
        im = Image.new("RGB", (w, h))
        d = ImageDraw.Draw(im)
        top, bottom = (47, 86, 122), (29, 54, 80)
        for y in range(h):
            t = y / (h - 1)
            d.line([(0, y), (w - 1, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
        # Faint pages to the right, away from the status and version texts.
        layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        ld = ImageDraw.Draw(layer)
        for i, (px, py) in enumerate(((330, 36), (358, 56), (386, 76))):
            box(ld, px, py, px + 70, py + 92, 6, fill=(255, 255, 255, 18 + 10 * i))
        im = Image.alpha_composite(im.convert("RGBA"), small(layer, w, h)).convert("RGB")
        d = ImageDraw.Draw(im)
        name_colour, sub_colour = (255, 255, 255), (201, 216, 230)
    mark = book_mark(56, (0, 0, 0, 0))
    im.paste(mark, (40, 40), mark)
    d = ImageDraw.Draw(im)
    d.text((40, 112), texts["30000"], font=fonts.get(36, bold=True), fill=name_colour,
           stroke_width=fonts.title_stroke, stroke_fill=name_colour)
    d.text((42, 162), texts["30001"], font=fonts.get(17), fill=sub_colour)
    return im


def read_texts(path):
    """The string table of an .rc file: id -> text ("" within a text is ")."""
    texts = {}
    with open(path, encoding="utf-8") as f:
        for line_text in f:
            m = re.match(r'\s*(\d+)\s+"((?:[^"]|"")*)"\s*$', line_text)
            if m:
                texts[m.group(1)] = m.group(2).replace('""', '"')
    return texts


def entries(listing):
    """The pictures of the list: (id, w, h, style, state, text id, art, kind, qualifier)."""
    with open(listing, encoding="utf-8") as f:
        for raw in f:
            fields = raw.split("#", 1)[0].split()
            if not fields:
                continue
            qualifier = fields.pop()[1:] if fields[-1].startswith("@") else None
            name, w, h, style, state, text_id = fields[:6]
            rest = fields[6:]
            kind = rest.pop() if rest and rest[-1] in ("PNG", "ICO") else "BMP"
            art = rest[0] if rest else None
            yield name, int(w), int(h), style, state, text_id, art, kind, qualifier


# Styles whose picture carries the one text it names; the others draw the
# program's texts, so their text says nothing of the picture.
SINGLE_TEXT_STYLES = ("button", "primary", "header", "window", "tab", "arrow", "toggle")


def word(text):
    return re.sub(r"[^A-Za-z0-9]+", "_", text).strip("_").upper()


def write_header(listing, texts_rc, path):
    """The code's names of the pictures: ID<B|I>_<style>[_<art or text>]
    [_<qualifier>], then _<state> where pictures of one name differ in state.
    The English texts make the names, so both libraries share them."""
    texts = read_texts(texts_rc)
    named = []
    for pid, w, h, style, state, text_id, art, kind, qualifier in entries(listing):
        if not pid.isdigit():
            continue  # already a name in the scripts
        parts = [style]
        if art:
            parts.append(art)
        elif style in SINGLE_TEXT_STYLES and text_id != "-":
            parts.append(word(texts[text_id]))
        if qualifier:
            parts.append(qualifier)
        base = ("IDI_" if kind == "ICO" else "IDB_") + "_".join(parts).upper()
        named.append((base, state, pid))
    counts = {}
    for base, _, _ in named:
        counts[base] = counts.get(base, 0) + 1
    lines = ["// Generated from %s by make_pictures.py: do not edit." % os.path.basename(listing),
             "// Plain defines only, so that the resource compiler reads it too.",
             "#ifndef TAVIK_PICTURE_RES_H", "#define TAVIK_PICTURE_RES_H", ""]
    seen = set()
    for base, state, pid in named:
        name = base if counts[base] == 1 else "%s_%s" % (base, state.upper())
        if name in seen:
            sys.exit("%s: two pictures are named %s; give one a @qualifier" % (listing, name))
        seen.add(name)
        lines.append("#define %-40s %s" % (name, pid))
    lines += ["", "#endif"]
    text = "\n".join(lines) + "\n"
    # Unchanged content keeps its time, so nothing that includes it rebuilds.
    if os.path.exists(path) and open(path, encoding="utf-8").read() == text:
        return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--header":
        write_header(*sys.argv[2:])
        return
    if len(sys.argv) != 5:
        sys.exit("usage: make_pictures.py <pictures.txt> <texts.rc> <EN|ZH> <out dir>\n"
                 "       make_pictures.py --header <pictures.txt> <English texts.rc> <out.h>")
    listing, texts_rc, language, out = sys.argv[1:]
    texts = read_texts(texts_rc)
    fonts = Fonts(language)
    os.makedirs(out, exist_ok=True)
    rc = ["// Generated from %s and %s: do not edit." % (os.path.basename(listing), os.path.basename(texts_rc))]
    rows = list(entries(listing))
    # The menus' labels share one font, the one in which the longest fits.
    menus = [r for r in rows if r[3] == "header"]
    menus_font = None
    if menus:
        menus_font = menu_font(fonts, [texts[r[5]] for r in menus], min(r[1] for r in menus))
    for name, w, h, style, state, text_id, art, kind, _ in rows:
        text = None if text_id == "-" else texts[text_id]
        if style in ("button", "primary", "arrow", "toggle"):
            im = button(w, h, state, text, art, fonts, primary=style == "primary")
        elif style in ("header", "window"):
            im = header_button(w, h, state, text, art or "caret", fonts, window=style == "window",
                               font=menus_font if style == "header" else None)
        elif style == "tab":
            im = tab(w, h, state, text, art, fonts)
        elif style == "row":
            im = row_icon(w, h, art)
        elif style == "question":
            im = question(w, h, fonts)
        elif style == "background":
            im = background(w, h, texts, fonts)
        elif style in ("splash", "about"):
            im = splash(w, h, texts, fonts, about=style == "about")
        elif style == "icon":
            im = None
        else:
            sys.exit("%s: unknown style %s" % (listing, style))
        if kind == "ICO":
            path = "%s/%s.ico" % (out, name)
            icon(path)
            rc.append('%s ICON "%s"' % (name, path))
        elif kind == "PNG":
            path = "%s/%s.png" % (out, name)
            im.convert("RGBA").save(path, format="PNG", optimize=False)
            rc.append('%s PNG "%s"' % (name, path))
        else:
            assert im.size == (w, h), name
            path = "%s/%s.bmp" % (out, name)
            im.convert("RGB").save(path, format="BMP")
            rc.append('%s BITMAP "%s"' % (name, path))
    with open(os.path.join(out, "pictures.rc"), "w", encoding="utf-8") as f:
        f.write("\n".join(rc) + "\n")


if __name__ == "__main__":
    main()
