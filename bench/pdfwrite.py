"""A small PDF writer for the benchmark's corpora: pages with text or a JPEG image,
link annotations, an outline, and a page tree that is either one flat /Kids array
or a balanced tree. Only what the corpora need; every file is written whole."""
import zlib

A4 = (595.28, 841.89)
A4_LANDSCAPE = (841.89, 595.28)
A3_LANDSCAPE = (1190.55, 841.89)


def text_string(text):
    """A PDF text string: ASCII as a literal, anything else as UTF-16BE with a BOM."""
    if all(32 <= ord(c) < 127 and c not in "()\\" for c in text):
        return b"(" + text.encode("ascii") + b")"
    return b"<FEFF" + text.encode("utf-16-be").hex().upper().encode("ascii") + b">"


def number(value):
    if isinstance(value, int):
        return b"%d" % value
    text = ("%.4f" % value).rstrip("0").rstrip(".")
    return text.encode("ascii")


class Page:
    """One page: its size and rotation, its content and the resources that content uses."""

    def __init__(self, size=A4, rotation=0, lines=(), jpeg=None, links=()):
        self.size = size
        self.rotation = rotation
        self.lines = list(lines)  # ASCII lines drawn top down
        self.jpeg = jpeg          # (bytes, width, height, components) drawn over the whole page
        self.links = list(links)  # ("page", target index, x, y, zoom) or ("uri", address), with a rect


class Writer:
    def __init__(self):
        self.objects = [None]

    def reserve(self):
        self.objects.append(None)
        return len(self.objects) - 1

    def put(self, num, body):
        self.objects[num] = body

    def add(self, body):
        num = self.reserve()
        self.put(num, body)
        return num

    def add_stream(self, entries, data):
        return self.add(b"<<" + entries + b"/Length %d>>stream\n" % len(data) + data + b"\nendstream")

    def save(self, path, root):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = [0] * len(self.objects)
        for num in range(1, len(self.objects)):
            offsets[num] = len(out)
            out += b"%d 0 obj\n" % num + self.objects[num] + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % len(self.objects)
        for num in range(1, len(self.objects)):
            out += b"%010d 00000 n \n" % offsets[num]
        out += b"trailer\n<</Size %d/Root %d 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(self.objects), root, xref)
        with open(path, "wb") as f:
            f.write(out)


def _content(page):
    ops = []
    width, height = page.size
    if page.jpeg is not None:
        ops.append(b"q %s 0 0 %s 0 0 cm /Im0 Do Q" % (number(width), number(height)))
    if page.lines:
        ops.append(b"BT /F1 10 Tf 12 TL 56 %s Td" % number(height - 56))
        for line in page.lines:
            ops.append(text_string(line) + b" '")
        ops.append(b"ET")
    return zlib.compress(b"\n".join(ops), 6)


def write(path, pages, outline=(), fanout=0):
    """Writes `pages` to `path`. `outline` holds (level, title, 0-based page) items in
    display order; `fanout` 0 gives one flat /Kids array, n > 1 a tree of n kids a node."""
    w = Writer()
    catalog = w.reserve()
    root = w.reserve()
    font = w.add(b"<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>")
    page_nums = [w.reserve() for _ in pages]
    parent_of = {}
    build_tree(w, root, page_nums, fanout, parent_of)

    for index, page in enumerate(pages):
        resources = b"/Font<</F1 %d 0 R>>" % font
        if page.jpeg is not None:
            data, width, height, components = page.jpeg
            space = b"/DeviceGray" if components == 1 else b"/DeviceRGB"
            image = w.add_stream(b"/Type/XObject/Subtype/Image/Width %d/Height %d/ColorSpace%s"
                                 b"/BitsPerComponent 8/Filter/DCTDecode" % (width, height, space), data)
            resources += b"/XObject<</Im0 %d 0 R>>" % image
        content = w.add_stream(b"/Filter/FlateDecode", _content(page))
        annots = []
        for rect, link in page.links:
            box = b"[" + b" ".join(number(v) for v in rect) + b"]"
            if link[0] == "page":
                _, target, x, y, zoom = link
                action = b"/Dest[%d 0 R/XYZ %s %s %s]" % (page_nums[target], number(x), number(y), number(zoom))
            else:
                action = b"/A<</S/URI/URI" + text_string(link[1]) + b">>"
            annots.append(w.add(b"<</Type/Annot/Subtype/Link/Border[0 0 0]/Rect" + box + action + b">>"))
        width, height = page.size
        body = (b"<</Type/Page/Parent %d 0 R/MediaBox[0 0 %s %s]" % (parent_of[page_nums[index]], number(width),
                                                                       number(height)) +
                b"/Resources<<" + resources + b">>/Contents %d 0 R" % content)
        if page.rotation:
            body += b"/Rotate %d" % page.rotation
        if annots:
            body += b"/Annots[" + b" ".join(b"%d 0 R" % a for a in annots) + b"]"
        w.put(page_nums[index], body + b">>")

    entries = b""
    if outline:
        entries = b"/Outlines %d 0 R/PageMode/UseOutlines" % _outline(w, outline, page_nums)
    w.put(catalog, b"<</Type/Catalog/Pages %d 0 R" % root + entries + b">>")
    w.save(path, catalog)


def build_tree(w, root, page_nums, fanout, parent_of):
    """Writes the page tree over `page_nums` below the reserved `root`; fills
    `parent_of` (page or node number -> its parent's number)."""

    def node_of(node, kids, parent):
        if fanout == 0 or len(kids) <= fanout:
            groups = [(k, None) for k in kids]
        else:
            size = fanout
            while size * fanout < len(kids):
                size *= fanout
            groups = [(w.reserve(), kids[s:s + size]) for s in range(0, len(kids), size)]
        count = 0
        for num, members in groups:
            parent_of[num] = node
            count += 1 if members is None else node_of(num, members, node)
        up = b"" if parent is None else b"/Parent %d 0 R" % parent
        w.put(node, b"<</Type/Pages" + up + b"/Count %d/Kids[" % count +
              b" ".join(b"%d 0 R" % num for num, _ in groups) + b"]>>")
        return count

    node_of(root, page_nums, None)


def _outline(w, items, page_nums):
    """Writes the outline of (level, title, page) items; returns the root's number."""
    root = w.reserve()
    nums = [w.reserve() for _ in items]
    children = {None: []}
    parent = {}
    stack = []  # (level, index)
    for index, (level, _, _) in enumerate(items):
        while stack and stack[-1][0] >= level:
            stack.pop()
        up = stack[-1][1] if stack else None
        parent[index] = up
        children.setdefault(up, []).append(index)
        children[index] = []
        stack.append((level, index))

    position = {}
    for kids in children.values():
        for at, index in enumerate(kids):
            position[index] = at
    counts = [0] * len(items)
    for index in reversed(range(len(items))):
        if parent[index] is not None:
            counts[parent[index]] += 1 + counts[index]

    for index, (level, title, page) in enumerate(items):
        siblings = children[parent[index]]
        at = position[index]
        body = b"<</Title" + text_string(title) + b"/Parent %d 0 R" % (
            root if parent[index] is None else nums[parent[index]])
        if at > 0:
            body += b"/Prev %d 0 R" % nums[siblings[at - 1]]
        if at + 1 < len(siblings):
            body += b"/Next %d 0 R" % nums[siblings[at + 1]]
        kids = children[index]
        if kids:
            body += b"/First %d 0 R/Last %d 0 R/Count %d" % (nums[kids[0]], nums[kids[-1]], counts[index])
        body += b"/Dest[%d 0 R/XYZ null null null]>>" % page_nums[page]
        w.put(nums[index], body)
    top = children[None]
    w.put(root, b"<</Type/Outlines/First %d 0 R/Last %d 0 R/Count %d>>" % (nums[top[0]], nums[top[-1]], len(items)))
    return root
