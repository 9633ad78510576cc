#!/usr/bin/env python3
"""Opens the web pages in headless Chromium and checks what a visitor gets.

For each page written by web_write_pages: the DOM Chromium builds holds the
expected rows in order (--dump-dom), no script element and no image came out
of a name, no script runs even when one is put into the page, nothing is
fetched from the network (every request would have to pass a counting proxy),
and at a phone's width and at a desktop's the page scrolls not sideways: its
document is no wider than the window, and a screenshot shows nothing drawn
at the right edge.

Usage: check_pages.py <chromium> <pages directory> <screenshots directory>
"""

import html.parser
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

PAGES = ["top-ten.htm", "league.htm", "big-league.htm"]
WIDTHS = {"phone": (375, 1400), "desktop": (1280, 1000)}
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


class CountingProxy:
    """Accepts connections on loopback and counts them; answers nothing."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.requests = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            conn.settimeout(2)
            try:
                self.requests.append(conn.recv(200).split(b"\r\n")[0].decode("latin-1"))
            except OSError:
                self.requests.append("(nothing read)")
            conn.close()


def chromium(binary, proxy, extra, url):
    profile = tempfile.mkdtemp(prefix="tavrel-chromium-")
    args = [binary, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--proxy-server=http://127.0.0.1:%d" % proxy.port,
            "--proxy-bypass-list=<-loopback>"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    try:
        done = subprocess.run(args + extra + [url], capture_output=True, timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return done.stdout.decode("utf-8")


class Dom(html.parser.HTMLParser):
    """The rows of each table by id, the elements met, the title."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables, self.elements, self.title = {}, [], ""
        self.table = None
        self.row = None
        self.cell = None
        self.in_title = False
        self.in_body = False
        self.attrs_seen = []

    def handle_starttag(self, tag, attrs):
        self.elements.append(tag)
        self.attrs_seen.extend(name for name, _ in attrs)
        attrs = dict(attrs)
        if tag == "table":
            self.table = attrs.get("id")
            self.tables[self.table] = []
        elif tag == "tbody":
            self.in_body = True
        elif tag == "tr" and self.in_body:
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = ""
        elif tag == "title" and not self.title:
            self.in_title = True

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.tables[self.table].append(self.row)
            self.row = None
        elif tag == "tbody":
            self.in_body = False
        elif tag == "title":
            self.in_title = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.in_title:
            self.title += data


def expected_rows(path):
    tables, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("#"):
                current = line[1:]
                tables[current] = []
            elif line:
                tables[current].append(line.split("\t"))
    return tables


def png_pixels(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6):
        raise ValueError("unexpected PNG kind %d/%d" % (depth, colour))
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line
    return width, height, [[tuple(r[x * step:x * step + 3]) for x in range(width)] for r in rows]


HARNESS = """<!DOCTYPE html><html><head><meta charset="utf-8"></head><body style="margin:0">
<pre id="out">not measured</pre>
<iframe id="f" src="%s" style="width:%dpx;height:%dpx;border:0;display:block"></iframe>
<script>
const f = document.getElementById('f');
f.onload = () => {
  const d = f.contentDocument.documentElement;
  document.getElementById('out').textContent =
      'scroll ' + d.scrollWidth + ' ' + d.clientWidth +
      ' opened ' + Math.round(f.contentWindow.performance.now());
};
</script></body></html>
"""


def check_page(binary, proxy, directory, shots, page):
    path = os.path.join(directory, page)
    url = "file://" + path
    started = time.monotonic()
    dom_text = chromium(binary, proxy, ["--dump-dom"], url)
    elapsed = time.monotonic() - started
    dom = Dom()
    dom.feed(dom_text)
    for table, rows in expected_rows(path + ".rows").items():
        got = dom.tables.get(table)
        if got != rows:
            fail("%s: the rows of #%s are %r, expected %r" % (page, table, (got or [])[:5], rows[:5]))
    for tag in ("script", "img", "iframe", "object", "embed", "b", "i"):
        if tag in dom.elements:
            fail("%s: a <%s> element came out of the page" % (page, tag))
    handlers = [a for a in dom.attrs_seen if a.startswith("on")]
    if handlers:
        fail("%s: handler attributes %s" % (page, handlers))
    if not dom.title.startswith("Tavrel "):
        fail("%s: the title is %r" % (page, dom.title))
    print("%s: %d rows as expected; the browser's whole run took %.2f s" %
          (page, sum(len(r) for r in dom.tables.values()), elapsed))

    # A script put into the page does not run: the page's own policy stops it.
    source = open(path, encoding="utf-8").read()
    canary = os.path.join(directory, "canary-" + page)
    with open(canary, "w", encoding="utf-8") as f:
        f.write(source.replace("</body>", "<script>document.documentElement.setAttribute("
                               "'data-ran','yes')</script><img src=\"http://example.com/c.png\">"
                               "</body>"))
    if 'data-ran="yes"' in chromium(binary, proxy, ["--dump-dom"], "file://" + canary):
        fail("%s: a script put into the page ran" % page)

    for name, (width, height) in WIDTHS.items():
        harness = os.path.join(directory, "harness-%s-%s" % (name, page))
        with open(harness, "w", encoding="utf-8") as f:
            f.write(HARNESS % (page, width, height))
        out = chromium(binary, proxy, ["--allow-file-access-from-files", "--dump-dom"],
                       "file://" + harness)
        marker = out.find("scroll ")
        words = out[marker:out.find("<", marker)].split() if marker >= 0 else []
        if len(words) < 5 or int(words[1]) > int(words[2]):
            fail("%s at %s width: document %s wide in a window of %s" %
                 (page, name, words[1:2], words[2:3]))
        else:
            print("%s at %s width (%d px): %s px wide, opened in %s ms" %
                  (page, name, width, words[1], words[4]))
        shot = os.path.join(shots, "%s-%s.png" % (page.replace(".htm", ""), name))
        chromium(binary, proxy, ["--hide-scrollbars", "--screenshot=" + shot,
                                 "--window-size=%d,%d" % (width, height)], url)
        if not os.path.exists(shot):
            fail("%s: no screenshot at %s width" % (page, name))
            continue
        w, _, pixels = png_pixels(shot)
        if w != width:
            fail("%s: screenshot %d wide, not %d" % (page, w, width))
        edge = [p for row in pixels for p in row[-4:] if max(p) > 24]
        if edge:
            fail("%s at %s width: something is drawn at the right edge (%d pixels), "
                 "so the page runs past the screen" % (page, name, len(edge)))


def main():
    binary, directory, shots = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    proxy = CountingProxy()
    # The proxy catches what a page would fetch: a page without the policy
    # that loads an image must reach it, or the check below proves nothing.
    probe = os.path.join(directory, "probe.htm")
    with open(probe, "w") as f:
        f.write('<!DOCTYPE html><img src="http://example.com/probe.png">')
    chromium(binary, proxy, ["--dump-dom"], "file://" + probe)
    if not proxy.requests:
        fail("the counting proxy saw no request from the probe page")
    proxy.requests.clear()
    for page in PAGES:
        check_page(binary, proxy, directory, shots, page)
    if proxy.requests:
        fail("the pages fetched from the network: %s" % proxy.requests)
    else:
        print("nothing was fetched from the network")
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("every page passed; screenshots in " + shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
