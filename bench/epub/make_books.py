#!/usr/bin/env python3
"""Writes the two benchmark books into a folder (fixed word list and seed,
so every run lays out the same bytes):

  prose.epub      about 5 MB: EPUB 3 with an NCX, 100 chapters of 90
                  paragraphs, one style sheet (text-indent, justify, a
                  floated drop cap, page-break-before on h1, blockquotes,
                  lists, em and strong).
  realworld.epub  about 2 MB: cover and title page, 40 chapters of uneven
                  length, a nested NCX, footnotes linked both ways, inline
                  images and tables, two style sheets (one imported), an
                  embedded TrueType font, one chapter in Chinese.

  make_books.py <folder> [font.ttf]
"""
import random
import struct
import sys
import zlib
import zipfile
from pathlib import Path

WORDS = ("the of and to in is was that for it with as his on be at by had are but from or have an they which "
         "one you were her all she there would their we him been has when who will more no if out so said what "
         "up its about into than them can only other new some could time these two may then do first any my now "
         "such like our over man me even most made after also did many before must through back years where much "
         "your way well down should because each just those people how too little state good very make world "
         "still own see men work long get here between both life being under never day same another know while "
         "last might us great old year off come since against go came right used take three river garden window "
         "harbour lantern morning evening quietly suddenly remember silver letter journey mountain village").split()
CJK = "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈"
SEED = 20240611


def sentence(rng, n=None):
    n = n or rng.randint(8, 22)
    words = [rng.choice(WORDS) for _ in range(n)]
    words[0] = words[0].capitalize()
    return " ".join(words) + rng.choice([".", ".", ".", "?", "!"])


def paragraph_text(rng, sentences):
    out = []
    for _ in range(sentences):
        s = sentence(rng)
        if rng.random() < 0.3:
            w = s.split(" ")
            i = rng.randrange(1, len(w))
            w[i] = ("<em>%s</em>" if rng.random() < 0.5 else "<strong>%s</strong>") % w[i]
            s = " ".join(w)
        out.append(s)
    return " ".join(out)


def xhtml(title, body, sheets=("style.css",), lang="en"):
    links = "".join('<link rel="stylesheet" type="text/css" href="%s"/>' % s for s in sheets)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE html>\n'
            '<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops" xml:lang="%s">'
            "<head><title>%s</title>%s</head><body>%s</body></html>\n" % (lang, title, links, body))


def png(width, height, rng):
    rows = b""
    colour = bytes(rng.randrange(256) for _ in range(3))
    for y in range(height):
        rows += b"\0" + bytes((colour[i % 3] + x + y) % 256 for x in range(width) for i in range(3))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write_epub(path, files, spine, nav_points, title, cover_id=None):
    """files: list of (name under OEBPS, bytes or str, media type, id)."""
    manifest = "".join('<item id="%s" href="%s" media-type="%s"%s/>' %
                       (i, n, m, ' properties="cover-image"' if i == cover_id else "") for n, _, m, i in files)
    manifest += '<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>'
    itemrefs = "".join('<itemref idref="%s"/>' % i for i in spine)
    opf = ('<?xml version="1.0" encoding="utf-8"?>\n<package xmlns="http://www.idpf.org/2007/opf" version="3.0" '
           'unique-identifier="uid"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
           '<dc:identifier id="uid">urn:uuid:0a1b2c3d-%08d</dc:identifier><dc:title>%s</dc:title>'
           '<dc:language>en</dc:language><dc:creator>Bench Writer</dc:creator>'
           '<meta property="dcterms:modified">2024-01-01T00:00:00Z</meta>%s</metadata>'
           '<manifest>%s</manifest><spine toc="ncx">%s</spine></package>\n' %
           (len(files), title, '<meta name="cover" content="%s"/>' % cover_id if cover_id else "", manifest, itemrefs))
    counter = [0]

    def nav(points):
        out = ""
        for label, src, children in points:
            counter[0] += 1
            out += ('<navPoint id="n%d" playOrder="%d"><navLabel><text>%s</text></navLabel><content src="%s"/>%s'
                    "</navPoint>" % (counter[0], counter[0], label, src, nav(children)))
        return out
    ncx = ('<?xml version="1.0" encoding="utf-8"?>\n<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" '
           'version="2005-1"><head><meta name="dtb:uid" content="x"/></head><docTitle><text>%s</text></docTitle>'
           "<navMap>%s</navMap></ncx>\n" % (title, nav(nav_points)))
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip", compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/container.xml",
                   '<?xml version="1.0"?><container version="1.0" '
                   'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
                   '<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
                   "</rootfiles></container>", compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("OEBPS/content.opf", opf, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("OEBPS/toc.ncx", ncx, compress_type=zipfile.ZIP_DEFLATED)
        for name, data, _, _ in files:
            z.writestr("OEBPS/" + name, data, compress_type=zipfile.ZIP_DEFLATED)


PROSE_CSS = """body { margin: 0; padding: 0; }
h1 { page-break-before: always; font-size: 1.8em; margin: 1em 0 0.8em 0; text-align: center; }
h2 { font-size: 1.3em; margin: 1em 0 0.5em 0; }
p { text-indent: 1.5em; text-align: justify; margin: 0; }
p.first { text-indent: 0; }
span.dropcap { float: left; font-size: 3.2em; line-height: 1; margin: 0 0.08em 0 0; }
blockquote { margin: 0.8em 2em; font-style: italic; }
ul, ol { margin: 0.5em 0 0.5em 2em; }
em { font-style: italic; }
strong { font-weight: bold; }
"""


def prose_book(path):
    rng = random.Random(SEED)
    files = [("style.css", PROSE_CSS, "text/css", "css")]
    spine, points = [], []
    for c in range(1, 101):
        body = "<h1>Chapter %d</h1>" % c
        for p in range(90):
            text = paragraph_text(rng, rng.randint(5, 8))
            if p == 0:
                body += '<p class="first"><span class="dropcap">%s</span>%s</p>' % (text[0], text[1:])
            elif p % 23 == 11:
                body += "<blockquote><p>%s</p></blockquote>" % text
            elif p % 31 == 17:
                body += "<ul>%s</ul>" % "".join("<li>%s</li>" % sentence(rng) for _ in range(4))
            elif p % 37 == 29:
                body += "<ol>%s</ol>" % "".join("<li>%s</li>" % sentence(rng) for _ in range(3))
            else:
                body += "<p>%s</p>" % text
        name = "ch%03d.xhtml" % c
        files.append((name, xhtml("Chapter %d" % c, body), "application/xhtml+xml", "c%03d" % c))
        spine.append("c%03d" % c)
        points.append(("Chapter %d" % c, name, []))
    write_epub(path, files, spine, points, "Prose")


MAIN_CSS = """@import url("extra.css");
@font-face { font-family: "Bench Sans"; src: url(fonts/bench.ttf); }
body { margin: 0; font-family: serif; }
h1 { page-break-before: always; font-size: 1.6em; margin: 0.8em 0; }
h2 { font-family: "Bench Sans", sans-serif; font-size: 1.2em; }
p { text-indent: 1.2em; text-align: justify; margin: 0 0 0.3em 0; }
img.inline { height: 1.2em; }
a.note { font-size: 0.75em; vertical-align: super; }
"""
EXTRA_CSS = """table { border-collapse: collapse; margin: 0.8em 0; }
td, th { border: 1px solid #444; padding: 3px 6px; }
th { background-color: #ddd; }
div.cover { text-align: center; }
p.notes { font-size: 0.85em; }
"""


def realworld_book(path, font):
    rng = random.Random(SEED + 1)
    files = [("style.css", MAIN_CSS, "text/css", "css"), ("extra.css", EXTRA_CSS, "text/css", "css2"),
             ("fonts/bench.ttf", Path(font).read_bytes(), "application/x-font-truetype", "font"),
             ("images/cover.png", png(300, 400, rng), "image/png", "cover-image")]
    for i in range(8):
        files.append(("images/fig%d.png" % i, png(48, 32, rng), "image/png", "fig%d" % i))
    files.append(("cover.xhtml", xhtml("Cover", '<div class="cover"><img src="images/cover.png" alt="cover"/></div>'),
                  "application/xhtml+xml", "coverpage"))
    files.append(("title.xhtml", xhtml("Title", "<h1>A Real-World Book</h1><p>Bench Writer</p>"),
                  "application/xhtml+xml", "titlepage"))
    spine, points = ["coverpage", "titlepage"], [("Cover", "cover.xhtml", []), ("Title", "title.xhtml", [])]
    for c in range(1, 41):
        name = "ch%02d.xhtml" % c
        if c == 20:  # one chapter in Chinese
            body = "<h1>第二十章</h1>" + "".join(
                "<p>%s。</p>" % "".join(rng.choice(CJK) for _ in range(rng.randint(40, 120))) for _ in range(60))
            files.append((name, xhtml("第二十章", body, lang="zh"), "application/xhtml+xml", "c%02d" % c))
            spine.append("c%02d" % c)
            points.append(("第二十章", name, []))
            continue
        body, notes, sections = "<h1>Chapter %d</h1>" % c, "", []
        for s in range(rng.randint(1, 4)):
            body += '<h2 id="s%d">Section %d.%d</h2>' % (s, c, s + 1)
            sections.append(("Section %d.%d" % (c, s + 1), "%s#s%d" % (name, s), []))
            for p in range(rng.randint(8, 45)):
                text = paragraph_text(rng, rng.randint(3, 8))
                if rng.random() < 0.15:
                    n = len(notes.split("<p ")) if notes else 1
                    text += ' <a class="note" id="r%d" href="#n%d">%d</a>' % (n, n, n)
                    notes += '<p class="notes" id="n%d"><a href="#r%d">%d.</a> %s</p>' % (n, n, n, sentence(rng))
                if rng.random() < 0.1:
                    text += ' <img class="inline" src="images/fig%d.png" alt="fig"/>' % rng.randrange(8)
                body += "<p>%s</p>" % text
                if rng.random() < 0.05:
                    rows = "".join("<tr>%s</tr>" % "".join("<td>%s</td>" % rng.choice(WORDS) for _ in range(4))
                                   for _ in range(rng.randint(2, 6)))
                    body += "<table><tr><th>A</th><th>B</th><th>C</th><th>D</th></tr>%s</table>" % rows
        body += notes
        files.append((name, xhtml("Chapter %d" % c, body), "application/xhtml+xml", "c%02d" % c))
        spine.append("c%02d" % c)
        points.append(("Chapter %d" % c, name, sections))
    write_epub(path, files, spine, points, "Real World", cover_id="cover-image")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    font = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    prose_book(out / "prose.epub")
    realworld_book(out / "realworld.epub", font)
    for name in ("prose.epub", "realworld.epub"):
        print("%s %d bytes" % (name, (out / name).stat().st_size))


if __name__ == "__main__":
    main()
