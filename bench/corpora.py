"""The benchmark's input trees, each made once in its own folder (a stamp file marks
it complete). Everything is derived from fixed seeds, so a corpus made again holds
the same bytes, except the office one, whose PDFs carry LibreOffice's timestamps.

    office     300 LibreOffice-made files with headings and embedded font subsets
    scans      200 files of distinct JPEG pages of 360-740 KB each
    outlines   100 files of 40 pages, each with a 200-entry outline of 3 levels
    files10000 10 000 one-page files in 500 folders; files1250 the first 1 250
    huge       one 20 000-page file and 10 small ones
    flat       one 25 000-page file whose page tree is a single /Kids array
    tree       the same pages in a balanced tree of 32 kids a node
"""
import os
import random
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor

import pdfwrite

TOP_FOLDERS = ["01-契約関係", "02-施工計画", "03-品質管理", "04-安全管理", "05-出来形管理", "06-写真管理",
               "07-打合せ記録", "08-検査資料"]
SUB_FOLDERS = ["0010-提出書類", "0011-承諾書類", "0012-報告書類", "0020-協議書類", "0021-通知書類",
               "0030-指示書類"]
SUBJECTS = ["施工計画書", "材料承諾願", "出来形報告", "品質試験成績表", "工事打合せ簿", "段階確認書", "安全訓練記録",
            "工程表"]
WORDS = ["工事", "施工", "計画", "品質", "管理", "安全", "出来形", "検査", "材料", "承諾", "報告", "協議", "通知",
         "指示", "確認", "記録", "基礎", "鉄筋", "型枠", "コンクリート", "打設", "養生", "測量", "図面", "仕様",
         "数量", "工程", "変更", "立会", "試験"]

SHAPES = ["office", "scans", "outlines", "files10000", "files1250", "huge", "flat", "tree"]


def file_name(i):
    """The name of file `i` of a folder: a body, a cover letter, an attachment, or a
    leading number, in turn, as the records of a project are named."""
    subject = SUBJECTS[i % 8]
    serial = "%03d" % (i % 1000)
    kind = i % 5
    if kind == 0:
        return "【本文】%s%s.pdf" % (subject, serial)
    if kind == 1:
        return "【鑑】%s送付状%s.pdf" % (subject, serial)
    if kind == 2:
        return "【添付%d】%s別紙%s.pdf" % (i % 9 + 1, subject, serial)
    if kind == 3:
        return "0012-%s%s.pdf" % (subject, serial)
    return "01-%s%s.pdf" % (subject, serial)


def file_path(folder, i, per_folder=20):
    """Where file `i` of a corpus goes: eight numbered top folders, six numbered
    sub-folders each, then construction-section folders of `per_folder` files."""
    group = i // per_folder
    sub = os.path.join(folder, TOP_FOLDERS[group % 8], SUB_FOLDERS[(group // 8) % 6], "第%d工区" % (group // 48 + 1))
    os.makedirs(sub, exist_ok=True)
    return os.path.join(sub, file_name(i))


def shape_of(file, page):
    """A4 portrait, A4 landscape, A3 landscape, A4 turned by 90 and by 270, in turn."""
    k = (file + page) % 7
    if k == 3:
        return pdfwrite.A4_LANDSCAPE, 0
    if k == 4:
        return pdfwrite.A3_LANDSCAPE, 0
    if k == 5:
        return pdfwrite.A4, 90
    if k == 6:
        return pdfwrite.A4, 270
    return pdfwrite.A4, 0


def text_page(file, page, lines=40, links=()):
    size, rotation = shape_of(file, page)
    rng = random.Random(file * 100003 + page)
    body = ["File %d page %d" % (file, page + 1)]
    for n in range(lines):
        body.append("%02d %s" % (n, " ".join("%08x" % rng.getrandbits(32) for _ in range(7))))
    return pdfwrite.Page(size, rotation, body, links=links)


def page_links(file, pages):
    """A link to the file's last page, one to a point on its own page and a web link."""
    return [((72, 72, 216, 108), ("page", pages - 1, 0, 0, 0)),
            ((72, 120, 216, 150), ("page", 0, 50, 400, 1.5)),
            ((72, 160, 216, 190), ("uri", "https://example.org/%d" % file))]


def small_file(path, i, pages):
    """A text file of `pages` pages; every fourth has links, every third an outline."""
    links = page_links(i, pages) if i % 4 == 0 else []
    doc = [text_page(i, p, links=links if p == 0 else ()) for p in range(pages)]
    outline = []
    if i % 3 == 0:
        outline = [(1, "表紙", 0), (1, "本文", min(1, pages - 1)), (2, "詳細", pages - 1)]
    pdfwrite.write(path, doc, outline)


def make_files(folder, count):
    for i in range(count):
        small_file(file_path(folder, i), i, 1)


def make_outlines(folder, count=100, pages=40):
    """Each outline: 8 chapters of 4 sections of 5 items, spread over the pages."""
    for i in range(count):
        outline = []
        for c in range(8):
            outline.append((1, "第%d章 %s" % (c + 1, WORDS[(i + c) % len(WORDS)]), c * pages // 8))
            for s in range(4):
                outline.append((2, "%d.%d %s" % (c + 1, s + 1, WORDS[(i + s) % len(WORDS)]), (c * 4 + s) * pages // 32))
                for k in range(5):
                    outline.append((3, "%d.%d.%d %s%s" % (c + 1, s + 1, k + 1, WORDS[k], WORDS[(c + k) % len(WORDS)]),
                                    ((c * 4 + s) * 5 + k) * pages // 160))
        links = page_links(i, pages)
        doc = [text_page(i, p, links=links if p == 0 else ()) for p in range(pages)]
        pdfwrite.write(file_path(folder, i), doc, outline, fanout=16)


def make_huge(folder):
    pages = 20000
    doc = [text_page(0, p, lines=8) for p in range(pages)]
    outline = [(1, "第%d部" % (p // 1000 + 1), p) if p % 1000 == 0 else (2, "%d頁" % (p + 1), p)
               for p in range(0, pages, 100)]
    big = os.path.join(folder, "01-工事記録", "0001-工事記録全冊.pdf")
    os.makedirs(os.path.dirname(big), exist_ok=True)
    pdfwrite.write(big, doc, outline, fanout=32)
    for i in range(10):
        small_file(file_path(os.path.join(folder, "02-添付"), i, 20), i, 10)


def make_tree(folder, fanout):
    pages = [pdfwrite.Page(shape_of(0, p)[0], 0, ["Page %d" % (p + 1)]) for p in range(25000)]
    path = os.path.join(folder, "01-図面", "0001-図面集.pdf")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pdfwrite.write(path, pages, [(1, "図面集", 0)], fanout=fanout)


def _jpeg(args):
    path, seed, quality, width, height = args
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "xc:gray50", "-seed", str(seed), "+noise",
                    "Gaussian", "-colorspace", "Gray", "-quality", str(quality), path], check=True)


def make_scans(folder, work, count=200):
    """Scanned records: every page a grey JPEG of its own (noise, so each is as big
    as a scan at quality 50-80 and no two are alike), 4 to 10 pages a file."""
    images = os.path.join(work, "scan-images")
    os.makedirs(images, exist_ok=True)
    plan = []
    jobs = []
    serial = 0
    for i in range(count):
        pages = []
        for p in range(4 + (i * 3) % 7):
            landscape = (i + p) % 5 == 3
            width, height = (1754, 1240) if landscape else (1240, 1754)
            path = os.path.join(images, "%05d.jpg" % serial)
            if not os.path.exists(path):
                jobs.append((path, serial + 1, 50 + (serial * 7) % 31, width, height))
            pages.append((path, width, height, landscape))
            serial += 1
        plan.append(pages)
    with ThreadPoolExecutor(4) as pool:
        list(pool.map(_jpeg, jobs))
    for i, pages in enumerate(plan):
        doc = []
        for path, width, height, landscape in pages:
            with open(path, "rb") as f:
                data = f.read()
            size = pdfwrite.A4_LANDSCAPE if landscape else pdfwrite.A4
            doc.append(pdfwrite.Page(size, 0, jpeg=(data, width, height, 1)))
        outline = [(1, "%d頁" % (p + 1), p) for p in range(len(pages))] if i % 2 == 0 else []
        pdfwrite.write(file_path(folder, i, per_folder=10), doc, outline)
    shutil.rmtree(images)


def fodt(i):
    """A Writer document in flat ODF: 2 to 6 chapters of 3 sections of 2 subsections,
    each heading followed by paragraphs of Japanese text in a CJK font."""
    rng = random.Random(i)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
           'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
           'office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">',
           '<office:font-face-decls><style:font-face style:name="Noto Sans CJK JP" '
           'svg:font-family="&apos;Noto Sans CJK JP&apos;" '
           'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/></office:font-face-decls>',
           '<office:styles><style:default-style style:family="paragraph"><style:text-properties '
           'style:font-name="Noto Sans CJK JP" style:font-name-asian="Noto Sans CJK JP" fo:font-size="10.5pt" '
           'style:font-size-asian="10.5pt"/></style:default-style></office:styles>',
           '<office:body><office:text>']

    def paragraph(chars):
        return "".join(WORDS[rng.randrange(len(WORDS))] + ("、" if rng.random() < 0.2 else "")
                       for _ in range(chars // 3)) + "。"

    chapters = 2 + i % 5
    for c in range(chapters):
        out.append('<text:h text:outline-level="1">第%d章 %s</text:h>' % (c + 1, WORDS[(i + c) % len(WORDS)]))
        out.append("<text:p>%s</text:p>" % paragraph(300))
        for s in range(3):
            out.append('<text:h text:outline-level="2">%d.%d %s%s</text:h>' %
                       (c + 1, s + 1, WORDS[(i + s) % len(WORDS)], WORDS[(c + s) % len(WORDS)]))
            out.append("<text:p>%s</text:p>" % paragraph(400))
            for k in range(2):
                out.append('<text:h text:outline-level="3">%d.%d.%d %s</text:h>' %
                           (c + 1, s + 1, k + 1, WORDS[(c + s + k) % len(WORDS)]))
                out.append("<text:p>%s</text:p>" % paragraph(500))
    out.append("</office:text></office:body></office:document>")
    return "\n".join(out)


def make_office(folder, work, count=300):
    staging = os.path.join(work, "office-staging")
    shutil.rmtree(staging, ignore_errors=True)
    os.makedirs(staging)
    sources = []
    for i in range(count):
        path = os.path.join(staging, "doc%03d.fodt" % i)
        with open(path, "w", encoding="utf-8") as f:
            f.write(fodt(i))
        sources.append(path)
    profile = "file://" + os.path.join(work, "office-profile")
    for start in range(0, count, 50):
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                        "--outdir", staging] + sources[start:start + 50], check=True, stdout=subprocess.DEVNULL)
    for i in range(count):
        os.replace(os.path.join(staging, "doc%03d.pdf" % i), file_path(folder, i, per_folder=10))
    shutil.rmtree(staging)


def make(shape, work):
    """The folder of corpus `shape` below `work`, made first when it is missing."""
    if shape not in SHAPES:
        raise ValueError("unknown corpus " + shape)
    folder = os.path.join(work, shape)
    stamp = folder + ".done"
    if os.path.exists(stamp):
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    makers = {
        "office": lambda: make_office(folder, work),
        "scans": lambda: make_scans(folder, work),
        "outlines": lambda: make_outlines(folder),
        "files10000": lambda: make_files(folder, 10000),
        "files1250": lambda: make_files(folder, 1250),
        "huge": lambda: make_huge(folder),
        "flat": lambda: make_tree(folder, 0),
        "tree": lambda: make_tree(folder, 32),
    }
    makers[shape]()
    open(stamp, "w").close()
    return folder
