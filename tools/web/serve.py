#!/usr/bin/env python3
"""Serves the browser build: static files with the right MIME types; the build's brotli copy
(FILE.br, tools/web/precompress.mjs) to browsers that accept brotli, else gzip for whatever
compresses; content-hashed files (assets/NAME.HASH.EXT) cached for a year, everything else
revalidated on every load (an unchanged file answers 304), so a rebuild shows on reload.

    python3 tools/web/serve.py [--dir build/web/site] [--host 127.0.0.1] [--port 8080] [--quiet]

Prints "serving http://HOST:PORT/" once it listens (tests wait for that line)."""
import argparse
import gzip
import re
import http.server
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".css": "text/css; charset=utf-8",
    ".png": "image/png",
    ".ogg": "audio/ogg",
    ".wav": "audio/wav",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
# Names that change with their content: safe to keep for good.
HASHED = re.compile(r"/assets/[^/]+\.[0-9a-f]{12}\.[a-z0-9]+$")
# Already compressed, or not worth it.
NO_GZIP = {".png", ".ogg", ".ico"}
MIN_GZIP_BYTES = 512


def accepted(header):
    """The content codings an Accept-Encoding header accepts (those not given q=0)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if q.startswith("q="):
            try:
                if float(q[2:]) == 0:
                    continue
            except ValueError:
                continue
        if name.strip():
            out.add(name.strip().lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    quiet = False
    server_version = "salon-web"
    protocol_version = "HTTP/1.1"  # every answer has its length: connections are kept
    cache = {}  # path -> (mtime, size, gzipped bytes)
    cache_lock = threading.Lock()

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("%s - %s\n" % (self.address_string(), fmt % args))

    def do_GET(self):
        self.respond(body=True)

    def do_HEAD(self):
        self.respond(body=False)

    def resolve(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        full = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        root = os.path.realpath(self.root)
        if full != root and not full.startswith(root + os.sep):
            return None
        return full if os.path.isfile(full) else None

    def gzipped(self, full, stat):
        key = (stat.st_mtime_ns, stat.st_size)
        with self.cache_lock:
            hit = self.cache.get(full)
            if hit and hit[0] == key:
                return hit[1]
        with open(full, "rb") as f:
            data = gzip.compress(f.read(), compresslevel=6)
        with self.cache_lock:
            self.cache[full] = (key, data)
        return data

    def respond(self, body):
        full = self.resolve()
        if not full:
            self.send_error(404, "Not Found")
            return
        ext = os.path.splitext(full)[1].lower()
        stat = os.stat(full)
        hashed = bool(HASHED.search(full.replace(os.sep, "/")))
        codings = accepted(self.headers.get("Accept-Encoding"))
        # A brotli copy counts only while it is as new as the file it was made from.
        brotli = full + ".br"
        try:
            brotli_stat = os.stat(brotli) if "br" in codings else None
        except OSError:
            brotli_stat = None
        if brotli_stat and brotli_stat.st_mtime_ns < stat.st_mtime_ns:
            brotli_stat = None
        encoding = ("br" if brotli_stat else
                    "gzip" if "gzip" in codings and ext not in NO_GZIP and
                    stat.st_size >= MIN_GZIP_BYTES else "")
        # Each coding is its own representation, with its own tag.
        etag = '"%x-%x%s"' % (stat.st_mtime_ns, stat.st_size, "-" + encoding if encoding else "")
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        try:
            if encoding == "br":
                with open(brotli, "rb") as f:
                    data = f.read()
            elif encoding == "gzip":
                data = self.gzipped(full, stat)
            else:
                with open(full, "rb") as f:
                    data = f.read()
        except OSError:
            self.send_error(500, "Cannot read the file")
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control",
                         "public, max-age=31536000, immutable" if hashed else "no-cache")
        self.send_header("ETag", etag)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if body:
            try:
                self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError):
                pass


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_dir = os.path.normpath(os.path.join(here, "..", "..", "build", "web", "site"))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--dir", default=default_dir)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        sys.exit("serve: %s has no index.html: build it first (./run web)" % a.dir)
    Handler.root = a.dir
    Handler.quiet = a.quiet
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    try:
        server = http.server.ThreadingHTTPServer((a.host, a.port), Handler)
    except OSError as e:
        sys.exit("serve: cannot listen on %s:%d (%s); choose another with --port" %
                 (a.host, a.port, e.strerror))
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print("serving http://%s:%d/" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == "__main__":
    main()
